// The QirXa set-up window against a simulated base station on a pty.
#include "setup/qirxa/ui/uQirXaSetupMain.h"

#include <gtest/gtest.h>

#include <QCloseEvent>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "device/uQirPortList.h"
#include "device/uQirXa.h"
#include "foundation/tests/TempDir.h"
#include "device/tests/ui/PortSearchCloseTest.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uInstallConfig.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "setup/common/tests/ui/SetupWindowFixture.h"
#include "foundation/tests/ui/ShownTexts.h"
#include "setup/qirxa/uQirXaSetup.h"
#include "foundation/uDateTime.h"
#include "sim/SimClock.h"
#include "sim/SimLogger.h"
#include "sim/SimPortSearch.h"
#include "sim/SimQirXa.h"

namespace {

namespace fs = std::filesystem;
using qirxasetup::TForm1;

// SetUp writes this number to the install file and Intern() enters it in RegCommon; the two must
// agree for the internal mode to show.
constexpr int cInternCode = 4711;

// Runs the real window against a simulated base station. The order in a test is: adjust or replace
// model, call Open, list the sensors, click a row, then press a button and compare three sides:
// what the window shows, what the simulator stored and what CurrentQirXa holds. Beeps and message
// boxes are counted along the way, because a refused or failed action must announce itself.
class QirXaSetupWindow : public ::testing::Test {
protected:
    // Settings, install file and the global CurrentQirXa are reset here because they outlive a
    // single window. No logger is made yet: Open does that, so a test can still replace model
    // after SetUp.
    void SetUp() override
    {
        UsePrivateUserFolders(FTemp.Path());
        SetDefaultSettings();
        SetInstallConfigFile(FTemp.Touch("qir_install.ini", "[Access]\nInternCode=" + std::to_string(cInternCode) + "\n"));
        InstallQtSynchronize();
        qirxa::CurrentQirXa().Clear();
        model = sim::MakeQirXaSystem(880011);
        model->TransferPolls = 1;
        CommandLine({});
    }
    // The window goes first, then the port search, and only then the logger: the port function set
    // in CommandLine reads logger, so no probe may still be running when it is destroyed. The
    // remaining lines put back the globals, among them the internal code that Intern() sets.
    void TearDown() override
    {
        w.reset();
        CancelPortSearch();
        EXPECT_TRUE(WaitForPortSearch(5000)) << "a port probe outlived the test";
        logger.reset();
        qirxa::CurrentQirXa().Clear();
        ResetPortSearch();
        SetInstallConfigFile("");
        RegCommon.iRegIntern = 0;
    }

    void CommandLine(std::vector<std::string> Args)
    {
        // The program's name takes the first place, as in a real argument list, so tests pass only
        // the switches.
        Args.insert(Args.begin(), "qirxa_set_up");
        SetCommandLine(Args);
        ResetPortSearch();
        // The port name is looked up when the function is called, not now. That lets CommandLine
        // run before Open has made the logger; until then the name is empty.
        sim::UseSimulatedPort([this] { return logger ? logger->PortName() : std::string(); }, qirxa::cQirXaClass, qirxa::cQirXaVersionPc, 880011);
    }

    // The base station with the first Sensors of its three sensors registered.
    void KeepSensors(int Sensors)
    {
        // The registered sensors sit in slots 0, 2 and 3, so a row in the list is not a slot
        // number: with two sensors kept, row 1 is slot 2. Sensors may be 0 to 3. The model is
        // changed directly here and not through Sim, so this belongs before Open.
        const size_t registered[] = {0, 2, 3};
        for (int k = Sensors; k < 3; ++k) model->Slots[registered[k]].State = 0;
    }

    // Shows a new window and normally waits until the port search has filled the port list, which
    // a job needs. Pass false where no port is expected or where the search itself is under test.
    // An existing logger is kept, so a test may create its own beforehand.
    TForm1& Open(bool bWaitForPort = true)
    {
        if (!logger) logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc8, model);
        w = std::make_unique<TForm1>();
        w->OnBeep = [this] { ++beeps; };
        w->show();
        if (bWaitForPort) {
            EXPECT_TRUE(SpinUntil([&] { return Find<QComboBox>("cbxInterfacePort")->count() > 0; }));
        }
        return *w;
    }

