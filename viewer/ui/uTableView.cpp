/*
 * Shows a small window of model rows in a grid that is held at one scroll position. Buttons, keys,
 * wheel and scroll bar all end in Move, which switches the model's painting off, shifts its first
 * row and switches painting on again. The grid's own scrolling is caught in TopRowChanged, turned
 * into a move by one row and undone. FHolding marks scroll changes made by the code itself, so
 * that they are not taken for a user's movement. After the curves change, BuildTableColumns must
 * run so that the column count and widths match the model again.
 */
#include "viewer/ui/uTableView.h"

#include "foundation/uDateTime.h"
#include "viewer/DataBase.h"
#include "viewer/ui/uGoToDlg.h"
#include "viewer/ui/uViewerTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The grid's top visible row: Qt row 1, the model's first row.
constexpr int cTopRow = 1;
constexpr int cCurveColumnWidth = 150;

} // namespace

// ---- model ----

TTableModel::TTableModel(TDataBase& DataBase, QObject* Parent) : QAbstractTableModel(Parent), FDataBase(DataBase) {}

int TTableModel::rowCount(const QModelIndex& Parent) const
{
    // One row more than the model's window, for the empty row 0. A valid parent is a cell, and
    // cells have no children in a flat table.
    return Parent.isValid() ? 0 : 1 + TDataBase::Table_GetMaxRows();
}

int TTableModel::columnCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : FColumns; }

