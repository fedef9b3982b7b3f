#include "ManualPages.h"

#include "ManualPictures.h"
#include "ManualText.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A piece of the document that the layout rules look at as one: a paragraph,
// heading, list item or picture (one block), a run of code lines, or a table.
struct TPiece {
    enum { Text, Heading, Picture, Caption, Code, Table } Kind;
    QTextBlock First;         // for a run of code: its first line's block
    int Blocks = 1;           // for a run of code: its number of blocks
    QTextTable* Grid = nullptr;
};

double PageHeight(const QTextDocument& doc)
{
    return doc.pageSize().height();
}

int PageAt(const QTextDocument& doc, double y)
{
    // Half a device pixel of slack: a line that begins a page sits on its top.
    return int(std::floor((y + 0.5) / PageHeight(doc)));
}

// The top of each line of a block, in document coordinates.
QVector<double> LineTops(QTextDocument& doc, const QTextBlock& block)
{
    QVector<double> tops;
    const QRectF r = doc.documentLayout()->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i) tops.push_back(r.top() + layout->lineAt(i).y());
    if (tops.isEmpty()) tops.push_back(r.top());
    return tops;
}

// The first block of a row of a table piece.
QTextBlock RowBlock(const TPiece& p, int row)
{
    return p.Grid->cellAt(row, 0).firstCursorPosition().block();
}

double TopOf(QTextDocument& doc, const TPiece& p)
{
    if (p.Grid) return doc.documentLayout()->frameBoundingRect(p.Grid).top();
    return LineTops(doc, p.First).front();
}

int FirstPage(QTextDocument& doc, const TPiece& p)
{
    if (p.Grid) return PageAt(doc, LineTops(doc, RowBlock(p, 0)).front());
    return PageAt(doc, TopOf(doc, p));
}

// Qt's layout after a change below a page break can leave later blocks
// stacked without their lines; the whole document is laid out afresh.
void LayOut(QTextDocument& doc)
{
    doc.markContentsDirty(0, doc.characterCount());
    doc.documentLayout()->pageCount();
}

QVector<TPiece> PiecesOf(QTextDocument& doc)
{
    QVector<TPiece> pieces;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (auto* t = qobject_cast<QTextTable*>(it.currentFrame())) {
            pieces.push_back({TPiece::Table, QTextBlock(), 1, t});
            continue;
        }
        const QTextBlock b = it.currentBlock();
        if (!b.isValid()) continue;
        if (IsCodeBlock(b)) {
            if (!pieces.isEmpty() && pieces.back().Kind == TPiece::Code &&
                pieces.back().First.blockNumber() + pieces.back().Blocks == b.blockNumber()) {
                ++pieces.back().Blocks;
                continue;
            }
            pieces.push_back({TPiece::Code, b});
        } else if (b.blockFormat().headingLevel() > 0) {
            pieces.push_back({TPiece::Heading, b});
        } else if (IsPictureBlock(b)) {
            pieces.push_back({TPiece::Picture, b});
        } else if (IsCaptionBlock(b)) {
            pieces.push_back({TPiece::Caption, b});
        } else if (b.length() > 1) {
            pieces.push_back({TPiece::Text, b});
        }
    }
    return pieces;
}

// The pages of a run of lines: how many fall on the first page and how many
// on the last one, when they fall on more than one.
struct TSplit {
    bool Split = false;
    int OnFirst = 0;
    int OnLast = 0;
};

TSplit SplitOf(const QTextDocument& doc, const QVector<double>& tops)
{
    TSplit s;
    if (tops.isEmpty()) return s;
    const int first = PageAt(doc, tops.front()), last = PageAt(doc, tops.back());
    s.Split = first != last;
    for (double y : tops) {
        s.OnFirst += PageAt(doc, y) == first;
        s.OnLast += PageAt(doc, y) == last;
    }
    return s;
}

// A list does not leave an item of one line alone on either side of a page
// break: its first item goes over with the second, the item before its last
// goes over with the last.
bool LeavesListItemAlone(QTextDocument& doc, const QVector<TPiece>& pieces, int i)
{
    const QTextList* list = pieces[i].Kind == TPiece::Text ? pieces[i].First.textList() : nullptr;
    if (!list) return false;
    auto item = [&](int k) {
        return k >= 0 && k < pieces.size() && pieces[k].Kind == TPiece::Text && pieces[k].First.textList() == list;
    };
    if (!item(i + 1)) return false;
    const QVector<double> own = LineTops(doc, pieces[i].First);
    const bool broken = FirstPage(doc, pieces[i + 1]) > PageAt(doc, own.back());
    if (!broken) return false;
    if (!item(i - 1) && own.size() == 1) return true;
    return !item(i + 2) && LineTops(doc, pieces[i + 1].First).size() == 1;
}

