// The measuring cursors, zoom and scroll by mouse, the table view and the
// go-to-time dialog in the main window, offscreen.
#include "foundation/tests/ui/ShownTexts.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "viewer/tests/ui/ViewerUiFixtures.h"
#include "viewer/ui/uChartTools.h"
#include "foundation/ui/uDateTimeInput.h"
#include "viewer/ui/uGoToDlg.h"
#include "viewer/ui/uTableView.h"
#include "viewer/ui/uViewerTexts.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

using namespace vui;

namespace {

QString LabelText(TForm1& f, const char* name) { return f.findChild<QLabel*>(name)->text(); }

void Drag(QWidget* w, QPoint from, QPoint to, Qt::MouseButton b)
{
    Mouse(w, QEvent::MouseButtonPress, from, b, b);
    Mouse(w, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, b);
    Mouse(w, QEvent::MouseMove, to, Qt::NoButton, b);
    Mouse(w, QEvent::MouseButtonRelease, to, b, Qt::NoButton);
}

QString Cell(TTableView* v, int row, int col)
{
    return v->Model()->data(v->Model()->index(row, col), Qt::DisplayRole).toString();
}

// The table's first time once its first row is made (as painting makes it).
double FirstTime(TDataBase& db)
{
    db.Table_GetValue(0, 0);
    return db.Table_GetFirstTime();
}

} // namespace

class ViewerMainTable : public TViewerTest {
protected:
    // A reader's download of one channel, Records values 10 s apart.
    std::string Download(int Records)
    {
        const std::string file = Dir.File("download.qir");
        vfix::TQirWriter(file)
            .Creator("qirta_reader.exe")
            .Start(vfix::DownloadStart())
            .Channels({"M1"}, {"T1"}, {"°C"})
            .Data(vfix::DownloadRecords(Records, 10))
            .Close();
        return file;
    }
};

class ChartTools : public TViewerTest {
protected:
    void SetUp() override
    {
        TViewerTest::SetUp();
        File = ThreeChannelFile();
        ShowAllSettings(File);
        F.resize(1000, 700);
        F.show();
        Open(F, File);
    }
    std::string File;
    TForm1 F;
};

TEST_F(ChartTools, CursorsReadOutAndFollowTheMouse)
{
    EXPECT_EQ(LabelText(F, "lblX0"), "X1=");
    Act(F, "menGraphCursor1")->trigger();
    TCrossHair& ch = F.ChartTools().CrossHair();
    ASSERT_EQ(ch.GetActive(0), 0);
    EXPECT_TRUE(LabelText(F, "lblX0").startsWith("X1=") && LabelText(F, "lblX0").size() > 3);
    EXPECT_EQ(LabelText(F, "lblY0").toStdString(), ch.Label(TCrossHair::lblY0));
    double x, y;
    ASSERT_TRUE(F.DataBase().Cursor_PositionGet(0, x, y));
    EXPECT_DOUBLE_EQ(x, ch.FXValue0);
    // a press on the cursor's vertical line drags it, and no zoom starts
    QCPAxis* bottom = F.Chart()->xAxis;
    const QRect plot = F.Chart()->axisRect()->rect();
    const int px = int(bottom->coordToPixel(x));
    const double before0 = F.DataBase().Axis_MinGet(0);
    Drag(F.Chart(), {px, plot.top() + 10}, {px + 100, plot.top() + 10}, Qt::LeftButton);
    EXPECT_NEAR(ch.FXValue0, bottom->pixelToCoord(px + 100), 1e-9);
    EXPECT_EQ(F.DataBase().Axis_MinGet(0), before0);
    EXPECT_FALSE(F.Modified());
    Act(F, "menGraphCursor1")->trigger();
    EXPECT_EQ(ch.GetActive(0), -1);
    EXPECT_EQ(LabelText(F, "lblX0"), "X1=");
}

