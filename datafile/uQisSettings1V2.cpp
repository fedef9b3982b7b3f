/*
 * Loads and saves display settings, curve lists and calculation lists as INI sections, and holds
 * them as values that carry a Valid flag. An open or save call points FFile at an INI object for
 * its own duration; the section code then sets FSection, and the small Read and Write methods work
 * on that pair, so they may run only inside such a call. A save sets FWriteAll before it writes,
 * which decides whether values that are not Valid go out too. Opening a settings file replaces the
 * texts but only restyles curves already in CurveList, matched by name through TQisCurveIndex,
 * while opening a curve or calculation file appends to its list.
 */
#include "datafile/uQisSettings1V2.h"

#include "foundation/uIniFile.h"
#include "datafile/uQisFloatText.h"

#include <unordered_map>

namespace {
// The position in these arrays ties a section to Fonts[i], Axes[i] or Cursors[i] in both
// ReadGeneral and WriteGeneral. Reordering the names would load existing files into the wrong
// elements.
const char* const cFontSections[4] = {"Font Title", "Font Axes", "Font Legend", "Font Text"};
const char* const cAxisSections[3] = {"Axis Bottom", "Axis Left", "Axis Right"};
const char* const cCursorSections[2] = {"Cursor1", "Cursor2"};

// Under the Windows profile rules one enclosing pair of quotes is dropped on reading, so blanks at
// the ends of a text survive a save and a load.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The INI object of one open or save call; gone when the call ends, also on error.
class TFileScope {
public:
    // FRef is set only after FIni is constructed, so a constructor that throws leaves the pointer
    // as it was.
    TFileScope(TWinIniFile*& ref, const std::string& sFileName) : FRef(ref), FIni(sFileName) { FRef = &FIni; }
    // Runs before FIni is destroyed, so FFile does not dangle. It resets to null and not to an
    // earlier value, so these scopes must not be nested on the same pointer; ReadCurves, which
    // runs inside OpenFile, uses a restoring scope instead.
    ~TFileScope() { FRef = nullptr; }
    TWinIniFile& Ini() { return FIni; }

private:
    TWinIniFile*& FRef;
    TWinIniFile FIni;
};

// Brings a value just read into lo..hi. A negative outside means the nearer bound: with 0, 2, -1 a
// 5 becomes 2. Otherwise outside replaces the value on either side: with 0, 2, 0 a 7 becomes 0.
void Limit(TQisInt& v, int lo, int hi, int outside)
{
    // A key that was absent leaves the value the caller already had, without a range check.
    if (!v.Valid) return;
    if (v.Value < lo) v.Value = outside < 0 ? lo : outside;
    else if (v.Value > hi) v.Value = outside < 0 ? hi : outside;
}
} // namespace

// ---- curve ----

bool TQisSettingsCurve::IsAlarm(double value) const
{
    // The comparisons below are strict, so a value equal to a limit raises no alarm, and a NaN
    // raises none in any mode. With L1 = 10 and L2 = 20, a 15 alarms in mode 3 and a 25 in mode 4,
    // but a 10 in neither.
    double L1 = LValue1.Value, L2 = LValue2.Value;
    switch (LAlarm.Value) {
    case 1: return value < L1;
    case 2: return value > L1;
    case 3: return value > L1 && value < L2;
    case 4: return value < L1 || value > L2;
    default: return false;
    }
}

// ---- settings ----

TQisSettings::TQisSettings() { Clear(); }

TQisSettings::~TQisSettings() = default;

// Sets defaults in the Value parts and does not touch the Valid flags of the fields it assigns. As
// the read methods keep Value when a key is absent, these defaults are what a sparse file leaves
// in place after a Clear.
void TQisSettings::Clear()
{
    CalcList.Clear();
    CurveList.Clear();
    FTitle.Value = "";
    FFoot.Value = "";
    FShowQirname.Value = true;
    FShowStarttime.Value = true;
    FDispLimits.Value = false;
    FViewCalc.Value = false;
    FViewLimit.Value = false;
    FOnlineRate.Value = 1000;
    FDispTime.Value = 0;
    for (TQisSettingsFont& f : Fonts) {
        f.Name.Value = "Arial";
        f.Size.Value = 8;
        f.Style.Value = 0;
    }
    for (std::size_t i = 0; i < Axes.size(); ++i) {
        TQisSettingsAxis& a = Axes[i];
        a.sName.Value = "";
        a.bAuto.Value = true;
        a.Min.Value = a.Max.Value = a.Inc.Value = 0;
        a.bGrid.Value = false;
        // Index 0 is the bottom axis, in the order of cAxisSections, and has a default of its own.
        a.sFormat.Value = i == 0 ? "" : "0.000";
    }
    for (TQisSettingsCursor& c : Cursors) {
        c.nAxis.Value = 0;
        c.nWidth.Value = 0;
        c.sFormatX.Value = "0.000";
        c.sFormatY.Value = "0.000";
    }
    FPrintMargins.Value = {};
    FPrintLandscape.Value = true;
    FPrintProportional.Value = false;
    FLegendExt.Value = true;
    TextList.Clear();
}

