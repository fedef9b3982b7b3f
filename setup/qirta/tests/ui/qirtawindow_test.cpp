// The QirTa and QirSu set-up window against a simulated logger on a pty,
// through the real serial layer: read, change and write the recording page,
// read again; an unchanged read and write; the stored window state.
#include "setup/qirta/ui/uQirTaSetupMain.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "device/tests/ui/PortSearchCloseTest.h"
#include "device/uDeviceSettings.h"
#include "device/uQirPortList.h"
#include "device/uQirTa.h"
#include "foundation/tests/TempDir.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uInstallConfig.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "setup/common/tests/ui/SetupWindowFixture.h"
#include "foundation/tests/ui/ShownTexts.h"
#include "setup/common/ui/uAnalog.h"
#include "setup/common/ui/uCal.h"
#include "setup/common/ui/uForecast.h"
#include "setup/qirta/uQirTaSetupTexts.h"
#include "setup/common/uSetupTexts.h"
#include "sim/SimLogger.h"
#include "sim/SimPortSearch.h"
#include "sim/SimQirTa.h"

namespace {

using qirtasetup::TfrmSetupQirTa;

// Gives each test its own simulated logger and private user folder. SetUp deliberately leaves the
// window closed: what the window does at start depends on the command line and the logger's state,
// so a test first changes the model, then calls CommandLine if it needs other arguments, and then
// calls Open. Tests act on the widgets by object name and check the outcome in the model, which
// the simulated logger shares.
class QirTaWindow : public ::testing::Test {
protected:
    // The logger has to exist before CommandLine runs, because the port name goes into the
    // arguments. The model is filled before the logger is built on it, so the first request
    // already meets the sample values.
    void SetUp() override
    {
        UsePrivateUserFolders(FTemp.Path());
        SetDefaultSettings();
        InstallQtSynchronize();
        qirta::RegisterQirTaModel();
        qirta::TQirTa::SetAnalogGapChannels(false);
        model = std::make_shared<sim::TSimQirTa>();
        sim::FillQirTaSample(*model);
        // The fast mode is cleared because a logger in shock mode makes the window raise a message
        // box after the read, and many tests expect no box. Code that calls FillQirTaSample again
        // has to clear it again.
        model->FastMode = 0; // the sample is set up for a shock measurement
        logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc8, model);
        CommandLine({"r:s"});
    }
    // The order matters: the window goes first, then the port search is cancelled and waited for
    // while the logger still exists, and only then is the logger closed. The remaining lines put
    // back process-wide state, which would otherwise carry over into the next test.
    void TearDown() override
    {
        w.reset();
        CancelPortSearch();
        EXPECT_TRUE(WaitForPortSearch(5000)) << "a port probe outlived the test";
        logger.reset();
        qirta::QirTaImage = qirta::QirTaDevice = nullptr;
        QirList().Clear();
        ResetDeviceSettings();
        ResetPortSearch();
        SetInstallConfigFile("");
    }
    // Builds the whole argument list around Args: {"r:s"} becomes qirta_set_up, r:s, p:<port>, and
    // an empty list leaves just the program name and the port. Call it before Open; a window that
    // is already open has started with the earlier arguments.
    void CommandLine(std::vector<std::string> Args)
    {
        Args.insert(Args.begin(), "qirta_set_up");
        Args.push_back("p:" + logger->PortName());
        SetCommandLine(Args);
        ResetPortSearch();
        // The class is read from the model at this point, so a test that changes IdClass calls
        // CommandLine again afterwards. The lambda asks for the port name when it is called and
        // answers with an empty string once TearDown has released the logger.
        sim::UseSimulatedPort([this] { return logger ? logger->PortName() : std::string(); }, model->IdClass, 0x0122,
                              200777);
    }
    // Opens the window; with "r:s" it reads the logger at once.
    TfrmSetupQirTa& Open(qirtasetup::TBuild Build = qirtasetup::bQirTa, bool WaitForRead = true)
    {
        // The new window is constructed before the assignment destroys the old one. Tests that
        // open several windows therefore call w.reset() first, so that two windows do not exist
        // side by side.
        w = std::make_unique<TfrmSetupQirTa>(Build);
        w->show();
        // The status text waited for is the German one. Tests that switch the language, start the
        // demo mode or give no start mode pass false and wait for a condition of their own.
        if (WaitForRead) WaitIdle("QIR erfolgreich gelesen..");
        return *w;
    }
    // Both conditions are needed: an idle window may not have begun its job yet, and a matching
    // text may appear while the job still runs. If the window is idle and already shows Status,
    // the wait ends at once, so two equal jobs in a row cannot be told apart here. A timeout
    // prints the status that was reached.
    void WaitIdle(const std::string& Status)
    {
        EXPECT_TRUE(SpinUntil([&] { return !w->Busy() && w->StatusText() == Status; }, 30000)) << w->StatusText();
    }
    // The lookup needs both the object name and the widget type to match, and it searches nested
    // children too. It uses EXPECT because ASSERT cannot be used in a function that returns a
    // value; the failure names the missing widget.
    template <class T = QPushButton>
    T* Find(const char* name)
    {
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    std::string Text(const char* label) { return Find<QLabel>(label)->text().toStdString(); }
    int Item(const char* combo) { return Find<QComboBox>(combo)->currentIndex(); }
    void SetRate(const char* h, const char* m, const char* s)
    {
        Find<TValidateEdit>("vedH")->setText(h);
        Find<TValidateEdit>("vedM")->setText(m);
        Find<TValidateEdit>("vedS")->setText(s);
    }
    // The order of the members is the order of the initializer in Logged. A field added here has
    // to be added there at the same place, or values land in the wrong member without an error,
    // since most of them are plain ints.
    struct TRecording {
        int StdMask, StdRate, FastMode, FastMask, FastRate, StartMode, StopMode, RecOpt, Options;
        std::array<uint8_t, 5> StartTime, StopTime;
        bool operator==(const TRecording&) const = default;
    };
    // Copies the fields out of the model inside one Modify call, so a test can compare the logger
    // before and after a job without holding on to the live model.
    TRecording Logged()
    {
        return logger->Modify([&] {
            return TRecording{model->StdMask,  model->StdRate,  model->FastMode, model->FastMask,
                              model->FastRate, model->StartMode, model->StopMode, model->RecOpt,
                              model->Options,  model->StartTime, model->StopTime};
        });
    }

    // Declared first and so destroyed last: the folder outlasts the logger and the window, whose
    // settings are stored in it.
    TTempDir FTemp;
    // Shared with the logger: what a test changes here through Modify is what the next read
    // delivers, and what a write sends shows up here.
    std::shared_ptr<sim::TSimQirTa> model;
    std::unique_ptr<sim::TSimLogger> logger;
    std::unique_ptr<TfrmSetupQirTa> w;
    // Collects the texts of message boxes in the order they appear. The texts add up until a test
    // clears them, which the looping tests do at the end of a round.
    TBoxWatcher boxes;
};

TEST_F(QirTaWindow, AReadShowsTheLoggerItsValuesAndItsRecordingSetUp)
{
    Open();
    EXPECT_EQ(Text("lblSN"), "200777");
    EXPECT_EQ(Text("lblName"), "Lager 7");
    EXPECT_TRUE(Find<QLabel>("lblName")->isVisibleTo(w.get()));
    EXPECT_EQ(Text("lblCH0Name"), "p");
    EXPECT_EQ(Text("lblCH8Name"), "Pmp1") << "row 8 is the first analog input: channel 8 is absent";
    EXPECT_EQ(Text("lblCH13Name"), "Marker");
    EXPECT_EQ(Text("lblCH14Name"), "BAT");
    EXPECT_EQ(Text("lblCH0").substr(0, 2), "= ");
    EXPECT_EQ(Text("lblFreeMemory").back(), ' ');
    EXPECT_EQ(Item("cbx0"), 1);
    EXPECT_EQ(Item("cbx1"), 1);
    EXPECT_EQ(Find<QComboBox>("cbx1")->count(), 10) << "a 1.34 logger has peak acceleration";
    EXPECT_EQ(Item("cbx2"), 1);
    EXPECT_EQ(Item("cbx3"), 1);
    EXPECT_EQ(Item("cbx4"), 0);
    EXPECT_TRUE(Find<QComboBox>("cbx4")->isVisibleTo(w.get()));
    EXPECT_FALSE(Find<QComboBox>("cbx4b")->isVisibleTo(w.get()));
    EXPECT_FALSE(Find<QComboBox>("cbx4c")->isVisibleTo(w.get()));
    EXPECT_EQ(Find<TValidateEdit>("vedM")->text(), "1");
    EXPECT_TRUE(Find<QRadioButton>("rbnRecStart1")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("chkStopTime")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("chkMarker")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("CheckBox1")->isChecked());
    // The box shows the opposite of the bit: bit 0 set means unchecked. The write test relies on
    // the same rule when it checks this box, clears CheckBox1 and expects RecOpt 0.
    EXPECT_FALSE(Find<QCheckBox>("CheckBox2")->isChecked()) << "REC_OPT bit 0: the ring memory is off";
    EXPECT_FALSE(Find("btnShock")->isVisibleTo(w.get()));
    for (int p : {TfrmSetupQirTa::pgLimits, TfrmSetupQirTa::pgSettings, TfrmSetupQirTa::pgFormat})
        EXPECT_FALSE(w->Pages[size_t(p)]->isVisible()) << "page " << p << " lies over page 0";
    EXPECT_TRUE(boxes.Texts.empty());

    // Pictures are saved only when the environment variable is set. The file number is the page
    // index, so hidden pages leave gaps, and processEvents lets the newly chosen page be laid out
    // before it is grabbed.
    if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR")) {
        auto* pages = Find<QTabWidget>("SetupPages");
        for (int p = 0; p < pages->count(); ++p) {
            if (!pages->isTabVisible(p)) continue;
            pages->setCurrentIndex(p);
            QApplication::processEvents();
            w->grab().save(QString("%1/qirta_set_up_page%2.png").arg(dir).arg(p));
        }
    }
}

