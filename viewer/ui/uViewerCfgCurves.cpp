/*
 * Shows the curve settings of TDataBase as an editable table, one row for a curve. The model keeps
 * no copies: data reads the settings, setData writes them, and a row count that changes behind it
 * has to be announced by Reload. The delegates create the cell editors and carry values between
 * editor and model; for axis, width and style that value is a list index, for name and format a
 * text. TCfgCurveTable joins the two and lets the configuration view commit or drop an open editor
 * before it stores, refetches or reloads.
 */
#include "viewer/ui/uViewerCfgCurves.h"

#include "foundation/uNumbers.h"
#include "foundation/ui/uMyOvcTCColor1V0.h"
#include "viewer/DataBase.h"
#include "viewer/ui/uViewerCfg.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QStringList CommaItems(const std::string& s)
{
    QStringList r;
    for (const std::string& i : CommaTextToList(s)) r << Q(i);
    return r;
}

// Enforced twice: the editor limits typing and setData cuts the text again.
constexpr int cMaxName = 255;
constexpr int cMaxFormat = 40;

} // namespace

// ---- model ----

TCfgCurveModel::TCfgCurveModel(TDataBase& DataBase, QObject* Parent)
    : QAbstractTableModel(Parent), FDataBase(DataBase)
{
}

// The lists are split afresh on each call, while the delegates keep the copy they got when the
// table was built.
QStringList TCfgCurveModel::AxisItems() { return CommaItems(GetAxisSideList()); }
QStringList TCfgCurveModel::WidthItems() { return CommaItems(GetWidthList()); }
QStringList TCfgCurveModel::StyleItems() { return CommaItems(rsCfgLineTypes.Text()); }
QStringList TCfgCurveModel::FormatItems() { return CommaItems(GetNumberFormatList()); }

int TCfgCurveModel::rowCount(const QModelIndex& Parent) const
{
    // Cells have no children, so a valid parent gives 0 and the model stays a flat table.
    return Parent.isValid() ? 0 : FDataBase.Cfg_Curve_Count();
}

int TCfgCurveModel::columnCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : ccCount; }

QVariant TCfgCurveModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) return {};
    switch (Section) {
    case ccNumber: return Q(rsCfgNumber.Text());
    case ccName: return Q(rsCfgName.Text());
    case ccAxis: return Q(rsCfgAxis.Text());
    case ccColor: return Q(rsCfgColor.Text());
    case ccWidth: return Q(rsCfgWidth.Text());
    case ccStyle: return Q(rsCfgStyle.Text());
    case ccFormat: return Q(rsCfgFormat.Text());
    default: return QString();
    }
}

QVariant TCfgCurveModel::data(const QModelIndex& Index, int Role) const
{
    const int k = Index.row();
    if (!Index.isValid() || k < 0 || k >= FDataBase.Cfg_Curve_Count()) return {};
    if (Role != Qt::DisplayRole && Role != Qt::EditRole) return {};
    // For axis, width and style the two roles differ: display gives the text, edit gives the index
    // that selects the entry in the editor's box.
    switch (Index.column()) {
    case ccNumber: return QString::number(k + 1);
    case ccSerial: return Q(FDataBase.Curve_SNumberGet(k));
    case ccName: return Q(FDataBase.Cfg_Curve_NameGet(k));
    case ccAxis: {
        const int a = ClampAxisSide(FDataBase.Cfg_Curve_AxisGet(k));
        return Role == Qt::EditRole ? QVariant(a) : QVariant(AxisItems().value(a));
    }
    case ccColor: return static_cast<uint>(FDataBase.Cfg_Curve_ColorGet(k));
    case ccWidth: {
        // Widths start at 1 and list indexes at 0: a width of 3 is shown as "3" and edited as
        // index 2, which setData turns back into 3.
        const int w = ClampWidth(FDataBase.Cfg_Curve_WidthGet(k));
        return Role == Qt::EditRole ? QVariant(w - 1) : QVariant(QString::number(w));
    }
    case ccStyle: {
        const int t = ClampLineType(FDataBase.Cfg_Curve_TypeGet(k));
        return Role == Qt::EditRole ? QVariant(t) : QVariant(StyleItems().value(t));
    }
    case ccFormat: return Q(FDataBase.Cfg_Curve_FormatGet(k));
    default: return {};
    }
}

