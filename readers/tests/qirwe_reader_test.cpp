// The QirWe reader's data model, page decoder, file plan and save thread, and
// its reader thread against a simulated QirWe whose ring memory was written
// page by page.
#include "readers/uQirWeFiles.h"
#include "readers/uQirWeMemory.h"
#include "readers/uReaderCommThreadB.h"
#include "readers/uSaveFileThreadQirWe.h"
#include "readers/tests/QirFileReader.h"
#include "readers/tests/ReaderRig.h"
#include "readers/tests/ReaderTestSupport.h"

#include "datafile/tests/TempDirTest.h"
#include "device/tests/CommTestSupport.h"
#include "device/uDeviceSettings.h"
#include "device/uQirWe.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uNumbers.h"
#include "foundation/uQirReg1V0.h"
#include "sim/SimReaderLoggers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>

using namespace qirwe;
using sim::TPageEncoder;

namespace {

// Ticks per second. A page counts time in 1/512 s, so one count is 1024000 / 512 = 2000 ticks, the
// factor 2000 used throughout the page tests.
constexpr int64_t cSec = 1024000;

// A model with gain 1 (channel 0) and 0.1 (channel 5, humidity 0..100 %rH).
std::unique_ptr<qirwe::TQir> Model(uint32_t SN = 12345)
{
    // The caller must keep the returned pointer alive: modules and channel lists refer to the
    // model by raw pointer and do not own it.
    auto m = std::make_unique<qirwe::TQir>();
    m->SN = SN;
    m->ID_CLASS = cClassQirWe;
    m->ID_VER = 0x0203;
    // The loop has to come before the channel 5 line, which replaces that channel's whole Info.
    // Run afterwards, it would reset the 0.1 gain to 1.
    for (auto& c : m->CHANNELS) c.Info.dGain = 1;
    m->CHANNELS[5].Info = {"RH", "%rH", 0.1, 0, 1, 0};
    return m;
}

// Result of decoding one page: the count ReadData returned, and the record it filled.
struct TDecoded {
    int Added = 0;
    TRecord Rec;
};

// Puts one encoded page through TPageV3_6 into an empty record. The defaults let a page pass both
// of ReadData's filters: 7 is the start page most tests write into their headers, and INT64_MAX as
// last page time rejects no page as too new.
TDecoded Decode(const TPageEncoder& e, const qirwe::TQir& q, int StartPage = 7, int64_t LastPageTime = INT64_MAX)
{
    TDecoded d;
    TPageV3_6 page;
    page.New(3, e.Bytes().data(), uint16_t(e.Bytes().size()));
    d.Added = page.ReadData(d.Rec, q, LastPageTime, StartPage);
    return d;
}

// ---- the page ----

TEST(QirWePage, SamplePacketsStepTheTimeAndConvertTheirValues)
{
    // A sample packet is four bytes. The time delta is p0 plus the low three bits of p1, bit 3 of
    // p1 multiplies it by 512, the high nibble of p1 is the channel, and p2 and p3 hold the raw
    // value, low byte first. For FF 53 05 00 the delta is 0x3FF = 1023, the channel 5 and the raw
    // value 5, which gain 0.1 turns into 0.5.
    auto q = Model();
    const int64_t t0 = 1000 * 2000; // header time 1000 counts of 1/512 s
    struct {
        const char* what;
        uint8_t p0, p1, p2, p3;
        uint32_t ch;
        int64_t dt; // ticks after the header time
    } cases[] = {
        {"delta +1", 0x01, 0x00, 0x05, 0x00, 0, 2000},
        {"delta -1 (11-bit two's complement)", 0xFF, 0x07, 0x05, 0x00, 0, -2000},
        {"delta -1 scaled by 512", 0xFF, 0x0F, 0x05, 0x00, 0, -1024000},
        {"largest positive delta", 0xFF, 0x53, 0x05, 0x00, 5, 1023 * 2000},
    };
    // A new encoder and record for every case, because the deltas add up along a page and each
    // case expects its sample to be the first after the header time.
    for (auto& c : cases) {
        TPageEncoder e;
        e.Header(0, 1000, 7);
        e.PeSkip();
        e.Byte(c.p0).Byte(c.p1).Byte(c.p2).Byte(c.p3).PeEnd();
        TDecoded d = Decode(e, *q);
        ASSERT_EQ(d.Added, 1) << c.what;
        ASSERT_EQ(d.Rec.Channel(int(c.ch))->Count(), 1u) << c.what;
        const TData& s = d.Rec.Channel(int(c.ch))->GetItem(0);
        EXPECT_EQ(s.FTime, t0 + c.dt) << c.what;
        EXPECT_FLOAT_EQ(s.FValue, c.ch == 5 ? 0.5f : 5.0f) << c.what;
    }
}

TEST(QirWePage, TimePacketsEndPacketsAndSignedValues)
{
    auto q = Model();
    TPageEncoder e;
    e.Header(0, 100000, 7);
    e.PeSkip();
    // The high nibble of the second byte is 15, one above the last channel, so this packet yields
    // no sample and only moves the running time. The sample after it has delta 0 and therefore
    // lands at 100000 - 256 = 99744 counts.
    e.Byte(0xFF).Byte(0xF0).Byte(0xFF).Byte(0xFF); // time step -256 counts
    e.PeSample(1, 0, -3);                            // raw value taken as signed
    e.PeEnd();
    // If decoding ran on past the end packet, channel 1 would hold two samples and the count check
    // below would fail.
    e.PeSample(1, 1, 9); // behind the end packet
    TDecoded d = Decode(e, *q);
    ASSERT_EQ(d.Rec.Channel(1)->Count(), 1u);
    EXPECT_EQ(d.Rec.Channel(1)->GetItem(0).FTime, (100000 - 256) * 2000);
    EXPECT_FLOAT_EQ(d.Rec.Channel(1)->GetItem(0).FValue, -3.0f);
}

TEST(QirWePage, LimitPacketsAndWhereTheDataStarts)
{
    auto q = Model();
    // A start page with limit packets: 15 of them, the data at byte 100.
    TPageEncoder s;
    s.Header(TPageEncoder::cStart | TPageEncoder::cLimits, 10, 7);
    // Limits are stored raw like samples and take the gain of their channel: 200 * 0.1 = 20 and
    // -100 * 0.1 = -10.
    s.PeLimit(5, 3, 2, 200, -100);
    // Channel number 15 is what marks an unused slot, not zero contents: this packet has nonzero
    // modes and values and must still leave every channel's READ at 0, which the loop further down
    // checks.
    s.PeLimit(15, 1, 1, 1, 1); // no limit: skipped
    for (int i = 2; i < 15; ++i) s.PeLimit(15, 0, 0, 0, 0);
    s.PeSkip();
    // With limit packets the data starts 90 bytes later than the byte 10 of a page without them. A
    // decoder that ignored the flag would take limit packets for samples.
    EXPECT_EQ(s.Pos(), 100);
    s.PeSample(5, 0, 450).PeEnd();
    TDecoded d = Decode(s, *q);
    const TQirLimit& l = d.Rec.Channel(5)->FLIMIT;
    EXPECT_EQ(l.READ, 1);
    EXPECT_EQ(l.AL, 3);
    EXPECT_EQ(l.RL, 2);
    EXPECT_FLOAT_EQ(l.VALUE1, 20.0f);
    EXPECT_FLOAT_EQ(l.VALUE2, -10.0f);
    for (int ch = 0; ch < 15; ++ch)
        if (ch != 5) {
            EXPECT_EQ(d.Rec.Channel(ch)->FLIMIT.READ, 0) << ch;
        }
    EXPECT_EQ(d.Added, 1);

    // Without bit 0 no limit packets: the data at byte 10.
    TPageEncoder n;
    n.Header(0, 10, 7);
    n.PeSkip();
    EXPECT_EQ(n.Pos(), 10);
    n.PeSample(0, 0, 1).PeEnd();
    EXPECT_EQ(Decode(n, *q).Added, 1);
}

TEST(QirWePage, PagesOfAnotherRecordingOrNewerThanItsLastPageGiveNothing)
{
    auto q = Model();
    TPageEncoder e;
    e.Header(0, 5000, 17);
    e.PeSkip();
    e.PeSample(0, 0, 1).PeEnd();
    // The header names start page 17, so asking for 18 means that the page belongs to a different
    // recording, for instance an older one still in the ring.
    EXPECT_EQ(Decode(e, *q, 18).Added, 0);
    // The time limit is inclusive. The page time is 5000 * 2000 = 10000000 ticks: a last page time
    // one tick below it rejects the page, an equal one accepts it.
    EXPECT_EQ(Decode(e, *q, 17, 5000 * 2000 - 1).Added, 0);
    EXPECT_EQ(Decode(e, *q, 17, 5000 * 2000).Added, 1);
}

TEST(QirWePage, ValuesOutsideTheRangeAreDroppedButTheirTimeStepCounts)
{
    // The range check is a process-wide setting, so its old value is kept and put back for the
    // tests that follow.
    const bool keep = RegCommon.bRegCheckRange;
    RegCommon.bRegCheckRange = true;
    auto q = Model();
    TPageEncoder e;
    e.Header(0, 0, 7);
    e.PeSkip();
    // Both samples step 10 counts. The dropped one must still advance the running time, so the
    // kept one lies at 20 counts. Skipping the step together with the value would shift the rest
    // of the page by 10 counts.
    e.PeSample(5, 10, 1500); // 150 %rH: dropped
    e.PeSample(5, 10, 500);
    e.PeEnd();
    TDecoded d = Decode(e, *q);
    // Restored before the first ASSERT, since a failing ASSERT returns from the test at once and
    // would leave the check switched on.
    RegCommon.bRegCheckRange = keep;
    ASSERT_EQ(d.Rec.Channel(5)->Count(), 1u);
    EXPECT_EQ(d.Rec.Channel(5)->GetItem(0).FTime, 20 * 2000);
}

TEST(QirWePage, AShortOrErasedBufferDecodesNothingAndReadsNothingBeyondIt)
{
    auto q = Model();
    // 1056 bytes is a full page. Filled with 0xFF it must be seen as invalid from its content, as
    // its length is correct.
    const std::vector<uint8_t> erased(1056, 0xFF);
    TPageV3_6 page;
    TRecord rec;
    page.New(0, erased.data(), 1056);
    EXPECT_EQ(page.IsValid(), false);
    // Bytes 6 and 7 hold start page 7, the one asked for below, so the page is not turned away for
    // that reason. Only one byte follows the 10 header bytes, less than a four-byte packet, so
    // decoding must stop at the given size.
    const uint8_t header[] = {0x01, 0, 0, 0, 0, 0, 7, 0, 5, 0x12, 1};
    page.New(0, header, sizeof header);
    EXPECT_EQ(page.ReadData(rec, *q, INT64_MAX, 7), 0);
}

// ---- the model ----

TEST(QirWeModel, PageCountOverTheRingEnd)
{
    // The argument is the highest page number of the ring, which makes 8192 pages, 0 to 8191.
    TModul m(8191);
    ASSERT_TRUE(m.SetLastPageNo(3));
    auto r = std::make_unique<TRecord>();
    r->SetInfo(8190, 3, 8190, 0, 0);
    m.Add(std::move(r));
    // The recording runs over the ring end: pages 8190, 8191, 0, 1, 2 and 3 make six. A plain last
    // minus first would be negative here.
    EXPECT_EQ(m.GetPageCount(0), 6);
    EXPECT_EQ(m.GetPageCount(1), 0);
    EXPECT_EQ(m.GetPageCount(-1), 0);
    // A page number outside the ring is refused and the earlier value stays in place.
    EXPECT_FALSE(m.SetLastPageNo(8192));
    EXPECT_EQ(m.LastPageNo(), 3);
}

TEST(QirWeModel, ARecordGivesUpOnlyChannelListsThatHoldSamples)
{
    TRecord r;
    r.Channel(4)->Add(1.0f, 10);
    // Channel 3 exists but has no samples, while 15 and -1 are not channels. The three cases give
    // null alike, so a caller needs only one check.
    EXPECT_EQ(r.GetDataChannel(3), nullptr);
    EXPECT_EQ(r.GetDataChannel(15), nullptr);
    EXPECT_EQ(r.GetDataChannel(-1), nullptr);
    // Ownership of the list moves to the caller. From then on Channel(4) is null, so code that
    // visits a record after its lists were taken has to test for that.
    auto c = r.GetDataChannel(4);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Count(), 1u);
    EXPECT_EQ(r.Channel(4), nullptr); // taken: the record no longer holds it
    EXPECT_EQ(r.GetDataChannel(4), nullptr);
}

