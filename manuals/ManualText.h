// Text passes of the manual tool that work on the document after the Markdown
// import: the title, French spacing, tables and the table of contents.
#pragma once

#include <QString>
#include <QTextBlock>
#include <QVector>

class QTextDocument;

// The text of the first "# " heading, the manual's title.
QString TitleOf(const QString& sMarkdown);

// The manual's language from its file name ("viewer.fr.md" -> "fr"); "en" when
// the name carries none.
QString LanguageOf(const QString& sFileName);

// French punctuation keeps its word: the space after « and before », :, ;, !
// and ? becomes a non-breaking one (narrow before ; ! ?). Code spans and code
// blocks stay as written.
void KeepFrenchPunctuation(QTextDocument& doc);

// A short code span ("--help", "/dev/ttyUSB0") is never split over two lines
// at its hyphens or slashes; a long one (a path) still may be.
void KeepCodeSpansWhole(QTextDocument& doc);

// Room above the headings, and code blocks set off from the text.
void TidyBlocks(QTextDocument& doc);

// Tables as a reader expects them on paper: thin single rules, some room in
// the cells, and the head repeated on every page a table runs over.
void TidyTables(QTextDocument& doc);

// Inserts a list of the "## " headings before the first of them, each with
// its page number at the right margin (filled in by SetContentsPages).
// Nothing is inserted when the manual has fewer than two such headings or
// begins with one.
struct TContents {
    QVector<QTextBlock> Entries;  // one per heading, in their order
    QVector<QTextBlock> Headings;
};
TContents InsertContents(QTextDocument& doc, const QString& sLanguage, double TextWidth96);
// Writes the page numbers (1-based) into the entries; true when any changed.
bool SetContentsPages(QTextDocument& doc, const TContents& contents, const QVector<int>& pages);

// True for a block written in the code font (an indented or fenced block).
bool IsCodeBlock(const QTextBlock& block);
