#include "tools/cutter/ui/uMain.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/tests/ui/ColumnsShown.h"
#include "foundation/tests/ui/ScreenFit.h"

#include "foundation/tests/TempSettings.h"
#include "foundation/tests/ui/ShownTexts.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "tools/cutter/tests/CutFixture.h"
#include "tools/mat/tests/MatReader.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

using cutter::TForm1;

namespace {

class CutterWindow : public TTempSettings {
protected:
    void SetUp() override
    {
        TTempSettings::SetUp();
        InstallQtSynchronize();
        FormatSettings = TFormatSettings{};
        CutterExitCode = 0;
        PendingCsvRoute.reset();
        SetCommandLine({"qir_cutter"});
    }
    void TearDown() override
    {
        SetCommandLine({"qir_cutter"});
        PendingCsvRoute.reset();
        TTempSettings::TearDown();
    }
    std::string In() const { return Dir() + "/in.qir"; }
    static void ChooseFile(const std::string& sFile)
    {
        WhenModal(
            [sFile](QWidget* d) {
                d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(sFile));
                static_cast<QDialog*>(d)->accept();
            },
            "QFileDialog");
    }
    static std::vector<std::string> Row(const TForm1& w, int i)
    {
        std::vector<std::string> r;
        for (int c = 1; c < 4; ++c) r.push_back(w.ListView1->topLevelItem(i)->text(c).toStdString());
        return r;
    }
    void Scan(TForm1& w)
    {
        ChooseFile(In());
        w.btnStart->click();
        ASSERT_TRUE(w.Working());
        EXPECT_FALSE(w.btnStart->isEnabled());
        ASSERT_TRUE(SpinUntil([&] { return !w.Working(); }));
        EXPECT_EQ(CutterExitCode, cutScanned);
    }
};

} // namespace

// Start, scan, untick a channel, narrow the window, Weiter: the cut.
TEST_F(CutterWindow, ScanThenCut)
{
    WriteThreeChannels(In());
    TForm1 w(cpCutter);
    EXPECT_EQ(w.windowTitle().toStdString(), "Qir Cutter V" + GetFileVersionStr(ExeName()));
    EXPECT_FALSE(w.Compact());
    EXPECT_FALSE(w.btnContinue->isEnabled());
    Scan(w);
    ASSERT_EQ(w.ListView1->topLevelItemCount(), 3);
    EXPECT_EQ(Row(w, 1), (std::vector<std::string>{"M2", "B", "%rH"}));
    EXPECT_EQ(w.ListView1->topLevelItem(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(w.edtStartTime->text(), "2012-05-22 13:50:04");
    EXPECT_EQ(w.vedFirstTime->text(), "0");
    EXPECT_EQ(w.vedLastTime->text(), "50");
    EXPECT_EQ(w.Edit1->text(), "18 Messwerte gelesen..");
    EXPECT_TRUE(w.btnContinue->isEnabled());

    w.ListView1->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    w.vedFirstTime->setText("10");
    w.vedLastTime->setText("40");
    ChooseFile(Dir() + "/cut.qir");
    w.btnContinue->click();
    ASSERT_TRUE(SpinUntil([&] { return !w.Working(); }));
    EXPECT_EQ(CutterExitCode, cutDone);
    EXPECT_EQ(w.Edit1->text(), "6 Messwerte konvertiert."); // 10 s: 4 6, 20 s: 7 gap, 40 s: 10 12 (30 s empty)
    const TCutLook l = LookAt(Dir() + "/cut.qir");
    EXPECT_EQ(l.Texts.at(btChannel), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(l.Records.size(), 3u);
    // A new cut needs a new scan.
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 0);
    EXPECT_TRUE(w.vedFirstTime->text().isEmpty());
    EXPECT_FALSE(w.btnContinue->isEnabled());
    EXPECT_TRUE(w.btnStart->isEnabled());
}

// A beginning typed after the end, or a time that is no number (taken as 0,
// it would cut another window than the one asked for), is refused before the
// save dialog: nothing is written and the scan's fields stay to be mended.
TEST_F(CutterWindow, BeginningAfterTheEndOrNoNumberIsRefused)
{
    WriteThreeChannels(In());
    const struct {
        const char *First, *Last, *Status;
    } cases[] = {
        {"40", "10", "FEHLER: Der Beginn liegt nach dem Ende !"},
        {"abc", "10", "'abc' is not a valid floating point value"},
        {"0", "", "'' is not a valid floating point value"},
    };
    const auto files = [this] {
        std::vector<std::string> n;
        for (const auto& e : std::filesystem::directory_iterator(Dir())) n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    };
    for (TCutterProgram program : {cpCutter, cpMatlab})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.First) + " " + c.Last);
            TForm1 w(program);
            w.show();
            Scan(w);
            w.vedFirstTime->setText(c.First);
            w.vedLastTime->setText(c.Last);
            const std::vector<std::string> before = files();
            // A save dialog would hold the click until it is answered: returning is the test.
            QTest::mouseClick(w.btnContinue, Qt::LeftButton);
            EXPECT_FALSE(w.Working());
            EXPECT_EQ(w.Edit1->text().toStdString(), c.Status);
            EXPECT_EQ(w.ListView1->topLevelItemCount(), 3);
            EXPECT_EQ(w.vedFirstTime->text().toStdString(), c.First);
            EXPECT_TRUE(w.btnContinue->isEnabled());
            EXPECT_EQ(files(), before);
        }
}

