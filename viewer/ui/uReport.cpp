/*
 * Connects one data base and one chart to the shared report window. Prepare stores the report type
 * and both objects before it calls BuildReport, because the overrides below read these members.
 * Only pointers are kept, so both objects must outlive the window's use of them.
 */
#include "viewer/ui/uReport.h"

#include <QPushButton>

#include "foundation/uFiles1V1.h"
#include "foundation/uQirReg1V0.h"
#include "viewer/ui/uPrintChart.h"
#include "viewer/ui/uQirChart.h"

TfrmReport::TfrmReport(QWidget* Parent) : TReportWindow(Parent)
{
    // The viewer's report follows the printer the main window set up.
    btnSetup->setVisible(false);
}

bool TfrmReport::Execute(const QRect& Rect, TReportType Report, TDataBase& db, TQirChart& Chart)
{
    PlaceOn(Rect);
    Prepare(Report, db, Chart);
    exec();
    return false;
}

void TfrmReport::Prepare(TReportType Report, TDataBase& db, TQirChart& Chart)
{
    FReport = Report;
    FDataBase = &db;
    FChart = &Chart;
    BuildReport();
    ShowPage(0);
}

std::unique_ptr<TReportPageSource> TfrmReport::MakePageSource(const TReportLayout& Layout)
{
    // Before the first Prepare there is no data base to read, so an empty page list is returned.
    if (!FDataBase) return std::make_unique<TReportPageList>(std::vector<TReportPage>{});
    const TReportParams params = ReportParams(*FDataBase, FReport, Now(), RegCommon.sRegValReportFirma);
    return ReportPages(*FDataBase, FReport, params, Layout, RowSource);
}

std::string TfrmReport::PdfProposal() const
{
    // Without a file name there is nothing to derive the proposal from, so the base window's own
    // applies.
    if (!FDataBase || FDataBase->sFilename().empty()) return TReportWindow::PdfProposal();
    return ReplaceFileExt(FDataBase->sFilename(), ".pdf");
}

void TfrmReport::PaintChart(QPainter& Painter, const QRectF& Target)
{
    if (FChart) DrawChart(Painter, *FChart, Target, true);
}
