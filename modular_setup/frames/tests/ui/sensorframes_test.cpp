// The sensor module pages in the modular set-up window against a simulated
// QirKa with these modules on its bus, offscreen: read, change, write (the
// bytes that reach the modules' memories), read again.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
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
#include "modular_setup/ui/uFrameClassList.h"
#include "modular_setup/frames/ui/uMAccFast.h"
#include "modular_setup/frames/ui/uMAccel.h"
#include "modular_setup/frames/ui/uMPress.h"
#include "modular_setup/frames/ui/uMQel2_2.h"
#include "modular_setup/frames/ui/uModuleFrames.h"
#include "modular_setup/ui/uMain.h"
#include "sim/SimQirKa.h"

namespace {

using namespace modsetup;
using Write = sim::TSimQirKa::TWrite;

// Stands in for the window's own job dialogs, so a read or write job never waits for a person.
// Message boxes that a test wants to see or answer go through TBoxWatcher instead.
class TQuietDialogs : public ISetupJobDialogs {
public:
    std::string AskPassword(const std::string&) override { return ""; }
    void ShowBox(const std::string&, const std::string&) override {}
};

// Used twice: the fixture stores it through TInternCodeFile, and a test passes it to Window() to
// get internal mode. Keep both uses on this one constant.
constexpr int cInternCode = 1234;

// Stores v with the high byte first at a to a + 3, so a must not exceed 252. Put32(r, 148, 500000)
// stores 0x0007A120 as 00 07 A1 20.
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
    // Gives the four words 20, 5000, 10000 and 15000.
    for (int i = 0; i < 4; ++i) Put32(k->Registers, 156 + 4 * i, i == 0 ? 20 : 5000 * i);
    // High byte first again: 0x0287 is 647, and the pair below, 0x0222, is 546.
    k->Registers[172] = 0x02, k->Registers[173] = 0x87;
    k->Registers[174] = 0x02, k->Registers[175] = 0x22;
    // The firmware version comes before the PC version in the arguments; both are plain integers,
    // so a swap would compile. The name needs four characters, blank padded, because four bytes
    // are copied to addresses 1 to 4.
    auto module = [](uint16_t cls, uint16_t fw, uint16_t pc, const char* name) {
        sim::TSimQirKa::TModule m;
        m.IdClass = cls;
        m.IdVersion = fw;
        m.IdVersionPc = pc;
        m.Name = name;
        for (size_t i = 0; i < 4; ++i) m.Params[1 + i] = uint8_t(name[i]);
        return m;
    };
    // Position in this list decides the module number that Mem(), Page() and WritesTo() take. The
    // hex firmware versions are 288, 276, 256 and 260 in decimal.
    k->Modules = {module(2, 0x0120, 290, "GV5 "), module(8, 0x0114, 276, "QEL2"), module(3, 0x0100, 256, "OMT7"),
                  module(4, 0x0104, 260, "OMTK")};
    // Byte 0 of a module holds its number counted from 1, which is the index plus one.
    for (size_t i = 0; i < k->Modules.size(); ++i) k->Modules[i].Params[0] = uint8_t(i + 1);
    return k;
}

