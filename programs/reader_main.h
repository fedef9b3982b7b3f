#pragma once
// The start of the readers of the small loggers: settings of "reader", the
// program's text table, the models' language flag, the validated-edition gate,
// the window, the audit link "Reader"; the settings are written back at the end
// outside the validated edition.
#include "device/uQirID.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uStartup.h"
#include "readers/ui/uMain.h"

#include <span>

inline int RunReaderProgram(int argc, char** argv, TReaderProgram (*Program)(),
                            std::span<const TLanguageRes> LanguageTable,
                            TReaderFrame* (*CreateWindow)(TReaderProgram) = nullptr)
{
    TStartOptions o;
    o.sSettingsName = "reader";
    o.Usage = {"[r:r p:<port> [n:<description>]] [b:l]"};
    o.LanguageTable = LanguageTable;
    o.bValidatedGate = true;
    o.SingleInstance = TStartOptions::siNever;
    o.sInstanceTitle = Program().sAppTitle;
    o.sAuditName = "Reader";
    o.bWriteSettingsAtEnd = !IsValidatedBuild;
    o.CreateForms = [Program, CreateWindow] {
        UpdateLanguageFlag();
        QirDlg.sFileExt = RegCommon.sRegFileExt;
        QirDlg.sTemplateExt = RegCommon.sRegTemplateExt;
        TReaderFrame* w = CreateWindow ? CreateWindow(Program()) : new TfrmMain(Program());
        QirDlg.SetMainWindow(w);
        w->show();
        return static_cast<QWidget*>(w);
    };
    return RunQirProgram(argc, argv, o);
}
