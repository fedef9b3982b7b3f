// The rules of the QirWe set-up window: info box texts, the recording page's
// collect-and-check, the limits and the window state, without a window.
#include "setup/qirwe/uQirWeSetup.h"

#include <gtest/gtest.h>

#include "foundation/uDateTime.h"
#include "setup/common/uSetupFields.h"

namespace {

using namespace qirwesetup;
using qirwe::TQir;

// Enables just the listed channels and names them CH0, CH1 and so on with the unit "u"; the
// expected audit texts depend on both. Tasks, timers and record modes stay as TQir sets them up,
// so a test that needs others assigns them itself.
TQir Logger(std::initializer_list<int> Channels)
{
    TQir q;
    for (int c : Channels) {
        q.CHANNELS[c].bEnabled = true;
        q.CHANNELS[c].Info.sName = "CH" + std::to_string(c);
        q.CHANNELS[c].Info.sUnit = "u";
        q.CHANNELS[c].Info.dGain = 1;
        q.CHANNELS[c].Info.nDispFmt = 1;
    }
    return q;
}

// A page with t1 = 10 s, t2 = 1 min, pressure at t1, started at once.
TSetupForm Page(const TQir& q)
{
    TSetupForm f;
    // The form is fitted to the logger's channels first and filled afterwards. t1 and t2 differ,
    // so a test can tell which of the two reached a timer.
    AdaptGroups(q, f, false);
    f.H = "0", f.M = "0", f.S = "10";
    f.H2 = "0", f.M2 = "1", f.S2 = "0";
    f.Item[0] = riT1;
    return f;
}

// Times count in days, so the cases below write one minute as 60 / 86400.0 and one day as 1.
const double cNow = 46000.5; // 2025-12-09 12:00

// The result maps a channel to its label position. Channels 0, 1 and 5 take 0, 1 and 2; channel 8
// gets 255 and uses up no position, so channel 9 follows with 3. With the second argument true,
// channel 8 is placed after all: it takes 3 and pushes channel 9 to 4.
TEST(QirWeInfo, ChannelEightIsNeverPlacedAndTheBatteryKeepsSlot14)
{
    const TQir q = Logger({0, 1, 5, 8, 9, 14});
    const auto p = PlaceChannelLabels(q, false);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 1);
    EXPECT_EQ(p[5], 2);
    EXPECT_EQ(p[8], 255);
    EXPECT_EQ(p[9], 3);
    EXPECT_EQ(p[14], 14);
    const auto oem = PlaceChannelLabels(q, true);
    EXPECT_EQ(oem[8], 3);
    EXPECT_EQ(oem[9], 4);
}

// Up to 99 the difference is shown in plain seconds; 100 is the first value in clock form, 1 min
// 40 s. A false first argument gives "?" whatever the number is.
TEST(QirWeInfo, TimeDifferenceAndFreeCapacity)
{
    EXPECT_EQ(setup::TimeDiffText(true, 99), "99s");
    EXPECT_EQ(setup::TimeDiffText(true, 100), "00:01:40");
    EXPECT_EQ(setup::TimeDiffText(true, -86400), ">-24h");
    EXPECT_EQ(setup::TimeDiffText(false, 5), "?");

    TQir q = Logger({0});
    q.STATE = 1;
    EXPECT_EQ(FreeCapacityText(q), "100%");
    q.STATE = 0;
    q.REC_CTRL = 0x42;
    EXPECT_EQ(FreeCapacityText(q), "0%");
    // p at 1 s: 2 bytes a second, 2138112 / 2 s = 12 days.
    q.REC_CTRL = 0;
    q.TASK[0] = 1;
    // Timers count 512 to the second, and task value 1 runs on TMR[0], so this is one record a
    // second.
    q.TMR[0] = 512;
    q.REC_PAGE = 8000;
    // The ring has 8192 pages: 8192 - 8000 + 1000 = 1192 are free, and 1192 / 8192 = 14.55 % is
    // cut to 14. The time in brackets is that of the whole memory, so it stays at 12 days while
    // the percentage changes.
    q.STOP_PAGE = 1000; // across the end of the ring: 1192 pages free
    EXPECT_EQ(FreeCapacityText(q), "14% [12 Tage]");
    // A pending start counts the whole memory as free, although the page numbers still describe
    // the old recording.
    q.REC_CTRL = 1; // start pending
    EXPECT_EQ(FreeCapacityText(q), "100% [12 Tage]");
    // Without a task there is no data rate to divide by; the time must come out as 0 min.
    q.TASK[0] = 0; // nothing recorded
    EXPECT_EQ(FreeCapacityText(q), "100% [0 min]");
}

