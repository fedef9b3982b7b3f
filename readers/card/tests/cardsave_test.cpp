// The card reader's saves: the MAT save thread (variables, follow-up files,
// NaN for gaps and missing values) and the test driver qir_cardjob end to end
// on built card files, read back strictly and, where installed, by scipy.
#include "readers/card/uSaveMatlabFileThread.h"

#include "datafile/tests/TempDirTest.h"
#include "device/uBufferData.h"
#include "device/uQirTa.h"
#include "foundation/tests/AsUser.h"
#include "foundation/uAtomicFile.h"
#include "foundation/uDateTime.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uWinTools1V4.h"
#include "readers/tests/QirFileReader.h"
#include "readers/uRecord.h"
#include "sim/SimCardFile.h"
#include "tools/mat/tests/MatReader.h"
#include "tools/mat/uMat2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace {

// Ticks per second: times handed to AddData and to the time window count in these, and the time
// row of the saved matrix is in seconds, so a step of 2 * cSec shows up as 2.
constexpr int64_t cSec = 1024000;

// Runs the save thread directly on readings built in memory. A test fills reads with AddData,
// calls Run, which puts the items into save and waits for the closing message, then checks files,
// the names the thread reported, and reads the files back with TMatReader.
class MatSave : public TTempDirTest {
protected:
    void SetUp() override
    {
        TTempDirTest::SetUp();
        ta.ID_CLASS = 0x6606;
        ta.ID_VER = 0x0122;
        ta.SN = 4711;
        reads.ActiveQir = &ta;
        // The count part starts empty. File() has to spell the same folder, base name and
        // extension, or the tests look for files the thread did not name.
        save.FileNameEx = TFileNameEx{FDir.string() + "/", "QIR4711_240614_120000", "", ".mat"};
    }
    void TearDown() override
    {
        // The record limit lives outside the fixture. FollowUpFiles lowers it to 10000, and
        // without this reset the limit would carry over into later tests of the same process.
        MatSetMaxRecords(0xFFFFFFFFu);
        TTempDirTest::TearDown();
    }
    // TimeMode 0 saves all readings and 1 keeps those from Start to End, both ends included. The
    // return value is the thread's closing message: wParam says done or error, lParam gives the
    // reason for an error.
    TMessage Run(int TimeMode = 0, int64_t Start = 0, int64_t End = 0, bool bCancelled = false)
    {
        // The read is ended before its items are handed to the save list, so add all readings
        // first.
        reads.EndRead();
        for (int k = 0; k < reads.Count(); ++k) save.Add(reads.GetItem(k));
        auto* t = new card::TSaveMatlabFileThread(win.Handle(), {}, [this](const std::string& s) { files.push_back(s); });
        t->SaveList = &save;
        t->Records = &records;
        t->ProgramFile = "/opt/qir/bin/QirKoda_reader";
        t->TimeMode = TimeMode;
        t->TimeStart = Start;
        t->TimeEnd = End;
        // The flag is set before Start, so the thread finds the cancel from its first step on and
        // the cancelled test does not depend on timing.
        if (bCancelled) t->Terminate();
        t->Start();
        // Other messages are passed over until the done or error message comes. The 60 seconds
        // count anew for each Wait, and a wait that runs out ends the loop and records the failure
        // below.
        for (TMessage m; win.Queue().Wait(m, 60000);)
            if (m.Msg == WM_WORK_THREAD && (m.wParam == tmDONE || m.wParam == tmERROR)) return m;
        ADD_FAILURE() << "save thread did not end";
        return {};
    }
    // cnt is the suffix before the extension: empty for the first file, "_E1" for the first
    // follow-up file.
    std::string File(const std::string& cnt = "") const
    {
        return FDir.string() + "/QIR4711_240614_120000" + cnt + ".mat";
    }

