// The flow module page and the acceleration page of PC version 1.20 in the
// modular set-up window against a simulated QirKa with both modules on its
// bus, offscreen: read, change, write (the bytes that reach the modules'
// memories, in the order they are written), read again.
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

#include "device/tests/CommTestSupport.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uInstallConfig.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/tests/ui/FrameTestSteps.h"
#include "modular_setup/frames/ui/uMDRUV.h"
#include "modular_setup/frames/ui/uMOMT7.h"
#include "modular_setup/frames/ui/uModuleFrames.h"
#include "modular_setup/ui/uMain.h"
#include "sim/SimQirKa.h"

namespace {

using namespace modsetup;
using TItems = std::vector<std::pair<int, int>>;
using TMem = std::array<uint8_t, 256>;

// Replaces the dialogs that would wait for a user: a password request gets an empty answer and
// messages are dropped, so a job can run to its end unattended.
class TQuietDialogs : public ISetupJobDialogs {
public:
    std::string AskPassword(const std::string&) override { return ""; }
    void ShowBox(const std::string&, const std::string&) override {}
};

// Used in two places that have to agree: the code file of the fixture and the value a test passes
// to Window to get internal mode.
constexpr int cInternCode = 4711;
// Counted from 1 in the order of the logger's module list. The matching tab has the index Module +
// 1, and the parameter memory the index Module - 1.
constexpr int cFlow = 1, cAccel = 2; // plug-in module numbers

void Put3(TMem& m, int a, uint8_t e, uint8_t m2, uint8_t m1) { m[size_t(a)] = e, m[size_t(a + 1)] = m2, m[size_t(a + 2)] = m1; }
// Copies exactly four characters with no terminator, so the caller has to pad shorter texts with
// spaces.
void PutText(TMem& m, int a, const char* t)
{
    for (int i = 0; i < 4; ++i) m[size_t(a + i)] = uint8_t(t[i]);
}

// A flow module (class 16, PC version 1.0) and an acceleration module (class
// 3, PC version 1.20).
std::shared_ptr<sim::TSimQirKa> CalibLogger()
{
    // Registers are filled with 32-bit words, highest byte first. The register values have to be
    // in place because a read covers the interface page too.
    auto k = sim::MakeQirKa();
    auto put32 = [&k](int a, uint32_t v) {
        for (int i = 0; i < 4; ++i) k->Registers[size_t(a + i)] = uint8_t(v >> (24 - 8 * i));
    };
    // Battery figures the interface page accepts.
    for (int i = 0; i < 5; ++i) put32(128 + 4 * i, uint32_t(770 - 154 * i) * 225000);
    put32(148, 500000);
    put32(152, 30000);
    for (int i = 0; i < 4; ++i) put32(156 + 4 * i, i == 0 ? 20 : 5000 * i);
    k->Registers[172] = 0x02, k->Registers[173] = 0x87;
    k->Registers[174] = 0x02, k->Registers[175] = 0x22;
    // Builds a module whose own version equals its PC version. Byte 0 of its memory is the bus
    // address, and the name is kept both in the module record and in bytes 1 to 4.
    auto module = [](uint16_t cls, uint16_t pc, const char* name, uint8_t addr) {
        sim::TSimQirKa::TModule m;
        m.IdClass = cls;
        m.IdVersion = m.IdVersionPc = pc;
        m.Name = name;
        m.Params[0] = addr;
        PutText(m.Params, 1, name);
        return m;
    };
    // The versions are high byte and low byte: 256 = 0x0100 is 1.0, and 276 = 0x0114 is 1.20
    // because 0x14 is 20.
    k->Modules = {module(16, 256, "DRUV", 1), module(3, 276, "OMT7", 2)};

    TMem& f = k->Modules[0].Params;
    f[9] = 0x85;
    f[16] = 0x03, f[17] = 0xE8; // 1000: no item
    f[20] = 4;
    f[32] = 3;
    // One bit per channel from bit 0: 1 + 2 + 8 = 0x0B leaves channel 3 switched off.
    f[78] = 0x0B; // channels 1, 2, 4
    for (int c = 0; c < 4; ++c) {
        const int b = 128 + 16 * c;
        PutText(f, b, (std::string("CH") + char('1' + c) + " ").c_str());
        PutText(f, b + 4, "cnts");
        f[size_t(b + 10)] = 0xD8, f[size_t(b + 11)] = 0xF0; // -10000
        f[size_t(b + 14)] = 0x27, f[size_t(b + 15)] = 0x10; // 10000
        Put3(f, 48 + 3 * c, 0x7F, 0, 0);                    // sensitivity 1
    }
    Put3(f, 63, 0x7B, 0x4C, 0xCD); // zero point 2: 0.1 as stored
    f[144 + 9] = 1;

    TMem& a = k->Modules[1].Params;
    // 0x0400 in bytes 16/17 is 1024, the 1 s interval, so here a write keeps the rate and only
    // adds the second copy at 18.
    a[9] = 0x81, a[16] = 0x04, a[20] = 2, a[32] = 1, a[35] = 1, a[72] = 0xFF;
    for (int c = 0; c < 3; ++c) {
        const int b = 128 + 16 * c;
        PutText(a, b, (std::string(1, "XYZ"[c]) + "   ").c_str());
        PutText(a, b + 4, "g   ");
        a[size_t(b + 9)] = 3;
        a[size_t(b + 10)] = 0x12; // limit words: never shown or written
    }
    // 2g: sensitivities 1, 2, 4; 10g: 0.1, 0.5, 0.25 and zero point X -2.
    // The factory values equal them.
    for (int base : {48, 208}) Put3(a, base, 0x7F, 0, 0), Put3(a, base + 6, 0x80, 0, 0), Put3(a, base + 12, 0x81, 0, 0);
    // A range takes 18 bytes: for each axis three bytes of sensitivity, then three of zero point.
    // The 10g values in use start at 96 and their factory copies at 226, which is 208 + 18.
    for (int base : {96, 226}) {
        Put3(a, base, 0x7B, 0x4C, 0xCD), Put3(a, base + 3, 0x80, 0x80, 0);
        Put3(a, base + 6, 0x7E, 0, 0), Put3(a, base + 12, 0x7D, 0, 0);
    }
    return k;
}

class CalibFrames : public ::testing::Test {
protected:
    // The model is declared before the logger in the class, so it exists when the logger is
    // constructed with it.
    CalibFrames() : model(CalibLogger()), logger(sim::TFamily::Crc16, model, 115200)
    {
        // Jobs run beside the user interface. The main thread has to be named and the Qt
        // synchronisation installed before a window starts one, and the page classes registered
        // before a read can build pages.
        SetMainThread(std::this_thread::get_id());
        InstallQtSynchronize();
        RegisterModuleFrames(ModuleFrameClasses());
    }
    std::unique_ptr<TMain> Window(int Intern = 0)
    {
        // The setting is global, so it is assigned for every window, also with 0; otherwise
        // internal mode would carry over from an earlier test.
        RegCommon.iRegIntern = Intern;
        auto w = std::make_unique<TMain>();
        w->JobDialogs = std::make_shared<TQuietDialogs>();
        w->ComboBoxCom->setCurrentText(QString::fromStdString(logger.PortName()));
        w->show();
        // Typing needs the focus, which only the active window hands out.
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    // A click on Read or Write, with the boxes it showed (answered by Answers).
    std::vector<std::string> Run(TMain& w, QPushButton* b, std::vector<QMessageBox::StandardButton> Answers = {})
    {
        EXPECT_TRUE(b->isEnabled());
        // The watcher lives for this one call. It collects the texts of the boxes and answers them
        // from the given list, so a box cannot hold up the click.
        TBoxWatcher boxes;
        boxes.Answers = std::move(Answers);
        // Cleared on every run, so Writes holds only what the latest click sent.
        logger.Modify([&] { model->Writes.clear(); });
        QTest::mouseClick(b, Qt::LeftButton);
        // The click only starts the job. The loop keeps events running until it has finished, for
        // at most 60 seconds.
        EXPECT_TRUE(SpinUntil([&] { return !w.JobRunning(); }, 60000));
        return boxes.Texts;
    }
    // The module's page, made the current tab (what the user types into).
    template <class T>
    T* Page(TMain& w, int Module)
    {
        auto* f = dynamic_cast<T*>(w.ModuleFrames().at(size_t(Module + 1)));
        // Not fatal: a wrong page type is reported and null returned, so callers check the pointer
        // before they use it.
        EXPECT_NE(f, nullptr) << Module;
        w.PageControl1->setCurrentIndex(Module + 1);
        return f;
    }
    // The writes to plug-in module m after its name bytes.
    TItems WritesTo(int m)
    {
        TItems r;
        for (auto& wr : model->Writes)
            if (wr.Target == m) r.push_back({wr.Addr, wr.Value});
        EXPECT_GE(r.size(), 4u);
        // Drops the four name bytes. The min keeps the iterator inside the list when fewer writes
        // came, so the check above reports a failure instead of the erase running past the end.
        r.erase(r.begin(), r.begin() + std::min<size_t>(4, r.size()));
        return r;
    }
    // Gives the live memory, not a copy: a later write by the window shows through it. Tests that
    // build an expectation copy it into a TMem first.
    TMem& Mem(int m) { return model->Modules[size_t(m - 1)].Params; }
    void Picture(TMain& w, int Module, const char* Name)
    {
        // Pictures are taken only when the environment names a directory; otherwise the tests
        // leave no files and the current tab stays as it is.
        if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR")) {
            w.PageControl1->setCurrentIndex(Module + 1);
            QApplication::processEvents();
            w.grab().save(QString("%1/%2.png").arg(dir, Name));
        }
    }
    // The bytes of Mem at these addresses, in this order.
    static TItems Bytes(const TMem& Mem, const std::vector<int>& Addrs)
    {
        TItems r;
        for (int a : Addrs) r.push_back({a, Mem[size_t(a)]});
        return r;
    }
    static std::vector<int> Span(int First, int Last)
    {
        std::vector<int> r;
        for (int a = First; a <= Last; ++a) r.push_back(a);
        return r;
    }
    // Clicks near the left edge, on the indicator, because a box stretched by its layout does not
    // react beyond its caption.
    static void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2)); }

    // Declared first, so the fake clock is in place before the model and the logger are built and
    // goes away after them.
    commtest::TFakeClockScope clock;
    std::shared_ptr<sim::TSimQirKa> model;
    sim::TSimLogger logger;
    TInternCodeFile FIni{"qir_calibframes", cInternCode};
};

