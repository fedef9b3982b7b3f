// Single instance and closing other copies, with real second processes: the
// test binary starts itself in a child role (SingleInstanceChild.Run) that
// shares a private runtime folder with the test.
#include "foundation/ui/uSingleInstance.h"
#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "UiTestHelpers.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QCloseEvent>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A window whose close waits for its job to stop, as the tool and reader windows do.
class TJobWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (!FStopping) {
            FStopping = true;
            std::printf("STOPPING\n");
            std::fflush(stdout);
            QTimer::singleShot(300, this, [this] { FStopped = true, close(); });
        }
        e->setAccepted(FStopped);
        if (FStopped) {
            std::printf("CLOSED\n");
            std::fflush(stdout);
        }
    }
    bool FStopping = false, FStopped = false;
};

// A window that never lets itself be closed (a question answered with Cancel).
class TRefusingWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent* e) override
    {
        std::printf("REFUSED\n");
        std::fflush(stdout);
        e->ignore();
    }
};

QStringList SocketsIn(const QString& dir)
{
    return QDir(dir).entryList({"*.sock"}, QDir::System | QDir::Files | QDir::Hidden);
}

// A private runtime folder for this test, as a session would have one.
struct TRuntimeDir {
    QTemporaryDir dir{QDir::tempPath() + "/qirsi-XXXXXX"};
    TRuntimeDir()
    {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    }
};

std::string UniqueTitle(const char* base)
{
    return std::string(base) + std::to_string(QCoreApplication::applicationPid()) + " ";
}

struct TChild {
    QProcess p;
    QByteArray out;
    TChild(const char* role, const std::string& title, bool multi = false, const QString& display = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The display the child would show its windows on (the offscreen
        // platform shows none, but tells it as its own).
        if (!display.isNull()) env.insert("DISPLAY", display);
        p.setProcessChannelMode(QProcess::MergedChannels);
        env.insert("QIR_SI_ROLE", role);
        env.insert("QIR_SI_TITLE", QString::fromStdString(title));
        env.insert("QIR_SI_MULTI", multi ? "1" : "0");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        QObject::connect(&p, &QProcess::readyReadStandardOutput, [this] { out += p.readAllStandardOutput(); });
        p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SingleInstanceChild.Run"});
    }
    ~TChild()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    bool Finished() const { return p.state() == QProcess::NotRunning; }
    bool Said(const char* marker) const { return out.contains(marker); }
};

} // namespace

// The child side; skipped when the binary runs its tests normally.
TEST(SingleInstanceChild, Run)
{
    const char* role = std::getenv("QIR_SI_ROLE");
    if (!role) GTEST_SKIP() << "only the second process of the single-instance tests";
    const std::string title = std::getenv("QIR_SI_TITLE");
    const bool multi = std::string(std::getenv("QIR_SI_MULTI")) == "1";
    const std::string r = role;
    if (r == "second") {
        CheckSingleInstance(title, multi);
        std::printf("RETURNED\n");
        std::fflush(stdout);
        return;
    }
    // "stay" (reachable by title), "hold" (also holds the single-instance lock),
    // "job" (its window closes only once its job has stopped), "refuse" (its
    // window is never closed), "early" (a job window made after a SIGTERM that
    // a loop of the start, as a box's, has handled already), "box" (a job
    // window under a box)
    if (r == "hold")
        CheckSingleInstance(title);
    else
        SetApplicationTitle(title);
    if (r == "early") {
        ::raise(SIGTERM);
        QEventLoop box;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] { if (ClosingOnSignal()) box.quit(); });
        poll.start(2);
        box.exec();
    }
    std::unique_ptr<QWidget> owned(r == "job" || r == "early" || r == "box" ? static_cast<QWidget*>(new TJobWindow)
                                   : r == "refuse"            ? new TRefusingWindow
                                                              : new QWidget);
    QWidget& w = *owned;
    // "box": a caption that does not begin with the title, and a box open
    // over the window
    w.setWindowTitle(r == "box" ? QString("Data V1.00.00") : QString::fromStdString(title) + "V1.00.00");
    w.show();
    if (r == "box") {
        QTimer::singleShot(0, &w, [&w] {
            QMessageBox box(QMessageBox::Warning, "Warning", "Not a measurement file", QMessageBox::Ok, &w);
            QTimer::singleShot(0, &box, [] {
                std::printf("BOX\n");
                std::fflush(stdout);
            });
            box.exec();
        });
    }
    QObject::connect(InstanceEndpoint(), &TInstanceEndpoint::QuitRequested, [] { std::printf("QUIT\n"); });
    std::printf("READY\n");
    std::fflush(stdout);
    CloseAgainOnSignal();
    QApplication::exec();
    std::printf("ENDED\n");
    std::fflush(stdout);
}