// With REC_CTRL at 1 the text also depends on the start mode: mode 3 names the button, mode 1
// yields "?". The last check leaves REC_CTRL at 3 and shows that STATE 1 takes precedence over it.
TEST(QirWeInfo, StateTexts)
{
    TQir q;
    q.REC_CTRL = 1;
    q.REC_STARTMODE = 3;
    EXPECT_EQ(StateText(q).State, "Aufzeichnung startet");
    EXPECT_EQ(StateText(q).Detail, "durch Taster");
    q.REC_STARTMODE = 1;
    EXPECT_EQ(StateText(q).State, "?");
    q.REC_CTRL = 3;
    EXPECT_EQ(StateText(q).State, "Aufzeichnung aktiv");
    q.STATE = 1;
    EXPECT_EQ(StateText(q).State, "inaktiv");
}

// Starting from the valid page, a case changes only what its name says, so a refusal can have no
// other cause. The pairs fix the limits: 12:59:59 passes and 13 hours does not, a start 60 s ahead
// passes and 59 s does not, and a stop must lie later than the start.
TEST(QirWeCollect, RatesAndStartTimesAreChecked)
{
    const TQir logger = Logger({0, 1});
    struct TCase {
        const char* name;
        std::function<void(TSetupForm&)> change;
        // Empty means that CollectSetup accepts the page; otherwise this is the exact text it
        // returns.
        std::string refusal;
    } cases[] = {
        {"t1 zero", [](TSetupForm& f) { f.S = "0"; }, "Abbruch, da die Speicherrate t1 oder t2 ungültig ist!"},
        {"t2 zero", [](TSetupForm& f) { f.M2 = "0"; }, "Abbruch, da die Speicherrate t1 oder t2 ungültig ist!"},
        {"hours 13", [](TSetupForm& f) { f.H = "13"; }, "Abbruch, da die Speicherrate t1 oder t2 ungültig ist!"},
        {"largest rate", [](TSetupForm& f) { f.H = "12", f.M = "59", f.S = "59"; }, ""},
        {"start in one minute", [](TSetupForm& f) { f.StartMode = smAtTime, f.StartTime = cNow + 60 / 86400.0; }, ""},
        {"start in 59 s", [](TSetupForm& f) { f.StartMode = smAtTime, f.StartTime = cNow + 59 / 86400.0; },
         "Abbruch, da die Startzeit ungültig ist!"},
        {"start in 29 days", [](TSetupForm& f) { f.StartMode = smAtTime, f.StartTime = cNow + 29; },
         "Abbruch, da die Startzeit ungültig ist!"},
        {"stop at the start",
         [](TSetupForm& f) { f.StartMode = smAtTime, f.StopAt = true, f.StartTime = f.StopTime = cNow + 1; },
         "Abbruch, da die Stoppzeit ungültig ist!"},
        {"stop after the start",
         [](TSetupForm& f) { f.StartMode = smAtTime, f.StopAt = true, f.StartTime = cNow + 1, f.StopTime = cNow + 2; },
         ""},
        {"no group", [](TSetupForm& f) { f.Item[0] = riOff; }, "Abbruch, da kein Sensor gewählt ist!"},
    };
    for (const TCase& c : cases) {
        // A fresh copy for each case: CollectSetup writes into q, and the comparison with the
        // untouched logger shows that checking is finished before anything is stored.
        TQir q = logger;
        TSetupForm f = Page(q);
        c.change(f);
        setup::TAuditPieces logs(15);
        EXPECT_EQ(CollectSetup(q, f, cNow, logs, false), c.refusal) << c.name;
        if (!c.refusal.empty()) {
            EXPECT_TRUE(q == logger) << c.name << ": a refusal changes nothing";
            EXPECT_TRUE(logs.Empty()) << c.name;
        }
    }
}

