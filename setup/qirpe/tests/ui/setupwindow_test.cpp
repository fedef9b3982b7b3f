// The QirPe set-up window against a simulated QirPe on a pseudo-terminal,
// through the real serial layer: read, change and write the recording
// set-up, the limits and the settings page, and read again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <memory>

#include "device/tests/CommTestSupport.h"
#include "device/uLimitRec.h"
#include "device/uQir.h"
#include "device/uQirPe.h"
#include "device/uQirPortList.h"
#include "foundation/tests/TempDir.h"
#include "device/tests/ui/PortSearchCloseTest.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uInstallConfig.h"
#include "foundation/uQirReg1V0.h"
#include <fstream>
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "setup/common/ui/uAnalog.h"
#include "setup/common/ui/uCal.h"
#include "setup/common/ui/uForecast.h"
#include "setup/common/ui/uOnline.h"
#include "setup/common/ui/uShock.h"
#include "setup/common/uSetupTexts.h"
#include "setup/qirpe/ui/uSetupQirPeMain.h"
#include "setup/common/tests/ui/SetupWindowFixture.h"
#include "foundation/tests/ui/ShownTexts.h"
#include "sim/SimLogger.h"
#include "sim/SimQirPeModel.h"
#include <qcustomplot.h>

namespace {

namespace fs = std::filesystem;
using setupui::TfrmSetupQirPe;
using sim::TSimQirPe;

// Answers every message box with its default button and keeps its text.
class TBoxWatcher {
public:
    TBoxWatcher()
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            Texts.push_back(box->text().toStdString());
            if (QAbstractButton* b = box->defaultButton()) b->click();
            else box->reject();
        });
        FTimer.start();
    }
    std::vector<std::string> Texts;

private:
    QTimer FTimer;
};

// Runs Script inside the event loop of the next modal dialog of class D once
// it is shown (the window opens its dialogs modally).
template <class D>
void WhenModal(std::function<void(D&)> Script)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, Script, ticks] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* d = qobject_cast<D*>(modal);
        if (!d || !d->isVisible()) {
            // Another dialog than the one expected would never end the test.
            if (++*ticks > 3000 && modal) {
                ADD_FAILURE() << "unexpected modal " << modal->objectName().toStdString();
                timer->stop();
                timer->deleteLater();
                modal->close();
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        Script(*d);
    });
    timer->start();
}

// 14-bit two's complement acceleration reading of the low range.
int16_t Smb(int v) { return int16_t(v & 0x3FFF); }

// A QirPeB 5.26, not recording, with pressure, acceleration, T, A1/A2 and the
// battery, extended limits and the extended clock.
void Logger(TSimQirPe& s)
{
    s.IdVersion = s.IdVersionPc = 0x051A;
    s.SerialNumber = 200013;
    s.SnFlag = 1;
    s.IdType = 2;
    s.Rtc = 1;
    for (int c : {0, 1, 2, 3, 4, 7, 9, 10, 14}) s.Present[size_t(c)] = true;
    s.ChMask = s.ChMask2 = 0x469F;
    s.TimerMasks = {0x0001, 0, 0, 0, 0, 0, 0, 0};
    s.Timers = {5120, 0, 0, 0, 512, 128, 0, 0};
    s.StartMode = 1;
    s.RecOpt = 1;
    s.ExtendedLimits = true;
    for (int i = 0; i < 15; ++i) s.Values[size_t(i)] = int16_t(100 * i + 1);
    s.TextArea = "logger      " + std::string(4, '\0') + "        ";
}

// The port search knows the simulated logger without opening its port (a
// probe would hold the port a job is opening).
class TProber : public IQirPortProber {
public:
    void ProbeCrc8(TQirPort& p) override
    {
        p.id_class = qirpe::cClassQirPeB;
        p.id_ver_pc = 0x051A;
        p.id_sn = 200013;
        p.id_name = "logger";
        p.error = mpeOK;
    }
    void ProbeCrc16(TQirPort& p) override { p.error = mpeCOM; }
};

class SetupWindow : public TSetupWindowFixture<TfrmSetupQirPe> {
protected:
    SetupWindow() : model(std::make_shared<TSimQirPe>())
    {
        Logger(*model);
        logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc8, model);
    }
    void SetUp() override
    {
        setenv("QIR_CONFIG_HOME", (temp.Path() + "config").c_str(), 1);
        fs::create_directories(temp.Path() + "run");
        fs::permissions(temp.Path() + "run", fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", (temp.Path() + "run").c_str(), 1);
        SetDefaultSettings();
        qirpe::RegisterQirPeModel();
        InstallQtSynchronize();
        QirList().Clear();
        SetCommandLine({"qirpeb_set_up", "r:s", "p:" + logger->PortName()});
        ResetPortSearch();
        // Only the simulated logger is a port, and the search never probes it.
        PortSearchHooks().EnumPorts = [this] { return std::vector<TQirPortEntry>{{logger->PortName(), true}}; };
        PortSearchHooks().Prober = std::make_shared<TProber>();
    }
    void TearDown() override
    {
        window.reset();
        CancelPortSearch();
        EXPECT_TRUE(WaitForPortSearch(5000)) << "a port probe outlived the test";
        QirList().Clear();
        ResetPortSearch();
        SetInstallConfigFile("");
    }


    // Measures the six positions of the low range in the next calibration
    // dialog and closes it with OK when it allows it.
    void CalibrateLowRange(bool& Accepted, const std::string& PictureName)
    {
        WhenModal<TfrmCal>([this, &Accepted, PictureName](TfrmCal& d) {
            for (int s = 1; s <= 6; ++s) {
                const int axis = (s - 1) / 2;
                logger->Modify([&] {
                    model->Values = {};
                    model->Values[size_t(2 + axis)] = Smb(cReadings[axis][(s - 1) % 2]);
                });
                d.Button[size_t(s)]->click();
                SpinUntil([&] { return d.Button[size_t(s)]->isEnabled() && d.ValidateEdit[size_t(s)]->text() != ""; });
            }
            if (!PictureName.empty()) SavePicture(d, PictureName);
            Accepted = d.Button13->isEnabled();
            (Accepted ? d.Button13 : d.Button14)->click();
        });
    }
    // Offset and gain pairs (by field index) map each +1 g reading to 1 and each -1 g reading to -1.
    static void ExpectCalibration(const std::function<float(int)>& Field, double Tolerance)
    {
        for (int a = 0; a < 3; ++a) {
            const float ofs = Field(2 * a), gain = Field(2 * a + 1);
            EXPECT_NEAR(cReadings[a][0] * gain + ofs, 1, Tolerance) << a;
            EXPECT_NEAR(cReadings[a][1] * gain + ofs, -1, Tolerance) << a;
        }
    }
    static constexpr int cReadings[3][2] = {{1010, -1030}, {995, -1002}, {1040, -980}};

    TTempDir temp;
    std::shared_ptr<TSimQirPe> model;
    std::unique_ptr<sim::TSimLogger> logger;
};

