// The card data file: decoding one unit, chaining units into recordings, the
// settings snapshot, the directory scan with its trace, and the data read into
// the sample buffers. Card files are built unit by unit.
#include "readers/card/uCardData.h"
#include "readers/card/uCardJob.h"
#include "readers/card/uCardThreads.h"
#include "readers/card/uDebug.h"

#include "datafile/tests/TempDirTest.h"
#include "device/uBufferData.h"
#include "device/uQirPe.h"
#include "device/uQirTa.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"
#include "readers/tests/ReaderTestSupport.h"
#include "readers/uRecord.h"
#include "sim/SimCardFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace card;
using sim::TSimCardFile;
using sim::TSimCardIdentity;
using sim::TSimSample;

namespace {

constexpr uint64_t cRawSec = 1024; // QirTa clock units per second
// 500,000 seconds in QirTa clock units: 500,000,000 * 1024 / 1000 = 512,000,000. The product goes
// past 32 bits, hence the 64-bit literal. The decoder makes 1000 ticks of one unit, so the tests
// expect this moment as int64_t(T0) * 1000.
constexpr uint64_t T0 = 500000000ull * cRawSec / 1000;

// The snapshot puts 1, 2, 3 and 4 into the bytes 6, 8, 10 and 12, the values that TraceOfTheScan
// expects at the end of its "new" lines. A test that assigns its own Snapshot replaces this one.
TSimCardIdentity Ta(uint32_t SN)
{
    TSimCardIdentity id;
    id.SN = SN;
    id.MaskA = 0xFFFF;
    id.Snapshot = [](uint8_t* u) {
        for (int k = 0; k < 4; ++k) u[6 + 2 * k] = uint8_t(k + 1);
    };
    return id;
}

TCardCluster UnitOf(TSimCardFile& f, int k)
{
    TCardCluster c;
    std::copy(f.Unit(k), f.Unit(k) + cUnitSize, c.begin());
    return c;
}

} // namespace

TEST(CardUnit, DecodeCodes)
{
    TSimCardFile f(1);
    struct TCase {
        const char* what;
        std::function<void(uint8_t*)> damage;
        int code;
    };
    // Each damaging case spoils one place of an otherwise valid unit, so that the code can be
    // traced to one check: the first four bytes, the mark at 474, the mark at 1535 or the eight
    // time bytes 478 to 485.
    const TCase cases[] = {
        {"valid", [](uint8_t*) {}, 0},
        {"cleared start", [](uint8_t* u) { std::fill(u, u + 4, 0); }, -1},
        {"page mark", [](uint8_t* u) { u[474] = 0x83; }, -3},
        {"end mark", [](uint8_t* u) { u[1535] = 0; }, -4},
        {"zero time", [](uint8_t* u) { std::fill(u + 478, u + 486, 0); }, -6},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew in each turn, which undoes the damage of the case before. 8191 is the
        // highest page number, the one after which the count wraps to 0.
        f.PutHeaderUnit(0, Ta(4711), 8191, sim::TPageEncoder::cStart, T0, 8191);
        f.Unit(0)[476] |= 0x07; // bits 2-0 of the page word are not the page number
        c.damage(f.Unit(0));
        TCardClusterInfo i;
        EXPECT_EQ(DecodeCardCluster(UnitOf(f, 0), i), c.code == 0);
        EXPECT_EQ(i.Code, c.code);
        if (c.code == 0) {
            EXPECT_EQ(i.QIR_CLASS, 0x6606);
            EXPECT_EQ(i.QIR_VER_PC, 0x0122);
            EXPECT_EQ(i.QIR_SN, 4711u);
            EXPECT_EQ(i.Page, 8191);
            EXPECT_EQ(i.StartPage, 8191);
            EXPECT_TRUE(i.bStart);
            EXPECT_EQ(i.Time, int64_t(T0) * 1000);
        }
    }
    // A QirPe unit counts its time in 1/512 s: one second is 1,024,000 ticks either way.
    TSimCardIdentity pe = Ta(1);
    pe.Class = 0x6601;
    pe.Ver = pe.VerPc = 0x0306;
    f.PutHeaderUnit(0, pe, 5, 0, 512, 5);
    TCardClusterInfo i;
    // 512 units of 2000 ticks make 1,024,000; a QirTa unit is 1000 ticks.
    ASSERT_TRUE(DecodeCardCluster(UnitOf(f, 0), i));
    EXPECT_EQ(i.Time, 1024000);
}

