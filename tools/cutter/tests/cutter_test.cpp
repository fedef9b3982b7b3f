/*
 * Runs the cutter over small measurement files written on the spot and checks its answers, list
 * rows and output files, both as .qir and as MAT. Most tests write an input, set the time window,
 * call the fixture's Run and then read the output back with LookAt or TMatReader. The window and
 * the scan's results share one TCutTimes object, so a window has to be set before a cut and is
 * overwritten by a scan. The full disk test runs its cutter in a forked child, and the last test
 * uses the worker thread, whose answers arrive while the test thread polls.
 */
#include "tools/cutter/uCutterThread.h"

#include "foundation/tests/TempDir.h"
#include "foundation/uDateTime.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uThreads.h"
#include "tools/cutter/tests/CutFixture.h"
#include "tools/mat/tests/MatReader.h"
#include "tools/mat/uMat2.h"

#include <cstdio>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <csignal>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One line of the channel list. Texts fills in order of arrival: for the first channel of the
// example file it ends as M1, A, °C.
struct TListRow {
    std::vector<std::string> Texts;
};

class CutterTest : public ::testing::Test {
protected:
    // Input and output lie in the fixture's own temporary folder, so tests can reuse the same
    // names.
    std::string In() const { return Tmp.Path() + "in.qir"; }
    std::string Out() const { return Tmp.Path() + "out.qir"; }

    // Runs one job in the calling thread and records what it reports. Answers and Rows start empty
    // on each call, so a test can run several jobs, but Times carries over. Without a selection
    // every channel is kept; a list shorter than the file's channels drops the rest, a longer one
    // makes the cut fail.
    unsigned Run(TCutMode Mode, const std::string& in, const std::string& out, std::optional<std::vector<bool>> sel,
                 TCutOutput Output = coQir, std::function<bool()> Terminated = nullptr)
    {
        Answers.clear();
        Rows.clear();
        TCutter c(Mode, in, out, Times, std::move(sel), Output);
        c.sProgramName = "qir_cutter.exe";
        c.sVersionText = "1.02.03";
        c.VersionMajor = 1;
        c.VersionMinor = 2;
        c.sTemplateFile.clear();
        c.OnAnswer = [this](unsigned i, const std::string& s) { Answers.emplace_back(i, s); };
        c.OnListText = [this](int Item, int SubItem, const std::string& Text) {
            // A negative SubItem opens a new row; other texts are appended to row Item, whatever
            // their SubItem is. Texts for a row that was not opened are ignored, so a wrong Item
            // shows up as a missing text and not as an access outside the vector.
            if (SubItem < 0) Rows.push_back({{Text}});
            else if (Item >= 0 && Item < int(Rows.size())) Rows[Item].Texts.push_back(Text);
        };
        c.OnTerminated = std::move(Terminated);
        const unsigned r = c.Run();
        EXPECT_FALSE(Answers.empty());
        // EXPECT_FALSE does not leave the function, and back() on an empty vector is undefined,
        // hence the second check.
        if (!Answers.empty()) {
            // The last answer has to repeat the return value with an empty text. Status() relies
            // on this when it looks one entry before the end.
            EXPECT_EQ(Answers.back(), std::make_pair(r, std::string()));
        }
        return r;
    }
    // The status text before the final answer ("" when there is none).
    std::string Status() const
    {
        // Index 0 marks a status line, other indexes a result. With answers (0, "Abbruch..") and
        // (cutAborted, "") this gives "Abbruch..".
        return Answers.size() >= 2 && Answers[Answers.size() - 2].first == 0 ? Answers[Answers.size() - 2].second : "";
    }
    // Sets the cut's window in seconds after the measurement's start; both bounds belong to it. It
    // stays in force for later runs until the next call or the next scan.
    void Window(double First, double Last)
    {
        Times->FirstTime = First;
        Times->LastTime = Last;
    }

    TTempDir Tmp;
    // Shared with the cutter: a scan writes the times it found into it, a cut takes its window
    // from it.
    std::shared_ptr<TCutTimes> Times = std::make_shared<TCutTimes>();
    std::vector<std::pair<unsigned, std::string>> Answers;
    std::vector<TListRow> Rows;
};

} // namespace

