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
#include <QVBoxLayout>
#include <thread>

#include "modular_setup/frames/tests/ui/FrameTestSteps.h"
#include "modular_setup/frames/tests/ui/PluginFrameBus.h"
#include "device/tests/CommTestSupport.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/ui/uFrameWidgets.h"
#include "modular_setup/frames/ui/uMR59.h"
#include "modular_setup/frames/ui/uModuleFrames.h"
#include "modular_setup/ui/uFrameClassList.h"
#include "modular_setup/ui/uMain.h"
#include "sim/SimQirKa.h"

namespace {

using namespace modsetup;

using namespace pluginbus;

class PluginFrames : public TPluginFrameBus {
protected:
    PluginFrames() : TPluginFrameBus(Modules()) {}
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

    if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
        for (int i = 2; i < 4; ++i) {
            w->PageControl1->setCurrentIndex(i);
            QApplication::processEvents();
            w->grab().save(QString("%1/qirka_set_up_plugin_tab%2.png").arg(dir).arg(i));
        }

    w->PageControl1->setCurrentIndex(2);
    Retype(r59->Channel.Name, "T1");
    r59->Rec.CBoxRate->setFocus();
    QTest::keyClick(r59->Rec.CBoxRate, Qt::Key_Home); // "1/s"
    QTest::mouseClick(r59->Rec.ChkBoxRecActive, Qt::LeftButton); // recording off
    w->PageControl1->setCurrentIndex(3);
    QTest::mouseClick(jw->BtnDefault, Qt::LeftButton);
    logger.Modify([&] { model->Writes.clear(); });
    ASSERT_TRUE(Run(*w, w->btnWrite));
    // normal mode: ramp bit dropped, bits 0-6 kept, divider 256 as 0, no unit or limits
    EXPECT_EQ(ModuleWrites(1), Bytes(1, {{1, 'R'}, {2, '5'}, {3, '9'}, {4, ' '}, {9, 0x05}, {16, 4}, {17, 0},
                                         {18, 4}, {19, 0}, {20, 0}, {32, 2}, {128, 'T'}, {129, '1'}, {130, ' '},
                                         {131, ' '}}));
    EXPECT_EQ(ModuleWrites(2), Bytes(2, {{1, 'J'}, {2, 'W'}, {3, ' '}, {4, ' '}, {9, 0}, {16, 4}, {17, 0}, {18, 4},
                                         {19, 0}, {20, 1}, {32, 1}, {128, 'H'}, {129, 'R'}, {130, ' '}, {131, ' '}}));

    ASSERT_TRUE(Run(*w, w->btnRead));
    r59 = Frame<TMR59>(*w, 2);
    ASSERT_TRUE(r59);
    EXPECT_EQ(r59->Channel.Name->text(), "T1");
    EXPECT_EQ(r59->Rec.CBoxRate->currentText(), "      1/s");
    EXPECT_FALSE(r59->Rec.ChkBoxRecActive->isChecked());
    EXPECT_FALSE(r59->Rec.RecRate->isEnabled());
}

// Internal mode: the limits are checked by the decimal point and written.
TEST(OneChannelFrame, InternalModeWritesLimitsAndRefusesOutOfBounds)
{
    RegisterModuleFrames(ModuleFrameClasses());
    std::unique_ptr<TBaseFrame> f(FindFrameClass(10, 256)(nullptr, 10, 0x0100, 256, "", "JW", TAccessMode::Intern));
    auto* jw = dynamic_cast<TMJW*>(f.get());
    ASSERT_TRUE(jw);
    jw->GetAddresses();
    jw->ShowFrame();
    jw->show();
    jw->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(jw));
    QTest::mouseClick(jw->BtnDefault, Qt::LeftButton);
    EXPECT_TRUE(jw->Rec.GrBoxTest->isVisibleTo(jw));
    jw->Channel.CBoxDP->setCurrentIndex(2); // bounds ±320
    Retype(jw->Channel.Max, "400");
    EXPECT_FALSE(jw->ValidateSaveData());
    EXPECT_TRUE(jw->Channel.Max->hasFocus());
    Retype(jw->Channel.Max, "256");
    EXPECT_TRUE(jw->ValidateSaveData());
    jw->Channel.CBoxDP->setCurrentIndex(0);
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
    box->OnEnter = [&](TFocusToggleBox* b) {
        ++enters;
        if (allow) b->setChecked(!b->isChecked());
    };
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab); // focus in: the owner toggles
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(box->isChecked());
    QTest::keyClick(box, Qt::Key_Space); // no toggle by the key
    EXPECT_TRUE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton); // already focused: nothing
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(box->isChecked());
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

} // namespace