// Checks the write in the model first and then by a second read. The status text changes from read
// to written and back, so each WaitIdle really waits for its own job.
TEST_F(QirTaWindow, AChangedRecordingIsWrittenAsTheLoggerExpectsAndReadBack)
{
    Open();
    // The steps up to the last cbx1 change test how the two groups exclude each other. t1 is no
    // fast rate, so it survives a fast cbx1. The fast choice 4 in cbx4 pushes cbx1 back to 1, and
    // choosing 3 in cbx1 again pushes cbx4 back to 1. The write starts from cbx1 at 3 and cbx4 at
    // 1.
    Find<QComboBox>("cbx4")->setCurrentIndex(1);  // t1
    Find<QComboBox>("cbx1")->setCurrentIndex(3);  // "~ 800 Hz"
    EXPECT_EQ(Item("cbx4"), 1) << "the analog group keeps t1";
    Find<QComboBox>("cbx4")->setCurrentIndex(4);  // " 256 Hz": one fast mode at a time
    EXPECT_EQ(Item("cbx1"), 1);
    Find<QComboBox>("cbx1")->setCurrentIndex(3);
    EXPECT_EQ(Item("cbx4"), 1);
    Find<QComboBox>("cbx2")->setCurrentIndex(0);
    SetRate("0", "0", "5");
    Find<QRadioButton>("rbnRecStart0")->click();
    Find<QCheckBox>("CheckBox2")->setChecked(true);
    Find<QCheckBox>("CheckBox1")->setChecked(false);
    Find("btnRecStart")->click();
    WaitIdle("QIR erfolgreich beschrieben..");
    // The streamed text is evaluated only when the check fails, that is when the list has an
    // entry, so the index is valid whenever it is used.
    EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];

    const TRecording r = Logged();
    // The sum is 0x1E83: bits 0, 1, 7 and 9 to 12. Bits 5 and 6 are clear because cbx2 was set to
    // 0, and bits 2 to 4 are clear while cbx1 records through the fast mode, which has its own
    // mask and rate below.
    EXPECT_EQ(r.StdMask, 0x0003 | 0x0080 | 0x1E00);
    EXPECT_EQ(r.StdRate, 5);
    EXPECT_EQ(r.FastMode, qirta::cFAST_ACC);
    EXPECT_EQ(r.FastMask, 7);
    EXPECT_EQ(r.FastRate, 2);
    // The radio buttons count from 0 and the logger's modes from 1 here: rbnRecStart0 is written
    // as StartMode 1. StopMode is expected to be 0 although the sample comes with chkStopTime
    // checked.
    EXPECT_EQ(r.StartMode, 1);
    EXPECT_EQ(r.StopMode, 0);
    EXPECT_EQ(r.RecOpt, 0);
    EXPECT_EQ(r.Options, 1) << "marker only";
    EXPECT_GE(logger->Modify([&] { return model->Starts; }), 1);

    Find("btnRead")->click();
    WaitIdle("QIR erfolgreich gelesen..");
    EXPECT_EQ(Item("cbx0"), 1);
    EXPECT_EQ(Item("cbx1"), 3);
    EXPECT_EQ(Item("cbx2"), 0);
    EXPECT_EQ(Item("cbx4"), 1);
    EXPECT_EQ(Find<TValidateEdit>("vedS")->text(), "5");
    EXPECT_TRUE(Find<QRadioButton>("rbnRecStart0")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("CheckBox2")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("CheckBox1")->isChecked());
}

