/*
 * Builds the grouped controls of the set-up pages with Qt and keeps their state consistent while
 * jobs run and ports change. A builder parents its widgets to the group or page and writes the
 * pointers through references to the caller's members, so these must be filled before the value,
 * freeze or busy helpers touch the widgets. Values come in through setters and go out through
 * callbacks that react to user input. Port watching and refreshing share the caller's ShowList
 * flag, which decides at the end of a search whether the port list drops open. Limit tables get
 * their cells first and their row heights when shown.
 */
#include "setup/common/ui/uSetupWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTimeEdit>
#include <QApplication>
#include <QVBoxLayout>
#include <utility>

#include "device/uPortSearchOwner.h"
#include "device/uQirPortList.h"
#include "device/ui/uPortCombo.h"
#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uScreenPlace.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "setup/common/uSetupJobs.h"
#include "setup/common/uSetupFields.h"
#include "setup/common/uSetupTexts.h"
#include "setup/common/ui/uSetupStrings.h"

using namespace setup;

namespace setupui {

double PickerDateTime(const QDateEdit* Date, const QTimeEdit* Time)
{
    const QDate d = Date->date();
    // Without a time box the value is midnight, a whole number of days. With one, 18:30:00 adds
    // 66600 / 86400 = 0.770833 of a day.
    const QTime t = Time ? Time->time() : QTime(0, 0);
    return EncodeDate(uint16_t(d.year()), uint16_t(d.month()), uint16_t(d.day())) +
           (t.hour() * 3600 + t.minute() * 60 + t.second()) / 86400.0;
}

// The milliseconds are decoded but not handed to the time box, so a value read back with
// PickerDateTime is in whole seconds. A null Time sets the date alone.
void SetPickers(QDateEdit* Date, QTimeEdit* Time, double Value)
{
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(Value, y, mo, d, h, mi, s, ms);
    Date->setDate(QDate(y, mo, d));
    if (Time) Time->setTime(QTime(h, mi, s));
}

TValidateEdit* RateField(QWidget* Parent, const char* Name, bool Hours)
{
    auto* e = new TValidateEdit(Parent);
    e->setObjectName(Name);
    e->SetMode(vmUnsigned);
    e->setMaxLength(2);
    e->setFixedWidth(36);
    // Hours is captured by value because the check runs on later input, long after this function
    // has returned. The digit limit alone would let 75 through, so minutes and seconds need their
    // own check.
    e->OnValidInput = [Hours](TValidateEdit*, std::string& s, bool&, bool& valid) {
        valid = Hours ? ValidHours(s) : ValidMinSec(s);
    };
    return e;
}

QGroupBox* BuildRateGroup(QWidget* Parent, const TRateWidgets& W)
{
    auto* rate = new QGroupBox(Q(rsSetMainRate), Parent);
    auto* rg = new QGridLayout(rate);
    W.vedH = RateField(rate, "vedH", true);
    W.vedM = RateField(rate, "vedM", false);
    W.vedS = RateField(rate, "vedS", false);
    rg->addWidget(new QLabel("t1=", rate), 0, 0);
    // The pairs fill columns 1 to 6: vedH 1, "h" 2, vedM 3, "min" 4, vedS 5, "s" 6. The second row
    // spans these same six columns.
    int col = 1;
    for (auto [e, u] : {std::pair{W.vedH, "h"}, {W.vedM, "min"}, {W.vedS, "s"}}) {
        rg->addWidget(e, 0, col++);
        rg->addWidget(new QLabel(u, rate), 0, col++);
    }
    rg->addWidget(new QLabel("t2=", rate), 1, 0);
    // The t2 fields have a container of their own so that the window can show or hide them with
    // one call, in exchange for Label14.
    W.Rate2Fields = new QWidget(rate);
    auto* r2 = new QHBoxLayout(W.Rate2Fields);
    r2->setContentsMargins(0, 0, 0, 0);
    W.vedH2 = RateField(W.Rate2Fields, "vedH2", true);
    W.vedM2 = RateField(W.Rate2Fields, "vedM2", false);
    W.vedS2 = RateField(W.Rate2Fields, "vedS2", false);
    for (auto [e, u] : {std::pair{W.vedH2, "h"}, {W.vedM2, "min"}, {W.vedS2, "s"}}) {
        r2->addWidget(e);
        r2->addWidget(new QLabel(u, W.Rate2Fields));
    }
    rg->addWidget(W.Rate2Fields, 1, 1, 1, 6);
    W.Label14 = new QLabel(Q(rsSetNotAvailable), rate);
    // Label14 lies on the same cells as Rate2Fields and nothing is hidden here, so the window has
    // to decide which of the two is seen.
    rg->addWidget(W.Label14, 1, 1, 1, 6);
    return rate;
}

void ConnectStartModes(QWidget* Owner, const std::array<QRadioButton*, 4>& Buttons,
                       const std::function<void(int Mode)>& Clicked)
{
    // The position in Buttons is the mode handed on. The clicked signal does not fire on
    // setChecked, so filling the page from a record does not call Clicked. Owner as context ends
    // the connections when it is destroyed.
    for (int m = 0; m < 4; ++m) QObject::connect(Buttons[size_t(m)], &QRadioButton::clicked, Owner, [Clicked, m] { Clicked(m); });
}

// The radio buttons exclude one another because they share the group box as parent. Qt's default
// tab order follows the order of creation, so moving a block here also moves its place in the
// keyboard order.
QGroupBox* BuildStartGroup(QWidget* Parent, const TStartWidgets& W, const QString& DateFormat,
                           const QString& TimeFormat, QGridLayout*& Grid)
{
    auto* control = new QGroupBox(Q(rsSetRecControl), Parent);
    auto* kg = new QGridLayout(control);
    W.rbnRecStart0 = new QRadioButton(Q(rsSetStartNow), control);
    W.rbnRecStart0->setObjectName("rbnRecStart0");
    W.rbnRecStart1 = new QRadioButton(Q(rsSetStartAt), control);
    W.rbnRecStart1->setObjectName("rbnRecStart1");
    auto pickers = [&](QDateEdit*& Date, const char* DateName, QTimeEdit*& Time, const char* TimeName) {
        Date = new QDateEdit(control);
        Date->setObjectName(DateName);
        Date->setDisplayFormat(DateFormat);
        Time = new QTimeEdit(control);
        Time->setObjectName(TimeName);
        Time->setDisplayFormat(TimeFormat);
    };
    pickers(W.DateTimePicker1, "DateTimePicker1", W.DateTimePicker2, "DateTimePicker2");
    W.chkStopTime = new QCheckBox(Q(rsSetStopAt), control);
    W.chkStopTime->setObjectName("chkStopTime");
    pickers(W.DateTimePicker3, "DateTimePicker3", W.DateTimePicker4, "DateTimePicker4");
    W.rbnRecStart2 = new QRadioButton(Q(rsSetStartButton), control);
    W.rbnRecStart2->setObjectName("rbnRecStart2");
    W.chkOnlyStart = new QCheckBox(Q(rsSetOnlyStart), control);
    W.chkOnlyStart->setObjectName("chkOnlyStart");
    W.rbnRecStart3 = new QRadioButton(Q(rsSetStartInput), control);
    W.rbnRecStart3->setObjectName("rbnRecStart3");
    W.cbxRecLevel = new QComboBox(control);
    W.cbxRecLevel->setObjectName("cbxRecLevel");
    // The order matters: ReadRecordingGroups takes index 1 as the high level and
    // ShowRecordingGroups sets the index the same way.
    W.cbxRecLevel->addItems({Q(rsSetLowActive), Q(rsSetHighActive)});
    W.chkLimitEn = new QCheckBox(Q(rsSetLimitsActive), control);
    W.chkLimitEn->setObjectName("chkLimitEn");
    // The button belongs to the group but gets no grid cell here. The caller places it through
    // Grid, in row 5 from column 1 on.
    W.btnShock = new QPushButton(Q(rsSetShock), control);
    W.btnShock->setObjectName("btnShock");
    kg->addWidget(W.rbnRecStart0, 0, 0);
    kg->addWidget(W.rbnRecStart1, 1, 0);
    kg->addWidget(W.DateTimePicker1, 1, 1);
    kg->addWidget(W.DateTimePicker2, 1, 2);
    kg->addWidget(W.chkStopTime, 2, 0);
    kg->addWidget(W.DateTimePicker3, 2, 1);
    kg->addWidget(W.DateTimePicker4, 2, 2);
    kg->addWidget(W.rbnRecStart2, 3, 0);
    kg->addWidget(W.chkOnlyStart, 3, 1);
    kg->addWidget(W.rbnRecStart3, 4, 0);
    kg->addWidget(W.cbxRecLevel, 4, 1);
    kg->addWidget(W.chkLimitEn, 5, 0);
    Grid = kg;
    return control;
}

QGroupBox* BuildOptionsGroup(QWidget* Parent, QCheckBox*& CheckBox1, QCheckBox*& CheckBox2, QVBoxLayout*& Layout)
{
    auto* options = new QGroupBox(Q(rsSetOptions), Parent);
    Layout = new QVBoxLayout(options);
    CheckBox1 = setupui::Named<QCheckBox>(options, "CheckBox1", Q(rsSetBlueLed));
    CheckBox2 = setupui::Named<QCheckBox>(options, "CheckBox2", Q(rsSetRingBuffer));
    return options;
}

QVBoxLayout* BuildPanel(QWidget* Page, QWidget*& Panel7)
{
    auto* outer = new QVBoxLayout(Page);
    Panel7 = new QWidget(Page);
    Panel7->setObjectName("Panel7");
    // The stretch of 1 gives spare height to Panel7, so a button row added below keeps its natural
    // height.
    outer->addWidget(Panel7, 1);
    return outer;
}

// Needs the layout that BuildPanel returned. The buttons are children of Page, not of Panel7, so
// locking Panel7 leaves them usable.
void AddRecordButtons(QWidget* Page, QVBoxLayout* Outer, QPushButton*& btnRecStart, QPushButton*& btnRecStop)
{
    auto* buttons = new QHBoxLayout;
    btnRecStart = setupui::Named<QPushButton>(Page, "btnRecStart", Q(rsSetWriteBasic));
    btnRecStop = setupui::Named<QPushButton>(Page, "btnRecStop", Q(rsSetStopRecording));
    buttons->addStretch();
    buttons->addWidget(btnRecStart);
    buttons->addWidget(btnRecStop);
    Outer->addLayout(buttons);
}

QGroupBox* BuildGeneralGroup(QWidget* Parent, const TGeneralWidgets& W, int PortBoxWidth)
{
    W.gbxGeneral = new QGroupBox(Parent);
    QGroupBox* box = W.gbxGeneral;
    box->setObjectName("gbxGeneral");
    auto* g = new QGridLayout(box);
    g->addWidget(new QLabel(Q(rsSetType), box), 0, 0);
    W.lblType = new QLabel(box);
    W.lblType->setObjectName("lblType");
    g->addWidget(W.lblType, 0, 1, 1, 2);
    W.lblDispName = new QLabel(Q(rsSetName), box);
    W.lblDispName->setObjectName("lblDispName");
    g->addWidget(W.lblDispName, 1, 0);
    W.lblName = new QLabel(box);
    W.lblName->setObjectName("lblName");
    g->addWidget(W.lblName, 1, 1, 1, 2);
    g->addWidget(new QLabel(Q(rsSetPort), box), 2, 0);
    W.cbxInterfacePort = new QComboBox(box);
    W.cbxInterfacePort->setObjectName("cbxInterfacePort");
    W.cbxInterfacePort->setMinimumWidth(PortBoxWidth);
    g->addWidget(W.cbxInterfacePort, 2, 1);
    W.sbnInterfaceRefresh = new QToolButton(box);
    W.sbnInterfaceRefresh->setObjectName("sbnInterfaceRefresh");
    W.sbnInterfaceRefresh->setText("...");
    g->addWidget(W.sbnInterfaceRefresh, 2, 2);
    // The values stand beside their labels; the room left stays on the right.
    g->setColumnStretch(3, 1);
    return box;
}

// The timer keeps references, not copies, so Search, Watcher, Handle and ShowList must outlive
// Window's use of it. Handle must be a real HWND variable, since a temporary would be gone by the
// first tick.
QTimer* StartPortWatch(QWidget* Window, TPortSearchOwner& Search, TPortChangeWatcher& Watcher, const HWND& Handle,
                       bool& ShowList)
{
    auto* timer = new QTimer(Window);
    timer->setInterval(1000);
    QObject::connect(timer, &QTimer::timeout, Window, [&Search, &Watcher, &Handle, &ShowList] {
        if (Search.Poll(Watcher, Handle)) ShowList = false;
    });
    timer->start();
    return timer;
}

void ConnectPortRefresh(QToolButton* Button, QWidget* Window, TPortSearchOwner& Search, const HWND& Handle,
                        bool& ShowList)
{
    QObject::connect(Button, &QToolButton::clicked, Window, [&Search, &Handle, &ShowList] {
        // Set before the search starts, so that a result finds the flag in place however early it
        // arrives. The references captured here must live as long as the connection.
        ShowList = true;
        Search.Start(Handle, mptLIST);
    });
}

QLabel* AddStatusBar(QWidget* Window, QVBoxLayout* Layout)
{
    // A long status text is elided (whole in its tool tip): it never widens the window.
    auto* bar = new TElidedLabel(Window);
    bar->setObjectName("StatusBar1");
    bar->setFrameShape(QFrame::StyledPanel);
    Layout->addWidget(bar);
    return bar;
}

void LimitTextField(QLineEdit* Edit, int Chars)
{
    Edit->setMaxLength(Chars);
    // As wide as Chars of a wide letter, with the frame and margins the style gives a field.
    QStyleOptionFrame o;
    o.initFrom(Edit);
    // Measured with the font the field has now; a later font change does not widen it. With 10
    // characters and a W of 11 pixels the text takes 110 pixels, to which the style's frame and 8
    // spare pixels are added.
    const QSize text(Edit->fontMetrics().horizontalAdvance(QString(Chars, u'W')), Edit->fontMetrics().height());
    Edit->setMinimumWidth(Edit->style()->sizeFromContents(QStyle::CT_LineEdit, &o, text, Edit).width() + 8);
}

// Edited receives the column but not the row, so the caller's function has to know its row itself.
// The table takes ownership of the cell widgets.
void AddLimitValueCells(QTableWidget* Table, int Row, int ColL1, int ColL2,
                        const std::function<void(int Col, float Value)>& Edited)
{
    for (int c : {ColL1, ColL2}) {
        auto* e = new TValidateEdit(Table);
        e->SetMode(vmFloat);
        e->setMaxLength(14);
        Table->setCellWidget(Row, c, e);
        // The rule of every limit table: a cell the user edited hands on what
        // it reads when the edit ends (an emptied cell reads 0); a cell not
        // edited keeps the exact value it shows rounded.
        QObject::connect(e, &QLineEdit::editingFinished, Table, [Edited, c, e] {
            // Qt also emits editingFinished when the focus leaves an untouched field. Without this
            // test, tabbing through a cell that shows 21.5 for 21.456 would overwrite the exact
            // value.
            if (!e->isModified()) return;
            // Cleared before the call, so that a second signal for the same edit, such as Return
            // followed by loss of focus, or a focus change caused by Edited, does not report it
            // twice.
            e->setModified(false);
            Edited(c, float(e->FloatValue()));
        });
    }
}

// The cast is unchecked: AddLimitValueCells must have filled this row with the same columns
// before. Setting the text of a line edit clears its modified mark, so loaded values are not
// reported as edits.
void SetLimitValueCells(QTableWidget* Table, int Row, int ColL1, int ColL2, const std::string& L1,
                        const std::string& L2)
{
    static_cast<TValidateEdit*>(Table->cellWidget(Row, ColL1))->setText(Q(L1));
    static_cast<TValidateEdit*>(Table->cellWidget(Row, ColL2))->setText(Q(L2));
}

namespace {

// SizeLimitRows counts on the same 40 pixels for the title row, so the two have to change
// together.
constexpr int cLimitTitleHeight = 40;

// Reacts to Show alone. When rows are hidden or the height changes while the table is visible,
// SizeLimitRows has to be called directly. The filter is a child of the table and goes with it.
class TLimitRowsOnShow : public QObject {
public:
    explicit TLimitRowsOnShow(QTableWidget* Table) : QObject(Table), FTable(Table) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == FTable && e->type() == QEvent::Show) SizeLimitRows(FTable);
        // False lets the table go on to handle the event itself.
        return false;
    }

private:
    QTableWidget* FTable;
};

} // namespace