// The scan fills the list, the start time, the first and last second and the
// value count (records x channels).
TEST_F(CutterTest, ScanReadsChannelsAndTimes)
{
    WriteThreeChannels(In());
    EXPECT_EQ(Run(cmOnlyRead, In(), "", std::nullopt), cutScanned);
    ASSERT_EQ(Rows.size(), 3u);
    EXPECT_EQ(Rows[0].Texts, (std::vector<std::string>{"M1", "A", "°C"}));
    EXPECT_EQ(Rows[2].Texts, (std::vector<std::string>{"M3", "C", "V"}));
    // The file stores the start in days since 2000, so the scan adds Date2000 to get an absolute
    // date.
    EXPECT_NEAR(Times->StartTime, Date2000 + ExampleStart(), 1e-9);
    EXPECT_NEAR(Times->FirstTime, 0, 1e-6);
    EXPECT_NEAR(Times->LastTime, 50, 1e-6);
    EXPECT_EQ(Times->XType, 0);
    // Six records of three channels make 18: the scan counts empty values too, even those of the
    // record at 50 s that a cut would drop.
    EXPECT_EQ(Status(), "18 Messwerte gelesen..");
    EXPECT_EQ(Answers[0], std::make_pair(0u, std::string("Block 1 gelesen ..")));
}

// The template beside the input decides the time type; only 1 and 2 count.
TEST_F(CutterTest, ScanTakesTheTemplatesTimeType)
{
    WriteThreeChannels(In());
    for (const auto& [value, expected] : std::vector<std::pair<std::string, int>>{{"1", 1}, {"2", 2}, {"3", 0}}) {
        SCOPED_TRACE(value);
        // The temporary stream is closed at the end of this statement, so the template is complete
        // on disk before the scan reads it. Opening it again replaces the text of the previous
        // round.
        std::ofstream(Tmp.Path() + "in.qis") << "[Axis Bottom]\nXType=" << value << "\n";
        Run(cmOnlyRead, In(), "", std::nullopt);
        EXPECT_EQ(Times->XType, expected);
    }
    // There is no none.qis, so the third argument is the file that gets read. It still holds
    // XType=3 from the last round of the loop, which counts as 0.
    EXPECT_EQ(GetXType(Tmp.Path() + "none.qir", ".qis", Tmp.Path() + "in.qis"), 0);
    std::ofstream(Tmp.Path() + "in.qis") << "[Axis Bottom]\nXType=2\n";
    EXPECT_EQ(GetXType(Tmp.Path() + "none.qir", ".qis", Tmp.Path() + "in.qis"), 2);
}

// Blocks of a cut: 0, 20, 1, 2, the per-channel blocks of the kept channels,
// the data; 9, 10, 12, 15 and the old 20 are left out.
TEST_F(CutterTest, CutKeepsTheBlocksOfTheKeptChannels)
{
    WriteThreeChannels(In());
    Window(0, 1e9);
    EXPECT_EQ(Run(cmCut, In(), Out(), std::vector<bool>{true, false, true}), cutDone);
    const TCutLook l = LookAt(Out());
    EXPECT_EQ(l.Blocks, (std::vector<int>{20, 1, 2, 3, 4, 5, 6, 7, 11, 13, 8, 8}));
    EXPECT_EQ(l.Texts.at(20), (std::vector<std::string>{"qir_cutter.exe", "1.02.03"}));
    EXPECT_EQ(l.Texts.at(1), (std::vector<std::string>{"qir_cutter.exe", "1.2"}));
    EXPECT_EQ(l.Texts.at(3), (std::vector<std::string>{"M1", "M3"}));
    EXPECT_EQ(l.Texts.at(4), (std::vector<std::string>{"101", "103"}));
    // The second number was written as 0x0100 plus the channel number: 0x0101 is 257 and 0x0103 is
    // 259. Channel 2's pair has to vanish as a whole, or the later pairs would shift.
    EXPECT_EQ(l.Texts.at(5), (std::vector<std::string>{"1/257", "3/259"}));
    EXPECT_EQ(l.Texts.at(7), (std::vector<std::string>{"°C", "V"}));
    EXPECT_EQ(l.Texts.at(11), (std::vector<std::string>{"1/11/1/-1", "3/13/3/-3"}));
    EXPECT_EQ(l.Texts.at(13), (std::vector<std::string>{"L1", "L3"}));
    EXPECT_EQ(l.Start, ExampleStart());
    // 30 s holds only empty values among the kept channels, 50 s too.
    ASSERT_EQ(l.Records.size(), 4u);
    // Values are compared by their bits because empty values are NaNs, which never equal
    // themselves, and because NoValue and GapValue have to stay distinguishable.
    EXPECT_EQ(l.Records[1].Bits, (std::vector<uint32_t>{Bits(4), Bits(6)}));
    EXPECT_EQ(l.Records[2].Bits, (std::vector<uint32_t>{Bits(7), GapValueBits}));
    // Four records of two kept channels make 8. The gap at 20 s counts, since it was written along
    // with the 7 beside it.
    EXPECT_EQ(Status(), "8 Messwerte konvertiert.");
}

