#include "foundation/uAtomicFile.h"
#include "foundation/uAtomicFileTexts.h"
#include "foundation/tests/AsUser.h"
#include "foundation/tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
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

// The account the tests take for another user.
constexpr uid_t cOtherUid = 65534;
constexpr gid_t cOtherGid = 65534;

// Body run in a child process as the other user: its text (a refusal's
// message, "written") comes back; "" when the child could not become that user.
template <class F>
std::string AsOtherUser(F&& Body)
{
    return AsUser(cOtherUid, cOtherGid, std::forward<F>(Body));
}

// Writes Text to Target; "written", or the refusal's message.
std::string TryWrite(const std::string& Target, const std::string& Text)
{
    try {
        TAtomicFile f(Target);
        f.Write(Text.data(), Text.size());
        f.Commit();
        return "written";
    } catch (const EStreamError& e) {
        return e.what();
    }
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

// A replaced file of the user's own keeps its permissions; one that another
// account put there (a world-writable one, say) gives the output none of its
// own: it gets the user's usual mode of a new file, as a new output does.
TEST_F(AtomicFileTest, ReplacedFileKeepsItsPermissionsOnlyWhereItWasTheUsersOwn)
{
    struct TCase {
        const char* Name;
        int OldMode; // -1: no file before
        uid_t Owner;
        mode_t Expected;
    };
    const bool root = ::geteuid() == 0;
    const TCase cases[] = {
        {"own.csv", 0640, ::geteuid(), 0640},
        {"new.csv", -1, ::geteuid(), 0644},
        {"planted.csv", 0666, cOtherUid, 0644},
        {"planted_x.csv", 04777, cOtherUid, 0644},
    };
    const mode_t old = ::umask(022);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Owner == cOtherUid && !root) continue; // files of another account need root
        const std::string target = Path(c.Name);
        if (c.OldMode >= 0) {
            FDir.Touch(c.Name, "x");
            ASSERT_EQ(::chown(target.c_str(), c.Owner, c.Owner == ::geteuid() ? ::getegid() : cOtherGid), 0);
            ASSERT_EQ(::chmod(target.c_str(), static_cast<mode_t>(c.OldMode)), 0);
        }
        EXPECT_EQ(TryWrite(target, "new"), "written");
        struct stat st{};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.Expected);
        EXPECT_EQ(st.st_uid, ::geteuid());
    }
    ::umask(old);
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
    // Links where the temporary file and where the lock goes: neither is
    // followed nor removed, and the output is written beside them.
    fs::create_symlink(victim, Path(".out.qir.tmp"));
    fs::create_symlink(victim, Path(".other.qir.lock"));
    for (const char* name : {"out.qir", "other.qir"}) {
        EXPECT_EQ(TryWrite(Path(name), "data"), "written") << name;
        EXPECT_EQ(ReadText(Path(name)), "data") << name;
        EXPECT_FALSE(fs::is_symlink(Path(name))) << name;
    }
    EXPECT_EQ(ReadText(victim), "untouched");
    EXPECT_TRUE(fs::is_symlink(Path(".out.qir.tmp")));
    EXPECT_TRUE(fs::is_symlink(Path(".other.qir.lock")));
    EXPECT_EQ(Listing(FDir.Path()),
              (std::vector<std::string>{".other.qir.lock", ".out.qir.tmp", "other.qir", "out.qir", "victim"}));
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

