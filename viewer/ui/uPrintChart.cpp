/*
 * Brings the chart onto paper, into the preview and into picture files. PrintChart() lets the
 * chart paint directly on the device with its fonts turned into pixels, while DrawChart() goes
 * through an SVG picture of the screen size. The preview page answers its paint requests with the
 * same PrintChart() as the real print, so both follow the same margins. Its controls store a
 * setting in the data base, and a typed margin or an accepted set-up then asks for a new preview;
 * orientation and printer name live in the one program printer that preview and print share.
 */
#include "viewer/ui/uPrintChart.h"

#include "foundation/uAtomicFile.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "viewer/Report.h"
#include "viewer/ui/uQirChart.h"
#include "viewer/ui/uViewerTexts.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QSvgRenderer>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgGenerator>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

TResString rsPrintPreviewProperties("&Eigenschaften");
TResString rsPrintPreviewPrint("Dru&cken");
TResString rsPrintPreviewProportional("&proportional");
TResString rsPrintPreviewOrientation("&Orientierung");
TResString rsPrintPreviewPortrait("&Hochformat");
TResString rsPrintPreviewLandscape("&Querformat");
TResString rsPrintPreviewMargins("&Rand (in %)");

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

QPrinter& ViewerPrinter()
{
    return ProgramPrinter();
}

TRect ProportionalMargins(int W, int H, int ChartW, int ChartH)
{
    // The largest picture of the chart's proportions inside a border of 5 %,
    // centred on the page.
    TRect m{5, 5, 5, 5};
    // Without a usable size there is no proportion to keep, and the divisions below would fail;
    // the plain border of 5 % remains.
    if (W <= 0 || H <= 0 || ChartW <= 0 || ChartH <= 0) return m;
    const double aw = W * 0.9, ah = H * 0.9;
    // The tighter direction sets the scale. Page 1000 x 2000, chart 500 x 250: min(900 / 500, 1800
    // / 250) = 1.8, so the picture is 900 x 450, mx = (100 - 90) / 2 = 5 and my = (100 - 22.5) / 2
    // = 38.75, cut to 38. Because of this cut to whole percent the proportions are kept nearly,
    // not exactly.
    const double s = std::min(aw / ChartW, ah / ChartH);
    const int mx = static_cast<int>((100.0 - 100.0 * ChartW * s / W) / 2);
    const int my = static_cast<int>((100.0 - 100.0 * ChartH * s / H) / 2);
    return TRect{mx, my, mx, my};
}

namespace {

// The chart at its screen size as an SVG picture.
bool ChartSvg(TQirChart& Chart, QIODevice& Out, const QString& Title)
{
    const int w = std::max(1, Chart.width()), h = std::max(1, Chart.height());
    QSvgGenerator svg;
    svg.setOutputDevice(&Out);
    svg.setSize(QSize(w, h));
    svg.setViewBox(QRect(0, 0, w, h));
    // With the screen's resolution a font in points takes as many units in the picture as it takes
    // pixels on the screen.
    svg.setResolution(Chart.logicalDpiX() > 0 ? Chart.logicalDpiX() : 96);
    svg.setTitle(Title);
    QCPPainter p;
    if (!p.begin(&svg)) return false;
    p.setMode(QCPPainter::pmVectorized);
    // setMode() adds a flag and keeps the one set before. The chart caches its tick labels as
    // pixmaps (phCacheLabels); without this flag they would enter the picture as bitmaps instead
    // of text.
    p.setMode(QCPPainter::pmNoCaching);
    Chart.toPainter(&p, w, h);
    return p.end();
}

} // namespace

