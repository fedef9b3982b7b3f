#include "foundation/uAtomicFile.h"

#include "foundation/uAtomicFileTexts.h"
#include "foundation/uFormat.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Side names stay within the 255 bytes a file name may have: a long target
// name is replaced by its hash (two such targets at once share a lock, which
// refuses one of them: harmless).
std::string SideName(const std::string& sName, const char* sSuffix)
{
    if (sName.size() <= 200) return "." + sName + sSuffix;
    char h[32];
    std::snprintf(h, sizeof h, "%016zx", std::hash<std::string>{}(sName));
    return "." + sName.substr(0, 100) + "~" + h + sSuffix;
}

std::string Reason(int err) { return std::strerror(err); }

[[noreturn]] void Refuse(const std::string& sTarget, const std::string& sWhy)
{
    throw EFCreateError("Cannot create file \"" + sTarget + "\".", sWhy);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The account name of Uid, its number where the system knows no name.
std::string AccountName(uid_t Uid)
{
    std::vector<char> buf(16384);
    passwd pw{}, *found = nullptr;
    if (::getpwuid_r(Uid, &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name && *found->pw_name)
        return found->pw_name;
    return std::to_string(Uid);
}

enum TSideFile { sfLock, sfTemporary };

// A side file at sPath that keeps the writer from its target, for sReason:
// the text names the file, and its owner where that is another account (a
// file of another user in a shared folder, or root's after a writer run with
// sudo), who can remove it.
std::string Blocking(TSideFile Kind, const std::string& sPath, const std::string& sReason)
{
    struct stat st{};
    if (::lstat(sPath.c_str(), &st) != 0 || st.st_uid == ::geteuid())
        return Format(Kind == sfLock ? rsAfLockUnusable : rsAfTempUnusable, {sPath, sReason});
    const std::string owner = AccountName(st.st_uid);
    return Format(Kind == sfLock ? rsAfLockOfUser : rsAfTempOfUser, {sPath, owner, sReason, owner});
}

// Why the side file sPath could not be opened (Err): a link is named as one.
std::string SideFileReason(const std::string& sPath, int Err)
{
    struct stat st{};
    if (::lstat(sPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return rsAfSymbolicLink;
    return Reason(Err);
}

// An existing target must be a regular file (links followed); false when
// there is none.
bool CheckTarget(const std::string& sTarget, struct stat& st)
{
    if (::stat(sTarget.c_str(), &st) != 0) {
        if (errno == ENOENT) return false;
        Refuse(sTarget, Reason(errno));
    }
    if (!S_ISREG(st.st_mode)) Refuse(sTarget, rsAfNotRegular);
    if (IsWriteProtected(sTarget)) Refuse(sTarget, rsAfWriteProtected);
    return true;
}

// A measurement file that is being loaded is held with a shared flock:
// replacing it under the reader would be legal, but the old rule of the suite
// is that a file in use is not overwritten. The exclusive hold taken here
// keeps new readers out until the replacement is done; -1 for a target that
// cannot be opened (the rename decides).
int HoldTarget(const std::string& sTarget)
{
    int fd = ::open(sTarget.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        if (held) Refuse(sTarget, rsAfInUse);
        return -1;
    }
    return fd;
}

// Anything under the name, also a dangling link.
bool PathTaken(const std::string& sPath)
{
    struct stat st;
    return ::lstat(sPath.c_str(), &st) == 0 || errno != ENOENT;
}

// rename that never replaces; where the file system lacks it, a hard link
// does the same (EEXIST when the name is taken).
bool RenameNoReplace(const std::string& sFrom, const std::string& sTo)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, sFrom.c_str(), AT_FDCWD, sTo.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    if (::link(sFrom.c_str(), sTo.c_str()) != 0) return false;
    ::unlink(sFrom.c_str());
    return true;
}

// What a writer puts into its lock file, so that the clean-up below knows the
// pair for the suite's own: another program's ".notes.tmp" beside a
// ".notes.lock" holds no such mark and is never removed.
constexpr char cWriterMark[] = "QIR atomic writer: the temporary file beside is incomplete\n";
constexpr std::size_t cWriterMarkSize = sizeof cWriterMark - 1;

// Marks a lock file that this writer holds. A file with other contents is
// not overwritten (it is not the suite's).
void MarkLock(int fd)
{
    struct stat st{};
    if (::fstat(fd, &st) != 0 || st.st_size != 0) return;
    // A lock without its mark only stays unrecognised when the writer dies.
    (void)!::pwrite(fd, cWriterMark, cWriterMarkSize, 0);
}

// A file of this user's own, never a link: in a shared folder another
// account can put anything beside this user's files, a lock with the
// writer's mark too.
bool OwnPlainFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == ::geteuid(); }

// The lock file sPath, opened as it stands (never created, never through a
// link) and held with flock, when it is this user's own and holds the
// writer's mark: -1 when it is not there, a live writer holds it, or it is
// not this user's writer's.
int HoldStaleLock(const std::string& sPath)
{
    const int fd = ::open(sPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat a{}, b{};
    char buf[cWriterMarkSize + 1];
    // A second name of one of this user's locks is not taken for that lock.
    const bool ours = ::fstat(fd, &a) == 0 && OwnPlainFile(a) && a.st_nlink == 1 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                      ::lstat(sPath.c_str(), &b) == 0 && SameFile(a, b) &&
                      ::pread(fd, buf, sizeof buf, 0) == static_cast<ssize_t>(cWriterMarkSize) &&
                      std::memcmp(buf, cWriterMark, cWriterMarkSize) == 0;
    if (ours) return fd;
    ::close(fd);
    return -1;
}

// A writer killed while it wrote (kill -9, a crash, a power cut) leaves its
// hidden ".<name>.tmp" and ".<name>.lock" behind, the temporary file as large
// as it had grown. The next writer in the folder removes each such pair whose
// lock holds the writer's mark and no one holds, both files this user's own
// (regular files, not links); a live writer holds its lock until its
// temporary file is gone, so its files stay, and so do another account's.
void RemoveStaleTemporaries(const std::string& sDir, const std::string& sOwnLock)
{
    DIR* d = ::opendir(sDir.empty() ? "." : sDir.c_str());
    if (!d) return;
    std::vector<std::string> stems;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n.size() > 6 && n[0] == '.' && n.compare(n.size() - 5, 5, ".lock") == 0)
            stems.push_back(n.substr(0, n.size() - 5));
    }
    ::closedir(d);
    for (const std::string& stem : stems) {
        const std::string tmp = sDir + stem + ".tmp", lock = sDir + stem + ".lock";
        if (lock == sOwnLock) continue;
        struct stat st{};
        if (::lstat(tmp.c_str(), &st) != 0 || !OwnPlainFile(st)) continue;
        const int fd = HoldStaleLock(lock);
        if (fd < 0) continue; // a live writer's, or not ours
        // Held now: no one writes under this name until the lock file is gone.
        if (::lstat(tmp.c_str(), &st) == 0 && OwnPlainFile(st)) ::unlink(tmp.c_str());
        ::unlink(lock.c_str());
        ::close(fd);
    }
}

} // namespace

