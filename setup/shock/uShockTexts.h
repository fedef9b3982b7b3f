/*
 * Keeps the wordings of the program in one macro list, so that a handle and its three texts are
 * written once and expanded wherever they are needed. The header expands the list into
 * declarations, and the source file expands it again into definitions and into table rows. A new
 * text therefore takes one X entry, and a removed one disappears from all three places together.
 * Each line of the list but the last must end in a backslash, and notes inside it must be block
 * comments, because a line comment would swallow the entries joined on behind it.
 */
#pragma once
// The texts of the shock program: every caption, list entry and message of the
// wizard, the window and the configuration tree is one handle here. German is
// the built-in text; the program's table gives English and French. Items that
// read the same in every language (the thresholds in g, the rates in Hz, the
// "hh:mm" rate items, "<", ">", "OK") and the logger's own channel names stay
// literals where they are used.
#include <span>

#include "foundation/uLanguage1V2.h"
#include "foundation/uResString.h"

// X(handle, German, English, French)
#define SHOCK_TEXTS(X)                                                                                              \
    /* wizard */                                                                                                    \
    X(rsWizCaption, "Assistent für die Schockmessung", "Shock measurement wizard",                                  \
      "Assistant pour la mesure de chocs")                                                                          \
    X(rsWizStep, "Schritt", "Step", "Étape")                                                                        \
    X(rsWizIntro1,                                                                                                  \
      "Mit der gewählten Messrate werden alle 3 Achsen (X-, Y-, Z- Achse) abgetastet. Bei Überschreitung des "      \
      "folgenden Schwellwertes wird ein Schock-Ereignis gespeichert.",                                              \
      "All 3 axes (X, Y and Z axis) are sampled at the chosen measuring rate. A shock event is stored when the "    \
      "following threshold is exceeded.",                                                                           \
      "Les 3 axes (axe X, Y et Z) sont échantillonnés à la cadence de mesure choisie. Un événement de choc est "    \
      "enregistré lorsque le seuil suivant est dépassé.")                                                           \
    X(rsWizLevel, "Schwellwert :", "Threshold :", "Seuil :")                                                        \
    X(rsWizRate, "Messrate :", "Measuring rate :", "Cadence de mesure :")                                           \
    X(rsWizIntro2,                                                                                                  \
      "Zusätzlich können Sie noch andere Messgrössen aufzeichnen lassen. Beachten Sie dabei, dass der dafür "       \
      "benötigte Speicherplatz nicht mehr für die Schock-Ereignisse zur Verfügung steht.",                          \
      "You can record other measured quantities as well. Note that the memory they need is then no longer "         \
      "available for the shock events.",                                                                            \
      "Vous pouvez aussi enregistrer d’autres grandeurs mesurées. Notez que la mémoire qu’elles occupent n’est "    \
      "alors plus disponible pour les événements de choc.")                                                         \
    X(rsWizChannels, "Messgrössen :", "Measured quantities :", "Grandeurs mesurées :")                              \
    X(rsWizIntro3, "Hier können Sie festlegen, wie die Messung gestartet wird.",                                    \
      "Here you can set how the measurement is started.", "Vous pouvez définir ici comment la mesure démarre.")     \
    X(rsWizStartNow, "sofortiger Start", "immediate start", "démarrage immédiat")                                   \
    X(rsWizStartAt, "Start am", "Start on", "Démarrage le")                                                         \
    X(rsWizStopAt, "Stopp am", "Stop on", "Arrêt le")                                                               \
    X(rsWizStartButton, "Start und Stopp mittels Taster", "Start and stop by push-button",                          \
      "Démarrage et arrêt par bouton-poussoir")                                                                     \
    X(rsWizOnlyStart, "nur Start", "start only", "démarrage seul")                                                  \
    X(rsWizSpanNote, "Hinweis: Die gewählte Zeitspanne muss kleiner als 28 Tage sein.",                             \
      "Note: The chosen span of time must be less than 28 days.",                                                   \
      "Remarque : la durée choisie doit être inférieure à 28 jours.")                                               \
    X(rsWizIntro4, "Hier können Sie zusätzliche Optionen wählen.", "Here you can choose further options.",          \
      "Vous pouvez choisir ici d’autres options.")                                                                  \
    X(rsWizMarker, "Markerfunktion :\nEin Tastendruck wird mit Zeitangabe gespeichert.",                            \
      "Marker function :\nA key press is stored with its time.",                                                    \
      "Fonction marqueur :\nUne pression sur la touche est enregistrée avec l’heure.")                              \
    X(rsWizAlarm, "Quittierungsfunktion:\nDer Alarm wird durch einen Tastendruck quittiert.",                       \
      "Acknowledge function:\nThe alarm is acknowledged by a key press.",                                           \
      "Fonction d’acquittement :\nL’alarme est acquittée par une pression sur la touche.")                          \
    X(rsWizLed, "Statusanzeige : \nAlle 5 Sekunden zeigen die LEDs den Gerätezustand an.",                          \
      "Status display : \nEvery 5 seconds the LEDs show the state of the device.",                                  \
      "Affichage d’état : \nToutes les 5 secondes, les LED indiquent l’état de l’appareil.")                        \
    X(rsWizMemory, "Ringspeichermodus :\nWenn der Speicher voll ist, werden die ältesten Messdaten überschrieben.", \
      "Ring buffer mode :\nWhen the memory is full, the oldest data are overwritten.",                              \
      "Mode mémoire circulaire :\nLorsque la mémoire est pleine, les données les plus anciennes sont écrasées.")    \
    X(rsWizIntro5, "Sie haben nun die Konfiguration für den QirTa festgelegt.",                                     \
      "You have now set the configuration of the QirTa.", "Vous avez maintenant défini la configuration du QirTa.") \
    X(rsWizFinishWrite, "Die Konfiguration jetzt in den QirTa schreiben und diesen aktivieren.",                    \
      "Write the configuration into the QirTa now and activate it.",                                                \
      "Écrire maintenant la configuration dans le QirTa et l’activer.")                                             \
    /* window */                                                                                                    \
    X(rsPort, "Port", "Port", "Port")                                                                               \
    X(rsCancel, "Abbrechen", "Cancel", "Annuler")                                                                   \
    X(rsExit, "Be&enden", "E&xit", "&Quitter")                                                                      \
    X(rsRead, "Lesen", "Read", "Lire")                                                                              \
    X(rsCallWizard, "Assistenten aufrufen", "Start wizard", "Lancer l’assistant")                                   \
    X(rsWriteBasic, "Basis-Einstellungen schreiben", "Write basic settings", "Écrire les réglages de base")         \
    X(rsStopRecording, "Daten-Aufzeichnung stoppen", "Stop data recording", "Arrêter l’enregistrement")             \
    X(rsDemoMode, "Demo-Modus", "Demo mode", "Mode démo")                                                           \
    X(rsDemoRefused, "Abbruch, da Demo-Modus !", "Aborted, demo mode!", "Interruption, mode démo !")                \
    X(rsReading, "QIR wird gelesen..", "Reading QIR..", "Lecture du QIR..")                                         \
    X(rsStarting, "Daten-Aufzeichnung wird gestartet..", "Starting data recording..",                               \
      "Démarrage de l’enregistrement..")                                                                            \
    X(rsStopping, "Daten-Aufzeichnung wird gestoppt..", "Stopping data recording..",                                \
      "Arrêt de l’enregistrement..")                                                                                \
    X(rsDoneRead, "QIR erfolgreich gelesen..", "Reading successfully completed.",                                   \
      "Lecture du QIR achevée avec succès.")                                                                        \
    X(rsDoneWrite, "QIR erfolgreich beschrieben..", "Writing successfully completed.",                              \
      "Écriture du QIR achevée avec succès.")                                                                       \
    X(rsDoneStop, "QIR erfolgreich gestoppt..", "QIR successfully stopped.", "QIR arrêté avec succès.")             \
    X(rsDoneConfig, "QIR-Einstellungen erfolgreich geschrieben..", "QIR settings successfully written.",            \
      "Réglages du QIR écrits avec succès.")                                                                        \
    X(rsNotShockMode, "Der QIR befindet sich nicht im Schock-Modus ! Bitte benutzen Sie das Programm Setup !",      \
      "The QIR is not in shock mode! Please use the program Setup!",                                                \
      "Le QIR n’est pas en mode choc ! Veuillez utiliser le programme Setup !")                                     \
    X(rsNoAccSensor,                                                                                                \
      "Der QIR hat keinen Beschleunigungssensor ! Eine Schockmessung ist mit diesem QIR nicht möglich.",            \
      "The QIR has no acceleration sensor! A shock measurement is not possible with this QIR.",                     \
      "Le QIR n’a pas de capteur d’accélération ! Une mesure de chocs n’est pas possible avec ce QIR.")             \
    X(rsCancelled, "Aktion abgebrochen !", "Process cancelled!", "Procédure annulée !")                             \
    X(rsInvalidAnswer, "fehlerhafte Antwort !", "Invalid answer!", "Réponse erronée !")                             \
    X(rsStartInvalid,                                                                                               \
      "Abbruch, da die Startzeit ungültig ist!\n(Die Startzeit ist kleiner als die aktuelle Zeit oder die "         \
      "Zeitspanne ist grösser als 28 Tage.)",                                                                       \
      "Aborted because invalid start time!\n(The start time is smaller than the actual time or the span of time "   \
      "is bigger than 28 days.)",                                                                                   \
      "Interruption, l’heure de démarrage n’est pas valable !\n(L’heure de démarrage est antérieure à l’heure "     \
      "actuelle ou la durée dépasse 28 jours.)")                                                                    \
    X(rsStopInvalid,                                                                                                \
      "Abbruch, da die Stoppzeit ungültig ist!\n(Die Stoppzeit ist kleiner als die Startzeit oder die Zeitspanne "  \
      "ist grösser als 28 Tage.)",                                                                                  \
      "Aborted because invalid stop time!\n(The stop time is smaller than the start time or the span of time is "   \
      "bigger than 28 days.)",                                                                                      \
      "Interruption, l’heure d’arrêt n’est pas valable !\n(L’heure d’arrêt est antérieure à l’heure de démarrage "  \
      "ou la durée dépasse 28 jours.)")                                                                             \
    /* configuration tree */                                                                                        \
    X(rsTreeDevice, "Geräteinformationen", "Device information", "Informations sur l’appareil")                     \
    X(rsTreeType, "Typ", "Type", "Type")                                                                            \
    X(rsTreeIdent, "Kennung", "Identification", "Identification")                                                   \
    X(rsTreeSN, "Seriennummer", "Serial number", "Numéro de série")                                                 \
    X(rsTreeName, "Name", "Name", "Nom")                                                                            \
    X(rsTreeRecState, "Recordstatus", "State of record", "État de l’enregistrement")                                \
    X(rsTreeInactive, "inaktiv", "inactive", "inactif")                                                             \
    X(rsTreeRecActive, "Aufzeichnung aktiv", "Recording active", "Enregistrement actif")                            \
    X(rsTreeRecStarts, "Aufzeichnung startet", "Recording starts", "L’enregistrement démarre")                      \
    X(rsTreeOnDate, "am", "on", "le")                                                                               \
    X(rsTreeByButton, "durch Taster", "by push-button", "par bouton-poussoir")                                      \
    X(rsTreeByInput, "durch Steuereingang", "by control input", "par entrée de commande")                           \
    X(rsTreeValues, "Aktuelle Messwerte", "Current measured values", "Valeurs mesurées actuelles")                  \
    X(rsTreeShock, "Schockmessung", "Shock measurement", "Mesure de chocs")                                         \
    X(rsTreeLevel, "Schwellwert", "Threshold", "Seuil")                                                             \
    X(rsTreeRate, "Messrate", "Measuring rate", "Cadence de mesure")                                                \
    X(rsTreeControl, "Steuerung", "Control", "Commande")                                                            \
    X(rsTreeExtSwitch, "durch externen Schalter", "by external switch", "par interrupteur externe")                 \
    X(rsTreeExtra, "Zusätzlich zu messende Messgrössen", "Further quantities to measure",                           \
      "Autres grandeurs à mesurer")                                                                                 \
    X(rsTreeNone, "keine", "none", "aucune")                                                                        \
    X(rsTreePressure, "absoluter Druck", "absolute pressure", "pression absolue")                                   \
    X(rsTreeHumidity, "relative Feuchte", "relative humidity", "humidité relative")                                 \
    X(rsTreeTemperature, "Temperatur", "Temperature", "Température")                                                \
    X(rsTreeAnalog, "Analoge Eingänge", "Analog inputs", "Entrées analogiques")                                     \
    X(rsTreeRecControl, "Recordsteuerung", "Record control", "Commande de l’enregistrement")                        \
    X(rsTreeStartNow, "sofortiger Start", "immediate start", "démarrage immédiat")                                  \
    X(rsTreeStartAt, "Start am", "Start on", "Démarrage le")                                                        \
    X(rsTreeStopAt, "Stopp am", "Stop on", "Arrêt le")                                                              \
    X(rsTreeStartButton, "Start durch Taster", "Start by push-button", "Démarrage par bouton-poussoir")             \
    X(rsTreeStopButton, "Stopp durch Taster", "Stop by push-button", "Arrêt par bouton-poussoir")                   \
    X(rsTreeOptions, "Optionen während des Records", "Options during the record",                                   \
      "Options pendant l’enregistrement")                                                                           \
    X(rsTreeMarker, "Markerfunktion", "Marker function", "Fonction marqueur")                                       \
    X(rsTreeAckAlarm, "Quittierungsfunktion", "Acknowledge function", "Fonction d’acquittement")                    \
    X(rsTreeLed, "Zustandsanzeige", "State display", "Affichage d’état")                                            \
    X(rsTreeRing, "Ringspeichermodus", "Ring buffer mode", "Mode mémoire circulaire")                               \
    X(rsTreeYes, "ja", "yes", "oui")                                                                                \
    X(rsTreeNo, "nein", "no", "non")

namespace shock {

// The list hands four arguments to whatever macro it is given, so all four parameters must be
// named here although the declaration uses just the handle. The word extern keeps this a
// declaration: without it every source file that includes the header would define its own set of
// objects and the link would fail on duplicates. The semicolon belongs to the macro because the
// list puts nothing between its entries.
#define SHOCK_TEXTS_DECLARE(Name, DEU, ENG, FRA) extern TResString Name;
// An entry such as X(rsPort, "Port", "Port", "Port") becomes "extern TResString rsPort;" here. The
// expansion stands inside the namespace, so the full name is shock::rsPort, and the definitions
// must be expanded in the same namespace to match. The helper macro is dropped right after use,
// while the list itself stays defined for the source file. Entries with equal wording, such as
// rsWizStartAt and rsTreeStartAt, are still separate handles, so a changed wording has to be made
// in both. Long texts are split into adjacent literals, which the compiler joins into a single
// argument.
SHOCK_TEXTS(SHOCK_TEXTS_DECLARE)
#undef SHOCK_TEXTS_DECLARE

// The program's table: its own rows and the error texts of the device jobs.
std::span<const TLanguageRes> ShockLanguageTable();

} // namespace shock
