#include "foundation/ui/uSingleInstance.h"

#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uStopSignal.h"
#include "foundation/uUserDirs.h"

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QDialog>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// Where this program's windows are seen: its platform and the display it
// opened (the same account may be logged in on several).
QByteArray DisplayIdentity()
{
    return (QGuiApplication::platformName() + "|" + qEnvironmentVariable("WAYLAND_DISPLAY") + "|" +
            qEnvironmentVariable("DISPLAY"))
        .toUtf8();
}

// The display of an identity as a user names it (":0", "wayland-0").
std::string DisplayName(const QByteArray& Identity)
{
    const QList<QByteArray> parts = Identity.split('|');
    const QByteArray platform = parts.value(0);
    if (platform == "wayland") return parts.value(1).isEmpty() ? "wayland-0" : parts.value(1).toStdString();
    if (platform == "xcb" && !parts.value(2).isEmpty()) return parts.value(2).toStdString();
    return platform.toStdString();
}

void Serve(TInstanceEndpoint* ep, QLocalSocket* s)
{
    while (s->canReadLine()) {
        const QByteArray line = s->readLine().trimmed();
        if (line == "raise" || line.startsWith("raise ")) {
            if (QWidget* w = WindowToRaise()) {
                if (w->isHidden()) w->show();
                ForceForegroundWindow(w);
            }
            // The asker tells from it whether its user saw the window come up.
            s->write("display " + DisplayIdentity() + "\n");
            s->flush();
            emit ep->RaiseRequested();
        } else if (line == "quit") {
            emit ep->QuitRequested();
            // As a posted quit message: the loop ends after the current event.
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        }
    }
}

// A socket file of ours ("qir-...sock") that nobody listens on is left by a
// program that was killed: connecting to it is refused at once.
void RemoveStaleSockets(const std::string& dir)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n.size() < 9 || n.compare(0, 4, "qir-") != 0 || n.compare(n.size() - 5, 5, ".sock") != 0) continue;
        const std::string path = dir + "/" + n;
        struct stat st{};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) continue;
        sockaddr_un addr{};
        if (path.size() >= sizeof addr.sun_path) continue;
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) continue;
        const bool refused =
            ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 && errno == ECONNREFUSED;
        ::close(fd);
        if (refused) ::unlink(path.c_str());
    }
    ::closedir(d);
}

// SIGTERM, SIGINT and SIGHUP end the program as a close of its window does:
// the handler (uStopSignal) only writes a byte into a pipe, the UI thread
// reads it and closes.
bool gClosingOnSignal = false;

void CloseEndpoint()
{
    if (gServer) gServer->close(); // removes the socket file
    delete gServer;
}

// Ends the message loops whatever the windows say: QCoreApplication::quit
// asks every window to close first and is refused by one that does not.
void EndLoops() { QCoreApplication::exit(0); }

void RejectBox(QWidget* Box)
{
    if (auto* d = qobject_cast<QDialog*>(Box)) d->reject();
    else Box->close();
}

bool IsOpenWindow(const QWidget* w)
{
    return w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip;
}

// Closes the main window as the user would, and then what else stays open;
// with no window open the loop ends. An open box goes first: it would be the
// active window taken for the main one, and the window under it could not
// close.
void CloseWindowsOnSignal()
{
    if (QWidget* m = QApplication::activeModalWidget()) {
        RejectBox(m);
        QTimer::singleShot(50, QCoreApplication::instance(), [] { CloseWindowsOnSignal(); });
        return;
    }
    QWidget* main = WindowToRaise();
    if (main) main->close();
    // A window that stays while its job stops closes itself later; the
    // others (a tool window without an owner) go with it.
    if (!main || !main->isVisible())
        for (QWidget* w : QApplication::topLevelWidgets())
            if (IsOpenWindow(w)) w->close();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (IsOpenWindow(w)) return;
    EndLoops();
}

// The first signal closes the windows as the user would (a running job stops
// the way Cancel stops it, a question box is answered with Cancel); when that
// does not end the program in a few seconds, or at a second signal, the
// message loop ends, and the main window is deleted after it as usual.
void CloseOnSignal()
{
    auto* app = QCoreApplication::instance();
    if (!app) return;
    CloseEndpoint();
    if (gClosingOnSignal) {
        EndLoops();
        return;
    }
    gClosingOnSignal = true;
    auto* boxes = new QTimer(app);
    QObject::connect(boxes, &QTimer::timeout, app, [] {
        if (QWidget* m = QApplication::activeModalWidget()) RejectBox(m);
    });
    boxes->start(100);
    QTimer::singleShot(8000, app, [] { EndLoops(); });
    QMetaObject::invokeMethod(app, [] { CloseWindowsOnSignal(); }, Qt::QueuedConnection);
}

} // namespace