// The tests share one pattern: fill a module's memory, open a window, read, check and edit the
// page, empty the write record, write, then compare the recorded bytes. The model is shared with
// the running logger, so a test that changes it after the window is in use goes through
// logger.Modify.
class SensorFrames : public ::testing::Test {
protected:
    SensorFrames() : model(SensorLogger()), logger(sim::TFamily::Crc16, model, 115200)
    {
        // Qt widgets belong to the thread that creates them, so the thread building the fixture is
        // named as the main one before the synchronizing hook is installed.
        SetMainThread(std::this_thread::get_id());
        InstallQtSynchronize();
        RegisterModuleFrames(ModuleFrameClasses());
    }
    std::unique_ptr<TMain> Window(int Intern = 0)
    {
        // The registration data is global and is set before TMain is built. Setting it on every
        // call, with 0 as the default, keeps the internal mode of one test out of the next.
        RegCommon.iRegIntern = Intern;
        auto w = std::make_unique<TMain>();
        w->JobDialogs = std::make_shared<TQuietDialogs>();
        w->ComboBoxCom->setCurrentText(QString::fromStdString(logger.PortName()));
        w->show();
        return w;
    }
    // Clicks the button and keeps the event loop turning until the job ends or 60000 ms pass. True
    // means that no job is running any more, not that it succeeded: a write refused for bad input
    // also returns true.
    bool Run(TMain& w, QPushButton* b)
    {
        // A click on a disabled button starts nothing, and the wait below would then end at once
        // and look like a finished job.
        EXPECT_TRUE(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        return SpinUntil([&] { return !w.JobRunning(); }, 60000);
    }
    template <class T>
    T* Page(TMain& w, size_t Module)
    {
        // Two pages precede the modules, so module 1 is at index 2, matching its tab. EXPECT_NE
        // does not stop the test, so a caller must check the result for null before using it. The
        // tests fetch the page again after a read instead of keeping the old pointer.
        auto* f = dynamic_cast<T*>(w.ModuleFrames().at(Module + 1));
        EXPECT_NE(f, nullptr) << Module;
        return f;
    }
    // The writes to plug-in module m after its name bytes.
    std::vector<std::pair<int, int>> WritesTo(int m)
    {
        // Keeps the order of the writes, since the tests compare order as well as content. The
        // record grows from job to job, so it must be emptied before the job under test.
        std::vector<std::pair<int, int>> r;
        for (auto& wr : model->Writes)
            if (wr.Target == m) r.push_back({wr.Addr, wr.Value});
        EXPECT_GE(r.size(), 4u);
        // The min keeps the erase within the vector when fewer than four writes arrived; the
        // expectation above has then already failed.
        r.erase(r.begin(), r.begin() + std::min<size_t>(4, r.size()));
        return r;
    }
    // m counts from 1. The result refers to the simulated memory itself, so setting a byte here
    // changes what the next read job delivers.
    std::array<uint8_t, 256>& Mem(int m) { return model->Modules[size_t(m - 1)].Params; }
    void Picture(TMain& w, int Tab, const char* Name)
    {
        // Pictures are taken only when the environment variable names a directory. Otherwise the
        // current tab stays as it was, so a test that needs a certain tab must select it itself.
        if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR")) {
            w.PageControl1->setCurrentIndex(Tab);
            QApplication::processEvents();
            w.grab().save(QString("%1/%2.png").arg(dir, Name));
        }
    }

    // The declaration order matters: the fake clock is built first and destroyed last, and the
    // model must exist before the logger that is constructed from it.
    commtest::TFakeClockScope clock;
    std::shared_ptr<sim::TSimQirKa> model;
    sim::TSimLogger logger;
    TInternCodeFile FIni{"qir_sensorframes", cInternCode};
};

using TItems = std::vector<std::pair<int, int>>;

