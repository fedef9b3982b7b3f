/*
 * Receives audit lines from programs of the same user over a local stream socket and hands them to
 * one callback. Listen opens the socket; the owner then calls Poll again and again, which refills
 * each client's budget, reads ready sockets into Raw, cuts Raw into lines and drops clients that
 * hung up. The work is done inside these calls, without a thread or lock. TakeAll and Drain set
 * the budget aside at the end. The callback runs while FClients is being walked, so it must not
 * call a method that changes that list.
 */
#include "panel/uLogServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "foundation/uClock.h"
#include "foundation/uFormat.h"
#include "foundation/uLogging.h"
#include "foundation/uUserDirs.h"
#include "panel/uLogbookTexts.h"

namespace {

// A folder that belongs to us and that nobody else can enter or list.
bool IsOwnPrivateFolder(const std::string& sDir, std::string& sError)
{
    sError = PrivateFolderProblem(sDir);
    return sError.empty();
}

std::string SystemReason(const std::string& sPath, int iErr)
{
    return "[" + sPath + "]: " + std::strerror(iErr);
}

} // namespace

TLogServer::TLogServer(TLineProc OnLine) : FOnLine(std::move(OnLine)) {}

// Close takes no further lines, so an owner that wants those still waiting in the sockets has to
// call Drain first.
TLogServer::~TLogServer()
{
    Close();
}