TEST(CardUnit, ChainingChecksInOrder)
{
    TCardRecord rec;
    rec.Info.QIR_CLASS = 0x6606;
    rec.Info.QIR_VER = 0x0122;
    rec.Info.QIR_VER_PC = 0x0121;
    rec.Info.QIR_SN = 7;
    rec.Info.StartPage = 8000;
    rec.LastPage = 8191;
    rec.LastTime = 1000000000;
    // A unit that continues rec properly: same identity and start page, no first-page flag, page 0
    // after 8191, and one second (1,024,000 ticks) later. A case then changes what it is about and
    // leaves the rest valid.
    auto next = [&] {
        TCardClusterInfo i = rec.Info;
        i.bStart = false;
        i.Page = 0;
        i.Time = rec.LastTime + 1024000;
        return i;
    };
    struct TCase {
        const char* what;
        std::function<void(TCardClusterInfo&)> change;
        int code;
        bool debugDir = false;
    };
    // Codes 2 to 9 name the check that refused the unit. An equal time passes, one tick less is
    // code 8. Pages may be missing as long as the time step is at most 5 s: 5 * 1,024,000 =
    // 5,120,000 ticks pass, 5,120,001 give code 9. With debugDir set there is no such allowance,
    // so page 3 after 8191 is refused even one tick later.
    const TCase cases[] = {
        {"wrap from 8191 to 0", [](TCardClusterInfo&) {}, 0},
        {"same time", [&](TCardClusterInfo& i) { i.Time = rec.LastTime; }, 0},
        {"class", [](TCardClusterInfo& i) { i.QIR_CLASS = 0x6607; }, 2},
        {"firmware", [](TCardClusterInfo& i) { i.QIR_VER = 0x0121; }, 3},
        {"PC interface", [](TCardClusterInfo& i) { i.QIR_VER_PC = 0x0122; }, 4},
        {"serial number", [](TCardClusterInfo& i) { i.QIR_SN = 8; }, 5},
        {"first page", [](TCardClusterInfo& i) { i.bStart = true; }, 6},
        {"start page", [](TCardClusterInfo& i) { i.StartPage = 8001; }, 7},
        {"earlier", [&](TCardClusterInfo& i) { i.Time = rec.LastTime - 1; }, 8},
        {"gap of 5 s", [&](TCardClusterInfo& i) { i.Page = 3, i.Time = rec.LastTime + 5120000; }, 0},
        {"gap over 5 s", [&](TCardClusterInfo& i) { i.Page = 3, i.Time = rec.LastTime + 5120001; }, 9},
        {"gap in trace mode", [&](TCardClusterInfo& i) { i.Page = 3, i.Time = rec.LastTime + 1; }, 9, true},
        {"no gap in trace mode", [](TCardClusterInfo&) {}, 0, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TCardClusterInfo i = next();
        c.change(i);
        EXPECT_EQ(IsNextCardCluster(&rec, i, c.debugDir), c.code == 0);
        EXPECT_EQ(i.Code, c.code);
    }
    TCardClusterInfo i = next();
    EXPECT_FALSE(IsNextCardCluster(nullptr, i));
    EXPECT_EQ(i.Code, 1);
}

TEST(CardUnit, SnapshotIntoQirTa)
{
    TSimCardFile f(1);
    TSimCardIdentity id = Ta(55);
    id.MaskA = 0x4325; // 0, 2, 5, 8, 9, 14 (13 is never taken)
    id.MaskB = 0x61FF; // bit 9 only in one mask
    // Puts bit 13 into both masks, so that channel 13 staying off comes from the rule for that
    // channel and not from the masks. They share 0x6325 & 0x61FF = 0x6125, the bits 0, 2, 5, 8, 13
    // and 14.
    id.MaskA |= 0x2000;
    id.Snapshot = [](uint8_t* u) {
        u[82] = 0x47; // 14 bar, TC, NEG, light
        const char name[] = " Ab\x01";
        std::copy(name, name + 4, u + 84);
        std::copy("mV  ", "mV  " + 4, u + 88);
        sim::PutFloat3(u + 92, 1.5f);
        sim::PutFloat3(u + 95, -2.0f);
        sim::PutFloat3(u + 144, 0.25f);
        sim::PutFloat3(u + 159, 4.0f);
        std::copy("Halle 7     ", "Halle 7     " + 12, u + 162);
        // Byte 171 lies within the twelve bytes 162 to 173 that the name was just copied to, so
        // this must come after that copy, or a blank would replace the flags.
        u[171] = 0x05; // RH and T(RH) calibration
        // Hundredths: 1100 is read as CAL_RH_ACT_LO = 11.0 and 9000 as CAL_RH_SET_HI = 90.0.
        const int16_t rh[4] = {1000, 1100, 9000, 8800};
        std::memcpy(u + 174, rh, 8);
    };
    f.PutHeaderUnit(0, id, 1, 0, T0, 1);
    TCardClusterInfo info;
    const TCardCluster unit = UnitOf(f, 0);
    ASSERT_TRUE(DecodeCardCluster(unit, info));
    TQirTa m;
    // Values set beforehand show what the read keeps and what it replaces: channel 15 is still on
    // afterwards though its bit is clear in both masks, while cINT_SDCARD is gone from INT_CFG.
    m.CH_EN[8] = m.CH_EN[14] = m.CH_EN[15] = true;
    m.INT_CFG.Include(qirta::cINT_SDCARD);
    ASSERT_TRUE(ReadCardSettingsQirTa(info, unit, &m));
    EXPECT_EQ(m.SN, 55u);
    EXPECT_EQ(m.ID_VER_PC, 0x0122);
    const bool want[18] = {1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1};
    for (int ch = 0; ch < 18; ++ch) EXPECT_EQ(m.CH_EN[ch], want[ch]) << "channel " << ch;
    EXPECT_EQ(m.INT_CFG, (qirta::TSET_INT_CFG{qirta::cINT_MS_14BAR, qirta::cINT_MS_TC, qirta::cINT_MS_NEG,
                                              qirta::cINT_LIGHT}));
    // Analog input 1 is off (bit 9 in one mask only): its fields stay.
    EXPECT_EQ(m.A1_NAME_USR, "");
    EXPECT_EQ(m.X2G_OFS_USR, 0.25f);
    EXPECT_EQ(m.Z2G_GAIN_USR, 4.0f);
    EXPECT_EQ(m.NAME, "Halle 7");
    EXPECT_TRUE(m.CAL_RH);
    EXPECT_FALSE(m.CAL_T_RH); // channel 6 is off
    EXPECT_FLOAT_EQ(m.CAL_RH_ACT_LO, 11.0f);
    EXPECT_FLOAT_EQ(m.CAL_RH_SET_HI, 90.0f);

    // With both masks, the analog input's text is trimmed of blanks and control characters.
    id.MaskB = 0xFFFF;
    f.PutHeaderUnit(0, id, 1, 0, T0, 1);
    ASSERT_TRUE(ReadCardSettingsQirTa(info, UnitOf(f, 0), &m));
    EXPECT_EQ(m.A1_NAME_USR, "Ab");
    EXPECT_EQ(m.A1_UNIT_USR, "mV");
    EXPECT_EQ(m.A1_OFS_USR, 1.5f);
    EXPECT_EQ(m.A1_GAIN_USR, -2.0f);
    // A model of the other family takes nothing.
    TQirPe pe;
    EXPECT_FALSE(ReadCardSettingsQirTa(info, unit, &pe));
    EXPECT_EQ(pe.SN, 0u);
}

TEST(CardUnit, SnapshotIntoQirPe)
{
    TSimCardFile f(1);
    TSimCardIdentity id = Ta(66);
    id.Class = 0x6601;
    id.Ver = id.VerPc = 0x0306;
    id.MaskA = 0x7FFF;
    id.Snapshot = [](uint8_t* u) {
        u[82] = 0x41; // 14 bar, light
        u[83] = 0x08; // bit 11: light SFH
        u[190] = 0x01;
        sim::PutFloat3(u + 192, 3.0f);
    };
    f.PutHeaderUnit(0, id, 1, 0, 512, 1);
    TCardClusterInfo info;
    const TCardCluster unit = UnitOf(f, 0);
    ASSERT_TRUE(DecodeCardCluster(unit, info));
    TQirPe m;
    ASSERT_TRUE(ReadCardSettingsQirPe(info, unit, &m));
    // The mask has the bits 0 to 14 set, yet channel 13 stays off, as it does for a QirTa.
    for (int ch = 0; ch < qirpe::cChannels; ++ch) EXPECT_EQ(m.CH_EN[ch], ch != 13) << "channel " << ch;
    EXPECT_EQ(m.INT_CFG,
              (qirpe::T_INT_CFG{qirpe::cINT_MS_14BAR, qirpe::cINT_LIGHT, qirpe::cINT_LIGHT_SFH}));
    EXPECT_EQ(m.X10G_OFS_USR, 3.0f);
    EXPECT_EQ(m.SMB_CFG, (qirpe::T_SMB_CFG{qirpe::cSMB_HIGH_G}));
}

// Runs the card threads on a card file in the temporary directory. A test saves qir.dat and calls
// Scan() to fill records. For a data read it then selects a recording, calls records.Start(), puts
// the model from CreateCardModel into buffers.ActiveQir and runs a TReadCardDataThread, which
// fills buffers.
class CardFiles : public TTempDirTest {
protected:
    void SetUp() override
    {
        TTempDirTest::SetUp();
        qirpe::RegisterQirPeModel();
        qirta::RegisterQirTaModel();
        RegCommon.sRegFileDir = FDir.string() + "/";
    }
    void TearDown() override
    {
        // Closing also sets the debug mode back to 0, so a test that stopped early does not leave
        // the trace on for the next one. It comes first because the trace file lies in the
        // directory that the base class manages.
        CloseDebugFile();
        TTempDirTest::TearDown();
    }
    // Runs a card thread to its end; the messages it posted.
    std::vector<TMessage> Run(TCardThread* t, unsigned Msg)
    {
        t->FileName = Path("qir.dat");
        t->Records = &records;
        t->Models = &models;
        t->Buffers = &buffers;
        t->Start();
        std::vector<TMessage> seen;
        // Messages with another number are dropped. tmDONE or tmERROR ends the wait, so
        // seen.back() is the thread's end message in a normal run; a wait that brings no message
        // leaves the loop and is reported as a failure.
        for (TMessage m; win.Queue().Wait(m, 20000);) {
            if (m.Msg != Msg) continue;
            seen.push_back(m);
            if (m.wParam == tmDONE || m.wParam == tmERROR) return seen;
        }
        ADD_FAILURE() << "card thread did not end";
        return seen;
    }
    std::vector<TMessage> Scan() { return Run(new TReadCardDirThread(win.Handle()), WM_CARD_DIR_THREAD); }
    TCardRecord& Rec(int i) { return dynamic_cast<TCardRecord&>(*records.GetItem(i)); }

    TQueueWindow win;
    TRecInfoList records;
    TQirList models;
    TBufferDataList buffers;
};

// One file with every way a recording ends: cleared units, a page wrap, a
// foreign serial number, page gaps of 5 s and more, damaged units, a first
// page, an unknown class, an earlier time, another start page, versions.
class CardDirectory : public CardFiles {
protected:
    void SetUp() override
    {
        CardFiles::SetUp();
        // After the unit number and the identity come the page, the page flag, the time in clock
        // units and the start page. Units 0 and 1 are not written and stay cleared.
        TSimCardFile f(20);
        const TSimCardIdentity a = Ta(100), b = Ta(200);
        TSimCardIdentity u = Ta(100);
        u.Class = 0x1234;
        uint64_t t = T0;
        f.PutHeaderUnit(2, a, 8190, sim::TPageEncoder::cStart, t, 8190);
        f.PutHeaderUnit(3, a, 8191, 0, t += cRawSec, 8190);
        f.PutHeaderUnit(4, a, 0, 0, t += cRawSec, 8190);
        f.PutHeaderUnit(5, b, 1, 0, t += cRawSec, 8190);
        // Unit 6 has the time of unit 5 but the serial number of units 2 to 4. It is compared with
        // the recording of unit 5 alone, so it begins a new recording instead of joining the older
        // one.
        f.PutHeaderUnit(6, a, 1, 0, t, 8190);
        // Page 1 to page 3 in exactly 5 s still continues the recording; unit 8 comes one clock
        // unit later than that and begins another.
        f.PutHeaderUnit(7, a, 3, 0, t += 5 * cRawSec, 8190);
        f.PutHeaderUnit(8, a, 5, 0, t += 5 * cRawSec + 1, 8190);
        // Units 9 to 11 fail the decoding in three ways, by the end mark (-4), the page mark (-3)
        // and a time of 0 (-6), and belong to no recording.
        f.PutHeaderUnit(9, a, 6, 0, t, 8190);
        f.Unit(9)[1534] = 0;
        f.PutHeaderUnit(10, a, 6, 0, t, 8190);
        f.Unit(10)[474] = 0;
        f.PutHeaderUnit(11, a, 6, 0, 0, 8190);
        f.PutHeaderUnit(12, a, 6, sim::TPageEncoder::cStart, t += cRawSec, 6);
        f.PutHeaderUnit(13, u, 7, 0, t += cRawSec, 7);
        f.PutHeaderUnit(14, u, 8, 0, t += cRawSec, 7);
        f.PutHeaderUnit(15, u, 9, 0, t - 10, 7);
        f.PutHeaderUnit(16, u, 10, 0, t += cRawSec, 99);
        u.Ver = 0x0200;
        f.PutHeaderUnit(17, u, 11, 0, t += cRawSec, 99);
        u.VerPc = 0x0200;
        f.PutHeaderUnit(18, u, 12, 0, t += cRawSec, 99);
        f.PutHeaderUnit(19, u, 13, 0, t += cRawSec, 99); // the last unit: never examined
        f.Save(Path("qir.dat"));
    }
};

TEST_F(CardDirectory, Recordings)
{
    const auto seen = Scan();
    ASSERT_EQ(seen.back().wParam, tmDONE);
    struct TWant {
        int first, last, code;
        uint32_t sn;
    };
    // The code is the result for the unit that begins the recording. Unit 12 has 6 and not 1:
    // after the damaged units 9 to 11 it is still compared with the recording of unit 8.
    const TWant want[] = {{2, 4, 1, 100},   {5, 5, 5, 200},   {6, 7, 5, 100},   {8, 8, 9, 100},
                          {12, 12, 6, 100}, {13, 14, 2, 100}, {15, 15, 8, 100}, {16, 16, 7, 100},
                          {17, 17, 3, 100}, {18, 18, 4, 100}};
    ASSERT_EQ(records.Count(), int(std::size(want)));
    for (int i = 0; i < records.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Rec(i).FirstCluster, want[i].first);
        EXPECT_EQ(Rec(i).LastCluster, want[i].last);
        EXPECT_EQ(Rec(i).Info.Code, want[i].code);
        EXPECT_EQ(Rec(i).Info.QIR_SN, want[i].sn);
    }
    EXPECT_EQ(Rec(0).LastPage, 0);
    EXPECT_EQ(Rec(0).LastTime, int64_t(T0 + 2 * cRawSec) * 1000);
    EXPECT_EQ(Rec(0).Units(), 3);

    // Progress only when the percentage changes, rising, ending below 100: the
    // last unit is not read.
    std::vector<LPARAM> p;
    for (const TMessage& m : seen)
        if (m.wParam == tmPROGRESS) p.push_back(m.lParam);
    ASSERT_FALSE(p.empty());
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
    // Sorted and without equal neighbours means strictly rising. The last value, 95, stands for 19
    // of 20 units.
    EXPECT_EQ(std::adjacent_find(p.begin(), p.end()), p.end());
    EXPECT_EQ(p.back(), 95);
    EXPECT_EQ(seen.front().wParam, tmSTARTED);
}

