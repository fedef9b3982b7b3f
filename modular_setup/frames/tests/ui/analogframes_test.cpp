// The plug-in module pages of the analog modules against the simulated QirKa,
// offscreen: read, edit, write gives the module's bytes, a new read shows them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <thread>
#include <tuple>

#include "modular_setup/frames/tests/ui/FrameTestSteps.h"
#include "modular_setup/frames/tests/ui/PluginPageTest.h"
#include "device/tests/CommTestSupport.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/ui/uMEKU6.h"
#include "modular_setup/frames/ui/uMGulvo.h"
#include "modular_setup/frames/ui/uMK7W4.h"
#include "modular_setup/frames/ui/uMUZD.h"
#include "modular_setup/frames/ui/uModuleFrames.h"
#include "modular_setup/ui/uMain.h"
#include "sim/SimQirKa.h"

namespace {

using namespace modsetup;
using Write = sim::TSimQirKa::TWrite;

// A logger with one plug-in module of the class at PC version 1.0.
class AnalogPages : public TPluginPageTest {
protected:
    // The class number alone selects which page the window builds, since the version is fixed at
    // 0x0100. The name only feeds the module's name and the tab caption.
    sim::TSimQirKa::TModule& Plug(uint16_t Class, const char* Name) { return PlugModule(Class, 0x0100, Name); }
};

// Stores a module float in three bytes: an exponent biased by 127, then the sign in bit 7 of m2
// with the upper seven mantissa bits below it, then eight more mantissa bits. The leading 1 is
// implied, so 127, 0, 0 is 1.0 and 0x80, 0x80, 0 is -2.0.
void Put3(std::array<uint8_t, 256>& m, int a, uint8_t e, uint8_t m2, uint8_t m1)
{
    m[size_t(a)] = e, m[size_t(a + 1)] = m2, m[size_t(a + 2)] = m1;
}

// Runs the whole cycle on one window: read, a refused write, a corrected write, a second read. The
// module starts with values a normal write must change by itself (ramp bit, interval) next to
// values the test types, so both kinds show up in the expected bytes.
TEST_F(AnalogPages, AnalogInputModule)
{
    auto& m = Plug(5, "EKU6");
    auto& p = m.Params;
    p[9] = 0x85;             // test ramp on, other flags
    p[16] = 0x03, p[17] = 0xE8; // 1000: no item, normal mode takes 1 s
    p[20] = 4;
    p[32] = 3;
    // Each channel owns a 16-byte block from 128: name at +0, unit at +4, decimals at +9, lower
    // limit at +10 and upper limit at +14 as signed big-endian words. 0xD8F0 is 55536, and 55536 -
    // 65536 = -10000. The sensitivities lie apart, three bytes per channel from 48.
    for (int c = 0; c < 4; ++c) {
        const int b = 128 + 16 * c;
        const char* name[] = {"CH1 ", "CH2 ", "CH3 ", "CH4 "};
        for (int i = 0; i < 4; ++i) p[size_t(b + i)] = uint8_t(name[c][i]), p[size_t(b + 4 + i)] = uint8_t("cnts"[i]);
        p[size_t(b + 10)] = 0xD8, p[size_t(b + 11)] = 0xF0; // -10000
        p[size_t(b + 14)] = 0x27, p[size_t(b + 15)] = 0x10; // 10000
        Put3(p, 48 + 3 * c, 127, 0, 0);                     // sensitivity 1
    }
    p[144 + 9] = 1; // channel 2 in tenths: -1000.0 .. 1000.0

    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    EXPECT_TRUE(Boxes.empty()) << Boxes[0];
    ASSERT_EQ(w->PageControl1->count(), 3);
    TMEKU6* f = Page<TMEKU6>(*w);
    // Page yields null when the tab is not of this type, and the lines below dereference f, so
    // this has to be a fatal check.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(w->PageControl1->tabText(2), "EKU6");
    EXPECT_EQ(f->CBoxRate->currentText(), "      1/s");
    // The stored word is 10000 and channel 2 has one decimal, so the edit shows 10000 / 10 = 1000,
    // without a trailing ".0".
    EXPECT_EQ(f->Channels[1].Max->text(), "1000");
    EXPECT_EQ(f->RecRate->text(), "4");
    EXPECT_TRUE(f->GrBoxTest->isHidden());
    Shot(*w, "qirka_set_up_TMEKU6");

    Retype(f->Channels[0].Name, "Vin");
    Retype(f->Channels[0].Sens, "31.29"); // 32009.67 at the top reading
    // The scaled range depends on sensitivity and zero point together, and the refusal is reported
    // on the zero edit although the sensitivity was typed. With a top reading of 1023, 31.28 gives
    // 31999.44 and passes, 31.29 does not.
    EXPECT_FALSE(f->Channels[0].Zero->IsValid());
    // Empties the record under the logger's lock, so that the check for no writes below speaks for
    // this click only.
    logger.Modify([&] { model->Writes.clear(); });
    // Run also succeeds when the page refuses its input; the refusal shows only in Boxes, which
    // holds the messages of the latest Run.
    ASSERT_TRUE(Run(*w, w->btnWrite));
    EXPECT_EQ(Boxes, std::vector<std::string>{"Ungültige Eingabe(n)!"});
    EXPECT_TRUE(model->Writes.empty());

    Retype(f->Channels[0].Sens, "31.28");
    EXPECT_TRUE(f->Channels[0].Zero->IsValid());
    Retype(f->Channels[1].Max, "150.55"); // tenths: halves to even, 1506 counts
    Retype(f->Channels[3].Zero, "-0.1");
    ASSERT_TRUE(Run(*w, w->btnWrite));
    EXPECT_TRUE(Boxes.empty());

    std::array<uint8_t, 256> want = p;
    want[9] = 0x05;                   // the ramp only in internal mode
    want[16] = 0x04, want[17] = 0x00; // 1024
    // The interval is stored twice, at 16/17 and again at 18/19, and a write has to set both words
    // to 1024.
    want[18] = 0x04, want[19] = 0x00;
    want[32] = 3;
    Put3(want, 48, 0x83, 0x7A, 0x3D); // 31.28: the dropped byte 0x70 is below half
    Put3(want, 69, 0x7B, 0xCC, 0xCD); // -0.1: 0xCCCCCD, the cut byte 0xCD rounds 0xCC up
    want[128] = 'V', want[129] = 'i', want[130] = 'n', want[131] = ' ';
    // 150.55 in tenths is 1505.5, which rounds to the even 1506 = 0x05E2, stored in the upper
    // limit of the block at 144.
    want[144 + 14] = 0x05, want[144 + 15] = 0xE2;
    // The order matters as much as the values: name bytes 1 to 4 first, then flags, interval,
    // divider, and after that the calibration and the channel blocks.
    std::vector<int> order = {1, 2, 3, 4, 9, 16, 17, 18, 19, 20, 32};
    // Sensitivity and zero point of one channel go out together before the next channel's, so the
    // addresses jump 48, 60, 51, 63 and so on.
    for (int c = 0; c < 4; ++c)
        for (int base : {48 + 3 * c, 60 + 3 * c})
            for (int i = 0; i < 3; ++i) order.push_back(base + i);
    // Offsets 8, 12 and 13 of a channel block are not written and must keep what the module had.
    for (int b = 128; b < 192; b += 16)
        for (int o : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 14, 15}) order.push_back(b + o);
    EXPECT_EQ(PlugWrites(), Expected(order, want));
    // The write list proves order and values; comparing the whole memory also proves that no byte
    // outside the list changed.
    EXPECT_EQ(model->Modules[0].Params, want);

