/*
 * Builds the settings page and the display page and carries their values between the widgets and a
 * TQir model. Both constructors end with LoadLanguageRes and SetNew(true), so a page starts with
 * its tabs hidden and its write button off until Show has filled it. Values travel through a plain
 * form struct in both directions: Show unpacks one into the widgets, Collect packs one and hands
 * it to the model code. A write button goes through RequestWrite, which runs Collect before it
 * emits the job. Channel edits on the settings page take another path: they change the model at
 * once and redraw the selected row, so Collect has no channel data to gather.
 */
#include "setup/qirwe/ui/uQirWePages.h"
#include "setup/common/ui/uSetupWidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <cmath>

#include "device/uDeviceSettings.h"
#include "device/uSetupCommThreadQirWe.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "setup/qirwe/uQirWePagesTexts.h"
#include "setup/qirwe/ui/uChannelCal.h"
#include "setup/qirwe/ui/uChannelFormat.h"
#include "setup/common/uSetupJobs.h"

namespace qirwe {

namespace {

// Reads the bytes as UTF-8, which matches the toStdString calls in the Collect methods, so umlauts
// survive the way to the widgets and back.
QString Q(const std::string& s) { return QString::fromStdString(s); }
// A caption with "&&" for a label that has no mnemonic.
QString L(const std::string& s) { return Q(s).replace("&&", "&"); }

// Date-time values count days from 1899-12-30.
const QDate cDayZero(1899, 12, 30);
// The fraction of the value is the time of day and is dropped: 45292.75 gives day 45292, which is
// 2024-01-01. Rounding down rather than towards zero keeps values before the day zero on their own
// day, so -0.25 is 1899-12-29.
QDate ToQDate(double v) { return cDayZero.addDays(static_cast<qint64>(std::floor(v))); }
// Returns a whole number of days, so a time of day that was in the value before ToQDate does not
// come back.
double FromQDate(const QDate& d) { return static_cast<double>(cDayZero.daysTo(d)); }

} // namespace

// Collect is virtual, so this one routine serves the write buttons of different pages. The model
// already holds the page's values when the signal goes out, and it keeps them even if the receiver
// declines the job.
void TQirWePage::RequestWrite(int Job, const std::string& Text)
{
    // Model() falls back to CurrentQirWe, so null here means that neither object exists; the click
    // then ends without a job or a message.
    TQir* m = Model();
    if (!m) return;
    // Lives for this call alone: whatever a page's Collect puts into it is gone on return.
    setup::TAuditPieces audit(cChannels);
    if (!Collect(*m, audit)) return;
    emit StartJobRequested(Job, Text);
}

// ---------------------------------------------------------------- page 2

TQirWeSettingsPage::TQirWeSettingsPage(QWidget* Parent) : TQirWePage(Parent)
{
    // The order matters: widgets first, then the dialogs and connections, then LoadLanguageRes,
    // which looks up labels by object name and tabs by index, and SetNew last because it uses the
    // finished tabs and buttons.
    setObjectName("pgSettings");
    auto* v = new QVBoxLayout(this);
    btnCfgRead = setupui::Named<QPushButton>(this, "btnCfgRead");
    btnCfgWrite = setupui::Named<QPushButton>(this, "btnCfgWrite");
    v->addLayout(setupui::ButtonRow({btnCfgRead, btnCfgWrite}, false));
    lblCfgHint = new QLabel(this);
    v->addWidget(lblCfgHint);
    CfgPages = setupui::Named<QTabWidget>(this, "CfgPages");
    v->addWidget(CfgPages, 1);

    // "Allgemeines"
    auto* general = new QWidget;
    auto* g = new QGridLayout(general);
    gbxInfo = setupui::Named<QGroupBox>(general, "gbxCfgInfo");
    auto* gi = new QGridLayout(gbxInfo);
    auto* lblName = setupui::Named<QLabel>(gbxInfo, "lblCfgName");
    edtName = setupui::Named<QLineEdit>(gbxInfo, "edtName");
    // The limit cuts text set by the program as well as typed text, so a longer name from the
    // model is shown, and collected again, as its first 12 characters.
    edtName->setMaxLength(12);
    gi->addWidget(lblName, 0, 0);
    gi->addWidget(edtName, 0, 1);
    gbxCal = new QGroupBox(general);
    auto* gc = new QGridLayout(gbxCal);
    auto* lblCalDate = setupui::Named<QLabel>(gbxCal, "lblCalDate");
    dtpCalDate = setupui::Named<QDateEdit>(gbxCal, "dtpCalDate");
    dtpCalDate->setCalendarPopup(true);
    // setDate clamps to this range. A model value of 0, which is 1899-12-30, is shown as
    // 2000-01-01 and Collect then reads it back as 36526.
    dtpCalDate->setDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));
    dtpCalDate->setDisplayFormat("yyyy-MM-dd");
    edtCalInfo = setupui::Named<QLineEdit>(gbxCal, "edtCalInfo");
    edtCalInfo->setMaxLength(8);
    gc->addWidget(lblCalDate, 0, 0);
    gc->addWidget(dtpCalDate, 0, 1);
    gc->addWidget(edtCalInfo, 0, 2);
    gbxAnalog = new QGroupBox(general);
    auto* ga = new QGridLayout(gbxAnalog);
    auto* lblPreTime = setupui::Named<QLabel>(gbxAnalog, "lblPreTime");
    // Four digits may be typed; a larger value read is shown, and written back, whole.
    auto* preTime = setupui::Named<TValidateEdit>(gbxAnalog, "edtPreTime");
    preTime->SetMode(vmUnsigned);
    preTime->setMaxLength(4);
    edtPreTime = preTime;
    ga->addWidget(lblPreTime, 0, 0);
    ga->addWidget(edtPreTime, 0, 1);
    gbxPower = new QGroupBox(general);
    auto* gp = new QHBoxLayout(gbxPower);
    chkPowerDown = setupui::Named<QCheckBox>(gbxPower, "chkPowerDown");
    btnCfgPowerOff = setupui::Named<QPushButton>(gbxPower, "btnCfgPowerOff");
    gp->addWidget(chkPowerDown);
    gp->addWidget(btnCfgPowerOff);
    g->addWidget(gbxInfo, 0, 0);
    g->addWidget(gbxCal, 1, 0);
    g->addWidget(gbxAnalog, 2, 0);
    g->addWidget(gbxPower, 3, 0);
    g->setRowStretch(4, 1);
    // The switch-off box is kept but not offered.
    gbxPower->setVisible(true);
    // Just the button is hidden; the box stays on view for chkPowerDown. The button's connection
    // below remains in place, so showing it again is enough to offer the job.
    btnCfgPowerOff->setVisible(false);
    // Tabs are added without a caption. LoadLanguageRes names them by index, so general must stay
    // tab 0 and channels tab 1.
    CfgPages->addTab(general, QString());

    // "Kanäle"
    auto* channels = new QWidget;
    auto* c = new QVBoxLayout(channels);
    lvChannels = setupui::Named<QTreeWidget>(channels, "lvChannels");
    lvChannels->setColumnCount(6);
    lvChannels->setRootIsDecorated(false);
    lvChannels->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvChannels->setSelectionMode(QAbstractItemView::SingleSelection);
    lvChannels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The selection stays visible while the buttons below have the focus.
    QPalette lp = lvChannels->palette();
    lp.setColor(QPalette::Inactive, QPalette::Highlight, lp.color(QPalette::Active, QPalette::Highlight));
    lp.setColor(QPalette::Inactive, QPalette::HighlightedText, lp.color(QPalette::Active, QPalette::HighlightedText));
    lvChannels->setPalette(lp);
    // Grid lines between the cells; the selection keeps the highlight colour.
    lvChannels->setStyleSheet("QTreeView::item { border: 1px solid #d0d0d0; border-left: none; border-top: none; }"
                              "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }");
    c->addWidget(lvChannels, 1);
    auto* cb = new QHBoxLayout;
    btnCfgBase = setupui::Named<QPushButton>(channels, "btnCfgBase");
    btnCfgCal = setupui::Named<QPushButton>(channels, "btnCfgCal");
    btnCfgShow = setupui::Named<QPushButton>(channels, "btnCfgShow");
    cb->addWidget(btnCfgBase);
    cb->addWidget(btnCfgCal);
    cb->addWidget(btnCfgShow);
    cb->addStretch(1);
    c->addLayout(cb);
    CfgPages->addTab(channels, QString());

    // Both dialogs are created once, owned by the page as their Qt parent, and reused for each
    // click, so data from one use must be replaced at the next Execute.
    FFormat = new TfrmChannelFormat(this);
    FCal = new TfrmChannelCal(this);

    // Reading needs nothing from the page, so the job is requested directly; writing has to pass
    // through RequestWrite to bring the model up to date first.
    connect(btnCfgRead, &QPushButton::clicked, this, [this] { emit StartJobRequested(cJobReadChannelConfig, rsStatusRead); });
    connect(btnCfgWrite, &QPushButton::clicked, this, [this] { RequestWrite(cJobWriteChannelConfig, rsStatusWrite); });
    connect(btnCfgPowerOff, &QPushButton::clicked, this, [this] { emit StartJobRequested(cJobSwitchOff, rsStatusWrite); });
    connect(btnCfgBase, &QPushButton::clicked, this, [this] { btnCfgBaseClick(); });
    connect(btnCfgShow, &QPushButton::clicked, this, [this] { btnCfgShowClick(); });
    connect(btnCfgCal, &QPushButton::clicked, this, [this] { btnCfgCalClick(); });
    LoadLanguageRes();
    SetNew(true);
}

