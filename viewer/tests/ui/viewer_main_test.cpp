// The viewer's main window offscreen: opening from the command line, the chart
// of a file, recent files in the settings store, the close rules, text
// annotations saved in the display settings.
#include "foundation/tests/NonRegularFiles.h"
#include "foundation/uAtomicFileTexts.h"
#include "foundation/uFiles1V1.h"
#include "foundation/ui/uSingleInstance.h"
#include "viewer/FileThread.h"
#include "viewer/tests/ui/ViewerUiFixtures.h"
#include "viewer/ui/uViewerCfg.h"
#include "viewer/ui/uViewerTexts.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>

using namespace vui;

namespace {

void ClickBox(const char* button)
{
    WhenModal([button](QWidget* w) {
        auto* b = w->findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        b->click();
    });
}

std::vector<const TChartTool*> Texts(TForm1& f)
{
    std::vector<const TChartTool*> r;
    for (const auto& t : f.DataBase().Chart().Tools)
        if (t.Kind == tkText) r.push_back(&t);
    return r;
}

int TextIndex(TForm1& f, int n)
{
    const auto& tools = f.DataBase().Chart().Tools;
    for (int i = 0, k = 0; i < static_cast<int>(tools.size()); ++i)
        if (tools[i].Kind == tkText && k++ == n) return i;
    return -1;
}

QPoint TextPoint(TForm1& f, int n)
{
    QCPItemText* item = f.Chart()->TextItem(TextIndex(f, n));
    EXPECT_NE(item, nullptr);
    QPointF tl = item->topLeft->pixelPosition();
    return tl.toPoint() + QPoint(4, 4);
}

} // namespace

class ViewerMain : public TViewerTest {};

TEST_F(ViewerMain, CreatedEmpty)
{
    TForm1 f;
    EXPECT_EQ(f.size(), QSize(std::max(800, f.minimumWidth()), std::max(580, f.minimumHeight())));
    EXPECT_GE(f.minimumWidth(), 550);
    EXPECT_GE(f.minimumHeight(), 350);
    EXPECT_TRUE(f.windowTitle().startsWith("QIR Viewer V")) << f.windowTitle().toStdString();
    EXPECT_TRUE(QRegularExpression("^QIR Viewer V\\d+\\.\\d\\d\\.\\d\\d$").match(f.windowTitle()).hasMatch());
    EXPECT_EQ(f.WorkPage(), 0);
    EXPECT_EQ(f.ViewState(), 0);
    EXPECT_FALSE(Act(f, "menFileSave")->isEnabled());
    // modified cannot be set without a file: the close asks nothing
    f.SetModified(true);
    EXPECT_FALSE(f.Modified());
    EXPECT_EQ(f.windowTitle().toStdString(), f.Title());
    // the commands of the later windows are there, disabled
    for (const char* n : {"menFileSaveAs", "menFileExportText", "menGraphFuncFlow", "menGraphRedo"})
        EXPECT_FALSE(Act(f, n)->isEnabled()) << n;
    // the configuration view, the templates, the table, cursors, fixed axes and scaling are there
    for (const char* n : {"menViewCfg", "menCfgRedo", "menFileTemplateUse", "menFileTemplateSave", "menViewTable",
                          "menGraphCursor1", "menGraphCursor2", "menGraphAxisLeft", "menGraphScale",
                          "menTableGotoTime", "menTableGotoTMin"})
        EXPECT_TRUE(Act(f, n)->isEnabled()) << n;
    EXPECT_FALSE(Act(f, "menGraphExtended")->isVisible());
    f.show();
    EXPECT_TRUE(f.close());
}

