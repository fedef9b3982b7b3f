/*
 * Paints report pages on a printer, a PDF writer or a preview image, all through PaintReportItems,
 * which scales millimetres to device pixels. ReportLayoutFor and PaintReportPages use the same
 * inset, so pages are laid out for the area they are painted in. The window gets its page source
 * in BuildReport and draws one page of it in ShowPage, so BuildReport has to run first, as in
 * btnSetupClick. PDFs made with QPdfWriter are gathered in memory and reach the disk through
 * WriteOutputFile only after painting succeeded.
 */
#include "foundation/ui/uReportWindow.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

#include "foundation/uAtomicFile.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uQirDlg1V0.h"

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// The paper a report leaves free on each side, in millimetres: a printer's
// own margins may be a few millimetres only, and a page printed that close to
// the edge of the paper looks cut.
constexpr double cReportMargin = 15;

// What the report keeps free inside the device's printable area, so that the
// paper left on each side is at least cReportMargin.
QMarginsF ReportInset(const QPagedPaintDevice& Device)
{
    const QMarginsF m = Device.pageLayout().margins(QPageLayout::Millimeter);
    // Only the missing part is added: a device margin of 4 mm gives an inset of 11, one of 20 mm
    // gives 0.
    auto inset = [](double have) { return std::max(0.0, cReportMargin - have); };
    return QMarginsF(inset(m.left()), inset(m.top()), inset(m.right()), inset(m.bottom()));
}

} // namespace

QPrinter& ProgramPrinter()
{
    // Kept to the end of the process: it must not go after the application.
    static QPrinter* printer = [] {
        // Made on the first call, which has to come after the application object exists.
        auto* p = new QPrinter(QPrinter::HighResolution);
        // No printer on the system: the printer writes PDF files.
        if (QPrinterInfo::availablePrinterNames().isEmpty()) p->setOutputFormat(QPrinter::PdfFormat);
        return p;
    }();
    return *printer;
}

// Sets sError only together with prFailed; after prCancelled it is as the caller passed it.
TPrintResult PrintOnProgramPrinter(const std::function<bool(QPagedPaintDevice&)>& Paint, const std::string& sProposal,
                                   std::string& sError)
{
    QPrinter& pr = ProgramPrinter();
    if (pr.outputFormat() != QPrinter::PdfFormat) {
        if (Paint(pr)) return prPrinted;
        sError = Format(rsPrintFailed, {pr.printerName().toStdString()});
        return prFailed;
    }
    // A file the print dialog chose is for this print only.
    std::string file = pr.outputFileName().toStdString();
    if (!pr.paintingActive()) pr.setOutputFileName(QString());
    if (file.empty() && !QirDlg.SaveFile(rsReportPdfTitle, sProposal, ".pdf", "PDF-File (*.pdf)|*.pdf",
                                         ofOverwritePrompt | ofHideReadOnly | ofPathMustExist | ofEnableSizing, false,
                                         file))
        return prCancelled;
    QByteArray bytes;
    {
        // This block destroys the writer and the buffer before bytes is written out. The writer is
        // declared after the buffer and so goes first, while its device still exists.
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buf);
        // Resolution and page layout come from the printer, so a Paint that measures its device
        // finds the same page as on paper.
        pdf.setResolution(pr.resolution());
        pdf.setPageLayout(pr.pageLayout());
        pdf.setTitle(Q(GetFileName(file)));
        if (!Paint(pdf)) {
            sError = Format(rsPrintFailed, {file});
            return prFailed;
        }
    }
    return WriteOutputFile(file, bytes, sError) ? prPrinted : prFailed;
}

