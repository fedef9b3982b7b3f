#pragma once
// The curve table of the configuration view: one row per curve of the display
// settings, read on demand from the data model's Cfg_ accessors; an edit ends
// in the settings, not in the chart.
#include <QAbstractTableModel>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>

class TDataBase;
class TMyTCColor;

// Columns: number, serial number, name, axis, colour, width, style, format.
enum : int {
    ccNumber = 0,
    ccSerial = 1,
    ccName = 2,
    ccAxis = 3,
    ccColor = 4,
    ccWidth = 5,
    ccStyle = 6,
    ccFormat = 7,
    ccCount = 8,
};

class TCfgCurveModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TCfgCurveModel(TDataBase& DataBase, QObject* Parent = nullptr);

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    // The end of an edit: the cell's value into the settings of its curve.
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;

    void SetNameEditable(bool b) { FNameEditable = b; }
    bool NameEditable() const { return FNameEditable; }
    // The curves may have changed (another file, a template).
    void Reload();
    void RefreshAll();

    // The choices of the combo columns, in the order of their stored values.
    static QStringList AxisItems();
    static QStringList WidthItems();
    static QStringList StyleItems();
    static QStringList FormatItems();

private:
    TDataBase& FDataBase;
    bool FNameEditable = true;
};

// The editors of the table's text and choice cells: a line edit with a length
// limit, a fixed choice, or a choice that also takes typed text.
class TCfgCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TCfgCellDelegate(QStringList Items, bool bEditable, int MaxLength, QObject* Parent = nullptr);
    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override;
    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override;

private:
    QStringList FItems;
    bool FEditable;
    int FMaxLength;
};

class TCfgCurveTable : public QTableView {
    Q_OBJECT
public:
    explicit TCfgCurveTable(TDataBase& DataBase, QWidget* Parent = nullptr);
    TCfgCurveModel* Model() const { return FModel; }

    bool Editing() const;
    // Ends the edit in progress and keeps its value.
    void EndEdit();
    // Ends the edit in progress and drops its value.
    void AbandonEdit();
    // Layout of the view's showing: names editable with the serial-number
    // column in extended views, read-only without it otherwise.
    void ApplyLayout(bool bExtended);

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    QWidget* OpenEditor() const;
    TCfgCurveModel* FModel;
    TMyTCColor* FColorDelegate;
    QList<TCfgCellDelegate*> FDelegates;
};
