#include "viewer/Report.h"

#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"

#include <cmath>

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

TQisSettingsCurve* SettingsCurve(TDataBase& db, int Curve)
{
    TQisSettingsCurveList& l = db.Settings().CurveList;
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

// ---- the results of the calculation windows ----

namespace {

// The points a curve shows between the bottom axis' ends: from the first at or
// after the minimum; up to the first at or beyond the maximum for line curves
// (the line is drawn up to the edge), the last at or before it for points.
bool VisibleRange(const TDataBase& db, int Curve, std::size_t& First, std::size_t& Last)
{
    const TChartSeries& s = *db.Chart().Series[Curve];
    const std::size_t n = s.Count();
    if (n == 0) return false;
    const double mn = db.Axis_MinGet(0), mx = db.Axis_MaxGet(0);
    First = s.LowerBound(mn);
    if (s.nType == stPoint) {
        std::size_t i = s.LowerBound(mx);
        if (i < n && s.X(i) <= mx) ++i;
        if (i == 0) return false;
        Last = i - 1;
    } else {
        Last = std::min(s.LowerBound(mx), n - 1);
    }
    return First < n && First <= Last;
}

std::string FormatDuration(double Days)
{
    const double d = std::trunc(Days);
    return std::to_string(static_cast<long long>(d)) + "+" + FormatDateTimeType(2, Days - d);
}

} // namespace

void ReportRecalc(TDataBase& db)
{
    for (int c = 0; c < db.Curve_Count(); ++c) {
        TQisSettingsCurve* sc = SettingsCurve(db, c);
        if (!sc || !db.Curve_IsActive(c)) continue;
        const TChartSeries& s = *db.Chart().Series[c];
        std::size_t first = 0, last = 0;
        const bool any = VisibleRange(db, c, first, last);

        sc->Min = sc->Max = sc->Avg = sc->Std = 0;
        sc->ShowCalc = 0;
        if (any) {
            double mn = s.Y(first), mx = mn, sum = 0, sum2 = 0;
            for (std::size_t i = first; i <= last; ++i) {
                const double y = s.Y(i);
                mn = std::min(mn, y);
                mx = std::max(mx, y);
                sum += y;
                sum2 += y * y;
            }
            const double n = static_cast<double>(last - first + 1);
            sc->Min = mn;
            sc->Max = mx;
            sc->Avg = sum / n;
            sc->ShowCalc = 1;
            if (last > first) {
                const double rad = (n * sum2 - sum * sum) / (n * (n - 1));
                sc->Std = rad > 0 ? std::sqrt(rad) : 0;
                sc->ShowCalc = 2;
            }
            const std::string f = db.Curve_FormatGet(c);
            sc->SMin = FormatFloat(f, sc->Min);
            sc->SMax = FormatFloat(f, sc->Max);
            sc->SAvg = FormatFloat(f, sc->Avg);
            sc->SStd = sc->ShowCalc > 1 ? FormatFloat("0.00000E+00", sc->Std) : "";
        }

        sc->AlarmTime = sc->NormalTime = 0;
        sc->ShowTime = sc->LAlarm.Value != 0 && any && last > first;
        if (sc->ShowTime) {
            double mark = s.X(first);
            bool state = sc->IsAlarm(s.Y(first));
            auto add = [&](double t) { (state ? sc->AlarmTime : sc->NormalTime) += t; };
            for (std::size_t i = first + 1; i <= last; ++i) {
                const bool a = sc->IsAlarm(s.Y(i));
                if (a == state) continue;
                add(s.X(i) - mark);
                mark = s.X(i);
                state = a;
            }
            if (mark != s.X(last)) add(s.X(last) - mark);
            sc->SAlarmTime = FormatDuration(sc->AlarmTime / 86400.0);
            sc->SNormalTime = FormatDuration(sc->NormalTime / 86400.0);
        }
    }
}

TReportRowProc ReportTableRows(TDataBase& db, const TColumnGroup& Cols)
{
    // Every shown curve with samples takes part in the merge (a row exists for
    // each of their times), the group's columns show their values.
    struct TState {
        std::vector<const TChartSeries*> Curves;
        std::vector<std::size_t> Pos;
        std::array<int, 5> Col{};
        double MaxTime = 0;
    };
    auto st = std::make_shared<TState>();
    const double mn = db.Axis_MinGet(0);
    st->MaxTime = db.Axis_MaxGet(0);
    for (int c = 0; c < db.Curve_Count(); ++c) {
        if (!db.Curve_IsAvailable(c)) continue;
        const TChartSeries* s = db.Chart().Series[c].get();
        for (int k = 0; k < 5; ++k)
            if (Cols[k] == c) st->Col[k] = static_cast<int>(st->Curves.size()) + 1;
        st->Curves.push_back(s);
        st->Pos.push_back(s->LowerBound(mn));
    }
    for (int k = 0; k < 5; ++k)
        if (Cols[k] < 0 || !db.Curve_IsAvailable(Cols[k])) st->Col[k] = 0;
    return [st, &db](std::array<std::string, 6>& Cells) {
        double t = 0;
        bool any = false;
        for (std::size_t i = 0; i < st->Curves.size(); ++i) {
            if (st->Pos[i] >= st->Curves[i]->Count()) continue;
            const double x = st->Curves[i]->X(st->Pos[i]);
            if (!any || x < t) t = x;
            any = true;
        }
        if (!any || t > st->MaxTime) return false;
        std::vector<int> at(st->Curves.size(), -1);
        for (std::size_t i = 0; i < st->Curves.size(); ++i) {
            if (st->Pos[i] < st->Curves[i]->Count() && st->Curves[i]->X(st->Pos[i]) == t)
                at[i] = static_cast<int>(st->Pos[i]++);
        }
        Cells[0] = db.GetXValueStr(1, t);
        for (int k = 0; k < 5; ++k) {
            Cells[k + 1].clear();
            const int i = st->Col[k] - 1;
            if (i >= 0 && at[i] >= 0)
                Cells[k + 1] = FormatFloat(st->Curves[i]->sValueFormat, st->Curves[i]->Y(at[i]));
        }
        return true;
    };
}

// ---- pages ----

std::string ReportPageText(int Page, int Count) { return std::to_string(Page) + "/" + std::to_string(Count); }

namespace {

class TPageBuilder {
public:
    TPageBuilder(const TReportLayout& L) : FL(L) {}

    void NewPage()
    {
        FPages.emplace_back();
        FY = 0;
    }
    double Y() const { return FY; }
    double Left() const { return FL.PageH - FooterH - FY; }
    void Skip(double h) { FY += h; }
    void Text(double x, double w, double h, const std::string& s, double size = 9, bool bold = false,
              int align = 0, bool frame = false)
    {
        TReportItem it;
        it.X = x;
        it.Y = FY;
        it.W = w;
        it.H = h;
        it.Text = s;
        it.Size = size;
        it.Bold = bold;
        it.Align = align;
        it.Frame = frame;
        FPages.back().Items.push_back(std::move(it));
    }
    void Line()
    {
        TReportItem it;
        it.Kind = TReportItem::ikLine;
        it.Y = FY;
        it.W = FL.PageW;
        FPages.back().Items.push_back(it);
    }
    void Chart(double h)
    {
        TReportItem it;
        it.Kind = TReportItem::ikChart;
        it.Y = FY;
        it.W = FL.PageW;
        it.H = h;
        FPages.back().Items.push_back(it);
        FY += h;
    }
    // A row of cells with the given widths.
    void Row(const std::vector<double>& Widths, const std::vector<std::string>& Cells, double h, bool bold)
    {
        double x = 0;
        for (std::size_t i = 0; i < Widths.size(); ++i) {
            Text(x, Widths[i], h, i < Cells.size() ? Cells[i] : "", 8, bold, i == 0 ? 0 : 2, true);
            x += Widths[i];
        }
        FY += h;
    }
    // Page numbers once all pages are known.
    std::vector<TReportPage> Finish()
    {
        const int n = static_cast<int>(FPages.size());
        for (int i = 0; i < n; ++i) {
            TReportItem it;
            it.Y = FL.PageH - FooterH + 2;
            it.W = FL.PageW;
            it.H = FooterH - 2;
            it.Text = ReportPageText(i + 1, n);
            it.Size = 8;
            it.Align = 1;
            FPages[i].Items.push_back(std::move(it));
        }
        return std::move(FPages);
    }

    static constexpr double FooterH = 8;

private:
    const TReportLayout& FL;
    std::vector<TReportPage> FPages;
    double FY = 0;
};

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
    if (Report == repTable)
        TableReport(b, db, Params, Layout, Rows);
    else
        GraphicReport(b, db, Params, Layout);
    return b.Finish();
}