TEST_F(SetupWindow, ReadsTheLoggerAtOnceAndShowsItsPages)
{
    TBoxWatcher boxes;
    TfrmSetupQirPe& w = Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    EXPECT_TRUE(boxes.Texts.empty());
    EXPECT_TRUE(Find<QTabWidget>("SetupPages")->isVisible());
    EXPECT_EQ(Find<QLabel>("lblSN")->text().toStdString(), "200013");
    EXPECT_EQ(Find<QLabel>("lblState")->text().toStdString(), "inaktiv");
    EXPECT_EQ(Find<QComboBox>("cbx0")->currentIndex(), 1); // pressure at t1
    EXPECT_EQ(Find<TValidateEdit>("vedS")->text().toStdString(), "10");
    EXPECT_FALSE(Find<QCheckBox>("CheckBox2")->isChecked()); // REC_OPT bit 0 set: no ring memory
    EXPECT_EQ(Find<QLineEdit>("edtQIRName")->text().toStdString(), "logger");
    EXPECT_EQ(w.windowTitle().toStdString().rfind("QirPeB Setup V", 0), 0u);

    for (int p = 0; p < 4; ++p) {
        Find<QTabWidget>("SetupPages")->setCurrentIndex(p);
        QApplication::processEvents();
        Picture("qirpeb_set_up_page" + std::to_string(p));
    }
}

TEST_F(SetupWindow, WritesRecordingSetUpAndLimitsAndReadsThemBack)
{
    TBoxWatcher boxes;
    Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();

    Find<QComboBox>("cbx3")->setCurrentIndex(2); // T at t2
    Find<TValidateEdit>("vedM")->setText("1");
    Find<TValidateEdit>("vedS")->setText("0");
    Find<TValidateEdit>("vedS2")->setText("5");
    Find<QCheckBox>("CheckBox2")->setChecked(true);
    if (!Find<QCheckBox>("chkLimitEn")->isChecked()) Find<QCheckBox>("chkLimitEn")->click();
    auto* table = Find<QTableWidget>("LimitTable");
    auto* rec = static_cast<QComboBox*>(table->cellWidget(7, 3));
    rec->setCurrentIndex(2); // ">L2"
    emit rec->activated(2);
    auto* l2 = static_cast<QLineEdit*>(table->cellWidget(7, 6));
    l2->setFocus();
    l2->selectAll();
    QTest::keyClick(l2, Qt::Key_Delete);
    QTest::keyClicks(l2, "30");
    QTest::keyClick(l2, Qt::Key_Return);
    Find<QPushButton>("btnRecStart")->click();
    ASSERT_TRUE(WaitJob("QIR erfolgreich beschrieben..")) << Status() << (boxes.Texts.empty() ? "" : boxes.Texts[0]);
    EXPECT_TRUE(boxes.Texts.empty());

    logger->Modify([&] {
        EXPECT_EQ(model->Timers[0], 60u * 512);
        EXPECT_EQ(model->Timers[6], 5u * 512);
        EXPECT_EQ(model->Timers[3], 153600u); // battery: at most every 300 s
        EXPECT_EQ(model->TimerMasks[0] & 0x0001, 0x0001); // pressure on t1
        EXPECT_EQ(model->TimerMasks[6] & 0x0008, 0x0008); // temperature on t2
        EXPECT_EQ(model->RecOpt & 1, 0);                  // ring memory on
        EXPECT_EQ(model->StartMode, 1);
        EXPECT_EQ(model->Limits[7].Code, EncodeLimitCode(0, 2));
        EXPECT_NE(model->LimitMask & (1 << 7), 0);
    });

    // The write ends with a new read; a second read shows the same.
    Find<QPushButton>("btnRead")->click();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    EXPECT_EQ(Find<QComboBox>("cbx3")->currentIndex(), 2);
    EXPECT_EQ(Find<TValidateEdit>("vedM")->text().toStdString(), "1");
    EXPECT_EQ(Find<TValidateEdit>("vedS2")->text().toStdString(), "5");
    EXPECT_TRUE(Find<QCheckBox>("CheckBox2")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("chkLimitEn")->isChecked());
    EXPECT_EQ(static_cast<QComboBox*>(table->cellWidget(7, 3))->currentIndex(), 2);
    EXPECT_EQ(static_cast<QLineEdit*>(table->cellWidget(7, 6))->text().toStdString(), "30.0");
}

