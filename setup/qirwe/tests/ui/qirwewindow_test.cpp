// The QirWe set-up window against a simulated QirWe on a pseudo-terminal,
// through the real serial layer: read, change and write the recording set-up
// and the limits, read again; refusals, the shock preset, demo mode, closing
// during a job; and the program as the loader starts it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "setup/common/tests/ui/HelperTestSupport.h"
#include "setup/common/uSetupTexts.h"
#include "setup/qirwe/uQirWePagesTexts.h"
#include "device/tests/ui/PortSearchCloseTest.h"
#include "device/uQirPortList.h"
#include "device/uQirWe.h"
#include "foundation/tests/ChildProcess.h"
#include "foundation/tests/TempDir.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uInstallConfig.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "setup/common/ui/uForecast.h"
#include "setup/common/ui/uShock.h"
#include "setup/qirwe/ui/uQirWeSetupMain.h"
#include "setup/qirwe/ui/uQirWePages.h"
#include "setup/common/tests/ui/SetupWindowFixture.h"
#include "foundation/tests/ui/ShownTexts.h"
#include <QProgressBar>
#include <fstream>
#include "sim/SimLogger.h"
#include "sim/SimPortSearch.h"
#include "sim/SimQirWe.h"

namespace {

namespace fs = std::filesystem;
using qirweui::TfrmMain;
using sim::TSimQirWe;

TSimQirWe::TLayer Layer(const char* name, const char* unit, uint8_t fmt, float gain)
{
    return {name, unit, fmt, 0, gain, 0};
}

// A QirWe 2.03 that is not recording, with p, T(p), acceleration, RH, T(RH),
// T, the light channel 8 (never in the info box), A1 and the battery.
void Logger(TSimQirWe& m)
{
    m.IdClass = 0x6605;
    m.IdVersion = 0x0203;
    m.IdVersionPc = 0x010E;
    m.SerialNumber = 300123;
    m.State = 0;
    m.LastPage = 100;
    m.StartPage = 10;
    m.StopPage = 4196;
    m.ChannelMask = 0x45FF; // 0..8, 10, 14
    auto& c = m.Channels;
    c[0].Info = Layer("p     ", "mbar  ", 1, 0.1f);
    c[1].Info = Layer("T_p   ", "C     ", 1, 0.1f);
    c[2].Info = Layer("x     ", "g     ", 2, 0.01f);
    c[3].Info = Layer("y     ", "g     ", 2, 0.01f);
    c[4].Info = Layer("z     ", "g     ", 2, 0.01f);
    c[5].Info = Layer("RH    ", "%rH   ", 1, 0.1f);
    c[6].Info = Layer("T_RH  ", "C     ", 1, 0.1f);
    c[7].Info = Layer("T     ", "C     ", 2, 0.0625f);
    c[8].Info = Layer("L     ", "lx    ", 0, 1);
    c[10].Info = Layer("A1    ", "V     ", 3, 0.001f);
    c[14].Info = Layer("BAT   ", "V     ", 2, 0.001f);
    m.TaskMasks = {0x0001, 0, 0, 0, 0, 0, 0, 0};
    m.Tmr = {5120, 30720, 0, 0, 0, 0, 0, 0};
    m.StartMode = 1, m.StopMode = 0, m.RecOpt = 1;
    m.AccMode = 1;
    m.VwMode = 1, m.VwCtrl = 1, m.VwView = 1;
    m.VwViews = {0, 1, 0xFE, 0xFE, 5, 6, 7, 0x8A, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE};
    m.Values = {9870, 250, 1, 2, 3, 452, 210, 368, 8, 9, 1638, 11, 12, 13, 2731};
    m.HwMask = 0x7FFF, m.ActiveMask = 0x45FF;
}

class QirWeWindow : public TSetupWindowFixture<TfrmMain> {
protected:
    QirWeWindow() : model(std::make_shared<TSimQirWe>())
    {
        Logger(*model);
        logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc8, model);
    }
    void SetUp() override
    {
        UsePrivateUserFolders(temp.Path());
        SetDefaultSettings();
        InstallQtSynchronize();
        SetCommandLine({"qirwe_set_up", "r:s", "p:" + logger->PortName()});
        ResetPortSearch();
        sim::UseSimulatedPort([this] { return logger->PortName(); }, 0x6605, 0x010E, 300123);
    }
    void TearDown() override
    {
        window.reset();
        CancelPortSearch();
        EXPECT_TRUE(WaitForPortSearch(5000)) << "a port probe outlived the test";
        ResetPortSearch();
        SetInstallConfigFile("");
    }

