#include "viewer/Report.h"
#include "viewer/DataBaseCalc.h"
#include "viewer/PictureFile.h"
#include "foundation/uFormat.h"
#include "ViewerFixtures.h"
#include "ViewerLoad.h"

#include <gtest/gtest.h>


namespace {

// n curves of points samples 10 s apart, curve k with values k*100 + i; the
// curves in Shown are shown on the left axis.
void AddCurves(TDataBase& db, int n, const std::vector<int>& Shown, int points = 3)
{
    for (int k = 0; k < n; ++k) {
        TChartSeries& s = db.Chart().AddSeries();
        s.nTag = k;
        s.sTitle = "C" + std::to_string(k);
        s.bActive = false;
        for (int i = 0; i < points; ++i) s.AddPoint(i * 10.0, float(k * 100 + i));
        TQisSettingsCurve* c = db.Settings().CurveList.Add();
        c->sUnit.Value = "V";
    }
    for (int k : Shown) db.Curve_AxisSet(k, 1);
}

std::vector<int> Range(int n)
{
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(i);
    return v;
}

// What the statistics and limit windows calculate; they keep their texts in
// the settings curves, where the report reads them.
void CalcWindows(TDataBase& db)
{
    (void)StatisticsRows(db);
    (void)LimitRows(db);
}

// The report's rows (the window's rows share the name, but take a model that
// can change).
std::vector<std::vector<std::string>> ReportStatistics(const TDataBase& db) { return StatisticsRows(db); }

int CountRows(TDataBase& db, const TColumnGroup& cols)
{
    TReportRowProc next = ReportTableRows(db, cols, db.Axis_MinGet(0));
    TReportRow row;
    int n = 0;
    while (next(row)) ++n;
    return n;
}

// The rows the pages print: the framed cells of each line joined by "|"
// ("time|first value|second value"); Bold for the title rows.
std::vector<std::string> PrintedRows(const std::vector<TReportPage>& Pages, bool Bold = false)
{
    std::vector<std::string> rows;
    for (const TReportPage& pg : Pages) {
        double y = -1;
        for (const TReportItem& it : pg.Items) {
            if (!it.Frame || it.Bold != Bold) continue;
            if (it.Y != y) rows.emplace_back();
            else rows.back() += "|";
            rows.back() += it.Text;
            y = it.Y;
        }
    }
    return rows;
}

} // namespace

TEST(PrintRect, MarginsInPercentOfThePage)
{
    struct {
        int W, H;
        TRect m, want;
    } cases[] = {
        {4800, 6800, {10, 20, 5, 10}, {480, 1360, 4559, 6119}},
        {4800, 6800, {0, 0, 0, 0}, {0, 0, 4799, 6799}},
        // products before divisions: 333 * 10 / 100 = 33, not 333 / 100 * 10 = 30
        {333, 333, {10, 10, 10, 10}, {33, 33, 299, 299}},
    };
    for (const auto& c : cases) EXPECT_EQ(PrintRect(c.W, c.H, c.m), c.want) << c.W << "x" << c.H;
}

// The names the export dialog's types write under, beyond the dialog's own
// cases: a folder with a dot, a final dot, a JPEG name in capitals.
TEST(ChartPicture, NamesAndKindsOfTheTypes)
{
    const struct {
        const char* Typed;
        TChartPicture Kind;
        const char* Written;
    } names[] = {
        {"/data.2024/chart", ckPng, "/data.2024/chart.png"},
        {"chart.", ckSvg, "chart.svg"},
        {"chart.JFIF", ckJpeg, "chart.JFIF"},
        {"chart.svg", ckBmp, "chart.svg.bmp"},
        {"chart.png", ckByExtension, "chart.png"},
    };
    for (const auto& c : names) EXPECT_EQ(PictureFileName(c.Typed, c.Kind), c.Written) << c.Typed;
    EXPECT_EQ(PictureKindOfName("x.JPEG"), ckJpeg);
    EXPECT_EQ(PictureKindOfName("x.Svg"), ckSvg);
    EXPECT_EQ(PictureKindOfName("x.tif"), ckBmp);
    EXPECT_EQ(PictureKindOfName("/a.png/x"), ckBmp);
}

