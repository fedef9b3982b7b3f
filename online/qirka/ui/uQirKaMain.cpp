#include "online/qirka/ui/uQirKaMain.h"
#include "foundation/uStreamErrors.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <qcustomplot.h>

#include "device/ui/uPortCombo.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "online/qirka/uOnlineCommThread.h"
#include "online/qirka/uQirKaPoll.h"
#include "online/qirka/uQirKaTexts.h"
#include "online/qirka/uQueryServer.h"
#include "online/uOnlineTexts.h"
#include "online/ui/uOnlineChart.h"

namespace online_qirka {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
constexpr int cBaud = 115200;
constexpr int cNameColumn = 1;

// A parameter "-t" or "/t" (either case): autostart applies the template's choice.
bool TemplateSwitch()
{
    for (int i = 1; i <= ParamCount(); ++i) {
        const std::string p = ParamStr(i);
        if (p.size() == 2 && (p[0] == '-' || p[0] == '/') && (p[1] == 't' || p[1] == 'T')) return true;
    }
    return false;
}

// The row of buttons that holds Button.
QHBoxLayout* RowOf(QWidget* Button)
{
    auto* v = Button->parentWidget()->layout();
    for (int i = 0; v && i < v->count(); ++i)
        if (auto* row = qobject_cast<QHBoxLayout*>(v->itemAt(i)->layout()); row && row->indexOf(Button) >= 0)
            return row;
    return nullptr;
}
} // namespace

online::TOnlineParts TForm1::MakeParts(TForm1* Self)
{
    online::TOnlineParts p;
    p.sTitle = rsKaTitle.Text();
    p.ScanJob = cJobScan;
    p.PollJob = cJobValues;
    p.NewJobThread = [Self](HWND h, const std::string&) { return Self->NewJobThread(h); };
    p.Device = std::make_shared<TQirKaDevice>(&Self->FUsedList);
    p.SettingsBuild = online::cQirKaBuild;
    p.bPortSearch = false;
    p.NewChannelList = [](bool bOwns) -> std::unique_ptr<online::TChannelListBase> {
        return std::make_unique<TChannelList>(bOwns);
    };
    return p;
}

TForm1::TForm1(QWidget* parent) : online::TForm1(MakeParts(this), parent)
{
    FUsedList = &Used();
    statusBar()->hide();
    for (QMenu* m : {meView, meMonitor}) m->menuAction()->setVisible(false);
    for (const char* rate : {"meRate50", "meRate100"})
        if (auto* a = findChild<QAction*>(rate)) a->setVisible(true);

    cbxPort->setEditable(true);
    connect(cbxPort, &QComboBox::currentTextChanged, this,
            [](const QString& t) { RegCommon.sRegPort = NormalPortName(t.toStdString()); });

    lblRecord = new QLabel(Q(rsKaRecord), btnBack->parentWidget());
    lblRecord->setObjectName("lblRecord");
    lblRecordState = new QLabel("?", btnBack->parentWidget());
    lblRecordState->setObjectName("lblRecordState");
    lblRecordState->setMinimumWidth(80);
    if (QHBoxLayout* row = RowOf(btnBack)) {
        const int at = row->indexOf(btnBack) + 1;
        row->insertSpacing(at, 20);
        row->insertWidget(at + 1, lblRecord);
        row->insertWidget(at + 2, lblRecordState);
    }
    // After the frame's own handler: a stop shows the state as unknown.
    connect(btnStartStop, &QPushButton::clicked, this, [this] {
        if (StartStopState() == 0) lblRecordState->setText("?");
    });
    connect(meGraphProperties, &QAction::triggered, this, [this] { MakeCurveNamesEditable(); });
    connect(otbCurveCfg, &QTableWidget::cellChanged, this, [this](int Row, int Col) {
        QTableWidgetItem* it = otbCurveCfg->item(Row, Col);
        if (Col == cNameColumn && it && (it->flags() & Qt::ItemIsEditable))
            Settings().Curve_NameSet(Row, it->text().toStdString());
    });

    // Only "r:y" (exactly) starts a scan by itself; the registry's Autostart
    // also starts the view.
    FiOnlineAutostart = GetParamValue("r:", "") == "y" ? 1 : 0;
    if (RegOnline.Autostart) FiOnlineAutostart = 2;
    if (RegOnline.Port > 0) OpenQueryServer(RegOnline.Port);
}

