/*
 * Moves display settings between a template object and the live chart, in both directions.
 * FileOpen seeds the inherited curve list from the channels, lets OpenFile fill it and pushes the
 * result into the series and axes; StoreChart does the reverse and FileSave writes it out. Series
 * access goes through the Curve_ methods, which share one index for series and channel and check
 * it against Curve_Count. Refresh then adjusts what depends on the settings as a whole, such as
 * axis visibility and the timer.
 */
#include "online/uSettings.h"

#include <algorithm>
#include <array>

namespace online {

namespace {
// Poll rates in milliseconds that GetOnlineRate accepts for every build; the two faster ones below
// count only for QirKa.
constexpr std::array<int, 7> cCrc8Rates{1000, 2000, 5000, 10000, 20000, 30000, 60000};
constexpr std::array<int, 2> cQirKaFastRates{50, 100};
constexpr TChartAxis cAxes[3] = {caBottom, caLeft, caRight};
} // namespace

TSettings::TSettings(IChart* Chart, TChannelListBase* Channels, ITimer* Timer, TSettingsBuild Build)
    : FChart(Chart), FChannels(Channels), FTimer(Timer), FBuild(Build)
{
}

// Gives 0 when the chart or the channel list is null, which makes every index invalid and so keeps
// the other Curve_ methods from using a null pointer. With 5 channels and 3 series it gives 3.
int TSettings::Curve_Count() const
{
    if (!FChart || !FChannels) return 0;
    return std::min(FChannels->Count(), FChart->SeriesCount());
}

bool TSettings::Curve_IsValid(int Curve) const { return Curve >= 0 && Curve < Curve_Count(); }

bool TSettings::Curve_IsActive(int Curve) const { return Curve_IsValid(Curve) && FChart->SeriesActive(Curve); }

// A hidden curve gives 0 whichever axis its series is assigned to, so a saved template does not
// record the side of a hidden curve.
int TSettings::Curve_AxisGet(int Curve) const
{
    if (!Curve_IsActive(Curve)) return 0;
    return FChart->SeriesVertAxis(Curve) == caRight ? 2 : 1;
}

void TSettings::Curve_AxisSet(int Curve, int Axis)
{
    if (!Curve_IsValid(Curve)) return;
    switch (Axis) {
    // Hiding leaves the series' own axis assignment as it is; showing the curve again sets it
    // anew.
    case 0: FChart->SetSeriesActive(Curve, false); break;
    case 1:
    case 2:
        FChart->SetSeriesActive(Curve, true);
        FChart->SetSeriesVertAxis(Curve, Axis == 1 ? caLeft : caRight);
        break;
    default: break;
    }
}

TColor TSettings::Curve_ColorGet(int Curve) const { return Curve_IsValid(Curve) ? FChart->SeriesColor(Curve) : 0; }

void TSettings::Curve_ColorSet(int Curve, TColor Color)
{
    if (Curve_IsValid(Curve)) FChart->SetSeriesColor(Curve, Color);
}

int TSettings::Curve_WidthGet(int Curve) const { return Curve_IsValid(Curve) ? FChart->SeriesWidth(Curve) : 0; }

void TSettings::Curve_WidthSet(int Curve, int Width)
{
    if (Curve_IsValid(Curve)) FChart->SetSeriesWidth(Curve, Width);
}

std::string TSettings::Curve_FormatGet(int Curve) const
{
    return Curve_IsValid(Curve) ? FChart->SeriesFormat(Curve) : std::string();
}

void TSettings::Curve_FormatSet(int Curve, const std::string& sFormat)
{
    if (Curve_IsValid(Curve)) FChart->SetSeriesFormat(Curve, sFormat);
}

std::string TSettings::Curve_NameGet(int Curve) const
{
    return Curve_IsValid(Curve) ? FChannels->Channel(Curve)->sTitle : std::string();
}

void TSettings::Curve_NameSet(int Curve, const std::string& sName)
{
    if (Curve_IsValid(Curve)) FChannels->Channel(Curve)->sTitle = sName;
}

// The list is rebuilt from the channels before OpenFile, so item i belongs to channel i and the
// loop below can use the list index as the curve index. Channels beyond the series count get an
// item too, but the Curve_ setters ignore them.
void TSettings::FileOpen(const std::string& sFileName, bool OnlyGetAxis)
{
    CurveList.Clear();
    const int nChannels = FChannels ? FChannels->Count() : 0;
    for (int i = 0; i < nChannels; ++i) {
        const TChannelBase& ch = *FChannels->Channel(i);
        TQisSettingsCurve* c = CurveList.Add();
        c->sModulName.Value = ch.sModulName;
        c->sChannelName.Value = ch.sChannelName;
        c->sName.Value = ch.sTitle;
        c->nAxis.Value = ch.Axis;
        c->nColor.Value = -1; // none: the series keeps its colour
    }
    OpenFile(sFileName);
    // A template's rate of 0 would stop polling, and one below the build's
    // smallest rate would poll faster than the logger is meant to be asked.
    FOnlineRate.Value = ClampOnlineRate(FOnlineRate.Value);

    for (int i = 0; i < CurveList.Count(); ++i) {
        const TQisSettingsCurve& c = *CurveList.GetItem(i);
        if (OnlyGetAxis) {
            // Clamped before the narrowing cast: 5 becomes 2 and -1 becomes 0, where a bare cast
            // would turn -1 into 255.
            FChannels->Channel(i)->Axis = static_cast<uint8_t>(std::clamp(c.nAxis.Value, 0, 2));
            continue;
        }
        // Only QirKa takes titles from the template; in the other build kind the channels keep
        // theirs.
        if (FBuild.Kind == TBuildKind::QirKa) Curve_NameSet(i, c.sName.Value);
        Curve_AxisSet(i, c.nAxis.Value);
        if (c.nColor.Value != -1) Curve_ColorSet(i, c.nColor.Value);
        Curve_WidthSet(i, c.nWidth.Value);
        Curve_FormatSet(i, c.sFormat.Value);
    }
    if (OnlyGetAxis || !FChart) return;

    for (TChartAxis a : cAxes) {
        const TQisSettingsAxis& t = Axes[a];
        FChart->SetAxisAutomatic(a, t.bAuto.Value);
        // Min and Max of an automatic axis are left unused, while increment and format below apply
        // in both modes.
        if (!t.bAuto.Value) FChart->SetAxisRange(a, t.Min.Value, t.Max.Value);
        FChart->SetAxisIncrement(a, t.Inc.Value);
        FChart->SetAxisFormat(a, t.sFormat.Value);
        if (a != caBottom) FChart->SetAxisGrid(a, t.bGrid.Value);
    }
}

// Clearing first keeps repeated saves from adding curves twice. Without a chart the curve list
// ends up empty and the axes keep their earlier values. The poll rate is not touched.
void TSettings::StoreChart()
{
    CurveList.Clear();
    for (int i = 0; i < Curve_Count(); ++i) {
        const TChannelBase& ch = *FChannels->Channel(i);
        TQisSettingsCurve* c = CurveList.Add();
        c->sModulName = {ch.sModulName, true};
        c->sChannelName = {ch.sChannelName, true};
        c->sUnit = {ch.sUnitName, true};
        c->sName = {Curve_NameGet(i), true};
        c->nAxis = {Curve_AxisGet(i), true};
        c->nColor = {Curve_ColorGet(i), true};
        c->nWidth = {Curve_WidthGet(i), true};
        c->sFormat = {Curve_FormatGet(i), true};
    }
    FShowQirname = {true, true};
    FShowStarttime = {true, true};
    if (!FChart) return;
    for (TChartAxis a : cAxes) {
        TQisSettingsAxis& t = Axes[a];
        t.bAuto = {FChart->AxisAutomatic(a), true};
        t.Min = {FChart->AxisMinimum(a), true};
        t.Max = {FChart->AxisMaximum(a), true};
        t.Inc = {FChart->AxisIncrement(a), true};
        t.sFormat = {FChart->AxisFormat(a), true};
        if (a != caBottom) t.bGrid = {FChart->AxisGrid(a), true};
    }
}

void TSettings::FileSave(const std::string& sFileName)
{
    StoreChart();
    SaveFile(sFileName);
}

// Leaves FOnlineRate itself unchanged. A rate of 50 is returned as 50 for QirKa but as 1000 for
// Crc8, and 1500 gives 1000 in both.
int TSettings::GetOnlineRate() const
{
    const int r = FOnlineRate.Value;
    const bool offered = std::find(cCrc8Rates.begin(), cCrc8Rates.end(), r) != cCrc8Rates.end() ||
                         (FBuild.Kind == TBuildKind::QirKa &&
                          std::find(cQirKaFastRates.begin(), cQirKaFastRates.end(), r) != cQirKaFastRates.end());
    return offered ? r : 1000;
}

int TSettings::ClampOnlineRate(int Rate) const
{
    // The default is put in before the lower limit is applied, so it is limited too: with
    // cQirWeOemBuild a rate of 0 becomes 1000 and then 2000.
    if (Rate <= 0) Rate = FBuild.DefaultRate;
    return std::max(Rate, FBuild.SmallestRate);
}

void TSettings::Refresh(bool bNewTitle)
{
    if (FChart) {
        // An axis is shown as soon as one visible curve uses it, and hidden when none does.
        bool left = false, right = false;
        for (int i = 0; i < Curve_Count(); ++i) {
            const int a = Curve_AxisGet(i);
            left = left || a == 1;
            right = right || a == 2;
        }
        FChart->SetAxisVisible(caLeft, left);
        FChart->SetAxisVisible(caRight, right);
        if (FBuild.Kind == TBuildKind::QirKa && bNewTitle)
            for (int i = 0; i < Curve_Count(); ++i) FChart->SetSeriesTitle(i, Curve_NameGet(i));
        FChart->SetAxisGrid(caLeft, Axes[caLeft].bGrid.Value);
        FChart->SetAxisGrid(caRight, Axes[caRight].bGrid.Value);
    }
    if (FTimer && FTimer->Interval() != FOnlineRate.Value) FTimer->SetInterval(1000);
}

} // namespace online
