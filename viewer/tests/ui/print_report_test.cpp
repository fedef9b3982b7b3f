// Printing, picture export and the printed report, offscreen: the report as a
// PDF read back with pdftotext and pdfinfo, the chart printed on a PDF printer,
// the exported pictures, the preview page's controls and the menu commands.
// QIR_SCREENSHOT_DIR=<dir> also saves pictures of the preview and the report
// window for looking.
#include "foundation/tests/ui/PdfTools.h"
#include "foundation/tests/ui/ReportCells.h"
#include "viewer/DataBaseCalc.h"
#include "viewer/tests/ui/ViewerUiFixtures.h"
#include "viewer/ui/uPrintChart.h"
#include "viewer/ui/uReport.h"
#include "viewer/ui/uViewCalc.h"
#include "viewer/ui/uViewerTexts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QPainter>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <map>

using namespace vui;

namespace {

void ShotOf(QWidget& w, const std::string& name)
{
    const char* d = std::getenv("QIR_SCREENSHOT_DIR");
    if (!d) return;
    QApplication::processEvents();
    w.grab().save(QString::fromStdString(std::string(d) + "/" + name));
}

// A copy of an output file for looking.
void Keep(const std::string& file, const std::string& name)
{
    if (const char* d = std::getenv("QIR_SCREENSHOT_DIR")) QFile::copy(QString::fromStdString(file), QString::fromStdString(std::string(d) + "/" + name));
}

class PrintReport : public TViewerTest {
protected:
    // Seven shown channels of Records records a second apart.
    std::string SevenChannelFile(int Records)
    {
        std::string path = Dir.File("seven.qir");
        vfix::TQirWriter w(path);
        w.Creator("qirta_reader.exe").Start(8000.0);
        std::vector<std::string> mods, names, units;
        for (int k = 0; k < 7; ++k) {
            mods.push_back("M1");
            names.push_back("K" + std::to_string(k + 1));
            units.push_back("V");
        }
        w.Channels(mods, names, units);
        std::vector<vfix::TRec> recs;
        for (int i = 0; i < Records; ++i) {
            vfix::TRec r{i / 86400.0, {}};
            for (int k = 0; k < 7; ++k) r.v.push_back(static_cast<float>(k * 10 + i % 5));
            recs.push_back(r);
        }
        w.Data(recs);
        w.Close();
        std::string qis = "[General]\r\n";
        for (int k = 0; k < 7; ++k)
            qis += "[Curve" + std::to_string(k) + "]\r\nModulName=M1\r\nChannelName=K" + std::to_string(k + 1) +
                   "\r\nAxis=1\r\n";
        WriteText(ReplaceFileExt(path, ".qis"), qis);
        return path;
    }
};

} // namespace

