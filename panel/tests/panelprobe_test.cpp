// The test driver qir_panel_probe: what it prints and writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>

#include "foundation/tests/TempDir.h"
#include "foundation/uLogging.h"
#include "panel/uLogServer.h"
#include "panel/uPasswordHash.h"

// Runs qir_panel_probe as a child process and checks its exit code, its printed text and the files
// it leaves on disk. Short commands go through Probe, which waits for the child and returns both
// output streams. The log server runs in the background under TLogServeProbe, which reads the
// socket path from the child's first line, so clients connect only once the server listens. The
// log tests send lines through that socket and read them back with a separate log-list run on the
// same audit folder.
extern char** environ;

namespace {

// An exit of -1 means the child never started and -2 that it did not exit normally, for example
// through a signal; other values are the child's own exit code.
struct TRun {
    int exit = -1;
    std::string out, err;
};

// The child's output goes to files and not to pipes: the parent waits for the end before it reads,
// and a child filling a pipe nobody reads would block for good.
TRun Probe(const TTempDir& dir, std::vector<std::string> args)
{
    // The path has to go in before the pointers are taken below, since inserting into the vector
    // later would leave argv pointing at moved strings.
    args.insert(args.begin(), QIR_PANEL_PROBE_EXE);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = dir.Path() + "probe.out", err = dir.Path() + "probe.err";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // O_TRUNC matters because runs in one test folder share these two files; a shorter output
    // would otherwise keep the tail of the run before.
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string cfg = "QIR_INSTALL_CONFIG=" + dir.Path() + "qir_install.ini";
    // The inherited environment is copied without its own QIR_INSTALL_CONFIG, so the child sees
    // one value only and never the installation of the machine the test runs on.
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QIR_INSTALL_CONFIG=", 0) != 0) envp.push_back(*e);
    envp.push_back(cfg.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    TRun r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    }
    posix_spawn_file_actions_destroy(&fa);
    std::ifstream in(out), errIn(err);
    r.out = std::string(std::istreambuf_iterator<char>(in), {});
    r.err = std::string(std::istreambuf_iterator<char>(errIn), {});
    return r;
}

std::string ReadText(const std::string& f)
{
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

unsigned ModeOf(const std::string& f)
{
    struct stat st {};
    // A missing file gives 01000, a value no test expects, so a comparison with 0600 fails instead
    // of passing by chance.
    return ::stat(f.c_str(), &st) == 0 ? st.st_mode & 07777 : 01000;
}

// The usual umask of a login, which would leave new files readable by all.
class TLaxUmask {
public:
    // umask returns the previous mask, which the destructor puts back. The mask belongs to the
    // whole process and is inherited by spawned children, so it reaches the probe too: a file
    // created with 0666 ends up as 0644.
    TLaxUmask() : FOld(::umask(022)) {}
    ~TLaxUmask() { ::umask(FOld); }

private:
    mode_t FOld;
};

} // namespace

TEST(PanelProbe, SecurityFileSaveAndLoad)
{
    TTempDir dir;
    const std::string f = dir.Path() + "abc.bin";
    TRun r = Probe(dir, {"sf-save", f, "616263"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, "0\n");
    // The content 61 62 63 is followed by two checksum bytes, 0x49 0x57. Changing the last one to
    // 0x58 further down gives result 1, while a file of two bytes gives 3.
    EXPECT_EQ(ReadText(f), "abc\x49\x57");
    r = Probe(dir, {"sf-load", f});
    EXPECT_EQ(r.out, "0 616263\n");
    EXPECT_EQ(Probe(dir, {"sf-load", dir.Path() + "missing"}).out, "2 \n");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the next probe reads it.
    std::ofstream(f, std::ios::binary) << "ab";
    EXPECT_EQ(Probe(dir, {"sf-load", f}).out, "3 \n");
    std::ofstream(f, std::ios::binary) << "abc\x49\x58";
    EXPECT_EQ(Probe(dir, {"sf-load", f}).out, "1 \n");
    EXPECT_EQ(Probe(dir, {"sf-save", dir.Path() + "no/folder/x", "00"}).out, "4\n");

    // Wrong arguments are told by exit code 2, not by a printed result: the hex conversion stops
    // at the "g" and rejects the whole text.
    EXPECT_EQ(Probe(dir, {"sf-save", f, "6g"}).exit, 2);
    EXPECT_EQ(Probe(dir, {"sf-load"}).exit, 2);
    EXPECT_EQ(Probe(dir, {"nonsense"}).exit, 2);
}

TEST(PanelProbe, UsersFileAndLogin)
{
    TTempDir dir;
    // With this mask in the children, the mode 0600 has to come from the program itself and cannot
    // be a side effect of a strict login.
    TLaxUmask lax;
    const std::string users = dir.Path() + "qir.mus";
    EXPECT_EQ(Probe(dir, {"user-add", users, "Mueller", "Geheim77", "30"}).out, "0\n");
    EXPECT_EQ(ModeOf(users), 0600u) << "the password hashes are private";
    ::chmod(users.c_str(), 0644); // as an earlier version left it
    EXPECT_EQ(Probe(dir, {"user-add", users, "Schulze", "Geheim66", "30"}).out, "0\n");
    EXPECT_EQ(ModeOf(users), 0600u);
    EXPECT_EQ(Probe(dir, {"user-add", users, "Mueller", "Geheim88", "30"}).out, "refused NAME\n");
    // Nobody added this name; it is refused because it is the built-in administrator's, written in
    // another case.
    EXPECT_EQ(Probe(dir, {"user-add", users, "qiradmin", "Geheim88", "30"}).out, "refused NAME\n");
    EXPECT_EQ(Probe(dir, {"user-add", users, "Schmidt", "kurz5", "0"}).out, "refused PASSWORD\n");
    // The driver tests name, password and days in this order and prints the first refusal, so this
    // case needs a free name and an acceptable password. "1000" passes the driver's digit check
    // and is refused by the days rule; "x" fails the digit check and ends with 2.
    EXPECT_EQ(Probe(dir, {"user-add", users, "Schmidt", "Geheim88", "1000"}).out, "refused DAYS\n");
    EXPECT_EQ(Probe(dir, {"user-add", users, "Schmidt", "Geheim88", "x"}).exit, 2);
    const std::string bytes = ReadText(users);
    EXPECT_NE(bytes.find("Mueller"), std::string::npos);
    EXPECT_EQ(bytes.find("Geheim77"), std::string::npos) << "no password in the clear";

    EXPECT_EQ(Probe(dir, {"login", users, "Mueller", "Geheim77"}).out, "1\n");
    EXPECT_EQ(Probe(dir, {"login", users, "Mueller", "Geheim78"}).out, "255\n");
    EXPECT_EQ(Probe(dir, {"login", dir.Path() + "none.mus", "Bitte OK drücken", ""}).out, "2\n");
    // No install file exists in the test folder yet, so the built-in administrator has no password
    // to match. The same login succeeds once the hash is written below.
    EXPECT_EQ(Probe(dir, {"login", users, "QirAdmin", "Admin#2012"}).out, "255\n");
    std::ofstream(dir.Path() + "qir_install.ini") << "[Access]\nAdminPassword=" << HashPassword("Admin#2012") << "\n";
    TRun r = Probe(dir, {"login", users, "QirAdmin", "Admin#2012"});
    EXPECT_EQ(r.out, "1\n");
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(Probe(dir, {"login", users, "Mueller"}).exit, 2);
}

namespace {

// "log-serve" running in the background with its own private runtime folder;
// ended with SIGTERM.
class TLogServeProbe {
public:
    // When a pipe or the start fails, the object stays usable with an empty socket path, which the
    // tests check before they go on.
    TLogServeProbe(const TTempDir& dir, const std::string& sAuditDir) : FRun(dir.Path() + "run")
    {
        ::mkdir(FRun.c_str(), 0700);
        int fds[2];
        if (::pipe(fds) != 0) return;
        std::vector<std::string> args = {QIR_PANEL_PROBE_EXE, "log-serve", sAuditDir};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string run = "XDG_RUNTIME_DIR=" + FRun;
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0) envp.push_back(*e);
        envp.push_back(run.data());
        envp.push_back(nullptr);
        int errs[2];
        if (::pipe(errs) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The child gets the writing ends as its standard output and error, and its copies of the
        // reading ends are closed.
        posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
        posix_spawn_file_actions_adddup2(&fa, errs[1], 2);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        posix_spawn_file_actions_addclose(&fa, errs[0]);
        if (posix_spawn(&FPid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) FPid = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(fds[1]);
        ::close(errs[1]);
        // The parent's writing ends are closed by now; with them open, a read would never report
        // the end of the child's output.
        FErr = errs[0];
        // The first line is the socket path (failsafe deadline only).
        pollfd p{fds[0], POLLIN, 0};
        // Read byte by byte up to the newline. If the child ends first, the read returns 0 and the
        // loop stops with what has come so far.
        char c;
        while (FPid > 0 && ::poll(&p, 1, 20000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') FSocket += c;
        ::close(fds[0]);
    }
    ~TLogServeProbe()
    {
        // The child has to end before its error pipe is closed, or a last message of it would meet
        // a pipe without a reader.
        Stop();
        if (FErr >= 0) ::close(FErr);
    }
    // What it wrote to its standard error so far, once it holds Text (or it
    // ended first; failsafe deadline only).
    const std::string& ErrorsUntil(const std::string& Text)
    {
        pollfd p{FErr, POLLIN, 0};
        char buf[256];
        // The search covers everything gathered so far, so a text split over two reads is found,
        // and one that came in an earlier call needs no waiting.
        while (FErrors.find(Text) == std::string::npos && ::poll(&p, 1, 20000) > 0) {
            const ssize_t n = ::read(FErr, buf, sizeof buf);
            if (n <= 0) break;
            FErrors.append(buf, size_t(n));
        }
        return FErrors;
    }
    const std::string& Socket() const { return FSocket; }
    const std::string& RunDir() const { return FRun; }
    // SIGTERM; the exit code.
    int Stop()
    {
        // A second call, such as the destructor's after an explicit stop, returns the stored code.
        // The guard also keeps 0 and -1 away from kill, where they address whole groups of
        // processes.
        if (FPid <= 0) return FExit;
        ::kill(FPid, SIGTERM);
        int status = 0;
        ::waitpid(FPid, &status, 0);
        FPid = -1;
        FExit = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        return FExit;
    }

private:
    std::string FRun, FSocket, FErrors;
    pid_t FPid = -1;
    int FExit = -1;
    int FErr = -1;
};

int LineCount(const std::string& s)
{
    // A last line without its newline is not counted, so waiting for a count means waiting for
    // finished lines.
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

} // namespace

TEST(PanelProbe, LinesOfTheAuditClientAppearInTheLogbookInOrder)
{
    TTempDir dir;
    TLaxUmask lax;
    const std::string audit = dir.Path() + "audit";
    ::mkdir(audit.c_str(), 0700);
    EXPECT_EQ(Probe(dir, {"log-serve", dir.Path() + "missing"}).exit, 1);
    EXPECT_EQ(Probe(dir, {"log-list", audit, "2012-13"}).exit, 2);

    TLogServeProbe server(dir, audit);
    ASSERT_EQ(server.Socket(), server.RunDir() + "/qir.DdeLogTopic");
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        // Another user's client, with the folders opened up by mistake: the
        // peer check refuses it all the same.
        ::chmod(dir.Path().c_str(), 0755);
        ::chmod(server.RunDir().c_str(), 0755);
        ::chmod(server.Socket().c_str(), 0666);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The group goes first: once the user is given up, the right to change the group is
            // gone.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
            TAuditLink forged(server.Socket());
            forged.SetStarter(nullptr);
            const bool connected = forged.Open("Forged", 0);
            forged.SendSN(1, "forged entry");
            forged.Close();
            // _exit skips the destructors copied by the fork, which would otherwise stop the
            // parent's server and clear its folder. Code 0 proves the connection was made, so the
            // missing entry later is a refusal and not a failed connect.
            _exit(connected ? 0 : 4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user's client did not connect";
    }
    TAuditLink link(server.Socket());
    ASSERT_TRUE(link.Open("Reader"));
    link.SendSN(4711, "Read data");
    link.Send("Save file [\"a.qir\"]");
    link.Close();

    TRun r;
    // The server saves on its own time, so the month is listed again until the four entries are
    // there: Open, the two sent lines and Close.
    for (int i = 0; i < 500 && LineCount(r.out) < 4; ++i) r = Probe(dir, {"log-list", audit});
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(server.Socket()));
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);) {
        // the time mark varies: everything after it is checked
        const auto p = l.find(",\"user\"");
        ASSERT_NE(p, std::string::npos) << l;
        EXPECT_EQ(l.rfind("{\"timemark\":\"", 0), 0u) << l;
        lines.push_back(l.substr(p));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"(,"user":"","program":"Reader","msg":"Open","sn":""})",
                         R"(,"user":"","program":"Reader","msg":"Read data","sn":"4711"})",
                         R"(,"user":"","program":"Reader","msg":"Save file [\"a.qir\"]","sn":""})",
                         R"(,"user":"","program":"Reader","msg":"Close","sn":""})",
                     }));
    // Without its first letter the text matches both "Forged" and "forged entry".
    EXPECT_EQ(r.out.find("orged"), std::string::npos);
    int months = 0;
    for (const auto& e : std::filesystem::directory_iterator(audit)) {
        ++months;
        EXPECT_EQ(ModeOf(e.path().string()), 0600u) << e.path() << ": the audit trail is private";
    }
    EXPECT_EQ(months, 1);
    if (!asRoot) std::cout << "[ INFO ] not root: the client of another user was not tried\n";
}

