// Every registered module frame against the simulated QirKa: a module of its
// class and PC version with a filled memory is read, written without a touch,
// and its memory must be what it was, but for the bytes its frame sets on
// every write (the allow-list below). A frame that refuses what it read (an
// invalid value the user has to correct) writes nothing, which is noted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "modular_setup/frames/tests/ui/FrameTestSteps.h"
#include "device/tests/CommTestSupport.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "modular_setup/frames/ui/uModuleFrames.h"
#include "modular_setup/ui/uFrameClassList.h"
#include "modular_setup/ui/uMain.h"
#include "modular_setup/uFrameRegistry.h"
#include "sim/SimQirKa.h"

namespace {

using namespace modsetup;
using TMem = std::array<uint8_t, 256>;

constexpr int cInternCode = 4242;
const std::string cRefused = "Ung\u00fcltige Eingabe(n)!";

// Bytes a frame sets on every write, whatever was read: Mask the bits that
// may change (Text: a fixed-width text, written trimmed and blank-padded from
// its field, where a byte outside the module's character set shows and goes
// back as a blank, so any byte of the character set may come back), in
// Mode only (Any, or normal or internal), with RampOff only when bit 7 of
// the byte read is clear, with ZeroFloat3 only in a three-byte float from
// First whose exponent byte read 0 (the value 0, written as zero bytes).
enum class TWhen { Any, Normal, Intern };
struct TAllowed {
    const char* Frames; // names separated by blanks; "*" every plug-in frame
    int First, Last;    // addresses
    uint8_t Mask;
    TWhen Mode;
    const char* Why;
    bool Text = false;
    bool RampOff = false;
    bool ZeroFloat3 = false;
};
constexpr uint8_t cText = 0xFF;

const TAllowed cAllowed[] = {
    // Every plug-in frame.
    {"*", 1, 4, cText, TWhen::Any, "module name: a fixed-width text", true},
    {"TMBase", 1, 4, cText, TWhen::Any, "module name: a fixed-width text", true},
    {"*", 18, 19, 0xFF, TWhen::Any, "not read: written as a copy of the interval word 16-17"},
    {"TMPress TMAccel TMEKU6 TMK7W4 TMQel2_2 TMQel2_3 TMQel2 TMR59 TMJW TMGV9 TMDRUV TMK3_8 TMOMT7", 16, 17, 0xFF,
     TWhen::Normal, "outside internal mode an interval no list item holds selects the 1/s item and becomes 1024"},
    {"*", 32, 32, 0xFC, TWhen::Any, "record flags: bits 0-1 from their controls, bits 2-7 written 0"},
    {"TMAccel TMAccFast TMK7W4 TMQel2_2 TMQel2_3 TMQel2 TMR59 TMJW TMGV9 TMOMT7", 9, 9, 0x80, TWhen::Normal,
     "test ramp bit 7: set only when ticked in internal mode"},
    {"TMPress TMAccel TMUZD TMAccFast TMQel2_3 TMK3_8 TMOMT7", 35, 35, 0xFF, TWhen::Any,
     "memory size: a value above 2 shows as the first item, and the item shown is written"},
    // Base module.
    {"TMBase", 16, 16, 0xFC, TWhen::Any, "start flags: built from the two start controls (0 to 3)"},
    {"TMBase", 17, 17, 0xFF, TWhen::Any, "countdown: a value below 4 is raised to 4"},
    {"TMBase", 32, 33, 0xFF, TWhen::Any, "contrast 0..7, brightness 0..63: the slider's position, its end beyond"},
    {"TMBase", 5, 7, 0xFF, TWhen::Intern, "serial number: bytes that are not BCD digits show and go back as 0"},
    {"TMBase", 48, 48, 0xFF, TWhen::Intern, "memory display: 0, 1 or 2 from its radio buttons"},
    {"TMBase", 80, 97, cText, TWhen::Any, "logger name and file-name characters: fixed-width texts", true},
    // Pressure.
    {"TMPress", 9, 9, 0xFE, TWhen::Normal, "outside internal mode byte 9 holds only the bits of its two boxes"},
    {"TMPress", 9, 9, 0x7E, TWhen::Intern, "without the ramp ticked the bits without a box are cleared", false, true},
    {"TMPress", 40, 40, 0x7E, TWhen::Any, "trigger: only the bits 0x81 count; written 0, 0x80 or 0x81"},
    {"TMPress TMQel2 TMGV9", 128, 135, cText, TWhen::Any, "channel name and unit", true},
    {"TMPress TMQel2 TMGV9", 144, 151, cText, TWhen::Any, "channel name and unit", true},
    // Acceleration, electrical and flow, valve test frames: names and units.
    {"TMAccel TMOMT7 TMEKU6 TMDRUV", 128, 167, cText, TWhen::Any, "axis or channel names and units", true},
    {"TMEKU6 TMDRUV", 176, 183, cText, TWhen::Any, "channel name and unit", true},
    {"TMAccel TMOMT7", 48, 65, 0xFF, TWhen::Any, "a float with exponent byte 0 is 0, written as zero bytes", false,
     false, true},
    {"TMOMT7", 72, 72, 0xFE, TWhen::Any, "measuring range: bit 0 only, written 0 or 1"},
    {"TMR59 TMJW", 128, 135, cText, TWhen::Any, "channel name and unit", true},
    // Electrocardiogram.
    {"TMUZD", 16, 17, 0xFF, TWhen::Any, "measuring interval: always written as the word 5"},
    {"TMUZD", 48, 48, 0xFF, TWhen::Any, "inputs: always written as 5 (input 1 active, negative input)"},
    {"TMUZD", 49, 49, 0xFF, TWhen::Any, "display and record bits: built from the measuring type and the filter"},
    {"TMUZD", 50, 51, 0xFF, TWhen::Any, "sensitivity and zero point: slider positions 0..31 (51 inverted)"},
    {"TMUZD", 128, 159, cText, TWhen::Any, "names and units; 156-159 a copy of the pulse unit", true},
    // Fast acceleration.
    {"TMAccFast", 96, 103, cText, TWhen::Any, "channel name and unit", true},
    // Analog/digital, PC version 1.0.
    {"TMK7W4", 48, 48, 0xFF, TWhen::Any, "recorded analog channels: built from the two boxes by the divider"},
    {"TMK7W4", 96, 97, 0xC0, TWhen::Any, "digital events and levels: bits 0-5 from their controls, 6-7 written 0"},
    {"TMK7W4", 98, 99, 0x3F, TWhen::Any, "analog events: bits 6 and 7 from their boxes, the other bits 0"},
    {"TMK7W4", 128, 187, cText, TWhen::Any, "names and the analog 1 unit", true},
    {"TMK7W4", 196, 199, cText, TWhen::Any, "analog 2 unit", true},
    {"TMK7W4", 208, 211, cText, TWhen::Any, "digital unit", true},
    // Humidity frames.
    {"TMQel2_2 TMQel2_3", 49, 49, 0xFC, TWhen::Any, "bits 0 and 1 from their boxes, the others written 0"},
    {"TMQel2_2", 50, 51, 0x30, TWhen::Any, "events: bits 0-3, 6 and 7 from their controls, 4-5 written 0"},
    {"TMQel2_2 TMQel2_3", 128, 147, cText, TWhen::Any, "humidity names and unit", true},
    {"TMQel2_2 TMQel2_3", 156, 175, cText, TWhen::Any, "temperature names and unit", true},
    {"TMQel2", 48, 48, 0xFF, TWhen::Intern, "written as 255 in internal mode"},
    // Four-channel analog input.
    {"TMK3_8", 96, 96, 0xF0, TWhen::Any, "channels recorded: bits 0-3 from the boxes, bits 4-7 written 0"},
    {"TMK3_8", 99, 99, 0xF9, TWhen::Any, "gain code: the low three bits read, the item's code written (5 as 4, 6 as 7)"},
    {"TMK3_8", 101, 101, 0xF9, TWhen::Any, "gain code: as byte 99"},
    {"TMK3_8", 103, 103, 0xF9, TWhen::Any, "gain code: as byte 99"},
    {"TMK3_8", 105, 105, 0xF9, TWhen::Any, "gain code: as byte 99"},
    {"TMK3_8", 100, 106, 0xF8, TWhen::Any, "inputs (even addresses): the low three bits read, the item index written"},
    {"TMK3_8", 128, 171, cText, TWhen::Any, "names and units; always \"Trig\", \"t   \" at 144-151 and \"ms  \" at 168-171",
     true},
};

// A frame of the table: module class, PC version and firmware version.
struct TCase {
    uint16_t Class, Pc, Fw;
    const char* Frame;
};

// Every registration, and the pressure firmware without the corrections.
std::vector<TCase> Cases()
{
    std::vector<TCase> r;
    for (const auto& g : FrameRegistrations()) r.push_back({g.Class, g.PCVersion, g.PCVersion, g.FrameName});
    r.push_back({2, 290, 287, "TMPress"});
    return r;
}

enum class TFill { Zeros, Ones, Random1, Random2, Plausible };
const char* FillName(TFill f)
{
    switch (f) {
    case TFill::Zeros: return "all 0x00";
    case TFill::Ones: return "all 0xFF";
    case TFill::Random1: return "random seed 1";
    case TFill::Random2: return "random seed 2";
    case TFill::Plausible: return "plausible";
    }
    return "";
}

TMem RandomFill(unsigned Seed)
{
    std::mt19937 g(Seed);
    TMem m;
    for (auto& b : m) b = uint8_t(g());
    return m;
}

bool IsBase(const TCase& c) { return c.Class == 0 || c.Class == 17 || c.Class == 18; }
bool IsInterface(const TCase& c) { return c.Class == 1; }

class WriteBack : public ::testing::TestWithParam<TCase> {
protected:
    class TSilentDialogs : public ISetupJobDialogs {
    public:
        std::string AskPassword(const std::string&) override { return ""; }
        void ShowBox(const std::string&, const std::string&) override {}
    };

