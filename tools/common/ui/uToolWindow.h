#pragma once
// What the file tools share around their windows: a close asked while the
// window's job still runs, and the start of a tool program around its window.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uStartup.h"

namespace toolui {

// A window's texts followed by those of its worker: the tool's language table.
std::vector<TLanguageRes> JoinLanguageTables(std::span<const TLanguageRes> Window,
                                             std::span<const TLanguageRes> Worker);

// The frame of a small tool window: no maximise button, and its column of
// parts with a margin of 4 pixels.
QVBoxLayout* ToolWindowLayout(QWidget* Window);

// While a job runs, a close tells it to stop (StopJob), marks the window to
// close with the job's last answer (bCloseWhenDone) and is refused. True when
// no job runs: the close goes ahead.
bool AcceptCloseOrStopJob(QCloseEvent* Event, bool bJobRunning, const std::function<void()>& StopJob,
                          bool& bCloseWhenDone);

struct TToolStart {
    std::string sSettingsName;                   // ReadSettings / WriteSettings
    std::span<const TLanguageRes> LanguageTable;
    std::string sTitle;                          // the application title
    bool bWriteSettingsAtEnd = false;
    // More set-up once the settings are read, before the window is made.
    std::function<void()> BeforeForms;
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
