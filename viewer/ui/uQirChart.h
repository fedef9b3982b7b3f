#pragma once
// The viewer's chart widget: draws the data model's chart state (series, axes,
// titles, legend, limit lines, text annotations) with QCustomPlot. The model is
// the one place the state lives; this widget only mirrors it.
//
// The series are drawn from the model's sample arrays (TQirSeriesPlot), never
// copied. While painting is off (a load runs and the loader thread fills the
// state) the widget reads nothing of the model: its plottables are dropped and
// the axis labels come without the model's time texts.
#include "viewer/DataBase.h"
#include "viewer/ui/uQirSeriesPlot.h"

#include <qcustomplot.h>

#include <QString>
#include <functional>
#include <vector>

// A legend entry of one series: an optional check box (shown state), the line
// sample in the series' colour, the text, and in the extended views a second
// line with the logger name.
class TQirLegendItem : public QCPAbstractLegendItem {
    Q_OBJECT
public:
    TQirLegendItem(QCPLegend* Parent, int Series, const QString& Text, const QString& SubText, const QPen& Pen,
                   bool bCheckBox, bool bChecked);
    int Series() const { return FSeries; }
    QString Text() const { return FText; }
    bool Checked() const { return FChecked; }

protected:
    void draw(QCPPainter* Painter) override;
    QSize minimumOuterSizeHint() const override;

private:
    int FSeries;
    QString FText, FSubText;
    QPen FPen;
    bool FCheckBox, FChecked;
};

class TQirChart : public QCustomPlot, public IChartView {
    Q_OBJECT
public:
    explicit TQirChart(QWidget* Parent = nullptr);
    ~TQirChart() override;

    // The model drawn; the chart does not own it.
    void SetDataBase(TDataBase* DataBase) { FDataBase = DataBase; }

    // ---- IChartView ----
    void SetPainting(bool bOn) override;
    void InsertText(const std::string& sText, int X, int Y) override;
    int FontHeightPx(const TChartFont& Font) override;
    bool ShownRange(int Axis, double& Min, double& Max) override;

    bool Painting() const { return FPainting; }
    // Series samples and everything else taken from the state again.
    void Rebuild();
    // Everything but the samples (styles, axes, texts, legend, tools); the
    // samples too when the number of series changed.
    void Refresh();

    // 0 bottom, 1 left, 2 right.
    QCPAxis* ChartAxis(int Axis) const;
    // The plottable that draws a series from the model.
    TQirSeriesPlot* SeriesGraph(int Series) const;
    QCPTextElement* TitleElement() const { return FTitle; }
    // The legend rectangle, empty while the legend is hidden.
    QRect LegendRect() const;
    int LegendItemCount() const;
    TQirLegendItem* LegendItem(int Index) const;

    // Index in the state's tool list of the first text annotation under Pos,
    // else -1; its drawn item, null when none is drawn for that tool.
    int TextToolAt(const QPoint& Pos) const;
    QCPItemText* TextItem(int Tool) const;
    QCPItemStraightLine* LimitLineItem(int Tool) const;
    // Moves one annotation to its state's position without a full refresh.
    void PlaceText(int Tool);

    // Set by the chart's tools: switches the measuring cursors to their print
    // colour (true) around a drawing for paper, a report or a picture, and
    // back (false).
    std::function<void(bool bOn)> OnPrintColor;

    // The window's annotation insert (InsertText of the model's settings
    // binding goes there); without it the model's tool is added directly.
    std::function<void(const std::string& sText, int X, int Y)> OnInsertText;
    // Before each drawing.
    std::function<void()> OnBeforeDraw;
    // Milliseconds the last replot took (for looking at large files).
    double LastReplotMs() const { return FLastReplotMs; }

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void BuildLayout();
    void RebuildSeries();
    // No series, and no legend entries.
    void ClearSeries();
    // The model's series are not the ones the plottables read.
    bool SeriesChanged() const;
    void ApplySeriesStyles();
    void ApplyAxes();
    void ApplyTexts();
    void ApplyLegend();
    void ApplyTools();
    void DoReplot();
    QString AxisLabel(int Axis, double Value) const;

    TDataBase* FDataBase = nullptr;
    bool FPainting = true;
    double FLastReplotMs = 0;
    bool FDeferReplot = false;   // a replot now waits until the chart is shown
    bool FReplotPending = false; // one waits
    QCPTextElement* FTitle = nullptr;
    QCPTextElement* FSubTitle = nullptr;
    QCPTextElement* FFoot = nullptr;
    QCPTextElement* FSubFoot = nullptr;
    QCPTextElement* FLegendTitle = nullptr;
    QCPLayoutGrid* FMain = nullptr;
    QCPLayoutGrid* FSide = nullptr;
    std::vector<TQirSeriesPlot*> FGraphs;
    // per tool of the state: its drawn item (null for other kinds)
    std::vector<QCPItemText*> FTextItems;
    std::vector<QCPItemStraightLine*> FLineItems;
};

// Colours of the model (0x00BBGGRR) as Qt colours.
QColor ChartColor(TColor c);
QFont ChartFont(const TChartFont& f);
