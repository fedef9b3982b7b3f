// The program qirpeb_set_up as the loader starts it ("r:s", "p:<port>"),
// against a simulated QirPe: it reads the logger at once and keeps running.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/tests/TempDir.h"
#include "sim/SimLogger.h"
#include "sim/SimQirPeModel.h"

// POSIX leaves this declaration to the program.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Only EXPECT is used once the child runs, so a failed check still reaches the kill and the wait
// at the end.
TEST(SetupProgram, StartedWithReadAtOnceReadsTheLoggerOnThePortGiven)
{
    TTempDir tmp;
    fs::create_directories(tmp.Path() + "run");
    fs::permissions(tmp.Path() + "run", fs::perms::owner_all);
    auto model = std::make_shared<sim::TSimQirPe>();
    model->IdVersion = model->IdVersionPc = 0x051A;
    model->SerialNumber = 200013;
    model->SnFlag = 1;
    sim::TSimLogger logger(sim::TFamily::Crc8, model);

    std::vector<std::string> env;
    // The three variables set below are left out of the copy, since a name given twice would leave
    // it open which value counts. rfind with position 0 matches at the start only.
    for (char** e = environ; *e; ++e) {
        const std::string s = *e;
        if (s.rfind("QIR_CONFIG_HOME=", 0) != 0 && s.rfind("XDG_RUNTIME_DIR=", 0) != 0 &&
            s.rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.push_back(s);
    }
    env.push_back("QIR_CONFIG_HOME=" + tmp.Path() + "config");
    env.push_back("XDG_RUNTIME_DIR=" + tmp.Path() + "run");
    env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<std::string> args{QIR_BIN_DIR "/qirpeb_set_up", "r:s", "p:" + logger.PortName()};
    // posix_spawn wants arrays of char pointers ended by null. They point into args and env, which
    // must not change from here on.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);

    // A read asks for the settings block by block (command 8, some thirty requests).
    const bool read = logger.WaitRequests(8, 25, 20000);
    // Requests per command, so that a failure shows how far the program got.
    std::string seen;
    for (int c = 0; c < 16; ++c) seen += std::to_string(c) + ":" + std::to_string(logger.CountRequests(c)) + " ";
    EXPECT_TRUE(read) << "the program did not read the logger: " << seen;
    EXPECT_GT(logger.CountRequests(1), 0);
    int status = 0;
    // With WNOHANG the result 0 means the child is still running; its pid would mean it has ended.
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended by itself";
    kill(pid, SIGTERM);
    // Waits for the real end, so the child is gone before the logger and the directory are
    // destroyed.
    waitpid(pid, &status, 0);
}

} // namespace