// Can be called again after a language change, as it replaces captions and leaves values alone.
// The two labels without a member are fetched by object name and used unchecked, so a name changed
// in the constructor must be changed here too.
void TQirWeSettingsPage::LoadLanguageRes()
{
    lblCfgHint->setText(Q(rsCfgHint));
    btnCfgRead->setText(Q(rsCfgRead));
    btnCfgWrite->setText(Q(rsCfgWrite));
    CfgPages->setTabText(0, Q(rsCfgGeneral));
    CfgPages->setTabText(1, Q(rsCfgChannels));
    gbxInfo->setTitle(Q(rsCfgInfo));
    findChild<QLabel*>("lblCfgName")->setText(Q(rsCfgLoggerName));
    gbxCal->setTitle(Q(rsCfgCal));
    // A QLabel without a buddy prints ampersands as they stand, so "A && B" has to become "A & B"
    // first. Group boxes and buttons resolve the doubled sign themselves and take the text
    // unchanged.
    findChild<QLabel*>("lblCalDate")->setText(L(rsCfgCalDate));
    gbxAnalog->setTitle(Q(rsCfgAnalog));
    findChild<QLabel*>("lblPreTime")->setText(Q(rsCfgPreTime));
    gbxPower->setTitle(Q(rsCfgPower));
    chkPowerDown->setText(Q(rsCfgPowerDown));
    btnCfgPowerOff->setText(Q(rsCfgPowerOff));
    lvChannels->setHeaderLabels({Q(rsColChannel), Q(rsColName), Q(rsColUnit), Q(rsColFormat), Q(rsColChanged),
                                 Q(rsColCal)});
    btnCfgBase->setText(Q(rsCfgBase));
    btnCfgCal->setText(Q(rsCfgAdjust));
    btnCfgShow->setText(Q(rsCfgShow));
}