TEST_F(SensorFrames, AccelerationNormalMode)
{
    auto& m = Mem(3);
    // Bit 7 is set here and expected to be gone after a write in normal mode: 0x85 goes back as
    // 0x05.
    m[9] = 0x85;
    // Module float: an exponent byte with bias 127, then the sign bit and the mantissa without its
    // leading 1. 0x88 is 136, so 2^9 = 512; 0x7A gives 1 + 122/128 = 1.953125; the product is
    // 1000.
    const uint8_t sens[3] = {0x88, 0x7A, 0x00}; // 1000
    // The factory sensitivities of the three axes lie six bytes apart, at 208, 214 and 220. The
    // working ones use the same spacing from 48.
    for (int a = 0; a < 3; ++a)
        for (int i = 0; i < 3; ++i) m[size_t(208 + 6 * a + i)] = sens[i];
    for (int c = 0; c < 3; ++c) {
        m[size_t(128 + 16 * c)] = uint8_t("XYZ"[c]);
        for (int i = 1; i < 8; ++i) m[size_t(128 + 16 * c + i)] = ' ';
        // Byte 9 of a 16-byte channel block holds the decimal point, here at 137, 153 and 169.
        m[size_t(137 + 16 * c)] = 3;
    }
    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    TMAccel* f = Page<TMAccel>(*w, 3);
    ASSERT_TRUE(f);
    EXPECT_EQ(w->PageControl1->tabText(4), "OMT7");
    EXPECT_EQ(f->CBoxRate->currentText(), "      1/s"); // 0 read: 65536 is no item
    // Byte 20 is 0 here. A single byte cannot hold 256, so 0 stands for it, and the write below
    // sends 0 again.
    EXPECT_EQ(f->RecRate->text(), "256");
    EXPECT_EQ(f->Axis[1].Name->text(), "Y");
    EXPECT_EQ(f->FACSens[2]->text(), "1000");
    EXPECT_FALSE(f->Axis[0].Unit->isEnabled());
    EXPECT_FALSE(f->FACSens[0]->isEnabled());
    EXPECT_TRUE(f->GrBoxTest->isHidden());
    Picture(*w, 4, "qirka_set_up_accel");

    Retype(f->Axis[0].Name, "ab");
    Retype(f->Sens[0], "1000");
    // Emptied after the edits and just before the job, so that WritesTo() sees this write alone.
    logger.Modify([&] { model->Writes.clear(); });
    {
        TBoxWatcher boxes;
        ASSERT_TRUE(Run(*w, w->btnWrite));
        EXPECT_EQ(boxes.Texts, std::vector<std::string>{});
    }
    TItems want = {{48, 0x88}, {49, 0x7A}, {50, 0}};
    // The remaining 15 of the 18 sensitivity bytes: the second half of the X entry and all of Y
    // and Z.
    for (int a = 51; a <= 65; ++a) want.push_back({a, 0});
    // The interval shown as 1/s is 1024, or 04 00, and it goes to 16/17 and again to 18/19. In
    // normal mode just the four name bytes of a channel are sent, not its unit, decimal point or
    // limits.
    for (auto p : TItems{{9, 0x05}, {16, 0x04}, {17, 0}, {18, 0x04}, {19, 0}, {20, 0}, {32, 0}, {35, 0},
                         {128, 'a'}, {129, 'b'}, {130, ' '}, {131, ' '}, {144, 'Y'}, {145, ' '}, {146, ' '}, {147, ' '},
                         {160, 'Z'}, {161, ' '}, {162, ' '}, {163, ' '}})
        want.push_back(p);
    EXPECT_EQ(WritesTo(3), want);
    // Checks the memory too, so the bytes were not merely recorded but also stored.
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
    // The interval word is 0 as in the normal mode test, but internal mode adds an item for 65536
    // instead of falling back to 1/s.
    EXPECT_EQ(f->CBoxRate->currentText(), "65536");
    Retype(f->CBoxRate->lineEdit(), "70000");
    // 70000 is above the largest interval and is cut to 65536. Index 8 is the extra item behind
    // the eight fixed ones.
    EXPECT_EQ(f->MeasRate, 65536u);
    EXPECT_EQ(f->CBoxRate->currentIndex(), 8);
    Retype(f->Sens[1], "2");
    // The limit is stored as a signed 16-bit number scaled by the decimal point. With four
    // decimals 3.5 would be 35000, above 32767, so the write is refused; 3 becomes 30000 and fits.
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
    // After No, neither the working sensitivities at 48 to 65 nor the factory values from 208 on
    // may be written; the other settings still are.
    for (auto [a, v] : WritesTo(3)) EXPECT_TRUE(a < 48 || (a > 65 && a < 208)) << a;
    // 30000 is 0x7530, and the high byte of the Z maximum is at 160 + 14.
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
    // Two blocks of 18 bytes must be there, the factory values first and the working sensitivities
    // after them, before the indexing below is valid.
    ASSERT_GE(wr.size(), 36u);
    EXPECT_EQ(wr[0].first, 208);
    EXPECT_EQ(wr[18].first, 48);
    // The Y entry starts at 48 + 6. The value 2 is 1.0 times 2^1, so the exponent byte is 127 + 1
    // = 128.
    EXPECT_EQ(Mem(3)[54], 0x80); // SensY 2
    ASSERT_TRUE(Run(*w, w->btnRead));
    EXPECT_EQ(Page<TMAccel>(*w, 3)->Sens[1]->text(), "2");
    // Yes writes both blocks as the page shows them; the factory value is not replaced by the new
    // working value of 2.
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
    // The interval 7 matches no item, so nothing is selected, yet the value must survive: the
    // write below sends 00 07 back.
    EXPECT_EQ(f->CBoxRate->currentIndex(), -1);
    EXPECT_EQ(f->CH.Name->text(), "A");
    Picture(*w, 5, "qirka_set_up_accfast");
    Retype(f->ZeroX, "0.5");
    // 257 is one above the largest value, so the write ends in one message box. 256 is accepted
    // and stored as 0.
    Retype(f->RecRate, "257");
    {
        TBoxWatcher boxes;
        ASSERT_TRUE(Run(*w, w->btnWrite));
        EXPECT_EQ(boxes.Texts.size(), 1u);
    }
    Retype(f->RecRate, "256");
    logger.Modify([&] { model->Writes.clear(); });
    ASSERT_TRUE(Run(*w, w->btnWrite));
    // 0.5 is 2^-1, so its exponent byte is 126, or 0x7E, with a zero mantissa. It is the second of
    // the two four-byte floats at 240.
    EXPECT_EQ(WritesTo(4), (TItems{{240, 0}, {241, 0}, {242, 0}, {243, 0}, {244, 0x7E}, {245, 0}, {246, 0}, {247, 0},
                                   {9, 0}, {16, 0}, {17, 7}, {18, 0}, {19, 7}, {20, 0}, {32, 1}, {35, 0},
                                   {96, 'A'}, {97, ' '}, {98, ' '}, {99, ' '}}));
    // Picking an item replaces the interval.
    f->CBoxRate->setFocus();
    // Down from no selection lands on the first item, which sets the interval to 1.
    QTest::keyClick(f->CBoxRate, Qt::Key_Down);
    EXPECT_EQ(f->CBoxRate->currentIndex(), 0);
    EXPECT_EQ(f->MeasRate, 1u);
    // The item just picked was not written, so this read shows the page built from the module's
    // memory, with the values of the last write.
    ASSERT_TRUE(Run(*w, w->btnRead));
    f = Page<TMAccFast>(*w, 4);
    EXPECT_EQ(f->ZeroX->text(), "0.5");
    EXPECT_EQ(f->RecRate->text(), "256");
}