// Copies the settings and the three lists, but not FFile, FSection and FWriteAll, which are
// working state of a running open or save. A new setting has to be added here as well as in Clear,
// ReadGeneral and WriteGeneral.
void TQisSettings::Assign(const TQisSettings& Source)
{
    // Keeps the lists from being assigned from themselves further down.
    if (&Source == this) return;
    FTitle = Source.FTitle;
    FShowQirname = Source.FShowQirname;
    FFoot = Source.FFoot;
    FShowStarttime = Source.FShowStarttime;
    FPrintLandscape = Source.FPrintLandscape;
    FPrintProportional = Source.FPrintProportional;
    FLegendExt = Source.FLegendExt;
    FPrintMargins = Source.FPrintMargins;
    FOnlineRate = Source.FOnlineRate;
    FDispTime = Source.FDispTime;
    FDispLimits = Source.FDispLimits;
    FViewCalc = Source.FViewCalc;
    FViewLimit = Source.FViewLimit;
    Fonts = Source.Fonts;
    Axes = Source.Axes;
    Cursors = Source.Cursors;
    CurveList.Assign(Source.CurveList);
    CalcList.Assign(Source.CalcList);
    TextList.Assign(Source.TextList);
}

void TQisSettings::DeleteCurve(int idx)
{
    // An index outside the list, such as -1 for no selection, is ignored.
    if (idx >= 0 && idx < CurveList.Count()) CurveList.Delete(idx);
}

// ---- single keys of FSection ----

void TQisSettings::ReadStr(const char* Key, TQisStr& v)
{
    // Valid tells whether the key stands in the file. When it does not, Value keeps its former
    // content, which is how defaults and earlier settings survive. ReadInt and ReadBool follow the
    // same rule.
    v.Valid = FFile->ValueExists(FSection, Key);
    if (v.Valid) v.Value = FFile->ReadString(FSection, Key, v.Value);
}

void TQisSettings::ReadInt(const char* Key, TQisInt& v)
{
    v.Valid = FFile->ValueExists(FSection, Key);
    if (v.Valid) v.Value = FFile->ReadInteger(FSection, Key, v.Value);
}

void TQisSettings::ReadBool(const char* Key, TQisBool& v)
{
    v.Valid = FFile->ValueExists(FSection, Key);
    if (v.Valid) v.Value = FFile->ReadBool(FSection, Key, v.Value);
}

void TQisSettings::ReadDbl(const char* Key, TQisDbl& v)
{
    // Valid needs both the key and a text that converts completely; QisStrToFloat leaves Value
    // untouched when it fails, so a malformed number acts like an absent key.
    v.Valid = FFile->ValueExists(FSection, Key) && QisStrToFloat(FFile->ReadString(FSection, Key, ""), v.Value);
}

void TQisSettings::WriteStr(const char* Key, const TQisStr& v)
{
    // With FWriteAll off, a value that was never Valid is left out, so a later load finds no key
    // and keeps its own default. The other write methods decide the same way.
    if (FWriteAll || v.Valid) FFile->WriteString(FSection, Key, Quoted(v.Value));
}

void TQisSettings::WriteInt(const char* Key, const TQisInt& v)
{
    if (FWriteAll || v.Valid) FFile->WriteInteger(FSection, Key, v.Value);
}

void TQisSettings::WriteBool(const char* Key, const TQisBool& v)
{
    if (FWriteAll || v.Valid) FFile->WriteBool(FSection, Key, v.Value);
}

void TQisSettings::WriteDbl(const char* Key, const TQisDbl& v)
{
    // Written as text through QisFloatToStr, so the decimal separator is a point whatever the
    // program's settings are, matching what ReadDbl accepts.
    if (FWriteAll || v.Valid) FFile->WriteString(FSection, Key, Quoted(QisFloatToStr(v.Value)));
}

// ---- the fixed sections ----