// Works in one direction: false changes nothing, and Show is what brings the tabs back. The old
// values stay in the hidden widgets until Show overwrites them.
void TQirWeSettingsPage::SetNew(bool bNew)
{
    if (!bNew) return;
    CfgPages->setVisible(false);
    lblCfgHint->setVisible(true);
    btnCfgWrite->setEnabled(false);
}

void TQirWeSettingsPage::Show(const TQir& Qir)
{
    // This explicit show or hide is also the state that Collect later reads back as AnalogVisible.
    gbxAnalog->setVisible(Qir.ADC_MODE != 0);
    FillSettings(Qir);
    lblCfgHint->setVisible(false);
    CfgPages->setVisible(true);
    btnCfgWrite->setEnabled(true);
}

void TQirWeSettingsPage::FillSettings(const TQir& Qir)
{
    TSettingsForm f;
    // The qualifier is required: inside the class the member of the same name hides the free
    // function that fills the form.
    qirwe::FillSettings(Qir, f);
    edtName->setText(Q(f.Name));
    edtCalInfo->setText(Q(f.CalInfo));
    dtpCalDate->setDate(ToQDate(f.CalDate));
    // When the form has no analogue part, the edit keeps its previous text.
    if (f.AnalogVisible) edtPreTime->setText(Q(f.PreTime));
    chkPowerDown->setChecked(f.PowerDown);
    FillChannelList(Qir);
}

// Returns true in every case, so this page does not hold back a write job. The audit argument is
// left unused.
bool TQirWeSettingsPage::Collect(TQir& Qir, setup::TAuditPieces&)
{
    TSettingsForm f;
    f.Name = edtName->text().toStdString();
    f.CalInfo = edtCalInfo->text().toStdString();
    f.CalDate = FromQDate(dtpCalDate->date());
    // isHidden reports the box's own state. isVisible would also be false while the channel tab is
    // in front, and a write from there would then look as if the logger had no analogue part.
    f.AnalogVisible = !gbxAnalog->isHidden();
    f.PreTime = edtPreTime->text().toStdString();
    f.PowerDown = chkPowerDown->isChecked();
    CollectSettings(Qir, f);
    return true;
}