// The limits table is laid out by the read, while its page was never shown:
// its rows get their height when the page is shown (eight channels share a
// tall table: rows of 30 pixels, no scroll bar).
TEST_F(SetupWindow, LimitsTableIsLaidOutWhenItsPageIsShown)
{
    TfrmSetupQirPe& w = Open();
    w.resize(1000, 900);
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    if (!Find<QCheckBox>("chkLimitEn")->isChecked()) Find<QCheckBox>("chkLimitEn")->click();
    Find<QTabWidget>("SetupPages")->setCurrentIndex(TfrmSetupQirPe::pgLimits);
    auto* table = Find<QTableWidget>("LimitTable");
    ASSERT_TRUE(SpinUntil([&] { return table->isVisible(); }));
    ASSERT_GT(table->height(), 40 + 9 * 30);
    EXPECT_EQ(table->rowHeight(0), 30);
    EXPECT_EQ(table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// "Fixieren" keeps the page for the next logger; a frozen write sends what
// the page shows, as the same write unfrozen does: with a start at once, by
// the control input and by the key alone.
TEST_F(SetupWindow, AFrozenWriteSendsWhatTheSameWriteUnfrozenSends)
{
    const std::function<void(TSimQirPe&)> setups[] = {
        [](TSimQirPe&) {},
        [](TSimQirPe& m) { m.StartMode = 4, m.StopMode = 4, m.RecOpt = 2; },
        [](TSimQirPe& m) { m.StartMode = 3, m.StopMode = 0; },
    };
    ExpectFrozenWritesSendTheSame(*logger, std::size(setups), [&](size_t i) {
        logger->Modify([&] {
            Logger(*model);
            model->RecCtrl = 0;
            model->Timers[6] = 5120; // t2 = 10 s: the sample leaves it 0
            setups[i](*model);
        });
    });
}

TEST_F(SetupWindow, RefusedRecordingSetUpShowsWhyAndWritesNothing)
{
    TBoxWatcher boxes;
    Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    const int writes = logger->CountRequests(4);
    Find<TValidateEdit>("vedH")->setText("13");
    Find<QPushButton>("btnRecStart")->click();
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_EQ(boxes.Texts[0], "Abbruch, da die Speicherrate t1 oder t2 ungültig ist!");
    EXPECT_FALSE(window->Busy());
    EXPECT_EQ(logger->CountRequests(4), writes);
}

// The refusal of a recording logger is a box and a status text with a line
// break; the page keeps its place, so a click where "Daten-Aufzeichnung
// stoppen" stood before the box still stops the recording.
TEST_F(SetupWindow, ARefusalKeepsThePageInPlaceForTheNextClick)
{
    logger->Modify([&] {
        model->RecCtrl = 2;
        model->Timers[6] = 5120; // t2 = 10 s: a page the write takes
    });
    TfrmSetupQirPe& w = Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    w.resize(1100, 1000); // kept on the screen, so the page may scroll
    QApplication::processEvents();
    QPushButton* stop = Find<QPushButton>("btnRecStop");
    // The button in sight, as a user would scroll to it before clicking.
    for (QWidget* p = stop->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->ensureWidgetVisible(stop);
            break;
        }
    QApplication::processEvents();
    const QPoint before = stop->mapTo(&w, stop->rect().center());
    const QRect pages = Find<QTabWidget>("SetupPages")->geometry();
    std::string refusal;
    WhenModal<QMessageBox>([&](QMessageBox& box) {
        refusal = box.text().toStdString();
        QTest::mouseClick(box.defaultButton(), Qt::LeftButton);
    });
    QTest::mouseClick(Find<QPushButton>("btnRecStart"), Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return !refusal.empty() && !w.Busy() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(refusal, "Record ist aktiv !\n\rBitte zuerst den Record beenden.");
    EXPECT_EQ(Status(), refusal);
    QApplication::processEvents();
    EXPECT_EQ(Find<QTabWidget>("SetupPages")->geometry(), pages);
    QWidget* hit = w.childAt(before);
    ASSERT_EQ(hit, stop);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&w, before));
    ASSERT_TRUE(WaitJob("QIR erfolgreich gestoppt..")) << Status();
    logger->Modify([&] { EXPECT_EQ(model->RecCtrl, 0); });
}

// "Fixieren": the frozen page keeps its texts as dark as before on its tint,
// the other tabs show that they cannot be opened (a click on one keeps the
// page), and thawing gives every tab its state again.
TEST_F(SetupWindow, FreezingKeepsThePageReadableAndShowsTheOtherTabsUnavailable)
{
    TfrmSetupQirPe& w = Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    auto* pages = Find<QTabWidget>("SetupPages");
    auto* limitsOn = Find<QCheckBox>("chkLimitEn");
    if (!limitsOn->isChecked()) QTest::mouseClick(limitsOn, Qt::LeftButton, {}, QPoint(6, limitsOn->height() / 2));
    ASSERT_TRUE(pages->isTabEnabled(TfrmSetupQirPe::pgLimits));
    QWidget* panel = Find<QWidget>("Panel7");
    QLabel* label = panel->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    const QColor text = label->palette().color(QPalette::Active, QPalette::WindowText);

    QCheckBox* freeze = w.chkFreeze;
    QTest::mouseClick(freeze, Qt::LeftButton, {}, QPoint(6, freeze->height() / 2));
    ASSERT_TRUE(freeze->isChecked());
    EXPECT_FALSE(panel->isEnabled());
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0x8E, 0xD2, 0xF0));
    EXPECT_EQ(label->palette().color(QPalette::Disabled, QPalette::WindowText), text);
    for (int i = 1; i < pages->count(); ++i) EXPECT_FALSE(pages->isTabEnabled(i)) << i;
    QTabBar* bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(TfrmSetupQirPe::pgSettings).center());
    EXPECT_EQ(pages->currentIndex(), TfrmSetupQirPe::pgRecording);
    Picture("qirpeb_set_up_frozen");

    QTest::mouseClick(freeze, Qt::LeftButton, {}, QPoint(6, freeze->height() / 2));
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_FALSE(panel->autoFillBackground());
    // (The limits tab follows the limits again: none is set.)
    for (int i : {TfrmSetupQirPe::pgSettings, TfrmSetupQirPe::pgFormat}) EXPECT_TRUE(pages->isTabEnabled(i)) << i;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(TfrmSetupQirPe::pgSettings).center());
    EXPECT_EQ(pages->currentIndex(), TfrmSetupQirPe::pgSettings);
}