// A task value n runs on TMR[n - 1]: 1 and 2 stand for t1 and t2, 7 for the battery's timer and 8
// for the LED's. The "Fastpeak" choice takes no timer: TASK[1] stays 0 and ACC_SPEED carries it.
TEST(QirWeCollect, GroupsTasksAndTimers)
{
    TQir q = Logger({0, 1, 2, 3, 4, 5, 6, 7, 10, 14});
    TSetupForm f = Page(q);
    f.Item = {riT1, riFastPeak, riT2, riOff, riT2, riT1};
    f.S2 = "3", f.M2 = "0"; // t2 = 3 s: humidity fast
    f.Led = true;
    f.Ring = true;
    f.StartMode = smButton;
    f.OnlyStart = true;
    setup::TAuditPieces logs(15);
    ASSERT_EQ(CollectSetup(q, f, cNow, logs, false), "");
    EXPECT_EQ(q.TASK[0], 1);
    EXPECT_EQ(q.TASK[1], 0);
    EXPECT_EQ(q.ACC_SPEED, qirwe::cACC_PEAK);
    EXPECT_EQ(q.TASK[2], 2);
    EXPECT_EQ(q.QUENDAL_SPEED, qirwe::cQUENDAL_FAST);
    EXPECT_EQ(q.TASK[5], 2);
    EXPECT_EQ(q.TASK[7], 1);
    EXPECT_EQ(q.TASK[4], 7);
    // The battery interval is the longer of t1 and 300 s. With t1 = 10 s it is 300 * 512 = 153600
    // counts; with t1 = 600 s further down it is 600 * 512 = 307200.
    EXPECT_EQ(q.TMR[6], 153600u); // battery at least every 300 s
    EXPECT_EQ(q.TMR[7], q.TMR[0]);
    EXPECT_EQ(q.TASK[15], 8);
    EXPECT_EQ(q.REC_STARTMODE, 3);
    EXPECT_EQ(q.REC_STOPMODE, 0); // "nur Start"
    EXPECT_EQ(q.REC_OPT, 0);      // ring memory on: bit 0 clear
    EXPECT_EQ(logs.Entry(-1), "RATE:t1=0h0m10s,t2=0h0m3s, RECORD:start:by_push-button, options:ring_buffer, LED:on");
    EXPECT_EQ(logs.Entry(2), "Peak");
    EXPECT_EQ(logs.Entry(11), "t2");
    EXPECT_EQ(logs.Entry(12), "");
    EXPECT_EQ(logs.Entry(7), "t1");

    // Battery at t1 = 600 s; humidity at 4 s stays slow; only "Fastpeak" is no sensor.
    f.M = "10", f.S = "0";
    f.S2 = "4";
    f.Ring = false;
    ASSERT_EQ(CollectSetup(q, f, cNow, logs, false), "");
    EXPECT_EQ(q.TMR[6], 307200u);
    EXPECT_EQ(q.QUENDAL_SPEED, qirwe::cQUENDAL_SLOW);
    EXPECT_EQ(q.REC_OPT, 1);
    f.Item = {riOff, riFastPeak, riOff, riOff, riOff, riOff};
    EXPECT_EQ(CollectSetup(q, f, cNow, logs, false), "Abbruch, da kein Sensor gewählt ist!");
}

// Round trip through the logger's own fields: the second form starts from its defaults and learns
// everything from q, so a value that collecting and showing code differently fails here.
// AdaptGroups again comes before the form is filled.
TEST(QirWeCollect, ShowLoggerSetupReadsWhatCollectWrote)
{
    TQir q = Logger({0, 1, 2, 5, 7, 10});
    TSetupForm f = Page(q);
    f.Item = {riT2, riT1, riT1, riOff, riT2, riT1};
    f.StartMode = smInput;
    f.LevelHigh = true;
    setup::TAuditPieces logs(15);
    ASSERT_EQ(CollectSetup(q, f, cNow, logs, false), "");
    EXPECT_EQ(q.REC_STARTMODE, 4);
    EXPECT_EQ(q.REC_STOPMODE, 4);
    TSetupForm back;
    AdaptGroups(q, back, false);
    ShowLoggerSetup(q, back, false);
    EXPECT_EQ(back.Item, f.Item);
    EXPECT_EQ(back.StartMode, smInput);
    EXPECT_TRUE(back.LevelHigh);
    EXPECT_FALSE(back.Ring);
    EXPECT_EQ(back.S, "10");
    EXPECT_EQ(back.M2, "1");
}

