// The sensor module pages in the modular set-up window against a simulated
// QirKa with these modules on its bus, offscreen: read, change, write (the
// bytes that reach the modules' memories), read again.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "modular_setup/frames/tests/ui/FrameTestSteps.h"
#include "device/tests/CommTestSupport.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uInstallConfig.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/ui/uMAccFast.h"
#include "modular_setup/frames/ui/uMAccel.h"
#include "modular_setup/frames/ui/uMQel2_2.h"
#include "modular_setup/frames/ui/uModuleFrames.h"
#include "modular_setup/ui/uMain.h"
#include "sim/SimQirKa.h"

namespace {

using namespace modsetup;
using Write = sim::TSimQirKa::TWrite;

class TQuietDialogs : public ISetupJobDialogs {
public:
    std::string AskPassword(const std::string&) override { return ""; }
    void ShowBox(const std::string&, const std::string&) override {}
};

constexpr int cInternCode = 1234;

void Put32(std::array<uint8_t, 256>& r, int a, uint32_t v)
{
    for (int i = 0; i < 4; ++i) r[size_t(a + i)] = uint8_t(v >> (24 - 8 * i));
}

// Plug-in modules: 1 pressure (PC version 290, firmware 288), 2 humidity (PC
// version 276), 3 acceleration, 4 fast acceleration.
std::shared_ptr<sim::TSimQirKa> SensorLogger()
{
    auto k = sim::MakeQirKa();
    k->Params[17] = 10;
    // Battery figures the interface page accepts.
    for (int i = 0; i < 5; ++i) Put32(k->Registers, 128 + 4 * i, uint32_t(770 - 154 * i) * 225000);
    Put32(k->Registers, 148, 500000);
    Put32(k->Registers, 152, 30000);
    for (int i = 0; i < 4; ++i) Put32(k->Registers, 156 + 4 * i, i == 0 ? 20 : 5000 * i);
    k->Registers[172] = 0x02, k->Registers[173] = 0x87;
    k->Registers[174] = 0x02, k->Registers[175] = 0x22;
    auto module = [](uint16_t cls, uint16_t fw, uint16_t pc, const char* name) {
        sim::TSimQirKa::TModule m;
        m.IdClass = cls;
        m.IdVersion = fw;
        m.IdVersionPc = pc;
        m.Name = name;
        for (size_t i = 0; i < 4; ++i) m.Params[1 + i] = uint8_t(name[i]);
        return m;
    };
    k->Modules = {module(2, 0x0120, 290, "GV5 "), module(8, 0x0114, 276, "QEL2"), module(3, 0x0100, 256, "OMT7"),
                  module(4, 0x0104, 260, "OMTK")};
    for (size_t i = 0; i < k->Modules.size(); ++i) k->Modules[i].Params[0] = uint8_t(i + 1);
    return k;
}

class SensorFrames : public ::testing::Test {
protected:
    SensorFrames() : model(SensorLogger()), logger(sim::TFamily::Crc16, model, 115200)
    {
        SetMainThread(std::this_thread::get_id());
        InstallQtSynchronize();
        RegisterModuleFrames(ModuleFrameClasses());
    }
    std::unique_ptr<TMain> Window(int Intern = 0)
    {
        RegCommon.iRegIntern = Intern;
        auto w = std::make_unique<TMain>();
        w->JobDialogs = std::make_shared<TQuietDialogs>();
        w->ComboBoxCom->setCurrentText(QString::fromStdString(logger.PortName()));
        w->show();
        return w;
    }
    bool Run(TMain& w, QPushButton* b)
    {
        EXPECT_TRUE(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        return SpinUntil([&] { return !w.JobRunning(); }, 60000);
    }
    template <class T>
    T* Page(TMain& w, size_t Module)
    {
        auto* f = dynamic_cast<T*>(w.ModuleFrames().at(Module + 1));
        EXPECT_NE(f, nullptr) << Module;
        return f;
    }
    // The writes to plug-in module m after its name bytes.
    std::vector<std::pair<int, int>> WritesTo(int m)
    {
        std::vector<std::pair<int, int>> r;
        for (auto& wr : model->Writes)
            if (wr.Target == m) r.push_back({wr.Addr, wr.Value});
        EXPECT_GE(r.size(), 4u);
        r.erase(r.begin(), r.begin() + std::min<size_t>(4, r.size()));
        return r;
    }
    std::array<uint8_t, 256>& Mem(int m) { return model->Modules[size_t(m - 1)].Params; }
    void Picture(TMain& w, int Tab, const char* Name)
    {
        if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR")) {
            w.PageControl1->setCurrentIndex(Tab);
            QApplication::processEvents();
            w.grab().save(QString("%1/%2.png").arg(dir, Name));
        }
    }