// The graphic report in German (the built-in texts) and in a French viewer:
// the labels of the header lines, the fixed values the page shows and the
// statistics' column titles in the viewer's language, no English label the
// table has in French, and no cell of the statistics table cutting its text
// or running past the header's width.
TEST_F(PrintReport, GraphicReportAsPdfHoldsHeaderChannelsAndStatisticsInItsLanguage)
{
    if (!HavePoppler()) GTEST_SKIP() << "pdftotext not installed";
    std::string file = ThreeChannelFile();
    ShowAllSettings(file);
    TForm1 f;
    f.show();
    Open(f, file);
    TDataBase& db = f.DataBase();
    db.Curve_FormatSet(2, "0.00");
    // the texts the statistics and limit windows keep for the report
    (void)StatisticsRows(db);
    (void)LimitRows(db);
    struct TCase {
        int Language;
        std::vector<std::string> Want, Not;
    };
    const TCase cases[] = {
        // a reader's download is original data
        {0, {"Kopfdaten", "Grafik", "Originaldaten", "Kurve", "Messbeginn:", "Angezeigt von:", "Kanäle:"},
         {"Keine Originaldaten"}},
        {2,
         {"En-tête", "Graphique", "Données originales", "Courbe", "Moyenne", "Enregistreur :",
          "Début de la mesure :", "Affiché du :", "Canaux :"},
         {"Logger:", "Measurement", "Shown from:", "Channels:", "Curve", "Average", "Header",
          "Pas de données originales"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Language);
        ApplyLanguageTexts(ViewerLanguageTable(), c.Language);
        TfrmReport r;
        r.Prepare(repGraphic, db, *f.Chart());
        const auto pages = r.Pages();
        ApplyLanguageTexts(ViewerLanguageTable(), 0);
        ASSERT_EQ(pages.size(), 1u);
        const auto cut = reportcells::CutCells(pages);
        EXPECT_TRUE(cut.empty()) << cut.front();
        const TReportLayout L = ReportLayoutFor(ViewerPrinter());
        for (const TReportItem& it : pages[0].Items) EXPECT_LE(it.X + it.W, L.PageW + 0.01) << it.Text;
        ShotOf(r, "viewer_report_window" + std::to_string(c.Language) + ".png");
        const std::string pdf = Dir.File("graphic" + std::to_string(c.Language) + ".pdf");
        std::string err;
        ASSERT_TRUE(r.SavePdf(pdf, err)) << err;
        EXPECT_EQ(PdfPages(pdf), 1);
        Keep(pdf, "viewer_report_graphic" + std::to_string(c.Language) + ".pdf");
        const std::string text = PdfText(pdf);
        std::vector<std::string> want = c.Want;
        for (const std::string& s : {std::string("three.qir"), db.Curve_NameUnitGet(0), db.Curve_NameUnitGet(2),
                                     RegCommon.sRegValReportFirma})
            want.push_back(s);
        for (const std::string& s : want) EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
        for (const std::string& s : c.Not) EXPECT_EQ(text.find(s), std::string::npos) << s << "\n" << text;
        // a statistics row: the minimum and maximum of T3 (0.0 .. 9.9) in its format
        const TQisSettingsCurve& t3 = *db.Settings().CurveList[2];
        ASSERT_EQ(t3.ShowCalc, 2);
        EXPECT_NE(text.find(t3.SMax), std::string::npos) << t3.SMax;
        EXPECT_NE(text.find(t3.SStd), std::string::npos) << t3.SStd;
        // the limit times of T1
        const TQisSettingsCurve& t1 = *db.Settings().CurveList[0];
        ASSERT_TRUE(t1.ShowTime);
        EXPECT_NE(text.find(t1.SAlarmTime), std::string::npos) << t1.SAlarmTime;
    }
}

TEST_F(PrintReport, LongTableReportPagesPerColumnGroup)
{
    if (!HavePoppler()) GTEST_SKIP() << "pdftotext not installed";
    const int records = 120;
    std::string file = SevenChannelFile(records);
    TForm1 f;
    f.show();
    Open(f, file);
    TfrmReport r;
    r.Prepare(repTable, f.DataBase(), *f.Chart());
    const TReportLayout L = ReportLayoutFor(ViewerPrinter());
    // rows per page below the page header (23 mm), the titles and above the footer
    const int perPage = static_cast<int>((L.PageH - 8 - 23 - L.TitleRowH) / L.RowH);
    const int perGroup = (records + perPage - 1) / perPage;
    ASSERT_EQ(static_cast<int>(r.Pages().size()), 2 * perGroup);
    const std::string pdf = Dir.File("table.pdf");
    std::string err;
    ASSERT_TRUE(r.SavePdf(pdf, err)) << err;
    EXPECT_EQ(PdfPages(pdf), 2 * perGroup);
    Keep(pdf, "viewer_report_table.pdf");
    const std::string text = PdfText(pdf);
    for (const std::string& want : {std::string("Tabelle"), std::string("seven.qir"), std::string("Zeit"),
                                    f.DataBase().Curve_NameUnitGet(0), f.DataBase().Curve_NameUnitGet(6),
                                    ReportPageText(2 * perGroup, 2 * perGroup),
                                    f.DataBase().GetXValueStr(1, records - 1)})
        EXPECT_NE(text.find(want), std::string::npos) << want;
}

TEST_F(PrintReport, PdfButtonWritesTheChosenFileAndCloses)
{
    std::string file = ThreeChannelFile();
    TForm1 f;
    Open(f, file);
    TfrmReport r;
    r.Prepare(repGraphic, f.DataBase(), *f.Chart());
    const std::string pdf = Dir.File("chosen.pdf");
    WhenModal(
        [&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle().toStdString(), rsReportPdfTitle.Text());
            // the measurement file's name, as every save dialog of the viewer proposes one
            auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
            EXPECT_EQ(edit->text().toStdString(), "three.pdf");
            EXPECT_EQ(AddPathDelimiter(d->directory().absolutePath().toStdString()), GetFilePath(file));
            edit->setText(QString::fromStdString(pdf));
            static_cast<QDialog*>(d)->accept();
        },
        "QFileDialog");
    r.show();
    r.findChild<QPushButton*>("btnPDF")->click();
    EXPECT_TRUE(CheckFileExists(pdf));
    EXPECT_FALSE(r.isVisible());
    EXPECT_EQ(ReadText(pdf).substr(0, 5), "%PDF-");
}