// "Weiter" with the time fields as the scan filled them keeps the first and
// the last record: the fields show fewer digits than the times hold.
TEST_F(CutterWindow, UntouchedWindowKeepsEveryRecord)
{
    const std::vector<double> cases[] = {
        {11, 12, 13},                                       // whole seconds, not exact as days
        {2591999999.9999957, 2592000001, 2592000002.0000043}, // beyond the fields' digits
    };
    int n = 0;
    for (const std::vector<double>& seconds : cases) {
        SCOPED_TRACE(seconds.front());
        const std::string cut = Dir() + "/cut" + std::to_string(++n) + ".qir";
        {
            TQirFixture q(In());
            q.Start(ExampleStart()).Strings(btModule, {"M"}).Strings(btChannel, {"A"});
            q.Data({{seconds[0], {1}}, {seconds[1], {2}}, {seconds[2], {3}}});
        }
        for (TCutterProgram program : {cpCutter, cpMatlab}) {
            TForm1 w(program);
            Scan(w);
            if (program == cpCutter) ChooseFile(cut);
            w.btnContinue->click();
            ASSERT_TRUE(SpinUntil([&] { return !w.Working(); }));
            EXPECT_EQ(CutterExitCode, cutDone);
            if (program == cpCutter) { EXPECT_EQ(LookAt(cut).Records.size(), 3u); }
            else EXPECT_EQ(TMatReader::ReadFile(Dir() + "/in.mat").Find("QIR")->Dims, (std::vector<int32_t>{2, 3}));
        }
    }
}

// The Matlab export writes the input's name with ".mat" without asking.
TEST_F(CutterWindow, MatlabContinueReplacesTheMatFile)
{
    WriteThreeChannels(In());
    std::ofstream(Dir() + "/in.mat") << "old";
    TForm1 w(cpMatlab);
    EXPECT_EQ(w.windowTitle().toStdString(), "Qir Matlab V" + GetFileVersionStr(ExeName()));
    Scan(w);
    EXPECT_EQ(w.Edit1->toolTip(), w.Edit1->text());
    w.btnContinue->click();
    ASSERT_TRUE(SpinUntil([&] { return !w.Working(); }));
    EXPECT_EQ(CutterExitCode, cutDone);
    EXPECT_EQ(w.OutFile(), Dir() + "/in.mat");
    // No dialog named it: the status does.
    EXPECT_EQ(w.Edit1->text().toStdString(), "15 Messwerte konvertiert. Datei [" + Dir() + "/in.mat] geschrieben.");
    EXPECT_EQ(TMatReader::ReadFile(Dir() + "/in.mat").Find("QIR")->Dims, (std::vector<int32_t>{4, 5}));
}