TEST_F(ViewerMain, CommandLineFileShowsCurvesWithLimitLines)
{
    std::string file = ThreeChannelFile();
    ShowAllSettings(file);
    SetCommandLine(std::vector<std::string>{"qir_viewer", file});
    TForm1 f;
    f.show();
    ASSERT_TRUE(SpinUntil([&] { return f.DataBase().sFilename() == file && !f.IsLoading() && f.WorkPage() == 0; }));
    TDataBase& db = f.DataBase();
    ASSERT_EQ(db.Curve_Count(), 3);
    EXPECT_EQ(f.windowTitle().toStdString(), f.Title() + " [" + file + "]");
    EXPECT_EQ(f.RecentFiles(), std::vector<std::string>{file});

    TQirChart* c = f.Chart();
    ASSERT_TRUE(c->Painting());
    for (int k = 0; k < 3; ++k) {
        TQirSeriesPlot* g = c->SeriesGraph(k);
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(g->visible()) << k;
        EXPECT_EQ(g->dataCount(), 100) << k;
    }
    EXPECT_EQ(c->SeriesGraph(2)->valueAxis(), c->yAxis2);
    EXPECT_TRUE(c->xAxis->visible() && c->yAxis->visible() && c->yAxis2->visible());
    // the gap breaks T2's line; the value after it is an ordinary point
    EXPECT_TRUE(std::isnan(c->SeriesGraph(1)->DrawnValue(40)));
    EXPECT_EQ(c->SeriesGraph(1)->DrawnValue(41), 21.0);
    // three limit lines at 10, 30 (T1) and 25 (T2), in their curve's colour
    std::vector<double> at;
    const auto& tools = db.Chart().Tools;
    for (int i = 0; i < static_cast<int>(tools.size()); ++i) {
        if (tools[i].Kind != tkLimitLine) continue;
        QCPItemStraightLine* l = c->LimitLineItem(i);
        ASSERT_NE(l, nullptr);
        EXPECT_TRUE(l->visible());
        at.push_back(l->point1->coords().y());
    }
    EXPECT_EQ(at, (std::vector<double>{10, 30, 25}));
    EXPECT_EQ(c->LimitLineItem(db.Settings().CurveList.GetItem(0)->LTool1 - 1)->pen().color(), QColor(255, 0, 0));
    // the legend lists the three curves with unit
    ASSERT_EQ(c->LegendItemCount(), 3);
    EXPECT_EQ(c->LegendItem(0)->Text().toStdString(), "M1, T1, °C");
    // "Limite" hides them all
    Act(f, "menGraphLimits")->trigger();
    for (int i = 0; i < static_cast<int>(tools.size()); ++i) {
        if (tools[i].Kind == tkLimitLine) {
            EXPECT_FALSE(c->LimitLineItem(i)->visible());
        }
    }
    EXPECT_TRUE(f.Modified());
    EXPECT_TRUE(f.windowTitle().endsWith("*]"));
}

TEST_F(ViewerMain, LoadProgressAtMostTenTimesASecond)
{
    std::string file = LargeFile("many_blocks.qir", 300000, 50); // 6000 blocks
    TForm1 f;
    f.show();
    int texts = 0;
    QObject::connect(f.statusBar(), &QStatusBar::messageChanged, [&](const QString& m) {
        if (m.startsWith("Block")) ++texts;
    });
    QElapsedTimer t;
    t.start();
    Open(f, file);
    EXPECT_EQ(f.DataBase().Chart().Series[0]->Count(), 300000u);
    EXPECT_LE(texts, t.elapsed() / 100 + 2);
}

TEST_F(ViewerMain, CommandLineWithTwoParametersOpensNothing)
{
    std::string file = ThreeChannelFile();
    SetCommandLine(std::vector<std::string>{"qir_viewer", file, file});
    TForm1 f;
    f.show();
    QTest::qWait(50);
    EXPECT_FALSE(f.IsLoading());
    EXPECT_TRUE(f.DataBase().sFilename().empty());
    EXPECT_EQ(f.DataBase().Curve_Count(), 0);
}

