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
#include <linux/sockios.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "online/qirka/uServerData.h"

namespace online_qirka {

namespace {
using TClock = std::chrono::steady_clock;
using TTime = TClock::time_point;

// However few descriptors the process may open, the cache holds this many
// clients; past the system's limit the server gives back one of its own for
// a newcomer.
constexpr int cFewestClients = 16;
// A listener that got no descriptor and had none to give back tries again
// after this (descriptors the rest of the program gave back).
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
        for (const int fd : {FListen, FEpoll, FWake})
            if (fd >= 0) ::close(fd);
    }
    // The system's error number when the thread cannot run, else 0.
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
    enum class TPlace : uint8_t { Lobby, Probation, Protected };
    struct TClient {
        uint64_t Id = 0;     // connection order
        uint64_t Quiet = 0;  // the tick of its last whole "QIR?", or of its connection
        bool Asked = false;  // a whole "QIR?" came before
        TPlace Place = TPlace::Lobby;
        bool Writing = false; // watched for room to send
        TTime Deadline{};     // for the rest of a begun request; none when zero
        std::string Pending;  // a begun "QIR?": a few bytes, held in the string itself
        std::string Out;      // answers the system would not take yet
    };
    // (tick, descriptor): the first is the longest quiet.
    using TOrder = std::set<std::pair<uint64_t, int>>;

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
            Fill();
        }
    }

    int Timeout() const
    {
        TTime next = TTime::max();
        if (!FDeadlines.empty()) next = std::get<0>(*FDeadlines.begin());
        if (FPaused) next = std::min(next, FRetryAt);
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

    // Takes in the waiting connections, a round's worth at a time (the
    // listener stays ready for the next round), so that a storm of them
    // does not keep the clients from being served.
    void Accept()
    {
        for (int i = 0; i < cEvents; ++i) {
            sockaddr_storage a{};
            socklen_t len = sizeof a;
            const int fd = ::accept4(FListen, reinterpret_cast<sockaddr*>(&a), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                const int e = errno;
                if (e == EAGAIN || e == EWOULDBLOCK) return;
                // The connection went before it was taken, or a firewall refused it.
                if (e == EINTR || e == ECONNABORTED || e == EPROTO || e == EPERM) continue;
                Report(e);
                // Out of descriptors or memory: a client gives its own back,
                // and the listener, still ready, comes back in the next round.
                if ((e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM) && MakeRoom()) return;
                Pause();
                return;
            }
            if (!IsClientAllowed(AddressText(a), FAllowList)) {
                ::close(fd);
                continue;
            }
            Admit(fd);
        }
    }

    // A newcomer goes into the cache while it has room, else into the lobby,
    // which closes its own longest-quiet newcomer when it is full.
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
        TPlace place = TPlace::Probation;
        if (CacheFull()) {
            place = TPlace::Lobby;
            while (!FLobbyOrder.empty() && int(FLobbyOrder.size()) >= std::max(1, FOwner.FLobby.load())) {
                // Its request may have come since this round began: it is
                // answered and takes its place then, and is not silent.
                const int fd = FLobbyOrder.begin()->second;
                TClient& quiet = FClients.at(fd);
                if (Read(fd, quiet) && quiet.Place == TPlace::Lobby) Remove(fd);
            }
        }
        TClient& c = FClients[Fd];
        c = TClient{};
        c.Id = id;
        c.Quiet = ++FTick;
        Place(Fd, c, place);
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
            // answered as they came and leave the client where it was. The
            // place comes first, so a client that has its answer finds the
            // one it displaced closed already.
            if (request == cServerRequest) Asked(Fd, c);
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
        return true;
    }

    // A whole "QIR?" makes the client the least quiet; a second one protects
    // it. A newcomer of the lobby takes its place in the cache, which closes
    // its longest-quiet client first when it is full.
    void Asked(int Fd, TClient& c)
    {
        Unplace(Fd, c);
        if (c.Place == TPlace::Lobby && CacheFull()) CloseLongestQuiet();
        c.Quiet = ++FTick;
        Place(Fd, c, c.Asked ? TPlace::Protected : TPlace::Probation);
        c.Asked = true;
    }

    bool CacheFull() const { return int(FProbation.size() + FProtected.size()) >= FOwner.FCapacity; }

    TOrder& Order(TPlace Place)
    {
        return Place == TPlace::Lobby ? FLobbyOrder : Place == TPlace::Probation ? FProbation : FProtected;
    }
    void Place(int Fd, TClient& c, TPlace Place)
    {
        c.Place = Place;
        Order(Place).emplace(c.Quiet, Fd);
    }
    void Unplace(int Fd, TClient& c) { Order(c.Place).erase({c.Quiet, Fd}); }

    // Probation first, then the protected.
    bool CloseLongestQuiet()
    {
        const TOrder& from = FProbation.empty() ? FProtected : FProbation;
        if (from.empty()) return false;
        Remove(from.begin()->second);
        return true;
    }

    // Room in the cache (a client left) goes to the lobby's longest-quiet
    // newcomer, which keeps its place by its connection.
    void Fill()
    {
        while (!FLobbyOrder.empty() && !CacheFull()) {
            const int fd = FLobbyOrder.begin()->second;
            TClient& c = FClients.at(fd);
            Unplace(fd, c);
            Place(fd, c, TPlace::Probation);
        }
    }

    // When the system gives no descriptor: one of the lobby's, else the
    // cache's longest-quiet one.
    bool MakeRoom()
    {
        if (!FLobbyOrder.empty()) {
            Remove(FLobbyOrder.begin()->second);
            return true;
        }
        return CloseLongestQuiet();
    }

    bool Send(int Fd, TClient& c, const std::string& Answer)
    {
        size_t sent = 0;
        if (c.Out.empty() && !Answer.empty()) {
            const ssize_t n = ::send(Fd, Answer.data(), Answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && !Transient(errno)) return Failed(Fd, errno);
            sent = n > 0 ? size_t(n) : 0;
        }
        if (sent < Answer.size()) {
            c.Out.append(Answer, sent);
            Watch(Fd, c, true);
        }
        // A peer that asks and never reads would have its answers pile up
        // without end: in the server, and before that in the system's send
        // queue, which grows to megabytes.
        int queued = 0;
        if (::ioctl(Fd, SIOCOUTQ, &queued) != 0 || queued < 0) queued = 0;
        if (c.Out.size() + size_t(queued) > size_t(cMaxQueuedBytes)) {
            Remove(Fd);
            return false;
        }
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

    void Remove(int Fd)
    {
        const auto it = FClients.find(Fd);
        if (it == FClients.end()) return;
        TClient& c = it->second;
        Unplace(Fd, c);
        ClearDeadline(Fd, c);
        ::close(Fd); // it leaves the epoll set with it
        FClients.erase(it);
        Changed();
        Resume();
    }

    // The listener rests only when the system gives no descriptor and no
    // client can give one back; a client that leaves, or the retry, wakes it.
    void Pause()
    {
        if (FPaused) return;
        ::epoll_ctl(FEpoll, EPOLL_CTL_DEL, FListen, nullptr);
        FPaused = true;
        FRetryAt = TClock::now() + cRetry;
    }
    void Resume()
    {
        if (!FPaused) return;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = uint32_t(FListen);
        ::epoll_ctl(FEpoll, EPOLL_CTL_ADD, FListen, &ev);
        FPaused = false;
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
    // The lobby's newcomers and the cache's two segments, each by how long
    // its clients have been quiet.
    TOrder FLobbyOrder;
    TOrder FProbation;
    TOrder FProtected;
    std::set<std::tuple<TTime, int, uint64_t>> FDeadlines;
    uint64_t FNextId = 0;
    uint64_t FTick = 0;
    bool FPaused = false;
    TTime FRetryAt;
    std::atomic<bool> FStop{false};
    std::thread FThread;
    char FBuffer[cMaxRequestBytes];
};

TQueryServer::TQueryServer(TAnswer Answer)
    : FAnswer(std::move(Answer)), FLobby(cLobbyClients), FIncompleteMs(cIncompleteMilliseconds)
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
    FCapacity = int(std::clamp<long>(limit - OpenDescriptors() - cReserveDescriptors - FLobby, cFewestClients,
                                     INT_MAX));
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
