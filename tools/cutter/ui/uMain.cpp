#include "tools/cutter/ui/uMain.h"
#include "tools/common/ui/uToolWindow.h"

#include "foundation/uDateTime.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uQuendal.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uDateTimeInput.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uValidateEdit1V0.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

int CutterExitCode = 0;
std::unique_ptr<TCsvRoute> PendingCsvRoute;

namespace {

TResString rsFamilyWord("Qir");
TResString rsBtnStart("&Start");
TResString rsBtnExit("Be&enden");
TResString rsBtnContinue("&Weiter");
TResString rsLabel1("Status :");
TResString rsStartTime("Startzeit");
TResString rsFirstTime("Beginn [s]");
TResString rsLastTime("Ende [s]");
TResString rsModule("Modul");
TResString rsSensor("Sensor");
TResString rsUnit("Einheit");

const TLanguageRes cWindowTable[] = {
    {&rsFamilyWord, "Qir", "Qir", "Qir"},
    {&rsBtnStart, "&Start", "&Start", "&Démarrer"},
    {&rsBtnExit, "&Exit", "Be&enden", "&Quitter"},
    {&rsBtnContinue, "&Next", "&Weiter", "&Suivant"},
    {&rsLabel1, "Status :", "Status :", "État :"},
    {&rsStartTime, "Start time", "Startzeit", "Temps de démarrage"},
    {&rsFirstTime, "Beginning [s]", "Beginn [s]", "Début [s]"},
    {&rsLastTime, "End [s]", "Ende [s]", "Fin [s]"},
    {&rsModule, "Module", "Modul", "Module"},
    {&rsSensor, "Sensor", "Sensor", "Capteur"},
    {&rsUnit, "Unit", "Einheit", "Unité"},
    {&rsLeaveValidated, "You are leaving the area of validation !", "Sie verlassen den validierten Bereich !",
     "Vous quittez le domaine de validation !"},
};

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Q(const TResString& s) { return QString::fromStdString(s.Text()); }

// Numbers of the command line, with the "." fixed at start; the conversion
// error as the platform words it.
double ParamFloat(const std::string& s)
{
    double v = 0;
    if (!TryStrToFloat(s, v)) throw EConvertError("'" + s + "' is not a valid floating point value");
    return v;
}

int ParamInt(const std::string& s)
{
    bool digits = !s.empty();
    for (char c : s)
        if (c < '0' || c > '9') digits = false;
    int64_t v = 0;
    if (!digits || !TryStrToInt(s, v) || v > 65535) throw EConvertError("'" + s + "' is not a valid integer value");
    return static_cast<int>(v);
}

std::string StartTimeText(double t)
{
    return FormatDateTime(FormatSettings.ShortDateFormat, t) + " " + FormatDateTime(FormatSettings.LongTimeFormat, t);
}

constexpr int cCountRole = Qt::UserRole + 1; // sub-items a row has so far

} // namespace

std::span<const TLanguageRes> CutterLanguageTable()
{
    static const std::vector<TLanguageRes> table = toolui::JoinLanguageTables(cWindowTable, CutterThreadLanguageTable());
    return table;
}

