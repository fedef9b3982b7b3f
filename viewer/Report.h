#pragma once
// The printed report of the open measurement file and the geometry of chart
// prints, without any drawing: the report's parameters, its tables and its
// pages as positioned items. The window side (viewer/ui/uReport.h) paints the
// pages on a printer, a PDF file or the preview.
//
// Two kinds: the graphic report (header data, the chart as a picture, a
// statistics row per shown curve) and the table report (the values of the
// shown curves over the visible time range, five curves per column group, each
// group starting on a new page).
#include "foundation/uDateTime.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uReportPages.h"
#include "viewer/DataBase.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

enum TReportType : int { repGraphic = 0, repTable = 1 };

// The rectangle a chart picture is stretched into on a printable page of W x H
// printer pixels with margins in percent (left, top, right, bottom).
TRect PrintRect(int W, int H, const TRect& Margins);

// ---- report data ----

using TReportParams = std::map<std::string, std::string>;

// "HDATE", "HFIRMA", "HTITLE1" for both kinds; the graphic report adds
// "HTITLE2", "LOGGER", "SN" (ReportSerialNumber), "MSTART", "MSTOP", "ZSTART",
// "ZSTOP", "TAXIS", "AXES", "CHANNELS", "MEASURES" and "DATASTATE" ("Original
// data" when the file is original data as the legend's title says it,
// TDataBase::IsOriginalData, else "No original data").
TReportParams ReportParams(const TDataBase& db, TReportType Report, TDateTime Now, const std::string& sFirma);

// The serial number of the first channel: its serial number block's, else the
// digits that follow the family word ("QIR", "JOV") of a reader's module name
// ("QIR4711": 4711), else the module name as it stands.
std::string ReportSerialNumber(const TDataBase& db);

// Curve indexes of one column group of the table report, -1 for an empty column.
using TColumnGroup = std::array<int, 5>;

// The next five shown curves from curve p on; p ends after the last curve
// looked at. True when at least one column was filled.
bool NextColumnGroup(const TDataBase& db, int& p, TColumnGroup& Cols);

// "Time" (the table view's head), then each column's curve name with unit
// (empty for an empty column; the page leaves such a column out).
std::vector<std::string> TableTitles(const TDataBase& db, const TColumnGroup& Cols);

// "Curve", "Minimum", "Maximum", "Average", "STDEF", "Out of limits time",
// "Within limits time".
std::vector<std::string> StatisticsTitles();

// One row of seven cells per shown curve: its name with unit, the statistics
// texts of its settings curve while it has a result, its limit times while it
// has them; cells without a value are empty.
std::vector<std::vector<std::string>> StatisticsRows(const TDataBase& db);

// One row of the table report: cell 0 the time text, cells 1..5 the values;
// Time the row's time in seconds.
struct TReportRow {
    std::array<std::string, 6> Cells;
    double Time = 0;
};
// Produces the rows of one column group, one at a time. False when no row is left.
using TReportRowProc = std::function<bool(TReportRow& Row)>;
// The rows source for a column group from the first row at or after From
// (seconds; it may move the table window).
using TReportRowSource = std::function<TReportRowProc(TDataBase& db, const TColumnGroup& Cols, double From)>;

// The rows of the table window (Table_SetFirstRow at From, then one row down
// per row) up to the bottom axis' maximum; the caller sets the table window
// back afterwards.
TReportRowProc ReportTableRows(TDataBase& db, const TColumnGroup& Cols, double From);

// ---- pages (foundation/uReportPages.h) ----

// The rows of the texts the pages print in the chosen language: the labels of
// the header lines, and the parameter values and column titles above as the
// page shows them ("Curve" is printed "Courbe" in French).
std::span<const TLanguageRes> ReportLayoutLanguageTable();
// The text the page prints for a parameter value or column title (itself when
// it is none of those above, a curve's name for one).
std::string ReportShownText(const std::string& Value);

// The pages of a report. The table report's pages are laid out one at a time
// when they are asked for, so its memory does not grow with its rows: making
// the source walks the rows of every column group once (the page count) and
// keeps, per group, only where a bounded number of its pages begin; a page
// reads the rows from the nearest of these (or straight on after the page
// made before it). Every walk sets the table window back to its first time.
// The graphic report's page is made at once.
std::unique_ptr<TReportPageSource> ReportPages(TDataBase& db, TReportType Report, const TReportParams& Params,
                                               const TReportLayout& Layout, const TReportRowSource& Rows);

// Every page of ReportPages (a report of a few pages).
std::vector<TReportPage> BuildReport(TDataBase& db, TReportType Report, const TReportParams& Params,
                                     const TReportLayout& Layout, const TReportRowSource& Rows);
