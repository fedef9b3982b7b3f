/*
 * Runs the panel's two reports: Prepare stores the kind and its entries, and MakePages turns that
 * state into pages for the layout it gets.
 */
#include "panel/ui/uReport.h"

#include "foundation/uQirReg1V0.h"

namespace panel {

TfrmReport::TfrmReport(const TSecurityUsers* Users, QWidget* Parent) : TReportWindow(Parent), FUsers(Users) {}

int TfrmReport::Execute(const QRect& Rect, int ReportNo, const std::vector<TLogEntry>& DataSet)
{
    PlaceOn(Rect);
    Prepare(ReportNo, DataSet);
    exec();
    return 0;
}

void TfrmReport::Prepare(int ReportNo, const std::vector<TLogEntry>& DataSet)
{
    FReportNo = ReportNo;
    // A copy, so the caller's list may go afterwards; for the user list, entries of an earlier run
    // are dropped.
    FDataSet = ReportNo == cReportLogbook ? DataSet : std::vector<TLogEntry>();
    BuildReport();
    ShowPage(0);
}

std::vector<TReportPage> TfrmReport::MakePages(const TReportLayout& Layout)
{
    const TPanelReportParams params = PanelReportParams(FReportNo, Now(), RegCommon.sRegValReportFirma);
    if (FReportNo == cReportLogbook) return BuildLogbookReport(FDataSet, params, Layout);
    // Without a user record set the user list has no pages.
    if (FUsers) return BuildUsersReport(*FUsers, params, Layout);
    return {};
}

} // namespace panel
