// The QirTa limits table without the window: the code conversion per limit
// kind, the fast-rate rules, the write into the logger's records with its
// audit pieces, the page-0 boxes, the row heights and the stored defaults.
#include "setup/qirta/uQirTaLimits.h"

#include <gtest/gtest.h>

using namespace qirtapages;
using namespace qirta;

namespace {

// A QirTa with p, T(p), ACC, RH, T(RH), T and A1..A4 that holds its own set-up.
void Logger(TQirTa& q)
{
    q.FillDemoMode();
    // With STATE at 1 LimitsFromLogger reads nothing, so the tests need 0 here.
    q.STATE = 0;
}

} // namespace

// Codes and list items agree for the standard kind up to 4, but not for the fast kinds. With
// cLT_ACC item 1 stands for code 4. With cLT_ADC any tested alarm code other than 0 shows as item
// 1, which is written back as the record code: 1/7 shows as 1/1 and returns as 1/1, while 0/3
// returns as 0/0.
TEST(QirTaLimitCodes, DecodeAndEncodePerKind)
{
    struct {
        TLIMIT kind;
        uint8_t rl, al;     // logger codes
        uint8_t ri, ai;     // list items they show
        uint8_t rlw, alw;   // codes written back from those items
    } cases[] = {
        {cLT_STD, 0, 0, 0, 0, 0, 0}, {cLT_STD, 3, 4, 3, 4, 3, 4},
        {cLT_STD, 4, 1, 4, 1, 4, 1},
        // start/stop conditions are not offered: shown "inaktiv", written 0
        {cLT_STD, 5, 2, 0, 2, 0, 2}, {cLT_STD, 6, 5, 0, 0, 0, 0},
        {cLT_ADC, 2, 2, 2, 1, 2, 2}, {cLT_ADC, 1, 7, 1, 1, 1, 1},
        {cLT_ADC, 3, 0, 0, 0, 0, 0}, {cLT_ADC, 0, 3, 0, 1, 0, 0},
        {cLT_ACC, 4, 4, 1, 1, 4, 4}, {cLT_ACC, 2, 0, 0, 0, 0, 0},
        {cLT_ACC, 4, 0, 1, 0, 4, 0},
    };
    for (auto& c : cases) {
        // 9 is no expected result, so an output that the call leaves unwritten fails the check.
        uint8_t ri = 9, ai = 9, rl = 9, al = 9;
        DecodeLimit(c.kind, c.rl, c.al, ri, ai);
        EXPECT_EQ(ri, c.ri) << int(c.kind) << " " << int(c.rl) << "/" << int(c.al);
        EXPECT_EQ(ai, c.ai) << int(c.kind) << " " << int(c.rl) << "/" << int(c.al);
        EncodeLimit(c.kind, ri, ai, rl, al);
        EXPECT_EQ(rl, c.rlw) << int(c.kind) << " " << int(c.rl) << "/" << int(c.al);
        EXPECT_EQ(al, c.alw) << int(c.kind) << " " << int(c.rl) << "/" << int(c.al);
    }
    // Items outside a kind's list write nothing.
    uint8_t rl = 9, al = 9;
    EncodeLimit(cLT_STD, 5, 5, rl, al);
    EXPECT_EQ(rl + al, 0);
    // Record item 2 is past the end of the acceleration list and gives 0; alarm item 1 follows the
    // record limit and so gives 0 too.
    EncodeLimit(cLT_ACC, 2, 1, rl, al);
    EXPECT_EQ(rl + al, 0);
    // These texts go by logger code, not by list item, so the start/stop code 5 still has a record
    // text although the list does not offer it.
    EXPECT_EQ(RecordLimitText(5), "start>L1 stop<L2");
    EXPECT_EQ(AlarmLimitText(5), "");
}

TEST(QirTaLimitFast, ModeFollowsTheRateChoices)
{
    EXPECT_EQ(LimitFastModeOf(true, cAccPeakItem, true, 3), 0); // "t1 Peak" gives no fast rows
    // Acceleration comes first: its choice 2 decides although the analog choice is 3. With
    // acceleration at 1, the analog choice 8 decides in the next line.
    EXPECT_EQ(LimitFastModeOf(true, 2, true, 3), cFAST_ACC);
    EXPECT_EQ(LimitFastModeOf(true, 1, true, 8), cFAST_ADC);
    // Choice 5 counts for nothing while its flag is false.
    EXPECT_EQ(LimitFastModeOf(false, 5, true, 1), 0);
    EXPECT_EQ(LimitFastModeOf(false, 5, false, 5), 0);
}