    ASSERT_TRUE(Run(*w, w->btnRead));
    // The page is looked up again after the read, so nothing below depends on the pointer from
    // before it.
    f = Page<TMEKU6>(*w);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Channels[0].Name->text(), "Vin");
    EXPECT_EQ(f->Channels[1].Max->text(), "150.6");
    EXPECT_EQ(f->Channels[1].DP->currentIndex(), 1);
    EXPECT_EQ(f->CBoxRate->currentIndex(), 11);
    // At 16 to 32 a step of the 15-bit mantissa is 16 / 32768, about 0.00049. The stored bytes
    // 0x83, 0x7A, 0x3D read back as about 31.27979, which is within the tolerance but not equal to
    // 31.28.
    EXPECT_NEAR(f->Channels[0].Sens->FloatValue(), 31.28, 5e-4); // 15 mantissa bits kept
}

// Values left alone go back byte for byte, also where their text is longer
// than the edit lets the user type: a limit of -3199.9 in a six-character
// edit, a zero of 2^-66 in a fifteen-character one.
TEST_F(AnalogPages, AnalogInputModuleLongValuesGoBackAsRead)
{
    auto& m = Plug(5, "EKU6");
    auto& p = m.Params;
    // The start values are already what a normal write produces: ramp bit clear and 1024 in both
    // interval words. Only then can the memory after the write be expected to equal the memory
    // before it.
    p[9] = 0x05;
    p[16] = 0x04, p[17] = 0x00, p[18] = 0x04, p[19] = 0x00; // 1 s
    p[20] = 4;
    p[32] = 3;
    for (int c = 0; c < 4; ++c) {
        const int b = 128 + 16 * c;
        for (int i = 0; i < 4; ++i) p[size_t(b + i)] = uint8_t("CHx "[i]), p[size_t(b + 4 + i)] = uint8_t("cnts"[i]);
        p[size_t(b + 10)] = 0xD8, p[size_t(b + 11)] = 0xF0; // -10000
        p[size_t(b + 14)] = 0x27, p[size_t(b + 15)] = 0x10; // 10000
        Put3(p, 48 + 3 * c, 127, 0, 0);
    }
    p[160 + 9] = 1;                          // channel 3 in tenths
    p[160 + 10] = 0x83, p[160 + 11] = 0x01;  // -31999: -3199.9
    // Channel 3's zero point sits at 60 + 3 * 2 = 66. With an exponent byte of 61 and an empty
    // mantissa the value is 2^(61 - 127).
    Put3(p, 66, 127 - 66, 0, 0);             // channel 3's zero: 2^-66
    // Copied by value before the window touches the module, so the comparison after the write is
    // against the original bytes.
    const std::array<uint8_t, 256> read = p;

    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    EXPECT_TRUE(Boxes.empty()) << Boxes[0];
    TMEKU6* f = Page<TMEKU6>(*w);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Channels[2].Min->text(), "-3199.9");
    EXPECT_EQ(f->Channels[2].Zero->text(), "1.35525271560688E-20");
    logger.Modify([&] { model->Writes.clear(); });
    ASSERT_TRUE(Run(*w, w->btnWrite));
    EXPECT_TRUE(Boxes.empty()) << Boxes[0];
    // Without this check the memory comparison below would also hold if the write had sent nothing
    // at all.
    EXPECT_FALSE(PlugWrites().empty());
    EXPECT_EQ(model->Modules[0].Params, read);

    // Typed, the limit is the edit's six characters.
    f->Channels[2].Min->setFocus();
    // Moves the cursor to the end without selecting, so that the key would append. A selection
    // would be replaced by the "9" and the length limit would not be tested.
    f->Channels[2].Min->end(false);
    QTest::keyClicks(f->Channels[2].Min, "9");
    EXPECT_EQ(f->Channels[2].Min->text(), "-3199.9");
}

