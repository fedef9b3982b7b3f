// The curve model, the merge of time stamps, and the calculation from an input
// measurement file to the written output (read back with TDataFile and with
// the viewer's loader), with its error kinds and the worker's messages.
#include "datafile/uDataFile1V0.h"
#include "foundation/tests/NonRegularFiles.h"
#include "foundation/uAtomicFileTexts.h"
#include "foundation/uClock.h"
#include "foundation/tests/FileSizeLimit.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uNumbers.h"
#include "tools/calc/uCalcExpress.h"
#include "tools/calc/tests/CalcOutput.h"
#include "tools/calc/uCalcThread.h"
#include "tools/qir2csv/tests/QirFixture.h"
#include "viewer/FileThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

const double cSec = 1.0 / 86400.0;

class TempDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        FDir = std::filesystem::temp_directory_path() /
               ("calc_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(FDir);
        std::filesystem::create_directories(FDir);
        CalcErrors = TCalcErrors{};
    }
    void TearDown() override { std::filesystem::remove_all(FDir); }
    std::string Path(const std::string& sName) const { return (FDir / sName).string(); }
    std::string In() const { return Path("in.qir"); }
    std::string Out() const { return Path("out.qir"); }

    // The curve list as the window gets it, then the given formulas.
    void Prepare(const std::vector<std::string>& Formulas)
    {
        FIn = TCalcChannels{};
        FOut = TCalcChannels{};
        FIn.sFilename = In();
        FOut.sFilename = Out();
        TCalcRun(FIn, FOut).ReadCurveList();
        for (std::size_t q = 0; q < Formulas.size(); ++q) {
            TCalcChannel& c = FOut.Add();
            c.sModul = "Calc";
            c.sSensor = "Q" + std::to_string(q + 1);
            c.sUnit = "u";
            c.sFormel = Formulas[q];
        }
    }
    // Runs a calculation; the EQir code, or -1 when none.
    int Calculate(const std::vector<std::string>& Formulas)
    {
        Prepare(Formulas);
        try {
            TCalcRun(FIn, FOut).Calculate();
        } catch (const EQir& e) {
            return e.iException;
        }
        return -1;
    }

    using TOutput = TCalcOutput;
    TOutput ReadOutput() { return TCalcOutput::Read(Out()); }

    std::filesystem::path FDir;
    TCalcChannels FIn, FOut;
};

// Input curve A with points at 0, 2, 4 s, B at 1, 3 s (other rows carry the
// no-value marker).
void WriteAB(const std::string& sFile)
{
    TQirFixture q(sFile);
    q.Creator("qirta_reader.exe", 2, 3)
        .Strings(btLogger, {"QirTa", "4711", "B"})
        .Start(ExampleStart())
        .Strings(btModule, {"QirTa", "QirTa"})
        .Strings(btChannel, {"T", "RH"})
        .Strings(btUnit, {"°C", "%"})
        .Data({{0, {10, NoValue}}, {1, {NoValue, 100}}, {2, {20, GapValue}}, {3, {NoValue, 300}}, {4, {40, NoValue}}});
}

bool IsNo(float v) { return ClassifySampleValue(v) == 1; }

} // namespace

TEST(CalcChannels, CurveLetters)
{
    const std::pair<int, const char*> cases[] = {{0, "A"}, {1, "B"}, {25, "Z"}, {26, "A0"}, {27, "A1"}, {126, "A100"}};
    for (const auto& [i, name] : cases) EXPECT_EQ(CalcName(i), name) << i;
}

TEST(CalcChannels, InterpolationAndMergeOfTwoCurves)
{
    TCalcChannels l;
    l.Add();
    l.Add();
    for (double t : {0.0, 2.0, 4.0}) l.AddData(0, t, static_cast<float>(t * 10));
    for (double t : {1.0, 3.0}) l.AddData(1, t, static_cast<float>(t * 100));
    l.AddData(2, 5, 5); // outside the list: ignored
    l[0].bUsed = l[1].bUsed = true;
    ASSERT_TRUE(l.InitPointers());
    std::vector<std::tuple<double, double, double>> seen;
    bool more = true;
    while (more) {
        const double t = l.GetTime();
        seen.emplace_back(t, l[0].Calculate(t), l[1].Calculate(t));
        more = l.Next(t, false);
    }
    // B counts 0 before its first point; the merge ends at B's last point.
    const std::vector<std::tuple<double, double, double>> expected{
        {0, 0, 0}, {1, 10, 100}, {2, 20, 200}, {3, 30, 300}};
    EXPECT_EQ(seen, expected);
}

