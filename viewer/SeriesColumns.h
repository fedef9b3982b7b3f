#pragma once
// The samples of a series reduced to the pixel columns of a drawing: each run
// of samples whose times fall into one column becomes a span with its first,
// lowest, highest and last value; a gap mark breaks the line between spans.
// The columns are pixel = A * x + B truncated (A > 0): a span ends at the first
// sample at or beyond the time where the next column starts, or at a gap mark.
#include "viewer/ChartState.h"

#include <cstddef>
#include <vector>

struct TColumnSpan {
    double Col;  // the pixel column; NaN for a gap mark, where the line breaks
    float First; // the values of the span: the first, lowest, highest and last
    float Lo;    // (gap marks and NaN never become Lo or Hi; a span of NaN
    float Hi;    //  alone holds its first value there)
    float Last;
    bool IsBreak() const { return Col != Col; }
};

// Reads every sample From .. To-1: the cost of the samples, the right way for
// a few samples per column.
void ReduceColumnsByScan(const TChartSeries& Series, std::size_t From, std::size_t To, double A, double B,
                         std::vector<TColumnSpan>& Out);

// The same spans with the extremes taken from the series' summary and the end
// of each span found by halving: the cost of the columns, not the samples.
void ReduceColumnsBySummary(const TChartSeries& Series, std::size_t From, std::size_t To, double A, double B,
                            std::vector<TColumnSpan>& Out);

// The spans of From .. To-1, by whichever of the two costs less.
void ReduceColumns(const TChartSeries& Series, std::size_t From, std::size_t To, double A, double B,
                   double Columns, std::vector<TColumnSpan>& Out);
