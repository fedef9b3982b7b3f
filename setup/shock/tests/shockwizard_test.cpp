/*
 * Checks the conversions between a logger's register image, TQirTa, and the wizard's
 * TWizardChoices, without a window or a device. Apart from the tables of levels and rates, the
 * tests start from the image MakeLogger fills and then set the registers they need. QirToWizard
 * reads choices from the image and WizardToQir writes them back, so the round trip runs both on
 * one image and also finds what an earlier set-up left behind. CheckStartStopTimes and
 * ConfigurationTree are tested on images filled by hand.
 */
#include "setup/shock/uShockWizard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace shock;
using namespace qirta;

// Times count in days: the fraction is the time of day, so the tests write 30 seconds as 30.0 /
// 86400 and 2 minutes as 2.0 / 1440.
constexpr double cNow = 46000.5; // a day at noon

void MakeLogger(TQirTa& q)
{
    q.ID_CLASS = 0x6606;
    q.ID_VER = 0x0122;
    // Channel 8 stays off. The enabled ones fall into the axes 2 to 4, which the wizard never
    // lists, and its groups 0/1, 5/6, 7 and 9/10.
    for (int ch : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10}) q.CH_EN[ch] = true;
}

// Compares top-level captions only. The result points into the vector passed in, so the tree has
// to stay in a variable as long as the node is used.
const TTreeNode* Find(const std::vector<TTreeNode>& nodes, const std::string& caption)
{
    for (const auto& n : nodes)
        if (n.Caption == caption) return &n;
    return nullptr;
}

TEST(ShockWizard, LevelsAndRates)
{
    const auto levels = LevelItems();
    ASSERT_EQ(levels.size(), 14u);
    EXPECT_EQ(levels[0], "1.5 g");
    EXPECT_EQ(levels[1], "3 g");
    EXPECT_EQ(levels[13], "15 g");
    // A level code is 16 per g: 48 / 16 = 3, and 255 / 16 is cut to 15. Codes below 32 all give
    // level 2, the entry for 1.5 g, whose own code is 24 = 1.5 * 16.
    struct { int code, level; } const codes[] = {{0, 2}, {24, 2}, {31, 2}, {32, 2}, {48, 3}, {240, 15}, {255, 15}};
    for (const auto& c : codes) EXPECT_EQ(LevelCodeToLevel(c.code), c.level) << c.code;
    // The way back clamps at both ends: level 1 becomes 24 like level 2, and level 16 becomes 240
    // like level 15.
    struct { int level, code; } const back[] = {{1, 24}, {2, 24}, {3, 48}, {15, 240}, {16, 240}};
    for (const auto& c : back) EXPECT_EQ(LevelToLevelCode(c.level), c.code) << c.level;
    EXPECT_EQ(SetChannelsRate(43200), 8);
    // 61 seconds is not in the list and falls back to item 0. In the other direction an index
    // outside the list, 99, gives the 60 seconds of item 0.
    EXPECT_EQ(SetChannelsRate(61), 0);
    EXPECT_EQ(GetChannelsRate(0), 60);
    EXPECT_EQ(GetChannelsRate(99), 60);
}

TEST(ShockWizard, ALoggerWithoutSetUpOpensOn4gAnd1600Hz)
{
    TQirTa q;
    MakeLogger(q);
    q.STATE = 1;
    // 240 alone would be 15 g, item 13. The wizard still has to open on item 2, which shows that
    // the register is not taken over here.
    q.LIMIT_ON = 240;
    const TWizardChoices w = QirToWizard(q);
    EXPECT_EQ(w.LevelIndex, 2);
    EXPECT_EQ(w.RateIndex, 4);
}

