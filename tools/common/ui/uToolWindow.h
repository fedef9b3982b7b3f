#pragma once
// The frame of the file tools' windows and programs: the texts every tool has,
// the data folder, the title, a close asked while the window's job still runs,
// and the start of a tool program around its window.
//
// A new tool window derives from TToolWindow and supplies JobRunning and
// StopJob (and calls JobEnded at its job's last answer); a window whose worker
// posts WM_WORK_THREAD derives from TJobWindow instead, which keeps the job's
// control and the window handle and supplies those two itself.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;

#include "foundation/uResString.h"
#include "foundation/uThreads.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uStartup.h"

struct TJobControl;

namespace toolui {

// ---- texts ----

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline QString Q(const TResString& s) { return QString::fromStdString(s.Text()); }
// A text with one "%s".
std::string Fmt(const TResString& s, const std::string& sArg);

// A control and its text: a label's or button's text, a group box's or menu's
// title, an action's text.
struct TControlText {
    TControlText(QObject* Control, const TResString& Text) : Control(Control), Text(&Text) {}
    QObject* Control;
    const TResString* Text;
};
// Gives each control its text in the current language.
void SetTexts(std::initializer_list<TControlText> Texts);

// "Qir", the family word of the titles.
extern TResString rsFamilyWord;

// The rows every tool's table holds: the family word and the warning on
// leaving the validated edition.
std::span<const TLanguageRes> ToolLanguageTable();

// A tool's language table from its window's, its worker's and the shared rows.
using ::JoinLanguageTables;
inline std::vector<TLanguageRes> JoinLanguageTables(std::span<const TLanguageRes> Window,
                                                    std::span<const TLanguageRes> Worker)
{
    return JoinLanguageTables({Window, Worker});
}

// ---- the frame ----

// Where the file dialogs start: the stored data folder, or the folder of the
// stored file.
std::string DataFolder();

// The frame of a small tool window: no maximise button, and its column of
// parts with a margin of 4 pixels.
QVBoxLayout* ToolWindowLayout(QWidget* Window);

// A row or a grid of parts that fills Panel without a margin of its own.
QHBoxLayout* PanelRow(QWidget* Panel);
QGridLayout* PanelGrid(QWidget* Panel);

// The status line in a row of Panel: Label, and the read-only field of the
// job's texts (".." until the first), at least MinWidth wide, taking the rest.
QHBoxLayout* StatusLine(QWidget* Panel, QLabel*& Label, QLineEdit*& Edit, int MinWidth);

// While a job runs, a close tells it to stop (StopJob), marks the window to
// close with the job's last answer (bCloseWhenDone) and is refused. True when
// no job runs: the close goes ahead.
bool AcceptCloseOrStopJob(QCloseEvent* Event, bool bJobRunning, const std::function<void()>& StopJob,
                          bool& bCloseWhenDone);

// The base of a file tool's main window ("Form1"): Closed ends the program;
// a close while the job runs stops it and the window goes with its last answer.
class TToolWindow : public QWidget {
    Q_OBJECT
public:
    explicit TToolWindow(QWidget* parent = nullptr);

signals:
    void Closed();

protected:
    // "<family word> <sName> V<version>"; in the Quendal edition sEditionWord,
    // where given, stands for the family word.
    void SetToolTitle(const std::string& sName, const char* sEditionWord = "Jov-Fyn");

    virtual bool JobRunning() const = 0;
    virtual void StopJob() = 0;

    // The window closes at the end of the running job (a close waits for it,
    // or a command-line run ends there).
    void CloseWhenDone() { FCloseWhenDone = true; }
    bool ClosingWhenDone() const { return FCloseWhenDone; }
    // At a job's last answer: closes the window when it waited for the job.
    void JobEnded();

    void closeEvent(QCloseEvent* e) override;

private:
    bool FCloseWhenDone = false;
};

// A tool window whose worker posts WM_WORK_THREAD to Handle() and shares a
// TJobControl with it.
class TJobWindow : public TToolWindow {
    Q_OBJECT
public:
    explicit TJobWindow(QWidget* parent = nullptr);
    // Only a forced end gets here with a job running: it is told to stop and
    // its messages go nowhere.
    ~TJobWindow() override;

    HWND Handle() const { return FHandle; }

protected:
    // The control of a new job, which runs until ForgetJob.
    std::shared_ptr<TJobControl> NewJob();
    // The job's last message arrived; with bWaitDone it is also waited for
    // (for a job that works on what the window owns).
    void ForgetJob(bool bWaitDone = false);
    const std::shared_ptr<TJobControl>& Job() const { return FControl; }

    bool JobRunning() const override { return FControl != nullptr; }
    void StopJob() override;

    // A message of the worker.
    virtual void WMWorkThread(const TMessage&) {}

private:
    std::shared_ptr<TJobControl> FControl;
    HWND FHandle = 0;
};

// ---- the program ----

struct TToolStart {
    std::string sSettingsName;                   // ReadSettings / WriteSettings
    std::span<const TLanguageRes> LanguageTable;
    std::string sTitle;                          // the application title
    bool bWriteSettingsAtEnd = false;
    // The command line names a job that runs and closes by itself
    // (TStartOptions::bCommandLine): it runs without a display as well.
    bool bCommandLine = false;
    // TStartOptions::Usage and bFileTool: the command lines "--help" prints,
    // and whether they are a file tool's.
    std::vector<std::string> Usage;
    bool bFileTool = false;
    // More set-up once the settings are read, before the window is made.
    std::function<void()> BeforeForms;
    // TStartOptions::nFailureExitCode and pExitCode: the code of a failed job
    // and the program's own exit code.
    int nFailureExitCode = 1;
    int* pExitCode = nullptr;
};

// Runs a file tool: settings, language and the warning on leaving the
// validated edition, then the window Make returns. RunQirProgram's result.
int RunToolProgram(int argc, char** argv, const TToolStart& Start, const std::function<QWidget*()>& Make);

// The same for a window class whose Closed signal ends the program; the window
// is shown unless Show says otherwise.
template <class TWindow>
int RunToolWindow(int argc, char** argv, const TToolStart& Start, const std::function<TWindow*()>& Make,
                  const std::function<bool(const TWindow&)>& Show = {})
{
    return RunToolProgram(argc, argv, Start, [&]() -> QWidget* {
        TWindow* w = Make();
        QirDlg.SetMainWindow(w);
        QObject::connect(w, &TWindow::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        if (!Show || Show(*w)) w->show();
        return w;
    });
}

} // namespace toolui
