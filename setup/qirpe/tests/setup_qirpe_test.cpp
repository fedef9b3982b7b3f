// The QirPe set-up rules without the window: rates, the recording collect and
// its refusals, the limits, the window state, the info texts and the settings
// page.
#include "setup/qirpe/uSetupQirPe.h"
#include "setup/qirpe/uSetupQirPeSettings.h"

#include <gtest/gtest.h>
#include <algorithm>

#include "foundation/uDateTime.h"

using namespace setup;
using namespace qirpe;

namespace {

// A QirPeB 5.26 with pressure, acceleration, RH, T, marker, A1/A2 and battery.
void Logger(TQirPe& q)
{
    q.FillDemoMode();
    q.ID_VER = q.ID_VER_PC = MakeVersion(5, 26);
    q.STATE = 0;
    q.RTC = 0;
}

// Noon of that day. Times count in days, so 0.5 is twelve hours and 59.0 / 86400 further down is
// 59 seconds.
const double cNow = EncodeDate(2024, 6, 15) + 0.5;

// A page that Collect accepts as it stands: pressure at t1 = 1 minute, the other groups off, t2 =
// 10 seconds. The tests change one thing and collect. Logger must run before
// EnableRecordingControls, which works from the logger's data.
struct TPage {
    TQirPe q;
    TRecordingForm f;
    TAuditPieces logs{cChannels};
    TPage()
    {
        Logger(q);
        EnableRecordingControls(q, f);
        f.Item = {1, 0, 0, 0, 0};
        f.H = "0", f.M = "1", f.S = "0";
        f.H2 = "0", f.M2 = "0", f.S2 = "10";
    }
    std::string Collect() { return CollectRecording(q, f, cNow, logs); }
};

// Periods count in 1/512 s, and -1 marks a field that is not accepted. 12:59:59 is 46799 s and the
// longest time here; 13 hours, 60 minutes, an empty field and the three-digit "007" fail. Zero is
// a valid result of GetRate and is refused only by the collect.
TEST(SetupRates, FieldsAndPeriods)
{
    struct {
        const char *h, *m, *s;
        int64_t period;
    } cases[] = {
        {"0", "0", "0", 0},          {"0", "0", "1", 512},  {"12", "59", "59", 46799 * 512},
        {"13", "0", "0", -1},        {"0", "60", "0", -1},  {"", "0", "0", -1},
        {"-1", "0", "0", -1},        {"1", "0", "30", 3630 * 512}, {"007", "0", "0", -1},
    };
    for (auto& c : cases) EXPECT_EQ(GetRate(c.h, c.m, c.s), c.period) << c.h << ":" << c.m << ":" << c.s;
    std::string h, m, s;
    // The way back writes no leading zeros: 3630 s become 1, 0 and 30.
    SetRate(3630 * 512, h, m, s);
    EXPECT_EQ(h + ":" + m + ":" + s, "1:0:30");
    EXPECT_EQ(RateText(3630 * 512), "1h0m30s");
    EXPECT_EQ(RateText(60 * 512), "0h1m0s");
}

TEST(SetupRecording, RefusalsNameTheReasonAndLeaveTheImageAsItWas)
{
    struct {
        const char* name;
        std::function<void(TPage&)> change;
        const char* text;
    } cases[] = {
        {"t1 zero", [](TPage& p) { p.f.M = "0"; }, "Abbruch, da die Speicherrate t1 oder t2 ungültig ist!"},
        {"hours 13", [](TPage& p) { p.f.H = "13"; }, "Abbruch, da die Speicherrate t1 oder t2 ungültig ist!"},
        {"t2 zero", [](TPage& p) { p.f.S2 = "0"; }, "Abbruch, da die Speicherrate t1 oder t2 ungültig ist!"},
        {"start 59 s ahead",
         [](TPage& p) {
             p.f.StartMode = smAtTime;
             p.f.StartTime = cNow + 59.0 / 86400;
         },
         "Abbruch, da die Startzeit ungültig ist!"},
        {"start 28 days and an hour ahead",
         [](TPage& p) {
             p.f.StartMode = smAtTime;
             p.f.StartTime = cNow + 28 + 1.0 / 24;
         },
         "Abbruch, da die Startzeit ungültig ist!"},
        {"stop equal to start",
         [](TPage& p) {
             // A start one day ahead is acceptable by itself, so the refusal can only come from
             // the stop time.
             p.f.StartMode = smAtTime;
             p.f.StartTime = p.f.StopTime = cNow + 1;
             p.f.StopAt = true;
         },
         "Abbruch, da die Stoppzeit ungültig ist!"},
        {"peak with fast pressure",
         [](TPage& p) {
             p.q.INT_CFG.Include(cINT_SMB_PEAK);
             // The controls were already set up in the TPage constructor, before the peak flag was
             // included, so they have to be set up again.
             EnableRecordingControls(p.q, p.f);
             p.f.Item = {4, 1, 0, 0, 0};
             p.f.Peak = true;
         },
         "Peak: p <= 1Hz !"},
        {"peak with fast analog",
         [](TPage& p) {
             p.q.INT_CFG.Include(cINT_SMB_PEAK);
             EnableRecordingControls(p.q, p.f);
             p.f.Item = {0, 1, 0, 0, 5};
             p.f.Peak = true;
         },
         "Peak: ADC <= 1Hz !"},
        {"only marker and LED",
         [](TPage& p) {
             // Marker and LED are on, but neither counts as a sensor.
             p.f.Item = {0, 0, 0, 0, 0};
             p.f.Marker = p.f.Led = true;
         },
         "Abbruch, da kein Sensor gewählt ist!"},
        {"t2 without t2",
         [](TPage& p) {
             // Item 2 asks for t2 while the page does not offer t2.
             p.f.Rate2Visible = false;
             p.f.Item = {2, 0, 0, 0, 0};
         },
         "Abbruch, da die Speicherrate t2 nicht verfügbar ist!"},
    };
    for (auto& c : cases) {
        TPage p;
        // Marker values that differ from what an accepted page would store. If a collect wrote
        // timers or tasks before its last check, one of them would have changed.
        p.q.TMR[0] = 4711;
        p.q.TASK[0] = 5;
        p.q.REC_OPT = 2;
        c.change(p);
        EXPECT_EQ(p.Collect(), c.text) << c.name;
        EXPECT_EQ(p.q.TMR[0], 4711u) << c.name;
        EXPECT_EQ(p.q.TASK[0], 5) << c.name;
        EXPECT_EQ(p.q.REC_OPT, 2) << c.name;
        EXPECT_TRUE(p.logs.Empty()) << c.name;
    }
}

TEST(SetupRecording, AcceptedSetUpWritesTimersTasksAndTheAuditPieces)
{
    TPage p;
    p.f.Ring = true;
    ASSERT_EQ(p.Collect(), "");
    EXPECT_EQ(p.q.TMR[0], 60u * 512);
    // A task holds the number of its timer counted from 1, with 0 for off: task 1 uses TMR[0], and
    // the battery's task 4 uses TMR[3].
    EXPECT_EQ(p.q.TASK[0], 1);
    EXPECT_EQ(p.q.TASK[4], 4);
    EXPECT_EQ(p.q.TMR[3], 153600u); // the battery not more often than every 300 s
    EXPECT_EQ(p.q.REC_STARTMODE, 1);
    EXPECT_EQ(p.q.REC_OPT & 1, 0); // ring memory on: bit 0 clear
    const std::string line =
        p.logs.Compose([&](int c) { return p.q.GetChName(uint8_t(c)); }, [&](int c) { return p.q.GetChUnit(uint8_t(c)); });
    // One choice in the pressure group brings entries for channels 0 and 1, both at t1.
    EXPECT_EQ(line, "RATE:t1=0h1m0s,t2=0h0m10s, RECORD:start:immediately, options:ring_buffer, CHANNEL0: " +
                        p.q.GetChName(0) + "/" + p.q.GetChUnit(0) + ", t1, CHANNEL1: " + p.q.GetChName(1) + "/" +
                        p.q.GetChUnit(1) + ", t1");

    // With t1 at 10 minutes the battery follows t1, since 600 s is above its minimum of 300 s: 600
    // * 512 = 307200.
    TPage slow;
    slow.f.M = "10";
    slow.f.Ring = false;
    ASSERT_EQ(slow.Collect(), "");
    EXPECT_EQ(slow.q.TMR[3], 307200u);
    EXPECT_EQ(slow.q.REC_OPT & 1, 1);
    // Entry -1 holds the general text that belongs to no single channel.
    EXPECT_EQ(slow.logs.Entry(-1).find("ring_buffer"), std::string::npos);
}

TEST(SetupRecording, EveryChoiceReadsBackFromTheImage)
{
    for (int g = 0; g < 5; ++g) {
        // Number of items in each group's box, with item 0 for no sensor. The loops try 5 + 8 + 3
        // + 3 + 6 = 25 choices.
        const int items[5] = {6, 9, 4, 4, 7};
        for (int i = 1; i < items[g]; ++i) {
            TPage p;
            p.f.Item = {0, 0, 0, 0, 0};
            p.f.Item[size_t(g)] = i;
            if (g != 0) p.f.Item[0] = 1;
            ASSERT_EQ(p.Collect(), "") << g << "/" << i;
            TRecordingForm back = p.f;
            // Cleared first, so that a group the read-back fails to set cannot pass with its old
            // item.
            back.Item.fill(0);
            ShowRecordingFromDevice(p.q, back);
            EXPECT_EQ(back.Item, p.f.Item) << "group " << g << " item " << i;
        }
    }
}

// The humidity group on a logger with T(RH) (channel 6) but not RH
// (channel 5) shows the logger's task, so that an unedited write keeps it;
// the stored window state shows the group too.
TEST(SetupRecording, TheHumidityGroupOfALoggerWithOnlyTRhShowsItsTask)
{
    for (int task : {1, 7, 5, 0}) {
        TPage p;
        p.q.CH_EN[5] = false;
        p.q.TASK[2] = uint8_t(task);
        p.q.TASK[3] = 1; // T at t1: never no sensor
        // Task 1 points to TMR[0] with the 60 s of t1 and task 7 to TMR[6] with the 10 s of t2,
        // which is why they show as items 1 and 2.
        p.q.TMR[0] = 60 * 512, p.q.TMR[6] = 10 * 512;
        // Has to run again after the change of CH_EN, or the boxes would still reflect the RH
        // channel as present.
        EnableRecordingControls(p.q, p.f);
        ASSERT_TRUE(p.f.Enabled[2]);
        ShowRecordingFromDevice(p.q, p.f);
        EXPECT_EQ(p.f.Item[2], task == 1 ? 1 : task == 7 ? 2 : task == 5 ? 3 : 0) << task;
        ASSERT_EQ(p.Collect(), "") << task;
        EXPECT_EQ(p.q.TASK[2], task) << "an unedited write";
    }
    TPage p;
    p.q.CH_EN[5] = false;
    EnableRecordingControls(p.q, p.f);
    TRegSetupQirPeB reg{};
    reg.Rec2 = 2;
    p.q.STATE = 1;
    ShowRecordingFromSettings(p.q, reg, p.f, cNow);
    EXPECT_EQ(p.f.Item[2], 2) << "the stored choice";
}

// Marker and button start cannot both have the button. The flag decides which one stays: true
// keeps the button start and drops the marker, false keeps the marker and sets the start back to
// immediately.
TEST(SetupRecording, ButtonStartAndMarkerShareTheButton)
{
    TRecordingForm f;
    f.Marker = true;
    SetStartMode(f, smButton);
    ResolveButtonUse(f, true);
    EXPECT_FALSE(f.Marker);
    f.Marker = true;
    ResolveButtonUse(f, false);
    EXPECT_EQ(f.StartMode, smImmediately);
}

TEST(SetupLimits, CodesPiecesAndTheModeOfTheLogger)
{
    // A code outside its range comes back as 0, others unchanged: with 3 as first argument 6
    // passes and 7 does not.
    EXPECT_EQ(CheckLimitCode(3, 7), 0);
    EXPECT_EQ(CheckLimitCode(3, 6), 6);
    EXPECT_EQ(CheckLimitCode(2, 5), 0);
    EXPECT_EQ(CheckLimitCode(0, 3), 0);
    EXPECT_EQ(CheckLimitCode(1, 2), 2);

    TQirPe q;
    Logger(q);
    q.ID_VER = MakeVersion(3, 0); // standard limits
    TLimitArrays a;
    a.RL_STD[7] = 1;
    a.Value1[7] = 25.5f;
    // Standard limits use one value. The 99 must not turn up in the audit text, which names L1
    // alone.
    a.Value2[7] = 99;
    TAuditPieces logs(cChannels);
    CollectLimits(q, a, LimitModeOf(q), true, logs);
    EXPECT_EQ(q.LIMITS_MODE, 1);
    EXPECT_EQ(q.LIMITS[7].RL, 1);
    EXPECT_EQ(logs.Entry(7), ", RL:<L1, L1=" + q.GetValueStr(7, 25.5f));

    // A logger without limits gets none, whatever the box shows.
    q.ID_VER = MakeVersion(1, 2);
    ASSERT_EQ(LimitModeOf(q), cLM_NONE);
    TAuditPieces none(cChannels);
    CollectLimits(q, a, cLM_NONE, true, none);
    EXPECT_EQ(q.LIMITS_MODE, 0);
    EXPECT_EQ(q.LIMITS[7].RL, 0);
    EXPECT_TRUE(none.Empty());

    // Extended: L1 and L2 by the codes; switched off clears all.
    q.ID_VER = MakeVersion(5, 26);
    TLimitArrays e;
    // One threshold becomes a symmetric pair: 1.5 gives L1 = -1.5 and L2 = 1.5 with code 4, below
    // L1 or above L2.
    ShockLimits(e, 1.5f);
    TAuditPieces ext(cChannels);
    CollectLimits(q, e, cLM_EXT, true, ext);
    EXPECT_EQ(q.LIMITS_MODE, 2);
    EXPECT_EQ(q.LIMITS[2].RL, 4);
    EXPECT_FLOAT_EQ(q.LIMITS[3].VALUE1, -1.5f);
    EXPECT_EQ(ext.Entry(2), ", RL:<L1 or >L2, L1=" + q.GetValueStr(2, -1.5f) + ", L2=" + q.GetValueStr(2, 1.5f));
    CollectLimits(q, e, cLM_EXT, false, ext);
    EXPECT_EQ(q.LIMITS_MODE, 0);
    EXPECT_EQ(q.LIMITS[2].RL, 0);

    bool scroll = false;
    // The heights agree with 40 pixels of margin and 13 lines for 12 rows: 391 gives (391 - 40) /
    // 13 = 27. A height of 1000 stops at 30, and 200 would give about 12, so the row stays at 25
    // and scrolling is switched on.
    EXPECT_EQ(LimitRowHeight(1000, 12, scroll), 30);
    EXPECT_FALSE(scroll);
    EXPECT_EQ(LimitRowHeight(40 + 13 * 27, 12, scroll), 27);
    EXPECT_EQ(LimitRowHeight(200, 12, scroll), 25);
    EXPECT_TRUE(scroll);
}

TEST(SetupWindowState, SavedStateReadsBackToThePage)
{
    TPage p;
    p.f.H = "1", p.f.M = "0", p.f.S = "30";
    p.f.Marker = true;
    p.f.MarkerAlarm = true;
    p.f.StartMode = smAtTime;
    p.f.StartTime = cNow - 1; // yesterday
    p.f.StopTime = cNow - 2;
    TLimitArrays a;
    a.RL_EXT[0] = 5;
    TRegSetupQirPeB reg{};
    SaveWindowState(p.f, true, a, reg);
    // The saved rate is in whole seconds, not in 1/512 s like the timers.
    EXPECT_EQ(reg.RecRate1, 3630);
    EXPECT_EQ(reg.Rec5, 2);
    reg.Limit_RL_EXT[1] = 7; // out of range in the settings

    TRecordingForm back;
    EnableRecordingControls(p.q, back);
    p.q.STATE = 1;
    ShowRecordingFromSettings(p.q, reg, back, cNow);
    EXPECT_EQ(back.H + ":" + back.M + ":" + back.S, "1:0:30");
    EXPECT_TRUE(back.Marker);
    EXPECT_TRUE(back.MarkerAlarm);
    EXPECT_EQ(back.StartMode, smAtTime);
    // Start and stop times that have passed are raised to now, and the start is corrected in the
    // stored settings as well.
    EXPECT_EQ(back.StartTime, cNow);
    EXPECT_EQ(back.StopTime, cNow);
    EXPECT_EQ(reg.RecStartTime, cNow);
    TLimitArrays l;
    RestoreLimits(reg, l);
    // The valid 5 survives, and the 7 put into the settings is read as 0.
    EXPECT_EQ(l.RL_EXT[0], 5);
    EXPECT_EQ(l.RL_EXT[1], 0);

    reg.Rec0 = 5; // fast pressure item on a logger without it
    // Firmware 5.20 does not offer item 5, so the stored choice falls back to no sensor. The
    // controls must be set up again after the version changes.
    p.q.ID_VER = MakeVersion(5, 20);
    EnableRecordingControls(p.q, back);
    ShowRecordingFromSettings(p.q, reg, back, cNow);
    EXPECT_EQ(back.Item[0], 0);
}

TEST(SetupInfo, TimeDifferenceAndFreeMemoryTexts)
{
    // Up to 99 s the text is in seconds, then in hours, minutes and seconds, and from 86400 s in
    // whole hours: 90000 / 3600 = 25. The sign is kept in each form.
    struct {
        int32_t d;
        const char* text;
    } cases[] = {{99, "99s"}, {-99, "-99s"}, {100, "00:01:40"}, {-100, "-00:01:40"},
                 {86399, "23:59:59"}, {86400, ">24h"}, {-90000, ">-25h"}};
    for (auto& c : cases) EXPECT_EQ(TimeDiffText(true, c.d), c.text) << c.d;
    EXPECT_EQ(TimeDiffText(false, 5), "?");

    TQirPe q;
    Logger(q);
    std::fill(std::begin(q.TASK), std::end(q.TASK), uint8_t(0));
    q.FASTADC = 0;
    q.TASK[0] = 1; // pressure, 2 bytes a second: 1069056 s
    q.TMR[0] = 512;
    q.REC_CTRL = 2;
    q.REC_PAGE = q.STOP_PAGE = 100;
    // 1069056 s are 12.4 days, cut to 12. The time in brackets is for the whole memory, so it
    // stays at 12 days when half of it is used.
    EXPECT_EQ(FreeMemoryText(q), "100% [12 Tage]");
    q.STOP_PAGE = 100 + 4096;
    EXPECT_EQ(FreeMemoryText(q), "50% [12 Tage]");
    // The stop page is still 4096 ahead, but before the start the memory counts as free.
    q.REC_CTRL = 1; // waiting for its start
    EXPECT_EQ(FreeMemoryText(q), "100% [12 Tage]");
    q.REC_CTRL = 0x42;
    EXPECT_EQ(FreeMemoryText(q), "0%");
    EXPECT_EQ(StateText(q).State, "Aufzeichnung aktiv");

    q.REC_CTRL = 2;

    // The fast analog rate goes before the analog group's timer; the battery
    // and the LED take no memory.
    for (int c = 9; c <= 12; ++c) q.CH_EN[c] = c < 11;
    q.INT_CFG.Exclude(cINT_LIGHT);
    q.TASK[5] = 2;
    q.TMR[1] = 5120;
    // 20480 s are 5.7 hours, shown as 5. If the timer in TMR[1] were used instead, one reading in
    // 10 s, the time would be far longer.
    q.FASTADC = 10; // 2 x 512 / 10 + 2 bytes a second: 20480 s
    q.TASK[15] = 1;
    EXPECT_EQ(MemoryForecastText(q), "[5 h]");
    q.FASTADC = 0;
    EXPECT_EQ(GroupRate(q, 5), 5120u);
    std::fill(std::begin(q.TASK), std::end(q.TASK), uint8_t(0));
    q.TASK[1] = 9; // no such timer: the group counts as off
    EXPECT_EQ(GroupRate(q, 1), 0u);
    // With no group recording there is no data rate to divide by, and the text is zero minutes.
    EXPECT_EQ(MemoryForecastText(q), "[0 min]");
    Logger(q);

    auto rows = AssignChannelRows(q);
    EXPECT_EQ(rows[0], 0);
    EXPECT_EQ(rows[10], 10);
    // 255 means that the channel has no row. Row numbers do not close up behind a gap: channel 14
    // keeps row 14.
    EXPECT_EQ(rows[11], 255);
    EXPECT_EQ(rows[13], 255);
    EXPECT_EQ(rows[14], 14);
}

// The forecast asks for the rates of the enabled choice boxes only, with t1
// and t2 of the page and the LED at t1.
TEST(SetupForecast, PageRatesSizesAndCapacity)
{
    TPage p;
    // Channels 9 to 11 are on and 12 is off, which matches SIZE_AN = 3 below.
    for (int c = 9; c <= 12; ++c) p.q.CH_EN[c] = c != 12;
    p.q.INT_CFG.Exclude(cINT_LIGHT);
    p.q.ACCU = 900;
    p.f.Enabled = {true, true, false, true, true};
    p.f.Item = {1, 8, 3, 2, 4};
    p.f.Led = true;
    TPageForecast r = PageForecastData(p.q, p.f);
    EXPECT_FALSE(r.InternalError);
    EXPECT_EQ(r.Data.RATE_P, 60 * 512);
    // Also a period in 1/512 s, about 0.02 s; the 51 of the analog group is about 0.1 s.
    EXPECT_EQ(r.Data.RATE_ACC, 10);
    EXPECT_EQ(r.Data.RATE_RH, 0); // its box is disabled
    EXPECT_EQ(r.Data.RATE_T, 10 * 512);
    EXPECT_EQ(r.Data.RATE_AN, 51);
    EXPECT_EQ(r.Data.RATE_LED, 60 * 512);
    EXPECT_EQ(r.Data.SIZE_P, 2);
    EXPECT_EQ(r.Data.SIZE_ACC, 3);
    EXPECT_EQ(r.Data.SIZE_AN, 3);
    EXPECT_FALSE(r.Data.LIGHT_SENSOR);
    EXPECT_EQ(r.Accu, 900);

    // An item the table does not list counts as off and is reported; an
    // unreadable t1 gives no rate.
    p.f.Item = {1, 9, 0, 0, 0};
    p.f.H = "x";
    p.f.Led = false;
    r = PageForecastData(p.q, p.f);
    EXPECT_TRUE(r.InternalError);
    EXPECT_EQ(r.Data.RATE_ACC, 0);
    EXPECT_EQ(r.Data.RATE_P, 0);
    EXPECT_EQ(r.Data.RATE_LED, 0);

    // Loggers that report no capacity hand 0 to the window.
    p.q.ID_VER = MakeVersion(4, 0);
    EXPECT_EQ(PageForecastData(p.q, p.f).Accu, 0);
}

TEST(SetupSettings, BoxesStartUpTimeClampsAndUnreadableNumbers)
{
    TQirPe q;
    Logger(q);
    q.CH_EN[11] = q.CH_EN[12] = true;
    TSettingsForm f;
    f.Layout = ArrangeSettingsPage(q, false);
    EXPECT_TRUE(f.Layout.PageVisible);
    EXPECT_EQ(f.Layout.Analog, abAnalog4);
    ShowSettings(q, f);
    EXPECT_EQ(f.Rows[0].Gain, "1.0000E+00");
    struct {
        const char* pre;
        uint16_t stored;
    } clamps[] = {{"65000", 60000}, {"-5", 0}, {"300", 300}};
    // The pre-time is limited, not refused: 65000 is stored as 60000 and -5 as 0.
    for (auto& c : clamps) {
        f.PreTime = c.pre;
        TAuditPieces logs(cChannels);
        ASSERT_EQ(CollectSettings(q, f, logs), "");
        EXPECT_EQ(q.AIN_PRETIME, c.stored) << c.pre;
    }
    // In the layout for three inputs the upper limit is 255, so the 300 accepted above is cut.
    f.Layout.Analog = abAnalog3;
    f.Layout.PreTime3 = true;
    f.PreTime = "300";
    TAuditPieces logs(cChannels);
    ASSERT_EQ(CollectSettings(q, f, logs), "");
    EXPECT_EQ(q.AIN_PRETIME, 255);
    // A search backwards from position 0 succeeds only if the text begins with these words.
    EXPECT_EQ(logs.Entry(-1).rfind("A1:ofs=0, gain=1, unit=mV, A2:ofs=", 0), 0u) << logs.Entry(-1);

    // One unreadable gain must stop the whole collect before the name is written.
    f.Rows[1].Gain = "x";
    q.NAME = "before";
    f.Name = "after";
    TAuditPieces bad(cChannels);
    EXPECT_NE(CollectSettings(q, f, bad), "");
    EXPECT_EQ(q.NAME, "before");

    // An old logger without analog inputs and acceleration: no page.
    TQirPe old;
    Logger(old);
    old.ID_VER = MakeVersion(3, 0);
    // Without the acceleration channels 2 to 4 and the analog channels 9 and 10 the page has
    // nothing to show.
    old.CH_EN[2] = old.CH_EN[3] = old.CH_EN[4] = old.CH_EN[9] = old.CH_EN[10] = false;
    EXPECT_FALSE(ArrangeSettingsPage(old, false).PageVisible);
}

// The page shows offsets, gains and calibration points rounded; a collect of
// an unedited page keeps the logger's values bit for bit, an edited field is
// read from its text.
TEST(SetupSettings, UneditedFieldsKeepTheValuesRead)
{
    TQirPe q;
    Logger(q);
    q.CAL_RH = true;
    q.CAL_RH_SET_LO = 12.345678f;
    q.CAL_RH_ACT_HI = 87.654321f;
    TSettingsForm f;
    f.Layout = ArrangeSettingsPage(q, false);
    ASSERT_NE(f.Layout.Analog, abNone);
    // Without this check the RH points might be missing from the page, and their comparison below
    // would prove nothing.
    ASSERT_TRUE(f.Layout.RhT);
    q.AnalogInput(1).Ofs = 0.12345505f;
    q.AnalogInput(1).Gain = 7.3260069e-4f;
    q.AnalogInput(2).Gain = 1.2345678f;
    ShowSettings(q, f);
    // The text is rounded: read back, it would give 0.12346 and not 0.12345505. The exact
    // comparisons below fail if an untouched field is taken from its text.
    EXPECT_EQ(f.Rows[0].Ofs, "1.2346E-01");
    // Rows count from 0 and analog inputs from 1, so this edits input 2 and leaves the gain of
    // input 1 untouched.
    f.Rows[1].Gain = "2.0000E+00";
    TAuditPieces logs(cChannels);
    ASSERT_EQ(CollectSettings(q, f, logs), "");
    EXPECT_EQ(q.AnalogInput(1).Ofs, 0.12345505f);
    EXPECT_EQ(q.AnalogInput(1).Gain, 7.3260069e-4f);
    EXPECT_EQ(q.AnalogInput(2).Gain, 2.0f);
    EXPECT_EQ(q.CAL_RH_SET_LO, 12.345678f);
    EXPECT_EQ(q.CAL_RH_ACT_HI, 87.654321f);
}

} // namespace
