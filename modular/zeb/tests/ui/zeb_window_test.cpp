// The Zeb set-up window and its online view against a simulated Zeb on a pty,
// offscreen; QIR_SCREENSHOT_DIR=<dir> keeps pictures of the pages.
#include <gtest/gtest.h>

#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <locale.h>

#include "device/uQirPortList.h"
#include "foundation/tests/TempDir.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uClock.h"
#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "foundation/uInstallConfig.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uSingleInstance.h"
#include "foundation/ui/uStartup.h"
#include "foundation/tests/ui/ShownTexts.h"
#include "foundation/uLanguage1V1.h"
#include "modular/zeb/uZebSensors.h"
#include "modular/zeb/uZebSetupTexts.h"
#include "modular/zeb/uZebSetupView.h"
#include "modular/zeb/ui/uZebOnline.h"
#include "modular/zeb/ui/uZebSetupMain.h"
#include "setup/common/tests/ui/SetupWindowFixture.h"
#include "sim/SimDemo.h"
#include "sim/SimZeb.h"
#include "sim/SimZebRecordings.h"

namespace {

namespace fs = std::filesystem;
using zebui::TfrmMain;
using zebui::TfrmOnline;
using zeb::FormatValueText;

// The literal is split before the C because a hex escape takes every hex digit that follows:
// "\xB0C" would be read as one character code.
const std::string cDegC = "\xC2\xB0" "C";

// Answers a port probe without serial traffic: the CRC8 probe finds serial number 4711 and class
// 0x6600, whose high byte 0x66 is 102, and the CRC16 probe fails with mpeCOM.
class TProber : public IQirPortProber {
public:
    void ProbeCrc8(TQirPort& p) override
    {
        p.id_class = 0x6600;
        p.id_sn = 4711;
        p.error = mpeOK;
    }
    void ProbeCrc16(TQirPort& p) override { p.error = mpeCOM; }
};

// Runs the set-up window against a simulated logger. A test calls Logger first, since OpenWith
// takes the port name from it, then OpenWith, and waits with WaitRead or a condition of its own.
// The window works on its own thread's results, so each check follows a SpinUntil.
class ZebWindow : public TSetupWindowFixture<TfrmMain> {
protected:
    // The model is kept beside the logger that serves it, so a test can inspect and change the
    // simulated memory through Sim. A second call replaces both, and the new logger has to be
    // opened by a new window.
    void Logger(uint16_t Class)
    {
        model = std::make_shared<sim::TSimZeb>(Class);
        logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc8, model);
    }
    void SetUp() override
    {
        setenv("QIR_CONFIG_HOME", (temp.Path() + "config").c_str(), 1);
        fs::create_directories(temp.Path() + "run");
        // The XDG rules demand a runtime directory that its owner alone can enter.
        fs::permissions(temp.Path() + "run", fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", (temp.Path() + "run").c_str(), 1);
        SetDefaultSettings();
        InstallQtSynchronize();
        // The fake clock starts at the real date and time, so the dates the window offers are
        // plausible, and a test can move it on with Advance.
        auto clock = std::make_shared<TFakeClock>();
        clock->SetDateTime(TSystemClock().NowDateTime());
        SetClock(clock);
        NewPortSearch();
    }
    // A fresh port search: the port given by "p:" is read anew, and only the
    // simulated logger is a port, which the search never probes.
    void NewPortSearch()
    {
        // The old search has to be over before its hooks are replaced, or a probe still running
        // could meet half-changed hooks.
        CancelPortSearch();
        EXPECT_TRUE(WaitForPortSearch(5000));
        ResetPortSearch();
        // The lambda looks at logger on each call, so it follows a later Logger() or
        // logger.reset(). It holds this, so the search must not outlive the fixture; TearDown ends
        // it.
        PortSearchHooks().EnumPorts = [this] {
            return logger ? std::vector<TQirPortEntry>{{logger->PortName(), true}} : std::vector<TQirPortEntry>{};
        };
        PortSearchHooks().Prober = std::make_shared<TProber>();
    }
    void TearDown() override
    {
        // The window belongs to the base class and would outlive temp, model and logger, which are
        // destroyed first. It is therefore released here, while the logger it talks to still
        // exists.
        window.reset();
        CancelPortSearch();
        EXPECT_TRUE(WaitForPortSearch(5000)) << "a port probe outlived the test";
        ResetPortSearch();
        SetInstallConfigFile("");
        SetClock(nullptr);
    }
    // Opens the window on the simulated logger's port. r is the start mode: "r:s" reads at once,
    // "r:o" goes for the online view, and an empty r leaves the window at the type selection. The
    // command line must be set before Open. The reference returned is dead after window.reset().
    TfrmMain& OpenWith(const std::string& r)
    {
        std::vector<std::string> args{"QirZeb_set_up", "p:" + logger->PortName()};
        if (!r.empty()) args.push_back(r);
        SetCommandLine(args);
        return Open();
    }
    // Runs f on the model inside the logger's Modify, because the logger may be serving the same
    // model at that moment, and hands back what f returns.
    template <class F>
    auto Sim(F&& f) { return logger->Modify([&] { return f(*model); }); }
    // A read of job 11 has ended and shows the logger.
    bool WaitRead()
    {
        // Not being busy proves nothing by itself, as the window is also idle before the job
        // begins. The serial number tells the two apart: it is empty or "?" until a read has
        // filled it.
        return SpinUntil([&] { return !window->Busy() && !Text("lblSN").empty() && Text("lblSN") != "?"; }, 20000);
    }
    // isHidden asks about the widget's own state. isVisible would also be false for a widget whose
    // parent is not shown, such as one on a page of a stack that is not current.
    bool Shown(const char* name) { return !Find<QWidget>(name)->isHidden(); }

    TTempDir temp;
    std::shared_ptr<sim::TSimZeb> model;
    std::unique_ptr<sim::TSimLogger> logger;
};

TEST_F(ZebWindow, ReadAtOnceLaysTheWindowOutForEachType)
{
    // rows holds the expected texts of lblCH1Name onwards and boxes the number of chkCH boxes
    // shown, counted from chkCH1; page is the object name of the current page of onbRecord.
    struct {
        uint16_t cls;
        const char* type;
        std::vector<std::string> rows;
        int boxes;
        QString page;
    } cases[] = {
        {100, "Mini-Qir HT", {"RH", "T (RH)", "T"}, 3, "pgZeb"},
        {101, "Mini-Qir WAP", {"Z", "P", "T", "Marker"}, 4, "pgZeb"},
        {102, "QirPe", {"T", "RH", "T(RH)", "ACC X", "ACC Y", "ACC Z", "p", "T(p)", "Marker"}, 5, "pgQir"},
    };
    TBoxWatcher boxes; // a failed job's box would otherwise wait for ever
    for (auto& c : cases) {
        Logger(c.cls);
        TfrmMain& w = OpenWith("r:s");
        ASSERT_TRUE(WaitRead()) << Status() << ::testing::PrintToString(boxes.Texts);
        EXPECT_FALSE(w.TypeSelectionShown());
        EXPECT_EQ(Text("lblType"), c.type);
        EXPECT_EQ(Text("lblSN"), "4711");
        EXPECT_EQ(Text("lblState"), "inaktiv");
        EXPECT_EQ(Find<QStackedWidget>("onbRecord")->currentWidget()->objectName(), c.page);
        // The window has nine name labels for every type. Those past the end of the type's list
        // must be hidden: for class 100 that is lblCH4Name to lblCH9Name.
        for (size_t k = 0; k < 9; ++k) {
            const std::string n = "lblCH" + std::to_string(k + 1) + "Name";
            const bool shown = k < c.rows.size();
            EXPECT_EQ(Shown(n.c_str()), shown) << c.cls << " " << n;
            if (shown) {
                EXPECT_EQ(Text(n.c_str()), c.rows[k]);
            }
        }
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(Shown(("chkCH" + std::to_string(k + 1)).c_str()), k < c.boxes) << c.cls << " box " << k;
        // Class 102 has no measuring rate label, and the recording time is shown for class 101
        // alone.
        EXPECT_EQ(Shown("lblMeasRate"), c.cls != 102);
        EXPECT_EQ(Shown("lblRecTime"), c.cls == 101);
        EXPECT_FALSE(Shown("gbxIntern"));
        // The port search finds all three classes.
        for (uint16_t cls : {0x6400, 0x6500, 0x6600}) EXPECT_TRUE(IsAcceptedCrc8Class(cls, 1)) << cls;
        // 0x66 is also the high byte of the accepted 0x6600, so the high byte alone does not
        // decide.
        EXPECT_FALSE(IsAcceptedCrc8Class(0x6606, 0x0122));
        if (c.cls == 100) {
            // The expected text comes from the function that formats values for the set-up, so the
            // check does not depend on the decimal separator in force.
            EXPECT_EQ(Text("lblCH2"), FormatValueText(2, cDegC, 25.0));
            EXPECT_EQ(Text("lblMeasRate"), "alle 10s");
            EXPECT_EQ(Find<QComboBox>("cbxRecRate")->count(), 1);
        } else if (c.cls == 101) {
            EXPECT_EQ(Text("lblCH4"), "L");
            EXPECT_EQ(Find<QComboBox>("cbxRecRate")->count(), 3);
            EXPECT_EQ(Text("lblRecTime"), FormatFloat("0.00", 1.5) + "h");
        } else {
            EXPECT_EQ(Text("lblVersion"), "C102 V1.32");
            EXPECT_EQ(Text("lblCH1"), FormatValueText(1, cDegC, 23.0));
            EXPECT_EQ(Text("lblCH9"), "M");
            EXPECT_EQ(Text("lblRecRate"), "0h 1min 0s");
            EXPECT_EQ(Text("lblFree"), "100%");
        }
        Picture("zeb_main_" + std::to_string(c.cls));
        EXPECT_TRUE(boxes.Texts.empty()) << ::testing::PrintToString(boxes.Texts);
        // The window goes before the logger it talks to. The port search then starts over, because
        // the next logger has a port of its own.
        window.reset();
        logger.reset();
        NewPortSearch();
    }
}

// On a laptop's screen, for each type and in both its languages: the window after
// a read fits the screen and shows its texts whole; the place and size the
// user gave it stay through the next read of the same logger.
TEST_F(ZebWindow, FitsALaptopScreenInEveryLanguageAndKeepsItsPlace)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    TBoxWatcher boxes;
    for (uint16_t cls : {100, 101, 102}) {
        for (int Language : {0, 1}) {
            SCOPED_TRACE(std::to_string(cls) + " language " + std::to_string(Language));
            // The language is set before the window is opened, so that the window is laid out with
            // the texts that are to be measured.
            language1v1::ApplyLanguage(ZebSetupLanguageTable(), Language);
            Logger(cls);
            OpenWith("r:s");
            ASSERT_TRUE(WaitRead()) << Status();
            // Lets the layout work still queued after the read finish before the sizes are
            // measured.
            QApplication::processEvents();
            screenfit::ExpectFits(*window, "after the read");
            // The place given is x = 120 and 40 pixels wider than the window is now. If the second
            // read laid the window out from scratch, it would lose one or the other.
            screenfit::ExpectPlaceKeptThrough(*window, {120, window->y(), window->width() + 40, window->height()}, [&] {
                Find<QPushButton>("btnRead")->click();
                EXPECT_TRUE(SpinUntil([&] { return !window->Busy(); }, 20000)) << Status();
            });
            window.reset();
            logger.reset();
            NewPortSearch();
        }
    }
    // The language is not part of the fixture and TearDown leaves it alone, while the other tests
    // compare German texts.
    language1v1::ApplyLanguage(ZebSetupLanguageTable(), 0);
}

