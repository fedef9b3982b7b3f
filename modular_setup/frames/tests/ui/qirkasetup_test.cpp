// The modular set-up window against the simulated QirKa through the real
// serial layer, offscreen: read, edit, write, read again; the refusals; and
// the program as the loader starts it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <thread>

#include "device/tests/CommTestSupport.h"
#include "foundation/tests/ChildProcess.h"
#include "foundation/tests/TempDir.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uDateTime.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uSingleInstance.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/ui/uFrameWidgets.h"
#include "modular_setup/frames/ui/uMBase.h"
#include "modular_setup/frames/ui/uMBaseRS.h"
#include "modular_setup/frames/ui/uModuleFrames.h"
#include "modular_setup/ui/uMain.h"
#include "setup/common/tests/ui/SetupWindowFixture.h"
#include "sim/SimDemo.h"
#include "sim/SimClock.h"
#include "sim/SimProgramStop.h"
#include "sim/SimQirKaRecordings.h"
#include "sim/SimQirKa.h"

namespace {

using namespace modsetup;
using Write = sim::TSimQirKa::TWrite;

class TNoDialogs : public ISetupJobDialogs {
public:
    std::vector<std::string> Entries;
    std::vector<std::string> Boxes;
    std::string AskPassword(const std::string&) override
    {
        std::string e = Entries.empty() ? "" : Entries.front();
        if (!Entries.empty()) Entries.erase(Entries.begin());
        return e;
    }
    void ShowBox(const std::string& sText, const std::string&) override { Boxes.push_back(sText); }
};

void Put32(std::array<uint8_t, 256>& r, int a, uint32_t v)
{
    for (int i = 0; i < 4; ++i) r[size_t(a + i)] = uint8_t(v >> (24 - 8 * i));
}

// The logger as qir_simlogger serves it (the interface's battery figures, the
// humidity module on divider 1 with sensor 1 in use), with a countdown of 10 s.
std::shared_ptr<sim::TSimQirKa> Logger()
{
    auto k = sim::MakeQirKa();
    sim::DemoSetup(*k);
    k->Params[17] = 10;
    return k;
}

template <class T>
T* Child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void Retype(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
}

class QirKaSetup : public ::testing::Test {
protected:
    QirKaSetup() : model(Logger()), logger(sim::TFamily::Crc16, model, 115200)
    {
        SetMainThread(std::this_thread::get_id());
        InstallQtSynchronize();
        RegCommon.iRegIntern = 0;
        RegisterModuleFrames(ModuleFrameClasses());
    }
    std::unique_ptr<TMain> Window()
    {
        auto w = std::make_unique<TMain>();
        dialogs = std::make_shared<TNoDialogs>();
        w->JobDialogs = dialogs;
        w->OnBeep = [this] { ++beeps; };
        w->ComboBoxCom->setCurrentText(QString::fromStdString(logger.PortName()));
        w->show();
        return w;
    }
    // Clicks the button and waits for the end of the job chain.
    bool Run(TMain& w, QPushButton* b)
    {
        EXPECT_TRUE(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        return SpinUntil([&] { return !w.JobRunning(); }, 60000);
    }
    TMBase* Base(TMain& w) { return dynamic_cast<TMBase*>(w.ModuleFrames().at(0)); }
    TMBaseRS* Interface(TMain& w) { return dynamic_cast<TMBaseRS*>(w.ModuleFrames().at(1)); }

    commtest::TFakeClockScope clock;
    std::shared_ptr<sim::TSimQirKa> model;
    sim::TSimLogger logger;
    std::shared_ptr<TNoDialogs> dialogs;
    int beeps = 0;
};

TEST_F(QirKaSetup, ReadEditWriteReadAgain)
{
    auto w = Window();
    EXPECT_EQ(w->windowTitle().left(13), "QirKa Setup V");
    EXPECT_FALSE(w->btnWrite->isEnabled());
    EXPECT_TRUE(w->PageControl1->isHidden());
    ASSERT_TRUE(Run(*w, w->btnRead));
    EXPECT_EQ(w->StepText(), "Fertig");
    EXPECT_EQ(w->MeterPosition(), 100);
    ASSERT_EQ(w->PageControl1->count(), 4);
    EXPECT_TRUE(w->PageControl1->isVisible());
    EXPECT_TRUE(w->btnWrite->isEnabled());
    const char* captions[] = {"WEKO", "ZILT", "GV5 ", "QEL2"};
    const char* frames[] = {"TMBase", "TMBaseRS", "TMPress", "TMQel2_3"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w->PageControl1->tabText(i), captions[i]);
        EXPECT_EQ(w->ModuleFrames()[size_t(i)]->objectName(), frames[i]);
    }
    TMBase* base = Base(*w);
    TMBaseRS* rs = Interface(*w);
    ASSERT_TRUE(base && rs);
    EXPECT_EQ(base->EdQir_Name->text(), "QirKa Demo");
    EXPECT_EQ(base->LSNCustom->text(), "123456");
    EXPECT_TRUE(base->LSNCustom->isVisible() || !base->isVisible());
    EXPECT_EQ(base->EdFile->text(), "QK");
    EXPECT_EQ(rs->Edits[rsCap100]->text(), "770");
    EXPECT_EQ(rs->Edits[rsRecharge]->text(), "3799");
    EXPECT_EQ(w->ModuleFrames()[2]->LModName->text(), "Modul Name:");
    EXPECT_EQ(w->ModuleFrames()[2]->LVersion->text(), "GV5  1.34  ");
    EXPECT_EQ(w->ModuleFrames()[3]->LVersion->text(), "QEL2  1.24  ");
    for (auto* f : w->ModuleFrames()) EXPECT_EQ(f->FModuleDataList.Count(), 0);