TEST(CalcChannels, MergeCannotStart)
{
    TCalcChannels l;
    l.Add();
    l.Add();
    EXPECT_FALSE(l.InitPointers()) << "no used curve";
    l[0].bUsed = true;
    EXPECT_FALSE(l.InitPointers()) << "the used curve is empty";
    l.AddData(0, 1, 1);
    l[1].bUsed = true;
    EXPECT_FALSE(l.InitPointers()) << "a later used curve is empty";
    l.AddData(1, 0.5, 1);
    EXPECT_TRUE(l.InitPointers());
    EXPECT_EQ(l.GetTime(), 0.5);
}

TEST(CalcChannels, BisectionSearch)
{
    TCalcChannel c;
    for (double t : {1.0, 2.0, 4.0, 8.0, 16.0}) c.Points.emplace_back(t, 0.0f);
    const std::pair<double, int> cases[] = {{0, 0}, {1, 0}, {1.5, 1}, {2, 1}, {3, 2}, {8, 3}, {9, 4}, {16, 4}, {17, -1}};
    for (const auto& [t, i] : cases) EXPECT_EQ(c.Search(t), i) << t;
}

// Writing goes on while any output curve still holds points: Q2's last point
// at 5 lies after Q1's end and after Q2's own stamp at 0.5.
TEST(CalcChannels, WritingMergeKeepsTheLaterPointsOfEveryCurve)
{
    TCalcChannels l;
    l.Add();
    l.Add();
    for (double t : {0.0, 1.0, 2.0}) l.AddData(0, t, 1);
    for (double t : {0.5, 5.0}) l.AddData(1, t, 2);
    l.ClearPointers();
    std::vector<double> stamps;
    bool more = true;
    while (more) {
        const double t = l.GetTime();
        stamps.push_back(t);
        more = l.Next(t, true);
    }
    EXPECT_EQ(stamps, (std::vector<double>{0, 0.5, 1, 2, 5}));
}

TEST_F(TempDir, ReadsTheCurveList)
{
    {
        TQirFixture q(In());
        q.Block(btModule, [](TDataFile& f) {
            for (int i = 0; i < 28; ++i) f.WriteString("M" + std::to_string(i));
        });
        q.Strings(btChannel, {"c0", "c1"}).Block(btUnit, [](TDataFile& f) {
            for (int i = 0; i < 30; ++i) f.WriteString("u" + std::to_string(i)); // more than curves
        });
    }
    Prepare({});
    ASSERT_EQ(FIn.Count(), 28);
    EXPECT_EQ(FIn[0].sCalcName, "A");
    EXPECT_EQ(FIn[27].sCalcName, "A1");
    EXPECT_EQ(FIn[27].sModul, "M27");
    EXPECT_EQ(FIn[1].sSensor, "c1");
    EXPECT_EQ(FIn[2].sSensor, "");
    EXPECT_EQ(FIn[27].sUnit, "u27");
}

