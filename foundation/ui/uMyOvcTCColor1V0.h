#pragma once
// Colour column of the curve tables: each cell shows its curve's colour as a
// framed rectangle; while the cell is edited a small button at its right lets
// the owner pick a new colour (its handler usually opens QirDlg.SelectColor).
// Cell data: the colour as a TColor (0x00BBGGRR) under Qt::EditRole, read with
// toUInt(); a cell without data paints the rectangle in the table's background.
#include "foundation/ui/uQirDlg1V0.h"

#include <QPushButton>
#include <QStyledItemDelegate>
#include <functional>

class TMyTCColor;
// Called with the clicked button and the colour being edited; changes the colour.
using TGetColorEvent = std::function<void(QObject* Sender, TColor& Color)>;

class TMyTCColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit TMyTCColorButton(QWidget* parent);
    TMyTCColor* CellOwner = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// The cell's editor: the colour being edited left of a square button.
class TMyTCColorPanel : public QWidget {
    Q_OBJECT
public:
    explicit TMyTCColorPanel(QWidget* parent);
    TMyTCColorButton* Button() const { return FButton; }
    TMyTCColor* CellOwner() const { return FCell; }
    void SetCellOwner(TMyTCColor* c);
    TColor SelColor = 0;
    TGetColorEvent OnGetColorEvent;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void ButtonClick();
    TMyTCColorButton* FButton;
    TMyTCColor* FCell = nullptr;
};

class TMyTCColor : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TMyTCColor(QObject* parent = nullptr);
    TGetColorEvent OnGetColorEvent;

    // Keys that belong to the table while the cell is edited (moving, leaving,
    // ending the edit), so they are not kept by the editor.
    static bool TableWantsKey(const QKeyEvent* e);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The cell shows its colour, no text (its value is the colour's number).
    QString displayText(const QVariant&, const QLocale&) const override { return {}; }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
