#include "tools/qir2csv/ui/uMain.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/tests/ui/ScreenFit.h"

#include "foundation/tests/TempSettings.h"
#include "foundation/tests/ui/ShownTexts.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "tools/qir2csv/tests/QirFixture.h"
#include "tools/qir2csv/uConvertThread.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

class Qir2CsvWindow : public TTempSettings {
protected:
    void SetUp() override
    {
        TTempSettings::SetUp();
        InstallQtSynchronize();
        FormatSettings = TFormatSettings{};
        ProgramExitCode = 0;
        SetCommandLine({"qir2csv"});
    }
    void TearDown() override
    {
        SetCommandLine({"qir2csv"});
        FormatSettings = TFormatSettings{};
        TTempSettings::TearDown();
    }
    std::string In() const { return Dir() + "/in.qir"; }
    void WriteInput(int Blocks = 3)
    {
        TQirFixture q(In());
        q.Start(ExampleStart()).Strings(btModule, {"M"}).Strings(btChannel, {"A"});
        for (int i = 0; i < Blocks; ++i) q.Data({{double(i), {float(i)}}});
    }
};

} // namespace

// Stored entries come back; an index outside a list selects the first entry;
// a typed extension is kept as text with index -1.
TEST_F(Qir2CsvWindow, StoredSettingsSelectTheirEntries)
{
    RegCsv.iListSeparator = 2;
    RegCsv.iNumberFormat = 7;
    RegCsv.iNanFormat = 2;
    RegCsv.iTimeColumn = 4;
    RegCsv.iDateFormat = -1;
    RegCsv.sDateFormat = "dd.mm.yyyy";
    RegCsv.iFileExt = -1;
    RegCsv.sFileExt = "dat";
    WriteSettings("qir2csv.exe");
    ReadSettings("qir2csv.exe");

    TForm1 w;
    EXPECT_EQ(w.cbxColumn->currentIndex(), 2);
    EXPECT_EQ(w.cbxNumber->currentIndex(), 0);
    EXPECT_EQ(w.cbxNaN->currentIndex(), 2);
    EXPECT_EQ(w.cbxTimeColumn->currentIndex(), 4);
    EXPECT_EQ(w.cbxDateFormat->currentText(), "dd.mm.yyyy");
    EXPECT_EQ(w.cbxTimeFormat->currentText(), "Systemeinstellung [HH:mm:ss]");
    EXPECT_EQ(w.cbxFileExt->currentText(), "dat");
    EXPECT_FALSE(w.cbxDateFormat->isHidden()); // a date/time layout shows its format rows
    EXPECT_EQ(w.windowTitle().toStdString(), "Qir Csv V" + GetFileVersionStr(ExeName()));

    w.ApplySettings();
    EXPECT_EQ(CsvOptions.CsvSeparator, '\t');
    EXPECT_EQ(CsvOptions.CsvNumberFormat, 0);
    EXPECT_EQ(CsvOptions.CsvDateFormat, "dd.mm.yyyy");
    EXPECT_EQ(CsvOptions.CsvTimeFormat, "HH:mm:ss");
    EXPECT_EQ(RegCsv.iTimeFormat, 0);
    EXPECT_EQ(RegCsv.iFileExt, -1);
    EXPECT_EQ(RegCsv.sFileExt, "dat");

    // Seconds: the format rows go.
    w.cbxTimeColumn->setCurrentIndex(1);
    EXPECT_TRUE(w.cbxDateFormat->isHidden());
    EXPECT_TRUE(w.cbxTimeFormat->isHidden());
}

TEST_F(Qir2CsvWindow, SettingsAreStoredOnlyBySave)
{
    {
        TForm1 w;
        w.cbxNaN->setCurrentIndex(1);
        w.cbxFileExt->setEditText("txt");
        w.ApplySettings();
        EXPECT_EQ(RegCsv.iFileExt, 1);
    }
    ReadSettings("qir2csv.exe");
    EXPECT_EQ(RegCsv.iNanFormat, 0); // not saved: this run only
    {
        TForm1 w;
        w.cbxNaN->setCurrentIndex(2);
        w.btnSave->click();
    }
    ReadSettings("qir2csv.exe");
    EXPECT_EQ(RegCsv.iNanFormat, 2);
    EXPECT_EQ(RegCsv.sDateFormat, "yyyy-MM-dd"); // the system format at the time of storing
}

TEST_F(Qir2CsvWindow, SystemDecimalSeparatorComesBack)
{
    TForm1 w;
    EXPECT_EQ(w.cbxDecimal->itemText(0), "Systemeinstellung [.]");
    w.cbxDecimal->setCurrentIndex(2);
    w.ApplySettings();
    EXPECT_EQ(FormatSettings.DecimalSeparator, ',');
    w.cbxDecimal->setCurrentIndex(0);
    w.ApplySettings();
    EXPECT_EQ(FormatSettings.DecimalSeparator, '.');
}

// The typed extension is part of the output path: anything but a plain
// extension falls back to "csv".
TEST_F(Qir2CsvWindow, TypedExtensionMustBePlain)
{
    TForm1 w;
    for (const char* bad : {"../x", "a/b", "a\\b", ".."}) {
        SCOPED_TRACE(bad);
        w.cbxFileExt->setEditText(bad);
        w.ApplySettings();
        EXPECT_EQ(RegCsv.sFileExt, "csv");
        EXPECT_EQ(RegCsv.iFileExt, 0);
    }
}