    QComboBox* Cell(int row, int col)
    {
        return static_cast<QComboBox*>(Find<QTableWidget>("LimitTable")->cellWidget(row, col));
    }
    // Types Text over a cell's contents as a user does and ends the edit.
    static void Type(QLineEdit* e, const char* Text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, Text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    QLineEdit* Edit(int row, int col)
    {
        return static_cast<QLineEdit*>(Find<QTableWidget>("LimitTable")->cellWidget(row, col));
    }

    // Opens, for the humidity channel, the base and display quantity dialogs
    // with the two-point dialog of each, and the adjustment, calls Visit on
    // each while it is open and closes it.
    void OpenChannelDialogs(const std::function<void(QWidget*)>& Visit)
    {
        auto* channels = Find<QTreeWidget>("lvChannels");
        channels->setCurrentItem(channels->topLevelItem(4));
        for (const char* button : {"btnCfgBase", "btnCfgShow"}) {
            WhenModal([&](QWidget* d) {
                Visit(d);
                WhenModal([&](QWidget* calc) {
                    Visit(calc);
                    static_cast<QDialog*>(calc)->reject();
                });
                d->findChild<QPushButton*>("spbCalc")->click();
                static_cast<QDialog*>(d)->reject();
            });
            Find<QPushButton>(button)->click();
        }
        WhenModal([&](QWidget* d) {
            Visit(d);
            static_cast<QDialog*>(d)->reject();
        });
        Find<QPushButton>("btnCfgCal")->click();
    }

    TTempDir temp;
    std::shared_ptr<TSimQirWe> model;
    std::unique_ptr<sim::TSimLogger> logger;
};

TEST_F(QirWeWindow, ReadsTheLoggerAtOnceAndShowsItsPages)
{
    TBoxWatcher boxes;
    TfrmMain& w = Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    EXPECT_TRUE(boxes.Texts.empty());
    EXPECT_EQ(w.windowTitle().toStdString().rfind("QirWe Setup V", 0), 0u);
    EXPECT_TRUE(Find<QTabWidget>("SetupPages")->isVisible());
    EXPECT_EQ(Text("lblSN"), "300123");
    EXPECT_EQ(Text("lblVersion"), "2.03 [26117]");
    EXPECT_EQ(Text("lblState"), "inaktiv");
    // 4096 of 8192 pages free; p at 10 s: 2138112 / 0.2 s.
    EXPECT_EQ(Text("lblFreeMemory"), "50% [123 Tage]");
    // Channels 0..7 in slots 0..7, channel 8 never, A1 next, the battery in slot 14.
    EXPECT_EQ(Text("lblCH7Name"), "T");
    EXPECT_EQ(Text("lblCH8Name"), "A1");
    EXPECT_EQ(Text("lblCH14Name"), "BAT");
    EXPECT_EQ(Text("lblCH0"), "= 987.0 mbar");
    // Rows: p, acceleration, humidity, analog and T; no light channel 9.
    EXPECT_FALSE(Find<QComboBox>("cbx3")->isVisible());
    EXPECT_TRUE(Find<QComboBox>("cbx5")->isVisible());
    EXPECT_EQ(Text("lblGroup1"), "x, y, z");
    EXPECT_EQ(Find<QComboBox>("cbx0")->currentIndex(), 1);
    EXPECT_EQ(Find<TValidateEdit>("vedS")->text().toStdString(), "10");
    EXPECT_EQ(Find<TValidateEdit>("vedM2")->text().toStdString(), "1");
    EXPECT_FALSE(Find<QCheckBox>("CheckBox2")->isChecked()); // bit 0 set: no ring memory
    EXPECT_TRUE(Find<QRadioButton>("rbnRecStart3")->isEnabled());
    Picture("qirwe_set_up_page0");
    // The forecast window opens beside the page; a read closes it.
    Find<QPushButton>("btnForecast")->click();
    auto* forecast = w.findChild<TfrmForecast*>();
    ASSERT_NE(forecast, nullptr);
    EXPECT_TRUE(SpinUntil([&] { return forecast->isVisible(); }));
    Find<QPushButton>("btnRead")->click();
    EXPECT_FALSE(forecast->isVisible());
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    Find<QCheckBox>("chkLimitEn")->click();
    Find<QTabWidget>("SetupPages")->setCurrentIndex(TfrmMain::pgLimits);
    QApplication::processEvents();
    EXPECT_TRUE(Find<QTableWidget>("LimitTable")->isRowHidden(8));
    EXPECT_FALSE(Find<QTableWidget>("LimitTable")->isRowHidden(10));
    Picture("qirwe_set_up_page1");
}

TEST_F(QirWeWindow, WritesRecordingSetUpAndLimitsAndReadsThemBack)
{
    TBoxWatcher boxes;
    Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();

    Find<QComboBox>("cbx1")->setCurrentIndex(2); // acceleration at t2
    Find<QComboBox>("cbx2")->setCurrentIndex(1); // humidity at t1 = 2 s: fast
    Find<QComboBox>("cbx5")->setCurrentIndex(1);
    Find<TValidateEdit>("vedS")->setText("2");
    Find<TValidateEdit>("vedM2")->setText("0");
    Find<TValidateEdit>("vedS2")->setText("30");
    Find<QCheckBox>("CheckBox1")->setChecked(true);
    Find<QCheckBox>("CheckBox2")->setChecked(true);
    Find<QCheckBox>("chkLimitEn")->click();
    QComboBox* rec = Cell(7, 1);
    rec->setCurrentIndex(3); // ">L1 und <L2"
    emit rec->activated(3);
    for (auto [col, text] : {std::pair{3, "10"}, {4, "30"}}) Type(Edit(7, col), text);
    Find<QPushButton>("btnRecStart")->click();
    ASSERT_TRUE(WaitJob("QIR erfolgreich beschrieben..")) << Status() << (boxes.Texts.empty() ? "" : boxes.Texts[0]);
    EXPECT_TRUE(boxes.Texts.empty());

    logger->Modify([&] {
        EXPECT_EQ(model->Tmr[0], 2u * 512);
        EXPECT_EQ(model->Tmr[1], 30u * 512);
        EXPECT_EQ(model->Tmr[6], 153600u); // battery: at most every 300 s
        EXPECT_EQ(model->Tmr[7], 2u * 512);
        EXPECT_EQ(model->TaskMasks[0], 0x0085); // p, humidity and T on t1
        EXPECT_EQ(model->TaskMasks[1], 0x0002); // acceleration on t2
        EXPECT_EQ(model->TaskMasks[6], 0x0010); // battery
        EXPECT_EQ(model->TaskMasks[7], 0x8000); // LED
        EXPECT_EQ(model->RecOpt & 1, 0);        // ring memory on
        EXPECT_EQ(model->StartMode, 1);
        EXPECT_EQ(model->Channels[7].LimitCtrl, 3);
        EXPECT_EQ(model->Channels[7].Limit1, 160); // 10 / 0.0625
        EXPECT_EQ(model->Channels[7].Limit2, 480);
        EXPECT_NE(model->LimitMask & (1 << 7), 0);
    });

    Find<QPushButton>("btnRead")->click();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    EXPECT_EQ(Find<QComboBox>("cbx1")->currentIndex(), 2);
    EXPECT_EQ(Find<QComboBox>("cbx2")->currentIndex(), 1);
    EXPECT_EQ(Find<QComboBox>("cbx5")->currentIndex(), 1);
    EXPECT_EQ(Find<TValidateEdit>("vedS2")->text().toStdString(), "30");
    EXPECT_TRUE(Find<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("CheckBox2")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("chkLimitEn")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("chkLimit5")->isChecked());
    EXPECT_EQ(Cell(7, 1)->currentIndex(), 3);
    EXPECT_EQ(Edit(7, 4)->text().toStdString(), "30.00");
}

// A limit cell hands on what it reads when its edit ends: an emptied cell
// writes 0 and does not keep the value typed before.
TEST_F(QirWeWindow, EmptiedLimitCellWritesZero)
{
    TBoxWatcher boxes;
    Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    Find<QCheckBox>("chkLimitEn")->click();
    QComboBox* rec = Cell(7, 1);
    rec->setCurrentIndex(3); // ">L1 und <L2"
    emit rec->activated(3);
    Type(Edit(7, 3), "10");
    Type(Edit(7, 4), "30");
    Type(Edit(7, 3), "");
    Find<QPushButton>("btnRecStart")->click();
    ASSERT_TRUE(WaitJob("QIR erfolgreich beschrieben..")) << Status() << (boxes.Texts.empty() ? "" : boxes.Texts[0]);
    logger->Modify([&] {
        EXPECT_EQ(model->Channels[7].Limit1, 0);
        EXPECT_EQ(model->Channels[7].Limit2, 480);
    });
}

// "Fixieren" keeps the page for the next logger; a frozen write sends what
// the page shows, as the same write unfrozen does: with a start at once, by
// the control input and by the key alone.
TEST_F(QirWeWindow, AFrozenWriteSendsWhatTheSameWriteUnfrozenSends)
{
    const std::function<void(TSimQirWe&)> setups[] = {
        [](TSimQirWe&) {},
        [](TSimQirWe& m) { m.StartMode = 4, m.StopMode = 4, m.RecOpt = 2; },
        [](TSimQirWe& m) { m.TaskMasks = {0x0005, 0x0002, 0, 0, 0, 0, 0, 0}, m.StartMode = 3, m.StopMode = 0; },
    };
    ExpectFrozenWritesSendTheSame(*logger, std::size(setups), [&](size_t i) {
        logger->Modify([&] {
            Logger(*model);
            model->RecCtrl = 0;
            setups[i](*model);
        });
    });
}

TEST_F(QirWeWindow, RefusedSetUpShowsWhyAndWritesNothing)
{
    TBoxWatcher boxes;
    Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    const int writes = logger->CountRequests(4);
    Find<QComboBox>("cbx0")->setCurrentIndex(0);
    Find<QComboBox>("cbx1")->setCurrentIndex(3); // "Fastpeak" alone is no sensor
    Find<QPushButton>("btnRecStart")->click();
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_EQ(boxes.Texts[0], "Abbruch, da kein Sensor gewählt ist!");
    EXPECT_FALSE(window->Busy());
    EXPECT_EQ(logger->CountRequests(4), writes);
}

TEST_F(QirWeWindow, ShockLevelPresetsTheAccelerationLimits)
{
    TBoxWatcher boxes;
    Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    QTimer::singleShot(50, [] {
        auto* d = qobject_cast<TfrmShock*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle().toStdString(), "Assistent für eine Schockmessung");
        EXPECT_EQ(d->Label3->text().toStdString(), "g");
        d->vdtLevel->setText("-3");
        d->btnOK->click();
    });
    Find<QPushButton>("btnShock")->click();
    EXPECT_EQ(Find<QComboBox>("cbx1")->currentIndex(), 3);
    EXPECT_TRUE(Find<QCheckBox>("chkLimitEn")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("chkLimit1")->isChecked());
    for (int c : {2, 3, 4}) {
        EXPECT_EQ(Cell(c, 1)->currentIndex(), 4) << c;
        EXPECT_EQ(window->Limits().Value1[size_t(c)], -3);
        EXPECT_EQ(window->Limits().Value2[size_t(c)], 3);
    }
    // A click on a group limit box keeps it and opens the limits page.
    Find<QCheckBox>("chkLimit1")->click();
    EXPECT_TRUE(Find<QCheckBox>("chkLimit1")->isChecked());
    EXPECT_EQ(Find<QTabWidget>("SetupPages")->currentIndex(), TfrmMain::pgLimits);
}