namespace {

// The chart's fonts in pixels of Dpi while it lives, then as they were. On a
// printer a font in points takes the printer's resolution (1200 dpi: twelve
// times the screen's pixels), and the scale from the chart's screen size to
// the page enlarges it once more; a font in pixels keeps its size in the
// chart's units.
class TPixelFonts {
public:
    TPixelFonts(QCustomPlot& Plot, double Dpi) : FDpi(Dpi)
    {
        for (int i = 0; i < Plot.axisRectCount(); ++i)
            for (QCPAxis* a : Plot.axisRect(i)->axes()) {
                Take(a, &QCPAxis::tickLabelFont, &QCPAxis::setTickLabelFont);
                Take(a, &QCPAxis::selectedTickLabelFont, &QCPAxis::setSelectedTickLabelFont);
                Take(a, &QCPAxis::labelFont, &QCPAxis::setLabelFont);
                Take(a, &QCPAxis::selectedLabelFont, &QCPAxis::setSelectedLabelFont);
            }
        // The search goes down into nested layouts, since the legend and its title sit in a grid
        // inside a grid. An empty cell yields a null element, which both casts pass over.
        for (QCPLayoutElement* e : Plot.plotLayout()->elements(true)) {
            if (auto* t = qobject_cast<QCPTextElement*>(e)) {
                Take(t, &QCPTextElement::font, &QCPTextElement::setFont);
                Take(t, &QCPTextElement::selectedFont, &QCPTextElement::setSelectedFont);
            } else if (auto* l = qobject_cast<QCPLegend*>(e)) {
                Take(l, &QCPLegend::font, &QCPLegend::setFont);
                Take(l, &QCPLegend::selectedFont, &QCPLegend::setSelectedFont);
                // QCPLegend::setFont() hands its font on to the items, so an item may be in pixels
                // by now; Take() then leaves it and records nothing for it.
                for (int k = 0; k < l->itemCount(); ++k) {
                    Take(l->item(k), &QCPAbstractLegendItem::font, &QCPAbstractLegendItem::setFont);
                    Take(l->item(k), &QCPAbstractLegendItem::selectedFont, &QCPAbstractLegendItem::setSelectedFont);
                }
            }
        }
        for (int i = 0; i < Plot.itemCount(); ++i)
            if (auto* t = qobject_cast<QCPItemText*>(Plot.item(i))) {
                Take(t, &QCPItemText::font, &QCPItemText::setFont);
                Take(t, &QCPItemText::selectedFont, &QCPItemText::setSelectedFont);
            }
    }
    // Restores in reverse order, so that an object changed twice ends with the font it had first.
    ~TPixelFonts()
    {
        for (auto i = FRestore.rbegin(); i != FRestore.rend(); ++i) (*i)();
    }
    // A copy would put the fonts back a second time, possibly while the original is still in use.
    TPixelFonts(const TPixelFonts&) = delete;
    TPixelFonts& operator=(const TPixelFonts&) = delete;

private:
    // Swaps one font through its getter and setter and records how to undo it. The owner is held
    // as a plain pointer: legend entries, axes and texts must not be deleted or rebuilt while this
    // object lives.
    template <class T>
    void Take(T* Owner, QFont (T::*Get)() const, void (T::*Set)(const QFont&))
    {
        const QFont f = (Owner->*Get)();
        if (f.pointSizeF() <= 0) return; // in pixels already
        QFont px = f;
        // A point is 1/72 inch: 9 points at 96 dpi give 12 pixels, 8 points give 10.67 and so 11.
        // The lower bound of 1 keeps the size valid for Qt.
        px.setPixelSize(std::max(1, static_cast<int>(std::lround(f.pointSizeF() * FDpi / 72))));
        (Owner->*Set)(px);
        FRestore.push_back([Owner, Set, f] { (Owner->*Set)(f); });
    }
    double FDpi;
    std::vector<std::function<void()>> FRestore;
};

// Painter's coordinates become the chart's pixels (W x H) stretched into
// Target; turned: a quarter turn to the left, (x, y) -> (y, W - x), kept in
// proportion and centred in the target.
void ChartTransform(QPainter& Painter, double W, double H, const QRectF& Target, bool bTurned)
{
    // Turned, the chart's height lies along the target's width. For W = 400, H = 200 and a target
    // of 300 x 600 at the origin, s = min(300 / 200, 600 / 400) = 1.5 and the picture fills the
    // target.
    if (bTurned) {
        const double s = std::min(Target.width() / H, Target.height() / W);
        const double x0 = Target.left() + (Target.width() - H * s) / 2;
        const double y0 = Target.top() + (Target.height() - W * s) / 2;
        // Turning by -90 degrees swings the chart's width upwards from the origin, so the origin
        // goes to the lower left corner. In the example above that is (0, 600): the chart's top
        // left corner lands there and its top right corner at (0, 0).
        Painter.translate(x0, y0 + W * s);
        Painter.rotate(-90);
        Painter.scale(s, s);
    } else {
        Painter.translate(Target.topLeft());
        // Both directions scale on their own, so the chart is distorted unless the target has its
        // proportions; for printing, ProportionalMargins() sees to that.
        Painter.scale(Target.width() / W, Target.height() / H);
    }
}

} // namespace