    if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
        for (int i = 0; i < w->PageControl1->count(); ++i) {
            w->PageControl1->setCurrentIndex(i);
            QApplication::processEvents();
            w->grab().save(QString("%1/qirka_set_up_tab%2.png").arg(dir).arg(i));
        }

    Retype(base->EdQir_Name, "Hall 7");
    Retype(rs->Edits[rsCap100], "800");
    logger.Modify([&] { model->Writes.clear(); });
    ASSERT_TRUE(Run(*w, w->btnWrite));
    EXPECT_EQ(w->StepText(), "Fertig");
    EXPECT_EQ(w->MeterPosition(), 100);
    std::vector<Write> want;
    for (int a = 1; a <= 4; ++a) want.push_back({0, uint8_t(a), uint8_t("WEKO"[a - 1])});
    for (auto [a, v] : std::initializer_list<std::pair<int, int>>{{16, 2}, {17, 10}, {24, 0}, {32, 4}, {33, 32}})
        want.push_back({0, uint8_t(a), uint8_t(v)});
    const std::string name = "Hall 7          ";
    for (int i = 0; i < 16; ++i) want.push_back({0, uint8_t(80 + i), uint8_t(name[size_t(i)])});
    want.push_back({0, 96, 'Q'});
    want.push_back({0, 97, 'K'});
    for (int a = 1; a <= 4; ++a) want.push_back({-1, uint8_t(a), uint8_t("ZILT"[a - 1])});
    want.push_back({-1, 9, 1});
    std::array<uint8_t, 256> regs = model->Registers; // the expected battery bytes
    Put32(regs, 128, 800 * 225000);                    // 0x0ABA9500
    for (int a = 128; a <= 171; ++a) want.push_back({-1, uint8_t(a), regs[size_t(a)]});
    const auto text = [&](int m, int a, const std::string& t) {
        for (size_t i = 0; i < t.size(); ++i) want.push_back({m, uint8_t(a + int(i)), uint8_t(t[i])});
    };
    const auto word = [&](int m, int a, int v) {
        want.push_back({m, uint8_t(a), uint8_t(uint16_t(v) >> 8)});
        want.push_back({m, uint8_t(a + 1), uint8_t(v)});
    };
    // The pressure page as the factory sets it: 1/s with P and T measured
    // alternately (512), divider 1, records and stops when full, trigger
    // inactive, its channel texts and (firmware 1.34) scales, sensor 1
    // barometric, the corrections' factors 1.
    text(1, 1, "GV5 ");
    for (auto [a, v] : std::initializer_list<std::pair<int, int>>{
             {9, 0}, {16, 2}, {17, 0}, {18, 2}, {19, 0}, {20, 1}, {32, 1}, {35, 0}, {21, 1}, {40, 0}})
        want.push_back({1, uint8_t(a), uint8_t(v)});
    text(1, 128, "P   mbar");
    want.push_back({1, 137, 1});
    word(1, 138, 8000);
    word(1, 142, 11000);
    text(1, 144, "T   \x10" "C  ");
    want.push_back({1, 153, 2});
    word(1, 154, -2000);
    word(1, 158, 5000);
    want.push_back({1, 48, 1});
    want.push_back({1, 49, 1});
    for (int a = 160; a <= 175; ++a) want.push_back({1, uint8_t(a), uint8_t(a == 160 || a == 168 ? 0x7F : 0)});
    // The humidity module: its name, every 10 s, divider 1, no events,
    // sensor 1, the temperature recorded, the value names.
    text(2, 1, "QEL2");
    for (auto [a, v] : std::initializer_list<std::pair<int, int>>{{9, 0}, {16, 0x28}, {17, 0}, {18, 0x28}, {19, 0},
                                                                  {20, 1}, {32, 1}, {35, 0}, {50, 0}, {51, 0}})
        want.push_back({2, uint8_t(a), uint8_t(v)});
    for (int a = 52; a <= 59; ++a) want.push_back({2, uint8_t(a), 0});
    want.push_back({2, 48, 1});
    want.push_back({2, 49, 1});
    const char* names[] = {"RH ", "RAV", "RMi", "RMa", "T  ", "TAV", "TMi", "TMa"};
    for (int k = 0; k < 8; ++k) text(2, (k < 4 ? 128 : 156) + 4 * (k % 4), names[k]);
    EXPECT_EQ(model->Writes, want);
    EXPECT_EQ(regs[128], 0x0A);
    EXPECT_EQ(regs[131], 0x00);
    EXPECT_EQ(model->Resets, (std::vector<uint8_t>{0})); // reset without taking over
    EXPECT_TRUE(model->ClockSets.empty());
    EXPECT_EQ(w->PageControl1->tabText(0), "WEKO");