TEST_F(QirWeWindow, PagesTwoToFourRunTheirJobsThroughTheWindow)
{
    TBoxWatcher boxes;
    TfrmMain& w = Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    auto* pages = Find<QTabWidget>("SetupPages");

    pages->setCurrentIndex(TfrmMain::pgSettings);
    w.SettingsPage->btnCfgRead->click();
    ASSERT_TRUE(WaitJob("Einstellungen erfolgreich gelesen..")) << Status();
    EXPECT_EQ(pages->currentIndex(), TfrmMain::pgSettings);
    Picture("qirwe_set_up_page2");
    w.SettingsPage->edtName->setText("Halle 3");
    w.SettingsPage->btnCfgWrite->click();
    ASSERT_TRUE(WaitJob("QIR-Einstellungen erfolgreich geschrieben..")) << Status();
    logger->Modify([&] { EXPECT_EQ(model->Text(0, 12), "Halle 3     "); });

    pages->setCurrentIndex(TfrmMain::pgDisplay);
    w.DisplayPage->btnDispRead->click();
    ASSERT_TRUE(WaitJob("Einstellungen erfolgreich gelesen..")) << Status();
    EXPECT_EQ(pages->currentIndex(), TfrmMain::pgDisplay);
    Picture("qirwe_set_up_page3");
    const int writes = logger->CountRequests(4);
    w.DisplayPage->btnDispWrite->click();
    ASSERT_TRUE(WaitJob("QIR-Einstellungen erfolgreich geschrieben..")) << Status();
    EXPECT_GT(logger->CountRequests(4), writes);

    // Freezing on the display page keeps it: no other page can be opened.
    Find<QCheckBox>("chkFreeze")->click();
    pages->setCurrentIndex(TfrmMain::pgSetup);
    EXPECT_EQ(pages->currentIndex(), TfrmMain::pgDisplay);
    EXPECT_FALSE(pages->isTabEnabled(TfrmMain::pgSetup)); // and says so
    EXPECT_TRUE(pages->isTabEnabled(TfrmMain::pgDisplay));
    Find<QCheckBox>("chkFreeze")->click();
    EXPECT_TRUE(pages->isTabEnabled(TfrmMain::pgSetup));

    pages->setCurrentIndex(TfrmMain::pgFormat);
    boxes.Answers = {QMessageBox::Yes};
    w.FormatPage->btnFormat->click();
    ASSERT_TRUE(WaitJob("QIR-Speicher erfolgreich formatiert..")) << Status();
    ASSERT_TRUE(SpinUntil([&] { return boxes.Texts.size() >= 2; }));
    EXPECT_EQ(boxes.Texts.back(), "Formatierung erfolgreich beendet !");
    EXPECT_EQ(w.FormatPage->pbFormat->value(), w.FormatPage->pbFormat->maximum());
    logger->Modify([&] { EXPECT_GT(model->ErasedPages, 0); });
    Picture("qirwe_set_up_page4");
}

