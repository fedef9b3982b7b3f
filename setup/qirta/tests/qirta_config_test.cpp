// Pages "Diverses" and "Intern" of the QirTa set-up without the window: the
// groups a logger shows, show and collect with the audit piece, the
// adjustment, the analog defaults and the factory data's check and round trip.
#include "setup/qirta/uQirTaConfig.h"

#include <gtest/gtest.h>

using namespace qirtapages;
using namespace qirta;

namespace {

// The tests below rely on values of this demo image, such as the name "logger", serial number
// 200013 and four analog inputs, so a change to the demo data changes their expected texts.
void Logger(TQirTa& q)
{
    q.FillDemoMode();
    q.STATE = 0;
}

} // namespace

TEST(QirTaSettingsLayout, GroupsByAnalogModeAndAcceleration)
{
    TQirTa q;
    Logger(q); // four analog inputs, acceleration
    TQirTaSettingsLayout l = LayoutSettingsPage(q);
    EXPECT_TRUE(l.Analog4);
    EXPECT_FALSE(l.Analog5);
    EXPECT_TRUE(l.Acc);
    q.INT_CFG.Include(cINT_LIGHT);
    q.CH_EN[2] = false;
    l = LayoutSettingsPage(q);
    EXPECT_FALSE(l.Analog4);
    EXPECT_TRUE(l.Analog5);
    EXPECT_FALSE(l.Acc);
    // The unit is kept as written and a blank is dropped: "2 G" gives "16G".
    EXPECT_EQ(Rbn10gCaption("2g"), "16g");
    EXPECT_EQ(Rbn10gCaption("2 G"), "16G");
}

TEST(QirTaSettings, FourInputsShowAbsentRowsEmptyAndCollectThePresentOnes)
{
    TQirTa q;
    Logger(q);
    q.A3_NAME_USR = "keep";
    q.A1_NAME_USR = "Flow";
    q.A1_OFS_USR = 0.5f;
    TQirTaSettingsForm f;
    f.Layout = LayoutSettingsPage(q);
    ASSERT_TRUE(f.Layout.Analog4);
    // Rows count from 0 and the analog channels from 9, so these are Rows[2] and Rows[3].
    // ShowSettingsPage looks at CH_EN again for the rows.
    q.CH_EN[11] = q.CH_EN[12] = false; // the group stays as laid out
    ShowSettingsPage(q, f);
    EXPECT_TRUE(f.Rows[0].Enabled);
    EXPECT_EQ(f.Rows[0].Name, "Flow");
    EXPECT_EQ(f.Rows[0].Ofs, "5.0000E-01");
    EXPECT_FALSE(f.Rows[2].Enabled);
    EXPECT_EQ(f.Rows[2].Name, "");
    EXPECT_EQ(f.Rows[2].Fmt, 1);
    EXPECT_EQ(f.Name, "logger");

    f.Rows[0].Gain = "2";
    f.Rows[1].Ofs = "abc"; // not a number: 0
    f.Rows[1].Unit = "bar";
    // Row 2 is disabled, so this text must not reach A3_NAME_USR. Absent rows are shown blank, and
    // collecting them would wipe the set-up of those inputs.
    f.Rows[2].Name = "lost";
    // Above the upper end, so 60000 is stored; the "-5" further down is raised to 0.
    f.PreTime = "70000";
    f.Rbn10g = false;
    f.Name = "Tank 3";
    auto logs = setup::TAuditPieces(cChannels);
    EXPECT_TRUE(CollectSettingsPage(q, f, logs));
    EXPECT_FLOAT_EQ(q.A1_GAIN_USR, 2);
    EXPECT_EQ(q.A2_OFS_USR, 0);
    EXPECT_EQ(q.A3_NAME_USR, "keep");
    EXPECT_EQ(q.AIN_PRETIME, 60000);
    EXPECT_EQ(q.NAME, "Tank 3");
    // Index -1 holds the pieces for the logger as a whole. The absent A3 and A4 leave no piece.
    EXPECT_EQ(logs.Entry(-1), "A1:ofs=0.5, gain=2, unit=mV, A2:ofs=0, gain=1, unit=bar, SMB:2g, NAME:Tank 3");

    f.PreTime = "-5";
    CollectSettingsPage(q, f, logs);
    EXPECT_EQ(q.AIN_PRETIME, 0);
}