const std::vector<std::string> cRefused = {"Ung\u00fcltige Eingabe(n)!"};

// The flow module's write order after the name bytes.
std::vector<int> FlowOrder()
{
    // Lists addresses only; Bytes pairs them with the expected memory. The channel mask at 78
    // comes after all the calibration, and the channel blocks follow without offsets 8, 12 and 13.
    std::vector<int> r = {9, 16, 17, 18, 19, 20, 32};
    for (int c = 0; c < 4; ++c)
        for (int base : {48 + 3 * c, 60 + 3 * c})
            for (int i = 0; i < 3; ++i) r.push_back(base + i);
    r.push_back(78);
    for (int b = 128; b < 192; b += 16)
        for (int o : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 14, 15}) r.push_back(b + o);
    return r;
}

TEST_F(CalibFrames, FlowModuleNormalMode)
{
    auto w = Window();
    EXPECT_EQ(Run(*w, w->btnRead), std::vector<std::string>{});
    TMDRUV* f = Page<TMDRUV>(*w, cFlow);
    ASSERT_TRUE(f);
    EXPECT_EQ(w->PageControl1->tabText(cFlow + 1), "DRUV");
    EXPECT_EQ(f->CBoxRate->currentText(), "      1/s");
    EXPECT_EQ(f->RecRate->text(), "4");
    EXPECT_TRUE(f->ChBoxCh[0]->isChecked() && f->ChBoxCh[1]->isChecked() && f->ChBoxCh[3]->isChecked());
    EXPECT_FALSE(f->ChBoxCh[2]->isChecked());
    // 0.1 does not fit into 15 mantissa bits. The stored 0x4CCD is 19661, and (1 + 19661 / 32768)
    // / 16 gives the 0.100000381469727 shown.
    EXPECT_EQ(f->Channels[1].Zero->text(), "0.100000381469727");
    EXPECT_EQ(f->Channels[1].Max->text(), "1000");
    EXPECT_TRUE(f->Channels[0].Unit->isEnabled() && f->Channels[0].DP->isEnabled() && f->Channels[0].Min->isEnabled());
    EXPECT_TRUE(f->GrBoxTest->isHidden());
    Picture(*w, cFlow, "qirka_set_up_TMDRUV");

    Click(f->ChBoxCh[0]);
    Click(f->ChBoxCh[2]);
    Retype(f->Channels[0].Sens, "31.3"); // 32019.9 at the top reading
    EXPECT_FALSE(f->Channels[0].Zero->IsValid());
    // Moves to another tab on purpose, so that the refused write has to bring the module's page
    // back by itself.
    w->PageControl1->setCurrentIndex(0);
    EXPECT_EQ(Run(*w, w->btnWrite), cRefused);
    EXPECT_TRUE(model->Writes.empty());
    EXPECT_EQ(w->PageControl1->currentIndex(), cFlow + 1); // the first refused field's page
    EXPECT_EQ(w->focusWidget(), f->Channels[0].Zero);

    Retype(f->Channels[0].Sens, "31.25"); // 31968.75
    Retype(f->Channels[1].Name, "Q");
    Retype(f->Channels[3].Zero, "-2");
    EXPECT_EQ(Run(*w, w->btnWrite), std::vector<std::string>{});
    TMem want = Mem(cFlow);
    want[9] = 0x05; // the ramp bit only in internal mode
    want[16] = 0x04, want[17] = 0, want[18] = 0x04, want[19] = 0;
    Put3(want, 48, 0x83, 0x7A, 0x00);
    Put3(want, 69, 0x80, 0x80, 0x00);
    // Channel 1 went off and channel 3 on: 0x0B without bit 0 and with bit 2 is 0x0E.
    want[78] = 0x0E;
    PutText(want, 144, "Q   ");
    EXPECT_EQ(WritesTo(cFlow), Bytes(want, FlowOrder()));
    EXPECT_EQ(Mem(cFlow), want); // the untouched zero point 2 went back as read
    // After a write the edit holds the name as stored, padded to four characters; only the next
    // read shows it trimmed.
    EXPECT_EQ(f->Channels[1].Name->text(), "Q   ");

    EXPECT_EQ(Run(*w, w->btnRead), std::vector<std::string>{});
    f = Page<TMDRUV>(*w, cFlow);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Channels[0].Sens->text(), "31.25");
    EXPECT_EQ(f->Channels[3].Zero->text(), "-2");
    EXPECT_EQ(f->Channels[1].Name->text(), "Q");
    EXPECT_FALSE(f->ChBoxCh[0]->isChecked());
    EXPECT_TRUE(f->ChBoxCh[2]->isChecked());
    EXPECT_EQ(f->CBoxRate->currentIndex(), 11);
}

