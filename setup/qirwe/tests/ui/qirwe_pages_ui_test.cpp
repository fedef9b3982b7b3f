// The QirWe set-up pages and channel dialogs against a simulated QirWe on a
// pseudo-terminal, through the real serial layer and job thread. A small
// driver stands in for the set-up window: it runs the job a page asks for on
// the page's model and, after a read job, shows the model on the page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "device/tests/CommTestSupport.h"
#include "device/uDeviceSettings.h"
#include "device/uSetupCommThreadQirWe.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "setup/common/tests/ui/HelperTestSupport.h"
#include "setup/common/ui/uForecast.h"
#include "setup/qirwe/ui/uChannelCal.h"
#include "setup/qirwe/ui/uChannelFormat.h"
#include "setup/qirwe/ui/uQirWePages.h"
#include "sim/SimLogger.h"
#include "sim/SimReaderLoggers.h"

using namespace qirwe;
using helpertest::WaitUntil;

namespace {

// Answers the next message box with the button named Button ("Yes", "Cancel",
// "OK") and keeps its text.
void AnswerBox(std::string* sText, const char* Button = "OK")
{
    // Call this before the action that opens the box, since that action blocks until the box is
    // closed. The timer fires inside the box's own event loop and keeps polling until a box is
    // there, so sText must live until then.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, sText, Button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (sText) *sText = box->text().toStdString();
        // Stopped before the click, so that no further tick can answer a second box opened by it.
        timer->stop();
        timer->deleteLater();
        // The button is looked up by its object name, not by its label. If none has that name the
        // box is closed all the same, so the test fails on its result instead of hanging.
        if (auto* b = box->findChild<QAbstractButton*>(Button))
            b->click();
        else
            box->done(0);
    });
    timer->start();
}

// Runs the modal dialog's part while Execute waits, then closes it.
void WhenModal(const std::function<void(QDialog*)>& f)
{
    // Armed before the call that opens the dialog, like AnswerBox. The part f has to close the
    // dialog itself, otherwise the opening call never returns; note that a failed ASSERT inside f
    // leaves only f.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Message boxes are dialogs too and are left to AnswerBox, so both helpers can wait at the
        // same time.
        if (!d || qobject_cast<QMessageBox*>(d)) return;
        // The timer must be stopped before f runs: f may wait for a job and so process events, and
        // another tick would then start f a second time.
        timer->stop();
        timer->deleteLater();
        f(d);
    });
    timer->start();
}

// A picture for a person to look at (QIR_SCREENSHOT_DIR=<dir> xvfb-run -a ...).
void Picture(QWidget& w, const char* name)
{
    // Without the variable nothing is drawn or saved, and no test result depends on the picture.
    const char* dir = std::getenv("QIR_SCREENSHOT_DIR");
    if (!dir) return;
    w.resize(w.sizeHint().expandedTo(QSize(640, 420)));
    w.show();
    QApplication::processEvents();
    w.grab().save(QString(dir) + "/" + name + ".png");
}

// Fixture for the tests that need a logger. The page asks for a job, Drive passes it to Run, the
// job works on the model over the simulated line, and a read is shown on the page. Tests look at
// sim only inside logger.Modify, for reading as well as for changing; keep to that.
class QirWePages : public ::testing::Test {
protected:
    QirWePages() : sim(sim::MakeQirWe(4711)), logger(sim::TFamily::Crc8, sim)
    {
        logger.Modify([&] {
            // The tests use channel 1 as the one whose calibration is refused.
            sim->Channels[1].Device.Option = 1; // adjustment not changeable
            sim->AdcMode = 1;
            sim->AdcPretime = 30;
            // No user quantities yet.
            for (auto& c : sim->Channels) c.Base.Fmt = c.Disp.Fmt = 0x80;
        });
        // A global pointer to this fixture's model; the destructor has to clear it, because the
        // model goes away with the fixture.
        CurrentQirWe = &model;
    }
    ~QirWePages() override
    {
        CurrentQirWe = nullptr;
        // Demo mode and the device settings are global as well. A test that switches them on
        // relies on this reset, which also happens after a failed ASSERT.
        QirWeDemoMode = false;
        ResetDeviceSettings();
    }

