// The program qirta_reader as the loader starts it ("r:r", "p:<port>"),
// against a simulated QirTa, from a folder that holds stand-ins for the CSV
// converter and the viewer which write down the arguments they got.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "foundation/tests/TempDir.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uDateTime.h"
#include "readers/tests/QirFileReader.h"
#include "readers/tests/ui/ReaderWindowSupport.h"
#include "sim/SimReaderLoggers.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& sFile)
{
    std::vector<std::string> lines;
    std::ifstream in(sFile);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Polls for a file another process writes; false after TimeoutMs.
bool WaitForFile(const std::string& sFile, int TimeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (!fs::exists(sFile)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The rows of the "*DATA" section of a CSV export once its last line is
// complete; -1 while there is no such section or the file ends inside a line.
int CsvDataRows(const std::string& sFile)
{
    std::ifstream in(sFile, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t data = text.find("\r\n*DATA\r\n");
    if (data == std::string::npos || text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) return -1;
    int rows = 0;
    for (std::size_t p = data + 9; p < text.size(); ++p) rows += text[p] == '\n';
    return rows;
}

// Polls until a CSV export another process writes holds Rows data rows.
void WaitCsvRows(const std::string& sFile, int Rows, int TimeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (CsvDataRows(sFile) < Rows && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Runs a program (no shell) and gives what it wrote to its output.
std::string RunAndRead(std::vector<std::string> Args)
{
    int fds[2];
    if (pipe(fds) != 0) return {};
    std::vector<char*> argv;
    for (auto& a : Args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; rc == 0 && (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    if (rc == 0) waitpid(pid, &status, 0);
    return out;
}

const std::vector<sim::TSimRecordingPlan> cTwoRecordings{{sim::SimDays(2024, 5, 14, 12, 0, 0), 60},
                                                         {sim::SimDays(2024, 5, 14, 13, 30, 15), 40}};

// A folder holding a copy of a reader (qirta_reader unless named; and what the
// test puts beside it), the reader's settings and a simulated logger (a QirTa
// with two recordings unless given); Start runs the reader as the loader does
// ("r:r", "p:<port>"), Stop ends it.
class TReaderRun {
public:
    explicit TReaderRun(int OutputMode, const std::string& Program = "qirta_reader",
                        std::shared_ptr<sim::TSimCrc8Model> Model = sim::MakeQirTaWithRecordings(4711, cTwoRecordings))
        : Bin(FTmp.Path() + "bin/"), Data(FTmp.Path() + "data/"), FConfig(FTmp.Path() + "config"),
          FProgram(Program), FLogger(sim::TFamily::Crc8, Model)
    {
        fs::create_directories(Bin);
        fs::create_directories(Data);
        fs::create_directories(FTmp.Path() + "run");
        fs::permissions(FTmp.Path() + "run", fs::perms::owner_all);
        fs::copy_file(QIR_BIN_DIR "/" + Program, Bin + Program);

        // The reader's settings: newest record at once, then the programs of OutputMode.
        const char* oldConfig = std::getenv("QIR_CONFIG_HOME");
        const std::string keepConfig = oldConfig ? oldConfig : "";
        setenv("QIR_CONFIG_HOME", FConfig.c_str(), 1);
        {
            TQirRegistry reg(cRegRootNormal);
            reg.OpenKeyWrite("");
            reg.WriteS("FileDir", Data);
            reg.CloseKey();
            reg.OpenKeyWrite("\\reader");
            reg.WriteI("FileMode", 0);
            reg.WriteI("OutputMode", OutputMode);
            reg.CloseKey();
        }
        if (oldConfig) setenv("QIR_CONFIG_HOME", keepConfig.c_str(), 1);
        else unsetenv("QIR_CONFIG_HOME");
    }
    ~TReaderRun() { Stop(); }

    void Start()
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string s = *e;
            if (s.rfind("QIR_CONFIG_HOME=", 0) != 0 && s.rfind("XDG_RUNTIME_DIR=", 0) != 0 &&
                s.rfind("QT_QPA_PLATFORM=", 0) != 0)
                env.push_back(s);
        }
        env.push_back("QIR_CONFIG_HOME=" + FConfig);
        env.push_back("XDG_RUNTIME_DIR=" + FTmp.Path() + "run");
        env.push_back("QT_QPA_PLATFORM=offscreen");
        std::vector<std::string> args{Bin + FProgram, "r:r", "p:" + FLogger.PortName()};
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        ASSERT_EQ(posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    void Stop()
    {
        if (FPid <= 0) return;
        kill(FPid, SIGTERM);
        int status = 0;
        waitpid(FPid, &status, 0);
        FPid = 0;
    }

private:
    TTempDir FTmp;

public:
    const std::string Bin, Data; // the program folder, the data folder

private:
    const std::string FConfig;
    const std::string FProgram;
    sim::TSimLogger FLogger;
    pid_t FPid = 0;
};

TEST(ReaderProgram, ReadAtOnceWritesTheFileAndStartsConverterAndViewerBesideIt)
{
    TReaderRun run(3);
    // Each stand-in keeps its arguments, one per line.
    for (const char* name : {"qir2csv", "qir_viewer"}) {
        std::ofstream(run.Bin + name) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n";
        fs::permissions(run.Bin + name, fs::perms::owner_all);
    }
    run.Start();
    const bool csv = WaitForFile(run.Bin + "qir2csv.args", 60000);
    const bool viewer = WaitForFile(run.Bin + "qir_viewer.args", 10000);
    run.Stop();
    ASSERT_TRUE(csv && viewer);

    const std::string file = run.Data + "QIR4711_240514_133015.qir";
    EXPECT_EQ(readerui::FilesIn(run.Data), std::vector<std::string>{"QIR4711_240514_133015.qir"});
    EXPECT_EQ(Lines(run.Bin + "qir2csv.args"),
              (std::vector<std::string>{file, run.Data + "QIR4711_240514_133015.csv"}));
    EXPECT_EQ(Lines(run.Bin + "qir_viewer.args"), std::vector<std::string>{file});
    EXPECT_EQ(readerui::LookAt(file).Rows, 40);
}

TEST(ReaderProgram, OutputModeCsvRunsTheConverterBesideTheReaderIntoACsvThatPythonReads)
{
    TReaderRun run(1);
    fs::copy_file(QIR_BIN_DIR "/qir2csv", run.Bin + "qir2csv");
    run.Start();
    const std::string csv = run.Data + "QIR4711_240514_133015.csv";
    WaitCsvRows(csv, 40, 60000);
    run.Stop();
    ASSERT_EQ(CsvDataRows(csv), 40);
    EXPECT_EQ(readerui::FilesIn(run.Data, ".csv"), std::vector<std::string>{"QIR4711_240514_133015.csv"});

    // Read as any CSV consumer reads it: Python's csv module in the locale's character set.
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3";
    const std::string script = R"(
import csv, sys
sys.stdout.reconfigure(encoding="utf-8")
rows = list(csv.reader(open(sys.argv[1], newline="")))
after = lambda name: rows[rows.index([name]) + 1]
data = [r for r in rows[rows.index(["*DATA"]) + 1:] if r]
values = [[float(x) for x in r] for r in data]
print(";".join(after("*MODUL")))
print(";".join(after("*CHANNEL")))
print(";".join(after("*UNIT")))
print(len(values), set(len(r) for r in values))
for r in (values[0], values[39]): print("%g %g %g" % tuple(r))
)";
    EXPECT_EQ(RunAndRead({"python3", "-c", script, csv}),
              "NAME;QIR4711;QIR4711\n"
              "TIME;T(p);RH\n"
              "s;°C;%\n"
              "40 {3}\n"
              "0 21.5 40\n"
              "39 25.4 42.73\n");
}

TEST(ReaderProgram, QirWeReaderWritesTheNewestRecordingAsServedAndTheConverterReadsIt)
{
    const std::vector<sim::TSimRecordingPlan> plans{{sim::SimDays(2024, 5, 13, 8, 0, 0), 25},
                                                    {sim::SimDays(2024, 5, 14, 12, 0, 0), 60, 2 * 1024000},
                                                    {sim::SimDays(2024, 5, 14, 13, 30, 15), 40, 4 * 1024000}};
    TReaderRun run(1, "qirwe_reader", sim::MakeQirWeWithRecordings(4711, plans));
    fs::copy_file(QIR_BIN_DIR "/qir2csv", run.Bin + "qir2csv");
    run.Start();
    const std::string csv = run.Data + "QIR4711_240514_133015.csv";
    WaitCsvRows(csv, 40, 60000);
    run.Stop();
    ASSERT_EQ(CsvDataRows(csv), 40);
    EXPECT_EQ(readerui::FilesIn(run.Data), std::vector<std::string>{"QIR4711_240514_133015.qir"});

    // The converter may still hold its input for a moment after the CSV is
    // complete; a measurement file is loaded only once nobody holds it.
    const std::string qir = run.Data + "QIR4711_240514_133015.qir";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    readertest::TQirFile f;
    for (;;) {
        try {
            f = readertest::ReadQirFile(qir);
            break;
        } catch (const std::exception&) {
            if (std::chrono::steady_clock::now() > end) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    EXPECT_EQ(f.types, (std::vector<Word>{btHeader, btCreator, btStart, btModule, btLoggerName, btClassVersion,
                                          btClockDiff, btChannel, btUnit, btLimits, btData}));
    EXPECT_EQ(f.creator, "qirwe_reader.exe");
    EXPECT_EQ(f.modules, (std::vector<std::string>{"QIR4711", "QIR4711"}));
    EXPECT_EQ(f.channels, (std::vector<std::string>{"T_p", "RH"}));
    EXPECT_EQ(f.units, (std::vector<std::string>{"°C", "%rH"}));
    EXPECT_EQ(f.classVersion.at(0), (std::pair<Word, Word>{0x6605, 0x0203}));
    EXPECT_NEAR(f.start, plans[2].StartDays, 1e-9);
    ASSERT_EQ(f.rows.size(), 40u);
    for (size_t i = 0; i < f.rows.size(); ++i) {
        EXPECT_NEAR(f.rows[i].t * 86400.0, 4.0 * double(i), 1e-6) << i;
        EXPECT_FLOAT_EQ(f.rows[i].Value(0), sim::SimTemperatureRaw(int(i)) * 0.1f) << i;
        EXPECT_FLOAT_EQ(f.rows[i].Value(1), sim::SimHumidityRaw(int(i)) * 0.01f) << i;
    }
}

} // namespace
