#include "viewer/Report.h"

#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"

#include <cmath>
#include <memory>

TRect PrintRect(int W, int H, const TRect& m)
{
    // Whole pixels, products before divisions, so that the rectangle is the
    // same on every printer of a resolution.
    TRect r;
    r.Left = W * m.Left / 100;
    r.Top = H * m.Top / 100;
    r.Right = W - W * m.Right / 100 - 1;
    r.Bottom = H - H * m.Bottom / 100 - 1;
    return r;
}

namespace {

std::string ReportTime(const TDataBase& db, double Sec)
{
    return FormatDateTimeType(0, Date2000 + db.StartTime() + Sec / 86400.0);
}

const TQisSettingsCurve* SettingsCurve(const TDataBase& db, int Curve)
{
    const TQisSettingsCurveList& l = db.Settings().CurveList;
    return Curve >= 0 && Curve < l.Count() ? l.GetItem(Curve) : nullptr;
}

} // namespace

TReportParams ReportParams(const TDataBase& db, TReportType Report, TDateTime Now, const std::string& sFirma)
{
    TReportParams p;
    p["HDATE"] = FormatDateTimeType(0, Now);
    p["HFIRMA"] = sFirma;
    if (Report == repTable) {
        p["HTITLE1"] = "Table";
        return p;
    }
    p["HTITLE1"] = "Header";
    p["HTITLE2"] = "Graphic";
    p["LOGGER"] = db.sValNAME;
    p["SN"] = db.sValSN;
    double mn, mx;
    db.GetXMinXMax(mn, mx);
    p["MSTART"] = ReportTime(db, mn);
    p["MSTOP"] = ReportTime(db, mx);
    p["ZSTART"] = ReportTime(db, db.Axis_MinGet(0));
    p["ZSTOP"] = ReportTime(db, db.Axis_MaxGet(0));
    static const char* const names[3] = {"X-axis", "left Y-Axis", "right Y-Axis"};
    std::string axes;
    int fixed = 0;
    for (int a = 0; a < 3; ++a) {
        if (db.Axis_AutoGet(a)) continue;
        if (fixed++) axes += ", ";
        axes += names[a];
    }
    p["TAXIS"] = fixed == 0 ? "No axes !" : fixed == 1 ? "Axis:" : "Axes:";
    p["AXES"] = axes;
    std::size_t points = 0;
    for (const auto& s : db.Chart().Series) points += s->Count();
    p["CHANNELS"] = std::to_string(db.Curve_Count());
    p["MEASURES"] = std::to_string(points);
    p["DATASTATE"] = db.ValidateSW ? "Original data" : "No original data";
    return p;
}

bool NextColumnGroup(const TDataBase& db, int& p, TColumnGroup& Cols)
{
    Cols.fill(-1);
    int n = 0;
    while (n < 5 && p < db.Curve_Count()) {
        if (db.Curve_IsActive(p)) Cols[n++] = p;
        ++p;
    }
    return n > 0;
}

std::vector<std::string> TableTitles(const TDataBase& db, const TColumnGroup& Cols)
{
    std::vector<std::string> t{"date"};
    for (int c : Cols) t.push_back(c >= 0 ? db.Curve_NameUnitGet(c) : "");
    return t;
}

std::vector<std::string> StatisticsTitles()
{
    return {"Curve", "Minimum", "Maximum", "Average", "STDEF", "Out of limits time", "Within limits time"};
}