// ---- the file plan ----

// A module of the model with recordings whose channel lists hold the given
// first-sample times (seconds; -1 leaves the recording empty).
TModul& AddModul(TModuls& Moduls, qirwe::TQir& Q, const std::vector<std::vector<int64_t>>& Firsts,
                 std::vector<double> StartDays = {})
{
    // The TModuls list owns the new module. The returned reference holds only until PlanFiles,
    // which empties that list.
    TModul& m = Moduls.Add(std::make_unique<TModul>());
    m.FQir = &Q;
    for (size_t i = 0; i < Firsts.size(); ++i) {
        auto r = std::make_unique<TRecord>();
        // A time in days is a double and seldom hits a second exactly. Rounding to whole seconds
        // first keeps the start times exact, which the five-minute border cases depend on.
        r->FStartTime = i < StartDays.size() ? int64_t(std::llround(StartDays[i] * 86400.0)) * cSec : 0;
        // The position in the inner list is the channel number and also the sample's value, so
        // {10, -1} fills channel 0 and leaves channel 1 without samples.
        for (size_t k = 0; k < Firsts[i].size(); ++k)
            if (Firsts[i][k] >= 0) r->Channel(int(k))->Add(float(k), Firsts[i][k] * cSec);
        r->FSelected = true;
        m.Add(std::move(r));
    }
    return m;
}

