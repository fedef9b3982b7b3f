// The humidity frames (layouts 1.0 and 1.24) against the simulated QirKa
// through the real serial layer, offscreen: read, edit, write exactly the
// module's bytes, read again; the value-kind boxes under keys and clicks; the
// checks of the events; and the captions of an English window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <map>
#include <thread>

#include "device/tests/CommTestSupport.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uLanguage1V1.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/tests/ui/FrameTestSteps.h"
#include "modular_setup/frames/tests/ui/PluginFrameBus.h"
#include "modular_setup/frames/ui/uMQel2.h"
#include "modular_setup/frames/ui/uMR59.h"
#include "modular_setup/frames/ui/uModuleFrames.h"
#include "modular_setup/ui/uFrameClassList.h"
#include "modular_setup/ui/uMain.h"
#include "sim/SimQirKa.h"

namespace {

using namespace modsetup;
using namespace pluginbus;

void Text(sim::TSimQirKa::TModule& m, int First, const char* s)
{
    for (int i = 0; s[i]; ++i) m.Params[size_t(First + i)] = uint8_t(s[i]);
}

// Layout 1.0: interval 10 s, divider 5, humidity 0..100 with DP 1,
// temperature -10..50 with DP 2.
sim::TSimQirKa::TModule Qel2()
{
    auto m = Module(8, "QEL2",
                    {{0, 1}, {9, 0x01}, {16, 0x28}, {20, 5}, {32, 1}, {48, 0x33}, {137, 1}, {142, 0x03}, {143, 0xE8},
                     {153, 2}, {154, 0xFC}, {155, 0x18}, {158, 0x13}, {159, 0x88}},
                    256);
    Text(m, 128, "RH  %   ");
    Text(m, 144, "T   \x10" "C  ");
    return m;
}

// Layout 1.24: 1/s, divider 1, 8 million values, sensors 1 and 2, the
// temperature recorded; event 1 humidity now above 80 on sensor 1, event 2
// temperature now below -20 on sensor 2.
sim::TSimQirKa::TModule Qel2_3()
{
    auto m = Module(8, "QEL2",
                    {{0, 2}, {16, 4}, {20, 1}, {32, 1}, {35, 1}, {48, 0x03}, {49, 0x01}, {50, 0x80}, {51, 0x4C},
                     {54, 0x1F}, {55, 0x40}, {56, 0xFF}, {57, 0x38}, {149, 2}, {154, 0x27}, {155, 0x10}, {177, 1},
                     {182, 0x01}, {183, 0xF4}},
                    280);
    const char* names[2][4] = {{"RH ", "RAV", "RMi", "RMa"}, {"T  ", "TAV", "TMi", "TMa"}};
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 4; ++n) Text(m, 128 + 28 * c + 4 * n, names[c][n]);
    Text(m, 144, "%   ");
    Text(m, 172, "\x10" "C  ");
    return m;
}

class HumidityFrames : public TPluginFrameBus {
protected:
    HumidityFrames() : TPluginFrameBus({Qel2(), Qel2_3()}) {}
    static void Shot(TMain& w, int Tab, const char* Name)
    {
        if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR")) {
            w.PageControl1->setCurrentIndex(Tab);
            QApplication::processEvents();
            w.grab().save(QString("%1/%2.png").arg(dir, Name));
        }
    }
};

const QString cDegC = QString::fromUtf8("\u00B0C");