TEST(SingleInstance, SecondStartRaisesTheFirstAndEnds)
{
    TRuntimeDir runtime;
    const std::string title = UniqueTitle("QirTest Setup ");
    CheckSingleInstance(title); // the first copy: returns and keeps the lock
    QWidget main;
    main.setWindowTitle(QString::fromStdString(title) + "V1.00.00");
    main.showMinimized();
    int raised = 0;
    ASSERT_NE(InstanceEndpoint(), nullptr);
    QObject::connect(InstanceEndpoint(), &TInstanceEndpoint::RaiseRequested, [&] { ++raised; });

    TChild second("second", title);
    ASSERT_TRUE(SpinUntil([&] { return second.Finished() && raised == 1; }, 20000)) << second.out.constData();
    EXPECT_EQ(second.p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.p.exitCode(), 0);
    EXPECT_FALSE(second.Said("RETURNED")) << "the second copy must end inside the check";
    EXPECT_FALSE(main.isMinimized()) << "the first copy's window is restored";
    EXPECT_FALSE(second.Said("läuft bereits")) << "the window coming up says it here";
}

// The same account on another display: the first copy comes to the front
// there, where this user does not look, so the second start says that the
// program runs and where, and ends as before.
TEST(SingleInstance, SecondStartOnAnotherDisplaySaysWhereTheProgramRuns)
{
    TRuntimeDir runtime;
    const std::string title = UniqueTitle("QirTest Reader ");
    TChild first("hold", title, false, ":97");
    ASSERT_TRUE(SpinUntil([&] { return first.Said("READY"); }, 20000)) << first.out.constData();
    TChild second("second", title, false, ":98");
    ASSERT_TRUE(SpinUntil([&] { return second.Finished(); }, 20000)) << second.out.constData();
    EXPECT_EQ(second.p.exitCode(), 0);
    EXPECT_FALSE(second.Said("RETURNED"));
    // "<title> läuft bereits ... auf der Anzeige <the first copy's> ...", the built-in German.
    const std::string said = Format(rsAlreadyRunsOn, {title.substr(0, title.size() - 1), "@"});
    EXPECT_TRUE(second.Said(said.substr(0, said.find('@')).c_str())) << second.out.constData();
    // On the first copy's own display a second start is silent.
    TChild third("second", title, false, ":97");
    ASSERT_TRUE(SpinUntil([&] { return third.Finished(); }, 20000));
    EXPECT_FALSE(third.Said("läuft bereits")) << third.out.constData();
}

TEST(SingleInstance, MultipleInstancesLetsBothRun)
{
    TRuntimeDir runtime;
    const std::string title = UniqueTitle("QirTest Online ");
    CheckSingleInstance(title);
    int raised = 0;
    QObject::connect(InstanceEndpoint(), &TInstanceEndpoint::RaiseRequested, [&] { ++raised; });
    TChild second("second", title, true);
    ASSERT_TRUE(SpinUntil([&] { return second.Finished(); }, 20000));
    EXPECT_TRUE(second.Said("RETURNED")) << second.out.constData();
    QCoreApplication::processEvents();
    EXPECT_EQ(raised, 0);
}

TEST(SingleInstance, LockOfACrashedCopyDoesNotBlock)
{
    TRuntimeDir runtime;
    const std::string title = UniqueTitle("QirTest Reader ");
    {
        TChild holder("hold", title);
        ASSERT_TRUE(SpinUntil([&] { return holder.Said("READY"); }, 20000));
        holder.p.kill(); // no chance to release the lock or remove its socket
        ASSERT_TRUE(holder.p.waitForFinished(5000));
    }
    TChild next("second", title);
    ASSERT_TRUE(SpinUntil([&] { return next.Finished(); }, 20000));
    EXPECT_TRUE(next.Said("RETURNED")) << next.out.constData();
}

