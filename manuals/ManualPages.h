// The page layout of a manual: where the pages break, and the printing of
// the pages with their footer.
#pragma once

#include <QString>
#include <QTextBlock>
#include <QVector>

class QPagedPaintDevice;
class QTextDocument;

// Moves blocks to the next page until no page break leaves a heading last on
// a page, a picture apart from its caption, fewer than two lines of a
// paragraph or code block on either side, or a table short enough to stand
// on one page split (a longer table keeps two rows on either side), and
// sends a table row broken over a page whole to the next one, unless it is
// taller than a page under the table's head. The
// document must be laid out on the pages already (its page size set).
void KeepTogether(QTextDocument& doc);

// The 1-based page each block starts on.
QVector<int> PagesOf(QTextDocument& doc, const QVector<QTextBlock>& blocks);

// Prints every page with a footer: the title at the left, "page / pages" at
// the right. The document is laid out on device's pages (its page size the
// device's paint rectangle, less the footer's room).
void PrintPages(QTextDocument& doc, QPagedPaintDevice& device, const QString& sTitle, double FooterHeight);