// Meant for one call per table, since another call would install a second filter and size the rows
// twice.
void KeepLimitRowsSized(QTableWidget* Table)
{
    Table->horizontalHeader()->setFixedHeight(cLimitTitleHeight);
    Table->installEventFilter(new TLimitRowsOnShow(Table));
}

void SizeLimitRows(QTableWidget* Table)
{
    int shown = 0;
    for (int r = 0; r < Table->rowCount(); ++r) shown += !Table->isRowHidden(r);
    // The table asks for the room of all its rows at their full height, so
    // that on a low window its page scrolls (every row seen at once on it)
    // rather than the table inside the page.
    // (The rows are 30 high once (height - 40) / (1 + rows) exceeds 30.)
    Table->setMinimumHeight(40 + 31 * (1 + shown) + 2 * Table->frameWidth());
    bool scroll = false;
    // The table may still have its old, lower height until the layout runs, so the new minimum
    // counts if it is larger. With 4 rows shown and a frame of 1 the minimum is 40 + 31 * 5 + 2 =
    // 197; less the frame, (195 - 40) / 5 = 31 exceeds 30, so the rows get their full height.
    const int h = setup::LimitRowHeight(std::max(Table->height(), Table->minimumHeight()) - 2 * Table->frameWidth(),
                                        shown, scroll);
    // Hidden rows get the height too and have it ready when they are shown; setting it does not
    // reveal them.
    for (int r = 0; r < Table->rowCount(); ++r) Table->setRowHeight(r, h);
    Table->setVerticalScrollBarPolicy(scroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

QPushButton* AddLimitsBackButton(QWidget* Page, QVBoxLayout* Layout)
{
    auto* b = setupui::Named<QPushButton>(Page, "btnLimitsBack", "<");
    Layout->addWidget(b, 0, Qt::AlignLeft);
    return b;
}

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> Buttons, bool AtRight)
{
    // The row has no parent yet; the caller must add it to a layout, which then owns it.
    auto* row = new QHBoxLayout;
    if (AtRight) row->addStretch(1);
    for (QPushButton* b : Buttons) row->addWidget(b);
    if (!AtRight) row->addStretch(1);
    return row;
}

// Captions and click handlers are left to the caller.
QHBoxLayout* OkCancelRow(QWidget* Dialog, QPushButton*& btnOK, QPushButton*& btnCancel)
{
    btnOK = new QPushButton(Dialog);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel = new QPushButton(Dialog);
    btnCancel->setObjectName("btnCancel");
    return ButtonRow({btnOK, btnCancel});
}

void AddFormatControls(QWidget* Page, QVBoxLayout* Layout, const TFormatWidgets& W, const char* MemoName,
                       const char* BarName)
{
    W.Memo = new QPlainTextEdit(Page);
    W.Memo->setObjectName(MemoName);
    W.Memo->setReadOnly(true);
    Layout->addWidget(W.Memo, 1);
    W.Bar = new QProgressBar(Page);
    W.Bar->setObjectName(BarName);
    W.Bar->setRange(0, 100);
    W.Bar->setValue(0);
    Layout->addWidget(W.Bar);
    W.btnFormat = new QPushButton(Page);
    W.btnFormat->setObjectName("btnFormat");
    Layout->addWidget(W.btnFormat, 0, Qt::AlignRight);
}

void ShowFrozen(QWidget* Area, bool Frozen)
{
    if (Frozen) {
        QPalette p = Area->palette();
        // A TColor holds blue in its high byte, so this is red 142, green 210, blue 240, a light
        // blue.
        p.setColor(QPalette::Window, TColorToQColor(0xF0D28E));
        for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Base})
            p.setColor(QPalette::Disabled, r, p.color(QPalette::Active, r));
        Area->setPalette(p);
    } else {
        // An empty palette sets no colour of its own, so the area takes its parent's colours
        // again.
        Area->setPalette(QPalette());
    }
    // A plain widget does not paint its Window colour unless it fills its background, so the tint
    // would stay unseen.
    Area->setAutoFillBackground(Frozen);
    // Children are locked through the parent and keep their own enabled state, which is what
    // OwnEnabled relies on.
    Area->setEnabled(!Frozen);
}

