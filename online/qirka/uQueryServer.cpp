#include "online/qirka/uQueryServer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_map>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "online/qirka/uServerData.h"

namespace online_qirka {

namespace {
using TClock = std::chrono::steady_clock;
using TTime = TClock::time_point;

// However few descriptors the process may open, the server holds this many
// clients (what it held before it counted them); past the system's limit it
// closes for a newcomer as it does when full.
constexpr int cFewestClients = 16;
// A listener that found no room tries again after this, also when nothing
// of its own changed (descriptors the rest of the program gave back).
constexpr std::chrono::milliseconds cRetry(1000);
constexpr int cEvents = 256;

std::string ErrorMessage(int Code) { return std::error_code(Code, std::generic_category()).message(); }

// How far the system lets a process raise its limit of open files.
long SystemFileMax()
{
    long n = 0;
    std::ifstream("/proc/sys/fs/nr_open") >> n;
    return n > 0 ? n : 1024 * 1024;
}

// The address as the allow-list names it: an IPv4 client on an IPv6 socket
// without its "::ffff:" prefix.
std::string AddressText(const sockaddr_storage& a)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, text, sizeof text);
    } else if (a.ss_family == AF_INET6) {
        const in6_addr& v6 = reinterpret_cast<const sockaddr_in6&>(a).sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&v6)) ::inet_ntop(AF_INET, &v6.s6_addr[12], text, sizeof text);
        else ::inet_ntop(AF_INET6, &v6, text, sizeof text);
    }
    return text;
}

bool Transient(int Code) { return Code == EAGAIN || Code == EWOULDBLOCK || Code == EINTR; }
// How a peer ends a connection: nothing to tell the user.
bool PeerGone(int Code) { return Code == ECONNRESET || Code == EPIPE || Code == ETIMEDOUT; }
} // namespace

long RaiseOpenFileLimit()
{
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) != 0) return 1024;
    if (r.rlim_cur < r.rlim_max) {
        rlimit want = r;
        want.rlim_cur = r.rlim_max == RLIM_INFINITY ? rlim_t(SystemFileMax()) : r.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &want) == 0) r = want;
    }
    return r.rlim_cur == RLIM_INFINITY ? SystemFileMax() : long(std::min<rlim_t>(r.rlim_cur, LONG_MAX));
}

int OpenDescriptors()
{
    std::error_code ec;
    int n = 0;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) ++n;
    // The listing's own descriptor is among them.
    return ec || n == 0 ? 64 : n - 1;
}

// The server's thread and everything it owns: the listening socket, the
// epoll set, a wake-up descriptor and the clients.
class TQueryServer::TLoop {
public:
    TLoop(TQueryServer& Owner, int Listen, std::string AllowList)
        : FOwner(Owner), FListen(Listen), FAllowList(std::move(AllowList))
    {
    }
    ~TLoop()
    {
        if (FThread.joinable()) {
            FStop = true;
            const uint64_t one = 1;
            (void)!::write(FWake, &one, sizeof one);
            FThread.join();
        }
        for (const auto& [fd, c] : FClients) ::close(fd);
        for (const int fd : {FHeld, FListen, FEpoll, FWake})
            if (fd >= 0) ::close(fd);
    }
    // False with the system's error number when the thread cannot run.
    int Start()
    {
        FEpoll = ::epoll_create1(EPOLL_CLOEXEC);
        if (FEpoll < 0) return errno;
        FWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (FWake < 0) return errno;
        for (const int fd : {FWake, FListen}) {
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = uint32_t(fd);
            if (::epoll_ctl(FEpoll, EPOLL_CTL_ADD, fd, &ev) != 0) return errno;
        }
        FThread = std::thread([this] { Run(); });
        return 0;
    }

private:
    struct TClient {
        uint64_t Id = 0; // connection order
        TTime Connected;
        TTime Deadline{};     // for the rest of a begun request; none when zero
        std::string Pending;  // a begun "QIR?": a few bytes, held in the string itself
        std::string Out;      // answers the system would not take yet
        uint64_t Stalled = 0; // its place among the stalled clients; 0: it is not one
        TTime Asked{};        // when its last whole "QIR?" came; zero: none yet
        bool AskedAgain = false; // more than one came
        bool Writing = false; // watched for room to send
    };