TEST_F(HumidityFrames, ReadEditWriteReadAgain)
{
    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    ASSERT_EQ(w->PageControl1->count(), 4);
    auto* q1 = Frame<TMQel2>(*w, 2);
    auto* q3 = Frame<TMQel2_3>(*w, 3);
    ASSERT_TRUE(q1 && q3);
    EXPECT_EQ(w->PageControl1->tabText(2), "QEL2");
    EXPECT_EQ(q1->Rec.CBoxRate->currentText(), "alle 10s");
    EXPECT_EQ(q1->Rec.RecRate->text(), "5");
    EXPECT_EQ(q1->Hum.Max->text(), "100");
    EXPECT_EQ(q1->Temp.Unit->text(), cDegC);
    EXPECT_EQ(q1->Temp.Min->text(), "-10");
    EXPECT_FALSE(q1->Temp.Max->isEnabled()); // normal mode

    EXPECT_EQ(q3->Rec.LMemSize->text(), "  8 Mio. Messwerte");
    EXPECT_TRUE(q3->Rec.LMemSize->isVisibleTo(q3));
    EXPECT_FALSE(q3->CBoxMemSize->isVisibleTo(q3));
    EXPECT_FALSE(q3->CBoxHum1->isVisibleTo(q3));
    EXPECT_EQ(q3->HumNames[1]->text(), "RAV");
    EXPECT_EQ(q3->EdBig[0]->text(), "80");
    EXPECT_EQ(q3->EdSma[1]->text(), "-20");
    EXPECT_EQ(q3->CBoxEv[1]->currentText(), "T, Moment");
    EXPECT_EQ(q3->CBoxEvSens[1]->currentText(), "2");
    EXPECT_EQ(q3->LUnitBig[0]->text(), "%");
    EXPECT_EQ(q3->LUnitSma[1]->text(), cDegC);
    EXPECT_TRUE(q3->HumBoxes[0]->isChecked() && q3->TempBoxes[0]->isChecked());
    EXPECT_FALSE(q3->TempBoxes[1]->isChecked());
    for (QComboBox* c : {q3->CBoxEv[0], q3->CBoxEv[1], q3->CBoxEvSens[0], q3->CBoxEvSens[1]}) EXPECT_TRUE(ChoiceValid(c));
    Shot(*w, 2, "qirka_set_up_qel2");
    Shot(*w, 3, "qirka_set_up_qel2_3");

    // 1.0: a new humidity name and divider.
    w->PageControl1->setCurrentIndex(2);
    Retype(q1->Hum.Name, "RH1");
    Retype(q1->Rec.RecRate, "7");
    // 1.24: divider 10 moves the marks to average, minimum and maximum, so
    // both "now" events are refused until they take an average.
    w->PageControl1->setCurrentIndex(3);
    Retype(q3->Rec.RecRate, "10");
    EXPECT_FALSE(q3->HumBoxes[0]->isChecked());
    EXPECT_TRUE(q3->HumBoxes[1]->isChecked() && q3->TempBoxes[3]->isChecked());
    EXPECT_FALSE(ChoiceValid(q3->CBoxEv[0]));
    EXPECT_FALSE(ChoiceValid(q3->CBoxEv[1]));
    for (QComboBox* c : {q3->CBoxEv[0], q3->CBoxEv[1]}) {
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Down);
        EXPECT_TRUE(ChoiceValid(c)) << c->currentText().toStdString();
    }
    Retype(q3->EdBig[0], "-10"); // humidity DP 2: -1000
    logger.Modify([&] { model->Writes.clear(); });
    ASSERT_TRUE(Run(*w, w->btnWrite));
    EXPECT_EQ(ModuleWrites(1), Bytes(1, {{1, 'Q'}, {2, 'E'}, {3, 'L'}, {4, '2'}, {9, 0x01}, {16, 0x28}, {17, 0},
                                         {18, 0x28}, {19, 0}, {20, 7}, {32, 1}, {128, 'R'}, {129, 'H'}, {130, '1'},
                                         {131, ' '}, {144, 'T'}, {145, ' '}, {146, ' '}, {147, ' '}}));
    std::vector<Write> want = Bytes(2, {{1, 'Q'}, {2, 'E'}, {3, 'L'}, {4, '2'}, {9, 0}, {16, 4}, {17, 0}, {18, 4},
                                        {19, 0}, {20, 10}, {32, 1}, {35, 1}, {50, 0x81}, {51, 0x4D}, {52, 0},
                                        {53, 0}, {54, 0xFC}, {55, 0x18}, {56, 0xFF}, {57, 0x38}, {58, 0}, {59, 0},
                                        {48, 0x03}, {49, 0x01}});
    const char* names[2][4] = {{"RH ", "RAV", "RMi", "RMa"}, {"T  ", "TAV", "TMi", "TMa"}};
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 4; ++n)
            for (int i = 0; i < 3; ++i) want.push_back({2, uint8_t(128 + 28 * c + 4 * n + i), uint8_t(names[c][n][i])});
    EXPECT_EQ(ModuleWrites(2), want);

    ASSERT_TRUE(Run(*w, w->btnRead));
    q1 = Frame<TMQel2>(*w, 2);
    q3 = Frame<TMQel2_3>(*w, 3);
    ASSERT_TRUE(q1 && q3);
    EXPECT_EQ(q1->Hum.Name->text(), "RH1");
    EXPECT_EQ(q1->Rec.RecRate->text(), "7");
    EXPECT_EQ(q3->Rec.RecRate->text(), "10");
    EXPECT_EQ(q3->EdBig[0]->text(), "-10");
    EXPECT_EQ(q3->CBoxEv[0]->currentText(), "RH, Durchschn.");
    EXPECT_EQ(q3->CBoxEv[1]->currentText(), "T, Durchschn.");
    EXPECT_TRUE(q3->TempBoxes[1]->isChecked());
}