TEST_F(QirTaWindow, AnUnchangedReadAndWriteKeepsEveryField)
{
    // The unary plus turns each lambda without captures into a plain function pointer. Without it
    // every lambda has a type of its own and the list could not be deduced.
    for (auto setup : {+[](sim::TSimQirTa&) {},
                       +[](sim::TSimQirTa& m) { m.StdMask = 0x001C, m.FastMode = 4; },
                       +[](sim::TSimQirTa& m) {
                           m.StdMask = 0x00E3, m.FastMode = 3, m.FastMask = 15, m.FastRate = 6;
                           m.StartMode = 4, m.StopMode = 4, m.RecOpt = 2, m.Options = 0;
                       },
                       +[](sim::TSimQirTa& m) { m.StartMode = 3, m.StopMode = 0, m.Options = 6, m.StdRate = 3725; }}) {
        // The window of the round before is gone before the model changes, and the new one begins
        // with an empty status, so the wait in Open cannot succeed on an old text.
        w.reset();
        logger->Modify([&] {
            sim::FillQirTaSample(*model);
            // FillQirTaSample brings the shock set-up back, so it is cleared before the round's
            // own changes; setup runs last because it may choose a fast mode itself.
            model->FastMode = model->FastMask = 0;
            setup(*model);
        });
        const TRecording before = Logged();
        auto limits = [&] {
            return logger->Modify([&] {
                return std::array<int, 6>{model->Limits[0].Code, model->Limits[0].V1, model->Limits[0].V2,
                                          model->Limits[5].Code, model->Limits[5].V1, model->Limits[5].V2};
            });
        };
        const auto beforeLimits = limits();
        Open();
        EXPECT_TRUE(Find<QCheckBox>("chkLimitEn")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>("chkLimit0")->isChecked());
        EXPECT_FALSE(Find<QCheckBox>("chkLimit1")->isChecked());
        Find("btnRecStart")->click();
        WaitIdle("QIR erfolgreich beschrieben..");
        EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts.front();
        const TRecording after = Logged();
        const auto afterLimits = limits();
        EXPECT_EQ(after.StdMask, before.StdMask);
        EXPECT_EQ(after.StdRate, before.StdRate);
        EXPECT_EQ(after.FastMode, before.FastMode);
        EXPECT_EQ(after.FastMask, before.FastMask);
        EXPECT_EQ(after.FastRate, before.FastRate);
        EXPECT_EQ(after.StartMode, before.StartMode);
        EXPECT_EQ(after.StopMode, before.StopMode);
        EXPECT_EQ(after.RecOpt, before.RecOpt);
        EXPECT_EQ(after.Options, before.Options);
        // The start time is compared only for mode 2, the start at a time; in other modes the test
        // leaves open what the write puts there. The stop time is handled the same way.
        if (before.StartMode == 2) {
            EXPECT_EQ(after.StartTime, before.StartTime);
        }
        if (before.StopMode == 2) {
            EXPECT_EQ(after.StopTime, before.StopTime);
        }
        EXPECT_EQ(afterLimits, beforeLimits) << "the limits of channels 0 and 5";
        boxes.Texts.clear();
    }
}