// Start: the chosen file is converted next to itself with the chosen extension.
TEST_F(Qir2CsvWindow, StartConvertsTheChosenFile)
{
    WriteInput();
    TForm1 w;
    w.cbxFileExt->setEditText("dat");
    WhenModal(
        [&](QWidget* d) {
            d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(In()));
            static_cast<QDialog*>(d)->accept();
        },
        "QFileDialog");
    w.btnStart->click();
    ASSERT_TRUE(w.Converting());
    EXPECT_FALSE(w.btnStart->isEnabled());
    ASSERT_TRUE(SpinUntil([&] { return !w.Converting(); }));
    EXPECT_EQ(ProgramExitCode, 1);
    EXPECT_EQ(w.Edit1->text().toStdString(), "3 Messwerte konvertiert. [" + Dir() + "/in.dat]");
    EXPECT_TRUE(std::filesystem::exists(Dir() + "/in.dat"));
    EXPECT_EQ(RegCommon.sRegFileDir, In());
    EXPECT_TRUE(w.btnStart->isEnabled());
}

// A failed conversion leaves its reason in the status line: the input that is
// no measurement file says so, a missing one has the system's reason.
TEST_F(Qir2CsvWindow, FailureShowsItsText)
{
    std::ofstream(Dir() + "/text.qir") << "no measurement file";
    struct TCase {
        std::string in;
        int code;
        std::string text;
    };
    const TCase cases[] = {
        {Dir() + "/text.qir", 1000, "FEHLER: Eingabedatei [" + Dir() + "/text.qir] ist keine Messdatei !"},
        {Dir() + "/none.qir", 1002,
         "FEHLER: Eingabedatei [" + Dir() + "/none.qir] kann nicht geöffnet werden ! " + std::strerror(ENOENT)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.in);
        SetCommandLine({"qir2csv", c.in, Dir() + "/out.csv"});
        TForm1 w;
        ASSERT_TRUE(SpinUntil([&] { return !w.Converting(); }));
        EXPECT_EQ(ProgramExitCode, c.code);
        EXPECT_EQ(w.Edit1->text().toStdString(), c.text);
    }
}

// Two parameters: the status line only, and the window closes when done.
TEST_F(Qir2CsvWindow, TwoParametersConvertAndClose)
{
    WriteInput();
    SetCommandLine({"qir2csv", In(), Dir() + "/out.csv"});
    TForm1 w;
    QSignalSpy closed(&w, &TForm1::Closed);
    EXPECT_TRUE(w.ShowMainForm());
    EXPECT_TRUE(w.GroupBox1->isHidden());
    EXPECT_TRUE(w.GroupBox2->isHidden());
    EXPECT_FALSE(w.GroupBox3->isHidden());
    ASSERT_TRUE(SpinUntil([&] { return closed.count() > 0; }));
    EXPECT_EQ(ProgramExitCode, 1);
    EXPECT_TRUE(std::filesystem::exists(Dir() + "/out.csv"));
}

// "q:y" hides the window; "q:Y" (another value) shows the full window.
TEST_F(Qir2CsvWindow, QuietSwitchIsCaseSensitiveInItsValue)
{
    WriteInput();
    for (const char* sw : {"q:y", "Q:y", "q:Y"}) {
        SCOPED_TRACE(sw);
        SetCommandLine({"qir2csv", sw, In(), Dir() + "/out.csv"});
        TForm1 w;
        QSignalSpy closed(&w, &TForm1::Closed);
        EXPECT_EQ(w.ShowMainForm(), std::string(sw) == "q:Y");
        EXPECT_FALSE(w.GroupBox2->isHidden());
        ASSERT_TRUE(SpinUntil([&] { return closed.count() > 0; }));
        EXPECT_EQ(ProgramExitCode, 1);
    }
}

// Closing while converting asks the thread to stop and refuses once; a second
// close lets the window go.
TEST_F(Qir2CsvWindow, CloseWhileConvertingStopsTheConversion)
{
    WriteInput(5);
    auto w = std::make_unique<TForm1>();
    QSignalSpy closed(w.get(), &TForm1::Closed);
    w->show();
    WhenModal(
        [&](QWidget* d) {
            d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(In()));
            static_cast<QDialog*>(d)->accept();
        },
        "QFileDialog");
    w->btnStart->click();
    ASSERT_TRUE(w->Converting());
    // The worker waits on its first answer until the event loop runs, so the
    // request reaches it before the second block.
    w->close();
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(w->ExitTimer.isActive());
    ASSERT_TRUE(SpinUntil([&] { return !w->Converting(); }));
    EXPECT_EQ(ProgramExitCode, 2);
    EXPECT_EQ(w->Edit1->text(), "Abbruch..");
    w->close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(w->ExitTimer.isActive());
}

// The window on a laptop screen in each language, with each of its groups.
TEST_F(Qir2CsvWindow, FitsTheScreenInEachLanguage)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    for (int lang : {0, 1, 2}) {
        SCOPED_TRACE(lang);
        ApplyLanguage(Qir2CsvLanguageTable(), lang);
        TForm1 w;
        w.show();
        screenfit::ExpectFits(w, "opened");
        screenfit::SaveShot(w, "qir2csv_" + std::to_string(lang));
    }
    ApplyLanguage(Qir2CsvLanguageTable(), 0);
    FormatSettings = TFormatSettings{};
}

// In English and French the window shows no German row of any table.
TEST_F(Qir2CsvWindow, EnglishAndFrenchWindowsShowNoGermanRow)
{
    shown::InEnglishAndFrench(Qir2CsvLanguageTable(), [](int) {
        TForm1 w;
        w.show();
        shown::ExpectWindowsShowNoGermanRow();
    });
}
