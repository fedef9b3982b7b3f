// The built programs as the viewer starts them: exit codes (their low byte, as
// a Linux parent sees them), the CSV route through the real converter, and MAT
// files that scipy loads.
#include "foundation/tests/ChildProcess.h"
#include "foundation/tests/FileSizeLimit.h"
#include "foundation/tests/TempSettings.h"
#include "foundation/uAtomicFile.h"
#include "foundation/uWinTools1V4.h"
#include "tools/cutter/tests/CutFixture.h"
#include "tools/cutter/ui/uMain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The process whose parent is Parent (the one child it has), 0 when none is.
pid_t ChildOf(pid_t Parent)
{
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(e.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        long ppid = 0;
        if (rest >> state >> ppid && ppid == Parent) return static_cast<pid_t>(std::stol(name));
    }
    return 0;
}

// The process Pid is stopped (by SIGSTOP).
bool Stopped(pid_t Pid)
{
    std::ifstream in("/proc/" + std::to_string(Pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
}

// A SIGTERM waits for the (stopped) process Pid.
bool TermPending(pid_t Pid)
{
    std::ifstream in("/proc/" + std::to_string(Pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("ShdPnd:", 0) == 0 || line.rfind("SigPnd:", 0) == 0)
            if (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGTERM - 1))) return true;
    return false;
}

class CutterProgram : public TTempSettings {
protected:
    void SetUp() override
    {
        TTempSettings::SetUp();
        WithoutDisplay();
    }
    std::string In() const { return Dir() + "/in.qir"; }
    int Run(const char* Exe, const std::vector<std::string>& Params)
    {
        std::vector<std::string> args = {Exe};
        args.insert(args.end(), Params.begin(), Params.end());
        int code = -1;
        EXPECT_TRUE(RunProcessEx(args, SW_SHOWNORMAL, 60000, code));
        return code;
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(Dir() + "/data")) n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }
    // scipy of the system; the check is skipped where it is not installed.
    bool HaveScipy()
    {
        int code = -1;
        return RunProcessEx({"/usr/bin/python3", "-c", "import scipy.io"}, SW_SHOWNORMAL, 60000, code) && code == 0;
    }
    int RunPython(const std::string& Script, const std::vector<std::string>& Params)
    {
        const std::string file = Dir() + "/check.py";
        std::ofstream(file) << Script;
        std::vector<std::string> args = {"/usr/bin/python3", file};
        args.insert(args.end(), Params.begin(), Params.end());
        int code = -1;
        EXPECT_TRUE(RunProcessEx(args, SW_SHOWNORMAL, 120000, code));
        return code;
    }
};

} // namespace