void DrawChart(QPainter& Painter, TQirChart& Chart, const QRectF& Target, bool bTurned)
{
    // The chart goes through a vector picture of its screen size, so that its
    // lines and fonts keep their size relative to the chart on a device of
    // any resolution.
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // On paper the cursors are grey, so that they do not hide the curves.
    if (Chart.OnPrintColor) Chart.OnPrintColor(true);
    const bool drawn = ChartSvg(Chart, buf, QString());
    // Switched back before the result is tested, so that a failed drawing does not leave the
    // cursors grey on the screen.
    if (Chart.OnPrintColor) Chart.OnPrintColor(false);
    if (!drawn) return;
    QSvgRenderer pic(bytes);
    const double w = std::max(1, Chart.width()), h = std::max(1, Chart.height());
    // The transform is added to whatever the painter has already; the caller gets its own state
    // back.
    Painter.save();
    ChartTransform(Painter, w, h, Target, bTurned);
    pic.render(&Painter, QRectF(0, 0, w, h));
    Painter.restore();
}

bool PrintChart(QPagedPaintDevice& Printer, TQirChart& Chart, TDataBase& db)
{
    // The chart is drawn on the printer itself, its texts as texts (a PDF of
    // it can be searched); in pixel fonts, so that they keep their size
    // relative to the chart at the printer's resolution.
    QCPPainter p;
    if (!p.begin(&Printer)) return false;
    // The printable area in device pixels. Its size is enough, because the painter's origin lies
    // at its corner.
    const QRect page = Printer.pageLayout().paintRectPixels(Printer.logicalDpiX());
    const int W = page.width(), H = page.height();
    // With proportional print the stored margins are passed over and worked out anew for this
    // page, so a change of paper or orientation needs no further step.
    const TRect m = db.Print_ProportionalGet() ? ProportionalMargins(W, H, Chart.width(), Chart.height())
                                                : db.Print_MarginsGet();
    const TRect r = PrintRect(W, H, m);
    const int w = std::max(1, Chart.width()), h = std::max(1, Chart.height());
    {
        // The block bounds the life of the pixel fonts: the chart has its own back before the job
        // is ended. The vertical resolution counts, as a font's size is its height.
        const TPixelFonts pixels(Chart, Chart.logicalDpiY() > 0 ? Chart.logicalDpiY() : 96);
        // On paper the cursors are grey, so that they do not hide the curves.
        if (Chart.OnPrintColor) Chart.OnPrintColor(true);
        ChartTransform(p, w, h, QRectF(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), false);
        // Set after the transform and therefore in the chart's units: it covers just the print
        // rectangle and keeps the chart out of the margins.
        p.setClipRect(QRect(0, 0, w, h));
        p.setMode(QCPPainter::pmVectorized);
        p.setMode(QCPPainter::pmNoCaching);
        Chart.toPainter(&p, w, h);
        if (Chart.OnPrintColor) Chart.OnPrintColor(false);
    }
    // Once begin() has succeeded no path leaves the function earlier, so the job is ended here in
    // each case; the result tells whether that worked.
    return p.end();
}

void PrintChartJob(TQirChart& Chart, TDataBase& db)
{
    std::string err;
    const auto paint = [&](QPagedPaintDevice& d) { return PrintChart(d, Chart, db); };
    // Only prFailed brings the error box; another result passes without a message.
    if (PrintOnProgramPrinter(paint, ReplaceFileExt(db.sFilename(), ".pdf"), err) == prFailed)
        QirDlg.ShowErrMsg(err);
}