    ASSERT_TRUE(Run(*w, w->btnRead));
    EXPECT_EQ(Base(*w)->EdQir_Name->text(), "Hall 7");
    EXPECT_EQ(Interface(*w)->Edits[rsCap100]->text(), "800");
}

// A module without a name (four zero bytes or blanks) is named on its tab as
// its page's version line and its default name call it, in both languages,
// after the read and after a write.
TEST_F(QirKaSetup, AModuleWithoutANameIsNamedByItsClassOnItsTab)
{
    logger.Modify([&] {
        for (int a = 1; a <= 4; ++a) model->Registers[size_t(a)] = 0;
        for (int a = 1; a <= 4; ++a) model->Modules[0].Params[size_t(a)] = ' ';
    });
    for (int Language : {0, 1}) {
        SCOPED_TRACE(Language);
        language1v1::ApplyLanguage(modsetup::QirKaSetupLanguageTable(), Language);
        auto w = Window();
        ASSERT_TRUE(Run(*w, w->btnRead));
        ASSERT_EQ(w->PageControl1->count(), 4);
        const char* captions[] = {"WEKO", "ZILT", "GV5", "QEL2"};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(w->PageControl1->tabText(i), captions[i]) << i;
        EXPECT_EQ(Interface(*w)->LVersion->text().left(4), "ZILT");
        EXPECT_TRUE(Interface(*w)->EdModName->text().isEmpty());
        ASSERT_TRUE(Run(*w, w->btnWrite));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(w->PageControl1->tabText(i), captions[i]) << i;
    }
    language1v1::ApplyLanguage(modsetup::QirKaSetupLanguageTable(), 0);
}

// Autostart with the answer No, and a new password: the bytes 250..254 come
// first, and no reset command follows the write.
// On a laptop's screen, in both languages: the window after a read fits the
// screen on each module's page and shows its texts whole; the place and size
// the user gave it stay through the next read.
TEST_F(QirKaSetup, FitsALaptopScreenInBothLanguagesAndKeepsItsPlace)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    for (int Language : {0, 1}) {
        SCOPED_TRACE(Language);
        language1v1::ApplyLanguage(modsetup::QirKaSetupLanguageTable(), Language);
        auto w = Window();
        ASSERT_TRUE(Run(*w, w->btnRead));
        ASSERT_FALSE(w->PageControl1->isHidden());
        screenfit::ExpectFitsOnEveryPage(*w, "after the read");
        screenfit::ExpectPlaceKeptThrough(*w, {80, 50, 820, 560}, [&] { EXPECT_TRUE(Run(*w, w->btnRead)); });
    }
    language1v1::ApplyLanguage(modsetup::QirKaSetupLanguageTable(), 0);
}