    // Runs Job on the model; true when it ended well.
    bool Run(int Job)
    {
        // The job gets a reference to the model itself, not a copy, so its results are there as
        // soon as RunJob returns.
        auto* m = &model;
        const TMessage end = helpertest::RunJob(
            [m](HWND h, const std::string& port) -> TCommThreadBase* {
                return new TSetupCommThread_QirWe(h, nullptr, port, *m);
            },
            logger.PortName(), Job);
        // Only an error end carries a code. A job that ends as neither done nor failed returns
        // false with lastError 0, so check the return value where success matters.
        lastError = end.wParam == tmERROR ? int(end.lParam) : 0;
        return end.wParam == tmDONE;
    }

    // What the window does with a page's request: run it, and show a read.
    void Drive(TQirWePage& page)
    {
        // The request is handled within the button's click: when click() returns, the job has
        // ended and the page shows its result. That is why the tests can check right after a click
        // without waiting.
        page.SetModel(&model);
        QObject::connect(&page, &TQirWePage::StartJobRequested, &page, [this, &page](int Job, const std::string& Text) {
            // Recorded before the job runs, so a request also appears here when its job fails;
            // lastError tells the difference.
            requests.push_back(Job);
            statusTexts.push_back(Text);
            // After a failed job the page keeps what it showed before.
            if (!Run(Job)) return;
            if (Job == cJobReadChannelConfig || Job == cJobReadDisplay || Job == cJobReadInternal) page.Show(model);
        });
    }

    void ReadLogger()
    {
        ASSERT_TRUE(Run(cJobRead)) << lastError;
        model.bNEW = false;
    }
    // The logger and its channel layers, as before the calibration dialog opens.
    void ReadChannels()
    {
        // An ASSERT inside ReadLogger leaves only that function; this wrapper carries the failure
        // on, so no job runs on an unread model.
        ASSERT_NO_FATAL_FAILURE(ReadLogger());
        ASSERT_TRUE(Run(cJobReadChannelConfig)) << lastError;
    }
    // The channel number counts from 0, whereas the dialog titles count from 1: channel 5 appears
    // as "Kanal 6".
    TChannelCalData CalData(int Channel) const
    {
        TChannelCalData d;
        d.sPort = logger.PortName();
        d.nChannel = Channel;
        return d;
    }

    // Members are built in this order and destroyed in reverse: the clock comes before the
    // simulator and outlasts it, and sim must exist before the logger that is built on it.
    commtest::TFakeClockScope clock;
    std::shared_ptr<sim::TSimQirWeMemory> sim;
    sim::TSimLogger logger;
    TQir model;
    std::vector<int> requests;
    std::vector<std::string> statusTexts;
    int lastError = 0;
};

