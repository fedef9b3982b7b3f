// The exchange between the chart and the display settings: the Cfg_ accessors
// on the settings, Ini_Store (chart to settings), Ini_Update (settings to
// chart), the settings files with the text annotations, the default curve
// titles and the reset for a new file.
#include "viewer/DataBase.h"

#include <algorithm>

// ---- settings accessors ----

std::string TDataBase::Cfg_General_TitleGet() const { return FSettings->FTitle.Value; }
// A Cfg_ setter changes the settings and leaves the chart as it is. The chart takes the value over
// with the next Ini_Update, and an Ini_Store of the same section that runs before it overwrites
// the new value with the one the chart still has.
void TDataBase::Cfg_General_TitleSet(const std::string& sText) { FSettings->FTitle.Value = sText; }
std::string TDataBase::Cfg_General_FootGet() const { return FSettings->FFoot.Value; }
void TDataBase::Cfg_General_FootSet(const std::string& sText) { FSettings->FFoot.Value = sText; }
bool TDataBase::Cfg_General_ShowQirnameGet() const { return FSettings->FShowQirname.Value; }
void TDataBase::Cfg_General_ShowQirnameSet(bool bState) { FSettings->FShowQirname.Value = bState; }
bool TDataBase::Cfg_General_ShowStarttimeGet() const { return FSettings->FShowStarttime.Value; }
void TDataBase::Cfg_General_ShowStarttimeSet(bool bState) { FSettings->FShowStarttime.Value = bState; }

// There are four fonts, 0 to 3. Any other index gives a default-constructed font instead of
// reading past the array.
TQisSettingsFont TDataBase::Cfg_General_FontGet(int Index) const
{
    return Index >= 0 && Index <= 3 ? FSettings->Fonts[Index] : TQisSettingsFont{};
}

void TDataBase::Cfg_General_FontSet(int Index, const TQisSettingsFont& Font)
{
    if (Index < 0 || Index > 3) return;
    // The three values are assigned one by one into the existing entry, the entry itself is not
    // replaced. An index outside 0 to 3 has already returned without a change.
    TQisSettingsFont& f = FSettings->Fonts[Index];
    f.Name.Value = Font.Name.Value;
    f.Size.Value = Font.Size.Value;
    f.Style.Value = Font.Style.Value;
}

namespace {
// Maps every axis number to a valid entry of Axes: 1 and 2 stay, anything else becomes 0, the
// bottom axis. So -1 or 3 cannot run out of the array, but a setter called with such a number
// writes to the bottom axis and is not ignored.
int AxisIndex(int nAxis) { return nAxis == 1 || nAxis == 2 ? nAxis : 0; }
} // namespace

std::string TDataBase::Cfg_Axis_NameGet(int nAxis) const { return FSettings->Axes[AxisIndex(nAxis)].sName.Value; }
void TDataBase::Cfg_Axis_NameSet(int nAxis, const std::string& sName) { FSettings->Axes[AxisIndex(nAxis)].sName.Value = sName; }
bool TDataBase::Cfg_Axis_AutoGet(int nAxis) const { return FSettings->Axes[AxisIndex(nAxis)].bAuto.Value; }
void TDataBase::Cfg_Axis_AutoSet(int nAxis, bool State) { FSettings->Axes[AxisIndex(nAxis)].bAuto.Value = State; }
double TDataBase::Cfg_Axis_MinGet(int nAxis) const { return FSettings->Axes[AxisIndex(nAxis)].Min.Value; }
void TDataBase::Cfg_Axis_MinSet(int nAxis, double Min) { FSettings->Axes[AxisIndex(nAxis)].Min.Value = Min; }
double TDataBase::Cfg_Axis_MaxGet(int nAxis) const { return FSettings->Axes[AxisIndex(nAxis)].Max.Value; }
void TDataBase::Cfg_Axis_MaxSet(int nAxis, double Max) { FSettings->Axes[AxisIndex(nAxis)].Max.Value = Max; }
double TDataBase::Cfg_Axis_IncGet(int nAxis) const { return FSettings->Axes[AxisIndex(nAxis)].Inc.Value; }
void TDataBase::Cfg_Axis_IncSet(int nAxis, double Inc) { FSettings->Axes[AxisIndex(nAxis)].Inc.Value = Inc; }
std::string TDataBase::Cfg_Axis_FormatGet(int nAxis) const { return FSettings->Axes[AxisIndex(nAxis)].sFormat.Value; }
void TDataBase::Cfg_Axis_FormatSet(int nAxis, const std::string& sFormat) { FSettings->Axes[AxisIndex(nAxis)].sFormat.Value = sFormat; }
bool TDataBase::Cfg_Axis_GridGet(int nAxis) const { return FSettings->Axes[AxisIndex(nAxis)].bGrid.Value; }
void TDataBase::Cfg_Axis_GridSet(int nAxis, bool State) { FSettings->Axes[AxisIndex(nAxis)].bGrid.Value = State; }
// The X type exists for the bottom axis alone, so these two take no axis number and go straight to
// entry 0.
int TDataBase::Cfg_Axis_XTypeGet() const { return FSettings->Axes[0].nXType.Value; }
void TDataBase::Cfg_Axis_XTypeSet(int nType) { FSettings->Axes[0].nXType.Value = nType; }