// A port that cannot be opened: the box names it, the status says what failed.
TEST_F(ZebWindow, APortThatCannotBeOpenedIsNamed)
{
    Logger(100);
    const std::string missing = temp.Path() + "no-such-port";
    // Not through OpenWith, which would name the simulated logger's port.
    SetCommandLine(std::vector<std::string>{"QirZeb_set_up", "p:" + missing, "r:s"});
    TBoxWatcher boxes;
    TfrmMain& w = Open();
    ASSERT_TRUE(SpinUntil([&] { return !w.Busy() && !boxes.Texts.empty(); }, 20000)) << Status();
    // The box adds the port name on a second line, after the separator \n\r in just this order;
    // the status line carries the first line alone.
    EXPECT_EQ(boxes.Texts.front(), "Kann seriellen Port nicht öffnen !\n\r" + missing);
    EXPECT_EQ(Status(), "Kann seriellen Port nicht öffnen !");
}

TEST_F(ZebWindow, TypeSelectionFirstAndAnUnknownTypeWord)
{
    Logger(100);
    TfrmMain& w = OpenWith("");
    EXPECT_TRUE(w.TypeSelectionShown());
    EXPECT_FALSE(Shown("gbxInfo"));
    EXPECT_EQ(Find<QListWidget>("lbxSelectType")->item(0)->text().toStdString(),
              "QirPe  (Beschleunigung + Luftdruck + Feuchte + Temperatur)");
    Picture("zeb_select_type");
    // This button reads without a type having been chosen, so the type comes from the logger:
    // class 100 gives Mini-Qir HT.
    Find<QPushButton>("btnSelectRead")->click();
    ASSERT_TRUE(SpinUntil([&] { return !w.Busy(); }, 20000));
    EXPECT_FALSE(w.TypeSelectionShown());
    EXPECT_EQ(Text("lblType"), "Mini-Qir HT");

    // The list chooses a type without a logger.
    w.close();
    // From here on w refers to a window that is gone; each new window gets a reference of its own.
    window.reset();
    TfrmMain& w2 = OpenWith("");
    // The row is not the type number: row 2 of the list is Mini-Qir WAP, whose ZebType is 1.
    Find<QListWidget>("lbxSelectType")->setCurrentRow(2);
    Find<QPushButton>("btnSelectType")->click();
    EXPECT_EQ(Text("lblType"), "Mini-Qir WAP");
    EXPECT_EQ(w2.SetupData().ZebType, 1);

    // 3 at 0x1000 is a type the set-up does not know. It has to be in place before the window
    // opens, because "r:s" reads at once.
    Sim([](sim::TSimZeb& m) { m.Info[0x1000] = 3; });
    window.reset();
    TBoxWatcher boxes;
    TfrmMain& w3 = OpenWith("r:s");
    // The read fails here, so WaitRead, which waits for a serial number, cannot be used; the
    // status text marks the end.
    ASSERT_TRUE(SpinUntil([&] { return !w3.Busy() && Status() == "Unbekannter QIR-Typ !"; }, 20000)) << Status();
    EXPECT_TRUE(w3.TypeSelectionShown());
}

