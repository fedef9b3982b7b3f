#pragma once
// The TCP query server of the QirKa online program, in the UI thread's event
// loop: it listens on one address (the setting "ServerBind", loopback when it
// is empty), lets in only the clients of the allow-list ("ServerAllow") and at
// most cMaxClients at once, takes at most cMaxRequestBytes per request, and
// answers each request through Answer on the same connection. Socket errors
// go to OnError as text; nothing here shows a box.
#include <QObject>
#include <functional>
#include <set>
#include <string>

class QTcpServer;
class QTcpSocket;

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

    std::function<void(int Connections)> OnConnectionsChanged;
    std::function<void(int Code, const std::string& Text)> OnError;

private:
    void Accept();
    void Read(QTcpSocket* Client);
    void Gone(QTcpSocket* Client);

    TAnswer FAnswer;
    QTcpServer* FServer;
    std::string FAllowList;
    std::set<QTcpSocket*> FClients;
};

} // namespace online_qirka