    // Looks a control up by its object name, so renaming a control in the window breaks these
    // tests at run time and not when compiling. EXPECT is used because ASSERT needs a function
    // that returns void.
    template <class T = QPushButton>
    T* Find(const char* name)
    {
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    std::string Text(const char* name) { return Find<QLineEdit>(name)->text().toStdString(); }
    void SetText(const char* name, const std::string& s) { Find<QLineEdit>(name)->setText(QString::fromStdString(s)); }
    // not hidden itself (a page behind another tab is not on the screen either)
    bool Shown(const char* name) { return !Find<QWidget>(name)->isHidden(); }
    bool TabShown(const char* control, int index) { return Find<QTabWidget>(control)->isTabVisible(index); }

    // Clicks and waits until the job (and what follows it) is over.
    bool RunJob(const char* button, int TimeoutMs = 20000)
    {
        Find(button)->click();
        // Both conditions are needed: the job must be over and the window back in a resting state.
        // Even state numbers are taken as resting, so a new state has to keep to that numbering.
        return SpinUntil([&] { return !w->JobRunning() && w->State() % 2 == 0; }, TimeoutMs);
    }
    // A failed ASSERT in a helper leaves only the helper; the calling test goes on and reports its
    // own failures as well.
    void ListSensors() { ASSERT_TRUE(RunJob("btnSearch")); }
    void ClickRow(int Row)
    {
        auto* list = Find<QTreeWidget>("ListView1");
        QTreeWidgetItem* item = list->topLevelItem(Row);
        ASSERT_NE(item, nullptr);
        // any column of the row selects it
        const QRect r = list->visualRect(list->model()->index(Row, 3));
        // The mouse event goes to the viewport because the rectangle from visualRect is in
        // viewport coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_EQ(w->SensorIndex(), Row);
    }
    // Reads or changes the model through the logger while the window may be talking to it. It
    // needs the logger, so it can be used only after Open or after the test has made one.
    template <class F>
    auto Sim(F&& f) { return logger->Modify([&] { return f(*model); }); }
    void Intern() { RegCommon.iRegIntern = cInternCode; }

    TTempDir FTemp;
    // Shared with the logger, which receives it when it is created; replacing this pointer later
    // would leave the logger on the old model.
    std::shared_ptr<sim::TSimQirXa> model;
    std::unique_ptr<sim::TSimLogger> logger;
    std::unique_ptr<TForm1> w;
    TBoxWatcher boxes;
    // Neither this count nor the box texts are cleared in TearDown, so a test that calls TearDown
    // itself adds up over all its rounds.
    int beeps = 0;
};

TEST_F(QirXaSetupWindow, StartsIdleWithThePortOfTheBaseStation)
{
    Open();
    EXPECT_EQ(w->State(), qirxasetup::wsIdle);
    EXPECT_TRUE(w->windowTitle().startsWith("QirXa Setup V"));
    EXPECT_FALSE(Shown("PageControl1"));
    EXPECT_TRUE(Shown("btnExit"));
    EXPECT_FALSE(Shown("btnCancel"));
    // The entries run from 0 to 31, so the index of an entry is also the frame number it stands
    // for.
    EXPECT_EQ(Find<QComboBox>("cbxFrame")->count(), 32);
    EXPECT_EQ(Find<QComboBox>("cbxFrame")->itemText(31), "31");
}

// 0, 1 and 2 registered sensors: the rows, the base station tab, and which
// pages a selected sensor offers.
TEST_F(QirXaSetupWindow, ListsTheRegisteredSensors)
{
    for (int n : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << n << " sensors");
        // The framework has already run SetUp once, so each round first ends the previous one and
        // then starts with a fresh model and window.
        TearDown();
        SetUp();
        KeepSensors(n);
        Open();
        ListSensors();
        EXPECT_EQ(w->StatusText(), "Basisstation erfolgreich gelesen..");
        EXPECT_EQ(w->State(), qirxasetup::wsIdle);
        auto* list = Find<QTreeWidget>("ListView1");
        ASSERT_EQ(list->topLevelItemCount(), n);
        EXPECT_TRUE(Shown("PageControl1"));
        EXPECT_TRUE(TabShown("PageControl1", 0));
        EXPECT_FALSE(TabShown("PageControl1", 1));
        EXPECT_EQ(Text("edtBaseClass"), "QirXaBS");
        EXPECT_EQ(Text("edtBaseVersion"), "V1.2 [1.0]");
        // outside the internal mode the serial number is only shown
        EXPECT_TRUE(Shown("edtBaseSN"));
        EXPECT_EQ(Text("edtBaseSN"), "880011");
        EXPECT_FALSE(Shown("vedBaseSN"));
        EXPECT_FALSE(Shown("btnWriteBase"));
        // With no sensor there is no row to click; the base station's tab has already been checked
        // above.
        if (n == 0) continue;

        const QTreeWidgetItem* first = list->topLevelItem(0);
        EXPECT_EQ(first->text(0), "1");
        EXPECT_EQ(first->text(1), "QirXaSM V1.3");
        EXPECT_EQ(first->text(2), "310001");
        EXPECT_EQ(first->text(3), "1");
        if (n == 2) {
            // Class 26122 is 0x660A, one above the class that is shown as QirXaSM, so the number
            // appears in brackets.
            EXPECT_EQ(list->topLevelItem(1)->text(1), "[26122] V1.0");
        }

        ClickRow(0);
        EXPECT_EQ(w->State(), qirxasetup::wsSelected);
        EXPECT_TRUE(TabShown("PageControl1", 1));
        EXPECT_EQ(Find<QTabWidget>("PageControl1")->tabText(1), "Sensor 1, SN310001");
        EXPECT_FALSE(TabShown("PageControl2", 0)); // "Interne Angaben"
        EXPECT_EQ(TabShown("PageControl2", 1), n == 1) << "\"Einstellungen\" only with one sensor";
        // The internal page 0 is hidden here, so the first visible page is in front: page 1 with
        // one sensor, page 2 with two.
        EXPECT_EQ(Find<QTabWidget>("PageControl2")->currentIndex(), n == 1 ? 1 : 2);
        EXPECT_EQ(Find<QComboBox>("cbxFrame")->currentIndex(), 0);
        EXPECT_EQ(Text("vedPoweroff"), "600");
        // a humidity sensor has two measuring channels: row 3 is hidden
        EXPECT_TRUE(Shown("ved1P1soll"));
        EXPECT_TRUE(Shown("ved2P1soll"));
        EXPECT_FALSE(Shown("ved3P1soll"));
        EXPECT_FALSE(Find<QLabel>("lblChannel2")->text().isEmpty());
    }
    // Checked after the loop, so these two lines cover all three rounds.
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(boxes.Texts.empty());
}