TForm1::~TForm1()
{
    // Nothing may use the port once it is closed: the poll job and a save end first.
    Poll().Stop();
    EndJob();
    WaitForSave();
    FServer.reset();
    ClosePort(FhPort);
}

TChannelList& TForm1::All() const { return static_cast<TChannelList&>(const_cast<online::TChannelListBase&>(AllChannels())); }
TChannelList& TForm1::Used() const
{
    return static_cast<TChannelList&>(const_cast<online::TChannelListBase&>(UsedChannels()));
}
const TChannelList& TForm1::AllQirKaChannels() const { return All(); }
const TChannelList& TForm1::UsedQirKaChannels() const { return Used(); }

// ---- port and jobs ----

void TForm1::RefreshPortList()
{
    const QSignalBlocker block(cbxPort);
    // The stored port when the system has it, else the first one; the stored
    // value changes only by "p:" or when the user picks or types a port.
    std::string port = FillPlainPortBox(cbxPort, RegCommon.sRegPort);
    if (!FPortParamApplied) {
        FPortParamApplied = true;
        const std::string given = NormalPortName(GetParamValue("p:", ""));
        if (!given.empty()) port = RegCommon.sRegPort = given;
    }
    cbxPort->setCurrentText(Q(port));
}

std::string TForm1::SelectedPort() const { return PlainPortBoxPort(cbxPort); }

TCommThreadBase* TForm1::NewJobThread(HWND hWindow)
{
    // A scan starts on the search page (any poll job has been ended by then):
    // it reopens the port and rebuilds the list of all channels, which the
    // used ones point into. A port that cannot be opened ends the job with
    // error 2. A poll reads the used channels.
    const bool scan = Page() == pgSearch;
    if (scan) {
        Used().Clear();
        ClosePort(FhPort);
        FhPort = OpenPort(SelectedPort(), cBaud, cPortModeModular);
    }
    auto* t = new TOnlineCommThread(hWindow, nullptr, FhPort);
    t->Parameters(scan ? &All() : &Used(), &FRecState);
    return t;
}

void TForm1::ScanResult()
{
    const TChannelList& all = All();
    for (int k = 0; k < all.Count(); ++k) {
        const TChannel& c = *all[k];
        AddChannelRow(k + 1, c.sModulName, c.sChannelName, c.sUnitName);
    }
    ListViewChange();
    try {
        if (FiOnlineAutostart == 2) {
            if (TemplateSwitch()) {
                ApplyTemplateChoice();
            } else {
                UpdateSelectButton(0);
                ListViewChange();
            }
            btnShowClick();
        } else {
            ApplyTemplateChoice();
        }
    } catch (const std::exception& e) {
        PassOnShortage();
        QirDlg.ShowErrMsg(GetOtherExceptionText(e.what()));
    }
}

void TForm1::ViewSeriesMade()
{
    TChannelList& used = Used();
    used.sQirName = All().sQirName;
    FServerDataList.Clear();
    for (int i = 0; i < used.Count(); ++i) {
        TChannel& c = *used[i];
        c.sTitle = c.sModulName + ", " + c.sChannelName;
        Chart().SetSeriesTitle(i, c.sTitle);
        Chart().SetSeriesFormat(i, CurveValueFormat(c.wbDP));
        FServerDataList.Add(new TServerData{c.sModulName, c.sChannelName, c.sUnitName, c.wbDP, 0, 0});
    }
    ServeValues();
    lblRecordState->setText("?");
}

