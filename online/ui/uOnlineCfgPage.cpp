// The chart properties page of the online window: per curve its axis, colour
// and line width (applied to the chart at once, through the template
// binding), and the three axes (range, automatic, increment, value format),
// applied when their tab is left or the page is closed. A format is any
// number pattern of the suite's formatter; the labels go through it.
#include "online/ui/uOnlineMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QStackedWidget>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include "foundation/uNumbers.h"
#include "foundation/ui/uListFit.h"
#include "foundation/ui/uMyOvcTCColor1V0.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "online/uOnlineTexts.h"
#include "online/ui/uOnlineChart.h"

namespace online {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
// Tab t edits axis cTabAxis[t] and builds its object names from cAxisNames[t], so both arrays and
// the tab captions must keep the same order.
constexpr TChartAxis cTabAxis[3] = {caBottom, caLeft, caRight};
const char* const cAxisNames[3] = {"Bottom", "Left", "Right"};
// Column numbers of the curve table; the column count and the header labels in BuildCfgPage must
// match them.
enum { ccNumber, ccName, ccAxis, ccColor, ccWidth };

// The position of an entry is the axis number passed to Curve_AxisSet, so the list text has to run
// hidden, left, right.
QStringList AxisChoices()
{
    QStringList r;
    for (const std::string& s : CommaTextToList(rsOnlAxisList)) r << Q(s);
    return r;
}
} // namespace

// Creates the widgets without any curve or axis values; PrepareCfgPage fills them from the chart.
QWidget* TForm1::BuildCfgPage()
{
    auto* page = new QWidget(OvcNotebook1);
    page->setObjectName("PageCfg");
    auto* v = new QVBoxLayout(page);
    otbCurveCfg = new QTableWidget(0, 5, page);
    otbCurveCfg->setObjectName("otbCurveCfg");
    otbCurveCfg->verticalHeader()->hide();
    otbCurveCfg->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    otbCurveCfg->setSelectionMode(QAbstractItemView::NoSelection);
    otbCurveCfg->setHorizontalHeaderLabels(
        {Q(rsOnlNumber), Q(rsOnlName), Q(rsOnlAxis), Q(rsOnlColour), Q(rsOnlWidth)});
    otbCurveCfg->horizontalHeader()->setSectionResizeMode(ccName, QHeaderView::Stretch);
    FitColumnsToHeads(otbCurveCfg->horizontalHeader());
    auto* colour = new TMyTCColor(otbCurveCfg);
    // The dialog writes into a copy, so Color stays unchanged unless SelectColor returns true.
    colour->OnGetColorEvent = [](QObject*, TColor& Color) {
        TColor out = Color;
        if (QirDlg.SelectColor(Color, out)) Color = out;
    };
    otbCurveCfg->setItemDelegateForColumn(ccColor, colour);
    // The table emits cellChanged for items set by code as well, which is why CfgCurveChanged
    // tests FCfgFilling.
    connect(otbCurveCfg, &QTableWidget::cellChanged, this, [this](int r, int c) { CfgCurveChanged(r, c); });
    v->addWidget(otbCurveCfg, 1);

    PageControl1 = new QTabWidget(page);
    PageControl1->setObjectName("PageControl1");
    const std::string tabs[3] = {rsOnlTabBottom, rsOnlTabLeft, rsOnlTabRight};
    for (int t = 0; t < 3; ++t) {
        auto* tab = new QWidget(PageControl1);
        tab->setObjectName(Q("TabSheet" + std::to_string(t + 1)));
        auto* g = new QGridLayout(tab);
        const std::string n = cAxisNames[t];
        // Takes the pointer by reference, so the new field is stored straight into the member
        // array slot passed in.
        auto edit = [&](TValidateEdit*& e, const std::string& name, const std::string& caption, int row) {
            g->addWidget(new QLabel(Q(caption), tab), row, 0);
            e = new TValidateEdit(tab);
            e->setObjectName(Q(name));
            e->SetMode(vmFloat);
            // Room for the longest number the field shows (15 digits, sign, exponent).
            e->setMinimumWidth(e->fontMetrics().horizontalAdvance("-1.23456789012345E-100") + 16);
            g->addWidget(e, row, 1);
        };
        edit(vedCfgAxisMin[size_t(t)], "vedCfgAxis" + n + "Min", rsOnlMinimum, 0);
        edit(vedCfgAxisMax[size_t(t)], "vedCfgAxis" + n + "Max", rsOnlMaximum, 1);
        chkCfgAxisAuto[size_t(t)] = new QCheckBox(Q(rsOnlAxisAuto), tab);
        chkCfgAxisAuto[size_t(t)]->setObjectName(Q("chkCfgAxis" + n + "Auto"));
        g->addWidget(chkCfgAxisAuto[size_t(t)], 2, 1);
        edit(vedCfgAxisInc[size_t(t)], "vedCfgAxis" + n + "Inc", rsOnlIncrement, 3);
        g->addWidget(new QLabel(Q(rsOnlFormat), tab), 4, 0);
        cbxCfgAxisFormat[size_t(t)] = new QComboBox(tab);
        cbxCfgAxisFormat[size_t(t)]->setObjectName(Q("cbxCfgAxis" + n + "Format"));
        // The entries are only suggestions; the user may type another pattern.
        cbxCfgAxisFormat[size_t(t)]->setEditable(true);
        // FillAxisFormatLists
        for (const std::string& f : CommaTextToList("0, 0.0, #.#, #.0, 0.0E+00"))
            cbxCfgAxisFormat[size_t(t)]->addItem(Q(f));
        g->addWidget(cbxCfgAxisFormat[size_t(t)], 4, 1);
        g->setColumnStretch(2, 1);
        g->setRowStretch(5, 1);
        PageControl1->addTab(tab, Q(tabs[t]));
        // clicked comes from the user and not from setChecked, so code that sets the box must call
        // CfgAxisAutoClick itself. t is captured by value because the loop variable is gone when
        // the click arrives.
        connect(chkCfgAxisAuto[size_t(t)], &QCheckBox::clicked, this, [this, t] { CfgAxisAutoClick(t); });
    }
    // Connected after the tabs are added, because adding the first one already emits
    // currentChanged. FCfgTab holds the tab whose entries are still to be applied, since the
    // signal only names the new one.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        // The tab being left is applied first; a wrong entry keeps it shown.
        if (index == FCfgTab) return;
        const int left = FCfgTab;
        if (ApplyAxisTab(left)) {
            FCfgTab = index;
        } else {
            // Keeps the switch back from emitting currentChanged again. FCfgTab was not changed,
            // so the next attempt to leave applies the same tab.
            const QSignalBlocker block(PageControl1);
            PageControl1->setCurrentIndex(left);
        }
    });
    v->addWidget(PageControl1);
    btnCfgOK = new QPushButton(page);
    btnCfgOK->setObjectName("btnCfgOK");
    v->addWidget(btnCfgOK, 0, Qt::AlignLeft);
    connect(btnCfgOK, &QPushButton::clicked, this, [this] { btnCfgOKClick(); });
    return page;
}