std::string SideFileName(const std::string& sTarget, const char* sSuffix)
{
    const std::size_t slash = sTarget.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : sTarget.substr(0, slash + 1);
    return dir + SideName(slash == std::string::npos ? sTarget : sTarget.substr(slash + 1), sSuffix);
}

int HoldSideFile(const std::string& sPath, std::string& sWhy, bool& bBusy)
{
    bBusy = false;
    // The holder removes the file when it is done, so one that opened the old
    // file before that retries on the file that is there now.
    for (int attempt = 0; attempt <= 100; ++attempt) {
        int fd = ::open(sPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
        bool readOnly = false;
        if (fd < 0) {
            const int err = errno;
            // One this user may not write (another account's, or any but the
            // user's own in a shared folder): flock needs only read access.
            if (err == EACCES || err == EPERM) {
                fd = ::open(sPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
                readOnly = fd >= 0;
            }
            if (fd < 0) {
                // Without a file there the folder refused it.
                sWhy = PathTaken(sPath) ? Blocking(sfLock, sPath, SideFileReason(sPath, errno)) : Reason(err);
                return -1;
            }
        }
        struct stat a{}, b{};
        if (::fstat(fd, &a) != 0 || !S_ISREG(a.st_mode)) {
            ::close(fd);
            sWhy = Blocking(sfLock, sPath, rsAfSideNotRegular);
            return -1;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            bBusy = err == EWOULDBLOCK;
            sWhy = !bBusy ? Reason(err)
                   : a.st_uid == ::geteuid()
                       ? rsAfBeingWritten.Text()
                       : Format(rsAfBeingWrittenBy, {sPath, AccountName(a.st_uid)});
            return -1;
        }
        if (::lstat(sPath.c_str(), &b) != 0 || !SameFile(a, b)) {
            ::close(fd);
            continue;
        }
        // Another account's lock that no one holds, left by a writer that
        // ended (one run with sudo, killed): where this user may remove it,
        // one of the user's own takes its place; elsewhere it serves as it is.
        if (readOnly && ::unlink(sPath.c_str()) == 0) {
            ::close(fd);
            continue;
        }
        return fd;
    }
    sWhy = rsAfLockChanging;
    return -1;
}

bool IsWriteProtected(const std::string& sFile)
{
    struct stat st{};
    if (::stat(sFile.c_str(), &st) != 0) return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::access(sFile.c_str(), W_OK) != 0 && errno != ENOENT;
}

THiddenTempFile::THiddenTempFile(const std::string& sBeside)
{
    // The lock comes first, held and marked before the file it guards exists,
    // so no clean-up ever finds the file without its live lock.
    const std::string stem = SideFileName(sBeside, "~XXXXXX");
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string lock = stem + ".lock";
        lock.push_back('\0');
        const int fd = ::mkostemps(lock.data(), 5, O_CLOEXEC);
        if (fd < 0) Refuse(sBeside, Reason(errno));
        lock.pop_back();
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::unlink(lock.c_str());
            ::close(fd);
            Refuse(sBeside, Reason(err));
        }
        MarkLock(fd);
        const std::string name = lock.substr(0, lock.size() - 5) + ".tmp";
        const int tmp = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
        const int err = errno;
        if (tmp >= 0) {
            ::close(tmp);
            FName = name;
            FLock = lock;
            FLockFd = fd;
            return;
        }
        ::unlink(lock.c_str());
        ::close(fd);
        if (err != EEXIST) Refuse(sBeside, Reason(err)); // else another program's file of that name: a new name
    }
    Refuse(sBeside, rsAfNoUnusedName);
}

