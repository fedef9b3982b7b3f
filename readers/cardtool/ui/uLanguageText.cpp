/*
 * Holds the card tool's window texts and the table that gives their English, German and French
 * wordings. The ten texts defined here start in German, worded as in their German column. The
 * table also points to the worker's texts and the message box texts, and lists button captions
 * drawn by Qt. CardToolLanguageTable hands all rows out as a read-only view; the code here only
 * supplies them and switches no language itself. A new text needs its definition, a row with all
 * three wordings and a higher number in the static_assert.
 */
#include "readers/cardtool/ui/uLanguageText.h"

#include "readers/cardtool/uAdmin.h"
#include "readers/cardtool/uCmdThread.h"

namespace cardtool {

// The drive dialog converts its texts with QString::fromStdString, which decodes UTF-8, so this
// file has to stay in UTF-8. Saved as Latin-1, the single byte of an "ü" would be invalid there
// and show up as a replacement character.
TResString rsBtnCheck("Prüfen");
// The German wording exists twice, here as the start value and again in the German column of the
// table. Change both together, or the text shown at the start differs from the one applied when
// German is chosen.
TResString rsBtnDelete("Löschen");
TResString rsBtnCreate("Erstellen");
// In a Qt button text the & is not drawn but makes the next letter the shortcut: Alt+S here, Alt+C
// for "&Close" and Alt+F for "&Fermer". The row of this text stands among the platform captions at
// the end of the table and is the only one of those ten with a pointer to a text.
TResString rsBtnClose("&Schließen");
// This text and the next three describe, in the same order, the actions captioned by the four
// button texts above. A change to what an action does therefore concerns its caption, its
// description and both table rows.
TResString rsLabelCheck("Die Dateien qir.dat und qir.cfg werden auf der SD-Karte geprüft.");
TResString rsLabelDelete("Die Messdaten auf der SD-Karte werden gelöscht.");
// The compiler joins the two literals into one sentence, so the space after "und" must stay;
// without it the text would read "undqir.cfg". The German column splits the same sentence at
// another place, which makes no difference to the result.
TResString rsLabelCreate("Die SD-Karte wird für die Verwendung im QIR-Datenlogger konfiguriert. Die Dateien qir.dat und "
                         "qir.cfg werden erstellt.");
TResString rsLabelClose("Das Programm wird beendet.");
// Title of the drive dialog, which copies it when it is constructed. A new wording has to be in
// place before that.
TResString rsSelectDrive("Laufwerk auswählen");
// English and German share the word "Status", so only a change to or from French ("État") can be
// seen in this caption.
TResString rsStatusCaption("Status");

namespace {
// English, German, French. The last ten rows are the captions of the
// platform's own buttons, which Qt draws itself: they have no text to patch.
const TLanguageRes cTable[] = {
    {&rsBtnDelete, "Delete", "Löschen", "Effacer"},
    {&rsBtnCreate, "Create", "Erstellen", "Créer"},
    {&rsNoDriveFound, "No drive found!", "Es konnte kein Laufwerk gefunden werden !", "Aucun lecteur trouvé !"},
    {&rsCheckDone, "The files qir.dat and qir.cfg have been checked successfully!",
     "Die Dateien qir.dat und qir.cfg wurden erfolgreich geprüft !",
     "Les fichiers qir.dat et qir.cfg ont été vérifiés avec succès !"},
    {&rsClearDone, "The measurement data have been deleted successfully!", "Die Messdaten wurden erfolgreich gelöscht !",
     "Les données de mesure ont été effacées avec succès !"},
    {&rsCreateDone, "The files qir.dat and qir.cfg have been created successfully!",
     "Die Dateien qir.dat und qir.cfg wurden erfolgreich erstellt !",
     "Les fichiers qir.dat et qir.cfg ont été créés avec succès !"},
    {&rsLabelCheck, "The files qir.dat and qir.cfg on the SD card are checked.",
     "Die Dateien qir.dat und qir.cfg werden auf der SD-Karte geprüft.",
     "Les fichiers qir.dat et qir.cfg de la carte SD sont vérifiés."},
    {&rsLabelDelete, "The measurement data on the SD card are deleted.", "Die Messdaten auf der SD-Karte werden gelöscht.",
     "Les données de mesure de la carte SD sont effacées."},
    {&rsLabelCreate,
     "The SD card is configured for use in the QIR data logger. The files qir.dat and qir.cfg are created.",
     "Die SD-Karte wird für die Verwendung im QIR-Datenlogger konfiguriert. Die Dateien qir.dat und qir.cfg werden "
     "erstellt.",
     "La carte SD est configurée pour l’enregistreur QIR. Les fichiers qir.dat et qir.cfg sont créés."},
    {&rsLabelClose, "The program is closed.", "Das Programm wird beendet.", "Le programme est fermé."},
    {&rsNoAdminRights, "The program could not be completed because administrator rights are required!",
     "Das Programm kann nicht ausgeführt werden, da es Administrator-Rechte benötigt ! ",
     "Le programme ne peut pas être exécuté car il nécessite des droits d’administrateur !"},
    {&rsAborted, "The action has been cancelled!", "Die Aktion wurde abgebrochen !", "L’action a été annulée !"},
    {&rsQirDatNotFound, "The file qir.dat could not be found!", "Die Datei qir.dat konnte nicht gefunden werden !",
     "Le fichier qir.dat est introuvable !"},
    {&rsQirCfgNotFound, "The file qir.cfg could not be found!", "Die Datei qir.cfg konnte nicht gefunden werden !",
     "Le fichier qir.cfg est introuvable !"},
    {&rsNoFATDrive, "The selected drive is no FAT drive!", "Das gewählte Laufwerk ist kein FAT-Laufwerk !",
     "Le lecteur choisi n’est pas un lecteur FAT !"},
    {&rsQirDatSegmented, "The file qir.dat is segmented!", "Die Datei qir.dat ist segmentiert !",
     "Le fichier qir.dat est fragmenté !"},
    {&rsQirDatSegmentedDeleted, "The file qir.dat is segmented and has therefore been deleted!",
     "Die Datei qir.dat ist segmentiert und wurde daher gelöscht !",
     "Le fichier qir.dat est fragmenté et a donc été effacé !"},
    {&rsQirDatSegmentedNotDeleted, "The file qir.dat is segmented and could not be deleted!",
     "Die Datei qir.dat ist segmentiert und konnte nicht gelöscht werden !",
     "Le fichier qir.dat est fragmenté et n’a pas pu être effacé !"},
    {&rsQirCfgWrong, "The file qir.cfg contains wrong data!", "Die Datei qir.cfg enthält fehlerhafte Angaben !",
     "Le fichier qir.cfg contient des données erronées !"},
    {&rsQirCfgNotDeleted, "The file qir.cfg could not be deleted!", "Die Datei qir.cfg konnte nicht gelöscht werden !",
     "Le fichier qir.cfg n’a pas pu être effacé !"},
    {&rsQirCfgVersion, "The version of the file qir.cfg is not supported!",
     "Die Version der Datei qir.cfg wird nicht unterstützt !", "La version du fichier qir.cfg n’est pas prise en charge !"},
    {&rsQirCfgNotCreated, "The file qir.cfg could not be created!", "Die Datei qir.cfg konnte nicht erstellt werden !",
     "Le fichier qir.cfg n’a pas pu être créé !"},
    {&rsQirDatNotCreated, "The file qir.dat could not be created!", "Die Datei qir.dat konnte nicht erstellt werden !",
     "Le fichier qir.dat n’a pas pu être créé !"},
    {&rsQirDatNotCleared, "The content of the file qir.dat could not be deleted!",
     "Der Inhalt der Datei qir.dat konnte nicht gelöscht werden !",
     "Le contenu du fichier qir.dat n’a pas pu être effacé !"},
    {&rsNoSpace, "Available memory capacity on the drive is not enough!",
     "Der verfügbare Speicherplatz auf dem Laufwerk ist nicht ausreichend !",
     "L’espace disponible sur le lecteur est insuffisant !"},
    {&rsSelectDrive, "Select drive", "Laufwerk auswählen", "Choisir le lecteur"},
    {&rsBtnCheck, "Check", "Prüfen", "Vérifier"},
    {&rsStatusCaption, "Status", "Status", "État"},
    {&rsSearchDevices, "Searching devices..", "Durchsuche Geräte..", "Recherche des périphériques.."},
    {&rsSearchDrives, "Searching drives..", "Durchsuche Laufwerke..", "Recherche des lecteurs.."},
    {&rsCheckFATDrive, "Checking FAT drive..", "Prüfe FAT-Laufwerk..", "Vérification du lecteur FAT.."},
    {&rsSearchQirFiles, "Searching qir.dat and qir.cfg..", "Suche qir.dat und qir.cfg..",
     "Recherche de qir.dat et qir.cfg.."},
    {&rsCheckQirDat, "Checking qir.dat ..", "Prüfe qir.dat ..", "Vérification de qir.dat .."},
    {&rsCheckQirCfg, "Checking qir.cfg ..", "Prüfe qir.cfg ..", "Vérification de qir.cfg .."},
    {&rsClearQirDat, "Deleting the content of qir.dat ..", "Lösche Inhalt von qir.dat ..",
     "Effacement du contenu de qir.dat .."},
    {&rsCreateQirDat, "Creating qir.dat (please wait!) ..", "Erzeuge qir.dat (Bitte warten !) ..",
     "Création de qir.dat (veuillez patienter !) .."},
    {&rsCreateQirCfg, "Creating qir.cfg..", "Erzeuge qir.cfg..", "Création de qir.cfg.."},
    {&rsDirEntryCreated, "Directory entry created", "Verzeichniseintrag erstellt", "Entrée de répertoire créée"},
    {&rsFileCreated, "File created", "Datei erstellt", "Fichier créé"},
    {&rsGeneralError, "A general error has occurred!", "Es ist ein allgemeiner Fehler aufgetreten !",
     "Une erreur générale s’est produite !"},
    {&rsUnknownCommand, "The command is unknown!", "Das Kommando ist nicht bekannt !", "La commande est inconnue !"},
    // message boxes
    {&rsMsgDlgYesToAll, "Yes to &All", "A&lle Ja", "Oui pour &tous"},
    {&rsMsgDlgWarning, "Warning", "Warnung", "Avertissement"},
    {&rsMsgDlgError, "Error", "Fehler", "Erreur"},
    {&rsMsgDlgInformation, "Information", "Informationen", "Information"},
    {&rsMsgDlgConfirm, "Confirm", "Bestätigung", "Confirmation"},
    {&rsMsgDlgYes, "&Yes", "&Ja", "&Oui"},
    {&rsMsgDlgNo, "&No", "&Nein", "&Non"},
    {&rsMsgDlgOK, "OK", "OK", "OK"},
    {&rsMsgDlgCancel, "Cancel", "Abbrechen", "Annuler"},
    {&rsMsgDlgHelp, "&Help", "&Hilfe", "&Aide"},
    {&rsMsgDlgAbort, "&Abort", "&Abbrechen", "&Abandonner"},
    {&rsMsgDlgRetry, "&Retry", "&Retry", "&Réessayer"},
    {&rsMsgDlgIgnore, "&Ignore", "&Ignorieren", "&Ignorer"},
    {&rsMsgDlgAll, "&All", "&Alle", "&Tous"},
    {&rsMsgDlgNoToAll, "N&o to All", "&Alle Nein", "N&on pour tous"},
    // button captions of the platform
    {nullptr, "OK", "OK", "OK"},
    {nullptr, "Cancel", "Abbrechen", "Annuler"},
    {nullptr, "&Yes", "&Ja", "&Oui"},
    {nullptr, "&No", "&Nein", "&Non"},
    {nullptr, "&Help", "&Hilfe", "&Aide"},
    {&rsBtnClose, "&Close", "&Schließen", "&Fermer"},
    {nullptr, "&Ignore", "&Ignorieren", "&Ignorer"},
    {nullptr, "&Retry", "&Wiederholen", "&Réessayer"},
    {nullptr, "&Abort", "&Abbrechen", "&Abandonner"},
    {nullptr, "&All", "&Alle", "&Tous"},
};
// Stops the build when a row is added or lost without this number being changed too. The 66 rows
// are 41 texts of the tool, 15 message box texts and 10 platform captions. Only the count is
// checked: a wrong pointer, a swapped column or a row listed twice in place of another still
// compiles.
static_assert(std::size(cTable) == 66);
} // namespace

// The span copies nothing. It views an array with static storage, so it stays valid until the
// program ends, and its rows cannot be changed through it. A caller that follows the first member
// of a row must test it for null, since nine of the last ten rows have no text object. The row of
// rsBtnCheck, for instance, leads to that object and offers "Check", "Prüfen" and "Vérifier" for
// it.
std::span<const TLanguageRes> CardToolLanguageTable() { return cTable; }

} // namespace cardtool