// A+B over A at 0, 2, 4 s and B at 1, 3 s: points at 0..3, none at 4; the
// first record at 0 and the start time of the input plus the first stamp.
TEST_F(TempDir, CalculatesAndWritesTheComputedCurves)
{
    WriteAB(In());
    ASSERT_EQ(Calculate({"a+b", "2*A"}), -1) << CalcErrors.nType;
    EXPECT_EQ(CalcErrors.Math, 0);
    const TOutput o = ReadOutput();
    EXPECT_EQ(o.Types, (std::vector<Word>{btCreator, btLogger, btStart, btModule, btChannel, btUnit, btData}));
    EXPECT_EQ(o.sCreator, "calc_tests.exe");
    EXPECT_EQ(o.Logger, (std::vector<std::string>{"QirTa", "4711", "B"}));
    EXPECT_DOUBLE_EQ(o.Start, ExampleStart());
    EXPECT_EQ(o.Modules, (std::vector<std::string>{"Calc", "Calc"}));
    EXPECT_EQ(o.Channels, (std::vector<std::string>{"Q1", "Q2"}));
    EXPECT_EQ(o.Units, (std::vector<std::string>{"u", "u"}));
    // Q2 = 2*A has points at 0, 2, 4; Q1 at 0..3.
    ASSERT_EQ(o.Records.size(), 5u);
    const double times[] = {0, 1, 2, 3, 4};
    const float q1[] = {10, 115, 220, 330, NoValue};
    const float q2[] = {20, NoValue, 40, NoValue, 80};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(o.Records[i].first, times[i], 1e-6);
        for (auto [v, e] : {std::pair{o.Records[i].second[0], q1[i]}, std::pair{o.Records[i].second[1], q2[i]}}) {
            if (IsNo(e)) { EXPECT_TRUE(IsNo(v)) << v; }
            else EXPECT_FLOAT_EQ(v, e);
        }
    }
}

TEST_F(TempDir, TheFirstRecordIsAtTimeZeroAndTheStartMovesToTheFirstStamp)
{
    {
        TQirFixture q(In());
        q.Start(ExampleStart()).Strings(btModule, {"M", "M"}).Data({{10, {NoValue, 1}}, {20, {5, 2}}, {30, {6, 3}}});
    }
    ASSERT_EQ(Calculate({"a*1"}), -1);
    const TOutput o = ReadOutput();
    ASSERT_EQ(o.Records.size(), 2u);
    EXPECT_NEAR(o.Records[0].first, 0, 1e-6);
    EXPECT_NEAR(o.Records[1].first, 10, 1e-6);
    EXPECT_NEAR(o.Start, ExampleStart() + 20 * cSec, 1e-9);
    EXPECT_TRUE(o.Logger == (std::vector<std::string>{" ", " ", " "})) << "no logger block in the input";
}

// Evaluation errors leave points out and are counted; when every evaluation
// fails the header blocks are written without data.
TEST_F(TempDir, EvaluationErrorsAreCounted)
{
    WriteAB(In());
    ASSERT_EQ(Calculate({"1/(a-20)"}), -1);
    EXPECT_EQ(CalcErrors.Math, 1); // at 2 s, where A is 20
    EXPECT_EQ(ReadOutput().Records.size(), 2u);

    ASSERT_EQ(Calculate({"ln(a-100)", "sqrt(-a)"}), -1);
    EXPECT_EQ(CalcErrors.Math, 3 + 3);
    const TOutput o = ReadOutput();
    EXPECT_EQ(o.Types, (std::vector<Word>{btCreator, btLogger, btStart, btModule, btChannel, btUnit}));
    EXPECT_DOUBLE_EQ(o.Start, ExampleStart());

    // A result beyond a stored value is an error too, not an infinite sample.
    ASSERT_EQ(Calculate({"a*1e37"}), -1);
    EXPECT_EQ(CalcErrors.Math, 1); // 4e38 at 4 s
}

TEST_F(TempDir, ErrorKinds)
{
    WriteAB(In());
    { std::ofstream(Path("text.qir")) << "no measurement file"; }
    struct TCase {
        const char* name;
        std::vector<std::string> formulas;
        std::string in, out;
        int code, type, channel;
    };
    const TCase cases[] = {
        {"formula error", {"a", "a+"}, In(), Out(), 40, ceFormula, 1},
        {"empty formula", {""}, In(), Out(), 40, ceFormula, 0},
        {"unknown letter", {"a", "b", "c"}, In(), Out(), 40, ceVariable, 2},
        {"no variable", {"2*3"}, In(), Out(), 40, ceMerge, 0},
        {"missing input", {"a"}, Path("none.qir"), Out(), 40, ceInput, -1},
        {"not a measurement file", {"a"}, Path("text.qir"), Out(), 40, ceInput, -1},
        {"no output folder", {"a"}, In(), Path("none/out.qir"), 40, ceOutput, -1},
        {"output is the input", {"a"}, In(), In(), 40, ceOutput, -1},
    };
    const std::string input = ReadBytes(In());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        CalcErrors = TCalcErrors{};
        FIn = TCalcChannels{};
        FOut = TCalcChannels{};
        FIn.sFilename = In();
        TCalcRun(FIn, FOut).ReadCurveList();
        FIn.sFilename = c.in;
        FOut.sFilename = c.out;
        for (const std::string& f : c.formulas) FOut.Add().sFormel = f;
        int code = -1;
        try {
            TCalcRun(FIn, FOut).Calculate();
        } catch (const EQir& e) {
            code = e.iException;
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(CalcErrors.nType, c.type);
        EXPECT_EQ(CalcErrors.nChannel, c.channel);
        EXPECT_EQ(ReadBytes(In()), input);
    }
}

