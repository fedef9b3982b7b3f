// The acceleration and analog calibration dialogs against the simulated QirPe
// and QirTa: the measured raw values give offsets and gains that are written
// to the logger and read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cmath>

#include "device/tests/CommTestSupport.h"
#include "device/uDeviceSettings.h"
#include "device/uSetupCommThreadQirPe.h"
#include "device/uSetupCommThreadQirTa.h"
#include "foundation/uExceptions1V0.h"
#include "setup/common/tests/ui/HelperTestSupport.h"
#include "setup/common/ui/uAnalog.h"
#include "setup/common/ui/uCal.h"
#include "setup/common/ui/uSetupHelperTexts.h"
#include "setup/common/ui/uShock.h"
#include "sim/SimLogger.h"
#include "sim/SimQirPeModel.h"
#include "sim/SimQirTa.h"

namespace {

using namespace helpertest;

// 14-bit two's complement readings, bit 14 set for the high range.
int16_t Smb(int v, bool high = false) { return int16_t((v & 0x3FFF) | (high ? 0x4000 : 0)); }

// +1 g and -1 g readings per axis (X, Y, Z) of the low range.
const int cLow[3][2] = {{1010, -1030}, {995, -1002}, {1040, -980}};

// Takes the calibration as a straight line, g = reading * gain + offset, and checks both of its
// ends. The X pair 1010 and -1030 of cLow needs gain 2 / 2040 = 0.00098039 and offset 1 - 1010 *
// gain = 0.0098039. The tolerance is about a fifth of what one count is worth there.
void ExpectMapsToOne(float ofs, float gain, int plus, int minus)
{
    EXPECT_NEAR(plus * gain + ofs, 1, 2e-4) << plus;
    EXPECT_NEAR(minus * gain + ofs, -1, 2e-4) << minus;
}

// Each test starts with image filled by a full read of its own simulated logger. The dialogs work
// on image, their measurements run as jobs of threads, and a test changes what the logger measures
// through model.
class QirPeDialogs : public ::testing::Test {
protected:
    // model is declared before logger, so it exists when logger takes it.
    QirPeDialogs() : model(std::make_shared<sim::TSimQirPe>()), logger(sim::TFamily::Crc8, model)
    {
        qirpe::RegisterQirPeModel();
        threads = QirPeJobThreads(image, device);
        // A constructor cannot hold a fatal assertion, so a failed read is reported here and the
        // test body still runs.
        EXPECT_EQ(RunJob(threads, logger.PortName(), qirpe::cJobReadAll).wParam, tmDONE);
    }
    ~QirPeDialogs() override { ResetDeviceSettings(); }

    // Presses a measure button and waits until the job has ended.
    void Measure(QPushButton* b, const std::function<bool()>& done)
    {
        // click() does nothing on a disabled button; without this check the wait below could run
        // to its 10 second limit before the test fails.
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        b->click();
        // WaitUntil tests the condition before it serves any event. A condition such as "the
        // button is enabled again" therefore relies on the click having disabled the button before
        // it returns.
        ASSERT_TRUE(WaitUntil(done)) << b->objectName().toStdString();
    }

