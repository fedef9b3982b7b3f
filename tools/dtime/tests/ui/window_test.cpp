// The time stretch's window: scan, the proposed dt, Weiter, and a second
// stretch of the same file without a new scan.
#include "tools/dtime/ui/uMain.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/tests/ui/ScreenFit.h"

#include "foundation/tests/TempSettings.h"
#include "foundation/tests/ui/ShownTexts.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uFormat.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "tools/cutter/tests/CutFixture.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class DTimeWindow : public TTempSettings {
protected:
    void SetUp() override
    {
        TTempSettings::SetUp();
        InstallQtSynchronize();
        FormatSettings = TFormatSettings{};
        DTimeExitCode = 0;
    }
    static void ChooseFile(const std::string& sFile)
    {
        WhenModal(
            [sFile](QWidget* d) {
                d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(sFile));
                static_cast<QDialog*>(d)->accept();
            },
            "QFileDialog");
    }
};

} // namespace

TEST_F(DTimeWindow, ScanProposesStoredDifferenceThenStretchesTwice)
{
    const std::string in = Dir() + "/in.qir";
    WriteThreeChannels(in);
    dtime::TForm1 w;
    EXPECT_EQ(w.windowTitle().toStdString(), "Qir DTime V" + GetFileVersionStr(ExeName()));
    EXPECT_FALSE(w.btnContinue->isEnabled());
    EXPECT_EQ(w.vedDiffTime->text().toStdString(), "0");
    ChooseFile(in);
    w.btnStart->click();
    ASSERT_TRUE(SpinUntil([&] { return !w.Working(); }));
    EXPECT_EQ(DTimeExitCode, cutScanned);
    EXPECT_EQ(w.edtStartTime->text().toStdString(), "2012-05-22 13:50:04");
    EXPECT_EQ(w.edtLastTime->text().toStdString(), "2012-05-22 13:50:54");
    EXPECT_EQ(w.vedDiffTime->text().toStdString(), "1");
    EXPECT_EQ(w.Edit1->text().toStdString(), "18 Messwerte gelesen.");
    ASSERT_TRUE(w.btnContinue->isEnabled());

    for (const auto& [dt, diff] : {std::pair{"50", 50.0}, std::pair{"-25", -25.0}}) {
        w.vedDiffTime->setText(dt);
        const std::string out = Dir() + "/out" + dt + ".qir";
        ChooseFile(out);
        w.btnContinue->click();
        ASSERT_TRUE(SpinUntil([&] { return !w.Working(); }));
        EXPECT_EQ(DTimeExitCode, cutDone);
        EXPECT_TRUE(w.btnStart->isEnabled());
        EXPECT_TRUE(w.btnContinue->isEnabled());
        const TCutLook l = LookAt(out);
        ASSERT_EQ(l.Records.size(), 6u);
        EXPECT_NEAR(l.Records[5].Seconds, 50 + diff, 1e-6);
        EXPECT_NEAR(l.Records[1].Seconds, 10 * (50 + diff) / 50, 1e-6);
    }
}

// A dt that is no number is refused where it stands: no save dialog, no
// file, the field marked and the status saying why; taken as 0 it would
// write an unchanged copy as if stretched.
TEST_F(DTimeWindow, ADtThatIsNoNumberIsRefused)
{
    const std::string in = Dir() + "/in.qir";
    WriteThreeChannels(in);
    dtime::TForm1 w;
    w.show();
    ChooseFile(in);
    w.btnStart->click();
    ASSERT_TRUE(SpinUntil([&] { return !w.Working(); }));
    for (const char* typed : {"e-", ""}) {
        SCOPED_TRACE(typed);
        w.vedDiffTime->setFocus();
        w.vedDiffTime->selectAll();
        QTest::keyClick(w.vedDiffTime, Qt::Key_Backspace);
        QTest::keyClicks(w.vedDiffTime, typed);
        ASSERT_EQ(w.vedDiffTime->text().toStdString(), typed);
        // A save dialog that would open is noted and closed (the watch ends with the scope).
        bool asked = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                asked = true;
                d->reject();
            }
        });
        watch.start(5);
        QTest::mouseClick(w.btnContinue, Qt::LeftButton);
        SpinUntil([] { return false; }, 100);
        EXPECT_FALSE(asked);
        EXPECT_FALSE(w.Working());
        EXPECT_EQ(w.Edit1->text().toStdString(), "'" + std::string(typed) + "' is not a valid floating point value");
        EXPECT_TRUE(w.btnContinue->isEnabled()); // to be mended and tried again
    }
    std::vector<std::string> qir;
    for (const auto& e : std::filesystem::directory_iterator(Dir()))
        if (e.path().extension() == ".qir") qir.push_back(e.path().filename().string());
    EXPECT_EQ(qir, std::vector<std::string>{"in.qir"});
}

