// The forecast window and the shock level and axis help dialogs.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "device/uQirPe.h"
#include "setup/common/tests/ui/HelperTestSupport.h"
#include "setup/common/ui/uForecast.h"
#include "setup/common/ui/uSetupHelperTexts.h"
#include "setup/common/ui/uShock.h"

namespace {

TEST(ForecastWindow, QirPeResultsAndTheCapacityChoice)
{
    TfrmForecast f(TForecastVariant::QirPe);
    EXPECT_EQ(f.minimumSize(), QSize(320, 300));
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    qirpe::TForecastData d;
    d.RATE_P = 512, d.SIZE_P = 2, d.RATE_T = 512, d.SIZE_T = 1;
    // With 0xFFFF as capacity the list holds just its six standard batteries, from 170 to 2600
    // mAh; a capacity such as the 2200 below is put in front as a seventh entry.
    f.Execute(d, 0xFFFF);
    EXPECT_TRUE(f.isVisible());
    ASSERT_EQ(f.ComboBox1->count(), 6);
    EXPECT_EQ(f.ComboBox1->itemText(0).toStdString(), "170 mAh");
    // 712704 / 86400 = 8.25 days, shown as whole days.
    EXPECT_EQ(f.Label2->text().toStdString(), "8 Tage"); // 712704 s
    const std::string at170 = f.Label5->text().toStdString();
    // The battery forecast takes the capacity in mAs, hence mAh times 3600: 170 mAh are 612000
    // mAs.
    EXPECT_EQ(at170, forecast::FormatForecast(qirpe::GetForecastBattery(d, 170 * 3600.0)));

    // The user's choice is computed at once and stays while the window is open.
    f.ComboBox1->setCurrentIndex(5);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it itself.
    emit f.ComboBox1->activated(5);
    EXPECT_EQ(f.Label5->text().toStdString(), forecast::FormatForecast(qirpe::GetForecastBattery(d, 2600 * 3600.0)));
    // The window is still open, so the list is not rebuilt and entry 5 stays chosen, while the
    // results follow the new, empty data.
    f.Execute(qirpe::TForecastData{}, 0);
    EXPECT_EQ(f.ComboBox1->currentIndex(), 5);
    EXPECT_EQ(f.Label2->text().toStdString(), "0 min");
    // Closed and opened again: the list is built anew.
    f.close();
    f.Execute(d, 2200);
    EXPECT_EQ(f.ComboBox1->count(), 7);
    EXPECT_EQ(f.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(f.ComboBox1->itemText(0).toStdString(), "2200 mAh");
}

TEST(ForecastWindow, QirTaCardResult)
{
    TfrmForecast f(TForecastVariant::QirTa);
    qirta::TForecastData d;
    // 1600 samples a second of 6 bytes each fill the memory at 9600 bytes a second.
    d.RATE_ACC = 1.0 / 1600, d.SIZE_ACC = 6;
    f.Execute(d, 900);
    ASSERT_NE(f.Label7, nullptr);
    // Without a card the duration is still computed and shown, but greyed; bCARD only enables the
    // label.
    EXPECT_FALSE(f.Label7->isEnabled());
    EXPECT_EQ(f.ComboBox1->count(), 2);
    EXPECT_EQ(f.Label2->text().toStdString(), "14 min"); // 853 s
    EXPECT_EQ(f.Label7->text().toStdString(), "3 Tage"); // 270833 s
    d.bCARD = true;
    f.Execute(d, 900);
    EXPECT_TRUE(f.Label7->isEnabled());
}

// The QirWe forecast has its own wording; the rows of the other set-ups'
// forecast, applied with the program's table, do not replace it.
TEST(ForecastWindow, QirWeTextsAsItsOwn)
{
    struct {
        int Language;
        const char *Memory, *Battery, *Note;
    } cases[] = {
        {0, "Speicherdauer", "Lebensdauer", "Hinweis:\nDie Limit-Einstellungen werden nicht berücksichtigt"},
        {1, "Storage time", "Lifetime", "Note:\nThe limit settings are not taken into account"},
    };
    for (const auto& c : cases) {
        // Applied before the window is made, so that a row of the shared table that reached this
        // window's texts would show in it.
        ApplyLanguageTexts(SetupHelpersLanguageTable(), c.Language);
        TfrmForecast f(TForecastVariant::QirWe);
        EXPECT_EQ(f.Label1->text().toStdString(), c.Memory);
        EXPECT_EQ(f.Label4->text().toStdString(), c.Battery);
        EXPECT_EQ(f.Memo1->toPlainText().toStdString(), c.Note);
    }
    // The language holds for the whole program, and other tests compare German texts, so it is set
    // back.
    ApplyLanguageTexts(SetupHelpersLanguageTable(), 0);
}

TEST(ShockDialog, LevelAsEnteredOnlyOnOK)
{
    TQirPe model;
    TfrmShock dlg(model);
    EXPECT_EQ(dlg.vdtLevel->text().toStdString(), "2.000");
    struct TCase {
        const char* text;
        bool ok;
        double level;
    } cases[] = {{"2.000", true, 2.0}, {"-3", true, -3.0}, {"abc", false, 7.0}};
    for (const auto& c : cases) {
        double level = 7;
        // Execute blocks until the dialog closes, so the input is queued first and runs inside its
        // event loop.
        QTimer::singleShot(0, [&] {
            dlg.vdtLevel->setText(c.text);
            dlg.btnOK->click(); // does nothing for a text that is not a number
            if (dlg.isVisible()) dlg.btnCancel->click();
        });
        EXPECT_EQ(dlg.Execute(level), c.ok) << c.text;
        EXPECT_EQ(level, c.level) << c.text;
    }
    EXPECT_EQ(dlg.Label3->text().toStdString(), model.GetChUnit(2));
}

TEST(AxisHelp, TheVariantSwapsThePicture)
{
    TfrmAxisHelp help;
    // isVisible is true for a child only while its window is shown, so the pictures can be checked
    // only after this.
    help.show();
    EXPECT_TRUE(help.Image1->isVisible());
    EXPECT_FALSE(help.Image2->isVisible());
    help.ComboBox1->setCurrentIndex(1);
    EXPECT_FALSE(help.Image1->isVisible());
    EXPECT_TRUE(help.Image2->isVisible());
    help.Button1->click();
    EXPECT_FALSE(help.isVisible());
}

} // namespace
