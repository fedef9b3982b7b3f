/*
 * Lays out the printed pages of the logbook and of the user list. PanelReportParams collects the
 * page header and the column titles under fixed keys; the Build functions fetch the titles by the
 * same keys, turn each record into a row of cells and hand both to TableReport, which breaks them
 * into pages. Titles, widths and cells match by position only, so a new column has to be added to
 * all three. The parameters hold copies of the texts and have to be made anew after a change of
 * language.
 */
#include "panel/uPanelReports.h"

#include <algorithm>

#include "foundation/uFormat.h"
#include "panel/uLogbookTexts.h"
#include "panel/uSecurityTexts.h"

namespace {

// A key that is not there gives an empty text, so parameters made for the other report print blank
// column titles.
std::string Param(const TPanelReportParams& p, const char* Key)
{
    auto i = p.find(Key);
    return i == p.end() ? std::string() : i->second;
}

void PageHeader(TPageBuilder& b, const TPanelReportParams& p, const TReportLayout& L)
{
    // Company and date share one line, each in its half of the width; only the Skip after them
    // moves down.
    b.Text(0, L.PageW / 2, 5, Param(p, "HFIRMA"), 9, true);
    b.Text(L.PageW / 2, L.PageW / 2, 5, Param(p, "HDATE"), 9, false, 2);
    b.Skip(6);
    b.Text(0, L.PageW, 8, Param(p, "HTITLE"), 14, true);
    b.Skip(9);
    b.Line();
    b.Skip(3);
}

// The table on as many pages as it needs, each with the page header and the
// column titles; a row is as high as its longest text needs.
std::vector<TReportPage> TableReport(const TPanelReportParams& p, const TReportLayout& L,
                                     const std::vector<double>& Widths, const std::vector<std::string>& Titles,
                                     const std::vector<std::vector<std::string>>& Rows)
{
    const std::vector<int> left(Widths.size(), 0);
    // A column title longer than its column ("Mot de passe valide jusqu'au")
    // takes a second line.
    const double titleH = ReportRowHeight(Titles, Widths, L.RowH + 1);
    // The builder collects all pages; newPage refers to it and must not outlive it.
    TPageBuilder b(L);
    auto newPage = [&] {
        b.NewPage();
        PageHeader(b, p, L);
        b.Row(Widths, Titles, titleH, true, left);
    };
    // Comes before the loop so that a report without rows still has one page with header and
    // titles.
    newPage();
    for (const auto& r : Rows) {
        // A text of the widest field (500 characters) takes a quarter page at most.
        const double h = ReportRowHeight(r, Widths, L.RowH);
        // A row is never split: with 10 left and a height of 12 it moves to a new page, with
        // exactly 12 left it stays.
        if (b.Left() < h) newPage();
        b.Row(Widths, r, h, false, left);
    }
    return b.Finish();
}

} // namespace

TPanelReportParams PanelReportParams(int ReportNo, TDateTime Now, const std::string& sFirma)
{
    TPanelReportParams p;
    p["HFIRMA"] = sFirma;
    p["HDATE"] = FormatDateTimeType(0, Now);
    // Any other number gets the parameters of the user list.
    if (ReportNo == cReportLogbook) {
        p["HTITLE"] = "Audit trail";
        p["lTIMEMARK"] = rsLogColDate.Text();
        p["lUSER"] = rsLogColUser.Text();
        p["lPROGRAM"] = rsLogColProgram.Text();
        p["lSN"] = rsLogColSN.Text();
        p["lMSG"] = rsLogColText.Text();
    } else {
        p["HTITLE"] = "User administration";
        p["uUSER"] = rsFieldUser.Text();
        p["uSTATE"] = rsFieldState.Text();
        p["uPRIVILEGE"] = rsFieldPrivilege.Text();
        p["uVALID_TILL"] = rsFieldValidTill.Text();
        p["uVALID_DAYS"] = rsFieldValidDays.Text();
    }
    return p;
}

// The order of the cells is that of the titles in BuildLogbookReport.
std::vector<std::string> LogEntryCells(const TLogEntry& e)
{
    return {FormatDateTimeType(1, e.Timemark), e.User, e.Program, e.SN, e.Msg};
}

// i has to be below Users.Count(). An end date of 0 is printed as "--" and not formatted as a
// date.
std::vector<std::string> UserCells(const TSecurityUsers& Users, std::size_t i)
{
    const TDateTime till = Users.ValidTill(i);
    return {Users.Name(i), Users.State(i) ? rsStateActive.Text() : rsStateInactive.Text(),
            Users.Privilege(i) ? rsPrivAdmin.Text() : rsPrivRestricted.Text(),
            till == 0 ? std::string("--") : FormatDateTimeType(4, till), std::to_string(Users.ValidDays(i))};
}

std::vector<TReportPage> BuildLogbookReport(const std::vector<TLogEntry>& Entries, const TPanelReportParams& Params,
                                            const TReportLayout& L)
{
    const std::vector<std::string> titles = {Param(Params, "lTIMEMARK"), Param(Params, "lUSER"),
                                             Param(Params, "lPROGRAM"), Param(Params, "lSN"), Param(Params, "lMSG")};
    // The fixed columns add up to 118 and the message gets the rest: 72 at a PageW of 190. The
    // floor of 20 takes effect below a PageW of 138.
    const std::vector<double> widths = {44, 26, 26, 22, std::max(20.0, L.PageW - 118)};
    std::vector<std::vector<std::string>> rows;
    for (const TLogEntry& e : Entries) rows.push_back(LogEntryCells(e));
    return TableReport(Params, L, widths, titles, rows);
}

std::vector<TReportPage> BuildUsersReport(const TSecurityUsers& Users, const TPanelReportParams& Params,
                                          const TReportLayout& L)
{
    const std::vector<std::string> titles = {Param(Params, "uUSER"), Param(Params, "uSTATE"),
                                             Param(Params, "uPRIVILEGE"), Param(Params, "uVALID_TILL"),
                                             Param(Params, "uVALID_DAYS")};
    // Five equal columns, 38 each at a PageW of 190.
    const std::vector<double> widths(5, L.PageW / 5);
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < Users.Count(); ++i) rows.push_back(UserCells(Users, i));
    return TableReport(Params, L, widths, titles, rows);
}
