#include "foundation/ui/uSingleInstance.h"

#include "foundation/uUserDirs.h"

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMainWindow>
#include <QWindow>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string gTitle;
QPointer<QWidget> gMainWindow;
QPointer<TInstanceEndpoint> gEndpoint;
QPointer<QLocalServer> gServer;
std::unique_ptr<QLockFile> gLock; // held for the program's life

// File-name key of a title: its letters and digits plus a hash of the whole.
QString TitleKey(const std::string& title)
{
    uint32_t h = 2166136261u;
    QString readable;
    for (unsigned char c : title) {
        h = (h ^ c) * 16777619u;
        if (readable.size() < 24) readable += std::isalnum(c) ? QChar(c) : QChar('_');
    }
    return "qir-" + readable + "-" + QString::number(h, 16);
}

QString SocketName(const QString& dir, const QString& key, qint64 pid)
{
    return dir + "/" + key + "." + QString::number(pid) + ".sock";
}

QWidget* WindowToRaise()
{
    if (gMainWindow) return gMainWindow;
    const QString title = QString::fromStdString(gTitle);
    QWidget* fallback = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Desktop) continue;
        if (!title.isEmpty() && w->windowTitle().startsWith(title)) return w;
        if (!fallback && (w->isVisible() || w->isMinimized())) fallback = w;
    }
    if (QWidget* a = QApplication::activeWindow()) return a;
    return fallback;
}

void Serve(TInstanceEndpoint* ep, QLocalSocket* s)
{
    while (s->canReadLine()) {
        const QByteArray line = s->readLine().trimmed();
        if (line == "raise") {
            if (QWidget* w = WindowToRaise()) {
                if (w->isHidden()) w->show();
                ForceForegroundWindow(w);
            }
            emit ep->RaiseRequested();
        } else if (line == "quit") {
            emit ep->QuitRequested();
            // As a posted quit message: the loop ends after the current event.
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        }
    }
}

void OpenEndpoint()
{
    if (!QCoreApplication::instance()) return;
    const QString dir = QString::fromStdString(InstanceRuntimeDir());
    if (dir.isEmpty()) return;
    if (!gEndpoint) {
        gEndpoint = new TInstanceEndpoint(QCoreApplication::instance());
    }
    delete gServer;
    auto* server = new QLocalServer(gEndpoint);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = SocketName(dir, TitleKey(gTitle), QCoreApplication::applicationPid());
    QLocalServer::removeServer(name); // left by an earlier process with our pid
    if (!server->listen(name)) {
        delete server;
        return;
    }
    gServer = server;
    TInstanceEndpoint* ep = gEndpoint;
    QObject::connect(server, &QLocalServer::newConnection, server, [server, ep] {
        while (QLocalSocket* s = server->nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            QObject::connect(s, &QLocalSocket::readyRead, s, [ep, s] { Serve(ep, s); });
            Serve(ep, s);
        }
    });
}

// Sends one request to every other process with the title; returns how many got it.
int SendToOthers(const std::string& title, const QByteArray& request)
{
    const QString dir = QString::fromStdString(InstanceRuntimeDir());
    if (dir.isEmpty()) return 0;
    const QString key = TitleKey(title);
    const qint64 own = QCoreApplication::instance() ? QCoreApplication::applicationPid() : getpid();
    int sent = 0;
    const QStringList names =
        QDir(dir).entryList({key + ".*.sock"}, QDir::System | QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& n : names) {
        bool ok = false;
        const qint64 pid = n.mid(key.size() + 1, n.size() - key.size() - 6).toLongLong(&ok);
        if (!ok || pid == own) continue;
        QLocalSocket s;
        s.connectToServer(dir + "/" + n);
        if (!s.waitForConnected(2000)) {
            // A socket whose process is gone is left over from a crash.
            if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) QLocalServer::removeServer(dir + "/" + n);
            continue;
        }
        s.write(request + "\n");
        s.waitForBytesWritten(2000);
        s.disconnectFromServer();
        if (s.state() != QLocalSocket::UnconnectedState) s.waitForDisconnected(2000);
        ++sent;
    }
    return sent;
}

} // namespace

std::string InstanceRuntimeDir() { return PrivateRuntimeDir(); }

void SetApplicationTitle(const std::string& Title)
{
    if (Title == gTitle && gServer) return;
    gTitle = Title;
    OpenEndpoint();
}

std::string ApplicationTitle() { return gTitle; }

void SetInstanceMainWindow(QWidget* w) { gMainWindow = w; }

TInstanceEndpoint* InstanceEndpoint() { return gEndpoint; }

void CheckSingleInstance(const std::string& Title, bool bMultipleInstances)
{
    if (bMultipleInstances || gLock) return;
    SetApplicationTitle(Title); // reachable before the lock is ours
    const QString dir = QString::fromStdString(InstanceRuntimeDir());
    if (dir.isEmpty()) return;
    auto lock = std::make_unique<QLockFile>(dir + "/" + TitleKey(Title) + ".lock");
    lock->setStaleLockTime(0); // stale only when its process is gone, never by age
    if (lock->tryLock(0)) {
        gLock = std::move(lock);
        return;
    }
    if (lock->error() != QLockFile::LockFailedError) return; // undecidable: run
    SendToOthers(Title, "raise");
    std::fflush(nullptr);
    std::_Exit(0);
}

bool ForceForegroundWindow(QWidget* Wnd)
{
    if (!Wnd) return false;
    if (Wnd->isMinimized()) Wnd->showNormal();
    if (Wnd->isActiveWindow()) return true;
    Wnd->raise();
    Wnd->activateWindow();
    if (QWindow* h = Wnd->windowHandle()) h->requestActivate();
    return Wnd->isActiveWindow();
}

int CloseOtherInstances(const std::string& Title) { return SendToOthers(Title, "quit"); }