void TForm1::PrepareCfgPage()
{
    PrepareCurveTable();
    for (int t = 0; t < 3; ++t) {
        const TChartAxis a = cTabAxis[t];
        vedCfgAxisMin[size_t(t)]->SetFloatValue(FChart->AxisMinimum(a));
        vedCfgAxisMax[size_t(t)]->SetFloatValue(FChart->AxisMaximum(a));
        // The bottom axis also counts as automatic while a display time is set. Clearing the box
        // and applying the tab sets that time to 0 in ApplyAxisTab.
        chkCfgAxisAuto[size_t(t)]->setChecked(FChart->AxisAutomatic(a) || (a == caBottom && DispTime() > 0));
        // Needed because setChecked does not emit clicked; without it the limit fields could keep
        // the enabled state of an earlier fill.
        CfgAxisAutoClick(t);
        vedCfgAxisInc[size_t(t)]->SetFloatValue(FChart->AxisIncrement(a));
        cbxCfgAxisFormat[size_t(t)]->setCurrentText(Q(FChart->AxisFormat(a)));
    }
}

// Row r stands for curve r. Each call replaces all items and combo boxes; the table owns them and
// deletes the ones it replaces.
void TForm1::PrepareCurveTable()
{
    // While set, the change handlers return at once, so filling the table does not write its
    // values back into the chart. It must be cleared at the end, or user changes would be ignored.
    FCfgFilling = true;
    otbCurveCfg->setUpdatesEnabled(false);
    const int n = FSettings->Curve_Count();
    otbCurveCfg->setRowCount(n);
    const QStringList axes = AxisChoices();
    QStringList widths;
    for (int w = 1; w <= 10; ++w) widths << QString::number(w);
    for (int r = 0; r < n; ++r) {
        auto* number = new QTableWidgetItem(QString::number(r + 1));
        number->setTextAlignment(Qt::AlignCenter);
        // Enabled only: the cell can be neither edited nor selected.
        number->setFlags(Qt::ItemIsEnabled);
        otbCurveCfg->setItem(r, ccNumber, number);
        auto* name = new QTableWidgetItem(Q(FUsedChannelList->Channel(r)->sTitle));
        name->setFlags(Qt::ItemIsEnabled);
        otbCurveCfg->setItem(r, ccName, name);
        auto* axis = new QComboBox(otbCurveCfg);
        axis->setObjectName(Q("cbxCurveAxis" + std::to_string(r)));
        axis->addItems(axes);
        axis->setCurrentIndex(FSettings->Curve_AxisGet(r));
        // r is captured by value and stays right because the row's widgets are made anew with each
        // fill. The combo index is itself the axis number.
        connect(axis, &QComboBox::currentIndexChanged, this, [this, r](int i) {
            if (FCfgFilling) return;
            FSettings->Curve_AxisSet(r, i);
            RescaleChart();
        });
        otbCurveCfg->setCellWidget(r, ccAxis, axis);
        auto* colour = new QTableWidgetItem;
        // Stored as an unsigned number under EditRole; CfgCurveChanged reads it back with the same
        // role and type, so both places must change together.
        colour->setData(Qt::EditRole, static_cast<uint>(FSettings->Curve_ColorGet(r)));
        otbCurveCfg->setItem(r, ccColor, colour);
        auto* width = new QComboBox(otbCurveCfg);
        width->setObjectName(Q("cbxCurveWidth" + std::to_string(r)));
        width->addItems(widths);
        // Widths start at 1 and combo indexes at 0: width 3 selects index 2, and the handler adds
        // the 1 back.
        width->setCurrentIndex(ClampWidth(FSettings->Curve_WidthGet(r)) - 1);
        connect(width, &QComboBox::currentIndexChanged, this, [this, r](int i) {
            if (FCfgFilling) return;
            FSettings->Curve_WidthSet(r, ClampWidth(i + 1));
            Chart1->replot();
        });
        otbCurveCfg->setCellWidget(r, ccWidth, width);
    }
    otbCurveCfg->setUpdatesEnabled(true);
    FCfgFilling = false;
}

