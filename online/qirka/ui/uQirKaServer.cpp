#include "online/qirka/ui/uQirKaServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <vector>

#include <sys/socket.h>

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

// What a client sent before it was taken in, straight from the system. The
// socket has read nothing yet: it reads only when the event loop runs again.
std::string ReadAtOnce(QTcpSocket* Client)
{
    std::string got(size_t(cMaxRequestBytes), '\0');
    const ssize_t n = ::recv(int(Client->socketDescriptor()), got.data(), got.size(), MSG_DONTWAIT);
    got.resize(n > 0 ? size_t(n) : 0);
    return got;
}
} // namespace

TQueryServer::TQueryServer(TAnswer Answer, QObject* parent)
    : QObject(parent), FAnswer(std::move(Answer)), FServer(new QTcpServer(this)),
      FIncomplete(cIncompleteMilliseconds)
{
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
    FAllowList = AllowList;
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
    while (QTcpSocket* c = FServer->nextPendingConnection()) {
        if (!IsClientAllowed(AddressText(c->peerAddress()), FAllowList)) {
            c->abort();
            c->deleteLater();
            continue;
        }
        // The newcomer may want an answer; the one that has been quiet the
        // longest evidently does not.
        if (int(FClients.size()) >= cMaxClients) CloseQuietest();
        Admit(c);
    }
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
    // loop would get to its bytes.
    if (Client->bytesAvailable() == 0) {
        const std::string early = ReadAtOnce(Client);
        if (!early.empty()) Take(Client, early);
    }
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
        if (request == cServerRequest) Heard(state);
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
}

void TQueryServer::CloseQuietest()
{
    const auto quietest = std::min_element(FClients.begin(), FClients.end(), [](const auto& a, const auto& b) {
        return a.second.Turn < b.second.Turn;
    });
    // Its slot goes to the newcomer at once, so the count does not change.
    if (quietest != FClients.end()) Forget(quietest->first, true);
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
}

} // namespace online_qirka