TEST_F(QirWeWindow, InternalModeReadsAndWritesTheFactoryData)
{
    {
        std::ofstream ini(temp.Path() + "qir_install.ini");
        ini << "[Access]\nInternCode=4242\n";
    }
    SetInstallConfigFile(temp.Path() + "qir_install.ini");
    RegCommon.iRegIntern = 4242;
    TBoxWatcher boxes;
    TfrmMain& w = Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    auto* pages = Find<QTabWidget>("SetupPages");
    EXPECT_TRUE(pages->isTabVisible(TfrmMain::pgIntern));
    pages->setCurrentIndex(TfrmMain::pgIntern);
    w.InternalPage->btnInternRead->click();
    ASSERT_TRUE(WaitJob("Interne QIR-Einstellungen erfolgreich gelesen..")) << Status();
    EXPECT_EQ(w.InternalPage->edtSN->text().toStdString(), "300123");
    Picture("qirwe_set_up_page5");
    w.InternalPage->btnInternWrite->click();
    ASSERT_TRUE(WaitJob("Interne QIR-Einstellungen erfolgreich geschrieben..")) << Status()
        << (boxes.Texts.empty() ? "" : boxes.Texts[0]);
}

TEST_F(QirWeWindow, ReadWithFormatSwitchOpensTheFormatPageOnlyAfterASuccessfulRead)
{
    TBoxWatcher boxes;
    SetCommandLine({"qirwe_set_up", "r:f", "p:" + logger->PortName()});
    Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    auto* pages = Find<QTabWidget>("SetupPages");
    EXPECT_EQ(pages->currentIndex(), TfrmMain::pgFormat);
    // A later read keeps to the recording set-up.
    Find<QPushButton>("btnRead")->click();
    ASSERT_TRUE(SpinUntil([&] { return window->Busy(); }));
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    EXPECT_EQ(pages->currentIndex(), TfrmMain::pgSetup);
}