namespace cutter {

TForm1::TForm1(TCutterProgram Program, QWidget* parent) : QWidget(parent), FProgram(Program)
{
    setObjectName("Form1");
    auto* main = toolui::ToolWindowLayout(this);

    Panel1 = new QWidget(this);
    auto* top = new QGridLayout(Panel1);
    top->setContentsMargins(0, 0, 0, 0);
    btnStart = new QPushButton(Panel1);
    btnExit = new QPushButton(Panel1);
    lblStartTime = new QLabel(Panel1);
    edtStartTime = new QLineEdit(Panel1);
    edtStartTime->setReadOnly(true);
    lblFirstTime = new QLabel(Panel1);
    vedFirstTime = new TValidateEdit(Panel1);
    vedFirstTime->SetMode(vmFloat);
    abtFirstTime = new QPushButton("...", Panel1);
    lblLastTime = new QLabel(Panel1);
    vedLastTime = new TValidateEdit(Panel1);
    vedLastTime->SetMode(vmFloat);
    abtLastTime = new QPushButton("...", Panel1);
    for (QPushButton* b : {abtFirstTime, abtLastTime}) b->setFixedWidth(28);
    top->addWidget(btnStart, 0, 0);
    top->addWidget(btnExit, 0, 1, 1, 2);
    top->addWidget(lblStartTime, 1, 0);
    top->addWidget(edtStartTime, 1, 1, 1, 2);
    top->addWidget(lblFirstTime, 2, 0);
    top->addWidget(vedFirstTime, 2, 1);
    top->addWidget(abtFirstTime, 2, 2);
    top->addWidget(lblLastTime, 3, 0);
    top->addWidget(vedLastTime, 3, 1);
    top->addWidget(abtLastTime, 3, 2);
    ListView1 = new QTreeWidget(Panel1);
    ListView1->setColumnCount(4);
    ListView1->setRootIsDecorated(false);
    ListView1->setSortingEnabled(false);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->header()->resizeSection(0, 30);
    top->addWidget(ListView1, 4, 0, 1, 3);
    btnContinue = new QPushButton(Panel1);
    btnContinue->setEnabled(false);
    top->addWidget(btnContinue, 5, 0, 1, 3);
    top->setRowStretch(4, 1);

    Panel2 = new QWidget(this);
    auto* status = new QHBoxLayout(Panel2);
    status->setContentsMargins(0, 0, 0, 0);
    Label1 = new QLabel(Panel2);
    Edit1 = new QLineEdit("..", Panel2);
    Edit1->setReadOnly(true);
    Edit1->setMinimumWidth(200);
    status->addWidget(Label1);
    status->addWidget(Edit1, 1);

    main->addWidget(Panel1, 1);
    main->addWidget(Panel2);

    btnStart->setObjectName("btnStart");
    btnExit->setObjectName("btnExit");
    btnContinue->setObjectName("btnContinue");
    Edit1->setObjectName("Edit1");
    ListView1->setObjectName("ListView1");

    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnContinue, &QPushButton::clicked, this, [this] { btnContinueClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
    connect(abtFirstTime, &QPushButton::clicked, this, [this] { abtTimeClick(vedFirstTime); });
    connect(abtLastTime, &QPushButton::clicked, this, [this] { abtTimeClick(vedLastTime); });

    FormCreate();
}

TForm1::~TForm1()
{
    // Only a forced end gets here with a job running: nothing may reach the window afterwards.
    if (FCutterThread) FCutterThread->DetachAnswerProc();
}

void TForm1::LoadLanguageRes()
{
    btnStart->setText(Q(rsBtnStart));
    btnExit->setText(Q(rsBtnExit));
    btnContinue->setText(Q(rsBtnContinue));
    Label1->setText(Q(rsLabel1));
    lblStartTime->setText(Q(rsStartTime));
    lblFirstTime->setText(Q(rsFirstTime));
    lblLastTime->setText(Q(rsLastTime));
    ListView1->setHeaderLabels({"", Q(rsModule), Q(rsSensor), Q(rsUnit)});
}

void TForm1::FormCreate()
{
    LoadLanguageRes();
    const std::string version = GetFileVersionStr(ExeName());
    if (FProgram == cpMatlab) setWindowTitle(Q(rsFamilyWord.Text() + " Matlab V" + version));
    else setWindowTitle(Q((QuendalEdition ? std::string("Jov-Fyn") : rsFamilyWord.Text()) + " Cutter V" + version));

    const std::string& dir = RegCommon.sRegFileDir;
    FIn = FOut = CheckDirExists(dir) ? AddPathDelimiter(dir) : GetFilePath(dir);

    const int n = ParamCount();
    try {
        if (n == 4) {
            FTimes->FirstTime = ParamFloat(ParamStr(3));
            FTimes->LastTime = ParamFloat(ParamStr(4));
            FAutoExit = 1;
            SetLayout(true);
            ListView1->clear();
            StartJob(cmCut, ParamStr(1), ParamStr(2), false);
            return;
        }
        if (n == 6 || n == 7) {
            const double first = ParamFloat(ParamStr(3));
            const double last = ParamFloat(ParamStr(4));
            const int count = ParamInt(ParamStr(5));
            FTimes->FirstTime = first;
            FTimes->LastTime = last;
            SetLayout(true);
            FillList(SetChannelMask(count, ParamStr(6)));
            // The Matlab export takes a seventh parameter as the six-parameter form.
            if (n == 7 && ParamStr(7) == "csv" && FProgram == cpCutter) {
                FAutoExit = 2;
                FOut = ParamStr(2);
                FIn = MakeCsvTempFile(FOut, RegCommon.sRegFileExt.empty() ? ".qir" : RegCommon.sRegFileExt);
                if (FIn.empty()) FIn = GetFilePath(FOut) + "_temp_XXXXXX" + RegCommon.sRegFileExt;
                StartJob(cmCut, ParamStr(1), FIn, true);
            } else {
                FAutoExit = 1;
                StartJob(cmCut, ParamStr(1), ParamStr(2), true);
            }
            return;
        }
    } catch (const EConvertError& e) {
        QirDlg.ShowErrMsg(e.what());
        return;
    }
    FAutoExit = 0;
    SetLayout(false);
}

void TForm1::SetLayout(bool bCompact)
{
    FCompact = bCompact;
    Panel1->setVisible(!bCompact);
    if (bCompact) {
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    } else {
        layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
        resize(280, 412);
    }
}

void TForm1::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!FShown) {
        FShown = true;
        if (!FCompact) setMinimumSize(size());
    }
}

