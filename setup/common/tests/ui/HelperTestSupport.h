#pragma once
// Helpers of the dialog tests: wait while serving the event loop, run one job
// thread to its end, close the message box a dialog opens, and check a
// program's text table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "foundation/uExceptionTexts.h"
#include "foundation/uLanguage1V2.h"

#include "foundation/ui/uQtMessages.h"
#include "setup/common/ui/uDialogJob.h"
#include "setup/common/ui/uSetupHelperTexts.h"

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

// A set-up program's text table has a row for every handle its windows
// show: the ones given, the shared dialogs' and the device error texts.
inline void ExpectEveryTextHasARow(std::span<const TLanguageRes> Table, const std::vector<TResString*>& Handles)
{
    std::set<const TResString*> rows;
    for (const TLanguageRes& r : Table) {
        rows.insert(r.PTR);
        EXPECT_NE(std::string(r.ENG), "") << r.DEU;
    }
    for (const TResString* h : Handles) EXPECT_TRUE(rows.count(h)) << "no row: " << h->Text();
    for (auto* t : {&ExceptionLanguageTable, &SetupHelpersLanguageTable})
        for (const TLanguageRes& r : (*t)()) EXPECT_TRUE(rows.count(r.PTR)) << "no row: " << r.DEU;
}

} // namespace helpertest