    commtest::TFakeClockScope clock;
    std::shared_ptr<sim::TSimQirKa> model;
    sim::TSimLogger logger;
    TInternCodeFile FIni{"qir_sensorframes", cInternCode};
};

using TItems = std::vector<std::pair<int, int>>;

TEST_F(SensorFrames, AccelerationNormalMode)
{
    auto& m = Mem(3);
    m[9] = 0x85;
    const uint8_t sens[3] = {0x88, 0x7A, 0x00}; // 1000
    for (int a = 0; a < 3; ++a)
        for (int i = 0; i < 3; ++i) m[size_t(208 + 6 * a + i)] = sens[i];
    for (int c = 0; c < 3; ++c) {
        m[size_t(128 + 16 * c)] = uint8_t("XYZ"[c]);
        for (int i = 1; i < 8; ++i) m[size_t(128 + 16 * c + i)] = ' ';
        m[size_t(137 + 16 * c)] = 3;
    }
    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    TMAccel* f = Page<TMAccel>(*w, 3);
    ASSERT_TRUE(f);
    EXPECT_EQ(w->PageControl1->tabText(4), "OMT7");
    EXPECT_EQ(f->CBoxRate->currentText(), "      1/s"); // 0 read: 65536 is no item
    EXPECT_EQ(f->RecRate->text(), "256");
    EXPECT_EQ(f->Axis[1].Name->text(), "Y");
    EXPECT_EQ(f->FACSens[2]->text(), "1000");
    EXPECT_FALSE(f->Axis[0].Unit->isEnabled());
    EXPECT_FALSE(f->FACSens[0]->isEnabled());
    EXPECT_TRUE(f->GrBoxTest->isHidden());
    Picture(*w, 4, "qirka_set_up_accel");

    Retype(f->Axis[0].Name, "ab");
    Retype(f->Sens[0], "1000");
    logger.Modify([&] { model->Writes.clear(); });
    {
        TBoxWatcher boxes;
        ASSERT_TRUE(Run(*w, w->btnWrite));
        EXPECT_EQ(boxes.Texts, std::vector<std::string>{});
    }
    TItems want = {{48, 0x88}, {49, 0x7A}, {50, 0}};
    for (int a = 51; a <= 65; ++a) want.push_back({a, 0});
    for (auto p : TItems{{9, 0x05}, {16, 0x04}, {17, 0}, {18, 0x04}, {19, 0}, {20, 0}, {32, 0}, {35, 0},
                         {128, 'a'}, {129, 'b'}, {130, ' '}, {131, ' '}, {144, 'Y'}, {145, ' '}, {146, ' '}, {147, ' '},
                         {160, 'Z'}, {161, ' '}, {162, ' '}, {163, ' '}})
        want.push_back(p);
    EXPECT_EQ(WritesTo(3), want);
    EXPECT_EQ(m[18], 0x04);

    ASSERT_TRUE(Run(*w, w->btnRead));
    f = Page<TMAccel>(*w, 3);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Axis[0].Name->text(), "ab");
    EXPECT_EQ(f->Sens[0]->text(), "1000");
    EXPECT_EQ(f->CBoxRate->currentText(), "      1/s");
}

// Internal mode: the calibration question, answered No and then Yes; a typed
// interval becomes the extra item.
TEST_F(SensorFrames, AccelerationInternalCalibrationQuestion)
{
    auto w = Window(cInternCode);
    ASSERT_TRUE(Run(*w, w->btnRead));
    TMAccel* f = Page<TMAccel>(*w, 3);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->Axis[0].Unit->isEnabled());
    EXPECT_TRUE(f->CBoxRate->isEditable());
    EXPECT_EQ(f->CBoxRate->currentText(), "65536");
    Retype(f->CBoxRate->lineEdit(), "70000");
    EXPECT_EQ(f->MeasRate, 65536u);
    EXPECT_EQ(f->CBoxRate->currentIndex(), 8);
    Retype(f->Sens[1], "2");
    Retype(f->Axis[2].Max, "3.5");
    f->Axis[2].DP->setCurrentIndex(4);
    {
        TBoxWatcher boxes;
        ASSERT_TRUE(Run(*w, w->btnWrite));
        EXPECT_EQ(boxes.Texts, (std::vector<std::string>{"Ung\u00fcltige Eingabe(n)!"}));
    }
    Retype(f->Axis[2].Max, "3");
    EXPECT_TRUE(f->Axis[2].Max->IsValid());
    logger.Modify([&] { model->Writes.clear(); });
    {
        TBoxWatcher boxes;
        boxes.Answers = {QMessageBox::No};
        ASSERT_TRUE(Run(*w, w->btnWrite));
        EXPECT_EQ(boxes.Texts, (std::vector<std::string>{
                                   "Kalibrierwerte und Werkseinstellungen sind nicht identisch!\rtrotzdem \u00fcberschreiben?"}));
    }
    for (auto [a, v] : WritesTo(3)) EXPECT_TRUE(a < 48 || (a > 65 && a < 208)) << a;
    EXPECT_EQ(Mem(3)[174], 0x75); // 30000 at decimal point 4
    EXPECT_EQ(Mem(3)[169], 4);
    logger.Modify([&] { model->Writes.clear(); });
    {
        TBoxWatcher boxes;
        boxes.Answers = {QMessageBox::Yes};
        ASSERT_TRUE(Run(*w, w->btnWrite));
        EXPECT_EQ(boxes.Texts.size(), 1u);
    }
    const TItems wr = WritesTo(3);
    ASSERT_GE(wr.size(), 36u);
    EXPECT_EQ(wr[0].first, 208);
    EXPECT_EQ(wr[18].first, 48);
    EXPECT_EQ(Mem(3)[54], 0x80); // SensY 2
    ASSERT_TRUE(Run(*w, w->btnRead));
    EXPECT_EQ(Page<TMAccel>(*w, 3)->Sens[1]->text(), "2");
    EXPECT_EQ(Page<TMAccel>(*w, 3)->FACSens[1]->text(), "0");
}

