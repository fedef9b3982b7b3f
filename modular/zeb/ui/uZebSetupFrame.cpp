/*
 * Joins a port box, its search and watch, and one communication thread at a time for a window.
 * StartJob creates a message handle and a thread; the thread's messages come back through
 * OnThreadMessage, which drops those of an older handle and passes the rest to the window's
 * callback. FJobHandle is both the filter and the busy mark: StartJob sets it, the done or error
 * message clears it.
 */
#include "modular/zeb/ui/uZebSetupFrame.h"

#include <QComboBox>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include "device/uQirPortList.h"
#include "device/ui/uPortCombo.h"
#include "foundation/ui/uQtMessages.h"
#include "modular/zeb/uZebSetupCommThread.h"
#include "setup/ui/uSetupWidgets.h"

namespace zebui {

TZebSetupFrame::TZebSetupFrame(QWidget* Window, QComboBox* PortBox, QToolButton* Refresh, TJobMessage OnJobMessage)
    : QObject(Window), FWindow(Window), FPortBox(PortBox), FOnJobMessage(std::move(OnJobMessage)),
      FAlive(std::make_shared<bool>(true))
{
    FPortCombo = std::make_unique<TPortComboBox>(PortBox);
    FWatcher = std::make_unique<TPortChangeWatcher>();
    FHandle = RegisterQtWindow(this, [this](const TMessage& m) {
        if (m.Msg == WM_PORT_SEARCH) setupui::ShowPortSearchResult(*FPortCombo, FPortBox, FShowList);
    });
    FWatchTimer = setupui::StartPortWatch(Window, FPortSearch, *FWatcher, FHandle, FShowList);
    setupui::ConnectPortRefresh(Refresh, Window, FPortSearch, FHandle, FShowList);
}

TZebSetupFrame::~TZebSetupFrame()
{
    FWatchTimer->stop();
    FPortSearch.End();
    EndJob();
    *FAlive = false;
}

void TZebSetupFrame::SetAcceptedClasses()
{
    // Class 102 ($6600) as well: the program sets up all three.
    SetValidClassCount(3);
    // The class is the high byte: 100 * 256 is 0x6400.
    SetValidClass(0, 0x6400, 0, 0);
    SetValidClass(1, 0x6500, 0, 0);
    SetValidClass(2, 0x6600, 0, 0);
}

std::string TZebSetupFrame::PortName() const
{
    std::string sPort;
    GetSelectedPortName(*FPortCombo, sPort);
    return sPort;
}

void TZebSetupFrame::ShowPort(const std::string& sPort)
{
    // A name is added only to an empty box, so ports already listed stay as they are.
    if (FPortBox->count() == 0 && !sPort.empty()) FPortBox->addItem(QString::fromStdString(sPort), -1);
}

void TZebSetupFrame::StartPortListOnce() { FPortSearch.StartListOnce(FHandle); }

bool TZebSetupFrame::StartJob(int Job, zeb::PSetupData Data)
{
    if (Busy()) return false;
    // Each job posts to a handle of its own, which goes with the job's end:
    // what a finished or cancelled thread still posts reaches no one.
    auto self = std::make_shared<TQtWindowHandle*>(nullptr);
    auto* h = new TQtWindowHandle(this, [this, self](const TMessage& m) { OnThreadMessage(*self, m); });
    *self = h;
    FJobHandle = h;
    auto* t = new zeb::TZebSetupCommThread(h->Handle(), nullptr, PortName());
    t->Parameters(Data);
    setupui::TrackJobThread(FThread, FAlive, t);
    t->Start(Job);
    return true;
}

void TZebSetupFrame::CancelJob()
{
    // The job stays busy until the thread's last message arrives, and StartJob refuses a new one
    // until then.
    if (Busy() && FThread) FThread->Terminate();
}

void TZebSetupFrame::EndJob() { setupui::EndJobThread(FThread); }

bool TZebSetupFrame::CloseAllowed(const std::string& Question)
{
    if (Busy() &&
        QMessageBox::question(FWindow, FWindow->windowTitle(), QString::fromStdString(Question),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return false;
    // Stopped before the search, so the watch cannot fire while the rest is ended.
    FWatchTimer->stop();
    FPortSearch.End();
    EndJob();
    return true;
}

void TZebSetupFrame::OnThreadMessage(TQtWindowHandle* Source, const TMessage& m)
{
    if (Source != FJobHandle) return;
    if (m.Msg != WM_COMM_THREAD) return;
    if (m.wParam == tmDONE || m.wParam == tmERROR) {
        // Cleared before the callback, so that the handler finds the frame idle and can start the
        // next job at once.
        FJobHandle = nullptr;
        Source->deleteLater();
    }
    if (FOnJobMessage) FOnJobMessage(m);
}

} // namespace zebui