// A type chosen in the list, then "Read" in the main view with a logger of
// another class: the window says so and goes back to the type selection
// instead of taking the other type; from there "Read" takes the logger's.
TEST_F(ZebWindow, ReadWithAnotherTypeChosenIsRefused)
{
    Logger(100);
    TBoxWatcher boxes;
    TfrmMain& w = OpenWith("");
    Find<QListWidget>("lbxSelectType")->setCurrentRow(2); // Mini-Qir WAP, class 101
    QTest::mouseClick(Find<QPushButton>("btnSelectType"), Qt::LeftButton);
    ASSERT_FALSE(w.TypeSelectionShown());
    QTest::mouseClick(Find<QPushButton>("btnRead"), Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return !w.Busy() && !boxes.Texts.empty(); }, 20000)) << Status();
    // The whole list is compared, so a second box would fail the test as well.
    EXPECT_EQ(boxes.Texts, std::vector<std::string>{"Der angeschlossene QIR ist ein anderer Typ !"});
    EXPECT_EQ(Status(), "falscher QIR-Typ !");
    EXPECT_TRUE(w.TypeSelectionShown());
    // The refused read has not touched the choice: ZebType is still the 1 of the row selected
    // above, not the type of the class 100 logger.
    EXPECT_EQ(w.SetupData().ZebType, 1);

    QTest::mouseClick(Find<QPushButton>("btnSelectRead"), Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return !w.Busy() && !w.TypeSelectionShown(); }, 20000)) << Status();
    EXPECT_EQ(Text("lblType"), "Mini-Qir HT");
    EXPECT_EQ(Status(), "OK");
    // Still the one box of the refused read: the second read asked and reported nothing.
    EXPECT_EQ(boxes.Texts.size(), 1u);
}

