#pragma once
// The TCP query server of the QirKa online program, in the UI thread's event
// loop: it listens on one address (the setting "ServerBind", loopback when it
// is empty), lets in only the clients of the allow-list ("ServerAllow") and at
// most cMaxClients at once, takes at most cMaxRequestBytes per request, and
// answers each request through Answer on the same connection. A request that
// comes in pieces is gathered until it is whole. A client that lets more than
// cMaxQueuedBytes of answers wait unread is closed, and so is one that has
// sent nothing for the idle time; a client that comes while every slot is
// taken waits, connected, until one is free. Socket errors go to OnError as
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

    struct TClient {
        std::string Pending; // the beginning of a request whose rest is on its way
        QTimer* Idle = nullptr;
    };
    TAnswer FAnswer;
    QTcpServer* FServer;
    std::string FAllowList;
    std::map<QTcpSocket*, TClient> FClients;
    std::deque<QTcpSocket*> FWaiting; // at most cMaxClients, in the order they came
    std::chrono::milliseconds FIdle;
};

} // namespace online_qirka
