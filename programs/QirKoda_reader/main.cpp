// QirKoda_reader: reads the card data file that a card-recording logger wrote
// and saves its recordings as measurement files or MAT files.
#include "device/uBufferData.h"
#include "device/uQirID.h"
#include "device/uQirPe.h"
#include "device/uQirTa.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uStartup.h"
#include "readers/card/ui/uCardLanguage.h"
#include "readers/card/ui/uCardMain.h"
#include "readers/card/uDebug.h"

int main(int argc, char** argv)
{
    qirpe::RegisterQirPeModel();
    qirta::RegisterQirTaModel();
    TStartOptions o;
    o.sSettingsName = "reader";
    o.Usage = {"[t:matlab] [d:<trace mode>] [f:<result file>]"};
    o.LanguageTable = card::CardReaderLanguageTable();
    o.bValidatedGate = true;
    o.SingleInstance = TStartOptions::siAlways;
    o.sInstanceTitle = "CARD Reader ";
    o.sAuditName = "Card Reader";
    o.bWriteSettingsAtEnd = !IsValidatedBuild;
    o.CreateForms = []() -> QWidget* {
        // The samples of a recording of any length wait in temporary files.
        if (!PrepareTempDir()) return nullptr;
        ReadBufferList().UseFileStream = true;
        UpdateLanguageFlag();
        QirDlg.sFileExt = RegCommon.sRegFileExt;
        auto* w = new card::TfrmMain;
        QirDlg.SetMainWindow(w);
        w->show();
        return static_cast<QWidget*>(w);
    };
    const int code = RunQirProgram(argc, argv, o);
    card::CloseDebugFile();
    ReleaseTempDir();
    return code;
}
