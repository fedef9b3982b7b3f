/*
 * Converts between the logger image, the set-up form and the saved window state, and builds the
 * info texts and the audit line. AdaptGroups marks which sensor rows exist; the start mode, the
 * forecast and CollectSetup rely on those marks, so it has to run before them. CollectSetup checks
 * the form and writes rates, start, stop and tasks into the image, while CollectLimits does the
 * same for the channel limits. Both leave audit pieces, which SetupLogLine joins at the end. Rates
 * are held in timer units of 1/512 s throughout.
 */
#include "setup/qirwe/uQirWeSetup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "device/uQirID.h"
#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "setup/common/uForecast.h"
#include "setup/qirwe/uQirWeSetupTexts.h"
#include "setup/common/uSetupFields.h"
#include "setup/common/uSetupTexts.h"

using namespace qirwe;

namespace qirwesetup {

namespace {

// The range test comes first so that any index may be asked for; a channel out of range counts as
// off.
bool On(const TQir& q, int c) { return c >= 0 && c < cChannels && q.CHANNELS[c].bEnabled; }

// One sensor-group row: its task in the model, the channel that makes it
// present, the channels of its label and of its audit slots.
struct TRowDef {
    int Task;
    int Presence;
    std::vector<int> Label, Audit;
};
// Row and task numbers differ from row 4 on: it uses task 5 and the last row task 7, because
// CollectSetup keeps task 4 for the battery. Label and audit channels may differ too: row 4 names
// four channels but logs under two. Any other row number is treated as the last row.
TRowDef RowDef(int Row, bool Oem)
{
    switch (Row) {
    case 0: return {0, 0, {0, 1}, {0, 1}};
    case 1: return {1, 2, {2, 3, 4}, {2, 3, 4}};
    case 2: return {2, 5, Oem ? std::vector<int>{5, 7} : std::vector<int>{5, 6}, {5, 6}};
    case 3: return {3, 9, {9}, {9}};
    case 4: return {5, 10, {10, 11, 12, 13}, {10, 11}};
    default: return {7, 7, {7}, {7}};
    }
}

// The limit groups of the six boxes (the rows' channels).
const std::vector<int> cLimitGroups[cRows] = {{0, 1}, {2, 3, 4}, {5, 6}, {9}, {10, 11, 12, 13}, {7}};

// Timer values count 1/512 s, so a rate of 5 s is stored as 2560.
constexpr uint32_t cOneSecond = 512;
constexpr uint32_t cHumidityFastMax = 3 * cOneSecond; // 1536
constexpr uint32_t cBatteryMinPeriod = 300 * cOneSecond; // 153600
constexpr int64_t cOneMinuteMs = 60000;
constexpr double cMaxSpanDays = 28;

// Milliseconds from A to B, rounded, so that a start exactly one minute
// ahead is not refused for a rounding error of the date arithmetic.
int64_t MsBetween(double A, double B) { return std::llround((B - A) * 86400000.0); }

} // namespace

// ---- info box ----

std::array<uint8_t, 15> PlaceChannelLabels(const TQir& q, bool Oem)
{
    // Enabled channels close up without gaps, and 255 marks one without a label. With channels 0,
    // 1 and 5 on, they get places 0, 1 and 2.
    std::array<uint8_t, 15> pos;
    pos.fill(255);
    uint8_t next = 0;
    for (int c = 0; c <= 13; ++c) {
        // Outside the OEM edition channel 8 gets no label and takes up no place, even if it is
        // enabled.
        if (!Oem && c == 8) continue;
        if (On(q, c)) pos[size_t(c)] = next++;
    }
    // Channel 14 has a fixed place of its own and does not move with the others.
    if (On(q, 14)) pos[14] = 14;
    return pos;
}

std::string ChannelValueText(const TQir& q, int c)
{
    const auto ch = uint8_t(c);
    const float v = q.GetChValue(ch);
    // The question mark stays if the channel has no name or its value is not valid.
    std::string text = "?";
    if (!q.GetChName(ch).empty() && q.IsValidValue(ch, v)) text = q.GetValueStr(ch, v) + " " + q.GetChUnit(ch);
    return "= " + text;
}

TStateText StateText(const TQir& q)
{
    return setup::RecordingStateText(q.STATE, q.REC_CTRL, q.REC_STARTMODE, q.REC_STARTTIME);
}

std::string VersionText(const TQir& q) { return VersionToStr(q.ID_VER) + " [" + std::to_string(q.ID_CLASS) + "]"; }

// Pages run in a ring of 8192. From 8000 to 100 the way leads over the end: 100 - 8000 + 8192 =
// 292. Equal pages give the full 8192, not 0.
int RingPageDistance(uint16_t From, uint16_t To) { return From < To ? To - From : To - From + 8192; }

std::string FreeCapacityText(const TQir& q)
{
    // The order of the tests matters: the state bit overrides the record flags, and these override
    // the page distance. The first two answers come without a forecast.
    if (q.STATE & 1) return "100%";
    if (q.REC_CTRL & 0x40) return "0%";
    const std::string forecast = qirwe::LoggerMemoryForecastText(q);
    if ((q.REC_CTRL & 3) == 1) return "100% " + forecast;
    // Whole-number division rounds down: 4000 free pages are shown as 48%.
    return std::to_string(RingPageDistance(q.REC_PAGE, q.STOP_PAGE) * 100 / 8192) + "% " + forecast;
}

std::string JobDoneText(int Job)
{
    // Jobs with the same outcome for the user share a text; a number not listed gives a plain
    // "OK".
    switch (Job) {
    case 1: return rsSetDoneRead;
    case 2: return rsSetDoneWrite;
    case 3: return rsSetDoneStop;
    case 4: case 6: return rsWeDoneSettingsRead;
    case 5: case 7: case 16: return rsSetDoneConfig;
    case 10: return rsSetDoneFormat;
    case 12: return rsSetDoneInternRead;
    case 13: return rsSetDoneInternWrite;
    default: return "OK";
    }
}

// ---- page 0 ----

std::array<bool, cRows> RowsPresent(const TQir& q, bool Oem)
{
    std::array<bool, cRows> p{};
    for (int r = 0; r < cRows; ++r) p[size_t(r)] = On(q, RowDef(r, Oem).Presence);
    // In the OEM edition channel 7 belongs to the label of row 2, so the last row must not offer
    // it a second time.
    if (Oem) p[5] = false;
    return p;
}

std::string RowLabel(const TQir& q, int Row, bool Oem)
{
    std::string s;
    for (int c : RowDef(Row, Oem).Label) {
        // Channels that are off or have no name are left out together with their comma, so the
        // label never starts with a separator.
        if (!On(q, c)) continue;
        const std::string n = q.GetChName(uint8_t(c));
        if (n.empty()) continue;
        s += (s.empty() ? "" : ", ") + n;
    }
    return s;
}

// Row 1 has the peak mode as a fourth choice. ShowSavedSetup uses this count to reject saved items
// that a row does not offer.
int RowItemCount(int Row) { return Row == 1 ? 4 : 3; }

void AdaptGroups(const TQir& q, TSetupForm& f, bool Oem)
{
    const auto p = RowsPresent(q, Oem);
    for (size_t r = 0; r < size_t(cRows); ++r) f.Enabled[r] = p[r];
    // Decides whether a start by input is possible; GetStartMode falls back to an immediate start
    // when it is not.
    f.InputStartEnabled = q.RecInputExists();
}

int64_t FieldsRate(const std::string& H, const std::string& M, const std::string& S) { return setup::GetRate(H, M, S); }
void RateFields(uint32_t p, std::string& H, std::string& M, std::string& S) { setup::SetRate(p, H, M, S); }

void ShowLoggerSetup(const TQir& q, TSetupForm& f, bool Oem)
{
    f.StartTime = q.REC_STARTTIME;
    f.StopTime = q.REC_STOPTIME;
    // The logger's start mode is one above that of the page: 2 to 4 become 1 to 3, and anything
    // else is shown as an immediate start.
    f.StartMode = q.REC_STARTMODE >= 2 && q.REC_STARTMODE <= 4 ? q.REC_STARTMODE - 1 : smImmediately;
    f.StopAt = q.REC_STOPMODE == 2;
    f.Ring = (q.REC_OPT & 1) == 0;
    f.LevelHigh = (q.REC_OPT & 2) != 0;
    for (int r = 0; r < cRows; ++r) {
        const TRowDef d = RowDef(r, Oem);
        const int t = q.TASK[d.Task];
        int item = riOff;
        if (On(q, d.Presence) && !(Oem && r == 5)) {
            // Peak mode is kept in ACC_SPEED and not in the task, which CollectSetup leaves at 0
            // for it. It therefore has to be asked for before the task value.
            if (r == 1 && q.ACC_SPEED == cACC_PEAK) item = riFastPeak;
            else if (t == 1 || t == 2) item = t;
        }
        f.Item[size_t(r)] = item;
    }
    f.Led = q.TASK[15] == 8;
    RateFields(q.TMR[0], f.H, f.M, f.S);
    RateFields(q.TMR[1], f.H2, f.M2, f.S2);
}

void ShowSavedSetup(const TQir& q, const TRegSetupStd& r, TSetupForm& f, double Now, bool Oem)
{
    const int saved[cRows] = {r.Rec0, r.Rec1, r.Rec2, r.Rec3, r.Rec4, r.Rec5};
    const auto present = RowsPresent(q, Oem);
    for (int g = 0; g < cRows; ++g) {
        // Saved values may not fit this logger: an item outside the row's choices becomes off, and
        // so does the item of a sensor that is not present.
        int item = saved[g] >= 0 && saved[g] < RowItemCount(g) ? saved[g] : riOff;
        if (!present[size_t(g)] || g == 3) item = riOff;
        f.Item[size_t(g)] = item;
    }
    // The window state holds whole seconds. Negative values are raised to 0 before the cast, which
    // would otherwise turn them into huge periods.
    RateFields(uint32_t(std::max(0, r.RecRate1)) * cOneSecond, f.H, f.M, f.S);
    RateFields(uint32_t(std::max(0, r.RecRate2)) * cOneSecond, f.H2, f.M2, f.S2);
    f.StartMode = r.RecMode >= 0 && r.RecMode <= 3 ? r.RecMode : smImmediately;
    f.StopAt = r.RecStop;
    f.Led = r.RecLED;
    f.Ring = r.RecMem;
    f.LevelHigh = r.RecLevelH;
    // A saved start that has passed moves up to Now, and the stop is then raised to at least the
    // start. The second step needs the corrected start time.
    f.StartTime = std::max(r.RecStartTime, Now);
    f.StopTime = std::max(r.RecStopTime, f.StartTime);
}

TStartControls StartControls(const TSetupForm& f)
{
    // Stop at a time goes with a timed start only, and its pickers need the stop box ticked as
    // well.
    TStartControls c;
    switch (f.StartMode) {
    case smAtTime:
        c.StopAt = true;
        c.StartPickers = true;
        c.StopPickers = f.StopAt;
        break;
    case smButton: c.OnlyStart = true; break;
    case smInput: c.Level = f.InputStartEnabled; break;
    default: break;
    }
    return c;
}

int GetStartMode(const TSetupForm& f)
{
    // An input start saved or chosen earlier is not valid for a logger without such an input.
    // CollectSetup and SaveWindowState both take the mode from here, so they agree on the
    // fallback.
    if (f.StartMode == smInput) return f.InputStartEnabled ? smInput : smImmediately;
    return f.StartMode >= smImmediately && f.StartMode <= smButton ? f.StartMode : smImmediately;
}

qirwe::TForecastData PageForecastData(const TSetupForm& f, int& Errors)
{
    Errors = 0;
    const int64_t r1 = FieldsRate(f.H, f.M, f.S), r2 = FieldsRate(f.H2, f.M2, f.S2);
    // An unusable rate counts as 0 here, so the forecast can still be worked out while the user is
    // typing.
    const int32_t t1 = int32_t(std::max<int64_t>(r1, 0)), t2 = int32_t(std::max<int64_t>(r2, 0));
    int32_t rates[cRows] = {};
    for (int r = 0; r < cRows; ++r) {
        if (!f.Enabled[size_t(r)]) continue;
        // A row whose rate cannot be determined is counted for the caller and enters the forecast
        // with 0; the other rows still count.
        if (!qirwe::ForecastRate(r, f.Item[size_t(r)], t1, t2, rates[r])) {
            ++Errors;
            rates[r] = 0;
        }
    }
    qirwe::TForecastData d;
    d.SIZE_P = 2, d.RATE_P = rates[0];
    d.SIZE_ACC = 3, d.RATE_ACC = rates[1];
    d.SIZE_RH = 4, d.RATE_RH = rates[2];
    d.SIZE_LIGHT = 1, d.RATE_LIGHT = rates[3];
    d.SIZE_AN = 4, d.RATE_AN = rates[4];
    d.SIZE_T = 1, d.RATE_T = 0;
    if (rates[5] != 0) d.RATE_AN = rates[5];
    d.SIZE_LED = 0;
    d.RATE_LED = f.Led ? t1 : 0;
    return d;
}

std::string StartStopText(const TQir& q)
{
    return setup::StartStopText(setup::StartStopFieldsOf(q), setup::TButtonStopText::WithOption4);
}

std::string CollectSetup(TQir& Image, const TSetupForm& f, double Now, setup::TAuditPieces& Logs, bool Oem)
{
    // Collected into a copy: a refusal leaves the image as it was.
    TQir q = Image;
    // The audit pieces are copied as well, so a refused attempt leaves no entries behind that a
    // later, successful one would repeat.
    setup::TAuditPieces logs = Logs;
    const int64_t t1 = FieldsRate(f.H, f.M, f.S), t2 = FieldsRate(f.H2, f.M2, f.S2);
    // Both rates must be at least one second, even if no sensor uses the second one. A negative
    // result from the fields fails the same test.
    if (t1 < cOneSecond || t2 < cOneSecond) return rsSetRateInvalid;
    q.TMR[0] = uint32_t(t1);
    q.TMR[1] = uint32_t(t2);
    logs.Add(-1, "RATE:t1=" + setup::RateText(q.TMR[0]) + ",t2=" + setup::RateText(q.TMR[1]));

    q.REC_STARTTIME = f.StartTime;
    q.REC_STOPTIME = f.StopTime;
    const int mode = GetStartMode(f);
    q.REC_STARTMODE = uint8_t(mode + 1);
    // The stop mode follows from the start mode: a timed start has stop 2 if a stop time is
    // wanted, a start by button has stop 3 unless it is start only, and an input start has stop 4.
    // An immediate start keeps 0.
    q.REC_STOPMODE = 0;
    if (q.REC_STARTMODE == 2 && f.StopAt) q.REC_STOPMODE = 2;
    if (q.REC_STARTMODE == 3) q.REC_STOPMODE = f.OnlyStart ? 0 : 3;
    if (q.REC_STARTMODE == 4) q.REC_STOPMODE = 4;
    // Bit 0 set when the ring memory is off (the logger stops when full).
    q.REC_OPT = uint8_t((f.Ring ? 0 : 1) | (f.LevelHigh ? 2 : 0));
    // The start must lie at least one minute and at most 28 days ahead. A start 59 s from now
    // gives 59000 ms and is refused. Other start modes skip the test, whatever time the form
    // holds.
    if (q.REC_STARTMODE == 2 &&
        (MsBetween(Now, q.REC_STARTTIME) < cOneMinuteMs || std::fabs(q.REC_STARTTIME - Now) > cMaxSpanDays))
        return rsSetStartInvalid;
    // The 28 days for the stop also count from Now and not from the start.
    if (q.REC_STOPMODE == 2 &&
        (!(q.REC_STARTTIME < q.REC_STOPTIME) || std::fabs(q.REC_STOPTIME - Now) > cMaxSpanDays))
        return rsSetStopInvalid;
    // Has to follow the assignments above, since the text is built from the modes and times in q.
    logs.Add(-1, ", RECORD:" + StartStopText(q));

    auto pieces = [&](const TRowDef& d, const std::string& t) {
        for (int c : d.Audit) logs.Add(c, t);
    };
    for (int r = 0; r < cRows; ++r) {
        const TRowDef d = RowDef(r, Oem);
        const int item = f.Item[size_t(r)];
        const bool en = f.Enabled[size_t(r)] && !(Oem && r == 5);
        // The task is cleared before the row is looked at, so a row that is off or not present
        // does not keep its old task. The speed settings are reset only for enabled rows.
        q.TASK[d.Task] = 0;
        if (r == 1 && en) q.ACC_SPEED = cACC_SLOW;
        if (r == 2 && en) q.QUENDAL_SPEED = cQUENDAL_SLOW;
        if (!en) continue;
        if (item == riT1 || item == riT2) {
            q.TASK[d.Task] = uint8_t(item);
            pieces(d, item == riT1 ? "t1" : "t2");
            // Periods up to 3 s need the fast setting: 2 s is 1024 and is fast, 5 s is 2560 and
            // stays slow. TMR must already hold the new rates at this point.
            if (r == 2 && q.TMR[item - 1] <= cHumidityFastMax) q.QUENDAL_SPEED = cQUENDAL_FAST;
        } else if (r == 1 && item == riFastPeak) {
            q.ACC_SPEED = cACC_PEAK;
            pieces(d, "Peak");
        }
    }
    // The battery at t1, but not more often than every 300 s.
    q.TASK[4] = 0;
    if (On(q, 14)) {
        q.TASK[4] = 7;
        // With t1 at 60 s (30720) the battery period becomes 153600; with 600 s (307200) it stays
        // at t1.
        q.TMR[6] = std::max(q.TMR[0], cBatteryMinPeriod);
    }
    // Task value n goes with timer n - 1, as for the sensors: value 8 of the LED task uses TMR[7],
    // which follows t1.
    q.TMR[7] = q.TMR[0];
    q.TASK[15] = 0;
    if (f.Led) {
        q.TASK[15] = 8;
        logs.Add(-1, ", LED:on");
    }
    // The battery and the LED do not count: a set-up with nothing else to record is refused. The
    // caller's image and audit pieces are replaced only after this last test.
    if (!q.TASK[0] && !q.TASK[1] && !q.TASK[2] && !q.TASK[3] && !q.TASK[5] && !q.TASK[7]) return rsSetNoSensor;
    Image = q;
    Logs = logs;
    return {};
}

// ---- page 1 ----

int ValidLimitMode(bool Record, int Mode) { return Mode >= 0 && Mode <= (Record ? 6 : 4) ? Mode : 0; }

void TakeLoggerLimits(const TQir& q, TLimitArrays& a)
{
    // While this state bit is set the arrays keep what they hold, so limits entered on the page
    // are not overwritten.
    if (q.STATE & 1) return;
    for (size_t c = 0; c < size_t(cChannels); ++c) {
        const TQirChannel& ch = q.CHANNELS[c];
        // Record limits know the codes 0 to 6, alarm limits 0 to 4; anything else counts as no
        // limit.
        a.RL[c] = uint8_t(ValidLimitMode(true, ch.lmRec));
        a.AL[c] = uint8_t(ValidLimitMode(false, ch.lmAlarm));
        a.Value1[c] = ch.lmValue1;
        a.Value2[c] = ch.lmValue2;
    }
}

bool ChannelHasLimit(const TQir& q, const TLimitArrays& a, int c)
{
    return On(q, c) && (a.RL[size_t(c)] != 0 || a.AL[size_t(c)] != 0);
}

std::array<bool, cChannels> LimitRowsShown(const TQir& q, bool Oem)
{
    std::array<bool, cChannels> shown{};
    // The loop ends at channel 13, so the battery channel never gets a limit row.
    for (int c = 0; c <= 13; ++c) shown[size_t(c)] = On(q, c) && (Oem || c != 8);
    return shown;
}

void CollectLimits(TQir& q, const TLimitArrays& a, bool LimitEn, bool Ext, setup::TAuditPieces& Logs)
{
    for (int c = 0; c < cChannels; ++c) {
        TQirChannel& ch = q.CHANNELS[c];
        const size_t i = size_t(c);
        // Limits that are switched off are written as zeros, so nothing from an earlier set-up
        // remains in the channel.
        if (!ch.bEnabled || !LimitEn) {
            ch.lmAlarm = ch.lmRec = 0;
            ch.bLimit = false;
            ch.lmValue1 = ch.lmValue2 = 0;
            continue;
        }
        const int al = ValidLimitMode(false, a.AL[i]), rl = ValidLimitMode(true, a.RL[i]);
        ch.lmAlarm = uint8_t(al);
        ch.lmRec = uint8_t(rl);
        ch.bLimit = al != 0 || rl != 0;
        ch.lmValue1 = a.Value1[i];
        ch.lmValue2 = a.Value2[i];
        if (!ch.bLimit) continue;
        // Kinds of the shared texts: 3 extended record, 2 extended alarm, 1 and 0 simple.
        std::string p;
        if (rl) p += ", RL:" + setup::LimitCodeAuditText(Ext ? 3 : 1, rl);
        if (al) p += ", AL:" + setup::LimitCodeAuditText(Ext ? 2 : 0, al);
        // Only the values a code uses are logged. Record code 1 alone gives L2, alarm code 1 alone
        // gives L1, and record codes above 2 or alarm codes above 2 give both.
        if (al || rl > 2) p += ", L1=" + q.GetValueStr(uint8_t(c), ch.lmValue1);
        if (al > 2 || rl) p += ", L2=" + q.GetValueStr(uint8_t(c), ch.lmValue2);
        Logs.Add(c, p);
    }
}

TLimitBoxes SyncLimitBoxes(const TQir& q, const TLimitArrays& a, bool Ext, bool LimitEn, bool FromLimits, bool Oem)
{
    TLimitBoxes b;
    b.LimitEn = LimitEn;
    if (FromLimits) {
        // After limits were loaded or edited, the main box follows from them: one enabled channel
        // with a limit is enough to tick it. Otherwise the caller's setting stands.
        b.LimitEn = false;
        for (int c = 0; c < cChannels; ++c) b.LimitEn = b.LimitEn || ChannelHasLimit(q, a, c);
    }
    b.PageEnabled = Ext && b.LimitEn;
    for (int g = 0; g < cRows; ++g) {
        if (Oem && g == 5) continue;
        const auto& chans = cLimitGroups[g];
        bool has = false;
        for (int c : chans) has = has || ChannelHasLimit(q, a, c);
        // The first channel of a group decides whether its box is available, and a box that is not
        // available is not shown as ticked even if its channels carry limits.
        b.Enabled[size_t(g)] = b.PageEnabled && On(q, chans.front());
        b.Checked[size_t(g)] = b.Enabled[size_t(g)] && has;
    }
    return b;
}

void ShockPreset(TLimitArrays& a, double Level)
{
    // The sign of the level does not matter: 3 and -3 both give the band from -3 to 3 on channels
    // 2 to 4. The other channels keep their limits.
    const float l = float(std::fabs(Level));
    for (size_t c : {2u, 3u, 4u}) {
        a.RL[c] = 4;
        a.AL[c] = 0;
        a.Value1[c] = -l;
        a.Value2[c] = l;
    }
}

// ---- window state ----

void LoadWindowLimits(const TRegSetupStd& r, TLimitArrays& a)
{
    for (size_t c = 0; c < size_t(cChannels); ++c) {
        // Saved codes are checked before they are narrowed to a byte: -1 becomes 0 and not 255.
        a.RL[c] = uint8_t(ValidLimitMode(true, r.Limit_RL_EXT[c]));
        a.AL[c] = uint8_t(ValidLimitMode(false, r.Limit_AL_EXT[c]));
        a.Value1[c] = r.Limit_Value[c];
        a.Value2[c] = r.Limit_ValueH[c];
    }
}

void SaveWindowState(const TSetupForm& f, bool LimitEn, const TLimitArrays& a, TRegSetupStd& r)
{
    r.Rec0 = f.Item[0];
    r.Rec1 = f.Item[1];
    r.Rec2 = f.Item[2];
    r.Rec3 = f.Item[3];
    r.Rec4 = f.Item[4];
    r.Rec5 = 0;
    const int64_t t1 = FieldsRate(f.H, f.M, f.S), t2 = FieldsRate(f.H2, f.M2, f.S2);
    // Timer units are stored as whole seconds, 2560 as 5, which ShowSavedSetup multiplies by 512
    // again. Fields without a valid rate are saved as 0.
    r.RecRate1 = t1 < 0 ? 0 : int(t1 / cOneSecond);
    r.RecRate2 = t2 < 0 ? 0 : int(t2 / cOneSecond);
    r.RecMode = GetStartMode(f);
    r.RecStop = f.StopAt;
    r.RecLED = f.Led;
    r.RecMem = f.Ring;
    r.RecLevelH = f.LevelHigh;
    r.RecStartTime = f.StartTime;
    r.RecStopTime = f.StopTime;
    r.RecLimit = LimitEn;
    for (size_t c = 0; c < size_t(cChannels); ++c) {
        r.Limit_RL_EXT[c] = ValidLimitMode(true, a.RL[c]);
        r.Limit_AL_EXT[c] = ValidLimitMode(false, a.AL[c]);
        r.Limit_Value[c] = a.Value1[c];
        r.Limit_ValueH[c] = a.Value2[c];
    }
}

// ---- audit ----

std::string SetupLogLine(const TQir& q, const setup::TAuditPieces& Logs)
{
    std::string s;
    for (int slot = 0; slot <= cChannels; ++slot) {
        // Slot 0 is entry -1, which holds the pieces that belong to no channel, such as the rates.
        // It comes first and is written as "CHANNEL-1: /, RATE:..." because it has neither name
        // nor unit.
        const int c = slot - 1;
        const std::string& t = Logs.Entry(c);
        // Channels that nothing was logged for are left out of the line.
        if (t.empty()) continue;
        const bool ch = c >= 0 && c < cChannels;
        s += ", CHANNEL" + std::to_string(c) + ": " + (ch ? q.GetChName(uint8_t(c)) : "") + "/" +
             (ch ? q.GetChUnit(uint8_t(c)) : "") + ", " + t;
    }
    return "Write settings: " + s;
}

} // namespace qirwesetup