// The captions of the piece's frames come from the program's text table: an
// English window shows them in English.
TEST_F(HumidityFrames, EnglishWindowShowsEnglishCaptions)
{
    logger.Modify([&] {
        auto r59 = Module(9, "R59 ", {{0, 3}, {16, 4}, {20, 1}});
        auto jw = Module(10, "JW  ", {{0, 4}, {16, 4}, {20, 1}});
        model->Modules.push_back(r59);
        model->Modules.push_back(jw);
    });
    language1v1::ApplyLanguage(QirKaSetupLanguageTable(), 1);
    auto w = Window();
    const bool read = Run(*w, w->btnRead);
    language1v1::ApplyLanguage(QirKaSetupLanguageTable(), 0);
    ASSERT_TRUE(read);
    ASSERT_EQ(w->PageControl1->count(), 6);
    auto* q1 = Frame<TMQel2>(*w, 2);
    auto* q3 = Frame<TMQel2_3>(*w, 3);
    auto* r59 = Frame<TMR59>(*w, 4);
    auto* jw = Frame<TMJW>(*w, 5);
    ASSERT_TRUE(q1 && q3 && r59 && jw);
    for (TMOneChannel* f : {static_cast<TMOneChannel*>(r59), static_cast<TMOneChannel*>(jw)}) {
        EXPECT_EQ(f->LModName->text(), "Module name:");
        EXPECT_EQ(f->Rec.ChkBoxRecActive->text(), "Module saves");
        EXPECT_EQ(f->Rec.RBtnStop->text(), "stops and also halts all other modules");
        EXPECT_EQ(f->Rec.LMemSize->text(), "1 m measurements");
        EXPECT_EQ(f->GrBoxChannel->title(), "Channels");
        EXPECT_EQ(f->Channel.LTitle->text(), "Channel 0");
        EXPECT_EQ(f->Channel.LDP->text(), "Decimal point");
        EXPECT_EQ(f->Rec.GrBoxTest->title(), "Test ramp");
        EXPECT_EQ(f->Rec.CBoxRate->itemText(1), "every 10s"); // the list items too
    }
    EXPECT_EQ(q1->Hum.LTitle->text(), "Rel. humidity");
    EXPECT_EQ(q1->Temp.LTitle->text(), "Temperature");
    EXPECT_EQ(q1->Rec.LMeasrate->text(), "Measurement rate");
    EXPECT_EQ(q1->Hum.LUnit->text(), "Unit");
    EXPECT_EQ(q3->GrBoxEvents->title(), "Event control");
    EXPECT_EQ(q3->LTriggers[1]->text(), "Triggers if:");
    EXPECT_EQ(q3->CBoxBig[0]->text(), "larger than:");
    EXPECT_EQ(q3->CBoxSma[1]->text(), "smaller than:");
    EXPECT_EQ(q3->LRows[0]->text(), "Instantaneous value");
    EXPECT_EQ(q3->LHeads[1]->text(), "Name       Active");
    EXPECT_EQ(q3->CBoxHum1->text(), "Hum1 (instead of Qel2)");
    EXPECT_EQ(q3->Rec.GrBoxTest->title(), "Debug");
    EXPECT_EQ(q3->Rec.LMemSize->text(), "  8 m measurements"); // the choice's item
    Shot(*w, 3, "qirka_set_up_qel2_3_english");
    Shot(*w, 4, "qirka_set_up_r59_english");

    // A new window after the German table is back shows German again.
    auto g = Window();
    ASSERT_TRUE(Run(*g, g->btnRead));
    auto* r = Frame<TMR59>(*g, 4);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Rec.ChkBoxRecActive->text(), "Modul speichert");
    EXPECT_EQ(r->Channel.LTitle->text(), "Kanal 0");
}