// Internal mode: an interval outside the list is an extra item; Defaults
// and at once a write store 1 s and every channel's defaults.
TEST_F(CalibFrames, FlowModuleDefaultsInInternalMode)
{
    // 0x0800 is 2048, twice the 1 s interval and not in the list, so internal mode has to show it
    // as a number.
    Mem(cFlow)[16] = 0x08, Mem(cFlow)[17] = 0x00;
    auto w = Window(cInternCode);
    EXPECT_EQ(Run(*w, w->btnRead), std::vector<std::string>{});
    TMDRUV* f = Page<TMDRUV>(*w, cFlow);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->CBoxRate->currentText(), "2048");
    EXPECT_FALSE(f->GrBoxTest->isHidden());
    EXPECT_TRUE(f->ChkBoxRamp->isChecked());
    Retype(f->CBoxRate->lineEdit(), "70000");
    // The input is limited to 65536, the longest interval a 16-bit word can express, with 0
    // standing for it.
    EXPECT_EQ(f->CBoxRate->currentText(), "65536");
    EXPECT_EQ(f->FInterval, 65536u);

    Click(f->BtnDefault);
    EXPECT_EQ(f->CBoxRate->currentText(), "      1/s");
    EXPECT_EQ(Run(*w, w->btnWrite), std::vector<std::string>{});
    // Built from zeros instead of the module's memory, because every written byte must come from
    // the defaults. For that reason only the write list is compared, not the whole memory.
    TMem want{};
    PutText(want, 1, "DRUV");
    // 0x85 was read and internal mode would keep its ramp bit, so the 0x05 shows that the defaults
    // clear the ramp.
    want[9] = 0x05, want[16] = 0x04, want[18] = 0x04, want[20] = 1, want[32] = 1, want[78] = 0x0F;
    for (int c = 0; c < 4; ++c) {
        const int b = 128 + 16 * c;
        Put3(want, 48 + 3 * c, 0x7F, 0, 0);
        PutText(want, b, (std::string("CH") + char('1' + c) + " ").c_str());
        PutText(want, b + 4, "cnts");
        want[size_t(b + 10)] = 0xD8, want[size_t(b + 11)] = 0xF0, want[size_t(b + 14)] = 0x27, want[size_t(b + 15)] = 0x10;
    }
    EXPECT_EQ(WritesTo(cFlow), Bytes(want, FlowOrder()));
}

