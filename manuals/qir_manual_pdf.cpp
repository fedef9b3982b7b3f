// Build tool: turns one Markdown manual into a PDF with a text layer.
//
//   qir_manual_pdf IN.md OUT.pdf
//
// The first "# " heading becomes the document title. The PDF is written beside
// OUT under a temporary name and renamed over it when complete. Exit code 0 on
// success, 1 with a message on standard error otherwise. Runs without a display.
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cstdio>

namespace {

int Fail(const QString& sWhat)
{
    std::fprintf(stderr, "qir_manual_pdf: %s\n", sWhat.toLocal8Bit().constData());
    return 1;
}

// Tables as a reader expects them on paper: single thin rules, some room in
// the cells, and columns as wide as their contents need.
void TidyTables(QTextDocument& doc)
{
    for (QTextFrame* f : doc.rootFrame()->childFrames()) {
        auto* t = qobject_cast<QTextTable*>(f);
        if (!t) continue;
        QTextTableFormat fmt = t->format();
        fmt.setBorderCollapse(true);
        fmt.setBorder(1);
        fmt.setBorderBrush(QColor(0x80, 0x80, 0x80));
        fmt.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        fmt.setCellPadding(3);
        fmt.setCellSpacing(0);
        fmt.setColumnWidthConstraints({});
        fmt.clearProperty(QTextFormat::FrameWidth);
        t->setFormat(fmt);
    }
}

QString TitleOf(const QString& sMarkdown)
{
    for (const QString& line : sMarkdown.split(u'\n'))
        if (line.startsWith(QLatin1String("# "))) return line.mid(2).trimmed();
    return QString();
}

} // namespace

int main(int argc, char** argv)
{
    // A build step never has a screen to draw on.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) return Fail(QStringLiteral("usage: qir_manual_pdf IN.md OUT.pdf"));

    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly)) return Fail(args[1] + QStringLiteral(": ") + in.errorString());
    const QString sMarkdown = QString::fromUtf8(in.readAll());

    QTextDocument doc;
    doc.setMarkdown(sMarkdown);
    // Pictures named in the Markdown are taken from the manual's own folder.
    doc.setBaseUrl(QUrl::fromLocalFile(QFileInfo(args[1]).absolutePath() + u'/'));
    QFont font = doc.defaultFont();
    font.setPointSizeF(10.5);
    doc.setDefaultFont(font);
    TidyTables(doc);

    QSaveFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly)) return Fail(args[2] + QStringLiteral(": ") + out.errorString());
    {
        QPdfWriter pdf(&out);
        pdf.setTitle(TitleOf(sMarkdown));
        pdf.setCreator(QStringLiteral("QIR"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 16, 18, 16),
                                      QPageLayout::Millimeter));
        pdf.setResolution(300);
        doc.print(&pdf);
    }
    if (!out.commit()) return Fail(args[2] + QStringLiteral(": ") + out.errorString());
    return 0;
}
