/*
 * Gathers the texts of the language tables into one vector of German, English and French rows,
 * which DumpRows.cpp then writes out line by line. Two loops walk lists of spans, one list for
 * each row type, and the span's type picks the AddRows overload that appends the rows. Only the
 * string pointers are copied, so the texts behind them must outlive the vector. The function is
 * called from main, not during static initialization, where a German text taken from a global not
 * made yet would read empty.
 */
#include "programs/suite_texts/SuiteRows.h"


#include "foundation/uAtomicFileTexts.h"
#include "foundation/uConvertTexts.h"
#include "foundation/uExceptionTexts.h"
#include "foundation/ui/uReportWindow.h"
#include "modular/format/ui/uFormatMain.h"
#include "modular/reader/ui/uMainQirKa.h"
#include "modular/zeb/uZebSetupTexts.h"
#include "modular/zebreader/ui/uMainZeb.h"
#include "modular_setup/frames/ui/uModuleFrames.h"
#include "online/qirka/uQirKaTexts.h"
#include "online/uOnlineTexts.h"
#include "online/variants/ui/uOnlineBuildTexts.h"
#include "panel/uLoaderTexts.h"
#include "panel/uLogbookTexts.h"
#include "panel/uPanelMain.h"
#include "panel/uSecurityTexts.h"
#include "panel/uTemplateEdit.h"
#include "readers/card/ui/uCardLanguage.h"
#include "readers/cardtool/ui/uLanguageText.h"
#include "readers/ui/uReaderLanguage.h"
#include "setup/common/ui/uSetupHelperTexts.h"
#include "setup/qirpe/ui/uSetupQirPeMain.h"
#include "setup/qirta/ui/uQirTaSetupMain.h"
#include "setup/qirwe/ui/uQirWeSetupMain.h"
#include "setup/shock/uShockTexts.h"
#include "tools/calc/ui/uMain.h"
#include "tools/common/ui/uToolWindow.h"
#include "tools/concat/ui/uMain.h"
#include "tools/cutter/ui/uCutWindow.h"
#include "tools/cutter/ui/uMain.h"
#include "tools/dtime/ui/uMain.h"
#include "tools/qir2csv/uConvertThread.h"
#include "tools/resample/ui/uMain.h"
#include "viewer/ui/uViewerTexts.h"

namespace suitetexts {

// Every table of the suite but the CSV converter's window (whose window class
// shares its name with the viewer's; SuiteRowsQir2Csv.cpp has it).
std::vector<TSuiteRow> SuiteRows()
{
    std::vector<TSuiteRow> r;
    // A braced list of spans has one element type, so a table goes into the loop of its own row
    // type; in the other one it would not compile.
    for (std::span<const TLanguageRes> t : {
             // Rows are appended in the order of this list and duplicates are kept. The online
             // table is asked for once for each of five builds, so a text that builds share can
             // appear several times; the row test collects the texts in a set, where that makes no
             // difference.
             FoundationLanguageTable(),
             AtomicFileLanguageTable(),
             ConvertLanguageTable(),
             ExceptionLanguageTable(),
             ReportLanguageTable(),
             ViewerLanguageTable(),
             QirTaReaderLanguageTable(),
             QirPeReaderLanguageTable(),
             QirWeReaderLanguageTable(),
             card::CardReaderLanguageTable(),
             cardtool::CardToolLanguageTable(),
             OnlineWindowLanguageRows(),
             OnlineLanguageTable(online::TOnlineBuildId::QirPeB),
             OnlineLanguageTable(online::TOnlineBuildId::QirSu),
             OnlineLanguageTable(online::TOnlineBuildId::QirTa),
             OnlineLanguageTable(online::TOnlineBuildId::QirWe),
             OnlineLanguageTable(online::TOnlineBuildId::QirXa),
             SetupHelpersLanguageTable(),
             setupui::QirPeSetupProgramLanguageTable(),
             qirtasetup::QirTaSetupProgramLanguageTable(),
             qirweui::QirWeSetupProgramLanguageTable(),
             shock::ShockLanguageTable(),
             toolui::ToolLanguageTable(),
             calcui::CalcLanguageTable(),
             ConcatLanguageTable(),
             CutterLanguageTable(),
             cutter::CutWindowLanguageTable(),
             ResampleLanguageTable(),
             DTimeLanguageTable(),
             ConvertThreadLanguageTable(),
             qirmain::PanelLanguageTable(),
             loader::LoaderLanguageTable(),
             SecurityLanguageTable(),
             LogbookLanguageTable(),
             templ::TemplateLanguageTable(),
         })
        AddRows(r, t);
    // These rows have no French: AddRows stores null for it, and the dumper writes an empty third
    // column.
    for (std::span<const language1v1::TLanguageRes> t : {
             modsetup::QirKaSetupLanguageTable(),
             QirKaReaderLanguageTable(),
             ZebReaderLanguageTable(),
             ZebSetupLanguageTable(),
             modformat::FormatLanguageTable(),
             online_qirka::QirKaOnlineLanguageTable(),
         })
        AddRows(r, t);
    return r;
}

} // namespace suitetexts
