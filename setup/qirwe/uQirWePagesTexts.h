/*
 * Keeps the wordings in one macro list, which the source file expands once to define the handles
 * and once to build the table rows, so the two cannot drift apart. The extern declarations further
 * down are written by hand: a new text needs an entry in the list and its name in one of those
 * groups before other code can use it. The argument order German, English, French is fixed by the
 * expansions. A placeholder such as %d has to appear in all three wordings. Equal wordings under
 * separate handles, as for rsCfgCal and rsColCal, let each place be reworded alone.
 */
#pragma once
// The texts of the QirWe set-up pages and channel dialogs: one handle each,
// the German wording built in, and their rows of the program's text table
// (QirWePagesTexts lists every handle).
#include <span>
#include <vector>

#include "foundation/uLanguage1V2.h"
#include "foundation/uResString.h"

// X(handle, German, English, French)
#define QIRWE_PAGES_TEXTS(X) \
    X(rsCfgHint, "Bitte Konfigurationsdaten einlesen..", "Please read the configuration data..", "Veuillez lire les données de configuration..") \
    X(rsCfgRead, "Benutzereinstellungen lesen", "Read user settings", "Lire les réglages utilisateur") \
    X(rsCfgWrite, "Benutzereinstellungen schreiben", "Write user settings", "Écrire les réglages utilisateur") \
    X(rsCfgGeneral, "Allgemeines", "General", "Généralités") \
    X(rsCfgChannels, "Kanäle", "Channels", "Canaux") \
    X(rsCfgInfo, "Info", "Info", "Info") \
    X(rsCfgLoggerName, "Loggername", "Logger name", "Nom de l’enregistreur") \
    X(rsCfgCal, "Justierung", "Adjustment", "Ajustage") \
    X(rsCfgCalDate, "Datum && Info", "Date && info", "Date && info") \
    X(rsCfgAnalog, "Analog-Eingänge", "Analog inputs", "Entrées analogiques") \
    X(rsCfgPreTime, "Vorlaufzeit/s", "Lead time/s", "Temps de préchauffage/s") \
    X(rsCfgPower, "Energieoptionen", "Power options", "Options d’énergie") \
    X(rsCfgPowerDown, "Energiesparmodus", "Power saving mode", "Mode économie d’énergie") \
    X(rsCfgPowerOff, "Logger ausschalten", "Switch logger off", "Éteindre l’enregistreur") \
    X(rsColChannel, "Kanal", "Channel", "Canal") \
    X(rsColName, "Name", "Name", "Nom") \
    X(rsColUnit, "Einheit", "Unit", "Unité") \
    X(rsColFormat, "Format", "Format", "Format") \
    X(rsColChanged, "geändert", "changed", "modifié") \
    X(rsColCal, "Justierung", "Adjustment", "Ajustage") \
    X(rsCfgBase, "Basisgrösse ändern", "Change base quantity", "Modifier la grandeur de base") \
    X(rsCfgAdjust, "Justieren", "Adjust", "Ajuster") \
    X(rsCfgShow, "Anzeigegrösse ändern", "Change display quantity", "Modifier la grandeur affichée") \
    X(rsYes, "ja", "yes", "oui") \
    X(rsNo, "nein", "no", "non") \
    X(rsNotChangeable, "nicht änderbar", "not changeable", "non modifiable") \
    X(rsDispHint, "Bitte Anzeigedaten einlesen..", "Please read the display data..", "Veuillez lire les données d’affichage..") \
    X(rsDispRead, "Lesen", "Read", "Lire") \
    X(rsDispWrite, "Schreiben", "Write", "Écrire") \
    X(rsDispStartup, "Start-up", "Start-up", "Démarrage") \
    X(rsDispGroups, "Gruppenanzeigen", "Group displays", "Affichages de groupe") \
    X(rsDispAfterReset, "Anzeige nach einem Power-On-Reset", "Display after a power-on reset", "Affichage après une remise à zéro") \
    X(rsDispGroupView, "Gruppenanzeige", "Group display", "Affichage de groupe") \
    X(rsDispChannelView, "Kanalanzeige", "Channel display", "Affichage de canal") \
    X(rsDispGroup, "Gruppenanzeige", "Group display", "Affichage de groupe") \
    X(rsDispLine, "Zeile", "Line", "Ligne") \
    X(rsDispValue, "Messwert", "Measured value", "Valeur mesurée") \
    X(rsDispL1, "L1-Wert", "L1 value", "Valeur L1") \
    X(rsDispL2, "L2-Wert", "L2 value", "Valeur L2") \
    X(rsFormatNote, "ACHTUNG\nEs werden alle Daten im QIR unwiderruflich gelöscht !\nDieser Vorgang dauert ca. 80 s und darf nicht abgebrochen werden !\nNach einem Abbruch kann der QIR nicht mehr korrekt speichern, daher muss vor einer Benutzung des QIRs das Formatieren unbedingt erfolgreich abgeschlossen werden !", "ATTENTION\nAll data in the QIR will be deleted irrevocably!\nThis process takes about 80 s and must not be interrupted!\nAfter an interruption the QIR can no longer record correctly, so the formatting must be completed successfully before the QIR is used!", "ATTENTION\nToutes les données du QIR seront effacées de façon irrévocable !\nCette opération dure environ 80 s et ne doit pas être interrompue !\nAprès une interruption, le QIR ne peut plus enregistrer correctement ; le formatage doit donc être achevé avec succès avant toute utilisation du QIR !") \
    X(rsFormatButton, "Formatieren", "Format", "Formater") \
    X(rsFormatQuestion, "Wollen Sie wirklich den Speicher formatieren ?\nDieser Vorgang darf nicht unterbrochen werden !", "Do you really want to format the memory?\nThis process must not be interrupted!", "Voulez-vous vraiment formater la mémoire ?\nCette opération ne doit pas être interrompue !") \
    X(rsIntGeneral, "Allgemein", "General", "Généralités") \
    X(rsIntSN, "SN:", "SN:", "N° de série :") \
    X(rsIntAvailable, "verfügbare Sensoren", "available sensors", "capteurs disponibles") \
    X(rsIntHardware, "Hardware Sensoren", "hardware sensors", "capteurs matériels") \
    X(rsIntIntersema, "Intersema", "Intersema", "Intersema") \
    X(rsIntBarometer, "Barometer", "Barometer", "Baromètre") \
    X(rsInt14Bar, "14 bar", "14 bar", "14 bar") \
    X(rsIntTC, "T-Kompensation 2.Ordnung", "2nd order T compensation", "Compensation T 2e ordre") \
    X(rsIntNeg, "negierte Datenleitung", "inverted data line", "ligne de données inversée") \
    X(rsIntAccu, "Akku-Kapazität", "Battery capacity", "Capacité batterie") \
    X(rsIntName, "Name", "Name", "Nom") \
    X(rsIntUserName, "Anwender Name", "User name", "Nom d’utilisateur") \
    X(rsIntDefault, "Default-Werte für Geräte-, Basis-, Anzeigeeinheit und Justierung", "Default values for device, base and display unit and adjustment", "Valeurs par défaut pour l’unité de l’appareil, de base et d’affichage et l’ajustage") \
    X(rsIntHint, "Hinweis: Die Einstellungen werden erst nach einem Power-On-Reset übernommen !", "Note: the settings take effect only after a power-on reset!", "Remarque : les réglages ne sont appliqués qu’après une remise sous tension !") \
    X(rsIntRead, "Lesen", "Read", "Lire") \
    X(rsIntWrite, "Schreiben", "Write", "Écrire") \
    X(rsIntNoSensor, "Nicht vorhandene Sensoren können nicht aktiviert werden !", "Sensors that are not present cannot be activated!", "Les capteurs absents ne peuvent pas être activés !") \
    X(rsIntBadSN, "Ungültige Seriennummer !", "Invalid serial number!", "Numéro de série non valable !") \
    X(rsStatusRead, "QIR wird gelesen..", "Reading QIR..", "Lecture du QIR..") \
    X(rsStatusWrite, "QIR wird beschrieben..", "Writing QIR..", "Écriture du QIR..") \
    X(rsStatusFormat, "QIR wird formatiert..", "Formatting QIR..", "Formatage du QIR..") \
    X(rsFmtBaseCaption, "Basis-Einheit von Kanal %d ändern", "Change base unit of channel %d", "Modifier l’unité de base du canal %d") \
    X(rsFmtDispCaption, "Anzeige-Einheit von Kanal %d ändern", "Change display unit of channel %d", "Modifier l’unité d’affichage du canal %d") \
    X(rsFmtBaseBox, "Basis-Einheit", "Base unit", "Unité de base") \
    X(rsFmtDispBox, "Anzeige-Einheit", "Display unit", "Unité d’affichage") \
    X(rsFmtName, "Name", "Name", "Nom") \
    X(rsFmtUnit, "Einheit", "Unit", "Unité") \
    X(rsFmtFormat, "Anzeigeformat", "Display format", "Format d’affichage") \
    X(rsFmtUser, "Anwenderangaben", "User data", "Données utilisateur") \
    X(rsFmtGain, "Verstärkung", "Gain", "Gain") \
    X(rsFmtOfs, "Nullpunkt", "Offset", "Zéro") \
    X(rsFmtUseUser, "Anwenderangaben verwenden", "Use user data", "Utiliser les données utilisateur") \
    X(rsOK, "OK", "OK", "OK") \
    X(rsCancel, "Abbrechen", "Cancel", "Annuler") \
    X(rsCalcCaption, "Berechnungs-Assistent", "Calculation assistant", "Assistant de calcul") \
    X(rsPointP1, "Punkt P1", "Point P1", "Point P1") \
    X(rsPointP2, "Punkt P2", "Point P2", "Point P2") \
    X(rsSetValue, "Sollwert", "Nominal value", "Valeur de consigne") \
    X(rsActualValue, "Istwert", "Actual value", "Valeur réelle") \
    X(rsCalcFailed, "Verstärkung und Nullpunkt können nicht berechnet werden !", "Gain and offset cannot be calculated!", "Le gain et le zéro ne peuvent pas être calculés !") \
    X(rsCalCaption, "Justierung von Kanal", "Adjustment of channel", "Ajustage du canal") \
    X(rsCalGeneral, "Allgemeines", "General", "Généralités") \
    X(rsCalMeasureBtn, "Messen", "Measure", "Mesurer") \
    X(rsCalUse, "Justierung verwenden", "Use adjustment", "Utiliser l’ajustage") \
    X(rsDemoRefused, "Aktion abgebrochen, da Programm im Demo-Modus !", "Process cancelled because the program is in demo mode!", "Procédure annulée, le programme est en mode démo !")

