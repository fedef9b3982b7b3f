// The resampler: periods on absolute time, averages without empty values,
// the fill of empty places, the output name and its failures; and the file
// tools' test driver on all three jobs.
#include "foundation/tests/ChildProcess.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uNumbers.h"
#include "foundation/tests/FileSizeLimit.h"
#include "foundation/uFormat.h"
#include "foundation/uWinTools1V4.h"
#include "tools/common/uToolTexts.h"
#include "tools/cutter/tests/CutFixture.h"
#include "tools/resample/tests/ToolJob.h"
#include "tools/resample/uResampleThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const uint32_t cNo = NoValueBits;
const double cSec = 1.0 / 86400;

class ResampleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FDir = std::filesystem::temp_directory_path() /
               ("resample_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(FDir);
        std::filesystem::create_directories(FDir);
    }
    void TearDown() override { std::filesystem::remove_all(FDir); }
    std::string Path(const std::string& s) const { return (FDir / s).string(); }

    // Channels A and B starting at Start (days since 2000-01-01).
    void Input(const std::string& sFile, double Start, const std::vector<TQirFixture::TRecord>& Records)
    {
        TQirFixture q(sFile);
        q.Creator("qirta_reader.exe", 2, 3).Strings(btLogger, {"Logger", "4711", "1"}).Start(Start);
        q.Strings(btModule, {"M1", "M2"}).Strings(btChannel, {"A", "B"}).Strings(btUnit, {"V", "A"});
        q.Strings(btLoggerName, {"L1", "L2"});
        if (!Records.empty()) q.Data(Records);
    }
    // -1 done, else the EQir code.
    int Run(const std::string& sIn, int Period, bool bEmpty, const std::string& sOut = {})
    {
        TResampleRun r(sIn, ResamplePeriodDays(Period), bEmpty, sOut);
        try {
            r.Execute();
        } catch (const EQir& e) {
            return e.iException;
        }
        return -1;
    }

    std::filesystem::path FDir;
};

// A full minute and 10:00:30 of 2012-05-22, as days since 2000-01-01.
const double cFullMinute = EncodeDate(2012, 5, 22) + EncodeTime(10, 0, 0, 0) - Date2000;
const double cHalfMinute = EncodeDate(2012, 5, 22) + EncodeTime(10, 0, 30, 0) - Date2000;
constexpr int cOneSecond = 1, cOneMinute = 8;

std::vector<double> Seconds(const TCutLook& l)
{
    std::vector<double> s;
    for (const auto& r : l.Records) s.push_back(std::round(r.Seconds * 1000) / 1000);
    return s;
}

TEST(ResamplePeriods, TableAndSettingMatch)
{
    EXPECT_EQ(ResamplePeriod(0).Millis, 100);
    EXPECT_STREQ(ResamplePeriod(0).sNumber, "0.1");
    EXPECT_EQ(ResamplePeriod(8).Unit, puMinute);
    EXPECT_EQ(ResamplePeriod(19).Millis, 86400000);
    EXPECT_DOUBLE_EQ(ResamplePeriodDays(19), 1.0);
    EXPECT_EQ(FindPeriodIndex(60 * cSec + 0.0009 * cSec), 8); // within 1 ms
    EXPECT_EQ(FindPeriodIndex(60 * cSec + 0.002 * cSec), 1);  // none: 1 s
    EXPECT_EQ(FindPeriodIndex(0.1 * cSec), 0);
    EXPECT_EQ(ResampleOutputName("/data/run1.qir"), "/data/run1_r.qir");
    EXPECT_EQ(ResampleOutputName("/data/run1"), "/data/run1_r.qir");
}

TEST(ResampleBuckets, FloorOnWholeMicroseconds)
{
    using namespace resample;
    EXPECT_EQ(FloorToPeriod(59999999, 60000000), 0);
    EXPECT_EQ(FloorToPeriod(60000000, 60000000), 60000000);
    EXPECT_EQ(FloorToPeriod(-1, 60000000), -60000000);
    // 0.3 s is no exact double in days: counted in microseconds it still
    // starts its own 100 ms period.
    EXPECT_EQ(FloorToPeriod(DaysToMicros(0.3 * cSec), 100000), 300000);
}

