/*
 * Holds the program's texts as one macro list that is expanded with different row macros: here
 * into declarations, in the implementation into definitions and the language table. A new text
 * therefore needs only one new row, and its handle then exists everywhere. Handles are global
 * names outside namespace zeb and must be unique. A row other than the last must end in a
 * backslash with nothing after it, or the list is cut short. Blanks at the edge of a text, as in
 * "every ", belong to it, and an ampersand marks the access key in Windows captions.
 */
#pragma once
// The texts of the Zeb set-up program: German built in, English from the
// program's two-language table.
#include <span>

#include "foundation/uLanguage1V1.h"
#include "foundation/uResString.h"

// X(handle, German, English)
#define ZEB_SETUP_TEXTS(X)                                                                                         \
    X(rsZebGeneral, "Allgemeines", "General")                                                                      \
    X(rsZebInfo, "Info und Messwerte", "Info and measured values")                                                 \
    X(rsZebRecord, "Record", "Record")                                                                             \
    X(rsZebFormat, "Formatieren", "Format")                                                                        \
    X(rsZebIntern, "Intern", "Internal")                                                                           \
    X(rsZebSelectType, "Auswahl QIR-Typ", "QIR type selection")                                                   \
    X(rsZebExit, "Be&enden", "E&xit")                                                                              \
    X(rsZebCancel, "&Abbruch", "&Cancel")                                                                          \
    X(rsZebRead, "Lesen", "Read")                                                                                  \
    X(rsZebOnline, "Online", "Online")                                                                             \
    X(rsZebStart, "Start", "Start")                                                                                \
    X(rsZebStop, "Stopp", "Stop")                                                                                  \
    X(rsZebWrite, "Schreiben", "Write")                                                                            \
    X(rsZebSleep, "Sleep (QirPe)", "Sleep (QirPe)")                                                                \
    X(rsZebNext, "Weiter", "Next")                                                                                 \
    X(rsZebPort, "Schnittstelle:", "Port:")                                                                        \
    X(rsZebTypeLabel, "Typ:", "Type:")                                                                             \
    X(rsZebSerialNo, "Seriennummer:", "Serial number:")                                                            \
    X(rsZebVersion, "Version:", "Version:")                                                                        \
    X(rsZebFreeMemory, "Freier Speicher:", "Free memory:")                                                         \
    X(rsZebTimeDiff, "Zeitdifferenz:", "Time difference:")                                                         \
    X(rsZebLedRow, "Blinkende LED:", "Flashing LED:")                                                              \
    X(rsZebPowerOnReset, "Power-On-Reset:", "Power-on reset:")                                                     \
    X(rsZebOscCalibrated, "Oszillator kalibriert:", "Oscillator calibrated:")                                      \
    X(rsZebBattery, "Batterie:", "Battery:")                                                                       \
    X(rsZebRecDuration, "Aufzeichnungsdauer:", "Recording duration:")                                              \
    X(rsZebMeasRate, "Messrate:", "Measuring rate:")                                                               \
    X(rsZebRecRate, "Speicherrate:", "Storage rate:")                                                              \
    X(rsZebLed, "blinkende LED:", "flashing LED:")                                                                 \
    X(rsZebStartTime, "Startzeit:", "Start time:")                                                                 \
    X(rsZebPcTime, "PC-Zeit:", "PC time:")                                                                         \
    X(rsZebRange255, "(1..255 s)", "(1..255 s)")                                                                   \
    X(rsZebNextMinute, "Start zur nächsten vollen Minute", "Start at the next full minute")                         \
    X(rsZebStartAt, "Start am", "Start at")                                                                        \
    X(rsZebBarometer, "Barometer", "Barometer")                                                                    \
    X(rsZeb14Bar, "14 bar", "14 bar")                                                                              \
    X(rsZebTComp, "T-Kompensation 2.Ordnung", "2nd order T compensation")                                          \
    X(rsZeb10g, "10g", "10g")                                                                                      \
    X(rsZebMemId, "Speicher-ID:", "Memory ID:")                                                                    \
    X(rsZebRecPage, "Seite/Position:", "Page/position:")                                                           \
    X(rsZebBatSoll, "Batterie Soll (mV):", "Battery nominal (mV):")                                                \
    X(rsZebBatIst, "Batterie Ist (mV):", "Battery measured (mV):")                                                 \
    X(rsZebStateWaiting, "Record startet am:", "Record starts at:")                                                \
    X(rsZebStateRecord, "Record:", "Record:")                                                                      \
    X(rsZebRecordActive, "Record aktiv", "Record active")                                                          \
    X(rsZebInactive, "inaktiv", "inactive")                                                                        \
    X(rsZebMemoryError, "Speicherfehler !", "Memory error !")                                                      \
    X(rsZebYes, "ja", "yes")                                                                                       \
    X(rsZebNo, "nein", "no")                                                                                       \
    X(rsZebEvery, "jede ", "every ")                                                                               \
    X(rsZebAll, "alle ", "every ")                                                                                 \
    X(rsZebEveryMeasurement, "jede Messung", "every measurement")                                                  \
    X(rsZebEvery10th, "jede 10. Messung", "every 10th measurement")                                                \
    X(rsZebEvery60th, "jede 60. Messung", "every 60th measurement")                                                \
    X(rsZebNthMeasurement, ".Messung", ".measurement")                                                             \
    X(rsZebDays, "T ", "d ")                                                                                       \
    X(rsZebOk, "OK", "OK")                                                                                         \
    X(rsZebStatusType, "QIR-Typ wird ermittelt..", "Reading the QIR type..")                                       \
    X(rsZebStatusRead, "QIR wird gelesen..", "Reading the QIR..")                                                  \
    X(rsZebStatusStart, "Record wird gestartet..", "Starting the record..")                                        \
    X(rsZebStatusStop, "Record wird gestoppt..", "Stopping the record..")                                          \
    X(rsZebStatusFormat, "QIR wird formatiert..", "Formatting the QIR..")                                          \
    X(rsZebStatusWrite, "QIR wird beschrieben..", "Writing the QIR..")                                             \
    X(rsZebCancelled, "Aktion abgebrochen !", "Action cancelled !")                                                \
    X(rsZebRecordOn, "Record ist aktiv !", "Record is active !")                                                   \
    X(rsZebRecordOnStatus, "Abbruch, da Record aktiv ist !", "Cancelled, the record is active !")                  \
    X(rsZebUnknownId, "Der angeschlossene QIR besitzt eine nicht unterstützte ID !",                               \
      "The connected QIR has an ID that is not supported !")                                                       \
    X(rsZebUnknownIdStatus, "unbekannte QIR-ID !", "unknown QIR ID !")                                             \
    X(rsZebFormatError, "Fehler beim Formatieren !", "Error while formatting !")                                   \
    X(rsZebOtherType, "Der angeschlossene QIR ist ein anderer Typ !", "The connected QIR is of another type !")     \
    X(rsZebOtherTypeStatus, "falscher QIR-Typ !", "wrong QIR type !")                                              \
    X(rsZebBadAnswer, "fehlerhafte Antwort !", "faulty answer !")                                                  \
    X(rsZebUnknownType, "Unbekannter QIR-Typ !", "Unknown QIR type !")                                             \
    X(rsZebNoSensor, "Abbruch, da kein aktiver Sensor !", "Cancelled, no sensor is active !")                      \
    X(rsZebStartPassed, "Abbruch, da die Startzeit schon vorbei ist !", "Cancelled, the start time has passed !")  \
    X(rsZebNoInterval, "Abbruch, da das Messintervall 0 s ist !", "Cancelled, the measuring interval is 0 s !")    \
    X(rsZebAttention, "Achtung !", "Attention !")                                                                  \
    X(rsZebFormatAsk1, "Wollen Sie wirklich den Speicher formatieren ?",                                           \
      "Do you really want to format the memory ?")                                                                 \
    X(rsZebFormatAsk2, "Dieser Vorgang darf nicht unterbrochen werden !", "This operation must not be interrupted !") \
    X(rsZebCloseAsk, "Möchten Sie das Programm wirklich beenden ?", "Do you really want to end the program ?")      \
    X(rsZebNoTypeQuery, " [KEINE TYPABFRAGE]", " [NO TYPE QUERY]")                                                 \
    X(rsZebType2, "QirPe, (Beschleunigung + Luftdruck + Feuchte + Temperatur)",                                   \
      "QirPe, (acceleration + air pressure + humidity + temperature)")                                             \
    X(rsZebType0, "Mini-Qir HT,(Feuchte + Temperatur)", "Mini-Qir HT,(humidity + temperature)")                    \
    X(rsZebType1, "Mini-Qir WAP, (Beschleunigung + Luftdruck)", "Mini-Qir WAP, (acceleration + air pressure)")

// Uses only the handle; the two texts are dropped, so an includer gets declarations and no string
// data. The list macro itself stays defined after this, because the implementation expands it
// again.
#define ZEB_SETUP_DECLARE(Name, DEU, ENG) extern TResString Name;
// Must stay in step with the definitions, which the shared list ensures: a row removed above makes
// remaining uses of its handle fail at compile time.
ZEB_SETUP_TEXTS(ZEB_SETUP_DECLARE)
#undef ZEB_SETUP_DECLARE

std::span<const language1v1::TLanguageRes> ZebSetupLanguageTable();
