/*
 * Holds the page texts as one macro list from which the handle declarations, their definitions and
 * the language table rows are generated. Each use passes its own macro as X, which picks the
 * columns it needs, so adding a text takes one new row and the three stay in step. Every row but
 * the last must end in a backslash, or the list is cut off there. Notes inside the list must use
 * the block form, because lines are joined before comments are removed and a double slash would
 * swallow all rows after it.
 */
#pragma once
// The texts of pages 1 to 4 of the QirTa set-up window. Every caption, list
// item and message the pages show in the user's language is one handle here;
// the German wording is the built-in text, the program's table gives English
// and French. The factory page "Intern" and its lists stay German literals.
#include <span>

#include "foundation/uLanguage1V2.h"
#include "foundation/uResString.h"

// X(handle, German, English, French)
#define QIRTA_PAGES_TEXTS(X)                                                                                      \
    /* notebook */                                                                                                \
    X(rsTaPage0, "Basis-Einstellungen", "Basic settings", "Réglages de base")                                     \
    X(rsTaPage1, "Limite", "Limits", "Limites")                                                                   \
    X(rsTaPage2, "Diverses", "Miscellaneous", "Divers")                                                           \
    X(rsTaPage3, "Speicher formatieren", "Format memory", "Formater la mémoire")                                  \
    /* jobs */                                                                                                    \
    X(rsTaReading, "QIR wird gelesen..", "Reading QIR..", "Lecture du QIR..")                                     \
    X(rsTaWriting, "QIR wird beschrieben..", "Writing QIR..", "Écriture du QIR..")                                \
    X(rsTaFormatting, "QIR wird formatiert..", "Formatting QIR..", "Formatage du QIR..")                          \
    /* limits page */                                                                                             \
    X(rsTaChannel, "Kanal", "Channel", "Canal")                                                                   \
    X(rsTaRecordLimit, "Record Limit", "Record limit", "Limite d’enregistrement")                                 \
    X(rsTaAlarmLimit, "Alarm Limit", "Alarm limit", "Limite d’alarme")                                            \
    X(rsTaLimitL1, "Limit L1", "Limit L1", "Limite L1")                                                           \
    X(rsTaLimitL2, "Limit L2", "Limit L2", "Limite L2")                                                           \
    X(rsTaUnit, "Einheit", "Unit", "Unité")                                                                       \
    X(rsTaInactive, "inaktiv", "inactive", "inactif")                                                             \
    X(rsTaLimAnd, ">L1 und <L2", ">L1 and <L2", ">L1 et <L2")                                                     \
    X(rsTaLimOr, "<L1 oder >L2", "<L1 or >L2", "<L1 ou >L2")                                                      \
    X(rsTaLimAsRecord, "wie Record Limit", "as record limit", "comme limite d’enregistrement")                    \
    /* settings page */                                                                                           \
    X(rsTaInfo, "Info", "Info", "Info")                                                                           \
    X(rsTaLoggerName, "Loggername", "Logger name", "Nom de l’enregistreur")                                       \
    X(rsTaAdjustment, "Justierung", "Adjustment", "Ajustage")                                                     \
    X(rsTaDateInfo, "Datum und Info", "Date and info", "Date et info")                                            \
    X(rsTaHumTemp, "Feuchte und Temperatur", "Humidity and temperature", "Humidité et température")               \
    X(rsTaChangeValues, "Werte ändern", "Change values", "Modifier les valeurs")                                  \
    X(rsTaPoint1, "Punkt 1", "Point 1", "Point 1")                                                                \
    X(rsTaPoint2, "Punkt 2", "Point 2", "Point 2")                                                                \
    X(rsTaNominal, "Soll", "Nominal", "Consigne")                                                                 \
    X(rsTaActual, "Ist", "Actual", "Réel")                                                                        \
    X(rsTaAnalogInputs, "Analog-Eingänge", "Analog inputs", "Entrées analogiques")                                \
    X(rsTaZero, "Nullpunkt", "Offset", "Zéro")                                                                    \
    X(rsTaGain, "Verstärkung", "Gain", "Gain")                                                                    \
    X(rsTaFormat, "Format", "Format", "Format")                                                                   \
    X(rsTaFactoryDefault, "Werkseinstellung", "Factory setting", "Réglage d’usine")                               \
    X(rsTaCalibrate, "Justieren", "Adjust", "Ajuster")                                                            \
    X(rsTaPreTime, "Vorlaufzeit /s", "Lead time /s", "Temps de préchauffage /s")                                  \
    X(rsTaAccSensor, "Beschleunigungssensor", "Acceleration sensor", "Capteur d’accélération")                    \
    X(rsTaRange, "Messbereich", "Measuring range", "Plage de mesure")                                             \
    X(rsTaWriteMisc, "Diverses schreiben", "Write miscellaneous", "Écrire divers")                                \
    X(rsTaCalTemp, "T/°C", "T/°C", "T/°C")                                                                        \
    X(rsTaCalTempRH, "T(RH)/°C", "T(RH)/°C", "T(HR)/°C")                                                          \
    /* format page */                                                                                             \
    X(rsTaAttention, "ACHTUNG", "ATTENTION", "ATTENTION")                                                         \
    X(rsTaFormatWarn1, "Es werden alle Daten im QIR unwiderruflich gelöscht !",                                   \
      "All data in the QIR will be deleted irrevocably!",                                                         \
      "Toutes les données du QIR seront effacées de façon irrévocable !")                                         \
    X(rsTaFormatWarn2, "Dieser Vorgang dauert ca. 80 s und darf nicht abgebrochen werden !",                      \
      "This process takes about 80 s and must not be interrupted!",                                               \
      "Cette opération dure environ 80 s et ne doit pas être interrompue !")                                      \
    X(rsTaFormatWarn3, "Nach einem Abbruch kann der QIR nicht mehr korrekt speichern.",                           \
      "After an interruption the QIR can no longer record correctly.",                                            \
      "Après une interruption, le QIR ne peut plus enregistrer correctement.")                                    \
    X(rsTaFormatWarn4,                                                                                            \
      "Daher muss vor einer Benutzung des Qirs das Formatieren unbedingt erfolgreich abgeschlossen werden !",     \
      "So formatting must be completed successfully before the QIR is used!",                                     \
      "Le formatage doit donc impérativement être achevé avec succès avant d’utiliser le QIR !")                  \
    X(rsTaFormatButton, "Formatieren", "Format", "Formater")                                                      \
    X(rsTaFormatQuestion,                                                                                         \
      "Wollen Sie wirklich den Speicher formatieren ?\n\rDieser Vorgang darf nicht unterbrochen werden !",         \
      "Do you really want to format the memory?\n\rThis process must not be interrupted!",                        \
      "Voulez-vous vraiment formater la mémoire ?\n\rCette opération ne doit pas être interrompue !")             \
    X(rsTaFormatDone, "Formatierung erfolgreich beendet !", "Formatting successfully completed!",                 \
      "Formatage achevé avec succès !")

// Only the handle name is used; the three texts are dropped at this point. The word extern
// matters: without it each source file including this header would define its own set of objects,
// and linking would fail on duplicates. With it there is one object per handle, so the address
// stored in the language table is that of the object the pages use. The parameter order must
// follow the rows, which give German, English and French, even though only the first is needed
// here.
#define QIRTA_PAGES_DECLARE(Name, DEU, ENG, FRA) extern TResString Name;
// Expands to one declaration per row, all at global scope, so a handle name must be unique across
// the whole program and not just in this list. The semicolon belongs to the helper macro, as the
// rows have no separators of their own. The helper is removed right afterwards, but the list macro
// has to stay defined, because the source file expands it again for the definitions and the table.
// A row taken out of the list disappears from all three places, and any page still using its
// handle stops compiling.
QIRTA_PAGES_TEXTS(QIRTA_PAGES_DECLARE)
#undef QIRTA_PAGES_DECLARE

// The pages' rows of the program's language table.
std::span<const TLanguageRes> QirTaPagesLanguageTable();