TEST(Report, ColumnGroupsOfFiveShownCurves)
{
    TDataBase db(nullptr, nullptr);
    AddCurves(db, 9, {0, 1, 2, 4, 5, 6, 8});
    int p = 0;
    TColumnGroup g;
    ASSERT_TRUE(NextColumnGroup(db, p, g));
    EXPECT_EQ(g, (TColumnGroup{0, 1, 2, 4, 5}));
    ASSERT_TRUE(NextColumnGroup(db, p, g));
    EXPECT_EQ(g, (TColumnGroup{6, 8, -1, -1, -1}));
    EXPECT_FALSE(NextColumnGroup(db, p, g));
    EXPECT_EQ(TableTitles(db, {6, 8, -1, -1, -1}),
              (std::vector<std::string>{"Time", "C6,V", "C8,V", "", "", ""}));

    // the pages head the time as the table view does and print only the
    // columns that hold a curve: five, then two
    auto pages = BuildReport(db, repTable, ReportParams(db, repTable, 0, "F"), TReportLayout{}, ReportTableRows);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(PrintedRows(pages, true),
              (std::vector<std::string>{"Zeit|C0,V|C1,V|C2,V|C4,V|C5,V", "Zeit|C6,V|C8,V"}));
    EXPECT_EQ(PrintedRows({pages[1]})[0], db.GetXValueStr(1, 0) + "|600|800");

    // no shown curve: still one table page, with the time column alone
    TDataBase none(nullptr, nullptr);
    AddCurves(none, 2, {});
    pages = BuildReport(none, repTable, ReportParams(none, repTable, 0, "F"), TReportLayout{}, ReportTableRows);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(PrintedRows(pages, true), std::vector<std::string>{"Zeit"});
}

TEST(Report, FixedAxesAndDataState)
{
    TDataBase db(nullptr, nullptr);
    AddCurves(db, 2, {0, 1});
    TReportParams p = ReportParams(db, repGraphic, Date2000, "Firma");
    EXPECT_EQ(p["TAXIS"], "No fixed axes !");
    EXPECT_EQ(p["AXES"], "");
    EXPECT_EQ(p["DATASTATE"], "No original data");
    EXPECT_EQ(p["CHANNELS"], "2");
    EXPECT_EQ(p["MEASURES"], "6");
    EXPECT_EQ(p["HTITLE1"], "Header");
    EXPECT_EQ(p["HTITLE2"], "Graphic");
    EXPECT_EQ(p["HFIRMA"], "Firma");

    db.Axis_MinMaxSet(1, 0, 50);
    p = ReportParams(db, repGraphic, Date2000, "");
    EXPECT_EQ(p["TAXIS"], "Axis:");
    EXPECT_EQ(p["AXES"], "left Y-Axis");

    db.Axis_MinMaxSet(0, 10, 20);
    db.Axis_MinMaxSet(2, 0, 1);
    db.ValidateSW = true;
    p = ReportParams(db, repGraphic, Date2000, "");
    EXPECT_EQ(p["TAXIS"], "Axes:");
    EXPECT_EQ(p["AXES"], "X-axis, left Y-Axis, right Y-Axis");
    EXPECT_EQ(p["DATASTATE"], "Original data");
    // recorded period and shown period, as dates from the start time
    EXPECT_EQ(p["MSTART"], FormatDateTimeType(0, Date2000));
    EXPECT_EQ(p["MSTOP"], FormatDateTimeType(0, Date2000 + 20 / 86400.0));
    EXPECT_EQ(p["ZSTART"], FormatDateTimeType(0, Date2000 + 10 / 86400.0));

    EXPECT_EQ(ReportParams(db, repTable, Date2000, "").at("HTITLE1"), "Table");
    EXPECT_EQ(ReportParams(db, repTable, Date2000, "").count("LOGGER"), 0u);
}

