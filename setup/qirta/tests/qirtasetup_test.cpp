// The rules of the QirTa set-up window's recording page and info box, headless.
#include <gtest/gtest.h>

#include <functional>

#include "device/uQirTa.h"
#include "foundation/uDateTime.h"
#include "setup/qirta/uQirTaSetup.h"
#include "setup/common/uSetupTexts.h"

using namespace qirtasetup;
using namespace qirta;

namespace {

// A QirTa 1.34 with pressure, acceleration, RH, T, four analog inputs,
// marker and battery.
void Logger(TQirTa& q)
{
    q.ID_CLASS = cClassQirTa;
    q.ID_VER = q.ID_VER_PC = MakeVersion(1, 34);
    // Channels 8 and 13 to 15 are not in the list. Tests that need channel 8, or need one of these
    // gone, change CH_EN after this call.
    for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 16, 17}) q.CH_EN[c] = true;
    q.REC_STARTMODE = 1;
    q.REC_STD_RATE = 60;
    // Bits 0 to 7 select pressure, acceleration, humidity and temperature. The analog inputs have
    // bits 9 to 12, so they are present here but not recorded, and their choice reads back as item
    // 0.
    q.REC_STD_MASK = 0x00FF;
}

// The controls are set up for the logger and the build first, then its settings are shown in them.
// Tests that leave out the second call get a form with the right lists but without the logger's
// choices.
TRecordingForm Read(TQirTa& q, TBuild b = bQirTa)
{
    TRecordingForm f;
    EnableRecordingControls(q, f, b);
    ShowRecordingFromDevice(q, f);
    return f;
}

// Time is counted in days and handed in, so no result hangs on the real clock: cNow + 1 is a day
// ahead, and 30.0 / 86400 is half a minute.
const double cNow = 46000.5;

} // namespace

TEST(QirTaSetupRecording, FastRateCodesSelectTheirItemsAndOutOfRangeCodesTheFirstFastRate)
{
    // Codes 1 to 7 give index code - 1, so 4 gives 3. A code outside that range, such as 0, 8 or
    // 255, falls back to index 0.
    const struct {
        int Code, Index;
    } cases[] = {{1, 0}, {4, 3}, {7, 6}, {0, 0}, {8, 0}, {9, 0}, {255, 0}};
    for (auto c : cases) EXPECT_EQ(FastRateIndex(c.Code), c.Index) << c.Code;

    for (int code : {0, 9}) {
        TQirTa q;
        Logger(q);
        // Only the two pressure bits stay set, so the acceleration item can come from nothing but
        // the fast mode.
        q.REC_STD_MASK = 0x0003;
        q.REC_FAST = cFAST_ACC;
        q.REC_FAST_RATE = uint8_t(code);
        // The list starts with off (0) and t1 (1), so the fast rates begin at item 2. A bad code
        // gives rate index 0, hence item 0 + 2.
        EXPECT_EQ(Read(q).Item[chAcc], 2) << "\"~1600 Hz\" for code " << code;
    }
}

