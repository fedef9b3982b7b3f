#pragma once
// Printed reports without any drawing: pages of positioned items (texts, lines,
// a chart's place) in millimetres from the printable top-left corner, and the
// builder that fills them top to bottom with page numbers "page/count" in the
// footer. The Qt side (foundation/ui/uReportWindow.h) paints the pages on the
// preview, a printer or a PDF file.
#include <string>
#include <vector>

// A positioned piece of a page; lengths in millimetres from the page's
// printable top-left corner.
struct TReportItem {
    enum TKind { ikText, ikLine, ikChart };
    TKind Kind = ikText;
    double X = 0, Y = 0, W = 0, H = 0;
    std::string Text;
    bool Bold = false;
    double Size = 9;   // points
    int Align = 0;     // 0 left, 1 centre, 2 right
    bool Frame = false; // a table cell: drawn with its border
};

struct TReportPage {
    std::vector<TReportItem> Items;
};

struct TReportLayout {
    double PageW = 180, PageH = 267; // printable area in millimetres
    double RowH = 5;                 // a table row
    double TitleRowH = 10;           // column titles (two lines)
    double ChartH = 120;             // least height of a chart
};

// The text of the page-number line.
std::string ReportPageText(int Page, int Count);

// The lines a text of Size points needs in a cell W millimetres wide (an
// estimate from the average width of a character, at least 1).
int ReportTextLines(const std::string& Text, double W, double Size);

// The width a one-line text of Size points needs in a cell (the same estimate,
// with the cell's inner margin).
double ReportTextWidth(const std::string& Text, double Size);

// The height of a table row whose cells of font size 8 have the given widths:
// what its longest text needs (ReportTextLines), at least Least.
double ReportRowHeight(const std::vector<std::string>& Cells, const std::vector<double>& Widths, double Least);

class TPageBuilder {
public:
    explicit TPageBuilder(const TReportLayout& L) : FL(L) {}

    void NewPage();
    double Y() const { return FY; }
    // What is left of the page above the footer.
    double Left() const { return FL.PageH - FooterH - FY; }
    void Skip(double h) { FY += h; }
    void Text(double x, double w, double h, const std::string& s, double size = 9, bool bold = false,
              int align = 0, bool frame = false);
    // A line over the whole width.
    void Line();
    void Chart(double h);
    // A row of framed cells with the given widths, font size 8; the first
    // cell left, the others right, unless Aligns gives each cell's alignment.
    void Row(const std::vector<double>& Widths, const std::vector<std::string>& Cells, double h, bool bold,
             const std::vector<int>& Aligns = {});
    // The pages, with the page numbers once all are known.
    std::vector<TReportPage> Finish();
    // The pages as pages FirstPage.. of a report of Count pages.
    std::vector<TReportPage> Finish(int FirstPage, int Count);
    std::size_t PageCount() const { return FPages.size(); }

    static constexpr double FooterH = 8;

private:
    const TReportLayout& FL;
    std::vector<TReportPage> FPages;
    double FY = 0;
};

// Pages made when they are asked for: a report of many pages holds only the
// page being shown or painted.
class TReportPageSource {
public:
    virtual ~TReportPageSource() = default;
    virtual int PageCount() const = 0;
    // Page Index (from 0) with its page-number line.
    virtual TReportPage Page(int Index) = 0;
};

// A source over pages made all at once (a report of a few pages).
class TReportPageList : public TReportPageSource {
public:
    explicit TReportPageList(std::vector<TReportPage> Pages) : FPages(std::move(Pages)) {}
    int PageCount() const override { return static_cast<int>(FPages.size()); }
    TReportPage Page(int Index) override { return FPages.at(static_cast<std::size_t>(Index)); }

private:
    std::vector<TReportPage> FPages;
};

// Every page of a source, in order.
std::vector<TReportPage> AllReportPages(TReportPageSource& Source);
