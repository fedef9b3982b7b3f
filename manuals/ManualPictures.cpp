#include "ManualPictures.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>
#include <QVector>

#include <algorithm>

namespace {

// Marks the caption blocks, so that the page layout keeps each with its picture.
constexpr int CaptionProperty = QTextFormat::UserProperty + 1;

struct TPicture {
    int Position;
    QTextImageFormat Format;
};

QString PathOf(const QString& sName, const QString& sManualFolder, const QString& sShotsFolder)
{
    const QString sPrefix = QStringLiteral("shots/");
    if (sName.startsWith(sPrefix)) return QDir(sShotsFolder).filePath(sName.mid(sPrefix.size()));
    return QDir(sManualFolder).filePath(sName);
}

// How far the block at the cursor begins right of the text's left edge, in
// pixels at 96 dpi: its own indent and margin, and its list's indent.
double IndentOf(const QTextDocument& doc, const QTextCursor& c)
{
    const QTextBlockFormat f = c.blockFormat();
    double indent = f.indent() * doc.indentWidth() + f.leftMargin() + std::max(0.0, f.textIndent());
    if (const QTextList* list = c.currentList()) indent += list->format().indent() * doc.indentWidth();
    return indent;
}

} // namespace

bool IsPictureBlock(const QTextBlock& block)
{
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat()) return true;
    return false;
}

bool IsCaptionBlock(const QTextBlock& block)
{
    return block.blockFormat().boolProperty(CaptionProperty);
}

QString PlacePictures(QTextDocument& doc, const QString& sManualFolder, const QString& sShotsFolder,
                      const TPictureSpace& space)
{
    QVector<TPicture> pictures;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                pictures.push_back({it.fragment().position(), it.fragment().charFormat().toImageFormat()});

    // From the last to the first, so that the captions inserted leave the
    // positions of the pictures before them as they were.
    for (auto p = pictures.rbegin(); p != pictures.rend(); ++p) {
        QTextImageFormat f = p->Format;
        const QString sPath = PathOf(f.name(), sManualFolder, sShotsFolder);
        QImageReader reader(sPath);
        const QImage image = reader.read();
        if (image.isNull())
            return QStringLiteral("picture %1 cannot be read (%2): %3").arg(f.name(), sPath, reader.errorString());
        doc.addResource(QTextDocument::ImageResource, QUrl(f.name()), image);
        QTextCursor c(&doc);
        c.setPosition(p->Position);
        // A picture in a list item starts at the item's indent: it fits in
        // what is left of the text width, else its right part would be cut.
        const double width = space.Width96 - IndentOf(doc, c);
        const double scale = std::min({1.0, width / image.width(), space.Height96 / image.height()});
        // Drawn smaller than that, the window's text is too small to read:
        // the picture must show less of the window instead.
        if (scale * MaxPixelsPerInch < 96.0)
            return QStringLiteral("picture %1 (%2 x %3 pixels) would print at %4 pixels per inch, more than %5: "
                                  "at most %6 x %7 pixels fit here")
                .arg(f.name())
                .arg(image.width())
                .arg(image.height())
                .arg(qRound(96.0 / scale))
                .arg(qRound(MaxPixelsPerInch))
                .arg(int(width * MaxPixelsPerInch / 96.0))
                .arg(int(space.Height96 * MaxPixelsPerInch / 96.0));
        f.setWidth(image.width() * scale);
        f.setHeight(image.height() * scale);
        c.setPosition(p->Position + 1, QTextCursor::KeepAnchor);
        c.setCharFormat(f);
        QTextBlockFormat centred = c.blockFormat();
        centred.setAlignment(Qt::AlignHCenter);
        centred.setTopMargin(6);
        centred.setBottomMargin(2);
        c.setBlockFormat(centred);

        const QString sAlt = f.stringProperty(QTextFormat::ImageAltText).trimmed();
        if (sAlt.isEmpty()) continue;
        c.movePosition(QTextCursor::EndOfBlock);
        QTextBlockFormat caption;
        caption.setAlignment(Qt::AlignHCenter);
        caption.setBottomMargin(8);
        caption.setProperty(CaptionProperty, true);
        QTextCharFormat captionChar;
        captionChar.setFontItalic(true);
        captionChar.setFontPointSize(doc.defaultFont().pointSizeF() * 0.85);
        c.insertBlock(caption, captionChar);
        c.insertText(sAlt, captionChar);
    }
    return QString();
}
