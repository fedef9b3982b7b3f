/*
 * Holds the loader's messages, button labels and column titles, each as a string object with a
 * German start text and as a row of translations. A row ties the address of its object to the
 * English, German and French wording, and LoaderLanguageTable hands out the whole table as a view.
 * The German wording therefore stands twice, and a change to it belongs in both places.
 * Placeholders and line breaks have to agree across the languages as well.
 */
#include "panel/uLoaderTexts.h"

#include "foundation/uQirValidateSW.h"

namespace loader {

TResString rsCaptionPrefix("QIR");
TResString rsVersionPrefix("V");
TResString rsHintBefore("Bitte schalten Sie den QIR-Datenlogger ein und verbinden Sie ihn mit dem PC.");
// Joins the sentence of rsNothingFound and the request of rsHintBefore, then asks for another try.
// A new wording of either should be carried over here.
TResString rsHintFailed("Es konnte kein Gerät gefunden werden !\r\nBitte schalten Sie den QIR-Datenlogger ein und "
                        "verbinden Sie ihn mit dem PC. Versuchen Sie es dann bitte erneut.");
TResString rsBtnClose("&Beenden");
TResString rsMemoAll("Alle Comports nach QIR-Datenloggern durchsuchen (Vollständige Suche).");
// The ampersand marks the shortcut letter, as is usual for button labels. Both searches read
// "Suchen", so this one takes U and rsBtnSearchFast takes S; the translations are split too, into
// A and S in English and E and R in French.
TResString rsBtnSearchAll("S&uchen");
TResString rsMemoFast("Ausgewählten Comports nach QIR-Datenloggern durchsuchen (Schnelle Suche).");
TResString rsBtnSearchFast("&Suchen");
TResString rsMemoList(
    "Alle Comports nach QIR-Datenloggern durchsuchen und in einer Liste anzeigen (Liste erstellen).");
TResString rsBtnSearchList("&Liste erstellen");
TResString rsNoProgram("Keine zu startende Applikation ausgewählt !");
// The placeholder takes the program; the brackets around it are part of the text.
TResString rsProgramMissing("Programm [%s] nicht vorhanden !");
TResString rsDemoCaption("Demonstrationsmodus");
TResString rsDemoLabel("Es konnte kein Gerät gefunden werden !\r\nMöchten Sie den Demonstrationsmodus starten ?");
// Asks the same as rsDemoLabel, but its first line names QirTa, the one logger whose row in the
// loader table has a shock program.
TResString rsShockDemoQuestion(
    "Es konnte kein QirTa-Datenlogger gefunden werden !\r\nMöchten Sie den Demonstrationsmodus starten ?");
TResString rsWait("Bitte warten ..");
TResString rsColPort("Serieller Port");
TResString rsColDevice("Gerät");
TResString rsColSn("SN");
TResString rsColName("Name");
TResString rsPortNotOpened("Comport kann nicht geöffnet werden !");
TResString rsNothingFound("Es konnte kein Gerät gefunden werden !");
// Takes three strings in the order device, serial number, port. The placeholders carry no numbers,
// so a translation with another word order would swap the values. Filled with "QirTa", "123" and
// "COM3" it begins "Gefunden: QirTa (SN 123) an COM3."
TResString rsEditionRefuses("Gefunden: %s (SN %s) an %s. Diese Ausgabe des Programms arbeitet nicht mit diesem "
                            "Datenlogger.");
TResString rsBtnRepeat("&Wiederholen");
TResString rsBtnBack("&Zurück");

namespace {
// After the object come English, German and French, in that order; a swapped pair would still
// compile and show the wrong language. Rows hold the addresses of the strings, not copies of them.
// The last row serves rsNoStartPermission, which is not among the strings defined above.
const TLanguageRes cTable[] = {
    {&rsCaptionPrefix, "QIR", "QIR", "QIR"},
    {&rsVersionPrefix, "V", "V", "V"},
    {&rsHintBefore, "Please switch the QIR data logger on and connect it to the PC.",
     "Bitte schalten Sie den QIR-Datenlogger ein und verbinden Sie ihn mit dem PC.",
     "Allumez l’enregistreur de données QIR et connectez-le au PC."},
    {&rsHintFailed,
     "No hardware found!\r\nPlease switch the QIR data logger on and connect it to the PC. Then please try again.",
     "Es konnte kein Gerät gefunden werden !\r\nBitte schalten Sie den QIR-Datenlogger ein und verbinden Sie ihn "
     "mit dem PC. Versuchen Sie es dann bitte erneut.",
     "Matériel introuvable!\r\nAllumez l’enregistreur de données QIR et connectez-le au PC, SVP. Ensuite, renouvelez la "
     "procédure, SVP."},
    {&rsBtnClose, "&Exit", "&Beenden", "&Quitter"},
    {&rsMemoAll, "Scan all COM ports for QIR data loggers (complete search).",
     "Alle Comports nach QIR-Datenloggern durchsuchen (Vollständige Suche).",
     "Recherche des enregistreurs de données QIR dans tous les ports de communication série COM (recherche complète)"},
    {&rsBtnSearchAll, "Se&arch", "S&uchen", "R&echercher"},
    {&rsMemoFast, "Scan selected COM ports for QIR data loggers (quick search).",
     "Ausgewählten Comports nach QIR-Datenloggern durchsuchen (Schnelle Suche).",
     "Recherche des enregistreurs de données QIR dans les ports de communication série COM sélectionnés (recherche "
     "rapide)."},
    {&rsBtnSearchFast, "&Search", "&Suchen", "&Rechercher"},
    {&rsMemoList, "Scan all COM ports for QIR data loggers and display the results as a list (create list).",
     "Alle Comports nach QIR-Datenloggern durchsuchen und in einer Liste anzeigen (Liste erstellen).",
     "Recherche des enregistreurs de données QIR dans tous les ports de communication série COM et afficher le "
     "résultat dans "
     "une liste (créer une liste)."},
    {&rsBtnSearchList, "&Create list", "&Liste erstellen", "&Créer une liste"},
    {&rsNoProgram, "No application selected to start!", "Keine zu startende Applikation ausgewählt !",
     "Aucune application à démarrer n’a été sélectionnée!"},
    {&rsProgramMissing, "Program [%s] not available!", "Programm [%s] nicht vorhanden !",
     "Programme [%s] n’est pas disponible !"},
    {&rsDemoCaption, "Demonstration mode", "Demonstrationsmodus", "Mode démonstration"},
    {&rsDemoLabel, "No hardware found!\r\nWould you like to start the demonstration mode ?",
     "Es konnte kein Gerät gefunden werden !\r\nMöchten Sie den Demonstrationsmodus starten ?",
     "Aucun appareil n’a été trouvé !\r\nVoulez-vous démarrer le mode démonstration ?"},
    {&rsShockDemoQuestion, "No QirTa data logger found!\r\nWould you like to start the demonstration mode ?",
     "Es konnte kein QirTa-Datenlogger gefunden werden !\r\nMöchten Sie den Demonstrationsmodus starten ?",
     "Aucun appareil (QirTa) n’a été trouvé !\r\nVoulez-vous démarrer le mode démonstration ?"},
    {&rsWait, "Please wait ..", "Bitte warten ..", "Veuillez patienter, SVP.."},
    {&rsColPort, "COM port", "Serieller Port", "Port de communication série (COM)"},
    {&rsColDevice, "Unit", "Gerät", "Appareil"},
    {&rsColSn, "SN", "SN", "SN"},
    {&rsColName, "Name", "Name", "Nom"},
    {&rsPortNotOpened, "Cannot open comport !", "Comport kann nicht geöffnet werden !",
     "Impossible d’ouvrir le port de communication série (COM) !"},
    {&rsNothingFound, "No hardware found!", "Es konnte kein Gerät gefunden werden !", "Matériel introuvable !"},
    {&rsEditionRefuses, "Found: %s (SN %s) at %s. This edition of the program does not work with this data logger.",
     "Gefunden: %s (SN %s) an %s. Diese Ausgabe des Programms arbeitet nicht mit diesem Datenlogger.",
     "Trouvé : %s (SN %s) sur %s. Cette édition du programme ne fonctionne pas avec cet enregistreur."},
    {&rsBtnRepeat, "&Repeat", "&Wiederholen", "&Renouveler"},
    {&rsBtnBack, "&Back", "&Zurück", "&Retour"},
    {&rsNoStartPermission, "You are not authorized to start this program !",
     "Sie haben keine Berechtigung zum Start dieses Programms !",
     "Vous n’êtes pas autorisé à démarrer ce programme !"},
};
} // namespace

// The view covers a static array, so it outlasts the call and the caller frees nothing. Its length
// comes from the array itself, so a new row needs no count to be adjusted.
std::span<const TLanguageRes> LoaderLanguageTable()
{
    return cTable;
}

} // namespace loader
