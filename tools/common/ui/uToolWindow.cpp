/*
 * Gives a tool's window its common look, ties its closing to its background job, and starts the
 * program around it. A close during a job only requests the stop and sets a flag; at the worker's
 * last message the window calls JobEnded, which closes it for good. TJobWindow counts a job as
 * running while it holds the control, so ForgetJob must come before JobEnded, or that second close
 * is refused too.
 */
#include "tools/common/ui/uToolWindow.h"

#include "foundation/ui/uListFit.h"

#include "datafile/uDataFile1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uQuendal.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uSingleInstance.h"
#include "tools/common/uToolJob.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QMenu>

#include <chrono>
#include <thread>

namespace toolui {

TResString rsFamilyWord("Qir");

namespace {

const TLanguageRes cTable[] = {
    {&rsFamilyWord, "Qir", "Qir", "Qir"},
    {&rsLeaveValidated, "You are leaving the area of validation !", "Sie verlassen den validierten Bereich !",
     "Vous quittez le domaine de validation !"},
};

} // namespace

std::string Fmt(const TResString& s, const std::string& sArg) { return Format(s.Text(), {sArg}); }

void SetTexts(std::initializer_list<TControlText> Texts)
{
    for (const TControlText& t : Texts) {
        const QString text = Q(*t.Text);
        // A control of none of these types, or a null one, is passed over silently.
        if (auto* l = qobject_cast<QLabel*>(t.Control)) l->setText(text);
        else if (auto* b = qobject_cast<QAbstractButton*>(t.Control)) b->setText(text);
        else if (auto* g = qobject_cast<QGroupBox*>(t.Control)) g->setTitle(text);
        else if (auto* m = qobject_cast<QMenu*>(t.Control)) m->setTitle(text);
        else if (auto* a = qobject_cast<QAction*>(t.Control)) a->setText(text);
    }
}

std::span<const TLanguageRes> ToolLanguageTable() { return cTable; }

std::string DataFolder()
{
    const std::string& dir = RegCommon.sRegFileDir;
    // The setting may name a folder or a file: "/data/run.qir" is no existing folder, so
    // GetFilePath takes the file's path part.
    return CheckDirExists(dir) ? AddPathDelimiter(dir) : GetFilePath(dir);
}

QVBoxLayout* ToolWindowLayout(QWidget* Window)
{
    // setWindowFlags replaces the whole set and hides a window already shown, so call this before
    // show().
    Window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* main = new QVBoxLayout(Window);
    main->setContentsMargins(4, 4, 4, 4);
    return main;
}

QHBoxLayout* PanelRow(QWidget* Panel)
{
    auto* l = new QHBoxLayout(Panel);
    l->setContentsMargins(0, 0, 0, 0);
    return l;
}

QGridLayout* PanelGrid(QWidget* Panel)
{
    auto* l = new QGridLayout(Panel);
    l->setContentsMargins(0, 0, 0, 0);
    return l;
}

QHBoxLayout* StatusLine(QWidget* Panel, QLabel*& Label, QLineEdit*& Edit, int MinWidth)
{
    auto* l = new QHBoxLayout(Panel);
    Label = new QLabel(Panel);
    Edit = new QLineEdit("..", Panel);
    Edit->setReadOnly(true);
    Edit->setMinimumWidth(MinWidth);
    // A longer text widens the field, and the window with it where the screen
    // has room; it never shrinks back, so the window keeps its size.
    QObject::connect(Edit, &QLineEdit::textChanged, Edit, [Edit](const QString& Text) {
        // For a text 200 pixels wide, no text margins and a frame of 2, need is 200 + 2 * 2 + 8 =
        // 212.
        const int need = Edit->fontMetrics().horizontalAdvance(Text) + Edit->textMargins().left() +
                         Edit->textMargins().right() + 2 * Edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8;
        if (need <= Edit->width()) return;
        Edit->setMinimumWidth(std::max(Edit->minimumWidth(), need));
        GrowToContents(Edit->window());
    });
    l->addWidget(Label);
    l->addWidget(Edit, 1);
    return l;
}

bool AcceptCloseOrStopJob(QCloseEvent* Event, bool bJobRunning, const std::function<void()>& StopJob,
                          bool& bCloseWhenDone)
{
    if (bJobRunning) {
        if (StopJob) StopJob();
        bCloseWhenDone = true;
        // Qt closes the window unless the event is ignored, even with the job still running.
        Event->ignore();
        return false;
    }
    Event->accept();
    return true;
}

// ---- TToolWindow ----

TToolWindow::TToolWindow(QWidget* parent) : QWidget(parent) { setObjectName("Form1"); }

void TToolWindow::SetToolTitle(const std::string& sName, const char* sEditionWord)
{
    // The null test comes first because a std::string must not be built from null.
    const std::string family = sEditionWord && QuendalEdition ? std::string(sEditionWord) : rsFamilyWord.Text();
    setWindowTitle(Q(family + " " + sName + " V" + GetFileVersionStr(ExeName())));
}

void TToolWindow::JobEnded()
{
    if (FCloseWhenDone) close();
}

void TToolWindow::closeEvent(QCloseEvent* e)
{
    // The job stops soon; the window goes with its last answer.
    if (AcceptCloseOrStopJob(e, JobRunning(), [this] { StopJob(); }, FCloseWhenDone)) emit Closed();
}

// ---- TJobWindow ----

TJobWindow::TJobWindow(QWidget* parent) : TToolWindow(parent)
{
    // The call is virtual, so the worker's messages reach the derived window's override; other
    // messages are dropped.
    FHandle = RegisterQtWindow(this, [this](const TMessage& m) {
        if (m.Msg == WM_WORK_THREAD) WMWorkThread(m);
    });
}

// Sets the flag without waiting. A TJobThread shares ownership of the control, so it can still use
// it after the window is gone.
TJobWindow::~TJobWindow() { StopJob(); }

std::shared_ptr<TJobControl> TJobWindow::NewJob()
{
    // A fresh control has both flags false, so an earlier stop request cannot end the new job.
    // Forget the old job first: replacing its control loses the link to its worker.
    FControl = std::make_shared<TJobControl>();
    return FControl;
}

void TJobWindow::ForgetJob(bool bWaitDone)
{
    // RunAndPost sets bDone before it posts the last message, so after that message the loop ends
    // at once. Called earlier, it blocks the calling thread and requests no stop.
    if (bWaitDone && FControl)
        while (!FControl->bDone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    FControl.reset();
}

void TJobWindow::StopJob()
{
    if (FControl) FControl->bTerminate = true;
}

// ---- the program ----

int RunToolProgram(int argc, char** argv, const TToolStart& Start, const std::function<QWidget*()>& Make)
{
    TStartOptions o;
    o.sSettingsName = Start.sSettingsName;
    o.LanguageTable = Start.LanguageTable;
    o.bLeaveValidatedWarning = true;
    o.bWriteSettingsAtEnd = Start.bWriteSettingsAtEnd;
    o.bCommandLine = Start.bCommandLine;
    o.Usage = Start.Usage;
    o.bFileTool = Start.bFileTool;
    o.nFailureExitCode = Start.nFailureExitCode;
    o.pExitCode = Start.pExitCode;
    // Start and Make are captured by reference, so this must run before RunToolProgram returns.
    // BeforeForms precedes Make, so the window can build on its set-up.
    o.CreateForms = [&Start, &Make] {
        SetDataFileInternalMode(IsInternalMode());
        InstallQtSynchronize();
        if (Start.BeforeForms) Start.BeforeForms();
        if (!Start.sTitle.empty()) SetApplicationTitle(Start.sTitle);
        return Make();
    };
    return RunQirProgram(argc, argv, o);
}

} // namespace toolui