// Rebuilds the list from nothing, which also drops the user's selection. The first row becomes
// current so that the buttons below have a channel to work on.
void TQirWeSettingsPage::FillChannelList(const TQir& Qir)
{
    lvChannels->clear();
    for (int ch : ChannelListChannels(Qir)) {
        auto* row = new QTreeWidgetItem(lvChannels);
        // The channel number is stored with the row because position and number can differ: for
        // channels 0, 2 and 5, row 1 stands for channel 2. It must be set before ShowChannelRow,
        // which reads it.
        row->setData(0, Qt::UserRole, ch);
        ShowChannelRow(row, Qir);
    }
    if (lvChannels->topLevelItemCount() > 0) lvChannels->setCurrentItem(lvChannels->topLevelItem(0));
    // Runs after the rows are filled, since the widths are taken from their contents.
    for (int i = 0; i < lvChannels->columnCount(); ++i) lvChannels->resizeColumnToContents(i);
}

void TQirWeSettingsPage::ShowChannelRow(QTreeWidgetItem* Row, const TQir& Qir)
{
    const TChannelRowText t = ChannelRowText(Qir, Row->data(0, Qt::UserRole).toInt());
    // The order must match the header labels in LoadLanguageRes, and the count must match the six
    // columns set in the constructor.
    const std::string cells[] = {t.Caption, t.Name, t.Unit, t.Format, t.Changed, t.Adjust};
    for (int i = 0; i < 6; ++i) Row->setText(i, Q(cells[i]));
}

int TQirWeSettingsPage::SelectedChannel() const
{
    const QTreeWidgetItem* row = lvChannels->currentItem();
    // Callers test for a value below 0, so channel 0 counts as a valid selection.
    return row ? row->data(0, Qt::UserRole).toInt() : -1;
}

// Renews one row in place after an edit, which keeps the selection and the scroll position that
// FillChannelList would lose.
void TQirWeSettingsPage::RedrawSelectedRow()
{
    if (auto* row = lvChannels->currentItem(); row && Model()) ShowChannelRow(row, *Model());
}

// Shared by two buttons that differ in Mode alone, 0 for btnCfgBase and 1 for btnCfgShow. The
// dialog edits the copy d, and the model is touched after OK, so Cancel needs no undoing.
void TQirWeSettingsPage::EditChannelInfo(int Mode)
{
    const int ch = SelectedChannel();
    TQir* m = Model();
    if (ch < 0 || !m) return;
    TChannelFormatData d = ChannelFormatData(*m, ch, Mode);
    if (!FFormat->Execute(d)) return;
    ApplyChannelFormat(*m, d);
    RedrawSelectedRow();
}

void TQirWeSettingsPage::btnCfgBaseClick() { EditChannelInfo(0); }
void TQirWeSettingsPage::btnCfgShowClick() { EditChannelInfo(1); }

void TQirWeSettingsPage::btnCfgCalClick()
{
    const int ch = SelectedChannel();
    TQir* m = Model();
    // Channels that cannot be adjusted are turned away here, before the dialog opens.
    if (ch < 0 || !m || !ChannelAdjustable(*m, ch)) return;
    TChannelCalData d;
    // Calling an empty std::function throws, so a page whose owner set no SelectedPort passes an
    // empty port name instead.
    d.sPort = SelectedPort ? SelectedPort() : std::string();
    d.nChannel = ch;
    // Must come before Execute: the dialog is reused and the page's model may have changed since
    // the last call. There is no apply step as in EditChannelInfo, because the dialog works on
    // this model itself.
    FCal->SetModel(m);
    if (FCal->Execute(d)) RedrawSelectedRow();
}

// ---------------------------------------------------------------- page 3

