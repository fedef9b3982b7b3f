#include "foundation/uLogging.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "foundation/tests/TempSettings.h"
#include "foundation/uClock.h"
#include "foundation/uUserDirs.h"
#include "foundation/uWinTools1V4.h"

namespace {

// A listening socket that collects what one client sends until it hangs up.
class TTestServer {
public:
    explicit TTestServer(const std::string& path)
    {
        FFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        EXPECT_EQ(::bind(FFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(FFd, 4), 0);
    }
    ~TTestServer() { ::close(FFd); }
    // Accepts one connection and reads it to its end.
    std::string ReadClient()
    {
        int c = ::accept(FFd, nullptr, nullptr);
        if (c < 0) return "<no client>";
        timeval tv{10, 0};
        setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::string all;
        char buf[256];
        ssize_t n;
        while ((n = ::recv(c, buf, sizeof buf, 0)) > 0) all.append(buf, static_cast<size_t>(n));
        ::close(c);
        return all;
    }
    // Whether a client is waiting, without blocking.
    bool HasClient()
    {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(FFd, &set);
        timeval tv{0, 0};
        return ::select(FFd + 1, &set, nullptr, nullptr, &tv) > 0;
    }

private:
    int FFd = -1;
};

class AuditLink : public TTempSettings {
protected:
    void SetUp() override
    {
        TTempSettings::SetUp();
        FClock = std::make_shared<TFakeClock>();
        SetClock(FClock);
    }
    void TearDown() override
    {
        StopAuditLog();
        SetClock(nullptr);
        TTempSettings::TearDown();
    }
    std::shared_ptr<TFakeClock> FClock;
};

TEST_F(AuditLink, SocketLivesInThePrivateRuntimeFolder)
{
    EXPECT_EQ(AuditSocketPath(), Dir() + "/run/qir.DdeLogTopic");
}

TEST_F(AuditLink, LinesOfAProgramRunArriveInOrder)
{
    TTestServer server(AuditSocketPath());
    StartAuditLog("Reader", true, AuditSocketPath());
    SendAuditLogSN(4711, "Auslesen");
    SendAuditLog("Datei gespeichert\r\nReader;;Close"); // a line break cannot forge a second entry
    StopAuditLog();
    SendAuditLog("after the end"); // lost, no crash
    EXPECT_EQ(server.ReadClient(), "Reader;;Open\n"
                                   "Reader;4711;Auslesen\n"
                                   "Reader;;Datei gespeichert  Reader;;Close\n"
                                   "Reader;;Close\n");
}

TEST(AuditLine, ControlCharactersAreBlanksAndLinesAreCapped)
{
    EXPECT_EQ(AuditLine("Reader", "7", "a\tb\x1b[31m\x7f"), "Reader;7;a b [31m ");
    const std::string cut = AuditLine("P", "", std::string(2044, 'a') + "\xc3\xa4\xc3\xa4");
    EXPECT_EQ(cut, "P;;" + std::string(2044, 'a')); // the first "ä" would pass the cap: not split
    EXPECT_EQ(AuditLineText(std::string(3000, 'x')).size(), cAuditLineMax);
}

TEST_F(AuditLink, NormalEditionSendsNothing)
{
    TTestServer server(AuditSocketPath());
    StartAuditLog("Setup", false, AuditSocketPath());
    SendAuditLog("Open");
    StopAuditLog();
    EXPECT_FALSE(server.HasClient());
}

TEST_F(AuditLink, WithoutServerThePanelIsStartedOnceAndLinesAreLost)
{
    int starts = 0;
    StartAuditLog("Reader", true, AuditSocketPath(), [&] {
        ++starts;
        return true;
    });
    EXPECT_EQ(starts, 1);
    EXPECT_GE(FClock->TotalSleptMs(), 5000); // waited for the panel, on the test clock
    SendAuditLogSN(1, "lost");
    StopAuditLog();

    // a server that comes up while the client waits is used
    std::unique_ptr<TTestServer> late;
    TAuditLink link(AuditSocketPath());
    link.SetStarter([&] {
        late = std::make_unique<TTestServer>(AuditSocketPath());
        return true;
    });
    EXPECT_TRUE(link.Open("Card Reader"));
    link.Close();
    EXPECT_EQ(late->ReadClient(), "Card Reader;;Open\nCard Reader;;Close\n");
}

TEST_F(AuditLink, ControlPanelIsNeverTakenFromPath)
{
    // A program named "qir" on PATH must not be started: only the one beside us.
    const std::string bin = Dir() + "/pathbin";
    std::filesystem::create_directories(bin);
    const std::string marker = Dir() + "/started";
    {
        std::ofstream f(bin + "/qir");
        f << "#!/bin/sh\ntouch " << marker << "\n";
    }
    chmod((bin + "/qir").c_str(), 0755);
    const char* oldPath = std::getenv("PATH");
    std::string saved = oldPath ? oldPath : "";
    setenv("PATH", (bin + ":" + saved).c_str(), 1);
    bool beside = std::filesystem::exists(FolderOf(ExeName()) + "/qir");
    EXPECT_EQ(StartControlPanel(), beside);
    setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

} // namespace
