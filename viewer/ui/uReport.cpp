#include "viewer/ui/uReport.h"

#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "viewer/ui/uPrintChart.h"
#include "viewer/ui/uQirChart.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TResString rsReportCaption("Report");
TResString rsReportPrint("Drucken");
TResString rsReportSetup("Einstellungen");
TResString rsReportPDF("PDF erstellen");
TResString rsReportCancel("Abbrechen");
TResString rsReportPdfTitle("PDF-Datei erstellen");

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

void PaintReportPage(QPainter& p, const TReportPage& Page, const QPointF& Origin, double k, TQirChart& Chart)
{
    auto rect = [&](const TReportItem& it) { return QRectF(Origin.x() + it.X * k, Origin.y() + it.Y * k, it.W * k, it.H * k); };
    QPen pen(Qt::black);
    pen.setWidthF(std::max(1.0, 0.2 * k));
    for (const TReportItem& it : Page.Items) {
        switch (it.Kind) {
        case TReportItem::ikLine:
            p.setPen(pen);
            p.drawLine(QPointF(Origin.x() + it.X * k, Origin.y() + it.Y * k),
                       QPointF(Origin.x() + (it.X + it.W) * k, Origin.y() + it.Y * k));
            break;
        case TReportItem::ikChart:
            DrawChart(p, Chart, rect(it), true);
            break;
        case TReportItem::ikText: {
            const QRectF r = rect(it);
            QFont f("Arial");
            f.setPixelSize(std::max(1, static_cast<int>(std::lround(it.Size * 25.4 / 72 * k))));
            f.setBold(it.Bold);
            p.setFont(f);
            p.setPen(pen);
            if (it.Frame) p.drawRect(r);
            const int h = it.Align == 1 ? Qt::AlignHCenter : it.Align == 2 ? Qt::AlignRight : Qt::AlignLeft;
            const double pad = it.Frame ? 1.0 * k : 0;
            p.drawText(r.adjusted(pad, 0, -pad, 0), h | Qt::AlignVCenter | Qt::TextWordWrap, Q(it.Text));
            break;
        }
        }
    }
}

bool PaintReport(QPagedPaintDevice& Device, const std::vector<TReportPage>& Pages, TQirChart& Chart)
{
    QPainter p;
    if (!p.begin(&Device)) return false;
    const double k = Device.logicalDpiX() / 25.4;
    for (std::size_t i = 0; i < Pages.size(); ++i) {
        if (i > 0) Device.newPage();
        PaintReportPage(p, Pages[i], QPointF(0, 0), k, Chart);
    }
    return p.end();
}

TReportLayout ReportLayoutFor(const QPagedPaintDevice& Device)
{
    TReportLayout L;
    const QRectF r = Device.pageLayout().paintRect(QPageLayout::Millimeter);
    if (r.width() > 50 && r.height() > 80) {
        L.PageW = r.width();
        L.PageH = r.height();
    }
    return L;
}

TfrmReport::TfrmReport(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("frmReport");
    resize(700, 515);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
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
    btnSetup->setVisible(false);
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
    SetLanguageTexts();

    connect(btnFirst, &QPushButton::clicked, this, [this] { ShowPage(0); });
    connect(btnPrev, &QPushButton::clicked, this, [this] { ShowPage(FPage - 1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { ShowPage(FPage + 1); });
    connect(btnLast, &QPushButton::clicked, this, [this] { ShowPage(static_cast<int>(FPages.size()) - 1); });
    connect(btnPrint, &QPushButton::clicked, this, &TfrmReport::btnPrintClick);
    connect(btnPDF, &QPushButton::clicked, this, &TfrmReport::btnPDFClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSetup, &QPushButton::clicked, this, [this] {
        QPageSetupDialog dlg(&ViewerPrinter(), this);
        if (dlg.exec() == QDialog::Accepted) {
            BuildReport();
            ShowPage(0);
        }
    });
}

void TfrmReport::SetLanguageTexts()
{
    setWindowTitle(Q(rsReportCaption));
    btnPrint->setText(Q(rsReportPrint));
    btnSetup->setText(Q(rsReportSetup));
    btnPDF->setText(Q(rsReportPDF));
    btnCancel->setText(Q(rsReportCancel));
}

bool TfrmReport::Execute(const QRect& Rect, TReportType Report, TDataBase& db, TQirChart& Chart)
{
    setMinimumSize(Rect.size());
    setGeometry(Rect);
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

void TfrmReport::BuildReport()
{
    if (!FDataBase) return;
    const TReportParams params = ReportParams(*FDataBase, FReport, Now(), RegCommon.sRegValReportFirma);
    FPages = ::BuildReport(*FDataBase, FReport, params, ReportLayoutFor(ViewerPrinter()), RowSource);
}

void TfrmReport::ShowPage(int Page)
{
    const int n = static_cast<int>(FPages.size());
    FPage = std::clamp(Page, 0, std::max(0, n - 1));
    StatusBar1->showMessage(QString("%1/%2").arg(n ? FPage + 1 : 0).arg(n));
    btnFirst->setEnabled(FPage > 0);
    btnPrev->setEnabled(FPage > 0);
    btnNext->setEnabled(FPage < n - 1);
    btnLast->setEnabled(FPage < n - 1);
    RenderPreview();
}

void TfrmReport::RenderPreview()
{
    if (FPages.empty() || !FChart) {
        FPreview->clear();
        return;
    }
    // the page at the width of the preview area, with a paper border
    const TReportLayout L = ReportLayoutFor(ViewerPrinter());
    const double border = 10;
    const int w = std::max(200, ScrollBox1->viewport()->width() - 20);
    const double k = w / (L.PageW + 2 * border);
    QImage img(w, static_cast<int>((L.PageH + 2 * border) * k), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        PaintReportPage(p, FPages[FPage], QPointF(border * k, border * k), k, *FChart);
    }
    FPreview->setPixmap(QPixmap::fromImage(img));
    FPreview->resize(img.size());
}

void TfrmReport::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    RenderPreview();
}

bool TfrmReport::SavePdf(const std::string& sFile, std::string& sError)
{
    if (!FChart) return false;
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buf);
        pdf.setResolution(600);
        pdf.setPageLayout(ViewerPrinter().pageLayout());
        pdf.setPageOrientation(QPageLayout::Portrait);
        pdf.setTitle(Q(rsReportCaption));
        if (!PaintReport(pdf, FPages, *FChart)) {
            sError = "cannot draw the report";
            return false;
        }
    }
    return WriteOutputFile(sFile, bytes, sError);
}

void TfrmReport::btnPrintClick()
{
    QPrinter& pr = ViewerPrinter();
    // A PDF printer without a file: as "PDF erstellen".
    if (pr.outputFormat() == QPrinter::PdfFormat && pr.outputFileName().isEmpty()) {
        btnPDFClick();
        return;
    }
    if (FChart && !PaintReport(pr, FPages, *FChart))
        QirDlg.ShowErrMsg(Format(rsPrintFailed, {pr.printerName().toStdString()}));
    accept();
}

void TfrmReport::btnPDFClick()
{
    std::string file;
    if (QirDlg.SaveFile(rsReportPdfTitle, GetFilePath(RegCommon.sRegFileDir), ".pdf", "PDF-File (*.pdf)|*.pdf",
                        ofHideReadOnly | ofPathMustExist | ofEnableSizing, true, file)) {
        std::string err;
        if (!SavePdf(file, err)) QirDlg.ShowErrMsg(err);
    }
    reject();
}