// An audit folder that every user may write in, or that is another user's, is
// refused with what to change, and so is a month file of another user; a line
// that cannot be saved is told, and so is its loss at the end.
TEST(PanelProbe, LogServeRefusesWhatOthersCouldForgeAndTellsOfLostLines)
{
    TTempDir dir;
    const std::string audit = dir.Path() + "audit";
    ASSERT_EQ(::mkdir(audit.c_str(), 0700), 0);
    // Set with chmod because the mode given to mkdir is reduced by the umask. The sticky bit does
    // not make a folder open to all acceptable.
    ASSERT_EQ(::chmod(audit.c_str(), 01777), 0);
    TRun r = Probe(dir, {"log-serve", audit});
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("chmod 700 " + audit), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(audit));
    ASSERT_EQ(::chmod(audit.c_str(), 0700), 0);
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown(audit.c_str(), 65534, 65534), 0);
        r = Probe(dir, {"log-serve", audit});
        EXPECT_EQ(r.exit, 1);
        EXPECT_NE(r.err.find("chown"), std::string::npos) << r.err;
        ASSERT_EQ(::chown(audit.c_str(), 0, 0), 0);
    }

    std::string month;
    {
        TLogServeProbe server(dir, audit);
        ASSERT_FALSE(server.Socket().empty());
        TAuditLink link(server.Socket());
        ASSERT_TRUE(link.Open("Reader"));
        // The Open line has to be saved first, so that the month file exists before it is made
        // read-only. The run before was refused and printed nothing, so the loop starts at zero
        // lines.
        for (int i = 0; i < 500 && LineCount(r.out) < 1; ++i) r = Probe(dir, {"log-list", audit});
        ASSERT_EQ(LineCount(r.out), 1);
        month = std::filesystem::directory_iterator(audit)->path().string();
        ASSERT_EQ(::chmod(month.c_str(), 0444), 0); // not replaced, also for root
        link.Send("Save file [\"a.qir\"]");
        EXPECT_NE(server.ErrorsUntil("cannot save").find("cannot save " + month), std::string::npos);
        // Ended with that line in memory only: it says so.
        EXPECT_EQ(server.Stop(), 1);
        // What the child wrote before it ended stays readable in the pipe. The count is 1 because
        // the link is still open at the stop and has sent no Close line.
        EXPECT_NE(server.ErrorsUntil(": 1.").find("Verlorene Einträge: 1."), std::string::npos)
            << server.ErrorsUntil(": 1.");
    }
    // Back to the normal mode, so that the refusal below comes from the owner alone.
    ASSERT_EQ(::chmod(month.c_str(), 0600), 0);
    if (!asRoot) return;
    ASSERT_EQ(::chown(month.c_str(), 65534, 65534), 0);
    r = Probe(dir, {"log-serve", audit});
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find(std::filesystem::path(month).filename().string()), std::string::npos) << r.err;
}