// Saved values may not suit the connected logger. Row 0 keeps its 2, while choices beyond the list
// or for absent channels fall back to 0. The 60 s rate is split into one minute, and start and
// stop times already past are raised to the current time.
TEST(QirWeCollect, SavedSetupOfAnInactiveLogger)
{
    TQir q = Logger({0, 2, 9});
    TRegSetupStd r{};
    r.Rec0 = 2, r.Rec1 = 7, r.Rec2 = 1, r.Rec3 = 1, r.Rec4 = 1, r.Rec5 = 1;
    r.RecRate1 = 60, r.RecRate2 = 1;
    r.RecMode = 1;
    r.RecStartTime = cNow - 1;
    r.RecStopTime = cNow - 2;
    TSetupForm f;
    ShowSavedSetup(q, r, f, cNow, false);
    EXPECT_EQ(f.Item[0], 2);
    EXPECT_EQ(f.Item[1], 0); // beyond the list
    EXPECT_EQ(f.Item[2], 0); // channel 5 absent
    EXPECT_EQ(f.Item[3], 0); // the light row always
    EXPECT_EQ(f.Item[5], 0);
    EXPECT_EQ(f.M, "1");
    EXPECT_EQ(f.StartMode, smAtTime);
    EXPECT_EQ(f.StartTime, cNow);
    EXPECT_EQ(f.StopTime, cNow);
}

// The arrays are indexed by channel. A channel is limited when it is present and has a valid
// record or alarm mode: channel 9 is absent, and the alarm mode 9 of channel 0 is taken as 0, so
// neither gets bLimit.
TEST(QirWeLimits, CollectSyncAndShockPreset)
{
    TQir q = Logger({0, 1, 2, 3, 4, 7});
    TLimitArrays a;
    a.RL[7] = 3, a.AL[7] = 1, a.Value1[7] = 1.5f, a.Value2[7] = 30;
    a.RL[9] = 2; // channel 9 absent
    a.AL[0] = 9; // out of range: 0
    setup::TAuditPieces logs(15);
    CollectLimits(q, a, true, true, logs);
    EXPECT_EQ(q.CHANNELS[7].lmRec, 3);
    EXPECT_TRUE(q.CHANNELS[7].bLimit);
    EXPECT_FALSE(q.CHANNELS[0].bLimit);
    EXPECT_FALSE(q.CHANNELS[9].bLimit);
    EXPECT_EQ(logs.Entry(7), ", RL:>L1 and <L2, AL:<L1, L1=1.5, L2=30.0");

    // The boxes are indexed by group row, not by channel: box 5 belongs to channel 7, box 1 to the
    // shock channels 2 to 4. The second call below differs only in its fifth argument, which alone
    // closes the page.
    TLimitBoxes b = SyncLimitBoxes(q, a, true, false, true, false);
    EXPECT_TRUE(b.LimitEn);
    EXPECT_TRUE(b.PageEnabled);
    EXPECT_TRUE(b.Enabled[5] && b.Checked[5]);
    EXPECT_TRUE(b.Enabled[1] && !b.Checked[1]);
    EXPECT_FALSE(b.Enabled[3]); // channel 9 absent
    EXPECT_FALSE(SyncLimitBoxes(q, a, true, false, false, false).PageEnabled);

    // A preset of -3 becomes the symmetric band from -3 to 3 on all three shock channels.
    ShockPreset(a, -3);
    for (int c : {2, 3, 4}) {
        EXPECT_EQ(a.RL[size_t(c)], 4);
        EXPECT_EQ(a.Value1[size_t(c)], -3);
        EXPECT_EQ(a.Value2[size_t(c)], 3);
    }
    // With the first flag false the limits go off on every channel, although the arrays still hold
    // modes.
    CollectLimits(q, a, false, true, logs);
    for (const auto& ch : q.CHANNELS) EXPECT_FALSE(ch.bLimit);
}