    // Members are destroyed in reverse order, so save goes before reads, whose items it was given,
    // and ta outlives reads, which points to it. Keep this order when adding members.
    TQirTa ta;
    TQueueWindow win;
    TBufferDataList reads;
    TBufferDataList save{false};
    TRecInfoList records;
    std::vector<std::string> files;
};

} // namespace

// Two channels sampled at different times, one gap value: NaN where a channel
// has no value; the time row in seconds after the first record.
TEST_F(MatSave, VariablesAndValues)
{
    const int64_t t0 = 100 * cSec;
    reads.AddData(0, t0, 10130);
    // Raw pressure is in tenths, so 10140 is read back as 1014.0. Channel 7 below counts in
    // sixteenths, so 320 becomes 20.0.
    reads.AddData(0, t0 + 2 * cSec, 10140);
    reads.AddData(7, t0 + cSec, 320);
    // This reading shares its time with the second one of channel 0, so the three distinct times
    // give three columns, not four.
    reads.AddData(2, t0 + 2 * cSec, qirta::cRawGap);
    ASSERT_EQ(Run().wParam, tmDONE);
    EXPECT_EQ(files, std::vector<std::string>{File()});
    const TMatFile f = TMatReader::ReadFile(File());
    std::vector<std::string> names;
    for (const TMatVar& v : f.Vars) names.push_back(v.Name);
    // The order of the variables is checked too, not just their presence.
    EXPECT_EQ(names, (std::vector<std::string>{"InfoCreator", "InfoStartTime", "InfoStartTime_2000_01_01",
                                               "InfoModuls", "InfoSN", "InfoChannelNames", "InfoChannelUnits",
                                               "QIR"}));
    // The creator is ProgramFile without its folder, with ".exe" added. The 20 characters compared
    // end at the "V", which leaves the version number itself open.
    EXPECT_EQ(f.Find("InfoCreator")->Chars.substr(0, 20), "QirKoda_reader.exe V");
    EXPECT_EQ(f.Find("InfoStartTime")->Chars, FormatDateTimeType(8, Date2000 + TicksToDays(t0)));
    EXPECT_DOUBLE_EQ(f.Find("InfoStartTime_2000_01_01")->Doubles.at(0), TicksToDays(t0));
    auto cells = [&](const char* n) {
        std::vector<std::string> r;
        for (const TMatVar& c : f.Find(n)->Cells) r.push_back(c.Chars);
        return r;
    };
    EXPECT_EQ(cells("InfoModuls"), (std::vector<std::string>{"4711", "4711", "4711"}));
    // InfoSN, like the names and units, has a leading entry for the time row, so it has four cells
    // where InfoModuls has three.
    EXPECT_EQ(cells("InfoSN"), (std::vector<std::string>{"", "4711", "4711", "4711"}));
    // Rows follow the channel number, not the order of adding: channel 2 comes before channel 7
    // although it was added last.
    EXPECT_EQ(cells("InfoChannelNames"), (std::vector<std::string>{"time", "p", "ACC x", "T"}));
    EXPECT_EQ(cells("InfoChannelUnits")[0], "s");
    const TMatVar& q = *f.Find("QIR");
    // Four rows (time, p, ACC x, T) by three records, stored column by column: row r of record c
    // is d[4 * c + r]. So d[7] is T at second 1 and d[10] is ACC x at second 2.
    ASSERT_EQ(q.Dims, (std::vector<int32_t>{4, 3}));
    const std::vector<double>& d = q.Doubles;
    EXPECT_EQ(d[0], 0);
    EXPECT_FLOAT_EQ(float(d[1]), 1013.0f);
    EXPECT_TRUE(std::isnan(d[2]) && std::isnan(d[3]));
    EXPECT_EQ(d[4], 1);
    EXPECT_TRUE(std::isnan(d[5]) && std::isnan(d[6]));
    EXPECT_EQ(d[7], 20.0);
    EXPECT_EQ(d[8], 2);
    EXPECT_FLOAT_EQ(float(d[9]), 1014.0f);
    EXPECT_TRUE(std::isnan(d[10])) << "a gap is NaN";
    EXPECT_TRUE(std::isnan(d[11]));
}

