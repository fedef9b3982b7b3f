#pragma once
// The rules of the display-template editor: how a curve entry is shown in a
// list, how an entry typed on the entry page is added or changed (also over a
// channel range), and what accepting the editor writes. No window here.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "datafile/uQisSettings1V2.h"
#include "foundation/uLanguage1V2.h"

namespace templ {

extern TResString rsHeadList, rsHeadImport, rsBtnModify, rsBtnAdd, rsBtnImport, rsBtnDelete, rsBtnAccept,
    rsBtnCancel, rsRange, rsRangeFrom, rsRangeTo, rsNote1, rsNote2, rsRangeWrong, rsColModul, rsColSensor,
    rsColName, rsColAxis, rsColColour, rsColWidth, rsColStyle, rsColFormat, rsBtnSave, rsBtnClose;

std::span<const TLanguageRes> TemplateLanguageTable();

// The name with "%%" made one "%" and the first "%n" replaced by Number (or
// removed without one); what follows that "%n" is copied unchanged.
std::string ExpandCurveName(const std::string& sName, std::optional<int> Number);

// The eight list cells of an entry: module, sensor, name, axis text, colour as
// a decimal number, width text, style text, format; an invalid value has "*"
// in front.
std::vector<std::string> CurveRowTexts(const TQisSettingsCurve& Curve);

// What the entry page holds: the names, and per value its input and whether
// it is set.
struct TCurveEntryInput {
    std::string sModulName, sChannelName;
    std::string sName;
    bool bName = true;
    int iAxis = 0; // list index
    bool bAxis = true;
    int nColor = 0; // decimal platform colour 0x00BBGGRR
    bool bColor = true;
    int iWidth = 0; // list index, width - 1
    bool bWidth = true;
    int iType = 0; // list index
    bool bType = true;
    std::string sFormat = "0";
    bool bFormat = true;
    bool bRange = false; // only while adding
    int iFrom = 1, iTo = 1;
};

// The entry page's defaults for "add": all set, axis inactive, black, width 1,
// line, the first format, no range from 1 to 1.
TCurveEntryInput NewEntryInput();
// The entry page for changing Curve (no range).
TCurveEntryInput EntryInputOf(const TQisSettingsCurve& Curve);

// Writes the page's values into Curve; Number as in ExpandCurveName.
void ReadEntryInput(const TCurveEntryInput& Input, std::optional<int> Number, TQisSettingsCurve& Curve);

// "Übernehmen" on the entry page: changes entry Index of Settings, or adds
// (Index < 0) one entry or one per channel of the range. Returns an error
// text (and changes nothing) for a range whose end lies before its start.
std::optional<std::string> AcceptEntry(TQisSettings& Settings, int Index, const TCurveEntryInput& Input);

// Moves the checked entries of Import to the end of Settings, in order.
void MoveImported(TQisSettings& Import, const std::vector<bool>& Checked, TQisSettings& Settings);

// "Übernehmen" on the list page: names made valid, only the curve sections
// of sFileName rewritten.
void SaveTemplate(TQisSettings& Settings, const std::string& sFileName);

// The text view's "Speichern": the file's previous content kept under the
// same name with the extension "BAK" (t.qis -> t.BAK), then Text written.
// A missing file gets no backup. EFCreateError / EWriteError on failure; the
// file stays as it was when the backup cannot be written.
void SaveWithBackup(const std::string& sFileName, const std::string& Text);
std::string BackupNameOf(const std::string& sFileName);

} // namespace templ
