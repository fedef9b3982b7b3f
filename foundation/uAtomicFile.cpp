#include "foundation/uAtomicFile.h"

#include "foundation/uOwnFiles.h"

#include "foundation/uAtomicFileTexts.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uUserDirs.h"
#include "foundation/uFormat.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// The account of a live holder of a lock: another account's is named.
std::string BeingWritten(const std::string& sLock, uid_t Owner)
{
    return Owner == ::geteuid() ? rsAfBeingWritten.Text() : Format(rsAfBeingWrittenBy, {sLock, AccountName(Owner)});
}

// Whether this process may remove other accounts' files from a folder with
// the sticky bit (CAP_FOWNER, which root has); true where it cannot be told.
bool MayRemoveOthersFiles()
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("CapEff:", 0) == 0) {
            constexpr unsigned long long cFowner = 1ull << 3;
            return (std::stoull(line.substr(7), nullptr, 16) & cFowner) != 0;
        }
    return true;
}

// In a folder with the sticky bit (/tmp, a shared 1777 folder) only the owner
// of a name, of the folder, or root may rename over it: the account of a
// target that keeps this user from doing so, "" when nothing does.
std::string StickyOwner(const std::string& sTarget)
{
    struct stat st{}, dir{};
    if (::lstat(sTarget.c_str(), &st) != 0 || ::stat(FolderOf(sTarget).c_str(), &dir) != 0) return {};
    const uid_t me = ::geteuid();
    if ((dir.st_mode & S_ISVTX) == 0 || st.st_uid == me || dir.st_uid == me || MayRemoveOthersFiles()) return {};
    return AccountName(st.st_uid);
}

std::string StickyReason(const std::string& sOwner) { return Format(rsAfStickyOwner, {sOwner, sOwner}); }

// An existing target must be a regular file (links followed) that this user
// may replace; false when there is none.
bool CheckTarget(const std::string& sTarget, struct stat& st)
{
    if (::stat(sTarget.c_str(), &st) != 0) {
        if (errno == ENOENT) return false;
        Refuse(sTarget, Reason(errno));
    }
    if (!S_ISREG(st.st_mode)) Refuse(sTarget, rsAfNotRegular);
    if (IsWriteProtected(sTarget)) Refuse(sTarget, rsAfWriteProtected);
    if (const std::string owner = StickyOwner(sTarget); !owner.empty()) Refuse(sTarget, StickyReason(owner));
    return true;
}

