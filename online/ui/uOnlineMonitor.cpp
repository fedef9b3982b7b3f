// The value monitor page of the online window: one row per shown curve with
// the channel's name, its last value and its unit, in a font of the user's
// choice. A cell that does not fit widens its column (or raises the rows);
// a new font fits the grid to its first row, which may also narrow it.
#include "online/ui/uOnlineMain.h"

#include <QFontDialog>
#include <QHeaderView>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "online/ui/uOnlineChart.h"

namespace online {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The space a text needs in a cell of Grid: its size and a margin of 2 on each
// side, or the wider one the style's cells keep beside their text.
QSize CellNeed(const QTableWidget* Grid, const QString& Text)
{
    const QFontMetrics fm(Grid->font());
    const int line = Grid->showGrid() ? 1 : 0;
    const int margin = std::max(4, 2 * (Grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Grid) + 1));
    const int text = std::max(fm.horizontalAdvance(Text), fm.size(Qt::TextSingleLine, Text).width());
    return {text + margin + line, fm.height() + 4 + line};
}

// Grows the column (and the rows) so that Text fits; true when it already did.
bool FitGridCell(QTableWidget* Grid, int Col, const QString& Text)
{
    const QSize need = CellNeed(Grid, Text);
    bool fits = true;
    if (Grid->verticalHeader()->defaultSectionSize() < need.height()) {
        Grid->verticalHeader()->setDefaultSectionSize(need.height());
        fits = false;
    }
    if (Grid->columnWidth(Col) < need.width()) {
        Grid->setColumnWidth(Col, need.width());
        fits = false;
    }
    return fits;
}

// Row height and column widths from the texts of row 0.
void FitGridToFirstRow(QTableWidget* Grid)
{
    for (int c = 0; c < Grid->columnCount(); ++c) {
        const QTableWidgetItem* it = Grid->rowCount() > 0 ? Grid->item(0, c) : nullptr;
        const QSize need = CellNeed(Grid, it ? it->text() : QString());
        if (c == 0) Grid->verticalHeader()->setDefaultSectionSize(need.height());
        Grid->setColumnWidth(c, need.width());
    }
}
} // namespace

void TForm1::BuildMonitorPage()
{
    auto* page = new QWidget(OvcNotebook1);
    page->setObjectName("PageMonitor");
    auto* v = new QVBoxLayout(page);
    StringGrid1 = new QTableWidget(0, 3, page);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    StringGrid1->setFocusPolicy(Qt::NoFocus);
    v->addWidget(StringGrid1, 1);
    OvcNotebook1->addWidget(page);
}

void TForm1::ShowMonitorRows()
{
    FMonitorRow.assign(size_t(FUsedChannelList->Count()), -1);
    int rows = 0;
    for (int i = 0; i < FSettings->Curve_Count(); ++i)
        if (FChart->SeriesActive(i)) FMonitorRow[size_t(i)] = rows++;
    StringGrid1->setRowCount(rows);
    const QBrush face = palette().button(), value(Qt::white);
    for (int i = 0; i < FSettings->Curve_Count(); ++i) {
        const int r = FMonitorRow[size_t(i)];
        if (r < 0) continue;
        const TChannelBase& c = *FUsedChannelList->Channel(i);
        const QString texts[3] = {Q(MonitorName(c)), QString(), Q(c.sUnitName + "  ")};
        for (int col = 0; col < 3; ++col) {
            auto* it = new QTableWidgetItem(texts[col]);
            it->setBackground(col == 1 ? value : face);
            StringGrid1->setItem(r, col, it);
        }
    }
    if (FDrawMonitorGrid == 2) {
        FDrawMonitorGrid = 0;
        FitMonitorGrid();
    }
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < 3; ++col) FitGridCell(StringGrid1, col, StringGrid1->item(r, col)->text());
}

void TForm1::SetMonitorCell(int Curve, const std::string& Text)
{
    if (Curve < 0 || Curve >= static_cast<int>(FMonitorRow.size())) return;
    const int r = FMonitorRow[size_t(Curve)];
    if (r < 0 || r >= StringGrid1->rowCount() || !StringGrid1->item(r, 1)) return;
    StringGrid1->item(r, 1)->setText(Q(Text));
    FitGridCell(StringGrid1, 1, Q(Text));
}

void TForm1::FitMonitorGrid() { FitGridToFirstRow(StringGrid1); }

void TForm1::meMonitorFontClick()
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, StringGrid1->font(), this);
    if (!ok) return;
    StringGrid1->setFont(f);
    FitMonitorGrid();
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        for (int col = 0; col < 3; ++col)
            if (auto* it = StringGrid1->item(r, col)) FitGridCell(StringGrid1, col, it->text());
}

} // namespace online
