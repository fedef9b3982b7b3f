/*
 * Runs the window as a cycle of jobs. A button handler checks its conditions, StartJob locks the
 * controls and starts a thread on the chosen port, and the result comes back as a message to
 * WMCommThread, which unlocks the window and redraws the tree. The handlers share the global image
 * qirta::QirTaImage: the wizard edits it between jobs, and the write button sends it only after
 * its times pass the check. Demo mode takes the same path with a posted done message in place of a
 * thread.
 */
#include "setup/shock/ui/uShockMain.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "device/uQirPortList.h"
#include "device/uQirTa.h"
#include "device/uSetupCommThreadQirTa.h"
#include "device/ui/uPortCombo.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uSingleInstance.h"
#include "setup/shock/uShockTexts.h"
#include "setup/shock/uShockWizard.h"
#include "setup/shock/ui/uDlgWizard.h"

namespace shock {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QPushButton* Button(const char* name, const std::string& text)
{
    auto* b = new QPushButton(QString::fromStdString(text));
    b->setObjectName(name);
    return b;
}

// Depth first: a null parent makes top-level items of the tree, and each deeper call passes the
// item just made as the parent.
void AddNodes(QTreeWidgetItem* parent, QTreeWidget* tree, const std::vector<TTreeNode>& nodes)
{
    for (const TTreeNode& n : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, Q(n.Caption));
        item->setText(1, Q(n.Text));
        AddNodes(item, tree, n.Children);
    }
}

} // namespace

