// qir_simlogger as a program: it prints its terminal and serves a QirXa base
// station (--qirxa), a QirKa (--qirka) or a QirWe that records (--qirwe)
// there, which their job threads read.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "device/tests/CommTestSupport.h"
#include "device/uSetupCommThreadQirWe.h"
#include "device/uSetupCommThreadQirXa.h"
#include "modular_setup/uSetupCommThread.h"

// Runs the simulator as a real child process and talks to it over the terminal path it prints. A
// test starts the process, takes the path with FirstLine and hands it to a job thread, whose end
// WaitJobEnd awaits before the results are compared with the simulator's set-up. Stop then ends
// the child and yields its exit code. Reading the path first matters: the simulator prints it only
// after blocking its signals and creating the logger, so the port exists and SIGTERM ends it
// normally.
extern char** environ;

namespace {

using namespace commtest;

// Owns the child process, the read end of its output pipe and a temporary directory. If the start
// fails, FPid stays -1 or FOut null, and the methods answer with an empty string or -1.
class TSimLoggerProcess {
public:
    explicit TSimLoggerProcess(std::vector<std::string> Args)
    {
        char dir[] = "/tmp/qir_simlogger_testXXXXXX";
        FDir = mkdtemp(dir) ? dir : "";
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        // The child gets only these variables, so its settings and runtime paths point into the
        // temporary directory, not at the user's.
        std::vector<std::string> env{"XDG_RUNTIME_DIR=" + FDir, "QIR_CONFIG_HOME=" + FDir, "PATH=/usr/bin:/bin"};
        Args.insert(Args.begin(), std::string(QIR_BIN_DIR) + "/qir_simlogger");
        std::vector<char*> argv, envp;
        // The pointers refer into Args and env, so neither vector may change after this until the
        // spawn is done.
        for (auto& a : Args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&FPid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) FPid = -1;
        posix_spawn_file_actions_destroy(&fa);
        // The parent must drop its write end, or fgets would never see the end of the output when
        // the child exits without printing.
        close(out[1]);
        FOut = fdopen(out[0], "r");
    }
    // Also covers a test that leaves early on a failed ASSERT: the child is killed and reaped.
    // After Stop or Wait FPid is -1, so no reused process number is signalled.
    ~TSimLoggerProcess()
    {
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
        if (FOut) fclose(FOut);
        if (!FDir.empty()) rmdir(FDir.c_str());
    }
    std::string FirstLine()
    {
        char line[512] = {};
        if (!FOut || !fgets(line, sizeof line, FOut)) return {};
        std::string s(line);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
    // SIGTERM, then the exit code (-1 for no normal exit).
    int Stop()
    {
        if (FPid <= 0) return -1;
        kill(FPid, SIGTERM);
        int status = 0;
        waitpid(FPid, &status, 0);
        FPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Waits for the end; the exit code.
    int Wait()
    {
        int status = 0;
        if (FPid <= 0 || waitpid(FPid, &status, 0) != FPid) return -1;
        FPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t FPid = -1;
    FILE* FOut = nullptr;
    std::string FDir;
};

TEST(SimLoggerProgram, QirXaServesABaseStationWithItsSensors)
{
    TSimLoggerProcess p({"--qirxa", "--sn", "123456"});
    const std::string port = p.FirstLine();
    ASSERT_FALSE(port.empty());

    TFakeClockScope clock;
    TQueueWindow win;
    // The current QirXa is shared state, cleared before the job so that the values checked come
    // from this read, and again afterwards for later tests.
    qirxa::CurrentQirXa().Clear();
    auto* t = new qirxa::TSetupCommThread_QirXa(win.Handle(), nullptr, port);
    t->Start(qirxa::cJobReadSensors, 0);
    TMessage end = WaitJobEnd(win);
    EXPECT_EQ(end.wParam, tmDONE) << end.lParam;
    EXPECT_EQ(qirxa::CurrentQirXa().SN, 123456u);
    EXPECT_EQ(qirxa::CurrentQirXa().ID_CLASS, qirxa::cQirXaClass);
    EXPECT_EQ(qirxa::CurrentQirXa().Count(), 3);
    qirxa::CurrentQirXa().Clear();
    EXPECT_EQ(p.Stop(), 0);
}

TEST(SimLoggerProgram, QirKaServesItsModules)
{
    TSimLoggerProcess p({"--qirka", "--sn", "654321"});
    const std::string port = p.FirstLine();
    ASSERT_FALSE(port.empty());

    TFakeClockScope clock;
    TQueueWindow win;
    modsetup::TModuleVersionList detected;
    auto* t = new modsetup::TSetupCommThread(win.Handle(), nullptr, port);
    t->Parameters(&detected);
    t->Start(modsetup::cJobDetect);
    EXPECT_EQ(WaitJobEnd(win).wParam, tmDONE);
    ASSERT_EQ(detected.Count(), 4);
    EXPECT_EQ(detected.GetItem(1)->FModuleClass, 1);

    modsetup::TDataList base, iface;
    for (int16_t a : {5, 6, 7}) base.Add(a);
    for (int16_t a : {128, 129, 130, 131, 172, 173, 174, 175}) iface.Add(a);
    auto* r = new modsetup::TSetupCommThread(win.Handle(), nullptr, port);
    r->Parameters(std::vector<modsetup::TDataList*>{&base, &iface});
    r->Start(modsetup::cJobRead);
    EXPECT_EQ(WaitJobEnd(win).wParam, tmDONE);
    // The simulator stores two digits per byte from the end: 654321 puts 21 into address 7, 43
    // into 6 and 65 into 5.
    EXPECT_EQ(base.GetValue(5), 0x65); // the serial number in BCD
    EXPECT_EQ(base.GetValue(6), 0x43);
    EXPECT_EQ(base.GetValue(7), 0x21);
    // The interface's battery management as it leaves the factory: full
    // charge from 770 mAh (x 225000), recharge at 3800 mV, off at 3200 mV.
    EXPECT_EQ(uint32_t(iface.GetValue(128)) << 24 | uint32_t(iface.GetValue(129)) << 16 |
                  uint32_t(iface.GetValue(130)) << 8 | uint32_t(iface.GetValue(131)),
              770u * 225000u);
    // High byte first: 647 is 2 * 256 + 135.
    EXPECT_EQ(iface.GetValue(172) << 8 | iface.GetValue(173), 647);
    EXPECT_EQ(iface.GetValue(174) << 8 | iface.GetValue(175), 546);
    EXPECT_EQ(p.Stop(), 0);
}

// The QirWe's time runs at the speed asked for: what its set-up started fills
// pages within the few moments of two jobs.
TEST(SimLoggerProgram, QirWeRecordsWhatItsSetUpStartsAtTheSpeedAsked)
{
    TSimLoggerProcess p({"--qirwe", "--speed", "100000"});
    const std::string port = p.FirstLine();
    ASSERT_FALSE(port.empty());

    TFakeClockScope clock;
    TQueueWindow win;
    qirwe::TQir q;
    // The jobs share q by reference, so the write job sends the set-up just read with the changes
    // made in between.
    auto job = [&](int Job) {
        auto* t = new qirwe::TSetupCommThread_QirWe(win.Handle(), nullptr, port, q);
        t->Start(Job);
        const TMessage end = WaitJobEnd(win);
        EXPECT_EQ(end.wParam, tmDONE) << "job " << Job << " error " << end.lParam;
        q.bNEW = false;
    };
    job(qirwe::cJobRead);
    EXPECT_EQ(q.REC_CTRL & 3, 0);
    const int before = q.REC_PAGE;
    q.TMR[0] = 512; // the factory set-up's sensors every second, at once
    q.REC_STARTMODE = 1;
    job(qirwe::cJobWriteRecordSetup);
    EXPECT_EQ(q.REC_CTRL & 2, 2);
    job(qirwe::cJobStopAndRead);
    EXPECT_EQ(q.REC_CTRL & 3, 0);
    // Page numbers wrap at 8192: from 8190 to 3 gives (3 - 8190 + 8192) % 8192 = 5 pages.
    EXPECT_GT((q.REC_PAGE - before + 8192) % 8192, 0);
    EXPECT_EQ(p.Stop(), 0);
}

TEST(SimLoggerProgram, AnUnknownSwitchGivesTheUsage)
{
    TSimLoggerProcess p({"--qirxb"});
    // The usage goes to stderr, which is not piped, so this line is empty; the exit code 2 tells a
    // refused switch from a failed start.
    EXPECT_EQ(p.FirstLine(), "");
    EXPECT_EQ(p.Wait(), 2);
}

} // namespace
