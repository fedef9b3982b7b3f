#pragma once
// The suite's printing layer: the program's printer, the painting of report
// pages (foundation/uReportPages.h) on a printer, a PDF file or the preview,
// and the frame of a report window: page preview with first/previous/next/last
// and "page/count" in the status bar, print, printer set-up, PDF and cancel.
// A report window supplies only its pages (MakePages) and, when its pages
// have a chart, how the chart is drawn (PaintChart).
#include <QDialog>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/uReportPages.h"
#include "foundation/uReportTexts.h"

class QByteArray;
class QLabel;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QPushButton;
class QRectF;
class QPointF;
class QScrollArea;
class QStatusBar;

// The printer of the program (the one the dialogs choose). Without any printer
// on the system it writes PDF files.
QPrinter& ProgramPrinter();

// One print on the program's printer. On a system printer Paint draws on it.
// Without one (the printer writes PDF files) every print asks for its own
// file: the one the print dialog just chose, else the save dialog proposing
// sProposal (with the overwrite question); Paint then draws on a PDF writer
// of its own laid out like the printer, so the printer keeps neither a file
// name nor a job from one print to the next, and the file appears complete or
// not at all. Paint returns false when it cannot draw.
enum TPrintResult { prPrinted, prCancelled, prFailed };
TPrintResult PrintOnProgramPrinter(const std::function<bool(QPagedPaintDevice&)>& Paint, const std::string& sProposal,
                                   std::string& sError);

// Draws a chart item into a rectangle of device pixels.
using TChartPaint = std::function<void(QPainter& Painter, const QRectF& Target)>;
// Paints one page; Origin is the printable corner in device pixels, PxPerMm
// the device's scale.
void PaintReportItems(QPainter& Painter, const TReportPage& Page, const QPointF& Origin, double PxPerMm,
                      const TChartPaint& Chart = nullptr);
// Paints all pages on a printer or PDF writer, one sheet each, each page made
// just before it is painted. False when the device cannot be painted on.
bool PaintReportPages(QPagedPaintDevice& Device, TReportPageSource& Pages, const TChartPaint& Chart = nullptr);
// The report's layout for the printable area of a device, which a report
// keeps at least 15 mm from the edges of the paper (PaintReportPages too).
TReportLayout ReportLayoutFor(const QPagedPaintDevice& Device);
// The pages as a PDF document laid out like the program's printer.
bool ReportPdfBytes(TReportPageSource& Pages, const TChartPaint& Chart, QByteArray& Bytes);
// Writes an output file complete or not at all; false with the reason.
bool WriteOutputFile(const std::string& sFile, const QByteArray& Bytes, std::string& sError);

class TReportWindow : public QDialog {
    Q_OBJECT
public:
    explicit TReportWindow(QWidget* Parent = nullptr);

    // Builds the pages for the program's printer (a page is laid out when it
    // is shown or painted).
    void BuildReport();
    int PageCount() const { return FPages ? FPages->PageCount() : 0; }
    // Every page (a report of a few pages; the window itself makes one at a time).
    std::vector<TReportPage> Pages() const;
    int CurrentPage() const { return FPage; }
    void ShowPage(int Page);
    // Writes the pages as PDF (complete or not at all); false with the reason.
    bool SavePdf(const std::string& sFile, std::string& sError);

protected:
    // The pages of the report for a layout: made at once (MakePages), or when
    // they are asked for (MakePageSource; by default over MakePages).
    virtual std::vector<TReportPage> MakePages(const TReportLayout&) { return {}; }
    virtual std::unique_ptr<TReportPageSource> MakePageSource(const TReportLayout& Layout);
    virtual void PaintChart(QPainter&, const QRectF&) {}
    // Where "PDF erstellen" starts and the name it proposes: by default the
    // data folder without a name.
    virtual std::string PdfProposal() const;
    // Places the window on Rect (its smallest size as well).
    void PlaceOn(const QRect& Rect);
    void SetLanguageTexts();
    void resizeEvent(QResizeEvent* Event) override;

    QPushButton *btnPrint = nullptr, *btnPDF = nullptr, *btnCancel = nullptr, *btnSetup = nullptr;
    QPushButton *btnFirst = nullptr, *btnPrev = nullptr, *btnNext = nullptr, *btnLast = nullptr;
    QStatusBar* StatusBar1 = nullptr;

private:
    void RenderPreview();
    void btnPrintClick();
    void btnPDFClick();
    void btnSetupClick();
    TChartPaint ChartPaint();

    std::unique_ptr<TReportPageSource> FPages;
    int FPage = 0;
    QWidget* Panel1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QLabel* FPreview = nullptr;
};