TEST_F(ViewerMain, WithoutSettingsOnlyTheFirstCurveIsShown)
{
    std::string file = ThreeChannelFile();
    TForm1 f;
    Open(f, file);
    TDataBase& db = f.DataBase();
    ASSERT_EQ(db.Curve_Count(), 3);
    EXPECT_TRUE(f.Chart()->SeriesGraph(0)->visible());
    EXPECT_FALSE(f.Chart()->SeriesGraph(1)->visible());
    EXPECT_FALSE(f.Chart()->yAxis2->visible());
    EXPECT_FALSE(f.Modified());
    // the legend's check box shows the second curve; that is a change
    TQirLegendItem* item = f.Chart()->LegendItem(1);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->Checked());
    QPoint p = item->rect().center();
    QTest::mouseClick(f.Chart(), Qt::LeftButton, Qt::NoModifier, p);
    ASSERT_TRUE(SpinUntil([&] { return db.Curve_IsActive(1); }));
    EXPECT_TRUE(f.Chart()->SeriesGraph(1)->visible());
    EXPECT_TRUE(f.Modified());
    // with Ctrl the series is toggled too and the configuration view opens on its "Kurven" tab
    p = f.Chart()->LegendItem(1)->rect().center();
    QTest::mouseClick(f.Chart(), Qt::LeftButton, Qt::ControlModifier, p);
    ASSERT_TRUE(SpinUntil([&] { return !db.Curve_IsActive(1); }));
    ASSERT_TRUE(SpinUntil([&] { return f.ViewState() == 2; }));
    EXPECT_EQ(f.CfgView()->currentIndex(), 1);
    EXPECT_EQ(f.CfgNewPage(), -1);
    EXPECT_TRUE(f.Modified());
}

TEST_F(ViewerMain, UnreadableFileWarnsAndLeavesTheWindowEmpty)
{
    std::string file = Dir.File("bad.qir");
    WriteText(file, "not a measurement file");
    TForm1 f;
    f.show();
    std::string text;
    WhenModal([&](QWidget* w) {
        auto* b = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(b, nullptr);
        text = b->text().toStdString();
        b->button(QMessageBox::Ok) ? b->button(QMessageBox::Ok)->click() : b->accept();
    });
    f.OpenFile(file);
    ASSERT_TRUE(WaitLoaded(f));
    EXPECT_EQ(text, "Datei [" + file + "] kann nicht geöffnet werden !");
    EXPECT_TRUE(f.DataBase().sFilename().empty());
    EXPECT_EQ(f.windowTitle().toStdString(), f.Title());
    EXPECT_TRUE(f.RecentFiles().empty());
}