TEST_F(QirXaSetupWindow, ANewFrameNumberUnregistersAllSensors)
{
    KeepSensors(1);
    Open();
    ListSensors();
    ClickRow(0);
    Find<QComboBox>("cbxFrame")->setCurrentIndex(7);
    SetText("vedPoweroff", "65535");
    // RunJob is not used here, since it could return in the gap between the write and the reset
    // that follows it. The test waits for the simulator to count the reset and then for the window
    // to become idle.
    Find("btnWrite2")->click();
    // job 5, then job 2 on its own
    ASSERT_TRUE(SpinUntil([&] { return Sim([](auto& m) { return m.Resets; }) == 1 && !w->JobRunning(); }, 20000));
    ASSERT_TRUE(SpinUntil([&] { return w->State() == qirxasetup::wsIdle && !w->JobRunning(); }));
    EXPECT_EQ(w->StatusText(), "Sensoren erfolgreich abgemeldet..");
    EXPECT_EQ(Sim([](auto& m) { return int(m.Slots[0].Frame); }), 7);
    EXPECT_EQ(Sim([](auto& m) { return int(m.Slots[0].PowerOff); }), 65535);
    // The reset empties the list, so no sensor may remain selected; an old index would point at a
    // sensor that is gone.
    EXPECT_EQ(w->SensorIndex(), -1);
    EXPECT_EQ(beeps, 0);
}

