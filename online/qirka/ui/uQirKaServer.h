#pragma once
// The TCP query server of the QirKa online program, in the UI thread's event
// loop: it listens on one address (the setting "ServerBind", loopback when it
// is empty), lets in only the clients of the allow-list ("ServerAllow") and at
// most cMaxClients at once, takes at most cMaxRequestBytes per request, and
// answers each request through Answer on the same connection. A request that
// comes in pieces is gathered until it is whole, for a few seconds at most. A
// client is closed when it lets more than cMaxQueuedBytes of answers wait
// unread, when it has asked nothing for the idle time (only a whole "QIR?"
// counts, not a byte that trickles in), and after the answer to anything else
// than "QIR?". A client that comes while every slot is taken waits, connected,
// until one is free; when the queue is full too, the connected client that has
// asked nothing for the longest time makes room. Socket errors go to OnError as
// text; nothing here shows a box.
#include <QObject>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <string>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace online_qirka {

class TQueryServer : public QObject {
    Q_OBJECT
public:
    // The reply's bytes for the bytes a client sent.
    using TAnswer = std::function<std::string(const std::string& Received)>;
    explicit TQueryServer(TAnswer Answer, QObject* parent = nullptr);
    ~TQueryServer() override;

    // Listens on Port (0: a free port the system picks); false when it cannot.
    bool Open(const std::string& BindAddress, int Port, const std::string& AllowList);
    void Close();
    bool IsOpen() const;
    int Port() const;
    std::string ErrorText() const;
    int Connections() const { return static_cast<int>(FClients.size()); }
    // How long a client may send nothing before it is closed (tests shorten
    // it); it holds for the clients that come after the change.
    void SetIdleTime(std::chrono::milliseconds Idle) { FIdle = Idle; }
    // How long the rest of a begun "QIR?" may take to come (tests shorten it).
    void SetIncompleteTime(std::chrono::milliseconds Incomplete) { FIncomplete = Incomplete; }

    std::function<void(int Connections)> OnConnectionsChanged;
    std::function<void(int Code, const std::string& Text)> OnError;

private:
    void Accept();
    // Takes in a client: into a free slot, or to wait for one.
    void Admit(QTcpSocket* Client);
    void AdmitWaiting();
    void Read(QTcpSocket* Client);
    // A client leaves: by itself, or closed by the server (Abort: idle, or
    // not reading its answers); a waiting client takes its slot.
    void Remove(QTcpSocket* Client, bool Abort);
    // The slot goes at once; the connection ends once the answers are sent.
    void Dismiss(QTcpSocket* Client);

    struct TClient {
        std::string Pending; // the beginning of a request whose rest is on its way
        QTimer* Idle = nullptr;
        QTimer* Incomplete = nullptr;
        std::chrono::steady_clock::time_point LastAsked; // admitted, or its last "QIR?"
    };
    TAnswer FAnswer;
    QTcpServer* FServer;
    std::string FAllowList;
    std::map<QTcpSocket*, TClient> FClients;
    std::deque<QTcpSocket*> FWaiting; // at most cMaxClients, in the order they came
    std::chrono::milliseconds FIdle;
    std::chrono::milliseconds FIncomplete;
};

} // namespace online_qirka