// "<" goes back to the recording page, where "Limite aktiv" shows whether a
// channel has a record or alarm limit: without one it is unticked and the
// limits page closes; with one it stays.
TEST_F(SetupWindow, LimitsBackTicksLimitsActiveOnlyForAChannelWithALimit)
{
    Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    auto* pages = Find<QTabWidget>("SetupPages");
    auto* limitsOn = Find<QCheckBox>("chkLimitEn");
    auto* table = Find<QTableWidget>("LimitTable");
    for (bool withLimit : {false, true}) {
        SCOPED_TRACE(withLimit);
        if (!limitsOn->isChecked()) QTest::mouseClick(limitsOn, Qt::LeftButton, {}, QPoint(6, limitsOn->height() / 2));
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(TfrmSetupQirPe::pgLimits).center());
        ASSERT_EQ(pages->currentIndex(), TfrmSetupQirPe::pgLimits);
        if (withLimit) {
            auto* rec = static_cast<QComboBox*>(table->cellWidget(7, 3));
            rec->setCurrentIndex(2);
            emit rec->activated(2);
        }
        QTest::mouseClick(Find<QPushButton>("btnLimitsBack"), Qt::LeftButton);
        EXPECT_EQ(pages->currentIndex(), TfrmSetupQirPe::pgRecording);
        EXPECT_EQ(limitsOn->isChecked(), withLimit);
        EXPECT_EQ(pages->isTabEnabled(TfrmSetupQirPe::pgLimits), withLimit);
    }
}

// A name written on the settings page is the name the port box shows.
TEST_F(SetupWindow, ThePortBoxNamesTheLoggerByTheNameJustWritten)
{
    TBoxWatcher boxes;
    Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    auto* ports = Find<QComboBox>("cbxInterfacePort");
    const std::string port = logger->PortName() + ", SN200013";
    ASSERT_TRUE(SpinUntil([&] { return ports->currentText().toStdString() == port + ", logger"; }))
        << ports->currentText().toStdString();
    auto* pages = Find<QTabWidget>("SetupPages");
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(TfrmSetupQirPe::pgSettings).center());
    ASSERT_EQ(pages->currentIndex(), TfrmSetupQirPe::pgSettings);
    auto* name = Find<QLineEdit>("edtQIRName");
    name->setFocus();
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, "Lager 2");
    QTest::mouseClick(Find<QPushButton>("btnCfgWrite"), Qt::LeftButton);
    ASSERT_TRUE(WaitJob("QIR-Einstellungen erfolgreich geschrieben..")) << Status();
    EXPECT_TRUE(boxes.Texts.empty());
    EXPECT_EQ(ports->currentText().toStdString(), port + ", Lager 2");
    EXPECT_EQ(RememberedPortText(), port + ", Lager 2");
}

TEST_F(SetupWindow, WritesTheSettingsPageAndReadsItBack)
{
    TBoxWatcher boxes;
    Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    Find<QLineEdit>("edtQIRName")->setText("Kühlhaus");
    Find<QLineEdit>("edtA1")->setText("bar");
    Find<TValidateEdit>("vedA1_gain")->setText("2.5000E-01");
    Find<QPushButton>("btnCfgWrite")->click();
    ASSERT_TRUE(WaitJob("QIR-Einstellungen erfolgreich geschrieben..")) << Status();
    EXPECT_TRUE(boxes.Texts.empty());
    logger->Modify([&] {
        EXPECT_EQ(model->TextArea.substr(0, 12), std::string("K\xFChlhaus    "));
        EXPECT_EQ(model->Analog[0].Unit, "bar ");
        EXPECT_FLOAT_EQ(TSimQirPe::FromFloat3(model->Analog[0].Gain), 0.25f);
    });
    Find<QPushButton>("btnRead")->click();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    EXPECT_EQ(Find<QLineEdit>("edtQIRName")->text().toStdString(), "Kühlhaus");
    EXPECT_EQ(Find<TValidateEdit>("vedA1_gain")->text().toStdString(), "2.5000E-01");
}

// The fields show offsets and gains rounded to five digits; a page written
// without an edit must hand the logger back the very bytes it holds.
TEST_F(SetupWindow, UneditedSettingsWriteKeepsTheCalibrationBytes)
{
    TBoxWatcher boxes;
    std::array<uint8_t, 3> ofs{}, gain{};
    logger->Modify([&] {
        model->Analog[0].Ofs = TSimQirPe::Float3(0.12345505f);
        model->Analog[0].Gain = TSimQirPe::Float3(7.3260069e-4f);
        ofs = model->Analog[0].Ofs;
        gain = model->Analog[0].Gain;
    });
    Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    Find<QPushButton>("btnCfgWrite")->click();
    ASSERT_TRUE(WaitJob("QIR-Einstellungen erfolgreich geschrieben..")) << Status();
    EXPECT_TRUE(boxes.Texts.empty());
    logger->Modify([&] {
        EXPECT_EQ(model->Analog[0].Ofs, ofs);
        EXPECT_EQ(model->Analog[0].Gain, gain);
    });
}

// After a read "Peak 1kHz" follows the acceleration choice, and "Alarm
// quittieren" goes off when the button starts and stops the recording.
TEST_F(SetupWindow, PeakAndMarkerAlarmFollowTheirChoices)
{
    logger->Modify([&] {
        model->IntCfg |= 1u << 4; // peak mode built in
        model->MarkerCfg = 1;
        model->MarkerOpt = 1;
    });
    Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    auto* acc = Find<QComboBox>("cbx1");
    auto* peak = Find<QCheckBox>("chk1Peak");
    ASSERT_EQ(acc->currentIndex(), 0) << "acceleration reads \"aus\"";
    EXPECT_FALSE(peak->isEnabled());
    acc->setFocus();
    QTest::keyClick(acc, Qt::Key_Down);
    EXPECT_TRUE(peak->isEnabled());

    auto* marker = Find<QCheckBox>("chkMarker");
    auto* limits = Find<QCheckBox>("chkLimitEn");
    auto* alarm = Find<QCheckBox>("chkMarkerAlarm");
    ASSERT_TRUE(marker->isEnabled());
    if (!marker->isChecked()) marker->click();
    if (!limits->isChecked()) limits->click();
    ASSERT_TRUE(alarm->isEnabled());
    Find<QRadioButton>("rbnRecStart2")->click();
    EXPECT_FALSE(alarm->isEnabled());
    EXPECT_FALSE(alarm->isChecked());
}