// A limit splits into follow-up files, each with all variables and its own
// time row from 0; a file that takes the last record exactly ends the save.
TEST_F(MatSave, FollowUpFiles)
{
    struct TCase {
        int records;
        std::vector<int> columns;
    };
    // 25000 records leave a part-filled third file. 20000 fill two files exactly, the case in
    // which a third, empty file could appear by mistake.
    for (const TCase& c : {TCase{25000, {10000, 10000, 5000}}, TCase{20000, {10000, 10000}}}) {
        SCOPED_TRACE(c.records);
        files.clear();
        // Files of the case before must go: its "_E2" would make the check for a surplus file fail
        // in the second case.
        for (const auto& e : std::filesystem::directory_iterator(FDir)) std::filesystem::remove(e.path());
        // Four readings a second, the first at a quarter second. The raw value is the index
        // itself, so it shows which record a file begins with; 24999 still fits into int16_t.
        for (int i = 0; i < c.records; ++i) reads.AddData(0, (i + 1) * cSec / 4, int16_t(i));
        MatSetMaxRecords(10000);
        ASSERT_EQ(Run().wParam, tmDONE);
        ASSERT_EQ(files.size(), c.columns.size());
        for (size_t k = 0; k < files.size(); ++k) {
            const std::string name = File(k == 0 ? "" : "_E" + std::to_string(k));
            EXPECT_EQ(files[k], name);
            const TMatFile f = TMatReader::ReadFile(name);
            EXPECT_EQ(f.Vars.size(), 8u);
            const TMatVar& q = *f.Find("QIR");
            ASSERT_EQ(q.Dims, (std::vector<int32_t>{2, c.columns[k]}));
            EXPECT_EQ(q.Doubles[0], 0);
            // File 2 begins with index 20000, which is 2000.0 in tenths.
            EXPECT_DOUBLE_EQ(q.Doubles[1], double(k * 1000)); // raw k * 10000 in tenths
            // Each file carries the start time of its own first record: file 1 begins with index
            // 10000, at 10001 quarter seconds.
            EXPECT_DOUBLE_EQ(f.Find("InfoStartTime_2000_01_01")->Doubles[0],
                             TicksToDays(int64_t(k * 10000 + 1) * cSec / 4));
        }
        // files.size() is the first suffix not used: after two files this looks for "_E2".
        EXPECT_FALSE(std::filesystem::exists(File("_E" + std::to_string(files.size()))));
        // Without this the next case would add its readings to those of this one.
        reads.ClearAll();
    }
}

TEST_F(MatSave, TimeWindowAndUnwritableTarget)
{
    for (int i = 0; i < 30; ++i) reads.AddData(0, i * cSec, int16_t(i));
    // Seconds 10 to 20 with both ends give 11 records, and the time row starts from 0 at the
    // window's first record.
    ASSERT_EQ(Run(1, 10 * cSec, 20 * cSec).wParam, tmDONE);
    const TMatFile f = TMatReader::ReadFile(File());
    const TMatVar& q = *f.Find("QIR");
    ASSERT_EQ(q.Dims, (std::vector<int32_t>{2, 11}));
    EXPECT_EQ(q.Doubles[0], 0);
    EXPECT_EQ(q.Doubles[1], 1.0);  // raw 10 at the window's start
    // Two rows per record, so index 21 is row 1 of the eleventh and last record.
    EXPECT_EQ(q.Doubles[21], 2.0); // raw 20 at its end
    reads.ClearAll();
    // The thread does not make a missing folder. It ends with tmERROR and lParam 0, which tells
    // this case from a cancel, where lParam is 3.
    save.FileNameEx.path = FDir.string() + "/missing/";
    reads.AddData(0, cSec, 1);
    const TMessage m = Run();
    EXPECT_EQ(m.wParam, tmERROR);
    EXPECT_EQ(m.lParam, 0);
    // The save list is emptied on failure as well, so a later save does not start with old items.
    EXPECT_EQ(save.Count(), 0);
}

