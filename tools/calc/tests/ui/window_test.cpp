// The calculated-channel window: reading the curve list, building the curves
// to be written by dropping, moving and deleting rows, the formula cells,
// templates, the calculation with its status texts, and the command-line mode.
#include "tools/calc/ui/uMain.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/tests/ui/ScreenFit.h"
#include "tools/calc/ui/uHelp.h"

#include "datafile/uIniFile.h"
#include "foundation/tests/ui/ShownTexts.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uFormat.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "tools/calc/tests/ui/CalcUiFixture.h"

#include <QFileDialog>
#include <QHeaderView>
#include <fstream>
#include <QLineEdit>
#include <QTimer>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace calcui;

namespace {

class CalcWindow : public TCalcUiTest {
protected:
    void SetUp() override
    {
        TCalcUiTest::SetUp();
        InstallQtSynchronize();
        FormatSettings = TFormatSettings{};
        ProgramExitCode = 0;
        SetCommandLine({"qir_calc"});
    }
    void TearDown() override
    {
        SetCommandLine({"qir_calc"});
        TCalcUiTest::TearDown();
    }
    static std::string Cell(QTableWidget* g, int r, int c)
    {
        const QTableWidgetItem* it = g->item(r, c);
        return it ? it->text().toStdString() : std::string();
    }
    static std::vector<std::string> Column(QTableWidget* g, int c)
    {
        std::vector<std::string> v;
        for (int r = 0; r < g->rowCount(); ++r) v.push_back(Cell(g, r, c));
        return v;
    }
    static std::string Status(TForm1& w) { return w.Edit1->text().toStdString(); }
    // Opens the input and waits for its curve list.
    static void Open(TForm1& w, const std::string& sFile)
    {
        w.OpenInput(sFile);
        ASSERT_TRUE(SpinUntil([&] { return !w.Busy() && Status(w) == "Datei geöffnet.."; }));
    }
    static bool WaitIdle(TForm1& w) { return SpinUntil([&] { return !w.Busy() && w.btnClose->isVisibleTo(&w); }); }
};

} // namespace