// The same item means different codes under different rules, for example item 1 is code 1 as
// standard but code 4 as fast acceleration. Items therefore cannot be carried over when a channel
// changes its rules.
TEST(QirTaLimitFast, SwitchingClearsTheChannelsThatGainOrLoseTheRules)
{
    TLimitTable t;
    t.RL.fill(2);
    t.AL.fill(3);
    EXPECT_TRUE(SetLimitFastMode(t, cFAST_ACC));
    for (int c = 0; c < cLimitChannels; ++c) {
        const bool acc = c >= 2 && c <= 4;
        EXPECT_EQ(t.RL[size_t(c)], acc ? 0 : 2) << c;
        EXPECT_EQ(IsFastChannel(t, c), acc) << c;
    }
    EXPECT_EQ(CellKind(t, 3, lcRecord), ckRecordFastAcc);
    EXPECT_EQ(CellKind(t, 3, lcAlarm), ckAlarmFast);
    EXPECT_EQ(CellKind(t, 3, lcL1), ckNumber);
    EXPECT_EQ(CellShade(t, 3, lcName), shRed);

    t.RL[2] = 1;
    t.AL[2] = 1;
    EXPECT_FALSE(SetLimitFastMode(t, cFAST_ACC)); // no change, nothing cleared
    EXPECT_EQ(t.RL[2], 1);
    // Going straight from one fast mode to the other clears both groups: 2 to 4 lose their rules
    // and the analog channels gain theirs. Channel 8 belongs to neither and keeps its 2.
    EXPECT_TRUE(SetLimitFastMode(t, cFAST_ADC));
    EXPECT_EQ(t.RL[2], 0);
    EXPECT_EQ(t.AL[2], 0);
    EXPECT_EQ(t.RL[9] + t.AL[12], 0);
    EXPECT_EQ(t.RL[8], 2);
    EXPECT_EQ(CellKind(t, 10, lcRecord), ckRecordFastAdc);
    EXPECT_EQ(CellKind(t, 10, lcL1), ckEmpty);
    EXPECT_EQ(CellShade(t, 10, lcL1), shGrey);
    EXPECT_EQ(CellKind(t, 3, lcRecord), ckRecordStd);
    EXPECT_EQ(CellShade(t, 3, lcName), shDefault);
    // Items 0 to 2, which fits the decoding above, where record code 3 falls back to 0.
    EXPECT_EQ(CellItemCount(ckRecordFastAdc), 3);
}

TEST(QirTaLimitShade, GreyUnlessBothListsAreSet)
{
    TLimitTable t;
    t.RL[0] = 1;
    // Only the record list is set so far, and one of the two is not enough.
    EXPECT_EQ(CellShade(t, 0, lcL2), shGrey);
    t.AL[0] = 2;
    EXPECT_EQ(CellShade(t, 0, lcRecord), shWhite);
    EXPECT_EQ(CellShade(t, 0, lcUnit), shDefault);
}

TEST(QirTaLimits, FromLoggerSkipsALoggerWithoutSetUp)
{
    TQirTa q;
    Logger(q);
    q.LIMITS[0] = {true, 3, 4, -1.5f, 2.5f};
    q.LIMITS[5] = {true, 6, 1, 10, 90};
    TLimitTable t;
    LimitsFromLogger(q, t);
    EXPECT_EQ(t.RL[0], 3);
    EXPECT_EQ(t.AL[0], 4);
    EXPECT_FLOAT_EQ(t.Value1[0], -1.5f);
    EXPECT_EQ(t.RL[5], 0); // start/stop condition
    EXPECT_EQ(t.AL[5], 1);

    // Filled beforehand to show that the table is left alone, not reset, when the logger is
    // skipped.
    TLimitTable kept;
    kept.RL[0] = 2;
    q.STATE = 1;
    LimitsFromLogger(q, kept);
    EXPECT_EQ(kept.RL[0], 2);
}

