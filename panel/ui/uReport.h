#pragma once
// The control panel's report window: the audit trail (kind 1) or the user list
// (kind 0) on the suite's report window, with its page preview, print, printer
// set-up and PDF.
#include <vector>

#include "foundation/ui/uReportWindow.h"
#include "panel/uPanelReports.h"

class TSecurityUsers;

namespace panel {

class TfrmReport : public TReportWindow {
    Q_OBJECT
public:
    // Users: the users record set the user list reads (may be null for a
    // window that only prints the audit trail).
    explicit TfrmReport(const TSecurityUsers* Users, QWidget* Parent = nullptr);

    // Places the window on Rect (also its smallest size), runs the report of
    // ReportNo (cReportUsers or cReportLogbook with the entries DataSet, in the
    // order given) and shows it modally. Always 0.
    int Execute(const QRect& Rect, int ReportNo, const std::vector<TLogEntry>& DataSet = {});
    // Runs the report without showing the window.
    void Prepare(int ReportNo, const std::vector<TLogEntry>& DataSet = {});
    int ReportNo() const { return FReportNo; }

protected:
    std::vector<TReportPage> MakePages(const TReportLayout& Layout) override;

private:
    const TSecurityUsers* FUsers;
    std::vector<TLogEntry> FDataSet;
    int FReportNo = cReportUsers;
};

} // namespace panel