    // The first member is built first and destroyed last, so the fake clock is in place for the
    // whole life of the logger and of the jobs run in the constructor.
    commtest::TFakeClockScope clock;
    std::shared_ptr<sim::TSimQirPe> model;
    sim::TSimLogger logger;
    // The job threads are made from these two; the tests set and check values in image only.
    TQirPe image, device;
    TJobThreadFactory threads;
};

// Runs the whole path of a calibration: six measured positions, OK, the results taken into image,
// the configuration written, and a read into fresh objects.
TEST_F(QirPeDialogs, AccelerationCalibrationOfTheLowRangeIsWrittenAndReadBack)
{
    image.X10G_OFS_USR = 0.5f; // a range not measured keeps its calibration
    image.X10G_GAIN_USR = 0.25f;
    TfrmCal dlg(image, threads);
    dlg.sPort = logger.PortName();
    // Readings of an earlier run in the high range count for nothing.
    for (int s = 7; s <= 12; ++s) dlg.ValidateEdit[size_t(s)]->SetIntValue(s % 2 ? 300 : -300);
    // Has to come after the readings set above, because the test shows that it drops them.
    dlg.Prepare();
    dlg.show();
    EXPECT_TRUE(dlg.RadioButton1->isChecked());
    EXPECT_EQ(dlg.RadioButton2->text().toStdString(), "8g"); // the sensor of firmware 4.x
    // Step 7 belongs to the high range, which is not selected, and OK (Button13) waits for a
    // complete range.
    EXPECT_FALSE(dlg.Button[7]->isEnabled());
    EXPECT_FALSE(dlg.Button13->isEnabled());

    // Odd steps are the +1 g position and even steps the -1 g position of an axis. Step 4 gives
    // axis 1 (Y) and v = cLow[1][1] = -1002, placed on channel 3.
    for (int s = 1; s <= 6; ++s) {
        const int axis = (s - 1) / 2, v = cLow[axis][(s - 1) % 2];
        // The neighbouring axis reads 7, so a dialog that took the wrong channel would show 7 or 0
        // instead of v. In step 4 channel 3 holds -1002 and channel 4 holds 7.
        logger.Modify([&] {
            model->Values = {};
            model->Values[size_t(2 + axis)] = Smb(v);
            model->Values[size_t(2 + (axis + 1) % 3)] = Smb(7); // another axis: not shown
        });
        Measure(dlg.Button[size_t(s)], [&] { return dlg.Button[size_t(s)]->isEnabled(); });
        // The logger sends -1002 as the 14-bit word 15382 (16384 - 1002), so the field is right
        // only if the sign is restored from bit 13.
        EXPECT_EQ(dlg.ValidateEdit[size_t(s)]->IntValue(), v) << s;
        EXPECT_EQ(image.SMB_CAL_STEP, s);
        // One complete range is enough for OK, but it needs both positions of all three axes,
        // hence step 6.
        EXPECT_EQ(dlg.Button13->isEnabled(), s == 6) << s;
    }
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Kalibrierung [2g]");
    EXPECT_EQ(dlg.Label2->text().toStdString(), "Kalibrierwerte OK");
    // The high range had pairs of 300 and -300 before Prepare, which could have been computed.
    // That it cannot be computed now shows that they were dropped.
    EXPECT_EQ(dlg.Label3->text().toStdString(), "Kalibrierwerte nicht berechenbar !");
    dlg.Button13->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // Puts the computed offsets and gains into image, from which the write job below takes the
    // configuration; it has to run before that job.
    ApplyAccCalibration(dlg, image, false);
    // The high range was not computable, so its values must be untouched; 0.5 and 0.25 are exact
    // as floats and can be compared for equality.
    EXPECT_EQ(image.X10G_OFS_USR, 0.5f);
    EXPECT_EQ(image.X10G_GAIN_USR, 0.25f);
    ASSERT_EQ(RunJob(threads, logger.PortName(), qirpe::cJobWriteConfig).wParam, tmDONE);

    // Fresh objects hold nothing of the dialog's work, so what is found in them after the read
    // came from the logger.
    TQirPe back, backDevice;
    ASSERT_EQ(RunJob(QirPeJobThreads(back, backDevice), logger.PortName(), qirpe::cJobReadAll).wParam, tmDONE);
    // AccUsr gives offset and gain in turn: for Y (a = 1) index 2 is the offset and index 3 the
    // gain.
    for (int a = 0; a < 3; ++a) ExpectMapsToOne(*back.AccUsr(2 * a), *back.AccUsr(2 * a + 1), cLow[a][0], cLow[a][1]);
    EXPECT_NEAR(back.X10G_OFS_USR, 0.5f, 1e-4);
    EXPECT_NEAR(back.X10G_GAIN_USR, 0.25f, 1e-4);
}

// The axis help opened from the modal calibration dialog takes its input:
// the variant changes by key and OK closes it, as a user does it.
TEST_F(QirPeDialogs, AxisHelpOfTheModalCalibrationDialogTakesInput)
{
    QWidget main;
    main.resize(400, 300);
    main.show();
    TfrmCal dlg(image, threads, &main);
    dlg.sPort = logger.PortName();
    bool ran = false;
    // exec() below blocks until the dialog closes, so the user's steps are queued beforehand and
    // run inside its event loop.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(WaitUntil([&] { return dlg.isVisible() && QApplication::activeModalWidget() == &dlg; }));
        TfrmAxisHelp* help = dlg.AxisHelp();
        QTest::mouseClick(dlg.Button15, Qt::LeftButton);
        // A widget has no windowHandle until its native window is made, so the pointer is tested
        // before isExposed is asked.
        ASSERT_TRUE(WaitUntil([&] { return help->isVisible() && help->windowHandle() && help->windowHandle()->isExposed(); }));
        QWindow* w = help->windowHandle();
        help->ComboBox1->setFocus();
        help->activateWindow();
        // The key goes to the window and not to the combo box, so it takes the way of real input,
        // where Qt holds back what a modal dialog blocks. Sent straight to the widget, it could
        // arrive even at a blocked help window.
        QTest::keyClick(w, Qt::Key_Down);
        EXPECT_EQ(help->ComboBox1->currentIndex(), 1);
        // The position counts from the window's corner, so the centre of the button is mapped to
        // help first.
        QTest::mouseClick(w, Qt::LeftButton, {}, help->Button1->mapTo(help, help->Button1->rect().center()));
        EXPECT_FALSE(help->isVisible());
        EXPECT_TRUE(dlg.isVisible()) << "OK closes only the help";
        ran = true;
        dlg.reject();
    });
    // exec() and not show(), since the help has to take input while this dialog is modal.
    dlg.exec();
    EXPECT_TRUE(ran);
}