// The account of another user whose process holds a flock on the file st
// describes (from /proc/locks, whose pids are the holders'); "" when every
// holder is this user's or none can be told (a /proc that hides them).
std::string ForeignFlockHolder(const struct stat& st)
{
    std::ifstream in("/proc/locks");
    char dev[64];
    std::snprintf(dev, sizeof dev, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    for (std::string line; std::getline(in, line);) {
        // "1: FLOCK  ADVISORY  READ  1234 fe:00:5678 0 EOF"; a waiter's line has "->".
        std::istringstream f(line);
        std::string id, kind, mode, access, pid, file;
        if (!(f >> id >> kind >> mode >> access >> pid >> file) || kind != "FLOCK" || file != dev) continue;
        struct stat proc{};
        if (::stat(("/proc/" + pid).c_str(), &proc) == 0 && proc.st_uid != ::geteuid()) return AccountName(proc.st_uid);
    }
    return {};
}

// A measurement file that is being loaded is held with a shared flock:
// replacing it under the reader would be legal, but the old rule of the suite
// is that a file in use is not overwritten. The exclusive hold taken here
// keeps new readers out until the replacement is done; -1 for a target that
// cannot be opened (the rename decides).
int HoldTarget(const std::string& sTarget)
{
    bool bNotRegular = false;
    struct stat st;
    const int fd = OpenRegularFile(sTarget, bNotRegular, &st);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        if (!held) return -1;
        const std::string holder = ForeignFlockHolder(st);
        Refuse(sTarget, holder.empty() ? rsAfInUse.Text() : Format(rsAfInUseBy, {holder}));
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
constexpr std::string_view cWriterMark = "QIR atomic writer: the temporary file beside is incomplete\n";

// Marks a lock file that this process holds. A file with other contents is
// not overwritten (it is not the suite's).
void MarkLock(int fd, std::string_view Mark)
{
    struct stat st{};
    if (::fstat(fd, &st) != 0 || st.st_size != 0) return;
    // A lock without its mark only stays unrecognised when its holder dies.
    (void)!::pwrite(fd, Mark.data(), Mark.size(), 0);
}

// A file of this user's own, never a link: in a shared folder another
// account can put anything beside this user's files, a lock with the
// writer's mark too.
bool OwnPlainFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == ::geteuid(); }

// What stands at a lock file's name, as a look at it finds it.
enum TLockLook {
    lkGone,     // nothing, or the name changed while looking
    lkDead,     // a lock of this user's writer that no one holds: a killed writer's
    lkLive,     // held by a live holder
    lkStranger, // anything else: another program's or account's, a link, a FIFO
};

// Looks at the lock file at sPath without changing it: only a regular file
// is opened (never through a link, never created) and held with flock for
// the look. Its descriptor, still held, for lkDead (this user's own plain
// file by one name, holding exactly Mark), else -1; Owner gets its owner.
int LookAtLock(const std::string& sPath, std::string_view Mark, TLockLook& Look, uid_t& Owner)
{
    struct stat a{}, b{};
    Look = lkStranger;
    if (::lstat(sPath.c_str(), &a) != 0) {
        if (errno == ENOENT) Look = lkGone;
        return -1;
    }
    Owner = a.st_uid;
    if (!S_ISREG(a.st_mode)) return -1; // a device or a FIFO there is never opened
    const int fd = ::open(sPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) Look = lkGone;
        return -1; // one this user may not read stays unknown, and as it is
    }
    if (::fstat(fd, &a) != 0 || !S_ISREG(a.st_mode)) {
        ::close(fd);
        return -1;
    }
    Owner = a.st_uid;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) Look = lkLive;
        ::close(fd);
        return -1;
    }
    // A holder removes its lock before it lets go: the name may hold another file by now.
    if (::lstat(sPath.c_str(), &b) != 0 || !SameFile(a, b)) {
        Look = lkGone;
        ::close(fd);
        return -1;
    }
    std::string buf(Mark.size() + 1, '\0');
    // A second name of one of this user's locks is not taken for that lock.
    if (OwnPlainFile(a) && a.st_nlink == 1 && ::pread(fd, buf.data(), buf.size(), 0) == static_cast<ssize_t>(Mark.size()) &&
        std::string_view(buf.data(), Mark.size()) == Mark) {
        Look = lkDead;
        return fd;
    }
    ::close(fd);
    return -1;
}

// A lock file this writer just made: another writer or a clean-up that
// opened it meanwhile holds it only for its look, so the writer waits for it
// a moment.
bool HoldNewLock(int fd)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The lock at sPath, held and marked with Mark: a new file made here (bNew),
// or a dead holder's of this user's with that mark. -1 with sWhy empty when
// the name is taken by a file that is not such a lock, which stays as it is;
// -1 with sWhy when a live holder has it (bBusy) or the folder takes no file.
int HoldMarkedLock(const std::string& sPath, std::string_view Mark, bool& bNew, bool& bBusy, std::string& sWhy)
{
    bNew = bBusy = false;
    sWhy.clear();
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = ::open(sPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            if (!HoldNewLock(fd)) {
                const int err = errno;
                ::unlink(sPath.c_str());
                ::close(fd);
                sWhy = err == EWOULDBLOCK ? rsAfLockChanging.Text() : Reason(err);
                return -1;
            }
            MarkLock(fd, Mark);
            bNew = true;
            return fd;
        }
        if (errno != EEXIST) {
            sWhy = Reason(errno);
            return -1;
        }
        TLockLook look = lkGone;
        uid_t owner = 0;
        fd = LookAtLock(sPath, Mark, look, owner);
        switch (look) {
        case lkDead: return fd;
        case lkLive:
            bBusy = true;
            sWhy = BeingWritten(sPath, owner);
            return -1;
        case lkStranger: return -1;
        case lkGone: break; // once more
        }
    }
    sWhy = rsAfLockChanging;
    return -1;
}

// Creates the temporary file sPath (never through a link); beside a killed
// writer's lock its temporary file, this user's plain file, is replaced.
// -1 with errno (EEXIST: the name is taken by a file that is not the writer's).
int CreateTemporary(const std::string& sPath, mode_t Mode, bool bDeadWritersPair)
{
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    int fd = ::open(sPath.c_str(), flags, Mode);
    if (fd >= 0 || errno != EEXIST || !bDeadWritersPair) return fd;
    struct stat st{};
    if (::lstat(sPath.c_str(), &st) != 0 || !OwnPlainFile(st)) {
        errno = EEXIST;
        return -1;
    }
    if (::unlink(sPath.c_str()) != 0) return -1;
    return ::open(sPath.c_str(), flags, Mode);
}