// Only colour edits are handled here. Axis and width are cell widgets with handlers of their own,
// and number and name cannot be edited.
void TForm1::CfgCurveChanged(int Row, int Col)
{
    if (FCfgFilling || Col != ccColor) return;
    FSettings->Curve_ColorSet(Row, static_cast<TColor>(otbCurveCfg->item(Row, Col)->data(Qt::EditRole).toUInt()));
    Chart1->replot();
}

// The increment field stays enabled, because ApplyAxisTab uses it in both modes.
void TForm1::CfgAxisAutoClick(int Tab)
{
    const bool automatic = chkCfgAxisAuto[size_t(Tab)]->isChecked();
    vedCfgAxisMin[size_t(Tab)]->setEnabled(!automatic);
    vedCfgAxisMax[size_t(Tab)]->setEnabled(!automatic);
}

// True means rejected, the reverse of IsValid. The focus then stands on the field to correct.
bool TForm1::RejectInvalidEdit(TValidateEdit* Edit)
{
    if (Edit->IsValid()) return false;
    Edit->setFocus();
    return true;
}

// Both fields must be valid before their numbers are compared, and the first invalid one gets the
// focus. Equal limits pass: 5 to 5 is accepted, while 5 to 4 is rejected with the focus on the
// minimum.
bool TForm1::RejectInvalidRange(TValidateEdit* EditMin, TValidateEdit* EditMax)
{
    if (RejectInvalidEdit(EditMin) || RejectInvalidEdit(EditMax)) return true;
    if (EditMax->FloatValue() < EditMin->FloatValue()) {
        EditMin->setFocus();
        return true;
    }
    return false;
}

// Returns false when an entry is rejected, which callers take as a reason to stay on the tab.
bool TForm1::ApplyAxisTab(int Tab)
{
    // An index outside the three tabs, such as the -1 of a tab widget with no current tab, has
    // nothing to apply and counts as success.
    if (Tab < 0 || Tab > 2) return true;
    const TChartAxis a = cTabAxis[Tab];
    const size_t t = size_t(Tab);
    const bool automatic = chkCfgAxisAuto[t]->isChecked();
    FChart->SetAxisAutomatic(a, automatic);
    // With the box ticked the limits are not checked, so an invalid entry in the disabled fields
    // does not block leaving the tab.
    if (!automatic) {
        if (a == caBottom) {
            FSettings->FDispTime.Value = 0; // the time window is dropped
            // Setting an invalid QVariant removes the dynamic property from the chart widget.
            Chart1->setProperty("qirWindowMin", QVariant());
        }
        if (RejectInvalidRange(vedCfgAxisMin[t], vedCfgAxisMax[t])) return false;
        FChart->SetAxisRange(a, vedCfgAxisMin[t]->FloatValue(), vedCfgAxisMax[t]->FloatValue());
    }
    if (RejectInvalidEdit(vedCfgAxisInc[t])) return false;
    FChart->SetAxisIncrement(a, vedCfgAxisInc[t]->FloatValue());
    FChart->SetAxisFormat(a, cbxCfgAxisFormat[t]->currentText().toStdString());
    return true;
}

// Applying the current tab is enough, since the others were applied when they were left. A
// rejected entry keeps the page open. Refresh runs before RescaleChart so that axis visibility
// already follows the curves' axis choices.
void TForm1::btnCfgOKClick()
{
    if (!ApplyAxisTab(PageControl1->currentIndex())) return;
    FSettings->Refresh(true);
    RescaleChart();
    ShowPage(pgOnline, -1);
}

} // namespace online