// Measures steps 7 to 12 with +200 and -200, except that step 12 repeats +200, so the Z pair has
// no difference to divide by.
TEST_F(QirPeDialogs, HighRangeStepShowsTheRangeWordAndEqualReadingsBlockOK)
{
    // Set before Prepare, which then starts in the high range with the low range's steps disabled.
    image.SMB_CFG.Include(qirpe::cSMB_HIGH_G);
    TfrmCal dlg(image, threads);
    dlg.sPort = logger.PortName();
    dlg.Prepare();
    dlg.show();
    EXPECT_TRUE(dlg.RadioButton2->isChecked());
    EXPECT_FALSE(dlg.Button[1]->isEnabled());
    for (int s = 7; s <= 12; ++s) {
        const int axis = (s - 7) / 2;
        logger.Modify([&] {
            // Step 10, for example, is axis 1 and puts -200 on channel 3 with the range bit set.
            model->Values[size_t(2 + axis)] = Smb(s == 12 ? 200 : (s % 2 ? 200 : -200), true);
            model->Values[2] |= 0x4000;
        });
        Measure(dlg.Button[size_t(s)], [&] { return dlg.Button[size_t(s)]->isEnabled(); });
    }
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Kalibrierung [10g]");
    // Z measured 200 in both positions: the range cannot be computed, even on
    // a sensor whose high range is 8 g the title says "10g".
    EXPECT_EQ(dlg.Label3->text().toStdString(), "Kalibrierwerte nicht berechenbar !");
    EXPECT_FALSE(dlg.Button13->isEnabled());
    // The button is disabled, so the click has no effect and the result stays 0.
    dlg.Button13->click();
    EXPECT_EQ(dlg.result(), 0);
    float ofs = 0, gain = 0;
    // Indices 0 to 2 are X, Y and Z of the low range, 3 to 5 those of the high range. X high has
    // 200 and -200 and can be computed, Z high has 200 twice, and X low was never measured.
    EXPECT_TRUE(dlg.GetResult(3, ofs, gain));
    EXPECT_FALSE(dlg.GetResult(5, ofs, gain));
    EXPECT_FALSE(dlg.GetResult(0, ofs, gain));
}