int TDataBase::Cfg_Curve_Count() const { return FSettings->CurveList.Count(); }

// The curve accessors from here on share one rule: SettingsCurve gives null for a curve the
// settings do not have, a getter then answers with an empty text or 0, and a setter does nothing.
// A caller therefore cannot tell a missing curve from one whose value really is 0 or empty.
std::string TDataBase::Cfg_Curve_NameGet(int Curve) const
{
    const TQisSettingsCurve* c = SettingsCurve(Curve);
    return c ? c->sName.Value : "";
}
void TDataBase::Cfg_Curve_NameSet(int Curve, const std::string& Value)
{
    if (TQisSettingsCurve* c = SettingsCurve(Curve)) c->sName.Value = Value;
}

int TDataBase::Cfg_Curve_AxisGet(int Curve) const
{
    const TQisSettingsCurve* c = SettingsCurve(Curve);
    return c ? c->nAxis.Value : 0;
}
void TDataBase::Cfg_Curve_AxisSet(int Curve, int Value)
{
    if (TQisSettingsCurve* c = SettingsCurve(Curve)) c->nAxis.Value = Value;
}

TColor TDataBase::Cfg_Curve_ColorGet(int Curve) const
{
    const TQisSettingsCurve* c = SettingsCurve(Curve);
    return c ? c->nColor.Value : 0;
}
void TDataBase::Cfg_Curve_ColorSet(int Curve, TColor Value)
{
    if (TQisSettingsCurve* c = SettingsCurve(Curve)) c->nColor.Value = Value;
}

int TDataBase::Cfg_Curve_WidthGet(int Curve) const
{
    const TQisSettingsCurve* c = SettingsCurve(Curve);
    return c ? c->nWidth.Value : 0;
}
void TDataBase::Cfg_Curve_WidthSet(int Curve, int Value)
{
    if (TQisSettingsCurve* c = SettingsCurve(Curve)) c->nWidth.Value = Value;
}

int TDataBase::Cfg_Curve_TypeGet(int Curve) const
{
    const TQisSettingsCurve* c = SettingsCurve(Curve);
    return c ? c->nType.Value : 0;
}
void TDataBase::Cfg_Curve_TypeSet(int Curve, int Value)
{
    if (TQisSettingsCurve* c = SettingsCurve(Curve)) c->nType.Value = Value;
}

std::string TDataBase::Cfg_Curve_FormatGet(int Curve) const
{
    const TQisSettingsCurve* c = SettingsCurve(Curve);
    return c ? c->sFormat.Value : "";
}
void TDataBase::Cfg_Curve_FormatSet(int Curve, const std::string& Value)
{
    if (TQisSettingsCurve* c = SettingsCurve(Curve)) c->sFormat.Value = Value;
}

// The name comes from the settings but the unit from Curve_UnitGet, so a title edited in the
// settings shows here before Ini_Update has brought it to the chart.
std::string TDataBase::Cfg_Curve_NameUnitGet(int Curve) const
{
    return AddUnit(Cfg_Curve_NameGet(Curve), Curve_UnitGet(Curve));
}

// Index is the measuring cursor, 0 or 1. Other values read as 0 and are ignored on writing, as for
// the width below.
int TDataBase::Cfg_Cursor_AxisGet(int Index) const
{
    return Index == 0 || Index == 1 ? FSettings->Cursors[Index].nAxis.Value : 0;
}
void TDataBase::Cfg_Cursor_AxisSet(int Index, int Axis)
{
    if (Index == 0 || Index == 1) FSettings->Cursors[Index].nAxis.Value = Axis;
}
int TDataBase::Cfg_Cursor_WidthGet(int Index) const
{
    return Index == 0 || Index == 1 ? FSettings->Cursors[Index].nWidth.Value : 0;
}
void TDataBase::Cfg_Cursor_WidthSet(int Index, int Width)
{
    if (Index == 0 || Index == 1) FSettings->Cursors[Index].nWidth.Value = Width;
}