TEST_F(SensorFrames, HumidityThresholdsAndNames)
{
    auto& m = Mem(2);
    // The blanks go in first, because the lines below overwrite some of these addresses.
    for (int a = 128; a <= 170; ++a) m[size_t(a)] = ' ';
    m[9] = 0x81, m[16] = 0x04, m[32] = 1, m[50] = 0xC3, m[54] = 0x12, m[55] = 0x34;
    // 0x2710 is 10000, and with the two decimals from byte 149 the maximum reads 100.
    m[149] = 2, m[150] = 0, m[151] = 0, m[154] = 0x27, m[155] = 0x10;
    m[128] = 'H';
    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    TMQel2_2* f = Page<TMQel2_2>(*w, 2);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->CBoxRate->currentText(), "      1/s");
    EXPECT_TRUE(f->CBoxBig[0]->isChecked() && f->CBoxSma[0]->isChecked());
    EXPECT_EQ(f->CBoxEv[0]->currentText(), "Temp2");
    // The threshold is the word 0x1234 from bytes 54 and 55.
    EXPECT_EQ(f->EdBig[0]->text(), "4660");
    EXPECT_EQ(f->Hum.Max->text(), "100");
    EXPECT_FALSE(f->Hum.Unit->isEnabled());
    Picture(*w, 3, "qirka_set_up_humidity");
    // Below what a 16-bit word can hold, so the write is refused with one box.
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
    // -10 is sent in two's complement as FF F6 to 52 and 53. The untouched threshold 12 34 goes
    // back as read.
    TItems want = {{9, 0x01}, {16, 4}, {17, 0}, {18, 4}, {19, 0}, {20, 0}, {32, 1}, {48, 0}, {49, 0}, {50, 0xC3}, {51, 0},
                   {52, 0xFF}, {53, 0xF6}, {54, 0x12}, {55, 0x34}, {56, 0}, {57, 0}, {58, 0}, {59, 0},
                   {128, 82}, {129, 32}, {130, 32}};
    // The names are three characters in groups four bytes apart; the fourth byte of a group is not
    // sent.
    for (int a : {132, 136, 140, 156, 160, 164, 168})
        for (int i = 0; i < 3; ++i) want.push_back({a + i, 32});
    EXPECT_EQ(WritesTo(2), want);
    ASSERT_TRUE(Run(*w, w->btnRead));
    f = Page<TMQel2_2>(*w, 2);
    // The word is shown unsigned after a read: the -10 that was typed comes back as 65536 - 10 =
    // 65526.
    EXPECT_EQ(f->EdSma[0]->text(), "65526");
    EXPECT_EQ(f->HumNames[0]->text(), "R");
}

