/*
 * Keeps a list of calculated rows in step with the chart's view. ReCalc is cheap to call often:
 * the tracker compares the view with the last one, and only a change leads to Calculate, a
 * refilled list and new column widths. The base class does the window work, while the derived
 * classes supply the caption, the rows and the test of which curves count. DataBase must be set
 * from outside; until then ReCalc only counts its calls.
 */
#include "viewer/ui/uViewCalc.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/ui/uScreenPlace.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
} // namespace

TViewCalcBase::TViewCalcBase(QWidget* Parent, const char* Name, int ParameterWidth)
    : QWidget(Parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(Name);
    resize(384, 355);
    setMinimumSize(260, 244);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // a diagnostic counter, not shown
    Panel1 = new QWidget;
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(27);
    auto* h = new QVBoxLayout(Panel1);
    Label1 = new QLabel;
    Label1->setObjectName("Label1");
    h->addWidget(Label1);
    Panel1->hide();
    v->addWidget(Panel1);
    ListView1 = new QTreeWidget;
    ListView1->setObjectName("ListView1");
    ListView1->setRootIsDecorated(false);
    ListView1->setColumnCount(3);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setAllColumnsShowFocus(true);
    // grid lines between the cells
    ListView1->setStyleSheet("QTreeWidget::item { border-right: 1px solid #d8d8d8; border-bottom: 1px solid #d8d8d8; }");
    // A stretched last section would take up the spare width, and FitColumns would then measure
    // that instead of the contents.
    ListView1->header()->setStretchLastSection(false);
    FColumnWidths[1] = ParameterWidth;
    for (int c = 0; c < 3; ++c) ListView1->setColumnWidth(c, FColumnWidths[c]);
    v->addWidget(ListView1, 1);
}

void TViewCalcBase::LoadLanguageRes()
{
    setWindowTitle(Q(Caption().Text()));
    ListView1->setHeaderLabels({Q(rsCalcCurve.Text()), Q(rsCalcParameter.Text()), Q(rsCalcValue.Text())});
    FitColumns();
}

void TViewCalcBase::FitColumns()
{
    int total = 0;
    for (int c = 0; c < 3; ++c) {
        // (to its contents: the widest cell or the head)
        ListView1->resizeColumnToContents(c);
        // The designed width is the lower limit: with 150 designed, contents of 180 give 180 and
        // contents of 90 give 150.
        const int w = std::max(FColumnWidths[c], ListView1->columnWidth(c));
        ListView1->setColumnWidth(c, w);
        total += w;
    }
    const int bar = ListView1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ListView1);
    // Room for the vertical scroll bar is included even when it is not showing, so its appearance
    // does not cover the last column. The window is only widened here, so a size the user enlarged
    // is kept.
    const int need = total + bar + 2 * ListView1->frameWidth();
    if (need > ListView1->width()) {
        FitOnScreen(this, QSize(width() + need - ListView1->width(), height()));
    }
}

void TViewCalcBase::closeEvent(QCloseEvent* Event)
{
    // the user closed it: the main window copies this into the model
    FActive = false;
    QWidget::closeEvent(Event);
    // Sent after FActive is cleared, so a slot that asks Active() already gets false. Switching
    // off through SetActive hides the window without this signal.
    emit Closed();
}

void TViewCalcBase::SetActive(bool bActive)
{
    // A repeated call with the same state returns early and so keeps the rows already listed.
    if (bActive == FActive) return;
    FActive = bActive;
    setVisible(bActive);
    Clear();
}

void TViewCalcBase::Display(bool bShow)
{
    // FActive is left alone, so a window hidden here can be shown again with its rows.
    if (FActive && isVisible() != bShow) setVisible(bShow);
}

void TViewCalcBase::Clear()
{
    // Both are cleared together: if the tracker still knew the old view, the emptied list would
    // stay empty until the view changed.
    FTracker.Clear();
    ListView1->clear();
}

void TViewCalcBase::ReCalc()
{
    ++Cnt1;
    // The null test comes first, because ChannelFlag in the derived classes uses DataBase without
    // a check.
    if (!DataBase || !FTracker.HasViewChanged(*DataBase, [this](int k) { return ChannelFlag(k); })) {
        Label1->setText(QString("%1:%2").arg(Cnt1).arg(Cnt2));
        return;
    }
    ++Cnt2;
    Label1->setText(QString("%1:%2").arg(Cnt1).arg(Cnt2));
    ListView1->clear();
    QList<QTreeWidgetItem*> items;
    for (const TCalcRow& row : Calculate()) {
        QStringList cells;
        for (const std::string& c : row) cells << Q(c);
        items << new QTreeWidgetItem(cells);
    }
    ListView1->addTopLevelItems(items);
    FitColumns();
}

TCalcRows TViewCalcBase::Rows() const
{
    TCalcRows r;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = ListView1->topLevelItem(i);
        TCalcRow row;
        for (int c = 0; c < 3; ++c) row.push_back(it->text(c).toStdString());
        r.push_back(row);
    }
    return r;
}

// The texts are loaded here and not in the base constructor, because Caption is pure virtual there
// and cannot be called yet.
TfrmViewCalc::TfrmViewCalc(QWidget* Parent) : TViewCalcBase(Parent, "frmViewCalc", 100) { LoadLanguageRes(); }

bool TfrmViewCalc::ChannelFlag(int Curve) const { return DataBase->Curve_IsActive(Curve); }

TCalcRows TfrmViewCalc::Calculate() { return StatisticsRows(*DataBase); }

TfrmViewLimit::TfrmViewLimit(QWidget* Parent) : TViewCalcBase(Parent, "frmViewLimit", 150) { LoadLanguageRes(); }

bool TfrmViewLimit::ChannelFlag(int Curve) const
{
    // The index is checked before GetItem, so a curve without an entry in the settings list does
    // not take part.
    if (!DataBase->Curve_IsActive(Curve) || Curve >= DataBase->Settings().CurveList.Count()) return false;
    return DataBase->Settings().CurveList.GetItem(Curve)->LAlarm.Value != 0;
}

TCalcRows TfrmViewLimit::Calculate() { return LimitRows(*DataBase); }