// A frame of layout 1.24 made directly, with the bytes of a module.
std::unique_ptr<TMQel2_3> Qel2_3Frame(TAccessMode Mode, TBytes Extra = {})
{
    RegisterModuleFrames(ModuleFrameClasses());
    std::unique_ptr<TMQel2_3> r(dynamic_cast<TMQel2_3*>(FindFrameClass(8, 280)(nullptr, 8, 280, 280, "", "QEL2", Mode)));
    if (!r) return nullptr;
    r->GetAddresses();
    auto m = Qel2_3();
    for (auto [a, v] : Extra) m.Params[size_t(a)] = uint8_t(v);
    for (auto& d : r->FModuleDataList) d->FValue = m.Params[size_t(d->FAddr)];
    r->ShowFrame();
    r->show();
    r->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(r.get()));
    return r;
}

// The value-kind boxes change only by their entry and only as the divider
// allows; every other entry shows its message and leaves the box alone.
TEST(Qel2_3Frame, ValueKindBoxesUnderKeysAndClicks)
{
    auto q = Qel2_3Frame(TAccessMode::Normal);
    ASSERT_TRUE(q);
    TBoxWatcher boxes;
    // Divider 1: the temperature "now" box toggles on entry by Tab and by click.
    q->TempNames[0]->setFocus();
    QTest::keyClick(q->TempNames[0], Qt::Key_Tab);
    ASSERT_TRUE(q->TempBoxes[0]->hasFocus());
    EXPECT_FALSE(q->TempBoxes[0]->isChecked());
    EXPECT_FALSE(ChoiceValid(q->CBoxEv[1])); // "T, Moment" without its box
    QTest::keyClick(q->TempBoxes[0], Qt::Key_Space); // no toggle by the key itself
    EXPECT_FALSE(q->TempBoxes[0]->isChecked());
    q->EdBig[0]->setFocus();
    QTest::mouseClick(q->TempBoxes[0], Qt::LeftButton);
    EXPECT_TRUE(q->TempBoxes[0]->isChecked());
    EXPECT_TRUE(ChoiceValid(q->CBoxEv[1]));
    EXPECT_TRUE(boxes.Texts.empty());

    // After a message the window comes back with the focus on the box: no
    // new entry, no second message.
    auto enter = [&q](QWidget* box) {
        QTest::mouseClick(box, Qt::LeftButton);
        q->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(q.get()));
        QApplication::processEvents();
        q->EdBig[0]->setFocus();
    };
    // The humidity boxes and, at divider 1, the temperature average refuse.
    enter(q->HumBoxes[0]);
    EXPECT_TRUE(q->HumBoxes[0]->isChecked());
    enter(q->TempBoxes[1]);
    Retype(q->Rec.RecRate, "10");
    q->EdBig[0]->setFocus();
    enter(q->TempBoxes[0]);
    EXPECT_EQ(boxes.Texts, (std::vector<std::string>{"Der Feuchtekanal kann nur via die Recordrate manipuliert werden",
                                                     "Dieser Kanal kann nur bei Recordrate > 1 manipuliert werden",
                                                     "Dieser Kanal kann nur bei Recordrate = 1 manipuliert werden"}));
    EXPECT_TRUE(q->TempBoxes[1]->isChecked()); // moved by the divider
    EXPECT_FALSE(q->TempBoxes[0]->isChecked());
    // Divider 10: average, minimum, maximum toggle one by one.
    enter(q->TempBoxes[2]);
    EXPECT_FALSE(q->TempBoxes[2]->isChecked());
    EXPECT_TRUE(q->TempBoxes[1]->isChecked() && q->TempBoxes[3]->isChecked());
    EXPECT_EQ(boxes.Texts.size(), 3u);
}