// An event whose sensor is off: its sensor choice is red and the event says
// why under its choices; switching the sensor on takes both away.
TEST_F(QirKaSetup, ARedEventChoiceSaysWhy)
{
    model->Modules[1].Params[48] = 0x00;
    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    QWidget* qel2 = w->ModuleFrames().at(3);
    w->PageControl1->setCurrentIndex(3);
    auto* sensor = Child<QComboBox>(qel2, "CBoxEv1Sens");
    auto* hint = Child<QLabel>(qel2, "LEv1Hint");
    EXPECT_FALSE(ChoiceValid(sensor));
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text().toStdString(), "Der Sensor ist nicht aktiviert!");
    EXPECT_TRUE(Child<QLabel>(qel2, "LEv2Hint")->isVisible());
    screenfit::ExpectFits(*w, "with the event hints");
    screenfit::SaveShot(*w, "qirka_set_up_event_hint");
    Child<QCheckBox>(qel2, "ChkBCH1")->click();
    EXPECT_TRUE(ChoiceValid(sensor));
    EXPECT_FALSE(hint->isVisible());
}

TEST_F(QirKaSetup, AutostartNoAndNewPassword)
{
    model->Params[16] = 1;
    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    TMBase* base = Base(*w);
    ASSERT_TRUE(base);
    EXPECT_TRUE(base->ChkBoxAuto->isChecked());
    EXPECT_FALSE(base->CBoxPwd->isChecked());
    QTest::mouseClick(base->CBoxPwd, Qt::LeftButton);
    dialogs->Entries = {"ab"};
    logger.Modify([&] { model->Writes.clear(); });
    TBoxWatcher boxes;
    boxes.Answers = {QMessageBox::No};
    ASSERT_TRUE(Run(*w, w->btnWrite));
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_EQ(boxes.Texts[0], "Achtung! Sie haben AUTOSTART gewählt! Soll der Record jetzt gestartet werden?");
    ASSERT_GE(model->Writes.size(), 5u);
    const std::vector<Write> pw(model->Writes.begin(), model->Writes.begin() + 5);
    EXPECT_EQ(pw, (std::vector<Write>{{0, 250, 'a'}, {0, 251, 'b'}, {0, 252, ' '}, {0, 253, ' '}, {0, 254, ' '}}));
    EXPECT_EQ(model->Writes[5], (Write{0, 1, 'W'}));
    EXPECT_TRUE(model->Resets.empty());
}