// Windows, masks and counts: which records and values the cut keeps.
TEST_F(CutterTest, WindowsMasksAndCounts)
{
    WriteThreeChannels(In());
    struct TCase {
        const char* what;
        double first, last;
        std::optional<std::vector<bool>> sel;
        std::vector<double> seconds;
        std::vector<std::vector<uint32_t>> values; // of the first and the last record kept
        int count;
    };
    const float nv = NoValue;
    // The count is kept records times kept channels. With every channel, only the record at 50 s
    // is empty throughout, so 5 * 3 = 15. Channel 2 alone reads 2, NoValue, 8, 9, 11, NoValue,
    // which leaves the records at 0, 20, 30 and 40 s and a count of 4.
    const TCase cases[] = {
        {"every channel, no list", 0, 1e9, std::nullopt, {0, 10, 20, 30, 40}, {{Bits(1), Bits(2), Bits(3)}, {Bits(10), Bits(11), Bits(12)}}, 15},
        {"both bounds belong to the window", 10, 40, std::vector<bool>{true, true, true}, {10, 20, 30, 40},
         {{Bits(4), Bits(nv), Bits(6)}, {Bits(10), Bits(11), Bits(12)}}, 12},
        {"a window between records", 11, 19, std::vector<bool>{true, true, true}, {}, {}, 0},
        {"channel 2: its empty records go", 0, 1e9, std::vector<bool>{false, true, false}, {0, 20, 30, 40},
         {{Bits(2)}, {Bits(11)}}, 4},
        {"a count below the file's: the rest dropped", 0, 1e9, std::vector<bool>{false, true}, {0, 20, 30, 40},
         {{Bits(2)}, {Bits(11)}}, 4},
        {"no channel kept", 0, 1e9, std::vector<bool>{false, false, false}, {}, {}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        Window(c.first, c.last);
        ASSERT_EQ(Run(cmCut, In(), Out(), c.sel), cutDone);
        const TCutLook l = LookAt(Out());
        std::vector<double> seconds;
        // Times are stored as days, so seconds come back with a tiny error. Rounding to
        // milliseconds allows the exact comparison with the table.
        for (const auto& r : l.Records) seconds.push_back(std::round(r.Seconds * 1000) / 1000);
        EXPECT_EQ(seconds, c.seconds);
        // The cases that keep nothing have no first or last record to look at.
        if (!c.values.empty() && !l.Records.empty()) {
            EXPECT_EQ(l.Records.front().Bits, c.values.front());
            EXPECT_EQ(l.Records.back().Bits, c.values.back());
        }
        EXPECT_EQ(Status(), std::to_string(c.count) + " Messwerte konvertiert.");
    }
    // No channel kept: blocks 3 to 7 are empty, and readers stop at the first.
    Window(0, 1e9);
    Run(cmCut, In(), Out(), std::vector<bool>{false, false, false});
    EXPECT_EQ(LookAt(Out()).Blocks, (std::vector<int>{20, 1, 2}));
}

// Whole seconds stored as days come back a hair off (11 s as 10.999999999999998):
// a record at the first or the last second of the window is still written, in
// a measurement file and a MAT file alike.
TEST_F(CutterTest, RecordsAtTheWindowsEdgeSeconds)
{
    {
        // The fixture object lives only in this inner scope, so it is gone before the cutter opens
        // the file.
        TQirFixture q(In());
        q.Start(ExampleStart()).Strings(btModule, {"M"}).Strings(btChannel, {"A"});
        q.Data({{11, {1}}, {12, {2}}, {13, {3}}});
    }
    Window(11, 13);
    EXPECT_EQ(Run(cmCut, In(), Out(), std::nullopt), cutDone);
    EXPECT_EQ(LookAt(Out()).Records.size(), 3u);
    const std::string mat = Tmp.Path() + "out.mat";
    EXPECT_EQ(Run(cmCut, In(), mat, std::nullopt, coMat), cutDone);
    // Two rows, the time and the one channel, by three columns, one for each record.
    EXPECT_EQ(TMatReader::ReadFile(mat).Find("QIR")->Dims, (std::vector<int32_t>{2, 3}));
    // A window between the records, a microsecond inside either edge.
    Window(11.000001, 12.999999);
    EXPECT_EQ(Run(cmCut, In(), Out(), std::nullopt), cutDone);
    // Only the record at 12 s is left. This limits the tolerance at the edges: it has to absorb
    // the rounding of stored days yet stay below a microsecond.
    EXPECT_EQ(LookAt(Out()).Records.size(), 1u);
}

// A count above the file's fails the job; the output keeps what was complete.
TEST_F(CutterTest, CountAboveTheFilesFails)
{
    WriteThreeChannels(In());
    Window(0, 1e9);
    // Four entries for three channels. The mismatch shows at the module names, the first block
    // with one entry per channel, so the output ends after the start time in block 2.
    EXPECT_EQ(Run(cmCut, In(), Out(), std::vector<bool>{true, true, true, true}), cutFailed);
    EXPECT_EQ(Status(), "FEHLER !");
    EXPECT_EQ(LookAt(Out()).Blocks, (std::vector<int>{20, 1, 2}));
}

// Answer codes of the checks before the cut; the input is never touched.
TEST_F(CutterTest, RefusalsLeaveTheInputAlone)
{
    WriteThreeChannels(In());
    // The content is compared after every case, because opening the output for writing would empty
    // the input if both names led to the same file.
    const std::string input = ReadBytes(In());
    // Two further names for the same file. Comparing the texts of the paths would not find them,
    // nor the "./" form below.
    fs::create_symlink(In(), Tmp.Path() + "link.qir");
    fs::create_hard_link(In(), Tmp.Path() + "hard.qir");
    fs::create_directory(Tmp.Path() + "dir.qir");
    std::ofstream(Tmp.Path() + "text.qir") << "no measurement file";
    const std::string dot = Tmp.Path() + "./in.qir";
    struct TCase {
        const char* what;
        std::string in, out;
        unsigned code;
        std::string text;
    };
    const TCase cases[] = {
        {"equal names", In(), In(), cutSameFile, "FEHLER: Eingabe- und Ausgabedatei müssen verschieden sein !"},
        {"a symbolic link", In(), Tmp.Path() + "link.qir", cutSameFile,
         "FEHLER: Eingabe- und Ausgabedatei müssen verschieden sein !"},
        {"a hard link", In(), Tmp.Path() + "hard.qir", cutSameFile,
         "FEHLER: Eingabe- und Ausgabedatei müssen verschieden sein !"},
        {"\"./name\"", In(), dot, cutSameFile, "FEHLER: Eingabe- und Ausgabedatei müssen verschieden sein !"},
        {"missing input", Tmp.Path() + "none.qir", Out(), cutInputOpen,
         "FEHLER: Eingabedatei [" + Tmp.Path() + "none.qir] kann nicht geöffnet werden ! " + std::strerror(ENOENT)},
        {"not a measurement file", Tmp.Path() + "text.qir", Out(), cutFailed,
         "FEHLER: Eingabedatei [" + Tmp.Path() + "text.qir] ist keine Messdatei !"},
        {"no output folder", In(), Tmp.Path() + "none/out.qir", cutOutputCreate,
         "FEHLER: Ausgabedatei [" + Tmp.Path() + "none/out.qir] kann nicht geöffnet werden ! " + std::strerror(ENOENT)},
        {"the output is a folder", In(), Tmp.Path() + "dir.qir", cutOutputCreate,
         "FEHLER: Ausgabedatei [" + Tmp.Path() + "dir.qir] kann nicht geöffnet werden ! It exists and is not a regular file."},
    };
    // The checks have to give the same code and text for both formats, so the whole table runs
    // twice.
    for (TCutOutput output : {coQir, coMat}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (output == coMat ? " (MAT)" : ""));
            EXPECT_EQ(Run(cmCut, c.in, c.out, std::nullopt, output), c.code);
            EXPECT_EQ(Status(), c.text);
            if (c.text.empty()) {
                EXPECT_EQ(Answers.size(), 1u);
            }
            EXPECT_EQ(ReadBytes(In()), input);
        }
    }
    EXPECT_FALSE(fs::exists(Out()));
    // The five entries are in.qir, link.qir, hard.qir, dir.qir and text.qir.
    EXPECT_EQ(std::distance(fs::directory_iterator(Tmp.Path()), fs::directory_iterator()), 5); // no temporary file left
}

