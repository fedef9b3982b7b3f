// The page logic of the QirWe set-up without a window: what the pages show of
// the model and what they write back.
#include <gtest/gtest.h>

#include "device/uDeviceSettings.h"
#include "setup/qirwe/uQirWePages.h"

using namespace qirwe;

namespace {

// Builds one quantity layer of a channel. In fmt the low bits are the number of decimals and 0x80
// marks the layer as not in use: 0x82 is two decimals, switched off. The default gain 1 and offset
// 0 leave a value unchanged.
TQirChannelInfo Info(const char* name, const char* unit, uint8_t fmt, uint8_t option = 0, double gain = 1,
                     double ofs = 0)
{
    TQirChannelInfo i;
    i.sName = name;
    i.sUnit = unit;
    i.nDispFmt = fmt;
    i.nOption = option;
    i.dGain = gain;
    i.dOfs = ofs;
    return i;
}

} // namespace

// Larger values are cut to 60000, and text that is not wholly a non-negative number gives 0: "12a"
// is 0, not 12. The cut has to come before the narrowing to 16 bits, or 99999999 would wrap to
// 57599 and pass as valid.
TEST(QirWeSettingsPage, PreTimeIsLimitedToTheLoggersRange)
{
    struct {
        const char* text;
        uint16_t value;
    } cases[] = {{"0", 0}, {"9999", 9999}, {"60000", 60000}, {"60001", 60000}, {"99999999", 60000},
                 {"-5", 0}, {"", 0}, {"12a", 0}};
    for (auto& c : cases) EXPECT_EQ(PreTimeValue(c.text), c.value) << c.text;
}

TEST(QirWeSettingsPage, CollectTouchesThePreTimeOnlyWithTheAnalogBox)
{
    TQir q;
    q.ADC_MODE = 0;
    q.ADC_PRETIME = 77;
    q.USR_CFG = {cUSR_POWER_DOWN};
    TSettingsForm f;
    FillSettings(q, f);
    EXPECT_FALSE(f.AnalogVisible);
    f.Name = "Kühlraum 3";
    f.PreTime = "9999";
    f.PowerDown = false;
    // The form says 9999, but with ADC_MODE 0 the analog box is hidden and the model's 77 must
    // survive; name and power-down are still collected.
    CollectSettings(q, f);
    EXPECT_EQ(q.ADC_PRETIME, 77);
    EXPECT_EQ(q.NAME, "Kühlraum 3");
    EXPECT_FALSE(q.USR_CFG.Contains(cUSR_POWER_DOWN));

    q.ADC_MODE = 1;
    FillSettings(q, f);
    EXPECT_TRUE(f.AnalogVisible);
    EXPECT_EQ(f.PreTime, "77");
    f.PreTime = "9999";
    f.PowerDown = true;
    CollectSettings(q, f);
    EXPECT_EQ(q.ADC_PRETIME, 9999);
    EXPECT_TRUE(q.USR_CFG.Contains(cUSR_POWER_DOWN));
}

// The display layer wins over the base layer and that over the device layer, each only when bit
// 0x80 of its format is clear. Changed is "ja" when a layer other than the device's is shown.
TEST(QirWeSettingsPage, ChannelListShowsTheLayerInUse)
{
    TQir q;
    for (int c : {0, 1, 2, 5}) q.CHANNELS[c].bEnabled = true;
    q.CHANNELS[0].DeviceInfo = Info("p", "mbar", 1);
    q.CHANNELS[0].BaseInfo = Info("pb", "hPa", 0x82);  // not in use
    q.CHANNELS[0].DispInfo = Info("pd", "kPa", 0x83); // not in use
    q.CHANNELS[1].DeviceInfo = Info("T", "°C", 1, 1);
    q.CHANNELS[1].BaseInfo = Info("Tb", "°F", 2);      // in use
    q.CHANNELS[1].DispInfo = Info("Td", "K", 0x80);
    q.CHANNELS[2].DeviceInfo = Info("x", "g", 2);
    q.CHANNELS[2].DispInfo = Info("xd", "m/s2", 3);    // in use, wins over the base
    q.CHANNELS[2].Cal.bEnabled = true;
    q.CHANNELS[5].DeviceInfo = Info("RH", "%", 0, 3); // left out

    EXPECT_EQ(ChannelListChannels(q), (std::vector<int>{0, 1, 2}));
    // The caption is the channel number plus 1. Channel 1 cannot be adjusted, and that text
    // replaces yes or no; channel 2 shows "ja" because its calibration is enabled.
    struct {
        int ch;
        const char *caption, *name, *unit, *fmt, *changed, *adjust;
    } rows[] = {{0, "1", "p", "mbar", "0.0", "nein", "nein"},
                {1, "2", "Tb", "°F", "0.00", "ja", "nicht änderbar"},
                {2, "3", "xd", "m/s2", "0.000", "ja", "ja"}};
    for (auto& r : rows) {
        const TChannelRowText t = ChannelRowText(q, r.ch);
        EXPECT_EQ(t.Caption, r.caption);
        EXPECT_EQ(t.Name, r.name);
        EXPECT_EQ(t.Unit, r.unit);
        EXPECT_EQ(t.Format, r.fmt);
        EXPECT_EQ(t.Changed, r.changed);
        EXPECT_EQ(t.Adjust, r.adjust) << r.ch;
    }
    EXPECT_TRUE(ChannelAdjustable(q, 0));
    EXPECT_FALSE(ChannelAdjustable(q, 1));
}

