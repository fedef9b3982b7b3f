// The concatenation: channel matching across inputs, the time checks, the
// merged output (read back block by block), its failure kinds and the
// worker's messages.
#include "foundation/tests/FileSizeLimit.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uNumbers.h"
#include "tools/concat/uConcatThread.h"
#include "tools/cutter/tests/CutFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

const uint32_t cNo = NoValueBits;

class ConcatTest : public ::testing::Test {
public:
    struct TChan {
        std::string sModul, sSensor, sUnit, sLogger;
    };

protected:
    void SetUp() override
    {
        FDir = std::filesystem::temp_directory_path() /
               ("concat_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(FDir);
        std::filesystem::create_directories(FDir);
        ConcatErrors = TConcatErrors{};
    }
    void TearDown() override { std::filesystem::remove_all(FDir); }
    std::string Path(const std::string& s) const { return (FDir / s).string(); }

    // An input of the given channels starting Start days after 2000-01-01;
    // records of (seconds, values); block 13 unless bNoLoggerNames.
    void Input(const std::string& sFile, double Start, const std::vector<TChan>& Channels,
               const std::vector<TQirFixture::TRecord>& Records, bool bNoLoggerNames = false,
               const std::string& sLogger = "Logger")
    {
        TQirFixture q(sFile);
        q.Creator("qirta_reader.exe", 2, 3).Strings(btLogger, {sLogger, "4711", "1"}).Start(Start);
        q.Block(btModule, [&](TDataFile& f) { for (const TChan& c : Channels) f.WriteString(c.sModul); });
        q.Block(btChannel, [&](TDataFile& f) { for (const TChan& c : Channels) f.WriteString(c.sSensor); });
        q.Block(btUnit, [&](TDataFile& f) { for (const TChan& c : Channels) f.WriteString(c.sUnit); });
        q.Block(btLimits, [&](TDataFile& f) {
            for (std::size_t i = 0; i < Channels.size(); ++i) {
                f.WriteWord(Word(i + 1));
                f.WriteWord(Word(10 + i));
                f.WriteSingle(float(i));
                f.WriteSingle(float(-1));
            }
        });
        if (!bNoLoggerNames)
            q.Block(btLoggerName, [&](TDataFile& f) { for (const TChan& c : Channels) f.WriteString(c.sLogger); });
        if (!Records.empty()) q.Data(Records);
    }
    // Runs a concatenation: -1 done, else the EQir code.
    int Run(const std::vector<std::string>& Files, double Delay = 0)
    {
        TConcatRun r(Files, Delay);
        try {
            r.Execute();
        } catch (const EQir& e) {
            return e.iException;
        }
        return -1;
    }

    std::filesystem::path FDir;
};

const std::vector<ConcatTest::TChan> cAB = {{"M1", "A", "°C", "L1"}, {"M2", "B", "%rH", "L1"}};
const double cDay0 = 4525.5; // 2012-05-22 12:00

std::vector<double> Seconds(const TCutLook& l)
{
    std::vector<double> s;
    for (const auto& r : l.Records) s.push_back(std::round(r.Seconds * 1000) / 1000);
    return s;
}

// Where a channel goes on in a later input after a pause longer than its
// record interval (its smallest step within one input so far), a gap record
// stands once the next record was due; recordings that follow on at their
// interval, or whose interval is not known yet, join without one.
TEST_F(ConcatTest, APauseBetweenRecordingsIsMarkedAsAGap)
{
    struct TInput {
        double StartSeconds;
        std::vector<TQirFixture::TRecord> Records;
    };
    struct TCase {
        const char* What;
        std::vector<TInput> Inputs;
        std::vector<double> Seconds;
        std::vector<std::size_t> Gaps; // records that mark a gap in both channels
    };
    const TCase cases[] = {
        {"one after the other at the interval", {{0, {{0, {1, 2}}, {10, {3, 4}}}}, {20, {{0, {5, 6}}, {10, {7, 8}}}}},
         {0, 10, 20, 30}, {}},
        {"the interval not known at the join", {{0, {{0, {1, 2}}}}, {3600, {{0, {5, 6}}, {10, {7, 8}}}}},
         {0, 3600, 3610}, {}},
        {"the interval learnt before holds at the next join",
         {{0, {{0, {1, 2}}, {10, {3, 4}}}}, {100, {{0, {5, 6}}}}, {200, {{0, {7, 8}}}}},
         {0, 10, 20, 100, 110, 200}, {2, 4}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<std::string> files = {Path("out.qir")};
        for (std::size_t i = 0; i < c.Inputs.size(); ++i) {
            files.push_back(Path("in" + std::to_string(i) + ".qir"));
            Input(files.back(), cDay0 + c.Inputs[i].StartSeconds / 86400, cAB, c.Inputs[i].Records);
        }
        ASSERT_EQ(Run(files), -1);
        const TCutLook l = LookAt(Path("out.qir"));
        EXPECT_EQ(Seconds(l), c.Seconds);
        for (std::size_t r = 0; r < l.Records.size(); ++r) {
            const bool gap = std::find(c.Gaps.begin(), c.Gaps.end(), r) != c.Gaps.end();
            EXPECT_EQ(l.Records[r].Bits[0] == GapValueBits && l.Records[r].Bits[1] == GapValueBits, gap) << r;
        }
    }
}

TEST_F(ConcatTest, TwoRecordingsOneAfterTheOtherKeepTheirDistance)
{
    Input(Path("a.qir"), cDay0, cAB, {{0, {1, 2}}, {10, {3, 4}}});
    Input(Path("b.qir"), cDay0 + 1.0 / 24, cAB, {{0, {5, 6}}, {5, {7, 8}}});
    ASSERT_EQ(Run({Path("out.qir"), Path("a.qir"), Path("b.qir")}), -1);
    const TCutLook l = LookAt(Path("out.qir"));
    EXPECT_EQ(l.Blocks, (std::vector<int>{btCreator, btLogger, btStart, btModule, btLoggerName, btChannel, btUnit,
                                          btLimits, btData}));
    EXPECT_DOUBLE_EQ(l.Start, cDay0);
    // The hour between them is marked as a gap once the next record was due.
    EXPECT_EQ(Seconds(l), (std::vector<double>{0, 10, 20, 3600, 3605}));
    EXPECT_EQ(l.Records[2].Bits, (std::vector<uint32_t>{GapValueBits, GapValueBits}));
    EXPECT_EQ(l.Records[4].Bits, (std::vector<uint32_t>{Bits(7), Bits(8)}));
    EXPECT_EQ(l.Texts.at(btModule), (std::vector<std::string>{"M1", "M2"}));
    EXPECT_EQ(l.Texts.at(btLoggerName), (std::vector<std::string>{"L1", "L1"}));
    EXPECT_EQ(l.Texts.at(btLogger), (std::vector<std::string>{"Logger", "4711", "1"}));
    EXPECT_EQ(l.Texts.at(btLimits), (std::vector<std::string>{"1/10/0/-1", "2/11/1/-1"}));
}

// Channel matching: a new channel in the second input, a different logger name,
// and two equal channels within one input.
TEST_F(ConcatTest, ChannelsAreMatchedByModuleNameUnitAndLogger)
{
    struct TCase {
        const char* sName;
        std::vector<TChan> First, Second;
        std::vector<std::string> Modules; // of the output
        std::vector<std::vector<uint32_t>> Records;
    };
    const std::vector<TCase> cases = {
        {"new channel in the second input", cAB, {cAB[0], cAB[1], {"M3", "C", "V", "L1"}}, {"M1", "M2", "M3"},
         {{Bits(1), Bits(2), cNo}, {Bits(5), Bits(6), Bits(7)}}},
        {"other logger name", cAB, {cAB[0], {"M2", "B", "%rH", "L2"}}, {"M1", "M2", "M2"},
         {{Bits(1), Bits(2), cNo}, {Bits(5), cNo, Bits(6)}}},
        {"other unit", cAB, {cAB[0], {"M2", "B", "V", "L1"}}, {"M1", "M2", "M2"},
         {{Bits(1), Bits(2), cNo}, {Bits(5), cNo, Bits(6)}}},
        {"two equal channels in one input", {cAB[0], cAB[0]}, {cAB[0], cAB[0]}, {"M1", "M1"},
         {{Bits(1), Bits(2)}, {Bits(5), Bits(6)}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.sName);
        std::vector<float> second = {5, 6};
        if (c.Second.size() == 3) second.push_back(7);
        Input(Path("a.qir"), cDay0, c.First, {{0, {1, 2}}});
        Input(Path("b.qir"), cDay0, c.Second, {{10, second}});
        ASSERT_EQ(Run({Path("out.qir"), Path("a.qir"), Path("b.qir")}), -1);
        const TCutLook l = LookAt(Path("out.qir"));
        EXPECT_EQ(l.Texts.at(btModule), c.Modules);
        ASSERT_EQ(l.Records.size(), c.Records.size());
        for (std::size_t i = 0; i < c.Records.size(); ++i) EXPECT_EQ(l.Records[i].Bits, c.Records[i]) << i;
    }
}

TEST_F(ConcatTest, BlockThirteenOnlyWhenEveryInputHasIt)
{
    for (bool lack : {false, true}) {
        Input(Path("a.qir"), cDay0, cAB, {{0, {1, 2}}});
        Input(Path("b.qir"), cDay0, cAB, {{10, {5, 6}}}, lack);
        ASSERT_EQ(Run({Path("out.qir"), Path("a.qir"), Path("b.qir")}), -1);
        const TCutLook l = LookAt(Path("out.qir"));
        EXPECT_EQ(l.Texts.count(btLoggerName) == 1, !lack);
    }
    // A block 13 after an input's data counts as well, although the output's
    // header is due before that input is read to its end.
    Input(Path("b.qir"), cDay0, cAB, {{30, {5, 6}}}, true);
    {
        TQirFixture q(Path("late.qir"));
        q.Strings(btModule, {"M1", "M2"}).Strings(btChannel, {"A", "B"}).Strings(btUnit, {"°C", "%rH"});
        q.Start(cDay0).Data({{20, {7, 8}}}).Strings(btLoggerName, {"L1", "L1"});
    }
    ASSERT_EQ(Run({Path("out.qir"), Path("a.qir"), Path("late.qir")}), -1);
    EXPECT_EQ(LookAt(Path("out.qir")).Texts.count(btLoggerName), 1u);
    EXPECT_EQ(Seconds(LookAt(Path("out.qir"))), (std::vector<double>{0, 20}));
    ASSERT_EQ(Run({Path("out.qir"), Path("a.qir"), Path("late.qir"), Path("b.qir")}), -1);
    EXPECT_EQ(LookAt(Path("out.qir")).Texts.count(btLoggerName), 0u);
}

// The inputs are merged by time: inputs of other channels may lie side by
// side with the ones before, and records at one time become one record.
TEST_F(ConcatTest, InputsOfOtherChannelsInterleave)
{
    const std::vector<TChan> a = {cAB[0]}, b = {cAB[1]};
    Input(Path("a1.qir"), cDay0, a, {{0, {1}}, {10, {2}}, {20, {3}}});
    Input(Path("b.qir"), cDay0, b, {{5, {4}}, {10, {5}}, {30, {6}}});
    Input(Path("a2.qir"), cDay0, a, {{25, {7}}, {40, {8}}});
    ASSERT_EQ(Run({Path("out.qir"), Path("a1.qir"), Path("b.qir"), Path("a2.qir")}), -1);
    const TCutLook l = LookAt(Path("out.qir"));
    EXPECT_EQ(Seconds(l), (std::vector<double>{0, 5, 10, 20, 25, 30, 40}));
    const std::vector<std::vector<uint32_t>> bits = {{Bits(1), cNo}, {cNo, Bits(4)}, {Bits(2), Bits(5)}, {Bits(3), cNo},
                                                     {Bits(7), cNo}, {cNo, Bits(6)}, {Bits(8), cNo}};
    ASSERT_EQ(l.Records.size(), bits.size());
    for (std::size_t i = 0; i < bits.size(); ++i) EXPECT_EQ(l.Records[i].Bits, bits[i]) << i;
}

// The reading order decides the start time and the logger data; an input that
// starts earlier than the first (with channels of its own, else it overlaps)
// moves the start back to its first sample.
TEST_F(ConcatTest, FirstInputGivesStartAndLoggerAndEarlierInputsMoveTheStart)
{
    const std::vector<TChan> other = {{"M1", "A", "°C", "L2"}, {"M2", "B", "%rH", "L2"}};
    Input(Path("a.qir"), cDay0 + 1, cAB, {{0, {1, 2}}}, false, "First");
    Input(Path("b.qir"), cDay0, other, {{60, {5, 6}}}, false, "Second");
    ASSERT_EQ(Run({Path("out.qir"), Path("a.qir"), Path("b.qir")}), -1);
    TCutLook l = LookAt(Path("out.qir"));
    EXPECT_EQ(l.Texts.at(btLogger)[0], "First");
    // b's record lies 1 day - 60 s before a's start: the output starts there.
    EXPECT_NEAR(l.Start, cDay0 + 60.0 / 86400, 1e-9);
    ASSERT_EQ(l.Records.size(), 2u);
    EXPECT_NEAR(l.Records[0].Seconds, 0, 1e-4);
    EXPECT_EQ(l.Records[0].Bits, (std::vector<uint32_t>{cNo, cNo, Bits(5), Bits(6)}));
    EXPECT_NEAR(l.Records[1].Seconds, 86400 - 60, 1e-4);
    EXPECT_EQ(l.Records[1].Bits, (std::vector<uint32_t>{Bits(1), Bits(2), cNo, cNo}));

    ASSERT_EQ(Run({Path("out.qir"), Path("b.qir"), Path("a.qir")}), -1);
    l = LookAt(Path("out.qir"));
    EXPECT_EQ(l.Texts.at(btLogger)[0], "Second");
    EXPECT_DOUBLE_EQ(l.Start, cDay0);
    EXPECT_EQ(Seconds(l), (std::vector<double>{60, 86400}));
}

TEST_F(ConcatTest, TimeDelayMovesTheFirstInputsStart)
{
    Input(Path("a.qir"), cDay0, cAB, {{7200, {1, 2}}});
    Input(Path("b.qir"), cDay0, cAB, {{7300, {5, 6}}});
    ASSERT_EQ(Run({Path("out.qir"), Path("a.qir"), Path("b.qir")}, -1.0 / 12), -1);
    const TCutLook l = LookAt(Path("out.qir"));
    EXPECT_NEAR(l.Start, cDay0 - 1.0 / 12, 1e-9);
    EXPECT_EQ(Seconds(l), (std::vector<double>{14400, 14500}));
}

TEST_F(ConcatTest, OutputMayBeOneOfTheInputs)
{
    Input(Path("a.qir"), cDay0, cAB, {{0, {1, 2}}});
    Input(Path("b.qir"), cDay0, cAB, {{10, {5, 6}}});
    ASSERT_EQ(Run({Path("a.qir"), Path("a.qir"), Path("b.qir")}), -1);
    EXPECT_EQ(Seconds(LookAt(Path("a.qir"))), (std::vector<double>{0, 10}));
}

// Failures: kind and file index, and no output from a failure while reading.
TEST_F(ConcatTest, FailureKindsAndIndex)
{
    Input(Path("a.qir"), cDay0, cAB, {{0, {1, 2}}, {10, {3, 4}}});
    Input(Path("b.qir"), cDay0, cAB, {{10, {5, 6}}});  // overlaps a at 10 s
    Input(Path("c.qir"), cDay0, cAB, {{20, {5, 6}}});
    Input(Path("e.qir"), cDay0, cAB, {});               // no records
    // Starts at c's record, 20 s after c's start: the days' difference is a
    // hair above 20 s, and still the same second.
    Input(Path("d.qir"), cDay0 + 20 / 86400.0, cAB, {{0, {7, 8}}});
    std::ofstream(Path("text.qir")) << "no measurement file";
    Input(Path("back.qir"), cDay0, cAB, {{0, {1, 2}}, {10, {3, 4}}, {5, {5, 6}}}); // goes back in time
    struct TCase {
        const char* sName;
        std::vector<std::string> Files;
        int nKind, nIndex;
    };
    const std::vector<TCase> cases = {
        {"one input", {"out.qir", "a.qir"}, ckTooFew, 0},
        {"overlap names the later input", {"out.qir", "c.qir", "a.qir", "b.qir"}, ckOverlap, 2},
        {"an input that starts at the last record", {"out.qir", "c.qir", "d.qir"}, ckOverlap, 2},
        {"missing input", {"out.qir", "a.qir", "none.qir"}, ckOpen, 2},
        // The inputs are opened side by side, but the input read first fails first.
        {"an input that goes back before a missing one", {"out.qir", "back.qir", "none.qir"}, ckOverlap, 1},
        {"an input listed twice", {"out.qir", "a.qir", "a.qir"}, ckOverlap, 2},
        {"not a measurement file", {"out.qir", "text.qir", "a.qir"}, ckOpen, 1},
        {"output in a missing folder", {"no/out.qir", "a.qir", "c.qir"}, ckOpen, 0},
        {"no data", {"out.qir", "e.qir", "e.qir"}, ckNoData, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.sName);
        std::vector<std::string> files;
        for (const std::string& f : c.Files) files.push_back(Path(f));
        ConcatErrors = TConcatErrors{-1, -1};
        EXPECT_EQ(Run(files), 40);
        EXPECT_EQ(ConcatErrors.nKind, c.nKind);
        EXPECT_EQ(ConcatErrors.nIndex, c.nIndex);
        if (c.nKind != ckNoData) {
            EXPECT_FALSE(std::filesystem::exists(Path("out.qir")));
        }
    }
}

// The output's own failures carry the system's reason and are not taken for
// an input's: one that cannot be created, and a full disk (a file size limit
// in a child) that takes not even the first byte, or fails later on.
TEST_F(ConcatTest, OutputFailuresCarryTheSystemsReason)
{
    Input(Path("a.qir"), cDay0, cAB, {{0, {1, 2}}, {10, {3, 4}}});
    Input(Path("c.qir"), cDay0, cAB, {{20, {5, 6}}});
    auto failure = [&](const std::string& sOut) {
        ConcatErrors = TConcatErrors{-1, -1};
        try {
            TConcatRun({sOut, Path("a.qir"), Path("c.qir")}, 0).Execute();
        } catch (const EQir& e) {
            return std::to_string(e.iException) + "/" + std::to_string(ConcatErrors.nKind) + "/" +
                   std::to_string(ConcatErrors.nIndex) + " " + e.what();
        }
        return std::string("done");
    };
    EXPECT_EQ(failure(Path("no/out.qir")), "40/0/0 " + std::string(std::strerror(ENOENT)));
    for (const rlim_t limit : {rlim_t(0), rlim_t(100)}) {
        const int code = InChildWithFileSizeLimit(limit, [&] {
            return failure(Path("out.qir")) == "40/4/0 " + std::string(std::strerror(EFBIG)) &&
                           !std::filesystem::exists(Path("out.qir"))
                       ? 0
                       : 1;
        });
        EXPECT_EQ(code, 0) << limit;
    }
}

// A failed job never replaces a good file; where no file stood, the failed
// job's partial output (the header) is what it leaves.
TEST_F(ConcatTest, FailedJobKeepsTheOldOutput)
{
    Input(Path("good.qir"), cDay0, cAB, {{0, {1, 2}}, {10, {3, 4}}});
    Input(Path("e.qir"), cDay0, cAB, {});
    // Three inputs of other channels: 16383 together, more than a record holds.
    for (const char* name : {"wa", "wb", "wc"}) {
        std::vector<TChan> chans;
        for (int i = 0; i < 5461; ++i) chans.push_back({name, std::to_string(i), "V", "L"});
        Input(Path(std::string(name) + ".qir"), cDay0, chans, {{0, std::vector<float>(5461, 1.0f)}});
    }
    const std::string good = ReadBytes(Path("good.qir"));
    struct TCase {
        const char* sName;
        std::vector<std::string> Inputs;
    };
    const TCase cases[] = {
        {"no data", {"e.qir", "e.qir"}},
        {"more channels than a record holds", {"wa.qir", "wb.qir", "wc.qir"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.sName);
        std::filesystem::copy_file(Path("good.qir"), Path("out.qir"), std::filesystem::copy_options::overwrite_existing);
        std::vector<std::string> files{Path("out.qir")};
        for (const std::string& f : c.Inputs) files.push_back(Path(f));
        auto fails = [&] {
            try {
                return Run(files) != -1;
            } catch (const std::exception&) { // the write error of a block too large
                return true;
            }
        };
        EXPECT_TRUE(fails());
        EXPECT_TRUE(ReadBytes(Path("out.qir")) == good) << "the old output was replaced";
        std::filesystem::remove(Path("out.qir"));
        EXPECT_TRUE(fails());
        EXPECT_TRUE(LookAt(Path("out.qir")).Blocks.size() < 8u);
    }
}

// A start time that is not a number places none of the input's records (as
// implausible record times); the other inputs stay.
TEST_F(ConcatTest, DamagedStartTimeDropsThatInputsRecords)
{
    Input(Path("a.qir"), cDay0, cAB, {{0, {1, 2}}});
    Input(Path("b.qir"), std::nan(""), cAB, {{10, {5, 6}}});
    ASSERT_EQ(Run({Path("out.qir"), Path("a.qir"), Path("b.qir")}), -1);
    EXPECT_EQ(Seconds(LookAt(Path("out.qir"))), std::vector<double>{0});
    EXPECT_EQ(Run({Path("out.qir"), Path("b.qir"), Path("b.qir")}), 40);
    EXPECT_EQ(ConcatErrors.nKind, ckNoData);
}

// A data block is closed after the record that takes it beyond 10000 bytes:
// with 2 channels a record is 16 bytes, so 626 records fill the first block.
TEST_F(ConcatTest, DataBlocksCloseAbove10000Bytes)
{
    std::vector<TQirFixture::TRecord> a, b;
    for (int i = 0; i < 500; ++i) a.push_back({double(i), {float(i), 0}});
    for (int i = 500; i < 1000; ++i) b.push_back({double(i), {float(i), 0}});
    Input(Path("a.qir"), cDay0, cAB, a);
    Input(Path("b.qir"), cDay0, cAB, b);
    TConcatRun r({Path("out.qir"), Path("a.qir"), Path("b.qir")}, 0);
    std::vector<std::pair<int, int>> progress;
    r.OnProgress = [&](int Msg, int Count) { progress.emplace_back(Msg, Count); };
    r.Execute();
    const TCutLook l = LookAt(Path("out.qir"));
    EXPECT_EQ(l.DataBlocks, 2);
    EXPECT_EQ(l.Records.size(), 1000u);
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{tmPROGRESS, 1}, {tmPROGRESS, 2}, {tmCALC_PROGRESS, 1},
                                                          {tmCALC_PROGRESS, 2}}));
    auto f = TDataFile::CreateLoad(Path("out.qir"));
    f->IsLoadOk();
    while (f->ReadBlock() && f->BlockType() != btData) {
    }
    EXPECT_EQ(f->BlockSize(), 626u * 16);
}

TEST_F(ConcatTest, WorkerPostsDoneOrTheStopAndTheErrorCode)
{
    Input(Path("a.qir"), cDay0, cAB, {{0, {1, 2}}});
    Input(Path("b.qir"), cDay0, cAB, {{10, {5, 6}}});
    struct TCase {
        std::vector<std::string> Files;
        bool bStop;
        WPARAM Msg;
        LPARAM Code;
    };
    const std::vector<TCase> cases = {
        {{"out.qir", "a.qir", "b.qir"}, false, tmDONE, 0},
        {{"out.qir", "a.qir", "b.qir"}, true, tmERROR, 3},
        {{"out.qir", "a.qir"}, false, tmERROR, 40},
    };
    for (const TCase& c : cases) {
        TQueueWindow w;
        auto control = std::make_shared<TJobControl>();
        control->bTerminate = c.bStop;
        std::vector<std::string> files;
        for (const std::string& f : c.Files) files.push_back(Path(f));
        TConcatThread::Create(w.Handle(), files, 0, control);
        TMessage m;
        ASSERT_TRUE(w.Queue().WaitFor(WM_WORK_THREAD, c.Msg, m, 10000));
        EXPECT_EQ(m.lParam, c.Code);
        EXPECT_TRUE(control->bDone);
    }
}

} // namespace