// Blocks 1 and 20 are written only when the input has a block 1. The input here still contains its
// old creator texts, and these are dropped without a replacement.
TEST_F(CutterTest, InputWithoutCreatorGivesNoCreatorBlocks)
{
    WriteThreeChannels(In(), false);
    Window(0, 1e9);
    EXPECT_EQ(Run(cmCut, In(), Out(), std::nullopt), cutDone);
    EXPECT_EQ(LookAt(Out()).Blocks, (std::vector<int>{2, 3, 4, 5, 6, 7, 11, 13, 8, 8}));
}

// An implausible record time ends its data block only.
TEST_F(CutterTest, ImplausibleTimeEndsItsBlock)
{
    {
        TQirFixture q(In());
        q.Start(0).Strings(btModule, {"M"}).Strings(btChannel, {"A"});
        // The record at -5 s lies before the start. The one at 2 s follows it in the same block
        // and is lost with it, although its own time is valid; the next block is read normally.
        q.Block(btData, [](TDataFile& f) {
            for (double t : {1.0, -5.0, 2.0}) {
                f.WriteDouble(t / 86400);
                f.WriteSingle(float(t));
            }
        });
        q.Data({{3, {3}}});
    }
    // The window reaches far below zero, so it is not the window that removes the record at -5 s.
    Window(-1e9, 1e9);
    EXPECT_EQ(Run(cmCut, In(), Out(), std::nullopt), cutDone);
    const TCutLook l = LookAt(Out());
    ASSERT_EQ(l.Records.size(), 2u);
    EXPECT_NEAR(l.Records[1].Seconds, 3, 1e-6);
    EXPECT_EQ(Run(cmOnlyRead, In(), "", std::nullopt), cutScanned);
    EXPECT_EQ(Status(), "2 Messwerte gelesen..");
}