// A cancelled save keeps what it wrote readable: the matrix is completed and
// the file closed.
TEST_F(MatSave, CancelledSaveLeavesAReadableFile)
{
    for (int i = 0; i < 100; ++i) reads.AddData(0, i * cSec, int16_t(i));
    const TMessage m = Run(0, 0, 0, true);
    EXPECT_EQ(m.wParam, tmERROR);
    EXPECT_EQ(m.lParam, 3);
    const TMatFile f = TMatReader::ReadFile(File());
    EXPECT_EQ(f.Vars.size(), 8u);
    // One record is in the matrix although the cancel was set before the start, and its size
    // matches what was written.
    EXPECT_EQ(f.Find("QIR")->Dims, (std::vector<int32_t>{2, 1}));
}

namespace {

// Runs qir_cardjob as a separate process on a card image built in the test's folder. BuildCard
// writes QIR.DAT, Run starts the program and collects its output, and the tests compare exit code,
// printed names and the files read back.
class CardJob : public TTempDirTest {
protected:
    int Run(const std::vector<std::string>& Params, std::string& Out)
    {
        std::string cmd = std::string(QIR_BIN_DIR) + "/qir_cardjob";
        // Each parameter is quoted, so a path with spaces arrives as one argument.
        for (const std::string& p : Params) cmd += " '" + p + "'";
        // Error text goes to the same file as normal output, so a test finds messages in Out too.
        // Each run overwrites the file of the run before.
        cmd += " > '" + Path("out.txt") + "' 2>&1";
        const int rc = std::system(cmd.c_str());
        Out = Read("out.txt");
        // std::system returns a wait status, from which the exit code has to be taken. The tests
        // expect 0 for success, 1 for a failed job and 2 for wrong usage.
        return WEXITSTATUS(rc);
    }
    std::vector<std::string> Lines(const std::string& s)
    {
        std::vector<std::string> r;
        std::istringstream in(s);
        for (std::string l; std::getline(in, l);) r.push_back(l);
        return r;
    }
    // Asks the same interpreter that later runs the check script, so a scipy installed for another
    // Python does not count.
    bool HaveScipy() { return std::system("/usr/bin/python3 -c 'import scipy.io' > /dev/null 2>&1") == 0; }

    // A QirTa recording (SN 4711) of 40 samples every 2 s on channels 0 and 7,
    // a QirPe recording (SN 77) of 30 samples on channels 0 and 1, cleared units around.
    void BuildCard()
    {
        sim::TSimCardFile f(40);
        sim::TSimCardIdentity ta;
        ta.SN = 4711;
        // One bit per channel: 0x0081 sets bits 0 and 7, and 0x0003 for the second recording sets
        // bits 0 and 1.
        ta.MaskA = 0x0081;
        const int64_t t0 = DaysToTicks(4900.5); // 2013-06-01 12:00:00
        for (int i = 0; i < 40; ++i) {
            // Both channels are sampled at the same time, so 80 samples make 40 records. Sample i
            // reads back as p = 1000.0 + i / 10 and T = 20 + i.
            taSamples.push_back({0, int16_t(10000 + i), t0 + i * 2 * cSec});
            taSamples.push_back({7, int16_t(320 + 16 * i), t0 + i * 2 * cSec});
        }
        const auto r = sim::WriteCardRecording(f, 2, ta, sim::TSimPageFormat::QirTa, 8191, t0, taSamples, 6);
        sim::TSimCardIdentity pe;
        pe.Class = 0x6601;
        pe.Ver = pe.VerPc = 0x0306;
        pe.SN = 77;
        pe.MaskA = 0x0003;
        // One hour after the first recording, which gives the 13:00:00 in the list and in the file
        // name.
        const int64_t p0 = t0 + 3600 * cSec;
        for (int i = 0; i < 30; ++i) {
            peSamples.push_back({0, int16_t(9000 + i), p0 + i * cSec});
            peSamples.push_back({1, int16_t(200 - i), p0 + i * cSec});
        }
        // The first recording starts at 2, so 2 + r.Pages would follow it directly; 3 leaves one
        // cleared between them.
        sim::WriteCardRecording(f, 3 + r.Pages, pe, sim::TSimPageFormat::QirPe, 0, p0, peSamples, 8);
        f.Save(Path("QIR.DAT"));
    }
    // BuildCard appends to these, so it is called once per test; a second call would double the
    // samples.
    std::vector<sim::TSimSample> taSamples, peSamples;
};

} // namespace

