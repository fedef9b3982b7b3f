/*
 * Builds the set-up window in code and runs its device jobs, with the object behind
 * qirxa::CurrentQirXa() as the shared store. A write button collects the typed fields into that
 * object and then starts a job; StartJob enters a running state and gives a thread the job, the
 * port and the selected index. The thread's answer arrives in WMCommThread, which leaves the
 * running state and refreshes what the job concerns. FSensorIDX picks the sensor the page methods
 * work on. FRowShown, set by ShowSensorAdjust, tells ShowMeasuredValues and CollectSensorAdjust
 * which rows count, so ShowSensorAdjust has to run before them.
 */
#include "setup/qirxa/ui/uQirXaSetupMain.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "device/uQirPortList.h"
#include "device/uQirXa.h"
#include "device/uSetupCommThreadQirXa.h"
#include "device/ui/uPortCombo.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uSingleInstance.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "setup/qirxa/uQirXaSetup.h"

namespace qirxasetup {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The widget comes back without a parent; the layout it is added to later gives it one. The name
// is copied into a QString, so the c_str() of a temporary is good enough.
TValidateEdit* Edit(const char* name, TValidateMode mode, bool readOnly = false)
{
    auto* e = new TValidateEdit;
    e->setObjectName(name);
    e->SetMode(mode);
    e->setReadOnly(readOnly);
    return e;
}

QPushButton* Button(const char* name, const char* text)
{
    auto* b = new QPushButton(QString::fromUtf8(text));
    b->setObjectName(name);
    return b;
}

// A caption and its field in one row of a page's grid.
void AddRow(QGridLayout* Grid, int Row, const char* Caption, QWidget* Field)
{
    Grid->addWidget(new QLabel(QString::fromUtf8(Caption)), Row, 0);
    Grid->addWidget(Field, Row, 1);
}

QWidget* Page(const char* name)
{
    auto* w = new QWidget;
    w->setObjectName(name);
    return w;
}

} // namespace

// The seven widgets of a row sit in separate grid cells without a container of their own, so
// hiding a row means switching them one by one.
void TForm1::TAdjustRow::SetVisible(bool b) const
{
    for (QWidget* w : std::initializer_list<QWidget*>{Label, Value, Meas, P1soll, P1ist, P2soll, P2ist}) w->setVisible(b);
}