TEST_F(SetupWindow, InternalModeReadsAndWritesTheFactoryData)
{
    {
        std::ofstream ini(temp.Path() + "qir_install.ini");
        ini << "[Access]\nInternCode=4242\n";
    }
    SetInstallConfigFile(temp.Path() + "qir_install.ini");
    RegCommon.iRegIntern = 4242;
    logger->Modify([&] { model->Accu = 2200; });
    TBoxWatcher boxes;
    TfrmSetupQirPe& w = Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    EXPECT_TRUE(w.InternalMode());
    auto* pages = Find<QTabWidget>("SetupPages");
    EXPECT_TRUE(pages->isTabVisible(TfrmSetupQirPe::pgIntern));
    pages->setCurrentIndex(TfrmSetupQirPe::pgIntern);
    Find<QPushButton>("btnInternRead")->click();
    ASSERT_TRUE(WaitJob("Interne QIR-Einstellungen erfolgreich gelesen..")) << Status();
    EXPECT_EQ(Find<QLineEdit>("osfSN")->text().toStdString(), "200013");
    EXPECT_EQ(Find<TValidateEdit>("vedInternAccu")->text().toStdString(), "2200");
    Picture("qirpeb_set_up_page4");

    const int writes = logger->CountRequests(9);
    Find<TValidateEdit>("vedInternAccu")->setText("70000");
    Find<QPushButton>("btnInternWrite")->click();
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_EQ(boxes.Texts[0], "Ungültige Akku-Kapazität !");
    EXPECT_EQ(logger->CountRequests(9), writes);

    Find<TValidateEdit>("vedInternAccu")->setText("1800");
    Find<QPushButton>("btnInternWrite")->click();
    ASSERT_TRUE(WaitJob("Interne QIR-Einstellungen erfolgreich geschrieben..")) << Status();
    logger->Modify([&] { EXPECT_EQ(model->Accu, 1800); });
}

TEST_F(SetupWindow, StartedForFormattingShowsTheFormatPageAfterTheRead)
{
    SetCommandLine({"qirpeb_set_up", "r:f", "p:" + logger->PortName()});
    Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    EXPECT_EQ(Find<QTabWidget>("SetupPages")->currentIndex(), TfrmSetupQirPe::pgFormat);
    // Only the first read: a second one shows the recording page.
    Find<QPushButton>("btnRead")->click();
    EXPECT_EQ(Status(), "QIR wird gelesen..");
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    EXPECT_EQ(Find<QTabWidget>("SetupPages")->currentIndex(), TfrmSetupQirPe::pgRecording);
}

TEST_F(SetupWindow, DemoModeShowsTheDemoImageAndRefusesJobs)
{
    SetCommandLine({"qirpeb_set_up", "r:d"});
    TBoxWatcher boxes;
    TfrmSetupQirPe& w = Open();
    ASSERT_TRUE(SpinUntil([&] { return Status() == "QIR erfolgreich gelesen.."; }));
    EXPECT_NE(w.windowTitle().toStdString().find(" [Demo-Modus]"), std::string::npos);
    EXPECT_EQ(Find<QLabel>("lblSN")->text().toStdString(), "200013");
    Find<QPushButton>("btnRead")->click();
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_EQ(boxes.Texts[0], "Aktion abgebrochen, da Programm im Demo-Modus !");
    EXPECT_EQ(logger->CountRequests(1), 0);
}

// The forecast asks nothing of the logger: it takes the page's rates, and the
// free capacity shows the duration of the logger's own rates.
TEST_F(SetupWindow, ForecastShowsTheDurationsOfThePageRates)
{
    logger->Modify([&] { model->Accu = 2200; });
    TBoxWatcher boxes;
    TfrmSetupQirPe& w = Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    // Pressure every 10 s, 2 bytes: 10690560 s.
    const std::string free = Find<QLabel>("lblFreeMemory")->text().toStdString();
    EXPECT_NE(free.find("% [123 Tage]"), std::string::npos) << free;
    const int requests = logger->CountRequests(1);

    Find<QComboBox>("cbx1")->setCurrentIndex(8); // acceleration ~50 Hz, 3 bytes: 13902 s in all
    Find<QPushButton>("btnForecast")->click();
    TfrmForecast& f = *w.frmForecast;
    ASSERT_TRUE(SpinUntil([&] { return f.isVisible() && !f.Label2->text().isEmpty(); }));
    EXPECT_EQ(f.Label2->text().toStdString(), "3 h");
    // The logger's 2200 mAh first, then the built-in list.
    ASSERT_EQ(f.ComboBox1->count(), 7);
    EXPECT_EQ(f.ComboBox1->itemText(0).toStdString(), "2200 mAh");
    EXPECT_EQ(f.ComboBox1->itemText(1).toStdString(), "170 mAh");
    const std::string battery = f.Label5->text().toStdString();
    EXPECT_NE(battery, "0 min");
    EXPECT_FALSE(battery.empty());
    SavePicture(f, "qirpeb_set_up_forecast");
    EXPECT_EQ(logger->CountRequests(1), requests);
    EXPECT_TRUE(boxes.Texts.empty());

    // "Lesen" closes the forecast.
    Find<QPushButton>("btnRead")->click();
    EXPECT_FALSE(f.isVisible());
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
}