// Command lines: four parameters cut every channel, six take count and mask;
// the window shows only its status line and closes when done.
TEST_F(CutterWindow, CommandLineCutsAndCloses)
{
    WriteThreeChannels(In());
    struct TCase {
        std::vector<std::string> params;
        std::vector<std::string> channels;
    };
    const TCase cases[] = {
        {{In(), Dir() + "/out.qir", "0", "100"}, {"A", "B", "C"}},
        {{In(), Dir() + "/out.qir", "0", "100", "3", "5"}, {"A", "C"}},
        {{In(), Dir() + "/out.qir", "0", "100", "3", "5", "CSV"}, {"A", "C"}}, // not the CSV route
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.params.size());
        std::vector<std::string> args = {"qir_cutter"};
        args.insert(args.end(), c.params.begin(), c.params.end());
        SetCommandLine(args);
        TForm1 w(cpCutter);
        QSignalSpy closed(&w, &TForm1::Closed);
        EXPECT_TRUE(w.Compact());
        EXPECT_TRUE(w.Panel1->isHidden());
        ASSERT_TRUE(SpinUntil([&] { return closed.count() > 0; }));
        EXPECT_EQ(CutterExitCode, cutDone);
        EXPECT_EQ(LookAt(Dir() + "/out.qir").Texts.at(btChannel), c.channels);
        EXPECT_FALSE(PendingCsvRoute);
    }
}

// "csv": the cut goes to a fresh hidden temporary file beside the output,
// and the converter is left for after the window; the file goes with the
// route. A cut that fails leaves no route and no file; its message names the
// output, never the temporary file.
TEST_F(CutterWindow, CsvRouteCutsToAHiddenTemporaryFile)
{
    WriteThreeChannels(In());
    std::ofstream(Dir() + "/_temp_.qir") << "stale";
    auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Dir())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = listing();
    {
        SetCommandLine({"qir_cutter", In(), Dir() + "/out.csv", "0", "100", "3", "1", "csv"});
        TForm1 w(cpCutter);
        QSignalSpy closed(&w, &TForm1::Closed);
        ASSERT_TRUE(SpinUntil([&] { return closed.count() > 0; }));
    }
    EXPECT_EQ(CutterExitCode, cutDone);
    ASSERT_TRUE(PendingCsvRoute);
    EXPECT_EQ(PendingCsvRoute->sOutFile, Dir() + "/out.csv");
    const std::string temp = PendingCsvRoute->Temp->Name();
    EXPECT_EQ(std::filesystem::path(temp).parent_path(), std::filesystem::path(Dir()));
    EXPECT_EQ(std::filesystem::path(temp).filename().string().rfind(".out.csv~", 0), 0u) << temp;
    EXPECT_EQ(LookAt(temp).Texts.at(btChannel), std::vector<std::string>{"A"});
    PendingCsvRoute.reset();
    EXPECT_EQ(listing(), before);

    const std::string none = Dir() + "/none.qir";
    SetCommandLine({"qir_cutter", none, Dir() + "/out.csv", "0", "100", "3", "1", "csv"});
    testing::internal::CaptureStderr();
    {
        TForm1 w(cpCutter);
        QSignalSpy closed(&w, &TForm1::Closed);
        ASSERT_TRUE(SpinUntil([&] { return closed.count() > 0; }));
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CutterExitCode, cutInputOpen);
    EXPECT_FALSE(PendingCsvRoute);
    EXPECT_EQ(err.find(".out.csv~"), std::string::npos) << err;
    EXPECT_EQ(listing(), before);
}

