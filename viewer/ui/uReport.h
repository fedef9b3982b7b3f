#pragma once
// The printed report's window: builds the pages of a graphic or table report
// (viewer/Report.h) on the suite's report window (foundation/ui/uReportWindow.h),
// with the chart drawn a quarter turn to the left into its place.
#include "foundation/ui/uReportWindow.h"
#include "viewer/Report.h"

class QPainter;
class TQirChart;

class TfrmReport : public TReportWindow {
    Q_OBJECT
public:
    TfrmReport(QWidget* Parent = nullptr);

    // The window takes Rect (the main window's bounds) as its smallest size,
    // builds the report and shows it modally. Always false.
    bool Execute(const QRect& Rect, TReportType Report, TDataBase& db, TQirChart& Chart);

    // Builds the pages for the current printer (also shown without Execute).
    void Prepare(TReportType Report, TDataBase& db, TQirChart& Chart);

    // The rows source of the table report.
    TReportRowSource RowSource = ReportTableRows;

protected:
    std::unique_ptr<TReportPageSource> MakePageSource(const TReportLayout& Layout) override;
    void PaintChart(QPainter& Painter, const QRectF& Target) override;
    // The measurement file's name with ".pdf", as the chart's print proposes.
    std::string PdfProposal() const override;

private:
    TReportType FReport = repGraphic;
    TDataBase* FDataBase = nullptr;
    TQirChart* FChart = nullptr;
};
