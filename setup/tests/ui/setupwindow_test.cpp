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
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "device/uLimitRec.h"
#include "device/uQir.h"
#include "device/uQirPe.h"
#include "device/uQirPortList.h"
#include "foundation/tests/TempDir.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uInstallConfig.h"
#include "foundation/uQirReg1V0.h"
#include <fstream>
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "setup/uSetupQirPeTexts.h"
#include "setup/ui/uSetupQirPeMain.h"
#include "sim/SimLogger.h"
#include "sim/SimQirPeModel.h"

namespace {

namespace fs = std::filesystem;
using setupui::TfrmSetupQirPe;
using sim::TSimQirPe;

// Answers every message box with its default button and keeps its text.
class TBoxWatcher {
public:
    // A modal box blocks the test's own code but runs an event loop, so a timer still fires there
    // and can answer it. The watcher must therefore exist before the action that may open a box.
    TBoxWatcher()
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            // Kept before the click, because the click closes the box.
            Texts.push_back(box->text().toStdString());
            if (QAbstractButton* b = box->defaultButton()) b->click();
            else box->reject();
        });
        FTimer.start();
    }
    // In order of appearance; tests also check that it is empty, to prove that no message came up.
    std::vector<std::string> Texts;

private:
    // As a member it stops with the watcher, so its callback cannot run on a dead object.
    QTimer FTimer;
};

// A QirPeB 5.26, not recording, with pressure, acceleration, T, A1/A2 and the
// battery, extended limits and the extended clock.
void Logger(TSimQirPe& s)
{
    // High byte 5, low byte 0x1A = 26, hence 5.26.
    s.IdVersion = s.IdVersionPc = 0x051A;
    s.SerialNumber = 200013;
    s.SnFlag = 1;
    s.IdType = 2;
    s.Rtc = 1;
    for (int c : {0, 1, 2, 3, 4, 7, 9, 10, 14}) s.Present[size_t(c)] = true;
    // The same channels as the list above: 0x469F has bits 0 to 4, 7, 9, 10 and 14 set.
    s.ChMask = s.ChMask2 = 0x469F;
    s.TimerMasks = {0x0001, 0, 0, 0, 0, 0, 0, 0};
    // Counted in 1/512 s: 5120 is 10 s, which the first test finds in vedS, 512 is 1 s and 128 is
    // 0.25 s.
    s.Timers = {5120, 0, 0, 0, 512, 128, 0, 0};
    s.StartMode = 1;
    s.RecOpt = 1;
    s.ExtendedLimits = true;
    // A different value per channel, 1, 101 up to 1401, so that swapped channels would differ.
    for (int i = 0; i < 15; ++i) s.Values[size_t(i)] = int16_t(100 * i + 1);
    // The first 12 characters are the name, filled up with spaces. The zero bytes need the counted
    // constructor, since a literal would end at the first of them.
    s.TextArea = "logger      " + std::string(4, '\0') + "        ";
}

// The port search knows the simulated logger without opening its port (a
// probe would hold the port a job is opening).
class TProber : public IQirPortProber {
public:
    // Must give the version and serial number that Logger() sets, or the port list and the
    // logger's own answers would disagree.
    void ProbeCrc8(TQirPort& p) override
    {
        p.id_class = qirpe::cClassQirPeB;
        p.id_ver_pc = 0x051A;
        p.id_sn = 200013;
        p.error = mpeOK;
    }
    // The simulated logger belongs to the Crc8 family, so this probe reports an error.
    void ProbeCrc16(TQirPort& p) override { p.error = mpeCOM; }
};

