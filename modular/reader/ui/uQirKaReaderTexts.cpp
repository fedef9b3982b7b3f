// The two-language text table of qirka_reader: the rows of the reader window
// frame and the error texts (as the other readers have them), then the
// QirKa reader's own.
#include <iterator>
#include <vector>

#include "modular/reader/ui/uMainQirKa.h"
#include "readers/ui/uReaderLanguage.h"

namespace {

using language1v1::TLanguageRes;

const TLanguageRes cOwnRows[] = {
    {&modular::rsColModule, "Module", "Modules"},
    {&modular::rsColModul, "Modul", "Module"},
    {&modular::rsColFileName, "Dateiname", "File name"},
    {&modular::rsColTest, "Test", "Test"},
    {&modular::rsStatic, "statisch", "static"},
    {&modular::rsDynamic, "dynamisch", "dynamic"},
    {&modular::rsLblInfoDetail, "Record", "Record"},
    {&modular::rsOutputActive, "ACHTUNG: Der Ausgabe-Manager ist aktiv !", "ATTENTION: The output manager is active !"},
    {&modular::rsMemoryAnomaly,
     "ACHTUNG: Der Speicher des Qir weist eine Unregelmässigkeit auf !\n\r\n\rVor der nächsten Datenaufzeichnung muss "
     "dieser Speicher\n\rmit dem Programm \"Format\" neu formatiert werden !",
     "ATTENTION: The memory of the Qir shows an irregularity !\n\r\n\rBefore the next recording this memory\n\rmust "
     "be formatted again with the program \"Format\" !"},
    {&modular::rsSaveNamedFiles, "Sollen bereits benannte Dateien gespeichert werden ?",
     "Do you want to save files already named?"},
    {&modular::rsCannotCreateFile, "Datei \"%s\" kann nicht erstellt werden !", "File \"%s\" cannot be created !"},
    {&modular::rsPwdReaderCaption, "Passwort", "Password"},
    {&modular::rsPwdReaderPrompt, "Bitte Passwort (max. 5 Zeichen) eingeben :",
     "Please enter the password (max. 5 characters) :"},
    {&modular::rsPwdReaderOK, "OK", "OK"},
    {&modular::rsPwdReaderCancel, "Abbrechen", "Cancel"},
};

} // namespace

std::span<const language1v1::TLanguageRes> QirKaReaderLanguageTable()
{
    static const std::vector<language1v1::TLanguageRes> rows = [] {
        std::vector<language1v1::TLanguageRes> r;
        // The frame's rows and the error texts of the other readers, German and English.
        for (const ::TLanguageRes& row : QirPeReaderLanguageTable()) r.push_back({row.PTR, row.DEU, row.ENG});
        r.insert(r.end(), std::begin(cOwnRows), std::end(cOwnRows));
        return r;
    }();
    return rows;
}
