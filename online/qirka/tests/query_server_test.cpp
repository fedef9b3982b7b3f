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
    // A newcomer that is in (counted) before the next one comes.
    std::unique_ptr<TPeer> Newcomer()
    {
        const int before = server->Connections();
        auto p = std::make_unique<TPeer>(Port());
        EXPECT_TRUE(WaitFor([&] { return server->Connections() != before; }, 30000));
        return p;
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

// A peer that asks and never reads is closed once its unsent answers pass the
// cap, instead of making the program grow with every request it sends.
TEST_F(QueryServer, AClientThatNeverReadsIsClosed)
{
    Start([this](const std::string&) {
        ++requests;
        return std::string(16 * 1024, 'v');
    });
    TPeer c(Port(), 4096);
    ASSERT_TRUE(ConnectionsReach(1));
    SetNonBlocking(c.Fd());
    bool closed = false;
    // Far more answers than the cap and the system's buffers hold; the server
    // closes the client long before. One request at a time: requests that
    // arrive together are no "QIR?".
    for (int asked = 0; asked < 100000 && !closed; ++asked) {
        const int before = requests;
        if (!c.Send("QIR?")) closed = true; // the server closed it
        WaitFor([&] { return requests > before || server->Connections() == 0; });
        if (server->Connections() == 0) closed = true;
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(server->Connections(), 0);
    // It took more than the cap to get there: the answers did queue up.
    EXPECT_GT(requests * 16 * 1024, online_qirka::cMaxQueuedBytes);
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

// A full server closes for a newcomer first the client that never asked and
// has been connected the longest, once its time to ask is over, then one in
// the middle of a request, then, when none is left that never asked, the one
// whose last request is the longest ago; never a newcomer in its time to
// ask, nor one that asked again within its time to ask again: a newcomer
// then waits, and is taken in once one leaves or the time of the first is
// over.
TEST_F(QueryServer, WhenFullWhatWantsNothingGoesFirst)
{
    constexpr int cLong = 10 * 60 * 1000;
    const struct {
        const char* name;
        int newcomerMs, askAgainMs;
        // The crowd in the order it connects; which client goes for each of
        // the newcomers that ask, in turn: its place among the crowd and the
        // newcomers before it (-1: the newcomer waits until the first of the
        // crowd leaves).
        std::vector<char> crowd;
        std::vector<int> closedInTurn;
        bool waitsForTime = false; // the first closed only after the newcomer waited
    } cases[] = {
        // a: asked once and read; r: asked twice; s: silent; t: asked, read,
        // and began another "QIR?".
        {"silent, then trickling, then what asked the longest ago", 0, cLong, {'a', 's', 't', 's', 'a'}, {1, 3, 2, 0, 4, 5}},
        {"one that asked waits for the time of one that never asked", 2000, cLong, {'a', 's'}, {1, 0}, true},
        {"a crowd that asked once goes before a peer that asks again", cLong, cLong, {'a', 'r', 'a'}, {0, 2, 3}},
        {"a peer that asked again goes once its time to ask again is over", cLong, 2000, {'r'}, {0}, true},
        {"one that never asked goes first, also before one past its time to ask again", 2000, 0, {'r', 's'}, {1, 0}, true},
        {"a newcomer waits for one to leave", cLong, cLong, {'r', 's'}, {-1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start([this](const std::string& r) { return Echo(r); });
        server->SetCapacity(int(c.crowd.size()));
        server->SetNewcomerTime(std::chrono::milliseconds(c.newcomerMs));
        server->SetAskAgainTime(std::chrono::milliseconds(c.askAgainMs));
        // The crowd, then the newcomers.
        std::vector<std::unique_ptr<TPeer>> peers;
        for (const char kind : c.crowd) {
            peers.push_back(Newcomer());
            for (int i = 0; i < (kind == 's' ? 0 : kind == 'r' ? 2 : 1); ++i) {
                ASSERT_EQ(peers.back()->Ask("QIR?", 6), "[QIR?]");
            }
            if (kind == 't') peers.back()->Send("QI");
        }
        std::vector<bool> gone(peers.size(), false);
        for (const int closed : c.closedInTurn) {
            peers.push_back(std::make_unique<TPeer>(Port()));
            gone.push_back(false);
            TPeer& n = *peers.back();
            ASSERT_TRUE(n.Send("QIR?"));
            if (closed < 0 || (c.waitsForTime && gone.size() == c.crowd.size() + 1)) {
                EXPECT_EQ(n.Read(6, 300), "") << "it waits";
                for (size_t i = 0; i < c.crowd.size(); ++i) EXPECT_EQ(peers[i]->Closed(), bool(gone[i])) << i;
            }
            if (closed < 0) {
                peers.front().reset();
                EXPECT_EQ(n.Read(6), "[QIR?]");
                break;
            }
            EXPECT_EQ(n.Read(6), "[QIR?]");
            ASSERT_TRUE(peers[size_t(closed)]->ClosedWithin(30000)) << closed;
            gone[size_t(closed)] = true;
            for (size_t i = 0; i < peers.size(); ++i) EXPECT_EQ(peers[i]->Closed(), bool(gone[i])) << i;
            EXPECT_EQ(server->Connections(), int(c.crowd.size()));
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
// answered at each try, and one that asked and reads keeps its connection.
// (A short time to ask lets the crowd through quickly.)
TEST_F(QueryServer, ReconnectingClientsDoNotKeepOutOneThatAsks)
{
    server->SetCapacity(16);
    server->SetNewcomerTime(std::chrono::milliseconds(100));
    TPeer kept(Port());
    ASSERT_EQ(kept.Ask("QIR?", 6), "[QIR?]");
    TSilentCrowd silent(Port(), 300);
    TReconnectingCrowd back(Port(), 40);
    ASSERT_TRUE(WaitFor([&] { return back.Reconnects() > 200 && silent.CountClosed() == 300; }))
        << back.Reconnects() << " " << silent.CountClosed() << " " << server->Connections();
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int before = back.Reconnects();
        EXPECT_EQ(TPeer(Port()).Ask("QIR?", 6), "[QIR?]") << "try " << attempt;
        // The others keep coming back in between.
        ASSERT_TRUE(WaitFor([&] { return back.Reconnects() > before + 20; }));
        EXPECT_LE(server->Connections(), 16);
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
    EXPECT_LE(server->Connections(), 16);
    // Asking again keeps the connection: a whole request is what counts.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(asking.Ask("QIR?", 6), "[QIR?]");
    EXPECT_FALSE(asking.Closed());
    stop = true;
    trickling.join();
}

} // namespace