// A damaged file: the chart shows what could be read, and the box over it says
// where the file breaks off and up to when the values go, in each language.
TEST_F(ViewerMain, ADamagedFileShowsWhatCouldBeReadAndSaysWhereItBreaksOff)
{
    const std::string file = Dir.File("damaged.qir");
    {
        vfix::TQirWriter w(file);
        w.Start(0).Channels({"M", "M"}, {"A", "B"}, {"", ""});
        w.Data({{0, {1, 2}}, {10 / 86400.0, {3, 4}}});
        w.Data({{20 / 86400.0, {5, 6}}}, 6); // its record is cut short
        w.Data({{30 / 86400.0, {7, 8}}});
        w.Close();
    }
    const struct {
        int language;
        const char* readable;
        const char* shown;
    } cases[] = {
        {0, "FEHLER: Die Datei [%s] bricht nach Block 5 ab: sie ist beschädigt oder unvollständig !",
         "Angezeigt wird, was gelesen werden konnte: die Messwerte bis "},
        {1, "ERROR: The file [%s] breaks off after block 5: it is damaged or incomplete !",
         "What could be read is shown: the values up to "},
        {2, "ERREUR : Le fichier [%s] s’interrompt après le bloc 5 : il est endommagé ou incomplet !",
         "Ce qui a pu être lu est affiché : les valeurs jusqu'à "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ApplyFoundationLanguage(c.language);
        ApplyLanguage(ViewerLanguageTable(), c.language);
        TForm1 f;
        f.show();
        std::string text;
        int curves = -1;
        WhenModal(
            [&](QWidget* w) {
                auto* b = qobject_cast<QMessageBox*>(w);
                ASSERT_NE(b, nullptr);
                text = b->text().toStdString();
                curves = f.DataBase().Curve_Count(); // the chart is there under the box
                b->accept();
            },
            "QMessageBox");
        f.OpenFile(file);
        ASSERT_TRUE(WaitLoaded(f));
        QApplication::processEvents();
        EXPECT_EQ(text, Format(c.readable, {file}) + "\n" + c.shown + f.DataBase().GetXValueStr(1, 10) + ".");
        EXPECT_EQ(curves, 2);
        EXPECT_EQ(f.DataBase().sFilename(), file);
        EXPECT_EQ(f.DataBase().Chart().Series[0]->Count(), 2u);
    }
    ApplyFoundationLanguage(0);
    ApplyLanguage(ViewerLanguageTable(), 0);
}

// A file whose values need more memory than there is: the window says so with
// the file, what it needs and what is available, shows what fitted, and lives
// on to open the next file.
TEST_F(ViewerMain, AFileBeyondTheMemoryAvailableSaysSoAndShowsWhatFits)
{
    const std::string big = Dir.File("big.qir");
    vfix::WriteInflatingFile(big, 8, 300, 1L * 1024 * 1024 * 1024 / (4 + 300 * 40) + 1);
    TForm1 f;
    f.SetLoadLimits(TLoadLimits{0, {std::size_t(8) << 20, false}});
    f.show();
    std::string text;
    TakeBox(text);
    f.OpenFile(big);
    ASSERT_TRUE(WaitLoaded(f));
    const std::string head = "Nicht genügend Arbeitsspeicher für die Datei [" + big + "]: ihre Messwerte brauchen etwa ";
    EXPECT_EQ(text.substr(0, head.size()), head) << text;
    EXPECT_NE(text.find(" GB, verfügbar sind 7 MB. Die Datei wurde bis Block "), std::string::npos) << text;
    EXPECT_EQ(f.DataBase().sFilename(), big);
    ASSERT_EQ(f.DataBase().Curve_Count(), 8);
    EXPECT_GT(f.DataBase().Chart().Series[0]->Count(), 0u);

    // the next file opens as usual
    const std::string small = Dir.File("small.qir");
    {
        vfix::TQirWriter w(small);
        w.Start(0).Channels({"M"}, {"T"}, {"C"});
        w.Data({{0, {1}}, {1 / 86400.0, {2}}});
        w.Close();
    }
    Open(f, small);
    EXPECT_EQ(f.DataBase().sFilename(), small);
    EXPECT_EQ(f.DataBase().Curve_Count(), 1);
}

// A FIFO, a socket, a device or a folder is refused at once with its name and
// why; the load neither waits for a FIFO's writer nor leaves anything behind.
TEST_F(ViewerMain, AnInputThatIsNoRegularFileWarnsWithTheReason)
{
    TForm1 f;
    f.show();
    const auto names = [&] {
        std::set<std::string> n;
        for (const auto& e : std::filesystem::directory_iterator(Dir.File(""))) n.insert(e.path().filename().string());
        return n;
    };
    const std::vector<TSpecialFile> files = MakeSpecialFiles(Dir.File(""));
    const std::set<std::string> made = names();
    for (const TSpecialFile& s : files) {
        SCOPED_TRACE(s.sKind);
        const TFifoRelease release(Dir.File("fifo.qir"));
        std::string text;
        TakeBox(text);
        f.OpenFile(s.sPath);
        ASSERT_TRUE(WaitLoaded(f));
        EXPECT_EQ(text, "Datei [" + s.sPath + "] kann nicht geöffnet werden !\n" + rsAfNotRegular.Text());
        EXPECT_TRUE(f.DataBase().sFilename().empty());
    }
    EXPECT_TRUE(f.RecentFiles().empty());
    EXPECT_EQ(names(), made);
}

TEST_F(ViewerMain, ElevenOpensKeepTenRecentNamesInTheSettingsStore)
{
    std::vector<std::string> files;
    for (int i = 0; i < 11; ++i) files.push_back(ThreeChannelFile("f" + std::to_string(i) + ".qir"));
    {
        TForm1 f;
        for (const auto& file : files) Open(f, file);
        // the same file again stays once, at the top
        Open(f, files[5]);
        std::vector<std::string> r = f.RecentFiles();
        ASSERT_EQ(r.size(), 10u);
        EXPECT_EQ(r[0], files[5]);
        EXPECT_EQ(r[1], files[10]);
        EXPECT_EQ(std::count(r.begin(), r.end(), files[5]), 1);
        EXPECT_EQ(std::count(r.begin(), r.end(), files[0]), 0);
    }
    // written when the window goes; read back from the store
    ResetSettings();
    ReadSettings("qir_viewer.exe");
    const auto& stored = RegViewer.sRegViewerFiles;
    EXPECT_EQ(stored[0], files[5]);
    EXPECT_EQ(stored[1], files[10]);
    EXPECT_EQ(stored[9], files[1]);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), files[0]), 0);

    // at start the stored names come back in order; a vanished file is dropped
    std::filesystem::remove(files[10]);
    TForm1 g;
    std::vector<std::string> r = g.RecentFiles();
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(r[0], files[5]);
    EXPECT_EQ(r[1], files[9]);
    // choosing an entry opens it
    auto* menu = g.findChild<QMenu*>("menFileOpenAgain");
    ASSERT_NE(menu, nullptr);
    menu->actions().at(1)->trigger();
    ASSERT_TRUE(WaitLoaded(g));
    EXPECT_EQ(g.DataBase().sFilename(), files[9]);
    EXPECT_EQ(g.RecentFiles()[0], files[9]);
}

