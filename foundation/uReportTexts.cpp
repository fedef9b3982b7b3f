/*
 * Defines the report window's texts with their German wording and offers the rows that translate
 * them.
 */
#include "foundation/uReportTexts.h"

TResString rsReportCaption("Report");
TResString rsReportPrint("Drucken");
TResString rsReportSetup("Einstellungen");
TResString rsReportPDF("PDF erstellen");
TResString rsReportCancel("Abbrechen");
TResString rsReportPdfTitle("PDF-Datei erstellen");
TResString rsPrintFailed("Drucken nicht möglich: %s");

namespace {
// Each row ties a text's address to its wordings. The "%s" of rsPrintFailed has to stay in all of
// them, as it marks the place of the reason.
const TLanguageRes cReportRows[] = {
    {&rsReportCaption, "Report", "Report", "Rapport imprimé"},
    {&rsReportPrint, "Print", "Drucken", "Imprimer"},
    {&rsReportSetup, "Setup", "Einstellungen", "Installation"},
    {&rsReportPDF, "Save to PDF", "PDF erstellen", "Enregistrer en PDF"},
    {&rsReportCancel, "Cancel", "Abbrechen", "Annuler"},
    {&rsReportPdfTitle, "Save to PDF file", "PDF-Datei erstellen", "Enregistrer dans un fichier PDF"},
    {&rsPrintFailed, "Cannot print: %s", "Drucken nicht möglich: %s", "Impression impossible : %s"},
};
} // namespace

// The span views a static array, so it stays valid while the program runs.
std::span<const TLanguageRes> ReportLanguageTable()
{
    return cReportRows;
}
