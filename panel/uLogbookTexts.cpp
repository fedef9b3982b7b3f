/*
 * Holds the wording of the audit trail's window, of the errors that make its directory or files
 * unusable, and of the local link the programs write through. Each text is a string object that
 * starts in German and is paired in cTable with its English, German and French versions;
 * LogbookLanguageTable hands that table out. The German wording thus stands in two places that
 * must change together. Values are filled in afterwards, as TLogServer::Listen does with
 * rsLogSocketTaken, so a changed text must keep the number, kind and order of its placeholders in
 * each language.
 */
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
// The only label of this group with a shortcut letter: S in German, C in English, F in French.
TResString rsLogClose("&Schließen");
// Promises that the entries are kept for a later attempt, while rsLogLost reports entries that are
// gone. The two must not be exchanged, since only the other one tells the user that data is
// missing.
TResString rsLogNotSaved("Der Audit-Trail [%s] konnte nicht gespeichert werden !\r\n"
                         "Die Einträge bleiben erhalten und werden mit dem nächsten Eintrag gespeichert.");
// Takes a string and then a whole number: with 3 lost entries the second line reads "Verlorene
// Einträge: 3."
TResString rsLogLost("Der Audit-Trail [%s] konnte nicht gespeichert werden !\r\n"
                     "Verlorene Einträge: %d.");
// The second placeholder has room for a whole sentence with the reason. The texts from
// rsAuditDirMissing to rsAuditFileLink are worded to follow it: full sentences that point back to
// the directory with "Es", "darin" or "dorthin". With rsAuditDirMissing it ends "kann nicht
// verwendet werden. Es existiert nicht."
TResString rsAuditDirUnusable("Das Audit-Trail-Verzeichnis [%s] kann nicht verwendet werden. %s");
TResString rsAuditDirStays("Es bleibt das Verzeichnis [%s].");
// ValAuditDir is the name under which the directory is entered, so it stays untranslated; the
// quotation marks belong to the text.
TResString rsAuditDirQuit("Ohne Audit-Trail startet QIR nicht. Bitte das Verzeichnis anlegen und beschreibbar machen "
                          "oder ein anderes als \"ValAuditDir\" eintragen lassen.");
TResString rsAuditDirMissing("Es existiert nicht.");
TResString rsAuditDirNotFolder("Es ist kein Verzeichnis.");
TResString rsAuditDirNoAccess("Es fehlt die Berechtigung, darin Dateien anzulegen.");
// Goes further than rsAuditDirMissing, which only says that the directory is absent: this one says
// that it cannot be made either.
TResString rsAuditDirNotCreated("Es kann nicht angelegt werden.");
// The placeholder stands inside a command the user can type, so it needs the directory's path.
// Mode 700 leaves the owner full access and takes all access from group and others, not just
// writing.
TResString rsAuditDirOpenToOthers("Andere Benutzer dürfen darin schreiben. Es darf nur für Sie beschreibbar sein "
                                  "(chmod 700 %s).");
// Here the single placeholder is the owner's name, whereas in rsAuditDirOpenToOthers it is a path;
// the two need different arguments although both take one string.
TResString rsAuditDirNotOwn("Es gehört dem Benutzer %s, nicht Ihnen. Bitte es Ihnen übertragen lassen (chown) oder ein "
                            "eigenes Verzeichnis verwenden.");
// Takes the folder on the way first, then its owner. The owner of a folder can rename or replace
// what lies in it, for example put a link where the audit directory was, so owning the last
// directory alone is not enough.
TResString rsAuditDirWayNotOwn("Der Weg dorthin führt über [%s], das dem Benutzer %s gehört, der den Audit-Trail so in "
                               "ein anderes Verzeichnis umleiten könnte. Bitte ein Verzeichnis verwenden, dessen Weg "
                               "nur Ihnen oder root gehört.");
// The same concern through write permission instead of ownership. No owner is named, so the folder
// is the only argument.
TResString rsAuditDirWayOpenToOthers("Der Weg dorthin führt über [%s], in dem andere Benutzer schreiben dürfen, die den "
                                     "Audit-Trail so in ein anderes Verzeichnis umleiten könnten. Bitte ein Verzeichnis "
                                     "verwenden, auf dessen Weg nur Sie oder root schreiben dürfen.");
TResString rsAuditFileUnreadable("Die Datei [%s] darin kann nicht gelesen werden.");
TResString rsAuditFileNotKept("Die beschädigte Datei [%s] darin kann nicht beiseitegelegt werden.");
// Takes the file first and its owner second, the same order as in rsAuditDirWayNotOwn.
TResString rsAuditFileNotOwn("Die Datei [%s] darin gehört dem Benutzer %s, nicht Ihnen. Bitte die Datei aus dem "
                             "Verzeichnis entfernen lassen.");
// Concerns the link itself, whatever it leads to: entries written through it would land in the
// file it points to.
TResString rsAuditFileLink("Die Datei [%s] darin ist ein Verweis, keine Datei. Bitte den Verweis aus dem Verzeichnis "
                           "entfernen.");

// Unlike in rsAuditDirUnusable, the reason stands in the middle, after a colon and before the line
// break. The second line is also the first sentence of rsAuditDirQuit, so the two should stay
// alike.
TResString rsAuditLinkUnusable("Die Programme können nicht in den Audit-Trail schreiben: %s\r\nOhne Audit-Trail startet "
                               "QIR nicht.");
