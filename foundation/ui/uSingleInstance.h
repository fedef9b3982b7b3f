#pragma once
// Running a program once and reaching running copies by their title. Every
// program that sets an application title can be told over a per-user local
// socket to come to the front ("raise") or to end its message loop ("quit").
// Lock files and sockets live in $XDG_RUNTIME_DIR when only the user can enter
// it, else in a private 0700 folder /tmp/qir-<uid>. A socket that nobody
// listens on any more (left by a killed program) is removed when the next
// program opens its own. A program with a socket ends on SIGTERM, SIGINT and
// SIGHUP as on a close of its window: its socket goes at once, its window
// closes (a running job stops as Cancel stops it, a question box is
// cancelled), and the message loop ends a few seconds later at the latest.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <string>

// The per-user folder of locks and sockets: PrivateRuntimeDir() of
// foundation/uUserDirs.h; empty when no private folder can be had (then no
// single-instance check is made).
std::string InstanceRuntimeDir();

// The application title (the title that running copies are found by). Setting
// it opens this process's socket for that title.
void SetApplicationTitle(const std::string& Title);
std::string ApplicationTitle();

// The window that a "raise" request brings to the front. Without one, the top
// window whose caption begins with the application title, else the active or
// first visible window.
void SetInstanceMainWindow(QWidget* w);

// Makes the program run once for Title: when another copy holds Title, that
// copy is asked to show its window and come to the front, and this program ends
// at once with exit code 0 (the call does not return). When that copy's window
// is on another display (the same account logged in twice), or the copy does
// not answer, this start first says that the program already runs (in the
// plain message box of uQirValidateSW.h, standard error without a display). bMultipleInstances
// ("MultipleInstances" of the settings) skips the check. The lock is held until
// the program ends. Call it once the QApplication exists and before any form.
void CheckSingleInstance(const std::string& Title, bool bMultipleInstances = false);

// SIGTERM, SIGINT and SIGHUP close the program's windows as the user would,
// as described above (every program's start installs it, with or without a
// socket). Call it once the QApplication exists.
void InstallSignalClose();
// A signal handled before the main message loop runs (in a box of the start)
// found no window to close, or the window the start made after it: the main
// window is closed again once the loop runs. The start calls it right before
// the loop; it does nothing without such a signal.
void CloseAgainOnSignal();
// True once such a signal is closing the program: a window then ends without
// asking (no question whether to save, which no one would answer).
bool ClosingOnSignal();

// Restores a minimised window and brings it to the front; true when it is the
// active window afterwards (a window manager may refuse).
bool ForceForegroundWindow(QWidget* Wnd);

// Asks every other running program with the application title Title to end its
// message loop. Returns how many were asked.
int CloseOtherInstances(const std::string& Title);

// This process's socket; reports the requests it served (for the owner's use).
class TInstanceEndpoint : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void RaiseRequested();
    void QuitRequested();
};
TInstanceEndpoint* InstanceEndpoint(); // null before SetApplicationTitle