TEST_F(QirXaSetupWindow, ASensorThatDoesNotConfirmEndsWithTheGeneralTexts)
{
    KeepSensors(1);
    Open();
    ListSensors();
    ClickRow(0);
    // Makes the simulated transfer end without the sensor's confirmation, although the base
    // station itself still answers.
    Sim([](auto& m) { m.TransferResult = 5; return 0; });
    ASSERT_TRUE(RunJob("btnWrite2"));
    EXPECT_EQ(w->State(), qirxasetup::wsSelected);
    // A failed job keeps its start text and adds two spaces and the failure text, so the user
    // still sees which action it was.
    EXPECT_EQ(w->StatusText(), "Einstellungen werden geschrieben..  Es ist ein Fehler aufgetreten !");
    EXPECT_EQ(boxes.Texts, std::vector<std::string>{"Die gewünschte Aktion konnte nicht ausgeführt werden !"});
    EXPECT_EQ(beeps, 1);
    // no reset after a write that failed
    EXPECT_EQ(Sim([](auto& m) { return m.Resets; }), 0);
}

// After a reset the sensor in reach is heard again, alone; it takes a new
// frame number, and after the reset that follows it is listed in that slot.
TEST_F(QirXaSetupWindow, TheFrameNumberTaskAfterAReset)
{
    // Replaces the model from SetUp before Open hands it to the logger. TransferPolls has to be
    // set again because the new model does not have the value SetUp gave the old one.
    model = sim::MakeQirXaPair(880011, sim::cSimQirXaFrames);
    model->TransferPolls = 1;
    // The time a sensor needs to register again is passed by moving this clock forward, so the
    // test does not have to wait for it.
    sim::TSimManualClock simTime(Now());
    const double wait = model->RegisterSeconds;
    auto list = [&] { return Find<QTreeWidget>("ListView1"); };
    Open();
    ListSensors();
    ASSERT_EQ(list()->topLevelItemCount(), 2);
    ClickRow(0);
    EXPECT_FALSE(TabShown("PageControl2", 1)) << "two sensors: no \"Einstellungen\"";

    ASSERT_TRUE(RunJob("btnReset"));
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    simTime.AdvanceSeconds(wait);
    ListSensors();
    ASSERT_EQ(list()->topLevelItemCount(), 1); // the sensor out of reach stays away
    ClickRow(0);
    ASSERT_TRUE(TabShown("PageControl2", 1));
    EXPECT_EQ(Find<QComboBox>("cbxFrame")->currentIndex(), 0);
    Find<QComboBox>("cbxFrame")->setCurrentIndex(5);
    Find("btnWrite2")->click();
    // The first reset came from btnReset; the second one follows the write of the new frame number
    // on its own.
    ASSERT_TRUE(SpinUntil([&] { return Sim([](auto& m) { return m.Resets; }) == 2 && !w->JobRunning(); }, 20000));
    ASSERT_TRUE(SpinUntil([&] { return w->State() == qirxasetup::wsIdle && !w->JobRunning(); }));
    EXPECT_EQ(list()->topLevelItemCount(), 0);

    simTime.AdvanceSeconds(wait);
    ListSensors();
    ASSERT_EQ(list()->topLevelItemCount(), 1);
    EXPECT_EQ(list()->topLevelItem(0)->text(2), "310001");
    ClickRow(0);
    // The sensor was listed under frame 0 before the write. Finding index 5 after a reset and a
    // new listing shows that the number was stored in the sensor and not just kept by the window.
    EXPECT_EQ(Find<QComboBox>("cbxFrame")->currentIndex(), 5);
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(boxes.Texts.empty());
}