// Each job that reads the logger ends with "OK" in the status line: Read,
// and Online on a logger without an online view (which reads it again);
// Format reads the logger again, so its emptied memory shows as free.
TEST_F(ZebWindow, ReadOnlineAndFormatEndWithOkAndTheLoggersState)
{
    TBoxWatcher boxes;
    // Class 102 is left out because it has an online view, which would open here and wait to be
    // closed.
    for (uint16_t cls : {100, 101}) {
        SCOPED_TRACE(cls);
        Logger(cls);
        TfrmMain& w = OpenWith("r:s");
        ASSERT_TRUE(WaitRead()) << Status();
        EXPECT_EQ(Status(), "OK");
        // Some memory must be in use before the format, or the 100% expected after it would prove
        // nothing.
        EXPECT_NE(Text("lblFree"), "100%");
        QTest::mouseClick(Find<QPushButton>("btnOnline"), Qt::LeftButton);
        ASSERT_TRUE(SpinUntil([&] { return !w.Busy() && logger->CountRequests(6, 0) > 0 && Status() == "OK"; },
                              20000))
            << Status();
        EXPECT_FALSE(w.Online()->isVisible());
        // The answer has to be ready before the click, as the question comes up while the click is
        // being handled.
        boxes.Answers = {QMessageBox::Yes};
        QTest::mouseClick(Find<QPushButton>("btnFormat"), Qt::LeftButton);
        // The status already reads "OK" from the job before, so it cannot show by itself that the
        // format has run. The request 5/2, sent once per format, does.
        ASSERT_TRUE(SpinUntil([&] { return !w.Busy() && logger->CountRequests(5, 2) == 1 && Status() == "OK"; },
                              30000))
            << Status();
        EXPECT_EQ(Text("lblFree"), "100%");
        EXPECT_EQ(Text("lblState"), "inaktiv");
        // The one box is the format's question; the list is then emptied so that the next class
        // counts from zero again.
        EXPECT_EQ(boxes.Texts.size(), 1u) << ::testing::PrintToString(boxes.Texts);
        boxes.Texts.clear();
        window.reset();
        logger.reset();
        NewPortSearch();
    }
}

// The start date and the PC date in one form, whatever the user's date format.
TEST_F(ZebWindow, TheStartAndThePcDateReadAlike)
{
    // FormatSettings is global to the program, so the values are kept and put back at the end for
    // the tests that follow.
    const TFormatSettings saved = FormatSettings;
    FormatSettings.ShortDateFormat = "M/d/yy";
    FormatSettings.DateSeparator = '/';
    Logger(100);
    TBoxWatcher boxes;
    OpenWith("r:s");
    ASSERT_TRUE(WaitRead()) << Status();
    const QString pc = Find<QLineEdit>("edtDate")->text();
    EXPECT_EQ(pc, Find<QDateEdit>("dtpDate")->text());
    EXPECT_EQ(pc.toStdString(), zeb::ZebDateText(Clock().NowDateTime()));
    // Ten characters mean a four-digit year with two-digit month and day. The user's M/d/yy set
    // above would give eight at most, as in 12/31/24.
    EXPECT_EQ(pc.size(), 10);
    FormatSettings = saved;
}

TEST_F(ZebWindow, StartChecksThenStartAndReadBack)
{
    Logger(100);
    TBoxWatcher boxes;
    TfrmMain& w = OpenWith("r:s");
    ASSERT_TRUE(WaitRead()) << Status();
    // With no channel box ticked the start must be refused before a job begins, which is why the
    // window is not busy afterwards.
    for (int k = 0; k < 3; ++k) Find<QCheckBox>(("chkCH" + std::to_string(k + 1)).c_str())->setChecked(false);
    Find<QPushButton>("btnStart")->click();
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_EQ(boxes.Texts.back(), "Abbruch, da kein aktiver Sensor !");
    EXPECT_FALSE(w.Busy());

    // A key press rather than setChecked: it goes the way of a user's input and also emits
    // clicked, which setChecked does not.
    QTest::keyClick(Find<QCheckBox>("chkCH3"), Qt::Key_Space);
    Find<QComboBox>("cbxRate")->setCurrentIndex(4); // 20 s
    // The start of today has passed.
    auto* date = Find<QDateEdit>("dtpDate");
    Find<QTimeEdit>("dtpTime")->setTime(QTime(0, 0));
    date->setDate(date->minimumDate());
    Find<QPushButton>("btnStart")->click();
    ASSERT_TRUE(SpinUntil([&] { return boxes.Texts.size() == 2; }));
    EXPECT_EQ(boxes.Texts.back(), "Abbruch, da die Startzeit schon vorbei ist !");
    // Neither of the two refused starts has sent a request 3 to the logger.
    EXPECT_EQ(logger->CountRequests(3), 0);

    date->setDate(date->maximumDate());
    Find<QPushButton>("btnStart")->click();
    // Request 4/1 is the start itself. The further conditions wait for the read that follows it,
    // so the labels checked below come from the logger and not from the input fields.
    ASSERT_TRUE(SpinUntil([&] { return logger->CountRequests(4, 1) == 1 && !w.Busy() && Text("lblSN") == "4711"; },
                          20000)) << Status();
    // Channel 3 alone is on, which is bit 2: 1 << 2 = 0x04.
    EXPECT_EQ(Sim([](sim::TSimZeb& m) { return int(m.ChCfg); }), 0x04);
    EXPECT_EQ(Sim([](sim::TSimZeb& m) { return int(m.RateLow); }), 20);
    EXPECT_EQ(Text("lblState1"), "Record startet am:");
    EXPECT_EQ(Text("lblMeasRate"), "alle 20s");
    Picture("zeb_waiting");

    // The section is written when the window closes and read at the next start.
    w.close();
    // The values in memory are overwritten with the defaults first, so what ReadSettings brings
    // back can only come from the stored section.
    SetDefaultSettings();
    ReadSettings("QirZeb_set_up.exe");
    EXPECT_FALSE(RegZebSetup.RecCH1);
    EXPECT_TRUE(RegZebSetup.RecCH3);
    EXPECT_EQ(RegZebSetup.MeasRate, 4);
    window.reset();
    OpenWith("r:s");
    ASSERT_TRUE(WaitRead()) << Status();
    EXPECT_FALSE(Find<QCheckBox>("chkCH1")->isChecked());
    EXPECT_EQ(Find<QComboBox>("cbxRate")->currentIndex(), 4);
}