// A data block that ends inside a record: the cut fails where its values
// end, unless the record's time already ends the block.
TEST_F(CutterTest, ARecordCutShortAtTheEndOfItsBlock)
{
    // Both rounds end the block after one of two values. At 5 s the cutter goes on to the missing
    // value and fails; at -5 s the time ends the block before any value is needed.
    for (double last : {5.0, -5.0}) {
        SCOPED_TRACE(last);
        {
            TQirFixture q(In());
            q.Start(0).Strings(btModule, {"M", "N"}).Strings(btChannel, {"A", "B"});
            q.Block(btData, [&](TDataFile& f) {
                for (double t : {1.0, 2.0}) {
                    f.WriteDouble(t / 86400);
                    f.WriteSingle(float(t));
                    f.WriteSingle(float(-t));
                }
                f.WriteDouble(last / 86400);
                f.WriteSingle(float(last)); // the second value is missing
            });
        }
        Window(-1e9, 1e9);
        EXPECT_EQ(Run(cmCut, In(), Out(), std::nullopt), last > 0 ? cutFailed : cutDone);
        if (last < 0) {
            const TCutLook l = LookAt(Out());
            // Both complete records before the bad time have to survive, each with its two values.
            ASSERT_EQ(l.Records.size(), 2u);
            EXPECT_EQ(l.Records[1].Bits, (std::vector<uint32_t>{Bits(2), Bits(-2)}));
        }
    }
}

// Cancelling is a question the job asks before each block. The fourth question is answered with
// yes, so three blocks have been handled by then; the scan below is stopped at its second
// question.
TEST_F(CutterTest, TerminateEndsWithCode2)
{
    WriteThreeChannels(In());
    Window(0, 1e9);
    int asked = 0;
    EXPECT_EQ(Run(cmCut, In(), Out(), std::nullopt, coQir, [&] { return ++asked > 3; }), cutAborted);
    EXPECT_EQ(Status(), "Abbruch..");
    EXPECT_EQ(LookAt(Out()).Blocks, (std::vector<int>{20, 1, 2, 3})); // three blocks read
    asked = 0;
    EXPECT_EQ(Run(cmOnlyRead, In(), "", std::nullopt, coQir, [&] { return ++asked > 1; }), cutAborted);
}

