// The plug-in module pages of the analog modules against the simulated QirKa,
// offscreen: read, edit, write gives the module's bytes, a new read shows them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <thread>

#include "modular_setup/frames/tests/ui/FrameTestSteps.h"
#include "modular_setup/frames/tests/ui/PluginPageTest.h"
#include "device/tests/CommTestSupport.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/ui/uMEKU6.h"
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
    sim::TSimQirKa::TModule& Plug(uint16_t Class, const char* Name) { return PlugModule(Class, 0x0100, Name); }
};

void Put3(std::array<uint8_t, 256>& m, int a, uint8_t e, uint8_t m2, uint8_t m1)
{
    m[size_t(a)] = e, m[size_t(a + 1)] = m2, m[size_t(a + 2)] = m1;
}

TEST_F(AnalogPages, AnalogInputModule)
{
    auto& m = Plug(5, "EKU6");
    auto& p = m.Params;
    p[9] = 0x85;             // test ramp on, other flags
    p[16] = 0x03, p[17] = 0xE8; // 1000: no item, normal mode takes 1 s
    p[20] = 4;
    p[32] = 3;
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
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(w->PageControl1->tabText(2), "EKU6");
    EXPECT_EQ(f->CBoxRate->currentText(), "      1/s");
    EXPECT_EQ(f->Channels[1].Max->text(), "1000");
    EXPECT_EQ(f->RecRate->text(), "4");
    EXPECT_TRUE(f->GrBoxTest->isHidden());
    Shot(*w, "qirka_set_up_TMEKU6");

    Retype(f->Channels[0].Name, "Vin");
    Retype(f->Channels[0].Sens, "31.29"); // 32009.67 at the top reading
    EXPECT_FALSE(f->Channels[0].Zero->IsValid());
    logger.Modify([&] { model->Writes.clear(); });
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
    want[18] = 0x04, want[19] = 0x00;
    want[32] = 3;
    Put3(want, 48, 0x83, 0x7A, 0x3D); // 31.28: the dropped byte 0x70 is below half
    Put3(want, 69, 0x7B, 0xCC, 0xCD); // -0.1: 0xCCCCCD, the cut byte 0xCD rounds 0xCC up
    want[128] = 'V', want[129] = 'i', want[130] = 'n', want[131] = ' ';
    want[144 + 14] = 0x05, want[144 + 15] = 0xE2;
    std::vector<int> order = {1, 2, 3, 4, 9, 16, 17, 18, 19, 20, 32};
    for (int c = 0; c < 4; ++c)
        for (int base : {48 + 3 * c, 60 + 3 * c})
            for (int i = 0; i < 3; ++i) order.push_back(base + i);
    for (int b = 128; b < 192; b += 16)
        for (int o : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 14, 15}) order.push_back(b + o);
    EXPECT_EQ(PlugWrites(), Expected(order, want));
    EXPECT_EQ(model->Modules[0].Params, want);

    ASSERT_TRUE(Run(*w, w->btnRead));
    f = Page<TMEKU6>(*w);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Channels[0].Name->text(), "Vin");
    EXPECT_EQ(f->Channels[1].Max->text(), "150.6");
    EXPECT_EQ(f->Channels[1].DP->currentIndex(), 1);
    EXPECT_EQ(f->CBoxRate->currentIndex(), 11);
    EXPECT_NEAR(f->Channels[0].Sens->FloatValue(), 31.28, 5e-4); // 15 mantissa bits kept
}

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
    for (int i = 0; i < 4; ++i) want[size_t(148 + i)] = want[size_t(156 + i)] = uint8_t("1/m "[i]);
    std::vector<int> order = {1, 2, 3, 4, 16, 17, 49, 48, 32, 20, 55, 56, 35, 50, 51};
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
    ASSERT_GT(f.FModuleDataList.Count(), 6);
    EXPECT_EQ(f.FModuleDataList.GetItem(4)->FAddr, 9);
    EXPECT_EQ(f.FModuleDataList.GetValue(54), 200);
    EXPECT_EQ(f.FModuleDataList.GetValue(16), 0); // 65536
    f.FModuleDataList.Clear();
    f.GetWriteData();
    EXPECT_EQ(f.FModuleDataList.GetItem(4)->FAddr, 16);
    EXPECT_EQ(f.FModuleDataList.GetValue(17), 5);
}

} // namespace