void PaintReportItems(QPainter& p, const TReportPage& Page, const QPointF& Origin, double k, const TChartPaint& Chart)
{
    auto rect = [&](const TReportItem& it) {
        return QRectF(Origin.x() + it.X * k, Origin.y() + it.Y * k, it.W * k, it.H * k);
    };
    QPen pen(Qt::black);
    // Lines are 0.2 mm wide but at least one pixel: at 600 dpi that is about 4.7 pixels, while a
    // preview at 3 pixels per mm would get 0.6 and is raised to 1.
    pen.setWidthF(std::max(1.0, 0.2 * k));
    for (const TReportItem& it : Page.Items) {
        switch (it.Kind) {
        case TReportItem::ikLine:
            p.setPen(pen);
            // Both ends use Y, so a line item is horizontal and its H plays no part.
            p.drawLine(QPointF(Origin.x() + it.X * k, Origin.y() + it.Y * k),
                       QPointF(Origin.x() + (it.X + it.W) * k, Origin.y() + it.Y * k));
            break;
        case TReportItem::ikChart:
            if (Chart) Chart(p, rect(it));
            break;
        case TReportItem::ikText: {
            const QRectF r = rect(it);
            QFont f("Arial");
            // Size is in points and is turned into pixels through k, so text scales with the page
            // on every device: 12 points at 600 dpi are 12 * 25.4 / 72 * 23.62, about 100 pixels.
            // Qt needs a pixel size above zero, hence the lower bound of 1 for tiny previews.
            f.setPixelSize(std::max(1, static_cast<int>(std::lround(it.Size * 25.4 / 72 * k))));
            f.setBold(it.Bold);
            // No ligatures: a PDF's text reads "Affiché", not a joined "ffi".
            f.setStyleStrategy(QFont::PreferNoShaping);
            p.setFont(f);
            p.setPen(pen);
            if (it.Frame) p.drawRect(r);
            const int h = it.Align == 1 ? Qt::AlignHCenter : it.Align == 2 ? Qt::AlignRight : Qt::AlignLeft;
            // Framed text stays 1 mm away from the left and right frame lines.
            const double pad = it.Frame ? 1.0 * k : 0;
            p.drawText(r.adjusted(pad, 0, -pad, 0), h | Qt::AlignVCenter | Qt::TextWordWrap, Q(it.Text));
            break;
        }
        }
    }
}

bool PaintReportPages(QPagedPaintDevice& Device, TReportPageSource& Pages, const TChartPaint& Chart)
{
    QPainter p;
    if (!p.begin(&Device)) return false;
    // Pixels per millimetre; 600 dpi gives about 23.62.
    const double k = Device.logicalDpiX() / 25.4;
    const QMarginsF inset = ReportInset(Device);
    const int n = Pages.PageCount();
    for (int i = 0; i < n; ++i) {
        // begin() already opened the first sheet, so a new one is needed only between pages: three
        // pages take two calls.
        if (i > 0) Device.newPage();
        // The painter's origin is the corner of the printable area, not of the paper, so only the
        // inset is added here and not the device's own margin.
        PaintReportItems(p, Pages.Page(i), QPointF(inset.left() * k, inset.top() * k), k, Chart);
    }
    return p.end();
}

TReportLayout ReportLayoutFor(const QPagedPaintDevice& Device)
{
    TReportLayout L;
    const QMarginsF inset = ReportInset(Device);
    // A4 with 5 mm margins has a printable area of 200 x 287 mm; the inset of 10 mm on each side
    // leaves 180 x 267, which is the paper less 15 mm all round.
    const QRectF r = Device.pageLayout().paintRect(QPageLayout::Millimeter).marginsRemoved(inset);
    // An area too small for a report keeps the default page size of TReportLayout.
    if (r.width() > 50 && r.height() > 80) {
        L.PageW = r.width();
        L.PageH = r.height();
    }
    return L;
}

bool ReportPdfBytes(TReportPageSource& Pages, const TChartPaint& Chart, QByteArray& Bytes)
{
    Bytes.clear();
    QBuffer buf(&Bytes);
    buf.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buf);
    pdf.setResolution(600);
    pdf.setPageLayout(ProgramPrinter().pageLayout());
    // Has to follow setPageLayout, which would bring back the printer's orientation.
    pdf.setPageOrientation(QPageLayout::Portrait);
    pdf.setTitle(Q(rsReportCaption));
    return PaintReportPages(pdf, Pages, Chart);
}

