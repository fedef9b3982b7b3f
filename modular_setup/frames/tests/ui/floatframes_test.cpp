// The pages of the analog/digital module (PC 1.4) and the four-channel analog
// input module against the simulated QirKa, offscreen: read, change by keys
// and clicks, write exactly the module's bytes, read again and see them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <thread>

#include "device/tests/CommTestSupport.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uLanguage1V1.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/tests/ui/FrameTestSteps.h"
#include "modular_setup/frames/tests/ui/PluginPageTest.h"
#include "modular_setup/frames/ui/uMK3_8.h"
#include "modular_setup/frames/ui/uMK7W3.h"
#include "modular_setup/frames/ui/uModuleFrames.h"
#include "modular_setup/ui/uMain.h"
#include "sim/SimQirKa.h"

namespace {

using namespace modsetup;
using TMem = std::array<uint8_t, 256>;

// Writes the bytes in the order given, so 16-bit values in the tests stand high byte first. There
// is no bounds check: start plus count must stay within the 256 bytes.
void Put(TMem& m, int a, std::initializer_list<int> bytes)
{
    for (int b : bytes) m[size_t(a++)] = uint8_t(b);
}
// Stops before the terminator and pads nothing, so a text for a fixed-width field must bring its
// own blanks, as "CH1 " does for a four-byte name.
void PutText(TMem& m, int a, const char* s)
{
    for (; *s; ++s) m[size_t(a++)] = uint8_t(*s);
}
// Both ends count: Range(128, 131) gives four addresses. With a above b the result is empty.
std::vector<int> Range(int a, int b)
{
    std::vector<int> r;
    for (int i = a; i <= b; ++i) r.push_back(i);
    return r;
}
void Append(std::vector<int>& to, const std::vector<int>& more) { to.insert(to.end(), more.begin(), more.end()); }

// A logger with one plug-in module.
class FloatFramePages : public TPluginPageTest {
protected:
    // Hands out a reference, not a copy, so bytes set through it land in the module record that
    // PlugModule returned.
    TMem& Plug(uint16_t Class, uint16_t PCVersion, const char* Name) { return PlugModule(Class, PCVersion, Name).Params; }
    // A click on a control of the page, as the user does it.
    static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, w->height() / 2)); }
    // Moves down from the entry already selected, so the result depends on what the page shows at
    // that moment. At the last entry a further step changes nothing.
    static void Choose(QComboBox* b, int Steps)
    {
        b->setFocus();
        for (int i = 0; i < Steps; ++i) QTest::keyClick(b, Qt::Key_Down);
    }
};