// Builds the simulated logger before each test and the window only in Open(), so a test can still
// change the command line, the language or the model first.
class SetupWindow : public ::testing::Test {
protected:
    SetupWindow() : model(std::make_shared<TSimQirPe>())
    {
        Logger(*model);
        logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc8, model);
    }
    void SetUp() override
    {
        // The directories are redirected before anything else, so that no later step picks up the
        // user's own.
        setenv("QIR_CONFIG_HOME", (temp.Path() + "config").c_str(), 1);
        fs::create_directories(temp.Path() + "run");
        fs::permissions(temp.Path() + "run", fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", (temp.Path() + "run").c_str(), 1);
        SetDefaultSettings();
        qirpe::RegisterQirPeModel();
        InstallQtSynchronize();
        QirList().Clear();
        // The window acts on these parameters when it starts; a test that needs others replaces
        // them before Open().
        SetCommandLine({"qirpeb_set_up", "r:s", "p:" + logger->PortName()});
        ResetPortSearch();
        // Only the simulated logger is a port, and the search never probes it.
        PortSearchHooks().EnumPorts = [this] { return std::vector<TQirPortEntry>{{logger->PortName(), true}}; };
        PortSearchHooks().Prober = std::make_shared<TProber>();
    }
    void TearDown() override
    {
        // The window goes first, while the logger and the port hooks it may use still exist.
        window.reset();
        QirList().Clear();
        ResetPortSearch();
        SetInstallConfigFile("");
    }

    // The new window is built before an old one is freed, so a test that opens several resets the
    // pointer in between.
    TfrmSetupQirPe& Open()
    {
        window = std::make_unique<TfrmSetupQirPe>();
        window->show();
        return *window;
    }
    // The type must match as well as the name. A miss is reported with the name and returned as
    // null.
    template <class T>
    T* Find(const char* name)
    {
        T* w = window->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    std::string Status() { return Find<QLabel>("StatusBar1")->text().toStdString(); }
    // Both conditions are needed: the text alone could show before the window is free, and a free
    // window could have ended with an error. Returns false after 20 s.
    bool WaitJob(const std::string& done)
    {
        return SpinUntil([&] { return !window->Busy() && Status() == done; }, 20000);
    }
    // Does nothing unless the environment variable names a directory.
    void Picture(const std::string& name)
    {
        if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
            window->grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    }

    // Members are destroyed in reverse order: window, logger, model and last the directory.
    TTempDir temp;
    std::shared_ptr<TSimQirPe> model;
    std::unique_ptr<sim::TSimLogger> logger;
    std::unique_ptr<TfrmSetupQirPe> window;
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
    // Compares the start only, so the version number may change.
    EXPECT_EQ(w.windowTitle().toStdString().rfind("QirPeB Setup V", 0), 0u);

    for (int p = 0; p < 4; ++p) {
        Find<QTabWidget>("SetupPages")->setCurrentIndex(p);
        // Lets the newly selected page lay itself out before it is grabbed.
        QApplication::processEvents();
        Picture("qirpeb_set_up_page" + std::to_string(p));
    }
}

// Sets values through the widgets, checks what arrived in the model, then reads again and checks
// that the widgets show the same. This covers both directions of the conversion.
TEST_F(SetupWindow, WritesRecordingSetUpAndLimitsAndReadsThemBack)
{
    TBoxWatcher boxes;
    Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();

    Find<QComboBox>("cbx3")->setCurrentIndex(2); // T at t2
    // 1 min 0 s replaces the 10 s that were read, and t2 becomes 5 s.
    Find<TValidateEdit>("vedM")->setText("1");
    Find<TValidateEdit>("vedS")->setText("0");
    Find<TValidateEdit>("vedS2")->setText("5");
    Find<QCheckBox>("CheckBox2")->setChecked(true);
    Find<QCheckBox>("chkLimitEn")->setChecked(true);
    auto* table = Find<QTableWidget>("LimitTable");
    auto* rec = static_cast<QComboBox*>(table->cellWidget(7, 3));
    rec->setCurrentIndex(2); // ">L2"
    // Qt sends activated only for a choice by the user, not for setCurrentIndex, so it is emitted
    // by hand. The same goes for textEdited after setText below.
    emit rec->activated(2);
    auto* l2 = static_cast<QLineEdit*>(table->cellWidget(7, 6));
    l2->setText("30");
    emit l2->textEdited("30");
    Find<QPushButton>("btnRecStart")->click();
    // On failure the first box text is printed too, as a refusal shows there.
    ASSERT_TRUE(WaitJob("QIR erfolgreich beschrieben..")) << Status() << (boxes.Texts.empty() ? "" : boxes.Texts[0]);
    EXPECT_TRUE(boxes.Texts.empty());

    logger->Modify([&] {
        // 60 s times 512 is 30720, and the 5 s of t2 give 2560.
        EXPECT_EQ(model->Timers[0], 60u * 512);
        EXPECT_EQ(model->Timers[6], 5u * 512);
        EXPECT_EQ(model->Timers[3], 153600u); // battery: at most every 300 s
        EXPECT_EQ(model->TimerMasks[0] & 0x0001, 0x0001); // pressure on t1
        // Bit 3 belongs to channel 3, the one chosen with cbx3.
        EXPECT_EQ(model->TimerMasks[6] & 0x0008, 0x0008); // temperature on t2
        EXPECT_EQ(model->RecOpt & 1, 0);                  // ring memory on
        EXPECT_EQ(model->StartMode, 1);
        EXPECT_EQ(model->Limits[7].Code, EncodeLimitCode(0, 2));
        // Row 7 of the table is bit 7 of the mask, 0x80.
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
    // The cell widgets are fetched again, so the check holds even if the read has replaced them.
    EXPECT_EQ(static_cast<QComboBox*>(table->cellWidget(7, 3))->currentIndex(), 2);
    // Comes back with one decimal, which shows that the text was made from the stored value and is
    // not the typed one.
    EXPECT_EQ(static_cast<QLineEdit*>(table->cellWidget(7, 6))->text().toStdString(), "30.0");
}

TEST_F(SetupWindow, RefusedRecordingSetUpShowsWhyAndWritesNothing)
{
    TBoxWatcher boxes;
    Open();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    // Taken after the first read, so the comparison at the end covers only the refused attempt.
    const int writes = logger->CountRequests(4);
    // With the 10 s already read this asks for 13 h 0 min 10 s, which is refused.
    Find<TValidateEdit>("vedH")->setText("13");
    Find<QPushButton>("btnRecStart")->click();
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_EQ(boxes.Texts[0], "Abbruch, da die Speicherrate t1 oder t2 ungültig ist!");
    EXPECT_FALSE(window->Busy());
    EXPECT_EQ(logger->CountRequests(4), writes);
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
        // The device text has one byte per character, so ü is the single byte FC. The 8 characters
        // are padded with 4 spaces to 12; in UTF-8 the name would take 9 bytes.
        EXPECT_EQ(model->TextArea.substr(0, 12), std::string("K\xFChlhaus    "));
        // The unit is padded to four characters.
        EXPECT_EQ(model->Analog[0].Unit, "bar ");
        // The model keeps the gain in its own format, so it is converted back before the
        // comparison.
        EXPECT_FLOAT_EQ(TSimQirPe::FromFloat3(model->Analog[0].Gain), 0.25f);
    });
    Find<QPushButton>("btnRead")->click();
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    EXPECT_EQ(Find<QLineEdit>("edtQIRName")->text().toStdString(), "Kühlhaus");
    EXPECT_EQ(Find<TValidateEdit>("vedA1_gain")->text().toStdString(), "2.5000E-01");
}

TEST_F(SetupWindow, InternalModeReadsAndWritesTheFactoryData)
{
    {
        // The block closes the stream, so the file is complete on disk before its path is handed
        // on.
        std::ofstream ini(temp.Path() + "qir_install.ini");
        ini << "[Access]\nInternCode=4242\n";
    }
    SetInstallConfigFile(temp.Path() + "qir_install.ini");
    // Set to the same number as in the file, and before Open(), so the window finds both when it
    // starts.
    RegCommon.iRegIntern = 4242;
    // A value of its own, so that the 2200 found later must come from the logger.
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

    // The count of command 9 must stay the same over the refused value; 1800 is then accepted and
    // arrives in the model.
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
    // The text changes within the click itself. Without that, WaitJob could be satisfied by the
    // text left from the first read.
    EXPECT_EQ(Status(), "QIR wird gelesen..");
    ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
    EXPECT_EQ(Find<QTabWidget>("SetupPages")->currentIndex(), TfrmSetupQirPe::pgRecording);
}

TEST_F(SetupWindow, DemoModeShowsTheDemoImageAndRefusesJobs)
{
    // No port is given here.
    SetCommandLine({"qirpeb_set_up", "r:d"});
    TBoxWatcher boxes;
    TfrmSetupQirPe& w = Open();
    // Waits for the text only, as the done message is posted and handled later by the event loop.
    ASSERT_TRUE(SpinUntil([&] { return Status() == "QIR erfolgreich gelesen.."; }));
    EXPECT_NE(w.windowTitle().toStdString().find(" [Demo-Modus]"), std::string::npos);
    EXPECT_EQ(Find<QLabel>("lblSN")->text().toStdString(), "200013");
    Find<QPushButton>("btnRead")->click();
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_EQ(boxes.Texts[0], "Aktion abgebrochen, da Programm im Demo-Modus !");
    // Zero requests of command 1 show that neither the start nor the refused read asked the
    // logger.
    EXPECT_EQ(logger->CountRequests(1), 0);
}

// The window made after the table was applied shows the chosen language in
// its captions, its status bar and its refusal messages.
TEST_F(SetupWindow, CaptionsAndMessagesFollowTheChosenLanguage)
{
    // One row per language with the texts expected in it; the title of the last page, Intern, is
    // the same in both.
    struct TCase {
        int Language;
        const char *Done, *Freeze, *Info, *Page0, *RingBuffer, *Refusal;
    } cases[] = {
        {1, "Reading successfully completed.", "Freeze", "Info and measured values", "Basic settings",
         "Ring buffer", "Aborted because invalid storage rate t1 or t2!"},
        {2, "Lecture du QIR achevée avec succès.", "Geler", "Info et valeurs mesurées", "Réglages de base",
         "Mémoire circulaire", "Interruption, la cadence t1 ou t2 n’est pas valable !"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Language);
        ApplyLanguageTexts(QirPeSetupLanguageTable(), c.Language);
        // A new watcher per language, so Texts[0] is this round's refusal.
        TBoxWatcher boxes;
        Open();
        // EXPECT and not ASSERT: an early return would skip the reset to language 0 at the end and
        // leave later tests with foreign texts.
        EXPECT_TRUE(WaitJob(c.Done)) << Status();
        EXPECT_EQ(Find<QCheckBox>("chkFreeze")->text().toStdString(), c.Freeze);
        EXPECT_EQ(Find<QGroupBox>("gbxInfo")->title().toStdString(), c.Info);
        EXPECT_EQ(Find<QTabWidget>("SetupPages")->tabText(0).toStdString(), c.Page0);
        EXPECT_EQ(Find<QTabWidget>("SetupPages")->tabText(4).toStdString(), "Intern");
        EXPECT_EQ(Find<QCheckBox>("CheckBox2")->text().toStdString(), c.RingBuffer);
        Find<TValidateEdit>("vedH")->setText("13");
        Find<QPushButton>("btnRecStart")->click();
        EXPECT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
        // EXPECT does not stop the test, so an empty list must be kept from the index.
        if (!boxes.Texts.empty()) EXPECT_EQ(boxes.Texts[0], c.Refusal);
        // Closed before the next texts are applied, so no window lives through a change of
        // language.
        window.reset();
    }
    // The other tests compare with the German texts, so language 0 is put back.
    ApplyLanguageTexts(QirPeSetupLanguageTable(), 0);
}

} // namespace
