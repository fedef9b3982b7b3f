#include "online/qirka/ui/uQirKaServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "online/qirka/uServerData.h"

namespace online_qirka {

namespace {
// The address as the allow-list names it: an IPv4 client on a dual-stack
// socket without its "::ffff:" prefix.
std::string AddressText(const QHostAddress& a)
{
    bool v4 = false;
    const quint32 ip = a.toIPv4Address(&v4);
    return (v4 ? QHostAddress(ip) : a).toString().toStdString();
}

// What a client sent before it was taken in, straight from the system, when
// its socket has read nothing yet (it reads only when the event loop runs).
std::string ReadAtOnce(QTcpSocket* Client)
{
    std::string got(size_t(cMaxRequestBytes), '\0');
    const ssize_t n = ::recv(int(Client->socketDescriptor()), got.data(), got.size(), MSG_DONTWAIT);
    got.resize(n > 0 ? size_t(n) : 0);
    return got;
}

// The listening socket. It holds at most one accepted connection that was not
// taken in yet: the others wait in the system's queue, where what they send
// costs this program nothing. A client outside the allow-list is closed as it
// is accepted.
class TListener : public QTcpServer {
public:
    explicit TListener(QObject* parent) : QTcpServer(parent) { setMaxPendingConnections(1); }
    std::string AllowList;

protected:
    void incomingConnection(qintptr Handle) override
    {
        auto* c = new QTcpSocket(this);
        // What it sends while it waits to be taken in: one request's worth at most.
        c->setReadBufferSize(cMaxRequestBytes);
        if (!c->setSocketDescriptor(Handle)) {
            ::close(int(Handle));
            delete c;
            return;
        }
        if (!IsClientAllowed(AddressText(c->peerAddress()), AllowList)) {
            c->abort();
            c->deleteLater();
            return;
        }
        addPendingConnection(c);
    }
};
} // namespace

TQueryServer::TQueryServer(TAnswer Answer, QObject* parent)
    : QObject(parent), FAnswer(std::move(Answer)), FServer(new TListener(this)),
      FIncomplete(cIncompleteMilliseconds), FMinQuiet(cMinQuietMilliseconds), FRoomTimer(new QTimer(this))
{
    FRoomTimer->setSingleShot(true);
    FRoomTimer->setTimerType(Qt::PreciseTimer);
    connect(FRoomTimer, &QTimer::timeout, this, [this] { Accept(); });
    connect(FServer, &QTcpServer::newConnection, this, [this] { Accept(); });
    connect(FServer, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError e) {
        if (OnError) OnError(int(e), FServer->errorString().toStdString());
        // The network layer stops taking connections after such an error (no
        // descriptors left, say); a server that stays deaf for good is worse
        // than one that tries again a second later.
        QTimer::singleShot(1000, FServer, [this] { FServer->resumeAccepting(); });
    });
}

TQueryServer::~TQueryServer() { Close(); }

bool TQueryServer::Open(const std::string& BindAddress, int Port, const std::string& AllowList)
{
    Close();
    static_cast<TListener*>(FServer)->AllowList = AllowList;
    QHostAddress address;
    if (!address.setAddress(QString::fromStdString(BindAddress))) return false;
    // Connections the system holds until the event loop takes them: a short
    // queue that a crowd of connecting clients fills makes the system drop a
    // newcomer's connection attempt, and its peer tries again only a second
    // or more later.
    FServer->setListenBacklogSize(SOMAXCONN);
    return FServer->listen(address, static_cast<quint16>(Port));
}

void TQueryServer::Close()
{
    FServer->close();
    std::vector<QTcpSocket*> all;
    for (const auto& [c, state] : FClients) all.push_back(c);
    FClients.clear();
    for (QTcpSocket* c : all) {
        c->disconnect(this);
        c->abort();
        c->deleteLater();
    }
}

bool TQueryServer::IsOpen() const { return FServer->isListening(); }
int TQueryServer::Port() const { return FServer->serverPort(); }
std::string TQueryServer::ErrorText() const { return FServer->errorString().toStdString(); }

void TQueryServer::Accept()
{
    FWakeQueued = false;
    while (FServer->hasPendingConnections()) {
        // The newcomer may want an answer; the one that has been quiet the
        // longest evidently does not. While no client may be closed for it
        // yet, the newcomer waits.
        if (int(FClients.size()) >= cMaxClients && !MakeRoom()) return;
        QTcpSocket* c = FServer->nextPendingConnection();
        if (c->state() != QAbstractSocket::ConnectedState) {
            c->deleteLater();
            continue;
        }
        Admit(c);
    }
}

void TQueryServer::Wake()
{
    if (FWakeQueued || !FServer->hasPendingConnections()) return;
    FWakeQueued = true;
    // Not at once: the caller may be in the middle of serving a client that
    // Accept could close.
    QMetaObject::invokeMethod(this, [this] { Accept(); }, Qt::QueuedConnection);
}