TEST_F(ResampleTest, AveragesPerPeriodOnAbsoluteTime)
{
    struct TCase {
        const char* sName;
        double Start;
        std::vector<TQirFixture::TRecord> Records;
        int Period;
        double OutStart;
        std::vector<double> Seconds;
        std::vector<std::vector<uint32_t>> Bits;
    };
    const std::vector<TCase> cases = {
        {"0 20 40 | 70 s from a full minute", cFullMinute,
         {{0, {1, 10}}, {20, {2, 20}}, {40, {6, 30}}, {70, {8, 40}}}, cOneMinute, cFullMinute, {0, 60},
         {{Bits(3), Bits(20)}, {Bits(8), Bits(40)}}},
        {"10:00:30 start: 10:00:00 out, 10:01:10 in the minute of 10:01", cHalfMinute,
         {{0, {1, 1}}, {20, {3, 3}}, {40, {5, 5}}}, cOneMinute, cFullMinute, {0, 60},
         {{Bits(2), Bits(2)}, {Bits(5), Bits(5)}}},
        {"empty values never enter an average", cFullMinute,
         {{0, {NoValue, 1}}, {1, {4, GapValue}}, {2, {NoValue, 3}}, {3, {NoValue, NoValue}}}, cOneMinute, cFullMinute,
         {0}, {{Bits(4), Bits(2)}}},
        {"boundaries of 100 ms", cFullMinute, {{0.1, {1, 1}}, {0.2, {2, 2}}, {0.3, {3, 3}}}, 0, cFullMinute,
         {0.1, 0.2, 0.3}, {{Bits(1), Bits(1)}, {Bits(2), Bits(2)}, {Bits(3), Bits(3)}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.sName);
        Input(Path("in.qir"), c.Start, c.Records);
        ASSERT_EQ(Run(Path("in.qir"), c.Period, true), -1);
        const TCutLook l = LookAt(Path("in_r.qir"));
        EXPECT_NEAR(l.Start, c.OutStart, 1e-9);
        EXPECT_EQ(Seconds(l), c.Seconds);
        ASSERT_EQ(l.Records.size(), c.Bits.size());
        for (std::size_t i = 0; i < c.Bits.size(); ++i) EXPECT_EQ(l.Records[i].Bits, c.Bits[i]) << i;
    }
}

// A channel every 10 s and one every second, to 1 s: "ja" fills the slow
// channel's empty places with its first average, "nein" leaves NoValue; a
// channel without any value has none and is filled with NoValue.
TEST_F(ResampleTest, EmptyPlacesStayEmptyOrTakeTheFirstAverage)
{
    std::vector<TQirFixture::TRecord> r;
    for (int s = 0; s < 20; ++s) r.push_back({double(s), {s % 10 == 0 ? float(s + 5) : NoValue, float(s)}});
    for (bool bEmpty : {true, false}) {
        Input(Path("in.qir"), cFullMinute, r);
        ASSERT_EQ(Run(Path("in.qir"), cOneSecond, bEmpty), -1);
        const TCutLook l = LookAt(Path("in_r.qir"));
        ASSERT_EQ(l.Records.size(), 20u);
        EXPECT_EQ(l.Records[0].Bits[0], Bits(5));
        EXPECT_EQ(l.Records[10].Bits[0], Bits(15));
        EXPECT_EQ(l.Records[13].Bits[0], bEmpty ? cNo : Bits(5));
        EXPECT_EQ(l.Records[13].Bits[1], Bits(13));
    }
    std::vector<TQirFixture::TRecord> none = {{0, {NoValue, 1}}, {1, {GapValue, 2}}};
    Input(Path("in.qir"), cFullMinute, none);
    ASSERT_EQ(Run(Path("in.qir"), cOneSecond, false), -1);
    const TCutLook l = LookAt(Path("in_r.qir"));
    ASSERT_EQ(l.Records.size(), 2u);
    EXPECT_EQ(l.Records[1].Bits, (std::vector<uint32_t>{cNo, Bits(2)}));
}

TEST_F(ResampleTest, OutputBlocksAndNameReplacingAnOldFile)
{
    Input(Path("run1.qir"), cFullMinute, {{0, {1, 2}}});
    std::ofstream(Path("run1_r.qir")) << "old";
    ASSERT_EQ(Run(Path("run1.qir"), cOneSecond, true), -1);
    const TCutLook l = LookAt(Path("run1_r.qir"));
    EXPECT_EQ(l.Blocks, (std::vector<int>{btCreator, btLogger, btStart, btModule, btChannel, btUnit, btLimits, btData}));
    EXPECT_EQ(l.Texts.at(btLogger), (std::vector<std::string>{"Logger", "4711", "1"}));
    EXPECT_EQ(l.Texts.at(btChannel), (std::vector<std::string>{"A", "B"}));
}

TEST_F(ResampleTest, FailureCodes)
{
    Input(Path("in.qir"), cFullMinute, {{0, {1, 2}}});
    Input(Path("empty.qir"), cFullMinute, {{0, {NoValue, GapValue}}});
    std::ofstream(Path("text.qir")) << "no measurement file";
    EXPECT_EQ(Run(Path("missing.qir"), 1, true), 1000);
    EXPECT_EQ(Run(Path("in.qir"), 1, true, Path("no/out.qir")), 1003);
    EXPECT_EQ(Run(Path("in.qir"), 1, true, Path("in.qir")), 1001);
    EXPECT_EQ(LookAt(Path("in.qir")).Records.size(), 1u);
    // No measurement file: the input's failure, and no output.
    EXPECT_EQ(Run(Path("text.qir"), 1, true), 1000);
    EXPECT_FALSE(std::filesystem::exists(Path("text_r.qir")));
    // No value at all, or a start time that places no value: an output with
    // its header only.
    Input(Path("nan.qir"), std::nan(""), {{0, {1, 2}}});
    Input(Path("far.qir"), 1e300, {{0, {1, 2}}});
    for (const char* s : {"empty", "nan", "far"}) {
        EXPECT_EQ(Run(Path(std::string(s) + ".qir"), 1, true), 1002) << s;
        EXPECT_TRUE(LookAt(Path(std::string(s) + "_r.qir")).Blocks.empty()) << s;
    }
}

// The message of an input's failure is its reason: the system's words for
// an input being written, the input's own words for one that is no
// measurement file. An output's failure is the whole status text: one that
// cannot be opened for writing (a folder, a FIFO, write-protected), and one
// whose writing fails on a full disk (a file size limit in a child, from the
// first byte on), each with the system's words.
TEST_F(ResampleTest, FailuresCarryTheirReason)
{
    Input(Path("in.qir"), cFullMinute, {{0, {1, 2}}, {60, {3, 4}}});
    std::filesystem::create_directory(Path("folder.qir"));
    ASSERT_EQ(::mkfifo(Path("fifo.qir").c_str(), 0600), 0);
    std::ofstream(Path("protected.qir")) << "old";
    std::filesystem::permissions(Path("protected.qir"), std::filesystem::perms::owner_read);
    std::ofstream(Path("text.qir")) << "no measurement file";
    auto failure = [&](const std::string& sIn, const std::string& sOut) {
        TResampleRun r(sIn, ResamplePeriodDays(cOneSecond), true, sOut);
        try {
            r.Execute();
        } catch (const EQir& e) {
            return std::to_string(e.iException) + " " + e.what();
        }
        return std::string("done");
    };
    auto opening = [&](const char* sOut, const char* sReason) {
        return "1003 " + rsResampleOutputOpen.Text() + " [" + Path(sOut) + "] " + sReason;
    };
    EXPECT_EQ(failure(Path("in.qir"), Path("folder.qir")), opening("folder.qir", "It exists and is not a regular file."));
    EXPECT_EQ(failure(Path("in.qir"), Path("fifo.qir")), opening("fifo.qir", "It exists and is not a regular file."));
    EXPECT_EQ(failure(Path("in.qir"), Path("protected.qir")), opening("protected.qir", "It is write-protected."));
    auto reading = [&](const char* sIn, const std::string& sReason) {
        return "1000 " + rsResampleInputOpen.Text() + " [" + Path(sIn) + "] " + sReason;
    };
    EXPECT_EQ(failure(Path("text.qir"), Path("out.qir")), reading("text.qir", rsToolNoQirReason.Text()));
    {
        auto writer = TDataFile::CreateSave(Path("in.qir"));
        EXPECT_EQ(failure(Path("in.qir"), Path("out.qir")), reading("in.qir", "It is being written by another program."));
    }
    EXPECT_EQ(ReadBytes(Path("protected.qir")), "old");
    EXPECT_TRUE(std::filesystem::is_directory(Path("folder.qir")));

    // A full disk, in a child that cannot write more than 4 KiB a file.
    WriteNoisyFile(Path("noisy.qir"), 20);
    for (const rlim_t limit : {rlim_t(4096), rlim_t(0)}) {
        const int code = InChildWithFileSizeLimit(limit, [&] {
            const std::string f = failure(Path("noisy.qir"), Path("full.qir"));
            return f == "1003 " + Format(rsToolOutputWrite, {Path("full.qir")}) + " " + std::strerror(EFBIG) &&
                           !std::filesystem::exists(Path("full.qir"))
                       ? 0
                       : 1;
        });
        EXPECT_EQ(code, 0) << limit << ": the full disk is the output's failure to write, 1003 with its reason";
    }
}

// A full disk ends the time stretch with the output's code and the system's
// reason, and no output.
TEST_F(ResampleTest, StretchOnAFullDiskNamesTheOutput)
{
    WriteNoisyFile(Path("noisy.qir"), 20);
    const std::string err = Path("stderr.txt");
    const int code = RunWithFileSizeLimit({QIR_TOOLJOB_EXE, "stretch", Path("noisy.qir"), Path("s.qir"), "10"}, err, 64 * 1024);
    EXPECT_EQ(code, 1003 & 0xFF);
    const std::string text = ReadBytes(err);
    EXPECT_EQ(text.rfind(Format(rsToolOutputWrite, {Path("s.qir")}) + " ", 0), 0u) << text;
    EXPECT_TRUE(HasSystemReason(text, EFBIG)) << text;
    EXPECT_FALSE(std::filesystem::exists(Path("s.qir")));
    EXPECT_FALSE(std::filesystem::exists(Path(".s.qir.tmp")));
}

// A failed job never replaces a good file: the header-only output of a
// failed resampling is left only where no file stood.
TEST_F(ResampleTest, FailedJobKeepsTheOldOutput)
{
    Input(Path("in.qir"), cFullMinute, {{0, {1, 2}}, {60, {3, 4}}});
    Input(Path("empty.qir"), cFullMinute, {{0, {NoValue, GapValue}}});
    ASSERT_EQ(Run(Path("in.qir"), cOneSecond, true, Path("out.qir")), -1);
    const std::string good = ReadBytes(Path("out.qir"));
    ASSERT_FALSE(LookAt(Path("out.qir")).Records.empty());
    EXPECT_EQ(Run(Path("empty.qir"), cOneSecond, true, Path("out.qir")), 1002);
    EXPECT_TRUE(ReadBytes(Path("out.qir")) == good) << "the old output was replaced";
    // Driven as a user runs it.
    std::filesystem::copy_file(Path("out.qir"), Path("empty_r.qir"));
    const TDriven d = Drive({"resample", Path("empty.qir"), "1", "1"});
    EXPECT_EQ(d.sOut, "2/1002\n");
    EXPECT_TRUE(ReadBytes(Path("empty_r.qir")) == good) << "the old output was replaced";
}

TEST_F(ResampleTest, WorkerPostsProgressAndDone)
{
    std::vector<TQirFixture::TRecord> r;
    for (int s = 0; s < 2000; ++s) r.push_back({double(s), {float(s), 1}});
    Input(Path("in.qir"), cFullMinute, r);
    TQueueWindow w;
    auto control = std::make_shared<TJobControl>();
    TResampleThread::Create(w.Handle(), Path("in.qir"), ResamplePeriodDays(cOneSecond), true, control);
    TMessage m;
    ASSERT_TRUE(w.Queue().WaitFor(WM_WORK_THREAD, tmDONE, m, 10000));
    int read = 0, written = 0;
    for (const TMessage& s : w.Queue().Seen()) {
        if (s.wParam == tmPROGRESS) read = int(s.lParam);
        if (s.wParam == tmCALC_PROGRESS) written = int(s.lParam);
    }
    EXPECT_EQ(read, LookAt(Path("in.qir")).DataBlocks);
    EXPECT_EQ(written, 4); // 2000 records of 16 bytes
    EXPECT_TRUE(control->bDone);
}

// Each period goes out once every channel has closed it: blocks are written
// while the input is still read, and what a channel holds back (a first
// average the fill needs, a period not yet closed, times going back) gives
// the records and fill values of the whole input at once.
TEST_F(ResampleTest, PeriodsGoOutAsTheyClose)
{
    std::vector<TQirFixture::TRecord> r;
    for (int s = 0; s < 5000; ++s) r.push_back({double(s), {float(s), 1}});
    Input(Path("in.qir"), cFullMinute, r);
    TResampleRun run(Path("in.qir"), ResamplePeriodDays(cOneSecond), true);
    int read = 0, readAtFirstWrite = -1;
    run.OnProgress = [&](int Msg, int Count) {
        if (Msg == tmPROGRESS) read = Count;
        if (Msg == tmCALC_PROGRESS && readAtFirstWrite < 0) readAtFirstWrite = read;
    };
    run.Execute();
    EXPECT_EQ(read, LookAt(Path("in.qir")).DataBlocks);
    EXPECT_GE(readAtFirstWrite, 1);
    EXPECT_LT(readAtFirstWrite, read) << "nothing was written before the input's end";

    // B has no value for its first 1500 s, then one every second; the
    // first 1500 records wait for its first average (the fill of "ja").
    std::vector<TQirFixture::TRecord> late, back;
    for (int s = 0; s < 2000; ++s) late.push_back({double(s), {float(s), s < 1500 ? NoValue : float(s)}});
    // 0 .. 999 s, then 500 .. 1499 s again, B only then: its values come
    // between A's first ones.
    for (int s = 0; s < 2000; ++s)
        back.push_back({double(s < 1000 ? s : s - 500), {float(s), s < 1000 ? NoValue : 2}});
    struct TCase {
        const char* sName;
        const std::vector<TQirFixture::TRecord>& Records;
        bool bEmpty;
        std::vector<std::pair<std::size_t, std::vector<uint32_t>>> Expected; // record index, bits
        std::vector<double> SomeSeconds; // of records 0, 999, 1000, 1999
    };
    const std::vector<TCase> cases = {
        {"late channel filled", late, false,
         {{0, {Bits(0), Bits(1500)}}, {1499, {Bits(1499), Bits(1500)}}, {1999, {Bits(1999), Bits(1999)}}},
         {0, 999, 1000, 1999}},
        {"late channel empty", late, true, {{0, {Bits(0), cNo}}, {1500, {Bits(1500), Bits(1500)}}},
         {0, 999, 1000, 1999}},
        {"times going back", back, true,
         {{499, {Bits(499), cNo}}, {500, {Bits(500), Bits(2)}}, {1000, {Bits(1000), cNo}}, {1999, {Bits(1999), Bits(2)}}},
         {0, 999, 500, 1499}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.sName);
        Input(Path("in.qir"), cFullMinute, c.Records);
        ASSERT_EQ(Run(Path("in.qir"), cOneSecond, c.bEmpty), -1);
        const TCutLook l = LookAt(Path("in_r.qir"));
        ASSERT_EQ(l.Records.size(), 2000u);
        for (const auto& [i, bits] : c.Expected) EXPECT_EQ(l.Records[i].Bits, bits) << i;
        const std::vector<double> s = Seconds(l);
        EXPECT_EQ((std::vector<double>{s[0], s[999], s[1000], s[1999]}), c.SomeSeconds);
    }
}

// ---- the driver, and the outputs in the viewer and the CSV converter ----


TEST_F(ResampleTest, DriverRunsTheThreeJobs)
{
    Input(Path("a.qir"), cFullMinute, {{0, {1, 2}}, {30, {3, 4}}, {90, {5, 6}}});
    Input(Path("b.qir"), cFullMinute + 1.0 / 24, {{0, {7, 8}}});
    WriteThreeChannels(Path("three.qir"));
    struct TCase {
        std::vector<std::string> Args;
        std::string sOut;
        int nExit;
    };
    const std::vector<TCase> cases = {
        {{"stretch", Path("three.qir"), Path("s.qir"), "stored"}, "3\n", 3},
        {{"stretch", Path("three.qir"), Path("s.qir"), "864"}, "3\n", 3},
        {{"stretch", Path("missing.qir"), Path("s2.qir"), "0"}, "1002\n", 1002 & 0xFF},
        {{"stretch", Path("three.qir"), Path("three.qir"), "0"}, "1001\n", 1001 & 0xFF},
        {{"concat", Path("c.qir"), Path("a.qir"), Path("b.qir")}, "1\n", 0},
        {{"concat", Path("c2.qir"), Path("a.qir")}, "2/40/1\n", 1},
        {{"concat", Path("c2.qir"), Path("b.qir"), Path("a.qir")}, "2/40/2\n", 1},
        {{"resample", Path("a.qir"), "8", "0"}, "1\n", 0},
        {{"resample", Path("missing.qir"), "8", "0"}, "2/1000\n", 1},
        {{"resample", Path("a.qir"), "20", "0"}, "", 2},
    };
    for (const TCase& c : cases) {
        const TDriven d = Drive(c.Args);
        EXPECT_EQ(d.sOut, c.sOut) << c.Args[0] << " " << c.Args.back();
        EXPECT_EQ(d.nExit, c.nExit) << c.Args[0] << " " << c.Args.back();
    }
    EXPECT_EQ(Seconds(LookAt(Path("a_r.qir"))), (std::vector<double>{0, 60}));
    EXPECT_EQ(LookAt(Path("s.qir")).Texts.at(btCreator)[0], "qir_dtime.exe");

}

// SIGTERM, SIGINT or SIGHUP while a job writes stops it as Cancel does: an
// existing output stays (or the new one is whole, when the job was done
// first) and no hidden file is left beside it.
TEST_F(ResampleTest, DriverJobsEndOnASignalAsCancelled)
{
    std::vector<TQirFixture::TRecord> block;
    {
        TQirFixture q(Path("big.qir"));
        q.Creator("qirta_reader.exe", 2, 3).Strings(btLogger, {"Logger", "4711", "1"}).Start(cFullMinute);
        q.Strings(btModule, {"M1", "M2"}).Strings(btChannel, {"A", "B"}).Strings(btUnit, {"V", "A"});
        for (int b = 0; b < 400; ++b) {
            block.clear();
            for (int i = 0; i < 1000; ++i) block.push_back({double(b * 1000 + i), {float(i), float(b)}});
            q.Data(block);
        }
    }
    struct TCase {
        std::vector<std::string> Args;
        std::string sOut;
        int nSignal;
        int nDone, nCancelled; // the exit codes
    };
    const TCase cases[] = {
        {{"stretch", Path("big.qir"), Path("s.qir"), "10"}, "s.qir", SIGTERM, 3, 2},
        {{"stretch", Path("big.qir"), Path("s.qir"), "10"}, "s.qir", SIGINT, 3, 2},
        {{"stretch", Path("big.qir"), Path("s.qir"), "10"}, "s.qir", SIGHUP, 3, 2},
        {{"resample", Path("big.qir"), "8", "0"}, "big_r.qir", SIGTERM, 0, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args[0] + " " + std::to_string(c.nSignal));
        std::ofstream(Path(c.sOut), std::ios::binary) << "old";
        std::vector<std::string> args{QIR_TOOLJOB_EXE};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const pid_t pid = SpawnQuiet(args, {});
        ASSERT_GT(pid, 0);
        const int code = SignalWhenPresent(pid, Path("." + c.sOut + ".tmp"), c.nSignal);
        std::ifstream in(Path(c.sOut), std::ios::binary);
        const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Cancelled, or done before the signal came; never killed by it.
        if (out == "old") {
            EXPECT_EQ(code, c.nCancelled);
        } else {
            EXPECT_EQ(code, c.nDone) << "only a finished job replaces the output";
        }
        for (const auto& e : std::filesystem::directory_iterator(FDir)) {
            const std::string name = e.path().filename().string();
            EXPECT_NE(name[0], '.') << name;
        }
    }
}

} // namespace