// How many pairs of names a writer tries beside its target.
constexpr int cPairNames = 100;

struct TWriterPair {
    std::string Lock, Temp;
    int LockFd = -1, TempFd = -1;
};

// The writer's hidden pair beside sTarget, its lock held and its temporary
// file new: the usual ".<name>.lock" and ".<name>.tmp", else the first of
// ".<name>~1.lock" and ".<name>~1.tmp", ~2, ... whose names are free or a
// killed writer's of this user's. Every writer of a target walks the same
// names, so the first one's lock keeps a second one out; what others put at
// these names (the user's own files, another account's, links) stays as it is.
TWriterPair TakeWriterPair(const std::string& sTarget, mode_t Mode)
{
    for (int k = 0; k < cPairNames; ++k) {
        const std::string stem = k == 0 ? std::string() : "~" + std::to_string(k);
        TWriterPair p;
        p.Lock = SideFileName(sTarget, (stem + ".lock").c_str());
        bool fresh = false, busy = false;
        std::string why;
        p.LockFd = HoldMarkedLock(p.Lock, cWriterMark, fresh, busy, why);
        if (p.LockFd < 0) {
            if (!why.empty()) Refuse(sTarget, why);
            continue;
        }
        p.Temp = SideFileName(sTarget, (stem + ".tmp").c_str());
        p.TempFd = CreateTemporary(p.Temp, Mode, !fresh);
        if (p.TempFd >= 0) return p;
        const int err = errno;
        // Its lock is this writer's (new or a killed writer's of this user's): it goes.
        ::unlink(p.Lock.c_str());
        ::close(p.LockFd);
        if (err != EEXIST) Refuse(sTarget, Reason(err));
    }
    Refuse(sTarget, rsAfNoUnusedName);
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
        TLockLook look = lkGone;
        uid_t owner = 0;
        const int fd = LookAtLock(lock, cWriterMark, look, owner);
        if (look != lkDead) continue; // a live writer's, or not ours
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

int HoldMarkedSideFile(const std::string& sPath, std::string_view sMark, bool& bBusy, std::string& sWhy)
{
    bool fresh = false;
    return HoldMarkedLock(sPath, sMark, fresh, bBusy, sWhy);
}

TSideFileLook LookAtSideFile(const std::string& sPath, std::string_view sMark)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        TLockLook look = lkGone;
        uid_t owner = 0;
        const int fd = LookAtLock(sPath, sMark, look, owner);
        switch (look) {
        case lkGone:
            // A holder removes its file before it lets go: gone, or a new one there.
            if (!PathTaken(sPath)) return TSideFileLook::Free;
            break;
        case lkDead:
            // Held now: no one takes the name until the file is gone.
            ::unlink(sPath.c_str());
            ::close(fd);
            return TSideFileLook::Free;
        case lkLive: return TSideFileLook::Held;
        case lkStranger: return TSideFileLook::Foreign;
        }
    }
    return TSideFileLook::Held;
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
        MarkLock(fd, cWriterMark);
        const std::string name = lock.substr(0, lock.size() - 5) + ".tmp";
        const int tmp = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
        const int err = errno;
        if (tmp >= 0) {
            ::close(tmp);
            FName = name;
            FLock = lock;
            FLockFd = fd;
            FNameNote = NoteOwnFile(FName);
            FLockNote = NoteOwnFile(FLock);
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
    ForgetOwnFile(FNameNote);
    ::unlink(FLock.c_str());
    ForgetOwnFile(FLockNote);
    ::close(FLockFd);
    FLockFd = -1;
}