TEST(ShockWizard, RoundTripThroughTheImage)
{
    TQirTa q;
    MakeLogger(q);
    // Old limits outside the axes. The loop over the channels below finds 0 there only if
    // WizardToQir also clears what it does not set.
    q.LIMITS[0].RL = 3;
    q.LIMITS[17].AL = 2;
    TWizardChoices w = QirToWizard(q);
    // groups: p/T(p), RH/T(RH), T, the analog inputs 9 and 10 in one item
    ASSERT_EQ(w.Channels.size(), 4u);
    EXPECT_EQ(w.Channels[3].Bits, 0x0600);
    w.LevelIndex = 0;        // 1.5 g
    w.RateIndex = 1;         // 200 Hz
    w.Channels[1].Checked = true;
    w.Channels[3].Checked = true;
    w.ChannelsRateIndex = 5; // 1 h
    w.StartChoice = scPushButton;
    w.OnlyStart = true;
    w.Marker = true;
    w.RingMemory = true;
    WizardToQir(w, q);
    EXPECT_EQ(q.LIMIT_ON, 24);
    EXPECT_EQ(q.LIMIT_OFF, 24);
    EXPECT_EQ(q.REC_FAST, cFAST_SHOCK);
    // The rate register falls as the list rises: item 1, 200 Hz, is 4, while 1600 Hz, item 4, is
    // 1.
    EXPECT_EQ(q.REC_FAST_RATE, 4);
    EXPECT_EQ(q.REC_FAST_MASK, 7);
    // Item 1 adds channels 5 and 6, 0x0060, and item 3 adds 9 and 10, 0x0600. The axes are not in
    // this mask; they stand in REC_FAST_MASK.
    EXPECT_EQ(q.REC_STD_MASK, 0x0660);
    EXPECT_EQ(q.REC_STD_RATE, 3600);
    EXPECT_EQ(q.REC_STARTMODE, 3);
    EXPECT_EQ(q.REC_STOPMODE, 0);
    EXPECT_EQ(q.REC_OPT, 0) << "ring memory chosen: the stop-when-full bit is clear";
    for (int ch = 0; ch < cChannels; ++ch) {
        const bool axis = ch >= 2 && ch <= 4;
        EXPECT_EQ(q.LIMITS[ch].RL, axis ? 4 : 0) << ch;
        EXPECT_EQ(q.LIMITS[ch].AL, axis ? 4 : 0) << ch;
    }
    EXPECT_FLOAT_EQ(q.LIMITS[3].VALUE1, -1.5f);
    EXPECT_FLOAT_EQ(q.LIMITS[3].VALUE2, 1.5f);

    const TWizardChoices again = QirToWizard(q);
    EXPECT_EQ(again.LevelIndex, 0);
    EXPECT_EQ(again.RateIndex, 1);
    EXPECT_TRUE(again.Channels[1].Checked);
    EXPECT_FALSE(again.Channels[0].Checked);
    EXPECT_EQ(again.ChannelsRateIndex, 5);
    EXPECT_EQ(again.StartChoice, scPushButton);
    EXPECT_TRUE(again.RingMemory);

    w.LevelIndex = 13;
    w.RingMemory = false;
    w.StartChoice = scAtTime;
    w.StartDate = cNow + 1.9;  // only the date counts ...
    w.StartTime = 3.25;        // ... and only the time of day
    w.StopAtTime = true;
    w.StopDate = cNow + 2;
    w.StopTime = 0.5;
    // The second write goes over the first in the same image. The start is the whole day of
    // 46002.4 plus the fraction of 3.25, so 46002.25; the stop is 46002 + 0.5.
    WizardToQir(w, q);
    EXPECT_EQ(q.LIMIT_ON, 240);
    EXPECT_FLOAT_EQ(q.LIMITS[4].VALUE2, 15.0f);
    EXPECT_EQ(q.REC_OPT, cRecOptStopWhenFull);
    EXPECT_DOUBLE_EQ(q.REC_STARTTIME, 46002.25);
    EXPECT_DOUBLE_EQ(q.REC_STOPTIME, 46002.5);
    EXPECT_EQ(q.REC_STARTMODE, 2);
    EXPECT_EQ(q.REC_STOPMODE, 2);
}

TEST(ShockWizard, LightSensorHasAnItemOfItsOwn)
{
    TQirTa q;
    MakeLogger(q);
    q.INT_CFG.Include(cINT_LIGHT);
    const TWizardChoices w = QirToWizard(q);
    ASSERT_EQ(w.Channels.size(), 4u);
    // Bit 9 alone: with the light sensor the item no longer joins channels 9 and 10, and the count
    // stays at 4 although channel 10 is enabled.
    EXPECT_EQ(w.Channels[3].Bits, 0x0200);
}