// A click on a check box's or radio button's indicator (a box stretched by
// its layout takes no click beyond its caption).
void Tick(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

// The analog/digital module of PC version 1.0: the recorded analog channels
// follow the divider, a negative threshold is stored as its 16-bit word, a
// limit out of its bounds blocks the write in normal mode too, and a
// sensitivity left as read goes back byte for byte.
TEST_F(AnalogPages, AnalogDigitalModule)
{
    // The page keeps several bit masks next to its words and floats, so the test changes single
    // bits by clicks and checks the resulting mask bytes. It also types values that are refused
    // and corrected before the write that counts.
    auto& m = Plug(15, "K7W3");
    auto& p = m.Params;
    p[9] = 0x81;
    p[16] = 0x00, p[17] = 0x0A; // 10: "  100/s"
    p[20] = 10;
    p[32] = 1;
    p[48] = 0x02; // divider 10: a statistics bit of analog 1
    // Bit 0 is digital input 1, and the two top bits are the distance and scaling boxes, so 0xC1
    // ticks these three and leaves input 2 clear.
    p[49] = 0xC1;
    const uint8_t sens1[4] = {0x82, 0x20, 0x00, 0x80}; // the fourth byte would round the third up
    // Sensitivities here take four bytes, and the second analog channel's starts eight bytes
    // further on, at 72. These bytes are 8 * (1.25 + 2^-16) = 10.0001220703125, the text checked
    // below.
    for (int i = 0; i < 4; ++i) p[size_t(64 + i)] = sens1[i];
    p[72] = 0x7F;          // sensitivity 1
    p[96] = 0x03, p[97] = 0x01; // inputs 1 and 2 trigger, 1 on H, 2 on L
    p[98] = 0x80;
    // The lower limit of analog 1 is the word at 100/101 and the upper one the word at 102/103:
    // 0x03E8 is 1000. Analog 2 has the same pair from 104.
    p[101] = 100, p[102] = 0x03, p[103] = 0xE8;
    // Fourteen names of four characters without separators: value, average, minimum and maximum
    // for each analog channel, then six digital inputs. The padding spaces are part of the layout;
    // dropping one shifts every later name.
    const char* names = "A1  Avg1Min1Max1A2  Avg2Min2Max2D1  D2  D3  D4  D5  Pin6";
    for (int i = 0; i < 56; ++i) p[size_t(128 + i)] = uint8_t(names[i]);
    const char* units[3] = {"V   ", "cnts", "x   "};
    // The three scale blocks are 12 bytes apart, at 184, 196 and 208. Within a block the unit is
    // at +0, the decimals at +5, the lower limit at +6 and the upper limit at +10, so 189 is the
    // decimals byte of the first.
    for (int b = 0; b < 3; ++b)
        for (int i = 0; i < 4; ++i) p[size_t(184 + 12 * b + i)] = uint8_t(units[b][i]);
    p[189] = 1;                           // tenths
    // 0xFF9C is -100 as a signed word, which one decimal turns into -10.0.
    p[190] = 0xFF, p[191] = 0x9C;         // -10.0
    p[194] = 0x00, p[195] = 0x64;         // 10.0
    p[206] = 0x03, p[207] = 0xE8;         // 1000
    p[219] = 1;

    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    EXPECT_TRUE(Boxes.empty()) << Boxes[0];
    TMK7W4* f = Page<TMK7W4>(*w);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(w->PageControl1->tabText(2), "K7W3");
    EXPECT_EQ(f->CBoxRate->currentText(), "  100/s");
    EXPECT_EQ(f->RecRate->text(), "10");
    EXPECT_TRUE(f->Analog[0].Boxes[0]->isChecked());
    // Only a statistics bit in the low nibble of byte 48 is set. With divider 10 it ticks the
    // first box of analog 1, and the empty high nibble leaves analog 2 unticked.
    EXPECT_FALSE(f->Analog[1].Boxes[0]->isChecked());
    EXPECT_TRUE(f->Digital[0].Box->isChecked() && f->CBoxDistance->isChecked() && f->CBoxLin->isChecked());
    EXPECT_FALSE(f->Digital[1].Box->isChecked());
    EXPECT_TRUE(f->Digital[1].Low->isChecked());
    EXPECT_EQ(f->Analog[0].Lower->text(), "100");
    EXPECT_EQ(f->Analog[0].Upper->text(), "1000");
    EXPECT_EQ(f->Analog[0].Scale.Min->text(), "-10");
    EXPECT_EQ(f->Analog[0].Sens->text(), "10.0001220703125");
    EXPECT_TRUE(f->GrBoxTest->isHidden());
    // Asked relative to the page, so the answer depends on the edit's own hidden state and not on
    // which tab happens to be in front.
    EXPECT_FALSE(f->Digital[5].Name->isVisibleTo(f));
    Shot(*w, "qirka_set_up_TMK7W4");
    // The clicks and keys that follow need the module's page as the current tab.
    w->PageControl1->setCurrentIndex(2);

    // Divider 1 leaves no statistics to record, so the selection moves from the statistics bits to
    // the plain value bit. This has to come before the click on analog 2.
    Retype(f->RecRate, "1");
    Tick(f->Analog[1].Boxes[0]);
    Retype(f->Analog[0].Names[0], "Vin");
    Retype(f->Digital[1].Name, "Tuer");
    Retype(f->Analog[0].Lower, "-10");
    Retype(f->Analog[1].Sens, "2.5");
    Tick(f->Digital[0].Low);
    Tick(f->Digital[2].Ev);
    Retype(f->Analog[1].Upper, "70000"); // beyond the 16-bit word
    EXPECT_FALSE(f->Analog[1].Upper->IsValid());
    // Corrected before the write, so the refusal checked below comes from the scale limit alone:
    // 3200.1 is 32001 tenths, past 32000.
    Retype(f->Analog[1].Upper, "65535");
    Retype(f->Analog[0].Scale.Max, "3200.1"); // tenths: within +-3200
    logger.Modify([&] { model->Writes.clear(); });
    ASSERT_TRUE(Run(*w, w->btnWrite));
    EXPECT_EQ(Boxes, std::vector<std::string>{"Ungültige Eingabe(n)!"});
    EXPECT_TRUE(model->Writes.empty());

    Retype(f->Analog[0].Scale.Max, "3200");
    ASSERT_TRUE(Run(*w, w->btnWrite));
    EXPECT_TRUE(Boxes.empty());

    std::array<uint8_t, 256> want = p;
    want[9] = 0x01; // the ramp only in internal mode
    want[18] = 0x00, want[19] = 0x0A;
    want[20] = 1;
    // Low nibble for analog 1, high nibble for analog 2, with bit 0 of each meaning the plain
    // value: 0x01 and 0x10 together give 0x11. The 0x02 that was read is gone because the divider
    // is now 1.
    want[48] = 0x11;
    want[72] = 0x80, want[73] = 0x20; // 2.5
    // Input 3 joins the trigger mask, 0x03 | 0x04 = 0x07. Input 1 changes from H to L, which
    // clears the only level bit that was set.
    want[96] = 0x07, want[97] = 0x00;
    // -10 is stored as 65536 - 10 = 65526 = 0xFFF6.
    want[100] = 0xFF, want[101] = 0xF6;
    want[104 + 2] = 0xFF, want[104 + 3] = 0xFF;
    want[128] = 'V', want[129] = 'i', want[130] = 'n', want[131] = ' ';
    for (int i = 0; i < 4; ++i) want[size_t(164 + i)] = uint8_t("Tuer"[i]);
    want[194] = 0x7D, want[195] = 0x00; // 32000 tenths
    std::vector<int> order = {1, 2, 3, 4, 9, 16, 17, 18, 19, 20, 32, 48, 49};
    // Addresses 80 to 95 are left out, so the run covers the two sensitivity records up to 79 and
    // continues with the event settings at 96.
    for (int a = 64; a <= 107; ++a)
        if (a < 80 || a >= 96) order.push_back(a);
    // Adds one analog channel: its four names as 16 bytes in sequence, then its scale block
    // without offsets 4, 8 and 9.
    auto block = [&](int names, int unit) {
        for (int a = names; a < names + 16; ++a) order.push_back(a);
        for (int o : {0, 1, 2, 3, 5, 6, 7, 10, 11}) order.push_back(unit + o);
    };
    block(128, 184);
    block(144, 196);
    // All six digital names are written, including the sixth, whose edit is hidden on this page.
    for (int a = 160; a < 184; ++a) order.push_back(a);
    for (int o : {0, 1, 2, 3, 5, 6, 7, 10, 11}) order.push_back(208 + o);
    EXPECT_EQ(PlugWrites(), Expected(order, want));
    EXPECT_EQ(model->Modules[0].Params, want);

    ASSERT_TRUE(Run(*w, w->btnRead));
    f = Page<TMK7W4>(*w);
    ASSERT_NE(f, nullptr);
    // The threshold is shown as an unsigned word, so the -10 typed before comes back as 65526.
    EXPECT_EQ(f->Analog[0].Lower->text(), "65526");
    EXPECT_EQ(f->Analog[1].Upper->text(), "65535");
    EXPECT_TRUE(f->Analog[0].Boxes[0]->isChecked() && f->Analog[1].Boxes[0]->isChecked());
    EXPECT_EQ(f->Analog[1].Sens->text(), "2.5");
    EXPECT_EQ(f->Analog[0].Scale.Max->text(), "3200");
    EXPECT_EQ(f->Analog[0].Names[0]->text(), "Vin");
    EXPECT_EQ(f->Digital[1].Name->text(), "Tuer");
    EXPECT_TRUE(f->Digital[0].Low->isChecked() && f->Digital[2].Ev->isChecked());
}

// "Defaultwerte" puts every level on "H" and leaves "L" selectable; the
// statistics boxes follow the divider; read only disables every control.
TEST(AnalogDigitalPage, DefaultsAndAccessModes)
{
    TMK7W4 f(nullptr, 15, 256, 256, "", "K7W3", TAccessMode::Normal);
    f.Init();
    f.GetAddresses();
    // Stands in for a read: GetAddresses has listed the addresses and each gets a value here.
    // Level mask 0 puts every input on L, divider 5 differs from the default, and 0x20 elsewhere
    // is a space in the text fields.
    for (auto& d : f.FModuleDataList) d->FValue = d->FAddr == 97 ? 0 : d->FAddr == 20 ? 5 : 0x20;
    f.ShowFrame();
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_TRUE(f.Digital[0].Low->isChecked());
    QTest::mouseClick(f.BtnDefault, Qt::LeftButton);
    EXPECT_EQ(f.EdModName->text(), "K7W3");
    EXPECT_EQ(f.RecRate->text(), "1");
    EXPECT_EQ(f.CBoxRate->currentText(), "      1/s");
    EXPECT_EQ(f.Analog[1].Names[1]->text(), "Avg2");
    // The defaults set the divider to 1, which disables the statistics boxes; typing 2 below
    // enables them again.
    EXPECT_FALSE(f.Analog[0].Boxes[1]->isEnabled());
    for (const auto& d : f.Digital) EXPECT_TRUE(d.High->isChecked());
    Tick(f.Digital[3].Low);
    EXPECT_TRUE(f.Digital[3].Low->isChecked());
    Retype(f.RecRate, "2");
    EXPECT_TRUE(f.Analog[0].Boxes[1]->isEnabled());
    ASSERT_TRUE(f.ValidateSaveData());
    // The list still holds the entries of the read. It is emptied so that the lookups below find
    // only what GetWriteData put in.
    f.FModuleDataList.Clear();
    f.GetWriteData();
    // Six inputs on H make 0x3F; input 4 was put on L, which clears bit 3 and leaves 0x37.
    EXPECT_EQ(f.FModuleDataList.GetValue(97), 0x37);
    // With divider 2 the plain value bit of each nibble is clear and the three statistics bits are
    // set, so both nibbles are 0xE.
    EXPECT_EQ(f.FModuleDataList.GetValue(48), 0xEE);
    // Byte 9 was read as 0x20. The ramp bit is not in it, so the value passes through a normal
    // write unchanged.
    EXPECT_EQ(f.FModuleDataList.GetValue(9), 0x20);

    TMK7W4 r(nullptr, 15, 256, 256, "", "K7W3", TAccessMode::ReadOnly);
    r.Init();
    r.GetAddresses();
    r.ShowFrame();
    for (QWidget* w : r.findChildren<QWidget*>()) {
        // Limits the check to controls that take input; labels and group boxes may stay enabled.
        // The object name in the message tells which control failed.
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) {
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        }
    }

    TMK7W4 i(nullptr, 15, 256, 256, "", "K7W3", TAccessMode::Intern);
    i.Init();
    i.GetAddresses();
    for (auto& d : i.FModuleDataList) d->FValue = d->FAddr == 16 ? 0x03 : 0; // 768: no item of the list
    i.ShowFrame();
    i.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&i));
    EXPECT_FALSE(i.GrBoxTest->isHidden());
    // Internal mode shows an unlisted interval as its plain number, 0x0300 = 768, where normal
    // mode would fall back to a listed rate.
    EXPECT_EQ(i.CBoxRate->currentText(), "768");
    Tick(i.ChkBoxRamp);
    i.FModuleDataList.Clear();
    i.GetWriteData();
    EXPECT_EQ(i.FModuleDataList.GetValue(9), 0x80);
    EXPECT_EQ(i.FModuleDataList.GetValue(16), 0x03);
    EXPECT_EQ(i.FModuleDataList.GetValue(17), 0x00);
}