TEST_F(QirWeWindow, DemoModeReadsNothingAndRefusesEveryJob)
{
    SetCommandLine({"qirwe_set_up", "r:d"});
    TBoxWatcher boxes;
    TfrmMain& w = Open();
    ASSERT_TRUE(SpinUntil([&] { return Status() == "QIR erfolgreich gelesen.."; }));
    EXPECT_NE(w.windowTitle().toStdString().find(" [Demo-Modus]"), std::string::npos);
    EXPECT_FALSE(Find<QTabWidget>("SetupPages")->isTabVisible(TfrmMain::pgIntern));
    Find<QPushButton>("btnRead")->click();
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_EQ(boxes.Texts[0], "Aktion abgebrochen, da Programm im Demo-Modus !");
    EXPECT_EQ(logger->CountRequests(1), 0);
}

TEST_F(QirWeWindow, AWindowClosedOrDestroyedDuringAPortSearchCancelsItAndWaitsForItsProbes)
{
    porttest::ExpectClosingEndsThePortSearch(
        [this]() -> QWidget& {
            // The window's first search is the program's one list search.
            ResetPortSearch();
            sim::UseSimulatedPort([this] { return logger->PortName(); }, 0x6605, 0x010E, 300123);
            SetCommandLine({"qirwe_set_up"});
            return Open();
        },
        [this] { window.reset(); });
}

