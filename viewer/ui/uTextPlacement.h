#pragma once
// Where a new text annotation goes: the first place inside the plot, from its
// top-left corner along rows, that covers no other annotation. Inside the plot
// it covers no axis label, title or legend either.
#include <QFont>
#include <QPoint>
#include <QString>

class TQirChart;

// Left and top in percent of the chart (1 .. 99).
QPoint FreeTextPosition(const TQirChart& Chart, const QString& Text, const QFont& Font);