// "Fixieren" keeps the page for the next logger; a frozen write sends what
// the page shows, as the same write unfrozen does: for both builds, with a
// start at a time, by the control input and by the key alone.
TEST_F(QirTaWindow, AFrozenWriteSendsWhatTheSameWriteUnfrozenSends)
{
    // The first set-up keeps the sample's start at a time, the second uses mode 4 for the control
    // input and the third mode 3 for the key.
    const std::function<void(sim::TSimQirTa&)> setups[] = {
        [](sim::TSimQirTa&) {},
        [](sim::TSimQirTa& m) { m.StdMask = 0x0083, m.StartMode = 4, m.StopMode = 4, m.RecOpt = 2; },
        [](sim::TSimQirTa& m) { m.StdMask = 0x1E00, m.StartMode = 3, m.StopMode = 0, m.Options = 4; },
    };
    for (auto [build, cls] : {std::pair{qirtasetup::bQirTa, qirta::cClassQirTa},
                              std::pair{qirtasetup::bQirSu, qirta::cClassQirSu}}) {
        for (size_t i = 0; i < std::size(setups); ++i) {
            SCOPED_TRACE(std::to_string(build) + " set-up " + std::to_string(i));
            w.reset();
            // The copy cls = cls makes an ordinary variable of the structured binding, which not
            // every compiler lets a lambda capture directly.
            const auto reset = [&, cls = cls] {
                logger->Modify([&] {
                    sim::FillQirTaSample(*model);
                    model->FastMode = model->FastMask = 0;
                    model->IdClass = cls;
                    setups[i](*model);
                });
            };
            // Has to run before CommandLine, which takes the class for the simulated port from the
            // model.
            reset();
            CommandLine({"r:s"});
            Open(build);
            // reset is handed over so that the logger can be brought back to the same starting
            // state, without which the two writes could not be compared.
            ExpectFrozenWriteSendsTheSame(*w, *logger, boxes, reset);
            boxes.Texts.clear();
        }
    }
}