namespace {
// Resolves the four cursor formats, two per cursor: the half of Index picks the cursor, its
// remainder X or Y. Index 2 is cursor 1's X format, index 3 its Y format. Outside 0 to 3 the
// result is null, which both callers check. The pointer leads into the settings, so writing
// through it changes them directly.
TQisStr* CursorFormat(TQisSettings& s, int Index)
{
    if (Index < 0 || Index > 3) return nullptr;
    TQisSettingsCursor& c = s.Cursors[Index / 2];
    return Index % 2 == 0 ? &c.sFormatX : &c.sFormatY;
}
} // namespace

std::string TDataBase::Cfg_Cursor_FormatGet(int Index) const
{
    const TQisStr* f = CursorFormat(*FSettings, Index);
    return f ? f->Value : "";
}
void TDataBase::Cfg_Cursor_FormatSet(int Index, const std::string& sFormat)
{
    if (TQisStr* f = CursorFormat(*FSettings, Index)) f->Value = sFormat;
}

bool TDataBase::Cfg_Print_LandscapeGet() const { return FSettings->FPrintLandscape.Value; }
void TDataBase::Cfg_Print_LandscapeSet(bool bState) { FSettings->FPrintLandscape.Value = bState; }
bool TDataBase::Cfg_Print_LegendExtendedGet() const { return FSettings->FLegendExt.Value; }
void TDataBase::Cfg_Print_LegendExtendedSet(bool bState) { FSettings->FLegendExt.Value = bState; }

TRect TDataBase::Cfg_Print_MarginsGet() const
{
    // The settings keep the margins in a type of their own, so both directions copy side by side
    // between it and TRect.
    const auto& m = FSettings->FPrintMargins.Value;
    return TRect{m.Left, m.Top, m.Right, m.Bottom};
}
void TDataBase::Cfg_Print_MarginsSet(const TRect& r)
{
    auto& m = FSettings->FPrintMargins.Value;
    m.Left = r.Left;
    m.Top = r.Top;
    m.Right = r.Right;
    m.Bottom = r.Bottom;
}
bool TDataBase::Cfg_Print_ProportionalGet() const { return FSettings->FPrintProportional.Value; }
void TDataBase::Cfg_Print_ProportionalSet(bool bState) { FSettings->FPrintProportional.Value = bState; }

// ---- transfer ----

void TDataBase::StoreAxis(int Axis)
{
    // Axis is used as an index without a check, unlike in the Cfg_ accessors. Ini_Store passes 0,
    // 1 and 2 only.
    TQisSettingsAxis& a = FSettings->Axes[Axis];
    a.sName.Value = Axis_NameGet(Axis);
    a.Min.Value = Axis_MinGet(Axis);
    a.Max.Value = Axis_MaxGet(Axis);
    a.Inc.Value = Axis_IncGet(Axis);
    a.sFormat.Value = Axis_FormatGet(Axis);
    a.bGrid.Value = Axis_GridGet(Axis);
    a.bAuto.Value = Axis_AutoGet(Axis);
}