TAtomicFile::TAtomicFile(const std::string& sTarget, int iFixedMode) : FTarget(sTarget)
{
    const std::size_t slash = sTarget.rfind('/');
    const std::string name = slash == std::string::npos ? sTarget : sTarget.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") Refuse(sTarget, rsAfNotFileName);

    struct stat st{};
    const bool exists = CheckTarget(sTarget, st);
    TWriterPair pair = TakeWriterPair(sTarget, iFixedMode >= 0 ? static_cast<mode_t>(iFixedMode & 0777) : 0666);
    FLock = std::move(pair.Lock);
    FLockFd = pair.LockFd;
    FTemp = std::move(pair.Temp);
    FFd = pair.TempFd;
    FLockNote = NoteOwnFile(FLock);
    FTempNote = NoteOwnFile(FTemp);
    try {
        RemoveStaleTemporaries(slash == std::string::npos ? std::string() : sTarget.substr(0, slash + 1), FLock);
        if (exists) FHeldFd = HoldTarget(sTarget);
        // A fixed mode holds whatever the umask and the replaced file had; else
        // a file replaced keeps its permissions only where it was this user's
        // own: one that another account put there (world-writable, say) gives
        // none of its own to the output, which has the user's usual mode of a
        // new file.
        if (iFixedMode >= 0) {
            if (::fchmod(FFd, static_cast<mode_t>(iFixedMode & 0777)) != 0) Refuse(sTarget, Reason(errno));
        } else if (exists && st.st_uid == ::geteuid()) {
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
    if (FFd < 0) throw WriteError(rsAfClosed);
    const char* c = static_cast<const char*>(p);
    while (n > 0) {
        ssize_t w = ::write(FFd, c, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            throw WriteError(Reason(errno));
        }
        c += w;
        n -= static_cast<std::size_t>(w);
    }
}

EWriteError TAtomicFile::WriteError(const std::string& sWhy) const
{
    return EWriteError("Cannot write file \"" + FTarget + "\".", sWhy);
}

void TAtomicFile::Fail(const std::string& sWhy)
{
    Discard();
    throw WriteError(sWhy);
}

void TAtomicFile::Commit() { Finish(true); }

bool TAtomicFile::CommitNew() { return Finish(false); }

void TAtomicFile::CommitFile(const std::string& sFile)
{
    if (FCommitted) return;
    if (FFd < 0) throw WriteError(rsAfClosed);
    // The file takes the mode this writer's own would have had, and reaches
    // the disk before it takes the name.
    struct stat own{}, st{};
    if (::fstat(FFd, &own) != 0) Fail(Reason(errno));
    const int fd = ::open(sFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) Fail(Reason(errno));
    std::string why;
    if (::fstat(fd, &st) != 0) why = Reason(errno);
    else if (!OwnPlainFile(st) || st.st_nlink != 1 || st.st_dev != own.st_dev) why = rsAfNotRegular;
    else if (::fchmod(fd, own.st_mode & 07777) != 0 || (::fsync(fd) != 0 && errno != EINVAL)) why = Reason(errno);
    ::close(fd);
    if (!why.empty()) Fail(why);
    // This writer's own temporary file, empty, makes way for it.
    ::close(FFd);
    FFd = -1;
    ::unlink(FTemp.c_str());
    FTemp = sFile;
    Install(true);
}

bool TAtomicFile::Finish(bool bReplace)
{
    if (FCommitted) return true;
    if (FFd < 0) throw WriteError(rsAfClosed);
    if (!bReplace && PathTaken(FTarget)) {
        Discard();
        return false;
    }
    if (::fsync(FFd) != 0 && errno != EINVAL) Fail(Reason(errno));
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0) Fail(Reason(errno));
    return Install(bReplace);
}

bool TAtomicFile::Install(bool bReplace)
{
    if (bReplace) {
        // The target may have become something else meanwhile; it is not replaced.
        struct stat st;
        if (::stat(FTarget.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) Fail(rsAfNotRegular);
        if (IsWriteProtected(FTarget)) Fail(rsAfWriteProtected);
        if (::rename(FTemp.c_str(), FTarget.c_str()) != 0) {
            const int err = errno;
            const std::string owner = err == EPERM ? StickyOwner(FTarget) : std::string();
            Fail(owner.empty() ? Reason(err) : StickyReason(owner));
        }
    } else if (!RenameNoReplace(FTemp, FTarget)) {
        if (errno != EEXIST) Fail(Reason(errno));
        Discard(); // a file came meanwhile: it stays
        return false;
    }
    FCommitted = true;
    ForgetOwnFile(FTempNote); // it is the target now
    // The rename itself reaches the disk with the folder.
    int dfd = ::open(FolderOf(FTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    // Only a temporary file this writer made goes (FTemp is set once it is made).
    if (!FCommitted && FLockFd >= 0 && !FTemp.empty()) ::unlink(FTemp.c_str());
    ForgetOwnFile(FTempNote);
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
    ForgetOwnFile(FLockNote);
    ::close(FLockFd);
    FLockFd = -1;
}