TEST_F(CardDirectory, TraceOfTheScan)
{
    StartDebugMode(1);
    EXPECT_EQ(GetDebugModeName(GetDebugMode()), "dbm_dir");
    ASSERT_EQ(Scan().back().wParam, tmDONE);
    CloseDebugFile();
    std::istringstream in(Read("dbm_dir_0.csv"));
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.substr(0, 2), "1;");
    EXPECT_EQ(first.size(), 2u + 19u) << first;
    // A "new" line holds unit, page, code and the four snapshot values. An "error" line holds the
    // page of the last good unit, 5 for unit 9, and stands for a whole run of damaged units even
    // when their codes differ: units 10 and 11 get no line.
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // No gap allowance in this mode: unit 7 begins a recording of its own.
    const std::vector<std::string> want = {
        "0;error;0;-1",        "2;new;8190;1;1;2;3;4", "5;new;1;5;1;2;3;4", "6;new;1;5;1;2;3;4",
        "7;new;3;9;1;2;3;4",   "8;new;5;9;1;2;3;4",    "9;error;5;-4",      "12;new;6;6;1;2;3;4",
        "13;new;7;2;1;2;3;4",  "15;new;9;8;1;2;3;4",   "16;new;10;7;1;2;3;4", "17;new;11;3;1;2;3;4",
        "18;new;12;4;1;2;3;4"};
    EXPECT_EQ(lines, want);
    EXPECT_EQ(records.Count(), 11);
}