// The sensor out of radio reach: a measurement and a write of its adjustment
// end with the texts of a job that could not be done, and nothing reaches it.
TEST_F(QirXaSetupWindow, ASensorOutOfReachIsNeitherMeasuredNorAdjusted)
{
    model = sim::MakeQirXaPair(880011);
    model->TransferPolls = 1;
    Open();
    ListSensors();
    // Row 1 is the sensor out of reach. It is still listed because its registration in the base
    // station remains.
    ClickRow(1);
    ASSERT_TRUE(RunJob("btnMeasure3"));
    EXPECT_EQ(w->StatusText(), "Messung wird durchgeführt..  Es ist ein Fehler aufgetreten !");
    EXPECT_EQ(boxes.Texts, std::vector<std::string>{"Die gewünschte Aktion konnte nicht ausgeführt werden !"});

    SetText("ved1P1soll", "20");
    SetText("ved1P1ist", "21");
    ASSERT_TRUE(RunJob("btnWrite3"));
    EXPECT_EQ(w->StatusText(), "Justierwerte werden geschrieben  Es ist ein Fehler aufgetreten !");
    EXPECT_EQ(boxes.Texts.size(), 2u);
    // The simulator still holds 0, so the 20 typed above did not get through.
    EXPECT_EQ(Sim([](auto& m) { return m.Slots[1].Channels[1].P1Soll; }), 0);
    EXPECT_EQ(beeps, 2);
}

TEST_F(QirXaSetupWindow, CancelAtASilentPort)
{
    Open();
    // From here on the logger gives no answer, so the listing job can end only by being cancelled.
    logger->SetSilent(true);
    Find("btnSearch")->click();
    EXPECT_EQ(w->State(), qirxasetup::wsListJob);
    EXPECT_TRUE(Shown("btnCancel"));
    EXPECT_FALSE(Shown("btnExit"));
    EXPECT_FALSE(Find<QComboBox>("cbxInterfacePort")->isEnabled());
    EXPECT_EQ(w->StatusText(), "Basisstation wird gelesen..");
    // Waits until a request has really been sent, so that the cancel meets a job waiting for its
    // answer and not one that has yet to start.
    ASSERT_TRUE(logger->WaitFrames([](const auto& f) { return !f.empty(); }, 5000));
    Find("btnCancel")->click();
    ASSERT_TRUE(SpinUntil([&] { return !w->JobRunning(); }, 10000));
    EXPECT_EQ(w->State(), qirxasetup::wsIdle);
    EXPECT_EQ(w->StatusText(), "Basisstation wird gelesen..  Die Aktion wurde abgebrochen..");
    // A cancel is the user's own wish: it beeps and shows in the status line, but opens no message
    // box.
    EXPECT_TRUE(boxes.Texts.empty());
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(Shown("btnExit"));
    EXPECT_TRUE(Find<QComboBox>("cbxInterfacePort")->isEnabled());
}

TEST_F(QirXaSetupWindow, NoFrameNumberBeepsAndStartsNothing)
{
    KeepSensors(1);
    Open();
    ListSensors();
    ClickRow(0);
    // The count before the click is the yardstick: if it is the same afterwards, nothing was sent
    // to the device.
    const size_t frames = logger->Frames().size();
    // Index -1 means that no entry is chosen, a state the window has to refuse before it starts a
    // job.
    Find<QComboBox>("cbxFrame")->setCurrentIndex(-1);
    Find("btnWrite2")->click();
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(w->JobRunning());
    EXPECT_EQ(w->State(), qirxasetup::wsSelected);
    EXPECT_EQ(logger->Frames().size(), frames);
}