void TQisSettings::ReadGeneral()
{
    // FSection stays in force until the next assignment, so each group of keys must directly
    // follow the line that names its section.
    FSection = "General";
    ReadStr("Title", FTitle);
    ReadBool("ShowName", FShowQirname);
    ReadStr("Foot", FFoot);
    ReadBool("ShowTime", FShowStarttime);
    ReadInt("OnlineRate", FOnlineRate);
    ReadInt("DispTime", FDispTime);
    ReadBool("DispLimits", FDispLimits);
    ReadBool("ViewCalc", FViewCalc);
    ReadBool("ViewLimit", FViewLimit);
    for (int i = 0; i < 4; ++i) {
        FSection = cFontSections[i];
        ReadStr("Name", Fonts[i].Name);
        ReadInt("Size", Fonts[i].Size);
        ReadInt("Style", Fonts[i].Style);
    }
    for (int i = 0; i < 3; ++i) {
        TQisSettingsAxis& a = Axes[i];
        FSection = cAxisSections[i];
        ReadStr("Name", a.sName);
        ReadDbl("Min", a.Min);
        ReadDbl("Max", a.Max);
        ReadDbl("Inc", a.Inc);
        ReadStr("Format", a.sFormat);
        ReadBool("Grid", a.bGrid);
        ReadBool("Auto", a.bAuto);
        // Only the bottom axis has this key; WriteGeneral makes the same exception.
        if (i == 0) ReadInt("XType", a.nXType);
    }
    for (int i = 0; i < 2; ++i) {
        TQisSettingsCursor& c = Cursors[i];
        FSection = cCursorSections[i];
        ReadInt("Axis", c.nAxis);
        ReadInt("Width", c.nWidth);
        ReadStr("XFormat", c.sFormatX);
        ReadStr("YFormat", c.sFormatY);
    }
    FSection = "Print";
    ReadBool("Landscape", FPrintLandscape);
    // The margins are Valid only as a set of four.
    TQisInt m[4];
    int* target[4] = {&FPrintMargins.Value.Top, &FPrintMargins.Value.Left, &FPrintMargins.Value.Right,
                      &FPrintMargins.Value.Bottom};
    const char* keys[4] = {"MarginTop", "MarginLeft", "MarginRight", "MarginBottom"};
    bool all = true;
    for (int i = 0; i < 4; ++i) {
        // Preloaded so that an absent key writes the old margin back below. If only three of the
        // four keys exist, those three margins are taken over, the fourth stays, and the set is
        // marked not Valid.
        m[i].Value = *target[i];
        ReadInt(keys[i], m[i]);
        *target[i] = m[i].Value;
        all = all && m[i].Valid;
    }
    FPrintMargins.Valid = all;
    ReadBool("Proportional", FPrintProportional);
    ReadBool("CheckBoxes", FLegendExt);
}

void TQisSettings::WriteGeneral()
{
    FSection = "General";
    WriteStr("Title", FTitle);
    WriteBool("ShowName", FShowQirname);
    WriteStr("Foot", FFoot);
    WriteBool("ShowTime", FShowStarttime);
    WriteInt("OnlineRate", FOnlineRate);
    WriteInt("DispTime", FDispTime);
    WriteBool("DispLimits", FDispLimits);
    WriteBool("ViewCalc", FViewCalc);
    WriteBool("ViewLimit", FViewLimit);
    for (int i = 0; i < 4; ++i) {
        FSection = cFontSections[i];
        WriteStr("Name", Fonts[i].Name);
        WriteInt("Size", Fonts[i].Size);
        WriteInt("Style", Fonts[i].Style);
    }
    for (int i = 0; i < 3; ++i) {
        const TQisSettingsAxis& a = Axes[i];
        FSection = cAxisSections[i];
        WriteStr("Name", a.sName);
        WriteDbl("Min", a.Min);
        WriteDbl("Max", a.Max);
        WriteDbl("Inc", a.Inc);
        WriteStr("Format", a.sFormat);
        WriteBool("Grid", a.bGrid);
        WriteBool("Auto", a.bAuto);
        if (i == 0) WriteInt("XType", a.nXType);
    }
    for (int i = 0; i < 2; ++i) {
        const TQisSettingsCursor& c = Cursors[i];
        FSection = cCursorSections[i];
        WriteInt("Axis", c.nAxis);
        WriteInt("Width", c.nWidth);
        WriteStr("XFormat", c.sFormatX);
        WriteStr("YFormat", c.sFormatY);
    }
    FSection = "Print";
    WriteBool("Landscape", FPrintLandscape);
    const auto& m = FPrintMargins.Value;
    // The margins share one Valid flag, so each is paired with it in a temporary TQisInt to go
    // through WriteInt.
    WriteInt("MarginTop", {m.Top, FPrintMargins.Valid});
    WriteInt("MarginLeft", {m.Left, FPrintMargins.Valid});
    WriteInt("MarginRight", {m.Right, FPrintMargins.Valid});
    WriteInt("MarginBottom", {m.Bottom, FPrintMargins.Valid});
    WriteBool("Proportional", FPrintProportional);
    WriteBool("CheckBoxes", FLegendExt);
}