std::vector<std::vector<std::string>> StatisticsRows(const TDataBase& db)
{
    std::vector<std::vector<std::string>> rows;
    for (int c = 0; c < db.Curve_Count(); ++c) {
        if (!db.Curve_IsActive(c)) continue;
        std::vector<std::string> r(7);
        r[0] = db.Curve_NameUnitGet(c);
        if (const TQisSettingsCurve* s = SettingsCurve(db, c)) {
            if (s->ShowCalc > 0) {
                r[1] = s->SMin;
                r[2] = s->SMax;
                r[3] = s->SAvg;
                r[4] = s->SStd;
            }
            if (s->ShowTime) {
                r[5] = s->SAlarmTime;
                r[6] = s->SNormalTime;
            }
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

// ---- the table report's rows ----

TReportRowProc ReportTableRows(TDataBase& db, const TColumnGroup& Cols)
{
    // The rows are the table window's: it starts at the bottom axis' minimum
    // and moves down one row at a time, so only two rows are ever read.
    struct TState {
        TColumnGroup Cols{};
        double MaxTime = 0;
        int Row = 0;      // window row read next: 0 for the first, then 1
        bool Last = false;
    };
    auto st = std::make_shared<TState>();
    st->Cols = Cols;
    st->MaxTime = db.Axis_MaxGet(0);
    db.Table_SetFirstRow(db.Axis_MinGet(0));
    return [st, &db](std::array<std::string, 6>& Cells) {
        if (st->Last) return false;
        if (st->Row == 1) db.Table_MoveFirstRow(1);
        // The values first: reading a cell brings the row into the window.
        for (int k = 0; k < 5; ++k) Cells[k + 1] = st->Cols[k] >= 0 ? db.Table_GetValue(st->Cols[k], st->Row) : "";
        double t = 0;
        const bool row = db.Table_GetTimeValue(st->Row, t) && t <= st->MaxTime;
        st->Row = 1;
        if (!row) {
            st->Last = true;
            for (auto& c : Cells) c.clear();
            return false;
        }
        Cells[0] = db.GetXValueStr(1, t);
        return true;
    };
}

// ---- pages ----

namespace {

std::string Param(const TReportParams& p, const char* Key)
{
    auto i = p.find(Key);
    return i == p.end() ? std::string() : i->second;
}

// The lines every page begins with: the company and the date, the title and
// the file.
void PageHeader(TPageBuilder& b, const TDataBase& db, const TReportParams& p, const TReportLayout& L)
{
    auto get = [&](const char* k) { return Param(p, k); };
    b.Text(0, L.PageW / 2, 5, get("HFIRMA"), 9, true);
    b.Text(L.PageW / 2, L.PageW / 2, 5, get("HDATE"), 9, false, 2);
    b.Skip(6);
    b.Text(0, L.PageW, 8, get("HTITLE1"), 14, true);
    b.Skip(9);
    b.Text(0, L.PageW, 5, GetFileName(db.sFilename()), 9);
    b.Skip(6);
    b.Line();
    b.Skip(2);
}

void GraphicReport(TPageBuilder& b, const TDataBase& db, const TReportParams& p, const TReportLayout& L)
{
    auto get = [&](const char* k) { return Param(p, k); };
    b.NewPage();
    PageHeader(b, db, p, L);
    const std::pair<const char*, std::string> lines[] = {
        {"Logger:", get("LOGGER")},
        {"SN:", get("SN")},
        {"Measurement start:", get("MSTART")},
        {"Measurement stop:", get("MSTOP")},
        {"Shown from:", get("ZSTART")},
        {"Shown to:", get("ZSTOP")},
        {"", ""}, // the fixed axes
        {"Channels:", get("CHANNELS")},
        {"Measures:", get("MEASURES")},
        {"Data:", get("DATASTATE")},
    };
    const double lh = 4.5;
    for (const auto& [label, value] : lines) {
        if (!*label) {
            b.Text(0, 40, lh, get("TAXIS"), 9);
            b.Text(42, L.PageW - 42, lh, get("AXES"), 9);
        } else {
            b.Text(0, 40, lh, label, 9);
            b.Text(42, L.PageW - 42, lh, value, 9);
        }
        b.Skip(lh);
    }
    b.Skip(2);
    b.Text(0, L.PageW, 7, get("HTITLE2"), 12, true);
    b.Skip(8);
    // The chart takes what the statistics table leaves of the page, at least
    // ChartH; a longer table continues on further pages with its titles.
    const auto titles = StatisticsTitles();
    const auto rows = StatisticsRows(db);
    const double table = L.TitleRowH + static_cast<double>(rows.size()) * L.RowH + 3;
    b.Chart(std::max(std::min(L.ChartH, b.Left() - L.TitleRowH - L.RowH - 3), b.Left() - table));
    b.Skip(3);

    const double cw = (L.PageW - 50) / 6;
    const std::vector<double> widths{50, cw, cw, cw, cw, cw, cw};
    b.Row(widths, titles, L.TitleRowH, true);
    for (const auto& r : rows) {
        if (b.Left() < L.RowH) {
            b.NewPage();
            PageHeader(b, db, p, L);
            b.Row(widths, titles, L.TitleRowH, true);
        }
        b.Row(widths, r, L.RowH, false);
    }
}

void TableReport(TPageBuilder& b, TDataBase& db, const TReportParams& p, const TReportLayout& L,
                 const TReportRowSource& Rows)
{
    const double cw = (L.PageW - 45) / 5;
    const std::vector<double> widths{45, cw, cw, cw, cw, cw};
    int pos = 0;
    TColumnGroup cols;
    bool more = NextColumnGroup(db, pos, cols);
    do {
        // every group starts on a page of its own, with the titles on each page
        const auto titles = TableTitles(db, cols);
        b.NewPage();
        PageHeader(b, db, p, L);
        b.Row(widths, titles, L.TitleRowH, true);
        TReportRowProc next = Rows(db, cols);
        std::array<std::string, 6> cells;
        while (next(cells)) {
            if (b.Left() < L.RowH) {
                b.NewPage();
                PageHeader(b, db, p, L);
                b.Row(widths, titles, L.TitleRowH, true);
            }
            b.Row(widths, std::vector<std::string>(cells.begin(), cells.end()), L.RowH, false);
        }
        more = NextColumnGroup(db, pos, cols);
    } while (more);
}

} // namespace

std::vector<TReportPage> BuildReport(TDataBase& db, TReportType Report, const TReportParams& Params,
                                     const TReportLayout& Layout, const TReportRowSource& Rows)
{
    TPageBuilder b(Layout);
    if (Report == repTable) {
        // The table window is where the user left it once the report is done.
        const double T0 = db.Table_GetFirstTime();
        TableReport(b, db, Params, Layout, Rows);
        db.Table_SetFirstRow(T0);
    } else
        GraphicReport(b, db, Params, Layout);
    return b.Finish();
}