// Where the lines of a table row fall: the top of its first line, the top of
// its last one (over all its cells), and its height were it not broken.
struct TRowLines {
    double Top = 0;
    double LastTop = 0;
    double Height = 0;
};

TRowLines RowLines(QTextDocument& doc, QTextTable* t, int row)
{
    TRowLines rl;
    bool bFirst = true;
    for (int c = 0; c < t->columns(); ++c) {
        const QTextTableCell cell = t->cellAt(row, c);
        double height = 0;
        const QTextBlock end = cell.lastCursorPosition().block();
        for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
            const QVector<double> tops = LineTops(doc, b);
            rl.Top = bFirst ? tops.front() : std::min(rl.Top, tops.front());
            rl.LastTop = bFirst ? tops.back() : std::max(rl.LastTop, tops.back());
            bFirst = false;
            for (int i = 0; i < b.layout()->lineCount(); ++i) height += b.layout()->lineAt(i).height();
            if (b == end) break;
        }
        rl.Height = std::max(rl.Height, height);
    }
    return rl;
}

// How far below the top of a table the first line of a row begins.
double BelowTableTop(QTextDocument& doc, QTextTable* t, int row)
{
    return RowLines(doc, t, row).Top - doc.documentLayout()->frameBoundingRect(t).top();
}

// A row of a table is broken over a page although it would stand whole on the
// next one, under the repeated head.
bool MustGoOver(QTextDocument& doc, QTextTable* t, int row)
{
    const TRowLines rl = RowLines(doc, t, row);
    // The head, repeated, stands above the row's first line on the new page.
    const double headRoom = BelowTableTop(doc, t, std::min(1, t->rows() - 1));
    return PageAt(doc, rl.Top) != PageAt(doc, rl.LastTop) && rl.Height + headRoom < PageHeight(doc);
}

// The page each row of a table starts on once every row broken where it
// need not be has gone over to the next page.
QVector<int> RowPages(QTextDocument& doc, QTextTable* t)
{
    QVector<int> pages;
    for (int r = 0; r < t->rows(); ++r)
        pages.push_back(PageAt(doc, RowLines(doc, t, r).Top) + (r > 0 && MustGoOver(doc, t, r)));
    return pages;
}

// Sends a broken row whole to the next page: the row above grows to the foot
// of the page, as when the table breaks before a row of its own accord, and
// Qt begins the row under the repeated head.
void SendOver(QTextDocument& doc, QTextTable* t, int row)
{
    // The row's top lies a little above its first line; the room above the
    // head's first line is a little more than that. Pushed just past the
    // page's end, the row begins on the next page, under the head.
    const double top = RowLines(doc, t, row).Top - BelowTableTop(doc, t, 0);
    const double pageEnd = (PageAt(doc, RowLines(doc, t, row).Top) + 1) * PageHeight(doc);
    // Paddings are given in pixels at 96 dpi and laid out in device pixels.
    const QPaintDevice* device = doc.documentLayout()->paintDevice();
    const double scale = device ? device->logicalDpiY() / 96.0 : 1.0;
    const double grow = (pageEnd + 1 - top) / scale;
    for (int c = 0; c < t->columns(); ++c) {
        QTextTableCell cell = t->cellAt(row - 1, c);
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        const double padding = f.hasProperty(QTextFormat::TableCellBottomPadding) ? f.bottomPadding()
                                                                                  : t->format().cellPadding();
        f.setBottomPadding(padding + grow);
        cell.setFormat(f);
    }
}

bool MustMove(QTextDocument& doc, const QVector<TPiece>& pieces, int i)
{
    const TPiece& p = pieces[i];
    constexpr int MinLines = 2;
    switch (p.Kind) {
    case TPiece::Heading:
    case TPiece::Picture: {
        // A heading goes with what follows it, a picture with its caption.
        if (i + 1 >= pieces.size()) return false;
        if (p.Kind == TPiece::Picture && pieces[i + 1].Kind != TPiece::Caption) return false;
        return FirstPage(doc, pieces[i + 1]) > PageAt(doc, TopOf(doc, p));
    }
    case TPiece::Text:
    case TPiece::Code: {
        if (LeavesListItemAlone(doc, pieces, i)) return true;
        QVector<double> tops;
        QTextBlock b = p.First;
        for (int k = 0; k < p.Blocks; ++k, b = b.next()) tops += LineTops(doc, b);
        const TSplit s = SplitOf(doc, tops);
        return s.Split && (s.OnFirst < MinLines || s.OnLast < MinLines);
    }
    case TPiece::Table: {
        // A short table stands on one page; a longer one, whose head is
        // repeated on every page, begins with two rows under its head.
        // The rows are counted on the pages they begin on once each broken
        // row has gone over whole.
        constexpr int ShortRows = 8;
        const QVector<int> pages = RowPages(doc, p.Grid);
        const int rows = pages.size() - 1;
        if (rows == 0) return false;
        const int onFirst = int(std::count(pages.begin() + 1, pages.end(), pages[1]));
        if (pages[0] != pages[1]) return true;
        return pages.back() != pages[1] && (rows <= ShortRows || onFirst < MinLines);
    }
    case TPiece::Caption:
        return false;
    }
    return false;
}