// A file that breaks off has no last record to stretch from: its scan says
// where it breaks off and Weiter stays off.
TEST_F(DTimeWindow, AFileThatBreaksOffIsNotOfferedForAStretch)
{
    const std::string in = Dir() + "/in.qir";
    WriteThreeChannels(in);
    dtime::TForm1 w;
    ChooseFile(in);
    w.btnStart->click();
    ASSERT_TRUE(SpinUntil([&] { return !w.Working(); }));
    ASSERT_TRUE(w.btnContinue->isEnabled());
    const std::string bytes = ReadBytes(in);
    std::ofstream(in, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 4);
    ChooseFile(in);
    w.btnStart->click();
    ASSERT_TRUE(SpinUntil([&] { return !w.Working(); }));
    EXPECT_EQ(DTimeExitCode, cutFailed);
    EXPECT_NE(w.Edit1->text().toStdString().find("[" + in + "] breaks off after block"), std::string::npos)
        << w.Edit1->text().toStdString();
    EXPECT_FALSE(w.btnContinue->isEnabled());
}

// A picture for looking, not asserting: QIR_SCREENSHOT_DIR=<dir> xvfb-run -a ...
TEST_F(DTimeWindow, Screenshot)
{
    const char* dir = std::getenv("QIR_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "QIR_SCREENSHOT_DIR not set";
    WriteThreeChannels(Dir() + "/in.qir");
    dtime::TForm1 w;
    w.show();
    ChooseFile(Dir() + "/in.qir");
    w.btnStart->click();
    SpinUntil([&] { return !w.Working(); });
    SpinUntil([] { return false; }, 200);
    w.grab().save(QString(dir) + "/qir_dtime.png");
}

// The window on a laptop screen in each language, before and after a scan.
TEST_F(DTimeWindow, FitsTheScreenInEachLanguageBeforeAndAfterAScan)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    WriteThreeChannels(Dir() + "/in.qir");
    for (int lang : {0, 1, 2}) {
        SCOPED_TRACE(lang);
        ApplyLanguage(DTimeLanguageTable(), lang);
        FormatSettings = TFormatSettings{};
        dtime::TForm1 w;
        w.show();
        screenfit::ExpectFits(w, "opened");
        ChooseFile(Dir() + "/in.qir");
        w.btnStart->click();
        ASSERT_TRUE(SpinUntil([&] { return !w.Working(); }));
        screenfit::ExpectFits(w, "scanned");
        screenfit::SaveShot(w, "dtime_" + std::to_string(lang));
    }
    ApplyLanguage(DTimeLanguageTable(), 0);
    FormatSettings = TFormatSettings{};
}

// In English and French the window shows no German row of any table: at
// start, with its open and save dialogs over it, and with the status of a scan
// and of a stretch. The labels and the explanation the program keeps German
// are no row.
TEST_F(DTimeWindow, EnglishAndFrenchWindowsShowNoGermanRow)
{
    const std::string in = Dir() + "/in.qir";
    WriteThreeChannels(in);
    shown::InEnglishAndFrench(DTimeLanguageTable(), [&](int language) {
        dtime::TForm1 w;
        w.show();
        shown::ExpectWindowsShowNoGermanRow();
        const auto chooseLooking = [](const std::string& sFile) {
            WhenModal(
                [sFile](QWidget* d) {
                    shown::ExpectWindowsShowNoGermanRow();
                    d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(sFile));
                    static_cast<QDialog*>(d)->accept();
                },
                "QFileDialog");
        };
        chooseLooking(in);
        w.btnStart->click();
        ASSERT_TRUE(SpinUntil([&] { return !w.Working(); }));
        EXPECT_EQ(w.Edit1->text().toStdString(), language == 1 ? "Read 18 measurement parameters."
                                                               : "18 paramètres de mesure lus.");
        shown::ExpectWindowsShowNoGermanRow();
        chooseLooking(Dir() + "/out" + std::to_string(language) + ".qir");
        w.btnContinue->click();
        ASSERT_TRUE(SpinUntil([&] { return !w.Working(); }));
        EXPECT_EQ(DTimeExitCode, cutDone);
        shown::ExpectWindowsShowNoGermanRow();
    });
}