// The four channels get the same base values and then differ in single fields, so a mix-up of
// columns or offsets shows. After the first read come a refused write, a corrected one checked
// byte by byte, a second read and finally the defaults button.
TEST_F(FloatFramePages, FourChannelAnalogInput)
{
    TMem& p = Plug(20, 0x0100, "K3/8");
    p[9] = 0x80;
    Put(p, 16, {0x01, 0x2C}); // 300: no rate of the list, normal mode takes 1/s
    p[20] = 2;
    p[32] = 3;
    p[35] = 2;
    p[96] = 0xF3;
    // Pairs of gain code and input, one pair per channel from 99 on: channel 1 has gain code 5 and
    // input byte 0x09, channel 2 has 6 and 1, and so on. Codes 5 and 6 are read as gains 16 and
    // 0.5 but are not the codes written back for them.
    Put(p, 99, {5, 0x09, 6, 1, 0, 5, 3, 3});
    const char* names[4] = {"CH1 ", "CH2 ", "CH3 ", "CH4 "};
    // The strides differ by field: names and units take 4 bytes per channel, decimal point with
    // minimum 3, maximum 2, and the two singles 8. Channel 3 (c = 2), for example, has its minimum
    // at 173 + 6 = 179.
    for (int c = 0; c < 4; ++c) {
        PutText(p, 128 + 4 * c, names[c]);
        PutText(p, 152 + 4 * c, "bar ");
        p[size_t(172 + 3 * c)] = 3;
        Put(p, 173 + 3 * c, {0xF0, 0x60}); // -4000: -4 in thousandths
        Put(p, 184 + 2 * c, {0x3E, 0x80}); // 16000
        Put(p, 192 + 8 * c, {0x7D, 0x38, 0xA8, 0x6D}); // 0.36066
        Put(p, 196 + 8 * c, {0x85, 0xF6, 0x27, 0x6D}); // -123.077
    }
    // Texts longer than the fields' typing limits, shown whole and kept.
    p[175] = 1;
    Put(p, 176, {0x83, 0x01});             // -31999 in tenths
    Put(p, 220, {0x01, 0x00, 0x00, 0x00}); // the smallest normal single
    PutText(p, 144, "abcdefgh");
    PutText(p, 168, "ijkl");
    for (int a : {80, 85, 97, 111, 224, 239}) p[size_t(a)] = 0x5A; // read, never written

    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    EXPECT_TRUE(Boxes.empty());
    TMK3_8* f = Page<TMK3_8>(*w);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(w->PageControl1->tabText(2), "K3/8");
    EXPECT_EQ(f->Rec.CBoxRate->currentText(), "      1/s");
    // isHidden asks for the widget's own hidden state, whereas isVisible would also depend on its
    // parents being shown, here the tab page.
    EXPECT_TRUE(f->CBoxMemSize->isHidden());
    EXPECT_EQ(f->Rec.LMemSize->text(), "  4 Mio. Messwerte");
    EXPECT_TRUE(f->Rec.GrBoxTest->isHidden());
    const bool active[4] = {true, true, false, false};
    const char* gains[4] = {"16", "0.5", "1", "8"};
    const int inputs[4] = {1, 1, -1, 3}; // $09: input 2; 5: no input
    for (int c = 0; c < 4; ++c) {
        const auto& col = f->Columns[size_t(c)];
        EXPECT_EQ(col.CBoxCh->isChecked(), active[c]) << c;
        EXPECT_EQ(col.CBoxG->currentText(), gains[c]) << c;
        EXPECT_EQ(col.CBoxIN->currentIndex(), inputs[c]) << c;
        EXPECT_EQ(col.EdSens->text(), "0.36066");
        EXPECT_EQ(col.EdZero->text(), c == 3 ? "1.1754944E-38" : "-123.077");
        EXPECT_EQ(col.EdMin->text(), c == 1 ? "-3199.9" : "-4");
        // Channels 3 and 4 are switched off, yet their names stay editable.
        EXPECT_TRUE(col.EdName->isEnabled());
    }
    Shot(*w, "qirka_set_up_TMK3_8");

    // A minimum below the bound of its decimal point: red at once, the write refused.
    Retype(f->Columns[3].EdMin, "-50");
    // The bound follows the decimal point: with three decimals -50 would need -50000, while the
    // limit is 32000 in either direction, so 32 here. Channel 2 with one decimal may therefore
    // show -3199.9.
    EXPECT_EQ(f->Columns[3].EdMin->toolTip(), "Bereich -32 ..32 (Dezimalpunkt berücksichtigen)");
    // Cleared before the attempt, so that the empty list below speaks for this refused write
    // alone.
    logger.Modify([&] { model->Writes.clear(); });
    ASSERT_TRUE(Run(*w, w->btnWrite));
    EXPECT_EQ(Boxes, std::vector<std::string>{"Ungültige Eingabe(n)!"});
    EXPECT_TRUE(model->Writes.empty());

    // The bound itself is allowed: -32 becomes -32000, bytes 0x83 0x00.
    Retype(f->Columns[3].EdMin, "-32");
    EXPECT_TRUE(f->Columns[3].EdMin->toolTip().isEmpty());
    Retype(f->Columns[0].EdName, " A ");
    Retype(f->Columns[1].EdSens, "0.5");
    Click(f->Columns[2].CBoxCh);
    Choose(f->Columns[0].CBoxG, 1); // 16 -> stays the last entry
    Choose(f->Columns[3].CBoxG, 1); // 8 -> 16
    ASSERT_TRUE(Run(*w, w->btnWrite));
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(f->Columns[0].EdName->text(), "A");

    TMem want = p;
    want[9] = 0x00; // the ramp bit only in internal mode
    // The rate 1/s is stored as 1024, and the same value goes to 16/17 and to 18/19. The 300 read
    // before is lost because normal mode offers only the rates of the list.
    Put(want, 16, {0x04, 0x00, 0x04, 0x00});
    // Bits 0 and 1 were set, the click on channel 3 adds bit 2, and the upper four bits of the
    // 0xF3 read are cleared.
    want[96] = 0x07;
    want[99] = 4, want[101] = 7, want[103] = 0, want[105] = 4;  // 5 -> 16 -> 4, 6 -> 0.5 -> 7
    want[100] = 1, want[102] = 1, want[104] = 5, want[106] = 3; // no input chosen: as read
    // The name was typed as " A ": the blanks around it are trimmed first, then the text is filled
    // up to four bytes.
    PutText(want, 128, "A   ");
    Put(want, 182, {0x83, 0x00});                 // -32000
    Put(want, 200, {0x7E, 0x00, 0x00, 0x00});      // 0.5
    // The page has its own text for 144 to 151 and for 168 to 171; whatever was stored there is
    // replaced by every write.
    PutText(want, 144, "Trigt   ");
    PutText(want, 168, "ms  ");
    // The sequence is part of the check. The gains of all four channels go out before the first
    // input, although the two alternate in memory.
    std::vector<int> order = {1, 2, 3, 4, 9, 16, 17, 18, 19, 20, 32, 35, 96, 99, 101, 103, 105, 100, 102, 104, 106};
    for (int c = 0; c < 4; ++c) {
        Append(order, Range(128 + 4 * c, 131 + 4 * c));
        Append(order, Range(152 + 4 * c, 155 + 4 * c));
        Append(order, Range(172 + 3 * c, 174 + 3 * c));
        Append(order, Range(184 + 2 * c, 185 + 2 * c));
        Append(order, Range(192 + 8 * c, 199 + 8 * c));
        // The two fixed texts follow directly after channel 1's block, before channel 2's name.
        if (c == 0) Append(order, Range(144, 151)), Append(order, Range(168, 171));
    }
    // The list of writes also catches a byte written needlessly with its old value, which the
    // comparison of the whole memory below could not show.
    EXPECT_EQ(PlugWrites(), Expected(order, want));
    EXPECT_EQ(model->Modules[0].Params, want);

    ASSERT_TRUE(Run(*w, w->btnRead));
    // The page is looked up again after the read instead of relying on the earlier pointer.
    f = Page<TMK3_8>(*w);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Columns[0].EdName->text(), "A");
    EXPECT_EQ(f->Columns[1].EdSens->text(), "0.5");
    EXPECT_EQ(f->Columns[2].EdSens->text(), "0.36066"); // shown again
    EXPECT_EQ(f->Columns[3].EdMin->text(), "-32");
    EXPECT_EQ(f->Columns[3].CBoxG->currentText(), "16");
    EXPECT_TRUE(f->Columns[2].CBoxCh->isChecked());
    // The stored 5 was written back unchanged, so the channel still shows no input.
    EXPECT_EQ(f->Columns[2].CBoxIN->currentIndex(), -1);

    // Defaults: the memory size as it is, the rest of the module's defaults.
    Click(f->BtnDefault);
    EXPECT_EQ(f->Columns[2].EdName->text(), "O1");
    // Channel 4 held the smallest normal single until the click, so this value can only come from
    // the defaults.
    EXPECT_EQ(f->Columns[3].EdZero->text(), "-123.077");
    EXPECT_EQ(f->Columns[2].CBoxIN->currentIndex(), 2);
    EXPECT_EQ(f->CBoxMemSize->currentIndex(), 2);
}

