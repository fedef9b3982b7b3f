#include "foundation/uOwnFiles.h"

#include <atomic>
#include <climits>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int cNotes = 256;

struct TNote {
    bool bUsed = false;
    bool bFolder = false;
    char sPath[PATH_MAX]{};
};

// Taken by the noting threads for a few instructions, and by the signal
// handler, which may interrupt one of them while it holds the lock: the
// handler then waits only a bounded time (see Lock).
std::atomic_flag gLock = ATOMIC_FLAG_INIT;
TNote gNotes[cNotes];

void Lock() noexcept
{
    while (gLock.test_and_set(std::memory_order_acquire)) {
    }
}

void Unlock() noexcept { gLock.clear(std::memory_order_release); }

bool TryLockForAWhile() noexcept
{
    for (long i = 0; i < 20000000L; ++i)
        if (!gLock.test_and_set(std::memory_order_acquire)) return true;
    return false;
}

int Note(const std::string& sPath, bool bFolder)
{
    if (sPath.empty() || sPath.size() >= PATH_MAX || sPath.find('\0') != std::string::npos) return -1;
    Lock();
    int found = -1;
    for (int i = 0; i < cNotes; ++i)
        if (!gNotes[i].bUsed) {
            found = i;
            break;
        }
    if (found >= 0) {
        TNote& n = gNotes[found];
        std::memcpy(n.sPath, sPath.c_str(), sPath.size() + 1);
        n.bFolder = bFolder;
        n.bUsed = true;
    }
    Unlock();
    return found;
}

// The plain files of a folder, then the folder; with system calls only.
void RemoveFolder(const char* sPath) noexcept
{
    const int fd = ::open(sPath, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    alignas(8) char buf[4096];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
        if (n <= 0) break;
        for (long off = 0; off < n;) {
            struct TEntry {
                unsigned long long ino;
                long long off;
                unsigned short reclen;
                unsigned char type;
                char name[1];
            };
            const auto* e = reinterpret_cast<const TEntry*>(buf + off);
            off += e->reclen;
            if (e->name[0] == '.' && (e->name[1] == 0 || (e->name[1] == '.' && e->name[2] == 0))) continue;
            bool plain = e->type == DT_REG;
            if (e->type == DT_UNKNOWN) {
                struct stat st{};
                plain = ::fstatat(fd, e->name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
            }
            if (plain) ::unlinkat(fd, e->name, 0);
        }
    }
    ::close(fd);
    ::rmdir(sPath);
}

} // namespace

int NoteOwnFile(const std::string& sPath) { return Note(sPath, false); }

int NoteOwnFolder(const std::string& sPath)
{
    std::string s = sPath;
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return Note(s, true);
}

void ForgetOwnFile(int& iNote) noexcept
{
    if (iNote < 0 || iNote >= cNotes) {
        iNote = -1;
        return;
    }
    Lock();
    gNotes[iNote].bUsed = false;
    Unlock();
    iNote = -1;
}

void RemoveOwnFilesNow() noexcept
{
    // The process ends right after: the lock is not given back, so no note
    // changes under the removal.
    (void)TryLockForAWhile();
    for (TNote& n : gNotes) {
        if (!n.bUsed) continue;
        if (n.bFolder) RemoveFolder(n.sPath);
        else ::unlink(n.sPath);
    }
}