// Before must survive from freeze to thaw, and a second freeze in between would store the locked
// state as the one to restore. With tabs on, off, on and Kept 0, freezing leaves on, off, off and
// thawing brings back on, off, on.
void FreezeOtherTabs(QTabWidget* Tabs, int Kept, bool Frozen, std::vector<bool>& Before)
{
    if (Frozen) {
        Before.assign(size_t(Tabs->count()), true);
        for (int i = 0; i < Tabs->count(); ++i) {
            Before[size_t(i)] = Tabs->isTabEnabled(i);
            if (i != Kept) Tabs->setTabEnabled(i, false);
        }
        return;
    }
    // The size test leaves tabs added since the freeze as they are, and makes a thaw without a
    // freeze do nothing.
    for (int i = 0; i < Tabs->count() && size_t(i) < Before.size(); ++i) Tabs->setTabEnabled(i, Before[size_t(i)]);
    Before.clear();
}

void SetFrameBusy(QWidget* Window, std::initializer_list<QWidget*> Locked, QWidget* Cancel, QWidget* Exit, bool Busy)
{
    if (Busy) Window->setCursor(Qt::WaitCursor);
    else Window->unsetCursor();
    // The end of a job enables all of Locked without regard to its earlier state, so a control
    // that should stay off must be disabled again afterwards. Cancel must not lie inside a locked
    // widget, or it could not be clicked.
    for (QWidget* w : Locked) w->setEnabled(!Busy);
    Cancel->setVisible(Busy);
    Exit->setVisible(!Busy);
}

void ShowPortSearchResult(TPortComboBox& Ports, QComboBox* Box, bool ShowList)
{
    // Filled first, because the count below decides whether there is anything to drop down. An
    // empty result closes the list even when it was asked for.
    FillPortCombo(Ports);
    if (ShowList && Box->count() > 0) Box->showPopup();
    else Box->hidePopup();
}

void ShowJobError(int Code, const std::function<void(const std::string&)>& ShowStatus)
{
    QApplication::beep();
    const setup::TJobError e = setup::JobErrorReport(Code);
    // The status text is set before the box appears, so the window already shows the error behind
    // it.
    ShowStatus(e.Text);
    if (e.Box) QirDlg.ShowErrMsg(e.Text);
}

} // namespace setupui
