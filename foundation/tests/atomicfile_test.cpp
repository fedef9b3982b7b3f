#include "foundation/uAtomicFile.h"
#include "foundation/tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Everything in the folder, hidden files included.
std::vector<std::string> Listing(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A child process that writes "half" to Target and is killed with SIGKILL
// before it commits; true when it died so.
bool KilledMidWrite(const std::string& Target)
{
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        TAtomicFile f(Target);
        f.Write("half", 4);
        ::kill(::getpid(), SIGKILL);
        _exit(0);
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status);
}

class AtomicFileTest : public ::testing::Test {
protected:
    TTempDir FDir;
    std::string Path(const std::string& name) const { return FDir.Path() + name; }
};

TEST_F(AtomicFileTest, TargetChangesOnlyAtCommitAndNothingIsLeftBeside)
{
    const std::string target = FDir.Touch("out.csv", "old");
    {
        TAtomicFile f(target);
        f.Write("new ", 4);
        f.Write("rows", 4);
        EXPECT_EQ(ReadText(target), "old");
        EXPECT_TRUE(fs::exists(f.TempName()));
        f.Commit();
        EXPECT_TRUE(f.Committed());
        f.Commit(); // once is enough
    }
    EXPECT_EQ(ReadText(target), "new rows");
    EXPECT_EQ(Listing(FDir.Path()), std::vector<std::string>{"out.csv"});
}

TEST_F(AtomicFileTest, WithoutCommitTheTargetStaysAsItWas)
{
    const std::string target = FDir.Touch("kept.qir", "complete");
    {
        TAtomicFile f(target);
        f.Write("partial", 7);
    }
    {
        TAtomicFile f(Path("never.qir"));
        f.Write("partial", 7);
        f.Discard();
        f.Discard();
    }
    EXPECT_EQ(ReadText(target), "complete");
    EXPECT_EQ(Listing(FDir.Path()), std::vector<std::string>{"kept.qir"});
}

