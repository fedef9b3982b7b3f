// The main window's configuration view and its file commands: the display
// settings beside the file, templates, and the visible time window saved or
// exported through the cutter.
#include "foundation/uExceptions1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQuendal.h"
#include "foundation/uSettingsFile.h"
#include "foundation/uAtomicFileTexts.h"
#include "foundation/uFormat.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "viewer/TimeWindow.h"
#include "viewer/ui/uQirChart.h"
#include "viewer/ui/uViewerCfg.h"
#include "viewer/ui/uViewerCfgCurves.h"
#include "viewer/ui/uViewerMain.h"
#include "viewer/ui/uViewerTexts.h"

#include <QAction>
#include <QCoreApplication>
#include <QStackedWidget>

#include <exception>
#include <filesystem>

namespace {

// The entry was disabled for good by the tool check.
constexpr int cToolMissing = -1;


// Runs a settings-file step; false after the error box when it fails.
template <typename F>
bool WithErrorBox(F&& f)
{
    try {
        f();
        return true;
    } catch (const EQir& e) {
        QirDlg.ShowErrMsg(GetExceptionText(e.iException));
    } catch (const std::exception& e) {
        QirDlg.ShowErrMsg(e.what());
    }
    return false;
}

// Output and input name one file (also through a link).
bool SameFile(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

} // namespace

void TForm1::CreateCfgView()
{
    FCfgView = new TCfgView(*FDataBase);
    FCfgView->OnBusy = [this] { SetBusy(true); };
    FCfgView->OnApplied = [this] {
        // the cursors follow the chart when they come with their window
        FChart->Refresh();
    };
    // in place of the empty page the view notebook was made with
    QWidget* old = FViews->widget(2);
    FViews->insertWidget(2, FCfgView);
    if (old) {
        FViews->removeWidget(old);
        old->deleteLater();
    }
    connect(menCfgRedo, &QAction::triggered, this, [this] { FCfgView->Redo(); });
    connect(menFileTemplateUse, &QAction::triggered, this, &TForm1::TemplateUseClick);
    connect(menFileTemplateSave, &QAction::triggered, this, &TForm1::TemplateSaveClick);
    connect(menFileSaveAs, &QAction::triggered, this, &TForm1::TimeWindowSaveClick);
    connect(menFileExportText, &QAction::triggered, this, &TForm1::TimeWindowExportClick);
    for (QAction* a : {menViewCfg, menCfgRedo, menFileTemplateUse, menFileTemplateSave}) a->setEnabled(true);
    CheckTools(GetFilePath(ExeName()));
}

void TForm1::CfgEnter()
{
    FCfgView->Enter(FCfgNewPage);
    SetModified(true);
}

bool TForm1::CfgCommit()
{
    if (!FCfgView || WorkPage() != 0 || ViewState() != 2) return true;
    return FCfgView->Leave();
}

void TForm1::CheckTools(const std::string& Dir)
{
    FToolDir = Dir;
    const bool cutter = !ProgramFilePath(Dir + (QuendalEdition ? "fyn_cutter.exe" : "qir_cutter.exe")).empty();
    const bool csv = cutter && !ProgramFilePath(Dir + (QuendalEdition ? "fyncsv.exe" : "qir2csv.exe")).empty();
    menFileSaveAs->setData(cutter ? 0 : cToolMissing);
    menFileExportText->setData(csv ? 0 : cToolMissing);
    const bool loaded = !FDataBase->sFilename().empty() && !IsLoading();
    menFileSaveAs->setEnabled(cutter && loaded);
    menFileExportText->setEnabled(csv && loaded);
}

void TForm1::TemplateSaveClick()
{
    if (FModified) {
        QirDlg.ShowMsg(rsSaveFileFirst.Text(), mtInformation);
        return;
    }
    if (!CfgCommit()) return;
    std::string file;
    if (!QirDlg.SaveQisFile(FTemplateFile.empty() ? GetFilePath(ExeName()) : FTemplateFile, false, file)) return;
    SetBusy(true);
    QCoreApplication::processEvents();
    FTemplateFile = file;
    WithErrorBox([&] {
        FDataBase->Ini_Update();
        FDataBase->Ini_FileSave(FTemplateFile);
    });
    FChart->Refresh();
}

void TForm1::TemplateUseClick()
{
    FCfgView->AbandonEdit();
    std::string file;
    if (!QirDlg.OpenQisFile(FTemplateFile.empty() ? GetFilePath(ExeName()) : FTemplateFile, file)) return;
    FTemplateFile = file;
    // A template that is not read changes nothing: the user learns why, and
    // the settings shown stay as they were (and unmodified).
    std::string text, why;
    const TSettingsFileRead read = ReadSettingsFile(FTemplateFile, text, &why);
    if (read != TSettingsFileRead::Ok) {
        std::string s = Format(rsTemplateNotRead.Text(), {FTemplateFile});
        if (read == TSettingsFileRead::Refused)
            s += "\n" + (why == cSettingsFileTooLarge ? rsTemplateTooLarge.Text() : rsAfNotRegular.Text());
        QirDlg.ShowErrMsg(s);
        return;
    }
    SetBusy(true);
    QCoreApplication::processEvents();
    if (!WithErrorBox([&] { FDataBase->Ini_FileOpen(FTemplateFile); })) return;
    FChart->Refresh();
    if (WorkPage() == 0 && ViewState() == 2) FCfgView->Enter(FCfgNewPage);
    SetModified(true);
}

bool TForm1::StartCutter(const std::string& sOutput, bool bCsv)
{
    std::vector<std::string> args;
    if (!TimeWindowParams(*FDataBase, sOutput, bCsv, args)) return false;
    const std::string exe = ProgramFilePath(FToolDir + (QuendalEdition ? "fyn_cutter.exe" : "qir_cutter.exe"));
    if (exe.empty()) return false;
    args.insert(args.begin(), exe);
    // its own process, not waited for; whether it could start is not reported
    return RunProcess(args, SW_SHOWNORMAL, 0);
}

void TForm1::TimeWindowSaveClick()
{
    if (!CfgCommit()) return;
    const std::string& in = FDataBase->sFilename();
    std::string out;
    // only the folder is proposed: the loaded file itself is no output
    if (!QirDlg.SaveQirFile(in, true, out)) return;
    if (SameFile(in, out)) {
        QirDlg.ShowErrMsg(rsSameFileRefused.Text());
        return;
    }
    SetBusy(true);
    QCoreApplication::processEvents();
    if (!StartCutter(out, false)) return;
    if (WithErrorBox([&] { FDataBase->Ini_FileSave(ReplaceFileExt(out, RegCommon.sRegTemplateExt)); }))
        SetModified(false);
}

void TForm1::TimeWindowExportClick()
{
    if (!CfgCommit()) return;
    std::string out;
    if (!QirDlg.SaveCsvFile(ReplaceFileExt(FDataBase->sFilename(), ".csv"), false, out)) return;
    SetBusy(true);
    QCoreApplication::processEvents();
    StartCutter(out, true);
}