TEST_F(PrintReport, ReportNavigationAndMenuCommand)
{
    std::string file = SevenChannelFile(300);
    TForm1 f;
    f.show();
    Open(f, file);
    TfrmReport r;
    r.Prepare(repTable, f.DataBase(), *f.Chart());
    const int n = static_cast<int>(r.Pages().size());
    ASSERT_GT(n, 2);
    auto btn = [&](const char* name) { return r.findChild<QPushButton*>(name); };
    EXPECT_FALSE(btn("btnFirst")->isEnabled());
    EXPECT_FALSE(btn("btnPrev")->isEnabled());
    EXPECT_TRUE(btn("btnNext")->isEnabled());
    btn("btnLast")->click();
    EXPECT_EQ(r.CurrentPage(), n - 1);
    EXPECT_FALSE(btn("btnNext")->isEnabled());
    EXPECT_FALSE(btn("btnLast")->isEnabled());
    btn("btnPrev")->click();
    EXPECT_EQ(r.CurrentPage(), n - 2);
    EXPECT_TRUE(btn("btnFirst")->isEnabled());
    EXPECT_FALSE(btn("btnSetup")->isVisible());

    // the menu command: a graphic report (the graph view is current), shown
    // modally; the printer's orientation comes back afterwards
    ViewerPrinter().setPageOrientation(QPageLayout::Landscape);
    int pages = -1;
    QPageLayout::Orientation during = QPageLayout::Landscape;
    WhenModal(
        [&](QWidget* w) {
            auto* rep = qobject_cast<TfrmReport*>(w);
            ASSERT_NE(rep, nullptr);
            pages = static_cast<int>(rep->Pages().size());
            during = ViewerPrinter().pageLayout().orientation();
            rep->findChild<QPushButton*>("btnCancel")->click();
        },
        "TfrmReport");
    QAction* a = f.findChild<QAction*>("menFilePrintReport");
    ASSERT_TRUE(a->isEnabled());
    a->trigger();
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(during, QPageLayout::Portrait);
    EXPECT_EQ(ViewerPrinter().pageLayout().orientation(), QPageLayout::Landscape);
    ViewerPrinter().setPageOrientation(QPageLayout::Portrait);
}

// The menu command: the statistics and limit windows that are not on screen
// calculate before the report, and the report prints what they show, also
// after a change their change check does not see (a value format).
TEST_F(PrintReport, MenuReportPrintsWhatTheHiddenWindowsCalculate)
{
    std::string file = ThreeChannelFile();
    ShowAllSettings(file);
    TForm1 f;
    f.show();
    Open(f, file);
    TDataBase& db = f.DataBase();
    auto report = [&] {
        std::vector<std::string> texts;
        WhenModal(
            [&](QWidget* w) {
                auto* rep = qobject_cast<TfrmReport*>(w);
                ASSERT_NE(rep, nullptr);
                for (const TReportPage& pg : rep->Pages())
                    for (const TReportItem& it : pg.Items) texts.push_back(it.Text);
                rep->findChild<QPushButton*>("btnCancel")->click();
            },
            "TfrmReport");
        f.findChild<QAction*>("menFilePrintReport")->trigger();
        return texts;
    };
    auto has = [](const std::vector<std::string>& texts, const std::string& t) {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    };
    for (const auto& [fmt, max] : {std::pair<std::string, std::string>{"0.0", "9.9"}, {"0.000", "9.900"}}) {
        SCOPED_TRACE(fmt);
        db.Curve_FormatSet(2, fmt);
        ASSERT_FALSE(f.ViewCalcWindow()->isVisible());
        const std::vector<std::string> texts = report();
        // T3: 0.0 .. 9.9 V; the window's rows are the report's cells
        const TCalcRows calc = f.ViewCalcWindow()->Rows(), limits = f.ViewLimitWindow()->Rows();
        ASSERT_EQ(calc.size(), 12u);
        ASSERT_EQ(limits.size(), 4u);
        EXPECT_EQ(calc[9][2], max);
        for (const TCalcRow& r : calc)
            if (!r[2].empty()) { EXPECT_TRUE(has(texts, r[2])) << r[1] << " " << r[2]; }
        for (const TCalcRow& r : limits) EXPECT_TRUE(has(texts, r[2])) << r[1] << " " << r[2];
    }
}