// A logger with T(RH) but not RH shows "RH, T(RH)" as it records it, and an
// unedited write leaves its mask as it was.
TEST_F(QirTaWindow, ALoggerWithOnlyTRhKeepsItsMaskThroughAnUneditedWrite)
{
    // Bit 6 is T(RH), and channel 5, RH, is taken away below. 0x00C0 has bits 6 and 7, so cbx2
    // shows 1; 0x0080 has bit 7 alone, so it shows 0. Adding RH to the pair on writing would turn
    // 0x00C0 into 0x00E0, which the last check catches.
    for (uint16_t mask : {0x00C0, 0x0080}) {
        SCOPED_TRACE(mask);
        w.reset();
        logger->Modify([&] {
            model->ChPresent[5] = false;
            model->StdMask = mask;
            // The write at the end of a round starts a recording, so the control value is put back
            // for the next round.
            model->RecCtrl = 0;
        });
        Open();
        EXPECT_TRUE(Find<QComboBox>("cbx2")->isEnabled());
        EXPECT_EQ(Item("cbx2"), mask == 0x00C0 ? 1 : 0);
        Find("btnRecStart")->click();
        WaitIdle("QIR erfolgreich beschrieben..");
        EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts.front();
        EXPECT_EQ(Logged().StdMask, mask);
    }
}

TEST_F(QirTaWindow, RefusedSetUpsWriteNothing)
{
    Open();
    // Counted after the read has finished. The same count at the end shows that neither refused
    // attempt sent anything to the logger.
    const size_t frames = logger->Frames().size();
    for (const char* c : {"cbx0", "cbx1", "cbx2", "cbx3", "cbx4"}) Find<QComboBox>(c)->setCurrentIndex(0);
    Find("btnRecStart")->click();
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_EQ(boxes.Texts[0], rsSetNoSensor.Text());
    Find<QComboBox>("cbx3")->setCurrentIndex(1);
    SetRate("0", "0", "0");
    Find("btnRecStart")->click();
    // The boxes add up, so the second refusal is the moment the list reaches two entries. ASSERT
    // stops the test before an index that does not exist is read.
    ASSERT_TRUE(SpinUntil([&] { return boxes.Texts.size() == 2; }));
    EXPECT_EQ(boxes.Texts[1], rsSetRateInvalid.Text());
    EXPECT_EQ(logger->Frames().size(), frames);
    EXPECT_FALSE(w->Busy());
}

TEST_F(QirTaWindow, ALoggerInShockModeIsNamedAfterTheRead)
{
    // Set before Open, because the window reads the logger as soon as it starts.
    logger->Modify([&] {
        model->FastMode = 1;
        model->RecCtrl = 1;
    });
    Open();
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_EQ(boxes.Texts[0], rsTaShockMode.Text());
}

TEST_F(QirTaWindow, TheKeyServesTheMarkerOrThePushButtonStart)
{
    Open();
    // setChecked puts the box in a known state without the clicked signal, while click below acts
    // as the user does. The key can serve only one purpose, so each click has to undo the other
    // choice: the start button clears the marker, and the marker moves the start back to
    // rbnRecStart0.
    Find<QCheckBox>("chkMarker")->setChecked(true);
    Find<QRadioButton>("rbnRecStart2")->click();
    EXPECT_FALSE(Find<QCheckBox>("chkMarker")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("chkOnlyStart")->isEnabled());
    Find<QCheckBox>("chkMarker")->click();
    EXPECT_TRUE(Find<QRadioButton>("rbnRecStart0")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("chkOnlyStart")->isEnabled());
}

TEST_F(QirTaWindow, AClosedWindowShowsItsChoicesAgainForALoggerWithoutSetUp)
{
    Open();
    Find<QComboBox>("cbx1")->setCurrentIndex(5);
    Find<QComboBox>("cbx2")->setCurrentIndex(0);
    SetRate("1", "2", "5");
    Find<QRadioButton>("rbnRecStart0")->click();
    w->close();
    // close alone has to store the choices; the window object still exists here. The rate is kept
    // in seconds: 1:02:05 is 3600 + 120 + 5 = 3725.
    EXPECT_EQ(RegQirTaSetup.Rec1, 5);
    EXPECT_EQ(RegQirTaSetup.RecRate1, 3725);
    w.reset();
    // A new start reads the stored section, then a logger without set-up.
    SetDefaultSettings();
    // The defaults set just before wipe the values in memory, so finding 5 again proves that it
    // came from the stored section.
    ReadSettings("qirta_set_up.exe");
    EXPECT_EQ(RegQirTaSetup.Rec1, 5);
    // This state stands for a logger without a set-up. Otherwise the read would fill the page from
    // the logger, where the sample gives cbx1 the index 1.
    logger->Modify([&] { model->State = 0x0101; });
    Open();
    EXPECT_EQ(Item("cbx1"), 5);
    EXPECT_EQ(Item("cbx2"), 0);
    EXPECT_EQ(Find<TValidateEdit>("vedH")->text(), "1");
    EXPECT_EQ(Find<TValidateEdit>("vedS")->text(), "5");
    EXPECT_TRUE(Find<QRadioButton>("rbnRecStart0")->isChecked());
}