void TQueryServer::Admit(QTcpSocket* Client)
{
    TClient& state = FClients[Client];
    Heard(state);
    state.Incomplete = new QTimer(Client);
    state.Incomplete->setSingleShot(true);
    state.Incomplete->setInterval(FIncomplete);
    connect(state.Incomplete, &QTimer::timeout, this, [this, Client] { Remove(Client, true); });
    // Bytes beyond one request's worth wait in the system until this one is answered.
    Client->setReadBufferSize(cMaxRequestBytes);
    connect(Client, &QTcpSocket::readyRead, this, [this, Client] { Read(Client); });
    connect(Client, &QTcpSocket::disconnected, this, [this, Client] { Remove(Client, false); });
    connect(Client, &QTcpSocket::errorOccurred, this, [this, Client](QAbstractSocket::SocketError e) {
        if (e != QAbstractSocket::RemoteHostClosedError && OnError) OnError(int(e), Client->errorString().toStdString());
    });
    if (OnConnectionsChanged) OnConnectionsChanged(Connections());
    // A client sends its request right after connecting. Answered now, it
    // cannot be pushed out by newcomers that are taken in before the event
    // loop would get to its bytes. A client that waited to be taken in may
    // have had them read already, without a word to anyone.
    if (Client->bytesAvailable() > 0) Read(Client);
    else if (const std::string early = ReadAtOnce(Client); !early.empty()) Take(Client, early);
}

void TQueryServer::Read(QTcpSocket* Client)
{
    for (auto it = FClients.find(Client); it != FClients.end() && Client->bytesAvailable() > 0;
         it = FClients.find(Client)) {
        const std::string got = Client->read(qint64(cMaxRequestBytes - it->second.Pending.size())).toStdString();
        if (!Take(Client, got)) return;
    }
}

bool TQueryServer::Take(QTcpSocket* Client, const std::string& Received)
{
    TClient& state = FClients.at(Client);
    state.Pending += Received;
    std::string request;
    bool answered = false;
    while (TakeRequest(state.Pending, request)) {
        const std::string out = FAnswer ? FAnswer(request) : std::string();
        Client->write(out.data(), qint64(out.size()));
        // Only the request itself counts as asking: other bytes, answered as
        // they are, do not keep a client from being the quietest.
        if (request == cServerRequest) {
            Heard(state);
            state.Asked = true;
            // With this, every client may have asked: a newcomer that waits may get in.
            Wake();
        }
        answered = true;
    }
    // The first byte of a request starts its deadline; more bytes do not extend it.
    if (state.Pending.empty()) state.Incomplete->stop();
    else if (!state.Incomplete->isActive()) state.Incomplete->start();
    if (!answered) return true;
    // Into the system's buffer now: what waits beyond it is what the client
    // has not read.
    Client->flush();
    // A peer that sends and never reads would make the unsent answers grow without end.
    if (Client->bytesToWrite() > cMaxQueuedBytes) {
        Remove(Client, true);
        return false;
    }
    return true;
}

void TQueryServer::Heard(TClient& State)
{
    State.Turn = ++FTurn;
    State.QuietSince = std::chrono::steady_clock::now();
}

bool TQueryServer::MakeRoom()
{
    const TTime now = std::chrono::steady_clock::now();
    // Clients that all asked are a crowd of askers: the quietest of them
    // goes however recently it asked. Otherwise only one quiet long enough.
    const bool allAsked =
        std::all_of(FClients.begin(), FClients.end(), [](const auto& c) { return c.second.Asked; });
    auto quietest = FClients.end();
    TTime soonest = TTime::max();
    for (auto it = FClients.begin(); it != FClients.end(); ++it) {
        const TTime may = it->second.QuietSince + FMinQuiet;
        if (!allAsked && may > now) {
            soonest = std::min(soonest, may);
            continue;
        }
        if (quietest == FClients.end() || it->second.Turn < quietest->second.Turn) quietest = it;
    }
    if (quietest == FClients.end()) {
        if (soonest != TTime::max())
            FRoomTimer->start(std::chrono::ceil<std::chrono::milliseconds>(soonest - now));
        return false;
    }
    // Its slot goes to the newcomer at once, so the count does not change.
    Forget(quietest->first, true);
    return true;
}

void TQueryServer::Forget(QTcpSocket* Client, bool Abort)
{
    FClients.erase(Client);
    Client->disconnect(this);
    if (Abort) Client->abort();
    Client->deleteLater();
}

void TQueryServer::Remove(QTcpSocket* Client, bool Abort)
{
    if (!FClients.count(Client)) return;
    Forget(Client, Abort);
    if (OnConnectionsChanged) OnConnectionsChanged(Connections());
    Wake();
}

} // namespace online_qirka
