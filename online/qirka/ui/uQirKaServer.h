#pragma once
// The TCP query server of the QirKa online program, in the UI thread's event
// loop: it listens on one address (the setting "ServerBind", loopback when it
// is empty), lets in only the clients of the allow-list ("ServerAllow") and at
// most cMaxClients at once, takes at most cMaxRequestBytes per request, and
// answers each request through Answer on the same connection. A connection
// stays open after every answer, whatever was asked and however long the
// client then stays quiet. A request that comes in pieces is gathered until it
// is whole, for a few seconds at most. A client is closed when it lets more
// than cMaxQueuedBytes of answers wait unread, when a begun "QIR?" does not
// come whole in time, and when a newcomer finds every slot taken and this
// client has been quiet the longest (since its last whole "QIR?", or since it
// connected). Only a client quiet for cMinQuietMilliseconds is closed so,
// unless every client has asked: a newcomer has that time for its first
// request however fast the others ask, and one that asks keeps its slot
// among newcomers that do not. Until a client can be closed, the newcomer
// waits in the system's queue, its bytes unread there; it is answered as it
// is taken in. Socket errors go to OnError as text; nothing here shows a box.
#include <QObject>
#include <chrono>
#include <cstdint>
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
    // How long the rest of a begun "QIR?" may take to come (tests shorten it).
    void SetIncompleteTime(std::chrono::milliseconds Incomplete) { FIncomplete = Incomplete; }
    // How long a client keeps its slot after it connected or asked (tests change it).
    void SetMinQuietTime(std::chrono::milliseconds MinQuiet) { FMinQuiet = MinQuiet; }

    std::function<void(int Connections)> OnConnectionsChanged;
    std::function<void(int Code, const std::string& Text)> OnError;

private:
    // Takes in the waiting newcomers while there is a slot or one can be had.
    void Accept();
    // Accept once the event loop runs again, when a newcomer waits.
    void Wake();
    void Admit(QTcpSocket* Client);
    void Read(QTcpSocket* Client);
    // Answers what the bytes Received complete; false when the client was closed.
    bool Take(QTcpSocket* Client, const std::string& Received);
    // Closes the client quiet the longest of those that may be closed for a
    // newcomer; false when there is none (the room timer then runs until the
    // first of them may).
    bool MakeRoom();
    // A client leaves: by itself, or closed by the server (Abort).
    void Remove(QTcpSocket* Client, bool Abort);
    void Forget(QTcpSocket* Client, bool Abort);

    using TTime = std::chrono::steady_clock::time_point;
    struct TClient {
        std::string Pending; // the beginning of a request whose rest is on its way
        QTimer* Incomplete = nullptr;
        // Counts up each time a client connects or sends a whole "QIR?": the
        // lowest is the client quiet the longest.
        uint64_t Turn = 0;
        TTime QuietSince;
        bool Asked = false; // a whole "QIR?" came
    };
    void Heard(TClient& State);

    TAnswer FAnswer;
    QTcpServer* FServer;
    std::map<QTcpSocket*, TClient> FClients;
    uint64_t FTurn = 0;
    std::chrono::milliseconds FIncomplete;
    std::chrono::milliseconds FMinQuiet;
    QTimer* FRoomTimer;
    bool FWakeQueued = false;
};

} // namespace online_qirka
