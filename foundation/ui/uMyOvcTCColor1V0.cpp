/*
 * Shows a colour number per table cell as a black-framed rectangle and edits it through a small
 * panel with a button. The delegate's createEditor builds the panel and copies the colour callback
 * into it, setEditorData loads SelColor from the model, and setModelData writes it back. In
 * between, a button click passes SelColor by reference to the callback; the model stays untouched
 * until setModelData. Button and panel let navigation keys through to the table.
 */
#include "foundation/ui/uMyOvcTCColor1V0.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

TMyTCColorButton::TMyTCColorButton(QWidget* parent) : QPushButton(parent)
{
    setObjectName("Button");
    setText("...");
}

void TMyTCColorButton::keyPressEvent(QKeyEvent* e)
{
    // Asked before the base class, because a Qt button has its own use for arrow keys, moving the
    // focus.
    if (TMyTCColor::TableWantsKey(e)) {
        e->ignore(); // on to the panel, the delegate and the table
        return;
    }
    QPushButton::keyPressEvent(e);
}

TMyTCColorPanel::TMyTCColorPanel(QWidget* parent) : QWidget(parent), FButton(new TMyTCColorButton(this))
{
    setFocusProxy(FButton); // focus on the panel goes to its button
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    connect(FButton, &QPushButton::clicked, this, [this] { ButtonClick(); });
}

void TMyTCColorPanel::SetCellOwner(TMyTCColor* c)
{
    FCell = c;
    FButton->CellOwner = c;
}

void TMyTCColorPanel::ButtonClick()
{
    if (OnGetColorEvent) {
        OnGetColorEvent(FButton, SelColor);
        update();
    }
}

void TMyTCColorPanel::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    FButton->setGeometry(width() - height(), 0, height(), height());
}

void TMyTCColorPanel::paintEvent(QPaintEvent* e)
{
    QWidget::paintEvent(e);
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    p.setBrush(TColorToQColor(SelColor));
    // Both corners belong to the rectangle, hence the extra -1: a panel of 100 by 20 gives (5,5)
    // to (74,14), left of the button that starts at x = 80.
    p.drawRect(QRect(QPoint(5, 5), QPoint(width() - height() - 5 - 1, height() - 5 - 1)));
}

void TMyTCColorPanel::keyPressEvent(QKeyEvent* e)
{
    if (TMyTCColor::TableWantsKey(e)) {
        e->ignore();
        return;
    }
    QWidget::keyPressEvent(e);
}

TMyTCColor::TMyTCColor(QObject* parent) : QStyledItemDelegate(parent) {}

// Button and panel share this one list, so the two cannot disagree. Modifiers are not looked at.
// Space is not listed, so it still presses the button.
bool TMyTCColor::TableWantsKey(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right:
    case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Escape:
    case Qt::Key_Return: case Qt::Key_Enter:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

void TMyTCColor::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The background as the table draws it, without the number as text.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);

    painter->save();
    painter->setPen(QPen(Qt::black, 1, Qt::SolidLine));
    QVariant v = index.data(Qt::EditRole);
    if (v.isValid())
        painter->setBrush(TColorToQColor(static_cast<TColor>(v.toUInt())));
    else
        painter->setBrush(opt.backgroundBrush.style() != Qt::NoBrush ? opt.backgroundBrush
                                                                     : option.palette.brush(QPalette::Base));
    const QRect r = option.rect;
    painter->drawRect(QRect(QPoint(r.left() + 5, r.top() + 5), QPoint(r.right() - 5, r.bottom() - 5)));
    painter->restore();
}

QWidget* TMyTCColor::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    auto* panel = new TMyTCColorPanel(parent);
    panel->SetCellOwner(const_cast<TMyTCColor*>(this));
    // The panel gets its own copy, so a callback set on the delegate later does not reach an
    // editor that is already open.
    panel->OnGetColorEvent = OnGetColorEvent;
    panel->setFont(option.font);
    QPalette pal = panel->palette();
    // The panel fills its background with its Window colour, so that role takes the table's Base
    // colour to match the cells around it.
    pal.setColor(QPalette::Window, option.palette.color(QPalette::Base));
    panel->setPalette(pal);
    return panel;
}

void TMyTCColor::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* panel = static_cast<TMyTCColorPanel*>(editor);
    QVariant v = index.data(Qt::EditRole);
    if (v.isValid()) panel->SelColor = static_cast<TColor>(v.toUInt());
}

void TMyTCColor::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    model->setData(index, static_cast<uint>(static_cast<TMyTCColorPanel*>(editor)->SelColor), Qt::EditRole);
}

void TMyTCColor::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