TEST_F(QirTaWindow, TheQirSuBuildOffersNoFastAcceleration)
{
    logger->Modify([&] { model->IdClass = qirta::cClassQirSu; });
    // Repeated after the class change, since SetUp's call announced the port with the sample's
    // class.
    CommandLine({"r:s"});
    Open(qirtasetup::bQirSu);
    EXPECT_EQ(Find<QComboBox>("cbx1")->count(), 2);
    EXPECT_EQ(Find<QComboBox>("cbx4")->count(), 9);
    // The first 13 characters end with the V, so the check does not depend on the version number
    // that follows.
    EXPECT_EQ(w->windowTitle().left(13), "QirSu Setup V");
    if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
        w->grab().save(QString("%1/qirsu_set_up_page0.png").arg(dir));
    Find<QComboBox>("cbx4")->setCurrentIndex(2); // the analog fast rates work as in the QirTa build
    Find<QRadioButton>("rbnRecStart0")->click();
    Find("btnRecStart")->click();
    WaitIdle("QIR erfolgreich beschrieben..");
    EXPECT_EQ(Logged().FastMode, qirta::cFAST_ADC);
    EXPECT_EQ(Logged().FastRate, 1);
}

TEST_F(QirTaWindow, TheDemoModeShowsALoggerAndRefusesJobs)
{
    CommandLine({"r:d"});
    // No read happens in this mode and the success status would not come, so the test waits for
    // the pages to appear instead.
    Open(qirtasetup::bQirTa, false);
    ASSERT_TRUE(SpinUntil([&] { return Find<QTabWidget>("SetupPages")->isVisible(); }));
    EXPECT_TRUE(w->DemoMode());
    EXPECT_NE(w->windowTitle().indexOf("Demo"), -1);
    EXPECT_FALSE(Find<QTabWidget>("SetupPages")->isTabVisible(TfrmSetupQirTa::pgIntern));
    Find("btnRead")->click();
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_EQ(boxes.Texts[0], rsSetDemoRefused.Text());
}

} // namespace

namespace {

TEST_F(QirTaWindow, TheForecastGetsThePageRates)
{
    Open();
    Find<QComboBox>("cbx1")->setCurrentIndex(2); // "~1600 Hz" fills the memory in minutes
    Find("btnForecast")->click();
    // The window can be visible before its result is there, so the wait also asks for a text in
    // the label.
    ASSERT_TRUE(SpinUntil([&] { return w->Forecast()->isVisible() && !w->Forecast()->Label2->text().isEmpty(); }));
    EXPECT_TRUE(w->Forecast()->Label2->text().endsWith(" min")) << w->Forecast()->Label2->text().toStdString();
    Find<QComboBox>("cbx1")->setCurrentIndex(1);
    Find("btnForecast")->click();
    // The forecast window is still open with the old result, so visibility says nothing here; the
    // wait is for the unit to change.
    ASSERT_TRUE(SpinUntil([&] { return !w->Forecast()->Label2->text().endsWith(" min"); }));
    EXPECT_TRUE(boxes.Texts.empty());
}

} // namespace

namespace {

TEST_F(QirTaWindow, EachBuildsPortSearchAcceptsOnlyItsOwnClass)
{
    CommandLine({});
    for (auto [build, own, other] : {std::tuple{qirtasetup::bQirTa, qirta::cClassQirTa, qirta::cClassQirSu},
                                     std::tuple{qirtasetup::bQirSu, qirta::cClassQirSu, qirta::cClassQirTa}}) {
        // The answer of IsValidClass follows the window that is open. The same port record is
        // offered with both classes and the version stays fixed, so the class alone decides.
        Open(build, false);
        TQirPort p;
        p.id_ver_pc = 0x0122;
        p.id_class = own;
        EXPECT_TRUE(IsValidClass(p)) << build;
        p.id_class = other;
        EXPECT_FALSE(IsValidClass(p)) << build;
        w.reset();
    }
}

} // namespace