TEST_F(CardFiles, DebugModesAndTheirFiles)
{
    struct TCase {
        int mode;
        const char* name;
    };
    // Mode 7 has no name, so its file is just "_0.csv". No scan runs here, so a file holds only
    // its header line.
    for (const TCase& c : {TCase{2, "dbm_page"}, TCase{5, "dbm_dt"}, TCase{7, ""}}) {
        SCOPED_TRACE(c.mode);
        StartDebugMode(c.mode);
        EXPECT_EQ(GetDebugModeName(c.mode), c.name);
        EXPECT_EQ(GetDebugMode(), c.mode);
        CloseDebugFile();
        EXPECT_EQ(GetDebugMode(), 0);
        const std::string text = Read(std::string(c.name) + "_0.csv");
        EXPECT_EQ(text.substr(0, 2), std::to_string(c.mode) + ";");
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    }
    StartDebugMode(0);
    EXPECT_EQ(GetDebugMode(), 0);
    RegCommon.sRegFileDir = Path("missing") + "/";
    EXPECT_THROW(StartDebugMode(1), std::runtime_error);
}

TEST_F(CardFiles, ClearedAndShortFiles)
{
    // A cleared card: no recordings, one error line for the whole run.
    TSimCardFile(50).Save(Path("qir.dat"));
    StartDebugMode(1);
    ASSERT_EQ(Scan().back().wParam, tmDONE);
    CloseDebugFile();
    EXPECT_EQ(records.Count(), 0);
    const std::string text = Read("dbm_dir_0.csv");
    EXPECT_EQ(text.substr(text.find('\n') + 1), "0;error;0;-1\n");

    // One unit (or less) is the last unit: nothing is examined.
    TSimCardFile one(1);
    one.PutHeaderUnit(0, Ta(1), 0, sim::TPageEncoder::cStart, T0, 0);
    one.Save(Path("qir.dat"));
    ASSERT_EQ(Scan().back().wParam, tmDONE);
    EXPECT_EQ(records.Count(), 0);
    std::ofstream(Path("qir.dat"), std::ios::trunc) << "short";
    ASSERT_EQ(Scan().back().wParam, tmDONE);
    EXPECT_EQ(records.Count(), 0);

    // A file that cannot be opened: code 0 with the reason.
    std::filesystem::remove(Path("qir.dat"));
    const TMessage end = Scan().back();
    EXPECT_EQ(end.wParam, tmERROR);
    EXPECT_EQ(end.lParam, 0);
    EXPECT_NE(end.sText.find("qir.dat"), std::string::npos);
}