TEST_F(CardJob, ListAndUsage)
{
    BuildCard();
    std::string out;
    ASSERT_EQ(Run({"list", Path("QIR.DAT")}, out), 0) << out;
    const auto lines = Lines(out);
    ASSERT_EQ(lines.size(), 2u) << out;
    EXPECT_EQ(lines[0], "1\t4711\t2013-06-01 12:00:00\t7");
    // The last field is copied from the line itself, so this compares the number, serial number
    // and start time, not the last value.
    EXPECT_EQ(lines[1], "2\t77\t2013-06-01 13:00:00\t" + lines[1].substr(lines[1].rfind('\t') + 1));
    EXPECT_EQ(Run({"list"}, out), 2);
    // The card holds two recordings, so number 3 is a failed job (1), while the missing file
    // argument above is a usage error (2).
    EXPECT_EQ(Run({"save", Path("QIR.DAT"), "3", "qir", FDir.string()}, out), 1);
    EXPECT_EQ(Run({"list", Path("none.dat")}, out), 1);
    EXPECT_NE(out.find("none.dat"), std::string::npos) << out;
    // The sample card of the manuals' pictures: one recording the reader lists.
    ASSERT_EQ(Run({"sample", Path("sample.dat")}, out), 0) << out;
    ASSERT_EQ(Run({"list", Path("sample.dat")}, out), 0) << out;
    EXPECT_EQ(out, "1\t4711\t2024-05-14 13:30:15\t4\n");
}

TEST_F(CardJob, SaveMeasurementFiles)
{
    BuildCard();
    std::string out;
    ASSERT_EQ(Run({"save", Path("QIR.DAT"), "1", "qir", FDir.string()}, out), 0) << out;
    const std::string name = FDir.string() + "/QIR4711_130601_120000.qir";
    EXPECT_EQ(Lines(out), std::vector<std::string>{name});
    const readertest::TQirFile f = readertest::ReadQirFile(name);
    EXPECT_EQ(f.channels, (std::vector<std::string>{"p", "T"}));
    EXPECT_EQ(f.modules, (std::vector<std::string>{"QIR4711", "QIR4711"}));
    ASSERT_EQ(f.rows.size(), 40u);
    // Row 3 holds raw 10003 and 368: 1000.3 in tenths and 368 / 16 = 23.0. Its time is 3 * 2 = 6
    // seconds, stored in days, hence the factor 86400 below.
    EXPECT_FLOAT_EQ(f.rows[3].Value(0), 1000.3f);
    EXPECT_FLOAT_EQ(f.rows[3].Value(1), 23.0f);
    EXPECT_NEAR(f.rows[3].t * 86400, 6.0, 1e-6);

    // Saved again: the next free name.
    ASSERT_EQ(Run({"save", Path("QIR.DAT"), "2", "qir", FDir.string()}, out), 0) << out;
    ASSERT_EQ(Run({"save", Path("QIR.DAT"), "2", "qir", FDir.string()}, out), 0) << out;
    // A name already taken gets "_1", unlike the "_E1" of follow-up files that belong to one save.
    const std::string pe = FDir.string() + "/QIR77_130601_130000_1.qir";
    EXPECT_EQ(Lines(out), std::vector<std::string>{pe});
    const readertest::TQirFile g = readertest::ReadQirFile(pe);
    EXPECT_EQ(g.classVersion.at(0), (std::pair<Word, Word>{0x6601, 0x0306}));
    EXPECT_EQ(g.rows.size(), 30u);
}