    static uint64_t Tag(int Fd, uint64_t Id) { return (Id << 32) | uint32_t(Fd); }

    void Run()
    {
        epoll_event events[cEvents];
        while (!FStop) {
            const int n = ::epoll_wait(FEpoll, events, cEvents, Timeout());
            if (n < 0 && errno != EINTR) {
                Report(errno);
                return;
            }
            for (int i = 0; i < n; ++i) Dispatch(events[i]);
            Expire();
            if (FPaused && TClock::now() >= FRetryAt) Resume();
            if (FResumed) {
                FResumed = false;
                Accept();
            }
        }
    }

    int Timeout() const
    {
        TTime next = TTime::max();
        if (!FDeadlines.empty()) next = std::get<0>(*FDeadlines.begin());
        if (FPaused) next = std::min(next, FRetryAt);
        if (FResumed) return 0;
        if (next == TTime::max()) return -1;
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(next - TClock::now()).count();
        return int(std::clamp<int64_t>(ms, 0, INT_MAX));
    }

    void Dispatch(const epoll_event& e)
    {
        const int fd = int(uint32_t(e.data.u64));
        if (fd == FWake) {
            uint64_t v;
            (void)!::read(FWake, &v, sizeof v);
            return;
        }
        if (fd == FListen) {
            Accept();
            return;
        }
        // A client closed earlier in this round may have left its number to a newcomer.
        auto it = FClients.find(fd);
        if (it == FClients.end() || uint32_t(it->second.Id) != uint32_t(e.data.u64 >> 32)) return;
        if ((e.events & EPOLLOUT) && !Flush(fd, it->second)) return;
        if (e.events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) Read(fd, it->second);
    }

    // Takes in every waiting connection while there is room or room can be
    // made. One that finds no room is held, unread, until there is; the rest
    // wait in the system's queue.
    void Accept()
    {
        for (;;) {
            if (FHeld < 0) {
                sockaddr_storage a{};
                socklen_t len = sizeof a;
                const int fd = ::accept4(FListen, reinterpret_cast<sockaddr*>(&a), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) {
                    const int e = errno;
                    if (e == EAGAIN || e == EWOULDBLOCK) return;
                    // The connection went before it was taken, or a firewall refused it.
                    if (e == EINTR || e == ECONNABORTED || e == EPROTO || e == EPERM) continue;
                    Report(e);
                    // Out of descriptors or memory: as full as it gets. The
                    // listener, still ready, comes back in the next round.
                    if ((e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM) && MakeRoom()) return;
                    Pause();
                    return;
                }
                if (!IsClientAllowed(AddressText(a), FAllowList)) {
                    ::close(fd);
                    continue;
                }
                FHeld = fd;
            }
            if (int(FClients.size()) >= FOwner.FCapacity && !MakeRoom()) {
                Pause();
                return;
            }
            const int fd = FHeld;
            FHeld = -1;
            Admit(fd);
        }
    }

    void Admit(int Fd)
    {
        const uint64_t id = ++FNextId;
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLRDHUP;
        ev.data.u64 = Tag(Fd, id);
        if (::epoll_ctl(FEpoll, EPOLL_CTL_ADD, Fd, &ev) != 0) {
            Report(errno);
            ::close(Fd);
            return;
        }
        TClient& c = FClients[Fd];
        c = TClient{};
        c.Id = id;
        c.Connected = TClock::now();
        FNeverAsked.emplace(id, Fd);
        Changed();
        // A client sends its request right after connecting: answered now,
        // before the rest of a burst of newcomers is taken in.
        Read(Fd, c);
    }

