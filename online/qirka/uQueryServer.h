#pragma once
// The TCP query server of the QirKa online program: non-blocking sockets on a
// thread of its own (epoll). It listens on one address (the setting
// "ServerBind", loopback when it is empty), lets in only the clients of the
// allow-list ("ServerAllow"), takes at most cMaxRequestBytes per request and
// answers each request through Answer on the same connection. A connection
// stays open after every answer, whatever was asked and however long the
// client then stays quiet, for as long as the server has room (below).
//
// Capacity, not a rule of who goes first, holds a crowd: a connection that
// sends nothing costs one small record (no buffers: a request that comes in
// pieces keeps at most the three bytes of a begun "QIR?", and answers are kept
// only while the system will not take them), and the server holds as many as
// the process may open: Open raises the soft limit of open files to the hard
// one and keeps cReserveDescriptors of it for the program's own files and
// ports. Every waiting connection is taken in at once, so a newcomer never
// waits in the system's queue behind silent ones.
//
// A client is closed when it lets more than cMaxQueuedBytes of answers wait
// unread, and when a begun "QIR?" does not come whole in time. Only when the
// server is full is one closed for a newcomer, first what shows it wants
// nothing: the one connected the longest without ever sending a whole
// "QIR?" once it has had a newcomer's time to ask (cNewcomerMilliseconds),
// then one that is in the middle of a request or leaves answers unread (the
// longest so first), then, once none is left that never asked, the one
// whose last whole "QIR?" is the longest ago, so that only a client that
// keeps asking keeps its place. Neither a newcomer in its time to ask nor a
// client that asked again within its time to ask again
// (cAskAgainMilliseconds after its last request) is closed for a newcomer: a
// crowd that asked once, however fast it comes, does not push out a peer
// that keeps asking. While a newcomer is in its time to ask, or when all are
// such, the newcomer waits, unread, until one leaves or the time of the
// first is over.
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
    // How many clients it holds at once (known once it is open).
    int Capacity() const { return FCapacity; }

    // Tests: fewer clients than the descriptors allow, a shorter time for the
    // rest of a begun "QIR?", another newcomer's time to ask, another time to
    // ask again.
    void SetCapacity(int Clients) { FCapacity = Clients; }
    void SetIncompleteTime(std::chrono::milliseconds Incomplete) { FIncompleteMs = Incomplete.count(); }
    void SetNewcomerTime(std::chrono::milliseconds Newcomer) { FNewcomerMs = Newcomer.count(); }
    void SetAskAgainTime(std::chrono::milliseconds AskAgain) { FAskAgainMs = AskAgain.count(); }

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
    std::atomic<int64_t> FIncompleteMs;
    std::atomic<int64_t> FNewcomerMs;
    std::atomic<int64_t> FAskAgainMs;
};

// Raises the soft limit of open files to the hard one (as far as the system
// lets a process go) and gives the soft limit then in force.
long RaiseOpenFileLimit();
// The descriptors this process has open now.
int OpenDescriptors();

} // namespace online_qirka