TEST(QirWeFiles, OneFilePerSelectedRecordingOrOneForAllLoggers)
{
    auto a = Model(1), b = Model(2);
    {
        TModuls ms;
        TFiles fs;
        // The middle recording is deselected, which leaves {10, 20} and {40}: two files with two
        // and one channel lists, three in total.
        AddModul(ms, *a, {{10, 20}, {30}, {40}}).GetItem(1)->FSelected = false;
        PlanFiles(ms, fs, false);
        // Planning moves the channel lists into the files and leaves no modules behind, so the
        // plan cannot be made a second time from the same TModuls.
        EXPECT_EQ(ms.Count(), 0);
        ASSERT_EQ(fs.Count(), 2);
        EXPECT_EQ(fs.GetItem(0)->Count(), 2);
        EXPECT_EQ(fs.GetItem(1)->Count(), 1);
        EXPECT_EQ(fs.GetItem(0)->GetItem(1)->FChannel, 1);
        EXPECT_EQ(fs.GetItem(0)->GetItem(1)->FQir, a.get());
        EXPECT_EQ(fs.GetAllCount(), 3);
    }
    {
        TModuls ms;
        TFiles fs;
        AddModul(ms, *a, {{10, -1}});
        AddModul(ms, *b, {{-1, 12}});
        PlanFiles(ms, fs, true);
        ASSERT_EQ(fs.Count(), 1);
        // One list from each logger. The channels marked -1 hold no samples and get no place in
        // the file.
        EXPECT_EQ(fs.GetItem(0)->Count(), 2);
    }
    {
        // Nothing selected: outside multiple-logger mode "Keine Records vorhanden !".
        TModuls ms;
        TFiles fs;
        AddModul(ms, *a, {{10}}).GetItem(0)->FSelected = false;
        try {
            PlanFiles(ms, fs, false);
            ADD_FAILURE() << "no error";
        } catch (const EQir& e) {
            EXPECT_EQ(e.iException, 20);
        }
        TModuls ms2;
        AddModul(ms2, *a, {{10}}).GetItem(0)->FSelected = false;
        PlanFiles(ms2, fs, true);
        // In multiple-logger mode the one common file is created even when no recording is
        // selected, so an empty selection raises no error there.
        EXPECT_EQ(fs.Count(), 1);
    }
}

// A real directory is needed because MakeFileName looks for existing files before it settles on a
// name.
class QirWeFileNames : public TTempDirTest {};

TEST_F(QirWeFileNames, NamedAfterTheLatestFirstSampleAndTheLoggersAndNeverTaken)
{
    auto a = Model(12345), b = Model(777);
    const int64_t t = int64_t(std::llround(sim::SimDays(2013, 5, 21, 14, 25, 30) * 86400.0));
    TModuls ms;
    TFiles fs;
    // File 0 has channels starting at t - 60 and t, and the later one gives the name. File 1
    // starts at t as well, so both files ask for the same name.
    AddModul(ms, *a, {{t - 60, t}, {t}});
    PlanFiles(ms, fs, false);
    const std::string dir = FDir.string() + "/";
    EXPECT_EQ(MakeFileName(fs, 0, dir, "QIR", ".qir"), dir + "QIR12345_130521_142530.qir");
    // The temporary stream is closed at the end of this statement, so the file exists when the
    // next name is made and the name gets the suffix _1.
    std::ofstream(dir + "QIR12345_130521_142530.qir") << "x";
    EXPECT_EQ(MakeFileName(fs, 1, dir, "QIR", ".qir"), dir + "QIR12345_130521_142530_1.qir");

    TModuls two;
    TFiles one;
    AddModul(two, *a, {{t - 5}});
    AddModul(two, *b, {{-1, t + 1}});
    PlanFiles(two, one, true);
    // A file shared by several loggers gets an x before the serial number. The latest first sample
    // is t + 1, hence 31 seconds in place of 30.
    EXPECT_EQ(MakeFileName(one, 0, dir, "QIR", ".qir"), dir + "QIRx12345_130521_142531.qir");
}