TEST_F(ViewerMain, WindowSizeStoredAtExit)
{
    RegViewer.iRegViewerScreenWidth = 1000;
    RegViewer.iRegViewerScreenHeight = 700;
    {
        TForm1 f;
        f.showMaximized();
        ASSERT_TRUE(SpinUntil([&] { return f.isMaximized(); }));
    }
    EXPECT_TRUE(RegViewer.bRegViewerScreenFull);
    EXPECT_EQ(RegViewer.iRegViewerScreenWidth, 1000);
    EXPECT_EQ(RegViewer.iRegViewerScreenHeight, 700);
    {
        TForm1 f;
        f.show();
        f.resize(900, 640);
    }
    EXPECT_FALSE(RegViewer.bRegViewerScreenFull);
    EXPECT_EQ(RegViewer.iRegViewerScreenWidth, 900);
    EXPECT_EQ(RegViewer.iRegViewerScreenHeight, 640);
}

TEST_F(ViewerMain, CloseDuringALoadStopsTheLoadFirst)
{
    std::string file = LargeFile("large.qir", 400000);
    TForm1 f;
    f.show();
    f.OpenFile(file);
    EXPECT_EQ(f.WorkPage(), 1);
    // The loader waits at each answer until this thread handles it, so after
    // the first block the load is still running while the test acts.
    ASSERT_TRUE(SpinUntil([&] { return f.statusBar()->currentMessage().startsWith("Block"); }));
    ASSERT_TRUE(f.IsLoading());
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    ASSERT_TRUE(WaitLoaded(f));
    // cancelled: no message, empty model, chart page
    EXPECT_TRUE(f.DataBase().sFilename().empty());
    EXPECT_EQ(f.DataBase().Curve_Count(), 0);
    EXPECT_TRUE(f.RecentFiles().empty());
    EXPECT_TRUE(f.close());
}

