#include "online/qirka/ui/uQirKaServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <vector>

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
} // namespace

TQueryServer::TQueryServer(TAnswer Answer, QObject* parent)
    : QObject(parent), FAnswer(std::move(Answer)), FServer(new QTcpServer(this)), FIdle(cIdleMilliseconds),
      FIncomplete(cIncompleteMilliseconds)
{
    connect(FServer, &QTcpServer::newConnection, this, [this] { Accept(); });
    connect(FServer, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError e) {
        if (OnError) OnError(int(e), FServer->errorString().toStdString());
    });
}

TQueryServer::~TQueryServer() { Close(); }

bool TQueryServer::Open(const std::string& BindAddress, int Port, const std::string& AllowList)
{
    Close();
    FAllowList = AllowList;
    QHostAddress address;
    if (!address.setAddress(QString::fromStdString(BindAddress))) return false;
    return FServer->listen(address, static_cast<quint16>(Port));
}

void TQueryServer::Close()
{
    FServer->close();
    std::vector<QTcpSocket*> all(FWaiting.begin(), FWaiting.end());
    for (const auto& [c, state] : FClients) all.push_back(c);
    FClients.clear();
    FWaiting.clear();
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
        // A full queue: the newcomer may want an answer, the one that has
        // asked nothing for the longest time evidently does not. Its slot goes
        // to the first in the queue, and the newcomer queues.
        if (int(FWaiting.size()) >= cMaxClients && !FClients.empty()) {
            const auto idlest = std::min_element(FClients.begin(), FClients.end(), [](const auto& a, const auto& b) {
                return a.second.LastAsked < b.second.LastAsked;
            });
            Remove(idlest->first, true);
        }
        if (int(FWaiting.size()) >= cMaxClients) {
            c->abort();
            c->deleteLater();
            continue;
        }
        // Bytes beyond one request's worth wait in the system until this one is answered.
        c->setReadBufferSize(cMaxRequestBytes);
        FWaiting.push_back(c);
        // One that gives up while it waits leaves the queue.
        connect(c, &QTcpSocket::disconnected, this, [this, c] {
            const auto w = std::find(FWaiting.begin(), FWaiting.end(), c);
            if (w == FWaiting.end()) return;
            FWaiting.erase(w);
            c->deleteLater();
        });
    }
    AdmitWaiting();
}

void TQueryServer::AdmitWaiting()
{
    while (int(FClients.size()) < cMaxClients && !FWaiting.empty()) {
        QTcpSocket* c = FWaiting.front();
        FWaiting.pop_front();
        c->disconnect(this);
        if (c->state() != QAbstractSocket::ConnectedState) {
            c->deleteLater();
            continue;
        }
        Admit(c);
    }
}

void TQueryServer::Admit(QTcpSocket* Client)
{
    TClient& state = FClients[Client];
    state.LastAsked = std::chrono::steady_clock::now();
    state.Idle = new QTimer(Client);
    state.Idle->setSingleShot(true);
    state.Idle->setInterval(FIdle);
    connect(state.Idle, &QTimer::timeout, this, [this, Client] { Remove(Client, true); });
    state.Idle->start();
    state.Incomplete = new QTimer(Client);
    state.Incomplete->setSingleShot(true);
    state.Incomplete->setInterval(FIncomplete);
    connect(state.Incomplete, &QTimer::timeout, this, [this, Client] { Remove(Client, true); });
    connect(Client, &QTcpSocket::readyRead, this, [this, Client] { Read(Client); });
    connect(Client, &QTcpSocket::disconnected, this, [this, Client] { Remove(Client, false); });
    connect(Client, &QTcpSocket::errorOccurred, this, [this, Client](QAbstractSocket::SocketError e) {
        if (e != QAbstractSocket::RemoteHostClosedError && OnError) OnError(int(e), Client->errorString().toStdString());
    });
    if (OnConnectionsChanged) OnConnectionsChanged(Connections());
    // What it sent while it waited.
    if (Client->bytesAvailable() > 0) Read(Client);
}

void TQueryServer::Read(QTcpSocket* Client)
{
    for (auto it = FClients.find(Client); it != FClients.end() && Client->bytesAvailable() > 0;
         it = FClients.find(Client)) {
        TClient& state = it->second;
        state.Pending += Client->read(qint64(cMaxRequestBytes - state.Pending.size())).toStdString();
        std::string request;
        bool other = false;
        while (!other && TakeRequest(state.Pending, request)) {
            const std::string out = FAnswer ? FAnswer(request) : std::string();
            Client->write(out.data(), qint64(out.size()));
            other = request != cServerRequest;
            if (!other) {
                // Only a whole request keeps the connection: bytes that trickle in do not.
                state.LastAsked = std::chrono::steady_clock::now();
                state.Idle->start();
            }
        }
        if (other) {
            Dismiss(Client);
            return;
        }
        // The first byte of a request starts its deadline; more bytes do not extend it.
        if (state.Pending.empty()) state.Incomplete->stop();
        else if (!state.Incomplete->isActive()) state.Incomplete->start();
        // A peer that sends and never reads would make the unsent answers grow without end.
        if (Client->bytesToWrite() > cMaxQueuedBytes) Remove(Client, true);
    }
}

void TQueryServer::Dismiss(QTcpSocket* Client)
{
    if (!FClients.erase(Client)) return;
    Client->disconnect(this);
    connect(Client, &QTcpSocket::disconnected, Client, &QObject::deleteLater);
    // One that does not take its answer does not keep the socket either.
    QTimer::singleShot(2000, Client, [Client] {
        Client->abort();
        Client->deleteLater();
    });
    Client->disconnectFromHost();
    if (OnConnectionsChanged) OnConnectionsChanged(Connections());
    AdmitWaiting();
}

void TQueryServer::Remove(QTcpSocket* Client, bool Abort)
{
    if (!FClients.erase(Client)) return;
    Client->disconnect(this);
    if (Abort) Client->abort();
    Client->deleteLater();
    if (OnConnectionsChanged) OnConnectionsChanged(Connections());
    AdmitWaiting();
}

} // namespace online_qirka