TEST_F(CutterProgram, ExitCodes)
{
    fs::create_directories(Dir() + "/data");
    WriteThreeChannels(In());
    const std::string input = ReadBytes(In());
    fs::create_symlink(In(), Dir() + "/link.qir");
    fs::create_hard_link(In(), Dir() + "/hard.qir");
    // An output the user may not write stays as it is.
    std::ofstream(Dir() + "/protected.qir") << "old";
    fs::permissions(Dir() + "/protected.qir", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    struct TCase {
        const char* exe;
        std::vector<std::string> params;
        int code;
    };
    const TCase cases[] = {
        {QIR_CUTTER_EXE, {In(), Dir() + "/data/out.qir", "0", "100"}, 3},
        {QIR_CUTTER_EXE, {In(), Dir() + "/link.qir", "0", "100"}, 1001 & 0xFF},
        {QIR_CUTTER_EXE, {Dir() + "/none.qir", Dir() + "/data/x.qir", "0", "100", "3", "7"}, 1002 & 0xFF},
        {QIR_CUTTER_EXE, {In(), Dir() + "/none/out.qir", "0", "100"}, 1003 & 0xFF},
        {QIR_CUTTER_EXE, {In(), Dir() + "/protected.qir", "0", "100"}, 1003 & 0xFF},
        {QIR2MAT_EXE, {In(), Dir() + "/protected.qir", "0", "100", "3", "7"}, 1003 & 0xFF},
        {QIR2MAT_EXE, {In(), Dir() + "/data/out.mat", "0", "100", "3", "7"}, 3},
        {QIR2MAT_EXE, {In(), In(), "0", "100"}, 1001 & 0xFF},
        // The CSV route never writes its text over the input.
        {QIR_CUTTER_EXE, {In(), In(), "0", "20000", "3", "7", "csv"}, 1001 & 0xFF},
        {QIR_CUTTER_EXE, {In(), Dir() + "/link.qir", "0", "20000", "3", "7", "csv"}, 1001 & 0xFF},
        {QIR_CUTTER_EXE, {In(), Dir() + "/hard.qir", "0", "20000", "3", "7", "csv"}, 1001 & 0xFF},
        // The converter's refusal is the route's result, not the cut's success.
        {QIR_CUTTER_EXE, {In(), Dir() + "/protected.qir", "0", "20000", "3", "7", "csv"}, 1003 & 0xFF},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.params[1]);
        EXPECT_EQ(Run(c.exe, c.params), c.code);
        EXPECT_EQ(ReadBytes(In()), input);
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"out.mat", "out.qir"}));
    std::vector<std::string> top;
    for (const auto& e : fs::directory_iterator(Dir()))
        if (e.is_regular_file()) top.push_back(e.path().filename().string());
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"hard.qir", "in.qir", "link.qir", "protected.qir"})); // no temporary file
    EXPECT_EQ(ReadBytes(Dir() + "/protected.qir"), "old");
}

// A reader elsewhere (the viewer loading the file) shares the input; a writer
// replacing it keeps the tools out: the command line ends with 1002 and says
// so on standard error, since the window closes by itself.
TEST_F(CutterProgram, AnInputBeingReadIsSharedOneBeingWrittenIsNot)
{
    WriteThreeChannels(In());
    {
        auto reader = TDataFile::CreateLoad(In());
        EXPECT_EQ(Run(QIR_CUTTER_EXE, {In(), Dir() + "/out.qir", "0", "100"}), 3);
        EXPECT_EQ(Run(QIR2MAT_EXE, {In(), Dir() + "/out.mat", "0", "100"}), 3);
    }
    auto writer = TDataFile::CreateSave(In());
    for (const char* exe : {QIR_CUTTER_EXE, QIR2MAT_EXE}) {
        SCOPED_TRACE(exe);
        EXPECT_EQ(RunToEnd({exe, In(), Dir() + "/out", "0", "100"}, Dir() + "/stderr.txt"), 1002 & 0xFF);
        const std::string text = ReadBytes(Dir() + "/stderr.txt");
        EXPECT_NE(text.find("[" + In() + "]"), std::string::npos) << text;
        EXPECT_FALSE(fs::exists(Dir() + "/out"));
    }
}