TEST(ShockWizard, StartAndStopTimes)
{
    // The times are relative to cNow. A start 30 seconds ahead is too close and one 2 minutes
    // ahead is accepted; 29 days ahead passes only with RTC set to 1. A stop has to lie after the
    // start, and 28 days after it is too far.
    struct {
        double start, stop;
        int startMode, stopMode;
        bool extended, ok;
        const char* first;
    } const cases[] = {
        {cNow + 30.0 / 86400, 0, 2, 0, false, false, "Abbruch, da die Startzeit"},
        {cNow + 2.0 / 1440, 0, 2, 0, false, true, ""},
        {cNow + 29, 0, 2, 0, false, false, "Abbruch, da die Startzeit"},
        {cNow + 29, 0, 2, 0, true, true, ""},
        {cNow + 1, cNow + 1, 2, 2, false, false, "Abbruch, da die Stoppzeit"},
        {cNow + 1, cNow + 29, 2, 2, false, false, "Abbruch, da die Stoppzeit"},
        {cNow + 1, cNow + 2, 2, 2, false, true, ""},
        {cNow - 5, 0, 1, 0, false, true, ""}, // an immediate start has no time to check
    };
    for (const auto& c : cases) {
        TQirTa q;
    MakeLogger(q);
        q.REC_STARTTIME = c.start;
        q.REC_STOPTIME = c.stop;
        q.REC_STARTMODE = static_cast<uint8_t>(c.startMode);
        q.REC_STOPMODE = static_cast<uint8_t>(c.stopMode);
        q.RTC = c.extended ? 1 : 0;
        std::string msg;
        EXPECT_EQ(CheckStartStopTimes(q, cNow, msg), c.ok) << c.start - cNow;
        EXPECT_EQ(msg.rfind(c.first, 0), 0u) << msg;
    }
}

TEST(ShockWizard, ConfigurationTree)
{
    TQirTa q;
    MakeLogger(q);
    q.SN = 4711;
    q.REC_FAST = cFAST_SHOCK;
    q.LIMIT_ON = 24;
    q.REC_FAST_RATE = 1;
    q.REC_STD_MASK = 0x0080;
    q.REC_STD_RATE = 60;
    q.REC_STARTMODE = 3;
    q.REC_STOPMODE = 3;
    q.REC_OPT = cRecOptStopWhenFull;
    const auto tree = ConfigurationTree(q);
    ASSERT_EQ(tree.size(), 7u);
    // The version's high byte is 1 and its low byte 0x22 is 34; 26118 is ID_CLASS 0x6606 in
    // decimal.
    EXPECT_EQ(tree[0].Children[1].Text, "1.34 [26118]");
    EXPECT_EQ(tree[0].Children[2].Text, "4711");
    EXPECT_EQ(Find(tree, "Recordstatus")->Text, "inaktiv");
    const TTreeNode* sh = Find(tree, "Schockmessung");
    ASSERT_EQ(sh->Children.size(), 2u);
    EXPECT_EQ(sh->Children[0].Text.substr(0, 4), "1.5 ");
    EXPECT_EQ(sh->Children[1].Text, "1600 Hz");
    const TTreeNode* extra = Find(tree, "Zusätzlich zu messende Messgrössen");
    // Mask 0x0080 is channel 7 alone, so there is one channel node and, after it, the rate node
    // with 60 seconds as 00:01:00.
    ASSERT_EQ(extra->Children.size(), 2u);
    EXPECT_EQ(extra->Children[0].Caption, "Temperatur");
    EXPECT_EQ(extra->Children[1].Text, "00:01:00");
    EXPECT_EQ(Find(tree, "Recordsteuerung")->Children.size(), 2u);
    EXPECT_EQ(Find(tree, "Optionen während des Records")->Children[3].Text, "nein");

    // Another fast mode counts as no shock measurement, even though LIMIT_ON and the rate still
    // hold the values from above.
    q.REC_FAST = cFAST_ACC;
    q.REC_STD_MASK = 0;
    q.REC_CTRL = 2;
    const auto other = ConfigurationTree(q);
    EXPECT_EQ(Find(other, "Schockmessung")->Children[0].Caption, "inaktiv");
    EXPECT_EQ(Find(other, "Zusätzlich zu messende Messgrössen")->Children[0].Caption, "keine");
    EXPECT_EQ(Find(other, "Recordstatus")->Text, "Aufzeichnung aktiv");
}

} // namespace
