#include "viewer/Report.h"

#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

std::string ReportSerialNumber(const TDataBase& db)
{
    if (!db.sValSerialNo.empty()) return db.sValSerialNo;
    // The readers name a logger by the family word of their edition and its
    // serial number ("QIR4711", "JOV4711"): the digits after the word.
    const std::string& m = db.sValSN;
    for (const char* word : {"QIR", "JOV"}) {
        const std::string w = word;
        if (m.size() > w.size() && m.starts_with(w) && m.find_first_not_of("0123456789", w.size()) == std::string::npos)
            return m.substr(w.size());
    }
    return m;
}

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
    p["SN"] = ReportSerialNumber(db);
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
    p["TAXIS"] = fixed == 0 ? "No fixed axes !" : fixed == 1 ? "Axis:" : "Axes:";
    p["AXES"] = axes;
    std::size_t points = 0;
    for (const auto& s : db.Chart().Series) points += s->Count();
    p["CHANNELS"] = std::to_string(db.Curve_Count());
    p["MEASURES"] = std::to_string(points);
    p["DATASTATE"] = db.IsOriginalData() ? "Original data" : "No original data";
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
    std::vector<std::string> t{"Time"};
    for (int c : Cols) t.push_back(c >= 0 ? db.Curve_NameUnitGet(c) : "");
    return t;
}

std::vector<std::string> StatisticsTitles()
{
    return {"Curve", "Minimum", "Maximum", "Average", "STDEF", "Out of limits time", "Within limits time"};
}