    // One request's worth at a time, so that a client that sends without end
    // waits its turn among the others. False when the client was closed.
    bool Read(int Fd, TClient& c)
    {
        const ssize_t n = ::recv(Fd, FBuffer, sizeof FBuffer - c.Pending.size(), 0);
        if (n > 0) return Take(Fd, c, std::string_view(FBuffer, size_t(n)));
        if (n < 0 && Transient(errno)) return true;
        if (n < 0 && !PeerGone(errno)) Report(errno);
        Remove(Fd);
        return false;
    }

    // Answers what the bytes Got complete. False when the client was closed.
    bool Take(int Fd, TClient& c, std::string_view Got)
    {
        std::string data = c.Pending;
        data += Got;
        c.Pending.clear();
        std::string request;
        while (TakeRequest(data, request)) {
            // Only the request itself counts as asking: other bytes are
            // answered as they came and leave the client where it was.
            if (request == cServerRequest) NoteRequest(Fd, c);
            if (!Send(Fd, c, FOwner.FAnswer ? FOwner.FAnswer(request) : std::string())) return false;
        }
        // What is left is the beginning of a "QIR?": copied, not moved, so
        // the client keeps no buffer of the size of what came.
        c.Pending = std::string_view(data);
        // The first byte of a request starts its deadline; more bytes do not extend it.
        if (c.Pending.empty()) {
            ClearDeadline(Fd, c);
        } else if (c.Deadline == TTime{}) {
            c.Deadline = TClock::now() + std::chrono::milliseconds(FOwner.FIncompleteMs.load());
            FDeadlines.emplace(c.Deadline, Fd, c.Id);
        }
        Stall(Fd, c);
        return true;
    }

    // A client that asked once may be closed for a newcomer from now on (the
    // listener, resting, is woken); one that asked again keeps its place for
    // a while after each request.
    void NoteRequest(int Fd, TClient& c)
    {
        const TTime now = TClock::now();
        if (c.Asked == TTime{}) {
            FNeverAsked.erase({c.Id, Fd});
            FAskedOnce.emplace(now, Fd);
            Resume();
        } else {
            (c.AskedAgain ? FAskedAgain : FAskedOnce).erase({c.Asked, Fd});
            FAskedAgain.emplace(now, Fd);
            c.AskedAgain = true;
        }
        c.Asked = now;
    }

    bool Send(int Fd, TClient& c, const std::string& Answer)
    {
        size_t sent = 0;
        if (c.Out.empty() && !Answer.empty()) {
            const ssize_t n = ::send(Fd, Answer.data(), Answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && !Transient(errno)) return Failed(Fd, errno);
            sent = n > 0 ? size_t(n) : 0;
        }
        if (sent == Answer.size()) return true;
        c.Out.append(Answer, sent);
        // A peer that sends and never reads would make the unsent answers grow without end.
        if (c.Out.size() > size_t(cMaxQueuedBytes)) {
            Remove(Fd);
            return false;
        }
        Watch(Fd, c, true);
        return true;
    }

    bool Flush(int Fd, TClient& c)
    {
        const ssize_t n = ::send(Fd, c.Out.data(), c.Out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) return Transient(errno) || Failed(Fd, errno);
        c.Out.erase(0, size_t(n));
        if (c.Out.empty()) {
            std::string().swap(c.Out);
            Watch(Fd, c, false);
            Stall(Fd, c);
        }
        return true;
    }

    bool Failed(int Fd, int Code)
    {
        if (!PeerGone(Code)) Report(Code);
        Remove(Fd);
        return false;
    }

    void Watch(int Fd, TClient& c, bool Writing)
    {
        if (c.Writing == Writing) return;
        c.Writing = Writing;
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLRDHUP | (Writing ? EPOLLOUT : 0u);
        ev.data.u64 = Tag(Fd, c.Id);
        ::epoll_ctl(FEpoll, EPOLL_CTL_MOD, Fd, &ev);
    }

