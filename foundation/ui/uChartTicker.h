#pragma once
// The label ticker of the suite's QCustomPlot axes: labels from the chart's own
// text function (a null string leaves the label to QCustomPlot), and a fixed
// label step while it gives a readable number of labels. Header only: the
// libraries that draw charts link QCustomPlot.
#include <qcustomplot.h>

#include <QString>
#include <functional>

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