namespace qirwe {

// Page "Diverses"
extern TResString rsCfgHint, rsCfgRead, rsCfgWrite, rsCfgGeneral, rsCfgChannels, rsCfgInfo, rsCfgLoggerName,
    rsCfgCal, rsCfgCalDate, rsCfgAnalog, rsCfgPreTime, rsCfgPower, rsCfgPowerDown, rsCfgPowerOff, rsColChannel,
    rsColName, rsColUnit, rsColFormat, rsColChanged, rsColCal, rsCfgBase, rsCfgAdjust, rsCfgShow, rsYes, rsNo,
    rsNotChangeable;
// Page "Anzeige"
extern TResString rsDispHint, rsDispRead, rsDispWrite, rsDispStartup, rsDispGroups, rsDispAfterReset,
    rsDispGroupView, rsDispChannelView, rsDispGroup, rsDispLine, rsDispValue, rsDispL1, rsDispL2;
// Page "Speicher formatieren"
extern TResString rsFormatNote, rsFormatButton, rsFormatQuestion;
// Page "Intern"
extern TResString rsIntGeneral, rsIntSN, rsIntAvailable, rsIntHardware, rsIntIntersema, rsIntBarometer,
    rsInt14Bar, rsIntTC, rsIntNeg, rsIntAccu, rsIntName, rsIntUserName, rsIntDefault, rsIntHint, rsIntRead,
    rsIntWrite, rsIntNoSensor, rsIntBadSN;
// Job status texts
extern TResString rsStatusRead, rsStatusWrite, rsStatusFormat;
// Channel dialogs
extern TResString rsFmtBaseCaption, rsFmtDispCaption, rsFmtBaseBox, rsFmtDispBox, rsFmtName, rsFmtUnit,
    rsFmtFormat, rsFmtUser, rsFmtGain, rsFmtOfs, rsFmtUseUser, rsOK, rsCancel, rsCalcCaption, rsPointP1,
    rsPointP2, rsSetValue, rsActualValue, rsCalcFailed, rsCalCaption, rsCalGeneral, rsCalMeasureBtn, rsCalUse,
    rsDemoRefused;

// Collects the handle addresses by walking the language table, so the order is that of the macro
// list and a text added there appears without further work. The vector is built anew on each call
// and belongs to the caller, but the pointers refer to the global handles themselves: they must
// not be deleted, and a change made through one is seen wherever that handle is used.
std::vector<TResString*> QirWePagesTexts();
// Gives a view of the constant row table rather than a copy. The table has static storage, so the
// span may be kept after the call, and its rows cannot be changed through it. Each row joins the
// address of a handle with its English, German and French wording, in that order, which differs
// from the order in the macro list.
std::span<const TLanguageRes> QirWePagesLanguageTable();

} // namespace qirwe
