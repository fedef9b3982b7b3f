// The log server against the suite's audit client and against raw peers: order,
// line cap, control characters, the rate cap, the folder and the peer check.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "foundation/tests/TempDir.h"
#include "foundation/uClock.h"
#include "foundation/uLogging.h"
#include "panel/uLogServer.h"

namespace {

// The fixture is one listening server in a private temporary folder plus a list that collects its
// lines. The server is driven from the test itself through Poll, so clients can connect and write
// first; their bytes wait in the socket until a poll takes them.
class LogServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Path() ends in a slash, since names are appended to it directly. The folder gets 0700
        // because Listen refuses one that is open to others.
        FRun = FDir.Path() + "run";
        ::mkdir(FRun.c_str(), 0700);
        FPath = FRun + "/qir.DdeLogTopic";
        std::string err;
        ASSERT_TRUE(FServer.Listen(FPath, err)) << err;
    }
    // The clock is set outside the fixture, so a fake one left in place would carry over into the
    // next test.
    void TearDown() override { SetClock(nullptr); }
    // Polls until Done() holds (failsafe deadline: ten seconds of real time).
    bool PollUntil(const std::function<bool()>& Done)
    {
        // 500 rounds of up to 20 ms make the ten seconds. Counting rounds instead of reading a
        // clock keeps the limit working while a fake clock stands still. Done() is asked again
        // after the loop so that the last poll counts too.
        for (int i = 0; i < 500 && !Done(); ++i) FServer.Poll(20);
        return Done();
    }
    // A peer that connects by hand and writes raw bytes.
    int RawClient()
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, FPath.c_str(), sizeof a.sun_path - 1);
        // The kernel completes the connection as soon as the listening socket queues it, so this
        // returns before the server has polled.
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        return fd;
    }
    TTempDir FDir;
    std::string FRun, FPath;
    std::vector<std::string> FLines;
    // Declared last and therefore destroyed first: the handler writes to FLines, which must
    // outlive the server, and the folder in FDir goes after both.
    TLogServer FServer{[this](const std::string& s) { FLines.push_back(s); }};
};