TQirWeDisplayPage::TQirWeDisplayPage(QWidget* Parent) : TQirWePage(Parent)
{
    setObjectName("pgDisplay");
    auto* v = new QVBoxLayout(this);
    btnDispRead = setupui::Named<QPushButton>(this, "btnDispRead");
    btnDispWrite = setupui::Named<QPushButton>(this, "btnDispWrite");
    v->addLayout(setupui::ButtonRow({btnDispRead, btnDispWrite}, false));
    lblDispHint = new QLabel(this);
    v->addWidget(lblDispHint);
    DispPages = setupui::Named<QTabWidget>(this, "DispPages");
    DispPages->setAutoFillBackground(true);
    v->addWidget(DispPages, 1);

    auto* startup = new QWidget;
    auto* s = new QVBoxLayout(startup);
    gbxStartup = new QGroupBox(startup);
    auto* gs = new QGridLayout(gbxStartup);
    rbGroupView = setupui::Named<QRadioButton>(gbxStartup, "rbGroupView");
    cbxStartGroup = setupui::Named<QComboBox>(gbxStartup, "cbxStartGroup");
    // The captions run from 1 to 4 but the form uses the index, so the entry "1" is Group 0.
    for (int i = 1; i <= 4; ++i) cbxStartGroup->addItem(QString::number(i));
    rbChannelView = setupui::Named<QRadioButton>(gbxStartup, "rbChannelView");
    cbxStartChannel = setupui::Named<QComboBox>(gbxStartup, "cbxStartChannel");
    gs->addWidget(rbGroupView, 0, 0);
    gs->addWidget(cbxStartGroup, 0, 1);
    gs->addWidget(rbChannelView, 1, 0);
    gs->addWidget(cbxStartChannel, 1, 1);
    s->addWidget(gbxStartup);
    s->addStretch(1);
    DispPages->addTab(startup, QString());

    auto* groups = new QWidget;
    auto* gg = new QGridLayout(groups);
    for (int g = 0; g < 4; ++g) {
        gbxGroups[size_t(g)] = new QGroupBox(groups);
        auto* gl = new QGridLayout(gbxGroups[size_t(g)]);
        for (int l = 0; l < 4; ++l) {
            // The running index ties object names and both arrays together: the fourth line of the
            // third group has g = 2 and l = 3 and gets 4 * 2 + 3 = 11.
            const size_t i = size_t(4 * g + l);
            auto* lbl = new QLabel(gbxGroups[size_t(g)]);
            lbl->setObjectName(QString("lblLine%1").arg(i));
            cbxLineChannel[i] = new QComboBox(gbxGroups[size_t(g)]);
            cbxLineChannel[i]->setObjectName(QString("cbxLineChannel%1").arg(i));
            cbxLineChannel[i]->setMinimumContentsLength(8);
            cbxLineKind[i] = new QComboBox(gbxGroups[size_t(g)]);
            cbxLineKind[i]->setObjectName(QString("cbxLineKind%1").arg(i));
            // Placeholders that LoadLanguageRes fills with text. Their positions are cast to and
            // from TDispKind in Show and Collect, so the order must follow that type.
            for (int k = 0; k < 3; ++k) cbxLineKind[i]->addItem(QString());
            gl->addWidget(lbl, l, 0);
            gl->addWidget(cbxLineChannel[i], l, 1);
            gl->addWidget(cbxLineKind[i], l, 2);
        }
        // Places the groups two by two: g = 1 goes to row 0, column 1 and g = 2 to row 1, column
        // 0.
        gg->addWidget(gbxGroups[size_t(g)], g / 2, g % 2);
    }
    DispPages->addTab(groups, QString());

    // Switching views toggles both buttons, so RadioClick runs twice; it derives everything from
    // the current state, which makes the repeat harmless. The connections precede setChecked below
    // so that the first choice already sets the combo boxes.
    connect(rbGroupView, &QRadioButton::toggled, this, [this] { RadioClick(); });
    connect(rbChannelView, &QRadioButton::toggled, this, [this] { RadioClick(); });
    connect(btnDispRead, &QPushButton::clicked, this, [this] { emit StartJobRequested(cJobReadDisplay, rsStatusRead); });
    connect(btnDispWrite, &QPushButton::clicked, this, [this] { RequestWrite(cJobWriteDisplay, rsStatusWrite); });
    LoadLanguageRes();
    rbGroupView->setChecked(true);
    SetNew(true);
}

