// qir_query_crowds: qirka_online, serving a simulated QirKa, against every
// crowd of other local clients its query server was changed for. In every
// crowd 20 fresh clients, one after another, each connect and ask (50 ms
// later, or as they connect where noted).
//
//   qir_query_crowds <qirka_online>
//
// The crowds of a server with room to spare, in one run: a kept peer asks
// once at the start and then only after 75 s of quiet, through every crowd:
// the last and largest (about 20,000 clients, as many as the hard limit of
// open files lets the program and this driver hold) comes for the last 20 s
// of its quiet and is still there when it asks. Under the largest crowd the
// program's memory is sampled against its idle figure. Meanwhile a second
// program, allowed 1,100 open files, is filled with 1,200 clients that each
// asked once and never read, beside a peer that asks every second.
//
//   qir_query_crowds --low-limit=N <qirka_online>
//
// The crowds larger than a program allowed N open files holds, each beside
// a peer that asks every second: clients that asked once plus a trickle of
// 5 silent ones a second; a storm of clients that each ask once, 0.4 s after
// connecting, and connect again at once when closed, during which a new peer
// starts; 400 and 3,000 silent clients that connect again at once when
// closed; 400 silent clients arriving at once; and clients that each ask
// every 2 s.
//
// Passes (exit code 0) when in every crowd at least 19 of the 20 fresh
// clients are answered within 1 s of connecting and none later than 2 s,
// every peer that asks every second keeps its connection (the new one with
// 6 of 6 answers), the kept peer is answered after its quiet, and the
// program's resident memory under the largest crowd stays within 64 MB of
// its idle figure. Crowds and limits are scaled down when the hard limit of
// open files would not let the program and this driver hold them (the
// figures are printed).
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "foundation/tests/ChildProcess.h"
#include "foundation/tests/TempDir.h"
#include "foundation/uQirReg1V0.h"
#include "online/qirka/tests/QueryClients.h"
#include "online/qirka/uQueryServer.h"
#include "online/qirka/uServerData.h"
#include "sim/SimLogger.h"
#include "sim/SimQirKa.h"

namespace {

using namespace querytest;

// Before any view the program answers "QIR?" with the request and a blank.
const std::string cAnswer = "QIR? ";
constexpr int cFreshClients = 20;
constexpr int cAskAfterMs = 50;
constexpr int cWithinMs = 1000;
constexpr int cLatestMs = 2000;
constexpr int cKeptQuietMs = 75 * 1000;
constexpr int cLargestHeldMs = 20 * 1000;
constexpr long cMemoryBoundKb = 64 * 1024;
constexpr int cLargestSilent = 20000;
constexpr long cAskedOnceOpenFiles = 1100;
constexpr int cAskedOnceOverfill = 100;
constexpr int cSteadyPeriodMs = 1000;
// A new peer that starts in a crowd has this many answers to get.
constexpr int cNewPeerAnswers = 6;
// How this driver starts a program with a lower limit of open files:
// qir_query_crowds --open-files=N <program> <arguments>.
const std::string cOpenFilesOption = "--open-files=";
const std::string cLowLimitOption = "--low-limit=";

struct TRow {
    std::string Name;
    int Silent = 0;      // connect and never send
    int Returning = 0;   // silent, connect again whenever closed
    int Asking = 0;      // ask without a pause, connect again whenever closed
    bool Largest = false; // memory sampled; the kept peer asks again in it
};

struct TFresh {
    int Answered = 0; // within cWithinMs
    int64_t Slowest = 0;
    bool AllAnswered = true;
    std::string Times;
};

// The resident memory of Pid in KiB (0 when it cannot be read).
long ResidentKb(pid_t Pid)
{
    std::ifstream f("/proc/" + std::to_string(Pid) + "/status");
    std::string key;
    long kb = 0;
    while (f >> key) {
        if (key == "VmRSS:") {
            f >> kb;
            return kb;
        }
        f.ignore(1 << 20, '\n');
    }
    return 0;
}

// The descriptors Pid has open.
int OpenFiles(pid_t Pid)
{
    std::error_code ec;
    int n = 0;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(Pid) + "/fd", ec), end; !ec && it != end;
         it.increment(ec))
        ++n;
    return n;
}

