#pragma once
// The texts of the QirPe set-up program. Every caption, message and status
// text the window shows in the user's language is one handle here; the German
// wording is the built-in text, the program's table gives English and French.
// The factory page, the rate items with "Hz", the peak messages and the audit
// lines are not translated and stay literals where they are used.
#include <span>

#include "foundation/uLanguage1V2.h"
#include "foundation/uResString.h"

// X(handle, German, English, French)
#define QIRPE_SETUP_TEXTS(X)                                                                                        \
    /* frame */                                                                                                     \
    X(rsSetGeneral, "Allgemeines", "General", "Généralités")                                                        \
    X(rsSetType, "Typ", "Type", "Type")                                                                             \
    X(rsSetName, "Name", "Name", "Nom")                                                                             \
    X(rsSetPort, "Port", "Port", "Port")                                                                            \
    X(rsSetInfo, "Info und Messwerte", "Info and measured values", "Info et valeurs mesurées")                      \
    X(rsSetState, "Status:", "State:", "État :")                                                                    \
    X(rsSetCardSlot, "Kartensteckplatz:", "Card slot:", "Emplacement de carte :")                                   \
    X(rsSetSN, "SN:", "SN:", "N° de série :")                                                                       \
    X(rsSetFreeCapacity, "freie Kapazität:", "free capacity:", "capacité libre :")                                  \
    X(rsSetTimeDiff, "Zeitdiff. (QIR-PC):", "Time diff. (QIR-PC):", "Diff. d’heure (QIR-PC) :")                     \
    X(rsSetExit, "Be&enden", "E&xit", "&Quitter")                                                                   \
    X(rsSetCancel, "Abbrechen", "Cancel", "Annuler")                                                                \
    X(rsSetRead, "Lesen", "Read", "Lire")                                                                           \
    X(rsSetOnline, "Online", "Online", "En ligne")                                                                  \
    X(rsSetFreeze, "Fixieren", "Freeze", "Geler")                                                                   \
    X(rsSetFreezeHint, "Die Basis-Einstellungen und Limite werden fixiert",                                         \
      "The basic settings and limits are frozen", "Les réglages de base et les limites sont gelés")                 \
    X(rsSetPage0, "Basis-Einstellungen", "Basic settings", "Réglages de base")                                      \
    X(rsSetPage1, "Limite", "Limits", "Limites")                                                                    \
    X(rsSetPage2, "Diverses", "Miscellaneous", "Divers")                                                            \
    X(rsSetPage3, "Speicher formatieren", "Format memory", "Formater la mémoire")                                   \
    X(rsSetDemoMode, "Demo-Modus", "Demo mode", "Mode démo")                                                        \
    X(rsSetDemoRefused, "Aktion abgebrochen, da Programm im Demo-Modus !",                                          \
      "Process cancelled, the program is in demo mode!", "Procédure annulée, le programme est en mode démo !")      \
    X(rsSetPresent, "vorhanden", "present", "présent")                                                              \
    X(rsSetNotPresent, "nicht vorhanden", "not present", "absent")                                                  \
    /* jobs */                                                                                                      \
    X(rsSetReading, "QIR wird gelesen..", "Reading QIR..", "Lecture du QIR..")                                      \
    X(rsSetWriting, "QIR wird beschrieben..", "Writing QIR..", "Écriture du QIR..")                                 \
    X(rsSetFormatting, "QIR wird formatiert..", "Formatting QIR..", "Formatage du QIR..")                           \
    X(rsSetStarting, "Daten-Aufzeichnung wird gestartet..", "Starting data recording..",                            \
      "Démarrage de l’enregistrement..")                                                                            \
    X(rsSetStopping, "Daten-Aufzeichnung wird gestoppt..", "Stopping data recording..",                             \
      "Arrêt de l’enregistrement..")                                                                                \
    X(rsSetCancelled, "Aktion abgebrochen !", "Process cancelled!", "Procédure annulée !")                          \
    X(rsSetInvalidAnswer, "fehlerhafte Antwort !", "Invalid answer!", "Réponse erronée !")                          \
    X(rsSetDoneRead, "QIR erfolgreich gelesen..", "Reading successfully completed.",                                \
      "Lecture du QIR achevée avec succès.")                                                                        \
    X(rsSetDoneWrite, "QIR erfolgreich beschrieben..", "Writing successfully completed.",                           \
      "Écriture du QIR achevée avec succès.")                                                                       \
    X(rsSetDoneStop, "QIR erfolgreich gestoppt..", "QIR successfully stopped.", "QIR arrêté avec succès.")          \
    X(rsSetDoneConfig, "QIR-Einstellungen erfolgreich geschrieben..", "QIR settings successfully written.",         \
      "Réglages du QIR écrits avec succès.")                                                                        \
    X(rsSetDoneFormat, "QIR-Speicher erfolgreich formatiert..", "QIR memory successfully formatted.",               \
      "Mémoire du QIR formatée avec succès.")                                                                       \
    X(rsSetDoneInternRead, "Interne QIR-Einstellungen erfolgreich gelesen..",                                       \
      "Internal QIR settings successfully read.", "Réglages internes du QIR lus avec succès.")                      \
    X(rsSetDoneInternWrite, "Interne QIR-Einstellungen erfolgreich geschrieben..",                                  \
      "Internal QIR settings successfully written.", "Réglages internes du QIR écrits avec succès.")                \
    /* recording state */                                                                                           \
    X(rsSetInactive, "inaktiv", "inactive", "inactif")                                                              \
    X(rsSetRecActive, "Aufzeichnung aktiv", "Recording active", "Enregistrement actif")                             \
    X(rsSetRecStarts, "Aufzeichnung startet", "Recording starts", "L’enregistrement démarre")                       \
    X(rsSetOnDate, "am", "on", "le")                                                                                \
    X(rsSetByButton, "durch Taster", "by push-button", "par bouton-poussoir")                                       \
    X(rsSetByInput, "durch Steuereingang", "by control input", "par entrée de commande")                            \
    /* recording page */                                                                                            \
    X(rsSetOff, "aus", "off", "arrêt")                                                                              \
    X(rsSetSensors, "Sensoren", "Sensors", "Capteurs")                                                              \
    X(rsSetOptions, "Optionen während der Daten-Aufzeichnung", "Options during data recording",                     \
      "Options pendant l’enregistrement")                                                                           \
    X(rsSetBlueLed, "mit t1 blinkende blaue LED", "blue LED flashing with t1", "LED bleue clignotant avec t1")      \
    X(rsSetRingBuffer, "Ringspeicher", "Ring buffer", "Mémoire circulaire")                                         \
    X(rsSetMarker, "Marker", "Marker", "Marqueur")                                                                  \
    X(rsSetAckAlarm, "Alarm quittieren", "Acknowledge alarm", "Acquitter l’alarme")                                 \
    X(rsSetMainRate, "Haupt-Speicherrate", "Main storage rate", "Cadence d’enregistrement principale")              \
    X(rsSetNotAvailable, "nicht verfügbar !", "not available!", "non disponible !")                                 \
    X(rsSetRecControl, "Steuerung der Daten-Aufzeichnung", "Control of data recording",                             \
      "Commande de l’enregistrement")                                                                               \
    X(rsSetStartNow, "sofortiger Start", "immediate start", "démarrage immédiat")                                   \
    X(rsSetStartAt, "Start am", "Start on", "Démarrage le")                                                         \
    X(rsSetStopAt, "Stopp am", "Stop on", "Arrêt le")                                                               \
    X(rsSetStartButton, "Start und Stopp mittels Taster", "Start and stop by push-button",                          \
      "Démarrage et arrêt par bouton-poussoir")                                                                     \
    X(rsSetOnlyStart, "nur Start", "start only", "démarrage seul")                                                  \
    X(rsSetStartInput, "Start und Stopp mittels Steuereingang", "Start and stop by control input",                  \
      "Démarrage et arrêt par entrée de commande")                                                                  \
    X(rsSetLowActive, "L aktiv", "L active", "L actif")                                                             \
    X(rsSetHighActive, "H aktiv", "H active", "H actif")                                                            \
    X(rsSetLimitsActive, "Limite aktiv", "Limits active", "Limites actives")                                        \
    X(rsSetShock, "Schockmessung", "Shock measurement", "Mesure de chocs")                                          \
    X(rsSetWriteBasic, "Basis-Einstellungen schreiben", "Write basic settings", "Écrire les réglages de base")       \
    X(rsSetStopRecording, "Daten-Aufzeichnung stoppen", "Stop data recording", "Arrêter l’enregistrement")          \
    X(rsSetRateInvalid, "Abbruch, da die Speicherrate t1 oder t2 ungültig ist!",                                    \
      "Aborted because invalid storage rate t1 or t2!", "Interruption, la cadence t1 ou t2 n’est pas valable !")    \
    X(rsSetStartInvalid, "Abbruch, da die Startzeit ungültig ist!",                                                 \
      "Aborted because invalid start time!\r\n(The start time is smaller than the actual time or the span of "      \
      "time is bigger than 28 days.)",                                                                              \
      "Interruption, l’heure de démarrage n’est pas valable !")                                                     \
    X(rsSetStopInvalid, "Abbruch, da die Stoppzeit ungültig ist!",                                                  \
      "Aborted because invalid stop time!\r\n(The stop time is smaller than the start time or the span of time "    \
      "is bigger than 28 days.)",                                                                                   \
      "Interruption, l’heure d’arrêt n’est pas valable !")                                                          \
    X(rsSetNoSensor, "Abbruch, da kein Sensor gewählt ist!", "Aborted because no sensor is selected!",              \
      "Interruption, aucun capteur n’est choisi !")                                                                 \
    X(rsSetT2NotAvailable, "Abbruch, da die Speicherrate t2 nicht verfügbar ist!",                                  \
      "Aborted because storage rate t2 is not available!", "Interruption, la cadence t2 n’est pas disponible !")    \
    /* limit page */                                                                                                \
    X(rsSetChannel, "Kanal", "Channel", "Canal")                                                                    \
    X(rsSetUnit, "Einheit", "Unit", "Unité")                                                                        \
    X(rsSetRecordLimit, "Record Limit", "Record limit", "Limite d’enregistrement")                                  \
    X(rsSetAlarmLimit, "Alarm Limit", "Alarm limit", "Limite d’alarme")                                             \
    X(rsSetLimit, "Limit", "Limit", "Limite")                                                                       \
    X(rsSetLimitL1, "Limit L1", "Limit L1", "Limite L1")                                                            \
    X(rsSetLimitL2, "Limit L2", "Limit L2", "Limite L2")                                                            \
    X(rsSetLimOr, "<L1 oder >L2", "<L1 or >L2", "<L1 ou >L2")                                                       \
    X(rsSetLimAnd, ">L1 und <L2", ">L1 and <L2", ">L1 et <L2")                                                      \
    X(rsSetLimShock, "<L1 oder >L2", "<L1 or >L2, (Shock)", "<L1 ou >L2, (Choc)")                                   \
    X(rsSetLimStartStop, "Start: >L1; Stopp: <L2", "Start: >L1; Stop: <L2", "Démarrage : >L1 ; Arrêt : <L2")        \
    X(rsSetLimStartStop2, "Start: <L1; Stopp: >L2", "Start: <L1; Stop: >L2", "Démarrage : <L1 ; Arrêt : >L2")       \
    X(rsSetForecastButton, "Vorhersage", "Prediction", "Prévision")                                                 \
    /* settings page */                                                                                             \
    X(rsSetLoggerName, "Loggername", "Logger name", "Nom de l’enregistreur")                                        \
    X(rsSetAnalogInputs, "Analog-Eingänge", "Analog inputs", "Entrées analogiques")                                 \
    X(rsSetZero, "Nullpunkt", "Offset", "Zéro")                                                                     \
    X(rsSetGain, "Verstärkung", "Gain", "Gain")                                                                     \
    X(rsSetFormat, "Format", "Format", "Format")                                                                    \
    X(rsSetPreTime, "Vorlaufzeit/s", "Lead time/s", "Temps de préchauffage/s")                                      \
    X(rsSetFactoryDefault, "Werkseinstellung", "Factory setting", "Réglage d’usine")                                \
    X(rsSetAdjust, "Justieren", "Adjust", "Ajuster")                                                                \
    X(rsSetAccSensor, "Beschleunigungssensor", "Acceleration sensor", "Capteur d’accélération")                     \
    X(rsSetRange, "Messbereich", "Measuring range", "Plage de mesure")                                              \
    X(rsSetAdjustment, "Justierung", "Adjustment", "Ajustage")                                                      \
    X(rsSetDateInfo, "Datum & Info", "Date & info", "Date & info")                                                  \
    X(rsSetHumTemp, "Feuchte und Temperatur", "Humidity and temperature", "Humidité et température")                \
    X(rsSetHumTempLight, "Feuchte, Temperatur und Licht", "Humidity, temperature and light",                        \
      "Humidité, température et lumière")                                                                           \
    X(rsSetLightLux, "Licht/lux", "Light/lux", "Lumière/lux")                                                       \
    X(rsSetChangeValues, "Werte ändern", "Change values", "Modifier les valeurs")                                   \
    X(rsSetPoint1, "Punkt 1", "Point 1", "Point 1")                                                                 \
    X(rsSetPoint2, "Punkt 2", "Point 2", "Point 2")                                                                 \
    X(rsSetActual, "Ist", "Actual", "Réel")                                                                         \
    X(rsSetNominal, "Soll", "Nominal", "Consigne")                                                                  \
    X(rsSetWriteMisc, "Diverses schreiben", "Write miscellaneous", "Écrire divers")                                 \
    X(rsSetNumberInvalid, "Abbruch, da ein Zahlenwert ungültig ist!", "Aborted because a number is invalid!",       \
      "Interruption, une valeur numérique n’est pas valable !")                                                     \
    /* format page */                                                                                               \
    X(rsSetFormatWarning,                                                                                           \
      "Es werden alle Daten im QIR unwiderruflich gelöscht !\n"                                                     \
      "Dieser Vorgang dauert ca. 80 s und darf nicht abgebrochen werden !\n"                                        \
      "Nach einem Abbruch kann der QIR nicht mehr korrekt speichern, daher muss vor einer "                         \
      "Benutzung des QIRs das Formatieren unbedingt erfolgreich abgeschlossen werden !",                            \
      "All data in the QIR will be deleted irrevocably!\n"                                                          \
      "This process takes about 80 s and must not be interrupted!\n"                                                \
      "After an interruption the QIR can no longer record correctly, so formatting must be completed "              \
      "successfully before the QIR is used!",                                                                       \
      "Toutes les données du QIR seront effacées de façon irrévocable !\n"                                          \
      "Cette opération dure environ 80 s et ne doit pas être interrompue !\n"                                       \
      "Après une interruption, le QIR ne peut plus enregistrer correctement ; le formatage doit donc "              \
      "impérativement être achevé avec succès avant d’utiliser le QIR !")                                          \
    X(rsSetAttention, "ACHTUNG", "ATTENTION", "ATTENTION")                                                          \
    X(rsSetFormatButton, "Formatieren", "Format", "Formater")                                                       \
    X(rsSetFormatQuestion,                                                                                          \
      "Wollen Sie wirklich den Speicher formatieren ?\n\rDieser Vorgang darf nicht unterbrochen werden !",           \
      "Do you really want to format the memory?\n\rThis process must not be interrupted!",                          \
      "Voulez-vous vraiment formater la mémoire ?\n\rCette opération ne doit pas être interrompue !")               \
    X(rsSetFormatDone, "Formatierung erfolgreich beendet !", "Formatting successfully completed!",                  \
      "Formatage achevé avec succès !")

// Turns an entry into a declaration only, so that the header can be included in many source files
// while the one definition stays in the source file. The parameters must match the four columns of
// the list; the wordings are dropped here.
#define QIRPE_SETUP_DECLARE(Name, DEU, ENG, FRA) extern TResString Name;
// Declares the handles at global scope, outside namespace setup. The list macro stays defined
// after this, because the source file expands it again; the helper macro is removed at once.
QIRPE_SETUP_TEXTS(QIRPE_SETUP_DECLARE)
#undef QIRPE_SETUP_DECLARE

// The program's table: the foundation's rows come first at start, these after.
std::span<const TLanguageRes> QirPeSetupLanguageTable();