// "SN" is the serial number, and "Data" says what the legend's title says:
// a reader's download is original data.
TEST(Report, SerialNumberAndDataStateOfTheFile)
{
    vfix::TTempDir dir;
    struct TCase {
        const char* what;
        std::string creator, module;
        bool bLoggerNames;
        int serial; // a serial number block with this number, 0 none
        const char* sn;
        const char* data;
    };
    const TCase cases[] = {
        {"a small logger's download", "qirta_reader.exe", "QIR4711", true, 0, "4711", "Original data"},
        {"a download without logger names", "qirka_reader.exe", "DRUV", false, 815, "815", "Original data"},
        {"a file of the OEM edition", "qirpeb_reader.exe", "JOV12", true, 0, "12", "Original data"},
        {"a calculated file", "qir_calc.exe", "QIR4711", false, 0, "4711", "No original data"},
        {"a module's own name", "qir_calc.exe", "QEL2", false, 0, "QEL2", "No original data"},
        {"the family word alone", "qir_calc.exe", "QIR", false, 0, "QIR", "No original data"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.File("f.qir");
        {
            vfix::TQirWriter w(file);
            w.Creator(c.creator).Start(0).Channels({c.module}, {"T"}, {"°C"});
            if (c.bLoggerNames) w.Strings(btLoggerName, {"Halle"});
            if (c.serial) {
                w.File().NewBlock(btSerialNo);
                w.File().WriteLongint(c.serial);
                w.File().WriteBlock();
            }
            w.Data({{0, {1}}, {1 / 86400.0, {2}}});
        }
        TDataBase db(nullptr, nullptr);
        vfix::LoadShown(db, file);
        const TReportParams p = ReportParams(db, repGraphic, Date2000, "");
        EXPECT_EQ(p.at("SN"), c.sn);
        EXPECT_EQ(p.at("DATASTATE"), c.data);
        EXPECT_EQ(db.sValSN, c.module); // the legend keeps the module name
    }
}

TEST(Report, StatisticsAndLimitTimesOfTheVisibleRange)
{
    TDataBase db(nullptr, nullptr);
    AddCurves(db, 3, {0, 1, 2}, 0);
    // values 1, 5, 5, 1 at 0, 10, 20, 30 s; out of limits above 3
    const float v[] = {1, 5, 5, 1};
    for (int i = 0; i < 4; ++i) db.Chart().Series[0]->AddPoint(i * 10.0, v[i]);
    TQisSettingsCurve& c0 = *db.Settings().CurveList[0];
    c0.LAlarm.Value = 2;
    c0.LValue1.Value = 3;
    db.Curve_FormatSet(0, "0.0");
    // 1, 2, 3, 4 and a point beyond a zoom
    for (int i = 0; i < 4; ++i) db.Chart().Series[1]->AddPoint(i * 10.0, float(i + 1));
    db.Curve_FormatSet(1, "0.00");
    // curve 2 stays empty: no values, the other columns still filled
    CalcWindows(db);
    auto rows = ReportStatistics(db);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"C0,V", "1.0", "5.0", "3.0", "2.30940E+00", "0+00:00:20",
                                                 "0+00:00:10"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"C1,V", "1.00", "4.00", "2.50", "1.29099E+00", "", ""}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"C2,V", "", "", "", "", "", ""}));

    // the window ends between two points: the one after its edge is not in it
    db.Axis_MinMaxSet(0, 0, 25);
    CalcWindows(db);
    rows = ReportStatistics(db);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"C0,V", "1.0", "5.0", "3.7", "2.30940E+00", "0+00:00:10",
                                                 "0+00:00:10"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"C1,V", "1.00", "3.00", "2.00", "1.00000E+00", "", ""}));

    // zoomed to one point: value as min, max and average, no deviation, no times
    db.Axis_MinMaxSet(0, 30, 35);
    CalcWindows(db);
    rows = ReportStatistics(db);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"C1,V", "4.00", "4.00", "4.00", "", "", ""}));
    EXPECT_EQ(rows[0][5], "");

    // a hidden curve has no row
    db.Curve_AxisSet(1, 0);
    EXPECT_EQ(ReportStatistics(db).size(), 2u);
}

TEST(Report, TableRowsMergeTimesInTheVisibleRange)
{
    TDataBase db(nullptr, nullptr);
    AddCurves(db, 2, {0, 1}, 0);
    // curve 0 at 0, 10, 20, 30; curve 1 at 5, 10, 25
    for (double t : {0.0, 10.0, 20.0, 30.0}) db.Chart().Series[0]->AddPoint(t, float(t));
    for (double t : {5.0, 10.0, 25.0}) db.Chart().Series[1]->AddPoint(t, float(t + 0.5));
    db.Curve_FormatSet(0, "0");
    db.Curve_FormatSet(1, "0.0");
    const TColumnGroup cols{1, -1, -1, -1, -1};
    TReportRowProc next = ReportTableRows(db, cols, db.Axis_MinGet(0));
    TReportRow r;
    std::vector<std::string> seen;
    while (next(r)) seen.push_back(r.Cells[0] + "|" + r.Cells[1] + "|" + r.Cells[2]);
    // rows of every shown curve's times; the column of curve 1 empty where it has none
    auto row = [&](double t, const std::string& v) { return db.GetXValueStr(1, t) + "|" + v + "|"; };
    EXPECT_EQ(seen, (std::vector<std::string>{row(0, ""), row(5, "5.5"), row(10, "10.5"), row(20, ""),
                                              row(25, "25.5"), row(30, "")}));

    // a zoomed chart lists only the rows from the axis' minimum to its maximum
    db.Axis_MinMaxSet(0, 8, 22);
    EXPECT_EQ(CountRows(db, cols), 2); // 10 and 20
}