// Clients flood the log server far past its budget and it is stopped: every
// line a client got into its socket is in the month file, in order; the
// lines it could not send any more it knows of (its send failed).
TEST(PanelProbe, AStopSavesEveryLineTheServerAccepted)
{
    TTempDir dir;
    const std::string audit = dir.Path() + "audit";
    ASSERT_EQ(::mkdir(audit.c_str(), 0700), 0);
    TLogServeProbe server(dir, audit);
    ASSERT_FALSE(server.Socket().empty());
    constexpr int cClients = 8;
    std::atomic<int> sent[cClients] = {};
    std::vector<std::thread> clients;
    for (int k = 0; k < cClients; ++k) {
        // The client number is copied because the loop changes it; the rest is shared by reference
        // and outlives the threads, which are joined further down.
        clients.emplace_back([&, k] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::strncpy(a.sun_path, server.Socket().c_str(), sizeof a.sun_path - 1);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                // One line a send: a line counts only when all of it went.
                for (int n = 0;; ++n) {
                    const std::string line = "F" + std::to_string(k) + ";;" + std::to_string(n) + "\n";
                    // MSG_NOSIGNAL turns a connection closed by the server into a failed send; the
                    // signal would end the whole test program. This failure is also the way out of
                    // the endless loop.
                    if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) break;
                    sent[k] = n + 1;
                }
            }
            ::close(fd);
        });
    }
    // Well past what the budget lets through (failsafe deadline only).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto allPast = [&] {
        for (const auto& n : sent)
            if (n < 2 * TLogServer::cLineBurst) return false;
        return true;
    };
    while (!allPast() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(allPast());
    // Stopped while the clients still send. It has to come before the joins, since the threads end
    // only when their sends fail.
    EXPECT_EQ(server.Stop(), 0) << "nothing left unsaved";
    for (auto& t : clients) t.join();

    const TRun r = Probe(dir, {"log-list", audit});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::vector<std::vector<std::string>> got(cClients);
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);) {
        const auto p = l.find(R"("program":"F)"), m = l.find(R"("msg":")");
        ASSERT_TRUE(p != std::string::npos && m != std::string::npos) << l;
        // The pattern is 12 characters long including the F, so the number starts right behind it:
        // "program":"F3" gives 3. The message pattern has 7, and the text up to the next quote is
        // the line's counter.
        const int k = std::stoi(l.substr(p + 12));
        ASSERT_TRUE(k >= 0 && k < cClients) << l;
        got[k].push_back(l.substr(m + 7, l.find('"', m + 7) - m - 7));
    }
    int total = 0;
    for (int k = 0; k < cClients; ++k) {
        SCOPED_TRACE(k);
        // The counters are final after the joins. Equal sizes rule out lost and doubled lines, and
        // the loop below checks that the numbers run from 0 without a gap.
        ASSERT_EQ(got[k].size(), static_cast<std::size_t>(sent[k].load()));
        for (int n = 0; n < sent[k]; ++n) ASSERT_EQ(got[k][n], std::to_string(n));
        total += sent[k];
    }
    std::cout << "[ INFO ] " << total << " lines accepted and saved\n";
}