// A line code is the channel in the low bits plus 0x80 for dkL1 or 0x40 for dkL2: 0x4E is channel
// 14 with dkL2. 0xFE must decode as the empty line although its low four bits are 14, a listed
// channel. An absent channel also gives the empty line, so 0x05 comes back as 0xFE.
TEST(QirWeDisplayPage, LineCodes)
{
    const std::vector<int> chs{0, 1, 2, 14};
    struct {
        uint8_t code;
        TDispLine line;
        uint8_t back;
    } cases[] = {
        {0xFE, {-1, dkValue}, 0xFE},  // the empty line: " " with "Messwert"
        {0x01, {1, dkValue}, 0x01},
        {0x82, {2, dkL1}, 0x82},
        {0x4E, {14, dkL2}, 0x4E},
        {0x8E, {14, dkL1}, 0x8E},
        {0x05, {-1, dkValue}, 0xFE}, // a channel that is not enabled
        {0xC1, {1, dkL1}, 0x81},     // both kind bits: L1 wins
    };
    for (auto& c : cases) {
        const TDispLine l = DecodeDispLine(c.code, chs);
        EXPECT_EQ(l, c.line) << int(c.code);
        EXPECT_EQ(EncodeDispLine(l), c.back) << int(c.code);
    }
}

TEST(QirWeDisplayPage, ShowAndCollectRoundTrip)
{
    TQir q;
    for (int c : {0, 1, 5, 14}) q.CHANNELS[c].bEnabled = true;
    q.VW_CTRL = 0;
    q.VW_DMV_VIEW = 7; // out of range: group 1
    q.VW_DMC_CHANNEL = 5;
    for (int i = 0; i < 16; ++i) q.VW_VIEWS[i] = 0xFE;
    q.VW_VIEWS[0] = 0x00;
    q.VW_VIEWS[5] = 0x85;
    q.VW_VIEWS[15] = 0x4E;
    TDisplayForm f;
    ShowDisplaySettings(q, f);
    EXPECT_FALSE(f.GroupView);
    EXPECT_EQ(f.Group, 0);
    EXPECT_EQ(f.StartChannel, 5);
    EXPECT_EQ(f.Lines[5], (TDispLine{5, dkL1}));
    EXPECT_EQ(f.Lines[3], (TDispLine{-1, dkValue}));

    TQir w = q;
    // A stale 9 in the copy proves that collecting writes the group from the form.
    w.VW_DMV_VIEW = 9;
    CollectDisplaySettings(w, f);
    EXPECT_EQ(w.VW_DMV_VIEW, 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(w.VW_VIEWS[i], q.VW_VIEWS[i]) << i;

    f.GroupView = true;
    f.Group = 3;
    // No start channel chosen is stored as channel 0.
    f.StartChannel = -1;
    CollectDisplaySettings(w, f);
    EXPECT_EQ(w.VW_CTRL, 1);
    EXPECT_EQ(w.VW_DMV_VIEW, 3);
    EXPECT_EQ(w.VW_DMC_CHANNEL, 0);
}

TEST(QirWeDisplayPage, StartChannelFallsBackToTheFirstChannel)
{
    TQir q;
    q.CHANNELS[2].bEnabled = q.CHANNELS[3].bEnabled = true;
    // Channel 9 is not enabled, so the form takes the lowest enabled one, 2.
    q.VW_DMC_CHANNEL = 9;
    TDisplayForm f;
    ShowDisplaySettings(q, f);
    EXPECT_EQ(f.StartChannel, 2);
}

TEST(QirWeInternalPage, MasksBothWays)
{
    for (bool oem : {false, true}) {
        TQir q;
        q.SN = 123456;
        q.FM_INT_CHANNEL_HW = 0x7FFF;
        // An item is available only when all bits of its mask are set. Item 3 covers 0x0080
        // normally and 0x0180 in the OEM edition, where only 0x0100 is set here. It is therefore
        // off, and collecting turns 0x4303 into 0x4203.
        q.FM_INT_CHANNEL_ACTIVE = 0x4003 | 0x0200 | (oem ? 0x0100 : 0x0080); // item 3 half set in the OEM edition
        q.FM_INT_CFG = {cINT_MS_14BAR, cINT_USER_NAME};
        q.FM_ACCU = 2300;
        q.LOG_NAME = "Name";
        q.LOG_MODEL = "Model";
        TInternalForm f;
        FillInternal(q, f, oem);
        EXPECT_EQ(f.SN, "123456");
        EXPECT_EQ(f.Available, (std::array<bool, 6>{true, false, false, !oem, true, false})) << oem;
        EXPECT_EQ(f.Hardware, (std::array<bool, 6>{true, true, true, true, true, true}));
        EXPECT_TRUE(f.Bar14);
        EXPECT_FALSE(f.TC);
        EXPECT_TRUE(f.UserName);
        EXPECT_EQ(f.Accu, "2300");

        f.Default = true;
        f.TC = true;
        ASSERT_EQ(CollectInternal(q, f, oem), "");
        EXPECT_EQ(q.FM_SN, 123456u);
        // Without OEM no item covers 0x0100, so that bit is lost when the hardware mask is
        // rebuilt.
        EXPECT_EQ(q.FM_INT_CHANNEL_HW, oem ? 0x7FFF : 0x7EFF); // the battery and the six items
        EXPECT_EQ(q.FM_INT_CHANNEL_ACTIVE, oem ? 0x4203 : 0x4283);
        EXPECT_EQ(q.FM_INT_CFG, (sTINT_CFG{cINT_MS_14BAR, cINT_MS_TC, cINT_USER_NAME}));
        EXPECT_EQ(q.FM_ACCU, 2300);
        EXPECT_TRUE(q.bDefault);
    }
}

TEST(QirWeInternalPage, Refusals)
{
    TQir q;
    q.FM_SN = 5;
    TInternalForm f;
    f.SN = "77";
    f.Available[4] = true; // "Light" available but not fitted
    const TQir before = q;
    // A refusal must leave the whole image untouched: FM_SN stays 5 although the form holds 77.
    EXPECT_EQ(CollectInternal(q, f, false), "Nicht vorhandene Sensoren können nicht aktiviert werden !");
    EXPECT_EQ(q, before);
    f.Hardware[4] = true;
    // 2^32, one above the largest 32-bit number, is refused, whereas the Accu entry 99999 below is
    // cut to 16 bits.
    f.SN = "4294967296";
    EXPECT_FALSE(CollectInternal(q, f, false).empty());
    EXPECT_EQ(q, before);
    f.SN = "4294967295";
    f.Accu = "99999";
    EXPECT_EQ(CollectInternal(q, f, false), "");
    EXPECT_EQ(q.FM_SN, 4294967295u);
    EXPECT_EQ(q.FM_ACCU, 0xFFFF);
    f.AccuEnabled = false;
    EXPECT_EQ(CollectInternal(q, f, false), "");
    EXPECT_EQ(q.FM_ACCU, 0);
}

TEST(QirWeChannelDialogs, FormatListAndSixPositions)
{
    EXPECT_EQ(FormatList(), (std::vector<std::string>{"0", "0.0", "0.00", "0.000", "0.0000"}));
    EXPECT_EQ(SixPositions("abc"), "abc   ");
    EXPECT_EQ(SixPositions("abcdefgh"), "abcdef");
    // Padding counts characters, not bytes: the degree sign takes two bytes in UTF-8, and the text
    // still gets four spaces.
    EXPECT_EQ(SixPositions("°F"), "°F    ");
    EXPECT_EQ(SixPositions(""), "      ");
}

TEST(QirWeChannelDialogs, CalculationAssistant)
{
    double g = 0, o = 0;
    // Two points, each as shown value and input: gain (212 - 32) / (100 - 0) = 1.8, offset 32 -
    // 1.8 * 0 = 32.
    ASSERT_TRUE(CalcChannelLine(32, 0, 212, 100, g, o));
    EXPECT_DOUBLE_EQ(g, 1.8);
    EXPECT_DOUBLE_EQ(o, 32);
    EXPECT_FALSE(CalcChannelLine(1, 5, 2, 5, g, o));
    // Empty and unreadable texts count as 0, so both inputs are 0; equal inputs are refused
    // because the gain would divide by zero.
    EXPECT_FALSE(CalcChannelLine(NumberOrZero(""), NumberOrZero(""), 10, NumberOrZero("x"), g, o));
    EXPECT_DOUBLE_EQ(NumberOrZero("2.5"), 2.5);
}

TEST(QirWeChannelDialogs, FormatDataOfBothModes)
{
    TQir q;
    TQirChannel& c = q.CHANNELS[1];
    c.DeviceInfo = Info("T", "°C", 1, 0, 0.01, -40);
    c.BaseInfo = Info("TF", "°F", 0x82, 0, 1.8, 32); // not in use
    c.DispInfo = Info("Td", "K", 3, 0, 1, 273.15);

    // Mode 0 edits the base layer above the device layer, mode 1 the display layer above whichever
    // of those two is in use.
    TChannelFormatData d = ChannelFormatData(q, 1, 0);
    EXPECT_EQ(d.sBaseName, "T");
    EXPECT_EQ(d.sUserName, "TF");
    EXPECT_FALSE(d.bUserName);
    EXPECT_EQ(d.nUserFmt, 2);
    // Mode 1 stands on the device quantity while the base is not in use.
    d = ChannelFormatData(q, 1, 1);
    EXPECT_EQ(d.sBaseName, "T");
    EXPECT_TRUE(d.bUserName);

    // ApplyChannelFormat gets channel and mode only through d, so d is read again with mode 0.
    d = ChannelFormatData(q, 1, 0);
    d.bUserName = true;
    d.sUserName = SixPositions("Temp");
    d.nUserFmt = 1;
    ApplyChannelFormat(q, d);
    EXPECT_EQ(c.BaseInfo.nDispFmt, 1);
    EXPECT_EQ(c.BaseInfo.sName, "Temp  ");
    EXPECT_EQ(ChannelFormatData(q, 1, 1).sBaseName, "Temp  ");
    d.bUserName = false;
    ApplyChannelFormat(q, d);
    // Switching the name off keeps the format and sets 0x80: 1 becomes 0x81.
    EXPECT_EQ(c.BaseInfo.nDispFmt, 0x81);
}

TEST(QirWeChannelDialogs, FahrenheitPresetOnlyWhereItFits)
{
    for (int ch = 0; ch < cChannels; ++ch) {
        const bool fits = ch == 1 || ch == 6 || ch == 7 || ch == 8;
        EXPECT_EQ(FahrenheitAvailable(true, 0, ch), fits) << ch;
        EXPECT_FALSE(FahrenheitAvailable(true, 1, ch));
        EXPECT_FALSE(FahrenheitAvailable(false, 0, ch));
    }
}

TEST(QirWeChannelDialogs, CalibrationQuantityChain)
{
    TQir q;
    TQirChannel& c = q.CHANNELS[10];
    c.DeviceInfo = Info("A1", "V", 3, 0, 0.001, 0.5);
    c.BaseInfo = Info("A1b", "bar", 0x81, 0, 2, 1);
    TCalQuantity k = CalQuantity(q, 10);
    EXPECT_EQ(k.Unit, "V");
    EXPECT_DOUBLE_EQ(k.Gain, 0.001);
    // 1500 * 0.001 + 0.5 = 2.0, shown with the three decimals of the device format.
    EXPECT_EQ(MeasuredText(k, 1500), "2.000");

    c.BaseInfo.nDispFmt = 1;
    k = CalQuantity(q, 10);
    EXPECT_EQ(k.Name, "A1b");
    EXPECT_EQ(k.Unit, "bar");
    // The base layer is applied to the device result: gain 2 * 0.001 = 0.002 and offset 2, so 1500
    // gives 3 + 2 = 5.0, with the base format's one decimal.
    EXPECT_DOUBLE_EQ(k.Gain, 0.002);
    EXPECT_DOUBLE_EQ(k.Ofs, 2 * 0.5 + 1);
    EXPECT_EQ(MeasuredText(k, 1500), "5.0");
}