TEST_F(CardFiles, CancelledScanKeepsWhatWasAppended)
{
    TSimCardFile f(200);
    // Each of these units is a first page with its own start page, so a full scan would begin 199
    // recordings; unit 199 is left as the last one, which is not examined.
    for (int k = 0; k < 199; ++k) f.PutHeaderUnit(k, Ta(1), uint16_t(k), sim::TPageEncoder::cStart, T0 + k, uint16_t(k));
    f.Save(Path("qir.dat"));
    auto* t = new TReadCardDirThread(win.Handle());
    // Terminated before Run() starts it, so the outcome does not depend on timing: the thread ends
    // with tmERROR and code 3 before it has appended a recording.
    t->Terminate();
    const TMessage end = Run(t, WM_CARD_DIR_THREAD).back();
    EXPECT_EQ(end.wParam, tmERROR);
    EXPECT_EQ(end.lParam, 3);
    EXPECT_EQ(records.Count(), 0);
}

namespace {

// Samples every 2 s on three QirTa channels with a gap value on channel 2.
std::vector<TSimSample> TaSamples(int n)
{
    std::vector<TSimSample> s;
    const int64_t t0 = int64_t(T0) * 1000;
    // For n = 60 this gives 60 + 20 + 60 = 140 samples, as channel 2 appears at i = 0, 3, 6 and so
    // on. Channels rise within one time; the data test compares the whole list, order included.
    for (int i = 0; i < n; ++i) {
        const int64_t t = t0 + int64_t(i) * 2 * 1024000;
        s.push_back({0, int16_t(10000 + i), t});
        if (i % 3 == 0) s.push_back({2, qirta::cRawGap, t});
        s.push_back({7, int16_t(320 + i), t});
    }
    return s;
}

} // namespace