// Every drawing for paper or the report has the measuring cursors grey, and
// the screen's cursors are black again afterwards.
TEST_F(PrintReport, CursorsAreGreyOnPaper)
{
    std::string file = ThreeChannelFile();
    ShowAllSettings(file);
    TForm1 f;
    f.show();
    Open(f, file);
    f.findChild<QAction*>("menGraphCursor1")->trigger();
    TDataBase& db = f.DataBase();
    auto tools = f.Chart()->OnPrintColor;
    ASSERT_TRUE(tools);
    std::vector<TColor> seen; // both cursors' colours after each switch
    f.Chart()->OnPrintColor = [&](bool bOn) {
        tools(bOn);
        for (const TChartCursor& c : db.Chart().Cursors) seen.push_back(c.nColor);
    };
    const std::vector<TColor> once{clGray, clGray, clBlack, clBlack};

    QPrinter pr(QPrinter::HighResolution);
    pr.setOutputFormat(QPrinter::PdfFormat);
    pr.setOutputFileName(QString::fromStdString(Dir.File("cursors.pdf")));
    ASSERT_TRUE(PrintChart(pr, *f.Chart(), db));
    EXPECT_EQ(seen, once);

    seen.clear();
    TfrmReport r;
    r.Prepare(repGraphic, db, *f.Chart());
    std::string err;
    ASSERT_TRUE(r.SavePdf(Dir.File("cursors-report.pdf"), err)) << err;
    ASSERT_FALSE(seen.empty());
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], once[i % 4]) << i;
    f.Chart()->OnPrintColor = tools;
}

TEST_F(PrintReport, ChartPrintedOnAPdfPrinterInItsMargins)
{
    if (!HavePoppler()) GTEST_SKIP() << "pdftotext not installed";
    std::string file = ThreeChannelFile();
    ShowAllSettings(file);
    TForm1 f;
    f.show();
    Open(f, file);
    TDataBase& db = f.DataBase();
    db.General_TitleSet("Druckprobe");
    f.Chart()->Refresh();
    QPrinter pr(QPrinter::HighResolution);
    pr.setOutputFormat(QPrinter::PdfFormat);
    const std::string pdf = Dir.File("chart.pdf");
    pr.setOutputFileName(QString::fromStdString(pdf));
    db.Print_ProportionalSet(false);
    db.Print_MarginsSet({10, 20, 5, 10});
    ASSERT_TRUE(PrintChart(pr, *f.Chart(), db));
    EXPECT_EQ(PdfPages(pdf), 1);
    Keep(pdf, "viewer_chart_print.pdf");
    // the chart's texts are texts on paper: the title and the axis names
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Druckprobe"), std::string::npos) << text;
    // the page as a picture: ink only inside the margins (percent of the
    // printable area, which lies a little inside the paper)
    const std::string png = Dir.File("chart");
    ASSERT_EQ(QProcess::execute("pdftoppm", {"-png", "-r", "40", "-singlefile", QString::fromStdString(pdf),
                                             QString::fromStdString(png)}),
              0);
    QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    auto inked = [&](double x0, double y0, double x1, double y1) {
        int n = 0;
        for (int y = static_cast<int>(y0 * page.height()); y < static_cast<int>(y1 * page.height()); ++y)
            for (int x = static_cast<int>(x0 * page.width()); x < static_cast<int>(x1 * page.width()); ++x)
                n += qGray(page.pixel(x, y)) < 200;
        return n;
    };
    EXPECT_EQ(inked(0, 0, 1, 0.19), 0);    // top 20 %
    EXPECT_EQ(inked(0, 0, 0.09, 1), 0);    // left 10 %
    EXPECT_EQ(inked(0.96, 0, 1, 1), 0);    // right 5 %
    EXPECT_EQ(inked(0, 0.91, 1, 1), 0);    // bottom 10 %
    EXPECT_GT(inked(0.1, 0.2, 0.95, 0.9), 100);

    // quick print then takes the settings' orientation for the next print
    db.Cfg_Print_LandscapeSet(true);
    ApplyOrientation(pr, db);
    EXPECT_EQ(pr.pageLayout().orientation(), QPageLayout::Landscape);
    pr.setPageOrientation(QPageLayout::Portrait);
    StoreOrientation(pr, db);
    EXPECT_FALSE(db.Cfg_Print_LandscapeGet());
}

