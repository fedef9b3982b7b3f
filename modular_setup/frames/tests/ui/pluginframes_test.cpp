// The frames of the one-channel modules against the simulated QirKa through
// the real serial layer, offscreen: read, edit, write exactly the module's
// bytes, read again; and the focus-toggle box under keys and clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <thread>

#include "modular_setup/frames/tests/ui/FrameTestSteps.h"
#include "modular_setup/frames/tests/ui/PluginFrameBus.h"
#include "device/tests/CommTestSupport.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uInfoForm.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/ui/uFrameWidgets.h"
#include "modular_setup/frames/ui/uMGV9.h"
#include "modular_setup/frames/ui/uMR59.h"
#include "modular_setup/frames/ui/uModuleFrames.h"
#include "modular_setup/ui/uFrameClassList.h"
#include "modular_setup/ui/uMain.h"
#include "sim/SimQirKa.h"

namespace {

using namespace modsetup;

using namespace pluginbus;

// Byte 0 of each simulated module is the number under which ModuleWrites picks out its writes, so
// modules added in a test take 3 and 4. The pages of the modules begin at tab 2.
class PluginFrames : public TPluginFrameBus {
protected:
    PluginFrames() : TPluginFrameBus(Modules()) {}
    // The module bytes are raw and high byte first. Interval 0x28 0x00 is 10240 counts of 1/1024
    // s, so 10 s. Minimum 0xFE 0x0C is -500, which with the one decimal from byte 137 shows as
    // -50, and maximum 0x01 0xF4 is 500, shown as 50. Character 16 in a unit is the module's
    // degree sign.
    static std::vector<sim::TSimQirKa::TModule> Modules()
    {
        // temperature: interval 10 s, divider 0 (256), overwrite, ramp bit and bits 0-6 set
        return {Module(9, "R59 ", {{0, 1}, {9, 0x85}, {16, 0x28}, {17, 0x00}, {20, 0}, {32, 3}, {128, 'T'},
                                   {129, ' '}, {130, ' '}, {131, ' '}, {132, 16}, {133, 'C'}, {134, ' '},
                                   {135, ' '}, {137, 1}, {138, 0xFE}, {139, 0x0C}, {142, 0x01}, {143, 0xF4}}),
                Module(10, "JW  ", {{0, 2}, {16, 4}, {20, 1}, {32, 1}, {128, 'H'}, {129, 'R'}, {130, ' '},
                                    {131, ' '}, {137, 0}, {143, 200}})};
    }
};

TEST_F(PluginFrames, OneChannelFramesReadEditWriteReadAgain)
{
    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    ASSERT_EQ(w->PageControl1->count(), 4);
    EXPECT_EQ(w->PageControl1->tabText(2), "R59 ");
    auto* r59 = Frame<TMR59>(*w, 2);
    auto* jw = Frame<TMJW>(*w, 3);
    ASSERT_TRUE(r59 && jw);
    EXPECT_EQ(r59->Rec.CBoxRate->currentText(), "alle 10s");
    // The divider is a single byte, so 256 is stored as 0 and has to come back as 256, not as 0.
    EXPECT_EQ(r59->Rec.RecRate->text(), "256");
    EXPECT_TRUE(r59->Rec.RBtnOverwrite->isChecked());
    EXPECT_EQ(r59->Channel.Unit->text(), QString::fromUtf8("\u00B0C"));
    EXPECT_EQ(r59->Channel.Min->text(), "-50");
    EXPECT_EQ(r59->Channel.Max->text(), "50");
    EXPECT_FALSE(r59->Channel.Min->isEnabled()); // normal mode
    EXPECT_TRUE(r59->Rec.GrBoxTest->isHidden());
    EXPECT_EQ(jw->Channel.Name->text(), "HR");
    EXPECT_EQ(jw->Channel.Max->text(), "200");
    EXPECT_EQ(jw->Channel.Name->objectName(), "HRName");

    // Pictures are taken when the environment variable names a directory. Pending events run first
    // so that the page just selected is laid out before it is grabbed.
    if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
        for (int i = 2; i < 4; ++i) {
            w->PageControl1->setCurrentIndex(i);
            QApplication::processEvents();
            w->grab().save(QString("%1/qirka_set_up_plugin_tab%2.png").arg(dir).arg(i));
        }

    // The page has to be the current one before its fields are edited: a widget on a hidden page
    // cannot take the focus that the keys need.
    w->PageControl1->setCurrentIndex(2);
    Retype(r59->Channel.Name, "T1");
    r59->Rec.CBoxRate->setFocus();
    QTest::keyClick(r59->Rec.CBoxRate, Qt::Key_Home); // "1/s"
    // Byte 32 carries recording in bit 0 and overwrite in bit 1. Switching recording off turns the
    // 3 read into the 2 expected below; the overwrite choice survives.
    QTest::mouseClick(r59->Rec.ChkBoxRecActive, Qt::LeftButton); // recording off
    w->PageControl1->setCurrentIndex(3);
    QTest::mouseClick(jw->BtnDefault, Qt::LeftButton);
    // The read before may have left entries in the record. Clearing it here lets the exact
    // comparisons below cover this write run alone.
    logger.Modify([&] { model->Writes.clear(); });
    ASSERT_TRUE(Run(*w, w->btnWrite));
    // normal mode: ramp bit dropped, bits 0-6 kept, divider 256 as 0, no unit or limits
    EXPECT_EQ(ModuleWrites(1), Bytes(1, {{1, 'R'}, {2, '5'}, {3, '9'}, {4, ' '}, {9, 0x05}, {16, 4}, {17, 0},
                                         {18, 4}, {19, 0}, {20, 0}, {32, 2}, {128, 'T'}, {129, '1'}, {130, ' '},
                                         {131, ' '}}));
    // The defaults give 1024 counts (4, 0) and divider 1. The interval is sent twice, in 16/17 and
    // again in 18/19, and the two-letter name is padded with blanks to its four bytes. The
    // comparison covers the order of the writes as well as their values.
    EXPECT_EQ(ModuleWrites(2), Bytes(2, {{1, 'J'}, {2, 'W'}, {3, ' '}, {4, ' '}, {9, 0}, {16, 4}, {17, 0}, {18, 4},
                                         {19, 0}, {20, 1}, {32, 1}, {128, 'H'}, {129, 'R'}, {130, ' '}, {131, ' '}}));

    // Reading again proves that the module kept the values, not just that they were sent. The
    // frame is looked up anew afterwards; the pointer from before the read is not used again.
    ASSERT_TRUE(Run(*w, w->btnRead));
    r59 = Frame<TMR59>(*w, 2);
    ASSERT_TRUE(r59);
    EXPECT_EQ(r59->Channel.Name->text(), "T1");
    EXPECT_EQ(r59->Rec.CBoxRate->currentText(), "      1/s");
    EXPECT_FALSE(r59->Rec.ChkBoxRecActive->isChecked());
    // With recording off the divider has no effect to set, so its field is locked.
    EXPECT_FALSE(r59->Rec.RecRate->isEnabled());
}

// Internal mode: the limits are checked by the decimal point and written.
TEST(OneChannelFrame, InternalModeWritesLimitsAndRefusesOutOfBounds)
{
    // The frame classes must be registered before FindFrameClass can deliver the creator for class
    // 10 and version 256 (1.0). The frame gets no parent, so the unique_ptr owns it.
    RegisterModuleFrames(ModuleFrameClasses());
    std::unique_ptr<TBaseFrame> f(FindFrameClass(10, 256)(nullptr, 10, 0x0100, 256, "", "JW", TAccessMode::Intern));
    auto* jw = dynamic_cast<TMJW*>(f.get());
    ASSERT_TRUE(jw);
    // GetAddresses fills the frame's data list and ShowFrame puts the list's values into the
    // fields, so they run in this order. No module is read here; the Defaults click below supplies
    // usable values.
    jw->GetAddresses();
    jw->ShowFrame();
    jw->show();
    jw->activateWindow();
    // Keyboard focus exists only in the active window. Without this wait the hasFocus check
    // further down could fail for no fault of the frame.
    ASSERT_TRUE(QTest::qWaitForWindowActive(jw));
    QTest::mouseClick(jw->BtnDefault, Qt::LeftButton);
    EXPECT_TRUE(jw->Rec.GrBoxTest->isVisibleTo(jw));
    jw->Channel.CBoxDP->setCurrentIndex(2); // bounds ±320
    // With two decimals 400 would be stored as 40000, which does not fit a signed 16-bit value;
    // the bound 320 is 32000. The refusal shows up as a false result with the focus on the
    // offending field.
    Retype(jw->Channel.Max, "400");
    EXPECT_FALSE(jw->ValidateSaveData());
    EXPECT_TRUE(jw->Channel.Max->hasFocus());
    Retype(jw->Channel.Max, "256");
    EXPECT_TRUE(jw->ValidateSaveData());
    // Changing the decimal point leaves the typed number as it is. The text 256 is therefore
    // written as 256 without decimals, high byte 1 and low byte 0, which also shows the byte order
    // in 142 and 143.
    jw->Channel.CBoxDP->setCurrentIndex(0);
    // The same list holds the items to read and the items to write, so it is emptied first.
    // Otherwise the addresses collected by GetAddresses would stand among the expected writes.
    jw->FModuleDataList.Clear();
    jw->GetWriteData();
    std::vector<std::pair<int, int>> items;
    for (auto& d : jw->FModuleDataList) items.push_back({d->FAddr, d->FValue});
    EXPECT_EQ(items, (std::vector<std::pair<int, int>>{
                         {1, 'J'},   {2, 'W'},   {3, ' '},   {4, ' '},   {9, 0},     {16, 4},    {17, 0},
                         {18, 4},    {19, 0},    {20, 1},    {32, 1},    {128, 'H'}, {129, 'R'}, {130, ' '},
                         {131, ' '}, {132, 'B'}, {133, 'p'}, {134, 'm'}, {135, ' '}, {137, 0},   {138, 0},
                         {139, 0},   {142, 1},   {143, 0}}));
}

// The box changes only through its owner when it receives the focus: a click
// on it, the space bar and Tab into it never toggle it by themselves.
TEST(FocusToggleBox, OnlyTheOwnerTogglesOnFocus)
{
    QWidget w;
    auto* l = new QVBoxLayout(&w);
    auto* before = new QLineEdit(&w);
    auto* box = new TFocusToggleBox("T", &w);
    auto* after = new QLineEdit(&w);
    l->addWidget(before);
    l->addWidget(box);
    l->addWidget(after);
    int enters = 0;
    bool allow = true;
    // The callback plays the owner: it counts each entry and toggles unless told to refuse.
    // Counting separately from the check state tells an entry that was refused from one that never
    // happened.
    box->OnEnter = [&](TFocusToggleBox* b) {
        ++enters;
        if (allow) b->setChecked(!b->isChecked());
    };
    w.show();
    w.activateWindow(); // focus moves only in the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab); // focus in: the owner toggles
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(box->isChecked());
    QTest::keyClick(box, Qt::Key_Space); // no toggle by the key
    EXPECT_TRUE(box->isChecked());
    // The box has the focus already, so the click brings no new focus event and the owner is not
    // called: the count stays 1.
    QTest::mouseClick(box, Qt::LeftButton); // already focused: nothing
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(box->isChecked());
    // The focus has to leave the box first, or the next click would not count as an entry.
    after->setFocus();
    allow = false; // the owner refuses (the message case)
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(enters, 2);
    EXPECT_TRUE(box->isChecked());
    after->setFocus();
    allow = true;
    QTest::mouseClick(box, Qt::LeftButton); // the click's focus toggles once, the click itself not
    EXPECT_EQ(enters, 3);
    EXPECT_FALSE(box->isChecked());
}

// ---- pressure (class 12) ----

std::vector<std::pair<int, int>> Items(const TDataList& l)
{
    // The pairs keep the order of the list, so comparing them checks the order of the writes too.
    std::vector<std::pair<int, int>> r;
    for (auto& d : l) r.push_back({d->FAddr, d->FValue});
    return r;
}

// Two pressure modules besides the one-channel ones: PC version 1.0 with the
// sensor types, 1.20 without.
TEST_F(PluginFrames, PressureReadEditWriteReadAgain)
{
    // Builds a pressure module from common bytes plus the differing ones. Pressure has three
    // decimals: 0xFC18 is -1000, shown as -1, and 0x36B0 is 14000, so 14. Temperature has one
    // decimal, and 0x01F4 is 500, shown as 50.
    auto gv9 = [](uint16_t Pc, std::initializer_list<std::pair<int, int>> Bytes) {
        sim::TSimQirKa::TModule m = Module(12, "GV9 ", {{128, 'P'}, {129, ' '}, {130, ' '}, {131, ' '}, {132, 'b'},
                                                        {133, 'a'}, {134, 'r'}, {135, ' '}, {137, 3}, {138, 0xFC},
                                                        {139, 0x18}, {142, 0x36}, {143, 0xB0}, {144, 'T'}, {145, ' '},
                                                        {146, ' '}, {147, ' '}, {148, 16}, {149, 'C'}, {150, ' '},
                                                        {151, ' '}, {153, 1}, {158, 0x01}, {159, 0xF4}});
        // The PC version decides which variant of the page is shown: 256 is 1.0 and 276 is 1.20
        // (0x0114).
        m.IdVersionPc = Pc;
        for (auto [a, v] : Bytes) m.Params[size_t(a)] = uint8_t(v);
        return m;
    };
    // 1024 alternating is no rate of that column; sensors 1 and 6, sensor 1 on the "14 bar" row.
    model->Modules.push_back(gv9(256, {{0, 3}, {9, 0x83}, {16, 0x04}, {21, 1}, {20, 2}, {32, 1}, {48, 0x21}, {49, 0x01}}));
    // Both modules are added before the window reads, so their pages follow those of the fixture
    // at tabs 4 and 5. Here byte 21 is 9, a temperature after nine pressures, and byte 49 holds
    // types that this version does not display.
    model->Modules.push_back(gv9(276, {{0, 4}, {16, 0x04}, {20, 1}, {21, 9}, {48, 0x01}, {49, 0x05}}));
    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    ASSERT_EQ(w->PageControl1->count(), 6);
    auto* f = Frame<TMGV9>(*w, 4);
    auto* f276 = Frame<TMGV9>(*w, 5);
    ASSERT_TRUE(f && f276);
    EXPECT_EQ(w->PageControl1->tabText(4), "GV9 ");
    EXPECT_EQ(f->Rec.CBoxRate->currentText(), "      1/s");
    // Outside internal mode the list has six fixed rates; the seventh entry for a free interval
    // appears in the internal-mode test.
    EXPECT_EQ(f->Rec.CBoxRate->count(), 6);
    // Alternating pressure and temperature needs two measurements for one of each, so "1/s" stands
    // for 512 counts instead of 1024. The 1024 read from the module is replaced by the column's
    // own value.
    EXPECT_EQ(f->Rec.MeasRate, 512u);
    EXPECT_TRUE(f->Ratio->RBtnPandT->isChecked());
    EXPECT_FALSE(f->Ratio->TafterNP->isEnabled());
    EXPECT_TRUE(f->Sensors->ChkBoxShowSensType->isChecked());
    EXPECT_EQ(f->Press.LTitle->text(), "Druck");
    EXPECT_EQ(f->Press.Min->text(), "-1");
    EXPECT_EQ(f->Temp.Max->text(), "50");
    EXPECT_FALSE(f->Press.Unit->isEnabled() || f->Temp.CBoxDP->isEnabled());
    EXPECT_TRUE(f->Rec.GrBoxTest->isHidden());
    // Byte 48 has one bit per sensor: 0x21 is bits 0 and 5, so sensors 1 and 6, at indexes 0 and
    // 5. In byte 49 a set bit means the 14 bar row and a clear one the "Baro" row.
    EXPECT_TRUE(f->Sensors->ChkBCH[0]->isChecked() && f->Sensors->ChkBCH[5]->isChecked());
    EXPECT_TRUE(f->Sensors->RBtn14bar[0]->isChecked() && f->Sensors->RBtnBaro[5]->isChecked());
    EXPECT_FALSE(f->Sensors->RBtnBaro[1]->isEnabled());
    EXPECT_TRUE(f->Sensors->RBtnBaro[0]->isVisibleTo(f) && f->Sensors->LNote->isVisibleTo(f));
    EXPECT_FALSE(f276->Sensors->RBtnBaro[0]->isVisibleTo(f276) || f276->Sensors->RBtn14bar[0]->isVisibleTo(f276));
    EXPECT_FALSE(f276->Sensors->LNote->isVisibleTo(f276) || f276->Sensors->L14bar->isVisibleTo(f276));
    EXPECT_TRUE(f276->Ratio->RBtnTafterNP->isChecked() && f276->Ratio->TafterNP->isEnabled());
    EXPECT_EQ(f276->Rec.CBoxRate->currentText(), "      1/s");
    if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
        for (int i = 4; i < 6; ++i) {
            w->PageControl1->setCurrentIndex(i);
            QApplication::processEvents();
            w->grab().save(QString("%1/qirka_set_up_gv9_tab%2.png").arg(dir).arg(i));
        }

    w->PageControl1->setCurrentIndex(4);
    // 20/s while alternating: 51 with 10/s shown; "Nach" then takes 10/s of its own column.
    f->Rec.CBoxRate->setFocus();
    // Home picks the fastest rate. Its row is labelled with 102 counts, but alternating halves
    // that to 51; the click on the other interleave below keeps the row and takes the full 102.
    QTest::keyClick(f->Rec.CBoxRate, Qt::Key_Home);
    EXPECT_EQ(f->Rec.CBoxRate->currentText(), "    10/s       (102/1024s)");
    EXPECT_EQ(f->Rec.MeasRate, 51u);
    ClickBox(f->Ratio->RBtnTafterNP);
    EXPECT_TRUE(f->Ratio->TafterNP->isEnabled());
    EXPECT_EQ(f->Rec.MeasRate, 102u);
    Retype(f->Ratio->TafterNP, "300");
    {
        // A refused entry does not make the run itself fail: Run still returns true, and the
        // refusal shows in the message box whose text the watcher collects. 300 is beyond the
        // single byte that stores this number.
        TBoxWatcher boxes;
        ASSERT_TRUE(Run(*w, w->btnWrite));
        EXPECT_EQ(boxes.Texts, (std::vector<std::string>{"Ung\u00fcltige Eingabe(n)!"}));
    }
    Retype(f->Ratio->TafterNP, "7");
    // This box is bit 0 of byte 9. The 0x83 read becomes 0x02: bit 7, the ramp, is dropped, bit 0
    // is cleared here and bit 1 stays.
    ClickBox(f->Sensors->ChkBoxShowSensType);
    ClickBox(f->Sensors->ChkBCH[1]);
    EXPECT_TRUE(f->Sensors->RBtn14bar[1]->isEnabled());
    // Sensor 2 joins the 14 bar row, which makes byte 49 0x03. With sensor 1 then switched off,
    // the active mask 0x21 turns into 0x22.
    QTest::mouseClick(f->Sensors->RBtn14bar[1], Qt::LeftButton);
    ClickBox(f->Sensors->ChkBCH[0]); // off: its type buttons disabled, its type still written
    EXPECT_FALSE(f->Sensors->RBtn14bar[0]->isEnabled());
    Retype(f->Press.Name, "P1");
    logger.Modify([&] { model->Writes.clear(); });
    ASSERT_TRUE(Run(*w, w->btnWrite));
    // 9: ramp dropped outside internal mode, bit 0 from its box, bit 1 as read.
    EXPECT_EQ(ModuleWrites(3), Bytes(3, {{1, 'G'}, {2, 'V'}, {3, '9'}, {4, ' '}, {9, 0x02}, {16, 0}, {17, 0x66},
                                         {18, 0}, {19, 0x66}, {20, 2}, {32, 1}, {21, 7}, {128, 'P'}, {129, '1'},
                                         {130, ' '}, {131, ' '}, {144, 'T'}, {145, ' '}, {146, ' '}, {147, ' '},
                                         {48, 0x22}, {49, 0x03}}));
    // The hidden type buttons write the types read.
    EXPECT_EQ(ModuleWrites(4).back(), (Write{4, 49, 0x05}));
    // Index 11 is byte 21, after four name bytes, byte 9, four interval bytes, the divider and
    // byte 32. This page was not edited, so the 9 goes back as read.
    EXPECT_EQ(ModuleWrites(4)[11], (Write{4, 21, 9}));

    ASSERT_TRUE(Run(*w, w->btnRead));
    f = Frame<TMGV9>(*w, 4);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->Ratio->RBtnTafterNP->isChecked());
    EXPECT_EQ(f->Ratio->TafterNP->text(), "7");
    EXPECT_EQ(f->Rec.CBoxRate->currentText(), "    10/s       (102/1024s)");
    EXPECT_EQ(f->Press.Name->text(), "P1");
    EXPECT_FALSE(f->Sensors->ChkBoxShowSensType->isChecked());
    EXPECT_FALSE(f->Sensors->ChkBCH[0]->isChecked());
    // Sensor 1 is inactive but still shows its 14 bar type, since the type bits are stored
    // independently of the active mask.
    EXPECT_TRUE(f->Sensors->RBtn14bar[0]->isChecked() && f->Sensors->RBtn14bar[1]->isChecked());
}

