/*
 * Moves a logger's recording and limit setup between the device image, the form on the page and
 * the stored settings. EnableRecordingControls has to run first, because the Show functions and
 * CollectRecording read the offers it leaves in the form. CollectRecording turns the form back
 * into timers, tasks and flags, and either writes the whole set or returns a message. Limits
 * travel through TLimitArrays, and CollectLimits writes them straight into the image. The
 * functions towards the end derive texts, forecast data and channel rows. Timer values count 1/512
 * s, and a group's task number n selects TMR[n - 1].
 */
#include "setup/qirpe/uSetupQirPe.h"

#include "setup/common/uSetupTexts.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"

using namespace qirpe;

namespace setup {

namespace {

// The recording fields of the image that page 0 writes: collected into a copy
// so that a refusal leaves the image as it was.
struct TRecordingImage {
    uint32_t TMR[cTimers];
    // Task numbers set here: 1 is t1, 2 fast pressure, 3 fast acceleration, 4 battery, 5 the 1 Hz
    // timer, 6 the 4 Hz timer, 7 t2 and 8 the LED; 0 switches the group off.
    uint8_t TASK[cGroups];
    double REC_STARTTIME, REC_STOPTIME;
    uint8_t REC_STARTMODE, REC_STOPMODE, REC_OPT;
    T_SMB_CFG SMB_CFG;
    bool FASTPRESSURE;
    uint16_t FASTADC;
    uint8_t MARKER_CFG, MARKER_OPT;

