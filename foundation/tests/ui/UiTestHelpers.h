#pragma once
// Driving modal windows from a test: the action runs inside the modal loop once
// the window is up.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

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