// Entries beyond their field beep, say so and write nothing.
TEST_F(QirXaSetupWindow, EntriesOutsideTheirRangeAreRefused)
{
    // The fields for type and both serial numbers, with their buttons, belong to the internal
    // mode.
    Intern();
    KeepSensors(1);
    Open();
    ListSensors();
    ClickRow(0);
    struct {
        const char* edit;
        const char* text;
        const char* button;
        const char* message;
    } const cases[] = {
        {"vedType", "256", "btnWrite1", "Typ: nur ganze Zahlen von 0 bis 255 !"},
        {"vedSN", "4294967296", "btnWrite1", "SN: nur ganze Zahlen von 0 bis 4294967295 !"},
        {"vedSN", "-1", "btnWrite1", "SN: nur ganze Zahlen von 0 bis 4294967295 !"},
        {"vedPoweroff", "65536", "btnWrite2", "Ausschaltzeit: nur ganze Zahlen von 0 bis 65535 !"},
        {"vedBaseSN", "4294967296", "btnWriteBase", "SN: nur ganze Zahlen von 0 bis 4294967295 !"},
        {"ved1P1soll", "abc", "btnWrite3", "Kanal 1: keine Zahl !"},
    };
    const size_t frames = logger->Frames().size();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        // Without this the 256 left in vedType could still be refused when vedSN is the field
        // being tried.
        w->SelectSensor(0); // the shown values again
        SetText(c.edit, c.text);
        Find(c.button)->click();
        // n is still the count before this case here; it is raised two lines below, in the
        // comparison with the beeps.
        ASSERT_TRUE(SpinUntil([&] { return boxes.Texts.size() == size_t(n + 1); }));
        EXPECT_EQ(boxes.Texts.back(), c.message);
        EXPECT_EQ(beeps, ++n);
        EXPECT_FALSE(w->JobRunning());
    }
    EXPECT_EQ(logger->Frames().size(), frames);
    // The held data must be untouched too, or a later write could send a value that was refused.
    const qirxa::TQirSensor& s = *qirxa::CurrentQirXa().GetItem(0);
    EXPECT_EQ(s.nSN, 310001u);
    EXPECT_EQ(s.nType, 1);
    EXPECT_EQ(s.nPoweroff, 600);
    EXPECT_EQ(qirxa::CurrentQirXa().SN, 880011u);
}

TEST_F(QirXaSetupWindow, InternalModeWritesTheIdentities)
{
    Intern();
    KeepSensors(2);
    Open();
    ListSensors();
    EXPECT_TRUE(Shown("vedBaseSN"));
    EXPECT_TRUE(Shown("btnWriteBase"));
    EXPECT_FALSE(Shown("edtBaseSN"));
    ClickRow(1);
    EXPECT_TRUE(TabShown("PageControl2", 0));
    // The highest permitted values are used, so a limit that is one too low would show up here.
    SetText("vedSN", "4294967295");
    SetText("vedType", "255");
    ASSERT_TRUE(RunJob("btnWrite1"));
    EXPECT_EQ(w->StatusText(), "Interne Einstellungen erfolgreich geschrieben..");
    EXPECT_EQ(w->State(), qirxasetup::wsSelected);
    // Row 1 is slot 2 of the simulator, because KeepSensors(2) leaves slots 0 and 2 registered.
    EXPECT_EQ(Sim([](auto& m) { return m.Slots[2].Serial; }), 4294967295u);
    EXPECT_EQ(Sim([](auto& m) { return int(m.Slots[2].Type); }), 255);

    SetText("vedBaseSN", "123456");
    ASSERT_TRUE(RunJob("btnWriteBase"));
    EXPECT_EQ(w->StatusText(), "Bassisstation erfolgreich beschrieben..");
    EXPECT_EQ(Sim([](auto& m) { return m.SerialNumber; }), 123456u);
    EXPECT_EQ(beeps, 0);
}