bool TLogServer::Listen(const std::string& sPath, std::string& sError)
{
    Close();
    sockaddr_un addr{};
    // sun_path must also hold the closing zero byte, so a path exactly as long as the array is
    // already too long.
    if (sPath.empty() || sPath.size() >= sizeof addr.sun_path) {
        sError = SystemReason(sPath, sPath.empty() ? ENOENT : ENAMETOOLONG);
        return false;
    }
    // Comes before lstat and unlink, so nothing is removed in a folder that fails the check.
    if (!IsOwnPrivateFolder(FolderOf(sPath), sError)) return false;
    struct stat st {};
    // lstat does not follow links, so a symbolic link counts as something other than a socket and
    // stays in place.
    if (::lstat(sPath.c_str(), &st) == 0) {
        // A socket left by an earlier run goes; nothing else is removed.
        if (!S_ISSOCK(st.st_mode) || ::unlink(sPath.c_str()) != 0) {
            sError = Format(rsLogSocketTaken, {sPath});
            return false;
        }
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        sError = SystemReason(sPath, errno);
        return false;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, sPath.c_str(), sPath.size() + 1);
    // Only we may connect, also should the folder's rights change later.
    const mode_t old = ::umask(0177);
    // The mask 0177 turns a mode of 0777 into 0600 for the new socket. It applies to the whole
    // process, so it is put back right after bind.
    const int b = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    if (b != 0 || ::listen(fd, 16) != 0) {
        sError = SystemReason(sPath, errno);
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
        // A peer over the cap is closed as well, but only one whose user is another or unknown
        // adds to FRefused.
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

void TLogServer::ReceiveAll(TClient& c, bool bToEnd)
{
    // What is queued now, not what a client keeps adding meanwhile.
    int queued = 0;
    // Example: with 100000 bytes queued, a full first recv takes 65536, the next is limited to the
    // 34464 left, and the loop then stops even if more has arrived.
    if (!bToEnd && ::ioctl(c.Fd, FIONREAD, &queued) != 0) queued = 0;
    // At least one try, which also finds that the client hung up.
    std::size_t left = queued > 0 ? static_cast<std::size_t>(queued) : 1;
    char buf[65536];
    while (!c.Ended && (bToEnd || left > 0)) {
        const ssize_t n = ::recv(c.Fd, buf, bToEnd ? sizeof buf : std::min(sizeof buf, left), 0);
        if (n > 0) {
            c.Raw.append(buf, static_cast<std::size_t>(n));
            left -= std::min(left, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) c.Ended = true;
            break;
        }
    }
}

void TLogServer::Deliver(TClient& c, const std::string& sLine)
{
    // When lines are taken regardless of the budget this can fall below zero; Poll then has to
    // refill it to 1 before the client's next line.
    c.Tokens -= 1;
    if (FOnLine) FOnLine(AuditLineText(sLine));
}

void TLogServer::TakeLines(TClient& c, bool bAll)
{
    std::size_t i = 0;
    while (i < c.Raw.size() && (bAll || c.Tokens >= 1)) {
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
    // What stays in Raw is what the budget held back; an unfinished line has already moved to
    // Line.
    c.Raw.erase(0, i);
}

void TLogServer::Poll(int iTimeoutMs)
{
    if (FListenFd < 0) return;
    const int64_t now = Clock().NowMs();
    int timeout = iTimeoutMs;
    for (TClient& c : FClients) {
        // Elapsed time buys lines: 100 ms add 5, up to the cap of 200. From an empty budget one
        // line takes 20 ms, and the wait below is shortened to that.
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
        // Not reading lets the socket's buffer fill up, which makes the client wait. An ended
        // client is left out because its hang-up would make poll return at once each time.
        if (c.Ended || !c.Raw.empty()) continue; // what was read waits for the budget
        fds.push_back({c.Fd, POLLIN, 0});
        which.push_back(k);
    }
    if (::poll(fds.data(), fds.size(), timeout) > 0) {
        for (std::size_t k = 0; k < which.size(); ++k) {
            // fds[0] is the listening socket, so entry k of which belongs to fds[k + 1]. Any event
            // counts, since Receive turns a hang-up or an error into Ended.
            if (!fds[k + 1].revents) continue;
            TClient& c = FClients[which[k]];
            Receive(c);
            TakeLines(c);
        }
        // Stands after the loop because a new client can make FClients move its elements.
        if (fds[0].revents & POLLIN) Accept();
    }

    DropEnded(false);
}

void TLogServer::DropEnded(bool bAll)
{
    for (auto it = FClients.begin(); it != FClients.end();) {
        if (it->Ended && it->Raw.empty()) {
            // Skipping means the line was already delivered cut; CutOff means the server stopped
            // reading, so the piece may be half a line.
            if (!it->Line.empty() && !it->Skipping && !it->CutOff) {
                if (!bAll && it->Tokens < 1) {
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

void TLogServer::TakeAll()
{
    // A client whose connect went through waits in the backlog: it is one of
    // ours, and its lines count as well.
    if (FListenFd >= 0) Accept();
    for (TClient& c : FClients) {
        ReceiveAll(c, false);
        TakeLines(c, true);
    }
    DropEnded(true);
}

void TLogServer::Drain(int iGraceMs)
{
    if (FListenFd < 0) return;
    // Must come before the close, which would drop the connections still waiting in the backlog.
    Accept();
    ::close(FListenFd);
    // Keeps TakeAll from accepting on a closed descriptor and the final Close from unlinking the
    // path again.
    FListenFd = -1;
    ::unlink(FPath.c_str());
    const int64_t deadline = Clock().NowMs() + std::max(0, iGraceMs);
    for (;;) {
        TakeAll();
        const int64_t left = deadline - Clock().NowMs();
        // Tested after TakeAll, so one full pass is made even without any grace time.
        if (FClients.empty() || left <= 0) break;
        std::vector<pollfd> fds;
        for (const TClient& c : FClients) fds.push_back({c.Fd, POLLIN, 0});
        ::poll(fds.data(), fds.size(), static_cast<int>(std::min<int64_t>(left, 100)));
    }
    // What a client sends from now on fails on its side (EPIPE); what it sent
    // before is in its socket and is taken to the end.
    for (TClient& c : FClients) {
        ::shutdown(c.Fd, SHUT_RD);
        c.CutOff = true;
        ReceiveAll(c, true);
        TakeLines(c, true);
        c.Ended = true;
    }
    DropEnded(true);
    Close();
}