TEST_F(AtomicFileTest, ReplacedFileKeepsItsPermissions)
{
    const std::string target = FDir.Touch("mode.csv", "x");
    ::chmod(target.c_str(), 0640);
    TAtomicFile f(target);
    f.Commit();
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A private file has its mode from the first byte to the rename and after it,
// new or over a wider file, under a lax and under a strict umask.
TEST_F(AtomicFileTest, FixedModeHoldsForNewAndReplacedFiles)
{
    struct TCase {
        mode_t Umask;
        const char* Name;
        int OldMode; // -1: no file before
    };
    const TCase Cases[] = {{022, "new.mus", -1}, {022, "wide.mus", 0644}, {0, "open.mat", 0666},
                           {0277, "strict.mat", 0600}};
    for (const TCase& c : Cases) {
        const std::string target = Path(c.Name);
        if (c.OldMode >= 0) {
            FDir.Touch(c.Name, "old");
            ::chmod(target.c_str(), static_cast<mode_t>(c.OldMode));
        }
        const mode_t old = ::umask(c.Umask);
        struct stat tmp {}, st {};
        {
            TAtomicFile f(target, 0600);
            ASSERT_EQ(::fstat(f.Fd(), &tmp), 0);
            f.Write("secret", 6);
            f.Commit();
        }
        ::umask(old);
        ASSERT_EQ(::stat(target.c_str(), &st), 0) << c.Name;
        EXPECT_EQ(tmp.st_mode & 07777, 0600u) << c.Name << ": while being written";
        EXPECT_EQ(st.st_mode & 07777, 0600u) << c.Name;
        EXPECT_EQ(ReadText(target), "secret") << c.Name;
    }
}

// A file the user may not write is refused and kept, though the folder would
// allow the rename over it. Without any write bit it is refused for root as
// well (the read-only mark), so the case holds as root and as a normal user.
TEST_F(AtomicFileTest, WriteProtectedTargetIsRefusedAndKept)
{
    struct Case {
        const char* name;
        mode_t mode;
    } cases[] = {{"r--r--r--.csv", 0444}, {"r--------.csv", 0400}, {"---------.csv", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = FDir.Touch(c.name, "kept");
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        EXPECT_TRUE(IsWriteProtected(target));
        try {
            TAtomicFile f(target);
            ADD_FAILURE() << "a protected target was taken";
        } catch (const EFCreateError& e) {
            EXPECT_NE(std::string(e.what()).find("write-protected"), std::string::npos) << e.what();
        }
        struct stat st;
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        ::chmod(target.c_str(), 0600);
        EXPECT_EQ(ReadText(target), "kept");
    }
    // One that becomes protected while it is written stays as well.
    const std::string target = FDir.Touch("later.csv", "kept");
    {
        TAtomicFile f(target);
        f.Write("new", 3);
        ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
        EXPECT_THROW(f.Commit(), EWriteError);
    }
    EXPECT_EQ(ReadText(target), "kept");
    // Writable ones and a new name are taken.
    EXPECT_FALSE(IsWriteProtected(Path("none.csv")));
    const std::string open = FDir.Touch("open.csv", "old");
    ::chmod(open.c_str(), 0644);
    EXPECT_FALSE(IsWriteProtected(open));
    for (const std::string& n : {Path("none.csv"), open}) {
        TAtomicFile f(n);
        f.Write("new", 3);
        f.Commit();
        EXPECT_EQ(ReadText(n), "new");
    }
    for (const auto& n : Listing(FDir.Path())) EXPECT_NE(n[0], '.') << n;
}

TEST_F(AtomicFileTest, SecondWriterOfTheSameTargetIsRefused)
{
    const std::string target = Path("same.csv");
    {
        TAtomicFile first(target);
        first.Write("first", 5);
        // Another spelling of the same file is the same target.
        for (const std::string& other : {target, FDir.Path() + "./same.csv"}) {
            try {
                TAtomicFile second(other);
                ADD_FAILURE() << "second writer accepted: " << other;
            } catch (const EFCreateError& e) {
                EXPECT_NE(std::string(e.what()).find("being written by another program"), std::string::npos) << e.what();
            }
        }
        EXPECT_TRUE(fs::exists(first.TempName())) << "the refused writer must not touch the first one's file";
        first.Commit();
    }
    EXPECT_EQ(ReadText(target), "first");
    TAtomicFile third(target); // free again
    third.Write("third", 5);
    third.Commit();
    EXPECT_EQ(ReadText(target), "third");
}

TEST_F(AtomicFileTest, TargetThatIsNotARegularFileIsRefusedAndKept)
{
    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(Path("folder"));
    fs::create_symlink("/dev/null", Path("null_link"));
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = Path("sock");
    const bool haveSocket = sockPath.size() < sizeof addr.sun_path;
    if (haveSocket) {
        std::strcpy(addr.sun_path, sockPath.c_str());
        ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    }
    struct Case {
        std::string path;
        fs::file_type type;
    } cases[] = {
        {fifo, fs::file_type::fifo},
        {Path("folder"), fs::file_type::directory},
        {Path("null_link"), fs::file_type::character},
        {"/dev/null", fs::file_type::character},
        {sockPath, fs::file_type::socket},
    };
    for (const Case& c : cases) {
        if (c.type == fs::file_type::socket && !haveSocket) continue;
        EXPECT_THROW(TAtomicFile f(c.path), EFCreateError) << c.path;
        EXPECT_EQ(fs::status(c.path).type(), c.type) << c.path;
    }
    ::close(sock);
    EXPECT_TRUE(fs::is_symlink(Path("null_link")));
    // Nothing of the refused writers is left beside.
    std::vector<std::string> expected{"fifo", "folder", "null_link"};
    if (haveSocket) expected.push_back("sock");
    const auto names = Listing(FDir.Path());
    EXPECT_EQ(names, expected);
    for (const auto& n : names) EXPECT_NE(n[0], '.') << n;
}

TEST_F(AtomicFileTest, FilesPlantedAtTheSideNamesAreNotFollowed)
{
    const std::string victim = FDir.Touch("victim", "untouched");
    const std::string target = Path("out.qir");
    // A link where the temporary file goes: left by no writer of ours, it is
    // removed as a stale temporary file, and the file it points to is kept.
    fs::create_symlink(victim, Path(".out.qir.tmp"));
    {
        TAtomicFile f(target);
        f.Write("data", 4);
        f.Commit();
    }
    EXPECT_EQ(ReadText(target), "data");
    EXPECT_EQ(ReadText(victim), "untouched");
    EXPECT_FALSE(fs::is_symlink(target));

    // A link at the lock's name refuses the write rather than open through it.
    fs::create_symlink(victim, Path(".other.qir.lock"));
    EXPECT_THROW(TAtomicFile f(Path("other.qir")), EFCreateError);
    EXPECT_EQ(ReadText(victim), "untouched");
    EXPECT_FALSE(fs::exists(Path("other.qir")));
}

TEST_F(AtomicFileTest, LeftoversOfAKilledWriterDoNotBlockTheNext)
{
    const std::string target = FDir.Touch("k.qir", "old and whole");
    ASSERT_TRUE(KilledMidWrite(target));
    EXPECT_EQ(ReadText(target), "old and whole");
    EXPECT_EQ(ReadText(Path(".k.qir.tmp")), "half"); // hidden, not under the final name
    TAtomicFile f(target);
    f.Write("new", 3);
    f.Commit();
    EXPECT_EQ(ReadText(target), "new");
    EXPECT_EQ(Listing(FDir.Path()), std::vector<std::string>{"k.qir"});
}

TEST_F(AtomicFileTest, NextWriterInTheFolderRemovesADeadWritersFilesOnly)
{
    const std::string dead = FDir.Touch("dead.qir", "old and whole");
    ASSERT_TRUE(KilledMidWrite(dead));
    ASSERT_TRUE(fs::exists(Path(".dead.qir.tmp")));
    ASSERT_TRUE(fs::exists(Path(".dead.qir.lock")));
    // Hidden files that only look like ours: no lock beside the temporary, or a lock alone.
    FDir.Touch(".notes.tmp", "user's");
    FDir.Touch(".other.lock", "user's");

    TAtomicFile live(Path("live.csv"));
    live.Write("running", 7);
    {
        TAtomicFile next(Path("next.mat"));
        next.Write("x", 1);
        next.Commit();
    }
    EXPECT_EQ(ReadText(dead), "old and whole");
    EXPECT_FALSE(fs::exists(Path(".dead.qir.tmp")));
    EXPECT_FALSE(fs::exists(Path(".dead.qir.lock")));
    EXPECT_TRUE(fs::exists(live.TempName())) << "a live writer's file is never touched";
    EXPECT_TRUE(fs::exists(Path(".live.csv.lock")));
    EXPECT_EQ(ReadText(Path(".notes.tmp")), "user's");
    EXPECT_EQ(ReadText(Path(".other.lock")), "user's");
    live.Commit();
    EXPECT_EQ(ReadText(Path("live.csv")), "running");
}

// Only the suite's own pairs are cleaned: another program's ".notes.tmp"
// beside its ".notes.lock" (empty, as an old writer of ours left them too, or
// with text of its own) is left as it is; a dead writer of ours is cleaned.
TEST_F(AtomicFileTest, CleanUpTakesOnlyPairsWithTheWritersMark)
{
    const std::string dead = FDir.Touch("dead.qir", "old and whole");
    ASSERT_TRUE(KilledMidWrite(dead));
    FDir.Touch(".notes.tmp", "user's notes");
    FDir.Touch(".notes.lock", "user's lock");
    FDir.Touch(".old.tmp", "user's");
    FDir.Touch(".old.lock", "");
    {
        TAtomicFile next(Path("next.csv"));
        next.Write("x", 1);
        next.Commit();
    }
    EXPECT_FALSE(fs::exists(Path(".dead.qir.tmp")));
    EXPECT_FALSE(fs::exists(Path(".dead.qir.lock")));
    EXPECT_EQ(ReadText(Path(".notes.tmp")), "user's notes");
    EXPECT_EQ(ReadText(Path(".notes.lock")), "user's lock");
    EXPECT_EQ(ReadText(Path(".old.tmp")), "user's");
    EXPECT_EQ(ReadText(Path(".old.lock")), "");
    EXPECT_EQ(Listing(FDir.Path()), (std::vector<std::string>{".notes.lock", ".notes.tmp", ".old.lock", ".old.tmp",
                                                               "dead.qir", "next.csv"}));
}

TEST_F(AtomicFileTest, FullDiskFailsTheWriteAndKeepsTheTarget)
{
    const std::string target = FDir.Touch("full.csv", "before");
    // A file size limit in a child stands in for a full disk: write gives
    // EFBIG (with SIGXFSZ ignored) as it gives ENOSPC there.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        int rc = 1;
        try {
            TAtomicFile f(target);
            std::string block(1000, 'x');
            for (int i = 0; i < 10; ++i) f.Write(block.data(), block.size());
            f.Commit();
        } catch (const EWriteError&) {
            rc = 0;
        } catch (...) {
            rc = 2;
        }
        _exit(rc);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write must fail with EWriteError";
    EXPECT_EQ(ReadText(target), "before");
    EXPECT_EQ(Listing(FDir.Path()), std::vector<std::string>{"full.csv"});
}

TEST_F(AtomicFileTest, MissingFolderOrBadNameIsACreateError)
{
    for (const std::string& p : {Path("no/such/dir.qir"), Path(""), std::string("/")}) {
        EXPECT_THROW(TAtomicFile f(p), EFCreateError) << p;
    }
}

} // namespace