// The simulated logger as it leaves the factory (as qir_simlogger --qirka
// serves it) is written back as read, at once, and again after a new name.
TEST_F(QirKaSetup, TheFactoryLoggerIsWrittenUneditedAndRenamed)
{
    logger.Modify([&] {
        auto& k = static_cast<sim::TSimQirKa&>(*model);
        k = *sim::MakeQirKaWithRecordings();
        sim::DemoSetup(k);
    });
    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    for (const char* name : {"", "Hall 7"}) {
        SCOPED_TRACE(name);
        if (*name) Retype(Base(*w)->EdQir_Name, name);
        logger.Modify([&] { model->Writes.clear(); });
        TBoxWatcher boxes;
        ASSERT_TRUE(Run(*w, w->btnWrite));
        EXPECT_EQ(boxes.Texts, std::vector<std::string>{});
        EXPECT_EQ(w->StepText(), "Fertig");
        const std::string want = *name ? name : "QirKa Demo";
        std::string stored;
        logger.Modify([&] {
            EXPECT_FALSE(model->Writes.empty());
            for (int i = 0; i < 16; ++i) stored += char(model->Params[size_t(80 + i)]);
        });
        EXPECT_EQ(stored, want + std::string(16 - want.size(), ' '));
    }
}

// An event on a sensor that is not in use (the humidity module's sensor box
// off) refuses the whole write before Autostart is asked, and the step says
// that nothing was written; with the sensor ticked the same write goes on.
TEST_F(QirKaSetup, ARedEventRefusesTheWriteBeforeAutostartIsAsked)
{
    model->Params[16] = 1; // Autostart
    model->Modules[1].Params[48] = 0x00;
    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    logger.Modify([&] { model->Writes.clear(); });
    {
        TBoxWatcher boxes;
        ASSERT_TRUE(Run(*w, w->btnWrite));
        EXPECT_EQ(boxes.Texts, (std::vector<std::string>{"Ungültige Eingabe(n)!"}));
    }
    EXPECT_EQ(w->StepText(), "Schreiben abgelehnt");
    EXPECT_EQ(w->MeterPosition(), 0);
    EXPECT_EQ(w->PageControl1->currentIndex(), 3); // the humidity page, with its red choice
    EXPECT_TRUE(logger.Modify([&] { return model->Writes.empty(); }));
    EXPECT_TRUE(w->btnWrite->isEnabled());

    auto* sensor1 = Child<QCheckBox>(w->ModuleFrames().at(3), "ChkBCH1");
    QTest::mouseClick(sensor1, Qt::LeftButton, {}, QPoint(8, sensor1->height() / 2)); // on its box
    ASSERT_TRUE(sensor1->isChecked());
    TBoxWatcher boxes;
    boxes.Answers = {QMessageBox::No};
    ASSERT_TRUE(Run(*w, w->btnWrite));
    EXPECT_EQ(boxes.Texts,
              (std::vector<std::string>{
                  "Achtung! Sie haben AUTOSTART gewählt! Soll der Record jetzt gestartet werden?"}));
    EXPECT_EQ(w->StepText(), "Fertig");
    EXPECT_EQ(logger.Modify([&] { return model->Modules[1].Params[48]; }), 0x01);
}