// ---- list sections ----

std::vector<std::string> TQisSettings::SectionsOf(const std::string& sPrefix) const
{
    std::vector<std::string> r;
    for (const std::string& s : FFile->ReadSections())
        if (s.compare(0, sPrefix.size(), sPrefix) == 0) r.push_back(s); // case-sensitive prefix
    return r;
}

void TQisSettings::EraseSectionsOf(const std::string& sPrefix)
{
    // SectionsOf returns a finished copy of the names, so erasing does not disturb the loop.
    for (const std::string& s : SectionsOf(sPrefix)) FFile->EraseSection(s);
}

void TQisSettings::ReadCurveStyle(TQisSettingsCurve& c)
{
    ReadInt("Axis", c.nAxis);
    ReadInt("Color", c.nColor);
    ReadInt("Width", c.nWidth);
    ReadInt("Type", c.nType);
    ReadStr("Format", c.sFormat);
    Limit(c.nAxis, 0, 2, -1);
    Limit(c.nWidth, 1, 10, -1);
    Limit(c.nType, 0, 2, 0);
}

// Rewrites a list as sections numbered from 0. The old ones are erased first, since a shorter list
// would otherwise leave leftovers: with Curve0 to Curve4 in the file and two curves in the list,
// Curve2 to Curve4 would come back at the next load. The erasing goes by prefix, so any other
// section whose name starts with it goes too.
template <typename TList, typename TWriteItem>
void TQisSettings::WriteList(const char* sPrefix, const TList& List, TWriteItem WriteItem)
{
    EraseSectionsOf(sPrefix);
    for (int i = 0; i < List.Count(); ++i) {
        FSection = sPrefix + std::to_string(i);
        WriteItem(*List.GetItem(i));
    }
}

void TQisSettings::WriteCurves()
{
    WriteList("Curve", CurveList, [this](const TQisSettingsCurve& c) {
        WriteStr("ModulName", c.sModulName);
        WriteStr("ChannelName", c.sChannelName);
        WriteStr("Title", c.sName);
        WriteInt("Axis", c.nAxis);
        WriteInt("Color", c.nColor);
        WriteInt("Width", c.nWidth);
        WriteInt("Type", c.nType);
        WriteStr("Format", c.sFormat);
    });
}

void TQisSettings::WriteTexts()
{
    WriteList("Text", TextList, [this](const TQisText& t) {
        WriteStr("Text", t.Text);
        WriteInt("X", t.nPosX);
        WriteInt("Y", t.nPosY);
    });
}

void TQisSettings::WriteCalcs()
{
    WriteList("Calc", CalcList, [this](const TQisCalc& c) {
        WriteStr("ModulName", c.sModulName);
        WriteStr("ChannelName", c.sChannelName);
        WriteStr("Unit", c.sUnit);
        WriteStr("Formula", c.sFormula);
    });
}

// ---- file operations ----

void TQisSettings::OpenFile(const std::string& sFileName)
{
    const TWinIniFile ini(sFileName);
    OpenFile(ini);
}

void TQisSettings::OpenFile(const TWinIniFile& Ini)
{
    // Only read through FFile here.
    struct TScope {
        TWinIniFile*& Ref;
        ~TScope() { Ref = nullptr; }
    } scope{FFile};
    // The object behind Ini may itself be const, as in the overload above, so nothing called from
    // here may write or erase through FFile.
    FFile = const_cast<TWinIniFile*>(&Ini);
    ReadGeneral();

    TextList.Clear();
    for (const std::string& s : SectionsOf("Text")) {
        FSection = s;
        TQisText* t = TextList.Add();
        // Position used when the file has no X or Y for this text.
        t->nPosX.Value = 1;
        t->nPosY.Value = 1;
        ReadStr("Text", t->Text);
        ReadInt("X", t->nPosX);
        ReadInt("Y", t->nPosY);
    }

    // The index scans the whole section list, so it is built only when there are curves to look
    // up. The temporary lives until ReadCurves returns, which keeps the pointers from Find valid.
    if (CurveList.Count() > 0) ReadCurves(Ini, TQisCurveIndex(Ini));
}

