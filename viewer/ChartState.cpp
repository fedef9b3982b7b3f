#include "viewer/ChartState.h"

#include <limits>

TColor DefaultSeriesColor(std::size_t Index)
{
    // Sixteen colours that stay apart on a white chart, repeated after the last.
    static constexpr TColor cPalette[] = {
        0x0000FF, 0x008000, 0xFF0000, 0x00A5FF, 0x800080, 0x808000, 0x000080, 0x008080,
        0xFF00FF, 0x00C000, 0x800000, 0x4080FF, 0x404040, 0xC08000, 0x0080C0, 0x808080,
    };
    return cPalette[Index % (sizeof(cPalette) / sizeof(cPalette[0]))];
}

void TChartSeries::Reserve(std::size_t n)
{
    X.reserve(n);
    Y.reserve(n);
    Kind.reserve(n);
}

void TChartSeries::Clear()
{
    X.clear();
    Y.clear();
    Kind.clear();
    FXMin = FXMax = 0;
    FYMin = std::numeric_limits<double>::infinity();
    FYMax = -std::numeric_limits<double>::infinity();
}

TChartSeries& TChartState::AddSeries()
{
    auto s = std::make_unique<TChartSeries>();
    s->nColor = DefaultSeriesColor(Series.size());
    Series.push_back(std::move(s));
    return *Series.back();
}

int TChartState::AddTool(const TChartTool& Tool)
{
    Tools.push_back(Tool);
    return static_cast<int>(Tools.size());
}
