#pragma once
// The texts of the suite's report window (foundation/ui/uReportWindow.h), kept
// without Qt so that a program's language routine can apply them with its
// own table.
#include <span>

#include "foundation/uLanguage1V2.h"

extern TResString rsReportCaption;  // "Report"
extern TResString rsReportPrint;    // "Drucken"
extern TResString rsReportSetup;    // "Einstellungen"
extern TResString rsReportPDF;      // "PDF erstellen"
extern TResString rsReportCancel;   // "Abbrechen"
extern TResString rsReportPdfTitle; // "PDF-Datei erstellen"
extern TResString rsPrintFailed;    // "Drucken nicht möglich: %s"
// The rows of these texts for a program's language table.
std::span<const TLanguageRes> ReportLanguageTable();
