#pragma once
// Clients of the QirKa query server on loopback, as programs and crowds are
// ones: plain blocking sockets for a single peer, a peer that asks at a
// steady pace, and crowds on a thread of their own each (so that what they do
// does not wait on the test): silent ones (or ones that ask once and never
// read), silent ones that keep coming at a steady pace, and crowds whose
// clients ask once, again as soon as their answer has come or at a pace,
// connecting again when closed or not.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace querytest {

using TSteady = std::chrono::steady_clock;

inline int64_t MsSince(TSteady::time_point Start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(TSteady::now() - Start).count();
}

// A blocking socket connected to Port on loopback, with a receive buffer of
// ReceiveBuffer bytes when it is above 0; -1 when it cannot connect.
inline int ConnectedSocket(uint16_t Port, int ReceiveBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (ReceiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &ReceiveBuffer, sizeof ReceiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(Port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    ::close(fd);
    return -1;
}

inline void SetNonBlocking(int Fd) { ::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) | O_NONBLOCK); }

inline bool SendAll(int Fd, const std::string& s)
{
    return Fd >= 0 && ::send(Fd, s.data(), s.size(), MSG_NOSIGNAL) == ssize_t(s.size());
}

// What comes on Fd within TimeoutMs, until Size bytes have come or the
// connection ended (*pEnded then true).
inline std::string ReadFor(int Fd, size_t Size, int TimeoutMs, bool* pEnded = nullptr)
{
    std::string got;
    bool ended = false;
    const auto start = TSteady::now();
    while (!ended && got.size() < Size) {
        const int64_t left = TimeoutMs - MsSince(start);
        if (left <= 0) break;
        pollfd p{Fd, POLLIN, 0};
        if (::poll(&p, 1, int(left)) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::recv(Fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) got.append(buf, size_t(n));
        else ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }
    if (pEnded) *pEnded = ended;
    return got;
}

// Whether the server has closed Fd (what it sent before is read and dropped).
inline bool IsClosed(int Fd)
{
    for (;;) {
        char buf[256];
        const ssize_t n = ::recv(Fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) continue;
        return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }
}

// The same, leaving what the server sent unread.
inline bool IsClosedUnread(int Fd)
{
    pollfd p{Fd, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

// Waits up to TimeoutMs for Done.
template <class F>
bool WaitFor(F&& Done, int TimeoutMs = 30000)
{
    const auto start = TSteady::now();
    while (!Done()) {
        if (MsSince(start) > TimeoutMs) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// One peer as a program is one: connects, and asks when told.
class TPeer {
public:
    explicit TPeer(uint16_t Port, int ReceiveBuffer = 0) : FFd(ConnectedSocket(Port, ReceiveBuffer)) {}
    ~TPeer()
    {
        if (FFd >= 0) ::close(FFd);
    }
    TPeer(const TPeer&) = delete;
    TPeer& operator=(const TPeer&) = delete;
    int Fd() const { return FFd; }
    bool Send(const std::string& s) { return SendAll(FFd, s); }
    // What came for Request (less than Size bytes when the connection ended
    // or nothing came in time).
    std::string Ask(const std::string& Request, size_t Size, int TimeoutMs = 30000)
    {
        return Send(Request) ? ReadFor(FFd, Size, TimeoutMs) : std::string();
    }
    std::string Read(size_t Size, int TimeoutMs = 30000) { return ReadFor(FFd, Size, TimeoutMs); }
    bool Closed() const { return FFd < 0 || IsClosed(FFd); }
    // Whether the server closes it within TimeoutMs.
    bool ClosedWithin(int TimeoutMs) const
    {
        return WaitFor([this] { return Closed(); }, TimeoutMs);
    }

private:
    int FFd;
};

// N clients that connect and send nothing, or only First once; none reads.
class TSilentCrowd {
public:
    TSilentCrowd(uint16_t Port, int N, const std::string& First = {})
    {
        for (int i = 0; i < N; ++i) {
            FFds.push_back(ConnectedSocket(Port));
            if (!First.empty()) SendAll(FFds.back(), First);
        }
    }
    ~TSilentCrowd()
    {
        for (const int fd : FFds)
            if (fd >= 0) ::close(fd);
    }
    TSilentCrowd(const TSilentCrowd&) = delete;
    TSilentCrowd& operator=(const TSilentCrowd&) = delete;
    int Size() const { return int(FFds.size()); }
    int Connected() const
    {
        int n = 0;
        for (const int fd : FFds) n += fd >= 0;
        return n;
    }
    int CountClosed() const
    {
        int n = 0;
        for (const int fd : FFds) n += fd < 0 || IsClosedUnread(fd);
        return n;
    }

private:
    std::vector<int> FFds;
};

// Silent clients that connect PerSecond a second on a thread of their own,
// each held until the trickle is destroyed.
class TSilentTrickle {
public:
    TSilentTrickle(uint16_t Port, int PerSecond) : FThread([this, Port, PerSecond] { Run(Port, PerSecond); }) {}
    ~TSilentTrickle()
    {
        FStop = true;
        FThread.join();
        for (const int fd : FFds)
            if (fd >= 0) ::close(fd);
    }
    TSilentTrickle(const TSilentTrickle&) = delete;
    TSilentTrickle& operator=(const TSilentTrickle&) = delete;
    int Connected() const { return FConnected; }

private:
    void Run(uint16_t Port, int PerSecond)
    {
        const auto start = TSteady::now();
        while (!FStop) {
            if (int64_t(FFds.size()) * 1000 < MsSince(start) * PerSecond) {
                FFds.push_back(ConnectedSocket(Port));
                FConnected += FFds.back() >= 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::vector<int> FFds;
    std::atomic<bool> FStop{false};
    std::atomic<int> FConnected{0};
    std::thread FThread;
};

// One peer on a thread of its own that asks Request as soon as it is
// connected and then every PeriodMs, reading its answer (Answer), on one
// connection, until it is destroyed.
class TSteadyAsker {
public:
    TSteadyAsker(uint16_t Port, std::string Request, std::string Answer, int PeriodMs)
        : FPeer(Port), FRequest(std::move(Request)), FAnswer(std::move(Answer)), FPeriodMs(PeriodMs),
          FFirstSent(FPeer.Send(FRequest)), FThread([this] { Run(); })
    {
    }
    ~TSteadyAsker()
    {
        FStop = true;
        FThread.join();
    }
    TSteadyAsker(const TSteadyAsker&) = delete;
    TSteadyAsker& operator=(const TSteadyAsker&) = delete;
    int Answers() const { return FAnswers; }
    // Its connection was closed, or an answer did not come whole within 3 s.
    bool Lost() const { return FLost; }

private:
    void Run()
    {
        bool sent = FFirstSent;
        while (!FStop && !FLost) {
            const auto start = TSteady::now();
            if (sent && FPeer.Read(FAnswer.size(), 3000) == FAnswer) ++FAnswers;
            else FLost = true;
            while (!FStop && MsSince(start) < FPeriodMs) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            sent = !FStop && FPeer.Send(FRequest);
        }
    }

    TPeer FPeer;
    std::string FRequest, FAnswer;
    int FPeriodMs;
    bool FFirstSent;
    std::atomic<bool> FStop{false}, FLost{false};
    std::atomic<int> FAnswers{0};
    std::thread FThread;
};

// How the clients of a TReconnectingCrowd behave. Without a request they
// stay silent.
struct TCrowdBehaviour {
    std::string Request, Answer;
    int FirstAskMs = 0;  // after connecting
    int AgainMs = 0;     // after each answer; -1: they ask only once
    bool Reconnect = true; // connect again at once when the server closes one
    // The first requests of the N spread over this long: the i-th comes
    // i * SpreadMs / N later.
    int SpreadMs = 0;
};

// N clients on a thread of their own. By default each connects again at
// once when the server closes it; with Request they ask it as soon as they
// are connected and again as soon as Answer (its first Answer.size() bytes)
// has come; without one they stay silent. A TCrowdBehaviour sets another
// pace.
class TReconnectingCrowd {
public:
    TReconnectingCrowd(uint16_t Port, int N, std::string Request = {}, std::string Answer = {})
        : TReconnectingCrowd(Port, N, TCrowdBehaviour{std::move(Request), std::move(Answer)})
    {
    }
    TReconnectingCrowd(uint16_t Port, int N, TCrowdBehaviour Behaviour)
        : FPort(Port), FHow(std::move(Behaviour)), FThread([this, N] { Run(N); })
    {
    }
    ~TReconnectingCrowd()
    {
        FStop = true;
        FThread.join();
    }
    TReconnectingCrowd(const TReconnectingCrowd&) = delete;
    TReconnectingCrowd& operator=(const TReconnectingCrowd&) = delete;
    // Every one of them is connected (once).
    bool Up() const { return FUp; }
    int Answers() const { return FAnswers; }
    int Wrong() const { return FWrong; }
    int Reconnects() const { return FReconnects; }
    // How many are connected now, and how many of those had two answers
    // on their connection.
    int Connected() const { return FConnected; }
    int AnsweredTwice() const { return FAnsweredTwice; }

private:
    struct TOne {
        int Fd = -1;
        std::string Got;
        int Answers = 0;
        TSteady::time_point AskAt = TSteady::time_point::max();
    };
    void Ask(TOne& One, int AfterMs)
    {
        One.AskAt = AfterMs < 0 || FHow.Request.empty() ? TSteady::time_point::max()
                                                        : TSteady::now() + std::chrono::milliseconds(AfterMs);
        if (AfterMs == 0 && !FHow.Request.empty()) SendNow(One);
    }
    void SendNow(TOne& One)
    {
        One.AskAt = TSteady::time_point::max();
        SendAll(One.Fd, FHow.Request);
    }
    void Connect(TOne& One, int AskAfterMs)
    {
        One = TOne{};
        One.Fd = ConnectedSocket(FPort);
        if (One.Fd < 0) return;
        SetNonBlocking(One.Fd);
        Ask(One, AskAfterMs);
    }
    void Connect(TOne& One) { Connect(One, FHow.FirstAskMs); }
    void Run(int N)
    {
        std::vector<TOne> all(static_cast<size_t>(N));
        for (int i = 0; i < N; ++i) Connect(all[size_t(i)], FHow.FirstAskMs + int(int64_t(i) * FHow.SpreadMs / N));
        FUp = true;
        std::vector<pollfd> p(all.size());
        while (!FStop) {
            for (size_t i = 0; i < all.size(); ++i) p[i] = {all[i].Fd, POLLIN | POLLRDHUP, 0};
            ::poll(p.data(), p.size(), 10);
            const auto now = TSteady::now();
            int connected = 0, twice = 0;
            for (size_t i = 0; i < all.size(); ++i) {
                TOne& one = all[i];
                if (one.Fd < 0) {
                    if (FHow.Reconnect) Connect(one);
                    continue;
                }
                if (p[i].revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR)) {
                    char buf[4096];
                    const ssize_t n = ::recv(one.Fd, buf, sizeof buf, 0);
                    if (n <= 0) {
                        ++FReconnects;
                        ::close(one.Fd);
                        one.Fd = -1;
                        if (FHow.Reconnect) Connect(one);
                        continue;
                    }
                    one.Got.append(buf, size_t(n));
                    while (!FHow.Answer.empty() && one.Got.size() >= FHow.Answer.size()) {
                        if (one.Got.compare(0, FHow.Answer.size(), FHow.Answer) == 0) ++FAnswers;
                        else ++FWrong;
                        ++one.Answers;
                        one.Got.erase(0, FHow.Answer.size());
                        Ask(one, FHow.AgainMs);
                    }
                }
                if (now >= one.AskAt) SendNow(one);
                connected += one.Fd >= 0;
                twice += one.Fd >= 0 && one.Answers >= 2;
            }
            FConnected = connected;
            FAnsweredTwice = twice;
        }
        for (TOne& one : all)
            if (one.Fd >= 0) ::close(one.Fd);
    }

    uint16_t FPort;
    TCrowdBehaviour FHow;
    std::atomic<bool> FStop{false}, FUp{false};
    std::atomic<int> FAnswers{0}, FWrong{0}, FReconnects{0}, FConnected{0}, FAnsweredTwice{0};
    std::thread FThread;
};

} // namespace querytest