// An input that cannot be opened carries the system's reason for the window's
// message; a FIFO is refused without waiting for a writer.
TEST_F(TempDir, AnInputThatCannotBeOpenedSaysWhy)
{
    ASSERT_EQ(::mkfifo(Path("fifo.qir").c_str(), 0600), 0);
    const TFifoRelease release(Path("fifo.qir"));
    const std::pair<std::string, std::string> cases[] = {{Path("none.qir"), std::strerror(ENOENT)},
                                                         {Path("fifo.qir"), rsAfNotRegular.Text()}};
    for (const auto& [in, reason] : cases) {
        SCOPED_TRACE(in);
        CalcErrors = TCalcErrors{};
        FIn = TCalcChannels{};
        FIn.sFilename = in;
        EXPECT_THROW(TCalcRun(FIn, FOut).ReadCurveList(), EQir);
        EXPECT_EQ(CalcErrors.nType, ceInput);
        EXPECT_EQ(CalcErrors.sReason, reason);
    }
}

// The output's failures carry the system's reason: one that cannot be
// created, and a full disk (a file size limit in a child) that takes not
// even the first byte or fails later on.
TEST_F(TempDir, OutputFailuresCarryTheSystemsReason)
{
    WriteAB(In());
    auto failure = [&](const std::string& sOut) {
        Prepare({"a", "b"});
        FOut.sFilename = sOut;
        try {
            TCalcRun(FIn, FOut).Calculate();
        } catch (const EQir& e) {
            return std::to_string(e.iException) + "/" + std::to_string(CalcErrors.nType) + " " + e.what();
        }
        return std::string("done");
    };
    EXPECT_EQ(failure(Path("none/out.qir")), "40/" + std::to_string(ceOutput) + " " + std::strerror(ENOENT));
    for (const rlim_t limit : {rlim_t(0), rlim_t(100)}) {
        const int code = InChildWithFileSizeLimit(limit, [&] {
            return failure(Out()) == "40/" + std::to_string(ceOutput) + " " + std::strerror(EFBIG) &&
                           !std::filesystem::exists(Out())
                       ? 0
                       : 1;
        });
        EXPECT_EQ(code, 0) << limit;
    }
}

// A failed calculation never replaces a good output: the header-only file it
// leaves is kept only where no file stood. A curve list that cannot fit in one
// measurement file is refused before any file is created.
TEST_F(TempDir, FailedCalculationKeepsTheOldOutput)
{
    WriteAB(In());
    ASSERT_EQ(Calculate({"a"}), -1);
    const std::string good = ReadBytes(Out());
    ASSERT_EQ(ReadOutput().Records.size(), 3u);

    EXPECT_EQ(Calculate({"a+"}), 40);
    EXPECT_TRUE(ReadBytes(Out()) == good) << "the old output was replaced";
    std::filesystem::remove(Out());
    EXPECT_EQ(Calculate({"a+"}), 40);
    EXPECT_TRUE(std::filesystem::exists(Out()));
    EXPECT_TRUE(ReadOutput().Records.empty());

    // A record of 16382 curves passes the 65535 bytes a block can hold, and so
    // do 20000 module names; 16381 short names fit.
    struct TCase {
        std::size_t nCurves;
        const char* sModul;
        bool bFits;
    };
    const TCase cases[] = {{20000, "Calc", false}, {16382, "", false}, {16381, "Calc", false}, {16381, "", true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.nCurves);
        std::filesystem::remove(Out());
        Prepare({});
        for (std::size_t q = 0; q < c.nCurves; ++q) {
            TCalcChannel& ch = FOut.Add();
            ch.sModul = c.sModul;
            ch.sFormel = "a";
        }
        CalcErrors = TCalcErrors{};
        int code = -1;
        try {
            TCalcRun(FIn, FOut).Calculate();
        } catch (const EQir& e) {
            code = e.iException;
        }
        if (c.bFits) {
            EXPECT_EQ(code, -1);
            continue;
        }
        EXPECT_EQ(code, 40);
        EXPECT_EQ(CalcErrors.nType, ceOutput);
        EXPECT_FALSE(std::filesystem::exists(Out()));
    }
}

