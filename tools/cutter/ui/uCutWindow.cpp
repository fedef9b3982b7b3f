/*
 * Builds the common frame of the cutter windows and runs one worker job at a time behind it. A
 * derived window calls StartJob, which disables the buttons and hands the worker a callback into
 * Answer. Texts with index 0 go to the status line; a nonzero index ends the job, frees the window
 * for another and passes the code to JobAnswered. Scan and cut share FTimes, so a cut takes its
 * window from what the scan or the derived window left there.
 */
#include "tools/cutter/ui/uCutWindow.h"

#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uConvertTexts.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uValidateEdit1V0.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

namespace cutter {

using toolui::Q;

namespace {

TResString rsBtnStart("&Start");
TResString rsBtnExit("Be&enden");
TResString rsBtnContinue("&Weiter");
TResString rsLabel1("Status :");
TResString rsStartTime("Startzeit");

// Each row binds a text to its English, German and French wording, in that order.
const TLanguageRes cTable[] = {
    {&rsBtnStart, "&Start", "&Start", "&Démarrer"},
    {&rsBtnExit, "&Exit", "Be&enden", "&Quitter"},
    {&rsBtnContinue, "&Next", "&Weiter", "&Suivant"},
    {&rsLabel1, "Status :", "Status :", "État :"},
    {&rsStartTime, "Start time", "Startzeit", "Temps de démarrage"},
};

} // namespace

std::span<const TLanguageRes> CutWindowLanguageTable() { return cTable; }

std::string DateTimeText(double t)
{
    return FormatDateTime(FormatSettings.ShortDateFormat, t) + " " + FormatDateTime(FormatSettings.LongTimeFormat, t);
}

TCutWindow::TCutWindow(int& ExitCode, int nColumns, QWidget* parent) : TToolWindow(parent), FExitCode(ExitCode)
{
    auto* main = toolui::ToolWindowLayout(this);

    Panel1 = new QWidget(this);
    Top = toolui::PanelGrid(Panel1);
    btnStart = new QPushButton(Panel1);
    btnExit = new QPushButton(Panel1);
    lblStartTime = new QLabel(Panel1);
    edtStartTime = new QLineEdit(Panel1);
    edtStartTime->setReadOnly(true);
    btnContinue = new QPushButton(Panel1);
    // The frame only ever disables this button; enabling it is left to the derived window.
    btnContinue->setEnabled(false);
    Top->addWidget(btnStart, 0, 0);
    // Spans the rest of the row: with nColumns 4, columns 1 to 3.
    Top->addWidget(btnExit, 0, 1, 1, nColumns - 1);
    Top->addWidget(lblStartTime, 1, 0);
    Top->addWidget(edtStartTime, 1, 1, 1, nColumns - 1);

    Panel2 = new QWidget(this);
    toolui::StatusLine(Panel2, Label1, Edit1, 200)->setContentsMargins(0, 0, 0, 0);

    main->addWidget(Panel1, 1);
    main->addWidget(Panel2);

    btnStart->setObjectName("btnStart");
    btnExit->setObjectName("btnExit");
    btnContinue->setObjectName("btnContinue");
    Edit1->setObjectName("Edit1");

    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
    FIn = FOut = toolui::DataFolder();
}

TCutWindow::~TCutWindow()
{
    // The worker's callback holds a bare pointer to this window. After a last answer the pointer
    // is null, so a finished worker is not touched.
    if (FCutterThread) FCutterThread->DetachAnswerProc();
}

void TCutWindow::LoadFrameTexts()
{
    toolui::SetTexts({{btnStart, rsBtnStart}, {btnExit, rsBtnExit}, {btnContinue, rsBtnContinue}, {Label1, rsLabel1},
                      {lblStartTime, rsStartTime}});
}

void TCutWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Later shows must not raise the minimum to a size the user has since chosen.
    if (!FShown) {
        FShown = true;
        if (KeepFirstSize()) setMinimumSize(size());
    }
}

// Call it only when no job runs, since FCutterThread holds a single worker and a second start
// would lose the first.
void TCutWindow::StartJob(TCutMode Mode, TListTextProc List, const std::string& sIn, const std::string& sOut,
                          std::optional<std::vector<bool>> Selection, TCutOutput Output,
                          const std::string& sOutName)
{
    btnStart->setEnabled(false);
    btnContinue->setEnabled(false);
    try {
        FCutterThread = TCutterThread::Create(
            Mode, [this](unsigned Index, const std::string& sText) { Answer(Index, sText); }, std::move(List), sIn,
            sOut, FTimes, std::move(Selection), Output, [](const std::string& sText) { QirDlg.ShowErrMsg(sText); },
            sOutName);
    } catch (...) {
        // No thread for the job: it fails as a job that ran short does, with
        // its answers after the caller's own steps, as a worker's would come.
        std::string text;
        unsigned code = cutFailed;
        if (!CutterResourceFailure(Mode, sOutName.empty() ? sOut : sOutName, std::current_exception(), text, code))
            text = rsCutFailed.Text();
        // Text and code are copied because the locals are gone when the timer fires; with this as
        // context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [this, text, code] {
            Answer(0, text);
            Answer(code, "");
        });
    }
}

bool TCutWindow::FieldNumber(TValidateEdit* Edit, double& Value)
{
    const std::string text = Edit->text().toStdString();
    if (TryTextToFloat(text, Value)) return true;
    // Taken as 0, it would cut or stretch with a value the user never gave.
    // The mark goes with the next change of the text (typed, or a new scan's).
    Edit->IsValid();
    connect(Edit, &QLineEdit::textChanged, Edit, [Edit] { Edit->ClearVerdict(); }, Qt::SingleShotConnection);
    Edit->setFocus();
    ShowStatus(Format(rsInvalidFloat, {text}));
    return false;
}

void TCutWindow::ShowStatus(const std::string& sText) { Edit1->setText(Q(sText)); }

void TCutWindow::Answer(unsigned Index, const std::string& sText)
{
    // Status texts set the exit code back to 0, so it is final only after the last answer: 0, 0,
    // then 3 for a finished cut.
    FExitCode = static_cast<int>(Index);
    if (Index == 0) {
        ShowStatus(sText);
        return;
    }
    // Cleared before JobAnswered, which may start the next job; clearing it afterwards would lose
    // the new worker.
    FCutterThread = nullptr;
    btnStart->setEnabled(true);
    JobAnswered(Index);
    JobEnded();
}

} // namespace cutter