// Internal mode over an empty module: the defaults, the rate following the
// interleave, the limit bounds and the exact write list.
TEST(PressureFrameGV9, InternalDefaultsBoundsAndWriteList)
{
    RegisterModuleFrames(ModuleFrameClasses());
    std::unique_ptr<TBaseFrame> b(FindFrameClass(12, 256)(nullptr, 12, 0x0100, 256, "", "GV9", TAccessMode::Intern));
    auto* f = dynamic_cast<TMGV9*>(b.get());
    ASSERT_TRUE(f);
    // No values are filled in between these two calls, so the page shows a module of zeros. An
    // interval of 0 stands for 65536, the full 16-bit range.
    f->GetAddresses();
    f->ShowFrame();
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    EXPECT_TRUE(f->Rec.GrBoxTest->isVisibleTo(f));
    EXPECT_EQ(f->Rec.CBoxRate->currentText(), "65536"); // 0 read: the seventh entry
    EXPECT_EQ(f->Rec.CBoxRate->currentIndex(), 6);
    QTest::mouseClick(f->BtnDefault, Qt::LeftButton);
    EXPECT_EQ(f->EdModName->text(), "GV9");
    EXPECT_EQ(f->Rec.CBoxRate->currentText(), "      1/s");
    EXPECT_EQ(f->Rec.MeasRate, 512u);
    EXPECT_TRUE(f->Ratio->RBtnPandT->isChecked());
    // 0x1F means sensors 1 to 5 are on. BaroMask is the inverse of the stored byte: 0xFF here is
    // written as 0 in byte 49.
    EXPECT_EQ(f->Sensors->ActiveMask(), 0x1F);
    EXPECT_EQ(f->Sensors->BaroMask(), 0xFF);
    EXPECT_EQ(f->Press.CBoxDP->currentText(), "00.000");
    EXPECT_EQ(f->Press.CBoxDP->itemText(0), " 00000");
    // The interval follows the interleave, the list stays.
    ClickBox(f->Ratio->RBtnPressOnly);
    EXPECT_EQ(f->Rec.MeasRate, 1024u);
    ClickBox(f->Ratio->RBtnPandT);
    EXPECT_EQ(f->Rec.MeasRate, 512u);
    EXPECT_EQ(f->Rec.CBoxRate->currentText(), "      1/s");
    // A typed interval becomes the seventh entry.
    Retype(f->Rec.CBoxRate->lineEdit(), "2048");
    EXPECT_EQ(f->Rec.MeasRate, 2048u);
    EXPECT_EQ(f->Rec.CBoxRate->currentIndex(), 6);
    // A negative interval is not refused but turned into 65536. The 2048 typed again afterwards is
    // what reaches the write list, as 0x08 0x00.
    Retype(f->Rec.CBoxRate->lineEdit(), "-5");
    EXPECT_EQ(f->Rec.MeasRate, 65536u);
    Retype(f->Rec.CBoxRate->lineEdit(), "2048");
    // Bounds ±320 with two decimals; TafterNP is checked while "Nach" is not chosen too.
    f->Temp.CBoxDP->setCurrentIndex(2);
    // With two decimals 320.5 would be 32050, just past the bound of 32000. The bound itself is
    // accepted: -320 is written as -32000, which is 0x83 0x00.
    Retype(f->Temp.Max, "320.5");
    EXPECT_FALSE(f->ValidateSaveData());
    EXPECT_TRUE(f->Temp.Max->hasFocus());
    Retype(f->Temp.Max, "-320");
    // The text is set directly because the field is disabled while pressure and temperature
    // alternate, so typed keys would not reach it. 256 is one more than its byte can hold.
    f->Ratio->TafterNP->setText("256");
    EXPECT_FALSE(f->ValidateSaveData());
    f->Ratio->TafterNP->setText("1");
    EXPECT_TRUE(f->ValidateSaveData());
    // The half is rounded to the even neighbour, so -10000 is stored, which is 0xD8 0xF0 in bytes
    // 142 and 143. Rounding away from zero would give 0xD8 0xEF.
    Retype(f->Press.Max, "-10.0005"); // halves to even: -10000.5 counts -10000
    f->Press.CBoxDP->setCurrentIndex(3);
    EXPECT_TRUE(f->ValidateSaveData());
    f->FModuleDataList.Clear();
    f->GetWriteData();
    EXPECT_EQ(Items(f->FModuleDataList),
              (std::vector<std::pair<int, int>>{
                  {1, 'G'},   {2, 'V'},   {3, '9'},   {4, ' '},   {9, 0x01},  {16, 0x08}, {17, 0},    {18, 0x08},
                  {19, 0},    {20, 1},    {32, 1},    {21, 1},    {128, 'P'}, {129, ' '}, {130, ' '}, {131, ' '},
                  {132, 'b'}, {133, 'a'}, {134, 'r'}, {135, ' '}, {137, 3},   {138, 0},   {139, 0},   {142, 0xD8},
                  {143, 0xF0}, {144, 'T'}, {145, ' '}, {146, ' '}, {147, ' '}, {148, 16},  {149, 'C'}, {150, ' '},
                  {151, ' '}, {153, 2},   {154, 0},   {155, 0},   {158, 0x83}, {159, 0}, {48, 0x1F},  {49, 0}}));
}

