#include "viewer/DataBase.h"

#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "foundation/uIniReader.h"
#include "foundation/uNumbers.h"

#include <algorithm>
#include <cmath>

TResString rsOriginalData("(Originaldaten)");
TResString rsStartTime("Startzeit :");
TResString rsQirName("QIR :");

namespace {

std::string Trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

std::string Pad2(long long v) { return v < 0 || v > 99 ? "?" : (v < 10 ? "0" : "") + std::to_string(v); }
std::string Pad3(long long v) { return v < 0 || v > 999 ? "?" : std::string(v < 10 ? "00" : v < 100 ? "0" : "") + std::to_string(v); }

// Font style index: bit 0 bold, bit 1 italic; other values read as normal.
void StyleToFont(int nStyle, TChartFont& f)
{
    if (nStyle < 1 || nStyle > 3) nStyle = 0;
    f.Bold = (nStyle & 1) != 0;
    f.Italic = (nStyle & 2) != 0;
}
int FontToStyle(const TChartFont& f) { return (f.Bold ? 1 : 0) | (f.Italic ? 2 : 0); }

} // namespace

std::string FormatRelativeTime(int Style, double Days)
{
    // Fields from the time rounded to whole milliseconds, so that -90.5 s does
    // not print 30.499 and the day count agrees with the hours. A time before
    // the start is "-" and the text of its distance, in every style: the
    // fields of -1.25 days read -30:00:00.000, never 30 hours after it.
    if (!std::isfinite(Days)) Days = 0;
    double a = std::min(std::fabs(Days), 1.0e9);
    long long ms = std::llround(a * 86400000.0);
    long long D = ms / 86400000;
    long long t = ms % 86400000;
    long long h = t / 3600000, m = t / 60000 % 60, s = t / 1000 % 60, z = t % 1000;
    const std::string sign = Days < 0 && ms > 0 ? "-" : "";
    const std::string sD = sign + std::to_string(D);
    const std::string sH = sign + std::to_string(D * 24 + h);
    const std::string sM = sign + std::to_string(D * 1440 + h * 60 + m);
    switch (Style) {
    case 1: return sH + ":" + Pad2(m) + ":" + Pad2(s) + "." + Pad3(z);
    case 2: return sM + ":" + Pad2(s) + "." + Pad3(z);
    case 3: return sD + "+" + Pad2(h) + ":" + Pad2(m) + ":" + Pad2(s);
    case 4: return sH + ":" + Pad2(m) + ":" + Pad2(s);
    case 5: return sM + ":" + Pad2(s);
    case 6: return sD + "+" + Pad2(h) + ":" + Pad2(m);
    case 7: return sD + "+" + Pad2(h);
    default: return sD + "+" + Pad2(h) + ":" + Pad2(m) + ":" + Pad2(s) + "." + Pad3(z);
    }
}

std::string SampleText(const std::string& Format, float Sample, const TFormatSettings& Settings)
{
    return Format.empty() ? SingleToStr(Sample, Settings) : FormatFloat(Format, Sample, Settings);
}

TDataBase::TDataBase(IChartView* Chart, TActionProc ActionProc)
    : FSettings(std::make_unique<TQisSettings>()), FChart(Chart), FActionProc(std::move(ActionProc))
{
}

TDataBase::~TDataBase() = default;

TChartSeries* TDataBase::Series(int Curve) const
{
    return Curve_IsValid(Curve) ? FChartState.Series[Curve].get() : nullptr;
}

TQisSettingsCurve* TDataBase::SettingsCurve(int Curve) const
{
    if (Curve < 0 || Curve >= FSettings->CurveList.Count()) return nullptr;
    return FSettings->CurveList.GetItem(Curve);
}

const TChartAxis& TDataBase::Ax(int Axis) const
{
    return FChartState.Axes[Axis == 1 || Axis == 2 ? Axis : 0];
}

TChartAxis& TDataBase::Ax(int Axis)
{
    return FChartState.Axes[Axis == 1 || Axis == 2 ? Axis : 0];
}