TEST(QirWeFiles, AFurtherLoggerContributesTheRecordingThatStartedWithinFiveMinutes)
{
    auto a = Model(1), b = Model(2);
    const double ref = sim::SimDays(2024, 5, 14, 12, 0, 0);
    const double sec = 1.0 / 86400.0;
    struct {
        // The difference counts in both directions and must be below 300 s: 299 fits, 300 does
        // not. In the last case index 1 (10 s off) is returned although index 2 matches exactly,
        // so the first fit from the newest on wins, not the closest one.
        const char* what;
        std::vector<double> starts; // of the further logger, newest first
        int found;
    } cases[] = {
        {"4 min 59 s later", {ref + 299 * sec}, 0},
        {"4 min 59 s earlier", {ref - 299 * sec}, 0},
        {"5 min later: too far", {ref + 300 * sec}, -1},
        {"the newest too far, an older one fits", {ref + 3600 * sec, ref + 10 * sec, ref}, 1},
    };
    for (auto& c : cases) {
        TModuls ms;
        // The first logger's recording 0 lies seven days back and is deselected, so the selected
        // recording 1 provides the reference time.
        AddModul(ms, *a, {{1}, {1}}, {ref - 7, ref}).GetItem(0)->FSelected = false;
        AddModul(ms, *b, std::vector<std::vector<int64_t>>(c.starts.size(), {1}), c.starts);
        EXPECT_EQ(FindSameStart(ms), c.found) << c.what;
        EXPECT_FALSE(IsReadBefore(ms)) << c.what;
    }
    TModuls same;
    // The same logger added twice is what IsReadBefore reports. Two different loggers gave false
    // in the loop above.
    AddModul(same, *a, {{1}});
    AddModul(same, *a, {{1}});
    EXPECT_TRUE(IsReadBefore(same));
}

TEST(QirWeFiles, ConverterForEverySavedFileViewerForTheFirstTen)
{
    TFiles fs;
    // Twelve files with number 3 invalid leave 11 conversions. The viewer limit goes by position
    // in the plan, not by valid files: of the first ten one is invalid and no later file takes its
    // place, so 9 viewers start.
    for (int i = 0; i < 12; ++i) fs.Add().FName = "/d/f" + std::to_string(i) + ".qir";
    fs.GetItem(3)->bInvalid = true;
    const auto all = AfterSavePrograms(fs, 3, false);
    int csv = 0, viewer = 0;
    for (auto& p : all) (p.sProgram == "qir2csv.exe" ? csv : viewer) += 1;
    EXPECT_EQ(csv, 11);
    EXPECT_EQ(viewer, 9);
    EXPECT_EQ(all.front(), (TAfterSaveProgram{"qir2csv.exe", {"/d/f0.qir", "/d/f0.csv"}}));
    EXPECT_EQ(AfterSavePrograms(fs, 2, true).front(), (TAfterSaveProgram{"fyn_viewer.exe", {"/d/f0.qir"}}));
    EXPECT_TRUE(AfterSavePrograms(fs, 0, false).empty());
}

// ---- the save thread ----

class QirWeSave : public TTempDirTest {
protected:
    // Runs the save thread on the plan; the messages it posted.
    std::vector<TMessage> Save(TFiles& Files, bool bCancelAtStart = false)
    {
        TQueueWindow win;
        // Settings, and a cancel at the start, are applied before Start, because the thread runs
        // alongside the test from then on. Terminating it beforehand makes the cancelled run
        // independent of timing.
        auto* t = new qirwe::TSaveFileThread(win.Handle(), [this](const std::string& f) { saved.push_back(f); }, nullptr);
        t->sQir = "QIR";
        t->ProgramFile = "/opt/qir/qirwe_reader";
        if (bCancelAtStart) t->Terminate();
        t->Start(&Files);
        std::vector<TMessage> out;
        TMessage m;
        while (win.Queue().Wait(m, 20000)) {
            out.push_back(m);
            // Either message ends a run, so for a finished run the last element of the result
            // tells its outcome.
            if (m.wParam == tmDONE || m.wParam == tmERROR) break;
        }
        return out;
    }
    // File names passed to the thread's callback, in the order in which they were saved.
    std::vector<std::string> saved;
};

TEST_F(QirWeSave, BlocksRowsByTimeAndTheStartOfTheEarliestChannel)
{
    auto a = Model(12345), b = Model(777);
    a->NAME = "Lager 7";
    a->DIFFTIME = 3;
    b->DIFFTIME = 100000;
    TFiles fs;
    TFile& f = fs.Add();
    f.FName = FDir.string() + "/a.qir";
    auto c0 = std::make_unique<TDataChannel>();
    c0->Init(a.get(), 5);
    c0->SetLimit(0, 0, 1, 2); // read, but both modes 0: zeros
    auto c1 = std::make_unique<TDataChannel>();
    c1->Init(b.get(), 0);
    c1->SetLimit(2, 1, -5, 5);
    // Channel 0 gets s+10, s+12 and s+14 seconds, channel 1 gets s+1, s+3 and s+5. The first list
    // in the file is thus not the earliest, and taking the file start from it would give the rows
    // of channel 1 negative times.
    const int64_t s = 600000 * cSec;
    // Channel 0 starts 10 s after channel 1; their times never coincide.
    for (int i = 0; i < 3; ++i) c0->Add(float(i), s + (10 + 2 * i) * cSec);
    for (int i = 0; i < 3; ++i) c1->Add(float(10 + i), s + (2 * i + 1) * cSec);
    f.Add(std::move(c0));
    f.Add(std::move(c1));
    TFile& skipped = fs.Add();
    // The invalid file has neither name nor channels. It must be passed over without ending the
    // run, so the indexes reported as saved are 0 and 2.
    skipped.bInvalid = true;
    TFile& g = fs.Add();
    g.FName = FDir.string() + "/b.qir";
    auto c2 = std::make_unique<TDataChannel>();
    c2->Init(a.get(), 1);
    c2->Add(1.5f, s);
    g.Add(std::move(c2));

    const auto msgs = Save(fs);
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs.back().wParam, WPARAM(tmDONE));
    std::vector<LPARAM> savedIdx;
    for (auto& m : msgs)
        if (m.wParam == tmFILE_SAVED) savedIdx.push_back(m.lParam);
    EXPECT_EQ(savedIdx, (std::vector<LPARAM>{0, 2}));
    EXPECT_EQ(saved, (std::vector<std::string>{FDir.string() + "/a.qir", FDir.string() + "/b.qir"}));
    EXPECT_EQ(fs.GetItem(0)->Count(), 0); // emptied once written

    const readertest::TQirFile r = readertest::ReadQirFile(FDir.string() + "/a.qir");
    EXPECT_EQ(r.types, (std::vector<Word>{btHeader, btCreator, btStart, btModule, btLoggerName, btClassVersion,
                                          btClockDiff, btChannel, btUnit, btLimits, btData}));
    EXPECT_EQ(r.creator, "qirwe_reader.exe");
    EXPECT_DOUBLE_EQ(r.start, TicksToDays(s + cSec));
    EXPECT_EQ(r.modules, (std::vector<std::string>{"QIR12345", "QIR777"}));
    EXPECT_EQ(r.loggerNames, (std::vector<std::string>{"Lager 7", " "}));
    EXPECT_EQ(r.channels, (std::vector<std::string>{"RH", " "})); // an empty string reads back as " "
    EXPECT_EQ(r.clockDiff, (std::vector<double>{3, 100000}));
    ASSERT_EQ(r.limits.size(), 2u);
    EXPECT_EQ(r.limits[0].al + r.limits[0].rl, 0);
    EXPECT_EQ(r.limits[0].l1, 0.0f);
    EXPECT_EQ(r.limits[1].al, 2);
    EXPECT_EQ(r.limits[1].rl, 1);
    EXPECT_EQ(r.limits[1].l2, 5.0f);
    // Three samples from each channel without a common time give six rows. The last one is at
    // s+14, 13 s after the file start at s+1.
    ASSERT_EQ(r.rows.size(), 6u);
    for (const auto& row : r.rows) {
        // Exactly one value and one NoValue in each row.
        const int missing = (row.bits[0] == NoValueBits) + (row.bits[1] == NoValueBits);
        // Bit patterns are compared instead of floats, so the marker is matched exactly, whatever
        // value its bits stand for as a float.
        EXPECT_EQ(missing, 1) << row.t;
    }
    EXPECT_DOUBLE_EQ(r.rows[0].t, 0.0);
    EXPECT_FLOAT_EQ(r.rows[0].Value(1), 10.0f);
    EXPECT_FLOAT_EQ(r.rows[5].Value(0), 2.0f);
    EXPECT_DOUBLE_EQ(r.rows[5].t, TicksToDays(13 * cSec));
}