// "Schockmessung" asks for the level in the shock dialog and turns it into
// limits on the three acceleration axes at the fastest rate; the logger gets
// them with the next set-up write.
TEST_F(SetupWindow, ShockDialogSetsTheShockLimitsThatAreWritten)
{
    TBoxWatcher boxes;
    TfrmSetupQirPe& w = Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    ASSERT_TRUE(Find<QPushButton>("btnShock")->isEnabled());

    // Cancel changes nothing.
    WhenModal<TfrmShock>([](TfrmShock& d) { d.btnCancel->click(); });
    Find<QPushButton>("btnShock")->click();
    EXPECT_NE(Find<QComboBox>("cbx1")->currentIndex(), 8);
    EXPECT_FALSE(Find<QCheckBox>("chkLimitEn")->isChecked());

    std::string shown;
    WhenModal<TfrmShock>([&](TfrmShock& d) {
        shown = d.vdtLevel->text().toStdString();
        SavePicture(d, "qirpeb_set_up_shock");
        d.vdtLevel->setText("-1.5");
        d.btnOK->click();
    });
    Find<QPushButton>("btnShock")->click();
    EXPECT_EQ(shown, "2.000");
    EXPECT_EQ(w.frmShock->Label3->text().toStdString(), qirpe::QirPeImage->GetChUnit(2));
    EXPECT_EQ(Find<QComboBox>("cbx1")->currentIndex(), 8);
    EXPECT_TRUE(Find<QCheckBox>("chkLimitEn")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("chkLimit1")->isChecked());
    auto* table = Find<QTableWidget>("LimitTable");
    for (int c = 2; c <= 4; ++c) {
        EXPECT_EQ(static_cast<QComboBox*>(table->cellWidget(c, 3))->currentIndex(), 4) << c;
        EXPECT_EQ(static_cast<QLineEdit*>(table->cellWidget(c, 5))->text().toStdString(), "-1.500") << c;
        EXPECT_EQ(static_cast<QLineEdit*>(table->cellWidget(c, 6))->text().toStdString(), "1.500") << c;
    }
    Find<TValidateEdit>("vedS2")->setText("5");

    Find<QPushButton>("btnRecStart")->click();
    ASSERT_TRUE(WaitJob("QIR erfolgreich beschrieben..")) << Status() << (boxes.Texts.empty() ? "" : boxes.Texts[0]);
    logger->Modify([&] {
        for (int c = 2; c <= 4; ++c) {
            EXPECT_EQ(model->Limits[size_t(c)].Code, EncodeLimitCode(0, 4)) << c;
            EXPECT_NE(model->LimitMask & (1 << c), 0) << c;
        }
    });
    for (int c = 2; c <= 4; ++c)
        EXPECT_EQ(static_cast<QComboBox*>(table->cellWidget(c, 3))->currentIndex(), 4) << c;
}

// "Justieren" of the acceleration box: six positions measured by the logger
// on the window's port; the results go into the user calibration, which
// "Diverses schreiben" writes and its read brings back.
TEST_F(SetupWindow, AccelerationCalibrationFromTheSettingsPageIsWrittenAndReadBack)
{
    TBoxWatcher boxes;
    TfrmSetupQirPe& w = Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    Find<QTabWidget>("SetupPages")->setCurrentIndex(TfrmSetupQirPe::pgSettings);
    ASSERT_TRUE(Find<QPushButton>("btnUserCal")->isVisible());
    commtest::TFakeClockScope clock; // the logger's settling pauses of job 8
    // "Werkseinstellung" puts the factory calibration into the user's.
    qirpe::QirPeImage->Y10G_GAIN_INT = 0.125f;
    Find<QPushButton>("btnUserDefaultSMB")->click();
    EXPECT_EQ(qirpe::QirPeImage->Y10G_GAIN_USR, 0.125f);

    bool accepted = false;
    CalibrateLowRange(accepted, "qirpeb_set_up_calibration");
    Find<QPushButton>("btnUserCal")->click();
    ASSERT_TRUE(accepted) << w.frmCal->Label2->text().toStdString();
    ExpectCalibration([](int i) { return *qirpe::QirPeImage->AccUsr(i); }, 2e-4);
    EXPECT_EQ(qirpe::QirPeImage->Y10G_GAIN_USR, 0.125f); // the high range was not measured
    EXPECT_TRUE(Find<QRadioButton>("rbn2g")->isChecked());

    Find<QPushButton>("btnCfgWrite")->click();
    ASSERT_TRUE(WaitJob("QIR-Einstellungen erfolgreich geschrieben..")) << Status();
    EXPECT_TRUE(boxes.Texts.empty());
    qirpe::QirPeImage->X2G_GAIN_USR = 0; // the write's own read brings it back
    Find<QPushButton>("btnRead")->click();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    ExpectCalibration([](int i) { return *qirpe::QirPeImage->AccUsr(i); }, 2e-3);
}

// "Kalibrieren" of the factory page: the same measurement into the factory
// calibration, which then also becomes the user's.
TEST_F(SetupWindow, FactoryPageCalibrationSetsFactoryAndUserCalibration)
{
    {
        std::ofstream ini(temp.Path() + "qir_install.ini");
        ini << "[Access]\nInternCode=4242\n";
    }
    SetInstallConfigFile(temp.Path() + "qir_install.ini");
    RegCommon.iRegIntern = 4242;
    TBoxWatcher boxes;
    TfrmSetupQirPe& w = Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    ASSERT_TRUE(w.InternalMode());
    Find<QTabWidget>("SetupPages")->setCurrentIndex(TfrmSetupQirPe::pgIntern);
    commtest::TFakeClockScope clock;
    bool accepted = false;
    CalibrateLowRange(accepted, "");
    Find<QPushButton>("btnInternCal")->click();
    ASSERT_TRUE(accepted);
    ExpectCalibration([](int i) { return *qirpe::QirPeImage->AccInt(i); }, 2e-4);
    ExpectCalibration([](int i) { return *qirpe::QirPeImage->AccUsr(i); }, 2e-4);
    EXPECT_TRUE(boxes.Texts.empty());
}