void ApplyOrientation(QPrinter& Printer, const TDataBase& db)
{
    Printer.setPageOrientation(db.Cfg_Print_LandscapeGet() ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void StoreOrientation(const QPrinter& Printer, TDataBase& db)
{
    db.Cfg_Print_LandscapeSet(Printer.pageLayout().orientation() == QPageLayout::Landscape);
}

// The picture is first made complete in memory and only then written, so a failed drawing never
// touches a file of that name.
bool ExportChart(TQirChart& Chart, const std::string& sFile, std::string& sError, TChartPicture Kind)
{
    // A kind given by the caller wins over the extension of the name.
    if (Kind == ckByExtension) Kind = PictureKindOfName(sFile);
    const int w = std::max(1, Chart.width()), h = std::max(1, Chart.height());
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    bool ok = false;
    if (Kind == ckSvg) {
        ok = ChartSvg(Chart, buf, Q(GetFileName(sFile)));
    } else {
        // What is neither SVG, PNG nor JPEG is written as BMP.
        const char* fmt = Kind == ckPng ? "PNG" : Kind == ckJpeg ? "JPG" : "BMP";
        QImage img = Chart.toPixmap(w, h).toImage();
        // JPEG knows no transparency, so the alpha channel goes before saving.
        if (Kind == ckJpeg) img = img.convertToFormat(QImage::Format_RGB32);
        ok = img.save(&buf, fmt, Kind == ckJpeg ? 100 : -1);
    }
    if (!ok) {
        sError = "cannot draw the picture";
        return false;
    }
    return WriteOutputFile(sFile, bytes, sError);
}


// ---- the preview page ----

TPrintPreviewPage::TPrintPreviewPage(TQirChart& Chart, TDataBase& db, QWidget* Parent)
    : QWidget(Parent), FChart(Chart), FDataBase(db)
{
    setObjectName("pgPreview");
    auto* h = new QHBoxLayout(this);
    // The preview works on the program's printer itself, not on a copy: an orientation set through
    // it also holds for the print.
    FPreview = new QPrintPreviewWidget(&ViewerPrinter());
    FPreview->setObjectName("prvChart");
    h->addWidget(FPreview, 1);

    auto* side = new QVBoxLayout;
    h->addLayout(side);
    FPrinterBox = new QComboBox;
    FPrinterBox->setObjectName("cbxPrinter");
    FPrinterBox->addItems(QPrinterInfo::availablePrinterNames());
    // On a system without printers the box still shows an entry. It names no installed printer, so
    // the handler below would ignore it.
    if (FPrinterBox->count() == 0) FPrinterBox->addItem("PDF");
    // Done before the signal is connected; otherwise building the page would already set the
    // printer and ask for a preview.
    FPrinterBox->setCurrentText(ViewerPrinter().printerName());
    side->addWidget(FPrinterBox);
    connect(FPrinterBox, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        if (QPrinterInfo::printerInfo(name).isNull()) return;
        ViewerPrinter().setPrinterName(name);
        UpdatePreview();
    });
    auto button = [&](const char* name, const TResString& text) {
        auto* b = new QPushButton(Q(text));
        b->setObjectName(name);
        side->addWidget(b);
        return b;
    };
    QPushButton* props = button("btnPreviewProperties", rsPrintPreviewProperties);
    QPushButton* print = button("btnPreviewPrint", rsPrintPreviewPrint);
    QPushButton* back = button("btnPreviewBack", rsBack);
    // Makes the first letter of the shared text the button's shortcut.
    back->setText("&" + back->text());

    FProportional = new QCheckBox(Q(rsPrintPreviewProportional));
    FProportional->setObjectName("chkProportional");
    side->addWidget(FProportional);

    auto* orient = new QGroupBox(Q(rsPrintPreviewOrientation));
    orient->setObjectName("rgOrientation");
    auto* ov = new QVBoxLayout(orient);
    FPortrait = new QRadioButton(Q(rsPrintPreviewPortrait));
    FPortrait->setObjectName("rbPortrait");
    FLandscape = new QRadioButton(Q(rsPrintPreviewLandscape));
    FLandscape->setObjectName("rbLandscape");
    ov->addWidget(FPortrait);
    ov->addWidget(FLandscape);
    side->addWidget(orient);

    auto* margins = new QGroupBox(Q(rsPrintPreviewMargins));
    margins->setObjectName("grpMargins");
    auto* mv = new QVBoxLayout(margins);
    // The order top, left, right, bottom is fixed by index in FillControls() and MarginChanged();
    // TRect itself runs left, top, right, bottom.
    const char* names[4] = {"edtMarginTop", "edtMarginLeft", "edtMarginRight", "edtMarginBottom"};
    for (int i = 0; i < 4; ++i) {
        FMargin[i] = new QLineEdit;
        FMargin[i]->setObjectName(names[i]);
        FMargin[i]->setMaxLength(2);
        // Two digits allow 0 to 99 percent. An emptied field still reports its edit and is read as
        // 0.
        FMargin[i]->setValidator(new QIntValidator(0, 99, FMargin[i]));
        mv->addWidget(FMargin[i]);
        connect(FMargin[i], &QLineEdit::textEdited, this, &TPrintPreviewPage::MarginChanged);
    }
    side->addWidget(margins);
    side->addStretch(1);

    // Runs whenever the preview needs its page. The call that fills the fields is queued, so the
    // controls change after the painting has returned and not in the middle of it.
    connect(FPreview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) {
        PrintChart(*p, FChart, FDataBase);
        // the fields show what was drawn
        QMetaObject::invokeMethod(this, &TPrintPreviewPage::FillControls, Qt::QueuedConnection);
    });
    // The clicked signal comes from the user alone. With toggled, the setChecked() calls in
    // Enter() and Properties() would mark the file as modified.
    connect(FPortrait, &QRadioButton::clicked, this, [this] {
        FPreview->setPortraitOrientation();
        FDataBase.Cfg_Print_LandscapeSet(false);
        if (OnModified) OnModified();
    });
    connect(FLandscape, &QRadioButton::clicked, this, [this] {
        FPreview->setLandscapeOrientation();
        FDataBase.Cfg_Print_LandscapeSet(true);
        if (OnModified) OnModified();
    });
    connect(FProportional, &QCheckBox::clicked, this, [this](bool on) {
        FDataBase.Print_ProportionalSet(on);
        if (OnModified) OnModified();
        if (on) UpdatePreview();
    });
    connect(props, &QPushButton::clicked, this, &TPrintPreviewPage::Properties);
    connect(print, &QPushButton::clicked, this, [this] {
        // A failure has been reported by the job itself before the page is left.
        PrintChartJob(FChart, FDataBase);
        if (OnBack) OnBack();
    });
    connect(back, &QPushButton::clicked, this, [this] {
        if (OnBack) OnBack();
    });
}

