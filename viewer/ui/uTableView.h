#pragma once
// The table view of the viewer: the samples of the shown curves by time in the
// model's window of rows (TDataBase::Table_*). The grid never scrolls itself:
// every movement becomes a move of the model's first row, so a file of any
// size is read only where the user looks. Beside it the six move buttons and a
// scroll bar over the file's time range.
#include <QAbstractTableModel>
#include <QWidget>

#include <functional>

class QScrollBar;
class QTableView;
class QToolButton;
class TDataBase;

// Qt row 0 stays empty above the visible rows (a move above the first shown
// row lands there); Qt row r shows the model's row r - 1. Column 0 is the
// time, column c curve c - 1, the last one a hidden spare.
class TTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TTableModel(TDataBase& DataBase, QObject* Parent = nullptr);
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    // The cells changed (a move), or the columns (a rebuilt window).
    void CellsChanged();
    void ColumnsChanged();

private:
    TDataBase& FDataBase;
    int FColumns = 2;
};

class TTableView : public QWidget {
    Q_OBJECT
public:
    // Status: shows a text in the status bar, empty clears it.
    TTableView(TDataBase& DataBase, std::function<void(const QString&)> Status, QWidget* Parent = nullptr);

    // Columns anew from the model's curves (the model rebuilt its window).
    void BuildTableColumns();
    // The model's painting off and on.
    void SetPainting(bool bOn);
    // The view is entered; by its menu entry or button the table then starts
    // at the chart's first visible time.
    void EnterView(bool bByCommand);

    void GotoFirst();
    void GotoReverse();
    void GotoForward();
    void GotoReverseFast();
    void GotoForwardFast();
    void GotoEnd();
    void GotoTMin();
    void GotoTime();

    // Rows the grid shows fully now; the page moves by this less 3 (1 for 4 or fewer).
    int DisplayedRows() const;
    int PageRows() const;

    QTableView* Grid() const { return FGrid; }
    QScrollBar* ScrollBar() const { return FScroll; }
    TTableModel* Model() const { return FModel; }
    double ScrollTime(int Position) const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // A move between the model's painting off and on.
    void Move(const std::function<void()>& Action);
    void TopRowChanged(int Value);
    void ScrollReleased();

    TDataBase& FDataBase;
    std::function<void(const QString&)> FStatus;
    TTableModel* FModel = nullptr;
    QTableView* FGrid = nullptr;
    QScrollBar* FScroll = nullptr;
    double FTable_tMin = 0, FTable_tMax = 0;
    bool FHolding = false;
};
