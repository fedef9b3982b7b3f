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
TResString rsAuditDirUnusable("Das Audit-Trail-Verzeichnis [%s] kann nicht verwendet werden. %s");
TResString rsAuditDirStays("Es bleibt das Verzeichnis [%s].");
TResString rsAuditDirQuit("Ohne Audit-Trail startet QIR nicht. Bitte das Verzeichnis anlegen und beschreibbar machen "
                          "oder ein anderes als \"ValAuditDir\" eintragen lassen.");
TResString rsAuditDirMissing("Es existiert nicht.");
TResString rsAuditDirNotFolder("Es ist kein Verzeichnis.");
TResString rsAuditDirNoAccess("Es fehlt die Berechtigung, darin Dateien anzulegen.");
TResString rsAuditDirNotCreated("Es kann nicht angelegt werden.");
TResString rsAuditFileUnreadable("Die Datei [%s] darin kann nicht gelesen werden.");
TResString rsAuditFileNotKept("Die beschädigte Datei [%s] darin kann nicht beiseitegelegt werden.");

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
    {&rsAuditDirUnusable, "The audit trail directory [%s] cannot be used. %s",
     "Das Audit-Trail-Verzeichnis [%s] kann nicht verwendet werden. %s",
     "Le répertoire de piste de contrôle [%s] ne peut pas être utilisé. %s"},
    {&rsAuditDirStays, "The directory stays [%s].", "Es bleibt das Verzeichnis [%s].", "Le répertoire reste [%s]."},
    {&rsAuditDirQuit,
     "QIR does not start without its audit trail. Please have the directory created and made writable, or another "
     "one entered as \"ValAuditDir\".",
     "Ohne Audit-Trail startet QIR nicht. Bitte das Verzeichnis anlegen und beschreibbar machen oder ein anderes als "
     "\"ValAuditDir\" eintragen lassen.",
     "QIR ne démarre pas sans sa piste de contrôle. Faites créer le répertoire et autoriser l’écriture, ou saisir un "
     "autre répertoire comme \"ValAuditDir\"."},
    {&rsAuditDirMissing, "It does not exist.", "Es existiert nicht.", "Il n’existe pas."},
    {&rsAuditDirNotFolder, "It is not a directory.", "Es ist kein Verzeichnis.", "Ce n’est pas un répertoire."},
    {&rsAuditDirNoAccess, "You are not permitted to create files in it.",
     "Es fehlt die Berechtigung, darin Dateien anzulegen.", "Vous n’êtes pas autorisé à y créer des fichiers."},
    {&rsAuditDirNotCreated, "It cannot be created.", "Es kann nicht angelegt werden.", "Impossible de le créer."},
    {&rsAuditFileUnreadable, "Its file [%s] cannot be read.", "Die Datei [%s] darin kann nicht gelesen werden.",
     "Son fichier [%s] ne peut pas être lu."},
    {&rsAuditFileNotKept, "Its damaged file [%s] cannot be set aside.",
     "Die beschädigte Datei [%s] darin kann nicht beiseitegelegt werden.",
     "Son fichier endommagé [%s] ne peut pas être mis de côté."},
};
} // namespace

std::span<const TLanguageRes> LogbookLanguageTable()
{
    return cTable;
}