TEST_F(QirXaSetupWindow, MeasuresAndWritesTheAdjustment)
{
    KeepSensors(1);
    Open();
    ListSensors();
    ClickRow(0);
    const std::string before = Text("ved1meas");
    // Changes the raw value behind the window's back, so that a new text in ved1meas can come only
    // from a real measurement.
    Sim([](auto& m) { m.Slots[0].Channels[1].Value = 0x01A0; return 0; });
    ASSERT_TRUE(RunJob("btnMeasure3"));
    EXPECT_EQ(w->StatusText(), "Messung erfolgreich durchgeführt..");
    EXPECT_NE(Text("ved1meas"), before);

    SetText("ved2P1soll", "20");
    SetText("ved2P1ist", "21");
    SetText("ved2P2soll", "80");
    SetText("ved2P2ist", "79");
    ASSERT_TRUE(RunJob("btnWrite3"));
    EXPECT_EQ(w->StatusText(), "Justierwerte erfolgreich geschrieben");
    // Channel 2 belongs to the ved2 fields and has the same index in the simulator, so the stored
    // raw values can be compared directly.
    const qirxa::TQirChannel& rh = *qirxa::CurrentQirXa().GetItem(0)->GetItem(2);
    EXPECT_EQ(Sim([](auto& m) { return m.Slots[0].Channels[2].P1Soll; }), rh.P1soll);
    EXPECT_EQ(Sim([](auto& m) { return m.Slots[0].Channels[2].P2Ist; }), rh.P2ist);
    // The device gets raw values, not the typed numbers: the entry 20 is converted with the
    // channel's inverse formula before it is held and sent.
    EXPECT_EQ(rh.P1soll, rh.CalcInvValue(20));
    // "Lesen" shows the held values again without asking the device
    const size_t frames = logger->Frames().size();
    SetText("ved2P1soll", "99");
    Find("btnRead3")->click();
    // The expected text is calculated back from the raw value, as rounding could make it differ
    // from the 20 that was typed.
    EXPECT_EQ(Text("ved2P1soll"), rh.GetValueStr(rh.CalcValue(rh.P1soll)));
    EXPECT_EQ(w->StatusText(), "");
    EXPECT_EQ(logger->Frames().size(), frames);
}

// Closing ends the running job and then waits for it: on a silent logger
// too, where the job would never end by itself.
TEST_F(QirXaSetupWindow, ClosingDuringAJobEndsItAndWaits)
{
    KeepSensors(1);
    Open();
    ListSensors();
    ClickRow(0);
    // More polls make the transfer last longer, so the job is still running when the window is
    // closed.
    Sim([](auto& m) { m.TransferPolls = 6; return 0; });
    SetText("vedPoweroff", "77");
    Find("btnWrite2")->click();
    ASSERT_TRUE(w->JobRunning());
    w->close();
    // Nothing is waited for between close and this check, so close itself must have waited for the
    // job.
    EXPECT_FALSE(w->JobRunning());
}

TEST_F(QirXaSetupWindow, ClosingDuringAJobOnASilentLoggerEndsTheJob)
{
    Open();
    logger->SetSilent(true);
    Find("btnSearch")->click();
    ASSERT_TRUE(logger->WaitFrames([](const auto& f) { return !f.empty(); }, 5000));
    ASSERT_TRUE(w->JobRunning());
    // The event is sent by hand so that the test can see whether the window accepted it.
    QCloseEvent e;
    QApplication::sendEvent(w.get(), &e);
    EXPECT_TRUE(e.isAccepted());
    EXPECT_FALSE(w->JobRunning());
}

TEST_F(QirXaSetupWindow, StartSwitches)
{
    // A logger with a port is there from the start, so an empty port list below is due to the
    // switch and not to a missing device.
    logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc8, model);
    CommandLine({"r:y"});
    Open(false);
    // The condition never holds, so this simply runs the event loop for 300 ms and gives an
    // unwanted search time to fill the list.
    SpinUntil([] { return false; }, 300);
    EXPECT_EQ(Find<QComboBox>("cbxInterfacePort")->count(), 0) << "r:y searches no port";
    EXPECT_FALSE(w->windowTitle().contains("Demo"));
    w.reset();

    CommandLine({"r:d"});
    Open(false);
    // Demo mode is not yet certain when Open returns, so the test waits for it before looking at
    // the title.
    ASSERT_TRUE(SpinUntil([&] { return w->DemoMode(); }));
    EXPECT_TRUE(w->windowTitle().endsWith(" [Demo-Modus]"));
    Find("btnSearch")->click();
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_EQ(boxes.Texts.back(), "Aktion abgebrochen, da Programm im Demo-Modus !");
    EXPECT_FALSE(w->JobRunning());
    EXPECT_TRUE(logger->Frames().empty());
}