// The logger qir_simlogger serves records: once the start written has come,
// "Lesen" shows the recording running, not a start one month ahead.
TEST_F(ZebWindow, AfterItsStartTheRecordingShowsAsRunning)
{
    // Replaces the clock of SetUp, because this test needs a pointer to the clock in order to
    // advance it later.
    auto clock = std::make_shared<TFakeClock>();
    clock->SetDateTime(TSystemClock().NowDateTime());
    SetClock(clock);
    // Logger() would build a plain TSimZeb; this test needs the model that makes recordings as the
    // clock moves on.
    auto zeb = sim::MakeZebWithRecordings(100);
    sim::DemoSetup(*zeb);
    model = zeb;
    logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc8, model);
    TBoxWatcher boxes;
    TfrmMain& w = OpenWith("r:s");
    ASSERT_TRUE(WaitRead()) << Status();
    // The start is the current minute, rounded down, plus two minutes; a day has 1440 of them. At
    // 10:15:40 that is 10:17:00. The rounding is needed because the fields take hours and minutes
    // only, and two minutes keep the start at least one full minute ahead.
    const double start = std::floor(Now() * 1440) / 1440 + 2.0 / 1440;
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(start, y, mo, d, h, mi, s, ms);
    Find<QDateEdit>("dtpDate")->setDate(QDate(y, mo, d));
    Find<QTimeEdit>("dtpTime")->setTime(QTime(h, mi));
    Find<QPushButton>("btnStart")->click();
    ASSERT_TRUE(SpinUntil([&] { return logger->CountRequests(4, 1) == 1 && !w.Busy() && Text("lblState1") ==
                                                                                            "Record startet am:"; },
                          20000)) << Status() << ::testing::PrintToString(boxes.Texts);
    EXPECT_EQ(Text("lblState"), zeb::ZebDateText(start) + FormatDateTime(" hh:nn", start));

    // The start was at most two minutes ahead, so after these ten minutes the recording has been
    // running for eight or more.
    clock->Advance(10 * 60 * 1000);
    Find<QPushButton>("btnRead")->click();
    ASSERT_TRUE(SpinUntil([&] { return !w.Busy() && Text("lblState") == "Record aktiv"; }, 20000))
        << Status() << Text("lblState");
    EXPECT_EQ(Text("lblState1"), "Record:");
    EXPECT_EQ(Text("lblFree"), "99%");
    EXPECT_TRUE(boxes.Texts.empty()) << ::testing::PrintToString(boxes.Texts);
    Picture("zeb_recording");
}

TEST_F(ZebWindow, FormatAsksShowsProgressAndEndsWithNoRecordings)
{
    Logger(102);
    TBoxWatcher boxes;
    TfrmMain& w = OpenWith("r:s");
    ASSERT_TRUE(WaitRead()) << Status();
    // Answering No must leave the logger untouched: the window does not become busy and no request
    // 10 is sent.
    boxes.Answers = {QMessageBox::No};
    Find<QPushButton>("btnFormat")->click();
    ASSERT_TRUE(SpinUntil([&] { return boxes.Texts.size() == 1; }));
    EXPECT_EQ(boxes.Texts[0], "Wollen Sie wirklich den Speicher formatieren ?\nDieser Vorgang darf nicht unterbrochen werden !");
    EXPECT_FALSE(w.Busy());
    EXPECT_EQ(logger->CountRequests(10), 0);

    std::vector<int> seen;
    auto* bar = Find<QProgressBar>("pgbFormat");
    // Collects every value the bar takes. More than two of them show that it moved in steps and
    // did not just jump from empty to full.
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) { seen.push_back(v); });
    boxes.Answers = {QMessageBox::Yes};
    Find<QPushButton>("btnFormat")->click();
    ASSERT_TRUE(SpinUntil([&] { return !w.Busy() && Status() == "OK"; }, 30000)) << Status();
    EXPECT_EQ(bar->value(), 100);
    EXPECT_GT(seen.size(), 2u);
    // A format of this logger sends 1024 requests 10/0, no block left out and none repeated.
    EXPECT_EQ(logger->CountRequests(10, 0), 1024);
    EXPECT_EQ(Sim([](sim::TSimZeb& m) { return m.Recordings; }), 0);
}