// An empty input curve other than the first one the formula names: the merge
// cannot start (kind 5), no generic error.
TEST_F(TempDir, AnEmptyInputCurveCannotStartTheMerge)
{
    {
        TQirFixture q(In());
        q.Strings(btModule, {"M", "M"}).Data({{0, {1, NoValue}}, {1, {2, NoValue}}});
    }
    EXPECT_EQ(Calculate({"a+b"}), 40);
    EXPECT_EQ(CalcErrors.nType, ceMerge);
    EXPECT_EQ(Calculate({"b+a"}), 40);
    EXPECT_EQ(CalcErrors.nType, ceMerge);
}

// The file is read as the merge goes: a curve with few points is interpolated
// over thousands of records of the other one, and each output's merge keeps
// its own pace.
TEST_F(TempDir, CurvesOfDifferentDensityOverALongFile)
{
    {
        TQirFixture q(In());
        std::vector<TQirFixture::TRecord> r;
        for (int i = 0; i < 20000; ++i) r.push_back({double(i), {float(i), i % 1000 == 0 ? float(i) : NoValue}});
        q.Strings(btModule, {"M", "M"});
        for (std::size_t b = 0; b < r.size(); b += 800)
            q.Data(std::vector<TQirFixture::TRecord>(r.begin() + long(b), r.begin() + long(b + 800)));
    }
    ASSERT_EQ(Calculate({"a-b", "b"}), -1);
    const TOutput o = ReadOutput();
    // a-b at every record up to b's last point (19000), 0 there; b at its own points.
    ASSERT_EQ(o.Records.size(), 19001u);
    for (std::size_t i = 0; i < o.Records.size(); ++i) {
        ASSERT_NEAR(o.Records[i].first, double(i), 1e-6);
        ASSERT_NEAR(o.Records[i].second[0], 0, 1e-3) << i;
        if (i % 1000 == 0) ASSERT_FLOAT_EQ(o.Records[i].second[1], float(i)) << i;
        else ASSERT_TRUE(IsNo(o.Records[i].second[1])) << i;
    }
}

// The alternating sign goes on from one formula to the next, as the formulas
// are evaluated one after the other.
TEST_F(TempDir, ToggleSignGoesOnFromOneFormulaToTheNext)
{
    {
        TQirFixture q(In());
        q.Strings(btModule, {"M"}).Data({{0, {1}}, {1, {1}}, {2, {1}}});
    }
    ASSERT_EQ(Calculate({"togglesign(a)", "a", "togglesign(a)*2"}), -1);
    const TOutput o = ReadOutput();
    ASSERT_EQ(o.Records.size(), 3u);
    const float expect[3][3] = {{1, 1, -2}, {-1, 1, 2}, {1, 1, -2}};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t q = 0; q < 3; ++q) EXPECT_FLOAT_EQ(o.Records[i].second[q], expect[i][q]) << i << "/" << q;
}