// Only the four name bytes of each axis: unit and decimals are disabled in normal mode and are not
// written.
std::vector<int> Names() { return {128, 129, 130, 131, 144, 145, 146, 147, 160, 161, 162, 163}; }
const std::vector<int> cRecord = {9, 16, 17, 18, 19, 20, 32, 35};

// Normal mode: the range read ($FF: 10g) is shown; a switch keeps what was
// typed for either range; both ranges' values in use are written, never the
// factory values, and the range goes back as 1.
TEST_F(CalibFrames, AccelerationRangesKeepWhatWasTyped)
{
    auto w = Window();
    EXPECT_EQ(Run(*w, w->btnRead), std::vector<std::string>{});
    TMOMT7* f = Page<TMOMT7>(*w, cAccel);
    ASSERT_TRUE(f);
    EXPECT_EQ(w->PageControl1->tabText(cAccel + 1), "OMT7");
    EXPECT_TRUE(f->rbn10g->isChecked());
    EXPECT_EQ(f->Sens[0]->text(), "0.100000381469727");
    EXPECT_EQ(f->Zero[0]->text(), "-2");
    EXPECT_EQ(f->FACSens[1]->text(), "0.5");
    EXPECT_EQ(f->CBoxRate->currentText(), "      1/s");
    EXPECT_TRUE(f->CBoxMemSize->isHidden());
    EXPECT_EQ(f->LMemSize->text(), "  8 Mio. Messwerte");
    EXPECT_FALSE(f->Unit[0]->isEnabled() || f->DP[0]->isEnabled() || f->FACSens[0]->isEnabled());
    EXPECT_TRUE(f->Name[0]->isEnabled() && f->Sens[0]->isEnabled());
    EXPECT_TRUE(f->GrBoxTest->isHidden());
    Picture(*w, cAccel, "qirka_set_up_TMOMT7");

    Click(f->rbn2g);
    EXPECT_EQ(f->Sens[1]->text(), "2");
    // Typed into the 2g range and then hidden by the switch. Its return further down shows that
    // the page keeps separate values for each range.
    Retype(f->Sens[0], "3");
    Click(f->rbn10g);
    EXPECT_EQ(f->Sens[0]->text(), "0.100000381469727");
    Retype(f->Zero[1], "-0.5");
    Click(f->rbn2g);
    EXPECT_EQ(f->Sens[0]->text(), "3");
    Click(f->rbn10g);
    EXPECT_EQ(f->Zero[1]->text(), "-0.5");
    Retype(f->Name[1], "ab");
    // A divider of 0 is refused, and the write must go through once 2 is entered again.
    Retype(f->RecRate, "0");
    EXPECT_EQ(Run(*w, w->btnWrite), cRefused);
    Retype(f->RecRate, "2");

    EXPECT_EQ(Run(*w, w->btnWrite), std::vector<std::string>{});
    TMem want = Mem(cAccel);
    Put3(want, 48, 0x80, 0x40, 0x00);  // 3
    // The zero point of Y in the 10g range: 96 + 6 for the axis + 3 behind its sensitivity = 105.
    Put3(want, 105, 0x7E, 0x80, 0x00); // -0.5
    want[9] = 0x01;
    want[18] = 0x04;
    PutText(want, 144, "ab  ");
    // The range was read as 0xFF, which shows 10g, and is written as the plain code 1.
    want[72] = 1;
    // Both ranges go out whichever is shown, then the recording settings and names, and the range
    // byte last.
    std::vector<int> order = Span(48, 65);
    for (auto part : {Span(96, 113), cRecord, Names(), std::vector<int>{72}}) order.insert(order.end(), part.begin(), part.end());
    EXPECT_EQ(WritesTo(cAccel), Bytes(want, order));
    EXPECT_EQ(Mem(cAccel), want);

    EXPECT_EQ(Run(*w, w->btnRead), std::vector<std::string>{});
    f = Page<TMOMT7>(*w, cAccel);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Zero[1]->text(), "-0.5");
    EXPECT_EQ(f->Name[1]->text(), "ab");
    Click(f->rbn2g);
    EXPECT_EQ(f->Sens[0]->text(), "3");
}