// Until the settings have been read, the page hides its fields and blocks writing, so that empty
// fields cannot overwrite a logger's settings. SetNew(true) at the end brings that state back.
TEST_F(QirWePages, SettingsPageReadsChangesAndWrites)
{
    ReadLogger();
    TQirWeSettingsPage page;
    Drive(page);
    EXPECT_TRUE(page.CfgPages->isHidden());
    EXPECT_FALSE(page.btnCfgWrite->isEnabled());

    page.btnCfgRead->click();
    ASSERT_EQ(requests, (std::vector<int>{cJobReadChannelConfig}));
    EXPECT_EQ(statusTexts[0], "QIR wird gelesen..");
    EXPECT_FALSE(page.CfgPages->isHidden());
    EXPECT_TRUE(page.btnCfgWrite->isEnabled());
    EXPECT_EQ(page.edtName->text(), "Simulator");
    EXPECT_FALSE(page.gbxAnalog->isHidden());
    EXPECT_EQ(page.edtPreTime->text(), "30");
    // Channels 0, 1, 5, 6, 7; the battery (option 3) is not listed.
    ASSERT_EQ(page.lvChannels->topLevelItemCount(), 5);
    // Rows hold only the listed channels, so row 2 is channel 5, shown counted from 1 as "6".
    EXPECT_EQ(page.lvChannels->topLevelItem(2)->text(0), "6");
    EXPECT_EQ(page.lvChannels->topLevelItem(1)->text(5), "nicht änderbar");
    Picture(page, "qirwe_settings_general");
    page.CfgPages->setCurrentIndex(1);
    Picture(page, "qirwe_settings_channels");

    page.edtName->setText("Halle 2");
    page.edtPreTime->setText("9999");
    page.chkPowerDown->setChecked(true);
    page.btnCfgWrite->click();
    ASSERT_EQ(requests.back(), cJobWriteChannelConfig) << lastError;
    EXPECT_EQ(lastError, 0);
    logger.Modify([&] {
        // The logger stores the name filled up with blanks to 12 characters; reading it back below
        // shows it without them.
        EXPECT_EQ(sim->Text(0, 12), "Halle 2     ");
        EXPECT_EQ(sim->AdcPretime, 9999);
        EXPECT_EQ(sim->UserCfg & 1, 1);
    });

    // A new read of the logger and its settings shows what was written.
    TQir fresh;
    // The model is replaced by an empty one, so the values checked next can only have come from
    // the logger.
    model = fresh;
    ReadLogger();
    page.btnCfgRead->click();
    EXPECT_EQ(page.edtName->text(), "Halle 2");
    EXPECT_TRUE(page.chkPowerDown->isChecked());

    page.SetNew(true);
    EXPECT_TRUE(page.CfgPages->isHidden());
    EXPECT_FALSE(page.btnCfgWrite->isEnabled());
}

// The start-up edit takes four typed digits, but a larger time another tool
// stored is shown whole and an unrelated write keeps it.
TEST_F(QirWePages, AStartUpTimeOfFiveDigitsSurvivesAnUnrelatedWrite)
{
    logger.Modify([&] { sim->AdcPretime = 12345; });
    ReadLogger();
    TQirWeSettingsPage page;
    Drive(page);
    page.btnCfgRead->click();
    ASSERT_EQ(page.edtPreTime->text(), "12345");
    page.edtName->setFocus();
    page.edtName->selectAll();
    // Typed key by key rather than set, as a user would; the changed name makes the write an
    // unrelated one for the start-up time.
    QTest::keyClicks(page.edtName, "Halle 3");
    page.btnCfgWrite->click();
    ASSERT_EQ(requests.back(), cJobWriteChannelConfig) << lastError;
    logger.Modify([&] { EXPECT_EQ(sim->AdcPretime, 12345); });

    // Replacing the long value by typing brings the four-digit limit back: of "123456" only "1234"
    // is taken.
    page.edtPreTime->setFocus();
    page.edtPreTime->selectAll();
    QTest::keyClicks(page.edtPreTime, "123456");
    EXPECT_EQ(page.edtPreTime->text(), "1234");
}