// ---- axes ----

bool TDataBase::Axis_AutoGet(int Axis) const { return Ax(Axis).bAuto; }

void TDataBase::Axis_AutoSet(int Axis, bool State)
{
    TChartAxis& a = Ax(Axis);
    if (State) {
        a.bAuto = true;
        if (&a != &FChartState.Axes[0]) a.bAutoRound = true;
        return;
    }
    if (a.bAuto) {
        // Leaving automatic scaling keeps the range the axis shows.
        double mn = Axis_MinGet(Axis), mx = Axis_MaxGet(Axis);
        a.Min = mn;
        a.Max = mx;
    }
    a.bAuto = false;
}

void TDataBase::DataRange(int Axis, double& Min, double& Max) const
{
    int ax = Axis == 1 || Axis == 2 ? Axis : 0;
    if (FChart && FChart->ShownRange(ax, Min, Max)) return;
    if (ax == 0) {
        GetXMinXMax(Min, Max);
        return;
    }
    bool bAny = false;
    Min = Max = 0;
    for (const auto& s : FChartState.Series) {
        if (!s->bActive || s->nVertAxis != ax || !s->HasValues()) continue;
        if (!bAny || s->YMin() < Min) Min = s->YMin();
        if (!bAny || s->YMax() > Max) Max = s->YMax();
        bAny = true;
    }
}

double TDataBase::Axis_MinGet(int Axis) const
{
    if (!Ax(Axis).bAuto) return Ax(Axis).Min;
    double mn, mx;
    DataRange(Axis, mn, mx);
    return mn;
}

double TDataBase::Axis_MaxGet(int Axis) const
{
    if (!Ax(Axis).bAuto) return Ax(Axis).Max;
    double mn, mx;
    DataRange(Axis, mn, mx);
    return mx;
}

void TDataBase::Axis_MinMaxSet(int Axis, double Min, double Max)
{
    TChartAxis& a = Ax(Axis);
    if (Min > Max) std::swap(Min, Max);
    if (Max - Min < 1e-10) Max = Min + 1e-10;
    a.bAuto = false;
    a.Min = Min;
    a.Max = Max;
}

double TDataBase::Axis_IncGet(int Axis) const { return Ax(Axis).Inc; }
void TDataBase::Axis_IncSet(int Axis, double Inc) { Ax(Axis).Inc = Inc; }
bool TDataBase::Axis_GridGet(int Axis) const { return Ax(Axis).bGrid; }
void TDataBase::Axis_GridSet(int Axis, bool State) { Ax(Axis).bGrid = State; }
std::string TDataBase::Axis_NameGet(int Axis) const { return Ax(Axis).sTitle; }
void TDataBase::Axis_NameSet(int Axis, const std::string& sName) { Ax(Axis).sTitle = sName; }

std::string TDataBase::Axis_FormatGet(int Axis) const
{
    const TChartAxis& a = Ax(Axis);
    if (&a == &FChartState.Axes[0] && (FXType == 1 || FXType == 2)) return a.sDateTimeFormat;
    return a.sFormat;
}

void TDataBase::Axis_FormatSet(int Axis, const std::string& sFormat)
{
    TChartAxis& a = Ax(Axis);
    if (&a == &FChartState.Axes[0] && (FXType == 1 || FXType == 2)) {
        // The labels then come from GetXValueStr(0, ...).
        a.sDateTimeFormat = sFormat;
        a.sFormat.clear();
        return;
    }
    a.sFormat = sFormat;
}

void TDataBase::Axis_XTypeSet(int nXType)
{
    FXType = nXType;
    FChartState.Axes[0].bRoundFirstLabel = nXType == 0;
}

bool TDataBase::IsUsedAxis(int nAxis) const
{
    if (nAxis != 1 && nAxis != 2) return false;
    for (const auto& s : FChartState.Series)
        if (s->bActive && s->nVertAxis == nAxis) return true;
    return false;
}