// A parameter that is no number: the conversion error on standard error, no
// job, and the window closes by itself with its own exit code.
TEST_F(CutterWindow, ParameterThatIsNoNumber)
{
    WriteThreeChannels(In());
    SetCommandLine({"qir_cutter", In(), Dir() + "/out.qir", "0", "1x0", "3", "1"});
    testing::internal::CaptureStderr();
    TForm1 w(cpCutter);
    QSignalSpy closed(&w, &TForm1::Closed);
    EXPECT_TRUE(SpinUntil([&] { return closed.count() > 0; }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "'1x0' is not a valid floating point value\n");
    EXPECT_FALSE(w.Working());
    EXPECT_EQ(CutterExitCode, cutBadParameter);
    EXPECT_FALSE(std::filesystem::exists(Dir() + "/out.qir"));
}

// Closing while a job runs stops it and waits for its answer before the
// window goes.
TEST_F(CutterWindow, CloseWaitsForTheJob)
{
    {
        TQirFixture q(In());
        q.Start(0).Strings(btModule, {"M"}).Strings(btChannel, {"A"});
        for (int i = 0; i < 20; ++i) q.Data({{double(i), {float(i)}}});
    }
    auto w = std::make_unique<TForm1>(cpCutter);
    QSignalSpy closed(w.get(), &TForm1::Closed);
    w->show();
    ChooseFile(In());
    w->btnStart->click();
    ASSERT_TRUE(w->Working());
    w->close();
    EXPECT_EQ(closed.count(), 0);
    w->close(); // asked again: still waits
    EXPECT_EQ(closed.count(), 0);
    ASSERT_TRUE(SpinUntil([&] { return closed.count() > 0; }));
    EXPECT_FALSE(w->Working());
    EXPECT_EQ(CutterExitCode, cutAborted);
    EXPECT_EQ(w->Edit1->text(), "Abbruch..");
}

// Pictures of the window after a scan and of the compact layout, for looking
// at (QIR_SCREENSHOT_DIR=<dir> xvfb-run -a build/tools/cutter/cutter_ui_tests
// --gtest_filter=Screenshots.*); nothing is asserted about their looks.
class Screenshots : public CutterWindow {};

TEST_F(Screenshots, CutterWindow)
{
    const QString dir = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set QIR_SCREENSHOT_DIR to take the pictures";
    WriteThreeChannels(In());
    for (TCutterProgram p : {cpCutter, cpMatlab}) {
        TForm1 w(p);
        w.show();
        Scan(w);
        w.ListView1->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        SpinUntil([] { return false; }, 200);
        w.grab().save(dir + (p == cpCutter ? "/cutter_scanned.png" : "/qir2mat_scanned.png"));
    }
    SetCommandLine({"qir_cutter", In(), Dir() + "/out.qir", "0", "100"});
    TForm1 w(cpCutter);
    w.show();
    SpinUntil([] { return false; }, 200);
    w.grab().save(dir + "/cutter_compact.png");
}

// The cutter's and the Matlab export's window on a laptop screen in each
// language, before and after the scan of a file.
TEST_F(CutterWindow, FitsTheScreenInEachLanguageBeforeAndAfterAScan)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    WriteThreeChannels(In());
    for (TCutterProgram p : {cpCutter, cpMatlab}) {
        for (int lang : {0, 1, 2}) {
            SCOPED_TRACE(std::to_string(int(p)) + " " + std::to_string(lang));
            ApplyLanguage(CutterLanguageTable(), lang);
            FormatSettings = TFormatSettings{};
            TForm1 w(p);
            w.show();
            screenfit::ExpectFits(w, "opened");
            const auto* list = w.findChild<QTreeWidget*>("ListView1");
            ASSERT_NE(list, nullptr);
            ExpectAllColumnsShown(*list, "opened");
            const QRect before = w.geometry();
            Scan(w);
            screenfit::ExpectFits(w, "scanned");
            ExpectAllColumnsShown(*list, "scanned");
            EXPECT_EQ(w.geometry().topLeft(), before.topLeft());
            screenfit::SaveShot(w, (p == cpCutter ? "cutter_" : "qir2mat_") + std::to_string(lang));
        }
    }
    ApplyLanguage(CutterLanguageTable(), 0);
    FormatSettings = TFormatSettings{};
}

// In English and French the window shows no German row of any table, nor does
// the date/time picker that "..." beside the beginning opens.
TEST_F(CutterWindow, EnglishAndFrenchWindowsShowNoGermanRow)
{
    WriteThreeChannels(In());
    shown::InEnglishAndFrench(CutterLanguageTable(), [this](int language) {
        {
            TForm1 w(cpCutter);
            w.show();
            shown::ExpectWindowsShowNoGermanRow();
            Scan(w);
            bool picked = false;
            WhenModal([&picked, &w, language](QWidget* d) {
                picked = true;
                EXPECT_STREQ(d->metaObject()->className(), "TDateTimeInput");
                shown::ExpectWindowsShowNoGermanRow();
                if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR")) {
                    w.grab().save(QString("%1/cutter_picker_window_%2.png").arg(dir).arg(language));
                    d->grab().save(QString("%1/cutter_picker_%2.png").arg(dir).arg(language));
                }
                QTest::keyClick(d, Qt::Key_Escape);
            });
            QTest::mouseClick(w.abtFirstTime, Qt::LeftButton);
            EXPECT_TRUE(picked);
        }
        {
            TForm1 w(cpMatlab);
            w.show();
            shown::ExpectWindowsShowNoGermanRow();
        }
    });
}
