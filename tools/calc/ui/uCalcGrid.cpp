// The mouse side of the two curve grids: a press on a row of the source grid
// (or on a number cell of the target grid) and a move start a drag; the target
// grid reports where a drop landed, the header counting as its first row.
#include "tools/calc/ui/uMain.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace calcui {

namespace {

const char* const cCurveMime = "application/x-qir-calc-curve"; // a row of the source grid
const char* const cRowMime = "application/x-qir-calc-row";     // a row of the target grid

int RowOf(const QMimeData* m, const char* sType)
{
    bool ok = false;
    const int row = m->data(sType).toInt(&ok);
    return ok ? row : -1;
}

} // namespace

TCalcGrid::TCalcGrid(bool bTarget, QWidget* parent) : QTableWidget(parent), FbTarget(bTarget)
{
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    if (bTarget) {
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
        setDropIndicatorShown(true);
        horizontalHeader()->setAcceptDrops(true);
        horizontalHeader()->installEventFilter(this);
    }
}

void TCalcGrid::mousePressEvent(QMouseEvent* e)
{
    const QModelIndex ix = indexAt(e->position().toPoint());
    FPressRow = -1;
    if (ix.isValid() && property("Tag").toInt() == 1) {
        if (e->button() == Qt::RightButton && FbTarget && ix.column() == 0) {
            emit NumberCellMenu(ix.row(), e->globalPosition().toPoint());
            return;
        }
        if (e->button() == Qt::LeftButton && (!FbTarget || ix.column() == 0)) {
            FPressRow = ix.row();
            FPressPos = e->position().toPoint();
        }
    }
    QTableWidget::mousePressEvent(e);
}

void TCalcGrid::mouseMoveEvent(QMouseEvent* e)
{
    if (FPressRow < 0 || !(e->buttons() & Qt::LeftButton) ||
        (e->position().toPoint() - FPressPos).manhattanLength() < QApplication::startDragDistance()) {
        QTableWidget::mouseMoveEvent(e);
        return;
    }
    auto* mime = new QMimeData;
    mime->setData(FbTarget ? cRowMime : cCurveMime, QByteArray::number(FPressRow));
    FPressRow = -1;
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(FbTarget ? Qt::MoveAction : Qt::CopyAction);
}

void TCalcGrid::dragEnterEvent(QDragEnterEvent* e)
{
    const bool fromSource = Source && e->source() == Source && e->mimeData()->hasFormat(cCurveMime);
    const bool fromSelf = e->source() == this && e->mimeData()->hasFormat(cRowMime);
    if (FbTarget && (fromSource || fromSelf)) e->acceptProposedAction();
    else e->ignore();
}

void TCalcGrid::dragMoveEvent(QDragMoveEvent* e)
{
    if (FbTarget && (e->source() == Source || e->source() == this)) e->acceptProposedAction();
    else e->ignore();
}

void TCalcGrid::dropEvent(QDropEvent* e)
{
    if (!FbTarget) return;
    int target = rowAt(e->position().toPoint().y());
    if (target < 0) target = rowCount(); // below the last row
    if (e->source() == Source && e->mimeData()->hasFormat(cCurveMime)) {
        emit CurveDropped(RowOf(e->mimeData(), cCurveMime), target);
        e->acceptProposedAction();
    } else if (e->source() == this && e->mimeData()->hasFormat(cRowMime)) {
        emit RowMoved(RowOf(e->mimeData(), cRowMime), std::min(target, rowCount() - 1));
        e->acceptProposedAction();
    }
}

bool TCalcGrid::eventFilter(QObject* o, QEvent* e)
{
    // A drop on the header lands on the first row.
    if (o == horizontalHeader()) {
        if (e->type() == QEvent::DragEnter) {
            dragEnterEvent(static_cast<QDragEnterEvent*>(e));
            return true;
        }
        if (e->type() == QEvent::DragMove) {
            dragMoveEvent(static_cast<QDragMoveEvent*>(e));
            return true;
        }
        if (e->type() == QEvent::Drop) {
            auto* d = static_cast<QDropEvent*>(e);
            if (d->source() == Source && d->mimeData()->hasFormat(cCurveMime)) {
                emit CurveDropped(RowOf(d->mimeData(), cCurveMime), -1);
                d->acceptProposedAction();
            }
            return true;
        }
    }
    return QTableWidget::eventFilter(o, e);
}

void TCalcGrid::focusOutEvent(QFocusEvent* e)
{
    // Leaving the grid (not for its own cell editor) clears the selection.
    QTableWidget::focusOutEvent(e);
    if (FbTarget && state() != QAbstractItemView::EditingState) clearSelection();
}

void TCalcGrid::keyPressEvent(QKeyEvent* e)
{
    if (FbTarget && e->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        emit DeletePressed();
        return;
    }
    QTableWidget::keyPressEvent(e);
}

} // namespace calcui
