/*
 * Supplies the text table of the card window in English, German and French. Each row of the
 * constant array ties a string object, given by its address, to its three translations. On the
 * first call the function copies the shared rows and then these into one list; every later call
 * hands out a view of that same list.
 */
#include "readers/card/ui/uCardLanguage.h"

#include "readers/card/ui/uCardMain.h"
#include "readers/ui/uReaderLanguage.h"

#include <vector>

namespace card {

namespace {
// The columns after the address are English, German, French, in that order. A row stores the
// address of an object defined in uCardMain.cpp, so a new text needs its definition and extern
// declaration there and a row here.
const TLanguageRes cCardRows[] = {
    {&rsCardLabel5, "This program can read the data of the provided 4GB microSD card.",
     "Mit diesem Programm können die Daten der mitgelieferten microSD-Karte 4GB gelesen werden.",
     "Ce programme peut lire les données sur la carte mémoire SD 4GB ci-incluse."},
    {&rsReadCardDir, "Read SD card directory..", "Lesen des SD-Kartenverzeichnisses..",
     "Lire dossier de la carte mémoire SD.."},
    {&rsReadCardData, "Read SD card memory..", "Lesen der SD-Kartendaten..", "Lire données de la carte mémoire SD.."},
    {&rsNext, "Next", "Weiter", "Suivant"},
    {&rsBack, "Back", "Zurück", "Retour"},
    {&rsReadNewly, "Read newly", "Neu lesen", "Lire nouvellement"},
    {&rsDirectory, "Directory", "Verzeichnis", "Répertoire"},
    {&rsRepeat, "Repeat", "Wiederholen", "Renouveler"},
    {&rsTitleCutChannels, "1. Measurement channels", "1. Messkanäle", "1. Canaux mesurage"},
    {&rsColChannel, "Channel", "Kanal", "Canal"},
    {&rsColUnit, "Unit", "Einheit", "Unité"},
    {&rsColValues, "Measurement parameter", "Messwerte", "Paramètres de mesure"},
    {&rsTitleCutTime, "2. Measurement time", "2. Messzeit", "2. Temps mesurage"},
    {&rsCutTimeStart, "Start time", "Startzeit", "Temps de démarrage"},
    {&rsCutTimeBegin, "Beginning [s]", "Beginn [s]", "Début [s]"},
    {&rsCutTimeEnd, "End [s]", "Ende [s]", "Fin [s]"},
    {&rsTitleCutFile, "3. Destination file", "3. Ausgangsdatei", "3. Fichier de destination"},
    {&rsCutFileFormat, "File format", "Dateiformat", "Format de fichier"},
    {&rsCutFileSize, "Limitation parameter", "Grössenbegrenzung", "Limitation paramètre"},
    {&rsCutFileMax, "Maximum", "Maximum", "Maximum"},
    {&rsCutFileValues, "Values", "Werte", "Valeurs"},
    {&rsTitleOptionFile, "4. Options", "4. Optionen", "4. Options"},
    {&rsOptionCsv, "Start CSV-converter", "CSV-Konverter starten", "Démarrer le convertisseur CSV"},
    {&rsOptionViewer, "Start Viewer", "Viewer starten", "Démarrer le visionneur (Viewer)"},
    {&rsNoData, "This record holds no measurement values!", "Dieser Record enthält keine Messwerte !",
     "Cet enregistrement ne contient aucune valeur de mesure !"},
};
} // namespace

std::span<const TLanguageRes> CardReaderLanguageTable()
{
    // The caller gets a span, which owns nothing, so the rows must outlive the call. A static
    // local does that, and since it is const and built just once, views handed out earlier stay
    // valid.
    static const std::vector<TLanguageRes> rows = [] {
        const auto shared = QirTaReaderLanguageTable();
        // The shared rows are copied because a span can cover only one contiguous block, and the
        // two tables lie apart in memory.
        std::vector<TLanguageRes> r(shared.begin(), shared.end());
        r.insert(r.end(), std::begin(cCardRows), std::end(cCardRows));
        return r;
    }();
    return rows;
}

} // namespace card