namespace {

// Red ink (the first curve's colour) of a picture: inside Plot, and outside
// both Plot and Legend.
struct TRedInk {
    int Inside = 0;
    std::vector<QPoint> Outside;
};
TRedInk RedInk(const QImage& Img, const QRectF& Plot, const QRectF& Legend)
{
    TRedInk r;
    for (int y = 0; y < Img.height(); ++y)
        for (int x = 0; x < Img.width(); ++x) {
            const QColor c = Img.pixelColor(x, y);
            if (c.red() < 180 || c.green() > 90 || c.blue() > 90) continue;
            if (Plot.contains(x, y)) ++r.Inside;
            else if (!Legend.contains(x, y)) r.Outside.push_back({x, y});
        }
    return r;
}

} // namespace

// Zoomed so that the red curve runs above and below the left axis' range: on
// the report's PDF page and in the exported SVG picture, as on screen, it
// stays inside the plot; red ink elsewhere is only the legend's. As lines
// (100 samples) and as pixel columns of a thick pen (20000 samples).
TEST_F(PrintReport, ZoomedChartOnPaperAndInPicturesKeepsCurvesInsideThePlot)
{
    if (!HavePoppler()) GTEST_SKIP() << "pdftotext not installed";
    struct TCase {
        std::string File;
        double Min, Max; // the left axis' zoomed range
    };
    const std::string dense = LargeFile("dense.qir", 20000);
    WriteText(ReplaceFileExt(dense, ".qis"),
              "[Curve0]\r\nModulName=M1\r\nChannelName=T1\r\nAxis=1\r\nColor=255\r\nWidth=6\r\n");
    const std::string three = ThreeChannelFile();
    ShowAllSettings(three);
    // T1 of the three channels is 5 .. 34, that of the dense file 0 .. 999
    const TCase cases[] = {{three, 21, 29}, {dense, 400, 600}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        TForm1 f;
        f.show();
        Open(f, c.File);
        TDataBase& db = f.DataBase();
        db.Curve_SetAllLimitLines(false);
        db.Axis_MinMaxSet(1, c.Min, c.Max);
        f.Chart()->Refresh();
        const QRect plotPx = f.Chart()->axisRect()->rect(), legendPx = f.Chart()->LegendRect();

        TfrmReport r;
        r.Prepare(repGraphic, db, *f.Chart());
        const auto pages = r.Pages();
        ASSERT_EQ(pages.size(), 1u);
        const TReportItem* chart = nullptr;
        for (const TReportItem& it : pages[0].Items)
            if (it.Kind == TReportItem::ikChart) chart = &it;
        ASSERT_NE(chart, nullptr);
        const std::string pdf = Dir.File("zoomed.pdf");
        std::string err;
        ASSERT_TRUE(r.SavePdf(pdf, err)) << err;
        const int dpi = 100;
        const std::string png = Dir.File("zoomed");
        ASSERT_EQ(QProcess::execute("pdftoppm", {"-png", "-r", QString::number(dpi), "-singlefile",
                                                 QString::fromStdString(pdf), QString::fromStdString(png)}),
                  0);
        const QImage page(QString::fromStdString(png + ".png"));
        ASSERT_FALSE(page.isNull());
        // The page's items start at least 15 mm inside the paper; the chart is
        // turned a quarter to the left, (x, y) -> (y, W - x), centred in its item.
        const QMarginsF m = ViewerPrinter().pageLayout().margins(QPageLayout::Millimeter);
        const double ox = std::max(15.0, m.left()), oy = std::max(15.0, m.top());
        const double W = f.Chart()->width(), H = f.Chart()->height();
        const double s = std::min(chart->W / H, chart->H / W);
        const double x0 = ox + chart->X + (chart->W - H * s) / 2, y0 = oy + chart->Y + (chart->H - W * s) / 2;
        const double k = dpi / 25.4;
        auto onPage = [&](const QRect& q) {
            return QRectF(QPointF((x0 + q.top() * s) * k, (y0 + (W - q.right()) * s) * k),
                          QPointF((x0 + q.bottom() * s) * k, (y0 + (W - q.left()) * s) * k))
                .adjusted(-2, -2, 2, 2);
        };
        const TRedInk paper = RedInk(page, onPage(plotPx), onPage(legendPx));
        EXPECT_GT(paper.Inside, 50);
        EXPECT_TRUE(paper.Outside.empty()) << paper.Outside.size() << " red pixels off the plot, the first at "
                                           << paper.Outside.front().x() << "," << paper.Outside.front().y();

        const std::string svg = Dir.File("zoomed.svg");
        ASSERT_TRUE(ExportChart(*f.Chart(), svg, err)) << err;
        QImage pic(f.Chart()->size(), QImage::Format_RGB32);
        pic.fill(Qt::white);
        {
            QPainter p(&pic);
            QSvgRenderer(QString::fromStdString(svg)).render(&p, QRectF(0, 0, W, H));
        }
        const TRedInk exported = RedInk(pic, QRectF(plotPx).adjusted(-1, -1, 1, 1), QRectF(legendPx));
        EXPECT_GT(exported.Inside, 50);
        EXPECT_TRUE(exported.Outside.empty()) << exported.Outside.size() << " red pixels off the plot, the first at "
                                              << exported.Outside.front().x() << "," << exported.Outside.front().y();
        Keep(pdf, "viewer_report_zoomed" + std::to_string(&c - cases) + ".pdf");
    }
}