// Defaults switch every sensor off: both events' sensor choices turn red and
// a write is refused until the chosen sensors are on again.
TEST(Qel2_3Frame, DefaultsRefuseTheWriteUntilTheSensorsAreOn)
{
    auto q = Qel2_3Frame(TAccessMode::Normal);
    ASSERT_TRUE(q);
    QTest::mouseClick(q->BtnDefault, Qt::LeftButton);
    EXPECT_EQ(q->EdModName->text(), "QEL2");
    EXPECT_EQ(q->TempNames[1]->text(), "TAV");
    EXPECT_EQ(q->EdBig[0]->text(), "0");
    EXPECT_FALSE(q->CBoxBig[0]->isChecked());
    EXPECT_EQ(q->CBoxEv[1]->currentIndex(), 0);
    EXPECT_EQ(q->CBoxEvSens[1]->currentText(), "2"); // the sensor choice stays
    EXPECT_FALSE(ChoiceValid(q->CBoxEvSens[0]));
    EXPECT_FALSE(ChoiceValid(q->CBoxEvSens[1]));
    EXPECT_FALSE(q->ValidateSaveData());
    EXPECT_TRUE(q->CBoxEvSens[0]->hasFocus());
    QTest::mouseClick(q->ChkBCH[0], Qt::LeftButton, {}, QPoint(5, q->ChkBCH[0]->height() / 2)); // on its box
    EXPECT_TRUE(ChoiceValid(q->CBoxEvSens[0]));
    EXPECT_FALSE(q->ValidateSaveData());
    EXPECT_TRUE(q->CBoxEvSens[1]->hasFocus());
    QTest::mouseClick(q->ChkBCH[1], Qt::LeftButton, {}, QPoint(5, q->ChkBCH[1]->height() / 2));
    EXPECT_TRUE(q->ValidateSaveData());
}

// Internal mode: a new decimal point checks the limits and thresholds of its
// channel again, with the range in the hint; limits and units are written.
TEST(Qel2_3Frame, InternalModeDecimalPointRechecksWithRangeHint)
{
    auto q = Qel2_3Frame(TAccessMode::Intern);
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->CBoxMemSize->isVisibleTo(q.get()));
    EXPECT_FALSE(q->Rec.LMemSize->isVisibleTo(q.get()));
    EXPECT_TRUE(q->CBoxHum1->isVisibleTo(q.get()));
    EXPECT_TRUE(q->Hum.Max->isEnabled());
    EXPECT_TRUE(ChoiceValid(q->CBoxEv[0]) && ChoiceValid(q->CBoxEv[1]));
    if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR")) q->grab().save(QString("%1/qel2_3_intern.png").arg(dir));
    q->Hum.CBoxDP->setCurrentIndex(3); // bounds ±32: maximum 100 and threshold 80 refused
    EXPECT_FALSE(ChoiceValid(q->Hum.CBoxDP));
    if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR")) q->grab().save(QString("%1/qel2_3_intern_dp3.png").arg(dir));
    EXPECT_EQ(q->Hum.Max->toolTip().toStdString(), "Bereich -32 ..32 (Dezimalpunkt berücksichtigen)");
    EXPECT_EQ(q->EdBig[0]->toolTip().toStdString(), "Bereich -32 ..32 (Dezimalpunkt berücksichtigen)");
    EXPECT_TRUE(q->EdSma[1]->toolTip().isEmpty()); // the temperature's event
    EXPECT_FALSE(q->ValidateSaveData());
    EXPECT_TRUE(q->EdBig[0]->hasFocus()); // thresholds come before the limits
    Retype(q->EdBig[0], "30");
    EXPECT_FALSE(q->ValidateSaveData());
    EXPECT_TRUE(q->Hum.Max->hasFocus());
    Retype(q->Hum.Max, "32");
    EXPECT_TRUE(q->ValidateSaveData());
    EXPECT_TRUE(q->Hum.Max->toolTip().isEmpty());
    q->FModuleDataList.Clear();
    q->GetWriteData();
    std::map<int, int> m;
    for (auto& d : q->FModuleDataList) m[d->FAddr] = d->FValue;
    EXPECT_EQ(m.at(149), 3);
    EXPECT_EQ(m.at(154) * 256 + m.at(155), 32000);
    EXPECT_EQ(m.at(54) * 256 + m.at(55), 30000);
    EXPECT_EQ(m.at(172), 16); // the degree sign
    EXPECT_EQ(q->Hum.Unit->text(), "%   ");
}

