// The viewer's window with the file of 10 million samples: the load through
// the loader thread against decoding the file alone, the peak resident memory
// the file adds to the empty window per sample (after the redraws, so with what
// they keep), the time of a full redraw and of a redraw after zooming in, a
// zoom rectangle and a scrolling drag through the zoom handler (the model's
// ranges, then the chart's redraw), a page move of the table with the table
// view shown (and with the chart in view), and the table walked from its first
// to its last row in pages, which holds no more than its window of rows, and
// the close of a window with a file of 16,381 channels. The
// figures with a goal are printed against the figures before the per-column
// summary and their goal. Runs offscreen unless a platform is set; settings go
// to a private folder.
//   build/bench/viewer_window_bench
#include "bench/PeakMemory.h"
#include "bench/ViewerBenchFile.h"
#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "viewer/ui/uChartTools.h"
#include "viewer/ui/uQirChart.h"
#include "viewer/ui/uTableView.h"
#include "viewer/ui/uViewerMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchmem::PeakResident;
using benchmem::ResetPeak;

void Settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double MedianMs(int Runs, const std::function<void()>& Run)
{
    std::vector<double> ms;
    QElapsedTimer t;
    for (int i = 0; i < Runs; ++i) {
        t.start();
        Run();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return Median(ms);
}

// A figure against the one measured before and its goal (below it, or at most
// it when bAtMost).
void PrintGoal(const char* What, double Value, const char* Unit, const char* Before, double Goal, bool bAtMost)
{
    const bool met = bAtMost ? Value <= Goal : Value < Goal;
    std::printf("%-34s %7.2f %-3s before %-11s goal %s %-5g %s\n", What, Value, Unit, Before, bAtMost ? "<=" : "< ",
                Goal, met ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char dir[] = "/tmp/viewer_window_benchXXXXXX";
    if (!mkdtemp(dir)) return 1;
    setenv("QIR_CONFIG_HOME", (std::string(dir) + "/config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (std::string(dir) + "/documents").c_str(), 1);
    const std::string& file = vbench::BenchFile();

    QApplication app(argc, argv);
    KeepClassicNumericLocale();
    SetRegRoot(cRegRootNormal);
    ReadSettings("qir_viewer.exe");
    RegCommon.sRegTemplateFile.clear();
    SetCommandLine(std::vector<std::string>{"qir_viewer"});
    InstallQtSynchronize();

    // the load through the thread against the decode alone, before the window
    // holds anything
    double sum = 0;
    const double decodeMs = MedianMs(5, [&] { vbench::DecodeAlone(file, sum); });
    std::unique_ptr<TDataBase> model;
    std::vector<double> loads;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        vbench::LoadThroughThread(file, model);
        loads.push_back(t.nsecsElapsed() / 1e6);
        model.reset();
    }
    const double threadMs = Median(loads);

    TForm1 f;
    f.resize(1200, 800);
    f.show();
    Settle(300);
    ResetPeak();
    Settle(100);
    const std::size_t empty = PeakResident();

    QElapsedTimer t;
    t.start();
    f.OpenFile(file);
    while (f.IsLoading() || f.WorkPage() != 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double loadMs = t.elapsed();
    // every curve shown, so the drawing reads every sample
    TDataBase& db = f.DataBase();
    std::size_t samples = 0;
    for (int k = 0; k < db.Curve_Count(); ++k) {
        db.Curve_AxisSet(k, 1);
        samples += db.Chart().Series[k]->Count();
    }
    f.Chart()->Refresh();
    Settle(200);
    std::vector<double> full, zoom;
    for (int i = 0; i < 5; ++i) {
        db.Axis_AutoSet(0, true);
        f.Chart()->Refresh();
        full.push_back(f.Chart()->LastReplotMs());
    }
    double mn, mx;
    db.GetXMinXMax(mn, mx);
    for (int i = 0; i < 5; ++i) {
        // a tenth of the time range, a little further each time
        double from = mn + (mx - mn) * (0.4 + 0.01 * i);
        db.Axis_MinMaxSet(0, from, from + (mx - mn) * 0.1);
        f.Chart()->Refresh();
        zoom.push_back(f.Chart()->LastReplotMs());
    }
    const std::size_t peak = PeakResident();

    // zoom rectangles and scrolling drags as the mouse gives them
    db.Axis_AutoSet(0, true);
    f.Chart()->Refresh();
    TZoomAndScroll& zs = f.ChartTools().ZoomAndScroll();
    const QRect plot = f.Chart()->axisRect()->rect();
    std::vector<double> zoomDrag, scrollMove;
    QElapsedTimer w;
    for (int i = 0; i < 5; ++i) {
        const int x0 = plot.left() + plot.width() * (2 + i) / 10;
        zs.MouseDown(mbLeft, x0, plot.top() - 5);
        zs.MouseMove(x0 + plot.width() / 2, plot.bottom() + 5);
        w.start();
        zs.MouseUp(mbLeft, x0 + plot.width() / 2, plot.bottom() + 5);
        zoomDrag.push_back(w.nsecsElapsed() / 1e6);
    }
    db.Axis_AutoSet(0, true);
    f.Chart()->Refresh();
    zs.MouseDown(mbRight, plot.center().x(), plot.center().y());
    for (int i = 1; i <= 9; ++i) {
        w.start();
        zs.MouseMove(plot.center().x() + 10 * i, plot.center().y());
        scrollMove.push_back(w.nsecsElapsed() / 1e6);
    }
    zs.MouseUp(mbRight, plot.center().x() + 90, plot.center().y());

    // the table: a page move in the window (with its repaint), and the model's
    // window walked through every row of the file
    TTableView* table = f.TableView();
    auto pageMoves = [&] {
        std::vector<double> ms;
        table->GotoFirst();
        for (int i = 0; i < 5; ++i) {
            w.start();
            table->GotoForwardFast();
            // with the repaint the move asked for
            QCoreApplication::processEvents();
            ms.push_back(w.nsecsElapsed() / 1e6);
        }
        return Median(ms);
    };
    const double tableMoveChart = pageMoves();
    f.ShowViewState(1);
    table->EnterView(false);
    Settle(100);
    const double tableMove = pageMoves();
    f.ShowViewState(0);
    Settle(100);
    ResetPeak();
    const std::size_t beforeWalk = PeakResident();
    db.Table_SetFirstRow(0);
    std::size_t rows = 0, maxWindow = 0;
    double last = -1;
    w.start();
    for (;;) {
        for (int r = 0; r < 20; ++r) db.Table_GetValue(0, r);
        maxWindow = std::max<std::size_t>(maxWindow, db.Table_RowCount());
        const double first = db.Table_GetFirstTime();
        if (first == last) break;
        last = first;
        db.Table_MoveFirstRow(17);
        rows += 17;
    }
    const double walkMs = w.elapsed();
    const std::size_t afterWalk = PeakResident();

    const double perSample = samples ? double(peak - empty) / double(samples) : 0.0;
    std::printf("samples                     %zu\n", samples);
    std::printf("decode alone                %.0f ms, load through the thread %.0f ms (medians of 5)\n", decodeMs,
                threadMs);
    std::printf("load and first drawing      %.0f ms\n", loadMs);
    std::printf("empty window peak           %.1f MB\n", empty / 1e6);
    std::printf("with the file peak          %.1f MB\n", peak / 1e6);
    std::printf("zoom rectangle to redraw    %.1f ms (median of 5)\n", Median(zoomDrag));
    std::printf("table page move, chart view %.1f ms (median of 5)\n", tableMoveChart);
    std::printf("table walk first to last    %zu rows in %.0f ms, last row %.0f s, window at most %zu rows\n", rows,
                walkMs, last, maxWindow);
    std::printf("memory the walk added       %.1f MB\n", (afterWalk - beforeWalk) / 1e6);
    std::printf("\n");
    PrintGoal("redraw, all in view (median of 5)", Median(full), "ms", "139-180", 30, false);
    PrintGoal("redraw after a zoom (median of 5)", Median(zoom), "ms", "52-59", 30, false);
    PrintGoal("scrolling move (median of 9)", Median(scrollMove), "ms", "108-182", 30, false);
    PrintGoal("table page move (median of 5)", tableMove, "ms", "113-165", 30, false);
    PrintGoal("load: thread against decode", threadMs / decodeMs, "x", "1.37-1.54", 1.3, true);
    PrintGoal("bytes per sample over empty", perSample, "B", "5.4", 6, true);
    f.close();

    // a window with a file of the most channels a file holds: its close, the
    // window's end and its chart's
    double closeWideMs = 0;
    {
        auto wide = std::make_unique<TForm1>();
        wide->resize(1200, 800);
        wide->show();
        wide->OpenFile(vbench::WideBenchFile());
        while (wide->IsLoading() || wide->WorkPage() != 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        Settle(200);
        QElapsedTimer c;
        c.start();
        wide->close();
        wide.reset();
        closeWideMs = c.nsecsElapsed() / 1e6;
    }
    PrintGoal("close with 16381 channels", closeWideMs, "ms", "4000", 2000, false);
    std::filesystem::remove_all(dir);
    return 0;
}