namespace {

TEST_F(QirTaWindow, TheInternalModeReadsAndWritesTheFactoryDataThroughTheWindow)
{
    {
        // The inner block closes the stream, so the text is in the file before anything reads it.
        std::ofstream ini(FTemp.Path() + "qir_install.ini");
        ini << "[Access]\nInternCode=4242\n";
    }
    SetInstallConfigFile(FTemp.Path() + "qir_install.ini");
    // The stored code has to equal InternCode in the file, and both have to be in place before
    // Open for the window to come up in internal mode.
    RegCommon.iRegIntern = 4242;
    Open();
    EXPECT_TRUE(w->InternalMode());
    auto* pages = Find<QTabWidget>("SetupPages");
    ASSERT_TRUE(pages->isTabVisible(TfrmSetupQirTa::pgIntern));
    pages->setCurrentIndex(TfrmSetupQirTa::pgIntern);
    Find("btnInternRead")->click();
    WaitIdle("Interne QIR-Einstellungen erfolgreich gelesen..");
    EXPECT_EQ(Find<QLineEdit>("osfSN")->text(), "200777");
    EXPECT_EQ(Find<TValidateEdit>("vedInternAccu")->text(), "2200");
    if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
        w->grab().save(QString("%1/qirta_set_up_page4.png").arg(dir));
    Find<TValidateEdit>("vedInternAccu")->setText("1800");
    Find("btnInternWrite")->click();
    WaitIdle("Interne QIR-Einstellungen erfolgreich geschrieben..");
    // Checked in the model and not in the edit field, which would show 1800 even if nothing had
    // been sent.
    EXPECT_EQ(logger->Modify([&] { return model->Accu; }), 1800);
}

TEST_F(QirTaWindow, AWindowClosedOrDestroyedDuringAPortSearchCancelsItAndWaitsForItsProbes)
{
    // The helper gets one function to open the window and one to destroy it, so it can end a
    // search either way. The return type is spelled out because a lambda would otherwise return a
    // QWidget by value, and widgets cannot be copied.
    porttest::ExpectClosingEndsThePortSearch(
        [this]() -> QWidget& {
            CommandLine({});
            return Open(qirtasetup::bQirTa, false);
        },
        [this] { w.reset(); });
}

TEST_F(QirTaWindow, StartedForFormattingOpensTheFormatPageAfterTheRead)
{
    // The start mode r:f reads at once as r:s does, so Open can wait for the read before the page
    // is checked.
    CommandLine({"r:f"});
    Open();
    EXPECT_EQ(Find<QTabWidget>("SetupPages")->currentIndex(), TfrmSetupQirTa::pgFormat);
}

} // namespace

namespace {

// The English window of each build, its pages and dialogs, after a read, show
// no German caption that the program's table leaves out. The factory page
// "Intern" is German in every language.
// On a laptop's screen, for both builds and in each language: the window on
// each of its pages, and each of its dialogs, fits the screen and shows its
// texts whole; the place and size the user gave the window stay through the
// next job.
TEST_F(QirTaWindow, FitsALaptopScreenInEveryLanguageAndKeepsItsPlace)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    for (auto [build, cls] : {std::pair{qirtasetup::bQirTa, qirta::cClassQirTa},
                              std::pair{qirtasetup::bQirSu, qirta::cClassQirSu}}) {
        logger->Modify([&, cls = cls] { model->IdClass = cls; });
        for (int Language : {0, 1, 2}) {
            SCOPED_TRACE(std::to_string(build) + " language " + std::to_string(Language));
            // Applied before the window is built, so that the window and the dialogs come up in
            // this language. 0 is German, 1 English and 2 French.
            ApplyLanguageTexts(qirtasetup::QirTaSetupProgramLanguageTable(), Language);
            CommandLine({"r:s"});
            Open(build, false);
            ASSERT_TRUE(SpinUntil([&] { return !w->Busy() && Find<QTabWidget>("SetupPages")->isVisible(); }, 30000));
            // The dialogs the settings page opens when asked (the window's children).
            new TfrmCal(*qirta::QirTaImage, QirTaJobThreads(), w.get());
            // Both dialogs have the window as parent, so w.reset() at the end of the round deletes
            // them.
            new TfrmAnalogLight(*qirta::QirTaImage, QirTaJobThreads(), w.get());
            screenfit::ExpectFitsOnEveryPage(*w, "after the read");
            screenfit::ExpectPlaceKeptThrough(*w, {100, 60, 880, 580}, [&] {
                Find("btnRead")->click();
                EXPECT_TRUE(SpinUntil([&] { return !w->Busy(); }, 30000)) << w->StatusText();
            });
            SavePages(*w, std::string(build == qirtasetup::bQirTa ? "qirta_set_up_fit" : "qirsu_set_up_fit") +
                              std::to_string(Language));
            w.reset();
        }
    }
    // The language tables outlive the fixture, and later tests wait for German status texts, so
    // German is put back.
    ApplyLanguageTexts(qirtasetup::QirTaSetupProgramLanguageTable(), 0);
}