// The clean-up takes only pairs of this user's own plain files: a link at
// the temporary file's name (the file it points to stays), a lock that is a
// second name of one of the user's locks; and, where files of another account
// can be made (as root), a marked lock of another account beside the user's
// ".notes.tmp" in a shared folder (1777), and the reverse.
TEST_F(AtomicFileTest, CleanUpTakesOnlyTheUsersOwnPlainFiles)
{
    const std::string dead = FDir.Touch("dead.qir", "old and whole");
    ASSERT_TRUE(KilledMidWrite(dead));
    const std::string mark = ReadText(Path(".dead.qir.lock"));
    ASSERT_FALSE(mark.empty());
    const std::string victim = FDir.Touch("victim", "untouched");
    fs::create_symlink(victim, Path(".link.tmp"));
    FDir.Touch(".link.lock", mark);
    FDir.Touch(".lone.lock", mark);
    fs::create_hard_link(Path(".lone.lock"), Path(".twin.lock"));
    FDir.Touch(".twin.tmp", "user's");
    std::vector<std::string> kept = {".link.lock", ".link.tmp", ".lone.lock", ".twin.lock", ".twin.tmp"};
    ASSERT_EQ(::chmod(FDir.Path().c_str(), 01777), 0);
    const bool foreign = ::geteuid() == 0;
    if (foreign) {
        FDir.Touch(".notes.tmp", "user's notes");
        FDir.Touch(".notes.lock", mark);
        FDir.Touch(".given.tmp", "other's");
        FDir.Touch(".given.lock", mark);
        ASSERT_EQ(::chown(Path(".notes.lock").c_str(), cOtherUid, cOtherGid), 0);
        ASSERT_EQ(::chown(Path(".given.tmp").c_str(), cOtherUid, cOtherGid), 0);
        kept.insert(kept.end(), {".given.lock", ".given.tmp", ".notes.lock", ".notes.tmp"});
    }
    for (int run = 0; run < 2; ++run) EXPECT_EQ(TryWrite(Path("next.csv"), "x"), "written");
    EXPECT_FALSE(fs::exists(Path(".dead.qir.tmp")));
    EXPECT_FALSE(fs::exists(Path(".dead.qir.lock")));
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {"dead.qir", "next.csv", "victim"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(FDir.Path()), expected);
    EXPECT_EQ(ReadText(victim), "untouched");
    if (foreign) {
        EXPECT_EQ(ReadText(Path(".notes.tmp")), "user's notes");
    }
    if (!foreign) GTEST_SKIP() << "files of another account need root: the checks above ran without them";
}