TEST_F(QirWePages, ChannelBaseQuantityEditedAndWritten)
{
    ReadLogger();
    TQirWeSettingsPage page;
    Drive(page);
    page.btnCfgRead->click();
    page.lvChannels->setCurrentItem(page.lvChannels->topLevelItem(2)); // channel 5, RH
    // Must be set up before btnCfgBaseClick, which returns only when the dialog has closed.
    WhenModal([](QDialog* d) {
        auto* f = qobject_cast<TfrmChannelFormat*>(d);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), "Basis-Einheit von Kanal 6 ändern");
        EXPECT_FALSE(f->chkUserName->isChecked());
        f->medUserName->setText("Feu");
        EXPECT_TRUE(f->chkUserName->isChecked()); // any change means the user's quantity
        f->medUserUnit->setText("%");
        f->edtGain->setText("2");
        f->edtOfs->setText("1.5");
        f->cbxUserFmt->setCurrentIndex(1);
        f->btnOK->click();
    });
    page.btnCfgBaseClick();
    const TQirChannelInfo& b = model.CHANNELS[5].BaseInfo;
    // Names and units are filled up with blanks to six characters, in the model as well as in the
    // logger.
    EXPECT_EQ(b.sName, "Feu   ");
    EXPECT_EQ(b.sUnit, "%     ");
    EXPECT_EQ(b.nDispFmt, 1);
    EXPECT_DOUBLE_EQ(b.dGain, 2);
    EXPECT_EQ(page.lvChannels->topLevelItem(2)->text(1), "Feu   ");
    EXPECT_EQ(page.lvChannels->topLevelItem(2)->text(4), "ja");

    // Cancel leaves the model as it was.
    WhenModal([](QDialog* d) {
        qobject_cast<TfrmChannelFormat*>(d)->medUserName->setText("xx");
        d->reject();
    });
    page.btnCfgShowClick();
    // The fixture's mark for "no user quantity" is still set, so the cancelled name did not reach
    // the display layer.
    EXPECT_TRUE(model.CHANNELS[5].DispInfo.nDispFmt & 0x80);

    // Until now the edit lives only in the model; this write takes it to the logger.
    page.btnCfgWrite->click();
    EXPECT_EQ(lastError, 0);
    logger.Modify([&] {
        EXPECT_EQ(sim->Channels[5].Base.Name, "Feu   ");
        EXPECT_EQ(sim->Channels[5].Base.Fmt, 1);
        EXPECT_FLOAT_EQ(sim->Channels[5].Base.Ofs, 1.5f);
    });
}

TEST_F(QirWePages, CalibrationOnlyForAdjustableChannelsAndMeasures)
{
    ReadLogger();
    TQirWeSettingsPage page;
    Drive(page);
    // The calibration dialog measures through its own job, and the page gets the port for it from
    // this callback.
    page.SelectedPort = [this] { return logger.PortName(); };
    page.btnCfgRead->click();
    // Channel 1: not changeable, nothing opens.
    page.lvChannels->setCurrentItem(page.lvChannels->topLevelItem(1));
    page.btnCfgCalClick();
    // Had a dialog opened, the click above would still be blocked, as nothing here would close it.
    EXPECT_FALSE(QApplication::activeModalWidget());

    page.lvChannels->setCurrentItem(page.lvChannels->topLevelItem(2)); // channel 5
    // The raw value counts hundredths: 5012 appears as 50.12 %rH.
    logger.Modify([&] { sim->Values[5] = 5012; });
    bool measured = false;
    WhenModal([&](QDialog* d) {
        auto* c = qobject_cast<TfrmChannelCal*>(d);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->windowTitle(), "Justierung von Kanal 6 : RH");
        EXPECT_EQ(c->lblUnit[0]->text(), "%rH");
        c->btnMeasure1->click();
        // OK is locked while the measuring job runs and becomes free at its end, which serves as
        // the signal to wait for.
        EXPECT_FALSE(c->btnOK->isEnabled());
        measured = WaitUntil([c] { return c->btnOK->isEnabled(); });
        EXPECT_EQ(c->edtI1->text(), "50.12");
        c->edtS1->setText("50");
        c->chkEnabled->setChecked(true);
        c->btnOK->click();
    });
    page.btnCfgCalClick();
    // The lambda only notes the result of its wait; this check fails the test if the measurement
    // never ended.
    EXPECT_TRUE(measured);
    EXPECT_TRUE(model.CHANNELS[5].Cal.bEnabled);
    EXPECT_FLOAT_EQ(model.CHANNELS[5].Cal.P1S, 50);
    EXPECT_FLOAT_EQ(model.CHANNELS[5].Cal.P1I, 50.12f);
    EXPECT_EQ(page.lvChannels->topLevelItem(2)->text(5), "ja");
}

