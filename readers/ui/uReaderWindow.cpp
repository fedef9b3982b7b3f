#include "readers/ui/uReaderWindow.h"
#include "foundation/uStreamErrors.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>

#include "foundation/uExceptions1V0.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"

TReaderWindow::TReaderWindow(QWidget* parent) : QWidget(parent), FAlive(std::make_shared<bool>(true))
{
    setObjectName("frmMain");
    CloseTimer = new QTimer(this);
    CloseTimer->setObjectName("CloseTimer");
    CloseTimer->setInterval(1000);
    connect(CloseTimer, &QTimer::timeout, this, [this] { CloseTimerTimer(); });
    FHandle = RegisterQtWindow(this, [this](const TMessage& m) { OnMessage(m); });
}

TReaderWindow::~TReaderWindow()
{
    CloseTimer->stop();
    WaitForThreads();
    *FAlive = false;
}

bool TReaderWindow::Guarded(const std::function<void()>& Handler)
{
    try {
        Handler();
        return true;
    } catch (const EQir& e) {
        if (e.iException != 3 && e.iException != 21) ShowError(e.iException, e.what());
    } catch (const EReaderWindow& e) {
        ShowErrorText(e.what());
    } catch (const std::exception& e) {
        PassOnShortage();
        ShowErrorText(GetOtherExceptionText(e.what()));
    }
    return false;
}

std::function<void()> TReaderWindow::GuardedSlot(std::function<void()> Handler)
{
    return [this, Handler = std::move(Handler)] { Guarded(Handler); };
}

void TReaderWindow::SetAppTitle(const std::string& sTitle)
{
    // The text of the program's task-bar entry: the icon name of its window.
    FAppTitle = sTitle;
    setWindowIconText(QString::fromStdString(sTitle));
}

void TReaderWindow::ShowTitleProgress(int Percent)
{
    if (Percent >= 0 && Percent <= 100) SetAppTitle(std::to_string(Percent) + " %");
}

void TReaderWindow::ShowError(int iCode, const std::string& sMsg) { ShowErrorText(GetExceptionText(iCode, sMsg)); }

void TReaderWindow::ShowErrorText(const std::string& sText) { QirDlg.ShowErrMsg(sText); }

std::string TReaderWindow::FilledText(const std::string& sPattern, const std::string& sValue)
{
    std::string s = sPattern;
    if (const auto pos = s.find("%s"); pos != std::string::npos) s.replace(pos, 2, sValue);
    return s;
}

bool TReaderWindow::ReserveFileName(const std::string& sFile, std::string* sWhy)
{
    TFileNameReservation r;
    if (!r.Reserve(sFile)) {
        if (sWhy) *sWhy = r.Why();
        return false;
    }
    FReserved.push_back(std::move(r));
    return true;
}

void TReaderWindow::DropReservedFiles() { FReserved.clear(); }

void TReaderWindow::KeepThread(TThread* Thread, TThread*& Field)
{
    std::weak_ptr<bool> alive = FAlive;
    Thread->OnTerminate = [this, alive, &Field](TThread* done) {
        auto a = alive.lock();
        if (!a || !*a) return;
        if (Field == done) Field = nullptr;
        // A close that waits for the workers goes on as soon as the last one
        // has ended (its end message may have cleared the field already), not
        // when the close timer, the bound for a worker slow to stop, runs out;
        // queued, as the thread has yet to free itself.
        if (FCanClose == 1 && !Busy())
            QTimer::singleShot(0, this, [this] {
                if (FCanClose == 1 && !Busy()) CloseTimerTimer();
            });
    };
    Field = Thread;
}

void TReaderWindow::TerminateThreads()
{
    if (FJobThread) FJobThread->Terminate();
    if (FSaveFileThread) FSaveFileThread->Terminate();
}

void TReaderWindow::WaitForThreads()
{
    // The threads free themselves; their OnTerminate (run on this thread) clears
    // the fields, so waiting means serving the synchronised calls until then.
    TerminateThreads();
    for (int i = 0; Busy() && i < 12000; ++i) CheckSynchronize(5);
}

void TReaderWindow::closeEvent(QCloseEvent* e)
{
    // The first request asks the running workers to stop and lets the close
    // timer close again once they had time; further requests are refused
    // meanwhile. FCanClose: 0 normal, 1 closing, 10 close now.
    if (btnExit) btnExit->setEnabled(false);
    bool ok = FCanClose == 10;
    if (FCanClose == 0) {
        ok = !Busy();
        if (ok || StopJobsForClose()) FCanClose = 1;
        if (!ok && FCanClose == 1) {
            TerminateThreads();
            CloseTimer->start();
        } else if (!ok && btnExit) {
            btnExit->setEnabled(true);
        }
    }
    e->setAccepted(ok);
    if (ok) CloseAccepted();
}

void TReaderWindow::CloseTimerTimer()
{
    CloseTimer->stop();
    FCanClose = 10;
    close();
}