// Besides reading and writing, this covers the rules between the controls: which boxes may be
// ticked depends on the recording divider, and an event source must be a recorded channel.
TEST_F(FloatFramePages, AnalogDigitalOfPCVersion14)
{
    TMem& p = Plug(15, 0x0104, "K7W3");
    p[9] = 0x01;
    Put(p, 16, {0x00, 0x66}); // 10/s
    p[20] = 4;
    p[32] = 1;
    p[35] = 1;
    p[48] = 0x20;             // A2 minimum: all three of A2 marked
    p[49] = 0x40 | 0x20;      // digital spacing, D6 (not shown)
    Put(p, 64, {0x7F, 0x00, 0x00, 0x00});
    Put(p, 72, {0x7B, 0x4C, 0xCD, 0xCD}); // 0.10000191: left alone, kept
    Put(p, 76, {0x80, 0x80, 0x00, 0x00}); // -2
    p[96] = 0x80 | 6;                     // ">=" on A2 minimum
    // The sources are numbered like the fourteen names from 128 on, counted from 0: 6 is Min2 and
    // 13 is D6, the last. 15 lies beyond them, so the list shows nothing selected.
    p[97] = 0x40 | 15;                    // a stored 15: D6, no entry
    Put(p, 100, {0x13, 0x88});            // 5 in A2's thousandths
    // Fourteen names of four bytes, 128 to 183. The second digital name, changed below, is number
    // 9 and so starts at 128 + 36 = 164.
    PutText(p, 128, "A1  Avg1Min1Max1A2  Avg2Min2Max2D1  D2  D3  D4  D5  D6  ");
    // Three groups of twelve bytes start at 184, 196 and 208: unit at +0, decimal point at +5,
    // minimum at +6 and maximum at +10.
    PutText(p, 184, "cnts");
    p[189] = 3;
    Put(p, 190, {0xD8, 0xF0});
    Put(p, 194, {0x27, 0x10});
    PutText(p, 196, "V   ");
    p[201] = 3;
    Put(p, 202, {0xD8, 0xF0});
    Put(p, 206, {0x27, 0x10});
    PutText(p, 208, "x   ");
    Put(p, 218, {0x00, 0x01});

    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    EXPECT_TRUE(Boxes.empty());
    TMK7W3* f = Page<TMK7W3>(*w);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Rec.CBoxRate->currentText(), "    10/s");
    EXPECT_EQ(f->Rec.LMemSize->text(), "  8 Mio. Messwerte");
    // Boxes 0 to 3 belong to A1 and 4 to 7 to A2, each time instantaneous value, average, minimum,
    // maximum.
    const bool marks[8] = {false, false, false, false, false, true, true, true};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(f->OutBoxes[size_t(i)]->isChecked(), marks[i]) << i;
    EXPECT_EQ(f->SensCh2->text(), "0.10000191");
    EXPECT_EQ(f->ZeroCh2->text(), "-2");
    EXPECT_EQ(f->Events[0].Source->currentText(), "A2, Minimum");
    EXPECT_EQ(f->Events[0].EdBig->text(), "5");
    EXPECT_EQ(f->Events[0].UnitBig->text(), "V");
    EXPECT_EQ(f->Events[1].Source->currentIndex(), -1);
    EXPECT_TRUE(f->Events[1].Source->toolTip().isEmpty()); // D6 is recorded
    EXPECT_TRUE(f->DBoxes[5]->isHidden());
    Shot(*w, "qirka_set_up_TMK7W3");

    // Above divider 1 the instantaneous box refuses with a message; the others toggle.
    w->activateWindow();
    // Keyboard focus needs an active window; without the wait the Tab step below could miss its
    // target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    {
        TBoxWatcher boxes;
        Click(f->OutBoxes[0]);
        // The message may appear only after the click has returned, so the test waits for it with
        // an upper limit.
        SpinUntil([&] { return !boxes.Texts.empty(); }, 10000);
        EXPECT_EQ(boxes.Texts, std::vector<std::string>{"Dieser Kanal kann nur bei Recordrate = 1 manipuliert werden"});
    }
    EXPECT_FALSE(f->OutBoxes[0]->isChecked());
    w->activateWindow(); // back from the message
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    f->OutNames[1]->setFocus();
    QTest::keyClick(f->OutNames[1], Qt::Key_Tab); // into CBoxA2: toggles like a click
    EXPECT_TRUE(f->OutBoxes[1]->isChecked());
    Click(f->OutBoxes[6]); // A2 minimum off
    EXPECT_FALSE(f->OutBoxes[6]->isChecked());

    Retype(f->Events[0].EdSma, "-5");
    QTest::mouseClick(f->Events[0].Sma, Qt::LeftButton);
    Retype(f->SensCh1, "0.1");
    Retype(f->DNames[1], " A "); // Tab from there reaches a plain box
    Retype(f->Groups[kgA1].Max, "40"); // decimal point 00.000: bound 32
    EXPECT_FALSE(f->Groups[kgA1].Max->toolTip().isEmpty());
    logger.Modify([&] { model->Writes.clear(); });
    ASSERT_TRUE(Run(*w, w->btnWrite));
    EXPECT_EQ(Boxes, std::vector<std::string>{"Ungültige Eingabe(n)!"});
    EXPECT_TRUE(model->Writes.empty());
    Retype(f->Groups[kgA1].Max, "32");
    ASSERT_TRUE(Run(*w, w->btnWrite));
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(f->DNames[1]->text(), "A");

    TMem want = p;
    // As on the other page, the rate divider goes to both pairs; 102 stands for 10/s, as 1024 does
    // for 1/s.
    Put(want, 18, {0x00, 0x66});
    want[97] = 0x40 | 13;                 // never above 13
    // 0x80 and source 6 stay as read; ticking the lower limit adds 0x40.
    Put(want, 96, {0xC6});
    Put(want, 98, {0xEC, 0x78});          // -5000
    // Bit n belongs to box n: 0xA2 has bits 1, 5 and 7. Box 6 was clicked off, so its bit is
    // missing.
    want[48] = 0xA2;                      // A1 average, A2 average and maximum
    Put(want, 64, {0x7B, 0x4C, 0xCD, 0xCD}); // 0.1 typed: rounded up, the lowest byte kept
    PutText(want, 164, "A   ");
    Put(want, 194, {0x7D, 0x00});         // 32000
    std::vector<int> order = {1, 2, 3, 4, 9, 16, 17, 18, 19, 20, 32, 35, 96, 97};
    Append(order, Range(98, 105));
    Append(order, {48, 49});
    Append(order, Range(64, 79));
    Append(order, Range(128, 143));
    // 188, 192 and 193 are left out: those bytes of the group are not written. The groups of A2
    // and of the digital inputs skip the same places.
    Append(order, {184, 185, 186, 187, 189, 190, 191, 194, 195});
    Append(order, Range(144, 159));
    Append(order, {196, 197, 198, 199, 201, 202, 203, 206, 207});
    Append(order, Range(160, 183));
    Append(order, {208, 209, 210, 211, 213, 214, 215, 218, 219});
    EXPECT_EQ(PlugWrites(), Expected(order, want));
    EXPECT_EQ(model->Modules[0].Params, want);

    ASSERT_TRUE(Run(*w, w->btnRead));
    f = Page<TMK7W3>(*w);
    ASSERT_NE(f, nullptr);
    // One stored bit ticks average, minimum and maximum of its input together. From 0xA2 boxes 1
    // to 3 and 5 to 7 come back, so A2's minimum is ticked again although it was switched off
    // before the write.
    const bool again[8] = {false, true, true, true, false, true, true, true};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(f->OutBoxes[size_t(i)]->isChecked(), again[i]) << i;
    EXPECT_EQ(f->Events[0].EdSma->text(), "-5");
    EXPECT_TRUE(f->Events[0].Sma->isChecked());
    // The typed 0.1 comes back as the value of the stored bytes, slightly above it.
    EXPECT_EQ(f->SensCh1->text(), "0.10000191");
    EXPECT_EQ(f->DNames[1]->text(), "A");
    EXPECT_EQ(f->Groups[kgA1].Max->text(), "32");

    // Divider 1: each recorded input moves to its instantaneous value; the
    // event on A2's minimum is then not recorded and blocks the write.
    Retype(f->Rec.RecRate, "1");
    const bool moved[8] = {true, false, false, false, true, false, false, false};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(f->OutBoxes[size_t(i)]->isChecked(), moved[i]) << i;
    EXPECT_EQ(f->Events[0].Source->toolTip(), "Der Kanal ist nicht aktiviert!");
    logger.Modify([&] { model->Writes.clear(); });
    ASSERT_TRUE(Run(*w, w->btnWrite));
    EXPECT_EQ(Boxes, std::vector<std::string>{"Ungültige Eingabe(n)!"});
    EXPECT_TRUE(model->Writes.empty());
    // The refused write leaves the focus on the control at fault.
    EXPECT_EQ(w->focusWidget(), f->Events[0].Source);
}

} // namespace

