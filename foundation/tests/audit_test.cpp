#include "foundation/uLogging.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "foundation/tests/AsUser.h"
#include "foundation/tests/TempSettings.h"
#include "foundation/uClock.h"
#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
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
    // Accepts one connection and hangs up on it at once.
    void HangUpOnClient()
    {
        const int c = ::accept(FFd, nullptr, nullptr);
        if (c >= 0) ::close(c);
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
        ApplyFoundationLanguage(0);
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

// The runtime folder is XDG_RUNTIME_DIR when it is the user's own and closed
// to others, else /tmp/qir-<uid> when that is; when neither is, no folder,
// and the reason names both and what to do.
TEST_F(AuditLink, ThePrivateRuntimeFolderIsTakenOnlyWhenItIsOurs)
{
    ApplyFoundationLanguage(1);
    const bool asRoot = ::geteuid() == 0;
    const std::string xdg = Dir() + "/xdg", fallback = Dir() + "/qir-fallback", elsewhere = Dir() + "/elsewhere";
    struct TCase {
        const char* Name;
        bool RootOnly;
        std::function<std::string()> Prepare; // the value of XDG_RUNTIME_DIR
        std::string Found;                    // the folder taken, empty: none
        std::vector<std::string> Says;
    };
    const auto folder = [](const std::string& d, mode_t m) {
        std::filesystem::create_directories(d);
        ::chmod(d.c_str(), m);
    };
    const std::string whatToDo = "(not after su or from cron), or have [" + fallback + "] removed.";
    const TCase Cases[] = {
        {"XDG_RUNTIME_DIR private", false, [&] { folder(xdg, 0700); return xdg; }, xdg, {}},
        {"XDG_RUNTIME_DIR open: the fallback is made", false, [&] { folder(xdg, 0755); return xdg; }, fallback, {}},
        {"no XDG_RUNTIME_DIR, the fallback open to all", false,
         [&] {
             folder(fallback, 0755);
             return std::string();
         },
         "",
         {"There is no folder that only you can enter for the link to the control panel. XDG_RUNTIME_DIR is not set. [" +
              fallback + "] is not a folder that only you can enter.",
          whatToDo}},
        {"the fallback a link to a private folder", false,
         [&] {
             folder(xdg, 0755);
             folder(elsewhere, 0700);
             std::filesystem::create_directory_symlink(elsewhere, fallback);
             return xdg;
         },
         "",
         {"XDG_RUNTIME_DIR [" + xdg + "] is not a folder of yours that only you can enter.",
          "[" + fallback + "] is not a folder that only you can enter.", whatToDo}},
        {"both another account's", true,
         [&] {
             folder(xdg, 0700);
             folder(fallback, 0700);
             EXPECT_EQ(::chown(xdg.c_str(), 65534, 65534), 0);
             EXPECT_EQ(::chown(fallback.c_str(), 65534, 65534), 0);
             return xdg;
         },
         "",
         {"XDG_RUNTIME_DIR [" + xdg + "] is not a folder of yours",
          "[" + fallback + "] belongs to the account " + AccountOf(65534) + ".", whatToDo}},
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        if (c.RootOnly && !asRoot) continue;
        for (const std::string& d : {xdg, fallback, elsewhere}) std::filesystem::remove_all(d);
        const std::string sXdg = c.Prepare();
        std::string why = "?";
        EXPECT_EQ(PrivateRuntimeDirOf(sXdg, fallback, why), c.Found);
        if (c.Says.empty()) {
            EXPECT_EQ(why, "");
        }
        for (const std::string& part : c.Says) EXPECT_NE(why.find(part), std::string::npos) << why;
    }
    if (!asRoot) std::cout << "[ INFO ] not root: folders of another account were not tried\n";
}

// Another account made /tmp/qir-<uid> first, and XDG_RUNTIME_DIR is not the
// user's (as after su): a validated program finds no link and says why,
// naming the folder and its owner. Run as a user of its own, since /tmp/qir-0
// is the folder of every root process on the machine.
TEST_F(AuditLink, AFolderAnotherAccountMadeFirstLeavesNoLinkAndSaysWhose)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as a user whose /tmp folder it can take";
    uid_t uid = 0;
    std::string squatted;
    for (uid_t u = 45000; u < 46000 && uid == 0; ++u) {
        squatted = "/tmp/qir-" + std::to_string(u);
        if (!::getpwuid(u) && ::mkdir(squatted.c_str(), 0700) == 0) uid = u;
    }
    ASSERT_NE(uid, 0u) << "no free user number";
    ASSERT_EQ(::chown(squatted.c_str(), 65534, 65534), 0);
    ::chmod((Dir() + "/run").c_str(), 0700); // root's: not the user's own
    // The child's answer: "linked", or why there is no link.
    const std::string why = AsUser(uid, 65534, [] {
        ApplyFoundationLanguage(1);
        std::string sWhy;
        return LinkAuditLog("Reader", true, AuditSocketPath(), sWhy, [] { return false; }) ? std::string("linked")
                                                                                             : sWhy;
    });
    ::rmdir(squatted.c_str());
    ASSERT_FALSE(why.empty()) << "the child could not become that user";
    EXPECT_NE(why.find("XDG_RUNTIME_DIR [" + Dir() + "/run] is not a folder of yours"), std::string::npos) << why;
    EXPECT_NE(why.find("[" + squatted + "] belongs to the account " + AccountOf(65534) + "."), std::string::npos)
        << why;
}

// A link that cannot be made says why; one that breaks is told once, when
// a line is lost, and not for the last line.
TEST_F(AuditLink, ALinkThatCannotBeMadeOrBreaksIsTold)
{
    ApplyFoundationLanguage(1);
    std::string why;
    EXPECT_FALSE(LinkAuditLog("Reader", true, AuditSocketPath(), why, [] { return false; }));
    EXPECT_EQ(why, Format("The control panel does not answer at [%s]. Start the programs from the control panel.",
                          {AuditSocketPath()}));
    EXPECT_TRUE(LinkAuditLog("Reader", false, "", why)) << "the normal edition needs no link";

    TTestServer server(AuditSocketPath());
    int lost = 0;
    ASSERT_TRUE(LinkAuditLog("Reader", true, AuditSocketPath(), why, nullptr, [&] { ++lost; }));
    AnnounceAuditLog();
    server.HangUpOnClient();
    SendAuditLog("one");
    SendAuditLogSN(5, "two");
    StopAuditLog();
    EXPECT_EQ(lost, 1);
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