// A loopback port that was free a moment ago.
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

void SleepUntil(TSteady::time_point Start, int64_t Ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max<int64_t>(0, Ms - MsSince(Start))));
}

// The fresh clients of one crowd, on a thread that does nothing else: each
// connects, asks AskAfterMs later and waits for its answer; the time counts
// from the start of its connection.
TFresh TimeFreshClients(uint16_t Port, int AskAfterMs = cAskAfterMs)
{
    TFresh r;
    std::thread([&] {
        for (int i = 0; i < cFreshClients; ++i) {
            const auto start = TSteady::now();
            TPeer fresh(Port);
            if (AskAfterMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(AskAfterMs));
            const bool answered = fresh.Ask("QIR?", cAnswer.size(), cLatestMs + 2000) == cAnswer;
            const int64_t ms = MsSince(start);
            r.Answered += answered && ms <= cWithinMs;
            r.AllAnswered = r.AllAnswered && answered;
            r.Slowest = std::max(r.Slowest, ms);
            r.Times += " " + std::to_string(ms) + (answered ? "" : "!");
        }
    }).join();
    return r;
}

// At least all but one of the fresh clients within cWithinMs, none later than cLatestMs.
bool FreshOk(const TFresh& Fresh)
{
    return Fresh.Answered >= cFreshClients - 1 && Fresh.AllAnswered && Fresh.Slowest <= cLatestMs;
}

// A crowd's line: how its fresh clients fared, and whether it came up at all.
void PrintFresh(bool Ok, const std::string& Name, const TFresh& Fresh, bool Up = true)
{
    std::printf("%-4s %-62s %2d/%d within 1 s, slowest %5lld ms;%s%s\n", Ok ? "ok" : "FAIL", Name.c_str(),
                Fresh.Answered, cFreshClients, static_cast<long long>(Fresh.Slowest), Fresh.Times.c_str(),
                Up ? "" : " (the crowd did not come up)");
}

// Every one of Crowd is held by the program Pid or was closed for a later
// one; beside them the program holds one peer.
bool HeldOrClosed(const TSilentCrowd& Crowd, pid_t Pid, int IdleFiles)
{
    return Crowd.CountClosed() + OpenFiles(Pid) - IdleFiles - 1 >= Crowd.Size();
}

// A program of its own settings and runtime folder below Dir (so that two
// can run at once), with OpenFiles as its limit of open files when above 0.
class TProgram {
public:
    TProgram(const std::string& Exe, const std::string& Dir, const std::string& Pty, long OpenFiles = 0)
        : FExe(Exe), FDir(Dir), FPty(Pty), FOpenFiles(OpenFiles)
    {
        std::filesystem::create_directories(FDir + "run");
        ::chmod((FDir + "run").c_str(), 0700);
    }
    ~TProgram() { Stop(); }
    // Starts the program with its server on a free port and waits for its
    // first answer; tries another port when one was taken meanwhile.
    bool Start()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            FPort = uint16_t(FreePort());
            // The settings this program reads are the ones written here.
            setenv("QIR_CONFIG_HOME", (FDir + "config").c_str(), 1);
            TQirRegistry reg;
            reg.OpenKeyWrite("\\online");
            reg.WriteI("Port", FPort);
            reg.CloseKey();
            std::vector<std::string> args = {FExe, "r:y", "p:" + FPty};
            if (FOpenFiles > 0)
                args.insert(args.begin(), {"/proc/self/exe", cOpenFilesOption + std::to_string(FOpenFiles)});
            FPid = SpawnQuiet(args,
                              {"QT_QPA_PLATFORM=offscreen", "QIR_CONFIG_HOME=" + FDir + "config",
                               "XDG_RUNTIME_DIR=" + FDir + "run"},
                              FDir + "stdout.txt", FDir + "stderr.txt");
            if (FPid == 0) return false;
            const auto start = TSteady::now();
            while (MsSince(start) < 60000) {
                if (::waitpid(FPid, nullptr, WNOHANG) == FPid) {
                    FPid = 0;
                    return false;
                }
                if (TPeer(FPort).Ask("QIR?", cAnswer.size(), 2000) == cAnswer) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            Stop();
        }
        return false;
    }
    void Stop()
    {
        if (FPid == 0) return;
        ::kill(FPid, SIGTERM);
        WaitExit(FPid, 30000);
        FPid = 0;
    }
    pid_t Pid() const { return FPid; }
    uint16_t Port() const { return FPort; }
    std::string Errors() const
    {
        std::ifstream f(FDir + "stderr.txt");
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

private:
    std::string FExe, FDir, FPty;
    long FOpenFiles = 0;
    pid_t FPid = 0;
    uint16_t FPort = 0;
};