// The English window, its pages (the factory page too) and dialogs, after a
// read, show no German caption that the program's table leaves out.
// On a laptop's screen, in each language: the window on each of its pages
// (with what their own reads bring), its dialogs and the channel dialogs fit
// the screen, show their texts whole and open over the window; the place and
// size the user gave the window stay through the next job.
TEST_F(QirWeWindow, FitsALaptopScreenInEveryLanguageAndKeepsItsPlace)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    for (int Language : {0, 1, 2}) {
        SCOPED_TRACE(Language);
        ApplyLanguageTexts(qirweui::QirWeSetupProgramLanguageTable(), Language);
        Open();
        ASSERT_TRUE(SpinUntil([&] { return !window->Busy() && Find<QTabWidget>("SetupPages")->isVisible(); }, 20000))
            << Status();
        for (const char* read : {"btnCfgRead", "btnDispRead"}) {
            Find<QPushButton>(read)->click();
            EXPECT_TRUE(SpinUntil([&] { return !window->Busy(); }, 20000)) << read;
        }
        screenfit::ExpectFitsOnEveryPage(*window, "after the reads");
        OpenChannelDialogs([&](QWidget* d) {
            QApplication::processEvents();
            screenfit::ExpectFits(*d, screenfit::Name(d));
            screenfit::ExpectOver(*d, *window);
        });
        screenfit::ExpectPlaceKeptThrough(*window, {100, 60, 860, 560}, [&] {
            Find<QPushButton>("btnRead")->click();
            EXPECT_TRUE(SpinUntil([&] { return !window->Busy(); }, 20000)) << Status();
        });
        SavePages(*window, "qirwe_set_up_fit" + std::to_string(Language));
        window.reset();
    }
    ApplyLanguageTexts(qirweui::QirWeSetupProgramLanguageTable(), 0);
}

