// The pages 1 to 4 of the QirTa set-up window offscreen, over a simulated
// QirTa on a pseudo-terminal: the jobs the pages ask for run on the real job
// thread and serial layer, and a new read shows what was written.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QLineEdit>
#include <QRadioButton>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>
#include <cstdlib>

#include "device/tests/CommTestSupport.h"
#include "device/uDeviceSettings.h"
#include "device/uSetupCommThreadQirTa.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "setup/common/tests/ui/HelperTestSupport.h"
#include "foundation/uLanguage1V2.h"
#include "setup/qirta/uQirTaPagesTexts.h"
#include "setup/qirta/ui/uQirTaPages.h"
#include "sim/SimLogger.h"
#include "sim/SimQirTa.h"

namespace {

using namespace helpertest;
using namespace qirtaui;
using qirta::QirTaImage;

// Answers the next message box with the button of that name and keeps its text.
void PressInNextMessageBox(TMsgDlgBtn Button, std::string* sText)
{
    // A modal box blocks the call that opens it, so this must be armed before the click that
    // brings the box up. The timer then fires inside the box's own event loop. It runs until a
    // message box appears, so arming it without one would answer some later box.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, Button, sText] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // The text is copied before the click, since the click closes the box.
        if (sText) *sText = box->text().toStdString();
        timer->stop();
        timer->deleteLater();
        // Without a button of that name the box is closed all the same; otherwise the test would
        // hang in the modal loop.
        if (auto* b = box->findChild<QAbstractButton*>(MsgDlgButtonNames[Button])) b->click();
        else box->done(0);
    });
    timer->start();
}

class QirTaPages : public ::testing::Test {
protected:
    // Each test starts with a sample logger that has been read once over the serial layer, so the
    // pages find a filled image. The read is checked with EXPECT because a constructor cannot use
    // ASSERT.
    QirTaPages() : model(std::make_shared<sim::TSimQirTa>()), logger(sim::TFamily::Crc8, model)
    {
        sim::FillQirTaSample(*model);
        // The globals must exist before the context is filled, because ctx.Image takes QirTaImage
        // as it is at that moment. The port and the serial number are asked for anew at each call.
        qirta::CreateQirTaGlobals(list);
        ctx.Image = QirTaImage;
        ctx.Logs = &logs;
        ctx.Port = [this] { return logger.PortName(); };
        ctx.SerialNumber = [] { return qirta::QirTaDevice->SN; };
        ctx.DemoMode = [] { return false; };
        EXPECT_EQ(Job(qirta::cJobReadAll), tmDONE);
    }
    ~QirTaPages() override
    {
        // The image, the device and the device settings are global and outlive the fixture.
        // Without this a test that turns on InternalMode would pass it on to the next one.
        qirta::QirTaImage = qirta::QirTaDevice = nullptr;
        ResetDeviceSettings();
    }

    WPARAM Job(int Code)
    {
        // Noting the code lets a test set lastJob to 0 before a click and see afterwards whether
        // the page asked for a job at all.
        lastJob = Code;
        return RunJob(QirTaJobThreads(), logger.PortName(), Code).wParam;
    }
    // The window's part: runs the job a page asks for.
    void Serve(TQirTaPage& p)
    {
        // Page and fixture live in one thread, so the signal calls the lambda directly. When
        // click() returns, the job has ended and status and result can be checked. With the page
        // as context object, the connection ends with the page.
        QObject::connect(&p, &TQirTaPage::StartJobRequested, &p, [this](int Code, const QString& Status) {
            status = Status.toStdString();
            result = Job(Code);
        });
    }
    void Picture(QWidget& w, const std::string& name)
    {
        // Pictures are taken only if the environment variable names a directory; an ordinary run
        // writes none.
        if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
            w.grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    }

    commtest::TFakeClockScope clock;
    // The model stands before the logger because the logger's initialiser takes it, and members
    // are built in the order of declaration.
    std::shared_ptr<sim::TSimQirTa> model;
    sim::TSimLogger logger;
    TQirList list;
    setup::TAuditPieces logs{qirta::cChannels};
    TQirTaPagesContext ctx;
    int lastJob = 0;
    WPARAM result = 0;
    std::string status;
};