    // Starts from the image's present values because CollectRecording doesn't assign every field:
    // TMR[1] and TMR[2], for example, keep their old periods while no fast item is chosen.
    explicit TRecordingImage(const TQirPe& q)
        : REC_STARTTIME(q.REC_STARTTIME), REC_STOPTIME(q.REC_STOPTIME), REC_STARTMODE(q.REC_STARTMODE),
          REC_STOPMODE(q.REC_STOPMODE), REC_OPT(q.REC_OPT), SMB_CFG(q.SMB_CFG), FASTPRESSURE(q.FASTPRESSURE),
          FASTADC(q.FASTADC), MARKER_CFG(q.MARKER_CFG), MARKER_OPT(q.MARKER_OPT)
    {
        std::copy(std::begin(q.TMR), std::end(q.TMR), TMR);
        std::copy(std::begin(q.TASK), std::end(q.TASK), TASK);
    }
    // Has to cover the same fields as the constructor; a field added to one but not the other
    // would be lost or left uninitialised.
    void Put(TQirPe& q) const
    {
        std::copy(std::begin(TMR), std::end(TMR), q.TMR);
        std::copy(std::begin(TASK), std::end(TASK), q.TASK);
        q.REC_STARTTIME = REC_STARTTIME;
        q.REC_STOPTIME = REC_STOPTIME;
        q.REC_STARTMODE = REC_STARTMODE;
        q.REC_STOPMODE = REC_STOPMODE;
        q.REC_OPT = REC_OPT;
        q.SMB_CFG = SMB_CFG;
        q.FASTPRESSURE = FASTPRESSURE;
        q.FASTADC = FASTADC;
        q.MARKER_CFG = MARKER_CFG;
        q.MARKER_OPT = MARKER_OPT;
    }
};

bool PeakSensor(const TQirPe& q) { return q.IsAcc() == cACC_SMB380 || q.IsAcc() == cACC_ADXL345; }

// Items 1..3 of every group combo: t1, t2, 1 Hz.
int SlowTask(int Item) { return Item == 1 ? 1 : Item == 2 ? 7 : 5; }
const char* SlowPiece(int Item) { return Item == 1 ? "t1" : Item == 2 ? "t2" : "1Hz"; }
// Inverse of SlowTask. The fast tasks 2, 3 and 6 also give 0, so callers have to resolve those
// themselves from the timer or the task number.
int SlowItem(int Task) { return Task == 1 ? 1 : Task == 7 ? 2 : Task == 5 ? 3 : 0; }

// The humidity group stands for RH and T(RH) (channels 5 and 6): offered, and
// shown as the logger has it, when the logger has one of them.
bool HumidityOffered(const TQirPe& q) { return q.CH_EN[5] || q.CH_EN[6]; }

// Times are counted in days, so 1/1440 is one minute.
const double cOneMinute = 1.0 / 1440;
const double cMaxSpanDays = 28;

} // namespace

// Derives from the image which groups and items the form may offer, then drops choices that no
// longer fit. The form's other values stay as they are.
void EnableRecordingControls(TQirPe& q, TRecordingForm& f)
{
    f.Enabled[0] = q.CH_EN[0] || q.CH_EN[1];
    f.FastPressureItem = q.IsFastPressure();
    f.Enabled[1] = q.CH_EN[2] || q.CH_EN[3] || q.CH_EN[4];
    f.PeakPossible = PeakSensor(q) && q.INT_CFG.Contains(cINT_SMB_PEAK);
    // The tick is cleared for good: it doesn't come back when peak recording becomes possible
    // again.
    if (!f.PeakPossible) f.Peak = false;
    f.Enabled[2] = HumidityOffered(q);
    f.T4HzItem = q.IsT4Hz();
    f.Enabled[3] = q.CH_EN[7];
    f.Enabled[4] = q.CH_EN[9];
    f.MarkerEnabled = q.CH_EN[8];
    f.InputStartEnabled = q.RecInputExists();
    f.OnlyStartVisible = q.IsExtended();
    f.Rate2Visible = q.T2Exists();
    // Number of items per combo, with item 0 as off. Pressure has off, three slow items and 10 Hz,
    // which makes 5, and 20 Hz as a sixth. ShowRecordingFromSettings holds the same table, so
    // change both together.
    const int count[5] = {f.FastPressureItem ? 6 : 5, 9, 4, f.T4HzItem ? 5 : 4, 7};
    for (int g = 0; g < 5; ++g)
        if (f.Item[size_t(g)] >= count[g]) f.Item[size_t(g)] = 0;
}

// Falls back to an immediate start for an input start the logger can't offer and for a mode out of
// range, so InputStartEnabled must be up to date before the call.
void SetStartMode(TRecordingForm& f, int Mode)
{
    if (Mode == smInput && !f.InputStartEnabled) Mode = smImmediately;
    f.StartMode = (Mode >= smAtTime && Mode <= smInput) ? Mode : smImmediately;
}

// The button can either start the recording or set markers, so one use gives way to the other.
// With StartChosen the marker goes, without a look at StartMode; otherwise a button start becomes
// an immediate one.
void ResolveButtonUse(TRecordingForm& f, bool StartChosen)
{
    if (StartChosen) {
        f.Marker = false;
        f.MarkerAlarm = false;
    } else if (f.StartMode == smButton) {
        SetStartMode(f, smImmediately);
    }
}

// Reports an input start that is no longer offered as index 0 without changing the form.
int GetStartModeIndex(const TRecordingForm& f)
{
    if (f.StartMode == smInput && !f.InputStartEnabled) return 0;
    return f.StartMode;
}

void ShowRecordingFromDevice(TQirPe& q, TRecordingForm& f)
{
    f.StartTime = q.REC_STARTTIME;
    f.StopTime = q.REC_STOPTIME;
    // Device codes 2..4 become form modes 1..3; any other code shows as an immediate start.
    // CollectRecording maps them back.
    SetStartMode(f, q.REC_STARTMODE >= 2 && q.REC_STARTMODE <= 4 ? q.REC_STARTMODE - 1 : 0);
    f.StopAt = q.REC_STOPMODE == 2;
    // Bit 0 is inverted: set means no ring memory. Bit 1 is the high input level.
    f.Ring = (q.REC_OPT & 1) == 0;
    f.LevelHigh = (q.REC_OPT & 2) != 0;
    f.Item.fill(0);
    if (q.CH_EN[0]) {
        f.Item[0] = SlowItem(q.TASK[0]);
        // Task 2 only says that pressure is fast; the period tells which item. 51 ticks give item
        // 4 (10 Hz), 26 give item 5 (20 Hz) if offered, and anything else shows as off.
        if (q.TASK[0] == 2) f.Item[0] = q.TMR[1] == 26 && f.FastPressureItem ? 5 : q.TMR[1] == 51 ? 4 : 0;
    }
    f.Peak = false;
    if (q.CH_EN[2]) {
        f.Item[1] = SlowItem(q.TASK[1]);
        if (q.TASK[1] == 3) {
            const uint32_t t = q.TMR[2];
            // Reverses the period table in CollectRecording: 102 ticks, about 5 Hz, select item 5.
            // An unknown period shows as off.
            f.Item[1] = t == 256 ? 4 : t == 102 ? 5 : t == 51 ? 6 : t == 26 ? 7 : t == 10 ? 8 : 0;
        }
        f.Peak = PeakSensor(q) && q.SMB_CFG.Contains(cSMB_PEAK) && f.PeakPossible;
    }
    if (HumidityOffered(q)) f.Item[2] = SlowItem(q.TASK[2]);
    if (q.CH_EN[7]) f.Item[3] = q.TASK[3] == 6 && f.T4HzItem ? 4 : SlowItem(q.TASK[3]);
    if (q.CH_EN[9]) {
        f.Item[4] = SlowItem(q.TASK[5]);
        // Fast analog rates are kept in FASTADC with task 0, so they are looked at only when no
        // slow item was found.
        if (f.Item[4] == 0) f.Item[4] = q.FASTADC == 51 ? 4 : q.FASTADC == 26 ? 5 : q.FASTADC == 10 ? 6 : 0;
    }
    f.Marker = false;
    if (q.CH_EN[8]) {
        f.Marker = q.MARKER_CFG == 1;
        if (q.MarkerExists()) f.MarkerAlarm = q.MARKER_OPT != 0;
    }
    f.Led = q.TASK[15] == 8;
    SetRate(q.TMR[0], f.H, f.M, f.S);
    if (q.T2Exists()) SetRate(q.TMR[6], f.H2, f.M2, f.S2);
}

void ShowRecordingFromSettings(TQirPe& q, TRegSetupQirPeB& r, TRecordingForm& f, double Now)
{
    const int rec[5] = {r.Rec0, r.Rec1, r.Rec2, r.Rec3, r.Rec4};
    const int count[5] = {f.FastPressureItem ? 6 : 5, 9, 4, f.T4HzItem ? 5 : 4, 7};
    // First channel of each group, which decides whether the group is offered. Humidity is tested
    // separately, since either of its two channels is enough.
    const int first[5] = {0, 2, 5, 7, 9};
    for (int g = 0; g < 5; ++g) {
        const int v = rec[g];
        const bool offered = g == 2 ? HumidityOffered(q) : q.CH_EN[first[g]];
        // A stored item may come from a logger with more choices: item 5 for pressure on one
        // without the 20 Hz item exceeds the count of 5 and becomes 0.
        f.Item[size_t(g)] = v >= 0 && v < count[g] && offered ? v : 0;
    }
    f.Peak = f.PeakPossible && r.Peak1;
    const int m = q.CH_EN[8] ? r.Rec5 : 0;
    f.Marker = m == 1 || m == 2;
    f.MarkerAlarm = m == 2;
    // The settings hold whole seconds and SetRate takes ticks: 60 becomes 30720. Negative values
    // are raised to 0 before the cast to unsigned.
    SetRate(uint32_t(std::max(0, r.RecRate1)) * 512, f.H, f.M, f.S);
    SetRate(uint32_t(std::max(0, r.RecRate2)) * 512, f.H2, f.M2, f.S2);
    SetStartMode(f, r.RecMode);
    StartStopFromSettings(f, r, Now);
}

std::string RecordModeText(const TQirPe& q)
{
    return setup::StartStopText(setup::StartStopFieldsOf(q), setup::TButtonStopText::Never);
}

// Returns an empty string on success and the refusal's message otherwise. Timers, tasks and audit
// pieces are built in copies, so every early return leaves q and Logs untouched.
std::string CollectRecording(TQirPe& q, const TRecordingForm& f, double Now, TAuditPieces& Logs)
{
    const std::string rateMsg = rsSetRateInvalid.Text();
    TRecordingImage r(q);
    TAuditPieces logs = Logs;
    const int64_t t1 = GetRate(f.H, f.M, f.S);
    // 512 ticks are one second, the shortest period accepted for t1 and t2. The check also comes
    // before the cast to unsigned, which would turn a negative result into a huge period.
    if (t1 < 512) return rateMsg;
    r.TMR[0] = uint32_t(t1);
    int64_t t2 = 0;
    if (f.Rate2Visible) {
        t2 = GetRate(f.H2, f.M2, f.S2);
        if (t2 < 512) return rateMsg;
        r.TMR[6] = uint32_t(t2);
    }
    logs.Add(-1, "RATE:t1=" + RateText(uint32_t(t1)) + (t2 > 0 ? ",t2=" + RateText(uint32_t(t2)) : ""));
    // Fixed timers behind tasks 5 and 6: 512 ticks give 1 Hz, 128 give 4 Hz.
    r.TMR[4] = 512;
    r.TMR[5] = 128;
    r.REC_STARTTIME = f.StartTime;
    r.REC_STOPTIME = f.StopTime;
    const int mode = f.StartMode == smInput && !f.InputStartEnabled ? smImmediately : f.StartMode;
    r.REC_STARTMODE = uint8_t(mode == smAtTime ? 2 : mode == smButton ? 3 : mode == smInput ? 4 : 1);
    // The stop mode follows from the start mode. A timed start stops by time only if StopAt is
    // set, a button start stops by button unless only the start is wanted, and an input start
    // stops by input.
    r.REC_STOPMODE = 0;
    if (r.REC_STARTMODE == 2 && f.StopAt) r.REC_STOPMODE = 2;
    if (r.REC_STARTMODE == 3) r.REC_STOPMODE = f.OnlyStartVisible && f.OnlyStart ? 0 : 3;
    if (r.REC_STARTMODE == 4) r.REC_STOPMODE = 4;
    r.REC_OPT = uint8_t((f.Ring ? 0 : 1) | (f.LevelHigh ? 2 : 0));
    // A timed start has to lie at least a minute ahead and, without the extended clock, no more
    // than 28 days.
    if (r.REC_STARTMODE == 2 &&
        (Now + cOneMinute > r.REC_STARTTIME || (!q.IsExtendedRTC() && r.REC_STARTTIME - Now > cMaxSpanDays)))
        return rsSetStartInvalid;
    // A stop equal to the start is refused too. The 28 days count from Now, not from the start
    // time.
    if (r.REC_STOPMODE == 2 && (!(r.REC_STARTTIME < r.REC_STOPTIME) ||
                                (!q.IsExtendedRTC() && r.REC_STOPTIME - Now > cMaxSpanDays)))
        return rsSetStopInvalid;

    // RecordModeText reads the image's fields: a copy with the new ones.
    {
        TQirPe m;
        m.REC_STARTMODE = r.REC_STARTMODE;
        m.REC_STOPMODE = r.REC_STOPMODE;
        m.REC_OPT = r.REC_OPT;
        m.REC_STARTTIME = r.REC_STARTTIME;
        m.REC_STOPTIME = r.REC_STOPTIME;
        logs.Add(-1, ", RECORD:" + RecordModeText(m));
    }
    // Adds the piece to each listed channel without testing CH_EN.
    auto pieces = [&](std::initializer_list<int> ch, const std::string& p) {
        for (int c : ch) logs.Add(c, p);
    };

    // Pressure.
    r.TASK[0] = 0;
    r.FASTPRESSURE = false;
    if (f.Enabled[0] && f.Item[0] > 0) {
        const int i = f.Item[0];
        std::string p;
        if (i <= 3) {
            r.TASK[0] = uint8_t(SlowTask(i));
            p = SlowPiece(i);
        } else if (i == 5 && q.IsFastPressure()) {
            r.TASK[0] = 2;
            r.TMR[1] = 26;
            r.FASTPRESSURE = true;
            p = "20Hz";
        } else {
            // Also catches item 5 on a logger without fast pressure, which then records at 10 Hz.
            r.TASK[0] = 2;
            r.TMR[1] = 51;
            p = "10Hz";
        }
        pieces({0, 1}, p);
    }
    // Acceleration.
    r.TASK[1] = 0;
    // The flags came with the copy of the image, so both are cleared before the form's choice sets
    // them again; the other bits of SMB_CFG survive.
    r.SMB_CFG.Exclude(cSMB_FAST);
    r.SMB_CFG.Exclude(cSMB_PEAK);
    if (f.Enabled[1]) {
        const int i = f.Item[1];
        if (i >= 1 && i <= 3) {
            r.TASK[1] = uint8_t(SlowTask(i));
            pieces({2, 3, 4}, SlowPiece(i));
        } else if (i >= 4 && i <= 8) {
            // Periods for items 4..8. Item 6 takes index 2, 51 ticks, and 512 / 51 is about 10 Hz.
            static const uint32_t tmr[5] = {256, 102, 51, 26, 10};
            static const char* p[5] = {"2Hz", "5Hz", "10Hz", "20Hz", "50Hz"};
            r.TASK[1] = 3;
            r.SMB_CFG.Include(cSMB_FAST);
            r.TMR[2] = tmr[i - 4];
            pieces({2, 3, 4}, p[i - 4]);
        }
        if (f.PeakPossible && f.Peak) {
            // Items from 4 up are the fast ones. Peak recording refuses the whole setup if
            // pressure or analog uses one.
            if (f.Enabled[0] && f.Item[0] >= 4) return "Peak: p <= 1Hz !";
            if (f.Enabled[4] && f.Item[4] >= 4) return "Peak: ADC <= 1Hz !";
            r.SMB_CFG.Include(cSMB_PEAK);
        }
    }
    // Humidity.
    r.TASK[2] = 0;
    if (f.Enabled[2] && f.Item[2] >= 1 && f.Item[2] <= 3) {
        r.TASK[2] = uint8_t(SlowTask(f.Item[2]));
        pieces({5, 6}, SlowPiece(f.Item[2]));
    }
    // Temperature.
    r.TASK[3] = 0;
    if (f.Enabled[3] && f.Item[3] >= 1 && f.Item[3] <= 4) {
        r.TASK[3] = uint8_t(f.Item[3] == 4 ? 6 : SlowTask(f.Item[3]));
        pieces({7}, f.Item[3] == 4 ? "4Hz" : SlowPiece(f.Item[3]));
    }
    // Battery: at t1, but not more often than every 300 s.
    r.TASK[4] = 0;
    if (q.CH_EN[14]) {
        r.TASK[4] = 4;
        // 153600 ticks are 300 s. With t1 at 60 s (30720) the battery is read every 300 s; with t1
        // at 600 s (307200) it follows t1.
        r.TMR[3] = std::max<uint32_t>(r.TMR[0], 153600);
    }
    // Analog.
    r.TASK[5] = 0;
    r.FASTADC = 0;
    if (f.Enabled[4]) {
        const int i = f.Item[4];
        if (i >= 1 && i <= 3) {
            r.TASK[5] = uint8_t(SlowTask(i));
            pieces({9, 10}, SlowPiece(i));
        } else if (i >= 4 && i <= 6) {
            static const uint16_t adc[3] = {51, 26, 10};
            static const char* p[3] = {"10Hz", "20Hz", "50Hz"};
            // TASK[5] stays 0 here. MemoryForecastText and ShowRecordingFromDevice rely on FASTADC
            // for the fast rates.
            r.FASTADC = adc[i - 4];
            pieces({9, 10}, p[i - 4]);
        }
    }
    // Marker.
    r.MARKER_CFG = 0;
    r.MARKER_OPT = 0;
    if (f.Marker) {
        r.MARKER_CFG = 1;
        logs.Add(8, "on");
        if (f.MarkerAlarm) r.MARKER_OPT = 1;
    }
    // LED.
    r.TMR[7] = r.TMR[0];
    r.TASK[15] = 0;
    if (f.Led) {
        r.TASK[15] = 8;
        logs.Add(-1, ", LED:on");
    }
    // Battery (TASK[4]) and LED (TASK[15]) don't count as something to record. FASTADC has to be
    // tested as well, because fast analog leaves its task at 0.
    if (r.TASK[0] == 0 && r.TASK[1] == 0 && r.TASK[2] == 0 && r.TASK[3] == 0 && r.TASK[5] == 0 && r.TASK[7] == 0 &&
        r.FASTADC == 0)
        return rsSetNoSensor;
    // Without a second rate TMR[6] wasn't set above, so a group on task 7 would run with whatever
    // period the image held.
    if (!f.Rate2Visible)
        for (uint8_t t : r.TASK)
            if (t == 7) return rsSetT2NotAvailable;
    // Must stay behind the last check, since nothing before it has touched the image.
    r.Put(q);
    Logs = logs;
    return {};
}

// ---- limits ----

TLimitMode LimitModeOf(const TQirPe& q)
{
    if (!q.LimitExists()) return cLM_NONE;
    return q.IsExtended() ? cLM_EXT : cLM_STD;
}

// Fills only the standard or the extended codes, depending on the logger; the other pair keeps its
// contents. With bit 0 of STATE set, the arrays stay as they were.
void LimitsFromDevice(const TQirPe& q, TLimitArrays& a)
{
    if (q.STATE & 1) return;
    for (int c = 0; c < cChannels; ++c) {
        const TLimitRec& l = q.LIMITS[c];
        if (q.IsExtended()) {
            a.RL_EXT[size_t(c)] = uint8_t(CheckLimitCode(3, l.RL));
            a.AL_EXT[size_t(c)] = uint8_t(CheckLimitCode(2, l.AL));
        } else {
            a.RL_STD[size_t(c)] = uint8_t(CheckLimitCode(1, l.RL));
            a.AL_STD[size_t(c)] = uint8_t(CheckLimitCode(0, l.AL));
        }
        a.Value1[size_t(c)] = l.VALUE1;
        a.Value2[size_t(c)] = l.VALUE2;
    }
}

// Any mode other than cLM_EXT reads the standard codes, cLM_NONE included.
bool ChannelHasLimit(const TQirPe& q, const TLimitArrays& a, TLimitMode Mode, int c)
{
    if (c < 0 || c >= cChannels || !q.CH_EN[c]) return false;
    const size_t i = size_t(c);
    return Mode == cLM_EXT ? (a.RL_EXT[i] || a.AL_EXT[i]) : (a.RL_STD[i] || a.AL_STD[i]);
}

// Writes directly into the image and has no refusal, unlike CollectRecording. Disabled channels,
// or all of them when limits are off, are zeroed so that no old limit remains.
void CollectLimits(TQirPe& q, const TLimitArrays& a, TLimitMode Mode, bool LimitEn, TAuditPieces& Logs)
{
    // A logger without limits has none to switch on, whatever the box shows.
    const bool on = LimitEn && (Mode == cLM_STD || Mode == cLM_EXT);
    const bool ext = Mode == cLM_EXT;
    q.LIMITS_MODE = 0;
    for (int c = 0; c < cChannels; ++c) {
        TLimitRec& l = q.LIMITS[c];
        const size_t i = size_t(c);
        if (!q.CH_EN[c] || !on) {
            l.RL = l.AL = 0;
            l.VALUE1 = l.VALUE2 = 0;
            continue;
        }
        const int al = CheckLimitCode(ext ? 2 : 0, ext ? a.AL_EXT[i] : a.AL_STD[i]);
        const int rl = CheckLimitCode(ext ? 3 : 1, ext ? a.RL_EXT[i] : a.RL_STD[i]);
        l.AL = uint8_t(al);
        l.RL = uint8_t(rl);
        // Serves as a flag during the loop; the last line turns it into 2 for extended limits. It
        // stays 0 when no channel has a code, even with limits switched on.
        if (al || rl) q.LIMITS_MODE = 1;
        l.VALUE1 = a.Value1[i];
        l.VALUE2 = a.Value2[i];
        // The values are already stored at this point, so a channel without codes keeps them but
        // gets no audit entry.
        if (!al && !rl) continue;
        std::string p;
        if (rl) p += ", RL:" + LimitCodeAuditText(ext ? 3 : 1, rl);
        if (al) p += ", AL:" + LimitCodeAuditText(ext ? 2 : 0, al);
        if (ext) {
            // Names only the values the codes call for: AL 1 alone logs L1, RL 1 alone logs L2,
            // and RL 4, as ShockLimits sets it, logs both.
            if (al || rl >= 3) p += ", L1=" + q.GetValueStr(uint8_t(c), l.VALUE1);
            if (al >= 3 || rl) p += ", L2=" + q.GetValueStr(uint8_t(c), l.VALUE2);
        } else {
            p += ", L1=" + q.GetValueStr(uint8_t(c), l.VALUE1);
        }
        Logs.Add(c, p);
    }
    if (q.LIMITS_MODE) q.LIMITS_MODE = ext ? 2 : 1;
}

// Sets a symmetric band on the acceleration channels: a level of 8 or -8 gives -8 and 8. The
// standard codes aren't touched.
void ShockLimits(TLimitArrays& a, float Level)
{
    for (size_t c : {2u, 3u, 4u}) {
        a.RL_EXT[c] = 4;
        a.AL_EXT[c] = 0;
        a.Value1[c] = -std::fabs(Level);
        a.Value2[c] = std::fabs(Level);
    }
}

// ---- window state ----

void SaveWindowState(const TRecordingForm& f, bool LimitEn, const TLimitArrays& a, TRegSetupQirPeB& r)
{
    r.Rec0 = f.Item[0];
    r.Rec1 = f.Item[1];
    r.Rec2 = f.Item[2];
    r.Rec3 = f.Item[3];
    r.Rec4 = f.Item[4];
    r.Peak1 = f.Peak;
    // Read back as 1 marker, 2 marker with acknowledgement, 0 neither.
    r.Rec5 = f.Marker ? (f.MarkerAlarm ? 2 : 1) : 0;
    const int64_t t1 = GetRate(f.H, f.M, f.S), t2 = GetRate(f.H2, f.M2, f.S2);
    // Ticks back to whole seconds, the unit ShowRecordingFromSettings expects. A fraction is cut
    // off and a negative rate is stored as 0.
    r.RecRate1 = t1 < 0 ? 0 : int(t1 / 512);
    r.RecRate2 = t2 < 0 ? 0 : int(t2 / 512);
    r.RecMode = GetStartModeIndex(f);
    r.RecStop = f.StopAt;
    r.RecLED = f.Led;
    r.RecMem = f.Ring;
    r.RecLevelH = f.LevelHigh;
    r.RecStartTime = f.StartTime;
    r.RecStopTime = f.StopTime;
    r.RecLimit = LimitEn;
    for (size_t i = 0; i < size_t(cChannels); ++i) {
        // Both code sets are saved whatever the current mode, so choices for the other kind of
        // logger aren't lost.
        r.Limit_RL_STD[i] = CheckLimitCode(1, a.RL_STD[i]);
        r.Limit_RL_EXT[i] = CheckLimitCode(3, a.RL_EXT[i]);
        r.Limit_AL_STD[i] = CheckLimitCode(0, a.AL_STD[i]);
        r.Limit_AL_EXT[i] = CheckLimitCode(2, a.AL_EXT[i]);
        r.Limit_Value[i] = a.Value1[i];
        r.Limit_ValueH[i] = a.Value2[i];
    }
}

void RestoreLimits(const TRegSetupQirPeB& r, TLimitArrays& a)
{
    for (size_t i = 0; i < size_t(cChannels); ++i) {
        // The stored codes are checked before the cast to uint8_t, so an odd value isn't first cut
        // down to a different code.
        a.RL_STD[i] = uint8_t(CheckLimitCode(1, r.Limit_RL_STD[i]));
        a.RL_EXT[i] = uint8_t(CheckLimitCode(3, r.Limit_RL_EXT[i]));
        a.AL_STD[i] = uint8_t(CheckLimitCode(0, r.Limit_AL_STD[i]));
        a.AL_EXT[i] = uint8_t(CheckLimitCode(2, r.Limit_AL_EXT[i]));
        a.Value1[i] = r.Limit_Value[i];
        a.Value2[i] = r.Limit_ValueH[i];
    }
}

// ---- info box ----

uint32_t GroupRate(const TQirPe& q, int g)
{
    // Period in ticks, or 0 for a group that is off or has a task without a timer. Task 5, for
    // instance, reads TMR[4].
    if (g < 0 || g >= cGroups) return 0;
    const int t = q.TASK[g];
    return t >= 1 && t <= cTimers ? q.TMR[t - 1] : 0;
}

namespace {
int EnabledAnalogInputs(const TQirPe& q)
{
    int n = 0;
    for (int c = 9; c <= 12; ++c) n += q.CH_EN[c] ? 1 : 0;
    return n;
}
bool LightSensorInput(const TQirPe& q) { return q.IsLightSensor() && q.INT_CFG.Contains(cINT_LIGHT); }
void SetSizes(const TQirPe& q, TForecastData& d)
{
    d.SIZE_P = 2, d.SIZE_ACC = 3, d.SIZE_RH = 2, d.SIZE_T = 1, d.SIZE_LED = 0;
    d.SIZE_AN = EnabledAnalogInputs(q);
    d.LIGHT_SENSOR = LightSensorInput(q);
}
} // namespace

std::string MemoryForecastText(const TQirPe& q)
{
    try {
        TForecastData d;
        d.RATE_P = int32_t(GroupRate(q, 0));
        d.RATE_ACC = int32_t(GroupRate(q, 1));
        d.RATE_RH = int32_t(GroupRate(q, 2));
        d.RATE_T = int32_t(GroupRate(q, 3));
        // A nonzero FASTADC takes precedence over the analog group's task.
        d.RATE_AN = q.FASTADC != 0 ? int32_t(q.FASTADC) : int32_t(GroupRate(q, 5));
        d.RATE_LED = int32_t(GroupRate(q, 15));
        SetSizes(q, d);
        return "[" + forecast::FormatForecast(GetForecastMemory(d)) + "]";
    } catch (const std::exception&) {
        // A failed forecast costs only the bracket; FreeMemoryText still shows its percentage.
        return "";
    }
}

std::string FreeMemoryText(const TQirPe& q)
{
    if (q.STATE & 1) return "100%";
    if (q.REC_CTRL & 0x40) return "0%";
    // The bracket is the whole memory's duration at the image's rates; the
    // percentage says how much of it is left.
    if ((q.REC_CTRL & 3) == 1) return "100% " + MemoryForecastText(q);
    // Pages run round a ring of 8192. From page 8000 to stop page 100 there are 100 - 8000 + 8192
    // = 292 left, shown as 3%. Equal pages count as a whole ring, 100%.
    const int n = q.REC_PAGE < q.STOP_PAGE ? q.STOP_PAGE - q.REC_PAGE : q.STOP_PAGE - q.REC_PAGE + 8192;
    return std::to_string(n * 100 / 8192) + "% " + MemoryForecastText(q);
}

// Takes the rates from the form, not from the image, so the forecast follows choices that haven't
// been collected yet.
TPageForecast PageForecastData(const TQirPe& q, const TRecordingForm& f)
{
    TPageForecast r;
    const int64_t t1 = std::max<int64_t>(GetRate(f.H, f.M, f.S), 0);
    const int64_t t2 = std::max<int64_t>(GetRate(f.H2, f.M2, f.S2), 0);
    int32_t* rates[5] = {&r.Data.RATE_P, &r.Data.RATE_ACC, &r.Data.RATE_RH, &r.Data.RATE_T, &r.Data.RATE_AN};
    const TForecastGroup groups[5] = {fgPressure, fgAcc, fgHumidity, fgTemperature, fgAnalog};
    for (size_t g = 0; g < 5; ++g) {
        if (!f.Enabled[g]) continue;
        int32_t rate = 0;
        // An item without a known rate raises InternalError and leaves that group's rate at its
        // initial value.
        if (ForecastRate(groups[g], f.Item[g], int32_t(t1), int32_t(t2), rate)) *rates[g] = rate;
        else r.InternalError = true;
    }
    r.Data.RATE_LED = f.Led ? int32_t(t1) : 0;
    SetSizes(q, r.Data);
    r.Accu = q.IsAccuCapacity() ? q.ACCU : 0;
    return r;
}

TStateText StateText(const TQirPe& q)
{
    return RecordingStateText(q.STATE, q.REC_CTRL, q.REC_STARTMODE, q.REC_STARTTIME);
}

// Enabled channels 0..12 get consecutive rows: with 0, 5 and 7 on, they take rows 0, 1 and 2.
// Channel 14 has the fixed row 14, which the others can't reach, and 255 means no row.
std::array<uint8_t, 16> AssignChannelRows(const TQirPe& q)
{
    std::array<uint8_t, 16> rows;
    rows.fill(255);
    uint8_t k = 0;
    for (int c = 0; c <= 12; ++c)
        if (q.CH_EN[c]) rows[size_t(c)] = k++;
    if (q.CH_EN[14]) rows[14] = 14;
    return rows;
}

} // namespace setup