// Zoomed, both cursors shown, then one click in the chart off the cursors:
// the hairs stay, and so does their read-out, each text that of the drawn
// hair in its usual format.
TEST_F(ChartTools, AClickInTheChartMovesNeitherTheCursorsNorTheirReadOut)
{
    const QRect plot = F.Chart()->axisRect()->rect();
    Drag(F.Chart(), plot.topLeft() + QPoint(60, 20), plot.bottomRight() - QPoint(60, 20), Qt::LeftButton);
    ASSERT_FALSE(F.DataBase().Axis_AutoGet(0));
    Act(F, "menGraphCursor1")->trigger();
    Act(F, "menGraphCursor2")->trigger();
    TDataBase& db = F.DataBase();
    double x1, y1, x2, y2;
    ASSERT_TRUE(db.Cursor_PositionGet(0, x1, y1));
    ASSERT_TRUE(db.Cursor_PositionGet(1, x2, y2));
    const char* names[] = {"lblX0", "lblY0", "lblX1", "lblY1", "lblDX", "lblDY"};
    std::vector<std::string> before;
    for (const char* n : names) before.push_back(LabelText(F, n).toStdString());
    EXPECT_EQ(before[0], "X1=" + db.GetXValueStr(2, x1));
    EXPECT_EQ(before[4], "X2-X1=" + db.GetXValueStr(4, x2 - x1));

    const QPoint at = plot.center() + QPoint(7, 11);
    Mouse(F.Chart(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    EXPECT_NE(LabelText(F, "lblX0").toStdString(), before[0]); // the press shows its corner
    Mouse(F.Chart(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(LabelText(F, names[i]).toStdString(), before[i]) << names[i];
    double cx, cy;
    ASSERT_TRUE(db.Cursor_PositionGet(0, cx, cy));
    EXPECT_EQ(cx, x1);
    EXPECT_EQ(db.Chart().Cursors[0].X, x1); // where the hair is drawn
    EXPECT_EQ(db.Chart().Cursors[0].Y, y1);
}

TEST_F(ChartTools, ZoomScrollUndoAndScaling)
{
    TDataBase& db = F.DataBase();
    const QRect plot = F.Chart()->axisRect()->rect();
    QAction* redo = Act(F, "menGraphRedo");
    EXPECT_FALSE(redo->isEnabled());
    const double span = db.Axis_MaxGet(0) - db.Axis_MinGet(0);
    Drag(F.Chart(), plot.topLeft() + QPoint(100, 20), plot.topLeft() + QPoint(300, 150), Qt::LeftButton);
    EXPECT_FALSE(db.Axis_AutoGet(0));
    EXPECT_LT(db.Axis_MaxGet(0) - db.Axis_MinGet(0), span / 2);
    // the chart draws the model's range
    EXPECT_NEAR(F.Chart()->xAxis->range().lower, db.Axis_MinGet(0), 1e-9);
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_TRUE(F.Modified());
    // without a cursor the labels are bare again once the rectangle is done
    EXPECT_EQ(LabelText(F, "lblDX"), "X2-X1=");
    redo->trigger();
    EXPECT_TRUE(db.Axis_AutoGet(0));
    EXPECT_FALSE(redo->isEnabled());
    // a right drag scrolls; with the time axis fixed it stays
    Act(F, "menGraphAxisBottom")->trigger();
    const double min0 = db.Axis_MinGet(0), min1 = db.Axis_MinGet(1);
    Drag(F.Chart(), plot.center(), plot.center() + QPoint(60, 40), Qt::RightButton);
    EXPECT_EQ(db.Axis_MinGet(0), min0);
    EXPECT_GT(db.Axis_MinGet(1), min1);
    Act(F, "menGraphScale")->trigger();
    EXPECT_FALSE(Act(F, "menGraphAxisBottom")->isChecked());
    EXPECT_FALSE(F.ChartTools().ZoomAndScroll().IsFixed());
    EXPECT_TRUE(db.Axis_AutoGet(1));
    EXPECT_TRUE(redo->isEnabled());
}

TEST_F(ChartTools, AnnotationTakesCursorValuesOnlyFromShownCursors)
{
    Act(F, "spbTextModify")->trigger();
    Act(F, "spbTextInsert")->trigger();
    TDataBase& db = F.DataBase();
    int tool = -1;
    for (int i = 0; i < static_cast<int>(db.Chart().Tools.size()); ++i)
        if (db.Chart().Tools[i].Kind == tkText) tool = i;
    ASSERT_GE(tool, 0);
    const std::string text = db.Chart().Tools[tool].sText;
    QMenu* menu = F.TextPopupMenu();
    QCPItemText* item = F.Chart()->TextItem(tool);
    const QPoint at = item->topLeft->pixelPosition().toPoint() + QPoint(3, 3);
    auto popup = [&] {
        Mouse(F.Chart(), QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
        Mouse(F.Chart(), QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
        QApplication::processEvents();
    };
    auto entry = [&](const TResString& s) {
        for (QAction* a : menu->actions())
            if (a->text().toStdString() == s.Text()) return a;
        return static_cast<QAction*>(nullptr);
    };
    popup();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_FALSE(entry(rsTextInsertXY1)->isEnabled());
    entry(rsTextInsertXY1)->trigger();
    EXPECT_EQ(db.Chart().Tools[tool].sText, text);
    menu->hide();
    F.SetCursorState(0, true);
    popup();
    EXPECT_TRUE(entry(rsTextInsertXY1)->isEnabled());
    EXPECT_FALSE(entry(rsTextInsertDXY)->isEnabled());
    entry(rsTextInsertXY1)->trigger();
    menu->hide();
    const TCrossHair& ch = F.ChartTools().CrossHair();
    EXPECT_EQ(db.Chart().Tools[tool].sText, ch.Label(0) + " " + ch.Label(1));
}

TEST_F(ChartTools, TableViewMovesTheModelWindow)
{
    Act(F, "menViewTable")->trigger();
    ASSERT_EQ(F.ViewState(), 1);
    TTableView* v = F.TableView();
    QApplication::processEvents();
    // the heading, the chart's first time in the first shown row; the empty row above
    EXPECT_EQ(v->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Zeit");
    EXPECT_EQ(v->Model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(),
              F.DataBase().Cfg_Curve_NameUnitGet(0));
    EXPECT_EQ(Cell(v, 0, 0), "");
    const QString first = Cell(v, 1, 0);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_FALSE(Cell(v, 1, 1).isEmpty());
    QTableView* grid = v->Grid();
    EXPECT_EQ(grid->verticalScrollBar()->value(), 1);
    // a page down and back up returns to the same first row
    const int page = v->PageRows();
    ASSERT_GT(page, 1);
    QTest::keyClick(grid, Qt::Key_PageDown);
    EXPECT_NEAR(FirstTime(F.DataBase()), page, 1e-6);
    QTest::keyClick(grid, Qt::Key_PageUp);
    EXPECT_NEAR(FirstTime(F.DataBase()), 0, 1e-6);
    // moving above the first row moves the window, not the grid
    QTest::keyClick(grid, Qt::Key_PageDown);
    grid->setCurrentIndex(v->Model()->index(1, 1));
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_NEAR(FirstTime(F.DataBase()), page - 1, 1e-6);
    EXPECT_EQ(grid->verticalScrollBar()->value(), 1);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    QTest::keyClick(grid, Qt::Key_End);
    EXPECT_NEAR(FirstTime(F.DataBase()), 99 - page + 1, 1e-6);
    QTest::keyClick(grid, Qt::Key_Home);
    EXPECT_NEAR(FirstTime(F.DataBase()), 0, 1e-6);
    // the scroll bar jumps to its share of the time range
    v->ScrollBar()->setSliderDown(true);
    v->ScrollBar()->setSliderPosition(50);
    v->ScrollBar()->setSliderDown(false);
    EXPECT_NEAR(FirstTime(F.DataBase()), 50, 0.6);
}

// Enter confirms, as in every dialog of the suite; an entry that is no time is
// refused in place: the dialog stays, its prompt asks for a correct time, and
// the entry can be mended there.
TEST_F(ChartTools, GoToTimeDialog)
{
    Act(F, "menViewTable")->trigger();
    struct {
        const char* typed; // through the keys
        bool bEnter;       // Enter, else Escape
        double first;      // the table's first time afterwards
    } cases[] = {
        {"42", true, 42},
        {"42", false, 0},
        {"1e10", true, 99}, // beyond the data: the last row
    };
    for (const auto& c : cases) {
        F.DataBase().Table_SetFirstRow(0);
        WhenModal([&c](QWidget* w) {
            auto* d = qobject_cast<TfrmGoToDlg*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), "Sprung zur gewünschten Zeit");
            EXPECT_FALSE(d->btnPick->isEnabled()); // seconds are typed
            EXPECT_TRUE(d->btnOK->isDefault());
            QTest::keyClicks(d->edtTime, c.typed);
            QTest::keyClick(d->edtTime, c.bEnter ? Qt::Key_Return : Qt::Key_Escape);
        });
        Act(F, "menTableGotoTime")->trigger();
        EXPECT_NEAR(FirstTime(F.DataBase()), c.first, 1e-6) << c.typed;
    }

    // no number, then nothing: refused in place; mended, Enter goes there
    F.DataBase().Table_SetFirstRow(0);
    bool bRefused = false;
    WhenModal([&](QWidget* w) {
        auto* d = qobject_cast<TfrmGoToDlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->lblTime->text().toStdString(), "Bitte Zeit eingeben :");
        for (const char* bad : {"1e", ""}) {
            d->edtTime->clear();
            QTest::keyClicks(d->edtTime, bad);
            QTest::keyClick(d->edtTime, Qt::Key_Enter);
            EXPECT_TRUE(d->isVisible()) << bad;
            EXPECT_EQ(d->lblTime->text().toStdString(), "Bitte korrekte Zeit eingeben :") << bad;
            EXPECT_EQ(d->focusWidget(), d->edtTime) << bad; // the entry keeps the keys
        }
        bRefused = d->isVisible();
        QTest::keyClicks(d->edtTime, "30");
        QTest::keyClick(d->edtTime, Qt::Key_Return);
    });
    Act(F, "menTableGotoTime")->trigger();
    EXPECT_TRUE(bRefused);
    EXPECT_NEAR(FirstTime(F.DataBase()), 30, 1e-6);

    // the next time it opens with the plain prompt
    WhenModal([](QWidget* w) {
        auto* d = qobject_cast<TfrmGoToDlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->lblTime->text().toStdString(), "Bitte Zeit eingeben :");
        QTest::keyClick(d->edtTime, Qt::Key_Escape);
    });
    Act(F, "menTableGotoTime")->trigger();
}

// The picker of a relative-time axis: it opens on an empty field without
// marking it wrong, shows the span as the table does, and the time it writes
// is a valid entry that OK takes.
TEST_F(ChartTools, GoToTimePickerWritesAValidTime)
{
    TfrmGoToDlg d(&F);
    QColor before, during, after;
    std::string shown, written;
    WhenModal([&](QWidget* w) {
        ASSERT_EQ(w, &d);
        d.edtTime->setFocus();
        before = d.edtTime->palette().color(QPalette::Base);
        WhenModal([&](QWidget* p) {
            auto* pick = qobject_cast<TDateTimeInput*>(p);
            ASSERT_NE(pick, nullptr);
            during = d.edtTime->palette().color(QPalette::Base);
            shown = pick->medDateTime->text().toStdString();
            pick->medDateTime->setText("1+00:01:30.500");
            QTest::mouseClick(pick->btnOK, Qt::LeftButton);
        }, "TDateTimeInput");
        QTest::mouseClick(d.btnPick, Qt::LeftButton);
        after = d.edtTime->palette().color(QPalette::Base);
        written = d.edtTime->text().toStdString();
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    }, "TfrmGoToDlg");
    double t = 0;
    EXPECT_TRUE(d.Execute(1, 0, t));
    EXPECT_EQ(shown, "0+00:00:00.000");
    EXPECT_EQ(during, before) << "red while the picker is open";
    EXPECT_EQ(after, before) << "red after the picker wrote a valid time";
    EXPECT_EQ(written, "86490.5");
    EXPECT_DOUBLE_EQ(t, 86490.5);
}

// A download's record times are a hair off their seconds: going to a time the
// table shows starts the table at that row.
TEST_F(ViewerMainTable, GoToTimeInADownloadStartsAtTheTimeShown)
{
    const std::string file = Download(100);
    WriteText(ReplaceFileExt(file, ".qis"), "[Curve0]\r\nModulName=M1\r\nChannelName=T1\r\nAxis=1\r\n");
    TForm1 f;
    f.resize(1000, 700);
    f.show();
    Open(f, file);
    Act(f, "menViewTable")->trigger();
    TTableView* v = f.TableView();
    struct {
        const char* typed;
        double first; // seconds of the first row
        const char* value;
    } cases[] = {{"0", 0, "0"}, {"100", 100, "10"}, {"200", 200, "20"}, {"200.4", 210, "21"}, {"990", 990, "99"}};
    for (const auto& c : cases) {
        WhenModal([&c](QWidget* w) {
            auto* d = qobject_cast<TfrmGoToDlg*>(w);
            ASSERT_NE(d, nullptr);
            QTest::keyClicks(d->edtTime, c.typed);
            d->btnOK->click();
        });
        Act(f, "menTableGotoTime")->trigger();
        QApplication::processEvents();
        EXPECT_EQ(Cell(v, 1, 0).toStdString(), f.DataBase().GetXValueStr(1, c.first)) << c.typed;
        EXPECT_EQ(Cell(v, 1, 1).toStdString(), c.value) << c.typed;
    }
}

// On a date/time axis, Go to time and the picker its "..." opens show no German
// row of any table in English and French.
TEST_F(ViewerMainTable, GoToTimePickerInEnglishAndFrench)
{
    const std::string file = Download(10);
    shown::InEnglishAndFrench(ViewerLanguageTable(), [&](int) {
        TForm1 f;
        f.show();
        Open(f, file);
        f.DataBase().Cfg_Axis_XTypeSet(2);
        Act(f, "menViewTable")->trigger();
        bool picked = false;
        WhenModal([&picked](QWidget* w) {
            auto* d = qobject_cast<TfrmGoToDlg*>(w);
            ASSERT_NE(d, nullptr);
            ASSERT_TRUE(d->btnPick->isEnabled());
            shown::ExpectNoGermanRow(shown::Walk({d}), shown::SuiteGermanRows());
            WhenModal([&picked](QWidget* p) {
                picked = true;
                EXPECT_STREQ(p->metaObject()->className(), "TDateTimeInput");
                shown::ExpectNoGermanRow(shown::Walk({p}), shown::SuiteGermanRows());
                QTest::keyClick(p, Qt::Key_Escape);
            });
            QTest::mouseClick(d->btnPick, Qt::LeftButton);
            QTest::mouseClick(d->btnCancel, Qt::LeftButton);
        });
        Act(f, "menTableGotoTime")->trigger();
        EXPECT_TRUE(picked);
        f.SetModified(false);
    });
}

// Columns of hidden curves, the limit colours, and page moves on a small grid.
TEST_F(ViewerMainTable, ColumnsColoursAndSmallPages)
{
    std::string file = ThreeChannelFile();
    ShowAllSettings(file);
    TForm1 f;
    f.resize(1000, 700);
    f.show();
    Open(f, file);
    TDataBase& db = f.DataBase();
    db.Curve_AxisSet(1, 0); // T2 hidden
    Act(f, "menViewTable")->trigger();
    TTableView* v = f.TableView();
    QTableView* grid = v->Grid();
    EXPECT_FALSE(grid->isColumnHidden(1));
    EXPECT_TRUE(grid->isColumnHidden(2));
    EXPECT_FALSE(grid->isColumnHidden(3));
    EXPECT_TRUE(grid->isColumnHidden(4)); // the spare
    // T1 alarms strictly between 10 and 30: its 5 at 0 s is no alarm, its 15 at 10 s is
    auto colour = [&](int row) { return v->Model()->data(v->Model()->index(row, 1), Qt::BackgroundRole); };
    ASSERT_TRUE(db.ShowLimits());
    EXPECT_FALSE(colour(1).isValid());
    EXPECT_EQ(colour(11).value<QColor>(), QColor(Qt::red));
    db.Curve_SetAllLimitLines(false);
    EXPECT_FALSE(colour(11).isValid());
    // three rows shown: pages of one row
    f.resize(f.minimumWidth(), f.minimumHeight());
    grid->setFixedHeight(grid->horizontalHeader()->height() + 3 * grid->verticalHeader()->defaultSectionSize() + 4);
    QApplication::processEvents();
    ASSERT_LE(v->DisplayedRows(), 4);
    EXPECT_EQ(v->PageRows(), 1);
    v->GotoFirst();
    QTest::keyClick(grid, Qt::Key_PageDown);
    EXPECT_NEAR(FirstTime(db), 1, 1e-6);
}
