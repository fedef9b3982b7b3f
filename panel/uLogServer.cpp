#include "panel/uLogServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "foundation/uClock.h"
#include "foundation/uLogging.h"
#include "foundation/uUserDirs.h"

namespace {

// A folder that belongs to us and that nobody else can enter or list.
bool IsOwnPrivateFolder(const std::string& sDir, std::string& sError)
{
    struct stat st {};
    if (::lstat(sDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        sError = "no folder " + sDir;
        return false;
    }
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        sError = "the folder " + sDir + " is open to other users";
        return false;
    }
    return true;
}

} // namespace

TLogServer::TLogServer(TLineProc OnLine) : FOnLine(std::move(OnLine)) {}

TLogServer::~TLogServer()
{
    Close();
}

bool TLogServer::Listen(const std::string& sPath, std::string& sError)
{
    Close();
    sockaddr_un addr{};
    if (sPath.empty() || sPath.size() >= sizeof addr.sun_path) {
        sError = "no usable socket path";
        return false;
    }
    if (!IsOwnPrivateFolder(FolderOf(sPath), sError)) return false;
    struct stat st {};
    if (::lstat(sPath.c_str(), &st) == 0) {
        // A socket left by an earlier run goes; nothing else is removed.
        if (!S_ISSOCK(st.st_mode) || ::unlink(sPath.c_str()) != 0) {
            sError = sPath + " exists and is not an old socket";
            return false;
        }
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        sError = std::strerror(errno);
        return false;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, sPath.c_str(), sPath.size() + 1);
    // Only we may connect, also should the folder's rights change later.
    const mode_t old = ::umask(0177);
    const int b = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    if (b != 0 || ::listen(fd, 16) != 0) {
        sError = std::strerror(errno);
        ::close(fd);
        return false;
    }
    FListenFd = fd;
    FPath = sPath;
    return true;
}

void TLogServer::Close()
{
    for (TClient& c : FClients) ::close(c.Fd);
    FClients.clear();
    if (FListenFd >= 0) {
        ::close(FListenFd);
        FListenFd = -1;
        ::unlink(FPath.c_str());
    }
}

void TLogServer::Accept()
{
    for (;;) {
        const int fd = ::accept4(FListenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        ucred cred{};
        socklen_t len = sizeof cred;
        const bool known = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred;
        const bool ours = known && cred.uid == ::geteuid();
        if (!ours || FClients.size() >= cMaxClients) {
            if (!ours) ++FRefused;
            ::close(fd);
            continue;
        }
        TClient c;
        c.Fd = fd;
        c.LastMs = Clock().NowMs();
        FClients.push_back(std::move(c));
    }
}

void TLogServer::Receive(TClient& c)
{
    char buf[4096];
    const ssize_t n = ::recv(c.Fd, buf, sizeof buf, 0);
    if (n > 0)
        c.Raw.append(buf, static_cast<std::size_t>(n));
    else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        c.Ended = true;
}

void TLogServer::Deliver(TClient& c, const std::string& sLine)
{
    c.Tokens -= 1;
    if (FOnLine) FOnLine(AuditLineText(sLine));
}

void TLogServer::TakeLines(TClient& c)
{
    std::size_t i = 0;
    while (i < c.Raw.size() && c.Tokens >= 1) {
        const char ch = c.Raw[i++];
        if (ch == '\n') {
            if (!c.Skipping) Deliver(c, c.Line);
            c.Line.clear();
            c.Skipping = false;
        } else if (!c.Skipping) {
            c.Line += ch;
            if (c.Line.size() > cAuditLineMax) {
                // Delivered cut now; the rest of it is dropped.
                Deliver(c, c.Line);
                c.Line.clear();
                c.Skipping = true;
            }
        }
    }
    c.Raw.erase(0, i);
}

void TLogServer::Poll(int iTimeoutMs)
{
    if (FListenFd < 0) return;
    const int64_t now = Clock().NowMs();
    int timeout = iTimeoutMs;
    for (TClient& c : FClients) {
        c.Tokens = std::min(cLineBurst, c.Tokens + static_cast<double>(now - c.LastMs) * cLinesPerSecond / 1000.0);
        c.LastMs = now;
        TakeLines(c);
        if (c.Tokens < 1) {
            const int wait = static_cast<int>(std::ceil((1 - c.Tokens) * 1000.0 / cLinesPerSecond));
            timeout = std::min(timeout, std::max(1, wait));
        }
    }

    std::vector<pollfd> fds;
    fds.push_back({FListenFd, POLLIN, 0});
    std::vector<std::size_t> which;
    for (std::size_t k = 0; k < FClients.size(); ++k) {
        const TClient& c = FClients[k];
        if (c.Ended || !c.Raw.empty()) continue; // what was read waits for the budget
        fds.push_back({c.Fd, POLLIN, 0});
        which.push_back(k);
    }
    if (::poll(fds.data(), fds.size(), timeout) > 0) {
        for (std::size_t k = 0; k < which.size(); ++k) {
            if (!fds[k + 1].revents) continue;
            TClient& c = FClients[which[k]];
            Receive(c);
            TakeLines(c);
        }
        if (fds[0].revents & POLLIN) Accept();
    }

    // Clients that hung up go once all they sent is taken.
    for (auto it = FClients.begin(); it != FClients.end();) {
        if (it->Ended && it->Raw.empty()) {
            if (!it->Line.empty() && !it->Skipping) {
                if (it->Tokens < 1) {
                    ++it; // its last line waits for the budget
                    continue;
                }
                Deliver(*it, it->Line);
            }
            ::close(it->Fd);
            it = FClients.erase(it);
        } else {
            ++it;
        }
    }
}