// A second program, allowed Limit open files, filled with more clients
// than it can hold that each asked once and never read, beside a peer that
// asks every second and reads: fresh clients are timed as in every crowd,
// and the peer must keep its connection throughout.
bool AskedOnceCrowd(const std::string& Exe, const std::string& Dir, long Limit)
{
    const int crowd = int(Limit) + cAskedOnceOverfill;
    sim::TSimLogger logger(sim::TFamily::Crc16, sim::MakeQirKa(), 115200);
    TProgram program(Exe, Dir, logger.PortName(), Limit);
    const std::string name =
        std::to_string(crowd) + " asked once, never read; " + std::to_string(Limit) + " open files";
    if (!program.Start()) {
        std::printf("FAIL %-62s qirka_online did not answer\n%s\n", name.c_str(), program.Errors().c_str());
        return false;
    }
    const uint16_t port = program.Port();
    const int idleFiles = OpenFiles(program.Pid());
    TSteadyAsker steady(port, "QIR?", cAnswer, cSteadyPeriodMs);
    WaitFor([&] { return steady.Answers() >= 2 || steady.Lost(); }, 10000);
    TSilentCrowd once(port, crowd, "QIR?");
    const bool full = WaitFor([&] { return HeldOrClosed(once, program.Pid(), idleFiles); }, 10000);
    const TFresh fresh = TimeFreshClients(port);
    // The peer asks twice more with the crowd still there.
    const int asked = steady.Answers();
    WaitFor([&] { return steady.Answers() >= asked + 2 || steady.Lost(); }, 10000);
    const int closed = once.CountClosed();
    const bool ok = full && closed > 0 && once.Connected() == crowd && FreshOk(fresh) && !steady.Lost();
    PrintFresh(ok, name, fresh);
    std::printf("%-4s   %d of the crowd closed; the peer asking every second %s after %d answers\n",
                ok ? "ok" : "FAIL", closed, steady.Lost() ? "LOST its connection" : "kept its connection",
                steady.Answers());
    std::fflush(stdout);
    program.Stop();
    if (!ok) std::printf("%s\n", program.Errors().c_str());
    return ok;
}


// A crowd of the low limit, its clients held while it runs.
struct TLowCrowd {
    std::shared_ptr<void> Clients;
    // The crowd is there: the program is as full as it gets.
    std::function<bool()> Ready;
};

struct TLowRow {
    std::string Name;
    int FreshAskAfterMs = cAskAfterMs;
    bool NewPeer = false; // the peer starts once the crowd is there
    std::function<TLowCrowd(uint16_t Port)> Start;
};

