#include "setup/qirwe/uQirWePagesTexts.h"

namespace qirwe {

TResString rsCfgHint("Bitte Konfigurationsdaten einlesen..");
TResString rsCfgRead("Benutzereinstellungen lesen");
TResString rsCfgWrite("Benutzereinstellungen schreiben");
TResString rsCfgGeneral("Allgemeines");
TResString rsCfgChannels("Kanäle");
TResString rsCfgInfo("Info");
TResString rsCfgLoggerName("Loggername");
TResString rsCfgCal("Justierung");
TResString rsCfgCalDate("Datum && Info");
TResString rsCfgAnalog("Analog-Eingänge");
TResString rsCfgPreTime("Vorlaufzeit/s");
TResString rsCfgPower("Energieoptionen");
TResString rsCfgPowerDown("Energiesparmodus");
TResString rsCfgPowerOff("Logger ausschalten");
TResString rsColChannel("Kanal");
TResString rsColName("Name");
TResString rsColUnit("Einheit");
TResString rsColFormat("Format");
TResString rsColChanged("geändert");
TResString rsColCal("Justierung");
TResString rsCfgBase("Basisgrösse ändern");
TResString rsCfgAdjust("Justieren");
TResString rsCfgShow("Anzeigegrösse ändern");
TResString rsYes("ja");
TResString rsNo("nein");
TResString rsNotChangeable("nicht änderbar");

TResString rsDispHint("Bitte Anzeigedaten einlesen..");
TResString rsDispRead("Lesen");
TResString rsDispWrite("Schreiben");
TResString rsDispStartup("Start-up");
TResString rsDispGroups("Gruppenanzeigen");
TResString rsDispAfterReset("Anzeige nach einem Power-On-Reset");
TResString rsDispGroupView("Gruppenanzeige");
TResString rsDispChannelView("Kanalanzeige");
TResString rsDispGroup("Gruppenanzeige");
TResString rsDispLine("Zeile");
TResString rsDispValue("Messwert");
TResString rsDispL1("L1-Wert");
TResString rsDispL2("L2-Wert");

TResString rsFormatNote("ACHTUNG\n"
                        "Es werden alle Daten im QIR unwiderruflich gelöscht !\n"
                        "Dieser Vorgang dauert ca. 80 s und darf nicht abgebrochen werden !\n"
                        "Nach einem Abbruch kann der QIR nicht mehr korrekt speichern, daher muss vor einer "
                        "Benutzung des QIRs das Formatieren unbedingt erfolgreich abgeschlossen werden !");
TResString rsFormatButton("Formatieren");
TResString rsFormatQuestion("Wollen Sie wirklich den Speicher formatieren ?\n"
                            "Dieser Vorgang darf nicht unterbochen werden !");

TResString rsIntGeneral("Allgemein");
TResString rsIntSN("SN:");
TResString rsIntAvailable("verfügbare Sensoren");
TResString rsIntHardware("Hardware Sensoren");
TResString rsIntIntersema("Intersema");
TResString rsIntBarometer("Barometer");
TResString rsInt14Bar("14 bar");
TResString rsIntTC("T-Kompensation 2.Ordnung");
TResString rsIntNeg("negierte Datenleitung");
TResString rsIntAccu("Akku-Kapazität");
TResString rsIntName("Name");
TResString rsIntUserName("Anwender Name");
TResString rsIntDefault("Default-Werte für Geräte-, Basis-, Anzeigeeinheit und Justierung");
TResString rsIntHint("Hinweis: Die Einstellungen werden erst nach einem Power-On-Reset übernommen !");
TResString rsIntRead("Lesen");
TResString rsIntWrite("Schreiben");
TResString rsIntNoSensor("Nicht vorhandene Sensoren können nicht aktiviert werden !");
TResString rsIntBadSN("Ungültige Seriennummer !");

TResString rsStatusRead("QIR wird gelesen..");
TResString rsStatusWrite("QIR wird beschrieben..");
TResString rsStatusFormat("QIR wird formatiert..");

TResString rsFmtBaseCaption("Basis-Einheit von Kanal %d ändern");
TResString rsFmtDispCaption("Anzeige-Einheit von Kanal %d ändern");
TResString rsFmtBaseBox("Basis-Einheit");
TResString rsFmtDispBox("Anzeige-Einheit");
TResString rsFmtName("Name");
TResString rsFmtUnit("Einheit");
TResString rsFmtFormat("Anzeigeformat");
TResString rsFmtUser("Anwenderangaben");
TResString rsFmtGain("Verstärkung");
TResString rsFmtOfs("Nullpunkt");
TResString rsFmtUseUser("Anwenderangaben verwenden");
TResString rsOK("OK");
TResString rsCancel("Abbrechen");
TResString rsCalcCaption("Berechnungs-Assistent");
TResString rsPointP1("Punkt P1");
TResString rsPointP2("Punkt P2");
TResString rsSetValue("Sollwert");
TResString rsActualValue("Istwert");
TResString rsCalcFailed("Verstärkung und Nullpunkt können nicht berechnet werden !");
TResString rsCalCaption("Justierung von Kanal");
TResString rsCalGeneral("Allgemeines");
TResString rsCalMeasureBtn("Messen");
TResString rsCalUse("Justierung verwenden");
TResString rsDemoRefused("Aktion abgebrochen, da Programm im Demo-Modus !");

std::vector<TResString*> QirWePagesTexts()
{
    return {&rsCfgHint, &rsCfgRead, &rsCfgWrite, &rsCfgGeneral, &rsCfgChannels, &rsCfgInfo, &rsCfgLoggerName,
            &rsCfgCal, &rsCfgCalDate, &rsCfgAnalog, &rsCfgPreTime, &rsCfgPower, &rsCfgPowerDown, &rsCfgPowerOff,
            &rsColChannel, &rsColName, &rsColUnit, &rsColFormat, &rsColChanged, &rsColCal, &rsCfgBase,
            &rsCfgAdjust, &rsCfgShow, &rsYes, &rsNo, &rsNotChangeable, &rsDispHint, &rsDispRead, &rsDispWrite,
            &rsDispStartup, &rsDispGroups, &rsDispAfterReset, &rsDispGroupView, &rsDispChannelView, &rsDispGroup,
            &rsDispLine, &rsDispValue, &rsDispL1, &rsDispL2, &rsFormatNote, &rsFormatButton, &rsFormatQuestion,
            &rsIntGeneral, &rsIntSN, &rsIntAvailable, &rsIntHardware, &rsIntIntersema, &rsIntBarometer,
            &rsInt14Bar, &rsIntTC, &rsIntNeg, &rsIntAccu, &rsIntName, &rsIntUserName, &rsIntDefault, &rsIntHint,
            &rsIntRead, &rsIntWrite, &rsIntNoSensor, &rsIntBadSN, &rsStatusRead, &rsStatusWrite, &rsStatusFormat,
            &rsFmtBaseCaption, &rsFmtDispCaption, &rsFmtBaseBox, &rsFmtDispBox, &rsFmtName, &rsFmtUnit,
            &rsFmtFormat, &rsFmtUser, &rsFmtGain, &rsFmtOfs, &rsFmtUseUser, &rsOK, &rsCancel, &rsCalcCaption,
            &rsPointP1, &rsPointP2, &rsSetValue, &rsActualValue, &rsCalcFailed, &rsCalCaption, &rsCalGeneral,
            &rsCalMeasureBtn, &rsCalUse, &rsDemoRefused};
}

} // namespace qirwe
