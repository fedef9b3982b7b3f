#pragma once
// Driving modal windows from a test: the action runs inside the modal loop once
// the window is up.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Runs `action` on the next modal widget (of class `className`, when given) that
// appears; checked through a short timer, up to about 10 s.
inline void WhenModal(std::function<void(QWidget*)> action, const char* className = nullptr)
{
    auto timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, action, className] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && className && !w->inherits(className)) w = nullptr;
        if (!w && ++*tries < 2000) return;
        timer->stop();
        timer->deleteLater();
        if (w) action(w);
    });
    timer->start();
}

// Runs the event loop until `done` is true or timeoutMs passed; returns done().
inline bool SpinUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QEventLoop loop;
    QTimer poll, guard;
    QObject::connect(&poll, &QTimer::timeout, [&] { if (done()) loop.quit(); });
    QObject::connect(&guard, &QTimer::timeout, [&] { loop.quit(); });
    poll.start(2);
    guard.setSingleShot(true);
    guard.start(timeoutMs);
    if (!done()) loop.exec();
    return done();
}

// Answers every message box that comes up (with its default button, or the
// button named by the next entry of Answers) and keeps its text.
class TBoxWatcher {
public:
    TBoxWatcher()
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            Texts.push_back(box->text().toStdString());
            Titles.push_back(box->windowTitle().toStdString());
            QAbstractButton* b = box->defaultButton();
            if (!Answers.empty()) {
                // The suite's boxes carry their own buttons, named after their kind.
                const QString name = Answers.front() == QMessageBox::Yes  ? "Yes"
                                     : Answers.front() == QMessageBox::No ? "No"
                                                                          : QString();
                for (QAbstractButton* c : box->buttons())
                    if (box->standardButton(c) == Answers.front() || (!name.isEmpty() && c->objectName() == name))
                        b = c;
                Answers.erase(Answers.begin());
            }
            if (b) b->click();
            else box->reject();
        });
        FTimer.start();
    }
    std::vector<std::string> Texts;
    std::vector<std::string> Titles; // of the same boxes
    std::vector<QMessageBox::StandardButton> Answers;

private:
    QTimer FTimer;
};

// Settings below sBase + "config" and a private runtime folder sBase + "run"
// (the single-instance and audit sockets), so that a test touches nothing of
// the user's.
inline void UsePrivateUserFolders(const std::string& sBase)
{
    setenv("QIR_CONFIG_HOME", (sBase + "config").c_str(), 1);
    std::filesystem::create_directories(sBase + "run");
    std::filesystem::permissions(sBase + "run", std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (sBase + "run").c_str(), 1);
}