TEST(QirTaSetupRecording, ShowsTheLoggersChoicesPeakAndFastModes)
{
    TQirTa q;
    Logger(q);
    TRecordingForm f = Read(q);
    // Pressure, acceleration, humidity and temperature stand on t1 because their bits are in
    // 0x00FF. The fifth choice, the analog inputs, is 0 since bits 9 to 12 are clear.
    EXPECT_EQ(f.Item, (std::array<int, cChoices>{1, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(f.AccItems, cAccItemsPeak);
    EXPECT_TRUE(f.Visible[chAnalog] && f.Enabled[chAnalog]);
    EXPECT_EQ((f.H + ":" + f.M + ":" + f.S), "0:1:0");

    // 0x001C is bits 2, 3 and 4, the three acceleration channels. The mask alone would read as t1;
    // cPEAK_ACC turns it into the peak item.
    q.REC_STD_MASK = 0x001C;
    q.REC_FAST = cPEAK_ACC;
    EXPECT_EQ(Read(q).Item[chAcc], cAccPeakItem);

    // Only the temperature bit is set. The analog choice comes from the fast mode: code 5 is rate
    // index 4, plus the two leading items gives 6, while acceleration shows off.
    q.REC_STD_MASK = 0x0080;
    q.REC_FAST = cFAST_ADC;
    q.REC_FAST_RATE = 5;
    f = Read(q);
    EXPECT_EQ(f.Item[chAnalog], 6);
    EXPECT_EQ(f.Item[chAcc], 0);
    EXPECT_EQ(FastModeInUse(f), cFAST_ADC);
}

TEST(QirTaSetupRecording, TheAccelerationListFollowsTheLoggerAndTheBuild)
{
    TQirTa q;
    Logger(q);
    TRecordingForm f;
    EnableRecordingControls(q, f, bQirTa);
    EXPECT_EQ(f.AccItems, cAccItemsPeak);
    // The peak item is chosen before the version drops, so the shorter list has to throw out an
    // index it no longer holds. It becomes 0, not the nearest item left.
    f.Item[chAcc] = cAccPeakItem;
    q.ID_VER = MakeVersion(1, 28); // no peak acceleration: the tenth item goes
    EnableRecordingControls(q, f, bQirTa);
    EXPECT_EQ(f.AccItems, cAccItems);
    EXPECT_EQ(f.Item[chAcc], 0);
    EnableRecordingControls(q, f, bQirSu);
    EXPECT_EQ(f.AccItems, cAccItemsSu);
    // A QirSu shows a fast acceleration it cannot offer as "aus".
    q.REC_STD_MASK = 0;
    // With the standard mask at 0, the fast mode is the sole source for the acceleration item. On
    // a QirTa, code 2 would select item 3.
    q.REC_FAST = cFAST_ACC;
    q.REC_FAST_RATE = 2;
    EXPECT_EQ(Read(q, bQirSu).Item[chAcc], 0);
}

TEST(QirTaSetupRecording, OneAnalogChoiceIsShownByTheAnalogMode)
{
    struct {
        const char* Case;
        bool Light, A4, Sfh;
        int Shown;
        bool Enabled;
        const char* Label;
    } cases[] = {
        {"light sensor L1", true, true, false, chLight1, true, "L1"},
        {"four inputs", false, true, false, chAnalog, true, "A1..A4"},
        {"light sensor L", false, false, true, chLightL, true, "L"},
        {"none", false, false, false, chAnalog, false, "A1..A4"},
    };
    for (auto& c : cases) {
        TQirTa q;
        Logger(q);
        if (c.Light) q.INT_CFG.Include(cINT_LIGHT);
        for (int k = 9; k <= 12; ++k) q.CH_EN[k] = c.A4;
        q.CH_EN[8] = c.Sfh;
        // Rows without the light sensor L run as version 1.13, the row with it keeps 1.34 from
        // Logger.
        if (!c.Sfh) q.ID_VER = MakeVersion(1, 13);
        TRecordingForm f;
        EnableRecordingControls(q, f, bQirTa);
        // Just one of the three controls may be visible, so the loop checks the two hidden ones as
        // well as the shown one.
        for (int k : {chAnalog, chLight1, chLightL}) EXPECT_EQ(f.Visible[size_t(k)], k == c.Shown) << c.Case << k;
        EXPECT_EQ(f.Enabled[size_t(c.Shown)], c.Enabled) << c.Case;
        EXPECT_EQ(f.AnalogLabel, c.Label) << c.Case;
        // Starting by an input level depends on the four inputs alone: it is also offered beside
        // L1, and not with L.
        EXPECT_EQ(f.InputStartEnabled, c.A4) << c.Case;
    }
}

TEST(QirTaSetupRecording, CollectWritesMasksFastModesOptionsAndAuditPieces)
{
    struct {
        const char* Case;
        std::array<int, cChoices> Item;
        uint16_t Mask;
        TFAST_MODE Fast;
        uint8_t FastMask, FastRate;
        const char* AccPiece;
        const char* AnalogPiece;
    } cases[] = {
        {"all t1", {1, 1, 1, 1, 1, 0, 0}, 0x1EFF, cFAST_OFF, 0, 0, "t1", "t1"},
        {"fast acceleration", {0, 2, 0, 1, 1, 0, 0}, 0x1E80, cFAST_ACC, 7, 1, "1600Hz", "t1"},
        {"slowest acceleration", {0, 8, 0, 0, 0, 0, 0}, 0, cFAST_ACC, 7, 7, "25Hz", ""},
        {"peak", {0, 9, 0, 0, 0, 0, 0}, 0x001C, cPEAK_ACC, 0, 0, "t1 Peak", ""},
        {"fast analog", {1, 1, 0, 0, 2, 0, 0}, 0x001F, cFAST_ADC, 15, 1, "t1", "1024Hz"},
        {"slowest analog", {0, 0, 0, 0, 8, 0, 0}, 0, cFAST_ADC, 15, 7, "", "16Hz"},
    };
    for (auto& c : cases) {
        TQirTa q;
        Logger(q);
        TRecordingForm f = Read(q);
        f.Item = c.Item;
        f.Marker = true;
        f.Led = true;
        setup::TAuditPieces logs(18);
        ASSERT_EQ(CollectRecordSettings(q, f, cNow, logs), "") << c.Case;
        EXPECT_EQ(q.REC_STD_MASK, c.Mask) << c.Case;
        EXPECT_EQ(q.REC_FAST, c.Fast) << c.Case;
        EXPECT_EQ(q.REC_FAST_MASK, c.FastMask) << c.Case;
        // The rate code is compared just for the two fast modes; the zeros in the other rows are
        // placeholders.
        if (c.Fast == cFAST_ACC || c.Fast == cFAST_ADC) {
            EXPECT_EQ(q.REC_FAST_RATE, c.FastRate) << c.Case;
        }
        EXPECT_EQ(q.OPTIONS.Bits(), 0x05) << c.Case;
        // Entries 2 and 9 are the first acceleration channel and the first analog input. A choice
        // that is off leaves an empty piece.
        EXPECT_EQ(logs.Entry(2), c.AccPiece) << c.Case;
        EXPECT_EQ(logs.Entry(9), c.AnalogPiece) << c.Case;
        EXPECT_EQ(logs.Entry(16), "on") << c.Case;
        // Entry -1 holds what belongs to no single channel. The 60 s read from the logger appear
        // split up as 0h1m0s.
        EXPECT_EQ(logs.Entry(-1), "RATE:t1=0h1m0s, RECORD:start:immediately, options:ring_buffer, LED:on") << c.Case;
    }
}

TEST(QirTaSetupRecording, RefusalsLeaveTheImageAndTheAuditAsTheyWere)
{
    struct {
        const char* Case;
        const char* H;
        const char* M;
        const char* S;
        bool NoSensor;
        int StartMode;
        double Start;
        std::string Message;
    } cases[] = {
        {"t1 zero", "0", "0", "0", false, 0, 0, rsSetRateInvalid},
        {"t1 invalid", "13", "0", "0", false, 0, 0, rsSetRateInvalid},
        {"only the marker", "0", "0", "1", true, 0, 0, rsSetNoSensor},
        {"start in the past", "0", "0", "1", false, 1, cNow - 1, rsSetStartInvalid},
        {"start within a minute", "0", "0", "1", false, 1, cNow + 30.0 / 86400, rsSetStartInvalid},
    };
    for (auto& c : cases) {
        TQirTa q;
        Logger(q);
        TRecordingForm f = Read(q);
        f.H = c.H, f.M = c.M, f.S = c.S;
        // This comes after Read, which had put the logger's sensors on t1. With the marker set
        // below, the marker is all that is left to record.
        if (c.NoSensor) f.Item.fill(0);
        f.Marker = true;
        f.StartMode = c.StartMode;
        f.StartTime = c.Start;
        setup::TAuditPieces logs(18);
        EXPECT_EQ(CollectRecordSettings(q, f, cNow, logs), c.Message) << c.Case;
        // The last three rows carry a valid new rate of 1 s. Finding 60 here means that a later
        // refusal must come before anything is written to the image.
        EXPECT_EQ(q.REC_STD_RATE, 60) << c.Case;
        EXPECT_EQ(q.REC_STD_MASK, 0x00FF) << c.Case;
        EXPECT_TRUE(logs.Empty()) << c.Case;
    }
    // From here one image and one form serve several attempts in turn. That works because a
    // refused collect leaves the image unchanged, so each attempt starts from the same state.
    TQirTa q;
    Logger(q);
    TRecordingForm f = Read(q);
    f.StartMode = smAtTime;
    f.StartTime = cNow + 1;
    f.StopAt = true;
    // Equal to the start on purpose: the stop must lie after it, not merely not before it.
    f.StopTime = cNow + 1;
    setup::TAuditPieces logs(18);
    EXPECT_EQ(CollectRecordSettings(q, f, cNow, logs), rsSetStopInvalid.Text()) << "a stop not after the start";
    q.RTC = 0; // without the extended clock at most 28 days ahead
    f.StopTime = cNow + 29;
    EXPECT_EQ(CollectRecordSettings(q, f, cNow, logs), rsSetStopInvalid.Text());
    f.StopTime = cNow + 2;
    f.H = "0", f.M = "0", f.S = "1";
    EXPECT_EQ(CollectRecordSettings(q, f, cNow, logs), "");
    EXPECT_EQ(q.REC_STD_RATE, 1);
    // The device code for a start or stop at a set time is 2. Logger left the start code at 1, so
    // the collect has changed it.
    EXPECT_EQ(q.REC_STARTMODE, 2);
    EXPECT_EQ(q.REC_STOPMODE, 2);
}

TEST(QirTaSetupRecording, AnUnchangedReadAndCollectKeepsEveryField)
{
    // Start and stop lie one and two days after cNow, in that order, so the collect does not
    // refuse them and the comparison below is reached.
    auto base = [](TQirTa& q) {
        Logger(q);
        q.REC_STARTMODE = 2;
        q.REC_STOPMODE = 2;
        q.REC_STARTTIME = cNow + 1;
        q.REC_STOPTIME = cNow + 2;
        q.REC_OPT = 1;
        q.RTC = 1;
    };
    // The variants cover plain t1, peak, fast acceleration, fast analog, and start and stop codes
    // other than those of the base. For example, rate code 7 must become item 8 and turn back into
    // 7.
    const std::function<void(TQirTa&)> variants[] = {
        [](TQirTa&) {},
        [](TQirTa& q) { q.REC_STD_MASK = 0x001C, q.REC_FAST = cPEAK_ACC; },
        [](TQirTa& q) { q.REC_STD_MASK = 0x0060, q.REC_FAST = cFAST_ACC, q.REC_FAST_MASK = 7, q.REC_FAST_RATE = 4; },
        [](TQirTa& q) { q.REC_STD_MASK = 0x1E00, q.REC_STARTMODE = 4, q.REC_STOPMODE = 4, q.REC_OPT = 2; },
        [](TQirTa& q) {
            q.REC_STD_MASK = 0x0003, q.REC_FAST = cFAST_ADC, q.REC_FAST_MASK = 15, q.REC_FAST_RATE = 7;
            q.REC_STARTMODE = 3, q.REC_STOPMODE = 3;
        },
        [](TQirTa& q) { q.REC_STARTMODE = 3, q.REC_STOPMODE = 0, q.OPTIONS = TSET_OPTIONS::FromBits(6); },
    };
    for (size_t i = 0; i < std::size(variants); ++i) {
        // q goes through the form and back while o stays as built. Both get the same base and the
        // same variant, so any difference comes from the round trip.
        TQirTa q, o;
        base(q), base(o);
        variants[i](q), variants[i](o);
        TRecordingForm f = Read(q);
        setup::TAuditPieces logs(18);
        ASSERT_EQ(CollectRecordSettings(q, f, cNow, logs), "") << i;
        EXPECT_EQ(q.REC_STD_MASK, o.REC_STD_MASK) << i;
        EXPECT_EQ(q.REC_STD_RATE, o.REC_STD_RATE) << i;
        EXPECT_EQ(q.REC_FAST, o.REC_FAST) << i;
        EXPECT_EQ(q.REC_FAST_MASK, o.REC_FAST_MASK) << i;
        EXPECT_EQ(q.REC_FAST_RATE, o.REC_FAST_RATE) << i;
        EXPECT_EQ(q.REC_STARTMODE, o.REC_STARTMODE) << i;
        EXPECT_EQ(q.REC_STOPMODE, o.REC_STOPMODE) << i;
        EXPECT_EQ(q.REC_OPT, o.REC_OPT) << i;
        EXPECT_DOUBLE_EQ(q.REC_STARTTIME, o.REC_STARTTIME) << i;
        EXPECT_DOUBLE_EQ(q.REC_STOPTIME, o.REC_STOPTIME) << i;
        EXPECT_EQ(q.OPTIONS.Bits(), o.OPTIONS.Bits()) << i;
    }
}

// "RH, T(RH)" on a logger that has only one of RH (channel 5) and T(RH)
// (channel 6): it shows what the logger records of the two, an unedited
// write leaves the mask as it was, and a new choice sets only the bits of the
// channels the logger has. The stored window state shows the choice too.
TEST(QirTaSetupRecording, TheHumidityChoiceFollowsTheChannelsTheLoggerHas)
{
    // Bit 5 is RH, bit 6 T(RH) and bit 7 the temperature. In the second row 0x0080 shows item 0,
    // and choosing t1 adds only bit 6, giving 0x00C0. The temperature bit is set in each row, so
    // the collect is not refused for having no sensor.
    const struct {
        bool Rh, TRh;
        uint16_t Mask;
        int Item;
        uint16_t Chosen; // the mask after choosing t1
    } cases[] = {
        {false, true, 0x00C0, 1, 0x00C0}, {false, true, 0x0080, 0, 0x00C0}, {true, false, 0x00A0, 1, 0x00A0},
        {true, false, 0x0080, 0, 0x00A0}, {true, true, 0x00E0, 1, 0x00E0},  {true, true, 0x0080, 0, 0x00E0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Rh) + std::to_string(c.TRh) + " mask " + std::to_string(c.Mask));
        TQirTa q;
        Logger(q);
        q.CH_EN[5] = c.Rh, q.CH_EN[6] = c.TRh;
        q.REC_STD_MASK = c.Mask;
        TRecordingForm f = Read(q);
        EXPECT_TRUE(f.Enabled[chHumidity]);
        EXPECT_EQ(f.Item[chHumidity], c.Item);
        setup::TAuditPieces logs(18);
        ASSERT_EQ(CollectRecordSettings(q, f, cNow, logs), "");
        EXPECT_EQ(q.REC_STD_MASK, c.Mask) << "an unedited write";
        f.Item[chHumidity] = 1;
        ASSERT_EQ(CollectRecordSettings(q, f, cNow, logs), "");
        EXPECT_EQ(q.REC_STD_MASK, c.Chosen);

        TRegSetupQirTa r{};
        // Rec2 is the stored humidity choice and RecRate1 the rate in seconds; the other stored
        // fields stay zero.
        r.Rec2 = 1, r.RecRate1 = 60;
        q.STATE = 1;
        ShowRecordingFromSettings(q, r, f, cNow);
        EXPECT_EQ(f.Item[chHumidity], 1) << "the stored choice";
    }
}

TEST(QirTaSetupRecording, StartModesKeyUseRatesAndOneFastMode)
{
    TRecordingForm f;
    f.StartMode = smInput;
    EXPECT_EQ(GetStartMode(f), smImmediately) << "a selected but disabled input start";
    f.InputStartEnabled = true;
    EXPECT_EQ(GetStartMode(f), smInput);
    EXPECT_TRUE(StartControls(f).RecLevel);
    SetStartMode(f, smAtTime);
    EXPECT_TRUE(StartControls(f).StartPickers);
    EXPECT_FALSE(StartControls(f).StopPickers);
    f.StopAt = true;
    EXPECT_TRUE(StartControls(f).StopPickers);
    // 7 is no start mode, so the form falls back to starting immediately.
    SetStartMode(f, 7);
    EXPECT_EQ(f.StartMode, smImmediately);

    f.Marker = true;
    // The logger's key either sets markers or starts the recording. Going over to the button start
    // therefore clears the marker, and giving the key back below ends the button start.
    SelectKeyUse(f, true);
    SetStartMode(f, smButton);
    EXPECT_FALSE(f.Marker);
    EXPECT_TRUE(StartControls(f).OnlyStart);
    f.Marker = true;
    SelectKeyUse(f, false);
    EXPECT_EQ(f.StartMode, smImmediately);

    // A rate of 0 is raised to the smallest one, 1 second. The next value splits as 3725 = 1 *
    // 3600 + 2 * 60 + 5.
    SetRateSeconds(f, 0);
    EXPECT_EQ(f.H + f.M + f.S, "001");
    SetRateSeconds(f, 3725);
    EXPECT_EQ(f.H + ":" + f.M + ":" + f.S, "1:2:5");
    EXPECT_EQ(GetRateSeconds(f), 3725);
    // Minutes do not carry over into hours: 60 makes the whole rate invalid, reported as -1.
    f.M = "60";
    EXPECT_EQ(GetRateSeconds(f), -1);

    f.Item[chAnalog] = 3;
    f.Item[chAcc] = 2;
    // The choice named in the call keeps its fast rate, and the other one drops to t1 rather than
    // off, so its channels are still recorded.
    KeepOneFastMode(f, chAcc);
    EXPECT_EQ(f.Item[chAnalog], 1);
    f.Item[chAnalog] = 5;
    KeepOneFastMode(f, chAnalog);
    EXPECT_EQ(f.Item[chAcc], 1);
    // With acceleration already on t1 there is no conflict, and the call leaves it alone.
    f.Item[chAcc] = 1;
    f.Item[chAnalog] = 4;
    KeepOneFastMode(f, chAnalog);
    EXPECT_EQ(f.Item[chAcc], 1);
}

TEST(QirTaSetupRecording, TheWindowStateBringsThePageBackForAnInactiveLogger)
{
    TQirTa q;
    Logger(q);
    q.STATE = 1;
    TRecordingForm f;
    EnableRecordingControls(q, f, bQirTa);
    // Both acceleration (4) and analog (6) stand on fast items here. Saving and showing the state
    // bring both back as they were.
    f.Item = {1, 4, 0, 1, 6, 0, 0};
    f.Marker = f.AckAlarm = f.Led = f.Ring = f.StopAt = f.LevelHigh = f.LimitEn = true;
    f.H = "2", f.M = "0", f.S = "7";
    f.InputStartEnabled = true;
    f.StartMode = smInput;
    f.StartTime = cNow + 1;
    f.StopTime = cNow + 0.5;
    TRegSetupQirTa r{};
    SaveWindowState(f, r);
    EXPECT_EQ(r.Rec5, 3);
    // 2 hours and 7 seconds: 2 * 3600 + 7.
    EXPECT_EQ(r.RecRate1, 7207);
    EXPECT_EQ(r.RecMode, smInput);

    // A second, fresh form, so that what it shows must come from the stored state and not from
    // values left in f.
    TRecordingForm g;
    EnableRecordingControls(q, g, bQirTa);
    ShowRecording(q, r, g, cNow);
    EXPECT_EQ(g.Item, f.Item);
    EXPECT_EQ(g.H + ":" + g.M + ":" + g.S, "2:0:7");
    EXPECT_EQ(g.StartMode, smInput);
    EXPECT_TRUE(g.Marker && g.AckAlarm && g.Led && g.Ring && g.StopAt && g.LevelHigh && g.LimitEn);
    EXPECT_DOUBLE_EQ(g.StopTime, cNow + 1) << "a stop before the start becomes the start";

    // An index outside a list, and a choice whose channel is missing, give item 0.
    r.Rec1 = 10;
    r.Rec3 = -1;
    q.CH_EN[0] = false;
    ShowRecordingFromSettings(q, r, g, cNow);
    EXPECT_EQ(g.Item[chAcc], 0);
    EXPECT_EQ(g.Item[chTemperature], 0);
    EXPECT_EQ(g.Item[chPressure], 0);
}

TEST(QirTaSetupInfo, RowsFreeMemoryAndTheShockWarning)
{
    TQirTa q;
    Logger(q);
    q.CH_EN[16] = q.CH_EN[17] = false;
    const auto rows = AssignChannelRows(q);
    // A missing channel gets 255 and the later ones close the gap: without channel 8, channel 9
    // takes row 8 and channel 12 row 11. Channels 16 and 17 keep their own rows even though they
    // are switched off above.
    EXPECT_EQ(rows[0], 0);
    EXPECT_EQ(rows[9], 8);
    EXPECT_EQ(rows[12], 11);
    EXPECT_EQ(rows[8], 255);
    EXPECT_EQ(rows[13], 255);
    EXPECT_EQ(rows[16], 16);
    EXPECT_EQ(rows[17], 17);

    struct {
        uint16_t State;
        uint8_t Ctrl;
        uint16_t RecPage, StopPage;
        // Free memory runs from the record page to the stop page. 4196 - 100 is 4096 pages, shown
        // as half; with the pages swapped the count goes round the end of the memory and is 4096
        // again. The trailing blank in some of the texts is part of the expected result.
        const char* Text;
    } mem[] = {{1, 0, 0, 0, "100%"}, {0, 0x42, 0, 0, "0%"}, {0, 1, 0, 0, "100% "}, {0, 2, 100, 4196, "50% "},
               {0, 0, 4196, 100, "50% "}};
    for (auto& m : mem) {
        q.STATE = m.State;
        q.REC_CTRL = m.Ctrl;
        q.REC_PAGE = m.RecPage;
        q.STOP_PAGE = m.StopPage;
        EXPECT_EQ(FreeMemoryText(q), m.Text);
    }

    // The warning needs both the shock mode and a non-zero REC_CTRL; each is taken away once.
    q.REC_FAST = cFAST_SHOCK;
    q.REC_CTRL = 0;
    EXPECT_FALSE(ShockModeWarning(q));
    q.REC_CTRL = 1;
    EXPECT_TRUE(ShockModeWarning(q));
    q.REC_FAST = cFAST_ACC;
    EXPECT_FALSE(ShockModeWarning(q));

    // The text follows from the raw value alone, for REC_FAST stands on cFAST_ACC by now.
    q.CH[2] = cRawFastBusy;
    EXPECT_EQ(ChannelValueText(q, 2), "= shock mode");
}

TEST(QirTaSetupForecast, ThePageRatesGoToTheForecast)
{
    TQirTa q;
    Logger(q);
    TRecordingForm f = Read(q);
    f.Item[chAcc] = 3;
    f.Item[chAnalog] = 1;
    f.Led = true;
    std::string error;
    const TForecastData d = ForecastData(q, f, error);
    EXPECT_EQ(error, "");
    EXPECT_DOUBLE_EQ(d.RATE_P, 60);
    // Rates are in seconds per value. Acceleration item 2 is 1600 Hz, so item 3 is 800 Hz, while
    // pressure and the inputs take the page's t1 of 60 s.
    EXPECT_DOUBLE_EQ(d.RATE_ACC, 1.0 / 800);
    EXPECT_DOUBLE_EQ(d.RATE_AN, 60);
    EXPECT_EQ(d.SIZE_AN, 8);
    EXPECT_DOUBLE_EQ(d.RATE_LED, 5);
    EXPECT_FALSE(d.LIGHT_SENSOR);
    f.Item[chPressure] = 3; // no such item
    ForecastData(q, f, error);
    // The error comes back through the string argument; the returned data is not looked at here.
    EXPECT_NE(error, "");
}