Qt::ItemFlags TCfgCurveModel::flags(const QModelIndex& Index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(Index);
    const int c = Index.column();
    // Relies on the column order: the columns from ccAxis on can be edited, so a read-only column
    // has to come before it in the enumeration.
    if (c >= ccAxis || (c == ccName && FNameEditable)) f |= Qt::ItemIsEditable;
    return f;
}

bool TCfgCurveModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    const int k = Index.row();
    // An invalid index has row -1 and is turned away here.
    if (Role != Qt::EditRole || k < 0 || k >= FDataBase.Cfg_Curve_Count()) return false;
    switch (Index.column()) {
    case ccName: FDataBase.Cfg_Curve_NameSet(k, Value.toString().left(cMaxName).toStdString()); break;
    case ccAxis: FDataBase.Cfg_Curve_AxisSet(k, Value.toInt()); break;
    case ccColor: FDataBase.Cfg_Curve_ColorSet(k, static_cast<TColor>(Value.toUInt())); break;
    case ccWidth: FDataBase.Cfg_Curve_WidthSet(k, ClampWidth(Value.toInt() + 1)); break;
    case ccStyle: FDataBase.Cfg_Curve_TypeSet(k, Value.toInt()); break;
    case ccFormat: FDataBase.Cfg_Curve_FormatSet(k, Value.toString().left(cMaxFormat).toStdString()); break;
    default: return false;
    }
    emit dataChanged(Index, Index);
    return true;
}

void TCfgCurveModel::Reload()
{
    // Nothing sits between the two calls because no data is cached here; the reset makes views ask
    // for the row count again and drop their selection. RefreshAll is the lighter way when the
    // rows are the same and just the values changed.
    beginResetModel();
    endResetModel();
}

void TCfgCurveModel::RefreshAll()
{
    // With no curves the last row would be -1, so nothing is emitted.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, ccCount - 1));
}

// ---- cell editors ----

TCfgCellDelegate::TCfgCellDelegate(QStringList Items, bool bEditable, int MaxLength, QObject* Parent)
    : QStyledItemDelegate(Parent), FItems(std::move(Items)), FEditable(bEditable), FMaxLength(MaxLength)
{
}

QWidget* TCfgCellDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    // An empty list asks for a plain text field, as used for the name column.
    if (FItems.isEmpty()) {
        auto* e = new QLineEdit(Parent);
        if (FMaxLength > 0) e->setMaxLength(FMaxLength);
        return e;
    }
    auto* cb = new QComboBox(Parent);
    cb->addItems(FItems);
    cb->setEditable(FEditable);
    // lineEdit() is null for a box that is not editable, hence the test of FEditable first.
    if (FEditable && FMaxLength > 0) cb->lineEdit()->setMaxLength(FMaxLength);
    return cb;
}

void TCfgCellDelegate::setEditorData(QWidget* Editor, const QModelIndex& Index) const
{
    const QVariant v = Index.data(Qt::EditRole);
    if (auto* e = qobject_cast<QLineEdit*>(Editor)) {
        e->setText(v.toString());
    } else if (auto* cb = qobject_cast<QComboBox*>(Editor)) {
        if (FEditable) cb->setCurrentText(v.toString());
        else cb->setCurrentIndex(std::clamp(v.toInt(), 0, static_cast<int>(FItems.size()) - 1));
    }
}