TEST_F(CardFiles, DataReadFillsTheBuffers)
{
    TSimCardFile f(40);
    TSimCardIdentity id = Ta(4711);
    id.MaskA = 0x0085; // channels 0, 2, 7
    const auto samples = TaSamples(60);
    // Pages 8190, 8191, 0, 1, ...: the recording wraps.
    const sim::TSimRecording r =
        sim::WriteCardRecording(f, 3, id, sim::TSimPageFormat::QirTa, 8190, int64_t(T0) * 1000, samples, 7);
    ASSERT_GT(r.Pages, 5);
    f.Save(Path("qir.dat"));
    ASSERT_EQ(Scan().back().wParam, tmDONE);
    ASSERT_EQ(records.Count(), 1);
    EXPECT_EQ(Rec(0).FirstCluster, 3);
    EXPECT_EQ(Rec(0).LastCluster, 3 + r.Pages - 1);

    // The order matters: select, call records.Start(), create the model, make it active, and only
    // then run the thread, which works on this state.
    records.GetItem(0)->Selected = true;
    records.Start();
    TQir* m = CreateCardModel(models, Rec(0));
    ASSERT_NE(dynamic_cast<TQirTa*>(m), nullptr);
    buffers.ActiveQir = m;
    const auto seen = Run(new TReadCardDataThread(win.Handle()), WM_CARD_DATA_THREAD);
    ASSERT_EQ(seen.back().wParam, tmDONE) << seen.back().sText;
    EXPECT_EQ(m->SN, 4711u);
    auto* ta = dynamic_cast<TQirTa*>(m);
    EXPECT_TRUE(ta->CH_EN[0] && ta->CH_EN[2] && ta->CH_EN[7] && !ta->CH_EN[5]);
    EXPECT_EQ(readertest::Collect(buffers), samples);
    int64_t tmin, tmax;
    ASSERT_TRUE(buffers.GetTMinTMax(tmin, tmax));
    EXPECT_EQ(tmin, samples.front().Time);
    EXPECT_EQ(tmax, samples.back().Time);
}