TEST_F(ViewerMain, CloseAsksToSaveTheModifiedSettings)
{
    std::string file = ThreeChannelFile();
    TForm1 f;
    f.show();
    Open(f, file);
    const std::string qis = ReplaceFileExt(file, ".qis");
    f.SetModified(true);
    ClickBox("Cancel");
    EXPECT_FALSE(f.close());
    EXPECT_FALSE(CheckFileExists(qis));
    ClickBox("Yes");
    EXPECT_TRUE(f.close());
    EXPECT_TRUE(CheckFileExists(qis));
}

TEST_F(ViewerMain, OpeningAnotherFileAsksFirstAndACancelKeepsTheChanges)
{
    std::string file = ThreeChannelFile();
    std::string other = ThreeChannelFile("other.qir");
    TForm1 f;
    f.show();
    Open(f, file);
    Open(f, other);
    const std::string qis = ReplaceFileExt(other, ".qis");
    f.SetModified(true);
    // Cancel at the question: no file dialog, the changes stay
    ClickBox("Cancel");
    Act(f, "menFileOpen")->trigger();
    EXPECT_TRUE(f.Modified());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // No, then a cancelled file dialog: the file and its changes stay
    std::string dialog;
    WhenModal([&](QWidget* w) {
        WhenModal([&](QWidget* d) {
            dialog = d->metaObject()->className();
            qobject_cast<QDialog*>(d)->reject();
        });
        w->findChild<QPushButton*>("No")->click();
    });
    Act(f, "menFileOpen")->trigger();
    EXPECT_EQ(dialog, "QFileDialog");
    EXPECT_EQ(f.DataBase().sFilename(), other);
    EXPECT_TRUE(f.Modified());
    EXPECT_FALSE(CheckFileExists(qis));
    // a recent file asks too; Yes saves the settings before the other opens
    auto* menu = f.findChild<QMenu*>("menFileOpenAgain");
    ASSERT_NE(menu, nullptr);
    ClickBox("Yes");
    menu->actions().at(1)->trigger();
    ASSERT_TRUE(WaitLoaded(f));
    EXPECT_TRUE(CheckFileExists(qis));
    EXPECT_EQ(f.DataBase().sFilename(), file);
    EXPECT_FALSE(f.Modified());
    EXPECT_TRUE(f.close());
}