// Refusals: a logger with other modules than the last read, an invalid entry,
// and a read that does not come to its end withdraws Write.
TEST_F(QirKaSetup, WhatIsNotWritten)
{
    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    logger.Modify([&] {
        model->Writes.clear();
        std::swap(model->Modules[0], model->Modules[1]);
    });
    {
        TBoxWatcher boxes;
        ASSERT_TRUE(Run(*w, w->btnWrite));
        ASSERT_EQ(boxes.Texts.size(), 1u);
        EXPECT_EQ(boxes.Texts[0], "Der angeschlossene QIR ist nicht kompatibel!\nEs wird nichts geschrieben!");
    }
    EXPECT_EQ(w->StepText(), "Schreiben abgelehnt");
    logger.Modify([&] { std::swap(model->Modules[0], model->Modules[1]); });
    Retype(Interface(*w)->Edits[rsCap80], "770");
    {
        TBoxWatcher boxes;
        ASSERT_TRUE(Run(*w, w->btnWrite));
        ASSERT_EQ(boxes.Texts.size(), 1u);
        EXPECT_EQ(boxes.Texts[0], "Ungültige Eingabe(n)!");
    }
    EXPECT_TRUE(model->Writes.empty());
    EXPECT_EQ(w->MeterPosition(), 0);
    EXPECT_TRUE(w->btnWrite->isEnabled());

    // A read that is stopped: no tabs shown, Write withdrawn.
    logger.SetSilent(true);
    QTest::mouseClick(w->btnRead, Qt::LeftButton);
    EXPECT_TRUE(w->btnStop->isVisible());
    EXPECT_FALSE(w->BtnExit->isVisible());
    EXPECT_FALSE(w->btnWrite->isEnabled());
    w->close();
    EXPECT_TRUE(w->isVisible()); // closing is refused while the job runs
    EXPECT_EQ(beeps, 1);
    QTest::mouseClick(w->btnStop, Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return !w->JobRunning(); }, 60000));
    EXPECT_FALSE(w->btnWrite->isEnabled());
    EXPECT_TRUE(w->PageControl1->isHidden());
    EXPECT_TRUE(w->btnRead->isEnabled());
}

TEST_F(QirKaSetup, ReadOnlyModeAndNoModules)
{
    RegCommon.iRegIntern = 7;
    auto w = Window();
    EXPECT_TRUE(w->windowTitle().endsWith(" [read only]"));
    EXPECT_EQ(RegCommon.iRegIntern, 65535);
    ASSERT_TRUE(Run(*w, w->btnRead));
    EXPECT_EQ(w->PageControl1->count(), 4);
    EXPECT_FALSE(w->btnWrite->isEnabled());
    EXPECT_FALSE(Base(*w)->EdQir_Name->isEnabled() && Base(*w)->GrBoxName->isEnabled());
    EXPECT_FALSE(Interface(*w)->GrBoxCAP->isEnabled());
    RegCommon.iRegIntern = 0;

    // A record runs: the job shows its box and finds nothing; no tab is made,
    // and the step says why (no second box that there were no modules).
    logger.Modify([&] { model->RecordState = 1; });
    TBoxWatcher boxes;
    ASSERT_TRUE(Run(*w, w->btnRead));
    EXPECT_EQ(w->PageControl1->count(), 0);
    EXPECT_EQ(dialogs->Boxes, (std::vector<std::string>{"Bitte zuerst den Record beenden."}));
    EXPECT_EQ(boxes.Texts, std::vector<std::string>{});
    EXPECT_EQ(w->StepText(), "Record ist aktiv !");
}