// Outside internal mode Defaults makes the factory values shown the values
// in use of that range; the other range keeps its own.
TEST_F(CalibFrames, AccelerationDefaultsTakeTheFactoryValuesShown)
{
    // The factory value is set apart from the 0.1 in use, so the text after Defaults tells which
    // of the two was taken.
    Put3(Mem(cAccel), 226, 0x7C, 0x00, 0x00); // factory 10g sensitivity X 0.125
    Put3(Mem(cAccel), 48, 0x85, 0x00, 0x00);  // 2g sensitivity X 64, factory 1
    PutText(Mem(cAccel), 128, "Q   ");
    auto w = Window();
    EXPECT_EQ(Run(*w, w->btnRead), std::vector<std::string>{});
    TMOMT7* f = Page<TMOMT7>(*w, cAccel);
    ASSERT_TRUE(f);
    Click(f->BtnDefault);
    EXPECT_EQ(f->Sens[0]->text(), "0.125");
    EXPECT_EQ(f->Name[0]->text(), "X");
    EXPECT_TRUE(f->rbn10g->isChecked());
    EXPECT_EQ(Run(*w, w->btnWrite), std::vector<std::string>{});
    const TItems wr = WritesTo(cAccel);
    // The ranges below are cut out by position, so at least the two calibration blocks of 18 bytes
    // have to be there.
    ASSERT_GE(wr.size(), 36u);
    // The 2g sensitivity is still 64 (0x85 is 2^6) and not the factory's 1: Defaults touched only
    // the range on show.
    EXPECT_EQ(TItems(wr.begin(), wr.begin() + 3), (TItems{{48, 0x85}, {49, 0}, {50, 0}}));
    EXPECT_EQ(TItems(wr.begin() + 18, wr.begin() + 21), (TItems{{96, 0x7C}, {97, 0}, {98, 0}}));
    // The factory values start at 208, so no address from there on may appear outside internal
    // mode.
    for (auto [a, v] : wr) EXPECT_LT(a, 208) << a;
    EXPECT_EQ(Mem(cAccel)[128], 'X');
}