void TDataBase::GetXMinXMax(double& Min, double& Max) const
{
    bool bAny = false;
    Min = Max = 0;
    for (const auto& s : FChartState.Series) {
        if (!s->bActive || s->Count() == 0) continue;
        if (!bAny || s->XMin() < Min) Min = s->XMin();
        if (!bAny || s->XMax() > Max) Max = s->XMax();
        bAny = true;
    }
}

// ---- curves ----

bool TDataBase::Curve_IsActive(int Curve) const
{
    const TChartSeries* s = Series(Curve);
    return s && s->bActive;
}

bool TDataBase::Curve_IsAvailable(int Curve) const
{
    return Curve_IsActive(Curve) && Series(Curve)->Count() > 0;
}

int TDataBase::Curve_AxisGet(int Curve) const
{
    const TChartSeries* s = Series(Curve);
    if (!s || !s->bActive) return 0;
    return s->nVertAxis == 2 ? 2 : 1;
}

void TDataBase::Curve_AxisSet(int Curve, int Axis)
{
    TChartSeries* s = Series(Curve);
    if (!s) return;
    if (Axis == 0) {
        s->bActive = false;
    } else if (Axis == 1 || Axis == 2) {
        s->nVertAxis = Axis;
        s->bActive = true;
    }
}

TColor TDataBase::Curve_ColorGet(int Curve) const
{
    const TChartSeries* s = Series(Curve);
    return s ? s->nColor : 0;
}

void TDataBase::Curve_ColorSet(int Curve, TColor Color)
{
    if (TChartSeries* s = Series(Curve)) s->nColor = Color;
}

int TDataBase::Curve_WidthGet(int Curve) const
{
    const TChartSeries* s = Series(Curve);
    return s ? ClampWidth(s->nWidth) : 0;
}

void TDataBase::Curve_WidthSet(int Curve, int Width)
{
    if (TChartSeries* s = Series(Curve)) s->nWidth = ClampWidth(Width);
}

int TDataBase::Curve_TypeGet(int Curve) const
{
    const TChartSeries* s = Series(Curve);
    return s ? static_cast<int>(s->nType) : 0;
}

void TDataBase::Curve_TypeSet(int Curve, int CurveType)
{
    TChartSeries* s = Series(Curve);
    if (!s || CurveType < 0 || CurveType > 2 || CurveType == s->nType) return;
    // The series keeps its index, samples and properties; a new line type 1 or 2
    // shows circle marks.
    s->nType = static_cast<TSeriesType>(CurveType);
    s->bMarks = CurveType != stFastLine;
}

std::string TDataBase::Curve_FormatGet(int Curve) const
{
    const TChartSeries* s = Series(Curve);
    return s ? s->sValueFormat : "";
}

std::string TDataBase::Curve_ValueText(int Curve, double Value, const TFormatSettings& Settings) const
{
    return FormatFloat(Curve_FormatGet(Curve), Value, Settings);
}

std::string TDataBase::Curve_SampleText(int Curve, float Sample, const TFormatSettings& Settings) const
{
    return SampleText(Curve_FormatGet(Curve), Sample, Settings);
}

void TDataBase::Curve_FormatSet(int Curve, const std::string& sFormat)
{
    if (TChartSeries* s = Series(Curve)) s->sValueFormat = sFormat;
}

std::string TDataBase::Curve_NameGet(int Curve) const
{
    const TChartSeries* s = Series(Curve);
    return s ? s->sTitle : "";
}

void TDataBase::Curve_NameSet(int Curve, const std::string& Name)
{
    if (TChartSeries* s = Series(Curve)) s->sTitle = Name;
}

std::string TDataBase::Curve_UnitGet(int Curve) const
{
    const TQisSettingsCurve* c = Curve_IsValid(Curve) ? SettingsCurve(Curve) : nullptr;
    return c ? c->sUnit.Value : "";
}

std::string TDataBase::Curve_NameUnitGet(int Curve) const
{
    return AddUnit(Curve_NameGet(Curve), Curve_UnitGet(Curve));
}