// A program allowed Limit open files against crowds larger than it holds.
bool LowLimitCrowds(const std::string& Exe, const std::string& Dir, long Limit)
{
    sim::TSimLogger logger(sim::TFamily::Crc16, sim::MakeQirKa(), 115200);
    TProgram program(Exe, Dir, logger.PortName(), Limit);
    if (!program.Start()) {
        std::printf("FAILED: qirka_online with %ld open files did not answer\n%s\n", Limit, program.Errors().c_str());
        return false;
    }
    const uint16_t port = program.Port();
    const pid_t pid = program.Pid();
    // The scan of "r:y" is over long before this.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int idleFiles = OpenFiles(pid);
    // Held: the program has taken in as many clients as it can (its cache
    // and its lobby), all it may open less what it keeps for its own files.
    const int fullFiles = int(Limit) - online_qirka::cReserveDescriptors - 8;
    auto full = [=] { return OpenFiles(pid) >= fullFiles; };
    std::printf("qirka_online allowed %ld open files: %d open when idle, full at %d\n", Limit, idleFiles, fullFiles);
    // Each place of the lobby lets at most one of them into the cache in
    // this time: in the new peer's second before it asks again, at most
    // cLobbyClients x (1 + 1 s / this) = 112 take a place, fewer than the
    // cache of a program allowed 300 files holds (about 120), however fast
    // or slow the machine turns them over. (A storm that asks faster closes
    // the new peer by the rule: more than the server holds asked meanwhile.)
    constexpr int cStormAskAfterMs = 400;
    const TCrowdBehaviour askOnceLater{"QIR?", cAnswer, cStormAskAfterMs, -1, true};
    // Each at its own time, as clients that came one by one would.
    const TCrowdBehaviour every2s{"QIR?", cAnswer, 0, 2000, false, 2000};
    // N clients that come back at once when closed: up once every one is
    // connected and the program is full.
    auto comingBack = [full](int N, const TCrowdBehaviour& How) {
        return [=](uint16_t Port) {
            auto back = std::make_shared<TReconnectingCrowd>(Port, N, How);
            return TLowCrowd{back, [back, full] { return back->Up() && full(); }};
        };
    };
    const std::vector<TLowRow> rows = {
        {"400 asked once + 5 silent a second", cAskAfterMs, false,
         [&](uint16_t Port) {
             auto once = std::make_shared<TSilentCrowd>(Port, 400, "QIR?");
             auto trickle = std::make_shared<TSilentTrickle>(Port, 5);
             auto ready = [once, pid, idleFiles] {
                 return once->CountClosed() > 0 && HeldOrClosed(*once, pid, idleFiles);
             };
             return TLowCrowd{std::make_shared<std::pair<decltype(once), decltype(trickle)>>(once, trickle), ready};
         }},
        {"a new peer in 400 asking once 0.4 s in, back when closed", 0, true, comingBack(400, askOnceLater)},
        {"400 silent, back when closed", 0, false, comingBack(400, {})},
        {"3000 silent, back when closed", 0, false, comingBack(3000, {})},
        {"400 silent arriving at once", cAskAfterMs, false,
         [&](uint16_t Port) {
             const auto start = TSteady::now();
             auto silent = std::make_shared<TSilentCrowd>(Port, 400);
             std::printf("       the 400 connected within %lld ms\n", static_cast<long long>(MsSince(start)));
             return TLowCrowd{silent, full};
         }},
        {"400 asking every 2 s", cAskAfterMs, false,
         [&](uint16_t Port) {
             auto paced = std::make_shared<TReconnectingCrowd>(Port, 400, every2s);
             // Full, and every one that is left asked twice (so protected).
             return TLowCrowd{paced, [paced] {
                                  return paced->Up() && paced->Reconnects() > 0 && paced->Connected() > 0 &&
                                         paced->AnsweredTwice() == paced->Connected();
                              }};
         }},
    };
    bool ok = true;
    for (const TLowRow& row : rows) {
        std::unique_ptr<TSteadyAsker> peer;
        if (!row.NewPeer) {
            peer = std::make_unique<TSteadyAsker>(port, "QIR?", cAnswer, cSteadyPeriodMs);
            WaitFor([&] { return peer->Answers() >= 2 || peer->Lost(); }, 10000);
        }
        TFresh fresh;
        bool up = false;
        int answers = 0;
        {
            const TLowCrowd crowd = row.Start(port);
            up = WaitFor(crowd.Ready, 20000);
            if (row.NewPeer) peer = std::make_unique<TSteadyAsker>(port, "QIR?", cAnswer, cSteadyPeriodMs);
            const int before = peer->Answers();
            fresh = TimeFreshClients(port, row.FreshAskAfterMs);
            // The peer asks twice more with the crowd still there (the new one
            // has all its answers).
            const int want = row.NewPeer ? cNewPeerAnswers : before + 2;
            WaitFor([&] { return peer->Answers() >= want || peer->Lost(); }, 15000);
            answers = peer->Answers();
        }
        const bool rowOk = up && FreshOk(fresh) && !peer->Lost() && (!row.NewPeer || answers >= cNewPeerAnswers);
        ok = ok && rowOk;
        PrintFresh(rowOk, row.Name, fresh, up);
        std::printf("%-4s   the %speer asking every second %s after %d answers\n", rowOk ? "ok" : "FAIL",
                    row.NewPeer ? "new " : "", peer->Lost() ? "LOST its connection" : "kept its connection", answers);
        std::fflush(stdout);
        peer.reset();
        // The next crowd comes once this one has gone.
        WaitFor([&] { return OpenFiles(pid) <= idleFiles; }, 10000);
    }
    program.Stop();
    if (!ok) std::printf("FAILED\n%s\n", program.Errors().c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]).rfind(cOpenFilesOption, 0) == 0) {
        const rlim_t n = std::strtoul(argv[1] + cOpenFilesOption.size(), nullptr, 10);
        const rlimit r{n, n};
        if (::setrlimit(RLIMIT_NOFILE, &r) != 0) {
            std::perror("setrlimit");
            return 2;
        }
        ::execv(argv[2], argv + 2);
        std::perror(argv[2]);
        return 2;
    }
    long lowLimit = 0;
    if (argc == 3 && std::string(argv[1]).rfind(cLowLimitOption, 0) == 0) {
        lowLimit = std::strtol(argv[1] + cLowLimitOption.size(), nullptr, 10);
        ++argv;
        --argc;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: qir_query_crowds [--low-limit=N] <qirka_online>\n");
        return 2;
    }
    // Settings and the single-instance socket of its own.
    TTempDir temp;
    // This driver holds each crowd as the program does, beside its own few.
    online_qirka::RaiseOpenFileLimit();
    if (lowLimit > 0) return LowLimitCrowds(argv[1], temp.Path(), lowLimit) ? 0 : 1;

    // The largest crowd is what both can open below the hard limit.
    rlimit lim{};
    ::getrlimit(RLIMIT_NOFILE, &lim);
    const long hard = lim.rlim_max == RLIM_INFINITY ? 1L << 20 : long(lim.rlim_max);
    const int margin = online_qirka::cReserveDescriptors + online_qirka::cLobbyClients + 60 + 200;
    const int largest = int(std::clamp<long>(hard - margin, 300, cLargestSilent));
    std::printf("hard limit of open files %ld: the largest crowd is %d silent + 60 asking\n", hard, largest);
    // This driver holds the whole crowd that asked once, beside its own.
    const long askedOnceFiles = std::clamp<long>(hard - 300 - cAskedOnceOverfill, 300, cAskedOnceOpenFiles);

    const std::vector<TRow> rows = {
        {"16 asking without a pause, back when closed", 0, 0, 16},
        {"33 silent", 33},
        {"100 silent", 100},
        {"300 silent", 300},
        {"300 silent + 40 silent, back when closed", 300, 40},
        {"24 silent, back when closed", 0, 24},
        {"32 silent, back when closed", 0, 32},
        {"64 silent, back when closed", 0, 64},
        {"128 silent, back when closed", 0, 128},
        {std::to_string(largest) + " silent + 60 asking without a pause, back when closed", largest, 0, 60, true},
    };

    sim::TSimLogger logger(sim::TFamily::Crc16, sim::MakeQirKa(), 115200);
    TProgram program(argv[1], temp.Path(), logger.PortName());
    if (!program.Start()) {
        std::printf("FAILED: qirka_online did not answer\n%s\n", program.Errors().c_str());
        return 1;
    }
    const uint16_t port = program.Port();
    // The scan of "r:y" is over long before this.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long idleKb = ResidentKb(program.Pid());

    bool ok = true;
    TPeer kept(port);
    const auto keptAsked = TSteady::now();
    if (kept.Ask("QIR?", cAnswer.size(), cLatestMs) != cAnswer) {
        std::printf("FAILED: the kept peer's first request was not answered\n");
        return 1;
    }

    long largestKb = 0;
    std::string keptResult;
    const int idleFiles = OpenFiles(program.Pid());
    // A crowd is in once the program holds it: when its connections are
    // still in the system's queue, a fresh client would be timed against
    // the queue.
    auto settle = [&](int Clients) {
        WaitFor([&] { return OpenFiles(program.Pid()) >= idleFiles + Clients; }, 10000);
    };
    for (const TRow& row : rows) {
        if (row.Largest) {
            // While the kept peer is quiet.
            std::filesystem::create_directories(temp.Path() + "asked-once");
            ok = AskedOnceCrowd(argv[1], temp.Path() + "asked-once/", askedOnceFiles) && ok;
            SleepUntil(keptAsked, cKeptQuietMs - cLargestHeldMs);
        }
        bool rowOk = false, up = false;
        TFresh fresh;
        {
            TSilentCrowd silent(port, row.Silent);
            TReconnectingCrowd returning(port, row.Returning);
            TReconnectingCrowd asking(port, row.Asking, "QIR?", cAnswer);
            // The crowd is there, and the askers are being answered.
            up = WaitFor([&] { return returning.Up() && asking.Answers() >= 10 * row.Asking; }, 60000);
            settle(row.Silent + row.Returning + row.Asking);
            std::atomic<bool> sampling{row.Largest};
            std::atomic<long> peakKb{0};
            std::thread sampler([&] {
                while (sampling) {
                    peakKb = std::max(peakKb.load(), ResidentKb(program.Pid()));
                    std::this_thread::sleep_for(std::chrono::milliseconds(250));
                }
            });
            fresh = TimeFreshClients(port);
            if (row.Largest) {
                // The kept peer asks again after its quiet, with the crowd still there.
                SleepUntil(keptAsked, cKeptQuietMs);
                const auto asked = TSteady::now();
                const bool answered = kept.Ask("QIR?", cAnswer.size(), cLatestMs) == cAnswer;
                keptResult = answered ? "answered in " + std::to_string(MsSince(asked)) + " ms after " +
                                            std::to_string(MsSince(keptAsked) / 1000) + " s"
                                      : "NOT answered";
                ok = ok && answered;
                sampling = false;
            }
            sampler.join();
            largestKb = std::max(largestKb, peakKb.load());
            rowOk = up && silent.Connected() == row.Silent && FreshOk(fresh) && asking.Wrong() == 0;
        }
        ok = ok && rowOk;
        PrintFresh(rowOk, row.Name, fresh, up);
        std::fflush(stdout);
        // The next crowd comes once this one has gone.
        WaitFor([&] { return OpenFiles(program.Pid()) <= idleFiles; }, 10000);
    }
    const bool memoryOk = idleKb > 0 && largestKb - idleKb <= cMemoryBoundKb;
    ok = ok && memoryOk;
    std::printf("%-4s kept peer: %s\n", keptResult.rfind("answered", 0) == 0 ? "ok" : "FAIL", keptResult.c_str());
    std::printf("%-4s resident memory: idle %ld KiB, under the largest crowd %ld KiB (+%ld KiB)\n",
                memoryOk ? "ok" : "FAIL", idleKb, largestKb, largestKb - idleKb);
    program.Stop();
    if (!ok) std::printf("FAILED\n%s\n", program.Errors().c_str());
    return ok ? 0 : 1;
}