TEST_F(CardFiles, DataReadOfQirPeAndOfAnUnknownClass)
{
    TSimCardFile f(20);
    TSimCardIdentity pe = Ta(77);
    pe.Class = 0x6601;
    pe.Ver = pe.VerPc = 0x0306;
    pe.MaskA = 0x0003;
    std::vector<TSimSample> s;
    // 5000 clock units of 2000 ticks. The samples lie one second apart, which is 512 whole units,
    // so their times can come back exactly.
    const int64_t t0 = 2000 * 5000;
    for (int i = 0; i < 30; ++i) {
        s.push_back({0, int16_t(9000 + i), t0 + i * 1024000});
        s.push_back({1, int16_t(200 - i), t0 + i * 1024000});
    }
    const auto r = sim::WriteCardRecording(f, 0, pe, sim::TSimPageFormat::QirPe, 10, t0, s, 9);
    TSimCardIdentity u = Ta(5);
    u.Class = 0x1234;
    // The two added units carry the page bytes of units 0 and 1 under an unknown class, so it is
    // the class and not a bad page that leaves the buffers empty below.
    f.PutUnit(r.Pages, u, 0, UnitOf(f, 0).data() + cPageOffset);
    f.PutUnit(r.Pages + 1, u, 1, UnitOf(f, 1).data() + cPageOffset);
    f.Save(Path("qir.dat"));
    ASSERT_EQ(Scan().back().wParam, tmDONE);
    ASSERT_EQ(records.Count(), 2);

    records.GetItem(0)->Selected = true;
    records.Start();
    buffers.ActiveQir = CreateCardModel(models, Rec(0));
    ASSERT_EQ(Run(new TReadCardDataThread(win.Handle()), WM_CARD_DATA_THREAD).back().wParam, tmDONE);
    EXPECT_EQ(readertest::Collect(buffers), s);

    // An unknown class has no model that knows it: the window refuses it with
    // error 30; the data thread on a plain model fills nothing and still ends.
    buffers.ClearAll();
    records.GetItem(0)->Selected = false;
    records.GetItem(1)->Selected = true;
    records.Start();
    try {
        CreateCardModel(models, Rec(1));
        ADD_FAILURE() << "no error 30";
    } catch (const EQir& e) {
        EXPECT_EQ(e.iException, 30);
    }
    // The refused creation added no model, so the active one is still the QirPe of the first read.
    ASSERT_EQ(models.Count(), 1);
    buffers.ActiveQir = models.Active();
    ASSERT_EQ(Run(new TReadCardDataThread(win.Handle()), WM_CARD_DATA_THREAD).back().wParam, tmDONE);
    EXPECT_EQ(buffers.Count(), 0);
}

