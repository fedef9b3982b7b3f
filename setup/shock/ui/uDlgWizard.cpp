/*
 * Shows the shock settings as five tab pages that the user walks through with arrow buttons, and
 * moves the values between the widgets and the logger image. The caller first loads the image into
 * the controls, then runs the dialog, and writes the choices back if the result asks for it. The
 * page number is held in a member that the tab widget is made to follow, and a copy of the channel
 * groups is kept beside the visible list because its rows carry text and tick only. The
 * translation of codes is left to the free functions of the same names.
 */
#include "setup/shock/ui/uDlgWizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cmath>

#include "setup/shock/uShockTexts.h"

namespace shock {

namespace {

QString U(const std::string& s) { return QString::fromStdString(s); }

QLabel* Text(const std::string& s)
{
    auto* l = new QLabel(U(s));
    l->setWordWrap(true);
    return l;
}

// Day number 0 of the logger's times; both directions count from it, so it must stay the same for
// ToDate and FromDate. Day 2 is the first of January 1900.
const QDate cDayZero(1899, 12, 30);

QDate ToDate(double d) { return cDayZero.addDays(static_cast<qint64>(std::floor(d))); }
QTime ToTime(double d)
{
    const double frac = d - std::floor(d);
    // Rounds to the millisecond, so 0.75 becomes 64800000 ms or 18:00. A fraction that rounds up
    // to a full day wraps to 00:00, and the date is not moved on.
    return QTime(0, 0).addMSecs(static_cast<int>(std::llround(frac * 86400000.0)) % 86400000);
}
double FromDate(const QDate& d) { return static_cast<double>(cDayZero.daysTo(d)); }
double FromTime(const QTime& t) { return QTime(0, 0).msecsTo(t) / 86400000.0; }

// Hands the widget back with its own type, so it can be created, named and assigned in one
// expression.
template <class T>
T* Named(T* w, const char* name)
{
    w->setObjectName(name);
    return w;
}

} // namespace

TDlgWizard::TDlgWizard(QWidget* parent) : QDialog(parent)
{
    setObjectName("DlgWizard");
    setWindowTitle(U(rsWizCaption));
    PageControl1 = Named(new QTabWidget, "PageControl1");
    QWidget* pages[5];
    for (int i = 0; i < 5; ++i) {
        pages[i] = new QWidget;
        PageControl1->addTab(pages[i], U(rsWizStep) + " " + QString::number(i + 1));
    }
    // The steps are chosen by the arrows only: a click on a tab is put back.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        // Putting the page back raises the signal again, but then i equals FPage and the chain
        // ends. MovePage must therefore change FPage before it sets the tab, or its own step would
        // be undone here.
        if (i != FPage) PageControl1->setCurrentIndex(FPage);
    });

    // Left empty here; QirToWizard fills the levels. The two rate boxes get their fixed items in
    // the constructor.
    cbxLevel = Named(new QComboBox, "cbxLevel");
    cbxRate = Named(new QComboBox, "cbxRate");
    for (const auto& s : RateItems()) cbxRate->addItem(QString::fromStdString(s));
    {
        // A layout created on a page gives that page ownership of the widgets added to it, so they
        // are deleted with the dialog.
        auto* g = new QGridLayout(pages[0]);
        g->addWidget(Text(rsWizIntro1), 0, 0, 1, 2);
        g->addWidget(Text(rsWizLevel), 1, 0);
        g->addWidget(cbxLevel, 1, 1);
        g->addWidget(Text(rsWizRate), 2, 0);
        g->addWidget(cbxRate, 2, 1);
        g->setRowStretch(3, 1);
    }

    clbChannels = Named(new QListWidget, "clbChannels");
    cbxChannelsRate = Named(new QComboBox, "cbxChannelsRate");
    for (const auto& s : ChannelsRateItems()) cbxChannelsRate->addItem(QString::fromStdString(s));
    {
        auto* g = new QGridLayout(pages[1]);
        g->addWidget(Text(rsWizIntro2), 0, 0, 1, 2);
        g->addWidget(Text(rsWizChannels), 1, 0, Qt::AlignTop);
        g->addWidget(clbChannels, 1, 1);
        g->addWidget(Text(rsWizRate), 2, 0);
        g->addWidget(cbxChannelsRate, 2, 1);
    }

    // The three buttons end up on the same page, and Qt makes radio buttons with a common parent
    // exclusive without a button group.
    rbnRecStart0 = Named(new QRadioButton(U(rsWizStartNow)), "rbnRecStart0");
    rbnRecStart1 = Named(new QRadioButton(U(rsWizStartAt)), "rbnRecStart1");
    rbnRecStart2 = Named(new QRadioButton(U(rsWizStartButton)), "rbnRecStart2");
    DateTimePicker1 = Named(new QDateEdit, "DateTimePicker1");
    DateTimePicker2 = Named(new QTimeEdit, "DateTimePicker2");
    DateTimePicker3 = Named(new QDateEdit, "DateTimePicker3");
    DateTimePicker4 = Named(new QTimeEdit, "DateTimePicker4");
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker3}) d->setDisplayFormat("yyyy-MM-dd");
    for (QTimeEdit* t : {DateTimePicker2, DateTimePicker4}) t->setDisplayFormat("HH:mm");
    chkStopTime = Named(new QCheckBox(U(rsWizStopAt)), "chkStopTime");
    chkOnlyStart = Named(new QCheckBox(U(rsWizOnlyStart)), "chkOnlyStart");
    {
        auto* g = new QGridLayout(pages[2]);
        g->addWidget(Text(rsWizIntro3), 0, 0, 1, 3);
        g->addWidget(rbnRecStart0, 1, 0);
        g->addWidget(rbnRecStart1, 2, 0);
        g->addWidget(DateTimePicker1, 2, 1);
        g->addWidget(DateTimePicker2, 2, 2);
        g->addWidget(chkStopTime, 3, 0);
        g->addWidget(DateTimePicker3, 3, 1);
        g->addWidget(DateTimePicker4, 3, 2);
        g->addWidget(rbnRecStart2, 4, 0);
        g->addWidget(chkOnlyStart, 4, 1);
        g->addWidget(Text(rsWizSpanNote), 5, 0, 1, 3);
        g->setRowStretch(6, 1);
    }
    // The clicked signal comes from the user, not from setChecked, so SetStartMode can set the
    // buttons without calling itself. Code that changes the mode must call SetStartMode to get the
    // enabled states right.
    connect(rbnRecStart0, &QRadioButton::clicked, this, [this] { SetStartMode(0); });
    connect(rbnRecStart1, &QRadioButton::clicked, this, [this] { SetStartMode(1); });
    connect(rbnRecStart2, &QRadioButton::clicked, this, [this] { SetStartMode(2); });
    connect(chkStopTime, &QCheckBox::clicked, this, [this] { UpdateStopTimeControls(); });

    chkMarker = Named(new QCheckBox(U(rsWizMarker)), "chkMarker");
    chkAlarm = Named(new QCheckBox(U(rsWizAlarm)), "chkAlarm");
    chkLED = Named(new QCheckBox(U(rsWizLed)), "chkLED");
    chkMemory = Named(new QCheckBox(U(rsWizMemory)), "chkMemory");
    {
        auto* l = new QVBoxLayout(pages[3]);
        l->addWidget(Text(rsWizIntro4));
        for (QCheckBox* c : {chkMarker, chkAlarm, chkLED, chkMemory}) l->addWidget(c);
        l->addStretch(1);
    }

    chkFinishWrite = Named(new QCheckBox(U(rsWizFinishWrite)), "chkFinishWrite");
    chkFinishWrite->setChecked(true);
    {
        auto* l = new QVBoxLayout(pages[4]);
        l->addWidget(Text(rsWizIntro5));
        l->addWidget(chkFinishWrite);
        l->addStretch(1);
    }

    btnPrev = Named(new QPushButton("<"), "btnPrev");
    btnNext = Named(new QPushButton(">"), "btnNext");
    btnOK = Named(new QPushButton("OK"), "btnOK");
    btnCancel = Named(new QPushButton(U(rsCancel)), "btnCancel");
    connect(btnPrev, &QPushButton::clicked, this, [this] { MovePage(-1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { MovePage(+1); });
    // The result code carries the decision of the last page: 6 to write the configuration now, 1
    // to take it over without writing. Cancel ends with 2.
    connect(btnOK, &QPushButton::clicked, this, [this] { done(chkFinishWrite->isChecked() ? 6 : 1); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {btnPrev, btnNext, btnOK, btnCancel}) buttons->addWidget(b);
    auto* all = new QVBoxLayout(this);
    all->addWidget(PageControl1, 1);
    all->addLayout(buttons);
    // The design size, or more where a language's texts need it.
    resize(QSize(520, 360).expandedTo(sizeHint()));
    // Freezes the size set just before, so it has to come after the resize.
    setFixedSize(size());
}

int TDlgWizard::Page() const { return FPage; }

void TDlgWizard::MovePage(int Step)
{
    // Stops at the first and last page, index 0 and 4. A step of 0 moves nothing and just brings
    // the tab and the buttons into line with FPage.
    if (Step < 0 && FPage > 0) --FPage;
    if (Step > 0 && FPage < 4) ++FPage;
    PageControl1->setCurrentIndex(FPage);
    btnPrev->setEnabled(FPage > 0);
    // Next and OK change places on the last page, so the dialog can be confirmed only after the
    // user has reached it.
    btnNext->setVisible(FPage < 4);
    btnOK->setVisible(FPage == 4);
    UpdateMarker();
}

// Runs on each page change but acts on the options page (index 3), which comes after the start
// page. The start choice is thus evaluated on entry, whichever direction the user comes from. The
// tick itself is not changed.
void TDlgWizard::UpdateMarker()
{
    // The logger's key serves either the marker or the start.
    if (FPage == 3) chkMarker->setEnabled(!rbnRecStart2->isChecked());
}

// Starts at the first page on each run, as the dialog may be used again. QirToWizard has to come
// first, because without it the level box has no items.
int TDlgWizard::Execute()
{
    FPage = 0;
    MovePage(0);
    const int r = exec();
    // Escape or closing the window makes exec() return 0, which is turned into 2, so the caller
    // sees one code for every kind of cancel.
    return r == 1 || r == 6 ? r : 2;
}

// Enables just the controls that belong to the chosen start. The stop pickers come last because
// their state depends on whether the stop box has been enabled above.
void TDlgWizard::SetStartMode(int Mode)
{
    const bool at = Mode == 1, button = Mode == 2;
    (at ? rbnRecStart1 : button ? rbnRecStart2 : rbnRecStart0)->setChecked(true);
    chkStopTime->setEnabled(at);
    DateTimePicker1->setEnabled(at);
    DateTimePicker2->setEnabled(at);
    chkOnlyStart->setEnabled(button);
    UpdateStopTimeControls();
}

void TDlgWizard::UpdateStopTimeControls()
{
    // The tick is kept while the box is disabled, so going to another start mode and back brings
    // the stop pickers up again as they were.
    const bool on = chkStopTime->isEnabled() && chkStopTime->isChecked();
    DateTimePicker3->setEnabled(on);
    DateTimePicker4->setEnabled(on);
}

void TDlgWizard::QirToWizard(TQirTa& Qir)
{
    // The namespace is needed: inside the class the plain name would find this method instead of
    // the free function.
    const TWizardChoices w = shock::QirToWizard(Qir);
    cbxLevel->clear();
    for (const auto& s : LevelItems()) cbxLevel->addItem(QString::fromStdString(s));
    cbxLevel->setCurrentIndex(w.LevelIndex);
    cbxRate->setCurrentIndex(w.RateIndex);
    // Row i of the list belongs to FChannels[i]. The bits live in this copy, so the rows must not
    // be sorted or removed on their own.
    FChannels = w.Channels;
    clbChannels->clear();
    for (const TChannelItem& c : FChannels) {
        auto* item = new QListWidgetItem(QString::fromStdString(c.Text), clbChannels);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(c.Checked ? Qt::Checked : Qt::Unchecked);
    }
    // With no channel group to offer, the interval has nothing to apply to and is disabled with
    // the list.
    clbChannels->setEnabled(!FChannels.empty());
    cbxChannelsRate->setEnabled(!FChannels.empty());
    cbxChannelsRate->setCurrentIndex(w.ChannelsRateIndex);
    DateTimePicker1->setDate(ToDate(w.StartDate));
    DateTimePicker2->setTime(ToTime(w.StartTime));
    DateTimePicker3->setDate(ToDate(w.StopDate));
    DateTimePicker4->setTime(ToTime(w.StopTime));
    // The stop box must have its tick before SetStartMode runs, which reads it to enable the stop
    // pickers.
    chkStopTime->setChecked(w.StopAtTime);
    SetStartMode(w.StartChoice);
    // UpdateMarker touches this box on its own page only, so a disabled state from an earlier run
    // is lifted here.
    chkMarker->setEnabled(true);
    chkMarker->setChecked(w.Marker);
    chkAlarm->setChecked(w.AckAlarm);
    chkLED->setChecked(w.Led);
    chkMemory->setChecked(w.RingMemory);
}

TWizardChoices TDlgWizard::Choices() const
{
    TWizardChoices w;
    w.LevelIndex = cbxLevel->currentIndex();
    w.RateIndex = cbxRate->currentIndex();
    // Text and bits come from the stored copy and just the ticks from the list; the double bound
    // in the loop keeps the index inside both.
    w.Channels = FChannels;
    for (int i = 0; i < clbChannels->count() && i < static_cast<int>(w.Channels.size()); ++i)
        w.Channels[size_t(i)].Checked = clbChannels->item(i)->checkState() == Qt::Checked;
    w.ChannelsRateIndex = cbxChannelsRate->currentIndex();
    w.StartChoice = rbnRecStart1->isChecked() ? scAtTime : rbnRecStart2->isChecked() ? scPushButton : scImmediately;
    // Date and time are passed on separately as whole days and as a fraction of a day (18:00 is
    // 0.75); WizardToQir joins them.
    w.StartDate = FromDate(DateTimePicker1->date());
    w.StartTime = FromTime(DateTimePicker2->time());
    // Taken as ticked even when disabled. WizardToQir looks at it for a timed start only, and at
    // OnlyStart for a push-button start only.
    w.StopAtTime = chkStopTime->isChecked();
    w.StopDate = FromDate(DateTimePicker3->date());
    w.StopTime = FromTime(DateTimePicker4->time());
    w.OnlyStart = chkOnlyStart->isChecked();
    w.Marker = chkMarker->isChecked();
    w.AckAlarm = chkAlarm->isChecked();
    w.Led = chkLED->isChecked();
    w.RingMemory = chkMemory->isChecked();
    return w;
}

// Reads the widgets at the moment of the call, so it can be used after Execute() has returned, as
// long as the dialog object exists.
void TDlgWizard::WizardToQir(TQirTa& Qir) const { shock::WizardToQir(Choices(), Qir); }

} // namespace shock