    // A client in the middle of a request or with answers unread is one a
    // full server may close before a newcomer.
    void Stall(int Fd, TClient& c)
    {
        const bool stalled = !c.Pending.empty() || !c.Out.empty();
        if (stalled && !c.Stalled) {
            c.Stalled = ++FNextStall;
            FStalled.emplace(c.Stalled, Fd);
            Resume();
        } else if (!stalled && c.Stalled) {
            FStalled.erase({c.Stalled, Fd});
            c.Stalled = 0;
        }
    }

    void ClearDeadline(int Fd, TClient& c)
    {
        if (c.Deadline == TTime{}) return;
        FDeadlines.erase({c.Deadline, Fd, c.Id});
        c.Deadline = TTime{};
    }

    void Expire()
    {
        const TTime now = TClock::now();
        while (!FDeadlines.empty() && std::get<0>(*FDeadlines.begin()) <= now) Remove(std::get<1>(*FDeadlines.begin()));
    }

    // When the client that never asked and came first may be closed for a newcomer.
    TTime NewcomerTimeOver() const
    {
        if (FNeverAsked.empty()) return TTime::max();
        return FClients.at(FNeverAsked.begin()->second).Connected + std::chrono::milliseconds(FOwner.FNewcomerMs.load());
    }

    // When the client that asked again the longest ago may be closed for a newcomer.
    TTime AskAgainOver() const
    {
        if (FAskedAgain.empty()) return TTime::max();
        return FAskedAgain.begin()->first + std::chrono::milliseconds(FOwner.FAskAgainMs.load());
    }

    // Closes the client that shows it wants the least; false when one that
    // never asked is still in its time to ask (it goes first once that is
    // over), or when every client is one that keeps asking.
    bool MakeRoom()
    {
        const TTime now = TClock::now();
        int victim = -1;
        if (now >= NewcomerTimeOver()) {
            victim = FNeverAsked.begin()->second;
        } else if (!FStalled.empty()) {
            victim = FStalled.begin()->second;
        } else if (FNeverAsked.empty()) {
            // Of those that asked, the one whose last request is the longest ago.
            const bool again = now >= AskAgainOver();
            if (!FAskedOnce.empty() && (!again || *FAskedOnce.begin() < *FAskedAgain.begin()))
                victim = FAskedOnce.begin()->second;
            else if (again)
                victim = FAskedAgain.begin()->second;
        }
        if (victim < 0) return false;
        Remove(victim);
        return true;
    }

    void Remove(int Fd)
    {
        const auto it = FClients.find(Fd);
        if (it == FClients.end()) return;
        TClient& c = it->second;
        if (c.Asked == TTime{}) FNeverAsked.erase({c.Id, Fd});
        else (c.AskedAgain ? FAskedAgain : FAskedOnce).erase({c.Asked, Fd});
        if (c.Stalled) FStalled.erase({c.Stalled, Fd});
        ClearDeadline(Fd, c);
        ::close(Fd); // it leaves the epoll set with it
        FClients.erase(it);
        Changed();
        Resume();
    }

    // The listener rests while there is no room, and is woken by room (a
    // client that left or may now be closed: one that stalls or asks for the
    // first time, the first newcomer whose time to ask is over, or the first
    // that asked again whose time to ask again is over) or by the retry. The newcomer
    // held meanwhile is taken in after the round's work on the clients, never
    // inside it: taking it in could close the client being served.
    void Pause()
    {
        if (FPaused) return;
        ::epoll_ctl(FEpoll, EPOLL_CTL_DEL, FListen, nullptr);
        FPaused = true;
        // Those that asked wait for those that never did: while one of these
        // is in its time to ask, the end of a time to ask again frees nothing.
        const TTime askAgain = FNeverAsked.empty() ? AskAgainOver() : TTime::max();
        FRetryAt = std::min({TClock::now() + cRetry, NewcomerTimeOver(), askAgain});
    }
    void Resume()
    {
        if (!FPaused) return;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = uint32_t(FListen);
        ::epoll_ctl(FEpoll, EPOLL_CTL_ADD, FListen, &ev);
        FPaused = false;
        FResumed = true;
    }

