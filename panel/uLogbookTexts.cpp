#include "panel/uLogbookTexts.h"

TResString rsLogCaption("Audittrail");
TResString rsLogMenuFile("Datei");
TResString rsLogCurrent("aktuell");
TResString rsLogHistory("frühere");
TResString rsLogMenuFilter("Filter");
TResString rsLogSelectUser("Benutzer wählen");
TResString rsLogSelectProgram("Programm wählen");
TResString rsLogSelectSN("SN wählen");
TResString rsLogAll("alle");
TResString rsLogMenuPrint("Drucken");
TResString rsLogPrintSetup("Einstellung..");
TResString rsLogPreview("Vorschau..");
TResString rsLogColDate("Datum");
TResString rsLogColUser("Benutzer");
TResString rsLogColProgram("Programm");
TResString rsLogColSN("SN");
TResString rsLogColText("Text");
TResString rsLogHistoryCaption("Liste der Audit-Trails");
TResString rsLogHistoryOK("OK");
TResString rsLogHistoryCancel("Abbrechen");
TResString rsLogClose("&Schließen");
TResString rsLogNotSaved("Der Audit-Trail [%s] konnte nicht gespeichert werden !\r\n"
                         "Die Einträge bleiben erhalten und werden mit dem nächsten Eintrag gespeichert.");

namespace {
const TLanguageRes cTable[] = {
    {&rsLogCaption, "Audit trail", "Audittrail", "Piste de contrôle"},
    {&rsLogMenuFile, "File", "Datei", "Fichier"},
    {&rsLogCurrent, "actual", "aktuell", "actuel"},
    {&rsLogHistory, "History", "frühere", "Historique"},
    {&rsLogMenuFilter, "Filter", "Filter", "Filtre"},
    {&rsLogSelectUser, "Select user", "Benutzer wählen", "Sélectionner l’utilisateur"},
    {&rsLogSelectProgram, "Select program", "Programm wählen", "Sélectionner le programme"},
    {&rsLogSelectSN, "Select SN", "SN wählen", "Sélectionner SN"},
    {&rsLogAll, "all", "alle", "Tout"},
    {&rsLogMenuPrint, "Print", "Drucken", "Imprimer"},
    {&rsLogPrintSetup, "Settings..", "Einstellung..", "Paramètres.."},
    {&rsLogPreview, "Preview..", "Vorschau..", "Aperçu avant impression"},
    {&rsLogColDate, "Date", "Datum", "Date"},
    {&rsLogColUser, "User", "Benutzer", "Utilisateur"},
    {&rsLogColProgram, "Program", "Programm", "Programme"},
    {&rsLogColSN, "SN", "SN", "SN"},
    {&rsLogColText, "Text", "Text", "Texte"},
    {&rsLogHistoryCaption, "List of audit trails", "Liste der Audit-Trails", "Liste des pistes de contrôle"},
    {&rsLogHistoryOK, "OK", "OK", "OK"},
    {&rsLogHistoryCancel, "Cancel", "Abbrechen", "Annuler"},
    {&rsLogClose, "&Close", "&Schließen", "&Fermer"},
    {&rsLogNotSaved,
     "The audit trail [%s] could not be saved!\r\nThe entries are kept and saved with the next entry.",
     "Der Audit-Trail [%s] konnte nicht gespeichert werden !\r\nDie Einträge bleiben erhalten und werden mit "
     "dem nächsten Eintrag gespeichert.",
     "La piste de contrôle [%s] n’a pas pu être enregistrée !\r\nLes entrées sont conservées et enregistrées "
     "avec l’entrée suivante."},
};
} // namespace

std::span<const TLanguageRes> LogbookLanguageTable()
{
    return cTable;
}