// The captions come from the program's text table.
TEST(AnalogDigitalPage, CaptionsFromTheTextTable)
{
    // The language has to be set before Init, which fills in the captions. The inner scope ends
    // the English page before the table is switched back.
    language1v1::ApplyLanguage(QirKaSetupLanguageTable(), 1);
    {
        TMK7W4 f(nullptr, 15, 256, 256, "", "K7W3", TAccessMode::Normal);
        f.Init();
        EXPECT_EQ(f.GrBoxEvents->title(), "Event control");
        EXPECT_EQ(f.Analog[0].EvAbove->text(), "greater than:");
        EXPECT_EQ(f.CBoxLin->text(), "Scaling");
        EXPECT_EQ(f.ChkBoxRecActive->text(), "Module saves");
    }
    // Returns to German for the tests that follow, and the second page shows that newly built
    // pages take it.
    language1v1::ApplyLanguage(QirKaSetupLanguageTable(), 0);
    TMK7W4 g(nullptr, 15, 256, 256, "", "K7W3", TAccessMode::Normal);
    g.Init();
    EXPECT_EQ(g.GrBoxEvents->title(), "Ereignis-Steuerung");
}

// Checks which bytes a normal write replaces, which it returns as read and which it leaves alone.
// Byte 9 belongs to the last group: it is missing from the write order, so its 0x80 survives.
TEST_F(AnalogPages, ElectrocardiogramModuleNormalWrite)
{
    auto& m = Plug(14, "UZD ");
    auto& p = m.Params;
    p[9] = 0x80;
    p[16] = 0x12, p[17] = 0x34; // replaced by 5 in a normal write
    p[20] = 2;
    p[32] = 1;
    p[35] = 1; // memory size written back as read
    p[48] = 5, p[49] = 27;
    p[50] = 20, p[51] = 31;
    p[52] = 3, p[53] = 4, p[54] = 9;
    const char* texts = "ECG1mV  E2  uV  AVG bpm HR  bpm ";
    for (int i = 0; i < 32; ++i) p[size_t(128 + i)] = uint8_t(texts[i]);

    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    EXPECT_TRUE(Boxes.empty());
    TMUZD* f = Page<TMUZD>(*w);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->CBoxMeasType->currentText(), "EKG & Puls");
    EXPECT_EQ(f->CBoxFilter->currentText(), "Filter 1");
    // The slider runs against the stored byte: 31 - 31 = 0, and the label shows the slider
    // position minus 15.
    EXPECT_EQ(f->LZero->text(), "Nullpunkt-15");
    EXPECT_EQ(f->CBoxRecRate->currentText(), "    100/s");
    EXPECT_TRUE(f->GrBoxDebug->isHidden());
    EXPECT_TRUE(f->CBoxMemSize->isHidden());
    EXPECT_EQ(f->LMemSize->text(), "  8 Mio. Messwerte");
    Shot(*w, "qirka_set_up_TMUZD");

    Retype(f->EdHRUnit, "1/m");
    f->OvcZero0->setFocus();
    QTest::keyClick(f->OvcZero0, Qt::Key_End); // 31: zero byte 0
    EXPECT_EQ(f->LZero->text(), "Nullpunkt16");
    logger.Modify([&] { model->Writes.clear(); });
    ASSERT_TRUE(Run(*w, w->btnWrite));
    EXPECT_TRUE(Boxes.empty());

    std::array<uint8_t, 256> want = p;
    want[16] = 0, want[17] = 5;
    want[51] = 0;
    // One edit feeds two of the eight texts, the sixth at 148 and the eighth at 156, each padded
    // to four characters.
    for (int i = 0; i < 4; ++i) want[size_t(148 + i)] = want[size_t(156 + i)] = uint8_t("1/m "[i]);
    // Address 49 goes out before 48, and 52 to 54 do not appear because a normal write leaves them
    // alone.
    std::vector<int> order = {1, 2, 3, 4, 16, 17, 49, 48, 32, 20, 55, 56, 35, 50, 51};
    // The texts at 136 and 140 are skipped, and 152 is written before 148.
    for (int b : {128, 132, 144, 152, 148, 156})
        for (int i = 0; i < 4; ++i) order.push_back(b + i);
    EXPECT_EQ(PlugWrites(), Expected(order, want));
    EXPECT_EQ(model->Modules[0].Params, want);

    ASSERT_TRUE(Run(*w, w->btnRead));
    f = Page<TMUZD>(*w);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->EdHRUnit->text(), "1/m");
    EXPECT_EQ(f->OvcZero0->value(), 31);
    EXPECT_EQ(f->CBoxMeasType->currentIndex(), mtECGAndPulse);
}