// Page 0's controls as the window has them.
struct TPage0 {
    // The host is the parent of the five group boxes and deletes them; the other controls are
    // plain members.
    QWidget host;
    QTabWidget tabs;
    QCheckBox chkLimitEn, chkAckAlarm, chkFreeze;
    std::array<QCheckBox*, 5> chkLimit{};
    QComboBox cbx1, cbx4;
    TPage0()
    {
        for (auto& b : chkLimit) b = new QCheckBox(&host);
        for (int k = 0; k < 5; ++k) tabs.addTab(new QWidget, QString::number(k));
        // Item 0 is off, 1 is t1 and the fast rates start at 2. The acceleration list alone ends
        // with the peak item, index 9, which is not a fast rate.
        cbx1.addItems({"aus", "t1", "1", "2", "3", "4", "5", "6", "7", "t1 Peak"});
        cbx4.addItems({"aus", "t1", "1", "2", "3", "4", "5", "6", "7"});
    }
    TQirTaPage0Controls Controls()
    {
        // The page gets pointers into this struct, so the struct must outlive it. The tests
        // declare p0 before the page, which makes it go last.
        return {&chkLimitEn, chkLimit, &chkAckAlarm, &chkFreeze, &cbx1, &cbx4, &tabs};
    }
};

QComboBox* Combo(TfrmQirTaLimitsPage& p, int ch, int col)
{
    // Rows are channel numbers, as absent channels are hidden and not removed. The cast is
    // unchecked: columns 1 and 2, record limit and alarm, hold the lists.
    return static_cast<QComboBox*>(p.LimitTable->cellWidget(ch, col));
}
TValidateEdit* Number(TfrmQirTaLimitsPage& p, int ch, int col)
{
    // Also unchecked; column 3 holds the edit field for L1.
    return static_cast<TValidateEdit*>(p.LimitTable->cellWidget(ch, col));
}

} // namespace

TEST_F(QirTaPages, LimitsTableShowsTheLoggerAndWritesItBack)
{
    TPage0 p0;
    TfrmQirTaLimitsPage page(ctx);
    page.BindPage0(p0.Controls());
    page.resize(700, 400);
    page.show();
    // Show() fills the table from the image, whereas show() above is Qt's and just makes the
    // widget visible. The two are independent.
    page.Show();
    EXPECT_FALSE(page.LimitTable->isRowHidden(0));
    EXPECT_TRUE(page.LimitTable->isRowHidden(8));  // absent
    EXPECT_TRUE(page.LimitTable->isRowHidden(16)); // the marker has no limits row
    EXPECT_EQ(Combo(page, 0, 1)->currentIndex(), 1);
    EXPECT_EQ(Combo(page, 0, 2)->currentIndex(), 2);
    EXPECT_EQ(Combo(page, 5, 1)->currentText().toStdString(), ">L2");
    EXPECT_EQ(page.LimitTable->item(5, 5)->text().toStdString(), " %");
    EXPECT_TRUE(p0.chkLimitEn.isChecked());
    // The boxes stand for groups of channels: 0 is pressure, 2 humidity and 3 temperature.
    EXPECT_TRUE(p0.chkLimit[0]->isChecked());
    EXPECT_TRUE(p0.chkLimit[2]->isChecked());
    EXPECT_FALSE(p0.chkLimit[3]->isChecked());
    EXPECT_TRUE(p0.chkAckAlarm.isEnabled());
    EXPECT_TRUE(p0.tabs.isTabEnabled(1));
    Picture(page, "qirta_page1_limits");

    // The temperature gets an alarm "<L1" at 5.5 °C; the pressure limits go.
    Combo(page, 7, 2)->setCurrentIndex(1);
    // Setting the index in code does not emit activated, which Qt sends for a user's choice. It is
    // emitted by hand so that the page takes the change over.
    emit Combo(page, 7, 2)->activated(1);
    Number(page, 7, 3)->setText("5.5");
    // setText clears the modified flag, so it is set again to make the value count as typed.
    Number(page, 7, 3)->setModified(true);
    Combo(page, 0, 1)->setCurrentIndex(0);
    emit Combo(page, 0, 1)->activated(0);
    Combo(page, 0, 2)->setCurrentIndex(0);
    emit Combo(page, 0, 2)->activated(0);
    QirTaImage->REC_FAST = qirta::cFAST_OFF; // as the recording collect leaves it
    QirTaImage->REC_CTRL = 0;
    logs.Clear();
    EXPECT_TRUE(page.CollectLimits());
    // The piece names just the alarm, because channel 7 has no record limit.
    EXPECT_EQ(logs.Entry(7), ", AL:<L1, L1=5.5");
    EXPECT_EQ(QirTaImage->LIMITS[0].RL + QirTaImage->LIMITS[0].AL, 0);
    ASSERT_EQ(Job(qirta::cJobWriteRecordSetup), tmDONE);
    // The alarm goes first and the record limit second: alarm item 1, "<L1", and no record limit.
    EXPECT_EQ(model->Limits[7].Code, EncodeLimitCode(1, 0));

    // A new read shows what was written.
    QirTaImage->LIMITS[7] = {};
    ASSERT_EQ(Job(qirta::cJobReadAll), tmDONE);
    page.Show();
    EXPECT_EQ(Combo(page, 7, 2)->currentIndex(), 1);
    EXPECT_EQ(Number(page, 7, 3)->text().toStdString(), "5.5");
    EXPECT_EQ(Combo(page, 0, 1)->currentIndex(), 0);
    EXPECT_FALSE(p0.chkLimit[0]->isChecked());
    // The group boxes follow the table: pressure lost both its limits, and temperature gained an
    // alarm.
    EXPECT_TRUE(p0.chkLimit[3]->isChecked());
}

