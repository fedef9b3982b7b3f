// The QirKa query server alone on loopback, with an answer that shows what it
// was asked, against single peers and crowds of local clients.
#include "online/qirka/uQueryServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "online/qirka/tests/QueryClients.h"
#include "online/qirka/uServerData.h"

namespace {

using namespace querytest;
using online_qirka::TQueryServer;

class QueryServer : public ::testing::Test {
protected:
    void SetUp() override { Start([this](const std::string& r) { return Echo(r); }); }
    void Start(TQueryServer::TAnswer Answer)
    {
        server = std::make_unique<TQueryServer>(std::move(Answer));
        ASSERT_TRUE(server->Open("127.0.0.1", 0, "")) << server->ErrorText();
    }
    std::string Echo(const std::string& r)
    {
        ++requests;
        return "[" + r + "]";
    }
    uint16_t Port() const { return uint16_t(server->Port()); }
    bool ConnectionsReach(int n) const
    {
        return WaitFor([&] { return server->Connections() == n; });
    }
    std::unique_ptr<TQueryServer> server;
    std::atomic<int> requests{0};
};

// A peer keeps one connection for as long as it likes, whatever it asked.
TEST_F(QueryServer, OneConnectionStaysOpenAfterEveryAnswer)
{
    const online_qirka::TServerDataList none;
    Start([&none](const std::string& r) { return online_qirka::AnswerRequest(r, none, 0, TFormatSettings()); });
    TPeer c(Port());
    for (const auto& [request, answer] : std::initializer_list<std::pair<const char*, const char*>>{
             {"QIR?", "QIR? "}, {"QIR?\r\n", "QIR?\r\n not supported"}, {"qir?", "qir? not supported"},
             {"QIR?", "QIR? "}}) {
        EXPECT_EQ(c.Ask(request, std::strlen(answer)), answer) << request;
        EXPECT_FALSE(c.Closed()) << request;
        EXPECT_EQ(server->Connections(), 1) << request;
    }
}

// A server that runs out of descriptors once (the system then refuses it the
// connections it takes) serves again when there are descriptors again,
// instead of staying deaf for good.
TEST_F(QueryServer, ServesAgainAfterRunningOutOfDescriptors)
{
    // The callbacks are read by the server's thread: set before it runs.
    std::atomic<bool> failed{false};
    server = std::make_unique<TQueryServer>([this](const std::string& r) { return Echo(r); });
    server->OnError = [&failed](int, const std::string&) { failed = true; };
    ASSERT_TRUE(server->Open("127.0.0.1", 0, ""));
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    const int lowest = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    // The peer's socket takes the last descriptor allowed; the server's
    // accept finds none.
    rlimit tight = old;
    tight.rlim_cur = rlim_t(lowest) + 1;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    TPeer peer(Port());
    WaitFor([&] { return failed.load(); });
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
    ASSERT_TRUE(failed);
    EXPECT_EQ(peer.Ask("QIR?", 6), "[QIR?]");
}

// A request in two TCP packets is answered once, whole; a beginning that turns
// out not to be the request is answered as it came.
TEST_F(QueryServer, ARequestInPiecesIsGatheredUntilWhole)
{
    TPeer c(Port());
    ASSERT_TRUE(ConnectionsReach(1));
    auto piece = [&](const char* s) {
        c.Send(s);
        // Time for the piece to reach the server on its own.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    };
    piece("QI");
    piece("R");
    EXPECT_EQ(c.Ask("?", 6), "[QIR?]");
    EXPECT_EQ(requests, 1);
    piece("QI");
    EXPECT_EQ(c.Ask("X", 5), "[QIX]");
    // A long request is taken as at most 4 KiB at a time, each answered as it came.
    const std::string big(10000, 'x');
    const std::string got = c.Ask(big, 3 * 2 + big.size());
    EXPECT_EQ(got, "[" + std::string(4096, 'x') + "][" + std::string(4096, 'x') + "][" + std::string(1808, 'x') + "]");
    EXPECT_FALSE(c.Closed());
}

// A peer that asks and never reads is closed once its unread answers pass the
// cap, counting what the system holds for it as well as the server's own
// buffer, instead of making the program or the system hold megabytes: with
// a small receive buffer and with the system's default one.
TEST_F(QueryServer, AClientThatNeverReadsIsClosed)
{
    constexpr int cAnswer = 16 * 1024;
    Start([this](const std::string&) {
        ++requests;
        return std::string(cAnswer, 'v');
    });
    for (const int receiveBuffer : {4096, 0}) {
        SCOPED_TRACE(receiveBuffer);
        requests = 0;
        TPeer c(Port(), receiveBuffer);
        ASSERT_TRUE(ConnectionsReach(1));
        SetNonBlocking(c.Fd());
        bool closed = false;
        // One request at a time: requests that arrive together are no "QIR?".
        for (int asked = 0; asked < 100000 && !closed; ++asked) {
            const int before = requests;
            if (!c.Send("QIR?")) closed = true; // the server closed it
            WaitFor([&] { return requests > before || server->Connections() == 0; });
            if (server->Connections() == 0) closed = true;
        }
        EXPECT_TRUE(closed);
        EXPECT_EQ(server->Connections(), 0);
        // More than the cap was asked for (the client's own buffer took some),
        // and far less than the system would have queued.
        EXPECT_GT(requests * cAnswer, online_qirka::cMaxQueuedBytes);
        EXPECT_LT(requests * cAnswer, 300 * 1000) << requests << " answers";
    }
}

// Silent crowds are all held, and a peer that asks is answered at once beside
// them: the server holds as many clients as the process may open files (its
// limit raised to the hard one), less what it leaves to the program.
TEST_F(QueryServer, HoldsEverySilentCrowdAndAnswersAFreshPeer)
{
    rlimit r{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &r), 0);
    EXPECT_EQ(r.rlim_cur, r.rlim_max);
    EXPECT_LE(server->Capacity(), long(r.rlim_cur) - online_qirka::cReserveDescriptors);
    for (const int n : {33, 100, 300}) {
        SCOPED_TRACE(n);
        if (server->Capacity() < n + 3) {
            GTEST_SKIP() << "the open-file limit holds " << server->Capacity();
        }
        TSilentCrowd silent(Port(), n);
        ASSERT_EQ(silent.Connected(), n);
        ASSERT_TRUE(ConnectionsReach(n));
        std::vector<std::unique_ptr<TPeer>> fresh;
        for (int i = 0; i < 3; ++i) {
            fresh.push_back(std::make_unique<TPeer>(Port()));
            EXPECT_EQ(fresh.back()->Ask("QIR?", 6), "[QIR?]") << "fresh client " << i;
        }
        EXPECT_EQ(silent.CountClosed(), 0);
        EXPECT_EQ(server->Connections(), n + 3);
    }
    ASSERT_TRUE(ConnectionsReach(0));
}

// Which client a full server closes, by one rule: on probation (asked at
// most once) the longest quiet, by its last "QIR?" or, never having asked,
// its connection; the protected (asked again) only when probation is empty.
// A newcomer of a full cache waits in the lobby without closing anyone of the
// cache until it asks; a full lobby closes its own longest-quiet newcomer,
// and room in the cache goes to the lobby's longest-quiet one. Nobody waits:
// every newcomer that asks has its answer at once.
TEST_F(QueryServer, AFullServerClosesTheLongestQuietOnProbationFirst)
{
    // Steps: a new client that asks once ("a"), asks twice ("r"), asks and
    // begins another "QIR?" ("t") or stays silent ("s"); client i asks again
    // ("Ai") or leaves ("Xi"). Each with the clients the server closes for it.
    const struct {
        const char* name;
        int capacity, lobby;
        std::vector<std::pair<std::string, std::vector<int>>> steps;
    } cases[] = {
        {"probation by the last request, or the connection of one that never asked",
         4,
         4,
         {{"a", {}}, {"s", {}}, {"t", {}}, {"a", {}}, {"a", {0}}, {"a", {1}}, {"a", {2}}, {"a", {3}}, {"a", {4}}}},
        {"a client that asked again is protected while anyone is on probation",
         3,
         4,
         {{"r", {}}, {"a", {}}, {"a", {}}, {"a", {1}}, {"a", {2}}, {"A3", {}}, {"a", {4}}, {"a", {5}}}},
        {"with probation empty the longest-quiet protected one goes, never the newcomer",
         2,
         4,
         {{"r", {}}, {"r", {}}, {"A0", {}}, {"a", {1}}, {"a", {2}}, {"A3", {}}, {"a", {0}}}},
        {"silent newcomers close only each other; room goes to the lobby's longest quiet",
         2,
         2,
         {{"a", {}}, {"a", {}}, {"s", {}}, {"s", {}}, {"s", {2}}, {"a", {3, 0}}, {"X1", {}}, {"a", {4}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start([this](const std::string& r) { return Echo(r); });
        server->SetCapacity(c.capacity);
        server->SetLobby(c.lobby);
        std::vector<std::unique_ptr<TPeer>> peers;
        std::vector<bool> gone;
        int open = 0;
        for (const auto& [step, closed] : c.steps) {
            SCOPED_TRACE(step);
            const char kind = step[0];
            if (kind == 'A') {
                ASSERT_EQ(peers[size_t(std::stoi(step.substr(1)))]->Ask("QIR?", 6), "[QIR?]");
            } else if (kind == 'X') {
                peers[size_t(std::stoi(step.substr(1)))].reset();
                gone[size_t(std::stoi(step.substr(1)))] = true;
                --open;
            } else {
                peers.push_back(std::make_unique<TPeer>(Port()));
                gone.push_back(false);
                ++open;
                for (int i = 0; i < (kind == 's' ? 0 : kind == 'r' ? 2 : 1); ++i)
                    ASSERT_EQ(peers.back()->Ask("QIR?", 6), "[QIR?]");
                if (kind == 't') peers.back()->Send("QI");
            }
            for (const int i : closed) {
                ASSERT_TRUE(peers[size_t(i)]->ClosedWithin(30000)) << i;
                gone[size_t(i)] = true;
                --open;
            }
            // The server is done with the step once it counts what is left.
            ASSERT_TRUE(ConnectionsReach(open));
            for (size_t i = 0; i < peers.size(); ++i) {
                if (peers[i]) {
                    EXPECT_EQ(peers[i]->Closed(), bool(gone[i])) << i;
                }
            }
        }
    }
}

// A full server crowded by clients that each asked once and never read (what
// a peer that asks and reads looks like at first) still lets every newcomer
// in, closing the one that asked the longest ago, and a peer that keeps
// asking keeps its connection however fast the crowd comes.
TEST_F(QueryServer, ACrowdThatAskedOnceKeepsOutNoNewcomerAndPushesOutNoPeerThatKeepsAsking)
{
    server->SetCapacity(16);
    TSteadyAsker steady(Port(), "QIR?", "[QIR?]", 200);
    ASSERT_TRUE(WaitFor([&] { return steady.Answers() >= 2; }));
    TSilentCrowd once(Port(), 300, "QIR?");
    ASSERT_EQ(once.Connected(), 300);
    ASSERT_TRUE(WaitFor([&] { return once.CountClosed() >= 300 - 15; })) << once.CountClosed();
    for (int i = 0; i < 20; ++i) {
        TPeer fresh(Port());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(fresh.Ask("QIR?", 6, 10000), "[QIR?]") << "fresh client " << i;
        EXPECT_LE(server->Connections(), 16);
    }
    const int before = steady.Answers();
    EXPECT_TRUE(WaitFor([&] { return steady.Answers() >= before + 2 || steady.Lost(); }));
    EXPECT_FALSE(steady.Lost());
}

// Sixteen clients that ask without a pause and come back at once when closed
// do not keep a newcomer from its answer: it asks 50 ms after it connected,
// while a crowd that always asked more recently than it surrounds it.
TEST_F(QueryServer, ClientsThatAskWithoutAPauseDoNotKeepOutANewcomer)
{
    TReconnectingCrowd hammering(Port(), 16, "QIR?", "[QIR?]");
    ASSERT_TRUE(WaitFor([&] { return hammering.Answers() > 1000; })) << hammering.Answers();
    int answered = 0;
    std::string times;
    for (int i = 0; i < 20; ++i) {
        TPeer fresh(Port());
        ASSERT_GE(fresh.Fd(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto asked = TSteady::now();
        // A generous bound: the point is whether it is answered at all or
        // closed before it could ask.
        if (fresh.Ask("QIR?", 6, 10000) == "[QIR?]") ++answered;
        times += " " + std::to_string(MsSince(asked));
    }
    EXPECT_GE(answered, 19) << "waited (ms):" << times;
    // The crowd keeps being served, each answer whole and as asked.
    const int before = hammering.Answers();
    EXPECT_TRUE(WaitFor([&] { return hammering.Answers() > before + 100; }));
    EXPECT_EQ(hammering.Wrong(), 0);
    EXPECT_EQ(hammering.Reconnects(), 0);
}

// In a server kept full by silent clients that connect again each time they
// are closed (and a crowd of silent ones that do not), a peer that asks is
// answered at each try, and one that asked again and reads keeps its
// connection.
TEST_F(QueryServer, ReconnectingClientsDoNotKeepOutOneThatAsks)
{
    server->SetCapacity(16);
    TPeer kept(Port());
    ASSERT_EQ(kept.Ask("QIR?", 6), "[QIR?]");
    ASSERT_EQ(kept.Ask("QIR?", 6), "[QIR?]");
    TSilentCrowd silent(Port(), 300);
    // More than the cache and the lobby hold, so that they keep coming back.
    TReconnectingCrowd back(Port(), 16 + online_qirka::cLobbyClients + 24);
    // The cache keeps the first of the silent ones beside the peer; the rest
    // went through the lobby.
    ASSERT_TRUE(WaitFor([&] { return back.Reconnects() > 200 && silent.CountClosed() >= 300 - 15; }))
        << back.Reconnects() << " " << silent.CountClosed() << " " << server->Connections();
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int before = back.Reconnects();
        EXPECT_EQ(TPeer(Port()).Ask("QIR?", 6), "[QIR?]") << "try " << attempt;
        // The others keep coming back in between.
        ASSERT_TRUE(WaitFor([&] { return back.Reconnects() > before + 20; }));
        EXPECT_LE(server->Connections(), 16 + online_qirka::cLobbyClients);
    }
    EXPECT_EQ(kept.Ask("QIR?", 6), "[QIR?]");
}

// Clients that trickle a byte now and then (the beginning of "QIR?", or
// anything) and connect again when closed hold neither the full server nor
// the queue: a client that asks gets its answer and keeps its connection.
TEST_F(QueryServer, TricklingClientsDoNotKeepOutOneThatAsks)
{
    server->SetCapacity(16);
    server->SetIncompleteTime(std::chrono::milliseconds(150));
    // Half of them send "QIR?" a byte every 100 ms, the others junk; each comes
    // back at once when it is closed.
    std::atomic<bool> stop{false};
    std::atomic<int> ticks{0};
    std::thread trickling([&] {
        struct TOne {
            int fd = -1;
            int sent = 0;
        };
        std::vector<TOne> all(40);
        while (!stop) {
            for (size_t i = 0; i < all.size(); ++i) {
                TOne& t = all[i];
                if (t.fd >= 0 && IsClosed(t.fd)) {
                    ::close(t.fd);
                    t.fd = -1;
                }
                if (t.fd < 0) {
                    t.fd = ConnectedSocket(Port());
                    t.sent = 0;
                } else {
                    SendAll(t.fd, std::string(1, i % 2 ? "QIR?"[t.sent++ % 4] : 'x'));
                }
            }
            ++ticks;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        for (const TOne& t : all)
            if (t.fd >= 0) ::close(t.fd);
    });
    EXPECT_TRUE(WaitFor([&] { return ticks > 10; }));
    TPeer asking(Port());
    EXPECT_EQ(asking.Ask("QIR?", 6), "[QIR?]");
    EXPECT_LE(server->Connections(), 16 + online_qirka::cLobbyClients);
    // Asking again keeps the connection: a whole request is what counts.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(asking.Ask("QIR?", 6), "[QIR?]");
    EXPECT_FALSE(asking.Closed());
    stop = true;
    trickling.join();
}

} // namespace
