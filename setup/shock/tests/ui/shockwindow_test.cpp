// The shock program's window and wizard against a simulated QirTa on a pty.
#include "setup/shock/ui/uShockMain.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QToolButton>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "device/uDeviceSettings.h"
#include "device/uQirPortList.h"
#include "device/uQirTa.h"
#include "foundation/tests/TempDir.h"
#include "device/tests/ui/PortSearchCloseTest.h"
#include "foundation/tests/ui/ShownTexts.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "setup/common/tests/ui/SetupWindowFixture.h"
#include "setup/shock/uShockTexts.h"
#include "setup/shock/ui/uDlgWizard.h"
#include "sim/SimLogger.h"
#include "sim/SimPortSearch.h"
#include "sim/SimQirTa.h"

namespace {

// Joins the three parts of a test: model holds the simulated registers, logger serves them on a
// port, and w is the window that reads and writes them. A test changes the model first, then calls
// Open, and then drives the window through its buttons by RunJob and RunWizard. Message boxes are
// collected in boxes, beeps in beeps.
class ShockWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The private folders come first, so that the settings made next belong to the test and
        // not to the user's own folders.
        UsePrivateUserFolders(FTemp.Path());
        SetDefaultSettings();
        InstallQtSynchronize();
        model = std::make_shared<sim::TSimQirTa>();
        sim::FillQirTaSample(*model);
        // No fast recording is set, so the tree shows the shock measurement as inactive after the
        // first read.
        model->FastMode = 0;
        CommandLine({});
    }
    void TearDown() override
    {
        // The window goes first, while the logger it talks to still exists. Then the port search
        // is cancelled and its probes are waited for, because a probe may still use the logger's
        // port; only after that may the logger go.
        w.reset();
        CancelPortSearch();
        // EXPECT and not ASSERT, so that the clean-up below still runs after a failure and the
        // next test starts without this one's image, port list and settings.
        EXPECT_TRUE(WaitForPortSearch(5000)) << "a port probe outlived the test";
        logger.reset();
        qirta::QirTaImage = qirta::QirTaDevice = nullptr;
        QirList().Clear();
        ResetDeviceSettings();
        ResetPortSearch();
    }
    void CommandLine(std::vector<std::string> Args)
    {
        // The program's name takes the place of argv[0], so callers pass only the real arguments.
        Args.insert(Args.begin(), "qirta_shock");
        SetCommandLine(Args);
        ResetPortSearch();
        // The port name is asked for at the time of the search, not here: SetUp calls this before
        // a logger exists, and some tests replace the logger between two windows. The last number
        // is the serial number that the tree shows after a read.
        sim::UseSimulatedPort([this] { return logger ? logger->PortName() : std::string(); }, 0x6606, 0x0122, 200777);
    }
    // Makes the logger before the window, so that the window's port search can find it. A logger
    // that is still there is used again; after logger.reset() a new one is made on the same model
    // and keeps its registers. The command line has to be set before this call. Pass false where
    // no port is to be waited for, as in demo mode.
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
    // Looks in the window unless another parent is given; the wizard's controls are looked up with
    // the dialog as parent. A missing name is reported as a failure and gives null.
    template <class T = QPushButton>
    T* Find(const char* name, QObject* in = nullptr)
    {
        T* c = (in ? in : w.get())->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Clicks and waits up to 30 seconds until no job runs and the exit button is back. True means
    // only that the job has ended, not that it succeeded, so tests also check the status text, the
    // tree or the boxes.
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
            // A missing child needs an answer of its own, because a node that exists may have an
            // empty text: a test that expects "" proves that the node is there.
            return "<no child>";
        }
        return "<no node>";
    }
    // Goes through the wizard: Choose on the dialog, then the arrows to the end and OK.
    void RunWizard(std::function<void(shock::TDlgWizard*)> Choose)
    {
        // The handler has to be in place before the click below opens the dialog, as it works the
        // dialog while that is open.
        WhenModal([this, Choose](QWidget* d) {
            auto* dlg = qobject_cast<shock::TDlgWizard*>(d);
            ASSERT_NE(dlg, nullptr);
            Choose(dlg);
            // Four steps lead from page 0 to page 4, so a Choose that turns pages has to come back
            // to page 0 before it returns.
            for (int i = 0; i < 4; ++i) Find("btnNext", dlg)->click();
            EXPECT_EQ(dlg->Page(), 4);
            EXPECT_FALSE(Find("btnNext", dlg)->isVisibleTo(dlg));
            Find("btnOK", dlg)->click();
        });
        Find("btnWizard")->click();
    }

    // Members are destroyed in reverse order, so the folder declared first outlives the window and
    // the logger.
    TTempDir FTemp;
    // Shared with the simulated logger. Tests write to it directly before Open; once the logger
    // runs they go through logger->Modify.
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
    EXPECT_EQ(Node("Geräteinformationen", "Seriennummer"), "200777");
    // The empty text says that the node "inaktiv" is there; a missing one would give "<no child>".
    EXPECT_EQ(Node("Schockmessung", "inaktiv"), "");

    RunWizard([this](shock::TDlgWizard* d) {
        Find<QComboBox>("cbxLevel", d)->setCurrentIndex(1);  // 3 g
        Find<QComboBox>("cbxRate", d)->setCurrentIndex(2);   // 400 Hz
        Find<QRadioButton>("rbnRecStart2", d)->click();      // push-button start
        Find<QCheckBox>("chkMemory", d)->setChecked(true);
        // only the temperature of the extra channels, every 5 minutes
        auto* channels = Find<QListWidget>("clbChannels", d);
        // Sets every item, not just the wanted one, as the wizard may open with others ticked.
        // Item 2 follows the pressure and humidity groups and is channel 7, mask 0x0080 below.
        for (int i = 0; i < channels->count(); ++i)
            channels->item(i)->setCheckState(i == 2 ? Qt::Checked : Qt::Unchecked);
        Find<QComboBox>("cbxChannelsRate", d)->setCurrentIndex(1);
        // on step 4 the marker gives way to the push-button start
        Find("btnNext", d)->click();
        // Three steps forward reach page 3, which the wizard calls step 4. The three steps back
        // are needed because RunWizard counts its own four from page 0.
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
    // In order: shock mode, the three axes as mask 7, 400 Hz as rate 3, 3 g as 3 * 16 = 48 for on
    // and off, the push-button start as 3, and no option bit, since ring memory clears the
    // stop-when-full bit.
    EXPECT_EQ(s, (std::array<int, 7>{1, 7, 3, 48, 48, 3, 0}));
    // The axes record and alarm outside +-3 g; the limits the logger had on
    // other channels are gone.
    const auto limits = logger->Modify([&] { return model->Limits; });
    // 0x001C is bits 2, 3 and 4, the three axes. The sample's limits on other channels would show
    // up here as further bits.
    EXPECT_EQ(logger->Modify([&] { return model->LimitMask; }), 0x001C);
    for (int axis : {2, 3, 4}) {
        EXPECT_EQ(limits[size_t(axis)].Code, EncodeLimitCode(4, 4)) << axis;
    }
    EXPECT_EQ(logger->Modify([&] { return std::array<int, 2>{model->StdMask, model->StdRate}; }),
              (std::array<int, 2>{0x0080, 300}));
    // The tree already shows the new set-up after the write. The read that follows fetches it from
    // the logger again, so the same checks then prove what was really stored.
    EXPECT_EQ(Node("Schockmessung", "Messrate"), "400 Hz");
    EXPECT_EQ(Node("Optionen während des Records", "Ringspeichermodus"), "ja");

    ASSERT_TRUE(RunJob("btnRead"));
    EXPECT_EQ(Node("Schockmessung", "Messrate"), "400 Hz");
    EXPECT_EQ(Node("Schockmessung", "Schwellwert").substr(0, 2), "3 ");
    EXPECT_EQ(Node("Recordsteuerung", "Start durch Taster"), "");
    // The push button also stops the recording, because the choice to use it for the start only
    // was not made; with that choice the stop mode would be 0.
    EXPECT_EQ(Node("Recordsteuerung", "Stopp durch Taster"), "");
    EXPECT_NE(Node("Zusätzlich zu messende Messgrössen", "Temperatur"), "<no child>");
    EXPECT_EQ(Node("Zusätzlich zu messende Messgrössen", "absoluter Druck"), "<no child>");
    EXPECT_EQ(Node("Zusätzlich zu messende Messgrössen", "Messrate"), "00:05:00");
    for (int axis : {2, 3, 4}) {
        const TLimitRec& l = qirta::QirTaImage->LIMITS[size_t(axis)];
        EXPECT_EQ(l.RL, 4) << axis;
        EXPECT_EQ(l.AL, 4) << axis;
        EXPECT_NEAR(l.VALUE1, -3.0, 0.05) << axis;
        EXPECT_NEAR(l.VALUE2, 3.0, 0.05) << axis;
    }
    EXPECT_EQ(Node("Optionen während des Records", "Ringspeichermodus"), "ja");
    EXPECT_EQ(beeps, 0);
}

TEST_F(ShockWindow, AStartTimeInThePastStopsTheWrite)
{
    Open();
    ASSERT_TRUE(RunJob("btnRead"));
    // Counted after the read. If the number is the same at the end, the refused write has not sent
    // a single frame to the logger.
    const size_t frames = logger->Frames().size();
    RunWizard([this](shock::TDlgWizard* d) {
        // A start at a set time with a date long past. The wizard itself accepts it; the check
        // comes with the write that follows its OK.
        Find<QRadioButton>("rbnRecStart1", d)->click();
        Find<QDateEdit>("DateTimePicker1", d)->setDate(QDate(2001, 1, 1));
    });
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_EQ(boxes.Texts[0].rfind("Abbruch, da die Startzeit ungültig ist!", 0), 0u);
    EXPECT_FALSE(w->JobRunning());
    EXPECT_EQ(logger->Frames().size(), frames);
    // The wizard was confirmed, so the write button stays enabled although this attempt was
    // refused.
    EXPECT_TRUE(Find("btnWrite")->isEnabled());
}

TEST_F(ShockWindow, ANormalRecordingIsSentToTheSetUpProgram)
{
    // A recording that runs without the shock mode. The read itself still ends normally, and the
    // message comes after it.
    model->RecCtrl = 1;
    model->FastMode = 0;
    Open();
    ASSERT_TRUE(RunJob("btnRead"));
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_EQ(boxes.Texts[0], "Der QIR befindet sich nicht im Schock-Modus ! Bitte benutzen Sie das Programm Setup !");
}

TEST_F(ShockWindow, ALoggerWithoutAccelerationSensorIsRefusedWithTheReason)
{
    // Channels 2 to 4 are the acceleration axes; without them there is nothing a shock set-up
    // could measure.
    for (size_t axis : {2, 3, 4}) model->ChPresent[axis] = false;
    Open();
    ASSERT_TRUE(RunJob("btnRead"));
    // A wizard that opened all the same is closed, so the test ends.
    auto opened = std::make_shared<bool>(false);
    // With the window as context the timer dies with it. The refusal's own message box is modal
    // too and must not be taken for the wizard, hence the test for QMessageBox. The flag is
    // shared, so the callback owns its part of it.
    QTimer::singleShot(2000, w.get(), [opened] {
        QWidget* d = QApplication::activeModalWidget();
        if (d && !qobject_cast<QMessageBox*>(d)) {
            *opened = true;
            qobject_cast<QDialog*>(d)->reject();
        }
    });
    const size_t frames = logger->Frames().size();
    Find("btnWizard")->click();
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_EQ(boxes.Texts[0], shock::rsNoAccSensor.Text());
    EXPECT_FALSE(*opened);
    EXPECT_FALSE(Find("btnWrite")->isEnabled());
    // The refusal is decided from the image already read, without asking the logger again.
    EXPECT_EQ(logger->Frames().size(), frames);
}

TEST_F(ShockWindow, CancelAtASilentPort)
{
    Open();
    logger->SetSilent(true);
    Find("btnRead")->click();
    // Waits until the logger has received a first frame, so that the cancel meets a job waiting
    // for an answer and not one that has yet to start. RunJob would not do here, as it waits for
    // the end of the job.
    ASSERT_TRUE(logger->WaitFrames([](const auto& f) { return !f.empty(); }, 5000));
    Find("btnCancel")->click();
    ASSERT_TRUE(SpinUntil([&] { return !w->JobRunning(); }, 10000));
    EXPECT_EQ(w->StatusText(), "Aktion abgebrochen !");
    // A cancelled job beeps once and shows no box; the successful write and read of the first test
    // leave the count at 0.
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(boxes.Texts.empty());
}

// A read on a silent logger never ends by itself: closing the window ends
// the job and the window goes.
TEST_F(ShockWindow, ClosingDuringAJobOnASilentLoggerEndsTheJob)
{
    Open();
    logger->SetSilent(true);
    Find("btnRead")->click();
    ASSERT_TRUE(logger->WaitFrames([](const auto& f) { return !f.empty(); }, 5000));
    ASSERT_TRUE(w->JobRunning());
    // The event is sent directly so that the test can see whether the window accepts it. sendEvent
    // returns only after the handler, so the job has to be over at the next line, without further
    // waiting.
    QCloseEvent e;
    QApplication::sendEvent(w.get(), &e);
    EXPECT_TRUE(e.isAccepted());
    EXPECT_FALSE(w->JobRunning());
}

TEST_F(ShockWindow, DemoShowsValuesWithoutADevice)
{
    CommandLine({"r:d"});
    Open(false);
    // The tree fills by itself after the start; no button has been pressed yet.
    ASSERT_TRUE(SpinUntil([&] { return Find<QTreeWidget>("VT")->topLevelItemCount() > 0; }));
    EXPECT_TRUE(w->windowTitle().endsWith(" [Demo-Modus]"));
    Find("btnRead")->click();
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_EQ(boxes.Texts[0], "Abbruch, da Demo-Modus !");
    EXPECT_FALSE(w->JobRunning());
}

// In demo mode the port box names the demo logger and no port is searched;
// a refused read or stop keeps the tree and the status of the demo's read.
TEST_F(ShockWindow, DemoRefusalsKeepTheTreeAndThePortBoxNamesTheDemoLogger)
{
    // A port on the command line as well, to show that demo mode takes no notice of it: the box
    // still has just the demo logger.
    CommandLine({"r:d", "p:/dev/ttyS9"});
    Open(false);
    auto* vt = Find<QTreeWidget>("VT");
    ASSERT_TRUE(SpinUntil([&] { return vt->topLevelItemCount() > 0; }));
    const int nodes = vt->topLevelItemCount();
    auto* ports = Find<QComboBox>("cbxInterfacePort");
    EXPECT_EQ(ports->count(), 1);
    EXPECT_TRUE(ports->currentText().startsWith(QString::fromStdString(
        "Demo-Modus, SN" + std::to_string(qirta::QirTaImage->SN))))
        << ports->currentText().toStdString();
    EXPECT_FALSE(Find<QToolButton>("sbnInterfaceRefresh")->isEnabled());
    for (const char* button : {"btnStop", "btnRead"}) {
        SCOPED_TRACE(button);
        // The texts add up over both buttons, so the wait is for one more than before; a wait for
        // a list that is not empty would end at once on the second pass.
        const size_t before = boxes.Texts.size();
        QTest::mouseClick(Find(button), Qt::LeftButton);
        ASSERT_TRUE(SpinUntil([&] { return boxes.Texts.size() > before; }));
        EXPECT_EQ(boxes.Texts.back(), "Abbruch, da Demo-Modus !");
        EXPECT_EQ(vt->topLevelItemCount(), nodes);
        EXPECT_EQ(w->StatusText(), "QIR erfolgreich gelesen..");
    }
    EXPECT_EQ(SearchPortList().Count() + ShownPortList().Count(), 0);
    EXPECT_EQ(ports->count(), 1);
}

// Every text the window, its tree and the wizard show, with where it stands.
// The port list and the logger's channel names and values are data, not texts.
struct TShownText {
    std::string Where, Text;
};
// Walks the window and the wizard and returns each text that is not empty with the object name of
// its widget, so that a failure can say where the text stands. Of the window titles only the
// wizard's is taken.
std::vector<TShownText> ShownTexts(shock::TForm1& w)
{
    std::vector<TShownText> out;
    auto add = [&](const QObject* o, const QString& t) {
        if (!t.isEmpty()) out.push_back({o->objectName().toStdString(), t.toStdString()});
    };
    QList<QWidget*> all = w.findChildren<QWidget*>();
    all.push_back(&w.Wizard());
    all.append(w.Wizard().findChildren<QWidget*>());
    // The wizard's widgets are added by hand and may also be among the window's children; each
    // widget is read once.
    std::set<QWidget*> seen;
    for (QWidget* c : all) {
        if (!seen.insert(c).second) continue;
        if (auto* l = qobject_cast<QLabel*>(c)) add(l, l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(c)) add(b, b->text());
        if (auto* t = qobject_cast<QTabWidget*>(c))
            for (int i = 0; i < t->count(); ++i) add(t, t->tabText(i));
        if (auto* cb = qobject_cast<QComboBox*>(c); cb && cb->objectName() != "cbxInterfacePort")
            for (int i = 0; i < cb->count(); ++i) add(cb, cb->itemText(i));
        if (auto* vt = qobject_cast<QTreeWidget*>(c)) {
            for (int i = 0; i < vt->topLevelItemCount(); ++i) {
                QTreeWidgetItem* top = vt->topLevelItem(i);
                add(vt, top->text(0));
                add(vt, top->text(1));
                // Below this node stand the channels with their names, which are data. Under the
                // other nodes only the first column is taken, because the second holds values.
                if (top->text(0) == QString::fromStdString(shock::rsTreeValues)) continue;
                for (int k = 0; k < top->childCount(); ++k) add(vt, top->child(k)->text(0));
            }
        }
    }
    add(&w.Wizard(), w.Wizard().windowTitle());
    return out;
}

// Texts that read the same in every language.
bool LanguageNeutral(const std::string& s)
{
    // Built once, at the first call. Besides the fixed marks it takes the items of the three
    // lists, such as "1.5 g", straight from the program, so a changed list needs no change here.
    static const std::set<std::string> fixed = [] {
        std::set<std::string> f{"<", ">", "OK", "↻", "Port"};
        for (const auto& v : {shock::LevelItems(), shock::RateItems(), shock::ChannelsRateItems()})
            f.insert(v.begin(), v.end());
        return f;
    }();
    return fixed.count(s) > 0;
}

// The German texts of the table, and whether a shown text is one of them
// ("Schritt 3" is the step text and its number).
bool InTable(const std::string& s, const char* TLanguageRes::*Column)
{
    // Column picks the language: &TLanguageRes::DEU, ENG or FRA.
    for (const TLanguageRes& r : shock::ShockLanguageTable()) {
        const std::string t = r.*Column;
        if (s == t) return true;
        // Allows a space and exactly one digit after the table's text: "Schritt 3" has 9
        // characters, 7 + 2. The cast is needed because isdigit is undefined for negative values,
        // which the bytes of UTF-8 letters can be where char is signed.
        if (s.size() == t.size() + 2 && s.rfind(t + " ", 0) == 0 && isdigit(static_cast<unsigned char>(s.back())))
            return true;
    }
    return false;
}

// Adds to ShockWindow a demo window with a filled wizard and puts the language back after each
// test. The texts are shared by the whole program, so a language left set would show in the tests
// that follow.
class ShockTextsShown : public ShockWindow {
protected:
    void TearDown() override
    {
        // The base class destroys the window first; German is set again when no window is left.
        ShockWindow::TearDown();
        ApplyLanguageTexts(shock::ShockLanguageTable(), 0);
    }
    // The demo values fill the tree without a device; the wizard is filled
    // from them as its button would.
    void OpenDemo()
    {
        CommandLine({"r:d"});
        Open(false);
        ASSERT_TRUE(SpinUntil([&] { return Find<QTreeWidget>("VT")->topLevelItemCount() > 0; }));
        w->Wizard().QirToWizard(*qirta::QirTaImage);
    }
};

TEST_F(ShockTextsShown, EveryGermanTextHasItsEnglishAndFrenchRow)
{
    OpenDemo();
    // A confirmed wizard puts a shock set-up into the tree, so that its nodes show.
    RunWizard([this](shock::TDlgWizard* d) {
        Find<QRadioButton>("rbnRecStart1", d)->click();
        Find<QCheckBox>("chkStopTime", d)->setChecked(true);
        // Without this tick no write follows the OK, which demo mode would refuse with a message
        // box.
        Find<QCheckBox>("chkFinishWrite", d)->setChecked(false);
    });
    EXPECT_EQ(Node("Schockmessung", "Messrate"), "1600 Hz");
    const auto shown = ShownTexts(*w);
    // The loop below would also pass on an empty list; the minimum makes sure that the walk has
    // really found the texts.
    ASSERT_GT(shown.size(), 60u);
    for (const TShownText& t : shown)
        EXPECT_TRUE(LanguageNeutral(t.Text) || InTable(t.Text, &TLanguageRes::DEU)) << t.Where << ": " << t.Text;
}

TEST_F(ShockTextsShown, AWindowStartedInAnotherLanguageShowsIt)
{
    struct TCase {
        int Language;
        const char *Read, *Wizard, *Caption, *Step, *Tree, *Demo, *Refused;
    } cases[] = {
        {1, "Read", "Start wizard", "Shock measurement wizard", "Step 1", "Device information", " [Demo mode]",
         "Aborted, demo mode!"},
        {2, "Lire", "Lancer l’assistant", "Assistant pour la mesure de chocs", "Étape 1",
         "Informations sur l’appareil", " [Mode démo]", "Interruption, mode démo !"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Language);
        // The language is set before the window is made, since the test is about a window that
        // starts in it and not about a change while it is open.
        ApplyLanguageTexts(shock::ShockLanguageTable(), c.Language);
        OpenDemo();
        EXPECT_EQ(Find("btnRead")->text().toStdString(), c.Read);
        EXPECT_EQ(Find("btnWizard")->text().toStdString(), c.Wizard);
        EXPECT_EQ(w->Wizard().windowTitle().toStdString(), c.Caption);
        EXPECT_EQ(Find<QTabWidget>("PageControl1", &w->Wizard())->tabText(0).toStdString(), c.Step);
        EXPECT_EQ(Find<QTreeWidget>("VT")->topLevelItem(0)->text(0).toStdString(), c.Tree);
        EXPECT_TRUE(w->windowTitle().endsWith(QString::fromStdString(c.Demo))) << w->windowTitle().toStdString();
        // No German text is left where the language has its own.
        for (const TShownText& t : ShownTexts(*w)) {
            EXPECT_TRUE(LanguageNeutral(t.Text) || InTable(t.Text, c.Language == 1 ? &TLanguageRes::ENG
                                                                                   : &TLanguageRes::FRA))
                << t.Where << ": " << t.Text;
        }
        Find("btnRead")->click();
        ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
        EXPECT_EQ(boxes.Texts.back(), c.Refused);
        // Emptied for the next language: its wait for a box would otherwise end at once on the old
        // text.
        boxes.Texts.clear();
        w.reset();
        logger.reset();
    }
}

// The English window after a read and its wizard, filled from it, show no
// German caption that the program's table leaves out.
TEST_F(ShockTextsShown, EnglishWindowShowsNoGermanCaption)
{
    // Reads the logger in one language and returns the texts found. The window and the logger go
    // at the end of each pass, so the next one opens a new window on the same registers and the
    // three walks can be compared.
    const auto texts = [this](int Language) {
        ApplyLanguageTexts(shock::ShockLanguageTable(), Language);
        CommandLine({});
        Open();
        EXPECT_TRUE(RunJob("btnRead"));
        w->Wizard().QirToWizard(*qirta::QirTaImage);
        const shown::TTexts t = shown::Walk(shown::ProgramWindows());
        w.reset();
        logger.reset();
        return t;
    };
    // The German walk is the reference: a caption that is the same in the English one has been
    // left untranslated, unless the table or the list of data below accounts for it.
    const shown::TTexts german = texts(0), english = texts(1), french = texts(2);
    ApplyLanguageTexts(shock::ShockLanguageTable(), 0);
    // No German row of any table in English or French.
    shown::ExpectNoGermanRow(english, shown::SuiteGermanRows());
    shown::ExpectNoGermanRow(french, shown::SuiteGermanRows());
    // The port, the logger's type, name and channels and the program's title.
    shown::ExpectNoGermanLeft(german, english, shock::ShockLanguageTable(),
                              {"/dev/*", "QirTa", "Lager 7", "Flow", "Lvl", "Marker", "Pmp1, A2, Flow, Lvl",
                               "QirTa Shock V*"});
}

// On a laptop's screen, in each language: the window after a read and each
// page of its wizard fit the screen and show their texts whole, the wizard
// over the window; the place and size the user gave the window stay
// through the next job.
TEST_F(ShockTextsShown, FitsALaptopScreenInEveryLanguageAndKeepsItsPlace)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    for (int Language : {0, 1, 2}) {
        SCOPED_TRACE(Language);
        ApplyLanguageTexts(shock::ShockLanguageTable(), Language);
        CommandLine({});
        Open();
        ASSERT_TRUE(RunJob("btnRead"));
        screenfit::ExpectFitsOnEveryPage(*w, "after the read", {"DlgWizard"});
        WhenModal([&](QWidget* d) {
            auto* dlg = qobject_cast<shock::TDlgWizard*>(d);
            ASSERT_NE(dlg, nullptr);
            for (int page = 0; page < 5; ++page) {
                // Lets the page that was just turned be laid out before it is measured.
                QApplication::processEvents();
                screenfit::ExpectFits(*dlg, "wizard page " + std::to_string(page + 1));
                screenfit::ExpectOver(*dlg, *w);
                dlg->MovePage(+1);
            }
            // Leaves the wizard without confirming it, so nothing is written and the next language
            // finds the logger unchanged.
            dlg->reject();
        });
        Find("btnWizard")->click();
        // Moves and sizes the window as a user would and then runs a second read, after which the
        // place must be the same.
        screenfit::ExpectPlaceKeptThrough(*w, {150, 90, 640, 560}, [&] { EXPECT_TRUE(RunJob("btnRead")); });
        w.reset();
        logger.reset();
    }
}