void TForm1::FillList(const std::vector<bool>& Rows)
{
    ListView1->clear();
    for (bool b : Rows) {
        auto* item = new QTreeWidgetItem(ListView1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, b ? Qt::Checked : Qt::Unchecked);
        item->setData(0, cCountRole, 0);
    }
}

std::vector<bool> TForm1::CheckedRows() const
{
    std::vector<bool> rows;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        rows.push_back(ListView1->topLevelItem(i)->checkState(0) == Qt::Checked);
    return rows;
}

void TForm1::AddListText(int Item, int SubItem, const std::string& Text)
{
    if (SubItem < 0) {
        auto* item = new QTreeWidgetItem(ListView1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
        item->setText(1, Q(Text));
        item->setData(0, cCountRole, 1);
        return;
    }
    if (Item < 0 || Item >= ListView1->topLevelItemCount()) return;
    QTreeWidgetItem* item = ListView1->topLevelItem(Item);
    const int next = item->data(0, cCountRole).toInt() + 1;
    if (next >= ListView1->columnCount()) ListView1->setColumnCount(next + 1);
    item->setText(next, Q(Text));
    item->setData(0, cCountRole, next);
}

void TForm1::StartJob(TCutMode Mode, const std::string& sIn, const std::string& sOut, bool bWithList)
{
    btnStart->setEnabled(false);
    btnContinue->setEnabled(false);
    std::optional<std::vector<bool>> selection;
    if (Mode == cmCut && bWithList) selection = CheckedRows();
    TListTextProc list;
    if (Mode == cmOnlyRead) list = [this](int Item, int SubItem, const std::string& Text) { AddListText(Item, SubItem, Text); };
    FCutterThread = TCutterThread::Create(
        Mode, [this](unsigned Index, const std::string& sText) { CutterAnswer(Index, sText); }, std::move(list), sIn, sOut,
        FTimes, std::move(selection), FProgram == cpMatlab ? coMat : coQir,
        [](const std::string& sText) { QirDlg.ShowErrMsg(sText); });
}

void TForm1::btnStartClick()
{
    if (FCutterThread) return;
    std::string file;
    if (!QirDlg.OpenQirFile(FIn, file)) return;
    FIn = file;
    ListView1->clear();
    StartJob(cmOnlyRead, FIn, "", true);
}

void TForm1::btnContinueClick()
{
    if (FCutterThread) return;
    if (FProgram == cpMatlab) {
        FOut = ReplaceFileExt(FIn, ".mat");
    } else {
        std::string file;
        if (!QirDlg.SaveQirFile(FOut, true, file)) return;
        FOut = file;
    }
    FTimes->FirstTime = vedFirstTime->FloatValue();
    FTimes->LastTime = vedLastTime->FloatValue();
    StartJob(cmCut, FIn, FOut, true);
}

void TForm1::abtTimeClick(TValidateEdit* Edit)
{
    const QPoint pos = Edit->mapToGlobal(QPoint(0, Edit->height()));
    double t = Edit->FloatValue();
    const int r = FTimes->XType == 1 ? ShowTimeInput(pos, t) : ShowDateInput(pos, FTimes->StartTime, t);
    if (r == 1) Edit->setText(Q(FloatToText(t)));
}

void TForm1::CutterAnswer(unsigned Index, const std::string& sText)
{
    CutterExitCode = static_cast<int>(Index);
    if (Index == 0) {
        Edit1->setText(Q(sText));
        if (FProgram == cpMatlab) Edit1->setToolTip(Q(sText));
        return;
    }
    btnStart->setEnabled(true);
    FCutterThread = nullptr;
    if (Index == cutScanned) {
        edtStartTime->setText(Q(StartTimeText(FTimes->StartTime)));
        vedFirstTime->setText(Q(FloatToText(FTimes->FirstTime)));
        vedLastTime->setText(Q(FloatToText(FTimes->LastTime)));
        btnContinue->setEnabled(true);
    } else {
        // A new cut needs a new scan.
        edtStartTime->clear();
        vedFirstTime->clear();
        vedLastTime->clear();
        ListView1->clear();
    }
    if (Index > 1 && FAutoExit > 0) {
        if (FAutoExit == 2) PendingCsvRoute = std::make_unique<TCsvRoute>(TCsvRoute{FIn, FOut});
        FCloseWhenDone = true;
    }
    if (FCloseWhenDone) close();
}

void TForm1::closeEvent(QCloseEvent* e)
{
    // The job stops at its next block; the window goes with its last answer.
    const auto stop = [this] { FCutterThread->Terminate(); };
    if (toolui::AcceptCloseOrStopJob(e, FCutterThread != nullptr, stop, FCloseWhenDone)) emit Closed();
}

} // namespace cutter