TEST(QirTaSettings, LightInputUsesTheA1Fields)
{
    TQirTa q;
    Logger(q);
    q.INT_CFG.Include(cINT_LIGHT);
    q.CH_EN[2] = false;
    q.A1_OFS_USR = 1.5f;
    TQirTaSettingsForm f;
    f.Layout = LayoutSettingsPage(q);
    ShowSettingsPage(q, f);
    EXPECT_EQ(f.Light.Ofs, "1.500E+00");
    f.Light.Unit = "klx";
    // The defaults replace the typed "klx" and also the offset 1.5, which is why the audit line
    // below has ofs=0.
    AnalogDefaultLight(f);
    EXPECT_EQ(f.Light.Unit, "cnts");
    f.Light.Gain = "3";
    auto logs = setup::TAuditPieces(cChannels);
    CollectSettingsPage(q, f, logs);
    EXPECT_EQ(q.A1_UNIT_USR, "cnts");
    EXPECT_FLOAT_EQ(q.A1_GAIN_USR, 3);
    EXPECT_EQ(q.A1_FMT, 1);
    // The name is logged although it was not edited.
    EXPECT_EQ(logs.Entry(-1), "A1:ofs=0, gain=3, unit=cnts, NAME:logger");
}

// The two temperature flags share one list: item 1 stands for CAL_T and item 2 for CAL_T_RH, so
// collecting one clears the other. In Points, 0 is the low RH set point, 4 the low T set point and
// 5 the low T actual point.
TEST(QirTaSettings, AdjustmentChoicesAndPoints)
{
    TQirTa q;
    Logger(q);
    q.CAL_T_RH = true;
    q.CAL_T_SET_LO = 20.04f;
    q.CAL_RH_SET_LO = 7; // RH adjustment off: the points are not shown
    TQirTaSettingsForm f;
    ShowAdjustment(q, f);
    EXPECT_EQ(f.RhItem, 0);
    EXPECT_EQ(f.Points[0], "0");
    EXPECT_EQ(f.TItem, 2);
    EXPECT_EQ(f.Points[4], "20.0"); // formatted as channel 6

    f.TItem = 2;
    f.Points[5] = "21.5";
    f.Points[0] = "99"; // inactive RH: left as it was
    CollectAdjustment(q, f);
    EXPECT_TRUE(q.CAL_T_RH);
    EXPECT_FALSE(q.CAL_T);
    EXPECT_FLOAT_EQ(q.CAL_T_ACT_LO, 21.5f);
    EXPECT_FLOAT_EQ(q.CAL_RH_SET_LO, 7);
    f.TItem = 1;
    // The "99" typed earlier is still in the form; with RhItem at 1 it is now collected and
    // replaces the 7.
    f.RhItem = 1;
    CollectAdjustment(q, f);
    EXPECT_TRUE(q.CAL_T);
    EXPECT_FALSE(q.CAL_T_RH);
    EXPECT_FLOAT_EQ(q.CAL_RH_SET_LO, 99);
}