THiddenTempFile::~THiddenTempFile() { Remove(); }

void THiddenTempFile::Remove() noexcept
{
    if (FLockFd < 0) return;
    ::unlink(FName.c_str());
    ::unlink(FLock.c_str());
    ::close(FLockFd);
    FLockFd = -1;
}

TAtomicFile::TAtomicFile(const std::string& sTarget, int iFixedMode) : FTarget(sTarget)
{
    const std::size_t slash = sTarget.rfind('/');
    const std::string name = slash == std::string::npos ? sTarget : sTarget.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") Refuse(sTarget, rsAfNotFileName);
    FTemp = SideFileName(sTarget, ".tmp");
    FLock = SideFileName(sTarget, ".lock");

    struct stat st{};
    const bool exists = CheckTarget(sTarget, st);

    // The lock: a sidecar file held with flock.
    std::string why;
    bool busy = false;
    FLockFd = HoldSideFile(FLock, why, busy);
    if (FLockFd < 0) Refuse(sTarget, why);
    MarkLock(FLockFd);
    RemoveStaleTemporaries(slash == std::string::npos ? std::string() : sTarget.substr(0, slash + 1), FLock);

    try {
        if (exists) FHeldFd = HoldTarget(sTarget);
        // Under the lock no one else writes this temporary file: one that is
        // there was left by a killed writer and is replaced.
        for (int attempt = 0; FFd < 0; ++attempt) {
            FFd = ::open(FTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                         iFixedMode >= 0 ? static_cast<mode_t>(iFixedMode & 0777) : 0666);
            if (FFd >= 0) break;
            const int err = errno;
            if (err != EEXIST || attempt > 0) Refuse(sTarget, Reason(err));
            if (::unlink(FTemp.c_str()) != 0) Refuse(sTarget, Blocking(sfTemporary, FTemp, Reason(errno)));
        }
        // A fixed mode holds whatever the umask and the replaced file had; else a
        // replaced file keeps its permissions.
        if (iFixedMode >= 0) {
            if (::fchmod(FFd, static_cast<mode_t>(iFixedMode & 0777)) != 0) Refuse(sTarget, Reason(errno));
        } else if (exists) {
            (void)::fchmod(FFd, st.st_mode & 07777);
        }
    } catch (...) {
        Discard();
        throw;
    }
}