std::string TDataBase::Curve_LoggernameGet(int Curve) const
{
    const TQisSettingsCurve* c = Curve_IsValid(Curve) ? SettingsCurve(Curve) : nullptr;
    return c ? c->sLoggername.Value : "";
}

std::string TDataBase::Curve_SNumberGet(int Curve) const
{
    const TQisSettingsCurve* c = Curve_IsValid(Curve) ? SettingsCurve(Curve) : nullptr;
    return c ? c->sModulName.Value : "";
}

std::string TDataBase::AddUnit(const std::string& sName, const std::string& sUnit)
{
    std::string n = Trim(sName), u = Trim(sUnit);
    if (u.empty()) return n;
    if (n.empty()) return u;
    if (n.back() == ',' || u.front() == ',') return n + " " + u;
    return n + "," + u;
}

void TDataBase::DeleteEmptyCurves()
{
    for (int k = Curve_Count() - 1; k >= 0; --k) {
        if (FChartState.Series[k]->Count() > 0) continue;
        FChartState.Series.erase(FChartState.Series.begin() + k);
        FSettings->DeleteCurve(k);
    }
}

bool TDataBase::IsFlowCurve(int Curve) const
{
    if (!Curve_IsActive(Curve)) return false;
    const TQisSettingsCurve* c = SettingsCurve(Curve);
    if (!c) return false;
    const std::string& ch = c->sChannelName.Value;
    return c->sModulName.Value == "DRUV" && (ch == "H-F" || ch == "L-F") && c->sUnit.Value == "_l/m";
}

bool TDataBase::ExistsFlowModul() const
{
    for (int k = 0; k < Curve_Count(); ++k)
        if (IsFlowCurve(k)) return true;
    return false;
}

void TDataBase::UpdateLimitLine(int Tool, const TChartSeries& S)
{
    if (Tool < 1 || Tool > static_cast<int>(FChartState.Tools.size())) return;
    TChartTool& t = FChartState.Tools[Tool - 1];
    if (t.Kind != tkLimitLine) return;
    if (!S.bActive) {
        t.bActive = false;
        return;
    }
    t.nColor = S.nColor;
    t.nVertAxis = S.nVertAxis == 2 ? 2 : 1;
    t.bActive = FShowLimits && Axis_MinGet(t.nVertAxis) <= Axis_MaxGet(t.nVertAxis);
}

void TDataBase::Curve_SetLimitLines(int Curve)
{
    const TChartSeries* s = Series(Curve);
    const TQisSettingsCurve* c = SettingsCurve(Curve);
    if (!s || !c) return;
    if (c->IsAlarmLine1()) UpdateLimitLine(c->LTool1, *s);
    if (c->IsAlarmLine2()) UpdateLimitLine(c->LTool2, *s);
}

void TDataBase::Curve_SetAllLimitLines(bool bShow)
{
    FShowLimits = bShow;
    for (int k = 0; k < Curve_Count(); ++k) Curve_SetLimitLines(k);
}

void TDataBase::ClearLimitLines()
{
    auto& tools = FChartState.Tools;
    for (int i = static_cast<int>(tools.size()) - 1; i >= 0; --i)
        if (tools[i].Kind == tkLimitLine) tools.erase(tools.begin() + i);
    // The positions the curves kept point at other tools now.
    for (int k = 0; k < FSettings->CurveList.Count(); ++k) {
        TQisSettingsCurve* c = FSettings->CurveList.GetItem(k);
        c->LTool1 = c->LTool2 = 0;
    }
}

bool TDataBase::IsOriginalData(bool bValidatedEdition) const
{
    if (ValidateSW) return true;
    if (bValidatedEdition) return false;
    const std::string reader = "_reader.exe";
    const std::string creator = LowerAscii(sValCreator);
    const bool bReader = creator.size() > reader.size() && creator.ends_with(reader);
    return ViewExt != tvxNONE || bReader;
}

