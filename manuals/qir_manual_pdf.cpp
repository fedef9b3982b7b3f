// Build tool: turns one Markdown manual into a PDF with a text layer.
//
//   qir_manual_pdf IN.md OUT.pdf [PICTURES]
//
// The first "# " heading becomes the document title; a list of the "## "
// headings with their pages follows the introduction. Pictures named
// "shots/<name>.png" are read from PICTURES (the picture script's folder for
// the manual's language), others from the manual's folder; a picture that
// cannot be read fails the run. The language comes from the file name
// (<family>.<de|en|fr>.md). The PDF is written beside OUT under a temporary
// name and renamed over it when complete. Exit code 0 on success, 1 with a
// message on standard error otherwise. Runs without a display.
#include "ManualPages.h"
#include "ManualPictures.h"
#include "ManualText.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

#include <cstdio>

namespace {

int Fail(const QString& sWhat)
{
    std::fprintf(stderr, "qir_manual_pdf: %s\n", sWhat.toLocal8Bit().constData());
    return 1;
}

constexpr int Dpi = 300;

} // namespace

int main(int argc, char** argv)
{
    // A build step never has a screen to draw on.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 && args.size() != 4)
        return Fail(QStringLiteral("usage: qir_manual_pdf IN.md OUT.pdf [PICTURES]"));
    const QString sManualFolder = QFileInfo(args[1]).absolutePath();
    const QString sShotsFolder = args.size() == 4 ? args[3] : sManualFolder + QStringLiteral("/shots");
    const QString sLanguage = LanguageOf(args[1]);

    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly)) return Fail(args[1] + QStringLiteral(": ") + in.errorString());
    const QString sMarkdown = QString::fromUtf8(in.readAll());
    const QString sTitle = TitleOf(sMarkdown);

    QSaveFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly)) return Fail(args[2] + QStringLiteral(": ") + out.errorString());
    QPdfWriter pdf(&out);
    pdf.setTitle(sTitle);
    pdf.setCreator(QStringLiteral("QIR"));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 16, 20, 12),
                                  QPageLayout::Millimeter));
    pdf.setResolution(Dpi);

    QTextDocument doc;
    doc.setMarkdown(sMarkdown);
    QFont font = doc.defaultFont();
    font.setPointSizeF(10.5);
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    // The document is laid out on the PDF's own pages, so that the page
    // breaks found below are the printed ones; the footer keeps its room.
    doc.documentLayout()->setPaintDevice(&pdf);
    const QRectF paper = pdf.pageLayout().paintRectPixels(Dpi);
    const double footer = Dpi * 0.3;
    doc.setPageSize(QSizeF(paper.width(), paper.height() - footer));
    const double toPx96 = 96.0 / Dpi;

    TidyBlocks(doc);
    TidyTables(doc);
    const QString sPictureError = PlacePictures(
        doc, sManualFolder, sShotsFolder, {paper.width() * toPx96, (paper.height() - footer) * toPx96 * 0.55});
    if (!sPictureError.isEmpty()) return Fail(args[1] + QStringLiteral(": ") + sPictureError);
    // After the pictures, so that their captions keep French spaces too.
    if (sLanguage == u"fr") KeepFrenchPunctuation(doc);
    KeepCodeSpansWhole(doc);
    const TContents contents = InsertContents(doc, sLanguage, paper.width() * toPx96);

    // The page numbers in the contents can change how the pages break only
    // by a hair; a few rounds settle both.
    for (int round = 0; round < 4; ++round) {
        KeepTogether(doc);
        if (!SetContentsPages(doc, contents, PagesOf(doc, contents.Headings))) break;
    }
    PrintPages(doc, pdf, sTitle, footer);
    if (!out.commit()) return Fail(args[2] + QStringLiteral(": ") + out.errorString());
    return 0;
}
