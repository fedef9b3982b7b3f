// The concatenation's window: the grid (add, sort, move, delete), the buttons
// it enables, Start with the messages in the status line, and the failure texts.
#include "tools/concat/ui/uMain.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uFormat.h"
#include "foundation/tests/ui/ScreenFit.h"

#include "foundation/tests/TempSettings.h"
#include "foundation/tests/ui/ShownTexts.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "tools/concat/uConcatThread.h"
#include "tools/cutter/tests/CutFixture.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

class ConcatWindow : public TTempSettings {
protected:
    void SetUp() override
    {
        TTempSettings::SetUp();
        InstallQtSynchronize();
    }
    void Write(const std::string& sFile, double Start, double Seconds)
    {
        TQirFixture q(sFile);
        q.Start(Start).Strings(btModule, {"M"}).Strings(btChannel, {"A"}).Strings(btUnit, {"V"});
        q.Data({{Seconds, {1}}});
    }
};

} // namespace

TEST_F(ConcatWindow, GridButtonsAndAJoin)
{
    const std::string a = Dir() + "/a.qir", b = Dir() + "/b.qir", out = Dir() + "/out.qir";
    Write(a, 4000, 0);
    Write(b, 4000, 60);
    concatui::TForm1 w;
    EXPECT_EQ(w.windowTitle().toStdString(), "Qir Concat V" + GetFileVersionStr(ExeName()));
    EXPECT_FALSE(w.btnStart->isEnabled());
    EXPECT_FALSE(w.btnSort->isEnabled());
    w.AddFiles({b, a});
    EXPECT_EQ(w.GridFiles(), (std::vector<std::string>{a, b})); // the chosen names sorted
    EXPECT_EQ(w.StringGrid1->topLevelItem(1)->text(0).toStdString(), "2");
    EXPECT_TRUE(w.btnSort->isEnabled());
    EXPECT_FALSE(w.btnStart->isEnabled()); // no output yet
    w.edtOutName->setText(QString::fromStdString(out));
    EXPECT_TRUE(w.btnStart->isEnabled());

    // Dragged into the other order: b first, and a overlaps it.
    w.MoveRow(1, 0);
    EXPECT_EQ(w.GridFiles(), (std::vector<std::string>{b, a}));
    w.btnStart->click();
    EXPECT_FALSE(w.btnAdd->isEnabled());
    EXPECT_TRUE(w.btnStop->isEnabled());
    ASSERT_TRUE(SpinUntil([&] { return !w.Busy(); }));
    EXPECT_EQ(w.Edit2->text().toStdString(), "FEHLER: Zeitüberlappung in Datei [" + a + "] aufgetreten !");

    w.SortFiles();
    EXPECT_EQ(w.GridFiles(), (std::vector<std::string>{a, b}));
    w.btnStart->click();
    ASSERT_TRUE(SpinUntil([&] { return !w.Busy(); }));
    EXPECT_EQ(w.Edit2->text().toStdString(), "Erfolgreich beendet..");
    EXPECT_EQ(LookAt(out).Records.size(), 2u);

    // One row left: too few files; no row: Start disabled.
    w.StringGrid1->setCurrentItem(w.StringGrid1->topLevelItem(0));
    ASSERT_TRUE(w.btnDeleteLine->isEnabled());
    w.btnDeleteLine->click();
    EXPECT_EQ(w.GridFiles(), (std::vector<std::string>{b}));
    w.btnStart->click();
    ASSERT_TRUE(SpinUntil([&] { return !w.Busy(); }));
    EXPECT_EQ(w.Edit2->text().toStdString(), "FEHLER: Zu wenige Dateien angegeben !");
    w.btnDeleteAll->click();
    EXPECT_TRUE(w.GridFiles().empty());
    EXPECT_FALSE(w.btnStart->isEnabled());
}

// A picture for looking, not asserting: QIR_SCREENSHOT_DIR=<dir> xvfb-run -a ...
TEST_F(ConcatWindow, Screenshot)
{
    const char* dir = std::getenv("QIR_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "QIR_SCREENSHOT_DIR not set";
    concatui::TForm1 w;
    w.show();
    w.AddFiles({Dir() + "/run1.qir", Dir() + "/run2.qir", Dir() + "/run3.qir"});
    w.edtOutName->setText(QString::fromStdString(Dir() + "/all.qir"));
    SpinUntil([] { return false; }, 200);
    w.grab().save(QString(dir) + "/qir_concat.png");
}

// The window on a laptop screen in each language, with three files listed.
TEST_F(ConcatWindow, FitsTheScreenInEachLanguage)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    const TFormatSettings kept = FormatSettings;
    for (int i = 1; i <= 3; ++i) Write(Dir() + "/run" + std::to_string(i) + ".qir", 4000 + i, 60);
    for (int lang : {0, 1, 2}) {
        SCOPED_TRACE(lang);
        ApplyLanguage(ConcatLanguageTable(), lang);
        concatui::TForm1 w;
        w.show();
        screenfit::ExpectFits(w, "opened");
        w.AddFiles({Dir() + "/run1.qir", Dir() + "/run2.qir", Dir() + "/run3.qir"});
        screenfit::ExpectFits(w, "with files");
        screenfit::SaveShot(w, "concat_" + std::to_string(lang));
    }
    ApplyLanguage(ConcatLanguageTable(), 0);
    FormatSettings = kept;
}

// In English and French the window shows no German row of any table.
TEST_F(ConcatWindow, EnglishAndFrenchWindowsShowNoGermanRow)
{
    shown::InEnglishAndFrench(ConcatLanguageTable(), [](int) {
        concatui::TForm1 w;
        w.show();
        shown::ExpectWindowsShowNoGermanRow();
    });
}