// SIGTERM (a logout, a script) with unsaved display settings: the window
// closes without asking, which no one would answer, and writes nothing. In a
// child process of its own: the signal's close stays armed there.
TEST_F(ViewerMain, TerminateClosesWithoutAskingToSave)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string file = ThreeChannelFile();
            InstallSignalClose();
            TForm1 f;
            f.show();
            Open(f, file);
            f.SetModified(true);
            ::raise(SIGTERM);
            // A question would be cancelled by the close and keep the window.
            const bool closed = SpinUntil([&] { return !f.isVisible(); });
            const bool ok = closed && !CheckFileExists(ReplaceFileExt(file, ".qis"));
            // The child ends without destructors: its own folder goes by hand.
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::path(file).parent_path(), ec);
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A stop while the viewer starts with a file: before the file of the command
// line is opened (the signal waits in the pipe when the window is made, as a
// SIGTERM 50 ms after the start does) and while it loads (after its first
// block, as one 300 ms after the start). Either way the window closes itself
// (the load stopped first); the stop's last resort would end the loops with
// the window still open. Each in a child process of its own: the signal's
// close stays armed there.
TEST_F(ViewerMain, StopWhileStartingWithAFileClosesTheWindow)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string file = LargeFile("large.qir", 400000);
    for (const bool bDuringLoad : {false, true}) {
        SCOPED_TRACE(bDuringLoad ? "during the load" : "before the load");
        EXPECT_EXIT(
            {
                SetCommandLine(std::vector<std::string>{"qir_viewer", file});
                InstallSignalClose();
                if (!bDuringLoad) ::raise(SIGTERM);
                TForm1 f;
                f.show();
                bool ok = true;
                if (bDuringLoad) {
                    // The loader waits at each answer, so the load still runs here.
                    ok = SpinUntil([&] { return f.statusBar()->currentMessage().startsWith("Block"); }) &&
                         f.IsLoading();
                    ::raise(SIGTERM);
                }
                ok = ok && SpinUntil([&] { return !f.isVisible(); }) && !f.IsLoading();
                std::_Exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(ViewerMain, SettingsThatCannotBeWrittenKeepTheWindowOpen)
{
    std::string file = ThreeChannelFile();
    TForm1 f;
    f.show();
    Open(f, file);
    // a folder where the settings file would go cannot be written, even by root
    std::filesystem::create_directory(ReplaceFileExt(file, ".qis"));
    f.SetModified(true);
    std::string error;
    WhenModal([&](QWidget* w) {
        WhenModal([&](QWidget* e) {
            error = qobject_cast<QMessageBox*>(e)->text().toStdString();
            e->findChild<QPushButton*>("OK")->click();
        });
        w->findChild<QPushButton*>("Yes")->click();
    });
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.Modified());
    EXPECT_NE(error.find(".qis"), std::string::npos) << error;
    ClickBox("No");
    EXPECT_TRUE(f.close());
}

TEST_F(ViewerMain, ThreeInsertedAnnotationsAreSaved)
{
    std::string file = ThreeChannelFile();
    TForm1 f;
    f.show();
    Open(f, file);
    QAction* modify = Act(f, "spbTextModify");
    QAction* insert = Act(f, "spbTextInsert");
    EXPECT_FALSE(insert->isEnabled());
    modify->trigger();
    ASSERT_TRUE(insert->isEnabled());
    for (int i = 0; i < 3; ++i) insert->trigger();
    auto texts = Texts(f);
    ASSERT_EQ(texts.size(), 3u);
    // each inside the plot, where no axis label is, and none over another
    const QRect plot = f.Chart()->axisRect()->rect();
    std::vector<QRect> drawn;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(texts[i]->sText, "Text" + std::to_string(i + 1));
        QCPItemText* item = f.Chart()->TextItem(TextIndex(f, i));
        ASSERT_NE(item, nullptr);
        QRect r = QRectF(item->topLeft->pixelPosition(), item->bottomRight->pixelPosition()).toAlignedRect();
        EXPECT_TRUE(plot.contains(r)) << i;
        for (const QRect& o : drawn) EXPECT_FALSE(o.intersects(r)) << i;
        drawn.push_back(r);
    }
    EXPECT_TRUE(f.Modified());
    Act(f, "menFileSave")->trigger();
    EXPECT_FALSE(f.Modified());
    std::string qis = ReadText(ReplaceFileExt(file, ".qis"));
    for (const char* s : {"[Text0]", "[Text1]", "[Text2]", "Text='Text1'", "Text='Text2'", "Text='Text3'"})
        EXPECT_NE(qis.find(s), std::string::npos) << s << "\n" << qis;

    // opened again, the annotations come back from the settings file
    Open(f, file);
    texts = Texts(f);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2]->sText, "Text3");
    // a rebuilt model ends text mode
    EXPECT_FALSE(modify->isChecked());
}