TEST_F(QirWeSave, SamplesBeforeTheYear2000AreKeptWithTheirTimes)
{
    // A logger clock left at its 2000-01-01 default with a negative time step:
    // every tick time is negative, and one channel starts before the other.
    auto a = Model(12345);
    TFiles fs;
    TFile& f = fs.Add();
    f.FName = FDir.string() + "/neg.qir";
    auto c0 = std::make_unique<TDataChannel>();
    c0->Init(a.get(), 0);
    auto c1 = std::make_unique<TDataChannel>();
    c1->Init(a.get(), 5);
    for (int i = 0; i < 3; ++i) c0->Add(float(i), (-10 + 2 * i) * cSec);     // -10, -8, -6 s
    for (int i = 0; i < 3; ++i) c1->Add(float(20 + i), (-9 + 2 * i) * cSec); // -9, -7, -5 s
    f.Add(std::move(c0));
    f.Add(std::move(c1));
    ASSERT_EQ(Save(fs).back().wParam, WPARAM(tmDONE));
    const readertest::TQirFile r = readertest::ReadQirFile(FDir.string() + "/neg.qir");
    // The earliest time is -10 s, the most negative one. A merge that treated negative times as
    // not set would lose samples or pick the wrong start.
    EXPECT_DOUBLE_EQ(r.start, TicksToDays(-10 * cSec));
    ASSERT_EQ(r.rows.size(), 6u);
    // The two channels interleave at one-second distance, -10, -9 up to -5, so row i lies exactly
    // i seconds after the start.
    for (size_t i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(r.rows[i].t, TicksToDays(int64_t(i) * cSec)) << i;
    EXPECT_FLOAT_EQ(r.rows[0].Value(0), 0.0f);
    EXPECT_FLOAT_EQ(r.rows[5].Value(1), 22.0f);
}

TEST_F(QirWeSave, LargeFilesAreSplitIntoDataBlocksAndCancellingStopsWithCode3)
{
    auto a = Model();
    // Builds a fresh plan for each run, since saving empties the files it has written.
    auto plan = [&](TFiles& fs) {
        TFile& f = fs.Add();
        f.FName = FDir.string() + "/big.qir";
        auto c = std::make_unique<TDataChannel>();
        c->Init(a.get(), 0);
        for (int i = 0; i < 5000; ++i) c->Add(float(i), int64_t(i) * cSec);
        f.Add(std::move(c));
    };
    TFiles fs;
    plan(fs);
    ASSERT_EQ(Save(fs).back().wParam, WPARAM(tmDONE));
    const auto r = readertest::ReadQirFile(FDir.string() + "/big.qir");
    EXPECT_EQ(r.rows.size(), 5000u);
    // A block is closed once it reaches 10000 bytes: 834 * 12 = 10008. Five blocks take 4170 rows
    // and the sixth the remaining 830. A block can therefore exceed 10000 bytes, but by less than
    // one row.
    EXPECT_EQ(r.dataBlocks, 6); // 12 bytes a row: 834 rows a block
    EXPECT_LE(r.maxDataBlock, 10000u + 12u);

    TFiles again;
    plan(again);
    const auto msgs = Save(again, true);
    EXPECT_EQ(msgs.back().wParam, WPARAM(tmERROR));
    EXPECT_EQ(msgs.back().lParam, 3);
}

// ---- the reader thread ----

class QirWeReader : public ::testing::Test {
protected:
    // The plans run from oldest to newest while the reader lists the newest first, so module item
    // i corresponds to plans[2 - i].
    QirWeReader()
        : plans{{sim::SimDays(2024, 5, 14, 10, 0, 0), 30},
                {sim::SimDays(2024, 5, 14, 12, 0, 0), 700},
                {sim::SimDays(2024, 5, 14, 13, 30, 15), 50}},
          model(sim::MakeQirWeWithRecordings(4711, plans))
    {
        // The test thread takes the part of the window's main thread, where the stop question is
        // answered and OnTerminate runs.
        SetMainThread(std::this_thread::get_id());
        logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc8, model);
    }
    // Runs one job to its end, answering the stop question on this thread and
    // cancelling it once `stop` says so. The thread frees itself: as in the
    // window, `thread` is let go by its OnTerminate (on this thread), so while
    // it is set the thread is there.
    TMessage Job(int Cmd, bool bLowSpeed = false)
    {
        auto* t = new qirwe::TReaderCommThread(win.Handle(), log.Callback(), logger->PortName());
        thread = t;
        // The hook runs before Start, so a test can hand the thread pointer on before the job does
        // anything.
        if (OnJobCreated) OnJobCreated(t);
        t->Models = &models;
        readertest::PrepareReaderJob(*t, bLowSpeed, asked, answer, thread);
        t->Start(Cmd, &moduls);
        return readertest::WaitForReaderJob(win, [this] { return thread; }, {}, [this] {
            // The stop condition is polled while waiting. The pointer is tested first because a
            // job that has ended has already cleared it and freed itself.
            if (thread && stop && stop()) thread->Terminate();
        });
    }
    // The samples the simulator served for recording Plan (channel, value).
    void ExpectRecording(const TRecord& r, const sim::TSimRecordingPlan& p)
    {
        const int64_t start = int64_t(std::llround(p.StartDays * 86400.0)) * cSec;
        const TDataChannel* t = const_cast<TRecord&>(r).Channel(1);
        const TDataChannel* h = const_cast<TRecord&>(r).Channel(5);
        // A failing ASSERT leaves only this helper. The calling test carries on with its next
        // line.
        ASSERT_TRUE(t && h);
        ASSERT_EQ(t->Count(), size_t(p.Rows));
        ASSERT_EQ(h->Count(), size_t(p.Rows));
        for (int i = 0; i < p.Rows; ++i) {
            EXPECT_EQ(t->GetItem(size_t(i)).FTime, start + i * p.PeriodTicks);
            // The simulator's channels have gains of their own, 0.1 for temperature and 0.01 for
            // humidity, unlike the 0.1 that Model() gives channel 5.
            EXPECT_FLOAT_EQ(t->GetItem(size_t(i)).FValue, sim::SimTemperatureRaw(i) * 0.1f);
            EXPECT_FLOAT_EQ(h->GetItem(size_t(i)).FValue, sim::SimHumidityRaw(i) * 0.01f);
        }
        for (int ch : {0, 2, 3, 4, 6, 7, 14}) EXPECT_EQ(const_cast<TRecord&>(r).Channel(ch)->Count(), 0u) << ch;
    }
    // Counts the full-page requests sent at one speed. The low six bits of byte 0 are the command,
    // 11 for reading memory. Byte 2 is 0 for stored pages and 1 for the page being filled, and
    // bytes 5 and 6 hold the length, low byte first. Reads of other lengths are left out. Frames
    // add up over the jobs of a test, so a single job is measured by a difference.
    int PagesAt(int Baud) const
    {
        int n = 0;
        for (auto& f : logger->Frames())
            if (f.Kind == sim::TFrameKind::Request && (f.Bytes[0] & 0x3F) == 11 && f.Bytes[2] == 0 &&
                (f.Bytes[5] | f.Bytes[6] << 8) == 1056 && f.Baud == Baud)
                ++n;
        return n;
    }

    // Must stay declared before model: members are initialized in order of declaration, and the
    // constructor builds model from plans.
    std::vector<sim::TSimRecordingPlan> plans;
    std::shared_ptr<sim::TSimQirWeMemory> model;
    std::unique_ptr<sim::TSimLogger> logger;
    commtest::TFakeClockScope clock;
    TQueueWindow win;
    commtest::TLog log;
    qirwe::TQirList models;
    TModuls moduls;
    int asked = 0;
    bool answer = false;
    // Cancels the running job as soon as it returns true. Left empty, the job runs to its own end.
    std::function<bool()> stop;
    std::function<void(TThread*)> OnJobCreated;
    TThread* thread = nullptr;
};

