// Pictures of the viewer window for looking, not asserting:
//   QIR_SCREENSHOT_DIR=<dir> xvfb-run -a build/viewer/viewer_ui_tests --gtest_filter=Screenshots.*
// The large picture is of a file with 10 million samples; the times of the
// load and of redrawing after a zoom are printed.
#include "viewer/tests/ui/ViewerUiFixtures.h"

#include <QAction>
#include <QElapsedTimer>
#include <QScreen>
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <iostream>

using namespace vui;

namespace {

// An unset variable gives the same empty string as an empty one, so callers have one case to test;
// the null check is needed because a std::string must not be built from a null pointer.
std::string ShotDir()
{
    const char* d = std::getenv("QIR_SCREENSHOT_DIR");
    return d ? d : "";
}

// Runs the pending events before the grab, so that layout changes and repaints queued by the
// preceding actions are in the picture.
void Save(QWidget& w, const std::string& name)
{
    QApplication::processEvents();
    w.grab().save(QString::fromStdString(ShotDir() + "/" + name));
}

} // namespace

class Screenshots : public TViewerTest {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp at once, so neither the base class's set-up nor the test
        // body runs without a directory to write to.
        if (ShotDir().empty()) GTEST_SKIP() << "QIR_SCREENSHOT_DIR not set";
        TViewerTest::SetUp();
    }
};

TEST_F(Screenshots, ThreeChannelsWithLimitsAndAnnotations)
{
    std::string file = ThreeChannelFile();
    ShowAllSettings(file);
    TForm1 f;
    f.show();
    Open(f, file);
    f.findChild<QAction*>("menGraphGridLeft")->trigger();
    f.findChild<QAction*>("spbTextModify")->trigger();
    f.findChild<QAction*>("spbTextInsert")->trigger();
    f.InsertText("Grenzwert überschritten", 45, 20);
    Save(f, "viewer_main.png");
}

TEST_F(Screenshots, TenMillionSamples)
{
    QElapsedTimer t;
    t.start();
    // 5000000 is the count for each of the two curves, which makes the 10 million in the printed
    // text.
    std::string file = LargeFile("ten_million.qir", 5000000);
    std::cout << "write 10 million samples: " << t.elapsed() << " ms\n";
    TForm1 f;
    f.resize(1200, 800);
    f.show();
    t.restart();
    f.OpenFile(file);
    // OpenFile can return while the load is still going on, so the clock is read only once loading
    // has ended and page 0 is up; on a timeout the test stops here, as the rest needs the data.
    ASSERT_TRUE(SpinUntil([&] { return !f.IsLoading() && f.WorkPage() == 0; }, 300000));
    std::cout << "load and first drawing: " << t.elapsed() << " ms, replot " << f.Chart()->LastReplotMs()
              << " ms\n";
    // both curves shown
    f.DataBase().Curve_AxisSet(1, 2);
    f.DataBase().Chart().Axes[2].bVisible = true;
    f.Chart()->Refresh();
    std::cout << "replot of both curves: " << f.Chart()->LastReplotMs() << " ms\n";
    Save(f, "viewer_10M.png");
    // a zoom to a tenth of the time range, drawn again
    TDataBase& db = f.DataBase();
    double mn, mx;
    db.GetXMinXMax(mn, mx);
    // With times from 0 to 5000000, for example, the view becomes 2000000 to 2500000.
    db.Axis_MinMaxSet(0, mn + (mx - mn) * 0.4, mn + (mx - mn) * 0.5);
    t.restart();
    f.Chart()->Refresh();
    std::cout << "redraw after a zoom: " << f.Chart()->LastReplotMs() << " ms (refresh " << t.elapsed() << " ms)\n";
    Save(f, "viewer_10M_zoom.png");
}

// The configuration view, one picture per tab.
TEST_F(Screenshots, ConfigurationViewTabs)
{
    std::string file = ThreeChannelFile();
    ShowAllSettings(file);
    TForm1 f;
    f.show();
    Open(f, file);
    f.findChild<QAction*>("menViewCfg")->trigger();
    auto* tabs = f.findChild<QTabWidget*>("nbkCfg");
    ASSERT_NE(tabs, nullptr);
    // Indexed by tab position in the loop up to tabs->count(), so the names must follow the order
    // of the tabs, with one for each.
    const char* names[] = {"general", "curves", "axis_bottom", "axis_left", "axis_right", "cursors"};
    for (int t = 0; t < tabs->count(); ++t) {
        tabs->setCurrentIndex(t);
        Save(f, std::string("viewer_cfg_") + names[t] + ".png");
    }
    // the time axis as date and time: its pickers and the date formats
    tabs->setCurrentIndex(2);
    auto* type = f.findChild<QComboBox*>("cbxCfgAxisBottomType");
    ASSERT_NE(type, nullptr);
    type->setCurrentIndex(2);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is sent
    // by hand for whatever listens to it.
    emit type->activated(2);
    f.findChild<QCheckBox*>("chkCfgAxisBottomAuto")->setChecked(false);
    Save(f, "viewer_cfg_axis_bottom_date.png");
}

TEST_F(Screenshots, CursorsZoomTableAndGoTo)
{
    std::string file = ThreeChannelFile();
    ShowAllSettings(file);
    TForm1 f;
    f.resize(1000, 700);
    f.show();
    Open(f, file);
    f.findChild<QAction*>("menGraphCursor1")->trigger();
    f.findChild<QAction*>("menGraphCursor2")->trigger();
    // a zoom rectangle half drawn
    const QRect plot = f.Chart()->axisRect()->rect();
    Mouse(f.Chart(), QEvent::MouseButtonPress, plot.topLeft() + QPoint(60, 40), Qt::LeftButton, Qt::LeftButton);
    // A move has no button of its own, only the held left one. The release comes after the first
    // picture, which therefore still shows the open rectangle, 240 by 160 pixels.
    Mouse(f.Chart(), QEvent::MouseMove, plot.topLeft() + QPoint(300, 200), Qt::NoButton, Qt::LeftButton);
    Save(f, "viewer_cursors_zoom.png");
    Mouse(f.Chart(), QEvent::MouseButtonRelease, plot.topLeft() + QPoint(300, 200), Qt::LeftButton, Qt::NoButton);
    Save(f, "viewer_zoomed.png");
    f.findChild<QAction*>("menViewTable")->trigger();
    f.DataBase().Curve_SetAllLimitLines(true);
    Save(f, "viewer_table.png");
    // Set up before the trigger, because the modal dialog holds up trigger() until it is closed;
    // the handler takes the picture and closes it, which lets the test go on.
    WhenModal([](QWidget* w) {
        w->grab().save(QString::fromStdString(ShotDir() + "/viewer_goto.png"));
        w->close();
    });
    f.findChild<QAction*>("menTableGotoTime")->trigger();
}