// The page decoder is chosen by the PC-interface version of the unit, not by
// its firmware version: a QirPe whose firmware is 3.06 but whose PC interface
// says 3.05 gets the page class without samples.
TEST_F(CardFiles, PageDecoderFollowsThePcInterfaceVersion)
{
    TSimCardFile f(10);
    TSimCardIdentity pe = Ta(78);
    pe.Class = 0x6601;
    pe.Ver = 0x0306;
    // The class is known, so a model is created, and the pages are written with ten samples; that
    // none of them arrives is due to this version. The thread still ends with tmDONE.
    pe.VerPc = 0x0305;
    pe.MaskA = 0x0001;
    std::vector<TSimSample> s;
    for (int i = 0; i < 10; ++i) s.push_back({0, int16_t(i), 2000 * 5000 + i * 1024000});
    sim::WriteCardRecording(f, 0, pe, sim::TSimPageFormat::QirPe, 0, 2000 * 5000, s, 4);
    f.Save(Path("qir.dat"));
    ASSERT_EQ(Scan().back().wParam, tmDONE);
    ASSERT_EQ(records.Count(), 1);
    records.GetItem(0)->Selected = true;
    records.Start();
    buffers.ActiveQir = CreateCardModel(models, Rec(0));
    ASSERT_EQ(Run(new TReadCardDataThread(win.Handle()), WM_CARD_DATA_THREAD).back().wParam, tmDONE);
    EXPECT_EQ(buffers.Count(), 0);
}

TEST(CardChoices, LimitsAndTimeWindows)
{
    // 4294967280 is 2^32 - 16, and the 500 has no effect on it. Without the flag the second
    // argument is the limit, but at least 10000.
    EXPECT_EQ(CardFileLimit(true, 500), 4294967280u);
    EXPECT_EQ(CardFileLimit(false, 500), 10000u);
    EXPECT_EQ(CardFileLimit(false, 25000), 25000u);
    constexpr int64_t s = 1024000, tmin = 1000 * s, tmax = 1100 * s;
    struct TCase {
        double b, e;
        TCutWindow want;
    };
    // b and e are seconds from tmin. Edges outside the span are pulled back to it, so -5 and 200
    // mean the full span: mode 0 with both times 0. An end before the start is raised to the
    // start, so 20 and 10 give an empty window at tmin + 20 s.
    const TCase cases[] = {
        {0, 100, {0, 0, 0}},
        {10, 100, {1, tmin + 10 * s, tmax}},
        {-5, 200, {0, 0, 0}},
        {20, 10, {1, tmin + 20 * s, tmin + 20 * s}},
        {0, 50, {1, tmin, tmin + 50 * s}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.b);
        const TCutWindow w = CutTimeWindow(c.b, c.e, tmin, tmax);
        EXPECT_EQ(w.TimeMode, c.want.TimeMode);
        EXPECT_EQ(w.Start, c.want.Start);
        EXPECT_EQ(w.End, c.want.End);
    }
}

// The default save: the full span as the fields show it (seconds, read back
// from their text) is no time window, whatever the span's last tick.
TEST(CardChoices, UntouchedFullSpanIsNoTimeWindow)
{
    constexpr int64_t tmin = 12345;
    int windows = 0;
    for (int64_t span = 1; span < 200000; span += 97) {
        // The field's 15 significant digits.
        double shown = 0;
        ASSERT_TRUE(TryStrToFloat(FloatToStr(DaysToSeconds(TicksToDays(span)), TFormatSettings{}), shown,
                                  TFormatSettings{}));
        // The value went through text and may lie slightly beside the exact span; CutTimeWindow
        // must still take it for the end of the recording.
        if (CutTimeWindow(0, shown, tmin, tmin + span).TimeMode != 0) ++windows;
    }
    EXPECT_EQ(windows, 0);
    // A tick inside either edge still makes a window.
    const TCutWindow w = CutTimeWindow(0, DaysToSeconds(TicksToDays(1023999)), tmin, tmin + 1024000);
    EXPECT_EQ(w.TimeMode, 1);
    EXPECT_EQ(w.End, tmin + 1023999);
}