TEST(CalcFormulaCell, Normalise)
{
    const std::pair<const char*, const char*> cases[] = {
        {"= a + b", "=a + b"}, {"A", "=A"}, {"a==b", "=a  b"}, {"", "="}, {"  =  ", "="}, {"=sqrt(a)=", "=sqrt(a)"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(TForm1::NormaliseFormula(in), out) << in;
}

TEST_F(CalcWindow, StartsInteractiveAndReadsTheCurveList)
{
    WriteInput();
    SetCommandLine({"qir_calc", "-i:" + In()}); // no template: interactive, the file not read
    TForm1 w;
    EXPECT_FALSE(w.AutoRun());
    EXPECT_EQ(w.windowTitle().toStdString(), "Qir Calc V" + GetFileVersionStr(ExeName()));
    EXPECT_FALSE(w.MainMenu->isHidden());
    EXPECT_EQ(w.InChannels().Count(), 0);
    EXPECT_FALSE(w.sgdIn->isEnabled());
    EXPECT_FALSE(w.btnCalc->isEnabled());
    EXPECT_FALSE(w.OutHasRows());
    EXPECT_EQ(w.sgdOut->horizontalHeaderItem(4)->text().toStdString(), "Berechnungsformel");

    Open(w, In());
    EXPECT_TRUE(w.sgdIn->isEnabled());
    EXPECT_EQ(Column(w.sgdIn, 0), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Column(w.sgdIn, 2), (std::vector<std::string>{"Temperature", "Humidity"}));
    EXPECT_EQ(Column(w.sgdIn, 3), (std::vector<std::string>{"C", "%rH"}));
    EXPECT_FALSE(w.btnCalc->isEnabled()) << "no curve to write yet";
}

TEST_F(CalcWindow, DroppingMovingAndDeletingRows)
{
    WriteInput();
    TForm1 w;
    Open(w, In());
    w.DropCurve(1, 5); // the first drop fills the empty row
    EXPECT_TRUE(w.OutHasRows());
    EXPECT_TRUE(w.btnCalc->isEnabled());
    EXPECT_EQ(Column(w.sgdOut, 4), (std::vector<std::string>{"=B"}));
    w.DropCurve(0, -1); // the header: row 1
    w.DropCurve(0, 99); // below the last row: appended
    w.DropCurve(1, 1);  // on row 2: inserted there
    EXPECT_EQ(Column(w.sgdOut, 4), (std::vector<std::string>{"=A", "=B", "=B", "=A"}));
    EXPECT_EQ(Column(w.sgdOut, 0), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(Column(w.sgdOut, 2), (std::vector<std::string>{"Temperature", "Humidity", "Humidity", "Temperature"}));

    w.MoveRow(0, 3);
    EXPECT_EQ(Column(w.sgdOut, 4), (std::vector<std::string>{"=B", "=B", "=A", "=A"}));
    EXPECT_EQ(Column(w.sgdOut, 0), (std::vector<std::string>{"1", "2", "3", "4"}));
    // The number cell's menu names its row and deletes it.
    emit w.sgdOut->NumberCellMenu(1, w.mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(w.menDeleteLine->text().toStdString(), "Kurve 2 löschen");
    w.menDeleteLine->trigger();
    w.menPopup->close();
    EXPECT_EQ(Column(w.sgdOut, 4), (std::vector<std::string>{"=B", "=A", "=A"}));
    EXPECT_EQ(Column(w.sgdOut, 0), (std::vector<std::string>{"1", "2", "3"}));
    // The Delete key deletes the current row.
    w.sgdOut->setCurrentCell(2, 1);
    QTest::keyClick(w.sgdOut, Qt::Key_Delete);
    EXPECT_EQ(Column(w.sgdOut, 4), (std::vector<std::string>{"=B", "=A"}));
    w.DeleteRow(0);
    w.DeleteRow(0); // the only row: emptied, the grid holds no rows
    EXPECT_FALSE(w.OutHasRows());
    EXPECT_EQ(w.sgdOut->rowCount(), 1);
    EXPECT_EQ(Cell(w.sgdOut, 0, 4), "");
    EXPECT_FALSE(w.btnCalc->isEnabled());
}

// A typed formula is shown normalised after the edit; the calculation takes
// it without "=".
TEST_F(CalcWindow, EditedFormulaIsNormalisedAndCalculated)
{
    WriteInput();
    TForm1 w;
    Open(w, In());
    w.DropCurve(0, 0);
    w.sgdOut->item(0, 4)->setText("= a + b");
    EXPECT_EQ(Cell(w.sgdOut, 0, 4), "=a + b");
    w.sgdOut->item(0, 2)->setText("Sum");
    w.StartCalculation(Out());
    ASSERT_TRUE(WaitIdle(w));
    EXPECT_EQ(Status(w), "Berechnung erfolgreich durchgeführt..");
    EXPECT_EQ(ProgramExitCode, 1);
    EXPECT_EQ(w.OutChannels()[0].sFormel, "a + b");
    const TOutput o = ReadOutput(Out());
    EXPECT_EQ(o.Channels, (std::vector<std::string>{"Sum"}));
    ASSERT_EQ(o.Records.size(), 3u);
    EXPECT_FLOAT_EQ(o.Records[2].second[0], 52);
}

TEST_F(CalcWindow, ErrorsInTheStatusLineAndABox)
{
    WriteInput();
    TForm1 w;
    Open(w, In());
    struct TCase {
        std::vector<std::string> formulas;
        std::string status;
        int exitCode;
        bool box;
    };
    const TCase cases[] = {
        {{"=a", "=a+"}, "Formel-Fehler in Kurve 2", 0, true},
        {{"="}, "Formel-Fehler in Kurve 1", 0, true},
        {{"=a", "=a", "=q"}, "Variablen-Fehler in Kurve 3", 0, true},
        {{"=1/(a-21)"}, "Berechnung mit 1 Fehler(n) durchgeführt..", 1, false},
        {{"=a", "=2*3"}, "Die Formel der Kurve 2 verwendet keine Kurve !", 0, true},
        {{"=2^3^2"}, "Die Formel der Kurve 1 verwendet keine Kurve !", 0, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.status);
        w.DeleteTemplateRows();
        for (std::size_t i = 0; i < c.formulas.size(); ++i) {
            w.DropCurve(0, 99);
            w.sgdOut->item(static_cast<int>(i), 4)->setText(QString::fromStdString(c.formulas[i]));
        }
        std::string box;
        if (c.box) WhenModal([&](QWidget* m) { box = static_cast<QMessageBox*>(m)->text().toStdString(); m->close(); }, "QMessageBox");
        ProgramExitCode = -1;
        w.StartCalculation(Out());
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_EQ(Status(w).substr(0, c.status.size()), c.status);
        EXPECT_EQ(ProgramExitCode, c.exitCode);
        if (c.box) {
            EXPECT_TRUE(SpinUntil([&] { return !box.empty(); }));
            EXPECT_EQ(box.substr(0, c.status.size()), c.status);
        }
    }
}

// An input that is no measurement file names the file; an output over the
// input says so.
TEST_F(CalcWindow, FileErrorsNameTheFile)
{
    WriteInput();
    const std::string junk = Dir() + "/junk.qir";
    { std::ofstream(junk) << "junk junk"; }
    TForm1 w;
    std::string box;
    WhenModal([&](QWidget* m) { box = static_cast<QMessageBox*>(m)->text().toStdString(); m->close(); }, "QMessageBox");
    w.OpenInput(junk);
    ASSERT_TRUE(SpinUntil([&] { return !box.empty(); }));
    EXPECT_EQ(box, "Kann Datei \"" + junk + "\" nicht öffnen !");

    Open(w, In());
    w.DropCurve(0, 99);
    box.clear();
    WhenModal([&](QWidget* m) { box = static_cast<QMessageBox*>(m)->text().toStdString(); m->close(); }, "QMessageBox");
    w.StartCalculation(In());
    ASSERT_TRUE(WaitIdle(w));
    ASSERT_TRUE(SpinUntil([&] { return !box.empty(); }));
    EXPECT_EQ(box, "Eingabe- und Ausgabedatei müssen verschieden sein !");
}

// Reading a template appends its entries; writing replaces the template's
// calculated-channel sections with the rows as shown.
TEST_F(CalcWindow, Templates)
{
    const std::string t = Dir() + "/calc.qis";
    WriteTemplate(t, {{"Calc", "Sum", "C", "a+b"}, {"Calc", "Half", "C", "=a/2"}});
    TForm1 w;
    w.ReadTemplate(t);
    w.ReadTemplate(t);
    EXPECT_EQ(Column(w.sgdOut, 4), (std::vector<std::string>{"=a+b", "=a/2", "=a+b", "=a/2"}));
    EXPECT_EQ(Column(w.sgdOut, 2), (std::vector<std::string>{"Sum", "Half", "Sum", "Half"}));
    EXPECT_EQ(w.TemplateFile(), t);
    w.DeleteRow(3);
    w.DeleteRow(2);
    w.sgdOut->item(1, 2)->setText("Double");
    w.sgdOut->item(1, 4)->setText("2*a");
    const std::string t2 = Dir() + "/out.qis";
    w.WriteTemplate(t2);
    TWinIniFile ini(t2);
    EXPECT_EQ(ini.ReadString("Calc0", "Formula", ""), "=a+b");
    EXPECT_EQ(ini.ReadString("Calc1", "ChannelName", ""), "Double");
    EXPECT_EQ(ini.ReadString("Calc1", "Formula", ""), "=2*a");
    EXPECT_FALSE(ini.SectionExists("Calc2"));
    w.DeleteTemplateRows();
    EXPECT_FALSE(w.OutHasRows());
    EXPECT_EQ(w.Settings().CalcList.Count(), 0);
}

// "-i:" with a template that holds calculated channels: compact window, the
// input read, the calculation into "-o:", and the window closes itself. The
// template is looked for as "-t:", then beside the input.
TEST_F(CalcWindow, CommandLineModeCalculatesAndCloses)
{
    WriteInput();
    const std::string empty = Dir() + "/empty.qis";
    WriteTemplate(empty, {});
    WriteTemplate(Dir() + "/in.qis", {{"Calc", "Mean", "C", "(a+b)/2"}});
    SetCommandLine({"qir_calc", "-i:" + In(), "-o:" + Out(), "-t:" + empty});
    TForm1 w;
    QSignalSpy closed(&w, &TForm1::Closed);
    EXPECT_TRUE(w.AutoRun());
    EXPECT_TRUE(w.MainMenu->isHidden());
    w.show();
    ASSERT_TRUE(SpinUntil([&] { return closed.count() == 1; }));
    EXPECT_EQ(ProgramExitCode, 1);
    EXPECT_EQ(Status(w), "Berechnung erfolgreich durchgeführt..");
    const TOutput o = ReadOutput(Out());
    EXPECT_EQ(o.Channels, (std::vector<std::string>{"Mean"}));
    ASSERT_EQ(o.Records.size(), 3u);
    EXPECT_FLOAT_EQ(o.Records[1].second[0], 30.5f);
}

// A close request while a thread runs asks it to end and waits for it.
TEST_F(CalcWindow, CloseWaitsForTheThread)
{
    WriteInput();
    TForm1 w;
    w.show();
    w.OpenInput(In());
    const bool closedAtOnce = w.close();
    if (w.Busy()) { EXPECT_FALSE(closedAtOnce); }
    ASSERT_TRUE(SpinUntil([&] { return !w.isVisible(); }, 5000));
}

// Pictures of the window, interactive and in command-line mode, and of the
// help window (only with QIR_SCREENSHOT_DIR set); nothing is asserted about
// their looks.
TEST_F(CalcWindow, Screenshots)
{
    const QString dir = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set QIR_SCREENSHOT_DIR to take the pictures";
    WriteInput();
    {
        TForm1 w;
        w.show();
        Open(w, In());
        w.DropCurve(0, 0);
        w.DropCurve(1, 99);
        w.sgdOut->item(1, 4)->setText("=A-(100-B)/5");
        SpinUntil([] { return false; }, 200);
        w.grab().save(dir + "/calc_window.png");
        w.menHelp->trigger();
        SpinUntil([] { return false; }, 200);
        w.Form2->grab().save(dir + "/calc_help.png");
        w.Form2->close();
    }
    WriteTemplate(Dir() + "/in.qis", {{"Calc", "Mean", "C", "(a+b)/2"}});
    SetCommandLine({"qir_calc", "-i:" + In(), "-o:" + Out()});
    TForm1 w;
    w.show();
    SpinUntil([&] { return !w.Busy(); }, 5000);
    w.grab().save(dir + "/calc_commandline.png");
}

// The window and its help on a laptop screen in each language, with the
// curve list of an opened file.
TEST_F(CalcWindow, FitsTheScreenInEachLanguage)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    WriteInput();
    for (int lang : {0, 1, 2}) {
        SCOPED_TRACE(lang);
        ApplyLanguage(CalcLanguageTable(), lang);
        TForm1 w;
        w.show();
        screenfit::ExpectFits(w, "opened");
        w.OpenInput(In());
        ASSERT_TRUE(SpinUntil([&] { return !w.Busy() && w.sgdIn->rowCount() > 0; }));
        w.DropCurve(0, 0);
        screenfit::ExpectFits(w, "with a file");
        // The read curves' four columns are all seen, none behind a sideways scroll.
        const QHeaderView* h = w.sgdIn->horizontalHeader();
        EXPECT_LE(h->sectionPosition(h->count() - 1) + h->sectionSize(h->count() - 1), w.sgdIn->viewport()->width());
        screenfit::SaveShot(w, "calc_" + std::to_string(lang));
        w.menHelp->trigger();
        screenfit::ExpectFits(*w.Form2, "help");
        w.Form2->close();
    }
    ApplyLanguage(CalcLanguageTable(), 0);
    FormatSettings = TFormatSettings{};
}

// In English and French the window shows no German row of any table.
TEST_F(CalcWindow, EnglishAndFrenchWindowsShowNoGermanRow)
{
    shown::InEnglishAndFrench(CalcLanguageTable(), [](int) {
        TForm1 w;
        w.show();
        TForm2 help(&w);
        shown::ExpectWindowsShowNoGermanRow();
        // a head whose English row kept the German word hides from the check above
        EXPECT_EQ(w.sgdIn->horizontalHeaderItem(1)->text(), "Module");
        // the open dialog with its file types ("QIR file (*.qir)")
        bool seen = false;
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                seen = true;
                shown::ExpectNoGermanRow(shown::Walk({d}), shown::SuiteGermanRows());
                d->reject();
            }
        });
        QTest::mouseClick(w.btnOpen, Qt::LeftButton);
        EXPECT_TRUE(seen);
    });
}