namespace {

// A frame made as the registry makes it, filled with zero bytes and shown.
template <class T>
std::unique_ptr<T> Shown(uint16_t Class, uint16_t PCVersion, TAccessMode Mode)
{
    // Built without a parent, so the unique_ptr is the sole owner and the frame is a window of its
    // own.
    auto f = std::make_unique<T>(nullptr, Class, 0x0100, PCVersion, "", "NAME", Mode);
    f->Init();
    // The order matters: the values are set on the entries of the data list once the addresses are
    // there, and ShowFrame must come after that to bring them into the controls.
    f->GetAddresses();
    for (auto& d : f->FModuleDataList) d->FValue = d->FAddr == 20 || d->FAddr == 32 ? 1 : 0; // recording, divider 1
    f->ShowFrame();
    // Needed for the isVisible checks, which would be false for every control of a frame not
    // shown.
    f->show();
    return f;
}

// Normal mode edits everything; internal mode adds the memory size list and
// an editable rate list; read only disables the page.
TEST(FloatFrameModes, WhatEachModeOffers)
{
    struct {
        TAccessMode mode;
        bool memList, rateEditable, enabled, defaults;
    } cases[] = {{TAccessMode::Normal, false, false, true, true},
                 {TAccessMode::Intern, true, true, true, true},
                 {TAccessMode::ReadOnly, false, false, false, false}};
    for (auto& c : cases) {
        auto k = Shown<TMK7W3>(15, 260, c.mode);
        EXPECT_EQ(k->CBoxMemSize->isVisible(), c.memList);
        // Label and list exclude each other: the size is either shown as text or offered for
        // choice.
        EXPECT_EQ(k->Rec.LMemSize->isVisible(), !c.memList);
        EXPECT_EQ(k->Rec.CBoxRate->isEditable(), c.rateEditable);
        EXPECT_EQ(k->Rec.GrBoxTest->isVisible(), c.mode == TAccessMode::Intern);
        EXPECT_EQ(k->BtnDefault->isEnabled(), c.defaults);
        // The casts give the list one element type; a braced list of different pointer types would
        // not compile here.
        for (QWidget* w : {static_cast<QWidget*>(k->Groups[kgDigital].Min), static_cast<QWidget*>(k->SensCh1),
                           static_cast<QWidget*>(k->OutBoxes[7]), static_cast<QWidget*>(k->Events[1].Source),
                           static_cast<QWidget*>(k->Rec.RecRate), static_cast<QWidget*>(k->EdModName)})
            EXPECT_EQ(w->isEnabled(), c.enabled) << w->objectName().toStdString();

        // Pictures are saved only when the environment variable names a directory; otherwise the
        // test leaves no file.
        if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"); dir && c.mode == TAccessMode::Intern)
            k->grab().save(QString("%1/qirka_set_up_TMK7W3_intern.png").arg(dir));

        auto a = Shown<TMK3_8>(20, 256, c.mode);
        EXPECT_EQ(a->CBoxMemSize->isVisible(), c.memList);
        EXPECT_EQ(a->Rec.LMemSize->isVisible(), !c.memList);
        EXPECT_EQ(a->Rec.CBoxRate->isEditable(), c.rateEditable);
        EXPECT_FALSE(a->Rec.GrBoxTest->isVisible()); // in every mode
        EXPECT_EQ(a->BtnDefault->isEnabled(), c.defaults);
        for (QWidget* w : {static_cast<QWidget*>(a->Columns[3].EdSens), static_cast<QWidget*>(a->Columns[0].CBoxG),
                           static_cast<QWidget*>(a->Columns[2].EdUnit), static_cast<QWidget*>(a->EdModName)})
            EXPECT_EQ(w->isEnabled(), c.enabled) << w->objectName().toStdString();
    }
}

// The captions the pages take from the program's text table.
TEST(FloatFrameModes, EnglishCaptionsFromTheTextTable)
{
    // The language is global and a frame takes its captions while it is made, so the table must be
    // switched before the two frames are built.
    language1v1::ApplyLanguage(QirKaSetupLanguageTable(), 1);
    auto k = Shown<TMK7W3>(15, 260, TAccessMode::Normal);
    auto a = Shown<TMK3_8>(20, 256, TAccessMode::Normal);
    // Back to German before the checks: the two frames keep their English captions, and tests that
    // run later find the usual language.
    language1v1::ApplyLanguage(QirKaSetupLanguageTable(), 0);
    EXPECT_EQ(k->GrBoxEvents->title(), "Event control");
    EXPECT_EQ(k->Rec.ChkBoxRecActive->text(), "Module saves");
    EXPECT_EQ(k->CBoxLin->text(), "Scaling");
    EXPECT_EQ(a->LChannelDP->text(), "Decimal point");
    EXPECT_EQ(a->LGrBoxADC->text(), "ADC"); // German only
    EXPECT_EQ(a->Label2->text(), "Verstärkung");
    // A frame made after the switch back is German again, which shows that the table was really
    // restored.
    auto g = Shown<TMK7W3>(15, 260, TAccessMode::Normal);
    EXPECT_EQ(g->GrBoxEvents->title(), "Ereignis-Steuerung");
}

} // namespace