TEST_F(QirWeReader, ReadInfoFindsTheRecordingsWithRealPagesNewestFirst)
{
    ASSERT_EQ(Job(cmdREAD_INFO).wParam, WPARAM(tmDONE));
    ASSERT_EQ(moduls.Count(), 1);
    const TModul& m = *moduls.GetItem(0);
    ASSERT_EQ(m.Count(), 3);
    EXPECT_EQ(m.FQir->SN, 4711u);
    EXPECT_EQ(models.Count(), 1);
    const uint16_t last = logger->Modify([&] { return model->LastPage; });
    EXPECT_EQ(m.LastPageNo(), last);
    EXPECT_EQ(m.GetItem(0)->FLastPage, last);
    for (int i = 0; i < 3; ++i) {
        const TRecord& r = *m.GetItem(i);
        const auto& p = plans[size_t(2 - i)];
        EXPECT_EQ(r.FStartTime, int64_t(std::llround(p.StartDays * 86400.0)) * cSec) << i;
        EXPECT_EQ(r.FStartPage, r.FFirstPage) << i;
    }
    EXPECT_EQ(m.GetItem(2)->FFirstPage, 1); // real page numbers: the oldest from page 1 on
    EXPECT_GT(m.GetPageCount(1), 1);
    EXPECT_TRUE(m.FQir->VALID_DIFFTIME);
    EXPECT_TRUE(log.Has("M1: Actual page= " + std::to_string(last)));
    EXPECT_TRUE(log.Has("M1: Add modul"));
}