TEST_F(QirPeDialogs, AfterAnErrorTheStepCanBeMeasuredAgain)
{
    TfrmCal dlg(image, threads);
    dlg.sPort = logger.PortName();
    dlg.Prepare();
    dlg.show();
    logger.Modify([&] { model->SerialNumber = 999; }); // another logger: EQir 42
    std::string text;
    // Armed before the click, because the box is served by the event loop that runs while Measure
    // waits.
    AnswerNextMessageBox(&text);
    // Both parts are needed: the text shows that the error box came and was closed, the button
    // that the step is open for another try.
    Measure(dlg.Button[1], [&] { return !text.empty() && dlg.Button[1]->isEnabled(); });
    EXPECT_EQ(text, GetExceptionText(42));
    // The field stays empty and does not show 0, which would look like a reading.
    EXPECT_EQ(dlg.ValidateEdit[1]->text().toStdString(), "");
    EXPECT_EQ(dlg.Label2->text().toStdString(), "Kalibrierwerte nicht berechenbar !");
}

TEST_F(QirPeDialogs, DemoModeOnlyShowsTheMessage)
{
    TfrmCal cal(image, threads);
    cal.bDemoMode = true;
    cal.Prepare();
    std::string text;
    AnswerNextMessageBox(&text);
    cal.Button[1]->click();
    // Checked without a wait: the box runs its own event loop inside click(), so click() returns
    // only after the timer has closed it.
    EXPECT_EQ(text, "Abbruch, da Demo-Modus !");
    // No step was recorded, so the message came instead of a measurement and not after one.
    EXPECT_EQ(image.SMB_CAL_STEP, 0);
    EXPECT_TRUE(cal.Button[1]->isEnabled());

    TfrmAnalog an(image, threads);
    an.bDemoMode = true;
    // Cleared because the same message is expected again; the old text would pass the check below
    // even if no box came.
    text.clear();
    AnswerNextMessageBox(&text);
    an.Rows[1].btnMeasureL->click();
    EXPECT_EQ(text, "Abbruch, da Demo-Modus !");
}