// The statistics table's column widths: the curve column 50 mm and the six
// value columns alike while every value fits; else each value column as wide
// as its widest value (numbers do not wrap), and the curve column what is left
// (its names wrap), at least 25 mm, the value columns narrowed evenly below that.
static std::vector<double> StatisticsWidths(const std::vector<std::string>& Titles,
                                           const std::vector<std::vector<std::string>>& Rows, double PageW)
{
    const double cw = (PageW - 50) / 6;
    std::vector<double> need(7, 0);
    bool fits = true;
    for (const auto& r : Rows)
        for (std::size_t i = 1; i < r.size() && i < need.size(); ++i) {
            // Digits of 15 places run a little wider than the average letter.
            need[i] = std::max(need[i], (ReportTextWidth(r[i], 8) - 2) * 1.1 + 2);
            fits = fits && need[i] <= cw;
        }
    if (fits) return {50, cw, cw, cw, cw, cw, cw};
    // A title wraps after a blank or a hyphen, not within a word; its bold
    // letters are wider.
    for (std::size_t i = 1; i < Titles.size() && i < need.size(); ++i) {
        const std::string& t = Titles[i];
        for (std::size_t b = 0; b < t.size();) {
            std::size_t e = t.find_first_of(" -", b);
            e = e == std::string::npos ? t.size() : e + 1;
            need[i] = std::max(need[i], (ReportTextWidth(t.substr(b, e - b), 8) - 2) * 1.4 + 2);
            b = e;
        }
    }
    double values = 0;
    for (std::size_t i = 1; i < need.size(); ++i) values += need[i];
    const double scale = std::min(1.0, (PageW - 25) / values);
    std::vector<double> w(7);
    for (std::size_t i = 1; i < w.size(); ++i) w[i] = need[i] * scale;
    w[0] = PageW - values * scale;
    return w;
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

TReportRowProc ReportTableRows(TDataBase& db, const TColumnGroup& Cols, double From)
{
    // The rows are the table window's: it starts at From and moves down one
    // row at a time, so only two rows are ever read.
    struct TState {
        TColumnGroup Cols{};
        double MaxTime = 0;
        int Row = 0;      // window row read next: 0 for the first, then 1
        bool Last = false;
    };
    auto st = std::make_shared<TState>();
    st->Cols = Cols;
    st->MaxTime = db.Axis_MaxGet(0);
    db.Table_SetFirstRow(From);
    return [st, &db](TReportRow& Row) {
        auto& Cells = Row.Cells;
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
        Row.Time = t;
        return true;
    };
}

// ---- pages ----

namespace {

TResString rsRepLogger("Logger:");
TResString rsRepSn("SN:");
TResString rsRepMStart("Messbeginn:");
TResString rsRepMStop("Messende:");
TResString rsRepZStart("Angezeigt von:");
TResString rsRepZStop("Angezeigt bis:");
TResString rsRepChannels("Kanäle:");
TResString rsRepMeasures("Messwerte:");
TResString rsRepData("Daten:");
TResString rsRepHeader("Kopfdaten");
TResString rsRepGraphic("Grafik");
TResString rsRepTable("Tabelle");
TResString rsRepNoAxes("Keine festen Achsen !");
TResString rsRepAxis("Achse:");
TResString rsRepAxes("Achsen:");
TResString rsRepXAxis("X-Achse");
TResString rsRepLeftAxis("linke Y-Achse");
TResString rsRepRightAxis("rechte Y-Achse");
TResString rsRepOriginal("Originaldaten");
TResString rsRepNoOriginal("Keine Originaldaten");
TResString rsRepTime("Zeit");
TResString rsRepCurve("Kurve");
TResString rsRepMinimum("Minimum");
TResString rsRepMaximum("Maximum");
TResString rsRepAverage("Mittelwert");
TResString rsRepStdDev("Std.-Abweichung");
TResString rsRepOutTime("Zeit ausserhalb der Limite");
TResString rsRepInTime("Zeit innerhalb der Limite");

const TLanguageRes cLayoutRows[] = {
    {&rsRepLogger, "Logger:", "Logger:", "Enregistreur :"},
    {&rsRepSn, "SN:", "SN:", "SN :"},
    {&rsRepMStart, "Measurement start:", "Messbeginn:", "Début de la mesure :"},
    {&rsRepMStop, "Measurement stop:", "Messende:", "Fin de la mesure :"},
    {&rsRepZStart, "Shown from:", "Angezeigt von:", "Affiché du :"},
    {&rsRepZStop, "Shown to:", "Angezeigt bis:", "Affiché au :"},
    {&rsRepChannels, "Channels:", "Kanäle:", "Canaux :"},
    {&rsRepMeasures, "Measures:", "Messwerte:", "Mesures :"},
    {&rsRepData, "Data:", "Daten:", "Données :"},
    {&rsRepHeader, "Header", "Kopfdaten", "En-tête"},
    {&rsRepGraphic, "Graphic", "Grafik", "Graphique"},
    {&rsRepTable, "Table", "Tabelle", "Tableau"},
    {&rsRepNoAxes, "No fixed axes !", "Keine festen Achsen !", "Aucun axe fixe !"},
    {&rsRepAxis, "Axis:", "Achse:", "Axe :"},
    {&rsRepAxes, "Axes:", "Achsen:", "Axes :"},
    {&rsRepXAxis, "X-axis", "X-Achse", "Axe X"},
    {&rsRepLeftAxis, "left Y-Axis", "linke Y-Achse", "Axe Y gauche"},
    {&rsRepRightAxis, "right Y-Axis", "rechte Y-Achse", "Axe Y droit"},
    {&rsRepOriginal, "Original data", "Originaldaten", "Données originales"},
    {&rsRepNoOriginal, "No original data", "Keine Originaldaten", "Pas de données originales"},
    {&rsRepTime, "Time", "Zeit", "Temps"},
    {&rsRepCurve, "Curve", "Kurve", "Courbe"},
    {&rsRepMinimum, "Minimum", "Minimum", "Minimum"},
    {&rsRepMaximum, "Maximum", "Maximum", "Maximum"},
    {&rsRepAverage, "Average", "Mittelwert", "Moyenne"},
    {&rsRepStdDev, "STDEF", "Std.-Abweichung", "Écart type"},
    {&rsRepOutTime, "Out of limits time", "Zeit ausserhalb der Limite", "Temps hors limites"},
    {&rsRepInTime, "Within limits time", "Zeit innerhalb der Limite", "Temps dans les limites"},
};

// The parameter values and titles the pages translate start at "Header".
constexpr std::size_t cFirstValueRow = 9;

} // namespace

std::span<const TLanguageRes> ReportLayoutLanguageTable()
{
    return cLayoutRows;
}

std::string ReportShownText(const std::string& Value)
{
    for (std::size_t i = cFirstValueRow; i < std::size(cLayoutRows); ++i)
        if (Value == cLayoutRows[i].ENG) return cLayoutRows[i].PTR->Text();
    return Value;
}

namespace {

// The list of fixed axes ("X-axis, left Y-Axis") as the page prints it.
std::string ShownAxes(const std::string& Axes)
{
    std::string out;
    std::size_t at = 0;
    while (at < Axes.size()) {
        std::size_t end = Axes.find(", ", at);
        if (end == std::string::npos) end = Axes.size();
        if (!out.empty()) out += ", ";
        out += ReportShownText(Axes.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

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
    b.Text(0, L.PageW, 8, ReportShownText(get("HTITLE1")), 14, true);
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
    const std::pair<std::string, std::string> lines[] = {
        {rsRepLogger, get("LOGGER")},
        {rsRepSn, get("SN")},
        {rsRepMStart, get("MSTART")},
        {rsRepMStop, get("MSTOP")},
        {rsRepZStart, get("ZSTART")},
        {rsRepZStop, get("ZSTOP")},
        {ReportShownText(get("TAXIS")), ShownAxes(get("AXES"))}, // the fixed axes
        {rsRepChannels, get("CHANNELS")},
        {rsRepMeasures, get("MEASURES")},
        {rsRepData, ReportShownText(get("DATASTATE"))},
    };
    const double lh = 4.5;
    for (const auto& [label, value] : lines) {
        b.Text(0, 40, lh, label, 9);
        b.Text(42, L.PageW - 42, lh, value, 9);
        b.Skip(lh);
    }
    b.Skip(2);
    b.Text(0, L.PageW, 7, ReportShownText(get("HTITLE2")), 12, true);
    b.Skip(8);
    // The chart takes what the statistics table leaves of the page, at least
    // ChartH; a longer table continues on further pages with its titles.
    std::vector<std::string> titles = StatisticsTitles();
    for (std::string& t : titles) t = ReportShownText(t);
    const auto rows = StatisticsRows(db);
    const std::vector<double> widths = StatisticsWidths(titles, rows, L.PageW);
    // Titles that wrap to more lines than the title row holds make it higher,
    // and so do curve names that wrap in a narrowed curve column.
    const double titleH = ReportRowHeight(titles, widths, L.TitleRowH);
    // Only the curve names wrap: every value fits its column on one line.
    auto rowH = [&](const std::vector<std::string>& r) { return ReportRowHeight({r[0]}, {widths[0]}, L.RowH); };
    double table = titleH + 3;
    for (const auto& r : rows) table += rowH(r);
    b.Chart(std::max(std::min(L.ChartH, b.Left() - titleH - L.RowH - 3), b.Left() - table));
    b.Skip(3);

    b.Row(widths, titles, titleH, true);
    for (const auto& r : rows) {
        if (b.Left() < L.RowH) {
            b.NewPage();
            PageHeader(b, db, p, L);
            b.Row(widths, titles, titleH, true);
        }
        b.Row(widths, r, rowH(r), false);
    }
}

// The table report, a page at a time.
class TTableReportPages : public TReportPageSource {
public:
    TTableReportPages(TDataBase& db, const TReportParams& Params, const TReportLayout& Layout,
                      const TReportRowSource& Rows)
        : FDb(db), FParams(Params), FL(Layout), FRows(Rows), FT0(db.Table_GetFirstTime())
    {
        FColumnW = (FL.PageW - 45) / 5;
        // The rows a page holds below its header and column titles.
        {
            TPageBuilder b(FL);
            b.NewPage();
            PageHeader(b, FDb, FParams, FL);
            b.Row({45, FColumnW}, std::vector<std::string>(2), FL.TitleRowH, true);
            while (b.Left() >= FL.RowH && FPerPage < 100000) {
                b.Skip(FL.RowH);
                ++FPerPage;
            }
            FPerPage = std::max<std::int64_t>(FPerPage, 1);
        }
        const double from = FDb.Axis_MinGet(0);
        int pos = 0;
        TColumnGroup cols;
        // The first group is printed even when it holds no curve.
        (void)NextColumnGroup(FDb, pos, cols);
        do {
            TGroup g;
            g.Cols = cols;
            g.FirstPage = FCount;
            TReportRowProc next = FRows(FDb, cols, from);
            TReportRow r;
            std::int64_t rows = 0;
            while (next(r)) {
                if (rows % FPerPage == 0 && (rows / FPerPage) % g.Stride == 0) {
                    g.Marks.push_back(r.Time);
                    if (g.Marks.size() > cMaxMarks) {
                        // every other mark goes: twice as far apart
                        std::size_t k = 0;
                        for (std::size_t i = 0; i < g.Marks.size(); i += 2) g.Marks[k++] = g.Marks[i];
                        g.Marks.resize(k);
                        g.Stride *= 2;
                    }
                }
                ++rows;
            }
            g.Pages = static_cast<int>(std::max<std::int64_t>(1, (rows + FPerPage - 1) / FPerPage));
            FCount += g.Pages;
            FGroups.push_back(std::move(g));
        } while (NextColumnGroup(FDb, pos, cols));
        FDb.Table_SetFirstRow(FT0);
    }

    int PageCount() const override { return FCount; }

    TReportPage Page(int Index) override
    {
        if (Index < 0 || Index >= FCount) return {};
        std::size_t gi = 0;
        while (gi + 1 < FGroups.size() && Index >= FGroups[gi + 1].FirstPage) ++gi;
        const TGroup& g = FGroups[gi];
        const std::int64_t p = Index - g.FirstPage;
        // Where the page's rows begin: straight on after the page made
        // before, else at the nearest noted page before it.
        double from = FDb.Axis_MinGet(0);
        std::int64_t skip = 0;
        if (FNext.Valid && FNext.Group == gi && FNext.Page == p) {
            from = FNext.From;
        } else if (!g.Marks.empty()) {
            const std::size_t m = std::min<std::size_t>(static_cast<std::size_t>(p / g.Stride), g.Marks.size() - 1);
            from = g.Marks[m];
            skip = (p - static_cast<std::int64_t>(m) * g.Stride) * FPerPage;
        }
        TPageBuilder b(FL);
        b.NewPage();
        PageHeader(b, FDb, FParams, FL);
        // The time and the columns that hold a curve; a group of fewer than
        // five curves prints no empty columns.
        std::vector<double> widths{45};
        for (int c : g.Cols)
            if (c >= 0) widths.push_back(FColumnW);
        auto shown = [&](const auto& Cells) {
            std::vector<std::string> out{Cells[0]};
            for (std::size_t k = 0; k < g.Cols.size(); ++k)
                if (g.Cols[k] >= 0) out.push_back(Cells[k + 1]);
            return out;
        };
        std::vector<std::string> titles = shown(TableTitles(FDb, g.Cols));
        titles[0] = ReportShownText(titles[0]);
        b.Row(widths, titles, FL.TitleRowH, true);
        TReportRowProc next = FRows(FDb, g.Cols, from);
        TReportRow r;
        bool more = true;
        for (std::int64_t i = 0; i < skip && (more = next(r)); ++i) {
        }
        std::int64_t n = 0;
        while (more && n < FPerPage && (more = next(r))) {
            b.Row(widths, shown(r.Cells), FL.RowH, false);
            ++n;
        }
        FNext.Valid = more && n == FPerPage && next(r);
        if (FNext.Valid) {
            FNext.Group = gi;
            FNext.Page = p + 1;
            FNext.From = r.Time;
        }
        FDb.Table_SetFirstRow(FT0);
        return b.Finish(Index + 1, FCount).front();
    }

private:
    // At most this many noted page starts per column group.
    static constexpr std::size_t cMaxMarks = 256;
    struct TGroup {
        TColumnGroup Cols{};
        int FirstPage = 0, Pages = 1;
        std::int64_t Stride = 1;   // Marks[i] is where page i * Stride begins
        std::vector<double> Marks; // row times
    };
    struct TNext {
        bool Valid = false;
        std::size_t Group = 0;
        std::int64_t Page = 0;
        double From = 0;
    };

    TDataBase& FDb;
    TReportParams FParams;
    TReportLayout FL;
    TReportRowSource FRows;
    // The table window's first time when the report began: every walk of the
    // rows sets the window back there.
    double FT0 = 0;
    double FColumnW = 0; // of a curve's column
    std::int64_t FPerPage = 0;
    std::vector<TGroup> FGroups;
    int FCount = 0;
    TNext FNext;
};

} // namespace

std::unique_ptr<TReportPageSource> ReportPages(TDataBase& db, TReportType Report, const TReportParams& Params,
                                               const TReportLayout& Layout, const TReportRowSource& Rows)
{
    if (Report == repTable) return std::make_unique<TTableReportPages>(db, Params, Layout, Rows);
    TPageBuilder b(Layout);
    GraphicReport(b, db, Params, Layout);
    return std::make_unique<TReportPageList>(b.Finish());
}

std::vector<TReportPage> BuildReport(TDataBase& db, TReportType Report, const TReportParams& Params,
                                     const TReportLayout& Layout, const TReportRowSource& Rows)
{
    auto pages = ReportPages(db, Report, Params, Layout, Rows);
    return AllReportPages(*pages);
}