// In debug mode the page shows its debug group; a write with the box ticked
// takes the debug fields and clears the box, so the next write is normal.
TEST(ElectrocardiogramPage, DebugWriteClearsItsBox)
{
    TMUZD f(nullptr, 14, 256, 256, "", "UZD ", TAccessMode::Debug);
    f.Init();
    f.GetAddresses();
    // The interval bytes stay 0, which the page shows as 65536, since a 16-bit word cannot hold
    // that number.
    for (auto& d : f.FModuleDataList) d->FValue = d->FAddr == 49 ? 9 : d->FAddr == 48 ? 5 : 0;
    f.ShowFrame();
    f.show();
    EXPECT_FALSE(f.GrBoxDebug->isHidden());
    EXPECT_EQ(f.MeasRate->text(), "65536");
    QTest::mouseClick(f.CBoxWriteDebug, Qt::LeftButton);
    ASSERT_TRUE(f.CBoxWriteDebug->isChecked());
    Retype(f.EdFilter, "300"); // 0..255
    EXPECT_FALSE(f.ValidateSaveData());
    Retype(f.EdFilter, "200");
    ASSERT_TRUE(f.ValidateSaveData());
    f.FModuleDataList.Clear();
    f.GetWriteData();
    EXPECT_FALSE(f.CBoxWriteDebug->isChecked());
    // Guards the access to item 4 below, which needs at least five entries.
    ASSERT_GT(f.FModuleDataList.Count(), 6);
    // Items 0 to 3 are the name bytes, so item 4 is the first address that tells the two kinds of
    // write apart: 9 for a debug write, 16 for a normal one.
    EXPECT_EQ(f.FModuleDataList.GetItem(4)->FAddr, 9);
    EXPECT_EQ(f.FModuleDataList.GetValue(54), 200);
    EXPECT_EQ(f.FModuleDataList.GetValue(16), 0); // 65536
    // The same page writes once more without any input. The box is clear now, so the interval is
    // the fixed 5 again instead of the debug value.
    f.FModuleDataList.Clear();
    f.GetWriteData();
    EXPECT_EQ(f.FModuleDataList.GetItem(4)->FAddr, 16);
    EXPECT_EQ(f.FModuleDataList.GetValue(17), 5);
}