// Maps names to sections once, so that looking up many curves needs no rescan of the file.
// try_emplace keeps the first entry: if Curve0 and Curve3 both name the same channel, the lookup
// by channel alone gives Curve0.
TQisCurveIndex::TQisCurveIndex(const TWinIniFile& Ini)
{
    for (const std::string& s : Ini.ReadSections()) {
        if (s.compare(0, 5, "Curve") != 0) continue; // case-sensitive prefix, as SectionsOf
        const std::string modul = Ini.ReadString(s, "ModulName", "");
        const std::string channel = Ini.ReadString(s, "ChannelName", "");
        // Names from the file hold no line break: the key cannot be ambiguous.
        FByBoth.try_emplace(modul + '\n' + channel, s);
        FByChannel.try_emplace(channel, s);
    }
}

// Prefers a section where module and channel both match, then falls back to the first one with the
// channel name; bBoth tells the two apart. The result points into the index and is null when
// neither matches.
const std::string* TQisCurveIndex::Find(const std::string& sModul, const std::string& sChannel, bool& bBoth) const
{
    auto hit = FByBoth.find(sModul + '\n' + sChannel);
    bBoth = hit != FByBoth.end();
    if (bBoth) return &hit->second;
    hit = FByChannel.find(sChannel);
    return hit == FByChannel.end() ? nullptr : &hit->second;
}

void TQisSettings::ReadCurves(const TWinIniFile& Ini, const TQisCurveIndex& Index)
{
    struct TScope {
        TWinIniFile*& Ref;
        TWinIniFile* Old;
        // Puts back the previous pointer, because OpenFile has FFile set when it calls this
        // method, whereas a direct call starts from whatever was there.
        ~TScope() { Ref = Old; }
    } scope{FFile, FFile};
    FFile = const_cast<TWinIniFile*>(&Ini);
    for (int i = 0; i < CurveList.Count(); ++i) {
        TQisSettingsCurve& c = *CurveList.GetItem(i);
        // A curve without both names cannot be matched and keeps its style.
        if (c.sModulName.Value.empty() || c.sChannelName.Value.empty()) continue;
        bool bBoth = false;
        const std::string* section = Index.Find(c.sModulName.Value, c.sChannelName.Value, bBoth);
        if (!section) continue;
        FSection = *section;
        // On a match by channel alone the section belongs to another module's curve: its style is
        // borrowed, but its title is not.
        if (bBoth) ReadStr("Title", c.sName);
        ReadCurveStyle(c);
    }
}

void TQisSettings::SaveFile(const std::string& sFileName)
{
    TFileScope scope(FFile, sFileName);
    // Must be set before the first write, since the flag keeps its value from the previous save.
    // CalcList is not part of this file; SaveCalcFile stores it.
    FWriteAll = true;
    WriteGeneral();
    WriteTexts();
    WriteCurves();
    // Reached only when the writes before it returned; an exception leaves through scope, which
    // still resets FFile.
    scope.Ini().UpdateFile();
}

// Adds to CurveList without clearing it, so opening two files in turn gives the curves of both.
void TQisSettings::OpenCurveFile(const std::string& sFileName)
{
    TFileScope scope(FFile, sFileName);
    for (const std::string& s : SectionsOf("Curve")) {
        FSection = s;
        TQisSettingsCurve* c = CurveList.Add();
        ReadStr("ModulName", c->sModulName);
        ReadStr("ChannelName", c->sChannelName);
        ReadStr("Title", c->sName);
        ReadCurveStyle(*c);
    }
}

void TQisSettings::SaveCurveFile(const std::string& sFileName)
{
    TFileScope scope(FFile, sFileName);
    // Unlike the other two saves, a curve file holds only the keys that are Valid.
    FWriteAll = false;
    WriteCurves();
    scope.Ini().UpdateFile();
}

// Appends to CalcList like OpenCurveFile does to CurveList; a caller that wants to replace the
// list clears it first.
void TQisSettings::OpenCalcFile(const std::string& sFileName)
{
    TFileScope scope(FFile, sFileName);
    for (const std::string& s : SectionsOf("Calc")) {
        FSection = s;
        TQisCalc* c = CalcList.Add();
        ReadStr("ModulName", c->sModulName);
        ReadStr("ChannelName", c->sChannelName);
        ReadStr("Unit", c->sUnit);
        ReadStr("Formula", c->sFormula);
    }
}

void TQisSettings::SaveCalcFile(const std::string& sFileName)
{
    TFileScope scope(FFile, sFileName);
    FWriteAll = true;
    WriteCalcs();
    scope.Ini().UpdateFile();
}