TEST_F(ZebWindow, InternalPageOnlyInInternalMode)
{
    {
        // The braces close the stream, so the file is complete on disk before its name is handed
        // to SetInstallConfigFile.
        std::ofstream ini(temp.Path() + "qir_install.ini");
        ini << "[Access]\nInternCode=4242\n";
    }
    SetInstallConfigFile(temp.Path() + "qir_install.ini");
    // One less than the InternCode in the file: a code that does not match must keep the internal
    // page hidden.
    RegCommon.iRegIntern = 4241;
    TBoxWatcher boxes;
    Logger(102);
    OpenWith("r:s");
    ASSERT_TRUE(WaitRead()) << Status();
    EXPECT_FALSE(Shown("gbxIntern"));
    window.reset();

    // Set while no window is open; the next window then finds the matching code and shows the
    // page.
    RegCommon.iRegIntern = 4242;
    TfrmMain& w = OpenWith("r:s");
    ASSERT_TRUE(WaitRead()) << Status();
    EXPECT_TRUE(Shown("gbxIntern"));
    Find<QPushButton>("btnInternRead")->click();
    ASSERT_TRUE(SpinUntil([&] { return !w.Busy(); }, 20000));
    EXPECT_EQ(Find<QSpinBox>("osfSN")->value(), 4711);
    EXPECT_EQ(Text("lblMemID"), "BF41");
    EXPECT_EQ(Text("lblRecPage"), "150/37");
    Picture("zeb_intern");
    Find<QSpinBox>("osfBatSoll")->setValue(3333);
    QTest::keyClick(Find<QCheckBox>("chkSMBRange"), Qt::Key_Space);
    Find<QPushButton>("btnInternWrite")->click();
    ASSERT_TRUE(SpinUntil([&] { return !w.Busy() && logger->CountRequests(5, 2) == 1; }, 20000));
    // The battery value typed in arrives as the word at 0x1006, and the ticked box as bit 7 (0x80)
    // of the word at 0x100A.
    EXPECT_EQ(Sim([](sim::TSimZeb& m) { return m.Word(0x1006); }), 3333);
    EXPECT_EQ(Sim([](sim::TSimZeb& m) { return m.Word(0x100A); }), 0x80);
}

TEST_F(ZebWindow, ClosingDuringAJobEndsItAndWaits)
{
    Logger(102);
    TBoxWatcher boxes;
    TfrmMain& w = OpenWith("r:s");
    ASSERT_TRUE(WaitRead()) << Status();
    // Used up in order: Yes starts the format, No then refuses the first attempt to close.
    boxes.Answers = {QMessageBox::Yes, QMessageBox::No};
    Find<QPushButton>("btnFormat")->click();
    // Waits until the format has really begun to talk to the logger, so that the close meets a
    // running job.
    ASSERT_TRUE(SpinUntil([&] { return w.Busy() && logger->CountRequests(8, 0) > 0; }, 20000));
    // The logger falls silent: the job retries until it is ended.
    logger->SetSilent(true);
    // No: the window stays and the job goes on.
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Busy());
    boxes.Answers = {QMessageBox::Yes};
    // close returns after the job has been ended, although the logger no longer answers; no
    // further SpinUntil is needed before the checks.
    w.close();
    EXPECT_FALSE(w.isVisible()) << ::testing::PrintToString(boxes.Texts);
    EXPECT_EQ(boxes.Texts.back(), "Möchten Sie das Programm wirklich beenden ?");
    // The thread has gone: nothing is sent any more.
    const size_t frames = logger->Frames().size();
    window.reset();
    // A thread still retrying would have added frames since the count was taken.
    EXPECT_EQ(logger->Frames().size(), frames);
}

TEST_F(ZebWindow, OnlineViewOfAClass102Logger)
{
    Logger(102);
    TBoxWatcher boxes;
    // Channel 1 alone is on, so graph 0 gets points while the other eight stay empty and show "=
    // ?" in their titles.
    Sim([](sim::TSimZeb& m) { m.ChCfg = 0x01; });
    bool ended = false;
    std::vector<std::string> titles;
    int points = 0;
    // Must be set up before the window is opened: "r:o" brings up the view by itself, and the view
    // runs its own event loop until it is closed.
    WhenModal(
        [&](QWidget* d) {
            auto* online = static_cast<TfrmOnline*>(d);
            // Ticks every 20 ms, so that the three points waited for come quickly.
            online->SetTimerInterval(20);
            ASSERT_TRUE(SpinUntil([&] { return online->Chart()->graph(0)->dataCount() >= 3; }, 20000));
            for (int k = 0; k < online->Chart()->graphCount(); ++k)
                titles.push_back(online->Chart()->graph(k)->name().toStdString());
            // Starts at 1, since graph 0 belongs to the channel that is on; the sum over the
            // others has to be 0.
            for (int k = 1; k < online->Chart()->graphCount(); ++k) points += online->Chart()->graph(k)->dataCount();
            SavePicture(*online, "zeb_online");
            // A close during a poll takes two more ticks.
            ASSERT_TRUE(SpinUntil([&] { return online->Polling(); }, 5000));
            online->close();
            EXPECT_TRUE(online->isVisible());
            // The close was only noted, as a poll was running. TimerTag 1 is the first step of the
            // delayed close, and later ticks finish it.
            EXPECT_EQ(online->TimerTag(), 1);
        },
        "zebui::TfrmOnline");
    TfrmMain& w = OpenWith("r:o");
    w.OnOnlineModeEnd = [&] { ended = true; };
    ASSERT_TRUE(SpinUntil([&] { return ended; }, 30000));
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(titles.size(), 9u);
    // The title carries the newest value: name, "= value" as FormatValueText writes it, then the
    // unit.
    EXPECT_EQ(titles[0], "T" + FormatValueText(1, "", 23.0) + " " + cDegC);
    for (size_t k = 1; k < 9; ++k) EXPECT_EQ(titles[k].substr(titles[k].size() - 3), "= ?") << titles[k];
    EXPECT_EQ(points, 0);
}