// ---- pressure (class 2, PC version 290, firmware 288) ----

void PutChannel(std::array<uint8_t, 256>& m, int Base, const char* Name, const char* Unit, int DP, int Min, int Max)
{
    // Name and Unit must have four characters each, blank padded.
    for (int i = 0; i < 4; ++i) {
        m[size_t(Base + i)] = uint8_t(Name[i]);
        m[size_t(Base + 4 + i)] = uint8_t(Unit[i]);
    }
    m[size_t(Base + 9)] = uint8_t(DP);
    // The limits are signed 16-bit numbers, high byte first, already scaled by DP: -5 with one
    // decimal is stored as FF FB and shown as -0.5.
    m[size_t(Base + 10)] = uint8_t(Min >> 8), m[size_t(Base + 11)] = uint8_t(Min);
    m[size_t(Base + 14)] = uint8_t(Max >> 8), m[size_t(Base + 15)] = uint8_t(Max);
}

TEST_F(SensorFrames, PressureNormalMode)
{
    auto& m = Mem(1);
    m[9] = 0x83;
    m[16] = 0x00, m[17] = 0x33, m[21] = 1; // 51 alternating: the second item
    m[20] = 5, m[32] = 3, m[35] = 5, m[40] = 0xC1, m[48] = 0x05, m[49] = 0x04;
    PutChannel(m, 128, "P   ", "bar ", 3, 0, 14000);
    // The module's degree sign is byte 0x10. The literal is split because a hex escape takes every
    // hex digit that follows, and the C would become part of it.
    PutChannel(m, 144, "T   ", "\x10" "C  ", 1, -5, 500);
    // The same float as in the acceleration module with one more mantissa byte. For -2.5, 0x80
    // gives 2^1 and 0xA0 is the sign bit plus 32/128, so -1.25 * 2.
    const uint8_t corr[16] = {0x7B, 0x4C, 0xCC, 0xCC, 0, 0, 0, 0, 0x7F, 0, 0, 0, 0x80, 0xA0, 0, 0}; // 0.1, 0, 1, -2.5
    std::copy(std::begin(corr), std::end(corr), m.begin() + 160);
    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    TMPress* f = Page<TMPress>(*w, 1);
    ASSERT_TRUE(f);
    EXPECT_EQ(w->PageControl1->tabText(2), "GV5 ");
    EXPECT_EQ(f->CBoxRate->currentText(), "    10/s       (102/1024s)");
    EXPECT_TRUE(f->Ratio->RBtnPandT->isChecked());
    EXPECT_FALSE(f->Ratio->TafterNP->isEnabled());
    EXPECT_EQ(f->RecRate->text(), "5");
    EXPECT_TRUE(f->RBtnOverwrite->isChecked());
    EXPECT_EQ(f->LMemSize->text(), "  1 Mio. Messwerte");
    EXPECT_EQ(f->ComboBox1->currentText(), "Start \\ , - Stopp /");
    EXPECT_TRUE(f->GrBoxEvents->isHidden());
    EXPECT_FALSE(f->GroupBox1->isHidden());
    EXPECT_TRUE(f->GrBoxTest->isHidden());
    EXPECT_TRUE(f->Sensors->ChkBoxShowSensType->isChecked() && f->CheckBox1->isChecked());
    // Byte 48 has one bit per fitted sensor: 0x05 ticks the first and third. In byte 49 a set bit
    // selects the barometric type, so 0x04 marks the third, and the first stays at 14 bar.
    EXPECT_TRUE(f->Sensors->ChkBCH[0]->isChecked() && f->Sensors->ChkBCH[2]->isChecked());
    EXPECT_TRUE(f->Sensors->RBtnBaro[2]->isChecked() && f->Sensors->RBtn14bar[0]->isChecked());
    EXPECT_FALSE(f->Sensors->RBtnBaro[1]->isEnabled());
    EXPECT_EQ(f->Press.Max->text(), "14");
    EXPECT_EQ(f->Temp.Min->text(), "-0.5");
    EXPECT_EQ(f->Temp.Unit->text(), QString::fromUtf8("\u00B0C"));
    EXPECT_TRUE(f->Press.Unit->isEnabled()); // firmware 288: the scales are the user's
    EXPECT_EQ(f->ValidateEdit[3]->text(), "-2.5");
    Picture(*w, 2, "qirka_set_up_pressure");
    // The following clicks and keys need the page to be the current tab, and Picture() switches to
    // it only when pictures are wanted.
    w->PageControl1->setCurrentIndex(2);

    ClickBox(f->Sensors->ChkBoxShowSensType);
    ClickBox(f->CheckBox1);
    ClickBox(f->Ratio->RBtnPressOnly); // 10/s of the single column: 102
    // While pressure and temperature alternate, 51 per value makes 102 for a full round. With
    // pressure alone the same 10/s needs the full 102, so the item stays and the interval doubles.
    EXPECT_EQ(f->MeasRate, 102u);
    EXPECT_EQ(f->CBoxRate->currentIndex(), 1);
    ClickBox(f->Sensors->ChkBCH[1]);
    EXPECT_TRUE(f->Sensors->RBtn14bar[1]->isEnabled());
    f->ComboBox1->setFocus();
    QTest::keyClick(f->ComboBox1, Qt::Key_Up);
    EXPECT_EQ(f->ComboBox1->currentIndex(), 1);
    Retype(f->ValidateEdit[3], "3");
    // 32.5 is beyond 32 at three decimals; the corrections are written with
    // their box unticked too, so 1E40 (beyond the module float) is refused.
    Retype(f->Press.Max, "32.5");
    EXPECT_EQ(f->Press.Max->toolTip(), QString::fromUtf8("Bereich -32 ..32 (Dezimalpunkt ber\u00fccksichtigen)"));
    Retype(f->ValidateEdit[1], "1E40");
    // Both inputs are wrong in the first pass and one in the second, so each of them is shown to
    // block the write by itself. The second character of the replacement tells which field to
    // mend: '4' in 14.5 means the pressure maximum.
    for (const char* fix : {"14.5", "0.5"}) {
        TBoxWatcher boxes;
        ASSERT_TRUE(Run(*w, w->btnWrite));
        EXPECT_EQ(boxes.Texts, (std::vector<std::string>{"Ung\u00fcltige Eingabe(n)!"}));
        Retype(fix[1] == '4' ? f->Press.Max : f->ValidateEdit[1], fix);
    }
    logger.Modify([&] { model->Writes.clear(); });
    {
        TBoxWatcher boxes;
        ASSERT_TRUE(Run(*w, w->btnWrite));
        EXPECT_EQ(boxes.Texts, std::vector<std::string>{});
    }
    // Byte 9 without the ramp outside internal mode; the unedited 0.1 goes
    // back as read (its shown text alone would give 7B 4C CC CB).
    TItems want = {{9, 0x00}, {16, 0}, {17, 0x66}, {18, 0}, {19, 0x66}, {20, 5}, {32, 3}, {35, 0}, {21, 0}, {40, 0x80},
                   {128, 'P'}, {129, ' '}, {130, ' '}, {131, ' '}, {132, 'b'}, {133, 'a'}, {134, 'r'}, {135, ' '},
                   {137, 3}, {138, 0}, {139, 0}, {142, 0x38}, {143, 0xA4},
                   {144, 'T'}, {145, ' '}, {146, ' '}, {147, ' '}, {148, 16}, {149, 'C'}, {150, ' '}, {151, ' '},
                   {153, 1}, {154, 0xFF}, {155, 0xFB}, {158, 0x01}, {159, 0xF4}, {48, 0x07}, {49, 0x04}};
    // The corrections in order: 0.1 as read, 0.5 (7E), 1 (7F) and 3, which is 1.5 * 2^1 and so 80
    // 40.
    const uint8_t written[16] = {0x7B, 0x4C, 0xCC, 0xCC, 0x7E, 0, 0, 0, 0x7F, 0, 0, 0, 0x80, 0x40, 0, 0};
    for (int i = 0; i < 16; ++i) want.push_back({160 + i, written[i]});
    EXPECT_EQ(WritesTo(1), want);

    ASSERT_TRUE(Run(*w, w->btnRead));
    f = Page<TMPress>(*w, 1);
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->Sensors->ChkBoxShowSensType->isChecked());
    EXPECT_FALSE(f->CheckBox1->isChecked());
    EXPECT_TRUE(f->Ratio->RBtnPressOnly->isChecked());
    EXPECT_EQ(f->CBoxRate->currentText(), "    10/s       (102/1024s)");
    EXPECT_EQ(f->Press.Max->text(), "14.5");
    // The stored mantissa is cut, not rounded, so the float lies just below 0.1 and is shown with
    // its full digits.
    EXPECT_EQ(f->ValidateEdit[0]->text(), "0.0999999940395355");
    EXPECT_EQ(f->ValidateEdit[3]->text(), "3");
    EXPECT_EQ(f->ComboBox1->currentIndex(), 1);
    EXPECT_TRUE(f->Sensors->ChkBCH[1]->isChecked());
}