// Stores a 32-bit word with its highest byte first. For a four-byte float, 0x7B4CCCCC becomes
// 0x7B, 0x4C, 0xCC, 0xCC.
void Put4(std::array<uint8_t, 256>& m, int a, uint32_t v)
{
    for (int k = 0; k < 4; ++k) m[size_t(a + k)] = uint8_t(v >> (24 - 8 * k));
}

// Covers the dependent lists, the gain codes, the pressures kept in tens and the texts the page
// sets by itself. Many start values are chosen so that the write has to change them even though
// nobody edits them.
TEST_F(AnalogPages, ValveTestModule)
{
    auto& m = Plug(13, "LAPK");
    auto& p = m.Params;
    p[9] = 0x81;               // test ramp on: a normal write clears it
    p[16] = 0x00, p[17] = 0x01; // 1000/s
    p[20] = 5;
    p[32] = 3;
    p[35] = 2;
    p[80] = 0x55;
    p[81] = 3, p[82] = 5;       // "3/2 bistabil", "T2 \ 01"
    p[83] = 1;
    p[84] = 0x03, p[85] = 0xE8; // 1000 ms
    p[87] = 50;
    p[88] = 0x01, p[89] = 0x90; // 400: 4000 mbar
    p[90] = 0x06, p[91] = 0x40;
    p[96] = 0x0F;
    p[97] = 0x00, p[98] = 100;
    const uint8_t gains[4] = {5, 6, 0, 1};
    for (int c = 0; c < 4; ++c) p[size_t(99 + 2 * c)] = gains[c], p[size_t(100 + 2 * c)] = uint8_t(c);
    const char* texts = "T1  T2  O1  O2  abcdefghcnt cnt bar bar ijkl";
    for (int i = 0; i < 44; ++i) p[size_t(128 + i)] = uint8_t(texts[i]);
    // Channels 1 and 2 have no decimals and an upper limit of 0x0FFF = 4095; channels 3 and 4 have
    // two decimals, so 0x0640 = 1600 means 16.00. The four trigger bytes from 224 hold a lower and
    // an upper word.
    for (int c = 0; c < 4; ++c) {
        p[size_t(172 + 3 * c)] = c < 2 ? 0 : 2;
        p[size_t(184 + 2 * c)] = c < 2 ? 0x0F : 0x06, p[size_t(185 + 2 * c)] = c < 2 ? 0xFF : 0x40;
        Put4(p, 192 + 8 * c, c < 2 ? 0x7F000000 : 0x7B4CCCCC); // 1 and 0.1 (truncated)
        Put4(p, 196 + 8 * c, 0x80A00000);                       // -2.5
        p[size_t(225 + 4 * c)] = 50, p[size_t(227 + 4 * c)] = 200;
    }
    p[111] = 255;                  // shown whole (and refused) though the edit takes two digits
    const std::array<uint8_t, 256> read = p;

    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    EXPECT_TRUE(Boxes.empty()) << Boxes[0];
    TMGulvo* f = Page<TMGulvo>(*w);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(w->PageControl1->tabText(2), "LAPK");
    auto items = [](QComboBox* b) {
        QStringList l;
        for (int i = 0; i < b->count(); ++i) l << b->itemText(i);
        return l;
    };
    EXPECT_EQ(items(f->CBoxSWTime), (QStringList{"T1 / 01", "T1 \\ 01", "T2 / 01", "T2 \\ 01"}));
    // The item is found by its stored code 5, not by its position 3, because this valve type's
    // list leaves out some codes.
    EXPECT_EQ(f->CBoxSWTime->currentIndex(), 3);
    EXPECT_EQ(f->EdOutLo->text(), "4000");
    EXPECT_EQ(f->Ch[0].Gain->currentText(), "16");
    EXPECT_EQ(f->Ch[1].Gain->currentText(), "0.5");
    EXPECT_EQ(f->CBoxRate->currentIndex(), 0);
    EXPECT_EQ(f->LMemSize->text(), "  4 Mio. Messwerte");
    EXPECT_TRUE(f->GrBoxTest->isHidden());
    EXPECT_EQ(f->EdTTimeout->text(), "255");
    EXPECT_EQ(f->Ch[2].Sens->text(), "0.0999999940395355");
    Shot(*w, "qirka_set_up_TMGulvo");
    // The 255 that was read would block every write, so it has to be replaced before the other
    // refusals can be tested one at a time.
    Retype(f->EdTTimeout, "31");

    f->CBoxMode->setFocus();
    QTest::keyClick(f->CBoxMode, Qt::Key_Down); // "automatisch" goes straight back
    EXPECT_EQ(f->CBoxMode->currentText(), "manuell");
    f->CBoxVType->setFocus();
    QTest::keyClick(f->CBoxVType, Qt::Key_Up); // "5/2 mono" lacks code 5: the first item
    EXPECT_EQ(f->CBoxVType->currentText(), "5/2 mono");
    EXPECT_EQ(items(f->CBoxSWTime), (QStringList{"T1 / 01", "T1 \\ 01", "T1 / 02", "T1 \\ 02"}));
    EXPECT_EQ(f->CBoxSWTime->currentIndex(), 0);
    f->CBoxSWTime->setFocus();
    QTest::keyClick(f->CBoxSWTime, Qt::Key_Down); // "T1 \ 01", code 1
    f->Ch[2].Gain->setFocus();
    QTest::keyClick(f->Ch[2].Gain, Qt::Key_Down); // "2", code 1
    QTest::mouseClick(f->Ch[1].Active, Qt::LeftButton);
    Retype(f->Ch[0].Row.Name, "Va");
    Retype(f->EdOutLo, "4005"); // 400.5 tens: halves to even
    Retype(f->EdOutHi, "4015");
    Retype(f->Ch[0].Sens, "0.1");

    // Refused in every mode: a trigger beyond 16 bits, a limit beyond its decimals.
    logger.Modify([&] { model->Writes.clear(); });
    // Each pass spoils one field, sees the write refused with the focus on that field, and then
    // enters the good value, which stays for the write below. With two decimals 320.5 is 32050
    // counts, beyond 32000.
    for (auto [e, bad, good] : {std::tuple{f->Ch[0].TrigHi, "70000", "65535"}, std::tuple{f->Ch[2].Row.Max, "320.5", "12.345"}}) {
        Retype(e, bad);
        EXPECT_FALSE(e->toolTip().isEmpty());
        ASSERT_TRUE(Run(*w, w->btnWrite));
        EXPECT_EQ(Boxes, std::vector<std::string>{"Ungültige Eingabe(n)!"});
        EXPECT_TRUE(model->Writes.empty());
        EXPECT_EQ(w->focusWidget(), e);
        Retype(e, good);
    }
    ASSERT_TRUE(Run(*w, w->btnWrite));
    EXPECT_TRUE(Boxes.empty());

    std::array<uint8_t, 256> want = read;
    want[9] = 0x01;
    want[111] = 31;
    want[18] = 0x00, want[19] = 0x01;
    want[80] = 0;
    want[81] = 2, want[82] = 1;
    want[88] = 0x01, want[89] = 0x90; // 400
    want[90] = 0x01, want[91] = 0x92; // 402
    // Switching channel 2 off clears bit 1: 0x0F becomes 0x0D.
    want[96] = 0x0D;
    // The code of the shown item is written, not the one read: 5 was shown as "16" and goes back
    // as 4, 6 was shown as "0.5" and goes back as 7. The third gain moved one item down, from code
    // 0 to 1.
    want[99] = 4, want[101] = 7, want[103] = 1;
    want[128] = 'V', want[129] = 'a', want[130] = ' ', want[131] = ' ';
    // These three texts are not edited here; the write puts "Trig", "t" and "ms" in place of what
    // was read.
    for (int i = 0; i < 4; ++i)
        want[size_t(144 + i)] = uint8_t("Trig"[i]), want[size_t(148 + i)] = uint8_t("t   "[i]),
                      want[size_t(168 + i)] = uint8_t("ms  "[i]);
    Put4(want, 192, 0x7B4CCCCC);           // no rounding of the dropped byte
    want[226] = 0xFF, want[227] = 0xFF;
    want[188] = 0x04, want[189] = 0xD2;    // 1234.5 counts: halves to even
    // The four gain codes at the odd addresses go out before the bytes between them. Address 86
    // and the range 92 to 95 are not written.
    std::vector<int> order = {1, 2, 3, 4, 9, 16, 17, 18, 19, 20, 32, 35, 80, 81, 82, 83, 84, 85, 87, 88, 89, 90, 91,
                              96, 97, 98, 99, 101, 103, 105, 100, 102, 104, 106, 111};
    // One channel in write order: name, unit, three bytes from 172, upper limit, sensitivity with
    // zero point, and the two trigger words. Its fields lie in separate tables, hence the
    // different strides.
    auto channel = [&](int c) {
        for (int i = 0; i < 4; ++i) order.push_back(128 + 4 * c + i);
        for (int i = 0; i < 4; ++i) order.push_back(152 + 4 * c + i);
        for (int a : {172 + 3 * c, 173 + 3 * c, 174 + 3 * c, 184 + 2 * c, 185 + 2 * c}) order.push_back(a);
        for (int i = 0; i < 8; ++i) order.push_back(192 + 8 * c + i);
        for (int i = 0; i < 4; ++i) order.push_back(224 + 4 * c + i);
    };
    channel(0);
    // The trigger texts and their unit follow the first channel and come before the second, so a
    // plain loop over four channels would give the wrong order.
    for (int b : {144, 148, 168})
        for (int i = 0; i < 4; ++i) order.push_back(b + i);
    for (int c = 1; c < 4; ++c) channel(c);
    EXPECT_EQ(PlugWrites(), Expected(order, want));
    EXPECT_EQ(model->Modules[0].Params, want);

    ASSERT_TRUE(Run(*w, w->btnRead));
    f = Page<TMGulvo>(*w);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->CBoxVType->currentIndex(), 2);
    EXPECT_EQ(f->CBoxSWTime->currentText(), "T1 \\ 01");
    EXPECT_EQ(f->EdOutLo->text(), "4000");
    // 4015 was stored as 402 tens, so the page now shows 4020 instead of the number typed.
    EXPECT_EQ(f->EdOutHi->text(), "4020");
    EXPECT_EQ(f->Ch[0].Gain->currentText(), "16");
    EXPECT_EQ(f->Ch[2].Gain->currentText(), "2");
    EXPECT_FALSE(f->Ch[1].Active->isChecked());
    EXPECT_EQ(f->Ch[0].Row.Name->text(), "Va");
    EXPECT_EQ(f->Ch[0].TrigHi->text(), "65535");
    EXPECT_EQ(f->Ch[2].Row.Max->text(), "12.34");
    EXPECT_EQ(f->Ch[0].Sens->text(), f->Ch[2].Sens->text()); // both 0.1 as the module keeps it
}