TEST(QirTaLimits, ToLoggerEncodesByTheCollectedFastModeAndAudits)
{
    TQirTa q;
    Logger(q);
    // The encoding goes by this field and not by the table, on which SetLimitFastMode is never
    // called here.
    q.REC_FAST = cFAST_ADC;
    TLimitTable t;
    t.RL[0] = 3, t.AL[0] = 0, t.Value1[0] = 900, t.Value2[0] = 1100;
    t.RL[9] = 2, t.AL[9] = 1, t.Value2[9] = 5; // fast analog: ">L2", alarm as record
    t.RL[7] = 0, t.AL[7] = 2, t.Value1[7] = 30;
    t.RL[8] = 4, t.AL[8] = 4; // channel 8 absent: cleared
    q.LIMITS[8] = {true, 4, 4, 1, 2};
    auto logs = MakeQirTaAudit();
    EXPECT_TRUE(LimitsToLogger(q, t, true, logs));
    EXPECT_EQ(q.LIMITS[9].RL, 2);
    EXPECT_EQ(q.LIMITS[9].AL, 2);
    EXPECT_EQ(q.LIMITS[8].RL + q.LIMITS[8].AL, 0);
    EXPECT_EQ(q.LIMITS[8].VALUE1, 0);
    // Entries start with ", " because they are appended to the channel's rate text, as in "t1,
    // RL:<L2".
    EXPECT_EQ(logs.Entry(0), ", RL:>L1 and <L2, L1=900.0, L2=1100.0");
    EXPECT_EQ(logs.Entry(7), ", AL:>L1, L1=30.0");
    // Both codes are 2 here, but code 2 reads ">L2" as a record limit and ">L1" as an alarm limit.
    EXPECT_EQ(logs.Entry(9), ", RL:>L2, AL:>L1, L1=0, L2=5");
    EXPECT_EQ(logs.Entry(8), "");

    // A fast acceleration channel on "wie Record Limit" alarms on RL 4.
    q.REC_FAST = cFAST_ACC;
    t = TLimitTable{};
    t.RL[2] = 1, t.AL[2] = 1;
    EXPECT_TRUE(LimitsToLogger(q, t, true, logs));
    EXPECT_EQ(q.LIMITS[2].RL, 4);
    EXPECT_EQ(q.LIMITS[2].AL, 4);
}

TEST(QirTaLimits, InactiveLimitsClearEveryChannel)
{
    TQirTa q;
    Logger(q);
    // Every record starts with values other than 0, so the zeros below must come from the call.
    for (auto& l : q.LIMITS) l = {true, 2, 2, 1, 2};
    TLimitTable t;
    t.RL.fill(1);
    t.AL.fill(1);
    auto logs = MakeQirTaAudit();
    LimitsToLogger(q, t, false, logs);
    for (auto& l : q.LIMITS) {
        EXPECT_EQ(l.RL + l.AL, 0);
        EXPECT_EQ(l.VALUE1, 0);
        EXPECT_EQ(l.VALUE2, 0);
    }
    EXPECT_TRUE(logs.Empty());
}

// The third argument of LimitChecks says whether LimitEn is worked out from the table; if not, the
// fourth is taken over. LimitEn in turn enables the page and the boxes.
TEST(QirTaLimitBoxes, EnablingAndTicksByGroup)
{
    TQirTa q;
    Logger(q);
    TLimitTable t;
    t.AL[12] = 1; // A4 ticks the analog box
    TLimitChecks r = LimitChecks(q, t, true, false);
    EXPECT_TRUE(r.LimitEn);
    EXPECT_TRUE(r.PageEnabled);
    EXPECT_TRUE(r.Enabled[4]);
    EXPECT_TRUE(r.Checked[4]);
    EXPECT_FALSE(r.Checked[0]);

    // The analog box is enabled by channels 8..10 only.
    q.CH_EN[9] = q.CH_EN[10] = false;
    r = LimitChecks(q, t, true, false);
    // Channel 12 is still present and has its alarm, so limits stay active although the analog box
    // is disabled and unticked.
    EXPECT_TRUE(r.LimitEn);
    EXPECT_FALSE(r.Enabled[4]);
    EXPECT_FALSE(r.Checked[4]);

    // Not from the table: the tick of "Limite aktiv" stays as it is.
    r = LimitChecks(q, TLimitTable{}, false, true);
    EXPECT_TRUE(r.LimitEn);
    EXPECT_TRUE(r.Enabled[0]);
    EXPECT_FALSE(r.Checked[0]);
    r = LimitChecks(q, t, false, false);
    EXPECT_FALSE(r.PageEnabled);
    EXPECT_FALSE(r.Enabled[1]);

    // An absent channel's limit counts for nothing.
    q.CH_EN[12] = false;
    EXPECT_FALSE(ChannelHasLimit(q, t, 12));
    // The table decides here, so the true passed as the last argument does not count.
    EXPECT_FALSE(LimitChecks(q, t, true, true).LimitEn);

    EXPECT_EQ(AckAlarmState(true, true, true).Checked, true);
    EXPECT_EQ(AckAlarmState(true, false, true).Checked, false);
    EXPECT_EQ(AckAlarmState(false, true, true).Enabled, false);
}