// "Justieren" of the analog box: the box's rows go into the dialog of its kind
// (this logger has four inputs),
// the points measured by the logger give gain and offset, and the box takes
// them back in full precision for the next write.
TEST_F(SetupWindow, AnalogCalibrationFromTheSettingsPageFillsTheBoxAndIsWritten)
{
    TBoxWatcher boxes;
    TfrmSetupQirPe& w = Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    Find<QTabWidget>("SetupPages")->setCurrentIndex(TfrmSetupQirPe::pgSettings);
    Find<QLineEdit>("edtA1")->setText("bar");
    ASSERT_TRUE(Find<QPushButton>("btnAnalogCal")->isVisible());
    std::string unitShown, dialog;
    WhenModal<TfrmAnalogBase>([&](TfrmAnalogBase& d) {
        auto& r = d.Rows[1];
        dialog = d.objectName().toStdString();
        unitShown = r.edt_unit->text().toStdString();
        for (auto [button, counts] : {std::pair{r.btnMeasureL, 400}, {r.btnMeasureH, 2000}}) {
            logger->Modify([&] { model->Values[9] = int16_t(counts); });
            TValidateEdit* field = button == r.btnMeasureL ? r.vedL_adc : r.vedH_adc;
            field->clear();
            button->click();
            SpinUntil([&] { return button->isEnabled() && field->text() == QString::number(counts); });
        }
        r.vedL_out->setText("0");
        r.vedH_out->setText("8");
        r.btnCal->click();
        SavePicture(d, "qirpeb_set_up_analog");
        d.btnOK->click();
    });
    Find<QPushButton>("btnAnalogCal")->click();
    EXPECT_EQ(dialog, "frmAnalog3");
    EXPECT_EQ(unitShown, "bar");
    EXPECT_EQ(w.frmAnalog3->Rows[1].vedL_adc->text().toStdString(), "400");
    EXPECT_EQ(Find<TValidateEdit>("vedA1_gain")->text().toStdString(), "5.0000E-03"); // 8 / 1600
    EXPECT_EQ(Find<TValidateEdit>("vedA1_ofs")->text().toStdString(), "-2.0000E+00");
    EXPECT_EQ(Find<QLineEdit>("edtA1")->text().toStdString(), "bar");

    Find<QPushButton>("btnCfgWrite")->click();
    ASSERT_TRUE(WaitJob("QIR-Einstellungen erfolgreich geschrieben..")) << Status();
    EXPECT_TRUE(boxes.Texts.empty());
    logger->Modify([&] {
        EXPECT_NEAR(TSimQirPe::FromFloat3(model->Analog[0].Gain), 0.005f, 1e-6);
        EXPECT_NEAR(TSimQirPe::FromFloat3(model->Analog[0].Ofs), -2.0f, 1e-4);
    });
}

// "r:o" opens the online chart on the port given by "p:"; it polls the
// logger and draws one series per enabled channel but the marker.
TEST_F(SetupWindow, StartedOnlineShowsTheChartOfTheLogger)
{
    SetCommandLine({"qirpeb_set_up", "r:o", "p:" + logger->PortName()});
    logger->Modify([&] {
        model->Present.fill(false);
        for (int c : {0, 7, 8, 14}) model->Present[size_t(c)] = true;
    });
    int series = -1;
    std::string title;
    WhenModal<TfrmOnline>([&](TfrmOnline& d) {
        SpinUntil([&] { return d.Initialised() && d.SeriesCount() > 0 && d.Series(0)->dataCount() > 0; }, 15000);
        series = d.SeriesCount();
        if (series > 0) title = d.Series(0)->name().toStdString();
        if (std::getenv("QIR_SCREENSHOT_DIR")) { // a line needs a few points
            SpinUntil([&] { return series > 0 && d.Series(0)->dataCount() >= 3; }, 15000);
            logger->Modify([&] { model->Values[0] = 2000; });
            SpinUntil([&] { return series > 0 && d.Series(0)->dataCount() >= 5; }, 15000);
            for (int i = 0; i < d.SeriesCount(); ++i) d.Series(i)->setVisible(true);
            d.Chart1->rescaleAxes(true);
            d.Chart1->replot(QCustomPlot::rpImmediateRefresh);
        }
        SavePicture(d, "qirpeb_set_up_online");
        d.close();
    });
    TfrmSetupQirPe& w = Open();
    ASSERT_TRUE(SpinUntil([&] { return series >= 0 && !w.frmOnline->isVisible(); }, 20000));
    EXPECT_EQ(series, 3); // p, T and the battery; the marker never has a series
    EXPECT_EQ(title.rfind(qirpe::QirPeImage->GetChName(0) + "= ", 0), 0u) << title;
    EXPECT_GE(logger->CountRequests(2), 1);
    EXPECT_FALSE(Find<QTabWidget>("SetupPages")->isVisible()); // no read of the window
}

// In demo mode the dialogs that measure refuse to talk to a logger.
TEST_F(SetupWindow, DemoModeReachesTheCalibrationDialogs)
{
    SetCommandLine({"qirpeb_set_up", "r:d"});
    TBoxWatcher boxes;
    Open();
    ASSERT_TRUE(SpinUntil([&] { return Status() == "QIR erfolgreich gelesen.."; }));
    Find<QTabWidget>("SetupPages")->setCurrentIndex(TfrmSetupQirPe::pgSettings);
    WhenModal<TfrmCal>([&](TfrmCal& d) {
        d.Button[1]->click();
        d.Button14->click();
    });
    Find<QPushButton>("btnUserCal")->click();
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_EQ(boxes.Texts[0], "Abbruch, da Demo-Modus !");
    EXPECT_EQ(logger->CountRequests(1), 0);
}