Qt::ItemFlags TTableModel::flags(const QModelIndex& Index) const
{
    return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant TTableModel::data(const QModelIndex& Index, int Role) const
{
    // Row 0 stays blank; without this test it would ask the data base for row -1.
    if (!Index.isValid() || Index.row() < cTopRow) return {};
    const int row = Index.row() - cTopRow, col = Index.column();
    if (col == 0 && Role == Qt::DisplayRole) {
        // reading a cell makes the row; its time follows
        FDataBase.Table_GetValue(0, row);
        return Q(FDataBase.Table_GetTime(row));
    }
    // Stops column 0 for the other roles and the spare column, since neither has a curve: with 3
    // curves only columns 1 to 3 pass.
    if (col < 1 || col > FDataBase.Curve_Count()) return {};
    if (Role == Qt::DisplayRole) return Q(FDataBase.Table_GetValue(col - 1, row));
    if (Role == Qt::BackgroundRole && FDataBase.ShowLimits() && FDataBase.Table_IsAlarm(col - 1, row))
        return QColor(Qt::red);
    if (Role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TTableModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) return {};
    if (Section == 0) return Q(rsTableTime.Text());
    if (Section > FDataBase.Curve_Count()) return {};
    const int k = Section - 1;
    if (FDataBase.ViewExt != tvxNONE)
        return Q(FDataBase.Curve_SNumberGet(k) + "," + FDataBase.Cfg_Curve_NameUnitGet(k));
    return Q(FDataBase.Cfg_Curve_NameUnitGet(k));
}

void TTableModel::CellsChanged()
{
    // Reports changed contents only. A model reset here would drop the current cell, which
    // TopRowChanged sets during a move.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TTableModel::ColumnsChanged()
{
    beginResetModel();
    // The time column and the hidden spare are added to the curves, so 3 curves make 5 columns, 0
    // to 4. The count is kept in a member so that it changes only inside the reset.
    FColumns = FDataBase.Curve_Count() + 2;
    endResetModel();
}

// ---- view ----

TTableView::TTableView(TDataBase& DataBase, std::function<void(const QString&)> Status, QWidget* Parent)
    : QWidget(Parent), FDataBase(DataBase), FStatus(std::move(Status))
{
    setObjectName("pgTable");
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    FModel = new TTableModel(DataBase, this);
    FGrid = new QTableView;
    FGrid->setObjectName("tblValues");
    FGrid->setModel(FModel);
    FGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->verticalHeader()->hide();
    FGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    FGrid->installEventFilter(this);
    // Both objects need the filter: key presses reach the grid itself, wheel events its viewport.
    FGrid->viewport()->installEventFilter(this);
    connect(FGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, &TTableView::TopRowChanged);
    h->addWidget(FGrid, 1);

    auto* side = new QVBoxLayout;
    side->setSpacing(2);
    QStyle* st = style();
    const std::pair<const char*, QStyle::StandardPixmap> buttons[] = {
        {"btnTableFirst", QStyle::SP_MediaSkipBackward}, {"btnTableReverse", QStyle::SP_ArrowUp},
        {"btnTableForward", QStyle::SP_ArrowDown},       {"btnTableReverseFast", QStyle::SP_MediaSeekBackward},
        {"btnTableForwardFast", QStyle::SP_MediaSeekForward}, {"btnTableEnd", QStyle::SP_MediaSkipForward},
    };
    const std::function<void()> actions[] = {[this] { GotoFirst(); },       [this] { GotoReverse(); },
                                             [this] { GotoForward(); },     [this] { GotoReverseFast(); },
                                             [this] { GotoForwardFast(); }, [this] { GotoEnd(); }};
    for (int i = 0; i < 6; ++i) {
        auto* b = new QToolButton;
        b->setObjectName(buttons[i].first);
        b->setIcon(st->standardIcon(buttons[i].second));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, actions[i]);
        side->addWidget(b);
    }
    FScroll = new QScrollBar(Qt::Vertical);
    FScroll->setObjectName("sbTable");
    FScroll->setRange(0, 100);
    FScroll->setPageStep(10);
    // Dragging only shows the time under the slider; the table moves once on release, so rows
    // passed on the way are not read.
    connect(FScroll, &QScrollBar::sliderMoved, this, [this](int pos) {
        if (FStatus) FStatus("X= " + Q(FDataBase.GetXValueStr(1, ScrollTime(pos))));
    });
    connect(FScroll, &QScrollBar::sliderReleased, this, &TTableView::ScrollReleased);
    // steps and page clicks on the bar end at once
    connect(FScroll, &QScrollBar::actionTriggered, this, [this](int action) {
        // The signal comes before the bar takes over its new value. The queued call runs
        // afterwards, so ScrollReleased reads the position after the step and not the one before
        // it.
        if (action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction)
            QMetaObject::invokeMethod(this, &TTableView::ScrollReleased, Qt::QueuedConnection);
    });
    side->addWidget(FScroll, 1);
    h->addLayout(side);
    BuildTableColumns();
}

void TTableView::BuildTableColumns()
{
    // The reset comes first, because the widths and hidden flags below need the new columns to
    // exist.
    FModel->ColumnsChanged();
    const QFontMetrics fm(FGrid->font());
    const std::string widest = FormatDateTimeType(1, EncodeDate(2008, 12, 31));
    FGrid->setColumnWidth(0, fm.horizontalAdvance(Q(widest)) + 16);
    const int n = FDataBase.Curve_Count();
    for (int c = 1; c <= n; ++c) {
        FGrid->setColumnWidth(c, cCurveColumnWidth);
        FGrid->setColumnHidden(c, !FDataBase.Curve_IsActive(c - 1));
    }
    FGrid->setColumnHidden(n + 1, true);
    // Setting the scroll bar fires valueChanged; the flag keeps TopRowChanged from treating it as
    // a user's step.
    FHolding = true;
    FGrid->verticalScrollBar()->setValue(cTopRow);
    FHolding = false;
}

void TTableView::SetPainting(bool bOn)
{
    FGrid->setUpdatesEnabled(bOn);
    if (bOn) {
        FModel->CellsChanged();
        FGrid->viewport()->update();
    }
}

void TTableView::Move(const std::function<void()>& Action)
{
    // Painting is switched on again on both ways out. If an exception skipped that, the table
    // would stay frozen after a failed read.
    FDataBase.Repaint(false);
    try {
        Action();
    } catch (...) {
        FDataBase.Repaint(true);
        throw;
    }
    FDataBase.Repaint(true);
}

int TTableView::DisplayedRows() const
{
    const int h = FGrid->viewport()->height(), rh = FGrid->verticalHeader()->defaultSectionSize();
    // Integer division drops a partly visible last row: a height of 615 with rows of 30 gives 20.
    // The test avoids dividing by zero.
    return rh > 0 ? h / rh : 0;
}

int TTableView::PageRows() const
{
    const int n = DisplayedRows();
    // With 20 rows shown a page moves 17, so 3 rows stay in sight for orientation. The lower bound
    // of 1 keeps small windows moving, where the difference would be zero or negative.
    return n <= 4 ? 1 : n - 3;
}

void TTableView::GotoFirst()
{
    Move([this] { FDataBase.Table_SetFirstRow(0); });
}
void TTableView::GotoReverse()
{
    Move([this] { FDataBase.Table_MoveFirstRow(-1); });
}
void TTableView::GotoForward()
{
    Move([this] { FDataBase.Table_MoveFirstRow(1); });
}
void TTableView::GotoReverseFast()
{
    Move([this] { FDataBase.Table_MoveFirstRow(-PageRows()); });
}
void TTableView::GotoForwardFast()
{
    Move([this] {
        // the rows shown exist before the window moves over them
        FDataBase.Table_GetValue(0, DisplayedRows() - 1);
        FDataBase.Table_MoveFirstRow(PageRows());
    });
}
void TTableView::GotoEnd()
{
    Move([this] {
        // The jump aims at a very large time, and the step back by one page starts from wherever
        // it landed, so the order of the two calls matters.
        FDataBase.Table_SetFirstRow(1e10);
        FDataBase.Table_MoveFirstRow(-PageRows());
    });
}
void TTableView::GotoTMin()
{
    Move([this] { FDataBase.Table_SetFirstRow(FDataBase.Axis_MinGet(0)); });
}

void TTableView::GotoTime()
{
    // The dialog runs outside Move, so painting stays on while it is open. If it is not confirmed,
    // the table stays where it is.
    TfrmGoToDlg dlg(window());
    double t = 0;
    if (dlg.Execute(FDataBase.Cfg_Axis_XTypeGet(), FDataBase.StartTime(), t))
        Move([this, t] { FDataBase.Table_SetFirstRow(t); });
}

void TTableView::EnterView(bool bByCommand)
{
    FGrid->setFocus();
    // The range is taken on entry and ScrollTime works with it until the next entry, even if the
    // data grows meanwhile.
    FDataBase.GetXMinXMax(FTable_tMin, FTable_tMax);
    FScroll->blockSignals(true);
    FScroll->setValue(0);
    FScroll->blockSignals(false);
    if (bByCommand) GotoTMin();
}

double TTableView::ScrollTime(int Position) const
{
    // Maps the bar's 0 to 100 linearly to the stored range: from 20 to 220, position 25 gives 20 +
    // 200 * 25 / 100 = 70.
    return FTable_tMin + (FTable_tMax - FTable_tMin) * Position / 100.0;
}

void TTableView::ScrollReleased()
{
    if (FStatus) FStatus(QString());
    const double t = ScrollTime(FScroll->value());
    Move([this, t] { FDataBase.Table_SetFirstRow(t); });
}

void TTableView::TopRowChanged(int Value)
{
    // a grid too tall to scroll has nothing to hold
    if (FHolding || Value == cTopRow || FGrid->verticalScrollBar()->maximum() < cTopRow) return;
    // The grid rests at row 1, so a value of 0 means up and 2 or more means down. However far the
    // grid scrolled, the model moves by one row.
    FHolding = true;
    const int col = std::max(0, FGrid->currentIndex().column());
    Move([&] {
        FGrid->verticalScrollBar()->setValue(cTopRow);
        if (Value < cTopRow) {
            FDataBase.Table_MoveFirstRow(-1);
            FGrid->setCurrentIndex(FModel->index(cTopRow, col));
        } else {
            // The visible rows are 0 to DisplayedRows() - 1. The row after them is read first, as
            // it becomes the last visible one after the move.
            FDataBase.Table_GetValue(0, DisplayedRows());
            FDataBase.Table_MoveFirstRow(1);
            // The current cell goes to the edge where the new row appeared, in the same column.
            // With 20 visible rows this is grid row 20, and for an upward move it is row 1.
            FGrid->setCurrentIndex(FModel->index(cTopRow + DisplayedRows() - 1, col));
        }
        // Selecting a cell can make the grid scroll to it, so the resting position is set once
        // more while FHolding is still on.
        FGrid->verticalScrollBar()->setValue(cTopRow);
    });
    FHolding = false;
}

bool TTableView::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FGrid && Event->type() == QEvent::KeyPress) {
        // These keys would move the current cell within the grid's few rows. Others, such as the
        // arrows, go on to the grid, and if they make it scroll, TopRowChanged takes over.
        switch (static_cast<QKeyEvent*>(Event)->key()) {
        case Qt::Key_PageUp: GotoReverseFast(); return true;
        case Qt::Key_PageDown: GotoForwardFast(); return true;
        case Qt::Key_End: GotoEnd(); return true;
        case Qt::Key_Home: GotoFirst(); return true;
        default: break;
        }
    }
    if (Watched == FGrid->viewport() && Event->type() == QEvent::Wheel) {
        const int d = static_cast<QWheelEvent*>(Event)->angleDelta().y();
        // Passes the scroll value a one-row step would give, 0 or 2, so each wheel event moves one
        // row whatever its angle. The event is then consumed, which keeps the grid from scrolling
        // too.
        if (d != 0) TopRowChanged(d > 0 ? cTopRow - 1 : cTopRow + 1);
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}
