// The shock program's window and wizard against a simulated QirTa on a pty.
#include "setup/shock/ui/uShockMain.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <cstdlib>
#include <memory>
#include <string>

#include "device/uDeviceSettings.h"
#include "device/uQirPortList.h"
#include "device/uQirTa.h"
#include "foundation/tests/TempDir.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "setup/shock/ui/uDlgWizard.h"
#include "sim/SimLogger.h"
#include "sim/SimPortSearch.h"
#include "sim/SimQirTa.h"

namespace {

class ShockWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        UsePrivateUserFolders(FTemp.Path());
        SetDefaultSettings();
        InstallQtSynchronize();
        model = std::make_shared<sim::TSimQirTa>();
        sim::FillQirTaSample(*model);
        model->FastMode = 0;
        CommandLine({});
    }
    void TearDown() override
    {
        w.reset();
        logger.reset();
        qirta::QirTaImage = qirta::QirTaDevice = nullptr;
        QirList().Clear();
        ResetDeviceSettings();
        ResetPortSearch();
    }
    void CommandLine(std::vector<std::string> Args)
    {
        Args.insert(Args.begin(), "qirta_shock");
        SetCommandLine(Args);
        ResetPortSearch();
        sim::UseSimulatedPort([this] { return logger ? logger->PortName() : std::string(); }, 0x6606, 0x0122, 200777);
    }
    shock::TForm1& Open(bool bWaitForPort = true)
    {
        if (!logger) logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc8, model);
        w = std::make_unique<shock::TForm1>();
        w->OnBeep = [this] { ++beeps; };
        w->show();
        if (bWaitForPort) {
            EXPECT_TRUE(SpinUntil([&] { return Find<QComboBox>("cbxInterfacePort")->count() > 0; }));
        }
        return *w;
    }
    template <class T = QPushButton>
    T* Find(const char* name, QObject* in = nullptr)
    {
        T* c = (in ? in : w.get())->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    bool RunJob(const char* button)
    {
        Find(button)->click();
        const bool ok = SpinUntil([&] { return !w->JobRunning() && Find("btnExit")->isVisibleTo(w.get()); }, 30000);
        EXPECT_TRUE(ok) << w->StatusText() << " running " << w->JobRunning();
        return ok;
    }
    // Caption -> text of a child of a top-level node.
    std::string Node(const QString& top, const QString& child)
    {
        auto* vt = Find<QTreeWidget>("VT");
        for (int i = 0; i < vt->topLevelItemCount(); ++i) {
            QTreeWidgetItem* t = vt->topLevelItem(i);
            if (t->text(0) != top) continue;
            if (child.isEmpty()) return t->text(1).toStdString();
            for (int k = 0; k < t->childCount(); ++k)
                if (t->child(k)->text(0) == child) return t->child(k)->text(1).toStdString();
            return "<no child>";
        }
        return "<no node>";
    }
    // Goes through the wizard: Choose on the dialog, then the arrows to the end and OK.
    void RunWizard(std::function<void(shock::TDlgWizard*)> Choose)
    {
        WhenModal([this, Choose](QWidget* d) {
            auto* dlg = qobject_cast<shock::TDlgWizard*>(d);
            ASSERT_NE(dlg, nullptr);
            Choose(dlg);
            for (int i = 0; i < 4; ++i) Find("btnNext", dlg)->click();
            EXPECT_EQ(dlg->Page(), 4);
            EXPECT_FALSE(Find("btnNext", dlg)->isVisibleTo(dlg));
            Find("btnOK", dlg)->click();
        });
        Find("btnWizard")->click();
    }

    TTempDir FTemp;
    std::shared_ptr<sim::TSimQirTa> model;
    std::unique_ptr<sim::TSimLogger> logger;
    std::unique_ptr<shock::TForm1> w;
    TBoxWatcher boxes;
    int beeps = 0;
};