// The name of the file being saved is kept free beside it, never by an empty
// file under it: a save that cannot write its file (another program is
// writing that name) leaves nothing under the name and no reservation; a name
// that another program holds reserved is passed by like an existing file; a
// folder that does not exist yet is made.
TEST_F(CardJob, TheNameIsReservedBesideTheFileNeverEmptiedUnderIt)
{
    BuildCard();
    std::string out;
    for (const char* ext : {"qir", "mat"}) {
        SCOPED_TRACE(ext);
        const std::string name = FDir.string() + "/QIR4711_130601_120000." + ext;
        {
            // Holds the target as a file being written until the end of this block. It must be
            // gone before the reservation below is tried on the same name.
            TAtomicFile other(name);
            EXPECT_EQ(Run({"save", Path("QIR.DAT"), "1", ext, FDir.string()}, out), 1) << out;
            EXPECT_NE(out.find(name), std::string::npos) << out;
            EXPECT_FALSE(std::filesystem::exists(name));
            // The failed run has to give back its own reservation, or the name would stay blocked
            // for the next save.
            EXPECT_FALSE(IsFileNameReserved(name));
        }
        TFileNameReservation held;
        ASSERT_TRUE(held.Reserve(name));
        ASSERT_EQ(Run({"save", Path("QIR.DAT"), "1", ext, FDir.string()}, out), 0) << out;
        // The extension is part of the name, so the "_1.qir" of the first round does not push the
        // mat file on to "_2".
        EXPECT_EQ(Lines(out), std::vector<std::string>{FDir.string() + "/QIR4711_130601_120000_1." + ext});
        EXPECT_FALSE(std::filesystem::exists(name));
    }
    // Two folder levels are missing here. The program makes them, whereas the save thread on its
    // own fails on a missing folder.
    const std::string sub = Path("new/sub");
    ASSERT_EQ(Run({"save", Path("QIR.DAT"), "2", "qir", sub}, out), 0) << out;
    EXPECT_EQ(Lines(out), std::vector<std::string>{sub + "/QIR77_130601_130000.qir"});
}

// A file at the reservation's name that is not a reservation the suite left
// (the user's own notes, another account's file or reservation) stays byte
// for byte through a save of that name, and the recording is saved under
// the next free name.
TEST_F(CardJob, AReservationNameThatIsNotTheSuitesStaysAsItIs)
{
    BuildCard();
    // The reservation of a file is a hidden file beside it: a dot, the full file name, then
    // ".reserved".
    const std::string side = "/.QIR4711_130601_120000.qir.reserved";
    struct TCase {
        std::string Name, Dir;
    };
    std::vector<TCase> cases = {{"the user's notes", FDir.string()}};
    // Only root can make files as another account, so without it the list keeps just the user's
    // own notes.
    const bool root = ::geteuid() == 0;
    if (root) {
        // Made by another account in a folder everyone may write.
        constexpr uid_t cOther = 65534;
        // Lets the other account pass through the test's folder to the shared ones inside it.
        ASSERT_EQ(::chmod(FDir.c_str(), 0755), 0);
        for (const char* sub : {"notes", "reservation"}) {
            const std::string dir = Path(std::string("shared-") + sub);
            std::filesystem::create_directory(dir);
            // Set by chmod because the mode given at creation is cut by the umask.
            ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
            EXPECT_EQ(AsUser(cOther, cOther, [&] {
                          if (sub == std::string("notes")) {
                              std::ofstream(dir + side) << "another account's notes\n";
                              return std::string("made");
                          }
                          // Left as a reader that ended leaves it.
                          auto* r = new TFileNameReservation;
                          // The object is never deleted, so its destructor does not take the
                          // reservation back and the file stays. A failed Reserve returns an empty
                          // string, which fails the comparison with "made".
                          return std::string(r->Reserve(dir + "/QIR4711_130601_120000.qir") ? "made" : "");
                      }),
                      "made");
            cases.push_back({std::string("another account's ") + sub, dir});
        }
    }
    std::ofstream(FDir.string() + side) << "the user's notes\n";
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::ifstream in(c.Dir + side, std::ios::binary);
        const std::string before((std::istreambuf_iterator<char>(in)), {});
        // Without this, a file that was never made would compare equal to itself as two empty
        // strings.
        ASSERT_FALSE(before.empty());
        std::string out;
        ASSERT_EQ(Run({"save", Path("QIR.DAT"), "1", "qir", c.Dir}, out), 0) << out;
        const std::string saved = c.Dir + "/QIR4711_130601_120000_1.qir";
        EXPECT_EQ(Lines(out), std::vector<std::string>{saved});
        // All 40 records are there, so moving to another name did not cost any data.
        EXPECT_EQ(readertest::ReadQirFile(saved).rows.size(), 40u);
        std::ifstream again(c.Dir + side, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);
    }
    // Comes after the loop, so the case of the user's own notes has already been checked when the
    // test reports itself as skipped.
    if (!root) GTEST_SKIP() << "another account's files need root: the user's own were checked";
}