TEST_F(SensorFrames, FastAccelerationKeepsAnIntervalNoItemHolds)
{
    auto& m = Mem(4);
    m[16] = 0x00, m[17] = 0x07; // no item
    m[20] = 4;
    m[32] = 1;
    m[96] = 'A', m[97] = ' ', m[98] = ' ', m[99] = ' ';
    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    TMAccFast* f = Page<TMAccFast>(*w, 4);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->CBoxRate->currentIndex(), -1);
    EXPECT_EQ(f->CH.Name->text(), "A");
    Picture(*w, 5, "qirka_set_up_accfast");
    Retype(f->ZeroX, "0.5");
    Retype(f->RecRate, "257");
    {
        TBoxWatcher boxes;
        ASSERT_TRUE(Run(*w, w->btnWrite));
        EXPECT_EQ(boxes.Texts.size(), 1u);
    }
    Retype(f->RecRate, "256");
    logger.Modify([&] { model->Writes.clear(); });
    ASSERT_TRUE(Run(*w, w->btnWrite));
    EXPECT_EQ(WritesTo(4), (TItems{{240, 0}, {241, 0}, {242, 0}, {243, 0}, {244, 0x7E}, {245, 0}, {246, 0}, {247, 0},
                                   {9, 0}, {16, 0}, {17, 7}, {18, 0}, {19, 7}, {20, 0}, {32, 1}, {35, 0},
                                   {96, 'A'}, {97, ' '}, {98, ' '}, {99, ' '}}));
    // Picking an item replaces the interval.
    f->CBoxRate->setFocus();
    QTest::keyClick(f->CBoxRate, Qt::Key_Down);
    EXPECT_EQ(f->CBoxRate->currentIndex(), 0);
    EXPECT_EQ(f->MeasRate, 1u);
    ASSERT_TRUE(Run(*w, w->btnRead));
    f = Page<TMAccFast>(*w, 4);
    EXPECT_EQ(f->ZeroX->text(), "0.5");
    EXPECT_EQ(f->RecRate->text(), "256");
}

TEST_F(SensorFrames, HumidityThresholdsAndNames)
{
    auto& m = Mem(2);
    for (int a = 128; a <= 170; ++a) m[size_t(a)] = ' ';
    m[9] = 0x81, m[16] = 0x04, m[32] = 1, m[50] = 0xC3, m[54] = 0x12, m[55] = 0x34;
    m[149] = 2, m[150] = 0, m[151] = 0, m[154] = 0x27, m[155] = 0x10;
    m[128] = 'H';
    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    TMQel2_2* f = Page<TMQel2_2>(*w, 2);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->CBoxRate->currentText(), "      1/s");
    EXPECT_TRUE(f->CBoxBig[0]->isChecked() && f->CBoxSma[0]->isChecked());
    EXPECT_EQ(f->CBoxEv[0]->currentText(), "Temp2");
    EXPECT_EQ(f->EdBig[0]->text(), "4660");
    EXPECT_EQ(f->Hum.Max->text(), "100");
    EXPECT_FALSE(f->Hum.Unit->isEnabled());
    Picture(*w, 3, "qirka_set_up_humidity");
    Retype(f->EdSma[0], "-40000");
    {
        TBoxWatcher boxes;
        ASSERT_TRUE(Run(*w, w->btnWrite));
        EXPECT_EQ(boxes.Texts.size(), 1u);
    }
    Retype(f->EdSma[0], "-10");
    Retype(f->HumNames[0], "R");
    logger.Modify([&] { model->Writes.clear(); });
    ASSERT_TRUE(Run(*w, w->btnWrite));
    TItems want = {{9, 0x01}, {16, 4}, {17, 0}, {18, 4}, {19, 0}, {20, 0}, {32, 1}, {48, 0}, {49, 0}, {50, 0xC3}, {51, 0},
                   {52, 0xFF}, {53, 0xF6}, {54, 0x12}, {55, 0x34}, {56, 0}, {57, 0}, {58, 0}, {59, 0},
                   {128, 82}, {129, 32}, {130, 32}};
    for (int a : {132, 136, 140, 156, 160, 164, 168})
        for (int i = 0; i < 3; ++i) want.push_back({a + i, 32});
    EXPECT_EQ(WritesTo(2), want);
    ASSERT_TRUE(Run(*w, w->btnRead));
    f = Page<TMQel2_2>(*w, 2);
    EXPECT_EQ(f->EdSma[0]->text(), "65526");
    EXPECT_EQ(f->HumNames[0]->text(), "R");
}

} // namespace