bool WriteOutputFile(const std::string& sFile, const QByteArray& Bytes, std::string& sError)
{
    try {
        TAtomicFile out(sFile);
        out.Write(Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
        // Reached only when Write did not throw; an exception from any of the three steps ends up
        // as the text in sError.
        out.Commit();
    } catch (const std::exception& e) {
        sError = e.what();
        return false;
    }
    return true;
}

// ---- the window ----

TReportWindow::TReportWindow(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("frmReport");
    resize(700, 515);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // Widgets created here without a parent get one when they are added to a layout or set in the
    // scroll area, so the dialog deletes them.
    Panel1 = new QWidget;
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(24 + 6);
    auto* h = new QHBoxLayout(Panel1);
    h->setContentsMargins(1, 3, 1, 3);
    h->setSpacing(0);
    QStyle* st = style();
    auto nav = [&](const char* name, QStyle::StandardPixmap icon) {
        auto* b = new QPushButton;
        b->setObjectName(name);
        b->setIcon(st->standardIcon(icon));
        b->setFixedWidth(28);
        h->addWidget(b);
        return b;
    };
    btnFirst = nav("btnFirst", QStyle::SP_MediaSkipBackward);
    btnPrev = nav("btnPrev", QStyle::SP_MediaSeekBackward);
    btnNext = nav("btnNext", QStyle::SP_MediaSeekForward);
    btnLast = nav("btnLast", QStyle::SP_MediaSkipForward);
    h->addSpacing(12);
    auto button = [&](const char* name) {
        auto* b = new QPushButton;
        b->setObjectName(name);
        h->addWidget(b);
        h->addSpacing(4);
        return b;
    };
    btnPrint = button("btnPrint");
    btnSetup = button("btnSetup");
    btnPDF = button("btnPDF");
    btnCancel = button("btnCancel");
    h->addStretch(1);
    v->addWidget(Panel1);

    ScrollBox1 = new QScrollArea;
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setAlignment(Qt::AlignHCenter);
    FPreview = new QLabel;
    FPreview->setObjectName("imgPreview");
    ScrollBox1->setWidget(FPreview);
    v->addWidget(ScrollBox1, 1);
    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    v->addWidget(StatusBar1);
    // Needs the four text buttons, so it runs after they are created.
    SetLanguageTexts();

    // The page buttons pass the wanted index unchecked; ShowPage brings it into range.
    connect(btnFirst, &QPushButton::clicked, this, [this] { ShowPage(0); });
    connect(btnPrev, &QPushButton::clicked, this, [this] { ShowPage(FPage - 1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { ShowPage(FPage + 1); });
    connect(btnLast, &QPushButton::clicked, this, [this] { ShowPage(PageCount() - 1); });
    connect(btnPrint, &QPushButton::clicked, this, &TReportWindow::btnPrintClick);
    connect(btnPDF, &QPushButton::clicked, this, &TReportWindow::btnPDFClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSetup, &QPushButton::clicked, this, &TReportWindow::btnSetupClick);
}

void TReportWindow::SetLanguageTexts()
{
    setWindowTitle(Q(rsReportCaption));
    btnPrint->setText(Q(rsReportPrint));
    btnSetup->setText(Q(rsReportSetup));
    btnPDF->setText(Q(rsReportPDF));
    btnCancel->setText(Q(rsReportCancel));
}

void TReportWindow::PlaceOn(const QRect& Rect)
{
    // A null Rect leaves size and position as they are.
    if (Rect.isNull()) return;
    setMinimumSize(Rect.size());
    setGeometry(Rect);
}

TChartPaint TReportWindow::ChartPaint()
{
    // The returned function holds this, so it must not outlive the window. PaintChart is virtual,
    // so a derived window's drawing is used.
    return [this](QPainter& p, const QRectF& r) { PaintChart(p, r); };
}

std::unique_ptr<TReportPageSource> TReportWindow::MakePageSource(const TReportLayout& Layout)
{
    return std::make_unique<TReportPageList>(MakePages(Layout));
}

std::vector<TReportPage> TReportWindow::Pages() const
{
    // Empty before BuildReport and after one that failed.
    return FPages ? AllReportPages(*FPages) : std::vector<TReportPage>{};
}

void TReportWindow::BuildReport()
{
    // No exception of a report leaves the window: it is shown, the report stays empty.
    FPages.reset();
    try {
        // The layout is read from the printer now, so a change of paper or margins takes effect
        // only with another BuildReport.
        FPages = MakePageSource(ReportLayoutFor(ProgramPrinter()));
    } catch (const EQir& e) {
        FPages.reset();
        QirDlg.ShowErrMsg(GetExceptionText(e.iException));
    } catch (const std::exception& e) {
        FPages.reset();
        QirDlg.ShowErrMsg(GetOtherExceptionText(e.what()));
    }
}

void TReportWindow::ShowPage(int Page)
{
    const int n = PageCount();
    // With three pages, a request for index 3 gives 2 and one for -1 gives 0. Without pages the
    // upper bound would be -1, below the lower one, which std::clamp does not allow; max makes it
    // 0.
    FPage = std::clamp(Page, 0, std::max(0, n - 1));
    StatusBar1->showMessage(QString("%1/%2").arg(n ? FPage + 1 : 0).arg(n));
    btnFirst->setEnabled(FPage > 0);
    btnPrev->setEnabled(FPage > 0);
    // Without pages this compares 0 < -1, so all four page buttons are disabled and the status bar
    // shows 0/0.
    btnNext->setEnabled(FPage < n - 1);
    btnLast->setEnabled(FPage < n - 1);
    RenderPreview();
}

void TReportWindow::RenderPreview()
{
    if (PageCount() == 0) {
        FPreview->clear();
        return;
    }
    // the page at the width of the preview area, with a paper border
    const TReportLayout L = ReportLayoutFor(ProgramPrinter());
    const double border = 10;
    const int w = std::max(200, ScrollBox1->viewport()->width() - 20);
    // Pixels per millimetre over the page and its border: a viewport of 700 pixels gives w = 680,
    // and a page 180 mm wide then gives 680 / 200 = 3.4. A page height of 267 mm makes the image
    // 975 pixels high.
    const double k = w / (L.PageW + 2 * border);
    QImage img(w, static_cast<int>((L.PageH + 2 * border) * k), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The painter lives in its own block, so it has finished with the image before the pixmap
        // is made from it.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        PaintReportItems(p, FPages->Page(FPage), QPointF(border * k, border * k), k, ChartPaint());
    }
    FPreview->setPixmap(QPixmap::fromImage(img));
    // The scroll area does not resize its widget by itself, so the label has to take the image's
    // size for the whole page to be reachable by scrolling.
    FPreview->resize(img.size());
}

void TReportWindow::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    // The scale depends on the width of the viewport, so the page is drawn anew at each size
    // instead of stretching the old image.
    RenderPreview();
}

bool TReportWindow::SavePdf(const std::string& sFile, std::string& sError)
{
    QByteArray bytes;
    // Stands in when there is no report, since ReportPdfBytes takes a reference and cannot be
    // given a null source.
    TReportPageList none({});
    if (!ReportPdfBytes(FPages ? *FPages : static_cast<TReportPageSource&>(none), ChartPaint(), bytes)) {
        sError = "cannot draw the report";
        return false;
    }
    return WriteOutputFile(sFile, bytes, sError);
}

void TReportWindow::btnPrintClick()
{
    QPrinter& pr = ProgramPrinter();
    // A PDF printer without a file: as "PDF erstellen".
    if (pr.outputFormat() == QPrinter::PdfFormat && pr.outputFileName().isEmpty()) {
        btnPDFClick();
        return;
    }
    // Reached with a system printer, or with a PDF printer that already has a file name.
    TReportPageList none({});
    if (!PaintReportPages(pr, FPages ? *FPages : static_cast<TReportPageSource&>(none), ChartPaint()))
        QirDlg.ShowErrMsg(Format(rsPrintFailed, {pr.printerName().toStdString()}));
    accept();
}

std::string TReportWindow::PdfProposal() const { return GetFilePath(RegCommon.sRegFileDir); }

void TReportWindow::btnPDFClick()
{
    std::string file;
    if (QirDlg.SaveFile(rsReportPdfTitle, PdfProposal(), ".pdf", "PDF-File (*.pdf)|*.pdf",
                        ofHideReadOnly | ofPathMustExist | ofEnableSizing, false, file)) {
        std::string err;
        if (!SavePdf(file, err)) QirDlg.ShowErrMsg(err);
    }
    // Closes the dialog as rejected, whether a file was saved or not. btnPrintClick returns right
    // after calling this, so its accept() does not run as well.
    reject();
}

void TReportWindow::btnSetupClick()
{
    QPageSetupDialog dlg(&ProgramPrinter(), this);
    if (dlg.exec() == QDialog::Accepted) {
        // The set-up dialog changed the shared printer itself, so the pages are laid out again for
        // it. The page count may differ now, hence the return to the first page; a cancelled
        // dialog keeps report and page.
        BuildReport();
        ShowPage(0);
    }
}