// Internal mode: a calibration equal to the factory's is written without a
// question, the factory values first; a differing one asks, No writes no
// calibration but the rest, Yes all of it.
TEST_F(CalibFrames, AccelerationInternalCalibrationQuestion)
{
    auto w = Window(cInternCode);
    EXPECT_EQ(Run(*w, w->btnRead), std::vector<std::string>{});
    TMOMT7* f = Page<TMOMT7>(*w, cAccel);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->Unit[2]->isEnabled() && f->FACZero[2]->isEnabled());
    EXPECT_FALSE(f->CBoxMemSize->isHidden());
    EXPECT_TRUE(f->LMemSize->isHidden());
    EXPECT_FALSE(f->GrBoxTest->isHidden());
    Picture(*w, cAccel, "qirka_set_up_TMOMT7_intern");

    EXPECT_EQ(Run(*w, w->btnWrite), std::vector<std::string>{});
    // Both factory ranges come first, 2 * 18 = 36 bytes from 208 to 243, followed by the values in
    // use.
    std::vector<int> order = Span(208, 243);
    for (auto part : {Span(48, 65), Span(96, 113), cRecord}) order.insert(order.end(), part.begin(), part.end());
    // Internal mode also writes unit and decimals of each axis, the offsets 4 to 7 and 9 that
    // normal mode leaves out.
    for (int b : {128, 144, 160})
        for (int o : {0, 1, 2, 3, 4, 5, 6, 7, 9}) order.push_back(b + o);
    order.push_back(72);
    TMem want = Mem(cAccel);
    want[18] = 0x04;
    want[72] = 1;
    EXPECT_EQ(WritesTo(cAccel), Bytes(want, order));

    // A single ends at about 3.4e38. The value is typed in 10g and the page then switched to 2g,
    // so the refusal concerns a field that is not on show.
    Retype(f->Sens[2], "1e39"); // beyond a single
    Click(f->rbn2g);
    EXPECT_EQ(Run(*w, w->btnWrite), cRefused);
    EXPECT_TRUE(f->rbn10g->isChecked()); // the range that holds it is shown again
    EXPECT_EQ(w->focusWidget(), f->Sens[2]);
    // 0.2 in use against 0.25 from the factory is the difference that raises the question.
    Retype(f->Sens[2], "0.2");
    Retype(f->Unit[0], "m");
    const std::string question = "Kalibrierwerte und Werkseinstellungen sind nicht identisch!\rtrotzdem \u00fcberschreiben?";
    EXPECT_EQ(Run(*w, w->btnWrite, {QMessageBox::No}), std::vector<std::string>{question});
    // After No, none of the three calibration areas may be written: 48 to 65, 96 to 113 and
    // everything from 208. The changed unit still goes out.
    for (auto [a, v] : WritesTo(cAccel)) EXPECT_TRUE(a < 48 || (a > 65 && a < 96) || (a > 113 && a < 208)) << a;
    EXPECT_EQ(Mem(cAccel)[132], 'm');
    // The exponent byte of the 10g Z sensitivity is still that of 0.25, although 0.2 stands in the
    // edit.
    EXPECT_EQ(Mem(cAccel)[108], 0x7D);

    EXPECT_EQ(Run(*w, w->btnWrite, {QMessageBox::Yes}), std::vector<std::string>{question});
    const TItems wr = WritesTo(cAccel);
    ASSERT_GE(wr.size(), 72u);
    EXPECT_EQ(wr[0].first, 208);
    EXPECT_EQ(wr[36].first, 48);
    // 36 factory bytes, 18 of the 2g range and 12 for the X and Y axes put the Z sensitivity at
    // position 66, address 108. The bytes are 0.2 rounded to 15 mantissa bits.
    EXPECT_EQ(TItems(wr.begin() + 66, wr.begin() + 69), (TItems{{108, 0x7C}, {109, 0x4C}, {110, 0xCD}}));
    EXPECT_EQ(Run(*w, w->btnRead), std::vector<std::string>{});
    EXPECT_EQ(Page<TMOMT7>(*w, cAccel)->Sens[2]->text(), "0.200000762939453");
    // Yes writes the factory values too, but as the page holds them, so they keep 0.25 and do not
    // follow the value in use.
    EXPECT_EQ(Page<TMOMT7>(*w, cAccel)->FACSens[2]->text(), "0.25");
}