TEST(QirWeState, SavedAndRestoredLimitsAndRec5)
{
    TSetupForm f;
    f.Item = {1, 3, 2, 1, 2, 1};
    f.M = "2";
    f.StartMode = smInput; // not enabled: saved as 0
    TLimitArrays a;
    a.RL[3] = 6, a.AL[3] = 4, a.Value1[3] = -2.5f;
    TRegSetupStd r{};
    SaveWindowState(f, true, a, r);
    EXPECT_EQ(r.Rec1, 3);
    EXPECT_EQ(r.Rec5, 0);
    // Two minutes from the test plus the one second a new form starts with: 120 + 1.
    EXPECT_EQ(r.RecRate1, 121);
    EXPECT_EQ(r.RecMode, 0);
    EXPECT_TRUE(r.RecLimit);
    TLimitArrays b;
    // An invalid stored mode is dropped for its channel alone; channel 3 keeps its alarm mode 4.
    r.Limit_AL_EXT[4] = 5; // outside the alarm modes
    LoadWindowLimits(r, b);
    EXPECT_EQ(b.RL[3], 6);
    EXPECT_EQ(b.AL[3], 4);
    EXPECT_EQ(b.AL[4], 0);
    EXPECT_EQ(b.Value1[3], -2.5f);
}

// Slot -1 holds the general text and has no channel behind it, so name and unit are empty and only
// the "/" between them remains.
TEST(QirWeAudit, SetupLineNamesTheGeneralSlotAsChannelMinusOne)
{
    TQir q = Logger({0});
    setup::TAuditPieces logs(15);
    logs.Add(-1, "RATE:t1=0h0m1s");
    logs.Add(0, "t1");
    EXPECT_EQ(SetupLogLine(q, logs), "Write settings: , CHANNEL-1: /, RATE:t1=0h0m1s, CHANNEL0: CH0/u, t1");
}

// Rates are in the timers' unit of 1/512 s: t1 = 2 s gives 1024, t2 = 60 s gives 30720. The error
// count starts at -1 to prove that the call sets it even when there is no error.
TEST(QirWeForecastData, RowsOfThePageGiveTheGroupRates)
{
    TSetupForm f;
    f.Enabled = {true, true, true, false, true, true};
    f.Item = {riT1, riFastPeak, riT2, riT1, riOff, riT2};
    f.S = "2", f.M2 = "1", f.S2 = "0";
    f.Led = true;
    int errors = -1;
    qirwe::TForecastData d = PageForecastData(f, errors);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(d.RATE_P, 1024);
    EXPECT_EQ(d.RATE_ACC, 10); // "Fastpeak"
    EXPECT_EQ(d.RATE_RH, 30720);
    EXPECT_EQ(d.RATE_LIGHT, 0); // row disabled
    EXPECT_EQ(d.RATE_AN, 30720); // row 5 counts as analog
    EXPECT_EQ(d.RATE_LED, 1024);
    EXPECT_EQ(d.SIZE_P, 2);
    EXPECT_EQ(d.SIZE_AN, 4);
    // An invalid choice is counted and its rate becomes 0, so the rest of the forecast can still
    // be used.
    f.Item[2] = 3; // not an item of the humidity row
    d = PageForecastData(f, errors);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(d.RATE_RH, 0);
}

// Bit 0 of REC_OPT decides about the ring buffer by being clear: 1 | 4 leaves the option text out,
// 2 adds it. For an input the stop names the opposite level of the start.
TEST(QirWeAudit, StartStopTexts)
{
    TQir q;
    q.REC_OPT = 1 | 4;
    q.REC_STARTMODE = 3, q.REC_STOPMODE = 3;
    EXPECT_EQ(StartStopText(q), "start:by_push-button, stop:by_push-button");
    q.REC_OPT = 2;
    q.REC_STARTMODE = 4, q.REC_STOPMODE = 4;
    EXPECT_EQ(StartStopText(q), "start:by_H-input, stop:by_L-input, options:ring_buffer");
}

} // namespace