TEST_F(QirWePages, CalibrationMeasureErrorsAndDemo)
{
    ASSERT_NO_FATAL_FAILURE(ReadChannels());
    TfrmChannelCal dlg;
    dlg.SetModel(&model);
    const TChannelCalData d = CalData(5);
    dlg.Prepare(d);
    EXPECT_EQ(dlg.lblUnit[3]->text(), "%rH");
    dlg.show();
    const QString before = dlg.edtI2->text();
    EXPECT_EQ(before, "0.00");
    // The model was read from number 4711. With another number on the same port the measurement
    // must be refused and the field keep its value, so that no foreign reading enters the
    // calibration.
    logger.Modify([&] { sim->SerialNumber = 99; });
    std::string text;
    AnswerBox(&text);
    dlg.btnMeasure2->click();
    // Both conditions are needed: the box has been answered, and the dialog has come back from the
    // failed job.
    ASSERT_TRUE(WaitUntil([&] { return !text.empty() && dlg.btnOK->isEnabled(); }));
    EXPECT_EQ(text, GetExceptionText(42));
    EXPECT_EQ(dlg.edtI2->text(), before);

    QirWeDemoMode = true;
    text.clear();
    AnswerBox(&text);
    // The unchanged frame count proves that demo mode stops the action before anything goes out on
    // the line.
    const size_t frames = logger.Frames().size();
    dlg.btnMeasure1->click();
    ASSERT_TRUE(WaitUntil([&] { return !text.empty(); }));
    EXPECT_EQ(text, "Aktion abgebrochen, da Programm im Demo-Modus !");
    EXPECT_EQ(logger.Frames().size(), frames);
    Picture(dlg, "qirwe_channel_cal");
}

// Closing the dialog while a silent logger keeps the measuring job waiting
// ends the job; its end shows nothing in the closed dialog.
TEST_F(QirWePages, CalibrationCancelEndsTheMeasuringJob)
{
    ASSERT_NO_FATAL_FAILURE(ReadChannels());
    TfrmChannelCal dlg;
    dlg.SetModel(&model);
    const TChannelCalData d = CalData(5);
    dlg.Prepare(d);
    dlg.show();
    logger.SetSilent(true);
    // Counted before the click, so that the wait below sees a frame of this measurement and not
    // one of the earlier reads.
    const size_t heard = logger.Frames().size();
    dlg.btnMeasure1->click();
    ASSERT_TRUE(dlg.Measuring());
    // Only once a request has gone out is the job really waiting for an answer; closing the dialog
    // earlier would test a different case.
    ASSERT_TRUE(logger.WaitFrames([heard](const std::vector<sim::TSimFrame>& f) { return f.size() > heard; }, 5000));
    dlg.reject();
    bool boxShown = false;
    // Looks for a message box every 5 ms while the job winds down, since a box that appears only
    // briefly would be missed by a single check at the end.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) boxShown = true;
    });
    watch.start(5);
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Measuring(); }));
    // Lets messages still in the queue arrive, so that a late box or value would show up in the
    // checks below.
    QApplication::processEvents();
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(dlg.edtI1->text(), "0.00");
    // Opened again, the dialog measures as before.
    logger.SetSilent(false);
    logger.Modify([&] { sim->Values[5] = 4000; });
    // Prepare makes the same dialog object usable again after the cancelled job; the new value
    // 4000 reads as 40.00.
    dlg.Prepare(d);
    dlg.show();
    EXPECT_TRUE(dlg.btnMeasure1->isEnabled());
    dlg.btnMeasure1->click();
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Measuring(); }));
    EXPECT_EQ(dlg.edtI1->text(), "40.00");
}