// Pictures for a person to look at (QIR_SCREENSHOT_DIR=<dir> xvfb-run -a ...).
TEST_F(ShockWindow, Screenshots)
{
    const char* dir = std::getenv("QIR_SCREENSHOT_DIR");
    // Skipped unless a folder is named, so a normal run writes no pictures.
    if (!dir) GTEST_SKIP() << "QIR_SCREENSHOT_DIR not set";
    for (const char* language : {"", "_en", "_fr"}) {
        // The suffix of the file name also picks the language: the empty one is German, 0; 'e'
        // after the underscore is English, 1; otherwise it is French, 2.
        ApplyLanguageTexts(shock::ShockLanguageTable(), *language ? (language[1] == 'e' ? 1 : 2) : 0);
        const QString base = QString(dir) + "/shock_";
        const QString suffix = QString(language) + ".png";
        CommandLine({});
        Open();
        ASSERT_TRUE(RunJob("btnRead"));
        QApplication::processEvents();
        w->grab().save(base + "main" + suffix);
        WhenModal([&](QWidget* d) {
            auto* dlg = qobject_cast<shock::TDlgWizard*>(d);
            for (int page = 0; page < 5; ++page) {
                QApplication::processEvents();
                dlg->grab().save(base + "wizard" + QString::number(page + 1) + suffix);
                dlg->MovePage(+1);
            }
            dlg->reject();
        });
        Find("btnWizard")->click();
        w.reset();
        logger.reset();
    }
    // This fixture does not put the language back in its TearDown, unlike ShockTextsShown, so the
    // test does it itself.
    ApplyLanguageTexts(shock::ShockLanguageTable(), 0);
}

TEST_F(ShockWindow, AWindowClosedOrDestroyedDuringAPortSearchCancelsItAndWaitsForItsProbes)
{
    // The first function opens the window without waiting for a port, so that the search is still
    // going on when the window is closed; the second destroys it. The return type is written out
    // because the lambda would otherwise return the window by value.
    porttest::ExpectClosingEndsThePortSearch(
        [this]() -> QWidget& {
            CommandLine({});
            return Open(false);
        },
        [this] { w.reset(); });
}

} // namespace