// The cases fit (client - 40) / (rows + 1), held between 25 and 30. 300 with 3 rows gives 65, cut
// to 30; 300 with 12 rows gives 20, raised to 25, and the rows no longer fit without a scroll bar.
TEST(QirTaLimitRows, HeightAndScrollBar)
{
    struct {
        int client, rows, height;
        bool scroll;
    } cases[] = {{300, 3, 30, false}, {300, 12, 25, true}, {40 + 27 * 10, 9, 27, false}, {40 + 25 * 5, 4, 25, false}};
    for (auto& c : cases) {
        // Starts as the opposite of the expected value, so the call has to set it.
        bool scroll = !c.scroll;
        EXPECT_EQ(LimitRowHeight(c.client, c.rows, scroll), c.height) << c.client << "/" << c.rows;
        EXPECT_EQ(scroll, c.scroll) << c.client << "/" << c.rows;
    }
    TQirTa q;
    Logger(q);
    EXPECT_TRUE(LimitRowShown(q, 12));
    EXPECT_FALSE(LimitRowShown(q, 8));
    q.CH_EN[14] = true;
    // Channel 14 gets no row even when it is enabled.
    EXPECT_FALSE(LimitRowShown(q, 14));
}

TEST(QirTaLimitDefaults, SurviveASaveAndLoad)
{
    TRegSetupQirTa reg{};
    TLimitTable t;
    for (size_t c = 0; c < size_t(cLimitChannels); ++c) {
        t.RL[c] = uint8_t(c % 5);
        // Shifted by 2 against RL, so the two lists differ in every channel and a mix-up would
        // show: channel 0 has 0 and 2, channel 4 has 4 and 1.
        t.AL[c] = uint8_t((c + 2) % 5);
        t.Value1[c] = float(c) + 0.25f;
        t.Value2[c] = -float(c);
    }
    reg.Limit_RL[15] = 3;
    SaveLimitDefaults(t, reg);
    EXPECT_EQ(reg.Limit_RL[15], 3); // the window uses 0..14 only

    TLimitTable back;
    back.RL[16] = 4;
    LoadLimitDefaults(0, reg, back); // nothing
    EXPECT_EQ(back.RL[16], 4);
    LoadLimitDefaults(1, reg, back);
    for (size_t c = 0; c <= 14; ++c) {
        EXPECT_EQ(back.RL[c], t.RL[c]) << c;
        EXPECT_EQ(back.AL[c], t.AL[c]) << c;
        EXPECT_FLOAT_EQ(back.Value1[c], t.Value1[c]) << c;
        EXPECT_FLOAT_EQ(back.Value2[c], t.Value2[c]) << c;
    }
    // Loading also clears the channels beyond the stored 0 to 14, so the 4 set above is gone.
    EXPECT_EQ(back.RL[16], 0);
    // Stored values may lie outside the lists; 6 and -1 are both loaded as 0.
    reg.Limit_RL[3] = 6;
    reg.Limit_AL[3] = -1;
    LoadLimitDefaults(1, reg, back);
    EXPECT_EQ(back.RL[3], 0);
    EXPECT_EQ(back.AL[3], 0);
}

// The first argument is the frozen state; without it even pgIntern may be opened.
TEST(QirTaLimitPages, FrozenWindowOpensOnlyPageZero)
{
    EXPECT_TRUE(PageChangeAllowed(true, pgBasic));
    EXPECT_FALSE(PageChangeAllowed(true, pgLimits));
    EXPECT_TRUE(PageChangeAllowed(false, pgIntern));
}

TEST(QirTaAudit, SettingsLineNamesEachChannel)
{
    TQirTa q;
    Logger(q);
    auto logs = MakeQirTaAudit();
    logs.Add(-1, "RATE:t1=0h1m0s");
    logs.Add(5, "t1");
    logs.Add(5, ", RL:<L2, L2=80.0");
    logs.Add(17, "x");
    logs.Add(18, "lost"); // no such channel
    // The logger's own pieces come first, then the channels that have an entry, each headed by
    // number, name and unit.
    EXPECT_EQ(SettingsAuditText(q, logs), "RATE:t1=0h1m0s, CHANNEL5: RH/%, t1, RL:<L2, L2=80.0, CHANNEL17: BAT/V, x");
    SendSettingsAudit("Write settings: ", q, q.SN, logs);
    // Sending empties the pieces, so the next write does not report them again.
    EXPECT_TRUE(logs.Empty());
}