TEST_F(PrintReport, ExportedPicturesShowTheChart)
{
    std::string file = ThreeChannelFile();
    ShowAllSettings(file);
    TForm1 f;
    f.show();
    Open(f, file);
    const QSize size = f.Chart()->size();
    auto exported = [&](const char* ext) {
        const std::string pic = Dir.File(std::string("chart") + ext);
        std::string err;
        EXPECT_TRUE(ExportChart(*f.Chart(), pic, err)) << ext << err;
        QImage img(QString::fromStdString(pic));
        EXPECT_EQ(img.size(), size) << ext;
        return img.convertToFormat(QImage::Format_RGB32);
    };
    // The first curve is red, a line one pixel wide: the lossless pictures
    // show it in its own colour, pixel for pixel the same in both.
    const QImage png = exported(".png"), bmp = exported(".bmp");
    ASSERT_FALSE(png.isNull() || bmp.isNull());
    EXPECT_TRUE(png == bmp);
    std::vector<QPoint> curve;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) {
            const QColor c = png.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) curve.push_back({x, y});
        }
    EXPECT_GT(curve.size(), 100u);
    // JPEG smooths a thin line into its neighbours (and shares its colour
    // among a few pixels), so a single pixel need not stay clearly red: the
    // picture is the same as the lossless one up to small differences, and
    // where the lossless one has the red line, red still stands out.
    const QImage jpg = exported(".jpg");
    ASSERT_FALSE(jpg.isNull());
    ASSERT_EQ(jpg.size(), png.size());
    double diff = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) {
            const QRgb a = png.pixel(x, y), b = jpg.pixel(x, y);
            diff += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    EXPECT_LT(diff / (3.0 * png.width() * png.height()), 4.0);
    double redOver = 0;
    for (const QPoint& p : curve) {
        const QColor c = jpg.pixelColor(p);
        redOver += c.red() - std::max(c.green(), c.blue());
    }
    EXPECT_GT(redOver / double(std::max<std::size_t>(curve.size(), 1)), 40.0);
    const std::string svg = Dir.File("chart.svg");
    std::string err;
    ASSERT_TRUE(ExportChart(*f.Chart(), svg, err)) << err;
    const std::string s = ReadText(svg);
    Keep(svg, "viewer_chart.svg");
    Keep(Dir.File("chart.png"), "viewer_chart.png");
    EXPECT_NE(s.find("<svg"), std::string::npos);
    EXPECT_NE(s.find("T1"), std::string::npos);
    // vector: the drawn lines are paths, not one embedded bitmap
    EXPECT_NE(s.find("<polyline"), std::string::npos);
    EXPECT_EQ(s.find("<image"), std::string::npos);
    QImage shown(QString::fromStdString(svg));
    EXPECT_FALSE(shown.isNull());

    // a folder that cannot be written: an error, no file
    EXPECT_FALSE(ExportChart(*f.Chart(), Dir.File("missing/chart.png"), err));
    EXPECT_FALSE(err.empty());
}

