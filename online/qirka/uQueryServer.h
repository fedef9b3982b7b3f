#pragma once
// The TCP query server of the QirKa online program: non-blocking sockets on a
// thread of its own (epoll). It listens on one address (the setting
// "ServerBind", loopback when it is empty), lets in only the clients of the
// allow-list ("ServerAllow"), takes at most cMaxRequestBytes per request and
// answers each request through Answer on the same connection. A connection
// stays open after every answer, whatever was asked and however long the
// client then stays quiet, for as long as the server has room (below).
//
// Capacity, not rules, holds a crowd: a connection that sends nothing costs
// one small record (no buffers: a request that comes in pieces keeps at most
// the three bytes of a begun "QIR?", and answers are kept only while the
// system will not take them), and the server holds as many as the process
// may open: Open raises the soft limit of open files to the hard one and
// keeps cReserveDescriptors of it for the program's own files and ports.
//
// Which client goes when it is full is one rule, that of a segmented LRU
// cache. The clients are ordered by the time of their last whole "QIR?" (of
// their connection for one that never asked): those that asked at most once
// are on probation, those that asked again are protected. A full server
// closes the longest-quiet client on probation, and only when none is left
// there the longest-quiet protected one. Beside the cache, cLobbyClients
// descriptors are a lobby: a newcomer is taken in at once, also when the
// cache is full, and answered as soon as its request has come whole; its
// first "QIR?" takes it into the cache by the rule above. A newcomer that
// stays silent never closes a client of the cache: a full lobby closes its
// own longest-quiet newcomer, and the lobby's longest-quiet one moves into
// the cache when there is room. So a peer that asks every second is closed
// only when more clients than the server holds asked in between.
//
// A client is also closed when more than cMaxQueuedBytes of answers wait
// unread (in the server and in the system's send queue), and when a begun
// "QIR?" does not come whole in time.
//
// Answer, OnConnectionsChanged and OnError run on the server's thread (set
// them before Open); nothing here shows a box.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace online_qirka {

class TQueryServer {
public:
    // The reply's bytes for the bytes a client sent.
    using TAnswer = std::function<std::string(const std::string& Received)>;
    explicit TQueryServer(TAnswer Answer);
    ~TQueryServer();
    TQueryServer(const TQueryServer&) = delete;
    TQueryServer& operator=(const TQueryServer&) = delete;

    // Listens on Port (0: a free port the system picks); false when it cannot
    // (ErrorText says why).
    bool Open(const std::string& BindAddress, int Port, const std::string& AllowList);
    void Close();
    bool IsOpen() const;
    int Port() const;
    std::string ErrorText() const;
    int Connections() const { return FConnections; }
    // How many clients its cache holds at once (known once it is open); the
    // lobby holds cLobbyClients newcomers beside them.
    int Capacity() const { return FCapacity; }

    // Tests: fewer clients than the descriptors allow, another lobby, a
    // shorter time for the rest of a begun "QIR?".
    void SetCapacity(int Clients) { FCapacity = Clients; }
    void SetLobby(int Newcomers) { FLobby = Newcomers; }
    void SetIncompleteTime(std::chrono::milliseconds Incomplete) { FIncompleteMs = Incomplete.count(); }

    std::function<void(int Connections)> OnConnectionsChanged;
    // Code is the system's error number.
    std::function<void(int Code, const std::string& Text)> OnError;

private:
    class TLoop;
    TAnswer FAnswer;
    std::unique_ptr<TLoop> FLoop;
    std::string FError;
    int FPort = 0;
    std::atomic<int> FConnections{0};
    std::atomic<int> FCapacity{0};
    std::atomic<int> FLobby;
    std::atomic<int64_t> FIncompleteMs;
};

// Raises the soft limit of open files to the hard one (as far as the system
// lets a process go) and gives the soft limit then in force.
long RaiseOpenFileLimit();
// The descriptors this process has open now.
int OpenDescriptors();

} // namespace online_qirka