// Read only: every input of both pages disabled; in English the captions
// come from the program's text table, the ones marked German only stay.
TEST(CalibPages, ReadOnlyAndEnglishCaptions)
{
    language1v1::ApplyLanguage(QirKaSetupLanguageTable(), 1);
    TMDRUV flow(nullptr, 16, 256, 256, "", "DRUV", TAccessMode::ReadOnly);
    flow.Init();
    TMOMT7 acc(nullptr, 3, 276, 276, "", "OMT7", TAccessMode::ReadOnly);
    acc.Init();
    // Captions are taken in Init, so the table can go back to German here while both pages keep
    // their English texts for the checks below.
    language1v1::ApplyLanguage(QirKaSetupLanguageTable(), 0);
    for (TBaseFrame* f : std::initializer_list<TBaseFrame*>{&flow, &acc}) {
        f->GetAddresses();
        f->ShowFrame();
        f->show();
    }
    EXPECT_EQ(flow.ChBoxCh[0]->text(), "Channel 1");
    EXPECT_EQ(flow.LNotes[3]->text(), "range of readings: 0 ..1023");
    EXPECT_EQ(flow.GrBoxMeas->title(), "Measurement");
    EXPECT_EQ(acc.LFACZero->text(), "zero point");
    EXPECT_EQ(acc.LZero->text(), "Zero point");
    EXPECT_EQ(acc.LAxis[1]->text(), "Y-Achse");
    EXPECT_EQ(acc.Label1->text(), "Messbereich");
    EXPECT_EQ(acc.RBtnStop->text(), "stops and also halts all other modules");

    // Takes samples of each kind of input from both pages; the object name in the message
    // identifies the one that failed.
    for (QWidget* w : std::initializer_list<QWidget*>{flow.ChBoxCh[3], flow.Channels[2].Sens, flow.Channels[0].Name,
                                                       flow.CBoxRate, flow.RecRate, flow.EdModName, flow.BtnDefault,
                                                       acc.rbn2g, acc.rbn10g, acc.Sens[0], acc.Name[2], acc.CBoxRate,
                                                       acc.LMemSize, acc.BtnDefault})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(acc.CBoxMemSize->isHidden());
    EXPECT_FALSE(acc.LMemSize->isHidden());
    EXPECT_TRUE(flow.GrBoxTest->isHidden() && acc.GrBoxTest->isHidden());
}

} // namespace
