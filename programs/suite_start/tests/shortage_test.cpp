// The window programs where the machine runs short, as an unlucky user meets
// them: too few open files, too few processes for an ordinary account, too
// little address space; and a program that no longer answers its stop. Each
// ends by itself with a line that names the shortage, or within its stop's
// grace after SIGTERM, never by a crash, and leaves nothing of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/tests/ChildProcess.h"
#include "foundation/tests/TempDir.h"
#include "foundation/uAtomicFile.h"
#include "foundation/uStopSignal.h"
#include "sim/SimDemo.h"
#include "sim/SimReaderLoggers.h"

namespace {

namespace fs = std::filesystem;
using V = std::vector<std::string>;

std::string ReadText(const std::string& sFile)
{
    std::ifstream in(sFile, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every file below Folder whose name is hidden (".<name>.tmp", ".lock",
// ".reserved"): what a program of the suite keeps only while it runs.
V HiddenLeftovers(const std::string& Folder)
{
    V found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(Folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string n = it->path().filename().string();
        for (const char* suffix : {".tmp", ".lock", ".reserved"})
            if (n.size() > 1 && n[0] == '.' && n.size() >= std::strlen(suffix) &&
                n.compare(n.size() - std::strlen(suffix), std::string::npos, suffix) == 0)
                found.push_back(it->path().string());
    }
    return found;
}

bool WaitForFile(const std::string& Path, pid_t Pid)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::access(Path.c_str(), F_OK) != 0) {
        int status = 0;
        if (::waitpid(Pid, &status, WNOHANG) == Pid || std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace

// A program stuck in its message loop while it writes and holds a name: the
// stop cannot close its windows, so 2 s after the signal the watchdog removes
// its hidden files and ends it with the shell's code of that signal.
TEST(ProgramStop, AProgramStuckInItsLoopIsEndedByTheWatchdogAndLeavesNothing)
{
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE("signal " + std::to_string(sig));
        TTempDir tmp;
        const std::string data = tmp.Path() + "data/", run = tmp.Path() + "run";
        fs::create_directories(data);
        fs::create_directories(run);
        ::chmod(run.c_str(), 0700);
        const std::string out = data + "o.qir", ready = tmp.Path() + "ready";
        const pid_t pid =
            SpawnQuiet({std::string(QIR_BIN_DIR) + "/qir_stop_probe", out, ready},
                       {"QIR_CONFIG_HOME=" + tmp.Path() + "config", "XDG_RUNTIME_DIR=" + run, "QT_QPA_PLATFORM=offscreen"});
        ASSERT_NE(pid, 0);
        ASSERT_TRUE(WaitForFile(ready, pid)) << "the probe did not get stuck";
        // What it holds while stuck: its writer's pair and its reservation.
        EXPECT_EQ(HiddenLeftovers(data).size(), 3u);
        ::kill(pid, sig);
        EXPECT_EQ(WaitExit(pid, 60000), StopWatchdogExitCode(sig));
        EXPECT_EQ(HiddenLeftovers(data), V{});
        EXPECT_FALSE(fs::exists(out));
    }
}

// Too few open files for the toolkit: every window program says so in one
// line before the toolkit could abort or trap, and ends.
TEST(ProgramShortage, TooFewOpenFilesAreNamedBeforeTheToolkitStarts)
{
    const char* programs[] = {"Loader",       "qir",         "qir_viewer",    "qir_concat",    "qir2csv",
                              "qir2mat",      "qir_cutter",  "qir_resample",  "qir_calc",      "qir_dtime",
                              "qirta_reader", "qirka_reader", "QirZeb_set_up", "qirpeb_set_up", "qirxa_online"};
    TTempDir tmp;
    for (const char* p : programs) {
        SCOPED_TRACE(p);
        const std::string err = tmp.Path() + "err.txt";
        const pid_t pid = SpawnQuiet({"/bin/sh", "-c", "ulimit -n 8 && exec \"$0\"", std::string(QIR_BIN_DIR) + "/" + p},
                                     {"QIR_CONFIG_HOME=" + tmp.Path() + "config", "XDG_RUNTIME_DIR=" + tmp.Path(),
                                      "QT_QPA_PLATFORM=offscreen"},
                                     "/dev/null", err);
        ASSERT_NE(pid, 0);
        const int code = WaitExit(pid, 60000);
        EXPECT_GE(code, 0) << "still running or ended by a signal";
        EXPECT_EQ(ReadText(err), std::string(p) + ": the limit of open files (ulimit -n) is 8; it needs at least 64 to run\n");
    }
}

// As an ordinary account with a process limit of 3, and with 100 and 140 MB
// of address space: the window programs the issue names, and a reader that
// downloads from a logger, each end by themselves with a reason, or end
// within their grace once stopped; none by a crash, none leaving a hidden
// file or a reservation.
TEST(ProgramShortage, ShortOfProcessesOrAddressSpaceWindowProgramsEndWithTheReason)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit does not fit the sanitizer's shadow memory";
#endif
    if (::geteuid() != 0) GTEST_SKIP() << "a process limit binds only another account: needs root";
    constexpr uid_t cOther = 65534;
    TTempDir tmp;
    ::chmod(tmp.Path().c_str(), 0755);
    const std::string home = tmp.Path() + "home/", run = tmp.Path() + "run", data = home + "data/";
    for (const std::string& d : {home, run, data, home + "config/Software/Tavorindo/"}) fs::create_directories(d);
    std::ofstream(home + "config/Software/Tavorindo/QIR.ini")
        << "[]\nFileDir=sz:" << data << "\nLanguage=dword:00000001\n[reader]\nFileMode=dword:00000000\n"
        << "OutputMode=dword:00000000\n";
    const std::string sample = tmp.Path() + "s.qir";
    ASSERT_EQ(WaitExit(SpawnQuiet({std::string(QIR_BIN_DIR) + "/qir_tooljob", "sample", sample}, {}), 60000), 0);
    ::chmod(sample.c_str(), 0644);
    for (const auto& e : fs::recursive_directory_iterator(home)) ::chown(e.path().c_str(), cOther, cOther);
    ::chown(home.c_str(), cOther, cOther);
    ::chown(run.c_str(), cOther, cOther);
    ::chmod(run.c_str(), 0700);

    const std::vector<sim::TSimRecordingPlan> plans{{sim::SimDays(2024, 5, 14, 12, 0, 0), 60, 1024000}};
    sim::TSimLogger logger(sim::TFamily::Crc8, sim::MakeLive(sim::MakeQirTaWithRecordings(4711, plans)));
    ::chmod(logger.PortName().c_str(), 0666);

    const V programs[] = {{"Loader", "r:l"},
                          {"qir"},
                          {"qir_viewer", sample},
                          {"qir_concat"},
                          {"qirta_reader", "r:r", "p:" + logger.PortName()}};
    struct TLimit {
        int Resource;
        rlim_t Value;
        const char* Name;
    };
    const TLimit limits[] = {{RLIMIT_NPROC, 3, "ulimit -u 3"},
                             {RLIMIT_AS, rlim_t(100) << 20, "ulimit -v 100 MB"},
                             {RLIMIT_AS, rlim_t(140) << 20, "ulimit -v 140 MB"}};
    const std::string env[] = {"HOME=" + home, "QIR_CONFIG_HOME=" + home + "config", "XDG_RUNTIME_DIR=" + run,
                               "QT_QPA_PLATFORM=offscreen", "PATH=/usr/bin:/bin"};
    for (const TLimit& l : limits)
        for (const V& p : programs) {
            SCOPED_TRACE(p[0] + ", " + l.Name);
            const std::string err = tmp.Path() + "err.txt";
            const pid_t pid = ::fork();
            if (pid == 0) {
                const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                const int null = ::open("/dev/null", O_WRONLY);
                if (fd < 0 || null < 0) ::_exit(125);
                ::dup2(fd, 2);
                ::dup2(null, 1);
                if (::setgid(cOther) != 0 || ::setuid(cOther) != 0) ::_exit(126);
                const rlimit lim{l.Value, l.Value};
                ::setrlimit(l.Resource, &lim);
                std::vector<std::string> args{std::string(QIR_BIN_DIR) + "/" + p[0]};
                args.insert(args.end(), p.begin() + 1, p.end());
                std::vector<char*> argv, envp;
                for (auto& a : args) argv.push_back(a.data());
                argv.push_back(nullptr);
                std::vector<std::string> e(std::begin(env), std::end(env));
                for (auto& s : e) envp.push_back(s.data());
                envp.push_back(nullptr);
                ::execve(argv[0], argv.data(), envp.data());
                ::_exit(127);
            }
            ASSERT_GT(pid, 0);
            // It ends by itself, or works until a user stops it.
            int code = EndedWithin(pid, 3000);
            const bool stopped = code == -1;
            if (stopped) {
                ::kill(pid, SIGTERM);
                code = WaitExit(pid, 30000);
            }
            const std::string text = ReadText(err);
            if (code == 127) continue; // the account's other processes left it none to start with
            EXPECT_GE(code, 0) << (code == -1 ? "still running after its stop" : "ended by a signal") << ": " << text;
            // A failure says why (the loader's list ends with 0 when it could be made).
            if (!stopped && code != 0) EXPECT_FALSE(text.empty()) << "ended with " << code << " and no reason";
            EXPECT_EQ(HiddenLeftovers(home), V{}) << text;
            EXPECT_EQ(HiddenLeftovers(tmp.Path() + "run"), V{}) << text;
            for (const auto& e : fs::directory_iterator(data)) fs::remove(e.path());
        }
}