TEST_F(ShockWindow, WizardWritesTheShockSetUpAndReadsItBack)
{
    Open();
    EXPECT_FALSE(Find("btnWizard")->isEnabled());
    ASSERT_TRUE(RunJob("btnRead"));
    EXPECT_EQ(w->StatusText(), "QIR erfolgreich gelesen..");
    EXPECT_TRUE(Find("btnWizard")->isEnabled());
    EXPECT_FALSE(Find("btnWrite")->isEnabled()) << "only a confirmed wizard enables the write";
    EXPECT_EQ(Node("Geräteinformationen", "Serienummer"), "200777");
    EXPECT_EQ(Node("Schockmessung", "inaktiv"), "");

    RunWizard([this](shock::TDlgWizard* d) {
        Find<QComboBox>("cbxLevel", d)->setCurrentIndex(1);  // 3 g
        Find<QComboBox>("cbxRate", d)->setCurrentIndex(2);   // 400 Hz
        Find<QRadioButton>("rbnRecStart2", d)->click();      // push-button start
        Find<QCheckBox>("chkMemory", d)->setChecked(true);
        // on step 4 the marker gives way to the push-button start
        Find("btnNext", d)->click();
        Find("btnNext", d)->click();
        Find("btnNext", d)->click();
        EXPECT_FALSE(Find<QCheckBox>("chkMarker", d)->isEnabled());
        Find("btnPrev", d)->click();
        Find("btnPrev", d)->click();
        Find("btnPrev", d)->click();
        EXPECT_EQ(d->Page(), 0);
        EXPECT_FALSE(Find("btnPrev", d)->isEnabled());
    });
    // the final box is ticked: the write follows at once
    ASSERT_TRUE(SpinUntil([&] { return !w->JobRunning() && w->StatusText() == "QIR erfolgreich beschrieben.."; }, 30000))
        << w->StatusText();
    const auto s = logger->Modify([&] {
        return std::array<int, 7>{model->FastMode, model->FastMask, model->FastRate, model->LimitOn, model->LimitOff,
                                  model->StartMode, model->RecOpt};
    });
    EXPECT_EQ(s, (std::array<int, 7>{1, 7, 3, 48, 48, 3, 0}));
    EXPECT_EQ(Node("Schockmessung", "Messrate"), "400 Hz");
    EXPECT_EQ(Node("Optionen während des Records", "Ringspeichermodus"), "ja");

    ASSERT_TRUE(RunJob("btnRead"));
    EXPECT_EQ(Node("Schockmessung", "Messrate"), "400 Hz");
    EXPECT_EQ(Node("Schockmessung", "Schwellwert").substr(0, 2), "3 ");
    EXPECT_EQ(Node("Recordsteuerung", "Start durch Taster"), "");
    EXPECT_EQ(Node("Optionen während des Records", "Ringspeichermodus"), "ja");
    EXPECT_EQ(beeps, 0);
}

TEST_F(ShockWindow, AStartTimeInThePastStopsTheWrite)
{
    Open();
    ASSERT_TRUE(RunJob("btnRead"));
    const size_t frames = logger->Frames().size();
    RunWizard([this](shock::TDlgWizard* d) {
        Find<QRadioButton>("rbnRecStart1", d)->click();
        Find<QDateEdit>("DateTimePicker1", d)->setDate(QDate(2001, 1, 1));
    });
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_EQ(boxes.Texts[0].rfind("Abbruch, da die Startzeit ungültig ist!", 0), 0u);
    EXPECT_FALSE(w->JobRunning());
    EXPECT_EQ(logger->Frames().size(), frames);
    EXPECT_TRUE(Find("btnWrite")->isEnabled());
}

TEST_F(ShockWindow, ANormalRecordingIsSentToTheSetUpProgram)
{
    model->RecCtrl = 1;
    model->FastMode = 0;
    Open();
    ASSERT_TRUE(RunJob("btnRead"));
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_EQ(boxes.Texts[0], "Der QIR befindet sich nicht im Schock-Modus ! Bitte benutzen Sie das Programm Setup !");
}

TEST_F(ShockWindow, CancelAtASilentPort)
{
    Open();
    logger->SetSilent(true);
    Find("btnRead")->click();
    ASSERT_TRUE(logger->WaitFrames([](const auto& f) { return !f.empty(); }, 5000));
    Find("btnCancel")->click();
    ASSERT_TRUE(SpinUntil([&] { return !w->JobRunning(); }, 10000));
    EXPECT_EQ(w->StatusText(), "Aktion abgebrochen !");
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(boxes.Texts.empty());
}

TEST_F(ShockWindow, DemoShowsValuesWithoutADevice)
{
    CommandLine({"r:d"});
    Open(false);
    ASSERT_TRUE(SpinUntil([&] { return Find<QTreeWidget>("VT")->topLevelItemCount() > 0; }));
    EXPECT_TRUE(w->windowTitle().endsWith(" [Demo-Modus]"));
    Find("btnRead")->click();
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_EQ(boxes.Texts[0], "Abbruch, da Demo-Modus !");
    EXPECT_FALSE(w->JobRunning());
}

// Pictures for a person to look at (QIR_SCREENSHOT_DIR=<dir> xvfb-run -a ...).
TEST_F(ShockWindow, Screenshots)
{
    const char* dir = std::getenv("QIR_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "QIR_SCREENSHOT_DIR not set";
    Open();
    ASSERT_TRUE(RunJob("btnRead"));
    QApplication::processEvents();
    w->grab().save(QString(dir) + "/shock_main.png");
    WhenModal([dir](QWidget* d) {
        auto* dlg = qobject_cast<shock::TDlgWizard*>(d);
        for (int page = 0; page < 5; ++page) {
            QApplication::processEvents();
            dlg->grab().save(QString(dir) + "/shock_wizard" + QString::number(page + 1) + ".png");
            dlg->MovePage(+1);
        }
        dlg->reject();
    });
    Find("btnWizard")->click();
}

} // namespace