TEST(Report, LongTablePagesPerColumnGroup)
{
    TDataBase db(nullptr, nullptr);
    AddCurves(db, 7, Range(7), 200);
    TReportLayout L;
    TReportParams p = ReportParams(db, repTable, 0, "F");
    auto pages = BuildReport(db, repTable, p, L, ReportTableRows);
    // rows per page from the layout: header, titles, footer
    const int perPage = 45;
    const int pagesPerGroup = (200 + perPage - 1) / perPage;
    ASSERT_EQ(static_cast<int>(pages.size()), 2 * pagesPerGroup);
    // every page carries its number, the title and the column titles of its group
    auto has = [](const TReportPage& pg, const std::string& t) {
        for (const auto& it : pg.Items)
            if (it.Text == t) return true;
        return false;
    };
    for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
        EXPECT_TRUE(has(pages[i], ReportPageText(i + 1, static_cast<int>(pages.size())))) << i;
        EXPECT_TRUE(has(pages[i], "Tabelle")) << i;
        EXPECT_TRUE(has(pages[i], i < pagesPerGroup ? "C0,V" : "C5,V")) << i;
        EXPECT_EQ(has(pages[i], "C5,V"), i >= pagesPerGroup) << i;
    }
    // the last row of each group is the curve's last sample
    EXPECT_TRUE(has(pages[pagesPerGroup - 1], db.GetXValueStr(1, 1990)));

    // the graphic report: one page with the chart and a statistics row per shown curve
    CalcWindows(db);
    auto g = BuildReport(db, repGraphic, ReportParams(db, repGraphic, 0, "F"), L, ReportTableRows);
    ASSERT_EQ(g.size(), 1u);
    int charts = 0, frames = 0;
    for (const auto& it : g[0].Items) {
        charts += it.Kind == TReportItem::ikChart;
        frames += it.Frame;
        EXPECT_LE(it.Y + it.H, L.PageH + 1e-9) << it.Text;
    }
    EXPECT_EQ(charts, 1);
    EXPECT_EQ(frames, 7 * 8);
}

// The report prints what the windows show: the statistics and limit windows'
// results, and the table window's rows over the visible range; two curves at
// different times, one with a gap.
TEST(Report, PrintsWhatTheWindowsShow)
{
    TDataBase db(nullptr, nullptr);
    AddCurves(db, 2, {0, 1}, 0);
    TChartSeries& s0 = *db.Chart().Series[0];
    s0.AddPoint(0, 1);
    s0.AddPoint(10, 2);
    s0.AddGap(20);
    s0.AddPoint(30, 4);
    s0.AddPoint(40, 5);
    for (double t : {5.0, 15.0, 25.0, 35.0}) db.Chart().Series[1]->AddPoint(t, float(t / 10));
    TQisSettingsCurve& c0 = *db.Settings().CurveList[0];
    c0.LAlarm.Value = 2; // out of limits above 3
    c0.LValue1.Value = 3;
    db.Curve_FormatSet(0, "0.0");
    db.Curve_FormatSet(1, "0.00");
    const TColumnGroup cols{0, 1, -1, -1, -1};

    for (auto [mn, mx] : {std::pair{0.0, 40.0}, std::pair{8.0, 32.0}}) {
        SCOPED_TRACE(std::to_string(mn) + ".." + std::to_string(mx));
        db.Axis_MinMaxSet(0, mn, mx);
        const TCalcRows calc = StatisticsRows(db), limits = LimitRows(db);
        const auto report = ReportStatistics(db);
        ASSERT_EQ(report.size(), 2u);
        ASSERT_EQ(calc.size(), 8u);
        ASSERT_EQ(limits.size(), 2u); // curve 1 has no limits
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(report[k][0], calc[4 * k][0]);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(report[k][1 + i], calc[4 * k + i][2]) << k << " " << i;
        }
        EXPECT_EQ(report[0][5], limits[0][2]);
        EXPECT_EQ(report[0][6], limits[1][2]);
        EXPECT_EQ(report[1][5], "");

        // the table window as the table view reads it, from the axis' minimum
        // to its maximum
        std::vector<std::string> window;
        db.Table_SetFirstRow(mn);
        for (int r = 0; r < TDataBase::Table_GetMaxRows(); ++r) {
            const std::string v0 = db.Table_GetValue(0, r), v1 = db.Table_GetValue(1, r);
            double t = 0;
            if (!db.Table_GetTimeValue(r, t) || t > mx) break;
            window.push_back(db.Table_GetTime(r) + "|" + v0 + "|" + v1);
        }
        db.Table_SetFirstRow(25);
        TReportRowProc next = ReportTableRows(db, cols, mn);
        TReportRow row;
        std::vector<std::string> printed;
        while (next(row)) printed.push_back(row.Cells[0] + "|" + row.Cells[1] + "|" + row.Cells[2]);
        EXPECT_EQ(printed, window);
    }
    // over the whole range: every time of both curves, the gap's cell empty
    db.Axis_MinMaxSet(0, 0, 40);
    const auto row = [&](double t, const std::string& a, const std::string& b) {
        return db.GetXValueStr(1, t) + "|" + a + "|" + b;
    };
    // the table view shows rows from 25 s on
    db.Table_SetFirstRow(25);
    (void)db.Table_GetValue(1, 0);
    auto pages = BuildReport(db, repTable, ReportParams(db, repTable, 0, "F"), TReportLayout{}, ReportTableRows);
    const std::vector<std::string> printed = PrintedRows(pages);
    EXPECT_EQ(printed, (std::vector<std::string>{row(0, "1.0", ""), row(5, "", "0.50"), row(10, "2.0", ""),
                                                 row(15, "", "1.50"), row(20, "", ""), row(25, "", "2.50"),
                                                 row(30, "4.0", ""), row(35, "", "3.50"), row(40, "5.0", "")}));
    // the table window is back where the user left it
    (void)db.Table_GetValue(1, 0);
    EXPECT_EQ(db.Table_GetFirstTime(), 25.0);
    // the gap is no value: 1, 2, 4, 5
    CalcWindows(db);
    EXPECT_EQ(ReportStatistics(db)[0][3], "3.0");
}