void CloseAgainOnSignal()
{
    if (gClosingOnSignal && QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { CloseWindowsOnSignal(); }, Qt::QueuedConnection);
}

void InstallSignalClose()
{
    static bool installed = false;
    if (installed || !QCoreApplication::instance()) return;
    InstallStopSignals();
    if (StopSignalFd() < 0) return;
    installed = true;
    auto* n = new QSocketNotifier(StopSignalFd(), QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(n, &QSocketNotifier::activated, n, [] {
        DrainStopSignals();
        CloseOnSignal();
    });
    // A signal before the loop runs waits in the pipe. The socket goes with the message loop, also when no signal ended it.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { CloseEndpoint(); });
}

bool ClosingOnSignal() { return gClosingOnSignal; }

namespace {

void OpenEndpoint()
{
    if (!QCoreApplication::instance()) return;
    const QString dir = QString::fromStdString(InstanceRuntimeDir());
    if (dir.isEmpty()) return;
    RemoveStaleSockets(dir.toStdString());
    InstallSignalClose();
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

// Talks with every other process that has the title, one connected socket at
// a time; returns how many were reached. A socket whose process is gone is
// left over from a crash and removed.
int ForEachOther(const std::string& title, const std::function<void(QLocalSocket&)>& Talk)
{
    const QString dir = QString::fromStdString(InstanceRuntimeDir());
    if (dir.isEmpty()) return 0;
    const QString key = TitleKey(title);
    const qint64 own = QCoreApplication::instance() ? QCoreApplication::applicationPid() : getpid();
    int reached = 0;
    const QStringList names =
        QDir(dir).entryList({key + ".*.sock"}, QDir::System | QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& n : names) {
        bool ok = false;
        const qint64 pid = n.mid(key.size() + 1, n.size() - key.size() - 6).toLongLong(&ok);
        if (!ok || pid == own) continue;
        QLocalSocket s;
        s.connectToServer(dir + "/" + n);
        if (!s.waitForConnected(2000)) {
            if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) QLocalServer::removeServer(dir + "/" + n);
            continue;
        }
        Talk(s);
        s.disconnectFromServer();
        if (s.state() != QLocalSocket::UnconnectedState) s.waitForDisconnected(2000);
        ++reached;
    }
    return reached;
}

// Sends one request to every other process with the title; returns how many got it.
int SendToOthers(const std::string& title, const QByteArray& request)
{
    return ForEachOther(title, [&](QLocalSocket& s) {
        s.write(request + "\n");
        s.waitForBytesWritten(2000);
    });
}

// Asks every other process with the title to show its window. True when one
// shows it on this display, so the user sees it come up; otherwise Elsewhere
// is the display of one that answered (empty when none did).
bool ShowOthers(const std::string& title, QByteArray& Elsewhere)
{
    Elsewhere.clear();
    const QByteArray here = DisplayIdentity();
    bool seen = false;
    ForEachOther(title, [&](QLocalSocket& s) {
        s.write("raise " + here + "\n");
        s.waitForBytesWritten(2000);
        while (!s.canReadLine() && s.waitForReadyRead(2000)) {
        }
        const QByteArray answer = s.canReadLine() ? s.readLine().trimmed() : QByteArray();
        if (!answer.startsWith("display ")) return;
        if (answer.mid(8) == here) seen = true;
        else Elsewhere = answer.mid(8);
    });
    return seen;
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
    // On this display the running copy comes to the front, which says enough;
    // on another one (the same account logged in twice) nobody here would see
    // anything, so this start says why it ends.
    QByteArray elsewhere;
    if (!ShowOthers(Title, elsewhere)) {
        std::string name = Title;
        while (!name.empty() && name.back() == ' ') name.pop_back();
        ShowPlainMessage(elsewhere.isEmpty() ? Format(rsAlreadyRuns, {name})
                                             : Format(rsAlreadyRunsOn, {name, DisplayName(elsewhere)}));
    }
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