// Autostart answered Yes has the logger count down and record (on a clock
// moved by hand); while it does, Write and Read show the record box and the
// step "Record ist aktiv !", write nothing and make no tab; after the
// logger's key ends the record the logger reads as before.
TEST_F(QirKaSetup, AutostartYesStartsTheRecord)
{
    sim::TSimManualClock simClock(EncodeDate(2026, 3, 2) + EncodeTime(9, 0, 0, 0));
    model->Params[16] = 0x03;
    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    {
        TBoxWatcher boxes;
        boxes.Answers = {QMessageBox::Yes};
        ASSERT_TRUE(Run(*w, w->btnWrite));
        EXPECT_EQ(boxes.Texts,
                  (std::vector<std::string>{
                      "Achtung! Sie haben AUTOSTART gewählt! Soll der Record jetzt gestartet werden?"}));
    }
    EXPECT_EQ(w->StepText(), "Fertig");
    EXPECT_EQ(logger.Modify([&] { return model->Resets; }), std::vector<uint8_t>{0});
    EXPECT_EQ(logger.Modify([&] { return model->RecordState; }), 2); // the countdown

    const std::vector<std::string> recordBox{"Bitte zuerst den Record beenden."};
    logger.Modify([&] { model->Writes.clear(); });
    {
        TBoxWatcher boxes;
        ASSERT_TRUE(Run(*w, w->btnWrite));
        EXPECT_EQ(boxes.Texts, std::vector<std::string>{});
    }
    EXPECT_EQ(dialogs->Boxes, recordBox);
    EXPECT_EQ(w->StepText(), "Record ist aktiv !");
    EXPECT_EQ(w->MeterPosition(), 0);
    EXPECT_TRUE(logger.Modify([&] { return model->Writes.empty(); }));
    EXPECT_TRUE(w->btnWrite->isEnabled());

    simClock.AdvanceSeconds(10);
    dialogs->Boxes.clear();
    {
        TBoxWatcher boxes;
        ASSERT_TRUE(Run(*w, w->btnRead));
        EXPECT_EQ(boxes.Texts, std::vector<std::string>{});
    }
    EXPECT_EQ(dialogs->Boxes, recordBox);
    EXPECT_EQ(w->PageControl1->count(), 0);
    EXPECT_EQ(logger.Modify([&] { return model->RecordState; }), 1); // recording

    EXPECT_EQ(logger.Modify([&] { return model->PressKey(); }), sim::TSimQirKa::TKey::RecordEnded);
    ASSERT_TRUE(Run(*w, w->btnRead));
    EXPECT_EQ(w->PageControl1->count(), 4);
    EXPECT_EQ(w->StepText(), "Fertig");
}

// "n:9,0,256" with "d:10,0,256": the class-9 module is shown in the frame of
// class 10, and the write leaves it out with the class message.
TEST_F(QirKaSetup, SubstitutedModuleIsNotWritten)
{
    model->Modules[0].IdClass = 9;
    model->Modules[0].IdVersion = model->Modules[0].IdVersionPc = 256;
    SetCommandLine({"qirka_set_up", "n:9,0,256", "d:10,0,256"});
    auto w = Window();
    SetCommandLine({"qirka_set_up"});
    ASSERT_TRUE(Run(*w, w->btnRead));
    TBaseFrame* f = w->ModuleFrames().at(2);
    EXPECT_EQ(f->FModuleClass, 10);
    EXPECT_EQ(f->LVersion->text(), "JW  0.0  ");
    logger.Modify([&] { model->Writes.clear(); });
    TBoxWatcher boxes;
    ASSERT_TRUE(Run(*w, w->btnWrite));
    EXPECT_EQ(boxes.Texts, (std::vector<std::string>{
                               "Modul mit Klasse \"10\" hat falsche Klasse oder Version.\nDieses Modul wird nicht "
                               "beschrieben!"}));
    int base = 0, plugin1 = 0, plugin2 = 0;
    for (auto& wr : model->Writes) {
        base += wr.Target == 0;
        plugin1 += wr.Target == 1;
        plugin2 += wr.Target == 2;
    }
    EXPECT_GT(base, 0);
    EXPECT_EQ(plugin1, 0);
    EXPECT_EQ(plugin2, 48); // the humidity module's write list in normal mode
}

// A frame whose data lacks an address it shows: the text in a box, the window
// idle, no tabs and no Write.
class TMissingAddressFrame : public TBaseFrame {
public:
    using TBaseFrame::TBaseFrame;
    void ShowData() override
    {
        TBaseFrame::ShowData();
        FModuleDataList.GetValue(200);
    }
};

TEST_F(QirKaSetup, MissingAddressIsShownNotFatal)
{
    auto refs = ModuleFrameClasses();
    refs["TMPress"] = CreateFrame<TMissingAddressFrame>;
    RegisterModuleFrames(refs);
    auto w = Window();
    TBoxWatcher boxes;
    ASSERT_TRUE(Run(*w, w->btnRead));
    EXPECT_EQ(boxes.Texts, (std::vector<std::string>{"EEPROM-Adresse $ \"C8\" nicht gefunden !"}));
    EXPECT_TRUE(w->PageControl1->isHidden());
    EXPECT_FALSE(w->btnWrite->isEnabled());
    EXPECT_TRUE(w->btnRead->isEnabled());
}

