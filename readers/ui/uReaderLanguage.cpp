/*
 * Builds the text tables that give the reader windows their English, German and French wording. A
 * row ties the address of a text handle to its three strings, in that order. MakeTable joins the
 * shared rows with the foundation's exception rows and, on request, the note on the acceleration
 * sensor; the QirWe table then gets three more rows of its own. Each public function builds its
 * table on the first call, keeps it in a static vector and hands out a view of it, so callers own
 * nothing and later calls cost no copying.
 */
#include "readers/ui/uReaderLanguage.h"

#include <vector>

#include "foundation/uExceptionTexts.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "readers/ui/uMain.h"
#include "readers/ui/uMainQirWe.h"
#include "readers/uReaderCommThread.h"

namespace {

// Rows every reader of the small loggers has: dialogs, error texts, the
// window. The message-box captions and buttons come with the foundation's own
// table, which the start routine applies first.
const TLanguageRes cCommonRows[] = {
    // file dialogs
    {&rsQirFile, "QIR file", "QIR Datei", "Fichier QIR"},
    {&rsQirTemplate, "QIR template", "QIR Vorlage", "Modèle QIR"},
    {&rsCannotOpenFile, "Cannot open file [%s] !", "Kann Datei [%s] nicht öffnen !",
     "Impossible d’ouvrir le fichier [%s] !"},
    // the reader thread's question
    {&rsRecordActive, "Record is active!\r\nTerminate record?",
     "Die Datenaufzeichnung ist aktiv !\r\nSoll sie jetzt beendet werden ?",
     "L’enregistrement est actif !\r\nFaut-il le terminer maintenant ?"},
    // the window
    {&rsLabel5, "Serial port", "Serieller Port", "Port série"},
    {&rsNoPortFound,
     "No serial port found: please connect the data logger and press ↻, or name its port in QIR_EXTRA_PORTS (README).",
     "Kein serieller Port gefunden: bitte den Datenlogger anschließen und ↻ drücken, oder seinen Port in "
     "QIR_EXTRA_PORTS nennen (README).",
     "Aucun port série trouvé : connectez l’enregistreur et appuyez sur ↻, ou nommez son port dans QIR_EXTRA_PORTS "
     "(README)."},
    {&rsBtnStart, "&Start", "&Start", "&Démarrage"},
    {&rsBtnExit, "E&xit", "Be&enden", "&Quitter"},
    {&rsBtnStartReport, "&Report", "&Report", "&Rapport imprimé"},
    {&rsLabel7, "Report :", "Report :", "Rapport imprimé :"},
    {&rsReadInfo, "Retrieving header information ..", "Kopfinformationen werden eingelesen ..",
     "Lecture des informations d’en-tête .."},
    {&rsReadData, "Retrieving data ..", "Daten werden eingelesen ..", "Lecture des données .."},
    {&rsLabel8, "Creating file(s)..", "Erstelle Datei(en)..", "Création de fichier(s).."},
    {&rsRecordListError, "Cannot create record list!", "Kann Record-Liste nicht erstellen !",
     "Impossible de créer la liste d’enregistrement de données !"},
    {&rsRecordingHasNoData,
     "The running recording has not stored any data yet, and the memory holds no earlier records. Read again later, "
     "or stop the recording by answering Yes to the question when reading.",
     "Die laufende Datenaufzeichnung hat noch keine Daten gespeichert, und der Speicher enthält keine früheren Records. "
     "Lesen Sie später noch einmal, oder beenden Sie die Aufzeichnung mit Ja auf die Frage beim Lesen.",
     "L’enregistrement en cours n’a encore stocké aucune donnée, et la mémoire ne contient aucun enregistrement "
     "antérieur. Relisez plus tard, ou arrêtez l’enregistrement en répondant Oui à la question lors de la lecture."},
    {&rsLabel6, "Select required records :", "Gewünschte Records auswählen :",
     "Sélectionner les enregistrements de données requis :"},
    {&rsBtnInfoSelect, "Select &all", "&Alle auswählen", "Sélectionner &tout"},
    {&rsBtnInfoDeselect, "Select &none", "&Keinen auswählen", "&Ne rien sélectionner"},
    {&rsColRecord, "Record", "Record", "Enregistrement de données"},
    {&rsColStartTime, "Start time", "Startzeit", "Temps de démarrage"},
    {&rsColPages, "Pages", "Seiten", "Pages"},
    {&rsColStatus, "Status", "Status", "État"},
    {&rsOK, "OK", "OK", "OK"},
    {&rsCbxMultipleQir, "Readout from several QIR with equal start time", "mehrere QIR mit gleicher Startzeit auslesen",
     "Lecture de plusieurs QIR présentant des temps de démarrage similaires"},
    {&rsOnlyOneRecord, "Only one record can be selected when reading several QIR!",
     "Beim Lesen mehrerer QIR kann nur ein Record gewählt werden !",
     "En cas de lecture simultanée de plusieurs QIR, on ne peut sélectionner qu’un seul enregistrement!"},
    {&rsCbxInfoDetails, "Show record details", "Record-Details anzeigen",
     "Afficher le détail de l’enregistrement de données"},
    {&rsLblNextTitle, "QIRs read so far", "Bisher gelesene QIR", "Lecture actuelle des QIRs"},
    {&rsBtnNextContinue, "Continue", "Weiter lesen", "Continuer la lecture"},
    {&rsBtnNextSave, "Save", "Speichern", "Enregistrer"},
    {&rsCancel, "Cancel", "Abbrechen", "Annuler"},
    {&rsNoMatchingRecord, "This QIR contains no record with the requested start time!",
     "Dieser QIR enthält keinen Record mit der gewünschten Startzeit !",
     "Ce QIR ne comporte aucun enregistrement présentant les temps de démarrage requis !"},
    {&rsAlreadyRead, "This QIR has already been read!", "Dieser QIR wurde schon gelesen !",
     "La lecture de ce QIR a déjà été effectuée !"},
    {&rsLabel2, "Files generated :", "Erzeugte Dateien :", "Fichiers générés :"},
    {&rsNoRecordChecked, "Please select at least one record!", "Bitte wählen Sie mindestens einen Record aus !",
     "Veuillez sélectionner au moins un enregistrement !"},
    {&rsNoFreeFileName, "There is no free file name left for \"%s\"!",
     "Es ist kein freier Dateiname für \"%s\" mehr vorhanden !",
     "Il n’y a plus de nom de fichier libre pour « %s » !"},
    {&rsCannotCreateFile, "File [%s] cannot be created !", "Datei [%s] kann nicht erstellt werden !",
     "Impossible de créer le fichier [%s] !"},
    {&rsNoAnswer, "The logger does not answer !", "Der Logger antwortet nicht !", "L’enregistreur ne répond pas !"},
};

// Kept apart from the common rows because MakeTable appends it only on request. The program
// descriptions of QirTa and QirSu set a flag of the same name to true and that of QirPeB sets it
// to false, so a change here has to keep table and program in step.
const TLanguageRes cAccelerationNoteRow = {
    &rsAccelerationNote,
    "Please note that the measurement rate of the acceleration sensor can vary about ±5%. This has particularly an "
    "effect during vibration measurements on the displayed measurement period.",
    "Bitte beachten Sie, dass die Messrate des Beschleunigungssensors um ±5% variieren kann. Dies wirkt sich "
    "insbesondere bei Vibrationsmessungen auf die angezeigte Messdauer aus.",
    "Veuillez prendre note que le taux de mesurage du capteur accélération peut varier de ±5%. Ceci influe en "
    "particulier sur les mesurages de vibrations sur la durée affichée."};

// Returns a fresh vector on every call, so a caller may append rows without touching another
// reader's table. The resulting order is three file dialog rows, the exception rows, the remaining
// common rows and, if asked for, the note.
std::vector<TLanguageRes> MakeTable(bool bAccelerationNote)
{
    // A copy is needed because the common rows are a constant array of fixed size, while the table
    // still has to grow.
    std::vector<TLanguageRes> rows(std::begin(cCommonRows), std::end(cCommonRows));
    // Held in one variable so that the begin and end passed to insert belong to the same range;
    // two separate calls would not guarantee that.
    const auto errors = ExceptionLanguageTable();
    // The 3 counts the file dialog rows at the head of cCommonRows, so the exception rows land
    // between rsCannotOpenFile and rsRecordActive. A row added to or taken from that first group
    // shifts the place unless the number follows, and with fewer than three common rows the
    // position would lie outside the vector.
    rows.insert(rows.begin() + 3, errors.begin(), errors.end());
    if (bAccelerationNote) rows.push_back(cAccelerationNoteRow);
    return rows;
}

} // namespace

