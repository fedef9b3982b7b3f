/*
 * Turns curve entries of a display template into list texts and page inputs, writes the page
 * inputs back into entries, and saves the result. An entry to be changed goes through EntryInputOf
 * to the page and returns through AcceptEntry and ReadEntryInput; a new one starts from
 * NewEntryInput. Each optional value travels with its Valid flag, so a value that is switched off
 * is still kept. SaveTemplate writes the curve list, while SaveWithBackup replaces a whole file
 * with edited text.
 */
#include "panel/uTemplateEdit.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/uAtomicFile.h"

#include "foundation/uNumbers.h"

namespace templ {

TResString rsHeadList("vorhandene Sensor-Formate");
TResString rsHeadImport("zu importierende Formate");
TResString rsBtnModify("Bearbeiten");
TResString rsBtnAdd("Hinzufügen");
TResString rsBtnImport("Import");
TResString rsBtnDelete("Löschen");
TResString rsBtnAccept("Übernehmen");
TResString rsBtnCancel("Abbrechen");
TResString rsRange("Kanalbereich");
TResString rsRangeFrom("von");
TResString rsRangeTo("bis");
TResString rsNote1("Hinweis:");
TResString rsNote2("Im Eingabefeld Name für Kanalnummer %n eingeben.");
TResString rsRangeWrong("Bereichsangaben sind falsch !");
TResString rsColModul("Modul");
TResString rsColSensor("Sensor");
TResString rsColName("Name");
TResString rsColAxis("Achse");
TResString rsColColour("Farbe");
TResString rsColWidth("Strichstärke");
TResString rsColStyle("Stil");
TResString rsColFormat("Format");
TResString rsBtnSave("Speichern");
TResString rsBtnClose("Schliessen");

namespace {
// Each row ties a text to its English, German and French wording, in that order. The two choice
// lists at the end must keep their item order in every language, because entries store the
// position and not the word.
const TLanguageRes cTable[] = {
    {&rsHeadList, "Existing sensor formats", "vorhandene Sensor-Formate", "Formats de capteur disponibles"},
    {&rsHeadImport, "Formats to be imported", "zu importierende Formate", "Formats à importer"},
    {&rsBtnModify, "Modify", "Bearbeiten", "Modifier"},
    {&rsBtnAdd, "Add", "Hinzufügen", "Ajouter"},
    {&rsBtnImport, "Import", "Import", "Importer"},
    {&rsBtnDelete, "Delete", "Löschen", "Effacer"},
    {&rsBtnAccept, "Accept", "Übernehmen", "Confirmer"},
    {&rsBtnCancel, "Cancel", "Abbrechen", "Annuler"},
    {&rsRange, "Channel range", "Kanalbereich", "Gamme de canal"},
    {&rsRangeFrom, "from", "von", "de"},
    {&rsRangeTo, "to", "bis", "à"},
    {&rsNote1, "Note:", "Hinweis:", "NB:"},
    {&rsNote2, "Enter name for channel number %n in input field.", "Im Eingabefeld Name für Kanalnummer %n eingeben.",
     "Entrer dans le champ de saisie un nom désignant le numéro de canal %n."},
    {&rsRangeWrong, "Range information is wrong!", "Bereichsangaben sind falsch !",
     "Les données saisies sont erronées !"},
    {&rsColModul, "Module", "Modul", "Module"},
    {&rsColSensor, "Sensor", "Sensor", "Capteur"},
    {&rsColName, "Name", "Name", "Nom"},
    {&rsColAxis, "Axis", "Achse", "Axe"},
    {&rsColColour, "Colour", "Farbe", "Couleur"},
    {&rsColWidth, "Line width", "Strichstärke", "Épaisseur de ligne"},
    {&rsColStyle, "Style", "Stil", "Style"},
    {&rsColFormat, "Format", "Format", "Format"},
    {&rsBtnSave, "Save", "Speichern", "Enregistrer"},
    {&rsBtnClose, "Close", "Schliessen", "Fermer"},
    // The shared choice lists, as the editor names them (comma texts: an item
    // with a blank is quoted).
    {&rsAxisSideList, "inactive,left,right", "inaktiv,links,rechts", "inactif,\"à gauche\",\"à droite\""},
    {&rsLineTypeList, "Line,Line+Point,Point", "Linie,Linie+Punkt,Punkt", "Ligne,Ligne+Point,Point"},
};

// The star marks a value that is present but switched off, so the user still sees what would
// apply.
std::string Cell(bool bValid, const std::string& s) { return bValid ? s : "*" + s; }

// An index outside the list gives an empty text, so a translation with fewer items cannot cause a
// read past its end.
std::string ItemOf(const std::string& sCommaList, int Index)
{
    const auto Items = CommaTextToList(sCommaList);
    return Index >= 0 && Index < static_cast<int>(Items.size()) ? Items[Index] : std::string();
}
} // namespace

std::span<const TLanguageRes> TemplateLanguageTable() { return cTable; }

// Scans from left to right, so "%%" is consumed as a pair before its second sign could start a
// "%n". With 7, "a%%b%nc%n" becomes "a%b7c%n": the return at the first "%n" leaves the rest
// untouched, including any later "%%". A single "%" before another character, or at the end, is
// copied.
std::string ExpandCurveName(const std::string& sName, std::optional<int> Number)
{
    std::string sOut;
    for (size_t i = 0; i < sName.size(); ++i) {
        if (sName[i] == '%' && i + 1 < sName.size()) {
            if (sName[i + 1] == '%') {
                sOut += '%';
                ++i;
                continue;
            }
            if (sName[i + 1] == 'n') {
                if (Number) sOut += std::to_string(*Number);
                return sOut + sName.substr(i + 2);
            }
        }
        sOut += sName[i];
    }
    return sOut;
}

std::vector<std::string> CurveRowTexts(const TQisSettingsCurve& c)
{
    return {Cell(c.sModulName.Valid, c.sModulName.Value),
            Cell(c.sChannelName.Valid, c.sChannelName.Value),
            Cell(c.sName.Valid, c.sName.Value),
            Cell(c.nAxis.Valid, ItemOf(GetAxisSideList(), ClampAxisSide(c.nAxis.Value))),
            Cell(c.nColor.Valid, std::to_string(c.nColor.Value)),
            Cell(c.nWidth.Valid, ItemOf(GetWidthList(), ClampWidth(c.nWidth.Value) - 1)),
            Cell(c.nType.Valid, ItemOf(GetLineTypeList(), ClampLineType(c.nType.Value))),
            Cell(c.sFormat.Valid, c.sFormat.Value)};
}

TCurveEntryInput NewEntryInput()
{
    TCurveEntryInput In;
    // Without any number format the field becomes empty instead of keeping the default "0" of the
    // struct.
    const auto Formats = CommaTextToList(GetNumberFormatList());
    In.sFormat = Formats.empty() ? std::string() : Formats.front();
    return In;
}

// Inputs are filled even where the flag is off, so switching a value on again brings back the
// stored one. The flags of module and channel name are not carried over, as ReadEntryInput sets
// both to true. bRange keeps its default false.
TCurveEntryInput EntryInputOf(const TQisSettingsCurve& c)
{
    TCurveEntryInput In;
    In.sModulName = c.sModulName.Value;
    In.sChannelName = c.sChannelName.Value;
    In.sName = c.sName.Value;
    In.bName = c.sName.Valid;
    In.iAxis = ClampAxisSide(c.nAxis.Value);
    In.bAxis = c.nAxis.Valid;
    In.nColor = c.nColor.Value;
    In.bColor = c.nColor.Valid;
    In.iWidth = ClampWidth(c.nWidth.Value) - 1;
    In.bWidth = c.nWidth.Valid;
    In.iType = ClampLineType(c.nType.Value);
    In.bType = c.nType.Valid;
    In.sFormat = c.sFormat.Value;
    In.bFormat = c.sFormat.Valid;
    return In;
}

void ReadEntryInput(const TCurveEntryInput& In, std::optional<int> Number, TQisSettingsCurve& c)
{
    c.sModulName = {In.sModulName, true};
    // The number is appended to the channel name itself, without needing a "%n": "K" with 3
    // becomes "K3". The display name gets the number only where "%n" stands.
    c.sChannelName = {Number ? In.sChannelName + std::to_string(*Number) : In.sChannelName, true};
    c.sName = {ExpandCurveName(In.sName, Number), In.bName};
    c.nAxis = {ClampAxisSide(In.iAxis), In.bAxis};
    c.nColor = {In.nColor, In.bColor};
    // Reverses the step in EntryInputOf: list index 0 is stored as width 1.
    c.nWidth = {ClampWidth(In.iWidth + 1), In.bWidth};
    c.nType = {ClampLineType(In.iType), In.bType};
    c.sFormat = {In.sFormat, In.bFormat};
}

std::optional<std::string> AcceptEntry(TQisSettings& Settings, int Index, const TCurveEntryInput& In)
{
    // When changing an entry the range fields are ignored, and no number is passed, so a "%n" in
    // the name is removed.
    if (Index >= 0) {
        ReadEntryInput(In, std::nullopt, *Settings.CurveList.GetItem(Index));
        return std::nullopt;
    }
    if (!In.bRange) {
        ReadEntryInput(In, std::nullopt, *Settings.CurveList.Add());
        return std::nullopt;
    }
    // This test must come before the first Add, since entries already added would not be taken
    // back. Equal ends are valid: 2 to 4 adds three entries, 3 to 3 adds one.
    if (In.iTo < In.iFrom) return rsRangeWrong.Text();
    for (int n = In.iFrom; n <= In.iTo; ++n) ReadEntryInput(In, n, *Settings.CurveList.Add());
    return std::nullopt;
}

void MoveImported(TQisSettings& Import, const std::vector<bool>& Checked, TQisSettings& Settings)
{
    // From the end, so the indices of the rows still to look at stay put;
    // the moved entries are then appended in their list order.
    std::vector<std::unique_ptr<TQisSettingsCurve>> Moved;
    // Checked may be shorter or longer than the list; rows without a matching flag stay in Import.
    const int n = std::min<int>(Import.CurveList.Count(), static_cast<int>(Checked.size()));
    for (int i = n - 1; i >= 0; --i) {
        if (!Checked[i]) continue;
        // The copy has to be taken before Delete removes the entry it is made from.
        Moved.push_back(std::make_unique<TQisSettingsCurve>(*Import.CurveList.GetItem(i)));
        Import.CurveList.Delete(i);
    }
    // Moved was filled backwards, so it is read in reverse: with rows 1 and 3 checked it holds 3,
    // 1 and the entries are appended as 1, 3.
    for (auto it = Moved.rbegin(); it != Moved.rend(); ++it) Settings.CurveList.Add(std::move(*it));
}

void SaveTemplate(TQisSettings& Settings, const std::string& sFileName)
{
    // This changes the entries in Settings itself, so the caller's list shows both names as valid
    // afterwards.
    for (int i = 0; i < Settings.CurveList.Count(); ++i) {
        auto* c = Settings.CurveList.GetItem(i);
        c->sModulName.Valid = true;
        c->sChannelName.Valid = true;
    }
    Settings.SaveCurveFile(sFileName);
}

std::string BackupNameOf(const std::string& sFileName)
{
    // Only the last extension is exchanged: "a.b.qis" gives "a.b.BAK", and a name without one gets
    // ".BAK" added.
    return std::filesystem::path(sFileName).replace_extension(".BAK").string();
}

void SaveWithBackup(const std::string& sFileName, const std::string& Text)
{
    const auto Write = [](const std::string& sTarget, const std::string& Bytes) {
        TAtomicFile out(sTarget);
        out.Write(Bytes.data(), Bytes.size());
        out.Commit();
    };
    std::error_code ec;
    // With ec the test does not throw; a path that cannot be examined counts as no regular file,
    // and the backup is skipped.
    if (std::filesystem::is_regular_file(sFileName, ec)) {
        std::ifstream in(sFileName, std::ios::binary);
        if (!in) throw EFCreateError("Kann Datei \"" + sFileName + "\" nicht öffnen !");
        std::ostringstream Old;
        Old << in.rdbuf();
        // The old content is read completely and its backup written before the target is touched;
        // an exception here leaves the function before the last Write. An earlier backup of the
        // same name is replaced.
        Write(BackupNameOf(sFileName), Old.str());
    }
    Write(sFileName, Text);
}

} // namespace templ