    WriteBack() : model(sim::MakeQirKa()), logger(sim::TFamily::Crc16, model, 115200)
    {
        SetMainThread(std::this_thread::get_id());
        InstallQtSynchronize();
        RegisterModuleFrames(ModuleFrameClasses());
        FBaseParams = model->Params;
        FRegisters = model->Registers;
        // Battery figures the interface page accepts.
        auto put32 = [this](int a, uint32_t v) {
            for (int k = 0; k < 4; ++k) FRegisters[size_t(a + k)] = uint8_t(v >> (24 - 8 * k));
        };
        for (int i = 0; i < 5; ++i) put32(128 + 4 * i, uint32_t(770 - 154 * i) * 225000);
        put32(148, 500000);
        put32(152, 30000);
        const uint32_t dch[] = {20, 5000, 10000, 15000};
        for (int i = 0; i < 4; ++i) put32(156 + 4 * i, dch[i]);
        FRegisters[172] = 0x02, FRegisters[173] = 0x87;
        FRegisters[174] = 0x02, FRegisters[175] = 0x22;
    }

    // The memory the case's module has in the simulator.
    TMem& Target()
    {
        const TCase& c = GetParam();
        if (IsBase(c)) return model->Params;
        if (IsInterface(c)) return model->Registers;
        return model->Modules[0].Params;
    }
    size_t TargetFrame() const
    {
        const TCase& c = GetParam();
        return IsBase(c) ? 0 : IsInterface(c) ? 1 : 2;
    }
    // The logger with the case's module holding Mem; the others as they
    // accept a write.
    void Setup(const TMem& Mem)
    {
        const TCase& c = GetParam();
        logger.Modify([&] {
            // A logger at rest: the Autostart answer of the last write may
            // have started a record.
            *model = *sim::MakeQirKa();
            model->Params = FBaseParams;
            model->Registers = FRegisters;
            model->BaseClass = 0, model->BaseVersion = model->BaseVersionPc = 0x0100;
            model->IdClass = 1, model->IdVersion = model->IdVersionPc = 0x0100;
            model->Modules.clear();
            if (IsBase(c)) {
                model->BaseClass = c.Class, model->BaseVersion = c.Fw, model->BaseVersionPc = c.Pc;
            } else if (IsInterface(c)) {
                model->IdVersion = c.Fw, model->IdVersionPc = c.Pc;
            } else {
                sim::TSimQirKa::TModule m;
                m.IdClass = c.Class;
                m.IdVersion = c.Fw;
                m.IdVersionPc = c.Pc;
                model->Modules.push_back(m);
            }
            Target() = Mem;
            model->Writes.clear();
        });
    }
    std::unique_ptr<TMain> Window(TAccessMode Mode)
    {
        RegCommon.iRegIntern = Mode == TAccessMode::Intern ? cInternCode : 0;
        auto w = std::make_unique<TMain>();
        w->JobDialogs = std::make_shared<TSilentDialogs>();
        w->OnBeep = [] {};
        w->ComboBoxCom->setCurrentText(QString::fromStdString(logger.PortName()));
        w->show();
        return w;
    }
    // Clicks the button, answers every box with its default, waits for the
    // job chain's end; the boxes' texts.
    std::vector<std::string> Run(TMain& w, QPushButton* b)
    {
        EXPECT_TRUE(b->isEnabled());
        TBoxWatcher boxes;
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_TRUE(SpinUntil([&] { return !w.JobRunning(); }, 60000));
        return boxes.Texts;
    }
    // A fill the frame takes: its defaults (internal mode) written over a
    // random fill, made by the frame itself without the window.
    TMem Plausible()
    {
        const TCase& c = GetParam();
        TMem m = RandomFill(3);
        TBoxWatcher boxes;
        std::unique_ptr<TBaseFrame> f(
            FindFrameClass(c.Class, c.Pc)(nullptr, c.Class, c.Fw, c.Pc, "", GetModuleClassName(c.Class), TAccessMode::Intern));
        f->GetAddresses();
        for (auto& d : f->FModuleDataList) d->FValue = m[d->FAddr];
        f->ShowFrame();
        f->FModuleDataList.Clear();
        f->BtnDefaultClick();
        if (!f->ValidateSaveData()) return m;
        f->GetWriteData();
        for (auto& d : f->FModuleDataList) m[d->FAddr] = d->FValue;
        return m;
    }
    TMem Fill(TFill f)
    {
        switch (f) {
        case TFill::Zeros: return TMem{};
        case TFill::Ones: {
            TMem m;
            m.fill(0xFF);
            return m;
        }
        case TFill::Random1: return RandomFill(1);
        case TFill::Random2: return RandomFill(2);
        case TFill::Plausible: return Plausible();
        }
        return {};
    }
    // Whether the byte at Addr may have been changed from Read to Written.
    static bool Allowed(const char* Frame, int Addr, const TMem& Before, uint8_t Written, TAccessMode Mode, bool PlugIn)
    {
        const uint8_t Read = Before[size_t(Addr)];
        uint8_t mask = 0;
        for (const auto& a : cAllowed) {
            const std::string names = std::string(" ") + a.Frames + " ";
            const bool frame = (PlugIn && names == " * ") || names.find(" " + std::string(Frame) + " ") != std::string::npos;
            if (!frame || Addr < a.First || Addr > a.Last) continue;
            if (a.Mode == TWhen::Normal && Mode != TAccessMode::Normal) continue;
            if (a.Mode == TWhen::Intern && Mode != TAccessMode::Intern) continue;
            if (a.RampOff && (Read & 0x80)) continue;
            if (a.ZeroFloat3 && (Before[size_t(a.First + (Addr - a.First) / 3 * 3)] != 0 || Written != 0)) continue;
            if (a.Text && (Written == 16 || (Written >= 32 && Written <= 125 && Written != 96))) return true;
            if (!a.Text) mask |= a.Mask;
        }
        return ((Read ^ Written) & ~mask) == 0;
    }