TEST(SingleInstance, CloseOtherInstancesEndsOtherCopiesOnly)
{
    TRuntimeDir runtime;
    const std::string title = UniqueTitle("QirTest Viewer ");
    SetApplicationTitle(title); // this process has the title too and must stay
    bool askedSelf = false;
    QObject::connect(InstanceEndpoint(), &TInstanceEndpoint::QuitRequested, [&] { askedSelf = true; });
    TChild a("stay", title), b("stay", title);
    TChild other("stay", UniqueTitle("QirTest Calc "));
    ASSERT_TRUE(SpinUntil([&] { return a.Said("READY") && b.Said("READY") && other.Said("READY"); }, 20000));

    EXPECT_EQ(CloseOtherInstances(title), 2);
    ASSERT_TRUE(SpinUntil([&] { return a.Finished() && b.Finished(); }, 20000));
    for (TChild* c : {&a, &b}) {
        EXPECT_TRUE(c->Said("QUIT") && c->Said("ENDED")) << c->out.constData();
        EXPECT_EQ(c->p.exitCode(), 0);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(askedSelf);
    EXPECT_FALSE(other.Finished()) << "another title is not touched";
}

TEST(SingleInstance, TerminateInterruptAndHangupCloseTheWindowAndRemoveTheSocket)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        TRuntimeDir runtime;
        const std::string title = UniqueTitle("QirTest Tool ");
        TChild child("job", title);
        ASSERT_TRUE(SpinUntil([&] { return child.Said("READY"); }, 20000)) << child.out.constData();
        ASSERT_EQ(SocketsIn(runtime.dir.path()).size(), 1);
        ::kill(static_cast<pid_t>(child.p.processId()), sig);
        ASSERT_TRUE(SpinUntil([&] { return child.Finished(); }, 20000)) << child.out.constData();
        EXPECT_EQ(child.p.exitStatus(), QProcess::NormalExit);
        EXPECT_TRUE(child.Said("STOPPING") && child.Said("CLOSED") && child.Said("ENDED")) << child.out.constData();
        EXPECT_TRUE(SocketsIn(runtime.dir.path()).isEmpty()) << SocketsIn(runtime.dir.path()).join(' ').toStdString();
    }
}

// A window that refuses to close keeps the program only until the second
// signal, which ends the loop whatever the window says.
TEST(SingleInstance, ASecondSignalEndsTheLoopOfAWindowThatStaysOpen)
{
    TRuntimeDir runtime;
    TChild child("refuse", UniqueTitle("QirTest Online "));
    ASSERT_TRUE(SpinUntil([&] { return child.Said("READY"); }, 20000)) << child.out.constData();
    const pid_t pid = static_cast<pid_t>(child.p.processId());
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(SpinUntil([&] { return child.Said("REFUSED"); }, 20000)) << child.out.constData();
    ::kill(pid, SIGHUP);
    ASSERT_TRUE(SpinUntil([&] { return child.Finished(); }, 20000)) << child.out.constData();
    EXPECT_EQ(child.p.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(child.Said("ENDED")) << child.out.constData();
}

// A signal while a box is open: the box goes, then the window under it
// closes as a user would.
TEST(SingleInstance, ASignalClosesTheBoxAndThenTheWindowUnderIt)
{
    TRuntimeDir runtime;
    TChild child("box", UniqueTitle("QirTest Viewer "));
    ASSERT_TRUE(SpinUntil([&] { return child.Said("BOX"); }, 20000)) << child.out.constData();
    ::kill(static_cast<pid_t>(child.p.processId()), SIGTERM);
    ASSERT_TRUE(SpinUntil([&] { return child.Finished(); }, 20000)) << child.out.constData();
    EXPECT_EQ(child.p.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(child.Said("STOPPING") && child.Said("CLOSED") && child.Said("ENDED")) << child.out.constData();
}

// A signal that a loop of the start handled before the window existed (a
// box's) closes the window once the program's loop runs, as a user would.
TEST(SingleInstance, ASignalBeforeTheWindowClosesItOnceTheLoopRuns)
{
    TRuntimeDir runtime;
    TChild child("early", UniqueTitle("QirTest Viewer "));
    ASSERT_TRUE(SpinUntil([&] { return child.Finished(); }, 20000)) << child.out.constData();
    EXPECT_EQ(child.p.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(child.Said("STOPPING") && child.Said("CLOSED") && child.Said("ENDED")) << child.out.constData();
}

TEST(SingleInstance, SocketOfAKilledProgramIsRemovedAtTheNextStart)
{
    TRuntimeDir runtime;
    // What a killed program leaves: a socket file nobody listens on.
    const QString stale = runtime.dir.path() + "/qir-Killed_-1a2b.4194000.sock";
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, stale.toLocal8Bit().constData(), sizeof a.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFileInfo::exists(stale));
    const std::string title = UniqueTitle("QirTest Live ");
    TChild live("stay", title);
    ASSERT_TRUE(SpinUntil([&] { return live.Said("READY"); }, 20000)) << live.out.constData();
    EXPECT_FALSE(QFileInfo::exists(stale));
    // A running program's socket stays when another one starts.
    TChild other("stay", UniqueTitle("QirTest Other "));
    ASSERT_TRUE(SpinUntil([&] { return other.Said("READY"); }, 20000));
    EXPECT_EQ(SocketsIn(runtime.dir.path()).size(), 2);
}

TEST(SingleInstance, WithoutRuntimeDirAPrivateTmpFolder)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const std::string dir = InstanceRuntimeDir();
    if (!saved.isNull()) qputenv("XDG_RUNTIME_DIR", saved);
    ASSERT_EQ(dir, "/tmp/qir-" + std::to_string(getuid()));
    struct stat st {};
    ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());
}