TEST_F(PrintReport, PreviewPageControlsFollowAndSetTheSettings)
{
    std::string file = ThreeChannelFile();
    ShowAllSettings(file);
    TForm1 f;
    f.show();
    Open(f, file);
    TDataBase& db = f.DataBase();
    db.Print_ProportionalSet(true);
    db.Cfg_Print_LandscapeSet(true);
    f.SetModified(false);
    f.findChild<QAction*>("menFilePrintPreview")->trigger();
    ASSERT_EQ(f.WorkPage(), 2);
    auto* land = f.findChild<QRadioButton*>("rbLandscape");
    auto* prop = f.findChild<QCheckBox*>("chkProportional");
    ASSERT_TRUE(land && prop);
    EXPECT_TRUE(land->isChecked());
    QApplication::processEvents();
    EXPECT_TRUE(prop->isChecked());
    ShotOf(f, "viewer_print_preview.png");

    // a margin typed: proportional off, the four fields are the margins
    auto* top = f.findChild<QLineEdit*>("edtMarginTop");
    top->selectAll();
    QTest::keyClicks(top, "15");
    EXPECT_FALSE(prop->isChecked());
    EXPECT_FALSE(db.Print_ProportionalGet());
    EXPECT_EQ(db.Print_MarginsGet().Top, 15);
    EXPECT_TRUE(f.Modified());

    f.findChild<QRadioButton*>("rbPortrait")->click();
    EXPECT_FALSE(db.Cfg_Print_LandscapeGet());
    EXPECT_EQ(f.findChild<QPrintPreviewWidget*>("prvChart")->orientation(), QPageLayout::Portrait);

    f.findChild<QPushButton*>("btnPreviewBack")->click();
    EXPECT_EQ(f.WorkPage(), 0);
    for (const char* a : {"spbPrint", "menFilePrint", "menFileExportBmp", "menFileExportJpg"})
        EXPECT_TRUE(f.findChild<QAction*>(a)->isEnabled()) << a;
}

TEST_F(PrintReport, QuickPrintOnThePdfPrinterAsksForTheFile)
{
    QPrinter& pr = ViewerPrinter();
    if (pr.outputFormat() != QPrinter::PdfFormat) GTEST_SKIP() << "a system printer is set up";
    pr.setOutputFileName(QString());
    pr.setPageOrientation(QPageLayout::Portrait);
    std::string file = ThreeChannelFile();
    TForm1 f;
    f.show();
    Open(f, file);
    f.DataBase().Cfg_Print_LandscapeSet(true);
    const std::string pdf = Dir.File("quick.pdf");
    QString proposed;
    WhenModal(
        [&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(d, nullptr);
            auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
            proposed = edit->text();
            edit->setText(QString::fromStdString(pdf));
            static_cast<QDialog*>(d)->accept();
        },
        "QFileDialog");
    f.findChild<QAction*>("spbPrint")->trigger();
    EXPECT_EQ(proposed.toStdString(), "three.pdf");
    EXPECT_EQ(ReadText(pdf).substr(0, 5), "%PDF-");
    // printed as the printer was; the settings' landscape applies to the next print
    EXPECT_EQ(pr.pageLayout().orientation(), QPageLayout::Landscape);
    pr.setOutputFileName(QString());
    pr.setPageOrientation(QPageLayout::Portrait);
}

// Without a printer every "Dru&cken" of the preview asks for its own PDF file
// (with the overwrite question) and prints into it from a fresh state: a
// second print neither fails nor overwrites the first file unasked.
TEST_F(PrintReport, EveryPrintOfThePreviewAsksForItsOwnPdfFile)
{
    QPrinter& pr = ViewerPrinter();
    if (pr.outputFormat() != QPrinter::PdfFormat) GTEST_SKIP() << "a system printer is set up";
    std::string file = ThreeChannelFile();
    TForm1 f;
    f.show();
    Open(f, file);
    int asked = 0;
    auto printTo = [&](const std::string& pdf) {
        WhenModal(
            [&, pdf](QWidget* w) {
                auto* d = qobject_cast<QFileDialog*>(w);
                ASSERT_NE(d, nullptr);
                ++asked;
                d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(pdf));
                static_cast<QDialog*>(d)->accept();
            },
            "QFileDialog");
        f.findChild<QAction*>("menFilePrintPreview")->trigger();
        ASSERT_EQ(f.WorkPage(), 2);
        QTest::mouseClick(f.findChild<QPushButton*>("btnPreviewPrint"), Qt::LeftButton);
        EXPECT_EQ(f.WorkPage(), 0);
    };
    const std::string first = Dir.File("first.pdf"), second = Dir.File("second.pdf");
    printTo(first);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(ReadText(first).substr(0, 5), "%PDF-");
    const std::string firstBytes = ReadText(first);
    printTo(second);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(ReadText(second).substr(0, 5), "%PDF-");
    EXPECT_EQ(ReadText(first), firstBytes);
    EXPECT_TRUE(pr.outputFileName().isEmpty());
}