// A table filled before its page was ever shown gets its rows' height when
// the page is shown, not that of the hidden page.
TEST_F(QirTaPages, LimitsTableIsLaidOutWhenThePageIsShown)
{
    TPage0 p0;
    TfrmQirTaLimitsPage page(ctx);
    page.BindPage0(p0.Controls());
    // Filling before showing is the order under test, the reverse of the tests around it.
    page.Show(); // after a read, the page not shown yet
    page.resize(700, 700);
    page.show();
    // The final size is known once the window is really on screen, so the row height is not
    // checked before that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(page.LimitTable->rowHeight(0), 30);
    EXPECT_EQ(page.LimitTable->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(QirTaPages, FastRateGivesTheFastCellsAndClearsThem)
{
    TPage0 p0;
    TfrmQirTaLimitsPage page(ctx);
    page.BindPage0(p0.Controls());
    page.Show();
    qirtapages::TLimitTable t = page.Table();
    // Channel 3 is an acceleration axis and channel 10 an analog input. Both get a record limit,
    // to see which of them a fast rate clears.
    t.RL[3] = 3;
    t.RL[10] = 2;
    page.SetTable(t);
    p0.cbx1.setCurrentIndex(4); // ~400 Hz
    page.UpdateLimitFastMode();
    // In fast mode the record list has two entries. The old choice 3 does not exist there and
    // falls back to 0, and the alarm can merely follow the record limit.
    EXPECT_EQ(Combo(page, 3, 1)->count(), 2);
    EXPECT_EQ(Combo(page, 3, 1)->currentIndex(), 0);
    EXPECT_EQ(Combo(page, 3, 2)->itemText(1).toStdString(), "wie Record Limit");
    EXPECT_EQ(page.LimitTable->item(3, 0)->background().color(), QColor(Qt::red));
    EXPECT_EQ(page.Table().RL[10], 2);

    // The analog list stands on a fast rate, yet no fast mode results while acceleration is on
    // peak, and the acceleration row gets its five entries back. Fast analog takes effect once
    // acceleration is on t1.
    p0.cbx1.setCurrentIndex(9); // "t1 Peak": no fast rows
    p0.cbx4.setCurrentIndex(2);
    page.UpdateLimitFastMode();
    EXPECT_EQ(Combo(page, 3, 1)->count(), 5);
    EXPECT_EQ(page.Table().LimitFast, 0);
    p0.cbx1.setCurrentIndex(1);
    page.UpdateLimitFastMode();
    EXPECT_EQ(page.Table().LimitFast, qirta::cFAST_ADC);
    // The limit of 2, untouched by the fast acceleration above, goes now that its own channel is
    // fast.
    EXPECT_EQ(page.Table().RL[10], 0);
    EXPECT_EQ(Combo(page, 10, 1)->count(), 3);
    EXPECT_EQ(Number(page, 10, 3)->text().toStdString(), "");
    EXPECT_FALSE(Number(page, 10, 3)->isEnabled());
}

// The fast-analog L1 cell of channels 9 to 12 is an empty cell that takes
// nothing typed, also when the page is shown again.
TEST_F(QirTaPages, FastAnalogL1CellStaysEmptyWhenThePageIsShownAgain)
{
    TPage0 p0;
    TfrmQirTaLimitsPage page(ctx);
    page.BindPage0(p0.Controls());
    page.resize(700, 450);
    page.show();
    page.Show();
    p0.cbx1.setCurrentIndex(1);
    p0.cbx4.setCurrentIndex(2);
    page.UpdateLimitFastMode();
    ASSERT_EQ(page.Table().LimitFast, qirta::cFAST_ADC);
    // The table keeps a number for L1 although the cell shows none. It is noted here to prove that
    // the typing below does not reach it.
    const float before = page.Table().Value1[10];
    for (int round = 0; round < 2; ++round) {
        page.hide();
        page.show();
        page.Show();
        // Show() refills the table, so the fast mode is applied again after it, and the cell must
        // end up empty both times.
        page.UpdateLimitFastMode();
        TValidateEdit* cell = Number(page, 10, 3);
        EXPECT_EQ(cell->text().toStdString(), "") << round;
        EXPECT_FALSE(cell->isEnabled()) << round;
        QTest::keyClicks(cell, "5");
        QTest::keyClick(cell, Qt::Key_Return);
        EXPECT_EQ(cell->text().toStdString(), "") << round;
        EXPECT_EQ(page.Table().Value1[10], before) << round;
    }
}

TEST_F(QirTaPages, GroupBoxesOpenTheLimitsPageAndFreezingKeepsPageZero)
{
    TPage0 p0;
    TfrmQirTaLimitsPage page(ctx);
    page.BindPage0(p0.Controls());
    page.Show();
    // click() does nothing on a disabled box, and then the unchanged tick checked below would
    // prove nothing.
    ASSERT_TRUE(p0.chkLimit[0]->isEnabled());
    const bool before = p0.chkLimit[0]->isChecked();
    // The box only displays whether the group has limits. A click opens the limits page and leaves
    // the tick as it was.
    p0.chkLimit[0]->click();
    EXPECT_EQ(p0.chkLimit[0]->isChecked(), before);
    EXPECT_EQ(p0.tabs.currentIndex(), 1);
    page.btnLimitsBack->click();
    EXPECT_EQ(p0.tabs.currentIndex(), 0);

    p0.chkLimitEn.click(); // off: boxes, the page and the acknowledgement go
    EXPECT_FALSE(p0.chkLimit[0]->isEnabled());
    EXPECT_FALSE(p0.tabs.isTabEnabled(1));
    EXPECT_FALSE(p0.chkAckAlarm.isEnabled());
    // setChecked works on a disabled box too, so the page has to take the tick away itself while
    // the limits are off.
    p0.chkAckAlarm.setChecked(true);
    page.UpdateAckAlarm();
    EXPECT_FALSE(p0.chkAckAlarm.isChecked());

    p0.chkFreeze.setChecked(true);
    // Frozen, the window refuses to go from page 0 to the limits page but still allows the way
    // back to page 0.
    EXPECT_FALSE(page.PageChanging(0, 1));
    EXPECT_TRUE(page.PageChanging(2, 0));
    // A frozen window keeps its table over a read.
    qirtapages::TLimitTable t = page.Table();
    // This alarm is set in the table and not in the image, so a refill from the image would lose
    // it.
    t.AL[6] = 3;
    page.SetTable(t);
    page.Show();
    EXPECT_EQ(page.Table().AL[6], 3);
}

TEST_F(QirTaPages, ConfigurationPageWritesJob6AndReadsBack)
{
    TfrmQirTaSettingsPage page(ctx);
    Serve(page);
    page.resize(900, 520);
    page.LayoutSettingsPage();
    page.Show();
    // isVisible() is true only when the parents are shown as well, so the page is shown before the
    // groups are checked.
    page.show();
    EXPECT_TRUE(page.gbxSettingsAnalog4->isVisible());
    EXPECT_FALSE(page.gbxSettingsAnalog5->isVisible());
    EXPECT_TRUE(page.gbxSettingsACC->isVisible());
    EXPECT_FALSE(page.rbn10g->isVisible());
    EXPECT_EQ(page.edtQirName->text().toStdString(), QirTaImage->NAME);
    EXPECT_EQ(page.edtA_name_4[2]->text().toStdString(), QirTaImage->A3_NAME_USR);
    EXPECT_EQ(page.cbxSetupCalRH->currentIndex(), 1);
    // The calibration fields stay locked until chkSetupCalEn is ticked further down.
    EXPECT_FALSE(page.vedCal[0]->isEnabled());
    Picture(page, "qirta_page2_misc");

    page.edtQirName->setText("Halle 2");
    page.vedA_gain_4[1]->setText("2.5");
    page.chkSetupCalEn->click();
    EXPECT_TRUE(page.vedCal[0]->isEnabled());
    page.cbxSetupCalRH->setCurrentIndex(0);
    // A leftover from some earlier write. The page has to clear the pieces before adding its own,
    // or this one would be logged again.
    logs.Add(3, "stale");
    page.btnCfgWrite->click();
    EXPECT_EQ(lastJob, qirta::cJobWriteConfig);
    EXPECT_EQ(status, "QIR wird beschrieben..");
    ASSERT_EQ(result, tmDONE);
    EXPECT_EQ(logs.Entry(3), "");
    // Entry -1 collects many settings in one text, so the test searches for parts of it. Index 1
    // of the gain fields is input A2.
    EXPECT_NE(logs.Entry(-1).find(", A2:ofs=0, gain=2.5, unit=mV"), std::string::npos) << logs.Entry(-1);
    EXPECT_NE(logs.Entry(-1).find("SMB:2g, NAME:Halle 2"), std::string::npos) << logs.Entry(-1);

    // With the name emptied in the image, "Halle 2" can appear again only if the logger stored it.
    QirTaImage->NAME.clear();
    ASSERT_EQ(Job(qirta::cJobReadAll), tmDONE);
    page.Show();
    EXPECT_EQ(page.edtQirName->text().toStdString(), "Halle 2");
    // The field shows the gain in its own number format, so 2.5 comes back as 2.5000E+00.
    EXPECT_EQ(page.vedA_gain_4[1]->text().toStdString(), "2.5000E+00");
    EXPECT_EQ(page.cbxSetupCalRH->currentIndex(), 0);

    page.btnAnalogDefault4->click();
    EXPECT_EQ(page.edtA_unit_4[0]->text().toStdString(), "cnts");
    EXPECT_EQ(page.vedAnalogPre_4->text().toStdString(), "1");
}

TEST_F(QirTaPages, ConfigurationPageOfALightLogger)
{
    // The image is changed directly and no read follows, since a read would bring back the
    // simulated logger's own configuration.
    QirTaImage->INT_CFG.Include(qirta::cINT_LIGHT);
    QirTaImage->CH_EN[2] = QirTaImage->CH_EN[3] = QirTaImage->CH_EN[4] = false;
    TfrmQirTaSettingsPage page(ctx);
    page.resize(900, 520);
    page.LayoutSettingsPage();
    page.Show();
    page.show();
    EXPECT_FALSE(page.gbxSettingsAnalog4->isVisible());
    EXPECT_TRUE(page.gbxSettingsAnalog5->isVisible());
    EXPECT_FALSE(page.gbxSettingsACC->isVisible());
    // The first input's offset of 0.5 now appears in the group for light loggers, in exponent form
    // with three decimals.
    EXPECT_EQ(page.vedA1_ofs_5->text().toStdString(), "5.000E-01");
    Picture(page, "qirta_page2_misc_light");
}

TEST_F(QirTaPages, FormatAsksThenRunsJob7)
{
    TfrmQirTaFormatPage page(ctx);
    Serve(page);
    page.resize(700, 400);
    page.show();
    EXPECT_EQ(page.Memo1->toPlainText().split("\n").size(), 5);
    Picture(page, "qirta_page3_format");

    // The fixture's first read left its code here; 0 makes sure that a job after "No" would be
    // noticed.
    lastJob = 0;
    std::string question;
    PressInNextMessageBox(mbNo, &question);
    page.btnFormat->click();
    EXPECT_NE(question.find("Wollen Sie wirklich den Speicher formatieren ?"), std::string::npos);
    EXPECT_EQ(lastJob, 0);

    PressInNextMessageBox(mbYes, nullptr);
    page.btnFormat->click();
    EXPECT_EQ(lastJob, qirta::cJobFormat);
    EXPECT_EQ(status, "QIR wird formatiert..");
    ASSERT_EQ(result, tmDONE);
    EXPECT_GT(model->ErasedPages, 0);
    // The window normally passes progress and completion on to the page. Here the test makes both
    // calls itself after the job.
    page.FormatProgress(40);
    EXPECT_EQ(page.pgbFormat->value(), 40);
    std::string done;
    PressInNextMessageBox(mbOK, &done);
    page.FormatDone();
    EXPECT_EQ(done, "Formatierung erfolgreich beendet !");
    EXPECT_EQ(page.pgbFormat->value(), 100);
}

TEST_F(QirTaPages, FactoryPageRefusesMissingSensorsAndRoundTripsUnchanged)
{
    // A logger whose masks agree with its channels: every group, four inputs
    // and bit 13, which no control of the page stands for.
    logger.Modify([&] {
        // 0x3EFF has bits 0 to 7 and 9 to 13 set, and bit 8 clear.
        model->ChMask = 0x3EFF;
        model->ChMask2 = 0x3EFF;
        model->Accu = 1500;
    });
    DeviceSettings().InternalMode = [] { return true; }; // the masks are read in the internal mode
    ASSERT_EQ(Job(qirta::cJobReadAll), tmDONE);             // job 9 only checks the serial number
    TfrmQirTaInternPage page(ctx);
    Serve(page);
    page.resize(700, 450);
    page.show();
    page.btnInternRead->click();
    EXPECT_EQ(lastJob, qirta::cJobCheckSerialNo);
    ASSERT_EQ(result, tmDONE);
    page.Show();
    EXPECT_EQ(page.osfSN->text().toStdString(), "200777");
    Picture(page, "qirta_page4_intern");
    // Noted after the read and before any edit, for comparison with what the write leaves in the
    // logger.
    const uint16_t mask = model->ChMask, mask2 = model->ChMask2;
    const uint16_t accu = model->Accu;

    page.CheckListBox2->item(0)->setCheckState(Qt::Unchecked);
    // One list says which sensors exist, the other which are active. Removing a sensor from the
    // first while ticking it in the second makes the contradiction that the page must refuse.
    page.CheckListBox1->item(0)->setCheckState(Qt::Checked);
    std::string refusal;
    PressInNextMessageBox(mbOK, &refusal);
    lastJob = 0;
    page.btnInternWrite->click();
    EXPECT_EQ(refusal, "Nicht vorhandene Sensoren können nicht aktiviert werden !");
    EXPECT_EQ(lastJob, 0);

    // Filling the page again undoes both ticks, so this write sends the settings just as they were
    // read.
    page.Show();
    page.btnInternWrite->click();
    EXPECT_EQ(lastJob, qirta::cJobWriteFactory);
    ASSERT_EQ(result, tmDONE);
    // Bit 13 has no control, so the mask stays equal only if the page carries the bit over from
    // the image instead of building the mask from its ticks alone.
    EXPECT_EQ(model->ChMask, mask);
    EXPECT_EQ(model->ChMask2, mask2);
    EXPECT_EQ(model->Accu, accu);
}

// The factory page's captions, its serial field of eleven digits and the
// refusal of a serial number beyond 32 bits, typed as a user types it.
TEST_F(QirTaPages, FactoryPageCaptionsAndSerialNumberRefusal)
{
    DeviceSettings().InternalMode = [] { return true; };
    ASSERT_EQ(Job(qirta::cJobReadAll), tmDONE);
    TfrmQirTaInternPage page(ctx);
    Serve(page);
    page.show();
    page.Show();
    // Captions of group boxes, buttons and labels go into one list, so the check finds a missing
    // or misspelt text but not one in the wrong place.
    std::vector<std::string> shown;
    for (const QGroupBox* g : page.findChildren<QGroupBox*>()) shown.push_back(g->title().toStdString());
    for (const QAbstractButton* b : page.findChildren<QAbstractButton*>()) shown.push_back(b->text().toStdString());
    for (const QLabel* l : page.findChildren<QLabel*>()) shown.push_back(l->text().toStdString());
    for (const char* want : {"Analoge Eingänge", "keine", "1x (Licht=A1) (bis V1.12)", "4x (A1..A4)",
                             "keine, Licht SFH (ab V1.14)", "Intersema", "Barometer", "14 bar",
                             "T-Kompensation 2.Ordnung", "negierte Datenleitung", "ADXL", "Kalibrieren",
                             "Akku-Kapazität", "mAh", "Sonstiges", "SD-Karten-Einheit",
                             "DEZUZ: Shocksteuerung (ab V1.14)", "Lesen", "Schreiben",
                             "Hinweis: Die Einstellungen werden erst nach einem Power-On-Reset übernommen !"})
        EXPECT_NE(std::find(shown.begin(), shown.end(), want), shown.end()) << want;
    EXPECT_EQ(page.vedInternAccu->maxLength(), 5);

    page.osfSN->clear();
    QTest::keyClicks(page.osfSN, "123456789012");
    // The twelfth digit is dropped. The eleven that remain, 12345678901, are above 4294967295, the
    // largest 32-bit number, and lead to the refusal.
    EXPECT_EQ(page.osfSN->text().toStdString(), "12345678901");
    std::string refusal;
    PressInNextMessageBox(mbOK, &refusal);
    lastJob = 0;
    QTest::mouseClick(page.btnInternWrite, Qt::LeftButton);
    EXPECT_EQ(refusal, "Ungültige Seriennummer !");
    EXPECT_EQ(lastJob, 0);
}

TEST_F(QirTaPages, EnglishTableReplacesCaptionsAndLists)
{
    // The language is switched before the pages are built, because they take their captions when
    // they are created.
    ApplyLanguageTexts(QirTaPagesLanguageTable(), 1);
    TfrmQirTaLimitsPage limits(ctx);
    TfrmQirTaFormatPage format(ctx);
    TfrmQirTaSettingsPage settings(ctx);
    const std::string header = limits.LimitTable->horizontalHeaderItem(0)->text().toStdString();
    const std::string item = Combo(limits, 0, 1)->itemText(0).toStdString();
    // value(1) is the second line, and an empty text if the memo has fewer lines.
    const std::string memo = format.Memo1->toPlainText().split("\n").value(1).toStdString();
    const std::string write = settings.btnCfgWrite->text().toStdString();
    // The texts are shared by the whole program, so German is put back for the tests that follow;
    // the English captions were copied before that.
    ApplyLanguageTexts(QirTaPagesLanguageTable(), 0);
    EXPECT_EQ(header, "Channel");
    EXPECT_EQ(item, "inactive");
    EXPECT_EQ(memo, "All data in the QIR will be deleted irrevocably!");
    EXPECT_EQ(write, "Write miscellaneous");
    // A page that already exists takes up a new language when it loads its texts again.
    limits.LoadLanguageRes();
    EXPECT_EQ(limits.LimitTable->horizontalHeaderItem(0)->text().toStdString(), "Kanal");
}
