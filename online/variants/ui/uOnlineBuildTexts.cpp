/*
 * Builds the language tables of the online programs, one for QirXa and one shared by the other
 * builds. Both start from the rows of the online window and add the file names and device errors;
 * QirXa takes a selection of the errors and appends its own texts. A row ties a string object, by
 * its address, to its English, German and French wording, so rows are found and replaced by
 * pointer and not by text. OnlineLanguageTable builds both tables at its first call and hands out
 * views of them.
 */
#include "online/variants/ui/uOnlineBuildTexts.h"

#include <algorithm>
#include <vector>

#include "foundation/uExceptionTexts.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "online/uOnlineTexts.h"

// The built-in wording is German. The rows in cQirXaRows refer to these objects by address, so
// they have to live as long as the tables do.
TResString rsXaQuit("Möchten Sie wirklich das Programm beenden ?");
TResString rsXaSaveConv("Speichern und CSV-Datei erstellen..");
TResString rsXaBackupFailed("Datei [%s] kann nicht geschrieben werden !");

namespace {

// The device errors as the online programs word them (English, German, French).
const TLanguageRes cErrorRows[] = {
    {&rsExc2, "Cannot open serial port !", "Kann seriellen Port nicht öffnen !", "Impossible d’ouvrir le port série !"},
    {&rsExc3, "Abort by user", "Abbruch durch Anwender", "Annulation par utilisateur"},
    {&rsExc4, "Unknown command", "Unbekannter Befehl", "Commande inconnue"},
    {&rsExc5, "Error when reading/writing to serial port!", "Fehler beim Lesen/Schreiben des seriellen Ports !",
     "Erreur à la lecture/enregistrement du port série !"},
    {&rsExc6, "No modules available !", "Keine Module vorhanden !", "Aucun modules disponibles !"},
    {&rsExc7, "Record is active!\r\nPlease close record first.",
     "Die Datenaufzeichnung ist aktiv !\r\nBitte stoppen Sie zuerst die Datenaufzeichnung !",
     "L’enregistrement des données est actif !\r\nFermez d’abord l’enregistrement des données, SVP!"},
    {&rsExc8, "During readout a record has been started.\r\nThe read data is possibly not valid !",
     "Während des Auslesens wurde ein Record gestartet.\r\nDie gelesenen Daten sind u.U. nicht gültig !",
     "Pendant la lecture un enregistrement à été démarré.\r\n Eventuellement les données enregistrées ne sont pas "
     "valides!"},
    {&rsExc9, "The QIR is not initialised !", "Der QIR ist nicht initialisiert !", "Le QIR n'est pas initialisé !"},
    {&rsExc10, "The QIR doesn't know the requested function !", "Der QIR kennt die angeforderte Funktion nicht !",
     "Le QIR ne connaît pas la fonction demandée !"},
    {&rsExc11, "The base module of the QIR is not available !", "Das Basismodul des QIRs ist nicht verfügbar !",
     "Le module de base n'est past disponible !"},
    {&rsExc12, "The QIR could not answer yet !", "Der QIR konnte noch nicht antworten !",
     "Le QIR n'a pas encore pu répondre !"},
    {&rsExc13, "The QIR received wrong parameters !", "Der QIR erhielt falsche Parameter !",
     "Le QIR a reçu des paramètres erronés !"},
    {&rsExc14, "The QIR is reporting an unknown exception !", "Der QIR meldet eine unbekannte Exception !",
     "Le QIR signale une exception inconnue !"},
    {&rsExc15, "The QIR is reporting an exception!", "Der QIR meldet eine Exception !",
     "Le QIR signale une exception !"},
    {&rsExc20, "No records available!", "Keine Records vorhanden !",
     "Aucun enregistrement de données n’est disponible !"},
    {&rsExc22, "The QIR is in configuration mode.\r\nPlease turn off the QIR and turn it on again.",
     "Der QIR befindet sich im Konfigurations-Modus.\r\nBitte schalten Sie den QIR aus und wieder ein.",
     "Le QIR est dans le mode configuration.\r\nEteignez le QIR et allumez-le de nouveau SVP."},
    {&rsExc30, "Unknown module version!\r\nPlease install updated QIR software.",
     "Unbekannte Modulversion !\r\nBitte installieren Sie die aktuelle QIR-Software.",
     "Version de module inconnue !\r\nInstallez la nouvelle version du logiciel QIR, SVP !"},
    {&rsExc31, "Wrong password !\r\nPlease try it again.", "Falsches Password !\r\nBitte versuchen Sie es erneut.",
     "Mot de passe erroné !\r\nEssayez de nouveau SVP."},
    {&rsExc32, "No valve tester can be detected !", "Es kann kein QIR Ventiltester detektiert werden !",
     "Aucun testeur de valve a été détecté !"},
    {&rsExc41, "Error during formatting !", "Fehler beim Formatieren !", "Erreur pendant le formatage !"},
    {&rsExc42, "QIR has other serial number !\r\nPlease read QIR first !",
     "Der angeschlossene QIR besitzt eine andere Seriennummer !\r\nBitte lesen Sie den QIR neu ein !",
     "QIR porte  un numéro de série différent !\r\nRenouvelez la lecture du QIR, SVP !"},
    {&rsExc43, "QIR has an other structure !\r\nPlease read QIR first !",
     "Der angeschlossene QIR besitzt eine andere Struktur !\r\nBitte lesen Sie den QIR neu ein !",
     "QIR a une structure différente !\r\nRenouvelez la lecture du QIR, SVP !"},
    {&rsExcOther, "Fatal Exception %d has occurred!", "Es ist die Exception %d aufgetreten !",
     "L’exception fatale %d s’est produite !"},
};

// Both tables take these rows.
const TLanguageRes cFileRows[] = {
    {&rsQirFile, "QIR file", "QIR Datei", "Fichier QIR"},
    {&rsQirTemplate, "QIR template", "QIR Vorlage", "Modèle QIR"},
};

// Crc8Table adds this row, QirXaTable does not. It stands apart from cFileRows for that reason: in
// that array it would reach both tables.
const TLanguageRes cCannotOpenRow = {&rsCannotOpenFile, "Cannot open file [%s] !", "Kann Datei [%s] nicht öffnen !",
                                     "Impossible d’ouvrir le fichier [%s] !"};

// Used by QirXaTable alone. The %s of the last row has to stay in each language, because the
// window puts the path of the backup file there.
const TLanguageRes cQirXaRows[] = {
    {&rsXaQuit, "Do you really want to quit the program?", "Möchten Sie wirklich das Programm beenden ?",
     "Do you really want to quit the program?"},
    {&rsXaSaveConv, "Save and create CSV-file..", "Speichern und CSV-Datei erstellen..",
     "Enregistrer et créer fichier CSV.."},
    {&rsXaBackupFailed, "File [%s] cannot be written !", "Datei [%s] kann nicht geschrieben werden !",
     "Impossible d’écrire le fichier [%s] !"},
};

// Joins the rows for every build but QirXa. It works on a copy of the window's rows and takes the
// whole of cErrorRows, so a new error row appears here without further work, while QirXaTable
// needs it named in its list as well.
std::vector<TLanguageRes> Crc8Table()
{
    // The two iterators come from two separate calls, so this relies on OnlineWindowLanguageRows
    // giving the same storage each time; a container returned by value would break it.
    std::vector<TLanguageRes> t(OnlineWindowLanguageRows().begin(), OnlineWindowLanguageRows().end());
    t.insert(t.end(), std::begin(cFileRows), std::end(cFileRows));
    t.push_back(cCannotOpenRow);
    t.insert(t.end(), std::begin(cErrorRows), std::end(cErrorRows));
    return t;
}

// Joins the rows for QirXa. A window row that needs other wording is replaced in place in the
// copy, so the table keeps one row for that string instead of gaining a second one with the same
// pointer.
std::vector<TLanguageRes> QirXaTable()
{
    std::vector<TLanguageRes> t(OnlineWindowLanguageRows().begin(), OnlineWindowLanguageRows().end());
    // This build's foot ends the word with a blank.
    for (TLanguageRes& r : t)
        if (r.PTR == &rsOnlStartTime) r = {&rsOnlStartTime, "Start time: ", "Startzeit: ", "Temps de démarrage : "};
    t.insert(t.end(), std::begin(cFileRows), std::end(cFileRows));
    // Only these device errors; the others keep their built-in German texts.
    const TResString* kept[] = {&rsExc2, &rsExc4, &rsExc5, &rsExc7, &rsExc15, &rsExc20,
                                &rsExc30, &rsExc41, &rsExc42, &rsExc43, &rsExcOther};
    // Goes through cErrorRows and not through the list of kept strings, so the rows keep the order
    // of that table. For example, the row of rsExc2 is taken, that of rsExc3 is skipped and that
    // of rsExc4 is taken again.
    for (const TLanguageRes& r : cErrorRows) {
        if (std::find(std::begin(kept), std::end(kept), r.PTR) == std::end(kept)) continue;
        // The changes below go into a copy: cErrorRows is constant and Crc8Table uses its wording
        // as it stands.
        TLanguageRes x = r;
        // Only the English text differs here, by the blank before the exclamation mark; German and
        // French stay as in the row.
        if (r.PTR == &rsExc2) x.ENG = "Cannot open serial port!";
        if (r.PTR == &rsExc41) x.ENG = "Error during formatting!";
        t.push_back(x);
    }
    t.insert(t.end(), std::begin(cQirXaRows), std::end(cQirXaRows));
    return t;
}

} // namespace

// Gives the table for a build. The span does not own its rows, but they last until the program
// ends, so a caller may keep it.
std::span<const TLanguageRes> OnlineLanguageTable(online::TOnlineBuildId Id)
{
    // Both tables are built at the first call, whichever build is asked for. Building them inside
    // the function also lets the window's rows in the other unit be set up first, as long as
    // nobody calls this during static initialisation.
    static const std::vector<TLanguageRes> crc8 = Crc8Table();
    static const std::vector<TLanguageRes> qirxa = QirXaTable();
    // Every Id other than QirXa gets the shared table. The vectors must not grow after this point,
    // since a reallocation would leave the spans already given out pointing at freed rows.
    return Id == online::TOnlineBuildId::QirXa ? std::span<const TLanguageRes>(qirxa)
                                               : std::span<const TLanguageRes>(crc8);
}