// A recording runs, the online view was opened and closed (which reads the
// logger again), then Stop: the window shows what the logger now holds, not
// the state read before the stop.
TEST_F(ZebWindow, StopShowsTheStateTheLoggerNowHas)
{
    Logger(102);
    TBoxWatcher boxes;
    TfrmMain& w = OpenWith("r:s");
    ASSERT_TRUE(WaitRead()) << Status();
    // Class 102 takes its rate from spin boxes instead of the list the other types use.
    Find<QSpinBox>("osfSec")->setValue(10);
    Find<QPushButton>("btnStart")->click();
    ASSERT_TRUE(SpinUntil([&] { return logger->CountRequests(4, 1) == 1 && !w.Busy() && Text("lblState1") ==
                                                                                            "Record startet am:"; },
                          20000)) << Status() << ::testing::PrintToString(boxes.Texts);
    Sim([](sim::TSimZeb& m) { m.RecordCtrl = 0x01; }); // its start time has come

    // Registered before the click on btnOnline, since the view that opens is modal and has to be
    // closed from within.
    WhenModal(
        [&](QWidget* d) {
            auto* online = static_cast<TfrmOnline*>(d);
            online->SetTimerInterval(20);
            ASSERT_TRUE(SpinUntil([&] { return online->Chart()->graph(0)->dataCount() >= 1; }, 20000));
            online->close();
        },
        "zebui::TfrmOnline");
    Find<QPushButton>("btnOnline")->click();
    // The read after the view shows the running recording.
    ASSERT_TRUE(SpinUntil([&] { return !w.Online()->isVisible() && !w.Busy() && Text("lblState") == "Record aktiv"; },
                          30000)) << Status() << Text("lblState");
    EXPECT_EQ(Text("lblState1"), "Record:");

    Find<QPushButton>("btnStop")->click();
    ASSERT_TRUE(SpinUntil([&] { return !w.Busy() && logger->CountRequests(4, 2) == 1; }, 20000)) << Status();
    // Bit 0 of RecordCtrl, set by hand above, marks the running recording; the stop must have
    // cleared it in the logger, not just in the window.
    EXPECT_EQ(Sim([](sim::TSimZeb& m) { return int(m.RecordCtrl & 1); }), 0);
    EXPECT_EQ(Text("lblState1"), "Record:");
    EXPECT_EQ(Text("lblState"), "inaktiv");
    EXPECT_EQ(Text("lblFree").substr(0, 4), "100%");
    EXPECT_TRUE(boxes.Texts.empty()) << ::testing::PrintToString(boxes.Texts);
    Picture("zeb_stopped");
}

TEST_F(ZebWindow, OnlineModeWithAnotherClassEndsAfterTheRead)
{
    Logger(100);
    bool ended = false;
    TfrmMain& w = OpenWith("r:o");
    w.OnOnlineModeEnd = [&] { ended = true; };
    // The end of the online mode is the event to wait for, as no view ever opens that could be
    // closed.
    ASSERT_TRUE(SpinUntil([&] { return ended; }, 20000));
    EXPECT_FALSE(w.Online()->isVisible());
    EXPECT_EQ(logger->CountRequests(6, 0), 2); // the type read and its check
}

// The record of a class-102 logger with five channels on, as its read leaves it.
zeb::TSetupData Class102Record()
{
    zeb::TSetupData d;
    d.ID_CLASS = 102;
    d.CHCFG = 0x1F;
    return d;
}

TEST(ZebOnline, TheAxisKeepsTheLast1800Seconds)
{
    // This test does not use the ZebWindow fixture, whose SetUp would have done this.
    InstallQtSynchronize();
    sim::TSimLogger logger(sim::TFamily::Crc8, std::make_shared<sim::TSimZeb>(102));
    zeb::TSetupData d = Class102Record();
    TfrmOnline online;
    // Start does not return until the view is closed, so whatever needs the open view has to
    // happen in this callback, set beforehand.
    online.OnShown = [&] {
        // With a tick every millisecond the axis passes 1850 s well within the wait of 60 s; its
        // seconds follow the polls, not the real time.
        online.SetTimerInterval(1);
        QCPGraph* g = online.Chart()->graph(0);
        // A poll has ended more than 1800 s after the first one.
        ASSERT_TRUE(SpinUntil([&] { return !g->data()->isEmpty() && (g->data()->end() - 1)->key > 1850; }, 60000));
        // The points are sorted by key, so the last one is the newest. Stepping back from end() is
        // valid because the wait above saw a point.
        const double newest = (g->data()->end() - 1)->key;
        EXPECT_GE(g->data()->begin()->key, newest - TfrmOnline::cSpan);
        const QCPRange r = online.Chart()->xAxis->range();
        EXPECT_DOUBLE_EQ(r.upper - r.lower, TfrmOnline::cSpan);
        // The newest point must lie within 10 s of the right edge, so the axis has moved along
        // with the data.
        EXPECT_GE(newest, r.upper - 10);
        // Points left of the axis must be gone from each graph, not just from the one watched
        // above.
        for (int k = 0; k < online.Chart()->graphCount(); ++k)
            EXPECT_GE(online.Chart()->graph(k)->data()->begin()->key, r.lower) << k;
        online.close();
    };
    online.Start(logger.PortName(), &d);
    EXPECT_FALSE(online.isVisible());
}