TEST_F(QirPeDialogs, AnalogPointsMeasuredAndComputed)
{
    TfrmAnalog dlg(image, threads);
    dlg.sPort = logger.PortName();
    dlg.A1_unit = "bar";
    dlg.A1_fmt = 3;
    dlg.A1_ofs = 1.5;
    dlg.A1_gain = 0.25;
    dlg.A2_gain = 1;
    dlg.Prepare();
    dlg.show();
    auto& r1 = dlg.Rows[1];
    auto& r2 = dlg.Rows[2];
    EXPECT_EQ(r1.ved_ofs->text().toStdString(), "1.5000E+00");
    EXPECT_EQ(r1.cbx_fmt->currentText().toStdString(), "0.00");
    // Start values: 0 counts = 0, 4095 counts = 3.
    r2.btnCal->click();
    // The gain is (3 - 0) / (4095 - 0) = 7.3260E-04, and the offset is 0 because 0 counts stand
    // for 0.
    EXPECT_EQ(r2.ved_gain->text().toStdString(), "7.3260E-04");
    EXPECT_EQ(r2.ved_ofs->text().toStdString(), "0.0000E+00");

    // Each reading lands in the field of the button that started its job.
    struct TStep {
        QPushButton* button;
        TValidateEdit* field;
        int channel, value;
    };
    // Row 1 measures channel 9 and row 2 channel 10. The low point of row 2 is left out and must
    // keep its start value.
    const TStep steps[] = {{r1.btnMeasureL, r1.vedL_adc, 9, 400},
                           {r1.btnMeasureH, r1.vedH_adc, 9, 2000},
                           {r2.btnMeasureH, r2.vedH_adc, 10, 3000}};
    for (const auto& st : steps) {
        logger.Modify([&] { model->Values[size_t(st.channel)] = int16_t(st.value); });
        st.button->click();
        // This button starts none of the steps, so its being disabled shows that a running job
        // locks the other buttons as well.
        EXPECT_FALSE(r2.btnMeasureL->isEnabled()); // no second measurement meanwhile
        ASSERT_TRUE(WaitUntil([&] { return st.button->isEnabled(); }));
        EXPECT_EQ(st.field->IntValue(), st.value);
    }
    EXPECT_EQ(r2.vedL_adc->IntValue(), 0);
    // 400 counts become 4 and 2000 become 20: gain 16 / 1600 = 0.01, offset 4 - 400 * 0.01 = 0.
    r1.vedL_out->SetFloatValue(4);
    r1.vedH_out->SetFloatValue(20);
    r1.btnCal->click();
    EXPECT_EQ(r1.ved_gain->text().toStdString(), "1.0000E-02");
    EXPECT_EQ(r1.ved_ofs->text().toStdString(), "0.0000E+00");

    // Equal raw values: the calculation error, nothing changes.
    r2.vedL_adc->SetIntValue(3000);
    std::string text;
    AnswerNextMessageBox(&text);
    r2.btnCal->click();
    EXPECT_EQ(text, "Berechnungsfehler !\r\nBitte prüfen Sie die Parameter.");
    EXPECT_EQ(r2.ved_gain->text().toStdString(), "7.3260E-04");

    // Cancel keeps the public fields; OK takes the rows.
    dlg.btnCancel->click();
    EXPECT_EQ(dlg.A1_gain, 0.25);
    dlg.show();
    // The bad entry is in row 2, yet A1_gain of row 1 stays as well: OK takes over all rows or
    // none.
    r2.ved_ofs->setText("x");
    dlg.btnOK->click();
    EXPECT_EQ(dlg.A1_gain, 0.25); // an invalid entry blocks OK
    r2.ved_ofs->setText("0.5");
    dlg.btnOK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dlg.A1_gain, 0.01);
    EXPECT_EQ(dlg.A1_unit, "bar");
    EXPECT_EQ(dlg.A1_fmt, 3);
    EXPECT_DOUBLE_EQ(dlg.A2_ofs, 0.5);
}

TEST_F(QirPeDialogs, FourInputsWithNamesTakeOnlyThePresentInputs)
{
    // Channels 11 and 12 carry inputs 3 and 4, so rows 3 and 4 must come up disabled.
    image.CH_EN[11] = image.CH_EN[12] = false;
    TfrmAnalog3 dlg(image, threads);
    for (int i = 1; i <= 4; ++i) {
        // The order is gain, offset, format, unit, name. Input 4 gets gain 2, offset -4, format 2,
        // unit "u4" and name "N4".
        dlg.Fields[size_t(i)] = {0.5 * i, -1.0 * i, 2, "u" + std::to_string(i), "N" + std::to_string(i)};
    }
    dlg.Prepare(true);
    EXPECT_TRUE(dlg.Rows[2].edt_name->isEnabled());
    EXPECT_EQ(dlg.Rows[2].edt_name->text().toStdString(), "N2");
    EXPECT_FALSE(dlg.Rows[3].edt_name->isEnabled());
    EXPECT_FALSE(dlg.Rows[3].btnMeasureL->isEnabled());
    // An absent input shows its standard name and an empty gain, not the "N3" and 1.5 it was
    // given.
    EXPECT_EQ(dlg.Rows[3].edt_name->text().toStdString(), "A3");
    EXPECT_EQ(dlg.Rows[3].ved_gain->text().toStdString(), "");
    EXPECT_EQ(dlg.Rows[3].cbx_fmt->currentIndex(), 1);
    dlg.Rows[1].edt_name->setText("Pmp");
    // The handler is called directly because the dialog is not shown in this test.
    dlg.btnOKClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.A1_name, "Pmp");
    // OK must not take the placeholders of disabled rows over the stored values, so N3, u4 and
    // gain 2 survive.
    EXPECT_EQ(dlg.A3_name, "N3");
    EXPECT_EQ(dlg.A4_unit, "u4");
    EXPECT_EQ(dlg.A4_gain, 2);

    dlg.Prepare(false); // without names every row takes part, the names stay
    EXPECT_FALSE(dlg.Rows[1].edt_name->isEnabled());
    EXPECT_EQ(dlg.Rows[1].edt_name->text().toStdString(), "A1");
    EXPECT_TRUE(dlg.Rows[4].btnMeasureH->isEnabled());
    dlg.btnOKClick();
    // Row 1 showed "A1" while names were off; OK must not store that over "Pmp".
    EXPECT_EQ(dlg.A1_name, "Pmp");
}