// The test ramp is never offered: internal mode writes bit 7 back as read.
// Read-only mode leaves the tester and the ADC channels disabled.
TEST(ValveTestPage, AccessModes)
{
    for (TAccessMode mode : {TAccessMode::Intern, TAccessMode::ReadOnly}) {
        TMGulvo f(nullptr, 13, 256, 256, "", "LAPK", mode);
        f.Init();
        f.GetAddresses();
        // Flags 0x81 carry the ramp bit, so its treatment shows in the write; a normal write would
        // return 0x01. The zero interval leads to the extra item checked below.
        for (auto& d : f.FModuleDataList) d->FValue = d->FAddr == 9 ? 0x81 : d->FAddr == 87 ? 50 : 0;
        f.ShowFrame();
        f.show();
        EXPECT_TRUE(f.GrBoxTest->isHidden());
        if (mode == TAccessMode::Intern) {
            EXPECT_FALSE(f.CBoxMemSize->isHidden());
            EXPECT_TRUE(f.CBoxRate->isEditable());
            EXPECT_EQ(f.CBoxRate->currentText(), "65536"); // 0 stands for 65536, kept as the extra item
            ASSERT_TRUE(f.ValidateSaveData());
            f.FModuleDataList.Clear();
            f.GetWriteData();
            EXPECT_EQ(f.FModuleDataList.GetValue(9), 0x81);
            EXPECT_EQ(f.FModuleDataList.GetValue(16), 0);

            // Moved off the first item before the click, so that a default which reset the memory
            // size would be noticed.
            f.CBoxMemSize->setCurrentIndex(1);
            QTest::mouseClick(f.BtnDefault, Qt::LeftButton);
            EXPECT_EQ(f.CBoxRate->currentText(), "      1/s");
            EXPECT_EQ(f.CBoxMemSize->currentIndex(), 1); // the defaults leave the memory size
            EXPECT_EQ(f.EdOutHi->text(), "4000");
            EXPECT_EQ(f.Ch[3].Sens->text(), "0.36066");
            EXPECT_EQ(f.Ch[2].Row.DP->currentText(), "000.00");
            EXPECT_EQ(f.CBoxSWTime->currentText(), "T1 / 01");
            EXPECT_FALSE(f.ChkBoxRamp->isChecked());
        } else {
            // Disabling the group box disables its children in Qt, so the ADC channels need no
            // check of their own.
            EXPECT_FALSE(f.GrBoxADC->isEnabled());
            EXPECT_FALSE(f.GrBoxTester->isEnabled());
            EXPECT_FALSE(f.CBoxRate->isEnabled());
            EXPECT_TRUE(f.CBoxMemSize->isHidden());
        }
    }
}

// The page takes its captions from the program's text table.
TEST(ValveTestPage, CaptionsFollowTheLanguage)
{
    // Sets the language before the page is built and returns copies of the texts, because the page
    // is destroyed when the lambda returns.
    auto caption = [](int Language) {
        language1v1::ApplyLanguage(QirKaSetupLanguageTable(), Language);
        TMGulvo f(nullptr, 13, 256, 256, "", "LAPK", TAccessMode::Normal);
        f.Init();
        QStringList heads;
        for (const QLabel* l : f.GrBoxADC->findChildren<QLabel*>()) heads << l->text();
        return std::tuple{f.GrBoxMeas->title(), f.Ch[2].Active->text(), heads.contains("Sensitivity"),
                          f.RBtnStop->text()};
    };
    EXPECT_EQ(caption(1), (std::tuple{QString("Measurement"), QString("Channel 3"), true,
                                      QString("stops and also halts all other modules")}));
    // German is asked for last, so the text table is back in that language for later tests.
    EXPECT_EQ(caption(0), (std::tuple{QString("Messung"), QString("3. Kanal"), false,
                                      QString::fromUtf8("stoppt und hält alle anderen Module auch an")}));
}

} // namespace
