#include "tools/dtime/ui/uMain.h"
#include "tools/common/ui/uToolWindow.h"

#include "foundation/uDateTime.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uValidateEdit1V0.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

int DTimeExitCode = 0;

namespace {

TResString rsFamilyWord("Qir");
TResString rsBtnStart("&Start");
TResString rsBtnExit("Be&enden");
TResString rsBtnContinue("&Weiter");
TResString rsLabel1("Status :");
TResString rsStartTime("Startzeit");

const TLanguageRes cWindowTable[] = {
    {&rsFamilyWord, "Qir", "Qir", "Qir"},
    {&rsBtnStart, "&Start", "&Start", "&Démarrer"},
    {&rsBtnExit, "&Exit", "Be&enden", "&Quitter"},
    {&rsBtnContinue, "&Next", "&Weiter", "&Suivant"},
    {&rsLabel1, "Status :", "Status :", "État :"},
    {&rsStartTime, "Start time", "Startzeit", "Temps de démarrage"},
    {&rsLeaveValidated, "You are leaving the area of validation !", "Sie verlassen den validierten Bereich !",
     "Vous quittez le domaine de validation !"},
};

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Q(const TResString& s) { return QString::fromStdString(s.Text()); }

std::string DateTimeText(double t)
{
    return FormatDateTime(FormatSettings.ShortDateFormat, t) + " " + FormatDateTime(FormatSettings.LongTimeFormat, t);
}

QLabel* Note(QWidget* parent, const char* sText)
{
    auto* l = new QLabel(QString::fromUtf8(sText), parent);
    l->setWordWrap(false);
    return l;
}

} // namespace

std::span<const TLanguageRes> DTimeLanguageTable()
{
    static const std::vector<TLanguageRes> table = toolui::JoinLanguageTables(cWindowTable, CutterThreadLanguageTable());
    return table;
}

namespace dtime {

TForm1::TForm1(QWidget* parent) : QWidget(parent)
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
    lblLastTime = new QLabel("Stoppzeit", Panel1);
    edtLastTime = new QLineEdit(Panel1);
    edtLastTime->setReadOnly(true);
    lblDiffTime = new QLabel("dt in s", Panel1);
    vedDiffTime = new TValidateEdit(Panel1);
    vedDiffTime->SetMode(vmFloat);
    vedDiffTime->setText("0");
    btnContinue = new QPushButton(Panel1);
    btnContinue->setEnabled(false);
    int row = 0;
    top->addWidget(btnStart, row, 0);
    top->addWidget(btnExit, row++, 1);
    top->addWidget(lblStartTime, row, 0);
    top->addWidget(edtStartTime, row++, 1);
    top->addWidget(lblLastTime, row, 0);
    top->addWidget(edtLastTime, row++, 1);
    top->addWidget(Note(Panel1, "Abweichung zum Auslesezeitpunkt:"), row++, 0, 1, 2);
    top->addWidget(Note(Panel1, "dt= PC_Zeit - Qir_Zeit"), row++, 0, 1, 2);
    top->addWidget(lblDiffTime, row, 0);
    top->addWidget(vedDiffTime, row++, 1);
    for (const char* s : {"Die Zeitdifferenz dt wird nun zur Stoppzeit", "addiert und die Messzeitpunkte werden",
                          "entsprechend skaliert.", "", "ACHTUNG:", "Alle Messkurven in der Datei werden mit der ",
                          "selben Zeitdifferenz dt beaufschlagt !"})
        top->addWidget(Note(Panel1, s), row++, 0, 1, 2);
    top->addWidget(btnContinue, row++, 0, 1, 2);

    Panel2 = new QWidget(this);
    auto* status = new QHBoxLayout(Panel2);
    status->setContentsMargins(0, 0, 0, 0);
    Label1 = new QLabel(Panel2);
    Edit1 = new QLineEdit("..", Panel2);
    Edit1->setReadOnly(true);
    Edit1->setMinimumWidth(200);
    status->addWidget(Label1);
    status->addWidget(Edit1, 1);

    main->addWidget(Panel1);
    main->addWidget(Panel2);
    main->setSizeConstraint(QLayout::SetFixedSize);

    btnStart->setObjectName("btnStart");
    btnExit->setObjectName("btnExit");
    btnContinue->setObjectName("btnContinue");
    vedDiffTime->setObjectName("vedDiffTime");
    Edit1->setObjectName("Edit1");

    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnContinue, &QPushButton::clicked, this, [this] { btnContinueClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });

    LoadLanguageRes();
    setWindowTitle(Q(rsFamilyWord.Text() + " DTime V" + GetFileVersionStr(ExeName())));
    const std::string& dir = RegCommon.sRegFileDir;
    FIn = FOut = CheckDirExists(dir) ? AddPathDelimiter(dir) : GetFilePath(dir);
}

TForm1::~TForm1()
{
    if (FCutterThread) FCutterThread->DetachAnswerProc();
}

void TForm1::LoadLanguageRes()
{
    btnStart->setText(Q(rsBtnStart));
    btnExit->setText(Q(rsBtnExit));
    btnContinue->setText(Q(rsBtnContinue));
    Label1->setText(Q(rsLabel1));
    lblStartTime->setText(Q(rsStartTime));
}

void TForm1::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!FShown) {
        FShown = true;
        setMinimumSize(size());
    }
}

void TForm1::StartJob(TCutMode Mode)
{
    btnStart->setEnabled(false);
    btnContinue->setEnabled(false);
    FCutterThread = TCutterThread::Create(
        Mode, [this](unsigned Index, const std::string& sText) { CutterAnswer(Index, sText); }, nullptr, FIn,
        Mode == cmCut ? FOut : std::string(), FTimes, std::nullopt, coStretch,
        [](const std::string& sText) { QirDlg.ShowErrMsg(sText); });
}

void TForm1::btnStartClick()
{
    if (FCutterThread) return;
    edtStartTime->clear();
    edtLastTime->clear();
    vedDiffTime->setText("0");
    std::string file;
    if (!QirDlg.OpenQirFile(FIn, file)) return;
    FIn = file;
    StartJob(cmOnlyRead);
}

void TForm1::btnContinueClick()
{
    if (FCutterThread) return;
    const double factor = StretchFactor(FTimes->LastTime, vedDiffTime->FloatValue());
    std::string file;
    if (!QirDlg.SaveQirFile(FOut, true, file)) return;
    FOut = file;
    FTimes->FirstTime = factor;
    StartJob(cmCut);
}

void TForm1::CutterAnswer(unsigned Index, const std::string& sText)
{
    DTimeExitCode = static_cast<int>(Index);
    if (Index == 0) {
        Edit1->setText(Q(sText));
        return;
    }
    FCutterThread = nullptr;
    btnStart->setEnabled(true);
    if (Index == cutScanned) {
        edtStartTime->setText(Q(DateTimeText(FTimes->StartTime)));
        edtLastTime->setText(Q(DateTimeText(FTimes->StartTime + FTimes->LastTime)));
        vedDiffTime->setText(Q(FloatToText(FTimes->FirstTime)));
        btnContinue->setEnabled(true);
    } else {
        // The fields stay: the same file can be stretched again with another dt.
        btnContinue->setEnabled(true);
    }
    if (FCloseWhenDone) close();
}

void TForm1::closeEvent(QCloseEvent* e)
{
    // The job stops at its next block; the window goes with its last answer.
    const auto stop = [this] { FCutterThread->Terminate(); };
    if (toolui::AcceptCloseOrStopJob(e, FCutterThread != nullptr, stop, FCloseWhenDone)) emit Closed();
}

} // namespace dtime