TForm1::TForm1(QWidget* parent) : TSetupWindow(parent)
{
    setObjectName("Form1");
    // The default sound. OnBeep is public and can be replaced after construction.
    OnBeep = [] { QApplication::beep(); };

    // ---- the sensor list and the buttons beside it ----
    ListView1 = new QTreeWidget;
    ListView1->setObjectName("ListView1");
    ListView1->setRootIsDecorated(false);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setAllColumnsShowFocus(true);
    // grid lines; the focused row keeps the highlight colours
    ListView1->setStyleSheet("QTreeView::item { border-right: 1px solid palette(mid); border-bottom: 1px solid palette(mid); }"
                             "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }");
    btnSearch = Button("btnSearch", "Sensoren auflisten");
    btnReset = Button("btnReset", "Basisstation rücksetzen");
    btnOff = Button("btnOff", "Sensoren ausschalten");
    btnCancel = Button("btnCancel", "Abbrechen");
    btnExit = Button("btnExit", "Beenden");
    cbxInterfacePort = new QComboBox;
    cbxInterfacePort->setObjectName("cbxInterfacePort");
    cbxInterfacePort->setMinimumWidth(180);
    sbnInterfaceRefresh = new QToolButton;
    sbnInterfaceRefresh->setObjectName("sbnInterfaceRefresh");
    sbnInterfaceRefresh->setText(QString::fromUtf8("↻"));
    sbnInterfaceRefresh->setFixedHeight(cbxInterfacePort->sizeHint().height());

    // ---- base station tab ----
    tbsBase = Page("tbsBase");
    edtBaseClass = Edit("edtBaseClass", vmString, true);
    edtBaseVersion = Edit("edtBaseVersion", vmString, true);
    vedBaseSN = Edit("vedBaseSN", vmUnsigned);
    edtBaseSN = Edit("edtBaseSN", vmString, true);
    btnWriteBase = Button("btnWriteBase", "Schreiben");
    {
        auto* g = new QGridLayout(tbsBase);
        lblBaseClass = new QLabel("Typ");
        lblBaseVersion = new QLabel("Version");
        lblBaseSN = new QLabel("SN");
        g->addWidget(lblBaseClass, 0, 0);
        g->addWidget(edtBaseClass, 0, 1);
        g->addWidget(lblBaseVersion, 1, 0);
        g->addWidget(edtBaseVersion, 1, 1);
        g->addWidget(lblBaseSN, 2, 0);
        g->addWidget(vedBaseSN, 2, 1);
        // Shares the grid cell with vedBaseSN on purpose: ShowBaseData fills both and shows the
        // writable field in internal mode, the read-only one otherwise. If both were visible they
        // would overlap.
        g->addWidget(edtBaseSN, 2, 1);
        g->addWidget(btnWriteBase, 3, 1, Qt::AlignRight);
        // The empty row 4 takes the spare height and keeps the fields together at the top; the
        // sensor pages below use the same trick.
        g->setRowStretch(4, 1);
    }

    // ---- sensor tab with its three pages ----
    tbsSensor = Page("tbsSensor");
    PageControl2 = new QTabWidget;
    PageControl2->setObjectName("PageControl2");
    tbsSensorIntern = Page("tbsSensorIntern");
    tbsSensorUsr0 = Page("tbsSensorUsr0");
    tbsSensorUsr1 = Page("tbsSensorUsr1");
    // The order of the pages fixes their indexes: SetState switches pages 0 and 1, and
    // SelectSensor jumps to 1 or 2. A page inserted in between would shift them.
    PageControl2->addTab(tbsSensorIntern, "Interne Angaben");
    PageControl2->addTab(tbsSensorUsr0, "Einstellungen");
    PageControl2->addTab(tbsSensorUsr1, "Justierung");
    (new QVBoxLayout(tbsSensor))->addWidget(PageControl2);

    vedSN = Edit("vedSN", vmUnsigned);
    vedType = Edit("vedType", vmUnsigned);
    // Three digits are enough for 255, but 256 to 999 can still be typed; CollectSensorIntern
    // refuses those.
    vedType->setMaxLength(3);
    btnRead1 = Button("btnRead1", "Lesen");
    btnWrite1 = Button("btnWrite1", "Schreiben");
    {
        auto* g = new QGridLayout(tbsSensorIntern);
        AddRow(g, 0, "SN", vedSN);
        AddRow(g, 1, "Typ", vedType);
        g->addLayout(setupui::ButtonRow({btnRead1, btnWrite1}), 2, 0, 1, 2);
        g->setRowStretch(3, 1);
    }

    cbxFrame = new QComboBox;
    cbxFrame->setObjectName("cbxFrame");
    vedPoweroff = Edit("vedPoweroff", vmUnsigned);
    btnRead2 = Button("btnRead2", "Lesen");
    btnWrite2 = Button("btnWrite2", "Schreiben");
    {
        auto* g = new QGridLayout(tbsSensorUsr0);
        AddRow(g, 0, "Framenummer", cbxFrame);
        AddRow(g, 1, "Ausschaltzeit [s]", vedPoweroff);
        auto* note = new QLabel(QString::fromUtf8("ACHTUNG: Jeder Funksensor benötigt eine eindeutige Framenummer !"));
        note->setObjectName("lblFrameNote");
        note->setWordWrap(true);
        g->addWidget(note, 2, 0, 1, 2);
        g->addLayout(setupui::ButtonRow({btnRead2, btnWrite2}), 3, 0, 1, 2);
        g->setRowStretch(4, 1);
    }

    btnRead3 = Button("btnRead3", "Lesen");
    btnWrite3 = Button("btnWrite3", "Schreiben");
    btnMeasure3 = Button("btnMeasure3", "Messen");
    {
        auto* g = new QGridLayout(tbsSensorUsr1);
        const char* captions[] = {"Kanal", "berechneter Wert", "gemessener Wert", "P1 Soll", "P1 Ist", "P2 Soll", "P2 Ist"};
        // Two-word captions break onto a second line rather than being cut off.
        for (int c = 0; c < 7; ++c) {
            auto* l = new QLabel(QString::fromUtf8(captions[c]));
            l->setWordWrap(true);
            // A wrapping label can break between words but not inside one, so the widest word sets
            // the column's minimum. For "berechneter Wert" the wider of the two words counts, plus
            // 10 pixels.
            int widest = 0;
            for (const QString& word : l->text().split(' '))
                widest = std::max(widest, l->fontMetrics().horizontalAdvance(word));
            g->setColumnMinimumWidth(c, widest + 10);
            g->addWidget(l, 0, c, Qt::AlignBottom);
        }
        for (int r = 0; r < 3; ++r) {
            // The names count from 1: r = 0 gives ved1value, ved1P1soll and lblChannel1, and the
            // row later shows the channel from GetItem(1).
            const std::string n = "ved" + std::to_string(r + 1);
            TAdjustRow& row = FRows[r];
            row.Label = new QLabel;
            row.Label->setObjectName(Q("lblChannel" + std::to_string(r + 1)));
            row.Value = Edit((n + "value").c_str(), vmFloat, true);
            row.Meas = Edit((n + "meas").c_str(), vmFloat, true);
            row.P1soll = Edit((n + "P1soll").c_str(), vmFloat);
            row.P1ist = Edit((n + "P1ist").c_str(), vmFloat);
            row.P2soll = Edit((n + "P2soll").c_str(), vmFloat);
            row.P2ist = Edit((n + "P2ist").c_str(), vmFloat);
            for (QWidget* e : std::initializer_list<QWidget*>{row.Value, row.Meas, row.P1soll, row.P1ist, row.P2soll, row.P2ist})
                e->setMinimumWidth(64);
            // The column just counts up, so the list below has to keep the order of the seven
            // captions. Grid row 0 holds those captions, which is why row r goes to r + 1.
            int c = 0;
            for (QWidget* w : std::initializer_list<QWidget*>{row.Label, row.Value, row.Meas, row.P1soll, row.P1ist,
                                                              row.P2soll, row.P2ist})
                g->addWidget(w, r + 1, c++);
        }
        g->addLayout(setupui::ButtonRow({btnRead3, btnWrite3, btnMeasure3}), 4, 0, 1, 7);
        g->setRowStretch(5, 1);
    }

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName("PageControl1");
    // Tab 0 is the base station and tab 1 the sensor; SetState, ShowBaseData and SelectSensor
    // address them by these numbers.
    PageControl1->addTab(tbsBase, "Basisstation");
    PageControl1->addTab(tbsSensor, "Sensor");

    auto* bar = new QStatusBar;
    StatusBar1 = new QLabel;
    StatusBar1->setObjectName("StatusBar1");
    bar->addWidget(StatusBar1, 1);
    bar->setSizeGripEnabled(false);

    {
        auto* left = new QVBoxLayout;
        auto* portRow = new QHBoxLayout;
        portRow->addWidget(cbxInterfacePort, 1);
        portRow->addWidget(sbnInterfaceRefresh);
        left->addLayout(portRow);
        left->addWidget(ListView1, 1);
        auto* buttons = new QHBoxLayout;
        for (QPushButton* b : {btnSearch, btnReset, btnOff}) buttons->addWidget(b);
        buttons->addStretch(1);
        buttons->addWidget(btnCancel);
        buttons->addWidget(btnExit);
        left->addLayout(buttons);
        auto* body = new QHBoxLayout;
        body->addLayout(left, 1);
        body->addWidget(PageControl1, 1);
        // Installing the outer layout on the window makes the window the parent of the widgets in
        // the nested layouts, so they are deleted together with it.
        auto* all = new QVBoxLayout(this);
        all->addLayout(body, 1);
        all->addWidget(bar);
    }

    AttachPorts(cbxInterfacePort, sbnInterfaceRefresh);

    connect(ListView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i, int) { ListView1Click(i); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    connect(btnOff, &QPushButton::clicked, this, [this] { btnOffClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
    connect(btnWriteBase, &QPushButton::clicked, this, [this] { btnWriteBaseClick(); });
    // The three sensor pages share one read and one write handler; the member pointer passed here
    // says which fields are shown or collected.
    connect(btnRead1, &QPushButton::clicked, this, [this] { ReadPageClick(&TForm1::ShowSensorIntern); });
    connect(btnWrite1, &QPushButton::clicked, this,
            [this] { WritePageClick(&TForm1::CollectSensorIntern, qirxa::cJobWriteSensorIdentity); });
    connect(btnRead2, &QPushButton::clicked, this, [this] { ReadPageClick(&TForm1::ShowSensorFrame); });
    // a failed collection has beeped already
    connect(btnWrite2, &QPushButton::clicked, this,
            [this] { WritePageClick(&TForm1::CollectSensorFrame, qirxa::cJobWriteSensorTiming); });
    connect(btnRead3, &QPushButton::clicked, this, [this] { ReadPageClick(&TForm1::ShowSensorAdjust); });
    connect(btnWrite3, &QPushButton::clicked, this,
            [this] { WritePageClick(&TForm1::CollectSensorAdjust, qirxa::cJobWriteSensorCal); });
    connect(btnMeasure3, &QPushButton::clicked, this, [this] { btnMeasure3Click(); });

    // ---- FormCreate ----
    LoadLanguageRes();
    FTitle = "QirXa Setup V" + GetFileVersionStr(ExeName());
    setWindowTitle(Q(FTitle));
    SetApplicationTitle("QirXa Setup ");
    ListView1->clear();
    // Has to wait until the widgets above exist, as SetState touches the list, the tabs and the
    // buttons.
    SetState(wsIdle);
    SetValidClassCount(1);
    SetValidClass(0, qirxa::cQirXaClass, 0, 0);
    // Entry i stands for frame number i, from 0 to 31. ShowSensorFrame and CollectSensorFrame use
    // the combo index as the number itself, so a sorted list or an extra first entry would write
    // wrong frames.
    for (int i = 0; i < 32; ++i) cbxFrame->addItem(QString::number(i));
    resize(1100, 440);
    // Runs once, when the event loop next gets control, so that the first job is not started from
    // inside the constructor.
    QTimer::singleShot(0, this, [this] { ApplicationEvents1Idle(); });
}

// While this body runs, the members still exist and a virtual call to WMCommThread still reaches
// this class; in the base class destructor neither would hold.
TForm1::~TForm1() { EndWindow(); }

void TForm1::LoadLanguageRes()
{
    // The program's language table holds no texts of this window: it is German
    // in every language.
    ListView1->setHeaderLabels({"Sensor", "ID", "SN", "Typ"});
}

void TForm1::Beep()
{
    // Calling an empty std::function throws std::bad_function_call, so a cleared OnBeep simply
    // means silence.
    if (OnBeep) OnBeep();
}

void TForm1::RefuseEntry(const std::string& sMessage)
{
    Beep();
    QirDlg.ShowErrMsg(sMessage);
}

// ---- start ----

void TForm1::ApplicationEvents1Idle()
{
    // The r: parameter picks the start: "y" returns without listing, "d" switches on demo mode, in
    // which StartJob refuses its jobs, and any other value goes on to StartListOnce.
    const std::string r = GetParamValue("r:", "");
    if (r == "y") return;
    if (r == "d") {
        FDemoMode = true;
        setWindowTitle(Q(FTitle + " [Demo-Modus]"));
        return;
    }
    StartListOnce();
}

// ---- states and texts ----

void TForm1::SetState(int State)
{
    FState = State;
    // The sensor count is read at this moment, so the system object has to be up to date before a
    // state that depends on it is set.
    const TStateView v = StateView(State, IsInternalMode(), qirxa::CurrentQirXa().Count());
    if (v.bBusy) {
        // Qt keeps override cursors on a stack. Pushing one only when none is set stops repeated
        // busy states from piling them up, and the loop in the other branch empties the stack, so
        // the normal cursor returns.
        if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }
    if (v.bClearList) ListView1->clear();
    // With neither flag set the tabs stay as they are. The sensor branch does not touch tab 0,
    // which ShowBaseData brings back, and the third sensor page has no flag of its own.
    if (v.bTabsHidden) {
        PageControl1->setTabVisible(0, false);
        PageControl1->setTabVisible(1, false);
        PageControl1->setVisible(false);
    } else if (v.bSensorTab) {
        PageControl1->setVisible(true);
        PageControl1->setTabVisible(1, true);
        PageControl2->setTabVisible(0, v.bInternPage);
        PageControl2->setTabVisible(1, v.bSettingsPage);
    }
    cbxInterfacePort->setEnabled(!v.bBusy);
    sbnInterfaceRefresh->setEnabled(!v.bBusy);
    // Disabling PageControl1 also blocks the fields and buttons on its pages, because Qt passes
    // the disabled state on to child widgets.
    for (QWidget* w : std::initializer_list<QWidget*>{ListView1, btnSearch, btnReset, btnOff, PageControl1})
        w->setEnabled(!v.bBusy);
    btnCancel->setVisible(v.bBusy);
    btnExit->setVisible(!v.bBusy);
}

// Adds to the line instead of replacing it, so after an error the start text of the job still
// stands in front of the reason.
void TForm1::AppendStatusText(const std::string& sText) { ShowStatus(StatusText() + "  " + sText); }

// ---- jobs ----

void TForm1::StartJob(int Job)
{
    // Checked before FState and the status line change, so a refused job leaves both as they were.
    if (FDemoMode) {
        QirDlg.ShowMsg(sDemoRefused, mtInformation);
        return;
    }
    if (Busy()) return; // one job at a time
    FJob = Job;
    // WMCommThread steps back from this state with FState - 1, so it has to be set before the
    // thread can send its answer.
    SetState(RunningState(Job));
    ShowStatus(JobStartText(Job));
    std::string sText, sPort;
    // The port is read at each start, so a new choice in the combo box applies from the next job
    // on.
    GetSelectedPort(*FPortCombo, sText, sPort);
    auto* t = new qirxa::TSetupCommThread_QirXa(FHandle, [](const std::string&) {}, sPort);
    // TrackJob gets the thread before Start runs it, so the job cannot report back ahead of being
    // tracked. FSensorIDX is passed on as it is, which means -1 when no sensor is selected.
    TrackJob(t);
    t->Start(Job, FSensorIDX);
}

void TForm1::WMCommThread(const TMessage& m)
{
    if (m.wParam == tmDONE) {
        StartListOnce();
        // Each running state is numbered one above the state to return to: 1 (wsListJob) becomes 0
        // (wsIdle), and 3 (wsSensorJob) becomes 2 (wsSelected). Renumbering TWindowState would
        // break this step here and in the error branch.
        SetState(FState - 1);
        const int job = static_cast<int>(m.lParam);
        ShowStatus(JobDoneText(job));
        switch (job) {
        case qirxa::cJobReadSensors:
        case qirxa::cJobResetRadio:
        case qirxa::cJobSwitchOff:
            // After these jobs the old index could mean another sensor or none, so the selection
            // is dropped before the list is filled again.
            FSensorIDX = -1;
            FillSensorList();
            break;
        case qirxa::cJobWriteSensorTiming:
            // After a new frame number every sensor is unregistered: the reset
            // empties the list until the sensors are listed again. The thread
            // of this job is still ending.
            QTimer::singleShot(0, this, [this] {
                // StartJob returns without doing anything while Busy() holds, so the reset would
                // be lost if the old thread had not ended first.
                WaitForJob();
                // click() has no effect on a disabled button; it works here because SetState has
                // already left the running state.
                btnReset->click();
            });
            break;
        case qirxa::cJobReadSensorValues: ShowMeasuredValues(); break;
        default: break;
        }
    } else if (m.wParam == tmERROR) {
        StartListOnce();
        const int code = static_cast<int>(m.lParam);
        Beep();
        switch (ErrorKind(code)) {
        case ekExceptionText: {
            const std::string s = GetExceptionText(code, m.sText);
            QirDlg.ShowErrMsg(s);
            AppendStatusText(s);
            break;
        }
        case ekCancelled: AppendStatusText(sCancelled); break;
        case ekFailed:
            QirDlg.ShowErrMsg(sFailedBox);
            AppendStatusText(sFailedStatus);
            break;
        }
        // Comes after the report, so FState still counts as running while the message is shown.
        SetState(FState - 1);
    }
}

// ---- buttons ----

void TForm1::btnSearchClick()
{
    qirxa::CurrentQirXa().Clear();
    StartJob(qirxa::cJobReadSensors);
}

void TForm1::btnResetClick()
{
    qirxa::CurrentQirXa().Clear();
    StartJob(qirxa::cJobResetRadio);
}

void TForm1::btnOffClick()
{
    qirxa::CurrentQirXa().Clear();
    StartJob(qirxa::cJobSwitchOff);
}

void TForm1::btnCancelClick() { CancelJob(); }

void TForm1::btnWriteBaseClick()
{
    if (CollectBaseSN()) StartJob(qirxa::cJobWriteBaseSerial);
}

void TForm1::ReadPageClick(void (TForm1::*Show)())
{
    // The values held in the sensor list again; the device is not asked.
    (this->*Show)();
    ShowStatus("");
}

void TForm1::WritePageClick(bool (TForm1::*Collect)(), int Job)
{
    // The thread is given just the job and the sensor index, so the typed values have to be in the
    // system object before it starts. A failed collection therefore ends here.
    if ((this->*Collect)()) StartJob(Job);
}

void TForm1::btnMeasure3Click() { StartJob(qirxa::cJobReadSensorValues); }

// ---- showing ----

void TForm1::FillSensorList()
{
    ListView1->clear();
    // Has to come before ShowBaseData, which makes PageControl1 and the base tab visible again if
    // the idle state has hidden them.
    SetState(wsIdle);
    ShowBaseData();
    const qirxa::TQir& q = qirxa::CurrentQirXa();
    // Rows are added in sensor order and a QTreeWidget does not sort unless told to, so the row
    // position equals the sensor index. ListView1Click relies on that; the number shown to the
    // user is one higher.
    for (int i = 0; i < q.Count(); ++i) {
        const qirxa::TQirSensor& s = *q.GetItem(i);
        // The constructor adds the item to ListView1, which owns it from then on and deletes it in
        // clear().
        new QTreeWidgetItem(ListView1, {QString::number(i + 1), Q(SensorIdText(s)), QString::number(s.nSN),
                                        QString::number(s.nType)});
    }
}

void TForm1::ShowBaseData()
{
    const qirxa::TQir& q = qirxa::CurrentQirXa();
    edtBaseClass->setText(Q(BaseClassText(q.ID_CLASS)));
    edtBaseVersion->setText(Q(BaseVersionText(q.ID_VER, q.ID_VER_PC)));
    const bool intern = IsInternalMode();
    vedBaseSN->setVisible(intern);
    edtBaseSN->setVisible(!intern);
    btnWriteBase->setVisible(intern);
    vedBaseSN->setText(QString::number(q.SN));
    edtBaseSN->setText(QString::number(q.SN));
    PageControl1->setVisible(true);
    PageControl1->setTabVisible(0, true);
    PageControl1->setCurrentIndex(0);
}

void TForm1::ListView1Click(QTreeWidgetItem* Item)
{
    if (!Item) return;
    ListView1->setCurrentItem(Item);
    ListView1->setFocus();
    SelectSensor(ListView1->indexOfTopLevelItem(Item));
}

void TForm1::SelectSensor(int Index)
{
    const qirxa::TQirSensor* s = qirxa::CurrentQirXa().GetItem(Index);
    // An index without a sensor is stored as -1, so that no earlier selection stays behind when
    // the window falls back to wsIdle.
    FSensorIDX = s ? Index : -1;
    if (!s) {
        SetState(wsIdle);
        return;
    }
    // Has to precede the page choice: it sets the visibility that isTabVisible(1) reads below, and
    // it shows the sensor tab before that tab is made current.
    SetState(wsSelected);
    PageControl1->setTabText(1, Q(SensorTabCaption(Index, s->nSN)));
    PageControl1->setCurrentIndex(1);
    // The settings page is the one a user needs most; with several sensors it
    // is not offered, and the next page is shown.
    PageControl2->setCurrentIndex(PageControl2->isTabVisible(1) ? 1 : 2);
    ShowSensorIntern();
    ShowSensorFrame();
    // Sets FRowShown for the new sensor, which ShowMeasuredValues checks next; in the other order
    // the rows of the previous sensor would decide.
    ShowSensorAdjust();
    ShowMeasuredValues();
}

void TForm1::ShowSensorIntern()
{
    const qirxa::TQirSensor* s = qirxa::CurrentQirXa().GetItem(FSensorIDX);
    if (!s) return;
    vedSN->setText(QString::number(s->nSN));
    vedType->setText(QString::number(s->nType));
}

void TForm1::ShowSensorFrame()
{
    const qirxa::TQirSensor* s = qirxa::CurrentQirXa().GetItem(FSensorIDX);
    if (!s) return;
    // A frame number outside the list, say 40 with 32 entries, leaves the combo box without a
    // selection (-1), and CollectSensorFrame then refuses to write.
    cbxFrame->setCurrentIndex(s->nSensor < cbxFrame->count() ? s->nSensor : -1);
    vedPoweroff->setText(QString::number(s->nPoweroff));
}

void TForm1::ShowSensorAdjust()
{
    const qirxa::TQirSensor* s = qirxa::CurrentQirXa().GetItem(FSensorIDX);
    for (int r = 0; r < 3; ++r) {
        // Row r shows item r + 1, so the rows cover items 1 to 3. Without a sensor or without that
        // channel the row is hidden and FRowShown[r] becomes false.
        const qirxa::TQirChannel* ch = s ? s->GetItem(r + 1) : nullptr;
        FRowShown[r] = ch != nullptr;
        FRows[r].SetVisible(FRowShown[r]);
        if (!ch) continue;
        const TAdjustRow& row = FRows[r];
        row.Label->setText(Q(ch->GetName() + "/" + ch->GetUnit()));
        row.Value->setText(Q(ch->GetValueStr(ch->GetValue())));
        row.Meas->setText(Q(ch->GetValueStr(ch->CalcValue(ch->iValue))));
        // The points are stored unconverted and go through CalcValue for display;
        // CollectSensorAdjust takes the way back with CalcInvValue.
        row.P1soll->setText(Q(ch->GetValueStr(ch->CalcValue(ch->P1soll))));
        row.P1ist->setText(Q(ch->GetValueStr(ch->CalcValue(ch->P1ist))));
        row.P2soll->setText(Q(ch->GetValueStr(ch->CalcValue(ch->P2soll))));
        row.P2ist->setText(Q(ch->GetValueStr(ch->CalcValue(ch->P2ist))));
    }
}

// Refreshes just the value and measured columns, so that adjustment points typed but not yet
// written survive a measurement.
void TForm1::ShowMeasuredValues()
{
    const qirxa::TQirSensor* s = qirxa::CurrentQirXa().GetItem(FSensorIDX);
    if (!s) return;
    for (int r = 0; r < 3; ++r) {
        const qirxa::TQirChannel* ch = s->GetItem(r + 1);
        if (!FRowShown[r] || !ch) continue;
        FRows[r].Value->setText(Q(ch->GetValueStr(ch->GetValue())));
        FRows[r].Meas->setText(Q(ch->GetValueStr(ch->CalcValue(ch->iValue))));
    }
}

// ---- collecting ----

bool TForm1::CollectBaseSN()
{
    uint64_t sn = 0;
    // 4294967295 still passes and 4294967296 is refused, so the cast to uint32_t below cannot cut
    // anything off.
    if (!ParseUnsigned(vedBaseSN->text().toStdString(), cMaxSerial, sn)) {
        RefuseEntry(RangeMessage("SN", cMaxSerial));
        return false;
    }
    qirxa::CurrentQirXa().SN = static_cast<uint32_t>(sn);
    return true;
}

bool TForm1::CollectSensorIntern()
{
    qirxa::TQirSensor* s = qirxa::CurrentQirXa().GetItem(FSensorIDX);
    if (!s) return false;
    uint64_t sn = 0, type = 0;
    // Both entries are checked before either is stored, so a wrong type does not leave a new
    // serial number behind in the sensor. The limits also match the widths of the two casts below.
    if (!ParseUnsigned(vedSN->text().toStdString(), cMaxSerial, sn)) {
        RefuseEntry(RangeMessage("SN", cMaxSerial));
        return false;
    }
    if (!ParseUnsigned(vedType->text().toStdString(), cMaxType, type)) {
        RefuseEntry(RangeMessage("Typ", cMaxType));
        return false;
    }
    s->nSN = static_cast<uint32_t>(sn);
    s->nType = static_cast<uint8_t>(type);
    return true;
}

bool TForm1::CollectSensorFrame()
{
    qirxa::TQirSensor* s = qirxa::CurrentQirXa().GetItem(FSensorIDX);
    // Without a chosen frame there is no number to write, and the answer is a beep without a
    // message.
    if (!s || cbxFrame->currentIndex() < 0) {
        Beep();
        return false;
    }
    uint64_t off = 0;
    if (!ParseUnsigned(vedPoweroff->text().toStdString(), cMaxPoweroff, off)) {
        RefuseEntry(RangeMessage("Ausschaltzeit", cMaxPoweroff));
        return false;
    }
    // The new number goes to nNewFrame while nSensor keeps the old one, so ShowSensorFrame goes on
    // showing the old frame. The power-off time has no such second field and is replaced directly.
    s->nNewFrame = static_cast<uint8_t>(cbxFrame->currentIndex());
    s->nPoweroff = static_cast<uint16_t>(off);
    return true;
}

bool TForm1::CollectSensorAdjust()
{
    qirxa::TQirSensor* s = qirxa::CurrentQirXa().GetItem(FSensorIDX);
    if (!s) return false;
    // Every number is checked before any point is taken, so that a refused
    // entry leaves the sensor's points as they were.
    double v[3][4] = {};
    for (int r = 0; r < 3; ++r) {
        // A hidden row may still hold texts of an earlier sensor, so it is neither checked nor
        // stored. Both loops skip on the same condition, which keeps the zeros in v from reaching
        // a channel.
        if (!FRowShown[r] || !s->GetItem(r + 1)) continue;
        const TAdjustRow& row = FRows[r];
        TValidateEdit* edits[4] = {row.P1soll, row.P1ist, row.P2soll, row.P2ist};
        for (int k = 0; k < 4; ++k)
            if (!TryTextToFloat(edits[k]->text().toStdString(), v[r][k])) {
                RefuseEntry("Kanal " + std::to_string(r + 1) + ": keine Zahl !");
                return false;
            }
    }
    for (int r = 0; r < 3; ++r) {
        qirxa::TQirChannel* ch = s->GetItem(r + 1);
        if (!FRowShown[r] || !ch) continue;
        // The second index of v follows the order of edits above: P1soll, P1ist, P2soll, P2ist.
        ch->P1soll = ch->CalcInvValue(static_cast<float>(v[r][0]));
        ch->P1ist = ch->CalcInvValue(static_cast<float>(v[r][1]));
        ch->P2soll = ch->CalcInvValue(static_cast<float>(v[r][2]));
        ch->P2ist = ch->CalcInvValue(static_cast<float>(v[r][3]));
    }
    return true;
}

} // namespace qirxasetup
