#pragma once
// The label ticker of the suite's QCustomPlot axes: labels from the chart's own
// text function (a null string leaves the label to QCustomPlot), and a fixed
// label step while it gives a readable number of labels. Header only: the
// libraries that draw charts link QCustomPlot.
#include <qcustomplot.h>

#include <QString>
#include <functional>

#include "foundation/uFormat.h"

class TChartTicker : public QCPAxisTicker {
public:
    std::function<QString(double)> Label;
    double Inc = 0; // 0: QCustomPlot chooses the step

protected:
    double getTickStep(const QCPRange& range) override
    {
        if (Inc > 0 && range.size() / Inc <= 50) return Inc;
        return QCPAxisTicker::getTickStep(range);
    }
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override
    {
        if (Label) {
            QString s = Label(tick);
            if (!s.isNull()) return s;
        }
        return QCPAxisTicker::getTickLabel(tick, locale, formatChar, precision);
    }
};

// The axes of a chart that has no number patterns of its own label in the
// general form (up to 15 significant digits) with the program's decimal
// separator, as every other number of the program, not in QCustomPlot's own
// six digits.
inline void UseGeneralFormLabels(QCustomPlot* Plot)
{
    for (QCPAxis* a : {Plot->xAxis, Plot->yAxis, Plot->xAxis2, Plot->yAxis2}) {
        auto t = QSharedPointer<TChartTicker>::create();
        t->Label = [](double v) { return QString::fromStdString(FormatFloat(std::string(), v)); };
        a->setTicker(t);
    }
}