// At the size it opens with on a laptop's screen, the basic-settings page
// shows its groups and its write buttons whole, without scrolling; the
// general group's values stand beside their labels.
TEST_F(QirTaWindow, TheBasicSettingsPageIsSeenWholeWithoutScrolling)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    for (int Language : {0, 1, 2}) {
        SCOPED_TRACE(Language);
        ApplyLanguageTexts(qirtasetup::QirTaSetupProgramLanguageTable(), Language);
        CommandLine({"r:s"});
        Open(qirtasetup::bQirTa, false);
        auto* pages = Find<QTabWidget>("SetupPages");
        ASSERT_TRUE(SpinUntil([&] { return !w->Busy() && pages->isVisible(); }, 30000));
        pages->setCurrentIndex(0);
        QApplication::processEvents();
        screenfit::SaveShot(*w, "qirta_set_up_basic" + std::to_string(Language));
        for (const char* name : {"gbxRecChannels", "btnRecStart", "btnRecStop", "rbnRecStart3", "chkLimitEn",
                                 "chkAckAlarm", "btnForecast"}) {
            // Looked up as a plain QWidget because the names belong to group boxes, buttons and
            // check boxes alike.
            QWidget* c = w->findChild<QWidget*>(name);
            ASSERT_NE(c, nullptr) << name;
            // visibleRegion leaves out what a parent or a scroll area cuts off, so it equals the
            // full rectangle only if nothing of the widget is hidden.
            EXPECT_EQ(c->visibleRegion().boundingRect(), c->rect()) << name << " is not seen whole";
        }
        const QLabel* type = Find<QLabel>("lblType");
        // Both left edges are mapped to window coordinates, so their difference is the distance of
        // the value from the edge of its group, whatever widgets lie between.
        EXPECT_LT(type->mapTo(w.get(), QPoint(0, 0)).x() - Find<QGroupBox>("gbxGeneral")->mapTo(w.get(), QPoint(0, 0)).x(),
                  200);
        w.reset();
    }
    ApplyLanguageTexts(qirtasetup::QirTaSetupProgramLanguageTable(), 0);
}

TEST_F(QirTaWindow, EnglishWindowShowsNoGermanCaption)
{
    for (auto [build, cls] : {std::pair{qirtasetup::bQirTa, qirta::cClassQirTa},
                              std::pair{qirtasetup::bQirSu, qirta::cClassQirSu}}) {
        SCOPED_TRACE(build);
        logger->Modify([&, cls = cls] { model->IdClass = cls; });
        // Runs one whole session in the given language and returns the texts it showed. The window
        // is destroyed before returning, so the next language does not find leftovers among the
        // program's windows.
        const auto texts = [&, build = build](int Language) {
            ApplyLanguageTexts(qirtasetup::QirTaSetupProgramLanguageTable(), Language);
            CommandLine({"r:s"});
            Open(build, false);
            // EXPECT and not ASSERT, because the lambda returns a value and ASSERT would leave it
            // with a bare return.
            EXPECT_TRUE(SpinUntil([&] { return !w->Busy() && Find<QTabWidget>("SetupPages")->isVisible(); }, 30000));
            // The dialogs the settings page opens when asked.
            auto* cal = new TfrmCal(*qirta::QirTaImage, QirTaJobThreads(), w.get());
            auto* light = new TfrmAnalogLight(*qirta::QirTaImage, QirTaJobThreads(), w.get());
            const shown::TTexts t = shown::Walk(shown::ProgramWindows(), {"pgIntern"});
            SavePages(*w, std::string(build == qirtasetup::bQirTa ? "qirta_set_up" : "qirsu_set_up") +
                              (Language == 0 ? "" : Language == 1 ? "_en" : "_fr"));
            delete cal;
            delete light;
            w.reset();
            return t;
        };
        // The three sessions run one after the other in this order. The German texts serve as the
        // reference for the English ones below.
        const shown::TTexts german = texts(0), english = texts(1), french = texts(2);
        ApplyLanguageTexts(qirtasetup::QirTaSetupProgramLanguageTable(), 0);
        // No German row of any table in English or French (the factory page keeps
    // its German name).
        shown::ExpectNoGermanRow(english, shown::SuiteGermanRows(), {"Intern"});
        // French is checked against the known German rows only; the comparison with the German
        // session below is made for English.
        shown::ExpectNoGermanRow(french, shown::SuiteGermanRows(), {"Intern"});
        // Names of the port, the logger, its channels and units and the program,
        // and the captions that read alike in every language.
        shown::ExpectNoGermanLeft(german, english, qirtasetup::QirTaSetupProgramLanguageTable(),
                                  {logger->PortName() + "*", "Lager 7", "Flow", "Lvl", "QirTa Setup V*",
                                   "QirSu Setup V*", "QirTa V*", "QirSu V*", "QirPeS", "QirPeW", "Intern", "Limit L1",
                                   "Limit L2", "Info", "t1 Peak"});
    }
}

} // namespace