// Offsets, gains and points are shown rounded; an unedited page collects
// the logger's own values, an edited field its text.
TEST(QirTaSettings, UneditedFieldsKeepTheValuesRead)
{
    TQirTa q;
    Logger(q);
    q.CAL_T_RH = true;
    q.CAL_T_SET_LO = 20.04f;
    // With four decimals this shows as 1.2346E-01, and parsing that text back would store 0.12346.
    // The checks use EXPECT_EQ because the value has to come back exactly.
    q.AnalogInput(1).Ofs = 0.12345505f;
    q.AnalogInput(1).Gain = 7.3260069e-4f;
    q.AnalogInput(2).Ofs = 1.2345678f;
    TQirTaSettingsForm f;
    f.Layout = LayoutSettingsPage(q);
    ASSERT_TRUE(f.Layout.Analog4);
    ShowSettingsPage(q, f);
    // AnalogInput counts from 1 and Rows from 0, so this edits AnalogInput(2) and leaves
    // AnalogInput(1) untouched.
    f.Rows[1].Ofs = "1.0000E+00";
    auto logs = setup::TAuditPieces(cChannels);
    CollectSettingsPage(q, f, logs);
    EXPECT_EQ(q.AnalogInput(1).Ofs, 0.12345505f);
    EXPECT_EQ(q.AnalogInput(1).Gain, 7.3260069e-4f);
    EXPECT_EQ(q.AnalogInput(2).Ofs, 1.0f);
    EXPECT_EQ(q.CAL_T_SET_LO, 20.04f);

    TQirTa light;
    Logger(light);
    light.INT_CFG.Include(cINT_LIGHT);
    light.A1_GAIN_USR = 1.23456789f;
    TQirTaSettingsForm g;
    g.Layout = LayoutSettingsPage(light);
    ShowSettingsPage(light, g);
    CollectSettingsPage(light, g, logs);
    EXPECT_EQ(light.A1_GAIN_USR, 1.23456789f);
}

TEST(QirTaSettings, AnalogDefaultsLeaveAbsentRows)
{
    TQirTaSettingsForm f;
    f.Rows[3].Enabled = false;
    f.Rows[3].Unit = "bar";
    f.PreTime = "30";
    // Works on the form alone; the logger image is not involved. The disabled Rows[3] is skipped
    // and keeps "bar".
    AnalogDefaults4(f);
    EXPECT_EQ(f.Rows[0].Name, "A1");
    EXPECT_EQ(f.Rows[2].Name, "A3");
    EXPECT_EQ(f.Rows[1].Gain, "1.0000E+00");
    EXPECT_EQ(f.Rows[3].Unit, "bar");
    EXPECT_EQ(f.PreTime, "1");
}

TEST(QirTaSettings, FactoryAccelerationCalibrationToUser)
{
    TQirTa q;
    Logger(q);
    q.Z2G_GAIN_INT = 0.5f;
    q.X2G_OFS_USR = 9;
    // Offsets are copied as well as gains, so the user's X offset of 9 is overwritten.
    CopyInternToUserCal(q);
    EXPECT_FLOAT_EQ(q.Z2G_GAIN_USR, 0.5f);
    EXPECT_FLOAT_EQ(q.X2G_OFS_USR, q.X2G_OFS_INT);
}

TEST(QirTaIntern, UnchangedRoundTripKeepsEveryBit)
{
    TQirTa q;
    Logger(q);
    q.ID_VER = MakeVersion(1, 20); // light SFH possible
    // 0x1EFF sets bits 0 to 7 and 9 to 12. Above these the two masks differ, 0x2000 against
    // 0xC000, so a collect that dropped the high bits or wrote one mask into both would fail.
    q.CH_MASK = 0x1EFF | 0x2000;
    q.CH_MASK2 = 0x1EFF | 0xC000;
    q.INT_CFG = TSET_INT_CFG{cINT_MS_14BAR, cINT_SDCARD, cINT_EXT_SHOCK};
    q.ACCU = 1200;
    const uint16_t mask = q.CH_MASK, mask2 = q.CH_MASK2;
    const uint8_t cfg = IntCfgToDevice(q.INT_CFG);
    TQirTaInternForm f;
    ShowInternPage(q, f);
    EXPECT_EQ(f.SN, "200013");
    // Item 2 is the mode with four analog inputs, here bits 9 to 12 set and bit 8 clear.
    EXPECT_EQ(f.AdcItem, 2);
    EXPECT_TRUE(f.Bar14);
    EXPECT_EQ(CollectInternPage(q, f), "");
    EXPECT_EQ(q.CH_MASK, mask);
    EXPECT_EQ(q.CH_MASK2, mask2);
    EXPECT_EQ(IntCfgToDevice(q.INT_CFG), cfg);
    EXPECT_EQ(q.ACCU, 1200);
    EXPECT_EQ(q.SN_NEW, 200013u);
}

