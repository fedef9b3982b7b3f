/*
 * Estimates text sizes and lays report items on pages from top to bottom. TPageBuilder keeps a
 * current height FY on its last page: NewPage resets it, Row and Chart move it down, Text and Line
 * draw at it without moving it. The builder does not break pages itself, so the caller compares
 * Left with the height it needs. NewPage must come before the first item, and Finish comes last
 * because it hands the pages away.
 */
#include "foundation/uReportPages.h"

#include <algorithm>
#include <cmath>

std::string ReportPageText(int Page, int Count)
{
    return std::to_string(Page) + "/" + std::to_string(Count);
}

namespace {
// An average character of the sans-serif fonts at hand is about 0.6 of its size wide.
double CharMm(double Size) { return Size * 25.4 / 72 * 0.6; }
// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so "é" counts once.
int Chars(const std::string& Text)
{
    int chars = 0;
    for (unsigned char c : Text)
        if ((c & 0xC0) != 0x80) ++chars;
    return chars;
}
} // namespace

// At size 8 a character takes about 1.69 mm, so a 40 mm cell with 2 mm margin holds 22, and 50
// characters need (50 + 21) / 22 = 3 lines. The lower limit of 1 per line avoids a division by
// zero in very narrow cells.
int ReportTextLines(const std::string& Text, double W, double Size)
{
    const int perLine = std::max(1, static_cast<int>((W - 2) / CharMm(Size)));
    return std::max(1, (Chars(Text) + perLine - 1) / perLine);
}

double ReportTextWidth(const std::string& Text, double Size) { return Chars(Text) * CharMm(Size) + 2; }

// Three lines give 3 * 3.6 + 1.4 = 12.2 mm. Cells without a width are ignored.
double ReportRowHeight(const std::vector<std::string>& Cells, const std::vector<double>& Widths, double Least)
{
    const double lineH = 3.6;
    int lines = 1;
    for (std::size_t i = 0; i < Widths.size() && i < Cells.size(); ++i)
        lines = std::max(lines, ReportTextLines(Cells[i], Widths[i], 8));
    return std::max(Least, lines * lineH + 1.4);
}

void TPageBuilder::NewPage()
{
    FPages.emplace_back();
    FY = 0;
}

void TPageBuilder::Text(double x, double w, double h, const std::string& s, double size, bool bold, int align,
                        bool frame)
{
    TReportItem it;
    it.X = x;
    it.Y = FY;
    it.W = w;
    it.H = h;
    it.Text = s;
    it.Size = size;
    it.Bold = bold;
    it.Align = align;
    it.Frame = frame;
    FPages.back().Items.push_back(std::move(it));
}

void TPageBuilder::Line()
{
    TReportItem it;
    it.Kind = TReportItem::ikLine;
    it.Y = FY;
    it.W = FL.PageW;
    FPages.back().Items.push_back(it);
}

void TPageBuilder::Chart(double h)
{
    TReportItem it;
    it.Kind = TReportItem::ikChart;
    it.Y = FY;
    it.W = FL.PageW;
    it.H = h;
    FPages.back().Items.push_back(it);
    FY += h;
}

void TPageBuilder::Row(const std::vector<double>& Widths, const std::vector<std::string>& Cells, double h, bool bold,
                       const std::vector<int>& Aligns)
{
    double x = 0;
    for (std::size_t i = 0; i < Widths.size(); ++i) {
        // Missing alignments fall back to left for the first column and right for the others.
        const int align = i < Aligns.size() ? Aligns[i] : i == 0 ? 0 : 2;
        Text(x, Widths[i], h, i < Cells.size() ? Cells[i] : "", 8, bold, align, true);
        x += Widths[i];
    }
    FY += h;
}

std::vector<TReportPage> TPageBuilder::Finish()
{
    return Finish(1, static_cast<int>(FPages.size()));
}

// For a part of a longer report, numbering starts at FirstPage while Count is the total. With the
// default layout the footer text lies at 267 - 8 + 2 = 261 mm.
std::vector<TReportPage> TPageBuilder::Finish(int FirstPage, int Count)
{
    const int n = static_cast<int>(FPages.size());
    for (int i = 0; i < n; ++i) {
        TReportItem it;
        it.Y = FL.PageH - FooterH + 2;
        it.W = FL.PageW;
        it.H = FooterH - 2;
        it.Text = ReportPageText(FirstPage + i, Count);
        it.Size = 8;
        it.Align = 1;
        FPages[i].Items.push_back(std::move(it));
    }
    return std::move(FPages);
}

std::vector<TReportPage> AllReportPages(TReportPageSource& Source)
{
    std::vector<TReportPage> pages;
    const int n = Source.PageCount();
    pages.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) pages.push_back(Source.Page(i));
    return pages;
}
