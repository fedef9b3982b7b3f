#pragma once
// The printed report's window: builds the pages of a graphic or table report
// (viewer/Report.h), previews them page by page, prints them on the current
// printer or saves them as a PDF file.
#include "viewer/Report.h"

#include <QDialog>
#include <string>
#include <vector>

class QLabel;
class QPagedPaintDevice;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QPainter;
class TQirChart;

extern TResString rsReportCaption;  // "Report"
extern TResString rsReportPrint;    // "Drucken"
extern TResString rsReportSetup;    // "Einstellungen"
extern TResString rsReportPDF;      // "PDF erstellen"
extern TResString rsReportCancel;   // "Abbrechen"
extern TResString rsReportPdfTitle; // "PDF-Datei erstellen"

// Paints one page; Origin is the printable corner in device pixels, PxPerMm
// the device's scale. The chart is drawn a quarter turn to the left.
void PaintReportPage(QPainter& Painter, const TReportPage& Page, const QPointF& Origin, double PxPerMm,
                     TQirChart& Chart);
// Paints all pages on a printer or PDF writer, one sheet each. False when the
// device cannot be painted on.
bool PaintReport(QPagedPaintDevice& Device, const std::vector<TReportPage>& Pages, TQirChart& Chart);
// The report's layout for the printable area of a device.
TReportLayout ReportLayoutFor(const QPagedPaintDevice& Device);

class TfrmReport : public QDialog {
    Q_OBJECT
public:
    TfrmReport(QWidget* Parent = nullptr);

    // The window takes Rect (the main window's bounds) as its smallest size,
    // builds the report and shows it modally. Always false.
    bool Execute(const QRect& Rect, TReportType Report, TDataBase& db, TQirChart& Chart);

    // Builds the pages for the current printer (also shown without Execute).
    void Prepare(TReportType Report, TDataBase& db, TQirChart& Chart);
    void BuildReport();
    const std::vector<TReportPage>& Pages() const { return FPages; }
    int CurrentPage() const { return FPage; }
    void ShowPage(int Page);
    // Writes the pages as PDF (complete or not at all); false with the reason.
    bool SavePdf(const std::string& sFile, std::string& sError);

    // The rows source of the table report.
    TReportRowSource RowSource = ReportTableRows;

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    void SetLanguageTexts();
    void RenderPreview();
    void btnPrintClick();
    void btnPDFClick();

    TReportType FReport = repGraphic;
    TDataBase* FDataBase = nullptr;
    TQirChart* FChart = nullptr;
    std::vector<TReportPage> FPages;
    int FPage = 0;

    QWidget* Panel1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QLabel* FPreview = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QPushButton *btnPrint = nullptr, *btnPDF = nullptr, *btnCancel = nullptr, *btnSetup = nullptr;
    QPushButton *btnFirst = nullptr, *btnPrev = nullptr, *btnNext = nullptr, *btnLast = nullptr;
};