// What stands at a writer's usual hidden names and is not its own (a FIFO, a
// dangling link, the user's own unmarked files, an unmarked pair as large as
// a big stale output) stays exactly as it was: the writer takes the next
// names and writes the output. Only a live holder of the lock keeps it out.
TEST_F(AtomicFileTest, FilesNotTheWritersOwnStayAndOnlyALiveHolderKeepsItOut)
{
    struct TPlanted {
        const char* Name;
        const char* Kind; // "fifo", "link", or the file's text
        mode_t Mode;
    };
    struct TCase {
        const char* Target;
        std::vector<TPlanted> Planted;
    };
    const std::string big(1 << 20, 'x');
    const TCase cases[] = {
        {"fifo.csv", {{".fifo.csv.lock", "fifo", 0600}}},
        {"link.csv", {{".link.csv.lock", "link", 0}}},
        {"ro.csv", {{".ro.csv.lock", "", 0444}}},
        {"o.csv", {{".o.csv.tmp", "user's notes", 0600}, {".o.csv.lock", "user's lock", 0644}}},
        {"big.qir", {{".big.qir.tmp", big.c_str(), 0644}, {".big.qir.lock", "", 0644}}},
        // Taken at the next names as well.
        {"two.csv", {{".two.csv.lock", "", 0644}, {".two.csv~1.tmp", "user's", 0644}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Target);
        std::vector<std::string> expected = {c.Target};
        std::vector<struct stat> before;
        for (const TPlanted& p : c.Planted) {
            const std::string path = Path(p.Name);
            if (std::string(p.Kind) == "fifo") ASSERT_EQ(::mkfifo(path.c_str(), p.Mode), 0);
            else if (std::string(p.Kind) == "link") fs::create_symlink(Path("nowhere"), path);
            else {
                FDir.Touch(p.Name, p.Kind);
                ASSERT_EQ(::chmod(path.c_str(), p.Mode), 0);
            }
            struct stat st{};
            ASSERT_EQ(::lstat(path.c_str(), &st), 0);
            before.push_back(st);
            expected.push_back(p.Name);
        }
        EXPECT_EQ(TryWrite(Path(c.Target), "new"), "written");
        EXPECT_EQ(ReadText(Path(c.Target)), "new");
        for (std::size_t i = 0; i < c.Planted.size(); ++i) {
            const TPlanted& p = c.Planted[i];
            struct stat st{};
            ASSERT_EQ(::lstat(Path(p.Name).c_str(), &st), 0) << p.Name;
            EXPECT_EQ(st.st_ino, before[i].st_ino) << p.Name;
            EXPECT_EQ(st.st_mode, before[i].st_mode) << p.Name;
            EXPECT_EQ(st.st_size, before[i].st_size) << p.Name;
            EXPECT_EQ(st.st_mtim.tv_nsec, before[i].st_mtim.tv_nsec) << p.Name;
            if (S_ISREG(st.st_mode)) {
                ::chmod(Path(p.Name).c_str(), 0600);
                EXPECT_TRUE(ReadText(Path(p.Name)) == p.Kind) << p.Name;
            }
        }
        // Nothing of the writer's is left beside.
        std::vector<std::string> names;
        for (const std::string& n : Listing(FDir.Path()))
            if (n == c.Target || n.rfind(std::string(".") + c.Target, 0) == 0) names.push_back(n);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }

    // A held lock keeps a second writer out, whoever's file it is.
    FDir.Touch(".held.csv.lock");
    ASSERT_EQ(::chmod(Path(".held.csv.lock").c_str(), 0444), 0);
    const int fd = ::open(Path(".held.csv.lock").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_NE(TryWrite(Path("held.csv"), "x").find("being written by another program"), std::string::npos);
    ::close(fd);
    EXPECT_FALSE(fs::exists(Path("held.csv")));
}

// A writer at the next names keeps a second writer of the same target out as
// one at the usual names does; killed there, its pair is the next writer's
// to remove, and the stranger's files stay.
TEST_F(AtomicFileTest, TheNextNamesServeAsTheUsualOnes)
{
    FDir.Touch(".t.qir.lock", "user's lock");
    const std::string target = FDir.Touch("t.qir", "old and whole");
    {
        TAtomicFile first(target);
        EXPECT_EQ(fs::path(first.TempName()).filename(), ".t.qir~1.tmp");
        EXPECT_NE(TryWrite(target, "second").find("being written by another program"), std::string::npos);
    }
    ASSERT_TRUE(KilledMidWrite(target));
    EXPECT_EQ(ReadText(Path(".t.qir~1.tmp")), "half");
    EXPECT_EQ(TryWrite(Path("other.csv"), "x"), "written");
    EXPECT_EQ(Listing(FDir.Path()), (std::vector<std::string>{".t.qir.lock", "other.csv", "t.qir"}));
    EXPECT_EQ(ReadText(Path(".t.qir.lock")), "user's lock");
    EXPECT_EQ(ReadText(target), "old and whole");
}

// Another account's side files as a user meets them (the test runs the user
// as another account, so it needs root): a writer killed under sudo leaves a
// pair that stays, in the user's own folder and in a shared one (1777), and
// is no obstacle; nor are root's empty locks, readable or not. Root's live
// writer keeps the target and is named, and so is root's reader holding the
// target, and root as the owner of a target in the shared folder, which the
// sticky bit keeps the user from replacing.
TEST_F(AtomicFileTest, AnotherAccountsFilesStayAndWhatKeepsTheWriterOutIsNamed)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of another account";
    ASSERT_EQ(::chmod(FDir.Path().c_str(), 0755), 0);
    const std::string home = FDir.Path() + "home/", shared = FDir.Path() + "shared/";
    fs::create_directory(home);
    fs::create_directory(shared);
    ASSERT_EQ(::chown(home.c_str(), cOtherUid, cOtherGid), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string root = AccountOf(0);
    // Left by a writer run with sudo and killed: root's lock and temporary file.
    for (const std::string& dir : {home, shared}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::umask(022);
            TAtomicFile f(dir + "a.csv");
            f.Write("half", 4);
            ::kill(::getpid(), SIGKILL);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(fs::exists(dir + ".a.csv.tmp") && fs::exists(dir + ".a.csv.lock"));
    }
    // Root's empty locks, one readable (as a program of root's leaves one)
    // and one only root may read.
    FDir.Touch("shared/.c.csv.lock");
    FDir.Touch("shared/.d.csv.lock");
    ASSERT_EQ(::chmod((shared + ".c.csv.lock").c_str(), 0644), 0);
    ASSERT_EQ(::chmod((shared + ".d.csv.lock").c_str(), 0600), 0);
    struct TCase {
        std::string Dir, Name;
    };
    const TCase cases[] = {{home, "a.csv"}, {shared, "a.csv"}, {shared, "c.csv"}, {shared, "d.csv"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Dir + c.Name);
        const std::vector<std::string> before = Listing(c.Dir);
        EXPECT_EQ(AsOtherUser([&] { return TryWrite(c.Dir + c.Name, "user's"); }), "written");
        EXPECT_EQ(ReadText(c.Dir + c.Name), "user's");
        std::vector<std::string> after = before;
        after.push_back(c.Name);
        std::sort(after.begin(), after.end());
        EXPECT_EQ(Listing(c.Dir), after);
    }
    EXPECT_EQ(ReadText(home + ".a.csv.tmp"), "half");
    EXPECT_EQ(ReadText(shared + ".a.csv.tmp"), "half");

    {
        TAtomicFile live(home + "b.csv");
        const std::string text = AsOtherUser([&] { return TryWrite(home + "b.csv", "user's"); });
        EXPECT_NE(text.find("being written by another program (its lock file \"" + home +
                            ".b.csv.lock\" belongs to the user " + root + ")"),
                  std::string::npos)
            << text;
    }
    EXPECT_FALSE(fs::exists(home + "b.csv"));

    // Root's reader holds the user's target; root's target in the shared folder.
    const std::string held = FDir.Touch("home/held.qir", "old");
    ASSERT_EQ(::chown(held.c_str(), cOtherUid, cOtherGid), 0);
    const std::string planted = FDir.Touch("shared/planted.csv", "root's");
    ASSERT_EQ(::chmod(planted.c_str(), 0666), 0);
    const int reader = ::open(held.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(reader, LOCK_SH), 0);
    const std::string inUse = AsOtherUser([&] { return TryWrite(held, "user's"); });
    ::close(reader);
    EXPECT_NE(inUse.find("It is in use by another program of the user " + root + "."), std::string::npos) << inUse;
    EXPECT_EQ(ReadText(held), "old");
    const std::string sticky = AsOtherUser([&] { return TryWrite(planted, "user's"); });
    EXPECT_NE(sticky.find("It belongs to the user " + root + "; in this folder only " + root), std::string::npos)
        << sticky;
    EXPECT_EQ(ReadText(planted), "root's");
    EXPECT_EQ(Listing(shared), (std::vector<std::string>{".a.csv.lock", ".a.csv.tmp", ".c.csv.lock", ".d.csv.lock",
                                                          "a.csv", "c.csv", "d.csv", "planted.csv"}));
}

// The hidden intermediate file: new and private beside its file, named as a
// temporary file, kept from every writer's clean-up while it lives, gone
// with its lock afterwards; a killed program's is removed by the next writer.
TEST_F(AtomicFileTest, HiddenTempFileLivesWithItsOwner)
{
    const std::string out = Path("out.csv");
    {
        THiddenTempFile a(out), b(out);
        EXPECT_NE(a.Name(), b.Name());
        for (const THiddenTempFile* t : {&a, &b}) {
            const std::string name = fs::path(t->Name()).filename().string();
            EXPECT_EQ(fs::path(t->Name()).parent_path(), fs::path(FDir.Path()).parent_path());
            EXPECT_EQ(name.rfind(".out.csv~", 0), 0u) << name;
            EXPECT_EQ(name.substr(name.size() - 4), ".tmp") << name;
            struct stat st{};
            ASSERT_EQ(::stat(t->Name().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0600u);
            EXPECT_EQ(st.st_size, 0);
        }
        std::ofstream(a.Name()) << "cut";
        EXPECT_EQ(TryWrite(Path("other.csv"), "x"), "written");
        EXPECT_EQ(ReadText(a.Name()), "cut");
        EXPECT_EQ(Listing(FDir.Path()).size(), 5u); // two pairs and other.csv
        a.Remove();
        a.Remove();
        EXPECT_FALSE(fs::exists(a.Name()));
    }
    EXPECT_EQ(Listing(FDir.Path()), std::vector<std::string>{"other.csv"});

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        THiddenTempFile t(out);
        ::kill(::getpid(), SIGKILL);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(Listing(FDir.Path()).size(), 3u);
    EXPECT_EQ(TryWrite(Path("other.csv"), "y"), "written");
    EXPECT_EQ(Listing(FDir.Path()), std::vector<std::string>{"other.csv"});
    EXPECT_THROW(THiddenTempFile t(Path("none/out.csv")), EFCreateError);
}

// A file that another program wrote for a writer, beside the target, takes
// the target's place with the mode the writer's own would have had, while the
// writer held the target all along; a link in its stead is refused and the
// target stays.
TEST_F(AtomicFileTest, AFileWrittenForTheWriterTakesItsPlace)
{
    const std::string target = FDir.Touch("out.csv", "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    {
        TAtomicFile f(target);
        EXPECT_NE(TryWrite(target, "meanwhile"), "written"); // held from the start
        THiddenTempFile text(target);
        std::ofstream(text.Name()) << "converted";
        f.CommitFile(text.Name());
        EXPECT_TRUE(f.Committed());
    }
    EXPECT_EQ(ReadText(target), "converted");
    struct stat st{};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Listing(FDir.Path()), std::vector<std::string>{"out.csv"});

    const std::string elsewhere = FDir.Touch("elsewhere.txt", "not for it");
    {
        TAtomicFile f(target);
        const std::string link = Path(".out.csv~link.tmp");
        ASSERT_EQ(::symlink(elsewhere.c_str(), link.c_str()), 0);
        EXPECT_THROW(f.CommitFile(link), EWriteError);
        ::unlink(link.c_str());
    }
    EXPECT_EQ(ReadText(target), "converted");
    EXPECT_EQ(Listing(FDir.Path()), (std::vector<std::string>{"elsewhere.txt", "out.csv"}));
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

// The reasons are English until a language is applied (scripts and the domain
// code see them so), and each translation takes the same arguments.
TEST(AtomicFileTexts, EnglishUntilALanguageIsAppliedAndEveryRowTakesItsArguments)
{
    const auto count = [](const std::string& s) {
        std::size_t n = 0;
        for (std::size_t p = s.find("%s"); p != std::string::npos; p = s.find("%s", p + 2)) ++n;
        return n;
    };
    for (const TLanguageRes& r : AtomicFileLanguageTable()) {
        SCOPED_TRACE(r.ENG);
        EXPECT_EQ(r.PTR->German(), r.ENG);
        EXPECT_EQ(count(r.DEU), count(r.ENG));
        EXPECT_EQ(count(r.FRA), count(r.ENG));
        EXPECT_EQ(std::string(r.DEU).find('%', 0) == std::string::npos, count(r.ENG) == 0);
    }
}
