/*
 * Carries the recording settings between the logger image, the form record and the saved window
 * state. EnableRecordingControls has to run first, because it sets the list lengths and the
 * enabled and visible flags that the other functions rely on. ShowRecording then fills the form
 * from the image or the saved state. CollectRecordSettings goes the other way and writes the
 * image, while SaveWindowState and ForecastData only read the form. In all of them item 0 is off,
 * 1 is the rate t1, 2 to 8 are fast rates and 9 in the acceleration list is "t1 Peak".
 */
#include "setup/qirta/uQirTaSetup.h"

#include <algorithm>

#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "setup/common/uSetupFields.h"
#include "setup/common/uSetupTexts.h"
#include "setup/common/uSetupStartStop.h"

using namespace qirta;

namespace qirtasetup {

namespace {

// An index outside the list falls back to item 0, "off", so a stale or foreign value can't select
// an entry that is not there.
int Checked(int Index, int Count) { return Index >= 0 && Index < Count ? Index : 0; }

// The fast rates of the lists, named as the audit line names them.
const char* const cAccRates[7] = {"1600Hz", "800Hz", "400Hz", "200Hz", "100Hz", "50Hz", "25Hz"};
// Both tables are indexed with item - 2, while the logger's rate code is item - 1: item 4 is
// "400Hz" or "256Hz" and code 3.
const char* const cAnalogRates[7] = {"1024Hz", "512Hz", "256Hz", "128Hz", "64Hz", "32Hz", "16Hz"};

// Item 9, the peak entry, is left out on purpose: it has no rate of its own, and item - 2 would
// run past the rate tables.
bool Fast(int Item) { return Item >= 2 && Item <= 8; }

// "RH, T(RH)" stands for channels 5 and 6: it is offered when the logger has
// one of them, shows on when the logger records one of them, and is written
// for those the logger has, so that an unedited write leaves the mask of a
// logger with only T(RH) as it was.
bool HumidityOffered(const TQirTa& q) { return q.CH_EN[5] || q.CH_EN[6]; }
// A logger with channel 6 but not 5 gives 0x0040, one with both gives 0x0060.
uint16_t HumidityBits(const TQirTa& q) { return uint16_t((q.CH_EN[5] ? 0x0020 : 0) | (q.CH_EN[6] ? 0x0040 : 0)); }

} // namespace

// The two records are static, so the returned reference stays valid; a value other than bQirSu
// gets the QirTa record.
const TBuildConfig& BuildConfig(TBuild Build)
{
    static const TBuildConfig ta{"QirTa Setup V", "QirTa Setup ", cClassQirTa, true};
    static const TBuildConfig su{"QirSu Setup V", "QirSu Setup ", cClassQirSu, false};
    return Build == bQirSu ? su : ta;
}

// The acceleration count comes from the form, not from a constant, so it is right only after
// EnableRecordingControls has set AccItems.
int ItemCount(const TRecordingForm& f, int Choice)
{
    if (Choice == chAcc) return f.AccItems;
    if (Choice == chAnalog) return cAnalogItems;
    return 2;
}

// An unknown code shows as the first and highest rate, just as code 1 does.
int FastRateIndex(int Code) { return Code >= 1 && Code <= 7 ? Code - 1 : 0; }

void EnableRecordingControls(TQirTa& q, TRecordingForm& f, TBuild Build)
{
    // Everything starts disabled, so the branches below only have to switch on what the logger
    // has.
    f.Enabled.fill(false);
    f.Enabled[chPressure] = q.CH_EN[0] || q.CH_EN[1];
    f.Enabled[chAcc] = q.CH_EN[2] || q.CH_EN[3] || q.CH_EN[4];
    f.Enabled[chHumidity] = HumidityOffered(q);
    f.Enabled[chTemperature] = q.CH_EN[7];
    // With fast rates in the build but no acceleration channel, AccItems keeps its last value; the
    // list is disabled then anyway.
    if (!BuildConfig(Build).AccFastRates) f.AccItems = cAccItemsSu;
    else if (f.Enabled[chAcc]) f.AccItems = q.IsPeakACC() ? cAccItemsPeak : cAccItems;
    // The three lists stand for the same place on the page: all are hidden here and the switch
    // shows exactly one.
    f.Visible[chAnalog] = f.Visible[chLight1] = f.Visible[chLightL] = false;
    switch (q.GetAdcMode()) {
    case cADC_LIGHT:
        f.AnalogLabel = "L1";
        f.Visible[chLight1] = f.Enabled[chLight1] = true;
        break;
    case cADC_A4:
        f.AnalogLabel = "A1..A4";
        f.Visible[chAnalog] = f.Enabled[chAnalog] = true;
        break;
    default:
        // The SFH light sensor is not an ADC mode of its own, so it is looked for only after the
        // two modes above. Without it the analog list is visible but stays disabled.
        if (q.IsLightSFH() && q.CH_EN[8]) {
            f.AnalogLabel = "L";
            f.Visible[chLightL] = f.Enabled[chLightL] = true;
        } else {
            f.AnalogLabel = "A1..A4";
            f.Visible[chAnalog] = true;
        }
        break;
    }
    f.ShockEnabled = f.Enabled[chAcc];
    f.InputStartEnabled = q.RecInputExists();
    // Has to come after AccItems is set: item 9 kept from a peak logger becomes 0 when the new
    // list has 9 items.
    for (int c = 0; c < cChoices; ++c) f.Item[size_t(c)] = Checked(f.Item[size_t(c)], ItemCount(f, c));
}

// Reads the image into the form. Items start at 0, so a channel the logger lacks shows as off even
// if its mask bit is set.
void ShowRecordingFromDevice(TQirTa& q, TRecordingForm& f)
{
    f.StartTime = q.REC_STARTTIME;
    f.StopTime = q.REC_STOPTIME;
    // The logger counts the start modes one higher than the form: 3 becomes smButton (2), and
    // values outside 2 to 4 become an immediate start.
    SetStartMode(f, q.REC_STARTMODE >= 2 && q.REC_STARTMODE <= 4 ? q.REC_STARTMODE - 1 : 0);
    f.StopAt = q.REC_STOPMODE == 2;
    // A push-button start without a stop shows as "nur Start", so that an
    // unchanged write keeps it.
    if (q.REC_STARTMODE == 3) f.OnlyStart = q.REC_STOPMODE == 0;
    // The bit is inverted: bit 0 clear means the ring memory is on.
    f.Ring = (q.REC_OPT & 1) == 0;
    f.LevelHigh = (q.REC_OPT & 2) != 0;
    f.Item.fill(0);
    const uint16_t m = q.REC_STD_MASK;
    if (q.CH_EN[0] && (m & 0x0003)) f.Item[chPressure] = 1;
    if (q.CH_EN[2]) {
        // Peak recording also sets the standard mask, so REC_FAST tells it from plain t1. A fast
        // rate is recognised only with the mask clear: code 3 gives index 2 and item 4, "400Hz".
        if (m & 0x001C) f.Item[chAcc] = q.REC_FAST == cPEAK_ACC ? cAccPeakItem : 1;
        else if (q.REC_FAST == cFAST_ACC) f.Item[chAcc] = FastRateIndex(q.REC_FAST_RATE) + 2;
        // In a list of two items a fast rate or the peak entry can't be shown and turns into 0.
        f.Item[chAcc] = Checked(f.Item[chAcc], f.AccItems);
        KeepOneFastMode(f, chAcc);
    }
    if (HumidityOffered(q) && (m & 0x0060)) f.Item[chHumidity] = 1;
    if (q.CH_EN[7] && (m & 0x0080)) f.Item[chTemperature] = 1;
    if (q.CH_EN[8] && (m & 0x0100)) f.Item[chLightL] = 1;
    if (q.CH_EN[9]) {
        // The analog list and the L1 list share these mask bits. Both items are set, and the
        // visible list decides later which one counts.
        if (m & 0x1E00) f.Item[chAnalog] = f.Item[chLight1] = 1;
        else if (q.REC_FAST == cFAST_ADC) f.Item[chAnalog] = FastRateIndex(q.REC_FAST_RATE) + 2;
    }
    f.Marker = q.OPTIONS.Contains(cOPT_MARKER);
    f.AckAlarm = q.OPTIONS.Contains(cOPT_ACKALARM);
    f.Led = q.OPTIONS.Contains(cOPT_RECLED);
    SetRateSeconds(f, q.REC_STD_RATE);
}

// Fills the form from the saved state, which may stem from a logger with other channels; each item
// is therefore checked against the present one.
void ShowRecordingFromSettings(TQirTa& q, TRegSetupQirTa& r, TRecordingForm& f, double Now)
{
    const int rec[cChoices] = {r.Rec0, r.Rec1, r.Rec2, r.Rec3, r.Rec4, r.Rec4b, r.Rec4c};
    // Both arrays follow the order of TChoice. This one holds the channel that must exist for the
    // choice; humidity is asked separately, since either of its two channels is enough.
    const int first[cChoices] = {0, 2, 5, 7, 9, 9, 8};
    for (int c = 0; c < cChoices; ++c) {
        const bool offered = c == chHumidity ? HumidityOffered(q) : q.CH_EN[first[c]];
        f.Item[size_t(c)] = offered ? Checked(rec[c], ItemCount(f, c)) : 0;
    }
    // Bit 0 is the marker and bit 1 the alarm acknowledgement, packed by SaveWindowState: 3 means
    // both.
    f.Marker = (r.Rec5 & 1) != 0;
    f.AckAlarm = (r.Rec5 & 2) != 0;
    SetRateSeconds(f, std::max(0, r.RecRate1));
    SetStartMode(f, r.RecMode);
    setup::StartStopFromSettings(f, r, Now);
    f.LimitEn = r.RecLimit;
}

void ShowRecording(TQirTa& q, TRegSetupQirTa& r, TRecordingForm& f, double Now)
{
    if (q.STATE & 1) ShowRecordingFromSettings(q, r, f, Now);
    else ShowRecordingFromDevice(q, f);
}

// The form may still hold smInput after a logger without that input was read; the mode then counts
// as immediate, and SaveWindowState stores it so.
int GetStartMode(const TRecordingForm& f)
{
    if (f.StartMode == smInput && !f.InputStartEnabled) return smImmediately;
    return f.StartMode >= smAtTime && f.StartMode <= smInput ? f.StartMode : smImmediately;
}

void SetStartMode(TRecordingForm& f, int Mode)
{
    f.StartMode = Mode >= smAtTime && Mode <= smInput ? Mode : smImmediately;
}

// Controls not named for the mode stay false. The stop pickers need both the timed start and the
// stop tick.
TStartControls StartControls(const TRecordingForm& f)
{
    TStartControls c;
    switch (f.StartMode) {
    case smAtTime:
        c.StopTime = c.StartPickers = true;
        c.StopPickers = f.StopAt;
        break;
    case smButton: c.OnlyStart = true; break;
    case smInput: c.RecLevel = f.InputStartEnabled; break;
    default: break;
    }
    return c;
}

// With ForStart set only the marker is cleared; the start mode itself is left to the caller.
// Without it a push-button start falls back to an immediate one.
void SelectKeyUse(TRecordingForm& f, bool ForStart)
{
    if (ForStart) f.Marker = false;
    else if (f.StartMode == smButton) SetStartMode(f, smImmediately);
}

int GetRateSeconds(const TRecordingForm& f)
{
    // GetRate counts 512 units to the second: one hour arrives as 1843200 and gives 3600. A
    // negative result is passed on as -1.
    const int64_t t = setup::GetRate(f.H, f.M, f.S);
    return t < 0 ? -1 : int(t / 512);
}

// Splits the seconds into three texts, so 5025 becomes 1, 23 and 45. Zero and negative values
// become 1 second, the smallest rate that CollectRecordSettings accepts.
void SetRateSeconds(TRecordingForm& f, int Secs)
{
    if (Secs <= 0) Secs = 1;
    f.H = std::to_string(Secs / 3600);
    f.M = std::to_string((Secs / 60) % 60);
    f.S = std::to_string(Secs % 60);
}

void KeepOneFastMode(TRecordingForm& f, int Changed)
{
    const int other = Changed == chAcc ? chAnalog : chAcc;
    if (Changed != chAcc && Changed != chAnalog) return;
    // Greater than 1 includes the peak entry, so it too excludes a fast analog rate: acceleration
    // going to 9 sets analog 5 back to 1.
    if (f.Item[size_t(Changed)] > 1 && f.Item[size_t(other)] > 1) f.Item[size_t(other)] = 1;
}

// Disabled lists are passed over, because they can still hold an item chosen for another logger.
// Acceleration is asked first.
TFAST_MODE FastModeInUse(const TRecordingForm& f)
{
    if (f.Enabled[chAcc] && Fast(f.Item[chAcc])) return cFAST_ACC;
    if (f.Visible[chAnalog] && f.Enabled[chAnalog] && Fast(f.Item[chAnalog])) return cFAST_ADC;
    return cFAST_OFF;
}

std::string CollectRecordSettings(TQirTa& q, const TRecordingForm& f, double Now, setup::TAuditPieces& Logs)
{
    // Collected into a copy, so that a refusal leaves the image as it was.
    setup::TAuditPieces logs = Logs;
    const int t1 = GetRateSeconds(f);
    // A rate of 0 seconds is refused along with an invalid entry.
    if (t1 <= 0) return rsSetRateInvalid;
    logs.Add(-1, "RATE:t1=" + std::to_string(t1 / 3600) + "h" + std::to_string((t1 / 60) % 60) + "m" +
                     std::to_string(t1 % 60) + "s");

    setup::TStartStopChoice c;
    c.StartMode = f.StartMode;
    c.InputStartEnabled = f.InputStartEnabled;
    c.StopAt = f.StopAt;
    // The tick survives a change of the start mode, so it is passed on only while the push-button
    // start offers it.
    c.OnlyStart = f.OnlyStart && StartControls(f).OnlyStart;
    c.Ring = f.Ring;
    c.LevelHigh = f.LevelHigh;
    c.StartTime = f.StartTime;
    c.StopTime = f.StopTime;
    setup::TStartStopFields ss;
    const std::string refused = setup::CollectStartStop(c, Now, q.IsExtendedRTC(), ss);
    if (!refused.empty()) return refused;
    logs.Add(-1, ", RECORD:" + setup::StartStopText(ss));

    uint16_t m = 0;
    TFAST_MODE fast = cFAST_OFF;
    // The rate starts with the image's value: without a fast mode, REC_FAST_RATE is written back
    // unchanged.
    uint8_t fastMask = 0, fastRate = q.REC_FAST_RATE;
    auto pieces = [&](std::initializer_list<int> ch, const std::string& p) {
        for (int k : ch) logs.Add(k, p);
    };
    if (f.Enabled[chPressure] && f.Item[chPressure] == 1) {
        m |= 0x0003;
        pieces({0, 1}, "t1");
    }
    if (f.Enabled[chAcc]) {
        const int i = f.Item[chAcc];
        if (i == 1) {
            m |= 0x001C;
            pieces({2, 3, 4}, "t1");
        } else if (i == cAccPeakItem) {
            // Peak keeps the standard mask and needs no fast mask, while a fast rate below does
            // the opposite. ShowRecordingFromDevice tells them apart by this.
            fast = cPEAK_ACC;
            m |= 0x001C;
            pieces({2, 3, 4}, "t1 Peak");
        } else if (Fast(i)) {
            fast = cFAST_ACC;
            fastMask = 7;
            fastRate = uint8_t(i - 1);
            pieces({2, 3, 4}, cAccRates[i - 2]);
        }
    }
    if (f.Enabled[chHumidity] && f.Item[chHumidity] == 1) {
        m |= HumidityBits(q);
        pieces({5, 6}, "t1");
    }
    if (f.Enabled[chTemperature] && f.Item[chTemperature] == 1) {
        m |= 0x0080;
        pieces({7}, "t1");
    }
    // A fast analog rate overwrites the fast mode, mask and rate set by the acceleration block.
    // KeepOneFastMode must therefore have settled the lists before.
    if (f.Visible[chAnalog] && f.Enabled[chAnalog]) {
        const int i = f.Item[chAnalog];
        if (i == 1) {
            m |= 0x1E00;
            pieces({9, 10}, "t1");
        } else if (Fast(i)) {
            fast = cFAST_ADC;
            fastMask = 15;
            fastRate = uint8_t(i - 1);
            pieces({9, 10}, cAnalogRates[i - 2]);
        }
    }
    if (f.Visible[chLight1] && f.Enabled[chLight1] && f.Item[chLight1] != 0) {
        m |= 0x1E00;
        pieces({9}, "t1");
    }
    if (f.Visible[chLightL] && f.Enabled[chLightL] && f.Item[chLightL] != 0) {
        m |= 0x0100;
        pieces({8}, "t1");
    }
    // The set is built anew from the three ticks and replaces the image's options as a whole; it
    // is not merged with them.
    TSET_OPTIONS options;
    if (f.Marker) {
        options.Include(cOPT_MARKER);
        logs.Add(16, "on");
    }
    if (f.AckAlarm) options.Include(cOPT_ACKALARM);
    if (f.Led) {
        options.Include(cOPT_RECLED);
        logs.Add(-1, ", LED:on");
    }
    // A fast rate leaves its group out of m, so an empty mask alone does not mean that nothing is
    // recorded.
    if (m == 0 && fast == cFAST_OFF) return rsSetNoSensor;

    // No refusal is possible from here on, so the image is written in one go. The longest rate,
    // 12:59:59 or 46799 seconds, fits into 16 bits.
    q.REC_STD_RATE = uint16_t(t1);
    q.REC_STARTTIME = ss.REC_STARTTIME;
    q.REC_STOPTIME = ss.REC_STOPTIME;
    q.REC_STARTMODE = ss.REC_STARTMODE;
    q.REC_STOPMODE = ss.REC_STOPMODE;
    q.REC_OPT = ss.REC_OPT;
    q.REC_STD_MASK = m;
    q.REC_FAST = fast;
    q.REC_FAST_MASK = fastMask;
    q.REC_FAST_RATE = fastRate;
    q.OPTIONS = options;
    Logs = logs;
    return {};
}

void SaveWindowState(const TRecordingForm& f, TRegSetupQirTa& r)
{
    r.Rec0 = f.Item[chPressure];
    r.Rec1 = f.Item[chAcc];
    r.Rec2 = f.Item[chHumidity];
    r.Rec3 = f.Item[chTemperature];
    r.Rec4 = f.Item[chAnalog];
    r.Rec4b = f.Item[chLight1];
    r.Rec4c = f.Item[chLightL];
    r.Rec5 = (f.Marker ? 1 : 0) | (f.AckAlarm ? 2 : 0);
    // An invalid rate is saved as 0, which SetRateSeconds shows as 1 second the next time.
    r.RecRate1 = std::max(0, GetRateSeconds(f));
    r.RecMode = GetStartMode(f);
    r.RecStop = f.StopAt;
    r.RecLED = f.Led;
    r.RecMem = f.Ring;
    r.RecLevelH = f.LevelHigh;
    r.RecStartTime = f.StartTime;
    r.RecStopTime = f.StopTime;
    r.RecLimit = f.LimitEn;
}

// Error is only written on a failure and never cleared here, so the caller has to pass it in
// empty.
TForecastData ForecastData(const TQirTa& q, const TRecordingForm& f, std::string& Error)
{
    TForecastData d;
    const double t1 = std::max(0, GetRateSeconds(f));
    // A disabled choice leaves its rate at the default of TForecastData.
    auto rate = [&](int Choice, TForecastGroup g, double& Rate) {
        if (!f.Enabled[size_t(Choice)]) return;
        if (!ForecastRate(g, f.Item[size_t(Choice)], t1, Rate)) Error = forecast::rsForecastInternalError;
    };
    int analog = 0;
    for (int c = 9; c <= 12; ++c) analog += q.CH_EN[c] ? 1 : 0;
    rate(chPressure, fgPressure, d.RATE_P);
    d.SIZE_P = 4;
    rate(chAcc, fgAcc, d.RATE_ACC);
    d.SIZE_ACC = 6;
    rate(chHumidity, fgHumidity, d.RATE_RH);
    d.SIZE_RH = 4;
    rate(chTemperature, fgTemperature, d.RATE_T);
    d.SIZE_T = 2;
    if (f.Visible[chLightL]) rate(chLightL, fgLight, d.RATE_L);
    d.SIZE_L = 2;
    // Sizes count 2 per channel, as for the three acceleration channels with 6: four analog
    // channels give 8.
    d.SIZE_AN = 2 * analog;
    // L1 and the analog list share RATE_AN, so only the one on show may set it.
    if (f.Visible[chLight1] && f.Enabled[chLight1]) {
        rate(chLight1, fgLightSensor, d.RATE_AN);
        d.LIGHT_SENSOR = true;
    } else if (f.Visible[chAnalog]) {
        rate(chAnalog, fgAnalog, d.RATE_AN);
    }
    d.RATE_LED = f.Led ? 5 : 0;
    d.bCARD = q.IsSDCard();
    return d;
}

// ---- info box ----

std::array<uint8_t, cChannels> AssignChannelRows(const TQirTa& q)
{
    // Existing channels get consecutive rows: with only 0, 2 and 7 they take rows 0, 1 and 2.
    // Channels 16 and 17 have fixed rows, and the rest keep 255.
    std::array<uint8_t, cChannels> rows;
    rows.fill(255);
    uint8_t k = 0;
    for (int c = 0; c <= 12; ++c)
        if (q.CH_EN[c]) rows[size_t(c)] = k++;
    rows[16] = 16;
    rows[17] = 17;
    return rows;
}

std::string ChannelValueText(TQirTa& q, int c)
{
    float v = 0;
    std::string text;
    q.GetChValue(uint8_t(c), v, text);
    return "= " + text;
}

std::string FreeMemoryText(const TQirTa& q)
{
    if (q.STATE & 1) return "100%";
    if (q.REC_CTRL & 0x40) return "0%";
    if ((q.REC_CTRL & 3) == 1) return "100% ";
    // The pages form a ring of 8192. With REC_PAGE 8000 and STOP_PAGE 100 the wrap gives 292
    // pages, or 3% after rounding down; equal pages count as all free.
    const int n = q.REC_PAGE < q.STOP_PAGE ? q.STOP_PAGE - q.REC_PAGE : q.STOP_PAGE - q.REC_PAGE + 8192;
    return std::to_string(n * 100 / 8192) + "% ";
}

// The low bits of REC_CTRL must be non-zero too, so that a shock mode merely left in REC_FAST
// raises no warning.
bool ShockModeWarning(const TQirTa& q) { return (q.REC_CTRL & 3) != 0 && q.REC_FAST == cFAST_SHOCK; }

} // namespace qirtasetup