// The window's texts are German in every language: an English start shows the
// same captions as a German one, on every page of a selected sensor.
TEST_F(QirXaSetupWindow, EnglishWindowShowsTheGermanCaptions)
{
    Intern();
    KeepSensors(1);
    // Does one complete start in the given language and returns every text shown. The language is
    // set before the window is built, and window and logger are dropped at the end so that the
    // second start begins anew.
    const auto texts = [this](int Language) {
        ApplyLanguageTexts(FoundationLanguageTable(), Language);
        CommandLine({});
        Open();
        ListSensors();
        ClickRow(0);
        const shown::TTexts t = shown::Walk(shown::ProgramWindows());
        SavePages(*w, Language == 0 ? "qirxa_set_up" : "qirxa_set_up_en");
        w.reset();
        logger.reset();
        return t;
    };
    const shown::TTexts german = texts(0), english = texts(1);
    // The language table is global. It is put back before the first ASSERT, so that a failure
    // below does not leave later tests in English.
    ApplyLanguageTexts(FoundationLanguageTable(), 0);
    // Two empty collections would count as equal, so a minimum number of texts is required first.
    ASSERT_GT(german.size(), 50u);
    // Both directions are compared: one finds German texts missing from the English start, the
    // other finds texts that only the English start shows.
    std::vector<std::string> differ;
    // Only words count: the two starts run on different pseudo-terminals.
    for (const auto& [s, where] : german)
        if (!english.count(s) && shown::IsWording(s)) differ.push_back(where + ": " + s);
    for (const auto& [s, where] : english)
        if (!german.count(s) && shown::IsWording(s)) differ.push_back(where + ": " + s);
    EXPECT_TRUE(differ.empty()) << testing::PrintToString(differ);
}

// On a laptop's screen: the window with its sensor list and on each page of
// a sensor fits the screen and shows its texts whole; the place and size the
// user gave it stay through the next job.
TEST_F(QirXaSetupWindow, FitsALaptopScreenAndKeepsItsPlace)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    // The internal mode together with a single sensor makes every page visible, so none is left
    // out of the size check.
    Intern();
    KeepSensors(1);
    Open();
    ListSensors();
    screenfit::ExpectFits(*w, "sensors listed");
    ClickRow(0);
    screenfit::ExpectFitsOnEveryPage(*w, "a sensor chosen");
    screenfit::ExpectPlaceKeptThrough(*w, {60, 50, 1000, 500}, [&] { ListSensors(); });
}

// Pictures for a person to look at (QIR_SCREENSHOT_DIR=<dir> xvfb-run -a ...);
// nothing is asserted about their looks.
TEST_F(QirXaSetupWindow, Screenshots)
{
    const char* dir = std::getenv("QIR_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "QIR_SCREENSHOT_DIR not set";
    Intern();
    KeepSensors(1);
    Open();
    ListSensors();
    auto shoot = [&](const char* name) {
        // Lets pending layout and paint events run first; otherwise the picture could show the
        // previous page.
        QApplication::processEvents();
        w->grab().save(QString(dir) + "/" + name + ".png");
    };
    shoot("qirxa_setup_list");
    ClickRow(0);
    for (int page = 0; page < 3; ++page) {
        Find<QTabWidget>("PageControl2")->setCurrentIndex(page);
        shoot(("qirxa_setup_sensor" + std::to_string(page)).c_str());
    }
}

TEST_F(QirXaSetupWindow, AWindowClosedOrDestroyedDuringAPortSearchCancelsItAndWaitsForItsProbes)
{
    // The window is opened without waiting for a port, so the search is still under way when it is
    // closed or destroyed. CommandLine resets the search each time, which lets the first function
    // be called more than once.
    porttest::ExpectClosingEndsThePortSearch(
        [this]() -> QWidget& {
            CommandLine({});
            return Open(false);
        },
        [this] { w.reset(); });
}

} // namespace