// Serves two readers, QirTa and QirSu, so a row added for one of them also reaches the other.
std::span<const TLanguageRes> QirTaReaderLanguageTable()
{
    // The returned span only points into this vector, hence static: a local one would be gone on
    // return. Being const, it can't grow later and leave earlier spans dangling.
    static const std::vector<TLanguageRes> rows = MakeTable(true);
    return rows;
}

// Has the shared rows without the acceleration note, followed by three rows that the other two
// tables lack.
std::span<const TLanguageRes> QirWeReaderLanguageTable()
{
    // The lambda allows the extra rows to be added while the finished vector stays const. It runs
    // once, on the first call; should several threads arrive together, the language makes the
    // others wait for the result.
    static const std::vector<TLanguageRes> rows = [] {
        std::vector<TLanguageRes> r = MakeTable(false);
        // The German plural "Module" is spelled like the English singular, so this row and the
        // next look swapped but are not: rsColModules holds the plurals, rsColModul the singulars.
        r.push_back({&rsColModules, "Modules", "Module", "Modules"});
        r.push_back({&rsColModul, "Module", "Modul", "Module"});
        r.push_back({&rsSaveNamedFiles, "Do you want to save files already named?",
                     "Sollen bereits benannte Dateien gespeichert werden ?",
                     "Voulez-vous enregistrer les fichiers déjà labélisés ?"});
        return r;
    }();
    return rows;
}

// Here MakeTable's result is used as it comes, with neither the note nor extra rows.
std::span<const TLanguageRes> QirPeReaderLanguageTable()
{
    static const std::vector<TLanguageRes> rows = MakeTable(false);
    return rows;
}