TEST_F(QirPeDialogs, AnalogScalingIsWrittenAndReadBack)
{
    TfrmAnalog3 dlg(image, threads);
    dlg.sPort = logger.PortName();
    // Fills the dialog from the scaling just read from the logger, so the inputs not touched here
    // go back as they were.
    for (int i = 1; i <= 4; ++i) {
        qirpe::TAnalogInput a = image.AnalogInput(i);
        dlg.Fields[size_t(i)] = {a.Gain, a.Ofs, a.Fmt, a.Unit, a.Name};
    }
    dlg.Prepare(true);
    auto& r = dlg.Rows[1];
    for (auto [button, raw] : {std::pair{r.btnMeasureL, 400}, std::pair{r.btnMeasureH, 2000}}) {
        logger.Modify([&] { model->Values[9] = int16_t(raw); });
        button->click();
        ASSERT_TRUE(WaitUntil([&] { return button->isEnabled(); }));
    }
    // 400 counts become 4 and 2000 become 24: gain 20 / 1600 = 0.0125, offset 4 - 400 * 0.0125 =
    // -1.
    r.vedL_out->SetFloatValue(4);
    r.vedH_out->SetFloatValue(24);
    r.btnCal->click();
    EXPECT_EQ(r.ved_gain->text().toStdString(), "1.2500E-02");
    EXPECT_EQ(r.ved_ofs->text().toStdString(), "-1.0000E+00");
    r.edt_unit->setText("mA");
    dlg.btnOKClick();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    // The settings page's part: the fields go into the user scaling.
    image.A1_GAIN_USR = float(dlg.A1_gain);
    image.A1_OFS_USR = float(dlg.A1_ofs);
    image.A1_UNIT_USR = dlg.A1_unit;
    ASSERT_EQ(RunJob(threads, logger.PortName(), qirpe::cJobWriteConfig).wParam, tmDONE);
    TQirPe back, backDevice;
    ASSERT_EQ(RunJob(QirPeJobThreads(back, backDevice), logger.PortName(), qirpe::cJobReadAll).wParam, tmDONE);
    EXPECT_NEAR(back.A1_GAIN_USR, 0.0125f, 1e-6);
    EXPECT_NEAR(back.A1_OFS_USR, -1.0f, 1e-4);
}