void TDataBase::CheckExtView(bool bValidatedEdition)
{
    TChartText& lt = FChartState.Legend.Title;
    if (ViewExt == tvxNONE) {
        lt.bVisible = false;
        return;
    }
    int n = Curve_Count();
    if (n <= 1) {
        ViewExt = tvxSAME_NAME;
    } else {
        bool bDiff = false, bOtherNames = false;
        std::string sn0 = Curve_SNumberGet(0), ln0 = Curve_LoggernameGet(0);
        for (int k = 1; k < n; ++k) {
            if (Curve_SNumberGet(k) != sn0 || Curve_LoggernameGet(k) != ln0) bDiff = true;
            if (!Trim(Curve_LoggernameGet(k)).empty()) bOtherNames = true;
        }
        ViewExt = !bDiff ? tvxSAME_NAME : (bOtherNames ? tvxDIFF_NAME : tvxNO_NAME);
    }
    lt.Lines.clear();
    if (ViewExt == tvxSAME_NAME) {
        lt.Lines.push_back(Curve_SNumberGet(0));
        std::string ln = Trim(Curve_LoggernameGet(0));
        if (!ln.empty()) lt.Lines.push_back(ln);
    }
    if (IsOriginalData(bValidatedEdition)) lt.Lines.push_back(rsOriginalData.Text());
    lt.bVisible = !lt.Lines.empty();
}

// ---- texts and fonts ----

std::string TDataBase::General_TitleGet() const { return ListToCommaText(FChartState.Title.Lines); }
void TDataBase::General_TitleSet(const std::string& sText) { FChartState.Title.Lines = CommaTextToList(sText); }
std::string TDataBase::General_FootGet() const { return ListToCommaText(FChartState.Foot.Lines); }
void TDataBase::General_FootSet(const std::string& sText) { FChartState.Foot.Lines = CommaTextToList(sText); }
bool TDataBase::General_ShowQirnameGet() const { return FChartState.SubTitle.bVisible; }

void TDataBase::General_ShowQirnameSet(bool bState)
{
    FChartState.SubTitle.bVisible = bState && ViewExt == tvxNONE;
}

bool TDataBase::General_ShowStarttimeGet() const { return FChartState.SubFoot.bVisible; }
void TDataBase::General_ShowStarttimeSet(bool bState) { FChartState.SubFoot.bVisible = bState; }

TQisSettingsFont TDataBase::General_FontGet(int Index) const
{
    TQisSettingsFont r = Index >= 0 && Index <= 3 ? FSettings->Fonts[Index] : TQisSettingsFont{};
    const TChartFont* f = nullptr;
    if (Index == 0) f = &FChartState.Title.Font;
    else if (Index == 1) f = &FChartState.Axes[0].TitleFont;
    else if (Index == 2) f = &FChartState.Legend.Font;
    if (f) {
        r.Name.Value = f->Name;
        r.Size.Value = f->Size;
        r.Style.Value = FontToStyle(*f);
    }
    return r;
}

int TDataBase::FontHeight(const TChartFont& Font) const
{
    if (FChart) return FChart->FontHeightPx(Font);
    return static_cast<int>(std::lround(std::abs(Font.Size) * 96.0 / 72.0));
}

void TDataBase::General_FontSet(int Index, const TQisSettingsFont& NewFont)
{
    TChartFont f;
    f.Name = NewFont.Name.Value;
    f.Size = NewFont.Size.Value;
    StyleToFont(NewFont.Style.Value, f);
    TChartState& c = FChartState;
    switch (Index) {
    case 0:
        c.Title.Font = f;
        break;
    case 1:
        c.Axes[0].TitleFont = f;
        c.Axes[0].LabelFont = f;
        for (int a = 1; a <= 2; ++a) c.Axes[a].TitleFont = c.Axes[a].LabelFont = f;
        c.Foot.Font = c.SubFoot.Font = c.SubTitle.Font = f;
        c.Axes[0].nLabelSize = 2 * FontHeight(f);
        break;
    case 2:
        c.Legend.Font = f;
        c.Legend.Title.Font.Name = f.Name;
        c.Legend.Title.Font.Size = f.Size;
        c.Legend.nVertSpacing = ViewExt == tvxDIFF_NAME ? FontHeight(f) : 0;
        break;
    case 3:
        for (auto& t : c.Tools)
            if (t.Kind == tkText) SetTextFont(t.Font);
        break;
    default:
        break;
    }
}

