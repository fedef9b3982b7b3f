#include "ManualText.h"

#include <QColor>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <string>

namespace {

bool IsCodeFormat(const QTextCharFormat& f)
{
    return f.fontFixedPitch() || f.fontFamilies().toStringList().contains(QStringLiteral("monospace"));
}

constexpr QChar NoBreakSpace(0x00A0);
constexpr QChar NarrowNoBreakSpace(0x202F);

// The space that keeps a sign with its word in place of the blank at index i
// of text, and the index of that sign; no space when none belongs there.
struct TFrenchSpace {
    QChar Space;
    qsizetype Sign = -1;
};

TFrenchSpace FrenchSpace(const QString& text, qsizetype i)
{
    const QChar before = i > 0 ? text[i - 1] : QChar();
    const QChar after = i + 1 < text.size() ? text[i + 1] : QChar();
    if (after == u';' || after == u'!' || after == u'?') return {NarrowNoBreakSpace, i + 1};
    if (after == u':' || after == u'\u00BB') return {NoBreakSpace, i + 1};
    if (before == u'\u00AB') return {NoBreakSpace, i - 1};
    return {};
}

} // namespace

QString TitleOf(const QString& sMarkdown)
{
    for (const QString& line : sMarkdown.split(u'\n'))
        if (line.startsWith(QLatin1String("# "))) return line.mid(2).trimmed();
    return QString();
}

QString LanguageOf(const QString& sFileName)
{
    const QStringList parts = QFileInfo(sFileName).fileName().split(u'.');
    if (parts.size() >= 3) {
        const QString l = parts[parts.size() - 2];
        if (l == u"de" || l == u"en" || l == u"fr") return l;
    }
    return QStringLiteral("en");
}

bool IsCodeBlock(const QTextBlock& block)
{
    // The Markdown import marks indented and fenced blocks alike.
    const QTextBlockFormat f = block.blockFormat();
    return f.hasProperty(QTextFormat::BlockCodeFence) || f.hasProperty(QTextFormat::BlockCodeLanguage);
}

void KeepFrenchPunctuation(QTextDocument& doc)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (IsCodeBlock(b)) continue;
        // Which characters of the block are code: neither a space there nor
        // its neighbour there is touched.
        const QString text = b.text();
        QVector<bool> code(text.size(), false);
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            if (!IsCodeFormat(fr.charFormat())) continue;
            for (int k = 0; k < fr.length(); ++k) code[fr.position() - b.position() + k] = true;
        }
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != u' ' || code[i]) continue;
            const TFrenchSpace s = FrenchSpace(text, i);
            if (s.Sign < 0 || code[s.Sign]) continue;
            QTextCursor c(&doc);
            c.setPosition(b.position() + int(i));
            c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            c.insertText(QString(s.Space), c.charFormat());
        }
    }
}

void KeepCodeSpansWhole(QTextDocument& doc)
{
    // A word joiner after each "-" and "/" takes away the line breaks the
    // layout would make there; the PDF's text keeps only the visible signs,
    // so a copied command line stays as written.
    constexpr QChar WordJoiner(0x2060);
    constexpr int MaxWhole = 24;
    QVector<int> at;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (IsCodeBlock(b)) continue;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            if (!IsCodeFormat(fr.charFormat()) || fr.length() > MaxWhole) continue;
            const QString t = fr.text();
            for (qsizetype k = 0; k + 1 < t.size(); ++k)
                if (t[k] == u'-' || t[k] == u'/') at.push_back(fr.position() + int(k) + 1);
        }
    }
    // From the end, so that the positions still to come stay where they were.
    for (qsizetype i = at.size() - 1; i >= 0; --i) {
        QTextCursor c(&doc);
        c.setPosition(at[i]);
        c.insertText(QString(WordJoiner), c.charFormat());
    }
}