// Internal mode: byte 9 with the ramp keeps the bits read except 0, 1 and 7,
// which come from their boxes; without the ramp the byte holds only those.
TEST_F(SensorFrames, PressureInternalFlagsAndTypedInterval)
{
    auto& m = Mem(1);
    // With all bits set, any bit that the page drops shows up in the byte written.
    m[9] = 0xFF;
    m[16] = 0x08, m[17] = 0x00; // 2048: no item, the extra one in internal mode
    m[32] = 1;
    auto w = Window(cInternCode);
    ASSERT_TRUE(Run(*w, w->btnRead));
    TMPress* f = Page<TMPress>(*w, 1);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->Ratio->RBtnPressOnly->isChecked());
    // Index 7 is the extra item behind the seven fixed ones.
    EXPECT_EQ(f->CBoxRate->currentIndex(), 7);
    EXPECT_EQ(f->CBoxRate->currentText(), "2048");
    EXPECT_TRUE(f->ChkBoxRamp->isVisibleTo(f) && f->ChkBoxRamp->isChecked());
    EXPECT_TRUE(f->CBoxMemSize->isVisibleTo(f));
    w->PageControl1->setCurrentIndex(2);
    w->activateWindow();
    // Typing and leaving a field depend on keyboard focus, which needs an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    Retype(f->CBoxRate->lineEdit(), "70000");
    EXPECT_EQ(f->MeasRate, 65536u);
    ClickBox(f->Sensors->ChkBoxShowSensType);
    // Runs one write job and returns its first write after the name, which is byte 9. It also
    // checks that the interval 65536 goes out as 0 in both words.
    auto byte9 = [&] {
        logger.Modify([&] { model->Writes.clear(); });
        EXPECT_TRUE(Run(*w, w->btnWrite));
        const TItems wr = WritesTo(1);
        EXPECT_EQ(TItems(wr.begin() + 1, wr.begin() + 5), (TItems{{16, 0}, {17, 0}, {18, 0}, {19, 0}}));
        return wr.front();
    };
    // Bit 0 belongs to the sensor type box just unticked; the remaining bits of 0xFF are kept.
    EXPECT_EQ(byte9(), (std::pair<int, int>{9, 0xFE}));
    ClickBox(f->ChkBoxRamp);
    // Without the ramp the bits read are no longer carried along, and what remains is bit 1 of the
    // still ticked correction box.
    EXPECT_EQ(byte9(), (std::pair<int, int>{9, 0x02}));
    // Choosing 20/s while alternating stores 51 and shows 10/s.
    ClickBox(f->Ratio->RBtnPandT);
    f->CBoxRate->setCurrentIndex(0);
    // Setting the index from code is not the same as a user leaving the box, so the exit handler
    // is called directly.
    f->CBoxRateExit();
    EXPECT_EQ(f->MeasRate, 51u);
    EXPECT_EQ(f->CBoxRate->currentIndex(), 1);
}

