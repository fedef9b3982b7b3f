/*
 * Runs the card reader's window as a stack of pages driven by button clicks and by messages from
 * worker threads. A click that needs long work empties the shared lists, starts a thread through
 * Track and returns at once. The thread's messages arrive in OnMessage, which moves the progress
 * bar, switches the page or reports an error. ShowPage is the one place that changes pages; it
 * also re-enables the buttons that click handlers switch off. The lists QirList, RecInfoList and
 * ReadBufferList are shared with the threads, so they are cleared before a thread starts.
 */
#include "readers/card/ui/uCardMain.h"

#include "foundation/ui/uListFit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "device/uBufferData.h"
#include "device/uDeviceSettings.h"
#include "device/uQir.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uLogging.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uDateTimeInput.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "readers/card/uCardJob.h"
#include "readers/card/uCardThreads.h"
#include "readers/card/uDebug.h"
#include "readers/card/uSaveMatlabFileThread.h"
#include "readers/ui/uReaderFrame.h"
#include "readers/uRecord.h"
#include "readers/uSaveFileThread.h"
#include "tools/mat/uMat2.h"

namespace card {

// The start values are the same as the German column of cCardRows, so the window has usable texts
// even where no table has been applied.
TResString rsCardLabel5("Mit diesem Programm können die Daten der mitgelieferten microSD-Karte 4GB gelesen werden.");
TResString rsReadCardDir("Lesen des SD-Kartenverzeichnisses..");
TResString rsReadCardData("Lesen der SD-Kartendaten..");
TResString rsNext("Weiter");
TResString rsBack("Zurück");
TResString rsReadNewly("Neu lesen");
TResString rsDirectory("Verzeichnis");
TResString rsRepeat("Wiederholen");
TResString rsTitleCutChannels("1. Messkanäle");
TResString rsColChannel("Kanal");
TResString rsColUnit("Einheit");
TResString rsColValues("Messwerte");
TResString rsTitleCutTime("2. Messzeit");
TResString rsCutTimeStart("Startzeit");
TResString rsCutTimeBegin("Beginn [s]");
TResString rsCutTimeEnd("Ende [s]");
TResString rsTitleCutFile("3. Ausgangsdatei");
TResString rsCutFileFormat("Dateiformat");
TResString rsCutFileSize("Grössenbegrenzung");
TResString rsCutFileMax("Maximum");
TResString rsCutFileValues("Werte");
TResString rsTitleOptionFile("4. Optionen");
TResString rsOptionCsv("CSV-Konverter starten");
TResString rsOptionViewer("Viewer starten");
TResString rsNoData("Dieser Record enthält keine Messwerte !");

namespace {

const char* const cAppTitle = "CARD Reader ";

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Creates a child widget that carries an object name, so it can be found by name with findChild or
// a style sheet. The parent owns the widget and deletes it.
template <class T>
T* Named(const char* name, QWidget* parent)
{
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
}

// The leading stretch takes up the free width and pushes the widgets to the right edge, as the
// button rows want. Input rows pass false and start at the left. The returned layout has no owner
// until the caller adds it to another layout.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets, bool bStretchFirst = true)
{
    auto* row = new QHBoxLayout;
    if (bStretchFirst) row->addStretch(1);
    for (QWidget* w : widgets) row->addWidget(w);
    return row;
}

// A flat table made from a tree widget: no expand marks, one selected row at most, and heads that
// do not react to clicks.
QTreeWidget* ListView(const char* name, QWidget* parent)
{
    auto* v = Named<QTreeWidget>(name, parent);
    v->setRootIsDecorated(false);
    v->header()->setSectionsClickable(false);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    return v;
}

} // namespace

// Call this after the rows are filled, since widths are measured from the items present at that
// moment.
void FitColumns(QTreeWidget* v)
{
    for (int c = 0; c < v->columnCount(); ++c) v->resizeColumnToContents(c);
    // Every column is seen: the window grows where the screen has room.
    ShowAllColumns(v);
    // The list may sit deep inside the page stack, so the top-level window is the one that has to
    // grow.
    GrowToContents(v->window());
}

// Builds all pages, wires the buttons, then applies settings and command line parameters. The
// pages must be created in the order of TPage, because ShowPage uses the enum value directly as
// the index in the stack. For example, pgProgress is 3 and its page is the fourth one added.
TfrmMain::TfrmMain(QWidget* parent) : TReaderWindow(parent)
{
    RunProgram = [](const std::string& sName, const std::vector<std::string>& Params) {
        return RunSuiteProgram(sName, Params);
    };
    OpenCardFile = [](const std::string& Dir, std::string& File) {
        return QirDlg.OpenFile("", Dir, "dat", "QIR Card file (*.dat)|*.dat", {}, File);
    };
    // FileType 1 means a MATLAB file, matching index 1 of cbxCutFileFormat; any other value gets
    // the dialog for QIR files.
    SaveFileDialog = [](int FileType, const std::string& Proposed, std::string& File) {
        return FileType == 1 ? QirDlg.SaveMatlabFile(Proposed, false, File) : QirDlg.SaveQirFile(Proposed, false, File);
    };

    OvcNotebook1 = Named<QStackedWidget>("OvcNotebook1", this);
    OvcNotebook1->setFocusPolicy(Qt::NoFocus);
    (new QVBoxLayout(this))->addWidget(OvcNotebook1);
    // Adds an empty page at the next free index and returns its layout, which the page owns.
    auto page = [this](const char* name) {
        auto* w = Named<QWidget>(name, OvcNotebook1);
        OvcNotebook1->addWidget(w);
        return new QVBoxLayout(w);
    };
    // Gives the page added last, so the widgets of a page must be created after its page() call
    // and before the next one.
    auto pw = [this]() { return OvcNotebook1->widget(OvcNotebook1->count() - 1); };

    QVBoxLayout* l = page("pgStart");
    Label5 = Named<QLabel>("Label5", pw());
    Label5->setWordWrap(true);
    btnStart = Named<QPushButton>("btnStart", pw());
    btnExit = Named<QPushButton>("btnExit", pw());
    btnStartReport = Named<QPushButton>("btnStartReport", pw());
    l->addWidget(Label5);
    l->addStretch(1);
    l->addLayout(Row({btnStartReport, btnStart, btnExit}));

    l = page("pgInfo");
    Label6 = Named<QLabel>("Label6", pw());
    lvwInfoRecords = ListView("lvwInfoRecords", pw());
    btnInfoOK = Named<QPushButton>("btnInfoOK", pw());
    btnInfoCancel = Named<QPushButton>("btnInfoCancel", pw());
    l->addWidget(Label6);
    l->addWidget(lvwInfoRecords, 1);
    l->addLayout(Row({btnInfoOK, btnInfoCancel}));

    l = page("pgFinish");
    Label2 = Named<QLabel>("Label2", pw());
    oedResult = Named<QPlainTextEdit>("oedResult", pw());
    oedResult->setReadOnly(true);
    Label1 = Named<QLabel>("Label1", pw());
    Label1->setWordWrap(true);
    btnFinishRepeat = Named<QPushButton>("btnFinishRepeat", pw());
    btnFinishDir = Named<QPushButton>("btnFinishDir", pw());
    btnFinishClose = Named<QPushButton>("btnFinishClose", pw());
    l->addWidget(Label2);
    l->addWidget(oedResult, 1);
    l->addWidget(Label1);
    l->addLayout(Row({btnFinishRepeat, btnFinishDir, btnFinishClose}));

    l = page("pgProgress");
    lblInfo = Named<QLabel>("lblInfo", pw());
    omeProgress = Named<QProgressBar>("omeProgress", pw());
    btnProgressCancel = Named<QPushButton>("btnProgressCancel", pw());
    l->addStretch(1);
    l->addWidget(lblInfo);
    l->addWidget(omeProgress);
    l->addStretch(1);
    l->addLayout(Row({btnProgressCancel}));

    l = page("pgReport");
    Label7 = Named<QLabel>("Label7", pw());
    oedReport = Named<QPlainTextEdit>("oedReport", pw());
    oedReport->setReadOnly(true);
    btnReportOK = Named<QPushButton>("btnReportOK", pw());
    l->addWidget(Label7);
    l->addWidget(oedReport, 1);
    l->addLayout(Row({btnReportOK}));

    l = page("pgSave");
    Label8 = Named<QLabel>("Label8", pw());
    omeSave = Named<QProgressBar>("omeSave", pw());
    btnSaveCancel = Named<QPushButton>("btnSaveCancel", pw());
    l->addStretch(1);
    l->addWidget(Label8);
    l->addWidget(omeSave);
    l->addStretch(1);
    l->addLayout(Row({btnSaveCancel}));

    l = page("pgCutterChannels");
    lblTitleCutChannels = Named<QLabel>("lblTitleCutChannels", pw());
    lvwCutChannels = ListView("lvwCutChannels", pw());
    btnCutChannelsNext = Named<QPushButton>("btnCutChannelsNext", pw());
    btnCutChannelsBack = Named<QPushButton>("btnCutChannelsBack", pw());
    l->addWidget(lblTitleCutChannels);
    l->addWidget(lvwCutChannels, 1);
    l->addLayout(Row({btnCutChannelsBack, btnCutChannelsNext}));

    l = page("pgCutterTime");
    lblTitleCutTime = Named<QLabel>("lblTitleCutTime", pw());
    lblCutTimeStart = Named<QLabel>("lblCutTimeStart", pw());
    edtCutTimeStart = Named<QLineEdit>("edtCutTimeStart", pw());
    edtCutTimeStart->setReadOnly(true);
    lblCutTimeBegin = Named<QLabel>("lblCutTimeBegin", pw());
    vedCutTimeBegin = Named<TValidateEdit>("vedCutTimeBegin", pw());
    vedCutTimeBegin->SetMode(vmFloat);
    SpeedButton1 = Named<QToolButton>("SpeedButton1", pw());
    lblCutTimeEnd = Named<QLabel>("lblCutTimeEnd", pw());
    vedCutTimeEnd = Named<TValidateEdit>("vedCutTimeEnd", pw());
    vedCutTimeEnd->SetMode(vmFloat);
    SpeedButton2 = Named<QToolButton>("SpeedButton2", pw());
    for (QToolButton* b : {SpeedButton1, SpeedButton2}) b->setText("...");
    btnCutTimeNext = Named<QPushButton>("btnCutTimeNext", pw());
    btnCutTimeBack = Named<QPushButton>("btnCutTimeBack", pw());
    l->addWidget(lblTitleCutTime);
    l->addLayout(Row({lblCutTimeStart, edtCutTimeStart}, false));
    l->addLayout(Row({lblCutTimeBegin, vedCutTimeBegin, SpeedButton1}, false));
    l->addLayout(Row({lblCutTimeEnd, vedCutTimeEnd, SpeedButton2}, false));
    l->addStretch(1);
    l->addLayout(Row({btnCutTimeBack, btnCutTimeNext}));

    l = page("pgCutterFile");
    lblTitleCutFile = Named<QLabel>("lblTitleCutFile", pw());
    lblCutFileFormat = Named<QLabel>("lblCutFileFormat", pw());
    cbxCutFileFormat = Named<QComboBox>("cbxCutFileFormat", pw());
    // The order matters: index 0 is QIR and index 1 is MATLAB, and the "t:" parameter below
    // selects MATLAB by that number.
    cbxCutFileFormat->addItems({"QIR", "MATLAB"});
    lblCutFileSize = Named<QLabel>("lblCutFileSize", pw());
    rbnCutFileMax = Named<QRadioButton>("rbnCutFileMax", pw());
    rbnCutFileUser = Named<QRadioButton>("rbnCutFileUser", pw());
    vedCutFileUser = Named<TValidateEdit>("vedCutFileUser", pw());
    vedCutFileUser->SetMode(vmUnsigned);
    vedCutFileUser->setText("10000");
    lblCutFileValues = Named<QLabel>("lblCutFileValues", pw());
    btnCutFileNext = Named<QPushButton>("btnCutFileNext", pw());
    btnCutFileBack = Named<QPushButton>("btnCutFileBack", pw());
    l->addWidget(lblTitleCutFile);
    l->addLayout(Row({lblCutFileFormat, cbxCutFileFormat}, false));
    l->addWidget(lblCutFileSize);
    l->addWidget(rbnCutFileMax);
    l->addLayout(Row({rbnCutFileUser, vedCutFileUser, lblCutFileValues}, false));
    l->addStretch(1);
    l->addLayout(Row({btnCutFileBack, btnCutFileNext}));

    l = page("pgOptionFile");
    lblTitleOptionFile = Named<QLabel>("lblTitleOptionFile", pw());
    chkOptionCsv = Named<QCheckBox>("chkOptionCsv", pw());
    chkOptionViewer = Named<QCheckBox>("chkOptionViewer", pw());
    btnOptionFileNext = Named<QPushButton>("btnOptionFileNext", pw());
    btnOptionFileBack = Named<QPushButton>("btnOptionFileBack", pw());
    l->addWidget(lblTitleOptionFile);
    l->addWidget(chkOptionCsv);
    l->addWidget(chkOptionViewer);
    l->addStretch(1);
    l->addLayout(Row({btnOptionFileBack, btnOptionFileNext}));

    // Every handler shows its failure as the suite does (Guarded).
    auto guarded = [this](std::function<void()> f) { return GuardedSlot(std::move(f)); };
    // The captures by reference are harmless here, as the helper is used only inside the
    // constructor. guarded(f) is evaluated at once, and the connection keeps its own copy of the
    // resulting function.
    auto on = [&](QPushButton* b, std::function<void()> f) { connect(b, &QPushButton::clicked, this, guarded(f)); };
    on(btnStart, [this] { btnStartClick(); });
    on(btnExit, [this] { close(); });
    on(btnStartReport, [this] { btnStartReportClick(); });
    on(btnReportOK, [this] { ShowPage(pgStart); });
    on(btnInfoOK, [this] { btnInfoOkClick(); });
    on(btnInfoCancel, [this] { btnInfoCancelClick(); });
    on(btnCutChannelsNext, [this] { btnCutChannelsNextClick(); });
    on(btnCutChannelsBack, [this] { ShowPage(pgInfo); });
    on(btnCutTimeNext, [this] { ShowPage(pgCutterFile); });
    on(btnCutTimeBack, [this] { ShowPage(pgCutterChannels); });
    on(btnCutFileNext, [this] { btnCutFileNextClick(); });
    on(btnCutFileBack, [this] { ShowPage(pgCutterTime); });
    // The last wizard step leads to no further page by itself; SetCutTimeWindow takes over from
    // here.
    on(btnOptionFileNext, [this] { SetCutTimeWindow(); });
    on(btnOptionFileBack, [this] { ShowPage(pgCutterFile); });
    // Another save needs no new read, because the samples are still in the buffers. The user goes
    // back to the first page of choices.
    on(btnFinishRepeat, [this] { ShowPage(pgCutterChannels); });
    on(btnFinishDir, [this] { btnFinishDirClick(); });
    on(btnFinishClose, [this] { close(); });
    on(btnProgressCancel, [this] { btnProgressCancelClick(); });
    on(btnSaveCancel, [this] { btnSaveCancelClick(); });
    // These are tool buttons, which the helper above does not accept, so they are connected by
    // hand with the same guard. Both share one handler that is told which box to fill.
    connect(SpeedButton1, &QToolButton::clicked, this, guarded([this] { SpeedButtonClick(vedCutTimeBegin); }));
    connect(SpeedButton2, &QToolButton::clicked, this, guarded([this] { SpeedButtonClick(vedCutTimeEnd); }));
    // The size box can be edited only while the user limit is chosen. The two radio buttons share
    // a parent and exclude each other, so watching one of them is enough.
    connect(rbnCutFileMax, &QRadioButton::toggled, this, [this](bool on) { vedCutFileUser->setEnabled(!on); });
    // A changed tick in the list arrives as itemChanged, so the Next button is judged again after
    // each change.
    connect(lvwCutChannels, &QTreeWidget::itemChanged, this, [this] { UpdateChannelsNext(); });

    // ---- FormCreate ----
    lblInfo->clear();
    cbxCutFileFormat->setCurrentIndex(0);
    rbnCutFileMax->setChecked(true);
    vedCutFileUser->setEnabled(false);
    // One number holds both options: 1 is CSV alone, 2 is the viewer alone and 3 is both. Any
    // other value leaves both boxes empty.
    const int mode = RegReader.OutputMode;
    chkOptionCsv->setChecked(mode == 1 || mode == 3);
    chkOptionViewer->setChecked(mode == 2 || mode == 3);
    const std::string d = GetParamValue("d:", "");
    if (!d.empty()) {
        try {
            size_t used = 0;
            // stoi stops at the first character that is no digit, so the count of used characters
            // is compared with the length. "12" uses 2 of 2 and starts mode 12; "12x" uses 2 of 3
            // and is ignored. Text that is no number, or one too large for int, is dropped
            // silently by the two empty handlers.
            const int m = std::stoi(d, &used);
            if (used == d.size()) StartDebugMode(m);
        } catch (const std::invalid_argument&) {
        } catch (const std::out_of_range&) {
        } catch (const std::exception& e) {
            // The trace file cannot be created.
            QirDlg.ShowErrMsg(GetOtherExceptionText(e.what()));
        }
    }
    // With "t:matlab" the format is fixed: it is preselected and the box is locked, so the user
    // cannot change it.
    if (GetParamValue("t:", "") == "matlab") {
        cbxCutFileFormat->setCurrentIndex(1);
        cbxCutFileFormat->setEnabled(false);
    }
    // With "f:" the names of saved files are also written to a result file, headed by a line with
    // the start time. If the file cannot be opened, WriteResultLine does nothing.
    const std::string f = GetParamValue("f:", "");
    if (!f.empty()) {
        OpenResultFile(f);
        WriteResultLine("QIR " + FormatDateTimeType(0, Now()));
    }
    // The texts come before the window is sized at the end, because the room the contents need
    // depends on them.
    LoadLanguageRes();
    // FTitle must be set before the first SetCaptionText, which puts every caption together from
    // it.
    FTitle = ValidatedCaption("CARD Reader  V" + GetFileVersionStr(ExeName()));
    SetCaptionText("");
    SetAppTitle(cAppTitle);
    // The first open dialog starts in the program's own folder; later ones start where the last
    // card file was chosen.
    FFileDir = GetFilePath(ExeName());
    btnStartReport->setVisible(RegReader.Report);
    ShowPage(pgStart);
    resize(600, 420);
    GrowToContents(this);
}

// The threads are waited for while the window and its widgets still exist, since the base class
// deletes the widgets only after this body has run. CloseResultFile does nothing if no file was
// opened.
TfrmMain::~TfrmMain()
{
    CloseTimer->stop();
    WaitForThreads();
    *FAlive = false;
    CloseResultFile();
}

int TfrmMain::ActivePage() const { return OvcNotebook1->currentIndex(); }

// Sets only captions and column heads and leaves the rows of both lists alone, so it can be called
// again while they are filled.
void TfrmMain::LoadLanguageRes()
{
    Label5->setText(Q(rsCardLabel5));
    btnStart->setText(Q(rsBtnStart));
    btnExit->setText(Q(rsBtnExit));
    btnFinishClose->setText(Q(rsBtnExit));
    btnStartReport->setText(Q(rsBtnStartReport));
    Label6->setText(Q(rsLabel6));
    // The four heads follow the order in which FillCardRecordList writes its columns.
    lvwInfoRecords->setHeaderLabels({Q(rsColRecord), "SN", Q(rsColStartTime), Q(rsColPages)});
    FitColumnsToHeads(lvwInfoRecords->header());
    for (QPushButton* b : {btnInfoOK, btnCutChannelsNext, btnCutTimeNext, btnCutFileNext, btnOptionFileNext})
        b->setText(Q(rsNext));
    for (QPushButton* b : {btnCutTimeBack, btnCutFileBack, btnOptionFileBack}) b->setText(Q(rsBack));
    btnInfoCancel->setText(Q(rsReadNewly));
    btnFinishDir->setText(Q(rsDirectory));
    // The way back from the channel page leads to the list of recordings, so this button is named
    // after that target and is left out of the loop for the Back buttons.
    btnCutChannelsBack->setText(Q(rsDirectory));
    btnFinishRepeat->setText(Q(rsRepeat));
    Label2->setText(Q(rsLabel2));
    Label1->setText(Q(rsAccelerationNote));
    Label7->setText(Q(rsLabel7));
    Label8->setText(Q(rsLabel8));
    btnReportOK->setText(Q(rsOK));
    btnProgressCancel->setText(Q(rsCancel));
    btnSaveCancel->setText(Q(rsCancel));
    lblTitleCutChannels->setText(Q(rsTitleCutChannels));
    lvwCutChannels->setHeaderLabels({"", "SN", Q(rsColChannel), Q(rsColUnit), Q(rsColValues)});
    // The first column has an empty title, which gives no width to go by, so it gets one by hand.
    lvwCutChannels->setColumnWidth(0, 37);
    FitColumnsToHeads(lvwCutChannels->header());
    lblTitleCutTime->setText(Q(rsTitleCutTime));
    lblCutTimeStart->setText(Q(rsCutTimeStart));
    lblCutTimeBegin->setText(Q(rsCutTimeBegin));
    lblCutTimeEnd->setText(Q(rsCutTimeEnd));
    lblTitleCutFile->setText(Q(rsTitleCutFile));
    lblCutFileFormat->setText(Q(rsCutFileFormat));
    lblCutFileSize->setText(Q(rsCutFileSize));
    rbnCutFileMax->setText(Q(rsCutFileMax));
    lblCutFileValues->setText(Q(rsCutFileValues));
    lblTitleOptionFile->setText(Q(rsTitleOptionFile));
    chkOptionCsv->setText(Q(rsOptionCsv));
    chkOptionViewer->setText(Q(rsOptionViewer));
}

// ---- titles and pages ----

void TfrmMain::SetCaptionText(const std::string& sText)
{
    // Puts the caption together in a fixed order. With FTitle "T", the text "a.dat",
    // bRegCheckRange off and a debug mode named "X", the result is "T  a.dat * [X]". With the flag
    // on and no debug mode it is just "T  a.dat".
    std::string s = FTitle + "  " + sText;
    if (!RegCommon.bRegCheckRange) s += " *";
    const std::string mode = GetDebugModeName(GetDebugMode());
    if (!mode.empty()) s += " [" + mode + "]";
    setWindowTitle(Q(s));
}

// Called when a card thread has ended, to replace the progress shown in the application title. A
// minimized window is brought back so that the user sees the result or the error.
void TfrmMain::RestoreTitle()
{
    SetAppTitle(cAppTitle);
    if (isMinimized()) showNormal();
}

void TfrmMain::ShowPage(int Page)
{
    // Both busy pages show the wait cursor. Override cursors form a stack in Qt, so going from one
    // busy page to another pushes two of them. The loop therefore pops until none is left, where a
    // single restore could leave the wait cursor standing.
    const bool busy = Page == pgProgress || Page == pgSave;
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    QWidget* focus = nullptr;
    // Click handlers disable their buttons to stop a second click. The buttons are enabled again
    // here, when their page is next shown, so a handler need not undo that itself. The progress
    // bars go back to 0 before they become visible.
    switch (Page) {
    case pgStart:
        btnStart->setEnabled(true);
        btnStartReport->setEnabled(true);
        SetCaptionText("");
        focus = btnStart;
        break;
    case pgInfo:
        btnInfoOK->setEnabled(true);
        btnInfoCancel->setEnabled(true);
        focus = btnInfoOK;
        break;
    case pgFinish:
        btnFinishDir->setEnabled(true);
        focus = btnFinishRepeat;
        break;
    case pgProgress:
        btnProgressCancel->setEnabled(true);
        omeProgress->setValue(0);
        focus = btnProgressCancel;
        break;
    case pgSave:
        btnSaveCancel->setEnabled(true);
        omeSave->setValue(0);
        focus = btnSaveCancel;
        break;
    case pgReport: focus = btnReportOK; break;
    // The pages for cutting and options have nothing to reset, and the focus is left to Qt.
    default: break;
    }
    OvcNotebook1->setCurrentIndex(Page);
    // The focus is set after the switch, when the button's page has become the visible one.
    if (focus) focus->setFocus();
}

// ---- messages ----

void TfrmMain::OnMessage(const TMessage& m)
{
    // Messages from the threads are handled here in the window's own thread, so the handlers may
    // touch widgets. An exception is caught by Guarded, and the false result then leads back to
    // the start page, which also removes a wait cursor left by a progress page.
    const bool ok = Guarded([&] {
        switch (m.Msg) {
        case WM_CARD_DIR_THREAD: WMCardDirThread(m); break;
        case WM_CARD_DATA_THREAD: WMCardDataThread(m); break;
        case WM_WORK_THREAD: WMWorkThread(m); break;
        case WM_CARD_REPORT: AddReport(m.sText); break;
        case WM_CARD_SAVE_INFO:
            WriteResultLine(m.sText);
            oedResult->appendPlainText(Q(m.sText));
            break;
        default: break;
        }
    });
    if (!ok) ShowPage(pgStart);
}

void TfrmMain::AddReport(const std::string& sText)
{
    // Log lines are dropped when reports are off; the button that opens the report page is hidden
    // in that case too.
    if (RegReader.Report) oedReport->appendPlainText(Q(sText));
}

// The names of finished files reach the window (and the result file) in the
// order the save thread finishes them.
void TfrmMain::AddSaveInfo(const std::string& sText) { PostMessage(FHandle, WM_CARD_SAVE_INFO, 0, 0, sText); }

// The thread is stored before it is started, so its first message and an early click on Cancel
// already find it in Field. The second parameter is a reference to the pointer because the
// caller's own member has to be set.
void TfrmMain::Track(TThread* t, TThread*& Field)
{
    KeepThread(t, Field);
    t->Start();
}

// ---- directory ----

void TfrmMain::btnStartClick()
{
    std::string file;
    // A cancelled dialog leaves everything as it was, including the data of the card read before.
    if (!OpenCardFile(FFileDir, file)) return;
    FFileDir = GetFilePath(file);
    // The thread gets nothing but the window handle, so the path has to be in this shared variable
    // before the thread starts.
    CardFileName() = file;
    SendAuditLog("s");
    // The progress page comes only with the thread's first message. Until then the start page
    // stays visible, and the disabled buttons prevent a second start.
    btnStart->setEnabled(false);
    btnStartReport->setEnabled(false);
    StartDirThread();
}

// Drops everything that belongs to the previous card, both the shared lists and what the window
// shows of them. This must be done before the thread starts, as from then on the lists are no
// longer the window's alone.
void TfrmMain::StartDirThread()
{
    QirList().Clear();
    RecInfoList().Clear();
    ReadBufferList().ClearAll();
    ReadBufferList().MultipleQir.bActive = false;
    oedReport->clear();
    lvwCutChannels->clear();
    lvwInfoRecords->clear();
    Track(new TReadCardDirThread(FHandle), FCardThread);
}

// What both card threads' messages do alike; true when the message was one of them.
bool TfrmMain::CardThreadMessage(const TMessage& m, const std::string& sInfo)
{
    // wParam tells the stage, and lParam carries the progress value or the error code. Only tmDONE
    // returns false, which tells the caller to go on with the result. Every other message, an
    // unknown one included, is finished here.
    switch (m.wParam) {
    case tmSTARTED:
        lblInfo->setText(Q(sInfo));
        ShowPage(pgProgress);
        return true;
    case tmPROGRESS:
        omeProgress->setValue(int(m.lParam));
        ShowTitleProgress(int(m.lParam));
        return true;
    case tmDONE:
    case tmERROR:
        // The pointer is cleared first, so that a late click on Cancel finds null and not a thread
        // that has ended. FCardThread is a reference to the inherited FJobThread, so the base
        // class sees the change as well.
        FCardThread = nullptr;
        RestoreTitle();
        if (m.wParam == tmDONE) return false;
        // Code 3 ends the run without an error box; the start page is shown all the same.
        if (m.lParam != 3) ShowError(int(m.lParam), m.sText);
        ShowPage(pgStart);
        return true;
    default: return true;
    }
}

void TfrmMain::WMCardDirThread(const TMessage& m)
{
    // Past this line the directory has been read completely, as only tmDONE gets through.
    if (CardThreadMessage(m, rsReadCardDir)) return;
    FillCardRecordList();
    ShowPage(pgInfo);
}

void TfrmMain::FillCardRecordList()
{
    lvwInfoRecords->clear();
    for (int i = 0; i < RecInfoList().Count(); ++i) {
        // The cast gives null for a record of another kind, which has no card data to show and is
        // passed over. The first column shows the list index plus one, so the record at index 0
        // appears as 1.
        auto* r = dynamic_cast<TCardRecord*>(RecInfoList().GetItem(i));
        if (!r) continue;
        new QTreeWidgetItem(lvwInfoRecords, {QString::number(i + 1), QString::number(r->Info.QIR_SN),
                                             Q(CardRecordStartText(*r)), QString::number(r->Units())});
    }
    // Selecting the first row lets the user press Next at once, because btnInfoOkClick ignores the
    // click while no row is selected.
    if (lvwInfoRecords->topLevelItemCount() > 0) lvwInfoRecords->setCurrentItem(lvwInfoRecords->topLevelItem(0));
    FitColumns(lvwInfoRecords);
}

// Only the page changes here. The old directory stays in memory until another card file is chosen
// and StartDirThread clears it.
void TfrmMain::btnInfoCancelClick()
{
    btnInfoOK->setEnabled(false);
    btnInfoCancel->setEnabled(false);
    ShowPage(pgStart);
}

// ---- reading a recording ----

void TfrmMain::btnInfoOkClick()
{
    QTreeWidgetItem* item = lvwInfoRecords->currentItem();
    // The current row and the selected row are separate things in Qt: a row can be current after
    // its selection was taken away, so both are checked.
    if (!item || !item->isSelected()) return;
    const int row = lvwInfoRecords->indexOfTopLevelItem(item);
    btnInfoOK->setEnabled(false);
    btnInfoCancel->setEnabled(false);
    // The flag is written for every record and not just the chosen one, so that an earlier choice
    // does not stay set beside the new one.
    for (int i = 0; i < RecInfoList().Count(); ++i) RecInfoList().GetItem(i)->Selected = i == row;
    StartDataThread();
}

// Clears the samples and the model of the previous recording but keeps RecInfoList, since the user
// can return to the directory from the later pages.
void TfrmMain::StartDataThread()
{
    QirList().Clear();
    ReadBufferList().ClearAll();
    oedResult->clear();
    oedReport->clear();
    RecInfoList().Start();
    auto* r = dynamic_cast<TCardRecord*>(RecInfoList().ActiveRec());
    try {
        // A null record and one of another kind both end up as null after the cast. The throw
        // stands inside the try block, so it takes the same way out as a failure in
        // CreateCardModel.
        if (!r) throw std::runtime_error("No recording chosen.");
        ReadBufferList().ActiveQir = CreateCardModel(QirList(), *r);
    } catch (...) {
        // The buttons of the directory page are disabled by now, so the window moves to a page
        // that works before the exception goes on to the guarded slot, which shows the message.
        ShowPage(pgStart);
        throw;
    }
    Track(new TReadCardDataThread(FHandle), FCardThread);
}

void TfrmMain::WMCardDataThread(const TMessage& m)
{
    if (CardThreadMessage(m, rsReadCardData)) return;
    // A recording without samples has no start time and no span to save.
    if (!FillChannelPage()) {
        QirDlg.ShowErrMsg(rsNoData);
        // The directory is still loaded, so the user can pick another recording straight away.
        ShowPage(pgInfo);
        return;
    }
    ShowPage(pgCutterChannels);
}

// ---- finish, report, cancel ----

void TfrmMain::btnFinishDirClick()
{
    // Frees the samples but not the list of recordings, so the directory page can be shown without
    // reading the card again.
    ReadBufferList().ClearAll();
    btnFinishDir->setEnabled(false);
    ShowPage(pgInfo);
}

void TfrmMain::btnStartReportClick()
{
    // The button comes back when the report is closed, because ShowPage(pgStart) enables it.
    btnStartReport->setEnabled(false);
    ShowPage(pgReport);
}

void TfrmMain::btnProgressCancelClick()
{
    // The page is not left here. It changes when the thread's closing message reaches
    // CardThreadMessage, so the window does not move on while the thread is still working. The
    // pointer is null if the thread has already reported its end.
    btnProgressCancel->setEnabled(false);
    if (FCardThread) FCardThread->Terminate();
}

void TfrmMain::btnSaveCancelClick()
{
    btnSaveCancel->setEnabled(false);
    // A null pointer means that no save is running, and the click then has no effect.
    if (FSaveFileThread) FSaveFileThread->Terminate();
}

// ---- result file ----

void TfrmMain::OpenResultFile(const std::string& FileName)
{
    // Mode "w" empties an existing file. FResActive is the flag the other two functions look at,
    // so a failed open turns them into calls without effect and shows no error.
    FResActive = false;
    FResFile = std::fopen(FileName.c_str(), "w");
    FResActive = FResFile != nullptr;
}

void TfrmMain::WriteResultLine(const std::string& Text)
{
    if (!FResActive) return;
    std::fputs((Text + "\n").c_str(), FResFile);
    // Flushing after each line makes it readable to other programs while this one is still
    // running, and keeps it if the program ends abnormally.
    std::fflush(FResFile);
}

void TfrmMain::CloseResultFile()
{
    if (!FResActive) return;
    std::fclose(FResFile);
    // Flag and pointer are both reset, so a second call returns at the first line and does not
    // close the file twice.
    FResActive = false;
    FResFile = nullptr;
}

} // namespace card