namespace {

// The Markdown import gives a heading's font only to the text before its
// first code span: a heading that begins with code ("### `qir2csv`: ...")
// would print as body text. Every piece of a heading gets the heading's
// weight and size; code keeps its font family.
void SetHeadingFont(QTextDocument& doc, const QTextBlock& b, int Level)
{
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    heading.setProperty(QTextFormat::FontSizeAdjustment, std::max(0, 4 - Level));
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment fr = it.fragment();
        QTextCursor c(&doc);
        c.setPosition(fr.position());
        c.setPosition(fr.position() + fr.length(), QTextCursor::KeepAnchor);
        QTextCharFormat f = fr.charFormat();
        f.merge(heading);
        // Code's own smaller size would undo the heading's.
        f.clearProperty(QTextFormat::FontPointSize);
        c.setCharFormat(f);
    }
}

} // namespace

void TidyBlocks(QTextDocument& doc)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat f = b.blockFormat();
        const int level = f.headingLevel();
        if (level > 0) SetHeadingFont(doc, b, level);
        if (level == 2 || level == 3) {
            f.setTopMargin(level == 2 ? 16 : 10);
            f.setBottomMargin(4);
        } else if (IsCodeBlock(b)) {
            f.setLeftMargin(12);
            f.setBackground(QColor(0xF2, 0xF2, 0xF2));
            if (!IsCodeBlock(b.next())) f.setBottomMargin(8);
        } else {
            continue;
        }
        QTextCursor(b).setBlockFormat(f);
    }
}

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
        fmt.setHeaderRowCount(1);
        t->setFormat(fmt);
        // The head reads as a head on every page it is repeated on.
        for (int col = 0; col < t->columns(); ++col) {
            QTextTableCell cell = t->cellAt(0, col);
            QTextCharFormat cf = cell.format();
            cf.setBackground(QColor(0xEE, 0xEE, 0xEE));
            cell.setFormat(cf);
        }
    }
}

TContents InsertContents(QTextDocument& doc, const QString& sLanguage, double TextWidth96)
{
    TContents contents;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.blockFormat().headingLevel() == 2) contents.Headings.push_back(b);
    const QTextBlock before = contents.Headings.isEmpty() ? QTextBlock() : contents.Headings.front().previous();
    if (contents.Headings.size() < 2 || !before.isValid()) return {};

    const QString sHead = sLanguage == u"de" ? QStringLiteral("Inhalt")
                          : sLanguage == u"fr" ? QStringLiteral("Sommaire")
                                               : QStringLiteral("Contents");
    QTextCursor c(before);
    c.movePosition(QTextCursor::EndOfBlock);
    c.beginEditBlock();
    QTextBlockFormat headFormat;
    headFormat.setTopMargin(10);
    headFormat.setBottomMargin(4);
    QTextCharFormat headChar;
    headChar.setFontWeight(QFont::Bold);
    c.insertBlock(headFormat, headChar);
    c.insertText(sHead, headChar);
    // The page number stands at the right margin; tab positions count from
    // the entry's own left edge.
    constexpr double Indent = 12;
    QTextBlockFormat entryFormat;
    entryFormat.setLeftMargin(Indent);
    entryFormat.setTabPositions({QTextOption::Tab(TextWidth96 - Indent - 2, QTextOption::RightTab)});
    for (const QTextBlock& h : contents.Headings) {
        c.insertBlock(entryFormat, QTextCharFormat());
        c.insertText(h.text() + QStringLiteral("\t0"), QTextCharFormat());
        contents.Entries.push_back(c.block());
    }
    c.endEditBlock();
    // Some room between the list and the first heading.
    QTextBlockFormat last = contents.Entries.back().blockFormat();
    last.setBottomMargin(14);
    QTextCursor(contents.Entries.back()).setBlockFormat(last);
    return contents;
}

bool SetContentsPages(QTextDocument& doc, const TContents& contents, const QVector<int>& pages)
{
    bool bChanged = false;
    for (int i = 0; i < contents.Entries.size(); ++i) {
        const QTextBlock& b = contents.Entries[i];
        const QString text = b.text();
        const qsizetype tab = text.lastIndexOf(u'\t');
        const QString sPage = QString::fromStdString(std::to_string(pages[i]));
        if (text.mid(tab + 1) == sPage) continue;
        QTextCursor c(&doc);
        c.setPosition(b.position() + int(tab) + 1);
        c.setPosition(b.position() + int(text.size()), QTextCursor::KeepAnchor);
        c.insertText(sPage);
        bChanged = true;
    }
    return bChanged;
}