TEST_F(LogServer, LinesOfTheAuditClientArriveInOrder)
{
    struct stat st {};
    ASSERT_EQ(::stat(FPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    TAuditLink reader(FPath), setup(FPath);
    ASSERT_TRUE(reader.Open("Reader"));
    reader.SendSN(4711, "Read data");
    ASSERT_TRUE(setup.Open("Setup"));
    // Tab, CR and LF each turn into one blank, hence the two blanks before "Reader;;Close" in the
    // expected text. A line end inside a message must not start a second entry that looks genuine.
    reader.Send("Save file [a\tb.qir]\r\nReader;;Close");
    reader.Close();
    setup.Close();
    ASSERT_TRUE(PollUntil([&] { return FLines.size() == 6; }));
    std::vector<std::string> fromReader, fromSetup;
    // Only the order within one connection is checked, so the lines are split by sender before
    // comparing.
    for (const auto& l : FLines) (l.rfind("Reader", 0) == 0 ? fromReader : fromSetup).push_back(l);
    EXPECT_EQ(fromReader, (std::vector<std::string>{"Reader;;Open", "Reader;4711;Read data",
                                                    "Reader;;Save file [a b.qir]  Reader;;Close", "Reader;;Close"}));
    EXPECT_EQ(fromSetup, (std::vector<std::string>{"Setup;;Open", "Setup;;Close"}));
    EXPECT_TRUE(PollUntil([&] { return FServer.ClientCount() == 0; }));

    FServer.Close();
    EXPECT_FALSE(std::filesystem::exists(FPath));
}

TEST_F(LogServer, LongLinesAreCutAndControlCharactersBlanked)
{
    const int fd = RawClient();
    // Three entries: the 3000 characters are cut to cAuditLineMax and the surplus is dropped, not
    // carried into the next line; \x01 and \x7f become two blanks; the unfinished last line is
    // delivered because the peer hangs up.
    const std::string data = std::string(3000, 'x') + "\nnext\x01\x7f" + "x\n" + "last without line feed";
    ASSERT_EQ(::send(fd, data.data(), data.size(), 0), static_cast<ssize_t>(data.size()));
    ::close(fd);
    ASSERT_TRUE(PollUntil([&] { return FLines.size() == 3 && FServer.ClientCount() == 0; }));
    EXPECT_EQ(FLines[0], std::string(cAuditLineMax, 'x'));
    EXPECT_EQ(FLines[1], "next  x");
    EXPECT_EQ(FLines[2], "last without line feed");
}

TEST_F(LogServer, AFloodingClientIsSlowedDownNotDropped)
{
    auto clock = std::make_shared<TFakeClock>();
    SetClock(clock);
    const int fd = RawClient();
    std::string data;
    for (int i = 0; i < 300; ++i) data += "P;;" + std::to_string(i) + "\n";
    ASSERT_EQ(::send(fd, data.data(), data.size(), 0), static_cast<ssize_t>(data.size()));
    ::close(fd);
    ASSERT_TRUE(PollUntil([&] { return FLines.size() >= TLogServer::cLineBurst; }));
    // The burst is used up and the fake clock stands still, so further polls must leave the count
    // exactly at cLineBurst.
    for (int i = 0; i < 5; ++i) FServer.Poll(1); // no time passes on the clock: no more lines
    EXPECT_EQ(FLines.size(), static_cast<std::size_t>(TLogServer::cLineBurst));
    clock->Advance(1000);
    ASSERT_TRUE(PollUntil([&] { return FLines.size() >= 250; }));
    clock->Advance(1000);
    // The peer closed long ago, yet its connection has to last until the budget has let the
    // remaining lines through.
    ASSERT_TRUE(PollUntil([&] { return FLines.size() == 300 && FServer.ClientCount() == 0; }));
    for (int i = 0; i < 300; ++i) EXPECT_EQ(FLines[i], "P;;" + std::to_string(i));
}

TEST_F(LogServer, FolderOpenToOthersIsRefused)
{
    TLogServer other(nullptr);
    std::string err;
    ::mkdir((FDir.Path() + "open").c_str(), 0755);
    ::chmod((FDir.Path() + "open").c_str(), 0755);
    // The chmod after mkdir makes the mode exactly 0755 whatever the umask; the read and search
    // rights of others are what gets the folder refused.
    EXPECT_FALSE(other.Listen(FDir.Path() + "open/qir.DdeLogTopic", err));
    // Here the folder is acceptable but the name is taken by an ordinary file, which Listen must
    // neither replace nor delete.
    FDir.Touch("run/not-a-socket", "keep");
    EXPECT_FALSE(other.Listen(FRun + "/not-a-socket", err));
    EXPECT_TRUE(std::filesystem::exists(FRun + "/not-a-socket"));
}

TEST_F(LogServer, PeerOfAnotherUserIsRefusedAndNothingOfItTaken)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a client as another user";
    // Even with the folder and the socket opened up by mistake, the peer check holds.
    ::chmod(FDir.Path().c_str(), 0755);
    ::chmod(FRun.c_str(), 0755);
    ::chmod(FPath.c_str(), 0666);
    const pid_t pid = ::fork();
    // The child reports through its exit code only: 3 if it could not change user, 4 if it could
    // not connect. _exit skips the destructors, so its copy of the fixture cannot remove the
    // parent's folder.
    if (pid == 0) {
        // The group goes first, because after setuid the process no longer has the right to change
        // it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
        TAuditLink link(FPath);
        link.SetStarter(nullptr);
        const bool connected = link.Open("Forged", 0);
        link.Send("forged entry");
        link.Close();
        _exit(connected ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the other user's client could not connect";
    // The child could connect and finish while the parent sat in waitpid; the refusal is counted
    // once the server polls.
    ASSERT_TRUE(PollUntil([&] { return FServer.RefusedPeers() == 1; }));

    TAuditLink own(FPath);
    ASSERT_TRUE(own.Open("Reader"));
    own.Close();
    ASSERT_TRUE(PollUntil([&] { return FLines.size() == 2; }));
    EXPECT_EQ(FLines, (std::vector<std::string>{"Reader;;Open", "Reader;;Close"}));
}

// At the end nothing a client sent waits for its budget: TakeAll takes it
// while the server goes on, Drain takes it and then ends. A last line without
// a line feed counts from a client that hung up, not from one the end cut off,
// whose next line fails on its side.
TEST_F(LogServer, TheEndTakesEveryLineSentWhateverTheBudget)
{
    auto clock = std::make_shared<TFakeClock>();
    SetClock(clock);
    const auto lines = [](const char* who, int from, int to) {
        std::string d;
        for (int i = from; i < to; ++i) d += std::string(who) + ";;" + std::to_string(i) + "\n";
        return d;
    };
    // One peer stays connected with more lines than its burst, one hangs up after an unfinished
    // line, and one stays connected with an unfinished line.
    const int flood = RawClient(), gone = RawClient(), cut = RawClient();
    const std::string first = lines("A", 0, 300);
    ASSERT_EQ(::send(flood, first.data(), first.size(), 0), static_cast<ssize_t>(first.size()));
    ASSERT_EQ(::send(gone, "B;;bye", 6, 0), 6);
    ::close(gone);
    ASSERT_EQ(::send(cut, "C;;half", 7, 0), 7);
    // The extra line is B's: with the clock standing still it still gets through beside A's full
    // burst, so the budget belongs to the connection.
    ASSERT_TRUE(PollUntil([&] { return FLines.size() >= TLogServer::cLineBurst + 1 && FServer.ClientCount() == 2; }));

    FServer.TakeAll();
    // 300 lines of A plus one of B; "C;;half" is not among them because its peer is still
    // connected.
    EXPECT_EQ(FLines.size(), 301u) << "all of A and B";
    EXPECT_TRUE(FServer.Listening());
    const std::string more = lines("A", 300, 350);
    ASSERT_EQ(::send(flood, more.data(), more.size(), 0), static_cast<ssize_t>(more.size()));

    FServer.Drain(0);
    EXPECT_FALSE(FServer.Listening());
    EXPECT_FALSE(std::filesystem::exists(FPath));
    std::vector<std::string> fromA;
    for (const auto& l : FLines) {
        if (l[0] == 'A') fromA.push_back(l);
        else EXPECT_EQ(l, "B;;bye");
    }
    ASSERT_EQ(fromA.size(), 350u);
    for (int i = 0; i < 350; ++i) EXPECT_EQ(fromA[i], "A;;" + std::to_string(i));
    // MSG_NOSIGNAL makes the failed send return -1; otherwise SIGPIPE would end the test program.
    EXPECT_LT(::send(cut, "lf\n", 3, MSG_NOSIGNAL), 0) << "a line after the end is not taken for sent";
    ::close(flood);
    ::close(cut);
}

} // namespace