// The window made after the table was applied shows the chosen language in
// its captions, its status bar and its refusal messages.
TEST_F(SetupWindow, CaptionsAndMessagesFollowTheChosenLanguage)
{
    struct TCase {
        int Language;
        const char *Done, *Freeze, *Info, *Page0, *RingBuffer, *Refusal, *Forecast, *Shock, *Low, *High;
    } cases[] = {
        {1, "Reading successfully completed.", "Freeze", "Info and measured values", "Basic settings",
         "Ring buffer", "Aborted because invalid storage rate t1 or t2!", "Prediction", "Shock assistent", "2g", "16g"},
        {2, "Lecture du QIR achevée avec succès.", "Geler", "Info et valeurs mesurées", "Réglages de base",
         "Mémoire circulaire", "Interruption, la cadence t1 ou t2 n’est pas valable !", "Prévision",
         "Assistant choc", "2g", "16g"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Language);
        ApplyLanguageTexts(setupui::QirPeSetupProgramLanguageTable(), c.Language);
        TBoxWatcher boxes;
        Open();
        EXPECT_TRUE(WaitJob(c.Done)) << Status();
        EXPECT_EQ(Find<QCheckBox>("chkFreeze")->text().toStdString(), c.Freeze);
        EXPECT_EQ(Find<QGroupBox>("gbxInfo")->title().toStdString(), c.Info);
        EXPECT_EQ(Find<QTabWidget>("SetupPages")->tabText(0).toStdString(), c.Page0);
        EXPECT_EQ(Find<QTabWidget>("SetupPages")->tabText(4).toStdString(), "Intern");
        EXPECT_EQ(Find<QCheckBox>("CheckBox2")->text().toStdString(), c.RingBuffer);
        EXPECT_EQ(Find<QRadioButton>("rbn2g")->text().toStdString(), c.Low);
        EXPECT_EQ(Find<QRadioButton>("rbn10g")->text().toStdString(), c.High);
        // The dialogs' rows are part of the program's table.
        EXPECT_EQ(window->frmForecast->windowTitle().toStdString(), c.Forecast);
        EXPECT_EQ(Find<QPushButton>("btnForecast")->text().toStdString(), c.Forecast);
        window->frmShock->LoadLanguageRes();
        EXPECT_EQ(window->frmShock->windowTitle().toStdString(), c.Shock);
        Find<TValidateEdit>("vedH")->setText("13");
        Find<QPushButton>("btnRecStart")->click();
        EXPECT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
        if (!boxes.Texts.empty()) { EXPECT_EQ(boxes.Texts[0], c.Refusal); }
        window.reset();
    }
    ApplyLanguageTexts(setupui::QirPeSetupProgramLanguageTable(), 0);
}

// The English window, its pages and dialogs, after a read, show no German
// caption that the program's table leaves out. The factory page "Intern" is
// German in every language.
TEST_F(SetupWindow, EnglishWindowShowsNoGermanCaption)
{
    const auto texts = [this](int Language) {
        ApplyLanguageTexts(setupui::QirPeSetupProgramLanguageTable(), Language);
        Open();
        EXPECT_TRUE(WaitJob(LoadResText(rsSetDoneRead))) << Status();
        window->frmShock->LoadLanguageRes();
        const shown::TTexts t = shown::Walk(shown::ProgramWindows(), {"Page4"});
        SavePages(*window, std::string("qirpeb_set_up") + (Language == 0 ? "" : Language == 1 ? "_en" : "_fr"),
                  {"frmOnline"});
        window.reset();
        return t;
    };
    const shown::TTexts german = texts(0), english = texts(1), french = texts(2);
    ApplyLanguageTexts(setupui::QirPeSetupProgramLanguageTable(), 0);
    // No German row of any table in English or French (the factory page keeps
    // its German name).
    shown::ExpectNoGermanRow(english, shown::SuiteGermanRows(), {"Intern"});
    shown::ExpectNoGermanRow(french, shown::SuiteGermanRows(), {"Intern"});
    // The logger's name and type, the program's title, the axis help's model
    // names and the captions that read alike in every language.
    shown::ExpectNoGermanLeft(german, english, setupui::QirPeSetupProgramLanguageTable(),
                              {"logger", "QirPeB V5.26", "QirPeB Setup V*", "QirPeS", "QirPeW", "Info", "Intern",
                               "Limit L1", "Limit L2", "Peak 1kHz"});
    // The limit values' heads read alike in German and English, not in French.
    EXPECT_EQ(french.count("Limite L2"), 1u);
    EXPECT_EQ(french.count("Limit L2"), 0u);
}

// On a laptop's screen, in each language: the window on each of its pages,
// and each of its dialogs, fits the screen and shows its texts whole; the
// place and size the user gave the window stay through the next job.
TEST_F(SetupWindow, FitsALaptopScreenInEveryLanguageAndKeepsItsPlace)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    for (int Language : {0, 1, 2}) {
        SCOPED_TRACE(Language);
        ApplyLanguageTexts(setupui::QirPeSetupProgramLanguageTable(), Language);
        TBoxWatcher boxes;
        Open();
        auto* pages = Find<QTabWidget>("SetupPages");
        ASSERT_TRUE(SpinUntil([&] { return !window->Busy() && pages->isVisible(); }, 20000)) << Status();
        window->frmShock->LoadLanguageRes();
        screenfit::ExpectFitsOnEveryPage(*window, "after the read", {"frmOnline"});
        screenfit::ExpectPlaceKeptThrough(*window, {120, 80, 860, 560}, [&] {
            Find<QPushButton>("btnRead")->click();
            EXPECT_TRUE(SpinUntil([&] { return !window->Busy(); }, 20000)) << Status();
        });
        SavePages(*window, "qirpeb_set_up_fit" + std::to_string(Language), {"frmOnline"});
        window.reset();
    }
    ApplyLanguageTexts(setupui::QirPeSetupProgramLanguageTable(), 0);
}

TEST_F(SetupWindow, AWindowClosedOrDestroyedDuringAPortSearchCancelsItAndWaitsForItsProbes)
{
    porttest::ExpectClosingEndsThePortSearch(
        [this]() -> QWidget& {
            // No job at the start: the window looks for ports first.
            SetCommandLine({"qirpeb_set_up"});
            ResetPortSearch();
            PortSearchHooks().EnumPorts = [this] { return std::vector<TQirPortEntry>{{logger->PortName(), true}}; };
            return Open();
        },
        [this] { window.reset(); });
}

} // namespace