void TPrintPreviewPage::Enter()
{
    // The setting goes to the printer first and the buttons are read back from it, so they show
    // the orientation the printer really took.
    ApplyOrientation(ViewerPrinter(), FDataBase);
    const bool land = ViewerPrinter().pageLayout().orientation() == QPageLayout::Landscape;
    FPortrait->setChecked(!land);
    FLandscape->setChecked(land);
    if (land)
        FPreview->setLandscapeOrientation();
    else
        FPreview->setPortraitOrientation();
    UpdatePreview();
    FillControls();
}

void TPrintPreviewPage::UpdatePreview() { FPreview->updatePreview(); }

void TPrintPreviewPage::FillControls()
{
    FFilling = true;
    const TRect m = FDataBase.Print_MarginsGet();
    const int v[4] = {m.Top, m.Left, m.Right, m.Bottom};
    // A field with the focus is left out: a refill after each preview would otherwise disturb the
    // number being typed.
    for (int i = 0; i < 4; ++i)
        if (!FMargin[i]->hasFocus()) FMargin[i]->setText(QString::number(v[i]));
    FProportional->setChecked(FDataBase.Print_ProportionalGet());
    FFilling = false;
}

void TPrintPreviewPage::MarginChanged()
{
    if (FFilling) return;
    // A typed margin ends proportional print; if the flag stayed on, PrintChart() would ignore the
    // values stored below.
    FProportional->setChecked(false);
    FDataBase.Print_ProportionalSet(false);
    TRect m;
    m.Top = FMargin[0]->text().toInt();
    m.Left = FMargin[1]->text().toInt();
    m.Right = FMargin[2]->text().toInt();
    m.Bottom = FMargin[3]->text().toInt();
    FDataBase.Print_MarginsSet(m);
    if (OnModified) OnModified();
    UpdatePreview();
}

// The dialog changes the printer directly. After OK the orientation is carried from there to the
// settings, the buttons and the preview; after Cancel nothing here is touched.
void TPrintPreviewPage::Properties()
{
    QPageSetupDialog dlg(&ViewerPrinter(), this);
    if (dlg.exec() != QDialog::Accepted) return;
    StoreOrientation(ViewerPrinter(), FDataBase);
    if (OnModified) OnModified();
    const bool land = ViewerPrinter().pageLayout().orientation() == QPageLayout::Landscape;
    FPortrait->setChecked(!land);
    FLandscape->setChecked(land);
    if (land)
        FPreview->setLandscapeOrientation();
    else
        FPreview->setPortraitOrientation();
    // An empty name, as with output to a file, leaves the box at its last choice. A different name
    // fires the box's handler, which sets the same printer again.
    if (!ViewerPrinter().printerName().isEmpty()) FPrinterBox->setCurrentText(ViewerPrinter().printerName());
    UpdatePreview();
}