// The counterpart for QirTa, whose image is reached through a global pointer; its job threads
// therefore take no objects, and written and read values share one image.
class QirTaDialogs : public ::testing::Test {
protected:
    QirTaDialogs() : model(std::make_shared<sim::TSimQirTa>()), logger(sim::TFamily::Crc8, model)
    {
        model->SerialNumber = 200777;
        for (int c : {2, 3, 4, 9, 10, 11, 12}) model->ChPresent[size_t(c)] = true;
        qirta::CreateQirTaGlobals(list);
        // An all-zero reply counts as none: floats and values are not 0.
        for (float& f : model->Acc) f = 0.5f;
        // Gives every channel a value of its own other than 0, from 100 on channel 0 upwards.
        for (size_t i = 0; i < model->Ch.size(); ++i) model->Ch[i] = int16_t(100 + i);
        EXPECT_EQ(RunJob(QirTaJobThreads(), logger.PortName(), qirta::cJobReadAll).wParam, tmDONE);
    }
    ~QirTaDialogs() override
    {
        // The pointers are global and outlive the fixture; cleared, they cannot lead a later test
        // to the objects of this one.
        qirta::QirTaImage = qirta::QirTaDevice = nullptr;
        ResetDeviceSettings();
    }
    commtest::TFakeClockScope clock;
    std::shared_ptr<sim::TSimQirTa> model;
    sim::TSimLogger logger;
    TQirList list;
};

TEST_F(QirTaDialogs, AccelerationCalibrationIsWrittenAndReadBack)
{
    qirta::TQirTa& image = *qirta::QirTaImage;
    TfrmCal dlg(image, QirTaJobThreads());
    dlg.sPort = logger.PortName();
    dlg.Prepare();
    dlg.show();
    // This logger offers no choice of range, so the dialog makes no radio buttons, and the title
    // below names no range.
    EXPECT_EQ(dlg.RadioButton1, nullptr);
    for (int s = 1; s <= 6; ++s) {
        const int axis = (s - 1) / 2, v = cLow[axis][(s - 1) % 2];
        logger.Modify([&] { model->Ch[size_t(2 + axis)] = Smb(v); });
        dlg.Button[size_t(s)]->click();
        ASSERT_TRUE(WaitUntil([&] { return dlg.Button[size_t(s)]->isEnabled(); }));
        EXPECT_EQ(dlg.ValidateEdit[size_t(s)]->IntValue(), v);
    }
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Kalibrierung");
    EXPECT_TRUE(dlg.Is2g_OK());
    dlg.Button13->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ApplyAccCalibration(dlg, image, false);
    ASSERT_EQ(RunJob(QirTaJobThreads(), logger.PortName(), qirta::cJobWriteConfig).wParam, tmDONE);
    // The read goes into the same image that was written from. Cleared values can pass the checks
    // below only if the logger returned them; a gain of 0 would map both readings to the offset.
    image.X2G_OFS_USR = image.X2G_GAIN_USR = image.Z2G_GAIN_USR = 0;
    ASSERT_EQ(RunJob(QirTaJobThreads(), logger.PortName(), qirta::cJobReadAll).wParam, tmDONE);
    ExpectMapsToOne(image.X2G_OFS_USR, image.X2G_GAIN_USR, cLow[0][0], cLow[0][1]);
    ExpectMapsToOne(image.Y2G_OFS_USR, image.Y2G_GAIN_USR, cLow[1][0], cLow[1][1]);
    ExpectMapsToOne(image.Z2G_OFS_USR, image.Z2G_GAIN_USR, cLow[2][0], cLow[2][1]);
}

TEST_F(QirTaDialogs, LightSensorPointIsMeasured)
{
    TfrmAnalogLight dlg(*qirta::QirTaImage, QirTaJobThreads());
    dlg.sPort = logger.PortName();
    dlg.Prepare();
    EXPECT_EQ(dlg.Rows[1].stx->text().toStdString(), "L1");
    logger.Modify([&] { model->Ch[9] = 1234; });
    dlg.Rows[1].btnMeasureH->click();
    ASSERT_TRUE(WaitUntil([&] { return dlg.Rows[1].btnMeasureH->isEnabled(); }));
    EXPECT_EQ(dlg.Rows[1].vedH_adc->IntValue(), 1234);
    // Only the high point was measured, so the low one keeps its start value.
    EXPECT_EQ(dlg.Rows[1].vedL_adc->IntValue(), 0);
}

} // namespace