void TQirWeDisplayPage::LoadLanguageRes()
{
    lblDispHint->setText(Q(rsDispHint));
    btnDispRead->setText(Q(rsDispRead));
    btnDispWrite->setText(Q(rsDispWrite));
    DispPages->setTabText(0, Q(rsDispStartup));
    DispPages->setTabText(1, Q(rsDispGroups));
    gbxStartup->setTitle(Q(rsDispAfterReset));
    rbGroupView->setText(Q(rsDispGroupView));
    rbChannelView->setText(Q(rsDispChannelView));
    for (int g = 0; g < 4; ++g) {
        gbxGroups[size_t(g)]->setTitle(Q(rsDispGroup) + " " + QString::number(g + 1));
        for (int l = 0; l < 4; ++l) {
            const size_t i = size_t(4 * g + l);
            findChild<QLabel*>(QString("lblLine%1").arg(i))->setText(Q(rsDispLine) + " " + QString::number(l + 1));
            // Replacing the text of an existing item keeps the current index, so a language change
            // does not disturb the user's choice.
            cbxLineKind[i]->setItemText(0, Q(rsDispValue));
            cbxLineKind[i]->setItemText(1, Q(rsDispL1));
            cbxLineKind[i]->setItemText(2, Q(rsDispL2));
        }
    }
}

void TQirWeDisplayPage::RadioClick()
{
    cbxStartGroup->setEnabled(rbGroupView->isChecked());
    cbxStartChannel->setEnabled(rbChannelView->isChecked());
}

void TQirWeDisplayPage::SetNew(bool bNew)
{
    if (!bNew) return;
    DispPages->setVisible(false);
    lblDispHint->setVisible(true);
    btnDispWrite->setEnabled(false);
}

void TQirWeDisplayPage::SetFrozen(bool bFrozen)
{
    setupui::ShowFrozen(DispPages, bFrozen);
    // SetNew and Show leave this button alone, so unfreezing can simply enable it without
    // remembering an earlier state.
    btnDispRead->setEnabled(!bFrozen);
}

// Stores the channel number as item data, so later lookups do not depend on names, which may
// repeat. Clearing loses the current entries, so Show must call this before it selects any.
void TQirWeDisplayPage::FillDisplayLists(const TQir& Qir)
{
    const std::vector<int> chs = DisplayChannels(Qir);
    cbxStartChannel->clear();
    for (int ch : chs) cbxStartChannel->addItem(Q(Qir.GetChName(uint8_t(ch))), ch);
    for (QComboBox* c : cbxLineChannel) {
        c->clear();
        // The blank entry carries -1 and stands for a line without a channel. The start channel
        // list has no such entry.
        c->addItem(" ", -1);
        for (int ch : chs) c->addItem(Q(Qir.GetChName(uint8_t(ch))), ch);
    }
}

void TQirWeDisplayPage::Show(const TQir& Qir)
{
    FillDisplayLists(Qir);
    TDisplayForm f;
    ShowDisplaySettings(Qir, f);
    (f.GroupView ? rbGroupView : rbChannelView)->setChecked(true);
    // setChecked emits nothing when the button was already checked, so the combo boxes are brought
    // into line explicitly.
    RadioClick();
    cbxStartGroup->setCurrentIndex(f.Group);
    // findData gives -1 for a channel that is not in the list; the first listed channel is then
    // selected instead.
    cbxStartChannel->setCurrentIndex(std::max(0, cbxStartChannel->findData(f.StartChannel)));
    for (size_t i = 0; i < 16; ++i) {
        // Here the fallback index 0 is the blank entry, so a line whose channel is not listed
        // appears empty and is collected as -1.
        cbxLineChannel[i]->setCurrentIndex(std::max(0, cbxLineChannel[i]->findData(f.Lines[i].Channel)));
        cbxLineKind[i]->setCurrentIndex(int(f.Lines[i].Kind));
    }
    lblDispHint->setVisible(false);
    DispPages->setVisible(true);
    btnDispWrite->setEnabled(true);
}

// Gathers the group and the start channel whichever view is chosen, so the value of the disabled
// combo box also reaches the form.
bool TQirWeDisplayPage::Collect(TQir& Qir, setup::TAuditPieces&)
{
    TDisplayForm f;
    f.GroupView = rbGroupView->isChecked();
    f.Group = std::max(0, cbxStartGroup->currentIndex());
    // With an empty list currentData is an invalid QVariant and toInt would return 0, which reads
    // as channel 0; the index test yields -1 instead.
    f.StartChannel = cbxStartChannel->currentIndex() < 0 ? -1 : cbxStartChannel->currentData().toInt();
    for (size_t i = 0; i < 16; ++i) {
        f.Lines[i].Channel = cbxLineChannel[i]->currentIndex() < 0 ? -1 : cbxLineChannel[i]->currentData().toInt();
        f.Lines[i].Kind = TDispKind(std::max(0, cbxLineKind[i]->currentIndex()));
    }
    CollectDisplaySettings(Qir, f);
    return true;
}

} // namespace qirwe