TEST_F(QirWeWindow, EnglishWindowShowsNoGermanCaption)
{
    {
        std::ofstream ini(temp.Path() + "qir_install.ini");
        ini << "[Access]\nInternCode=4242\n";
    }
    SetInstallConfigFile(temp.Path() + "qir_install.ini");
    RegCommon.iRegIntern = 4242;
    const auto texts = [this](int Language) {
        ApplyLanguageTexts(qirweui::QirWeSetupProgramLanguageTable(), Language);
        Open();
        EXPECT_TRUE(WaitJob(LoadResText(rsSetDoneRead))) << Status();
        // The pages that show what their own read brings.
        for (const char* read : {"btnCfgRead", "btnDispRead", "btnInternRead"}) {
            Find<QLabel>("StatusBar1")->clear(); // a job's end writes it again
            Find<QPushButton>(read)->click();
            EXPECT_TRUE(SpinUntil([&] { return !window->Busy() && !Status().empty(); }, 20000)) << read;
        }
        shown::TTexts t = shown::Walk(shown::ProgramWindows());
        const std::string name = std::string("qirwe_set_up") + (Language == 0 ? "" : Language == 1 ? "_en" : "_fr");
        SavePages(*window, name);
        // The channel dialogs take their captions when they open: the base and
        // display quantity of the humidity channel, with the two-point dialog
        // of the quantity, and its adjustment.
        OpenChannelDialogs([&t, &name](QWidget* d) {
            t.merge(shown::Walk({d}));
            SavePicture(*d, name + "_" + d->objectName().toStdString() + "_open");
        });
        window.reset();
        return t;
    };
    const shown::TTexts german = texts(0), english = texts(1), french = texts(2);
    ApplyLanguageTexts(qirweui::QirWeSetupProgramLanguageTable(), 0);
    RegCommon.iRegIntern = 0;
    // No German row of any table in English or French (the factory page keeps
    // its German name).
    shown::ExpectNoGermanRow(english, shown::SuiteGermanRows(), {"Intern"});
    shown::ExpectNoGermanRow(french, shown::SuiteGermanRows(), {"Intern"});
    // The logger's type, the program's title and the captions that read alike
    // in every language.
    shown::ExpectNoGermanLeft(german, english, qirweui::QirWeSetupProgramLanguageTable(),
                              {"QirWe", "QirWe Setup V*", "Intern", "Light", "Limit L1", "Limit L2"});
    // The limit values' heads read alike in German and English, not in French.
    for (const char* head : {"Limite L1", "Limite L2"}) EXPECT_EQ(french.count(head), 1u) << head;
    EXPECT_EQ(french.count("Limit L1"), 0u);
}

TEST_F(QirWeWindow, ClosingDuringAJobEndsItAndWaits)
{
    TBoxWatcher boxes;
    logger->SetSilent(true);
    Open();
    ASSERT_TRUE(SpinUntil([&] { return window->Busy(); }));
    window->close();
    EXPECT_FALSE(window->Busy());
    window.reset();
    EXPECT_EQ(qirwe::CurrentQirWe, nullptr);
}

TEST(QirWeProgram, StartedWithReadAtOnceReadsTheLoggerOnThePortGiven)
{
    TTempDir tmp;
    fs::create_directories(tmp.Path() + "run");
    fs::permissions(tmp.Path() + "run", fs::perms::owner_all);
    auto model = std::make_shared<TSimQirWe>();
    Logger(*model);
    sim::TSimLogger logger(sim::TFamily::Crc8, model);
    const pid_t pid =
        SpawnQuiet({QIR_BIN_DIR "/qirwe_set_up", "r:s", "p:" + logger.PortName()},
                   {"QIR_CONFIG_HOME=" + tmp.Path() + "config", "XDG_RUNTIME_DIR=" + tmp.Path() + "run",
                    "QT_QPA_PLATFORM=offscreen"});
    ASSERT_NE(pid, 0);
    // A read of a new logger asks for every channel's scaling (command 7).
    EXPECT_TRUE(logger.WaitRequests(7, 20, 20000)) << "the program did not read the logger";
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended by itself";
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
}

} // namespace

// Every text the program's windows show has a row of its text table: the
// pages and dialogs, the shared dialogs and the device errors its jobs report
// (an English window shows no German).
TEST(QirWeSetupProgram, TextTableHasARowForEveryText)
{
    helpertest::ExpectEveryTextHasARow(qirweui::QirWeSetupProgramLanguageTable(), qirwe::QirWePagesTexts());
}