// A stop (SIGTERM) during the write ends the write as Stop does and closes the
// window, which the close of the user refuses while a job runs; the stop's
// last resort would end the message loop with the window still open. In a
// child process of its own: the signal's close stays armed there.
TEST_F(QirKaSetup, AStopDuringTheWriteEndsItAndClosesTheWindow)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InstallSignalClose();
            auto w = Window();
            bool ok = Run(*w, w->btnRead);
            logger.Inject(sim::TFault::Delay, 100000, 50);
            QTest::mouseClick(w->btnWrite, Qt::LeftButton);
            ok = ok && SpinUntil([&] { return logger.Modify([&] { return model->Writes.size(); }) >= 3; }, 30000);
            const int before = sim::RequestCount(logger.Frames());
            ::raise(SIGTERM);
            ok = ok && SpinUntil([&] { return !w->isVisible(); }, 30000) && !w->JobRunning();
            ok = ok && sim::RequestCount(logger.Frames()) - before <= 1;
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The program as the loader starts it reads the logger on the port given and
// keeps running.
TEST(QirKaSetupProgram, ReadsAtOnceOnThePortGiven)
{
    namespace fs = std::filesystem;
    TTempDir tmp;
    fs::create_directories(tmp.Path() + "run");
    fs::permissions(tmp.Path() + "run", fs::perms::owner_all);
    auto model = Logger();
    sim::TSimLogger logger(sim::TFamily::Crc16, model, 115200);
    const pid_t pid = SpawnQuiet({QIR_BIN_DIR "/qirka_set_up", "r:y", "p:" + logger.PortName()},
                                 {"QIR_CONFIG_HOME=" + tmp.Path() + "config", "XDG_RUNTIME_DIR=" + tmp.Path() + "run",
                                  "QT_QPA_PLATFORM=offscreen"});
    ASSERT_NE(pid, 0);
    // Job 1 ends with the clock (52, date then time) after every frame's bytes.
    const bool read = logger.WaitRequests(52, 2, 30000);
    EXPECT_TRUE(read) << "7: " << logger.CountRequests(7) << ", 47: " << logger.CountRequests(47);
    EXPECT_EQ(logger.CountRequests(7), 5 + 48 + 1); // the interface frame's registers
    // identity, then the bytes of the frames: the pressure page's 63, the humidity page's 5 + 66
    EXPECT_EQ(logger.CountRequests(47, 1), 2 + 63);
    EXPECT_EQ(logger.CountRequests(47, 2), 2 + 5 + 66);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended by itself";
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
}

// SIGTERM, SIGINT or SIGHUP while the program reads the logger ends the read
// as Stop does (the logger hears no further request) and the program at once,
// not by the stop's last resort.
TEST(QirKaSetupProgram, AStopDuringTheReadEndsTheJobAndTheProgram)
{
    namespace fs = std::filesystem;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        TTempDir tmp;
        fs::create_directories(tmp.Path() + "run");
        fs::permissions(tmp.Path() + "run", fs::perms::owner_all);
        sim::TSimLogger logger(sim::TFamily::Crc16, Logger(), 115200);
        // Some way into the frames' bytes (job 1, after the detection).
        const sim::TStopDuringJob r = sim::StopDuringJob(
            logger,
            [&] {
                return SpawnQuiet({QIR_BIN_DIR "/qirka_set_up", "r:y", "p:" + logger.PortName()},
                                  {"QIR_CONFIG_HOME=" + tmp.Path() + "config", "XDG_RUNTIME_DIR=" + tmp.Path() + "run",
                                   "QT_QPA_PLATFORM=offscreen"});
            },
            sig, 30);
        EXPECT_TRUE(r.bJobRan);
        EXPECT_EQ(r.nExit, 0) << "-1: still running at the bound";
        EXPECT_LE(r.nRequestsAfter, 1);
    }
}

} // namespace