TAtomicFile::~TAtomicFile()
{
    if (!FCommitted) Discard();
}

void TAtomicFile::Write(const void* p, std::size_t n)
{
    if (FFd < 0) throw EWriteError("Cannot write file \"" + FTarget + "\".", rsAfClosed);
    const char* c = static_cast<const char*>(p);
    while (n > 0) {
        ssize_t w = ::write(FFd, c, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            throw EWriteError("Cannot write file \"" + FTarget + "\".", Reason(errno));
        }
        c += w;
        n -= static_cast<std::size_t>(w);
    }
}

void TAtomicFile::Commit() { Finish(true); }

bool TAtomicFile::CommitNew() { return Finish(false); }

bool TAtomicFile::Finish(bool bReplace)
{
    if (FCommitted) return true;
    if (FFd < 0) throw EWriteError("Cannot write file \"" + FTarget + "\".", rsAfClosed);
    auto fail = [&](const std::string& sWhy) {
        Discard();
        throw EWriteError("Cannot write file \"" + FTarget + "\".", sWhy);
    };
    if (!bReplace && PathTaken(FTarget)) {
        Discard();
        return false;
    }
    if (::fsync(FFd) != 0 && errno != EINVAL) fail(Reason(errno));
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0) fail(Reason(errno));
    if (bReplace) {
        // The target may have become something else meanwhile; it is not replaced.
        struct stat st;
        if (::stat(FTarget.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) fail(rsAfNotRegular);
        if (IsWriteProtected(FTarget)) fail(rsAfWriteProtected);
        if (::rename(FTemp.c_str(), FTarget.c_str()) != 0) fail(Reason(errno));
    } else if (!RenameNoReplace(FTemp, FTarget)) {
        if (errno != EEXIST) fail(Reason(errno));
        Discard(); // a file came meanwhile: it stays
        return false;
    }
    FCommitted = true;
    // The rename itself reaches the disk with the folder.
    const std::size_t slash = FTarget.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : FTarget.substr(0, slash + 1);
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    Release();
    return true;
}

void TAtomicFile::Discard() noexcept
{
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
    if (!FCommitted && FLockFd >= 0) ::unlink(FTemp.c_str());
    Release();
}

void TAtomicFile::Release() noexcept
{
    if (FHeldFd >= 0) {
        ::close(FHeldFd);
        FHeldFd = -1;
    }
    if (FLockFd < 0) return;
    // Removed while held: see the constructor's retry.
    ::unlink(FLock.c_str());
    ::close(FLockFd);
    FLockFd = -1;
}
