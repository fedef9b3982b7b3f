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
    // error texts
    {&rsExc2, "Cannot open serial port !", "Kann seriellen Port nicht öffnen !",
     "Impossible d’ouvrir le port série !"},
    {&rsExc3, "Aborted by user", "Abbruch durch Anwender", "Interruption par l’utilisateur"},
    {&rsExc4, "Unknown command", "Unbekannter Befehl", "Commande inconnue"},
    {&rsExc5, "Error reading/writing the serial port !", "Fehler beim Lesen/Schreiben des seriellen Ports !",
     "Erreur de lecture/écriture du port série !"},
    {&rsExc6, "No modules available !", "Keine Module vorhanden !", "Aucun module disponible !"},
    {&rsExc7, "Record is active !\n\rPlease stop the record first.",
     "Record ist aktiv !\n\rBitte zuerst den Record beenden.",
     "L’enregistrement est actif !\n\rVeuillez d’abord terminer l’enregistrement."},
    {&rsExc8, "A record was started while reading.\n\rThe data read may not be valid !",
     "Während des Auslesens wurde ein Record gestartet.\n\rDie gelesenen Daten sind u.U. nicht gültig !",
     "Un enregistrement a été démarré pendant la lecture.\n\rLes données lues ne sont peut-être pas valables !"},
    {&rsExc9, "The QIR is not initialised !", "Der QIR ist nicht initialisiert !", "Le QIR n’est pas initialisé !"},
    {&rsExc10, "The QIR does not know the requested function !", "Der QIR kennt die angeforderte Funktion nicht !",
     "Le QIR ne connaît pas la fonction demandée !"},
    {&rsExc11, "The base module of the QIR is not available !", "Das Basismodul des Qirs ist nicht verfügbar !",
     "Le module de base du QIR n’est pas disponible !"},
    {&rsExc12, "The QIR could not answer yet !", "Der QIR konnte noch nicht antworten !",
     "Le QIR n’a pas encore pu répondre !"},
    {&rsExc13, "The QIR received wrong parameters !", "Der QIR erhielt falsche Parameter !",
     "Le QIR a reçu des paramètres erronés !"},
    {&rsExc14, "The QIR reports an unknown exception !", "Der QIR meldet eine unbekannte Exception !",
     "Le QIR signale une exception inconnue !"},
    {&rsExc15, "The QIR reports an exception !", "Der QIR meldet eine Exception !", "Le QIR signale une exception !"},
    {&rsExc20, "No records available !", "Keine Records vorhanden !", "Aucun enregistrement disponible !"},
    {&rsExc22, "The QIR is in configuration mode.\n\rPlease switch the QIR off and on again.",
     "Der QIR befindet sich im Konfigurations-Modus.\n\rBitte schalten Sie den QIR aus und wieder ein.",
     "Le QIR est en mode configuration.\n\rVeuillez éteindre puis rallumer le QIR."},
    {&rsExc30, "Unknown module version !\n\rPlease install the current QIR software.",
     "Unbekannte Modulversion !\n\rBitte installieren Sie die aktuelle QIR-Software.",
     "Version de module inconnue !\n\rVeuillez installer le logiciel QIR actuel."},
    {&rsExc31, "Wrong password !\n\rPlease try again.", "Falsches Password !\n\rBitte versuchen Sie es erneut.",
     "Mot de passe erroné !\n\rVeuillez réessayer."},
    {&rsExc32, "No QIR valve tester can be detected !", "Es kann kein QIR Ventiltester detektiert werden !",
     "Aucun testeur de vannes QIR n’a pu être détecté !"},
    {&rsExc41, "Error while formatting !", "Fehler beim Formatieren !", "Erreur lors du formatage !"},
    {&rsExc42, "The connected QIR has another serial number !\n\rPlease read the QIR again !",
     "Der angeschlossene QIR besitzt eine andere Serienummer !\n\rBitte lesen Sie den QIR neu ein !",
     "Le QIR connecté a un autre numéro de série !\n\rVeuillez relire le QIR !"},
    {&rsExc43, "The connected QIR has another structure !\n\rPlease read the QIR again !",
     "Der angeschlossene QIR besitzt eine andere Struktur !\n\rBitte lesen Sie den QIR neu ein !",
     "Le QIR connecté a une autre structure !\n\rVeuillez relire le QIR !"},
    {&rsExcOther, "Fatal Exception %d has occurred!", "Es ist die Exception %d aufgetreten !",
     "L’exception fatale %d s’est produite !"},
    // the reader thread's question
    {&rsRecordActive, "Record is active!\r\nTerminate record?",
     "Die Datenaufzeichnung ist aktiv !\r\nSoll sie jetzt beendet werden ?",
     "L’enregistrement est actif !\r\nFaut-il le terminer maintenant ?"},
    // the window
    {&rsLabel5, "Serial port", "Serieller Port", "Port série"},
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
    {&rsNoAnswer, "The logger does not answer !", "Der Logger antwortet nicht !", "L’enregistreur ne répond pas !"},
};

const TLanguageRes cAccelerationNoteRow = {
    &rsAccelerationNote,
    "Please note that the measurement rate of the acceleration sensor can vary about ±5%. This has particularly an "
    "effect during vibration measurements on the displayed measurement period.",
    "Bitte beachten Sie, dass die Messrate des Beschleunigungssensors um ±5% variieren kann. Dies wirkt sich "
    "insbesondere bei Vibrationsmessungen auf die angezeigte Messdauer aus.",
    "Veuillez prendre note que le taux de mesurage du capteur accélération peut varier de ±5%. Ceci influe en "
    "particulier sur les mesurages de vibrations sur la durée affichée."};

std::vector<TLanguageRes> MakeTable(bool bAccelerationNote)
{
    std::vector<TLanguageRes> rows(std::begin(cCommonRows), std::end(cCommonRows));
    if (bAccelerationNote) rows.push_back(cAccelerationNoteRow);
    return rows;
}

} // namespace

std::span<const TLanguageRes> QirTaReaderLanguageTable()
{
    static const std::vector<TLanguageRes> rows = MakeTable(true);
    return rows;
}

std::span<const TLanguageRes> QirWeReaderLanguageTable()
{
    static const std::vector<TLanguageRes> rows = [] {
        std::vector<TLanguageRes> r = MakeTable(false);
        r.push_back({&rsColModules, "Modules", "Module", "Modules"});
        r.push_back({&rsColModul, "Module", "Modul", "Module"});
        r.push_back({&rsSaveNamedFiles, "Do you want to save files already named?",
                     "Sollen bereits benannte Dateien gespeichert werden ?",
                     "Voulez-vous enregistrer les fichiers déjà labélisés ?"});
        r.push_back({&rsCannotCreateFile, "File [%s] cannot be created !", "Datei [%s] kann nicht erstellt werden !",
                     "Impossible de créer le fichier [%s] !"});
        return r;
    }();
    return rows;
}

std::span<const TLanguageRes> QirPeReaderLanguageTable()
{
    static const std::vector<TLanguageRes> rows = MakeTable(false);
    return rows;
}
