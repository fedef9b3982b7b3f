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
#include <string>
#include <thread>
#include <vector>

#include "foundation/tests/TempDir.h"
#include "foundation/uQirReg1V0.h"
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

TEST(ReaderProgram, ReadAtOnceWritesTheFileAndStartsConverterAndViewerBesideIt)
{
    TTempDir tmp;
    const std::string bin = tmp.Path() + "bin/", data = tmp.Path() + "data/", config = tmp.Path() + "config";
    fs::create_directories(bin);
    fs::create_directories(data);
    fs::create_directories(tmp.Path() + "run");
    fs::permissions(tmp.Path() + "run", fs::perms::owner_all);
    fs::copy_file(QIR_BIN_DIR "/qirta_reader", bin + "qirta_reader");
    // Each stand-in keeps its arguments, one per line.
    for (const char* name : {"qir2csv", "qir_viewer"}) {
        std::ofstream(bin + name) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n";
        fs::permissions(bin + name, fs::perms::owner_all);
    }

    // The reader's settings: newest record at once, then converter and viewer.
    const char* oldConfig = std::getenv("QIR_CONFIG_HOME");
    const std::string keepConfig = oldConfig ? oldConfig : "";
    setenv("QIR_CONFIG_HOME", config.c_str(), 1);
    {
        TQirRegistry reg(cRegRootNormal);
        reg.OpenKeyWrite("");
        reg.WriteS("FileDir", data);
        reg.CloseKey();
        reg.OpenKeyWrite("\\reader");
        reg.WriteI("FileMode", 0);
        reg.WriteI("OutputMode", 3);
        reg.CloseKey();
    }
    if (oldConfig) setenv("QIR_CONFIG_HOME", keepConfig.c_str(), 1);
    else unsetenv("QIR_CONFIG_HOME");

    auto model = sim::MakeQirTaWithRecordings(
        4711, {{sim::SimDays(2024, 5, 14, 12, 0, 0), 60}, {sim::SimDays(2024, 5, 14, 13, 30, 15), 40}});
    sim::TSimLogger logger(sim::TFamily::Crc8, model);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string s = *e;
        if (s.rfind("QIR_CONFIG_HOME=", 0) != 0 && s.rfind("XDG_RUNTIME_DIR=", 0) != 0 &&
            s.rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.push_back(s);
    }
    env.push_back("QIR_CONFIG_HOME=" + config);
    env.push_back("XDG_RUNTIME_DIR=" + tmp.Path() + "run");
    env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<std::string> args{bin + "qirta_reader", "r:r", "p:" + logger.PortName()};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    const bool csv = WaitForFile(bin + "qir2csv.args", 60000);
    const bool viewer = WaitForFile(bin + "qir_viewer.args", 10000);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(csv && viewer);

    const std::string file = data + "QIR4711_240514_133015.qir";
    EXPECT_EQ(readerui::FilesIn(data), std::vector<std::string>{"QIR4711_240514_133015.qir"});
    EXPECT_EQ(Lines(bin + "qir2csv.args"), (std::vector<std::string>{file, data + "QIR4711_240514_133015.csv"}));
    EXPECT_EQ(Lines(bin + "qir_viewer.args"), std::vector<std::string>{file});
    EXPECT_EQ(readerui::LookAt(file).Rows, 40);
}

} // namespace