// A command line that is no job ends at once with the reason on standard
// error, without a display and without a box.
TEST_F(CutterProgram, BadParametersEndWithAMessage)
{
    Save("LC_ALL", "C.UTF-8"); // the language the settings leave to the environment: English
    WriteThreeChannels(In());
    const std::string out = Dir() + "/out.x";
    struct TCase {
        std::vector<std::string> args;
        int code;
        std::string text;
    };
    const TCase cases[] = {
        {{QIR_CUTTER_EXE, In(), out, "abc", "100"}, cutBadParameter & 0xFF, "'abc' is not a valid floating point value\n"},
        {{QIR_CUTTER_EXE, In(), out, "0", "1,5", "3", "7"}, cutBadParameter & 0xFF, "'1,5' is not a valid floating point value\n"},
        {{QIR2MAT_EXE, In(), out, "0", "100", "99999", "7"}, cutBadParameter & 0xFF, "'99999' is not a valid integer value\n"},
        {{QIR_CUTTER_EXE, In(), out, "0", "100", "x3", "7", "csv"}, cutBadParameter & 0xFF, "'x3' is not a valid integer value\n"},
        // A mask must begin with a hexadecimal digit (reading stops at the first other one).
        {{QIR_CUTTER_EXE, In(), out, "0", "100", "8", "ZZ"}, cutBadParameter & 0xFF, "'ZZ' is not a valid hexadecimal value\n"},
        {{QIR2MAT_EXE, In(), out, "0", "100", "3", "G1"}, cutBadParameter & 0xFF, "'G1' is not a valid hexadecimal value\n"},
        {{QIR_CUTTER_EXE, In(), out, "0", "100", "3", "", "csv"}, cutBadParameter & 0xFF, "'' is not a valid hexadecimal value\n"},
        // A window whose beginning lies after its end holds no record.
        {{QIR_CUTTER_EXE, In(), out, "30", "10"}, cutBadParameter & 0xFF, "ERROR: The beginning lies after the end !\n"},
        {{QIR2MAT_EXE, In(), out, "30.5", "30.25", "3", "7"}, cutBadParameter & 0xFF, "ERROR: The beginning lies after the end !\n"},
        {{QIR_CUTTER_EXE, In(), out, "1e9", "0", "3", "7", "csv"}, cutBadParameter & 0xFF, "ERROR: The beginning lies after the end !\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.args[3] + " " + c.args[4]);
        EXPECT_EQ(RunToEnd(c.args, Dir() + "/stderr.txt"), c.code);
        EXPECT_EQ(ReadBytes(Dir() + "/stderr.txt"), c.text);
        EXPECT_FALSE(fs::exists(out));
    }
}

// The reasons follow the language of the settings, as the tools' other texts
// do, where the environment speaks English.
TEST_F(CutterProgram, AParameterThatIsNoNumberIsAnsweredInTheChosenLanguage)
{
    Save("LC_ALL", "C.UTF-8");
    WriteThreeChannels(In());
    const std::string out = Dir() + "/out.x", err = Dir() + "/stderr.txt";
    struct TCase {
        int language;
        std::vector<std::string> args;
        std::string text;
    };
    const TCase cases[] = {
        {2, {QIR_CUTTER_EXE, In(), out, "abc", "100"}, "'abc' n’est pas une valeur à virgule flottante valide\n"},
        {2, {QIR2MAT_EXE, In(), out, "0", "100", "99999", "7"}, "'99999' n’est pas une valeur entière valide\n"},
        {2, {QIR_CUTTER_EXE, In(), out, "0", "100", "8", "ZZ"}, "'ZZ' n’est pas une valeur hexadécimale valide\n"},
        {0, {QIR_CUTTER_EXE, In(), out, "abc", "100"}, "'abc' ist kein gültiger Gleitkommawert\n"},
        {0, {QIR_CUTTER_EXE, In(), out, "0", "100", "x3", "7", "csv"}, "'x3' ist kein gültiger ganzzahliger Wert\n"},
        {0, {QIR2MAT_EXE, In(), out, "0", "100", "3", "G1"}, "'G1' ist kein gültiger Hexadezimalwert\n"},
        {1, {QIR_CUTTER_EXE, In(), out, "abc", "100"}, "'abc' is not a valid floating point value\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + " " + c.args[3] + " " + c.args[4]);
        RegCommon.iRegLanguage = c.language;
        WriteSettings("qir.exe"); // the control panel stores the language
        EXPECT_EQ(RunToEnd(c.args, err), cutBadParameter & 0xFF);
        EXPECT_EQ(ReadBytes(err), c.text);
        EXPECT_FALSE(fs::exists(out));
    }
}

// Each failure of a cut or an export says what failed and why, with the code
// of the README's table: an input that is no measurement file or is being
// written, and a full disk (a file size limit), which leaves the old output
// and no hidden file.
TEST_F(CutterProgram, FailuresNameTheirCause)
{
    Save("LC_ALL", "C.UTF-8");
    WriteNoisyFile(In(), 20);
    const std::string junk = Dir() + "/junk.qir", out = Dir() + "/out", err = Dir() + "/stderr.txt";
    std::ofstream(junk) << "no measurement file";
    std::ofstream(out) << "old";
    for (const char* exe : {QIR_CUTTER_EXE, QIR2MAT_EXE}) {
        SCOPED_TRACE(exe);
        EXPECT_EQ(RunToEnd({exe, junk, out, "0", "100"}, err), 1000 & 0xFF);
        EXPECT_EQ(ReadBytes(err), "ERROR: Input file [" + junk + "] is not a measurement file !\n");
        {
            auto writer = TDataFile::CreateSave(In());
            EXPECT_EQ(RunToEnd({exe, In(), out, "0", "100000"}, err), 1002 & 0xFF);
            EXPECT_EQ(ReadBytes(err),
                      "ERROR: Cannot open input file [" + In() + "] ! It is being written by another program.\n");
        }
        EXPECT_EQ(RunWithFileSizeLimit({exe, In(), out, "0", "100000", "3", "7"}, err, 64 * 1024), 1003 & 0xFF);
        const std::string text = ReadBytes(err);
        EXPECT_EQ(text.rfind("ERROR: Cannot write output file [" + out + "] ! ", 0), 0u) << text;
        EXPECT_TRUE(HasSystemReason(text, EFBIG)) << text;
        EXPECT_EQ(ReadBytes(out), "old");
        for (const char* side : {"/.out.tmp", "/.out.lock", "/.in.qir.lock"})
            EXPECT_FALSE(fs::exists(Dir() + side)) << side;
    }
}

// A full disk on the CSV route, in the cut or in the converter's part, is the
// output's failure alone: one message that names the output, the old CSV
// kept and nothing left beside it.
TEST_F(CutterProgram, OutputFailureOnTheCsvRouteIsOneMessage)
{
    Save("LC_ALL", "C.UTF-8");
    fs::create_directories(Dir() + "/data");
    WriteNoisyFile(In(), 20);
    const std::string out = Dir() + "/data/out.csv", err = Dir() + "/stderr.txt";
    std::ofstream(out) << "old";
    // The cut part is about as large as the input, its CSV text far larger.
    const rlim_t limits[] = {64 * 1024, static_cast<rlim_t>(fs::file_size(In()) * 3 / 2)};
    for (const rlim_t limit : limits) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(RunWithFileSizeLimit({QIR_CUTTER_EXE, In(), out, "0", "100000", "3", "7", "csv"}, err, limit),
                  1003 & 0xFF);
        const std::string text = ReadBytes(err);
        EXPECT_EQ(text.rfind("ERROR: Cannot write output file [" + out + "] ! ", 0), 0u) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_TRUE(HasSystemReason(text, EFBIG)) << text;
        EXPECT_EQ(ReadBytes(out), "old");
        EXPECT_EQ(Files(), std::vector<std::string>{"out.csv"});
    }
    // A folder that takes no file: one message as well, and no job.
    const std::string lost = Dir() + "/none/out.csv";
    EXPECT_EQ(RunToEnd({QIR_CUTTER_EXE, In(), lost, "0", "100000", "3", "7", "csv"}, err), 1003 & 0xFF);
    const std::string text = ReadBytes(err);
    EXPECT_EQ(text.rfind("ERROR: Cannot open output file [" + lost + "] ! ", 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

// The command line's edges are seconds: records at 11, 12 and 13 s, stored as
// days, all lie in the window from 11 to 13.
TEST_F(CutterProgram, CommandLineKeepsTheEdgeSeconds)
{
    {
        TQirFixture q(In());
        q.Start(ExampleStart()).Strings(btModule, {"M"}).Strings(btChannel, {"A"});
        q.Data({{11, {1}}, {12, {2}}, {13, {3}}});
    }
    fs::create_directories(Dir() + "/data");
    EXPECT_EQ(Run(QIR_CUTTER_EXE, {In(), Dir() + "/data/out.qir", "11", "13"}), 3);
    EXPECT_EQ(LookAt(Dir() + "/data/out.qir").Records.size(), 3u);
}

// "csv": the real converter gets the cut part and writes the output; the
// temporary file goes afterwards, a stale one of another run stays unread.
TEST_F(CutterProgram, CsvRouteRunsTheConverter)
{
    fs::create_directories(Dir() + "/data");
    WriteThreeChannels(In());
    std::ofstream(Dir() + "/data/_temp_.qir") << "stale";
    const std::string out = Dir() + "/data/out.csv";
    EXPECT_EQ(Run(QIR_CUTTER_EXE, {In(), out, "10", "20", "3", "5", "csv"}), 3);
    const std::string csv = ReadBytes(out);
    const std::size_t channel = csv.find("*CHANNEL\r\nTIME");
    ASSERT_NE(channel, std::string::npos) << csv;
    const char sep = csv[channel + 14]; // the stored column separator
    EXPECT_EQ(csv.substr(channel + 10, 10), std::string("TIME") + sep + "A" + sep + "C\r\n");
    const std::size_t data = csv.find("*DATA\r\n");
    ASSERT_NE(data, std::string::npos) << csv;
    EXPECT_EQ(std::count(csv.begin() + data, csv.end(), '\n'), 3) << csv.substr(data); // the tag and two records
    EXPECT_EQ(Files(), (std::vector<std::string>{"_temp_.qir", "out.csv"}));
    EXPECT_EQ(ReadBytes(Dir() + "/data/_temp_.qir"), "stale");

    // A converter that cannot be started (here: none beside the cutter) is
    // the output's failure, not a success.
    const std::string lone = Dir() + "/lone/qir_cutter";
    fs::create_directories(Dir() + "/lone");
    fs::copy_file(QIR_CUTTER_EXE, lone);
    fs::remove(out);
    const std::string err = Dir() + "/stderr.txt";
    Save("LC_ALL", "C.UTF-8"); // the language the settings leave to the environment: English
    EXPECT_EQ(RunToEnd({lone, In(), out, "10", "20", "3", "5", "csv"}, err), 1003 & 0xFF);
    EXPECT_EQ(ReadBytes(err).rfind("ERROR: Cannot write output file [" + out + "] !", 0), 0u) << ReadBytes(err);
    EXPECT_EQ(Files(), (std::vector<std::string>{"_temp_.qir"}));

    // A cut that fails leaves the converter nothing to convert.
    fs::remove(out);
    EXPECT_EQ(Run(QIR_CUTTER_EXE, {Dir() + "/none.qir", out, "0", "100", "3", "7", "csv"}), 1002 & 0xFF);
    EXPECT_EQ(Files(), (std::vector<std::string>{"_temp_.qir"}));
}

// The CSV route holds its output's name from the start, as every writer does:
// a conversion into the same name started meanwhile is refused (it would be
// replaced unseen at the end), and the cutter's text is what stands there.
TEST_F(CutterProgram, CsvRouteHoldsItsOutputFromTheStart)
{
    Save("LC_ALL", "C.UTF-8");
    fs::create_directories(Dir() + "/data");
    {
        TQirFixture q(In());
        q.Start(ExampleStart()).Strings(btModule, {"M1", "M2"}).Strings(btChannel, {"A", "B"});
        std::vector<TQirFixture::TRecord> block;
        for (int b = 0; b < 200; ++b) {
            block.clear();
            for (int i = 0; i < 1000; ++i) block.push_back({double(b * 1000 + i), {float(i), float(b)}});
            q.Data(block);
        }
    }
    const std::string other = Dir() + "/other.qir";
    WriteThreeChannels(other);
    const std::string out = Dir() + "/data/out.csv", err = Dir() + "/stderr.txt";
    const pid_t pid = SpawnQuiet({QIR_CUTTER_EXE, In(), out, "0", "1000000", "2", "3", "csv"}, {});
    ASSERT_GT(pid, 0);
    const std::string lock = Dir() + "/data/.out.csv.lock";
    for (int i = 0; i < 6000 && !fs::exists(lock); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Held still while the other conversion starts; a cutter that has
    // finished before (a very fast machine) leaves nothing to hold.
    ::kill(pid, SIGSTOP);
    for (int i = 0; i < 6000 && !Stopped(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool held = fs::exists(lock);
    if (held) {
        EXPECT_EQ(RunToEnd({QIR2CSV_EXE, "q:y", other, out}, err), 1003 & 0xFF);
        EXPECT_EQ(ReadBytes(err), "ERROR: Cannot open output file [" + out + "] ! It is being written by another program.\n");
    }
    ::kill(pid, SIGCONT);
    EXPECT_EQ(WaitExit(pid, 60000), 3);
    const std::string csv = ReadBytes(out);
    EXPECT_NE(csv.find("199999"), std::string::npos) << "the cutter's text";
    EXPECT_EQ(Files(), std::vector<std::string>{"out.csv"});
    if (!held) GTEST_SKIP() << "the cut was done before it could be held";
}

// However the cutter is stopped while the CSV route converts, its converter
// stops too (it runs in a session of its own): a stop request (SIGTERM,
// SIGINT) is passed on, and a cutter killed takes it along (it gets SIGTERM
// then). The old output stays; a stopped cutter leaves nothing, a killed one
// its hidden cut part, which the next writer in the folder removes. The
// converter is held stopped mid-write until it has the signal, so it cannot
// finish first.
TEST_F(CutterProgram, StopDuringTheCsvRouteStopsTheConverter)
{
    fs::create_directories(Dir() + "/data");
    {
        TQirFixture q(In());
        q.Creator("qirta_reader.exe", 2, 3).Start(ExampleStart());
        q.Strings(btModule, {"M1", "M2"}).Strings(btChannel, {"A", "B"}).Strings(btUnit, {"V", "A"});
        std::vector<TQirFixture::TRecord> block;
        for (int b = 0; b < 400; ++b) {
            block.clear();
            for (int i = 0; i < 1000; ++i) block.push_back({double(b * 1000 + i), {float(i), float(b)}});
            q.Data(block);
        }
    }
    auto waitFor = [](const std::function<bool()>& Done) {
        for (int i = 0; i < 6000 && !Done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Done();
    };
    // Ended, or a zombie that no one reaps (a container's first process may not).
    auto gone = [](pid_t Pid) {
        std::ifstream in("/proc/" + std::to_string(Pid) + "/stat");
        std::string stat;
        if (!std::getline(in, stat)) return true;
        const std::size_t close = stat.rfind(')');
        return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
    };
    const std::string out = Dir() + "/data/out.csv";
    // SIGHUP (a closed terminal) is a stop request as SIGTERM is.
    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(sig);
        std::ofstream(out, std::ios::binary) << "old";
        const pid_t pid = SpawnQuiet({QIR_CUTTER_EXE, In(), out, "0", "1000000", "2", "3", "csv"}, {});
        ASSERT_GT(pid, 0);
        // The converter's temporary file: it is at work. It writes a hidden
        // file beside the output (".out.csv~XXXXXX.tmp") through its own.
        auto converting = [&] {
            for (const auto& e : fs::directory_iterator(Dir() + "/data")) {
                const std::string n = e.path().filename().string();
                if (n.rfind("..out.csv~", 0) == 0 && n.size() > 8 && n.compare(n.size() - 8, 8, ".tmp.tmp") == 0)
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(waitFor(converting));
        const pid_t converter = ChildOf(pid);
        // Only once it has stopped does a SIGTERM wait for it: a process that has
        // not yet stopped takes the lower-numbered SIGTERM first.
        if (converter > 0 && ::kill(converter, SIGSTOP) == 0) waitFor([&] { return Stopped(converter); });
        // Stopped with its temporary file still there, it is held mid-write (on a
        // slow machine it may have finished before).
        const bool held = converter > 0 && Stopped(converter) && converting();
        ::kill(pid, sig);
        if (held) {
            EXPECT_TRUE(waitFor([&] { return TermPending(converter); })) << "passed on to the converter";
        }
        if (converter > 0) ::kill(converter, SIGCONT);
        const int code = WaitExit(pid, 60000);
        if (converter > 0) {
            EXPECT_TRUE(waitFor([&] { return gone(converter); })) << "the converter ended";
        }
        const bool killed = sig == SIGKILL;
        if (held || ReadBytes(out) == "old") {
            EXPECT_EQ(code, killed ? -2 : 2) << "cancelled";
            EXPECT_TRUE(ReadBytes(out) == "old") << "the old output stays";
        } else {
            EXPECT_EQ(code, 3);
            EXPECT_NE(ReadBytes(out).find("399999"), std::string::npos) << "a new output is whole";
        }
        if (!killed) {
            EXPECT_EQ(Files(), std::vector<std::string>{"out.csv"});
        }
        {
            TAtomicFile next(Dir() + "/data/next.txt");
            next.Commit();
        }
        EXPECT_EQ(Files(), (std::vector<std::string>{"next.txt", "out.csv"}));
        fs::remove(Dir() + "/data/next.txt");
    }
}

// A MAT file of qir2mat in scipy: the variables, their names, shapes and
// values, NaN for an empty value; a seventh parameter changes nothing.
TEST_F(CutterProgram, MatFileLoadsInScipy)
{
    if (!HaveScipy()) GTEST_SKIP() << "python3-scipy is not installed";
    fs::create_directories(Dir() + "/data");
    WriteThreeChannels(In());
    const std::string mat = Dir() + "/data/out.mat";
    ASSERT_EQ(Run(QIR2MAT_EXE, {In(), mat, "0", "1000", "3", "5", "csv"}), 3);
    EXPECT_EQ(Files(), std::vector<std::string>{"out.mat"});
    const char* script = R"(import sys, math
import scipy.io
# Characters are 16-bit code units, as MATLAB reads them; scipy's default
# would decode each unit with the system codec instead.
m = scipy.io.loadmat(sys.argv[1], uint16_codec='utf-16-le')
names = [n for n in m if not n.startswith('__')]
assert names == ['InfoCreator', 'InfoStartTime', 'InfoStartTime_2000_01_01', 'InfoModuls', 'InfoSN',
                 'InfoChannelNames', 'InfoChannelUnits', 'QIR'], names
assert m['InfoCreator'][0].startswith('qir2mat.exe V'), m['InfoCreator']
assert m['InfoStartTime'][0] == '2012-05-22 13:50:04', m['InfoStartTime']
assert m['InfoStartTime_2000_01_01'].shape == (1, 1)
assert abs(m['InfoStartTime_2000_01_01'][0, 0] - 4525.576435185185) < 1e-6
cell = lambda v: [str(c[0][0]) if c[0].size else '' for c in m[v]]
assert m['InfoModuls'].shape == (2, 1), m['InfoModuls'].shape
assert cell('InfoModuls') == ['M1', 'M3'], cell('InfoModuls')
assert cell('InfoSN') == ['', '101', '103'], cell('InfoSN')
assert cell('InfoChannelNames') == ['time', 'A', 'C']
assert cell('InfoChannelUnits') == ['s', '\u00b0C', 'V'], cell('InfoChannelUnits')
q = m['QIR']
assert q.shape == (3, 4), q.shape
assert [round(t, 6) for t in q[0]] == [0, 10, 20, 40], q[0]
assert q[1, 1] == 4 and q[2, 1] == 6
assert math.isnan(q[2, 2]) and q[1, 2] == 7, q[:, 2]
assert m['__header__'].startswith(b'MATLAB 5.0 MAT-file, Platform: PCWIN, Created on: ')
)";
    EXPECT_EQ(RunPython(script, {mat}), 0);
}