// Each digit stands for four channels, the lowest bit for the first of them, and digits run from
// left to right. "51" is 0101 and 0001, which selects channels 1 and 3, then 5.
TEST(CutterMask, HexDigitsSelectFourChannelsEach)
{
    struct TCase {
        int count;
        const char* mask;
        std::vector<bool> rows;
    };
    // Bits beyond the channel count are ignored: "8" means channel 4, which a file of three does
    // not have. Missing digits leave their channels off, lower case works like upper case, and a
    // character that is no hex digit does not disturb the digits before it.
    const TCase cases[] = {
        {8, "F3", {true, true, true, true, true, true, false, false}},
        {3, "1", {true, false, false}},
        {3, "8", {false, false, false}},
        {3, "1G3", {true, false, false}},
        {5, "51", {true, false, true, false, true}},
        {6, "a2", {false, true, false, true, false, true}},
        {2, "", {false, false}},
        {0, "F", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(SetChannelMask(c.count, c.mask), c.rows);
    }
}

// Infinities are measured values as far as the cutter is concerned; only NaNs, whatever their
// bits, count as empty.
TEST(CutterValues, EmptyMeansAnyNaN)
{
    EXPECT_TRUE(IsEmptySingle(NoValue));
    EXPECT_TRUE(IsEmptySingle(GapValue));
    EXPECT_TRUE(IsEmptySingle(std::nanf("")));
    EXPECT_FALSE(IsEmptySingle(INFINITY));
    EXPECT_FALSE(IsEmptySingle(-INFINITY));
    EXPECT_FALSE(IsEmptySingle(0.0f));
}

// ---- the MAT export ----

class MatExportTest : public CutterTest {
protected:
    std::string Mat() const { return Tmp.Path() + "out.mat"; }
    // The limit is global to the process. Without this reset, the low one set by a test would cut
    // short the exports of the tests after it, even when an ASSERT leaves that test early.
    void TearDown() override { MatSetMaxRecords(0xFFFFFFFFu); }
    // The texts of a cell variable. A variable that was not found gives an empty list, so the
    // comparison fails with a message instead of crashing on the null pointer.
    static std::vector<std::string> Cells(const TMatVar* v)
    {
        std::vector<std::string> s;
        if (v)
            for (const TMatVar& c : v->Cells) s.push_back(c.Chars);
        return s;
    }
};

TEST_F(MatExportTest, VariablesOfTheExportLayout)
{
    WriteThreeChannels(In());
    Window(0, 1e9);
    EXPECT_EQ(Run(cmCut, In(), Mat(), std::vector<bool>{true, false, true}, coMat), cutDone);
    EXPECT_EQ(Status(), "8 Messwerte konvertiert.");
    const TMatFile f = TMatReader::ReadFile(Mat());
    std::vector<std::string> names;
    for (const TMatVar& v : f.Vars) names.push_back(v.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"InfoCreator", "InfoStartTime", "InfoStartTime_2000_01_01", "InfoModuls",
                                               "InfoSN", "InfoChannelNames", "InfoChannelUnits", "QIR"}));
    EXPECT_EQ(f.Find("InfoCreator")->Chars, "qir_cutter.exe V1.02.03");
    EXPECT_EQ(f.Find("InfoStartTime")->Chars, "2012-05-22 13:50:04");
    EXPECT_EQ(f.Find("InfoStartTime_2000_01_01")->Doubles, std::vector<double>{ExampleStart()});
    EXPECT_EQ(Cells(f.Find("InfoModuls")), (std::vector<std::string>{"M1", "M3"}));
    EXPECT_EQ(f.Find("InfoModuls")->Dims, (std::vector<int32_t>{2, 1}));
    // Serial numbers, names and units start with an entry for the time row, so entry i belongs to
    // row i of the matrix. InfoModuls has no such entry and is one shorter.
    EXPECT_EQ(Cells(f.Find("InfoSN")), (std::vector<std::string>{"", "101", "103"}));
    EXPECT_EQ(Cells(f.Find("InfoChannelNames")), (std::vector<std::string>{"time", "A", "C"}));
    // The MAT text holds the degree sign as the single byte B0, unlike the two UTF-8 bytes of the
    // input. The literal is split because the C would otherwise be read as a further hex digit.
    EXPECT_EQ(Cells(f.Find("InfoChannelUnits")), (std::vector<std::string>{"s", "\xB0" "C", "V"}));
    const TMatVar& q = *f.Find("QIR");
    // Rows are the time and the kept channels, columns the records. The values lie column by
    // column: index 3 is the time of the second record, index 4 its channel A, and index 8 = 2 * 3
    // + 2 is channel C of the third.
    EXPECT_EQ(q.Dims, (std::vector<int32_t>{3, 4}));
    ASSERT_EQ(q.Doubles.size(), 12u);
    EXPECT_NEAR(q.Doubles[3], 10, 1e-6); // seconds, not days
    EXPECT_EQ(q.Doubles[4], 4.0);
    EXPECT_TRUE(std::isnan(q.Doubles[8])); // the gap of channel 3 at 20 s
    EXPECT_EQ(q.Doubles[7], 7.0);
}

// Day 4525 after 2000-01-01 is 2012-05-22 at midnight, and a start without a time of day is
// written as the date alone. With no channel kept, the cell variables are left out and the matrix
// has its time row but no columns.
TEST_F(MatExportTest, MidnightStartAndNoKeptChannel)
{
    {
        TQirFixture q(In());
        q.Start(4525).Strings(btModule, {"M"}).Strings(btChannel, {"A"}).Data({{0, {1}}, {1, {2}}});
    }
    Window(0, 1e9);
    EXPECT_EQ(Run(cmCut, In(), Mat(), std::vector<bool>{false}, coMat), cutDone);
    const TMatFile f = TMatReader::ReadFile(Mat());
    std::vector<std::string> names;
    for (const TMatVar& v : f.Vars) names.push_back(v.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"InfoStartTime", "InfoStartTime_2000_01_01", "QIR"}));
    EXPECT_EQ(f.Find("InfoStartTime")->Chars, "2012-05-22");
    EXPECT_EQ(f.Find("QIR")->Dims, (std::vector<int32_t>{1, 0}));
}