    void Changed()
    {
        FOwner.FConnections = int(FClients.size());
        if (FOwner.OnConnectionsChanged) FOwner.OnConnectionsChanged(int(FClients.size()));
    }
    void Report(int Code)
    {
        if (FOwner.OnError) FOwner.OnError(Code, ErrorMessage(Code));
    }

    TQueryServer& FOwner;
    const int FListen;
    int FEpoll = -1;
    int FWake = -1;
    const std::string FAllowList;
    std::unordered_map<int, TClient> FClients;
    // (connection order, descriptor) of the clients that never asked,
    // (order of stalling, descriptor) of the stalled ones, and (last whole
    // request, descriptor) of those that asked once and of those that asked
    // again: the first of each is the one a full server closes first, the
    // first that never asked only once its time to ask is over, the first
    // that asked again only once its time to ask again is over.
    std::set<std::pair<uint64_t, int>> FNeverAsked;
    std::set<std::pair<uint64_t, int>> FStalled;
    std::set<std::pair<TTime, int>> FAskedOnce;
    std::set<std::pair<TTime, int>> FAskedAgain;
    std::set<std::tuple<TTime, int, uint64_t>> FDeadlines;
    uint64_t FNextId = 0;
    uint64_t FNextStall = 0;
    int FHeld = -1; // a newcomer that found no room
    bool FPaused = false;
    bool FResumed = false;
    TTime FRetryAt;
    std::atomic<bool> FStop{false};
    std::thread FThread;
    char FBuffer[cMaxRequestBytes];
};

TQueryServer::TQueryServer(TAnswer Answer)
    : FAnswer(std::move(Answer)), FIncompleteMs(cIncompleteMilliseconds), FNewcomerMs(cNewcomerMilliseconds),
      FAskAgainMs(cAskAgainMilliseconds)
{
}

TQueryServer::~TQueryServer() { Close(); }

bool TQueryServer::Open(const std::string& BindAddress, int Port, const std::string& AllowList)
{
    Close();
    FError.clear();
    sockaddr_storage a{};
    socklen_t len = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
    if (Port < 0 || Port > 65535) {
        FError = ErrorMessage(EINVAL);
        return false;
    }
    if (::inet_pton(AF_INET, BindAddress.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(uint16_t(Port));
        len = sizeof *v4;
    } else if (::inet_pton(AF_INET6, BindAddress.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(uint16_t(Port));
        len = sizeof *v6;
    } else {
        FError = ErrorMessage(EINVAL);
        return false;
    }
    const long limit = RaiseOpenFileLimit();
    const int fd = ::socket(a.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        FError = ErrorMessage(errno);
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (a.ss_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    sockaddr_storage bound{};
    socklen_t boundLen = sizeof bound;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLen) != 0) {
        FError = ErrorMessage(errno);
        ::close(fd);
        return false;
    }
    FPort = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                              : reinterpret_cast<sockaddr_in&>(bound).sin_port);
    FCapacity = int(std::clamp<long>(limit - OpenDescriptors() - cReserveDescriptors, cFewestClients, INT_MAX));
    auto loop = std::make_unique<TLoop>(*this, fd, AllowList);
    if (const int e = loop->Start()) {
        FError = ErrorMessage(e);
        return false;
    }
    FLoop = std::move(loop);
    return true;
}

void TQueryServer::Close()
{
    FLoop.reset();
    FConnections = 0;
}

bool TQueryServer::IsOpen() const { return FLoop != nullptr; }
int TQueryServer::Port() const { return FLoop ? FPort : 0; }
std::string TQueryServer::ErrorText() const { return FError; }

} // namespace online_qirka