// The page of the other PC versions and of firmware 287, made as the program
// makes it, over bytes set in its read list.
TEST(PressureFrame, PartsByPcAndFirmwareVersion)
{
    // This test does not use the fixture, so it has to register the page classes before looking
    // one up.
    RegisterModuleFrames(ModuleFrameClasses());
    auto make = [](uint16_t Pc, uint16_t Fw, std::initializer_list<std::pair<int, int>> Bytes) {
        std::unique_ptr<TBaseFrame> f(FindFrameClass(2, Pc)(nullptr, 2, Fw, Pc, "", "GV5", TAccessMode::Normal));
        // GetAddresses fills the list with the addresses the page wants to read, so it must come
        // before the values are set and before ShowFrame uses them. A byte whose address is not on
        // the list is silently skipped.
        f->GetAddresses();
        for (auto& d : f->FModuleDataList)
            for (auto [a, v] : Bytes)
                if (d->FAddr == a) d->FValue = uint8_t(v);
        f->ShowFrame();
        return f;
    };
    auto v276 = make(276, 0x0120, {{48, 0xFF}});
    auto* p = dynamic_cast<TMPress*>(v276.get());
    ASSERT_TRUE(p);
    // The page is never shown, so isVisible() would be false throughout. isVisibleTo(p) tells
    // whether a part would appear if the page did.
    EXPECT_TRUE(p->Sensors->ChkBCH[2]->isVisibleTo(p));
    // All bits of the sensor byte are set, so the fourth box is absent because of the PC version
    // and not because of the data.
    EXPECT_FALSE(p->Sensors->ChkBCH[3]->isVisibleTo(p));
    EXPECT_FALSE(p->Sensors->RBtnBaro[0]->isVisibleTo(p) || p->Sensors->LNote->isVisibleTo(p));
    EXPECT_FALSE(p->GrBoxEvents->isVisibleTo(p) || p->GroupBox1->isVisibleTo(p));

    // 286: the output events; a word no item holds shows none and goes back as read.
    auto v286 = make(286, 0x011F, {{40, 0x12}, {41, 0x34}, {9, 0x03}, {160, 0x7F}});
    p = dynamic_cast<TMPress*>(v286.get());
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->GrBoxEvents->isVisibleTo(p));
    EXPECT_FALSE(p->GroupBox1->isVisibleTo(p));
    EXPECT_EQ(p->CoBoxOut->currentIndex(), -1);
    // Firmware 287: no corrections; in normal mode no units or limits.
    EXPECT_FALSE(p->CheckBox1->isVisibleTo(p) || p->ValidateEdit[0]->isVisibleTo(p));
    EXPECT_FALSE(p->Press.Unit->isEnabled());
    EXPECT_TRUE(p->ValidateSaveData());
    // The same list serves for reading and writing, so the read entries must go before the write
    // data is collected.
    p->FModuleDataList.Clear();
    p->GetWriteData();
    TItems items;
    for (auto& d : p->FModuleDataList) items.push_back({d->FAddr, d->FValue});
    // 4 name bytes, 11 settings, two channel names of 4 bytes and the two sensor bytes, 25 in all.
    // The indexes below follow from this order: settings from 4, names from 15 and 19.
    ASSERT_EQ(items.size(), 4u + 11 + 8 + 2);
    EXPECT_EQ(items[4], (std::pair<int, int>{9, 0x01})); // bit 1 of the firmware without corrections dropped
    EXPECT_EQ(TItems(items.begin() + 13, items.begin() + 15), (TItems{{40, 0x12}, {41, 0x34}}));
    EXPECT_EQ(items[15].first, 128);
    EXPECT_EQ(items[19].first, 144);
    p->CoBoxOut->setCurrentIndex(0);
    p->FModuleDataList.Clear();
    p->GetWriteData();
    items.clear();
    for (auto& d : p->FModuleDataList) items.push_back({d->FAddr, d->FValue});
    // Picking the first event replaces the unknown word 0x1234 with that item's own value.
    EXPECT_EQ(TItems(items.begin() + 13, items.begin() + 15), (TItems{{40, 0xFF}, {41, 0xD9}}));

    // Read only: every input disabled.
    std::unique_ptr<TBaseFrame> ro(FindFrameClass(2, 290)(nullptr, 2, 0x0120, 290, "", "GV5", TAccessMode::ReadOnly));
    ro->GetAddresses();
    ro->ShowFrame();
    p = dynamic_cast<TMPress*>(ro.get());
    ASSERT_TRUE(p);
    // One input from each part of the page stands for the rest. The casts give the braced list a
    // single element type, without which the loop would not compile.
    for (QWidget* w : {static_cast<QWidget*>(p->CBoxRate), static_cast<QWidget*>(p->Ratio->RBtnPandT),
                       static_cast<QWidget*>(p->Press.Name), static_cast<QWidget*>(p->Sensors->ChkBCH[0]),
                       static_cast<QWidget*>(p->ValidateEdit[0]), static_cast<QWidget*>(p->ComboBox1),
                       static_cast<QWidget*>(p->BtnDefault)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
}

} // namespace