// VwCtrl 0 starts with a single channel and 1 with a group. The page loads both choices but
// enables only the one in use, so the unused group number 2 is shown as well.
TEST_F(QirWePages, DisplayPageRoundTrip)
{
    logger.Modify([&] {
        sim->VwCtrl = 0;
        sim->VwChannel = 5;
        sim->VwView = 2;
        // 0xFE marks an empty line. It appears as a blank channel, and choosing the blank channel
        // writes 0xFE back.
        sim->VwViews.fill(0xFE);
        sim->VwViews[0] = 0x01;
        sim->VwViews[6] = 0x87;
    });
    ReadLogger();
    TQirWeDisplayPage page;
    Drive(page);
    page.btnDispRead->click();
    ASSERT_EQ(requests.back(), cJobReadDisplay);
    EXPECT_EQ(lastError, 0);
    EXPECT_TRUE(page.rbChannelView->isChecked());
    EXPECT_FALSE(page.cbxStartGroup->isEnabled());
    EXPECT_EQ(page.cbxStartChannel->currentText(), "RH");
    EXPECT_EQ(page.cbxStartGroup->currentIndex(), 2);
    EXPECT_EQ(page.cbxLineChannel[0]->currentText(), "T_p");
    EXPECT_EQ(page.cbxLineKind[0]->currentText(), "Messwert");
    EXPECT_EQ(page.cbxLineChannel[6]->currentText(), "T");
    EXPECT_EQ(page.cbxLineKind[6]->currentText(), "L1-Wert");
    EXPECT_EQ(page.cbxLineChannel[1]->currentText(), " ");
    EXPECT_EQ(page.cbxLineKind[1]->currentText(), "Messwert"); // the empty line
    Picture(page, "qirwe_display_startup");
    page.DispPages->setCurrentIndex(1);
    Picture(page, "qirwe_display_groups");

    page.rbGroupView->setChecked(true);
    page.cbxStartGroup->setCurrentIndex(3);
    page.cbxLineChannel[0]->setCurrentIndex(0); // " "
    // Looked up by name, because the list holds a blank entry first and its positions are not
    // channel numbers.
    page.cbxLineChannel[15]->setCurrentIndex(page.cbxLineChannel[15]->findText("p"));
    page.cbxLineKind[15]->setCurrentIndex(2);
    page.btnDispWrite->click();
    ASSERT_EQ(requests.back(), cJobWriteDisplay);
    EXPECT_EQ(lastError, 0);
    logger.Modify([&] {
        EXPECT_EQ(sim->VwCtrl, 1);
        EXPECT_EQ(sim->VwView, 3);
        EXPECT_EQ(sim->VwViews[0], 0xFE);
        // Lines nobody touched, such as 1 and 6, must come back unchanged from the write.
        EXPECT_EQ(sim->VwViews[1], 0xFE);
        EXPECT_EQ(sim->VwViews[6], 0x87);
        EXPECT_EQ(sim->VwViews[15], 0x40);
    });

    page.SetFrozen(true);
    EXPECT_FALSE(page.DispPages->isEnabled());
    EXPECT_FALSE(page.btnDispRead->isEnabled());
    page.SetFrozen(false);
    EXPECT_TRUE(page.btnDispRead->isEnabled());
}

// Formatting erases the memory, so the page asks before it requests the job. The cancelled round
// comes first and must leave no request; the confirmed one leaves exactly one.
TEST_F(QirWePages, FormatAsksFirst)
{
    TQirWeFormatPage page;
    Drive(page);
    Picture(page, "qirwe_format");
    std::string text;
    AnswerBox(&text, "Cancel");
    page.btnFormat->click();
    EXPECT_EQ(text, "Wollen Sie wirklich den Speicher formatieren ?\nDieser Vorgang darf nicht unterbrochen werden !");
    EXPECT_TRUE(requests.empty());

    ReadLogger();
    AnswerBox(nullptr, "Yes");
    page.btnFormat->click();
    ASSERT_EQ(requests, (std::vector<int>{cJobFormat}));
    EXPECT_EQ(statusTexts[0], "QIR wird formatiert..");
    EXPECT_EQ(lastError, 0);
    page.SetProgress(40);
    EXPECT_EQ(page.pbFormat->value(), 40);
    page.FormatDone();
    EXPECT_EQ(page.pbFormat->value(), page.pbFormat->maximum());
}