void SetBreakBefore(const TPiece& p, bool bBreak)
{
    const auto policy = bBreak ? QTextFormat::PageBreak_AlwaysBefore : QTextFormat::PageBreak_Auto;
    if (p.Grid) {
        QTextTableFormat f = p.Grid->format();
        f.setPageBreakPolicy(policy);
        p.Grid->setFormat(f);
        return;
    }
    QTextBlockFormat f = p.First.blockFormat();
    f.setPageBreakPolicy(policy);
    QTextCursor(p.First).setBlockFormat(f);
}

bool BreaksBefore(const TPiece& p)
{
    const auto policy = p.Grid ? p.Grid->format().pageBreakPolicy() : p.First.blockFormat().pageBreakPolicy();
    return policy & QTextFormat::PageBreak_AlwaysBefore;
}

bool BeginsPage(QTextDocument& doc, double top)
{
    return top - PageAt(doc, top) * PageHeight(doc) < 1;
}

} // namespace

void KeepTogether(QTextDocument& doc)
{
    // Each round makes the first move a rule asks for, in the order of the
    // document, and lays the document out again; what already begins a page
    // stays. A piece moved to go with the one after it takes over that one's
    // break. The bound only guards against a layout that never settles.
    int moves = 0;
    for (bool bMoved = true; bMoved && moves < 1000;) {
        bMoved = false;
        LayOut(doc);
        const QVector<TPiece> pieces = PiecesOf(doc);
        for (int i = 0; i < pieces.size() && !bMoved; ++i) {
            const TPiece& p = pieces[i];
            if (i > 0 && !BreaksBefore(p) && !BeginsPage(doc, TopOf(doc, p)) && MustMove(doc, pieces, i)) {
                SetBreakBefore(p, true);
                if (i + 1 < pieces.size() && BreaksBefore(pieces[i + 1])) SetBreakBefore(pieces[i + 1], false);
                bMoved = true;
            }
            // A table that stays where it is sends its broken rows over, one
            // a round (the first row under the head goes with the table).
            for (int r = 2; p.Grid && !bMoved && r < p.Grid->rows(); ++r) {
                if (!MustGoOver(doc, p.Grid, r)) continue;
                SendOver(doc, p.Grid, r);
                bMoved = true;
            }
            moves += bMoved;
        }
    }
}

QVector<int> PagesOf(QTextDocument& doc, const QVector<QTextBlock>& blocks)
{
    LayOut(doc);
    QVector<int> pages;
    for (const QTextBlock& b : blocks) pages.push_back(PageAt(doc, LineTops(doc, b).front()) + 1);
    return pages;
}

void PrintPages(QTextDocument& doc, QPagedPaintDevice& device, const QString& sTitle, double FooterHeight)
{
    LayOut(doc);
    const int pages = doc.documentLayout()->pageCount();
    const QSizeF page = doc.pageSize();
    QPainter painter(&device);
    // Pictures of windows keep their text sharp: no JPEG in the PDF.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    QFont footFont = doc.defaultFont();
    footFont.setPointSizeF(footFont.pointSizeF() * 0.8);
    for (int n = 0; n < pages; ++n) {
        if (n > 0) device.newPage();
        // The lines of a page are those that begin on it. The layout draws
        // every line that touches the rectangle it is given, and a PDF keeps
        // the text of a line drawn outside the clip, where a search or a copy
        // would find it twice: the rectangle stops a pixel short of the
        // neighbours' edges.
        const QRectF area(0, n * page.height(), page.width(), page.height());
        painter.save();
        painter.translate(0, -area.top());
        painter.setClipRect(area);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = area.adjusted(0, 1, 0, -1);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
        const QRectF foot(0, page.height() + FooterHeight * 0.3, page.width(), FooterHeight * 0.7);
        painter.setPen(QColor(0x60, 0x60, 0x60));
        painter.setFont(footFont);
        painter.drawLine(QPointF(0, foot.top()), QPointF(page.width(), foot.top()));
        const QString sPage = QString::fromStdString(std::to_string(n + 1) + " / " + std::to_string(pages));
        painter.drawText(foot, Qt::AlignLeft | Qt::AlignBottom, sTitle);
        painter.drawText(foot, Qt::AlignRight | Qt::AlignBottom, sPage);
    }
}
