// Page 1 "Limite": the limits table and the limit boxes of page 0.
#include "setup/common/ui/uSetupWidgets.h"
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QLineEdit>
#include <QVBoxLayout>

#include "foundation/ui/uValidateEdit1V0.h"
#include "foundation/uFormat.h"
#include "setup/qirta/uQirTaPagesTexts.h"
#include "setup/qirta/ui/uQirTaPages.h"
#include "setup/qirta/ui/uQirTaPagesUi.h"

namespace qirtaui {

using namespace qirtapages;

namespace {

// The position of a text in its list is the number kept in RL or AL for the channel, so reordering
// entries changes the meaning of stored limits. With ckRecordStd index 2 is ">L2" and index 4 the
// "or" entry, while with ckRecordFastAcc "or" sits at index 1.
QStringList CellItems(TLimitCell Kind)
{
    switch (Kind) {
    case ckRecordStd: return {Q(rsTaInactive), "<L2", ">L2", Q(rsTaLimAnd), Q(rsTaLimOr)};
    case ckAlarmStd: return {Q(rsTaInactive), "<L1", ">L1", Q(rsTaLimAnd), Q(rsTaLimOr)};
    case ckRecordFastAcc: return {Q(rsTaInactive), Q(rsTaLimOr)};
    case ckRecordFastAdc: return {Q(rsTaInactive), "<L2", ">L2"};
    case ckAlarmFast: return {Q(rsTaInactive), Q(rsTaLimAsRecord)};
    default: return {};
    }
}

// Combo boxes and edits cover the table's items, so their shade needs a style sheet; the name
// column is a plain item and gets a brush in ShadeRow.
QString ShadeStyle(TLimitShade s)
{
    switch (s) {
    case shRed: return "background-color: #FF0000;";
    case shGrey: return "background-color: #EBEBEB;";
    case shWhite: return "background-color: #FFFFFF;";
    default: return "";
    }
}

} // namespace

// Creates the cells of each row once; later calls only refill, hide or shade them. LoadLanguageRes
// comes after the loop because it fetches the combo boxes from the table.
TfrmQirTaLimitsPage::TfrmQirTaLimitsPage(const TQirTaPagesContext& Ctx, QWidget* parent) : TQirTaPage(Ctx, parent)
{
    setObjectName("pgLimits");
    auto* v = new QVBoxLayout(this);
    LimitTable = new QTableWidget(cLimitChannels, 6, this);
    LimitTable->setObjectName("LimitTable");
    LimitTable->verticalHeader()->hide();
    setupui::KeepLimitRowsSized(LimitTable);
    LimitTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    LimitTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    LimitTable->setSelectionMode(QAbstractItemView::NoSelection);
    LimitTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[6] = {81, 154, 154, 81, 81, 81};
    for (int c = 0; c < 6; ++c) LimitTable->setColumnWidth(c, widths[c]);
    for (int ch = 0; ch < cLimitChannels; ++ch) {
        // FillRow and ShadeRow use these items directly, so each row needs them from the start.
        for (int c : {int(lcName), int(lcUnit)}) {
            auto* it = new QTableWidgetItem;
            it->setFlags(Qt::ItemIsEnabled);
            LimitTable->setItem(ch, c, it);
        }
        for (TLimitColumn c : {lcRecord, lcAlarm}) {
            auto* box = new QComboBox(LimitTable);
            box->setObjectName(QString("LimitCell_%1_%2").arg(ch).arg(int(c)));
            LimitTable->setCellWidget(ch, c, box);
            // activated fires only when the user picks an entry, so SetCellKind can set the index
            // without writing back into FTable. The row is shaded after the new index is stored,
            // because kinds and shades are worked out from FTable.
            connect(box, &QComboBox::activated, this, [this, ch, c](int i) {
                (c == lcRecord ? FTable.RL : FTable.AL)[size_t(ch)] = uint8_t(i < 0 ? 0 : i);
                ShadeRow(ch);
            });
        }
        // The limit value cells of every set-up window, with their commit rule.
        setupui::AddLimitValueCells(LimitTable, ch, lcL1, lcL2, [this, ch](int c, float v) {
            // A commit in an empty cell must leave the stored limit as it was.
            if (CellKind(FTable, ch, TLimitColumn(c)) == ckEmpty) return;
            (c == lcL1 ? FTable.Value1 : FTable.Value2)[size_t(ch)] = v;
        });
        for (TLimitColumn c : {lcL1, lcL2}) {
            // The cast relies on AddLimitValueCells having filled both value columns, so this loop
            // has to follow it.
            auto* e = static_cast<TValidateEdit*>(LimitTable->cellWidget(ch, c));
            e->setObjectName(QString("LimitCell_%1_%2").arg(ch).arg(int(c)));
            e->setFrame(false);
        }
        SetCellKind(ch, lcRecord);
        SetCellKind(ch, lcAlarm);
    }
    v->addWidget(LimitTable, 1);
    auto* bottom = new QHBoxLayout;
    btnLimitsBack = setupui::Named<QPushButton>(this, "btnLimitsBack", "<");
    btnLimitsBack->setFixedWidth(40);
    bottom->addWidget(btnLimitsBack);
    bottom->addStretch(1);
    v->addLayout(bottom);
    connect(btnLimitsBack, &QPushButton::clicked, this, &TfrmQirTaLimitsPage::btnLimitsBackClick);
    LoadLanguageRes();
    InitLimitTable();
}

// Call this once per set of controls, since each call adds connections. clicked is used because
// setChecked doesn't fire it, so UpdateLimitChecks can set the boxes without starting these
// handlers again.
void TfrmQirTaLimitsPage::BindPage0(const TQirTaPage0Controls& c)
{
    FPage0 = c;
    for (size_t g = 0; g < c.chkLimit.size(); ++g)
        if (c.chkLimit[g]) connect(c.chkLimit[g], &QCheckBox::clicked, this, [this, g] { chkLimitClick(int(g)); });
    if (c.chkLimitEn) connect(c.chkLimitEn, &QCheckBox::clicked, this, &TfrmQirTaLimitsPage::chkLimitEnClick);
}

void TfrmQirTaLimitsPage::LoadLanguageRes()
{
    LimitTable->setHorizontalHeaderLabels({Q(rsTaChannel), Q(rsTaRecordLimit), Q(rsTaAlarmLimit), Q(rsTaLimitL1),
                                           Q(rsTaLimitL2), Q(rsTaUnit)});
    for (int ch = 0; ch < cLimitChannels; ++ch)
        for (TLimitColumn c : {lcRecord, lcAlarm}) {
            auto* box = static_cast<QComboBox*>(LimitTable->cellWidget(ch, c));
            // SetCellKind refills a box only when its kind differs from the stored one, so a
            // change of language alone would leave the old texts. The selected entry comes back
            // from FTable.
            box->setProperty("kind", -1); // rebuild with the new texts
            SetCellKind(ch, c);
        }
}

void TfrmQirTaLimitsPage::LoadLimitDefaults(int Kind, const TRegSetupQirTa& Reg)
{
    qirtapages::LoadLimitDefaults(Kind, Reg, FTable);
    for (int ch = 0; ch < cLimitChannels; ++ch) FillRow(ch);
}

void TfrmQirTaLimitsPage::SaveLimitDefaults(TRegSetupQirTa& Reg)
{
    // A number still being typed exists only in its cell and has to reach FTable before the table
    // is saved.
    CommitEdit();
    qirtapages::SaveLimitDefaults(FTable, Reg);
}

// A cell without a value is an empty cell: its widget stays in the table
// (a hidden cell widget is shown again by the table's next layout) but shows
// nothing and takes no input.
void TfrmQirTaLimitsPage::SetCellEmpty(QWidget* Cell, bool Empty)
{
    Cell->setEnabled(!Empty);
    Cell->setFocusPolicy(Empty ? Qt::NoFocus : Qt::StrongFocus);
    // Only the text goes. The number stays in FTable, and FillRow can show it again once the cell
    // applies.
    if (auto* e = qobject_cast<QLineEdit*>(Cell); e && Empty) e->clear();
}

void TfrmQirTaLimitsPage::InitLimitTable() { LimitTable->setRowCount(cLimitChannels); }

// Brings one cell in line with the kind that CellKind works out from FTable. Of the value cells
// only lcL1 is handled here; lcL2 gets its state in ShadeRow.
void TfrmQirTaLimitsPage::SetCellKind(int Channel, TLimitColumn Col)
{
    const TLimitCell kind = CellKind(FTable, Channel, Col);
    if (Col == lcRecord || Col == lcAlarm) {
        auto* box = static_cast<QComboBox*>(LimitTable->cellWidget(Channel, Col));
        // A box that was never filled has no valid property, and toInt would then give 0, which
        // could pass for a real kind. The isValid test makes sure of the first fill.
        if (box->property("kind").toInt() != int(kind) || !box->property("kind").isValid()) {
            QSignalBlocker b(box);
            box->clear();
            box->addItems(CellItems(kind));
            box->setProperty("kind", int(kind));
        }
        const uint8_t idx = (Col == lcRecord ? FTable.RL : FTable.AL)[size_t(Channel)];
        QSignalBlocker b(box);
        // The lists differ in length, so a stored index can lie past the end. Index 4 fits the
        // five entries of ckRecordStd, but with the two of ckRecordFastAcc the box shows entry 0,
        // while FTable still holds 4.
        box->setCurrentIndex(idx < box->count() ? idx : 0);
    } else if (Col == lcL1) {
        SetCellEmpty(LimitTable->cellWidget(Channel, lcL1), kind == ckEmpty);
    }
}

void TfrmQirTaLimitsPage::ShadeRow(int Channel)
{
    LimitTable->item(Channel, lcName)->setBackground(CellShade(FTable, Channel, lcName) == shRed
                                                         ? QBrush(Qt::red)
                                                         : QBrush());
    for (TLimitColumn c : {lcRecord, lcAlarm, lcL1, lcL2}) {
        const TLimitShade s = CellShade(FTable, Channel, c);
        const bool empty = CellKind(FTable, Channel, c) == ckEmpty;
        SetCellEmpty(LimitTable->cellWidget(Channel, c), empty);
        // An empty cell is grey, whatever shade CellShade gives for it.
        LimitTable->cellWidget(Channel, c)->setStyleSheet(ShadeStyle(empty ? shGrey : s));
    }
}

// Redraws one row from FTable; name, unit and number format come from the logger image if there is
// one. The value texts are overwritten, so a caller that wants to keep an open edit must run
// CommitEdit first.
void TfrmQirTaLimitsPage::FillRow(int Channel)
{
    TQirTa* q = FCtx.Image;
    const size_t i = size_t(Channel);
    if (q) {
        LimitTable->item(Channel, lcName)->setText(Q(q->GetChName(uint8_t(Channel))));
        LimitTable->item(Channel, lcUnit)->setText(Q(" " + q->GetChUnit(uint8_t(Channel))));
    }
    for (TLimitColumn c : {lcRecord, lcAlarm, lcL1}) SetCellKind(Channel, c);
    const float v[2] = {FTable.Value1[i], FTable.Value2[i]};
    for (int k = 0; k < 2; ++k) {
        const TLimitColumn c = k == 0 ? lcL1 : lcL2;
        auto* e = static_cast<TValidateEdit*>(LimitTable->cellWidget(Channel, c));
        if (CellKind(FTable, Channel, c) == ckEmpty) e->clear();
        else e->setText(q ? Q(q->GetValueStr(uint8_t(Channel), v[k])) : Q(SingleToStr(v[k])));
        // CommitEdit takes only modified cells. Text set here must not count as an edit, or the
        // rounded display would replace the exact float in FTable.
        e->setModified(false);
    }
    ShadeRow(Channel);
}

void TfrmQirTaLimitsPage::LayoutLimitTable()
{
    // Painting is held back until the rows are hidden, filled and sized, so any new way out of
    // this method must switch updates on again.
    LimitTable->setUpdatesEnabled(false);
    for (int ch = 0; ch < cLimitChannels; ++ch) {
        // Without an image the condition hides every row.
        LimitTable->setRowHidden(ch, !(FCtx.Image && LimitRowShown(*FCtx.Image, ch)));
        FillRow(ch);
    }
    setupui::SizeLimitRows(LimitTable);
    LimitTable->setCurrentCell(0, lcRecord);
    LimitTable->setUpdatesEnabled(true);
    if (FPage0.chkLimitEn) FPage0.chkLimitEn->setEnabled(true);
}

void TfrmQirTaLimitsPage::LimitsFromLogger()
{
    if (!FCtx.Image) return;
    qirtapages::LimitsFromLogger(*FCtx.Image, FTable);
    for (int ch = 0; ch < cLimitChannels; ++ch) FillRow(ch);
}

// The layout is renewed even when the freeze box is checked, but the limits are then not reloaded
// from the logger. UpdateLimitChecks goes before UpdateAckAlarm, which reads the chkLimitEn state
// just set.
void TfrmQirTaLimitsPage::Show()
{
    LayoutLimitTable();
    if (FPage0.chkFreeze && FPage0.chkFreeze->isChecked()) return;
    LimitsFromLogger();
    UpdateLimitChecks(true);
    UpdateAckAlarm();
}

bool TfrmQirTaLimitsPage::CollectLimits()
{
    CommitEdit();
    // Without an image or a log list there is nothing to transfer, and that counts as success.
    if (!FCtx.Image || !FCtx.Logs) return true;
    const bool en = FPage0.chkLimitEn && FPage0.chkLimitEn->isChecked();
    return LimitsToLogger(*FCtx.Image, FTable, en, *FCtx.Logs);
}

void TfrmQirTaLimitsPage::UpdateLimitFastMode()
{
    const QComboBox* acc = FPage0.cbx1;
    const QComboBox* adc = FPage0.cbx4;
    // A missing combo box counts as entry 0.
    SetLimitFastMode(LimitFastModeOf(OwnEnabled(acc), acc ? acc->currentIndex() : 0, OwnEnabled(adc),
                                     adc ? adc->currentIndex() : 0));
}

void TfrmQirTaLimitsPage::SetLimitFastMode(uint8_t Mode)
{
    // Open edits are committed while the old mode still decides which cells are empty, and before
    // FillRow overwrites their texts.
    CommitEdit();
    if (qirtapages::SetLimitFastMode(FTable, Mode))
        for (int ch = 0; ch < cLimitChannels; ++ch) FillRow(ch);
    UpdateLimitChecks(false);
}

bool TfrmQirTaLimitsPage::ChannelHasLimit(int Channel) const
{
    return FCtx.Image && qirtapages::ChannelHasLimit(*FCtx.Image, FTable, Channel);
}

void TfrmQirTaLimitsPage::UpdateLimitChecks(bool FromTable)
{
    if (!FCtx.Image || !FPage0.chkLimitEn) return;
    // The main box is both input and result: its present state goes in, and r.LimitEn may set it
    // differently.
    const TLimitChecks r = LimitChecks(*FCtx.Image, FTable, FromTable, FPage0.chkLimitEn->isChecked());
    SetCheckedSilently(FPage0.chkLimitEn, r.LimitEn);
    if (FPage0.SetupPages) FPage0.SetupPages->setTabEnabled(pgLimits, r.PageEnabled);
    for (size_t g = 0; g < 5; ++g) {
        QCheckBox* b = FPage0.chkLimit[g];
        if (!b) continue;
        b->setEnabled(r.Enabled[g]);
        SetCheckedSilently(b, r.Checked[g]);
    }
}

void TfrmQirTaLimitsPage::UpdateAckAlarm()
{
    if (!FPage0.chkAckAlarm || !FPage0.chkLimitEn) return;
    const TAckAlarmState s =
        AckAlarmState(OwnEnabled(FPage0.chkLimitEn), FPage0.chkLimitEn->isChecked(), FPage0.chkAckAlarm->isChecked());
    FPage0.chkAckAlarm->setEnabled(s.Enabled);
    SetCheckedSilently(FPage0.chkAckAlarm, s.Checked);
}

// Returning false refuses the change of page. Open edits are committed only once the change is
// allowed.
bool TfrmQirTaLimitsPage::PageChanging(int FromIndex, int ToIndex)
{
    if (!PageChangeAllowed(FPage0.chkFreeze && FPage0.chkFreeze->isChecked(), ToIndex)) return false;
    if (FromIndex == pgLimits) CommitEdit();
    return true;
}

void TfrmQirTaLimitsPage::PageChanged(int Index)
{
    if (Index == pgBasic) {
        UpdateLimitChecks(true);
        UpdateAckAlarm();
    } else if (Index == pgLimits) {
        // The combo boxes on page 0 may have changed since the last visit, so the mode is worked
        // out again before a cell gets the focus.
        UpdateLimitFastMode();
        for (int ch = 0; ch < cLimitChannels; ++ch)
            if (!LimitTable->isRowHidden(ch)) {
                LimitTable->setCurrentCell(ch, lcRecord);
                if (QWidget* w = LimitTable->cellWidget(ch, lcRecord)) w->setFocus();
                break;
            }
    }
}

void TfrmQirTaLimitsPage::CommitEdit()
{
    // An edit not yet ended goes in as the cells' own rule takes it; a cell
    // that was not edited keeps the exact value it shows rounded.
    for (int ch = 0; ch < cLimitChannels; ++ch)
        for (TLimitColumn c : {lcL1, lcL2}) {
            auto* e = static_cast<TValidateEdit*>(LimitTable->cellWidget(ch, c));
            if (!e->isModified()) continue;
            // The mark is cleared even if the cell turns out to be empty and its text is dropped.
            e->setModified(false);
            if (CellKind(FTable, ch, c) == ckEmpty) continue;
            (c == lcL1 ? FTable.Value1 : FTable.Value2)[size_t(ch)] = float(e->FloatValue());
        }
}

void TfrmQirTaLimitsPage::OpenLimitsPage()
{
    if (FPage0.SetupPages) {
        // The freeze rule is asked before the tab is switched; without a tab widget the request
        // goes out as a signal.
        if (PageChanging(FPage0.SetupPages->currentIndex(), pgLimits)) FPage0.SetupPages->setCurrentIndex(pgLimits);
    } else {
        emit OpenPageRequested(pgLimits);
    }
}

void TfrmQirTaLimitsPage::chkLimitClick(int Box)
{
    if (Box < 0 || Box >= 5 || !FPage0.chkLimit[size_t(Box)]) return;
    QCheckBox* b = FPage0.chkLimit[size_t(Box)];
    // The box has already toggled when clicked arrives, so a checked box is unchecked by the click
    // and checked again here.
    SetCheckedSilently(b, !b->isChecked()); // the click changes nothing
    OpenLimitsPage();
}

void TfrmQirTaLimitsPage::chkLimitEnClick()
{
    UpdateLimitChecks(false);
    UpdateAckAlarm();
}

void TfrmQirTaLimitsPage::btnLimitsBackClick()
{
    if (FPage0.SetupPages) FPage0.SetupPages->setCurrentIndex(pgBasic);
    else emit OpenPageRequested(pgBasic);
}

// Edits still open in the cells are lost, since FillRow overwrites them.
void TfrmQirTaLimitsPage::SetTable(const TLimitTable& t)
{
    FTable = t;
    for (int ch = 0; ch < cLimitChannels; ++ch) FillRow(ch);
}

} // namespace qirtaui