// Read-only mode: every input of the page disabled, Defaults too.
TEST(PressureFrameGV9, ReadOnlyDisablesEveryInput)
{
    RegisterModuleFrames(ModuleFrameClasses());
    std::unique_ptr<TBaseFrame> b(FindFrameClass(12, 256)(nullptr, 12, 0x0100, 256, "", "GV9", TAccessMode::ReadOnly));
    auto* f = dynamic_cast<TMGV9*>(b.get());
    ASSERT_TRUE(f);
    f->GetAddresses();
    f->ShowFrame();
    std::vector<QWidget*> inputs = {f->EdModName, f->BtnDefault, f->Rec.CBoxRate, f->Rec.RecRate, f->Rec.RBtnStop,
                                    f->Press.Name, f->Temp.Name, f->Press.LTitle, f->Sensors->ChkBoxShowSensType};
    // The groups hand out their own input widgets, so a control added to such a list is covered
    // here without a change to the test.
    for (QWidget* w : f->Ratio->Controls()) inputs.push_back(w);
    for (QWidget* w : f->Sensors->Controls()) inputs.push_back(w);
    for (QWidget* w : inputs) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
}

// The "?" opens the information window modally; it closes with its button.
TEST(PressureFrameGV9, InfoWindowAndEnglishCaptions)
{
    RegisterModuleFrames(ModuleFrameClasses());
    std::unique_ptr<TBaseFrame> b(FindFrameClass(12, 276)(nullptr, 12, 0x0100, 276, "", "GV9", TAccessMode::Normal));
    auto* f = dynamic_cast<TMGV9*>(b.get());
    ASSERT_TRUE(f);
    f->show();
    // Being exposed is enough here, since the test clicks and does not depend on keyboard focus.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    QString caption;
    bool closed = false;
    // The click on the "?" does not return while the modal window is open, so the closing has to
    // run from a timer inside that window's event loop. If the window is not up yet, the function
    // schedules itself again after 10 ms.
    std::function<void()> closeInfo = [&] {
        if (auto* info = qobject_cast<TInfoForm*>(QApplication::activeModalWidget())) {
            caption = info->windowTitle();
            QTest::mouseClick(info->Button1, Qt::LeftButton);
            closed = true;
        } else {
            QTimer::singleShot(10, closeInfo);
        }
    };
    // This must be scheduled before the click; afterwards it would be too late, as the click would
    // wait for a window that nothing closes.
    QTimer::singleShot(0, closeInfo);
    QTest::mouseClick(f->Ratio->BtnInfo, Qt::LeftButton);
    EXPECT_TRUE(closed);
    EXPECT_EQ(caption, QString::fromUtf8("Messgr\u00f6ssen und Messraten"));

    // The captions come from the program's table, each text once.
    const auto table = QirKaSetupLanguageTable();
    // Rows are matched by their key P, not by their wording. A count of 0 means the program's
    // table misses a caption, and 2 means it was entered twice.
    for (const auto& row : MGV9Texts())
        EXPECT_EQ(std::count_if(table.begin(), table.end(), [&](const auto& t) { return t.P == row.P; }), 1) << row.G;
    // The new language is checked on a frame created after the switch, as captions are taken over
    // when a frame is built.
    language1v1::ApplyLanguage(table, 1);
    std::unique_ptr<TBaseFrame> e(FindFrameClass(12, 256)(nullptr, 12, 0x0100, 256, "", "GV9", TAccessMode::Normal));
    auto* en = dynamic_cast<TMGV9*>(e.get());
    ASSERT_TRUE(en);
    EXPECT_EQ(en->Ratio->RBtnPressOnly->text(), "Store pressure only");
    EXPECT_EQ(en->Press.LTitle->text(), "Pressure");
    EXPECT_EQ(en->Sensors->L14bar->text(), "14 bar");
    EXPECT_EQ(en->Sensors->LBaro->text(), "\"Baro\"");
    EXPECT_EQ(en->Rec.ChkBoxRecActive->text(), "Module saves");
    EXPECT_EQ(en->Temp.LUnit->text(), "Unit");
    EXPECT_EQ(en->GrBoxChannels->title(), "Channels");
    // The applied language outlives this test, so German is restored for the tests that follow and
    // expect German captions.
    language1v1::ApplyLanguage(table, 0);
    EXPECT_EQ(LoadResText(rsPressOnly), "Nur Druck speichern");
    std::unique_ptr<TBaseFrame> de(FindFrameClass(12, 256)(nullptr, 12, 0x0100, 256, "", "GV9", TAccessMode::Normal));
    EXPECT_EQ(dynamic_cast<TMGV9*>(de.get())->Rec.ChkBoxRecActive->text(), "Modul speichert");
}

// A caption the frames share is one row of the program's table: a frame with
// a copy of its own would bring a second row for the same German text, and
// the frames would show it in different English.
TEST(SharedCaptions, EachSharedTextIsOneRowOfTheProgramsTable)
{
    const auto table = QirKaSetupLanguageTable();
    for (const auto& shared : FrameCaptionTexts()) {
        const std::string german = shared.G;
        // The factory zero point of the acceleration frame reads "zero point".
        const long expected = german == "Nullpunkt" ? 2 : 1;
        // Two counts are needed: this one compares the German wording and finds a second row with
        // a key of its own, while the one below compares the keys and finds a shared row that is
        // absent or repeated.
        EXPECT_EQ(std::count_if(table.begin(), table.end(), [&](const auto& t) { return german == t.G; }), expected)
            << german;
        EXPECT_EQ(std::count_if(table.begin(), table.end(), [&](const auto& t) { return t.P == shared.P; }), 1)
            << german;
    }
}

} // namespace