void TForm1::PollResult()
{
    online::TSettings& s = Settings();
    const TChannelList& used = Used();
    if (s.StartTime == -1) {
        s.StartTime = PollStartTime(used);
        SetFootText(rsOnlStartTime.Text() + " " + FormatDateTime("ddddd tt", s.StartTime));
    }
    lblRecordState->setText(Q(RecordStateText(FRecState)));
    for (int i = 0; i < used.Count(); ++i) {
        const TChannel& c = *used[i];
        if (i < Chart1->graphCount()) {
            const TQirKaCurvePoll p = PollCurve(c, s.StartTime, FormatSettings);
            if (p.bValid) Chart1->graph(i)->addData(p.X, p.Y);
            Chart1->graph(i)->setName(Q(p.sTitle));
        }
        // The server serves every value, valid or not.
        if (TServerData* d = FServerDataList.GetItem(i)) {
            d->iValue = c.iValue;
            d->fTime = c.fTime;
        }
    }
    ServeValues();
    RescaleChart();
}

void TForm1::JobError(int Code, const std::string& sText)
{
    lblRecordState->setText("?");
    online::TForm1::JobError(3, {}); // polling off and the search page, no box yet
    if (Code == 3) return;
    if (Code == 22) QirDlg.ShowErrMsg(GetOtherExceptionText(GetExceptionText(22)));
    // The window opens the port itself: a port that cannot be opened is named here.
    else if (Code == 2 && sText.empty()) QirDlg.ShowErrMsg(GetExceptionText(Code, SelectedPort()));
    else QirDlg.ShowErrMsg(sText.empty() ? GetExceptionText(Code) : GetExceptionText(Code, sText));
}

// ---- the query server and the caption ----

bool TForm1::OpenQueryServer(int Port)
{
    std::string bind, allow;
    TQirRegistry reg;
    if (reg.OpenKeyRead("\\online")) {
        bind = reg.ReadS("ServerBind", "");
        allow = reg.ReadS("ServerAllow", "");
        reg.CloseKey();
    }
    FServer.reset();
    FServer = std::make_unique<TQueryServer>([this](const std::string& r) { return FReply.Answer(r); });
    // On the server's thread: only flags and a queued call.
    FServer->OnConnectionsChanged = [this](int) {
        FCountChanged = true;
        ServerNews();
    };
    FServer->OnError = [this](int Code, const std::string&) {
        FPendingError = Code;
        ServerNews();
    };
    if (FServer->Open(ServerBindAddress(bind), Port, allow)) return true;
    FServerError = " - " + rsKaServerError.Text() + FServer->ErrorText();
    CaptionChanged();
    return false;
}

void TForm1::ServerNews()
{
    if (FNewsQueued.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FNewsQueued = false;
            if (FCountChanged.exchange(false)) FServerError.clear();
            // A peer must not be able to raise boxes: errors go into the caption.
            if (const int code = FPendingError.exchange(0); code != 0 && RegOnline.ShowServerError)
                FServerError = " - " + rsKaServerError.Text() + std::to_string(code);
            CaptionChanged();
        },
        Qt::QueuedConnection);
}

void TForm1::ServeValues() { FReply.Set(FServerDataList, FRecState, FormatSettings); }

void TForm1::ShowPage(int Page, int State)
{
    online::TForm1::ShowPage(Page, State);
    CaptionChanged();
}

void TForm1::CaptionChanged()
{
    setWindowTitle(Q(FsTitle + ConnectionSuffix(FServer ? FServer->Connections() : 0) + FServerError));
}

// ---- properties page and closing ----

void TForm1::MakeCurveNamesEditable()
{
    const QSignalBlocker block(otbCurveCfg);
    for (int r = 0; r < otbCurveCfg->rowCount(); ++r)
        if (QTableWidgetItem* it = otbCurveCfg->item(r, cNameColumn)) it->setFlags(it->flags() | Qt::ItemIsEditable);
}

void TForm1::WaitForSave()
{
    for (int i = 0; SaveRunning() && i < 24000; ++i) CheckSynchronize(5);
}

void TForm1::closeEvent(QCloseEvent* e)
{
    // A close during a save waits for the file and the template.
    WaitForSave();
    online::TForm1::closeEvent(e);
}

std::unique_ptr<TForm1> NewQirKaOnlineWindow() { return std::make_unique<TForm1>(); }

} // namespace online_qirka