void TDataBase::SetTextFont(TChartFont& Font) const
{
    const TQisSettingsFont& s = FSettings->Fonts[3];
    Font.Name = s.Name.Value;
    Font.Size = s.Size.Value;
    StyleToFont(s.Style.Value, Font);
}

int TDataBase::AddTextTool(const std::string& sText, int X, int Y)
{
    TChartTool t;
    t.Kind = tkText;
    t.sText = sText;
    t.nLeft = X;
    t.nTop = Y;
    SetTextFont(t.Font);
    return FChartState.AddTool(t);
}

// ---- print options ----

bool TDataBase::Print_LegendExtendedGet() const { return FChartState.Legend.bCheckBoxes; }

void TDataBase::Print_LegendExtendedSet(bool bState)
{
    FChartState.Legend.bCheckBoxes = bState;
    for (auto& t : FChartState.Tools)
        if (t.Kind == tkLegendScrollBar) {
            t.bActive = bState;
            break;
        }
}

TRect TDataBase::Print_MarginsGet() const { return FChartState.PrintMargins; }
void TDataBase::Print_MarginsSet(const TRect& r) { FChartState.PrintMargins = r; }
bool TDataBase::Print_ProportionalGet() const { return FChartState.bPrintProportional; }
void TDataBase::Print_ProportionalSet(bool bState) { FChartState.bPrintProportional = bState; }

// ---- cursor values ----

int TDataBase::Cursor_AxisGet(int Index) const { return Index == 0 || Index == 1 ? FCursor_Axis[Index] : 0; }
void TDataBase::Cursor_AxisSet(int Index, int Axis)
{
    if (Index == 0 || Index == 1) FCursor_Axis[Index] = Axis;
}
int TDataBase::Cursor_WidthGet(int Index) const { return Index == 0 || Index == 1 ? FCursor_Width[Index] : 0; }
void TDataBase::Cursor_WidthSet(int Index, int Width)
{
    if (Index == 0 || Index == 1) FCursor_Width[Index] = Width;
}
std::string TDataBase::Cursor_FormatGet(int Index) const
{
    return Index >= 0 && Index <= 3 ? FCursor_Format[Index] : "";
}
void TDataBase::Cursor_FormatSet(int Index, const std::string& sFormat)
{
    if (Index >= 0 && Index <= 3) FCursor_Format[Index] = sFormat;
}

// ---- other ----

void TDataBase::Repaint(bool bYes)
{
    if (FChart) FChart->SetPainting(bYes);
    if (FActionProc) FActionProc(bYes ? 1 : 2);
}

std::string TDataBase::GetXValueStr(int nType, double Sec) const
{
    double d = Sec / 86400.0;
    const TChartAxis& b = FChartState.Axes[0];
    if (nType < 0 || nType > 5 || FXType < 0 || FXType > 2) return "";
    if (FXType == 0) {
        const std::string& f = nType == 2 || nType == 4 ? FCursor_Format[0] : nType == 3 ? FCursor_Format[2] : b.sFormat;
        return FormatFloat(f, Sec);
    }
    if (nType >= 4) return FormatRelativeTime(0, d); // signed
    if (FXType == 1) {
        int style = nType == 0 ? static_cast<int>(StrToIntDef(Axis_FormatGet(0), 0)) : 0;
        return FormatRelativeTime(style, d);
    }
    double dt = d + FStartTime + Date2000;
    if (nType == 0) return FormatDateTime(Axis_FormatGet(0), dt);
    return FormatDateTimeType(1, dt);
}