// Section selects what is read back from the chart: 0 titles, fonts and view flags, 1 the curves,
// 2 the bottom axis, 3 and 4 the axes 1 and 2, 5 the cursors, and -1 all of them. The print values
// at the end belong to no section and are stored on each call.
void TDataBase::Ini_Store(int Section)
{
    TQisSettings& s = *FSettings;
    if (Section == -1 || Section == 0) {
        s.FTitle.Value = General_TitleGet();
        s.FShowQirname.Value = General_ShowQirnameGet();
        s.FShowStarttime.Value = General_ShowStarttimeGet();
        s.FFoot.Value = General_FootGet();
        // Fonts 0 to 2 are taken from the chart. Font 3 keeps the value the settings hold, and
        // Ini_Update applies it along with the others.
        for (int i = 0; i <= 2; ++i) {
            TQisSettingsFont f = General_FontGet(i);
            s.Fonts[i].Name.Value = f.Name.Value;
            s.Fonts[i].Size.Value = f.Size.Value;
            s.Fonts[i].Style.Value = f.Style.Value;
        }
        s.FDispLimits.Value = FShowLimits;
        s.FViewCalc.Value = ViewCalc;
        s.FViewLimit.Value = ViewLimit;
    }
    if (Section == -1 || Section == 1) {
        // The settings and the chart can hold different numbers of curves, for instance with a
        // settings file made for another data file. Curves are paired by position and the surplus
        // of the longer list stays untouched.
        int n = std::min(s.CurveList.Count(), Curve_Count());
        for (int k = 0; k < n; ++k) {
            TQisSettingsCurve& c = *s.CurveList.GetItem(k);
            c.sName.Value = Curve_NameGet(k);
            c.nAxis.Value = Curve_AxisGet(k);
            c.nColor.Value = Curve_ColorGet(k);
            c.nWidth.Value = Curve_WidthGet(k);
            c.nType.Value = Curve_TypeGet(k);
            c.sFormat.Value = Curve_FormatGet(k);
        }
    }
    if (Section == -1 || Section == 2) {
        s.Axes[0].nXType.Value = FXType;
        StoreAxis(0);
    }
    if (Section == -1 || Section == 3) StoreAxis(1);
    if (Section == -1 || Section == 4) StoreAxis(2);
    if (Section == -1 || Section == 5) {
        // The cursor widths are the configuration page's to write.
        for (int i = 0; i <= 1; ++i) s.Cursors[i].nAxis.Value = Cursor_AxisGet(i);
        for (int i = 0; i <= 3; ++i) Cfg_Cursor_FormatSet(i, Cursor_FormatGet(i));
    }
    // These lines stand outside the section tests, so storing a single axis also refreshes the
    // print values.
    s.FLegendExt.Value = Print_LegendExtendedGet();
    Cfg_Print_MarginsSet(Print_MarginsGet());
    s.FPrintProportional.Value = Print_ProportionalGet();
}

void TDataBase::ApplyAxis(int Axis)
{
    const TQisSettingsAxis& a = FSettings->Axes[Axis];
    Axis_NameSet(Axis, a.sName.Value);
    // Automatic scaling wins over a stored range. Otherwise the range counts only when Max lies
    // above Min: 0 to 100 is applied, while 5 to 5 or 10 to 0 falls back to automatic scaling. The
    // stored numbers themselves are not changed here.
    if (a.bAuto.Value)
        Axis_AutoSet(Axis, true);
    else if (a.Max.Value > a.Min.Value)
        Axis_MinMaxSet(Axis, a.Min.Value, a.Max.Value);
    else
        Axis_AutoSet(Axis, true); // an empty or reversed range is not applied
    Axis_IncSet(Axis, a.Inc.Value);
    Axis_FormatSet(Axis, a.sFormat.Value);
    Axis_GridSet(Axis, a.bGrid.Value);
}

void TDataBase::Ini_Update()
{
    TQisSettings& s = *FSettings;
    General_TitleSet(s.FTitle.Value);
    General_ShowQirnameSet(s.FShowQirname.Value);
    General_ShowStarttimeSet(s.FShowStarttime.Value);
    General_FootSet(s.FFoot.Value);

    FShowLimits = s.FDispLimits.Value;
    ViewCalc = s.FViewCalc.Value;
    ViewLimit = s.FViewLimit.Value;

    for (int i = 0; i <= 3; ++i) General_FontSet(i, s.Fonts[i]);

    int n = std::min(s.CurveList.Count(), Curve_Count());
    for (int k = 0; k < n; ++k) {
        const TQisSettingsCurve& c = *s.CurveList.GetItem(k);
        Curve_NameSet(k, c.sName.Value);
        Curve_AxisSet(k, c.nAxis.Value);
        Curve_ColorSet(k, c.nColor.Value);
        Curve_WidthSet(k, c.nWidth.Value);
        Curve_TypeSet(k, c.nType.Value);
        Curve_FormatSet(k, c.sFormat.Value);
        // The loader adds the limit lines hidden; this call binds them to their curve.
        Curve_SetLimitLines(k);
    }

    Axis_XTypeSet(s.Axes[0].nXType.Value);
    for (int a = 0; a <= 2; ++a) ApplyAxis(a);

    // The bottom axis shows as soon as a file name is set, even without curves. The other two
    // start hidden and come back only when a curve uses them: with all curves on axis 1, axis 2
    // stays hidden. This has to follow the curve loop above, which assigns the axes, and it runs
    // over all chart curves, including those without a settings entry.
    FChartState.Axes[0].bVisible = !FsFilename.empty();
    FChartState.Axes[1].bVisible = false;
    FChartState.Axes[2].bVisible = false;
    for (int k = 0; k < Curve_Count(); ++k) {
        int ax = Curve_AxisGet(k);
        if (ax == 1 || ax == 2) FChartState.Axes[ax].bVisible = true;
    }

    for (int i = 0; i <= 1; ++i) {
        Cursor_AxisSet(i, s.Cursors[i].nAxis.Value);
        Cursor_WidthSet(i, s.Cursors[i].nWidth.Value);
    }
    for (int i = 0; i <= 3; ++i) Cursor_FormatSet(i, Cfg_Cursor_FormatGet(i));

    Print_LegendExtendedSet(s.FLegendExt.Value);
    Print_MarginsSet(Cfg_Print_MarginsGet());
    Print_ProportionalSet(s.FPrintProportional.Value);
}