TForm1::TForm1(QWidget* parent) : TSetupWindow(parent)
{
    setObjectName("Form1");
    OnBeep = [] { QApplication::beep(); };
    // The :: is needed because inside the class the plain name means the member being assigned.
    Now = [] { return static_cast<double>(::Now()); };

    cbxInterfacePort = new QComboBox;
    cbxInterfacePort->setObjectName("cbxInterfacePort");
    sbnInterfaceRefresh = new QToolButton;
    sbnInterfaceRefresh->setObjectName("sbnInterfaceRefresh");
    sbnInterfaceRefresh->setText(QString::fromUtf8("↻"));
    VT = new QTreeWidget;
    VT->setObjectName("VT");
    VT->setColumnCount(2);
    VT->setHeaderLabels({"C1", "C2"});
    VT->setColumnWidth(0, 200);
    // The column names only name the columns; the tree shows no header.
    VT->setHeaderHidden(true);
    VT->header()->setStretchLastSection(true);
    VT->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btnRead = Button("btnRead", rsRead);
    btnCancel = Button("btnCancel", rsCancel);
    btnExit = Button("btnExit", rsExit);
    btnWizard = Button("btnWizard", rsCallWizard);
    btnWrite = Button("btnWrite", rsWriteBasic);
    btnStop = Button("btnStop", rsStopRecording);
    // One container for the three device buttons: disabling it locks them all, and enabling it
    // again leaves a button off that was switched off by itself.
    Panel2 = new QWidget;
    Panel2->setObjectName("Panel2");
    {
        auto* l = new QHBoxLayout(Panel2);
        l->setContentsMargins(0, 0, 0, 0);
        for (QPushButton* b : {btnWizard, btnWrite, btnStop}) l->addWidget(b);
        l->addStretch(1);
    }
    auto* bar = new QStatusBar;
    StatusBar1 = new QLabel;
    StatusBar1->setObjectName("StatusBar1");
    bar->addWidget(StatusBar1, 1);
    bar->setSizeGripEnabled(false);
    {
        auto* top = new QHBoxLayout;
        top->addWidget(new QLabel(Q(rsPort)));
        top->addWidget(cbxInterfacePort, 1);
        top->addWidget(sbnInterfaceRefresh);
        top->addWidget(btnRead);
        top->addWidget(btnCancel);
        top->addWidget(btnExit);
        auto* all = new QVBoxLayout(this);
        all->addLayout(top);
        all->addWidget(VT, 1);
        all->addWidget(Panel2);
        all->addWidget(bar);
    }
    // The dialog has both a Qt parent and the unique_ptr. The pointer deletes it first, which
    // takes it off the parent's child list, so it is freed once.
    FWizard = std::make_unique<TDlgWizard>(this);

    AttachPorts(cbxInterfacePort, sbnInterfaceRefresh);
    connect(btnRead, &QPushButton::clicked, this, [this] { btnReadClick(); });
    connect(btnWrite, &QPushButton::clicked, this, [this] { btnWriteClick(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connect(btnWizard, &QPushButton::clicked, this, [this] { btnWizardClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { CancelJob(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });

    // ---- FormCreate ----
    btnWizard->setEnabled(false);
    btnWrite->setEnabled(false);
    // An image that already exists is kept.
    if (!qirta::QirTaImage) qirta::CreateQirTaGlobals(QirList());
    FTitle = "QirTa Shock V" + GetFileVersionStr(ExeName());
    setWindowTitle(Q(FTitle));
    SetApplicationTitle("QirTa Shock ");
    SetBusy(false);
    SetValidClassCount(1);
    SetValidClass(0, 0x6606, 0, 0);
    resize(520, 560);
    // Runs from the event loop, after the constructor has returned. With this as context the call
    // is dropped if the window is gone by then.
    QTimer::singleShot(0, this, [this] { ApplicationEvents1Idle(); });
}

TForm1::~TForm1() { EndWindow(); }

// Acts on the start parameter: r:y reads at once, r:d shows demo data, and otherwise the port list
// is started. With r:y the list waits until the job's message arrives in WMCommThread.
void TForm1::ApplicationEvents1Idle()
{
    const std::string r = GetParamValue("r:", "");
    if (r == "y") {
        btnReadClick();
    } else if (r == "d") {
        FDemoMode = true;
        setWindowTitle(Q(FTitle + " [" + rsDemoMode.Text() + "]"));
        qirta::QirTaImage->FillDemoMode();
        ShowDemoLogger(rsDemoMode, qirta::QirTaImage->SN, qirta::QirTaImage->NAME);
        // Takes the path of a finished read, so the tree is filled and the wizard button enabled
        // without a thread.
        PostMessage(FHandle, WM_COMM_THREAD, tmDONE, qirta::cJobReadAll);
    } else {
        StartListOnce();
    }
}

void TForm1::SetBusy(bool bBusy)
{
    if (bBusy) {
        // At most one wait cursor is pushed, even on repeated calls; the release below pops until
        // none is left.
        if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }
    cbxInterfacePort->setEnabled(!bBusy);
    sbnInterfaceRefresh->setEnabled(!bBusy && !FDemoMode);
    btnCancel->setVisible(bBusy);
    btnExit->setVisible(!bBusy);
    btnRead->setEnabled(!bBusy);
    Panel2->setEnabled(!bBusy);
}

// Demo mode is refused with a message, a running job silently. The controls are locked before the
// thread starts, so no second click can slip in between.
bool TForm1::StartJob(const std::string& sText, int Job)
{
    if (FDemoMode) {
        QirDlg.ShowMsg(rsDemoRefused, mtInformation);
        return false;
    }
    if (Busy()) return false;
    SetBusy(true);
    ShowStatus(sText);
    auto* t = new TSetupCommThread_QirTa(FHandle, [](const std::string&) {}, PortName());
    // Registered before Start, so the window knows the job before its first message can arrive.
    TrackJob(t);
    t->Start(Job);
    return true;
}

void TForm1::StartReadingJob(const std::string& sText, int Job)
{
    // The tree goes only for a job that runs: a refused one keeps what it shows.
    if (!StartJob(sText, Job)) return;
    // Relies on the done message being handled after this returns; otherwise the fresh tree would
    // be wiped.
    VT->clear();
    // The read replaces the image, so the wizard must be confirmed again before a write.
    btnWrite->setEnabled(false);
}

void TForm1::btnReadClick() { StartReadingJob(rsReading, qirta::cJobReadAll); }

void TForm1::btnStopClick() { StartReadingJob(rsStopping, qirta::cJobStopAndRead); }

void TForm1::btnWriteClick()
{
    std::string msg;
    // Checked at the click against the current time, since time may have passed since the wizard
    // closed. On refusal the image and the button stay as they are.
    if (!CheckStartStopTimes(*qirta::QirTaImage, Now(), msg)) {
        QirDlg.ShowErrMsg(msg);
        return;
    }
    StartJob(rsStarting, qirta::cJobWriteRecordSetup);
}

void TForm1::btnWizardClick()
{
    if (!HasAccelerationSensor(*qirta::QirTaImage)) {
        QirDlg.ShowErrMsg(rsNoAccSensor.Text());
        return;
    }
    FWizard->QirToWizard(*qirta::QirTaImage);
    const int r = FWizard->Execute();
    if (r != 1 && r != 6) return;
    // Must come before the click() below, because Qt ignores click() on a disabled button. The
    // choices must also be in the image by then, as the write job is started from that click.
    btnWrite->setEnabled(true);
    FWizard->WizardToQir(*qirta::QirTaImage);
    FillTree();
    if (r == 6) btnWrite->click();
}

void TForm1::FillTree()
{
    VT->clear();
    AddNodes(nullptr, VT, ConfigurationTree(*qirta::QirTaImage));
    VT->expandAll();
    // The captions stay readable: the first column grows past its design width.
    VT->resizeColumnToContents(0);
    // A content width of 150 gives 200, one of 260 stays 260.
    VT->setColumnWidth(0, std::max(200, VT->columnWidth(0)));
}

void TForm1::WMCommThread(const TMessage& m)
{
    if (m.wParam == tmDONE) {
        if (!FDemoMode) StartListOnce();
        SetBusy(false);
        const int job = static_cast<int>(m.lParam);
        ShowStatus(JobDoneText(job));
        btnWizard->setEnabled(true);
        if (job == 1 || job == 3 || job == 4 || job == 6) FillTree();
        const TQirTa& q = *qirta::QirTaImage;
        // Warns only if one of the two low bits of REC_CTRL is set: a value of 4 gives 0 and no
        // warning, a value of 2 warns unless REC_FAST is cFAST_SHOCK.
        if (job == 1 && (q.REC_CTRL & 3) && q.REC_FAST != qirta::cFAST_SHOCK)
            QirDlg.ShowMsg(rsNotShockMode, mtWarning);
    } else if (m.wParam == tmERROR) {
        if (!FDemoMode) StartListOnce();
        const int code = static_cast<int>(m.lParam);
        if (OnBeep) OnBeep();
        switch (code) {
        // These codes have a text of their own, built with the message's sText; the default branch
        // shows one common text for the rest.
        case 2: case 4: case 5: case 7: case 15: case 30: case 41: case 42: case 43: {
            const std::string s = GetExceptionText(code, m.sText);
            QirDlg.ShowErrMsg(s);
            ShowStatus(s);
            break;
        }
        // A cancelled job beeps like the others but opens no box.
        case 3: ShowStatus(rsCancelled); break;
        default:
            QirDlg.ShowErrMsg(rsInvalidAnswer);
            ShowStatus(rsInvalidAnswer);
        }
        // Comes after the message box, so the controls stay locked while it is open. After a
        // failed read the tree stays empty and btnWrite off.
        SetBusy(false);
    }
}

} // namespace shock
