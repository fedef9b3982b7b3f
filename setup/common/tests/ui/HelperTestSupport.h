#pragma once
// Helpers of the dialog tests: wait while serving the event loop, run one job
// thread to its end, and close the message box a dialog opens.
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <string>

#include "foundation/ui/uQtMessages.h"
#include "setup/common/ui/uDialogJob.h"

namespace helpertest {

inline bool WaitUntil(const std::function<bool()>& cond, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        CheckSynchronize(5);
    }
    return true;
}

// Runs Job on a thread of Factory and returns its end message (tmDONE/tmERROR).
inline TMessage RunJob(const TJobThreadFactory& Factory, const std::string& sPort, int Job)
{
    QObject owner;
    TMessage end;
    bool over = false;
    TDialogJob job(&owner, [&](const TMessage& m) {
        end = m;
        over = true;
    });
    job.Start(Factory, sPort, Job);
    WaitUntil([&] { return over && !job.ThreadAlive(); }, 60000);
    return end;
}

// Closes the next message box (polled, so that it also works while the box
// opens inside a nested event loop) and keeps its text.
inline void AnswerNextMessageBox(std::string* sText)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, sText] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (sText) *sText = box->text().toStdString();
            timer->stop();
            timer->deleteLater();
            box->done(0);
        }
    });
    timer->start();
}

} // namespace helpertest