TEST_F(CardJob, SaveMatFilesThatScipyLoads)
{
    BuildCard();
    std::string out;
    ASSERT_EQ(Run({"save", Path("QIR.DAT"), "1", "mat", FDir.string()}, out), 0) << out;
    const std::string ta = FDir.string() + "/QIR4711_130601_120000.mat";
    EXPECT_EQ(Lines(out), std::vector<std::string>{ta});
    ASSERT_EQ(Run({"save", Path("QIR.DAT"), "2", "mat", FDir.string()}, out), 0) << out;
    const std::string pe = FDir.string() + "/QIR77_130601_130000.mat";
    const TMatFile f = TMatReader::ReadFile(ta);
    const TMatVar& q = *f.Find("QIR");
    ASSERT_EQ(q.Dims, (std::vector<int32_t>{3, 40}));
    // The text has the month first, then day and year.
    EXPECT_EQ(f.Find("InfoStartTime")->Chars, "06-01-2013 12:00:00");
    // The checks with TMatReader stand above, so they run even where scipy is missing.
    if (!HaveScipy()) GTEST_SKIP() << "python3-scipy is not installed";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before it is run. In it, q[0, 39] is 39 * 2 = 78 seconds, q[2, 1] is 336 / 16 = 21, and the
    // size test on InfoSN is for the time row's empty cell, which has no element to index.
    std::ofstream(Path("check.py")) << R"(import sys, math
import scipy.io
m = scipy.io.loadmat(sys.argv[1], uint16_codec='utf-16-le')
q = m['QIR']
assert q.shape == (3, 40), q.shape
assert abs(q[0, 39] - 78.0) < 1e-9, q[0]
assert abs(q[1, 1] - 1000.1) < 1e-3 and q[2, 1] == 21.0, q[:, 1]
assert [str(c[0][0]) for c in m['InfoChannelNames']] == ['time', 'p', 'T']
assert [str(c[0][0]) if c[0].size else '' for c in m['InfoSN']] == ['', '4711', '4711']
assert m['InfoStartTime'][0] == '06-01-2013 12:00:00', m['InfoStartTime']
p = scipy.io.loadmat(sys.argv[2], uint16_codec='utf-16-le')
assert p['QIR'].shape == (3, 30), p['QIR'].shape
assert p['InfoCreator'][0].startswith('QirKoda_reader.exe V'), p['InfoCreator']
)";
    // A failed assert ends Python with a non-zero code, so 0 means that both files loaded and all
    // the script's checks held.
    EXPECT_EQ(std::system(("/usr/bin/python3 '" + Path("check.py") + "' '" + ta + "' '" + pe + "'").c_str()), 0);
}