// A start time or logger block after the data still counts, the last one of
// each: the output's header then tells what the whole input says.
TEST_F(TempDir, StartAndLoggerBlocksAfterTheDataCount)
{
    {
        TQirFixture q(In());
        q.Start(ExampleStart()).Strings(btLogger, {"Old", "1", "a"}).Strings(btModule, {"M"});
        q.Data({{0, {1}}, {1, {2}}}).Start(ExampleStart() + 1).Data({{2, {3}}}).Strings(btLogger, {"New", "2"});
    }
    ASSERT_EQ(Calculate({"a"}), -1);
    const TOutput o = ReadOutput();
    EXPECT_DOUBLE_EQ(o.Start, ExampleStart() + 1);
    EXPECT_EQ(o.Logger, (std::vector<std::string>{"New", "2", "a"}));
    ASSERT_EQ(o.Records.size(), 3u);
    EXPECT_FLOAT_EQ(o.Records[2].second[0], 3);
}

// Implausible record times end the reading of their block only.
TEST_F(TempDir, AnImplausibleRecordTimeEndsItsBlock)
{
    {
        TQirFixture q(In());
        q.Strings(btModule, {"M"})
            .Data({{0, {1}}, {-5, {2}}, {2, {3}}})
            .Data({{3, {4}}, {4, {5}}});
    }
    ASSERT_EQ(Calculate({"a"}), -1);
    const TOutput o = ReadOutput();
    ASSERT_EQ(o.Records.size(), 3u);
    EXPECT_FLOAT_EQ(o.Records[1].second[0], 4);
}

// Large outputs are cut into data blocks of a little more than 10000 bytes,
// and the progress of each phase reaches the callback.
TEST_F(TempDir, DataBlocksAndProgress)
{
    {
        TQirFixture q(In());
        q.Strings(btModule, {"M"});
        std::vector<TQirFixture::TRecord> r;
        for (int i = 0; i < 5000; ++i) r.push_back({double(i), {float(i)}});
        for (int b = 0; b < 5; ++b)
            q.Data(std::vector<TQirFixture::TRecord>(r.begin() + b * 1000, r.begin() + (b + 1) * 1000)); // two blocks each
    }
    Prepare({"a/2"});
    TCalcRun run(FIn, FOut);
    std::vector<std::pair<int, int>> progress;
    run.OnProgress = [&](int Msg, int Count) { progress.emplace_back(Msg, Count); };
    auto clock = std::make_shared<TFakeClock>();
    SetClock(clock);
    run.OnTerminated = [&] {
        clock->Advance(501); // every phase event comes late enough to be posted
        return false;
    };
    run.Calculate();
    SetClock(nullptr);
    const TOutput o = ReadOutput();
    ASSERT_EQ(o.Records.size(), 5000u);
    EXPECT_FLOAT_EQ(o.Records[4999].second[0], 2499.5f);
    // 12 bytes a record: blocks of 834 records, the last one shorter.
    int dataBlocks = 0;
    for (Word t : o.Types) dataBlocks += t == btData;
    EXPECT_EQ(dataBlocks, 6);
    // Reading posts after each of its eleven blocks (the clock moved before
    // each). The points are computed while the file is read and written, so
    // the calculation posts too, its own count rising up to the 5000 points.
    std::vector<int> read;
    int computed = 0;
    for (auto [m, n] : progress)
        if (m == tmCALC_PROGRESS) {
            EXPECT_GT(n, computed);
            computed = n;
        }
    EXPECT_LE(computed, 5000);
    for (auto [m, n] : progress)
        if (m == tmPROGRESS) read.push_back(n);
    EXPECT_EQ(read, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    int written = 0;
    for (auto [m, n] : progress) written += m == tmBLOCK_WRITTEN;
    EXPECT_GT(written, 0);
}

TEST_F(TempDir, TerminationAborts)
{
    WriteAB(In());
    Prepare({"a"});
    TCalcRun run(FIn, FOut);
    run.OnTerminated = [] { return true; };
    try {
        run.Calculate();
        ADD_FAILURE();
    } catch (const EQir& e) {
        EXPECT_EQ(e.iException, 3);
    }
}

// A job cancelled after megabytes of output (the stream deflated in pieces
// on threads): an old output stays as it was; without one, the records
// written up to then are there as a whole file.
TEST_F(TempDir, ACancelledLongCalculationKeepsTheOldOutputOrAWholePart)
{
    {
        TQirFixture q(In());
        q.Strings(btModule, {"M"});
        std::vector<TQirFixture::TRecord> r;
        for (int i = 0; i < 200000; ++i) r.push_back({double(i), {float(i)}});
        for (std::size_t b = 0; b < r.size(); b += 800)
            q.Data(std::vector<TQirFixture::TRecord>(r.begin() + long(b), r.begin() + long(b + 800)));
    }
    for (bool bOld : {true, false}) {
        SCOPED_TRACE(bOld);
        std::filesystem::remove(Out());
        if (bOld) std::ofstream(Out()) << "old";
        Prepare({"a*2"});
        TCalcRun run(FIn, FOut);
        int calls = 0;
        run.OnTerminated = [&] { return ++calls > 150000; }; // once per record written, so past 1.5 MB
        try {
            run.Calculate();
            ADD_FAILURE();
        } catch (const EQir& e) {
            EXPECT_EQ(e.iException, 3);
        }
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(FDir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"in.qir", "out.qir"}));
        if (bOld) {
            EXPECT_EQ(ReadBytes(Out()), "old");
            continue;
        }
        const TOutput o = ReadOutput();
        ASSERT_GT(o.Records.size(), 140000u);
        ASSERT_LT(o.Records.size(), 200000u);
        for (std::size_t i = 0; i < o.Records.size(); ++i) ASSERT_FLOAT_EQ(o.Records[i].second[0], 2.0f * float(i)) << i;
        auto f = TDataFile::CreateLoad(Out());
        ASSERT_TRUE(f->IsLoadOk());
        while (f->ReadBlock()) {
        }
        EXPECT_FALSE(f->IsStreamCut());
    }
}

