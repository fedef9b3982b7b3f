#include "tools/common/ui/uToolWindow.h"

#include "datafile/uDataFile1V0.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uSingleInstance.h"

namespace toolui {

std::vector<TLanguageRes> JoinLanguageTables(std::span<const TLanguageRes> Window,
                                             std::span<const TLanguageRes> Worker)
{
    std::vector<TLanguageRes> t(Window.begin(), Window.end());
    t.insert(t.end(), Worker.begin(), Worker.end());
    return t;
}

QVBoxLayout* ToolWindowLayout(QWidget* Window)
{
    Window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* main = new QVBoxLayout(Window);
    main->setContentsMargins(4, 4, 4, 4);
    return main;
}

bool AcceptCloseOrStopJob(QCloseEvent* Event, bool bJobRunning, const std::function<void()>& StopJob,
                          bool& bCloseWhenDone)
{
    if (bJobRunning) {
        if (StopJob) StopJob();
        bCloseWhenDone = true;
        Event->ignore();
        return false;
    }
    Event->accept();
    return true;
}

int RunToolProgram(int argc, char** argv, const TToolStart& Start, const std::function<QWidget*()>& Make)
{
    TStartOptions o;
    o.sSettingsName = Start.sSettingsName;
    o.LanguageTable = Start.LanguageTable;
    o.bLeaveValidatedWarning = true;
    o.bWriteSettingsAtEnd = Start.bWriteSettingsAtEnd;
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