// Records before the module names: the matrix keeps the time row alone, and
// the names that come while it is open are not written into it.
TEST_F(MatExportTest, DataBeforeModules)
{
    {
        TQirFixture q(In());
        // The first two records come before any channel is known and have no values, so they add
        // no column. Only the record at 2 s does.
        q.Start(4525).Data({{0, {}}, {1, {}}}).Strings(btModule, {"M"}).Strings(btChannel, {"A"}).Data({{2, {5}}});
    }
    Window(0, 1e9);
    EXPECT_EQ(Run(cmCut, In(), Mat(), std::nullopt, coMat), cutDone);
    const TMatFile f = TMatReader::ReadFile(Mat());
    ASSERT_EQ(f.Vars.back().Name, "QIR");
    EXPECT_EQ(f.Vars.back().Dims, (std::vector<int32_t>{1, 1})); // the record with a value, time only
    EXPECT_EQ(f.Find("InfoModuls"), nullptr);
}

// A forced low column limit: code 4 and a complete matrix of that many records.
TEST_F(MatExportTest, ColumnLimitGivesCode4)
{
    WriteThreeChannels(In());
    Window(0, 1e9);
    // Five records would pass the window and the empty value check; the limit stops the export
    // after two. These give 2 * 3 = 6 values in a matrix of four rows.
    MatSetMaxRecords(2);
    EXPECT_EQ(Run(cmCut, In(), Mat(), std::nullopt, coMat), cutTooMany);
    EXPECT_EQ(Status(), "FEHLER: Zuviele Werte, 6 Messwerte konvertiert..");
    const TMatFile f = TMatReader::ReadFile(Mat());
    EXPECT_EQ(f.Find("QIR")->Dims, (std::vector<int32_t>{4, 2}));
    // The last variable has to end exactly at the end of the file, so no part of the refused
    // record is left behind it.
    EXPECT_EQ(f.Vars.back().End, fs::file_size(Mat()));
}

// Cancelled: a readable file with what was written.
TEST_F(MatExportTest, CancelledExportIsReadable)
{
    WriteThreeChannels(In());
    Window(0, 1e9);
    int asked = 0;
    // The example file has 15 blocks and the job asks before each one. The fifteenth question is
    // answered with yes, so only the four records of the first data block are in the matrix.
    EXPECT_EQ(Run(cmCut, In(), Mat(), std::nullopt, coMat, [&] { return ++asked > 14; }), cutAborted); // before the second data block
    const TMatFile f = TMatReader::ReadFile(Mat());
    EXPECT_EQ(f.Find("QIR")->Dims, (std::vector<int32_t>{4, 4}));
}

// A failed or cancelled job never replaces a file that stood under the
// output's name; its partial output is kept only where none stood.
TEST_F(MatExportTest, FailedJobsKeepTheOldOutput)
{
    WriteThreeChannels(In());
    Window(0, 1e9);
    // Two successful cuts supply the old outputs that the failing jobs below must leave untouched.
    ASSERT_EQ(Run(cmCut, In(), Out(), std::nullopt), cutDone);
    ASSERT_EQ(Run(cmCut, In(), Mat(), std::nullopt, coMat), cutDone);
    const std::string goodQir = ReadBytes(Out()), goodMat = ReadBytes(Mat());
    struct TCase {
        const char* sName;
        TCutOutput Output;
        std::vector<bool> Selection;
        bool bCancel;
        unsigned nResult;
    };
    const TCase cases[] = {
        {"qir: more channels than the file", coQir, {true, true, true, true}, false, cutFailed},
        {"qir: cancelled", coQir, {true, true, true}, true, cutAborted},
        {"mat: more channels than the file", coMat, {true, true, true, true}, false, cutFailed},
        {"mat: cancelled", coMat, {true, true, true}, true, cutAborted},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.sName);
        const std::string out = c.Output == coMat ? Mat() : Out();
        int asked = 0;
        // The counter only runs in the cases that cancel; in the others the job has to fail by
        // itself.
        auto cancel = [&] { return c.bCancel && ++asked > 3; };
        EXPECT_EQ(Run(cmCut, In(), out, c.Selection, c.Output, cancel), c.nResult);
        // Compared inside EXPECT_TRUE so that a failure does not print two whole binary files.
        EXPECT_TRUE(ReadBytes(out) == (c.Output == coMat ? goodMat : goodQir)) << "the old output was replaced";
        // With the old output moved aside its name is free, and the same job is run again to see
        // that its partial output stays. The last rename puts the old file back over that partial
        // output for the next case.
        fs::rename(out, out + ".good");
        // The counter already stands above 3 after the first run. Without the reset the second job
        // would be cancelled at its first question.
        asked = 0;
        EXPECT_EQ(Run(cmCut, In(), out, c.Selection, c.Output, cancel), c.nResult);
        EXPECT_TRUE(fs::exists(out)); // the partial output
        fs::rename(out + ".good", out);
    }
}