TEST_F(QirWePages, InternalPageRefusesSensorsThatAreNotFitted)
{
    // Set for the whole program; the fixture's destructor takes it back.
    DeviceSettings().InternalMode = [] { return true; };
    logger.Modify([&] {
        sim->HwMask = 0x40E3; // p, RH, T
        sim->ActiveMask = 0x40E3;
        sim->FmAccu = 2300;
    });
    ReadLogger();
    TQirWeInternalPage page;
    Drive(page);
    page.btnInternRead->click();
    ASSERT_EQ(lastError, 0);
    EXPECT_EQ(page.edtSN->text(), "4711");
    EXPECT_EQ(page.clbAvailable->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(page.clbAvailable->item(4)->checkState(), Qt::Unchecked);
    EXPECT_EQ(page.edtAccu->text(), "2300");
    Picture(page, "qirwe_internal");

    // Ticked as available but not as fitted. The page has to refuse this itself, so the number of
    // requests must not grow.
    page.clbAvailable->item(4)->setCheckState(Qt::Checked); // "Light"
    std::string text;
    AnswerBox(&text);
    const size_t asked = requests.size();
    page.btnInternWrite->click();
    EXPECT_EQ(text, "Nicht vorhandene Sensoren können nicht aktiviert werden !");
    EXPECT_EQ(requests.size(), asked);

    // The refusal left the first tick in place, so now both lists agree and the write goes
    // through. Row 4 adds 0x0200 to both masks: 0x40E3 becomes 0x42E3.
    page.clbHardware->item(4)->setCheckState(Qt::Checked);
    page.edtAccu->setText("3100");
    page.btnInternWrite->click();
    ASSERT_EQ(requests.back(), cJobWriteInternal);
    EXPECT_EQ(lastError, 0);
    logger.Modify([&] {
        EXPECT_EQ(sim->HwMask, 0x42E3);
        EXPECT_EQ(sim->ActiveMask, 0x42E3);
        EXPECT_EQ(sim->FmAccu, 3100);
    });
}

// ---- dialogs without a logger ----

TEST(QirWeChannelDialogsUi, CalculationAssistant)
{
    TfrmChannelCalc dlg;
    TChannelCalcData d;
    d.sOutName = "Temp";
    d.sOutUnit = "°F";
    d.sInUnit = "°C";
    // Prepare changes the caller's data: the names are replaced by "Sollwert" and "Istwert", while
    // the units are kept for the labels.
    dlg.Prepare(d);
    EXPECT_EQ(d.sOutName, "Sollwert");
    EXPECT_EQ(d.sInName, "Istwert");
    EXPECT_EQ(dlg.lblS1->text(), "Sollwert [°F]");
    dlg.show();
    // Two empty actual values: no line, the dialog stays open.
    std::string text;
    // Two equal actual values give no slope, so btnOKClick reports it and must not accept the
    // dialog.
    AnswerBox(&text);
    dlg.btnOKClick();
    EXPECT_EQ(text, "Verstärkung und Nullpunkt können nicht berechnet werden !");
    EXPECT_TRUE(dlg.isVisible());
    dlg.edtS1->setText("32");
    dlg.edtI1->setText("0");
    dlg.edtS2->setText("212");
    dlg.edtI2->setText("100");
    dlg.btnOKClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The line through both points: (212 - 32) / (100 - 0) = 1.8, and 32 - 1.8 * 0 = 32.
    EXPECT_DOUBLE_EQ(dlg.Gain(), 1.8);
    EXPECT_DOUBLE_EQ(dlg.Ofs(), 32);
}

TEST(QirWeChannelDialogsUi, FormatDialogPresetsAndAssistant)
{
    TfrmChannelFormat dlg;
    TChannelFormatData d;
    d.mode = 0;
    d.channel = 1;
    d.sBaseName = "T_p";
    d.sBaseUnit = "°C";
    d.nUserFmt = 3;
    dlg.Prepare(d);
    EXPECT_TRUE(dlg.spbFahrenheit->isHidden()); // standard edition
    EXPECT_FALSE(dlg.chkUserName->isChecked());
    EXPECT_EQ(dlg.cbxUserFmt->currentText(), "0.000");

    // The Fahrenheit button needs both this edition and mode 0, the base quantity; in mode 1, the
    // display quantity, it stays hidden.
    DeviceSettings().QuendalEdition = [] { return true; };
    dlg.Prepare(d);
    EXPECT_FALSE(dlg.spbFahrenheit->isHidden());
    d.mode = 1;
    dlg.Prepare(d);
    EXPECT_TRUE(dlg.spbFahrenheit->isHidden());
    EXPECT_EQ(dlg.windowTitle(), "Anzeige-Einheit von Kanal 2 ändern");
    d.mode = 0;
    dlg.Prepare(d);
    dlg.spbFahrenheitClick();
    // This test has no fixture to clean up after it, so it resets the global settings itself as
    // soon as the preset has been applied.
    ResetDeviceSettings();
    TChannelFormatData r = d;
    // Result writes the dialog's fields into r. The preset fills in name, unit, gain, offset and
    // format, and ticks the user quantity.
    dlg.Result(r);
    EXPECT_EQ(r.sUserName, "T_p   ");
    EXPECT_EQ(r.sUserUnit, "°F    ");
    EXPECT_DOUBLE_EQ(r.dGain, 1.8);
    EXPECT_DOUBLE_EQ(r.dOfs, 32);
    EXPECT_EQ(r.nUserFmt, 1);
    EXPECT_TRUE(r.bUserName);

    // The assistant opens on top and spbCalcClick waits for it. For 4 to 20 mapped onto 0 to 100
    // it gives 100 / 16 = 6.25 and 0 - 6.25 * 4 = -25.
    WhenModal([](QDialog* c) {
        auto* calc = qobject_cast<TfrmChannelCalc*>(c);
        calc->edtS1->setText("0");
        calc->edtI1->setText("4");
        calc->edtS2->setText("100");
        calc->edtI2->setText("20");
        calc->btnOKClick();
    });
    dlg.spbCalcClick();
    dlg.Result(r);
    EXPECT_DOUBLE_EQ(r.dGain, 6.25);
    EXPECT_DOUBLE_EQ(r.dOfs, -25);
    dlg.show();
    Picture(dlg, "qirwe_channel_format");
}

TEST(QirWeForecastUi, WindowShowsMemoryAndBattery)
{
    TfrmForecast f(TForecastVariant::QirWe);
    qirwe::TForecastData d;
    d.SIZE_P = 2;
    d.RATE_P = 512;
    // Two bytes a second fill the memory in 12 days, the same figure as the info box shows for
    // this rate. With 0xFFFF as capacity only the 2300 mAh entry is offered; a capacity of 3100 is
    // put in front of it.
    f.Execute(d, 0xFFFF);
    ASSERT_EQ(f.ComboBox1->count(), 1);
    EXPECT_EQ(f.ComboBox1->itemText(0), "2300 mAh");
    EXPECT_EQ(f.Label2->text(), "12 Tage");
    EXPECT_EQ(f.Label5->text(), "586 Tage");
    f.Execute(d, 3100);
    ASSERT_EQ(f.ComboBox1->count(), 2);
    EXPECT_EQ(f.ComboBox1->itemText(0), "3100 mAh");
    if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR")) f.grab().save(QString(dir) + "/qirwe_forecast.png");
    f.close();
}

} // namespace