// "Grafik als JPEG exportieren..": a JPEG whatever JPEG extension the name has.
TEST_F(PrintReport, TheJpegExportWritesAJpegForEveryExtension)
{
    std::string file = ThreeChannelFile();
    TForm1 f;
    f.show();
    Open(f, file);
    for (const char* name : {"chart.jpe", "chart.jfif", "chart.jpg"}) {
        SCOPED_TRACE(name);
        const std::string pic = Dir.File(name);
        WhenModal(
            [&](QWidget* w) {
                auto* d = qobject_cast<QFileDialog*>(w);
                ASSERT_NE(d, nullptr);
                d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(pic));
                static_cast<QDialog*>(d)->accept();
            },
            "QFileDialog");
        f.findChild<QAction*>("menFileExportJpg")->trigger();
        const std::string bytes = ReadText(pic);
        ASSERT_GE(bytes.size(), 3u);
        EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF"); // the JPEG start-of-image marker
    }
}

// Both export dialogs, typed into and confirmed with Enter: the chosen entry
// decides the picture written and its extension, for a name typed without an
// extension, with the entry's own and with another one. The question whether
// to replace a file asks for the name written.
TEST_F(PrintReport, ThePictureTypeChosenDecidesTheFileWritten)
{
    std::string file = ThreeChannelFile();
    TForm1 f;
    f.show();
    Open(f, file);
    const std::string bmp = "BM", png = "\x89PNG", jpeg = "\xFF\xD8\xFF", svg = "<?xml";
    struct TCase {
        const char* Action;
        int Entry; // of the dialog's type box
        const char* Typed;
        const char* Written;
        const std::string& Magic;
    };
    const TCase cases[] = {
        {"menFileExportBmp", 0, "a", "a.bmp", bmp},       {"menFileExportBmp", 0, "b.bmp", "b.bmp", bmp},
        {"menFileExportBmp", 0, "c.png", "c.png.bmp", bmp}, {"menFileExportBmp", 1, "d", "d.png", png},
        {"menFileExportBmp", 1, "e.PNG", "e.PNG", png},     {"menFileExportBmp", 1, "f.jpg", "f.jpg.png", png},
        {"menFileExportBmp", 2, "g", "g.svg", svg},       {"menFileExportBmp", 2, "h.svg", "h.svg", svg},
        {"menFileExportBmp", 2, "i.bmp", "i.bmp.svg", svg}, {"menFileExportJpg", 0, "j", "j.jpg", jpeg},
        {"menFileExportJpg", 0, "k.jpeg", "k.jpeg", jpeg}, {"menFileExportJpg", 0, "l.png", "l.png.jpg", jpeg},
    };
    std::map<std::string, QStringList> types;
    auto exportAs = [&](const TCase& c) {
        WhenModal(
            [&](QWidget* w) {
                auto* d = qobject_cast<QFileDialog*>(w);
                ASSERT_NE(d, nullptr);
                types[c.Action] = d->nameFilters();
                auto* box = d->findChild<QComboBox*>("fileTypeCombo");
                ASSERT_NE(box, nullptr);
                box->setFocus();
                for (int k = 0; k < c.Entry; ++k) QTest::keyClick(box, Qt::Key_Down);
                auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
                edit->setFocus();
                edit->selectAll();
                QTest::keyClicks(edit, c.Typed);
                QTest::keyClick(edit, Qt::Key_Return);
                // still open after a question answered No
                if (d->isVisible()) d->reject();
            },
            "QFileDialog");
        f.findChild<QAction*>(c.Action)->trigger();
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Action) + " " + std::to_string(c.Entry) + " " + c.Typed);
        exportAs(c);
        const std::string bytes = ReadText(Dir.File(c.Written));
        EXPECT_EQ(bytes.substr(0, c.Magic.size()), c.Magic);
        // nothing under the typed name when it is another
        if (std::string(c.Typed) != c.Written) {
            EXPECT_FALSE(CheckFileExists(Dir.File(c.Typed)));
        }
    }
    EXPECT_EQ(types["menFileExportBmp"], (QStringList{"Bitmap (*.bmp)", "PNG (*.png)", "SVG (*.svg)"}));
    EXPECT_EQ(types["menFileExportJpg"], QStringList{"JPEG (*.jpg)"});
    // "d" as PNG again: the question names d.png, and No leaves it as it was
    const std::string before = ReadText(Dir.File("d.png"));
    TBoxWatcher boxes;
    boxes.Answers = {QMessageBox::No};
    exportAs({"menFileExportBmp", 1, "d", "d.png", png});
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_NE(boxes.Texts[0].find("d.png"), std::string::npos) << boxes.Texts[0];
    EXPECT_EQ(ReadText(Dir.File("d.png")), before);
}