    commtest::TFakeClockScope clock;
    std::shared_ptr<sim::TSimQirKa> model;
    sim::TSimLogger logger;
    TInternCodeFile FIni{"qir_writeback", cInternCode};
    TMem FBaseParams, FRegisters;
};

TEST_P(WriteBack, AnUntouchedFrameWritesBackWhatItRead)
{
    const TCase& c = GetParam();
    for (TAccessMode mode : {TAccessMode::Normal, TAccessMode::Intern}) {
        const char* modeName = mode == TAccessMode::Intern ? "internal" : "normal";
        int written = 0;
        for (TFill fill : {TFill::Zeros, TFill::Ones, TFill::Random1, TFill::Random2, TFill::Plausible}) {
            const std::string where = std::string(c.Frame) + " (class " + std::to_string(c.Class) + ", PC " +
                                      std::to_string(c.Pc) + ", firmware " + std::to_string(c.Fw) + "), " +
                                      FillName(fill) + ", " + modeName + " mode";
            const TMem before = Fill(fill);
            Setup(before);
            auto w = Window(mode);
            Run(*w, w->btnRead);
            ASSERT_EQ(w->ModuleFrames().size(), 2u + (IsBase(c) || IsInterface(c) ? 0 : 1)) << where;
            TBaseFrame* f = w->ModuleFrames()[TargetFrame()];
            ASSERT_EQ(f->metaObject()->className(), "modsetup::" + std::string(c.Frame)) << where;
            const auto boxes = Run(*w, w->btnWrite);
            const TMem after = Target();
            if (std::find(boxes.begin(), boxes.end(), cRefused) != boxes.end()) {
                EXPECT_EQ(after, before) << where;
                std::cout << "[ refused  ] " << where << "\n";
                continue;
            }
            bool wrote = false;
            for (const auto& wr : model->Writes)
                wrote |= wr.Target == (IsBase(c) ? 0 : IsInterface(c) ? -1 : 1);
            EXPECT_TRUE(wrote) << where << ": nothing written; boxes: " << ::testing::PrintToString(boxes);
            ++written;
            for (int a = 0; a < 256; ++a)
                EXPECT_TRUE(Allowed(c.Frame, a, before, after[size_t(a)], mode, !IsBase(c) && !IsInterface(c)))
                    << where << ": byte " << a << " read " << int(before[size_t(a)]) << ", written "
                    << int(after[size_t(a)]);
        }
        EXPECT_GT(written, 0) << c.Frame << " refused every fill in " << modeName << " mode";
    }
}

// A decimal-point byte no item holds goes back as read (above); once the user
// picks an item, even the item 0 shown, the item is written.
class PickedDecimalPoint : public WriteBack {};

TEST_P(PickedDecimalPoint, ReplacesTheByteRead)
{
    TMem m{};
    m[137] = 7;
    Setup(m);
    auto w = Window(TAccessMode::Intern);
    Run(*w, w->btnRead);
    TBaseFrame* f = w->ModuleFrames().at(TargetFrame());
    QComboBox* dp = nullptr;
    for (QComboBox* b : f->findChildren<QComboBox*>())
        if (!dp && b->objectName().endsWith("DP")) dp = b;
    ASSERT_TRUE(dp);
    EXPECT_EQ(dp->currentIndex(), 0);
    w->PageControl1->setCurrentIndex(int(TargetFrame()));
    dp->setFocus();
    QTest::keyClick(dp, Qt::Key_Down);
    QTest::keyClick(dp, Qt::Key_Up);
    EXPECT_EQ(dp->currentIndex(), 0);
    EXPECT_EQ(Run(*w, w->btnWrite), std::vector<std::string>{});
    EXPECT_EQ(Target()[137], 0) << dp->objectName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(OneFramePerFamily, PickedDecimalPoint,
                         ::testing::Values(TCase{9, 256, 256, "TMR59"}, TCase{2, 290, 290, "TMPress"}),
                         [](const ::testing::TestParamInfo<TCase>& i) { return std::string(i.param.Frame); });

INSTANTIATE_TEST_SUITE_P(EveryFrame, WriteBack, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TCase>& i) {
                             return std::string(i.param.Frame) + "_" + std::to_string(i.param.Class) + "_" +
                                    std::to_string(i.param.Pc) + "_" + std::to_string(i.param.Fw);
                         });

} // namespace