TEST_F(QirWeReader, ReadDataDownloadsTheSelectedRecordingsAtTheHighestSpeedThroughFaults)
{
    // A first download finds how many replies come before the first page.
    ASSERT_EQ(Job(cmdREAD_INFO).wParam, WPARAM(tmDONE));
    moduls.GetItem(0)->GetItem(0)->FSelected = true;
    // The frame log goes on across jobs, so this index marks where the download begins.
    const size_t framesBefore = logger->Frames().size();
    ASSERT_EQ(Job(cmdREAD_DATA).wParam, WPARAM(tmDONE));
    int repliesBeforePages = 0;
    const auto first = logger->Frames();
    for (size_t i = framesBefore; i < first.size(); ++i) {
        // The first memory read ends the count. What was answered before it are the replies the
        // injected faults have to skip.
        if ((first[i].Bytes[0] & 0x3F) == 11) break;
        repliesBeforePages += first[i].Answered;
    }

    // Without clearing, the next ReadInfo would work on a list that still holds the module from
    // the trial download.
    moduls.Clear();
    ASSERT_EQ(Job(cmdREAD_INFO).wParam, WPARAM(tmDONE));
    TModul& m = *moduls.GetItem(0);
    m.GetItem(0)->FSelected = true;
    m.GetItem(1)->FSelected = true;
    const int pagesBefore = PagesAt(230400);
    // A dropped frame, a wrong CRC and a short reply among the page reads.
    logger->Inject(sim::TFault::None, repliesBeforePages + 1);
    logger->Inject(sim::TFault::Drop);
    logger->Inject(sim::TFault::None, 2);
    logger->Inject(sim::TFault::CorruptCrc);
    logger->Inject(sim::TFault::None, 2);
    logger->Inject(sim::TFault::Short);
    ASSERT_EQ(Job(cmdREAD_DATA).wParam, WPARAM(tmDONE));
    ExpectRecording(*m.GetItem(0), plans[2]);
    ExpectRecording(*m.GetItem(1), plans[1]);
    for (int ch = 0; ch < 15; ++ch) EXPECT_EQ(m.GetItem(2)->Channel(ch)->Count(), 0u);
    EXPECT_EQ(PagesAt(9600), 0);
    // Each fault cost one more page request.
    EXPECT_EQ(PagesAt(230400) - pagesBefore, m.GetPageCount(0) + m.GetPageCount(1) + 3);
    EXPECT_TRUE(readertest::BackTo9600Last(*logger)); // back to 9600 baud at the end
    // Three recoveries, one per fault.
    EXPECT_EQ(log.Count("ok 1"), 3);
    auto progress = commtest::Params(win, tmPROGRESS);
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(QirWeReader, LowSpeedAnotherLoggerAndNoModule)
{
    ASSERT_EQ(Job(cmdREAD_DATA).wParam, WPARAM(tmDONE)); // no module: ends at once
    EXPECT_EQ(logger->CountRequests(1, 3), 0);

    ASSERT_EQ(Job(cmdREAD_INFO).wParam, WPARAM(tmDONE));
    moduls.GetItem(0)->GetItem(0)->FSelected = true;
    ASSERT_EQ(Job(cmdREAD_DATA, true).wParam, WPARAM(tmDONE));
    EXPECT_EQ(PagesAt(230400), 0);
    EXPECT_EQ(PagesAt(9600), moduls.GetItem(0)->GetPageCount(0));

    // The serial number changes between ReadInfo and ReadData, as if another logger had been
    // plugged in. The download must end with code 42 and not mix two loggers' data.
    logger->Modify([&] { return model->SerialNumber = 4712; });
    const TMessage m = Job(cmdREAD_DATA);
    EXPECT_EQ(m.wParam, WPARAM(tmERROR));
    EXPECT_EQ(m.lParam, 42);
}

TEST_F(QirWeReader, ReadInfoTakesTheLoggerNameFromTheTextArea)
{
    logger->Modify([&] {
        // Twelve characters replace twelve, so the rest of the text area keeps its position. The
        // blanks around the name must be trimmed.
        model->TextArea.replace(0, 12, "  Lager 7   ");
        return 0;
    });
    ASSERT_EQ(Job(cmdREAD_INFO).wParam, WPARAM(tmDONE));
    EXPECT_EQ(moduls.GetItem(0)->FQir->NAME, "Lager 7");
}

// Cancel during the wait after a recording was stopped ends the wait: it is
// the cancellable pause, not one sleep of its whole length.
TEST_F(QirWeReader, CancelDuringTheWaitAfterStoppingTheRecordingEndsTheWait)
{
    // Cancels the job from inside its own sleep and adds up the sleep time requested from then on.
    // A pause made of short slices ends after the first few, whereas one long sleep would add its
    // whole length.
    struct TCancellingClock : TFakeClock {
        std::function<bool()> Armed; // true once the stop request was heard
        // Atomic because the test thread sets it while the job thread reads it in SleepMs.
        std::atomic<TThread*> Job{nullptr};
        std::atomic<int64_t> SleptAfter{0};
        void SleepMs(int64_t ms) override
        {
            if (Armed && Armed()) {
                if (TThread* t = Job.load()) t->Terminate();
                SleptAfter += ms;
            }
            // The fake time still has to move on, or code that waits for a point in time would not
            // get there.
            TFakeClock::SleepMs(ms);
        }
    };
    auto cc = std::make_shared<TCancellingClock>();
    cc->SetDateTime(TSystemClock().NowDateTime());
    cc->Armed = [this] { return logger->CountRequests(6, 1) > 0; };
    SetClock(cc);
    logger->Modify([&] { return model->RecCtrl = 3; });
    answer = true;
    // The job thread is known to the clock before it stops the recording.
    OnJobCreated = [&](TThread* t) { cc->Job = t; };
    const TMessage m = Job(cmdREAD_INFO);
    EXPECT_EQ(logger->CountRequests(6, 1), 1);
    EXPECT_EQ(m.wParam, WPARAM(tmERROR));
    EXPECT_EQ(m.lParam, 3);
    // Well below one second in total shows that the wait was cut short after the cancel.
    EXPECT_LT(cc->SleptAfter.load(), 1000);
}

TEST_F(QirWeReader, ASerialNumberWithBit31IsTakenWithoutIt)
{
    logger->Modify([&] { return model->SerialNumber = 0x80001267u; });
    ASSERT_EQ(Job(cmdREAD_INFO).wParam, WPARAM(tmDONE));
    // Bit 31 is masked off: 0x80001267 becomes 0x1267.
    EXPECT_EQ(moduls.GetItem(0)->FQir->SN, 0x1267u);
}

TEST_F(QirWeReader, ARunningRecordingIsStoppedOnYesOrItsLivePageReadOnNo)
{
    // The page being filled holds two more rows of the newest recording.
    const uint16_t last = logger->Modify([&] { return model->LastPage; });
    const int64_t start = int64_t(std::llround(plans[2].StartDays * 86400.0)) * cSec;
    // One minute after the start of the newest recording, so the live rows come behind its 50
    // stored ones. It is a whole second, so dividing by 2000 for the header loses nothing.
    const int64_t t = start + 60 * cSec;
    // The start page of the newest recording: the first page of its plan.
    const uint16_t startPage = logger->Modify([&] {
        // The last page in the ring belongs to the newest recording and carries its start page in
        // bytes 6 and 7. The live page needs the same number, or the decoder would reject it as
        // part of another recording.
        const uint8_t* p = model->Ring->Page(last);
        return uint16_t(p[6] | p[7] << 8);
    });
    TPageEncoder e;
    e.Header(0, uint64_t(t / 2000), startPage);
    e.PeSkip();
    // Two rows of temperature and humidity. The second is 512 counts, one second, later, and its
    // raw 301 reads as 30.1. There is no end packet, as the page is still being filled.
    e.PeSample(1, 0, 300).PeSample(5, 0, 4100).PeSample(1, 512, 301).PeSample(5, 0, 4101);
    logger->Modify([&] {
        model->RecCtrl = 3;
        // The logger reports the fill level in 16-bit words, hence half the byte position.
        model->PageWords = uint16_t(e.Pos() / 2);
        model->LivePage.assign(e.Bytes().begin(), e.Bytes().begin() + e.Pos());
        return 0;
    });
    answer = false;
    ASSERT_EQ(Job(cmdREAD_INFO).wParam, WPARAM(tmDONE));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(logger->CountRequests(6, 1), 0);
    TModul& m = *moduls.GetItem(0);
    // The live page is treated as the page after the last one written, which makes the newest
    // recording one page longer.
    EXPECT_EQ(m.LastPageNo(), last + 1);
    EXPECT_EQ(m.GetItem(0)->FLastPage, last + 1);
    EXPECT_TRUE(log.Has("M1: Record active, RAM saved"));
    m.GetItem(0)->FSelected = true;
    ASSERT_EQ(Job(cmdREAD_DATA).wParam, WPARAM(tmDONE));
    const TDataChannel& temp = *m.GetItem(0)->Channel(1);
    ASSERT_EQ(temp.Count(), size_t(plans[2].Rows + 2));
    EXPECT_EQ(temp.GetItem(temp.Count() - 1).FTime, t + cSec);
    EXPECT_FLOAT_EQ(temp.GetItem(temp.Count() - 1).FValue, 30.1f);

    // Yes: the recording is stopped before the serial number is read.
    moduls.Clear();
    answer = true;
    ASSERT_EQ(Job(cmdREAD_INFO).wParam, WPARAM(tmDONE));
    // The counter runs across jobs: one question for each of the two ReadInfo jobs, none for the
    // ReadData between them.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(logger->CountRequests(6, 1), 1);
}

// A recording that has only begun has nothing in the page being filled, not
// even its header. Let run (No), the read takes the last page written as the
// newest, so the recordings before it are all found.
TEST_F(QirWeReader, ARecordingJustBegunKeepsTheEarlierRecordingsOnNo)
{
    const uint16_t last = logger->Modify([&] { return model->LastPage; });
    // Zero words means an empty page, and two words are 4 bytes, less than the 10-byte header. In
    // both cases there is no start page to read, so the live page must be left out.
    for (const uint16_t words : {uint16_t(0), uint16_t(2)}) {
        SCOPED_TRACE(words);
        logger->Modify([&] {
            model->RecCtrl = 3;
            model->PageWords = words; // no page header yet, or part of it
            model->LivePage.assign(words * 2u, 0xFF);
            return 0;
        });
        moduls.Clear();
        answer = false;
        ASSERT_EQ(Job(cmdREAD_INFO).wParam, WPARAM(tmDONE));
        const TModul& m = *moduls.GetItem(0);
        // Not last + 1 as with a usable live page. Starting the search at a page without a header
        // would lose the older recordings.
        EXPECT_EQ(m.LastPageNo(), last);
        ASSERT_EQ(m.Count(), 3);
        EXPECT_EQ(m.GetItem(0)->FLastPage, last);
        EXPECT_TRUE(log.Has("M1: Record active, RAM empty"));
        EXPECT_EQ(logger->CountRequests(6, 1), 0);
    }
}

TEST_F(QirWeReader, ALivePageLengthBeyondThePageIsClampedAndAChangedPageIsNotUsed)
{
    const uint16_t last = logger->Modify([&] { return model->LastPage; });
    logger->Modify([&] {
        model->RecCtrl = 2;
        model->PageWords = 0xFFFF; // 131070 bytes claimed
        model->LivePage.assign(1056, 0xFF);
        // The page is completed while it is being read, so the copy cannot be relied on. It is now
        // a stored page, and that is why the last page number is still last + 1 although no RAM is
        // used.
        model->FinishLivePageOnRead = true; // the page changes meanwhile
        return 0;
    });
    ASSERT_EQ(Job(cmdREAD_INFO).wParam, WPARAM(tmDONE));
    bool clamped = false;
    // Looks at the requests for the live page, those with 1 in byte 2, and requires the length
    // asked for to be one page, 1056 bytes, instead of the 131070 claimed.
    for (auto& f : logger->Frames())
        if ((f.Bytes[0] & 0x3F) == 11 && f.Bytes[2] == 1) clamped = (f.Bytes[5] | f.Bytes[6] << 8) == 1056;
    EXPECT_TRUE(clamped);
    EXPECT_TRUE(log.Has("M1: Record inactive or page changed, no RAM used"));
    EXPECT_EQ(moduls.GetItem(0)->LastPageNo(), last + 1);
}

TEST_F(QirWeReader, ASilentLoggerIsEndedByCancel)
{
    logger->SetSilent(true);
    // Cancelled once the job waits for a reply that does not come.
    stop = [&] {
        // Waiting for the first request makes sure that the cancel arrives while the job is
        // already talking to the logger, not before it has started. It must then end with code 3,
        // the same as any cancelled job.
        const auto frames = logger->Frames();
        return std::any_of(frames.begin(), frames.end(),
                           [](const sim::TSimFrame& f) { return f.Kind == sim::TFrameKind::Request; });
    };
    const TMessage m = Job(cmdREAD_INFO);
    EXPECT_EQ(m.wParam, WPARAM(tmERROR));
    EXPECT_EQ(m.lParam, 3);
}

} // namespace