void TCfgCellDelegate::setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const
{
    if (auto* e = qobject_cast<QLineEdit*>(Editor)) {
        Model->setData(Index, e->text(), Qt::EditRole);
    } else if (auto* cb = qobject_cast<QComboBox*>(Editor)) {
        // a choice column stores the entry's index, the format column its text
        // (the chosen entry's or the typed one)
        if (FEditable) Model->setData(Index, cb->currentText(), Qt::EditRole);
        else if (cb->currentIndex() >= 0) Model->setData(Index, cb->currentIndex(), Qt::EditRole);
    }
}

// ---- table ----

TCfgCurveTable::TCfgCurveTable(TDataBase& DataBase, QWidget* Parent)
    : QTableView(Parent), FModel(new TCfgCurveModel(DataBase, this)), FColorDelegate(new TMyTCColor(this))
{
    setObjectName("tblCfgCurves");
    setModel(FModel);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed);
    // The table owns the delegates through their parent; setItemDelegateForColumn does not take
    // them over.
    auto add = [this](int col, TCfgCellDelegate* d) {
        FDelegates << d;
        setItemDelegateForColumn(col, d);
    };
    add(ccName, new TCfgCellDelegate({}, true, cMaxName, this));
    add(ccAxis, new TCfgCellDelegate(TCfgCurveModel::AxisItems(), false, 0, this));
    add(ccWidth, new TCfgCellDelegate(TCfgCurveModel::WidthItems(), false, 0, this));
    add(ccStyle, new TCfgCellDelegate(TCfgCurveModel::StyleItems(), false, 0, this));
    add(ccFormat, new TCfgCellDelegate(TCfgCurveModel::FormatItems(), true, cMaxFormat, this));
    // the colour dialog starts at the cell's colour; cancelling keeps it
    FColorDelegate->OnGetColorEvent = [](QObject*, TColor& Color) {
        TColor out = Color;
        if (QirDlg.SelectColor(Color, out)) Color = out;
    };
    setItemDelegateForColumn(ccColor, FColorDelegate);
    horizontalHeader()->setStretchLastSection(true);
    setColumnWidth(ccNumber, 60);
    setColumnWidth(ccSerial, 90);
    setColumnWidth(ccAxis, 80);
    setColumnWidth(ccColor, 60);
    setColumnWidth(ccWidth, 90);
    setColumnWidth(ccStyle, 100);
}

QWidget* TCfgCurveTable::OpenEditor() const
{
    // Without this test another visible child of the viewport could be taken for an editor.
    if (state() != QAbstractItemView::EditingState) return nullptr;
    // the view keeps its open editor as a child of the viewport
    for (QObject* o : viewport()->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible()) return w;
    return nullptr;
}

bool TCfgCurveTable::Editing() const { return OpenEditor() != nullptr; }

void TCfgCurveTable::EndEdit()
{
    if (QWidget* e = OpenEditor()) {
        // Commit comes before close: commitData runs setModelData and so setData while the editor
        // still exists. NoHint keeps the view from opening the next cell.
        commitData(e);
        closeEditor(e, QAbstractItemDelegate::NoHint);
    }
}

void TCfgCurveTable::AbandonEdit()
{
    // Closes without commitData, so the typed text does not reach the settings.
    if (QWidget* e = OpenEditor()) closeEditor(e, QAbstractItemDelegate::RevertModelCache);
}

void TCfgCurveTable::ApplyLayout(bool bExtended)
{
    FModel->SetNameEditable(bExtended);
    setColumnHidden(ccSerial, !bExtended);
    // The name column gives up 85 pixels for the serial column, which is 90 wide: 100 + 90 against
    // 185 without it.
    setColumnWidth(ccName, bExtended ? 100 : 185);
}

void TCfgCurveTable::keyPressEvent(QKeyEvent* Event)
{
    // Enter or the space bar starts editing the focused cell
    const int key = Event->key();
    // With an editor open, or no current cell, the key falls through to the base class. Otherwise
    // it is consumed, even if the cell turns out to be read-only.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && !Editing() &&
        currentIndex().isValid()) {
        edit(currentIndex());
        Event->accept();
        return;
    }
    QTableView::keyPressEvent(Event);
}