// The worker posts done with its mode, or the error code with the message.
TEST_F(TempDir, WorkerMessages)
{
    WriteAB(In());
    TQueueWindow w;
    TCalcChannels in, out;
    in.sFilename = In();
    out.sFilename = Out();
    TCalcThread::Create(w.Handle(), TCalcThread::cmReadList, in, out);
    TMessage m;
    ASSERT_TRUE(w.Queue().WaitFor(WM_WORK_THREAD, tmDONE, m, 10000));
    EXPECT_EQ(m.lParam, 0);
    ASSERT_EQ(in.Count(), 2);
    out.Add().sFormel = "a+b";
    TCalcThread::Create(w.Handle(), TCalcThread::cmCalculate, in, out);
    ASSERT_TRUE(w.Queue().WaitFor(WM_WORK_THREAD, tmDONE, m, 10000));
    EXPECT_EQ(m.lParam, 1);
    out.Add().sFormel = "z";
    TCalcThread::Create(w.Handle(), TCalcThread::cmCalculate, in, out);
    ASSERT_TRUE(w.Queue().WaitFor(WM_WORK_THREAD, tmERROR, m, 10000));
    EXPECT_EQ(m.lParam, 40);
    EXPECT_EQ(CalcErrors.nType, ceVariable);
    EXPECT_EQ(CalcErrors.nChannel, 1);
}

// The written file opens in the viewer's loader with the computed curves.
TEST_F(TempDir, TheOutputOpensInTheViewer)
{
    WriteAB(In());
    ASSERT_EQ(Calculate({"a+b", "a"}), -1);
    TDataBase db(nullptr, nullptr);
    int last = 0;
    FileLoadStart(db, Out());
    TFileThread::Load(db, [&](int Index, const std::string&) { last = Index; }, [] { return false; });
    ASSERT_EQ(last, faCOMPLETE);
    FileLoadComplete(db, ".qis", "");
    ASSERT_EQ(db.Curve_Count(), 2);
    EXPECT_NE(db.Curve_NameGet(0).find("Q1"), std::string::npos) << db.Curve_NameGet(0);
    EXPECT_EQ(db.Curve_UnitGet(1), "u");
    const TChartSeries& s = *db.Chart().Series.at(0);
    ASSERT_EQ(s.Count(), 4u);
    EXPECT_NEAR(s.X(3), 3, 1e-6);
    EXPECT_FLOAT_EQ(s.Y(3), 330);
}