// An export stopped by a full disk (a file size limit gives the same write
// error) fails and leaves the old MAT file as it was.
TEST_F(MatExportTest, FullDiskKeepsTheOldMatFile)
{
    {
        std::vector<TQirFixture::TRecord> recs;
        for (int i = 0; i < 20000; ++i) recs.push_back({double(i), {float(i), float(i) / 2, float(i) / 3}});
        TQirFixture q(In());
        q.Start(ExampleStart()).Strings(btModule, {"M1", "M2", "M3"}).Strings(btChannel, {"A", "B", "C"});
        // 20000 is a multiple of 500, so the last slice ends exactly at the end of the vector.
        for (std::size_t i = 0; i < recs.size(); i += 500)
            q.Data(std::vector<TQirFixture::TRecord>(recs.begin() + long(i), recs.begin() + long(i + 500)));
    }
    Window(0, 1e9);
    ASSERT_EQ(Run(cmCut, In(), Mat(), std::nullopt, coMat), cutDone);
    const std::string good = ReadBytes(Mat());
    // The export has to be clearly larger than the 300000 bytes allowed below, or the child would
    // never meet the write error. Four numbers for each of 20000 records come to 640000 bytes at
    // eight bytes each.
    ASSERT_GT(good.size(), 600000u);
    // The size limit applies to a whole process, and a lowered hard limit cannot normally be
    // raised again. A child process takes it, so the parent and the tests after it keep theirs.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Exceeding the limit raises SIGXFSZ, which ends the process by default. When it is
        // ignored, the write returns an error instead, as it does on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit lim{300000, 300000};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        // The child does not use the fixture's Run: expectations that fail there would not reach
        // the parent. Its exit status is all that comes back.
        TCutter c(cmCut, In(), Mat(), Times, std::nullopt, coMat);
        c.sTemplateFile.clear();
        // _exit ends the child without running destructors, so its copy of the fixture does not
        // clean up the folder the parent still needs. An exit status carries eight bits, hence the
        // mask here and in the comparison.
        _exit(static_cast<int>(c.Run() & 0xFF));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), cutOutputCreate & 0xFF) << "the output's failure, not the input's";
    EXPECT_TRUE(ReadBytes(Mat()) == good) << "the old MAT file was replaced";
}

// ---- the worker and the CSV route ----

// The worker posts its status lines without waiting: of the "Block N read"
// lines some may be left out for a newer one, but never the last, and every
// other text comes in order before the result.
TEST_F(CutterTest, ThreadAnswersInTheMainThreadInOrder)
{
    // Answers are delivered in the thread registered here, and only while it calls
    // CheckSynchronize. That is why the answer callback can fill local variables without a lock.
    SetMainThread(std::this_thread::get_id());
    WriteThreeChannels(In());
    std::vector<std::pair<unsigned, std::string>> answers;
    std::vector<std::string> list;
    bool done = false;
    TCutterThread::Create(
        cmOnlyRead,
        [&](unsigned Index, const std::string& sText) {
            EXPECT_TRUE(IsMainThread());
            answers.emplace_back(Index, sText);
            // Status lines have index 0, so the first other index is the result and ends the
            // polling loop.
            if (Index) done = true;
        },
        [&](int, int SubItem, const std::string& Text) {
            if (SubItem < 0) list.push_back(Text);
        },
        In(), "", Times, std::nullopt);
    // The number of rounds is bounded, so a result that never arrives fails the test instead of
    // hanging it.
    for (int i = 0; i < 2000 && !done; ++i) CheckSynchronize(10);
    ASSERT_TRUE(done);
    // The checks below index up to three entries from the end.
    ASSERT_GE(answers.size(), 3u);
    EXPECT_EQ(answers.back(), std::make_pair(unsigned(cutScanned), std::string()));
    EXPECT_EQ(answers[answers.size() - 2].second, "18 Messwerte gelesen..");
    EXPECT_EQ(answers[answers.size() - 3].second, "Block 15 gelesen ..");
    int last = 0;
    // Leaves out the value count and the result at the end. Adding 2 on the left avoids an
    // unsigned subtraction that could wrap around.
    for (std::size_t i = 0; i + 2 < answers.size(); ++i) {
        EXPECT_EQ(answers[i].first, 0u);
        int block = 0;
        ASSERT_EQ(std::sscanf(answers[i].second.c_str(), "Block %d gelesen ..", &block), 1) << answers[i].second;
        // Strictly rising numbers allow skipped lines, for example 1, 4, 15, but neither a
        // repeated line nor one that arrives late.
        EXPECT_GT(block, last) << "the block lines come in order, each once";
        last = block;
    }
    // The list texts must all arrive; unlike the block lines, none of them may be left out for a
    // newer one.
    EXPECT_EQ(list, (std::vector<std::string>{"M1", "M2", "M3"}));
}