// The table report's pages come one at a time: making the source counts the
// rows once and keeps none; a page reads only its own rows (from a noted
// start at most a few pages before it), in any order, and is the page the
// walk in order makes.
TEST(Report, TablePagesAreLaidOutOneAtATime)
{
    auto text = [](const TReportPage& pg) {
        std::string s;
        for (const TReportItem& it : pg.Items)
            s += std::to_string(it.Kind) + "@" + FloatToStr(it.X) + "," + FloatToStr(it.Y) + ":" + it.Text + ";";
        return s;
    };
    for (const int points : {2000, 13000}) { // 45 and 289 pages per group
        SCOPED_TRACE(points);
        TDataBase db(nullptr, nullptr);
        AddCurves(db, 7, Range(7), points);
        db.Table_SetFirstRow(30);
        (void)db.Table_GetValue(0, 0);
        std::int64_t reads = 0;
        const TReportRowSource spy = [&](TDataBase& d, const TColumnGroup& c, double From) {
            TReportRowProc next = ReportTableRows(d, c, From);
            return [next, &reads](TReportRow& r) {
                ++reads;
                return next(r);
            };
        };
        const TReportLayout L;
        auto src = ReportPages(db, repTable, ReportParams(db, repTable, 0, "F"), L, spy);
        const int perPage = 45, perGroup = (points + perPage - 1) / perPage;
        ASSERT_EQ(src->PageCount(), 2 * perGroup);
        EXPECT_EQ(reads, 2 * (points + 1)); // the count: every row of both groups once
        (void)db.Table_GetValue(0, 0);
        EXPECT_EQ(db.Table_GetFirstTime(), 30.0);

        // in order, each page reads its rows and one more (where the next begins)
        std::vector<std::string> inOrder;
        for (int i = 0; i < src->PageCount(); ++i) {
            reads = 0;
            inOrder.push_back(text(src->Page(i)));
            EXPECT_LE(reads, perPage + 1) << i;
        }
        EXPECT_NE(inOrder.back().find(db.GetXValueStr(1, (points - 1) * 10.0)), std::string::npos);
        // in any order: the same pages, each read from a start at most one
        // noted step (one page, or two once the group has many) before it
        const std::int64_t stride = points > 45 * 256 ? 2 : 1;
        for (int i : {2 * perGroup - 1, 0, perGroup, 7, perGroup - 1, 3, 2 * perGroup - 2}) {
            reads = 0;
            EXPECT_EQ(text(src->Page(i)), inOrder[static_cast<std::size_t>(i)]) << i;
            EXPECT_LE(reads, stride * perPage + 1) << i;
        }
        (void)db.Table_GetValue(0, 0);
        EXPECT_EQ(db.Table_GetFirstTime(), 30.0);
    }
}