TEST(QirTaIntern, SensorsNotBuiltInAreRefused)
{
    TQirTa q;
    Logger(q);
    q.CH_MASK = q.CH_MASK2 = 0x00FF;
    TQirTaInternForm f;
    ShowInternPage(q, f);
    f.List2[2] = false; // RH no longer built in but still available
    // Acceptable by itself, entered to show that a refusal comes before the image is written: ACCU
    // must not become 99.
    f.Accu = "99";
    EXPECT_EQ(CollectInternPage(q, f), "Nicht vorhandene Sensoren können nicht aktiviert werden !");
    EXPECT_EQ(q.CH_MASK2, 0x00FF);
    EXPECT_NE(q.ACCU, 99);
}

// 0x1F00 covers the analog bits 8 to 12. Item 3 sets bit 8 (0x0100), item 1 sets bit 9 (0x0200)
// together with cINT_LIGHT, and each switch has to clear the bit of the mode before.
TEST(QirTaIntern, AnalogModesSetTheirBits)
{
    TQirTa q;
    Logger(q);
    q.ID_VER = MakeVersion(1, 14);
    q.CH_MASK = q.CH_MASK2 = 0x00FF;
    TQirTaInternForm f;
    ShowInternPage(q, f);
    f.AdcItem = 3; // light SFH
    EXPECT_EQ(CollectInternPage(q, f), "");
    EXPECT_EQ(q.CH_MASK & 0x1F00, 0x0100);
    EXPECT_EQ(q.CH_MASK2 & 0x1F00, 0x0100);
    ShowInternPage(q, f);
    EXPECT_EQ(f.AdcItem, 3);
    f.AdcItem = 1;
    EXPECT_EQ(CollectInternPage(q, f), "");
    EXPECT_EQ(q.CH_MASK & 0x1F00, 0x0200);
    EXPECT_TRUE(q.INT_CFG.Contains(cINT_LIGHT));
    // Before firmware 1.14 there is no SFH sensor.
    q.ID_VER = MakeVersion(1, 13);
    f.AdcItem = 3;
    CollectInternPage(q, f);
    EXPECT_EQ(q.CH_MASK & 0x1F00, 0);
}

// A serial number or battery capacity outside the logger's range is refused
// with its message and the image stays as it was.
TEST(QirTaIntern, SerialNumberAndCapacityOutOfRangeAreRefused)
{
    // The limits are those of 32 and 16 bits: 4294967296 and 65536 are each one too large. The
    // capacity cases use the largest valid serial number, so the refusal can come only from the
    // capacity.
    struct {
        const char *SN, *Accu, *Refusal;
    } cases[] = {
        {"", "1200", "Ungültige Seriennummer !"},
        {"4294967296", "1200", "Ungültige Seriennummer !"},
        {"12345678901", "1200", "Ungültige Seriennummer !"},
        {"4294967295", "65536", "Ungültige Akku-Kapazität !"},
        {"4294967295", "", "Ungültige Akku-Kapazität !"},
        {"4294967295", "65535", ""},
        {"0", "0", ""},
    };
    for (const auto& c : cases) {
        TQirTa q;
        Logger(q);
        q.ACCU = 1200;
        q.CH_MASK = q.CH_MASK2 = 0x00FF;
        q.INT_CFG = TSET_INT_CFG{cINT_SDCARD};
        // Gives SN_NEW a known start, so that the check after a refusal can tell whether it was
        // written.
        q.SN_NEW = q.SN;
        TQirTaInternForm f;
        ShowInternPage(q, f);
        f.SN = c.SN;
        f.Accu = c.Accu;
        // A valid change next to the bad field: if the collect wrote before checking, cINT_SDCARD
        // would be gone after a refusal.
        f.SD = false;
        EXPECT_EQ(CollectInternPage(q, f), c.Refusal) << c.SN << " " << c.Accu;
        if (*c.Refusal) {
            EXPECT_EQ(q.SN_NEW, q.SN) << c.SN;
            EXPECT_EQ(q.ACCU, 1200) << c.Accu;
            EXPECT_TRUE(q.INT_CFG.Contains(cINT_SDCARD)) << "the image stays as it was";
        } else {
            EXPECT_EQ(std::to_string(q.SN_NEW), c.SN);
            EXPECT_EQ(std::to_string(q.ACCU), c.Accu);
        }
    }
}
