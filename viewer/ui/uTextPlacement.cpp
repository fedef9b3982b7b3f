/*
 * Tries positions in whole percent steps, left to right and then downwards, and returns the first
 * where the text's rectangle meets no visible text item. Both loops end once the text would leave
 * the plot.
 */
#include "viewer/ui/uTextPlacement.h"

#include "viewer/ui/uQirChart.h"

#include <QFontMetrics>
#include <algorithm>
#include <vector>

namespace {

// Percent of Size that reaches at least Pixel, so the text starts inside.
int PercentAtLeast(int Pixel, int Size) { return std::clamp((Pixel * 100 + Size - 1) / Size, 1, 99); }

} // namespace

QPoint FreeTextPosition(const TQirChart& Chart, const QString& Text, const QFont& Font)
{
    // At least 1, because both sizes are divisors in PercentAtLeast.
    const int W = std::max(1, Chart.width()), H = std::max(1, Chart.height());
    const QRect plot = Chart.axisRect()->rect().adjusted(2, 2, -2, -2);
    const QSize size = QFontMetrics(Font).size(0, Text) + QSize(4, 4);
    std::vector<QRect> taken;
    for (int i = 0; i < Chart.itemCount(); ++i) {
        const auto* t = qobject_cast<const QCPItemText*>(Chart.item(i));
        if (t && t->visible()) taken.push_back(QRectF(t->topLeft->pixelPosition(), t->bottomRight->pixelPosition()).toAlignedRect().normalized());
    }
    // Rounding up keeps the start inside: a plot edge at 12 in a width of 350 gives 4 percent,
    // pixel 14, while 3 percent would give pixel 10, outside the plot.
    for (int top = PercentAtLeast(plot.top(), H); top <= 99; ++top) {
        const int y = top * H / 100;
        if (y + size.height() > plot.bottom()) break;
        for (int left = PercentAtLeast(plot.left(), W); left <= 99; ++left) {
            const int x = left * W / 100;
            if (x + size.width() > plot.right()) break;
            const QRect r(QPoint(x, y), size);
            if (std::none_of(taken.begin(), taken.end(), [&](const QRect& t) { return t.intersects(r); }))
                return {left, top};
        }
    }
    // no free place: the plot's top-left corner
    return {PercentAtLeast(plot.left(), W), PercentAtLeast(plot.top(), H)};
}
