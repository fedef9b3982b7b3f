// The acceleration and analog calibration dialogs against the simulated QirPe
// and QirTa: the measured raw values give offsets and gains that are written
// to the logger and read back.
#include <gtest/gtest.h>

#include <QPushButton>
#include <cmath>

#include "device/tests/CommTestSupport.h"
#include "device/uDeviceSettings.h"
#include "device/uSetupCommThreadQirPe.h"
#include "device/uSetupCommThreadQirTa.h"
#include "setup/helpers/tests/ui/HelperTestSupport.h"
#include "setup/helpers/ui/uAnalog.h"
#include "setup/helpers/ui/uCal.h"
#include "setup/helpers/ui/uSetupHelperTexts.h"
#include "setup/helpers/ui/uShock.h"
#include "sim/SimLogger.h"
#include "sim/SimQirPeModel.h"
#include "sim/SimQirTa.h"

namespace {

using namespace helpertest;

// 14-bit two's complement readings, bit 14 set for the high range.
int16_t Smb(int v, bool high = false) { return int16_t((v & 0x3FFF) | (high ? 0x4000 : 0)); }

// +1 g and -1 g readings per axis (X, Y, Z) of the low range.
const int cLow[3][2] = {{1010, -1030}, {995, -1002}, {1040, -980}};

void ExpectMapsToOne(float ofs, float gain, int plus, int minus)
{
    EXPECT_NEAR(plus * gain + ofs, 1, 2e-4) << plus;
    EXPECT_NEAR(minus * gain + ofs, -1, 2e-4) << minus;
}

class QirPeDialogs : public ::testing::Test {
protected:
    QirPeDialogs() : model(std::make_shared<sim::TSimQirPe>()), logger(sim::TFamily::Crc8, model)
    {
        qirpe::RegisterQirPeModel();
        threads = QirPeJobThreads(image, device);
        EXPECT_EQ(RunJob(threads, logger.PortName(), qirpe::cJobReadAll).wParam, tmDONE);
    }
    ~QirPeDialogs() override { ResetDeviceSettings(); }

    // Presses a measure button and waits until the job has ended.
    void Measure(QPushButton* b, const std::function<bool()>& done)
    {
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        b->click();
        ASSERT_TRUE(WaitUntil(done)) << b->objectName().toStdString();
    }

    commtest::TFakeClockScope clock;
    std::shared_ptr<sim::TSimQirPe> model;
    sim::TSimLogger logger;
    TQirPe image, device;
    TJobThreadFactory threads;
};

TEST_F(QirPeDialogs, AccelerationCalibrationOfTheLowRangeIsWrittenAndReadBack)
{
    image.X10G_OFS_USR = 0.5f; // a range not measured keeps its calibration
    image.X10G_GAIN_USR = 0.25f;
    TfrmCal dlg(image, threads);
    dlg.sPort = logger.PortName();
    // Readings of an earlier run in the high range count for nothing.
    for (int s = 7; s <= 12; ++s) dlg.ValidateEdit[size_t(s)]->SetIntValue(s % 2 ? 300 : -300);
    dlg.Prepare();
    dlg.show();
    EXPECT_TRUE(dlg.RadioButton1->isChecked());
    EXPECT_EQ(dlg.RadioButton2->text().toStdString(), "8g"); // the sensor of firmware 4.x
    EXPECT_FALSE(dlg.Button[7]->isEnabled());
    EXPECT_FALSE(dlg.Button13->isEnabled());

    for (int s = 1; s <= 6; ++s) {
        const int axis = (s - 1) / 2, v = cLow[axis][(s - 1) % 2];
        logger.Modify([&] {
            model->Values = {};
            model->Values[size_t(2 + axis)] = Smb(v);
            model->Values[size_t(2 + (axis + 1) % 3)] = Smb(7); // another axis: not shown
        });
        Measure(dlg.Button[size_t(s)], [&] { return dlg.Button[size_t(s)]->isEnabled(); });
        EXPECT_EQ(dlg.ValidateEdit[size_t(s)]->IntValue(), v) << s;
        EXPECT_EQ(image.SMB_CAL_STEP, s);
        EXPECT_EQ(dlg.Button13->isEnabled(), s == 6) << s;
    }
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Kalibrierung [2g]");
    EXPECT_EQ(dlg.Label2->text().toStdString(), "Kalibrierwerte OK");
    EXPECT_EQ(dlg.Label3->text().toStdString(), "Kalibrierwerte nicht berechenbar !");
    dlg.Button13->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    ApplyAccCalibration(dlg, image, false);
    EXPECT_EQ(image.X10G_OFS_USR, 0.5f);
    EXPECT_EQ(image.X10G_GAIN_USR, 0.25f);
    ASSERT_EQ(RunJob(threads, logger.PortName(), qirpe::cJobWriteConfig).wParam, tmDONE);

    TQirPe back, backDevice;
    ASSERT_EQ(RunJob(QirPeJobThreads(back, backDevice), logger.PortName(), qirpe::cJobReadAll).wParam, tmDONE);
    for (int a = 0; a < 3; ++a) ExpectMapsToOne(*back.AccUsr(2 * a), *back.AccUsr(2 * a + 1), cLow[a][0], cLow[a][1]);
    EXPECT_NEAR(back.X10G_OFS_USR, 0.5f, 1e-4);
    EXPECT_NEAR(back.X10G_GAIN_USR, 0.25f, 1e-4);
}

TEST_F(QirPeDialogs, HighRangeStepShowsTheRangeWordAndEqualReadingsBlockOK)
{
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
    dlg.Button13->click();
    EXPECT_EQ(dlg.result(), 0);
    float ofs = 0, gain = 0;
    EXPECT_TRUE(dlg.GetResult(3, ofs, gain));
    EXPECT_FALSE(dlg.GetResult(5, ofs, gain));
    EXPECT_FALSE(dlg.GetResult(0, ofs, gain));
}

} // namespace