// Read-only: nothing can be changed; normal mode with Hum1 shows sensor 1 only.
TEST(Qel2_3Frame, ReadOnlyAndHum1)
{
    auto r = Qel2_3Frame(TAccessMode::ReadOnly);
    ASSERT_TRUE(r);
    for (QWidget* c : std::initializer_list<QWidget*>{r->ChkBCH[0], r->CBoxEv[0], r->EdBig[1], r->HumNames[2],
                                                      r->TempBoxes[0], r->Rec.RecRate, r->EdModName, r->Hum.Name})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_FALSE(r->BtnDefault->isEnabled());
    auto n = Qel2_3Frame(TAccessMode::Normal, {{49, 0x03}});
    ASSERT_TRUE(n);
    EXPECT_TRUE(n->ChkBCH[0]->isVisible());
    EXPECT_FALSE(n->ChkBCH[1]->isVisible());
    EXPECT_FALSE(n->ChkBCH[7]->isVisible());
}

// Layout 1.0 in internal mode: units and limits of both channels, and 48 with
// 255 last.
TEST(Qel2Frame, InternalModeWritesBothChannelsAnd48Last)
{
    RegisterModuleFrames(ModuleFrameClasses());
    std::unique_ptr<TBaseFrame> f(FindFrameClass(8, 256)(nullptr, 8, 256, 256, "", "QEL2", TAccessMode::Intern));
    auto* q = dynamic_cast<TMQel2*>(f.get());
    ASSERT_TRUE(q);
    q->GetAddresses();
    q->ShowFrame();
    q->show();
    q->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(q));
    QTest::mouseClick(q->BtnDefault, Qt::LeftButton);
    EXPECT_EQ(q->Temp.Unit->text(), cDegC);
    q->Temp.CBoxDP->setCurrentIndex(4); // bounds ±3: the maximum 50 is refused
    EXPECT_FALSE(q->ValidateSaveData());
    EXPECT_TRUE(q->Temp.Max->hasFocus());
    q->Temp.CBoxDP->setCurrentIndex(1);
    EXPECT_TRUE(q->ValidateSaveData());
    q->FModuleDataList.Clear();
    q->GetWriteData();
    std::vector<std::pair<int, int>> items;
    for (auto& d : q->FModuleDataList) items.push_back({d->FAddr, d->FValue});
    ASSERT_EQ(items.size(), 4u + 7u + 13u + 13u + 1u);
    EXPECT_EQ(items.back(), (std::pair<int, int>{48, 255}));
    EXPECT_EQ(items[11], (std::pair<int, int>{128, 'R'}));
    EXPECT_EQ(items[24], (std::pair<int, int>{144, 'T'}));
    EXPECT_EQ(items[28], (std::pair<int, int>{148, 16}));
    EXPECT_EQ(items[32], (std::pair<int, int>{153, 1}));
}

} // namespace
