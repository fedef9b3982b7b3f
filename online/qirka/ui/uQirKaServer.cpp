#include "online/qirka/ui/uQirKaServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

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
    : QObject(parent), FAnswer(std::move(Answer)), FServer(new QTcpServer(this))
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
    const std::set<QTcpSocket*> clients = std::move(FClients);
    FClients.clear();
    for (QTcpSocket* c : clients) {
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
        if (int(FClients.size()) >= cMaxClients || !IsClientAllowed(AddressText(c->peerAddress()), FAllowList)) {
            c->abort();
            c->deleteLater();
            continue;
        }
        // Bytes beyond one request's worth wait in the system until this one is answered.
        c->setReadBufferSize(cMaxRequestBytes);
        FClients.insert(c);
        connect(c, &QTcpSocket::readyRead, this, [this, c] { Read(c); });
        connect(c, &QTcpSocket::disconnected, this, [this, c] { Gone(c); });
        connect(c, &QTcpSocket::errorOccurred, this, [this, c](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError && OnError) OnError(int(e), c->errorString().toStdString());
        });
        if (OnConnectionsChanged) OnConnectionsChanged(Connections());
    }
}

void TQueryServer::Read(QTcpSocket* Client)
{
    while (FClients.count(Client) && Client->bytesAvailable() > 0) {
        const QByteArray in = Client->read(cMaxRequestBytes);
        const std::string out = FAnswer ? FAnswer(in.toStdString()) : std::string();
        Client->write(out.data(), qint64(out.size()));
    }
}

void TQueryServer::Gone(QTcpSocket* Client)
{
    if (!FClients.erase(Client)) return;
    Client->deleteLater();
    if (OnConnectionsChanged) OnConnectionsChanged(Connections());
}

} // namespace online_qirka