TEST_F(ViewerMain, AnnotationsMovedEditedAndDeleted)
{
    std::string file = ThreeChannelFile();
    TForm1 f;
    f.resize(900, 640);
    f.show();
    Open(f, file);
    TQirChart* c = f.Chart();
    QAction* modify = Act(f, "spbTextModify");
    modify->trigger();
    f.InsertText("first", 40, 40);
    f.InsertText("second", 60, 60);
    f.SetModified(false);

    // outside text mode a right click opens no menu and nothing moves
    modify->trigger();
    QPoint p = TextPoint(f, 0);
    Mouse(c, QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
    Mouse(c, QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
    EXPECT_FALSE(f.TextPopupMenu()->isVisible());
    modify->trigger();

    // dragged to the left edge: 1 percent, not 0
    p = TextPoint(f, 0);
    Mouse(c, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    Mouse(c, QEvent::MouseMove, QPoint(0, c->height() / 2), Qt::NoButton, Qt::LeftButton);
    Mouse(c, QEvent::MouseButtonRelease, QPoint(0, c->height() / 2), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Texts(f)[0]->nLeft, 1);
    EXPECT_EQ(Texts(f)[0]->nTop, 50);
    EXPECT_EQ(Texts(f)[0]->nTag, 0);
    EXPECT_TRUE(f.Modified());
    // a move after the release moves nothing
    Mouse(c, QEvent::MouseMove, QPoint(c->width() / 2, c->height() / 2), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(Texts(f)[0]->nLeft, 1);

    // a double click edits the text in the input box
    QApplication::processEvents();
    c->replot(QCustomPlot::rpImmediateRefresh);
    p = TextPoint(f, 1);
    WhenModal([](QWidget* w) {
        auto* e = w->findChild<QLineEdit*>("edtText");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->text(), "second");
        EXPECT_EQ(e->selectedText(), "second");
        EXPECT_EQ(e->maxLength(), 255);
        EXPECT_EQ(w->windowTitle(), "Text einfügen");
        e->setText("edited");
        w->findChild<QPushButton*>("btnOK")->click();
    });
    QTest::mouseDClick(c, Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_EQ(Texts(f)[1]->sText, "edited");

    // right click in text mode: the pop-up menu; "Löschen" removes it
    p = TextPoint(f, 1);
    Mouse(c, QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
    Mouse(c, QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
    ASSERT_TRUE(SpinUntil([&] { return f.TextPopupMenu()->isVisible(); }));
    QList<QAction*> items = f.TextPopupMenu()->actions();
    ASSERT_EQ(items.size(), 5); // with the separator
    EXPECT_EQ(items[0]->text(), "Löschen");
    EXPECT_EQ(items[2]->text(), "X1, Y1 einfügen");
    items[0]->trigger();
    f.TextPopupMenu()->hide();
    ASSERT_EQ(Texts(f).size(), 1u);
    EXPECT_EQ(Texts(f)[0]->sText, "first");
    // saved: only the remaining annotation
    Act(f, "menFileSave")->trigger();
    std::string qis = ReadText(ReplaceFileExt(file, ".qis"));
    EXPECT_NE(qis.find("Text='first'"), std::string::npos);
    EXPECT_EQ(qis.find("edited"), std::string::npos);
    EXPECT_EQ(qis.find("[Text1]"), std::string::npos);
}

TEST_F(ViewerMain, GridCommandsAndPages)
{
    std::string file = ThreeChannelFile();
    TForm1 f;
    f.show();
    Open(f, file);
    QAction* grid = Act(f, "menGraphGridLeft");
    grid->trigger();
    EXPECT_TRUE(f.DataBase().Axis_GridGet(1));
    EXPECT_TRUE(f.Chart()->yAxis->grid()->visible());
    EXPECT_TRUE(f.Modified());
    // the grids come back from the settings file when the file is opened again
    Act(f, "menFileSave")->trigger();
    grid->trigger();
    EXPECT_FALSE(grid->isChecked());
    Open(f, file);
    EXPECT_TRUE(grid->isChecked());
    EXPECT_TRUE(f.DataBase().Axis_GridGet(1));
    // pages: the progress page shows only its file menu, the editor only "Zurück!"
    auto visible = [&](const char* n) { return f.findChild<QMenu*>(n)->menuAction()->isVisible(); };
    EXPECT_TRUE(visible("menFile") && visible("menGraph") && !visible("menFile2"));
    f.ShowWorkPage(3);
    EXPECT_TRUE(Act(f, "menBack")->isVisible());
    EXPECT_FALSE(visible("menFile"));
    Act(f, "menBack")->trigger();
    EXPECT_EQ(f.WorkPage(), 0);
    EXPECT_EQ(f.statusBar()->currentMessage().left(5), "Zoom:");
}