void TDataBase::Ini_FileOpen(const std::string& sName)
{
    FSettings->OpenFile(sName);
    // The old annotations go before those of the file are inserted, otherwise opening a second
    // settings file would show both sets.
    RemoveTextTools();
    for (int i = 0; i < FSettings->TextList.Count(); ++i) {
        const TQisText& t = *FSettings->TextList.GetItem(i);
        // With a chart window the text is inserted through it, without one it goes directly into
        // the model's tools.
        if (FChart) FChart->InsertText(t.Text.Value, t.nPosX.Value, t.nPosY.Value);
        else AddTextTool(t.Text.Value, t.nPosX.Value, t.nPosY.Value);
    }
    Ini_Update();
}

void TDataBase::Ini_FileSave(const std::string& sName)
{
    // The chart's present state is stored first, so the file gets what is shown and not what the
    // settings held since the last exchange.
    Ini_Store(-1);
    // The list is rebuilt from the chart's text tools. Without the clearing, each save would add
    // the same annotations again, and deleted ones would stay in the file.
    FSettings->TextList.Clear();
    for (const auto& t : FChartState.Tools) {
        if (t.Kind != tkText) continue;
        TQisText* e = FSettings->TextList.Add();
        e->Text.Value = t.sText;
        e->nPosX.Value = t.nLeft;
        e->nPosY.Value = t.nTop;
    }
    FSettings->SaveFile(sName);
}

void TDataBase::RemoveTextTools()
{
    auto& tools = FChartState.Tools;
    // Runs backwards because erasing moves the later tools down by one; going forwards, the second
    // of two neighbouring texts would be skipped. The size is made signed so that an empty list
    // starts at -1 and ends at once.
    for (int i = static_cast<int>(tools.size()) - 1; i >= 0; --i)
        if (tools[i].Kind == tkText) tools.erase(tools.begin() + i);
}

// Writes the titles to the chart only. FileLoadComplete calls Ini_Store afterwards, which carries
// them into the settings.
void TDataBase::Ini_CreateOriginalNames()
{
    int n = std::min(FSettings->CurveList.Count(), Curve_Count());
    for (int k = 0; k < n; ++k) {
        const TQisSettingsCurve& c = *FSettings->CurveList.GetItem(k);
        // Without an extended view the title joins module and channel: "A" and "B" give "A, B,".
        // Otherwise the curve's own name is used, or the channel name when that is empty.
        if (ViewExt == tvxNONE)
            Curve_NameSet(k, c.sModulName.Value + ", " + c.sChannelName.Value + ",");
        else
            Curve_NameSet(k, !c.sName.Value.empty() ? c.sName.Value : c.sChannelName.Value);
    }
}

// Empties the model for another file, or for none when Value is empty. Ini_Update comes last, so
// the chart receives the cleared settings and the axis visibility follows the new name.
void TDataBase::SetFilename(const std::string& Value)
{
    FsFilename = Value;
    FChartState.Series.clear();
    // The loader writes these only when the file has the blocks, and the
    // annotations come back only with a settings file: another file's logger
    // name, start line, start time and annotations must not stay behind.
    FChartState.SubTitle.Lines.clear();
    FChartState.SubFoot.Lines.clear();
    FStartTime = 0;
    nFileChannels = 0;
    RemoveTextTools();
    FSettings->Clear();
    ClearLimitLines();
    // Has to come after Clear, which would otherwise act on the flag again, and before Ini_Update,
    // which passes it to the chart.
    if (Value.empty()) FSettings->FShowStarttime.Value = false;
    Ini_Update();
}

// Changes the name only: unlike SetFilename it keeps the series, settings and annotations already
// there.
void TDataBase::AddFile(const std::string& sName)
{
    FsFilename = sName;
    if (sName.empty()) FSettings->FShowStarttime.Value = false;
    Ini_Update();
}