// TLogServer::Listen fills in the socket path here when lstat finds something at that path that is
// not a socket.
TResString rsLogSocketTaken("An [%s] steht etwas anderes als ein Socket; es bleibt, wie es ist.");

namespace {
// A new text needs its definition above and a row here, with the wordings in the order English,
// German, French. Long wordings are split into adjacent literals that the language joins without a
// blank, so the blank at a split has to stand inside one of the pieces. A comma left between two
// pieces would shift the rest into the next column.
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
    {&rsLogLost, "The audit trail [%s] could not be saved!\r\nEntries lost: %d.",
     "Der Audit-Trail [%s] konnte nicht gespeichert werden !\r\nVerlorene Einträge: %d.",
     "La piste de contrôle [%s] n’a pas pu être enregistrée !\r\nEntrées perdues : %d."},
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
    {&rsAuditDirOpenToOthers, "Other users may write in it. It must be writable by you alone (chmod 700 %s).",
     "Andere Benutzer dürfen darin schreiben. Es darf nur für Sie beschreibbar sein (chmod 700 %s).",
     "D’autres utilisateurs peuvent y écrire. Il ne doit être accessible en écriture qu’à vous (chmod 700 %s)."},
    {&rsAuditDirNotOwn,
     "It belongs to the user %s, not to you. Please have it handed over to you (chown) or use a directory of your "
     "own.",
     "Es gehört dem Benutzer %s, nicht Ihnen. Bitte es Ihnen übertragen lassen (chown) oder ein eigenes Verzeichnis "
     "verwenden.",
     "Il appartient à l’utilisateur %s, pas à vous. Faites-le vous transférer (chown) ou utilisez un répertoire à "
     "vous."},
    {&rsAuditDirWayNotOwn,
     "The way to it leads through [%s], which belongs to the user %s, who could so redirect the audit trail to "
     "another directory. Please use a directory whose way belongs only to you or root.",
     "Der Weg dorthin führt über [%s], das dem Benutzer %s gehört, der den Audit-Trail so in ein anderes Verzeichnis "
     "umleiten könnte. Bitte ein Verzeichnis verwenden, dessen Weg nur Ihnen oder root gehört.",
     "Le chemin qui y mène passe par [%s], qui appartient à l’utilisateur %s, qui pourrait ainsi détourner la piste "
     "de contrôle vers un autre répertoire. Veuillez utiliser un répertoire dont le chemin n’appartient qu’à vous ou "
     "à root."},
    {&rsAuditDirWayOpenToOthers,
     "The way to it leads through [%s], in which other users may write, who could so redirect the audit trail to "
     "another directory. Please use a directory on whose way only you or root may write.",
     "Der Weg dorthin führt über [%s], in dem andere Benutzer schreiben dürfen, die den Audit-Trail so in ein anderes "
     "Verzeichnis umleiten könnten. Bitte ein Verzeichnis verwenden, auf dessen Weg nur Sie oder root schreiben "
     "dürfen.",
     "Le chemin qui y mène passe par [%s], où d’autres utilisateurs peuvent écrire, qui pourraient ainsi détourner "
     "la piste de contrôle vers un autre répertoire. Veuillez utiliser un répertoire sur le chemin duquel seuls vous "
     "ou root pouvez écrire."},
    {&rsAuditFileUnreadable, "Its file [%s] cannot be read.", "Die Datei [%s] darin kann nicht gelesen werden.",
     "Son fichier [%s] ne peut pas être lu."},
    {&rsAuditFileNotKept, "Its damaged file [%s] cannot be set aside.",
     "Die beschädigte Datei [%s] darin kann nicht beiseitegelegt werden.",
     "Son fichier endommagé [%s] ne peut pas être mis de côté."},
    {&rsAuditFileNotOwn, "Its file [%s] belongs to the user %s, not to you. Please have it moved out of the directory.",
     "Die Datei [%s] darin gehört dem Benutzer %s, nicht Ihnen. Bitte die Datei aus dem Verzeichnis entfernen lassen.",
     "Son fichier [%s] appartient à l’utilisateur %s, pas à vous. Faites-le retirer du répertoire."},
    {&rsAuditFileLink, "Its file [%s] is a link, not a file. Please move the link out of the directory.",
     "Die Datei [%s] darin ist ein Verweis, keine Datei. Bitte den Verweis aus dem Verzeichnis entfernen.",
     "Son fichier [%s] est un lien, pas un fichier. Retirez le lien du répertoire."},
    {&rsAuditLinkUnusable,
     "The programs cannot write to the audit trail: %s\r\nQIR does not start without its audit trail.",
     "Die Programme können nicht in den Audit-Trail schreiben: %s\r\nOhne Audit-Trail startet QIR nicht.",
     "Les programmes ne peuvent pas écrire dans la piste de contrôle : %s\r\nQIR ne démarre pas sans sa piste de "
     "contrôle."},
    {&rsLogSocketTaken, "Something other than a socket stands at [%s]; it is left as it is.",
     "An [%s] steht etwas anderes als ein Socket; es bleibt, wie es ist.",
     "Autre chose qu’un socket se trouve à [%s] ; il reste tel quel."},
};
} // namespace

// Gives a view of the static array, not a copy, so it can be kept for the whole run and its length
// follows the rows.
std::span<const TLanguageRes> LogbookLanguageTable()
{
    return cTable;
}
