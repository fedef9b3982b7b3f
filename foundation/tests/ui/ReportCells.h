#pragma once
// Do the texts of a printed page fit their cells? The lines a framed cell's
// text takes in the font the pages are painted with (foundation/ui/uReportWindow.h),
// at a printer's resolution, against the cell's height and width.
#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QString>
#include <string>
#include <vector>

#include "foundation/uReportPages.h"

namespace reportcells {

// "text: needs h mm, has H mm" for every framed cell of the pages whose text
// is cut: higher than its cell, or a word wider than it.
inline std::vector<std::string> CutCells(const std::vector<TReportPage>& Pages)
{
    const double k = 600 / 25.4; // printer pixels a millimetre
    std::vector<std::string> out;
    for (const TReportPage& page : Pages)
        for (const TReportItem& it : page.Items) {
            if (!it.Frame || it.Text.empty()) continue;
            QFont f("Arial");
            f.setPixelSize(static_cast<int>(it.Size * 25.4 / 72 * k + 0.5));
            f.setBold(it.Bold);
            const QFontMetricsF fm(f);
            const double w = (it.W - 2) * k; // a millimetre of room on each side
            const QRectF need = fm.boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap, QString::fromStdString(it.Text));
            if (need.height() > it.H * k + 0.5 || need.width() > w + 0.5)
                out.push_back(it.Text + ": needs " + std::to_string(need.width() / k) + " x " +
                              std::to_string(need.height() / k) + " mm, has " + std::to_string(it.W - 2) + " x " +
                              std::to_string(it.H) + " mm");
        }
    return out;
}

} // namespace reportcells