// A stop (SIGTERM) while the online view polls a logger that has fallen
// silent ends the poll and closes the view at once, not two ticks later as a
// close of the user does (the ticks are ten minutes apart here); the stop's
// last resort would end the view's loop with the view still open. In a child
// process of its own: the signal's close stays armed there.
TEST(ZebOnline, AStopDuringAPollClosesTheViewAtOnce)
{
    // The threadsafe style starts the test program anew for the child instead of merely forking
    // it, which matters once threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 if a poll was seen running and both the view and the poll have ended
    // when Start returns. Dying of the signal itself would not count as an exit with a code.
    EXPECT_EXIT(
        {
            InstallQtSynchronize();
            InstallSignalClose();
            sim::TSimLogger logger(sim::TFamily::Crc8, std::make_shared<sim::TSimZeb>(102));
            zeb::TSetupData d = Class102Record();
            TfrmOnline online;
            bool polled = false;
            online.OnShown = [&] {
                // Short ticks first, to get a poll going soon. Once the logger is silent the
                // interval becomes ten minutes, so no tick can be what closes the view.
                online.SetTimerInterval(20);
                polled = SpinUntil([&] { return online.Polling(); }, 10000);
                logger.SetSilent(true);
                online.SetTimerInterval(600000);
                ::raise(SIGTERM);
            };
            online.Start(logger.PortName(), &d);
            std::_Exit(polled && !online.isVisible() && !online.Polling() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The set-up starts with the user's number format: a German user's value
// reads with a decimal comma.
TEST_F(ZebWindow, AValueReadsInTheUsersNumberFormat)
{
    // Created just to learn whether the system has the locale, and freed at once; the program gets
    // it through LC_ALL.
    locale_t de = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    if (!de) GTEST_SKIP() << "locale de_DE.UTF-8 not installed";
    freelocale(de);
    const char* was = getenv("LC_ALL");
    // Copied, because the setenv below may invalidate the pointer getenv returned.
    const std::string before = was ? was : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    TStartOptions o;
    o.sSettingsName = "QirZeb_set_up.exe";
    o.LanguageKind = TStartOptions::lkTwo;
    o.LanguageTable1V1 = ZebSetupLanguageTable();
    std::string shown;
    // Runs once the program start has set the number format. The value is formatted here, and
    // returning no window lets RunQirProgram come back at once.
    o.CreateForms = [&]() -> QWidget* {
        shown = zeb::FormatValueText(2, "%", 45.678);
        return nullptr;
    };
    char name[] = "QirZeb_set_up";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(RunQirProgram(1, argv, o), 0);
    // 45.678 is rounded to two decimals and written with the comma.
    EXPECT_EQ(shown, "= 45,68%");
    if (was) setenv("LC_ALL", before.c_str(), 1);
    else unsetenv("LC_ALL");
    // The start has changed the number format and language of this whole process; both go back to
    // what the other tests expect.
    FormatSettings = TFormatSettings{};
    language1v1::ApplyProgramLanguage(ZebSetupLanguageTable(), 0);
}

// The English window of each type after a read, its type selection, its
// internal page and the online view: no German row of any table.
TEST_F(ZebWindow, EnglishWindowShowsNoGermanRow)
{
    {
        std::ofstream ini(temp.Path() + "qir_install.ini");
        ini << "[Access]\nInternCode=4242\n";
    }
    SetInstallConfigFile(temp.Path() + "qir_install.ini");
    // Matches the InternCode in the file, so the internal page is shown and its texts are checked
    // too.
    RegCommon.iRegIntern = 4242;
    language1v1::ApplyProgramLanguage(ZebSetupLanguageTable(), 1);
    TBoxWatcher boxes;
    for (uint16_t cls : {100, 101, 102}) {
        SCOPED_TRACE(cls);
        Logger(cls);
        OpenWith("");
        // Checked twice per class: here with the type selection showing, and again below after a
        // read has filled the main view.
        shown::ExpectWindowsShowNoGermanRow();
        window.reset();
        TfrmMain& w = OpenWith("r:s");
        ASSERT_TRUE(WaitRead()) << Status();
        Find<QPushButton>("btnInternRead")->click();
        ASSERT_TRUE(SpinUntil([&] { return !w.Busy(); }, 20000));
        Picture("zeb_main_en_" + std::to_string(cls));
        // Class 102 has its start date in another widget than the two Mini-Qir types.
        const char* date = cls == 102 ? "DateTimePicker1" : "dtpDate";
        // In English the date reads year first, as in 2024-03-09, and not in the German order.
        EXPECT_TRUE(Find<QDateEdit>(date)->text().contains(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d$")))
            << Find<QDateEdit>(date)->text().toStdString();
        shown::ExpectWindowsShowNoGermanRow();
        window.reset();
        logger.reset();
        NewPortSearch();
    }
    Logger(102);
    bool ended = false;
    WhenModal(
        [&](QWidget* d) {
            auto* online = static_cast<TfrmOnline*>(d);
            online->SetTimerInterval(20);
            ASSERT_TRUE(SpinUntil([&] { return online->Chart()->graph(0)->dataCount() >= 1; }, 20000));
            SavePicture(*online, "zeb_online_en");
            // Walks the online view alone and compares its texts with the German rows of the
            // tables.
            shown::ExpectNoGermanRow(shown::Walk({online}), shown::SuiteGermanRows());
            online->close();
        },
        "zebui::TfrmOnline");
    TfrmMain& w = OpenWith("r:o");
    w.OnOnlineModeEnd = [&] { ended = true; };
    ASSERT_TRUE(SpinUntil([&] { return ended; }, 30000));
    EXPECT_TRUE(boxes.Texts.empty()) << ::testing::PrintToString(boxes.Texts);
    // Language and internal code are global, so both are put back for the tests that follow.
    language1v1::ApplyProgramLanguage(ZebSetupLanguageTable(), 0);
    RegCommon.iRegIntern = 0;
}

} // namespace
