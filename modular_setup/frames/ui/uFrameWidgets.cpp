/*
 * Builds and runs the controls that module frames share: the record groups with rate, divider and
 * full-memory choice, and one channel's name, unit, limits and decimal point. In both classes Show
 * puts read settings into the controls, validation hooks check what is typed, and Settings or
 * Limits collects the values again. What the widgets cannot hold is kept beside them: the interval
 * in MeasRate, and a stored decimal point or verdict as a dynamic property on its list. ApplyMode
 * then narrows the controls to the access mode.
 */
#include "modular_setup/frames/ui/uFrameWidgets.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/ui/uFrameCaptions.h"
#include "modular_setup/ui/uBaseFrame.h"
#include "modular_setup/uModuleText.h"

namespace modsetup {

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }
QString R(const TResString& s) { return QString::fromStdString(LoadResText(s)); }
QString Q32(const std::u32string& s) { return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size())); }

template <class T>
T* Named(T* w, const std::string& name)
{
    w->setObjectName(QString::fromStdString(name));
    return w;
}
} // namespace


TFocusToggleBox::TFocusToggleBox(const QString& Text, QWidget* Parent) : QCheckBox(Text, Parent) {}

// OnEnter runs only when the focus really moves to the box. Returning to the window or closing a
// popup also delivers a focus event, and without the early return that would trigger the action
// again. The base class goes first so that normal focus handling is kept in either case.
void TFocusToggleBox::focusInEvent(QFocusEvent* e)
{
    QCheckBox::focusInEvent(e);
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    if (OnEnter) OnEnter(this);
}

// Copies the rows in the order given and keeps duplicates. The copies still point at the original
// handles, which must outlive the result.
std::vector<language1v1::TLanguageRes> JoinTexts(std::initializer_list<std::span<const language1v1::TLanguageRes>> Parts)
{
    std::vector<language1v1::TLanguageRes> r;
    for (auto p : Parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}

// Remembers the decimal point as stored next to the one the list shows, until the user picks an
// item. The activated signal comes from user choices only, so setCurrentIndex in code does not
// clear the value.
void KeepStoredDP(QComboBox* Choice, int StoredDP)
{
    // The list may be filled many times; the flag keeps the handler connected just once.
    if (!Choice->property("StoredDPWatched").toBool()) {
        QObject::connect(Choice, &QComboBox::activated, Choice, [Choice] { Choice->setProperty("StoredDP", -1); });
        Choice->setProperty("StoredDPWatched", true);
    }
    Choice->setProperty("StoredDP", StoredDP);
}

// -1 means there is no stored value to keep: either none was ever set or the user has chosen
// since.
int StoredDPOf(const QComboBox* Choice)
{
    const QVariant v = Choice->property("StoredDP");
    return v.isValid() ? v.toInt() : -1;
}

void ShowChoiceVerdict(QComboBox* Choice, bool Valid, const QString& Hint)
{
    // The verdict is kept on the list itself so that ChoiceValid can read it later without
    // repeating the check.
    Choice->setProperty("valid", Valid);
    QPalette p; // empty: the parent's colours
    if (!Valid)
        for (QPalette::ColorRole r : {QPalette::Button, QPalette::Base, QPalette::Window}) p.setColor(r, Qt::red);
    Choice->setPalette(p);
    Choice->setToolTip(Valid ? QString() : Hint);
}

// A list that was never judged has no property and counts as valid.
bool ChoiceValid(const QComboBox* Choice)
{
    const QVariant v = Choice->property("valid");
    return !v.isValid() || v.toBool();
}

// Returns whether the trimmed text converts to a number; callers that need certainty must check
// the result or validate the field first.
bool EditValue(const TValidateEdit* Edit, double& Value)
{
    return TryTextToFloat(Edit->text().trimmed().toStdString(), Value);
}

QString ValueText(double Value) { return QString::fromStdString(FloatToText(Value)); }

// ---- record controls ----

TRecordControls::TRecordControls(TBaseFrame* F, std::span<const TRateItem> Rates)
{
    QWidget* body = F->Body;
    // The group's caption label is its title, as the other groups have theirs:
    // beside the rate's label it would say "Measurement" twice.
    GrBoxMeas = Named(new QGroupBox(R(rsCapMeasurement), body), "GrBoxMeas");
    LGrBoxMeas = Named(new QLabel(R(rsCapMeasurement), GrBoxMeas), "LGrBoxMeas");
    LGrBoxMeas->hide();
    LMeasrate = Named(new QLabel(R(rsCapMeasRate), GrBoxMeas), "LMeasrate");
    CBoxRate = Named(new QComboBox(GrBoxMeas), "CBoxRate");
    auto* lm = new QHBoxLayout(GrBoxMeas);
    lm->addWidget(LMeasrate);
    lm->addWidget(CBoxRate);
    lm->addStretch();

    GrBoxRecord = Named(new QGroupBox(R(rsCapRecord), body), "GrBoxRecord");
    ChkBoxRecActive = Named(new QCheckBox(R(rsCapRecActive), GrBoxRecord), "ChkBoxRecActive");
    LSaveAfter = Named(new QLabel(R(rsCapSaveAfter), GrBoxRecord), "LSaveAfter");
    RecRate = Named(new TValidateEdit(GrBoxRecord), "RecRate");
    RecRate->SetMode(vmUnsigned);
    RecRate->setMaxLength(3);
    RecRate->setMaximumWidth(RecRate->fontMetrics().horizontalAdvance("00000"));
    // The hook can only tighten the verdict: v stays false if it arrives false, and otherwise the
    // text must be a whole number that ValidDivider accepts.
    RecRate->OnValidInput = [](TValidateEdit*, std::string& t, bool&, bool& v) {
        int n = 0;
        v = v && TryTextToInt(t, n) && ValidDivider(n);
    };
    LMeasurements = Named(new QLabel(R(rsCapMeasurements), GrBoxRecord), "LMeasurements");
    LMem = Named(new QLabel(R(rsCapMem), GrBoxRecord), "LMem");
    LMemSize = Named(new QLabel(R(rsCapMemSize), GrBoxRecord), "LMemSize");
    auto* lr = new QGridLayout(GrBoxRecord);
    lr->addWidget(ChkBoxRecActive, 0, 0);
    lr->addWidget(LSaveAfter, 0, 1);
    lr->addWidget(RecRate, 0, 2);
    lr->addWidget(LMeasurements, 0, 3);
    lr->addWidget(LMem, 1, 0);
    lr->addWidget(LMemSize, 1, 1, 1, 3);

    GrBoxFull = Named(new QGroupBox(R(rsCapFull), body), "GrBoxFull");
    LRecord = Named(new QLabel(R(rsCapRecord), GrBoxFull), "LRecord");
    RBtnOverwrite =
        Named(new QRadioButton(R(rsCapOverwrite), GrBoxFull), "RBtnOverwrite");
    // TranslateDesignTexts finds this tool tip by its exact German wording, so it must stay
    // identical to the row in SharedDesignTexts. The same holds for the tip of RBtnStop.
    RBtnOverwrite->setToolTip(U("Achtung: Auch nicht ausgelesene Daten werden überschrieben!"));
    RBtnStop = Named(new QRadioButton(R(rsCapStop), GrBoxFull), "RBtnStop");
    RBtnStop->setToolTip(U("Vorsicht: Nicht gelesene Daten belegen immer Speicher"));
    auto* lf = new QGridLayout(GrBoxFull);
    lf->addWidget(LRecord, 0, 0);
    lf->addWidget(RBtnOverwrite, 0, 1);
    lf->addWidget(RBtnStop, 1, 1);

    GrBoxTest = Named(new QGroupBox(R(rsCapTest), body), "GrBoxTest");
    ChkBoxRamp = Named(new QCheckBox(R(rsCapRamp), GrBoxTest), "ChkBoxRamp");
    (new QHBoxLayout(GrBoxTest))->addWidget(ChkBoxRamp);

    // The handlers capture this, so the object must stay at its address while the controls can
    // signal. F as context ends the connections when the frame is destroyed.
    QObject::connect(ChkBoxRecActive, &QCheckBox::toggled, F, [this] { RecActiveChanged(); });
    QObject::connect(CBoxRate, &QComboBox::activated, F, [this] { RateExit(); });
    SetRates({Rates.begin(), Rates.end()});
    // No toggled signal has come yet, so the divider fields are brought into line with the
    // unchecked box by hand.
    RecActiveChanged();
}

// Replaces the selectable rates but not MeasRate, so the interval to be written stays as it was
// until Show, Defaults or RateExit sets it.
void TRecordControls::SetRates(std::vector<TRateItem> Rates)
{
    FRates = std::move(Rates);
    const QSignalBlocker b(CBoxRate);
    // The position is kept, not the caption. With 6 old rates, index 5 is restored only if the new
    // list also has at least 6 items.
    const int keep = CBoxRate->currentIndex();
    CBoxRate->clear();
    for (const auto& r : FRates) CBoxRate->addItem(U(r.Caption));
    if (keep >= 0 && keep < CBoxRate->count()) CBoxRate->setCurrentIndex(keep);
}

void TRecordControls::RecActiveChanged()
{
    const bool on = ChkBoxRecActive->isChecked();
    // The divider fields need both the ticked box and an enabled group, so ticking cannot wake
    // them in a read-only frame.
    for (QWidget* w : {static_cast<QWidget*>(LSaveAfter), static_cast<QWidget*>(RecRate),
                       static_cast<QWidget*>(LMeasurements)})
        w->setEnabled(on && GrBoxRecord->isEnabled());
}

// ShowRate picks the item for the stored interval and may supply an extra text for it. That text
// is appended after the table's rates, at index FRates.size(); an extra item from an earlier call
// is removed first, so the list never collects several.
void TRecordControls::Show(const TRecordSettings& S, bool Internal, int Fallback)
{
    ChkBoxRamp->setChecked(S.Ramp);
    const TRateShown r = ShowRate(FRates, S.Interval, Internal, Fallback);
    while (CBoxRate->count() > static_cast<int>(FRates.size())) CBoxRate->removeItem(CBoxRate->count() - 1);
    if (!r.ExtraItem.empty()) CBoxRate->addItem(QString::fromStdString(r.ExtraItem));
    CBoxRate->setCurrentIndex(r.Item);
    // Settings takes the interval from here and not from the list's text.
    MeasRate = r.Interval;
    RecRate->setText(QString::number(S.Divider));
    RecRate->IsValid();
    ChkBoxRecActive->setChecked(S.RecActive);
    // setChecked signals only when the state changes, so the fields are updated directly for the
    // case where it stays the same.
    RecActiveChanged();
    (S.Overwrite ? RBtnOverwrite : RBtnStop)->setChecked(true);
}

// Cfg is passed through untouched for the caller's conversion. The divider is taken as typed, so
// DividerValid should have succeeded beforehand.
TRecordSettings TRecordControls::Settings(uint8_t Cfg) const
{
    TRecordSettings s;
    s.Cfg = Cfg;
    s.Ramp = ChkBoxRamp->isChecked();
    s.Interval = MeasRate;
    s.Divider = static_cast<uint32_t>(EditNumber(RecRate));
    s.RecActive = ChkBoxRecActive->isChecked();
    s.Overwrite = RBtnOverwrite->isChecked();
    return s;
}

// Item and Interval must describe the same rate: setCurrentIndex does not emit activated, so
// RateExit does not run and nothing else would bring MeasRate into line.
void TRecordControls::Defaults(int Item, uint32_t Interval)
{
    ChkBoxRamp->setChecked(false);
    CBoxRate->setCurrentIndex(Item);
    MeasRate = Interval;
    RecRate->setText("1");
    RecRate->IsValid();
    ChkBoxRecActive->setChecked(true);
    RBtnStop->setChecked(true);
}

void TRecordControls::RateExit()
{
    const int i = CBoxRate->currentIndex();
    const QString text = CBoxRate->currentText();
    // While the list is editable, the index can still name the old item after other text was
    // typed. Only if the text equals that item's caption is the table's interval used; otherwise
    // the text is converted below.
    if (i >= 0 && i < static_cast<int>(FRates.size()) && text == U(FRates[size_t(i)].Caption)) {
        MeasRate = FRates[size_t(i)].Interval;
        return;
    }
    MeasRate = RateFromText(FRates, text.toStdString());
    const QString v = QString::number(MeasRate);
    const QSignalBlocker b(CBoxRate);
    // One extra item is reused for typed rates. With 6 table rates it sits at index 6, and a
    // second typed rate overwrites it instead of adding index 7.
    if (CBoxRate->count() > static_cast<int>(FRates.size())) CBoxRate->setItemText(static_cast<int>(FRates.size()), v);
    else CBoxRate->addItem(v);
    CBoxRate->setCurrentIndex(static_cast<int>(FRates.size()));
    // Shows the interval that was actually taken in place of what was typed. It has no effect on a
    // list that is not editable.
    CBoxRate->setEditText(v);
}

void TRecordControls::ApplyMode(TAccessMode Mode)
{
    const bool internal = Mode == TAccessMode::Intern;
    GrBoxTest->setVisible(internal);
    CBoxRate->setEditable(internal);
    // The line edit exists only once the list is editable, so this must follow setEditable.
    // editingFinished also catches a typed rate that is left by moving the focus, without choosing
    // an item.
    if (internal) QObject::connect(CBoxRate->lineEdit(), &QLineEdit::editingFinished, CBoxRate, [this] { RateExit(); });
}

// The test group is absent because ApplyMode already hides it outside internal mode. A control
// added to the other groups belongs in this list too.
std::vector<QWidget*> TRecordControls::ReadOnlyControls() const
{
    return {GrBoxMeas, LGrBoxMeas, LMeasrate, CBoxRate, LMem, LMemSize, GrBoxRecord, ChkBoxRecActive,
            LSaveAfter, RecRate, LMeasurements, GrBoxFull, LRecord, RBtnOverwrite, RBtnStop};
}

bool TRecordControls::DividerValid() { return RecRate->IsValid(); }

void TRecordControls::LoadLanguageRes()
{
    LGrBoxMeas->setText(R(rsCapMeasurement));
    GrBoxMeas->setTitle(R(rsCapMeasurement));
    LMeasrate->setText(R(rsCapMeasRate));
    GrBoxRecord->setTitle(R(rsCapRecord));
    ChkBoxRecActive->setText(R(rsCapRecActive));
    LSaveAfter->setText(R(rsCapSaveAfter));
    LMeasurements->setText(R(rsCapMeasurements));
    LMem->setText(R(rsCapMem));
    // This puts back the general caption; a page showing its own memory size has to set the label
    // again afterwards, as ShowHeadAndRecord does.
    LMemSize->setText(R(rsCapMemSize));
    GrBoxFull->setTitle(R(rsCapFull));
    LRecord->setText(R(rsCapRecord));
    RBtnOverwrite->setText(R(rsCapOverwrite));
    RBtnStop->setText(R(rsCapStop));
    GrBoxTest->setTitle(R(rsCapTest));
    ChkBoxRamp->setText(R(rsCapRamp));
}

// ---- channel controls ----

TChannelControls::TChannelControls(TBaseFrame* F, QWidget* P, const std::string& Prefix, size_t Len) : NameLen(Len)
{
    // The prefix makes the object names distinct for each channel: "A1" gives "LA1Name" for the
    // label, "A1Name" for the field and "CBoxA1DP" for the list. The title reads as channel 0
    // until LoadLanguageRes sets the right one.
    LTitle = Named(new QLabel(R(rsCapChannel0), P), "L" + Prefix + "Title");
    LName = Named(new QLabel(R(rsCapName), P), "L" + Prefix + "Name");
    LUnit = Named(new QLabel(R(rsCapUnit), P), "L" + Prefix + "Unit");
    LMin = Named(new QLabel(R(rsCapMin), P), "L" + Prefix + "Min");
    LMax = Named(new QLabel(R(rsCapMax), P), "L" + Prefix + "Max");
    LDP = Named(new QLabel(R(rsCapDP), P), "L" + Prefix + "DP");
    Name = Named(new TValidateEdit(P), Prefix + "Name");
    Name->setMaxLength(static_cast<int>(Len));
    Unit = Named(new TValidateEdit(P), Prefix + "Unit");
    Unit->setMaxLength(4);
    F->UseNameKeyFilter(Name);
    F->UseNameKeyFilter(Unit);
    Min = Named(new TValidateEdit(P), Prefix + "Min");
    Max = Named(new TValidateEdit(P), Prefix + "Max");
    for (TValidateEdit* e : {Min, Max}) {
        e->SetMode(vmFloat);
        e->OnValidInput = [this](TValidateEdit*, std::string& t, bool&, bool& v) {
            double d = 0;
            // The permitted limit depends on the chosen decimal point, read at the moment of the
            // check. That is why a change of the list has to check both fields again.
            v = v && TryTextToFloat(t, d) && ValidLimit(d, DP());
        };
    }
    CBoxDP = Named(new QComboBox(P), "CBox" + Prefix + "DP");
    for (const char* s : cDPItems) CBoxDP->addItem(U(s));
    // A new decimal point checks both limits again with their own values.
    QObject::connect(CBoxDP, &QComboBox::currentIndexChanged, F, [this] {
        Min->setText(Min->text());
        Max->setText(Max->text());
        Min->IsValid();
        Max->IsValid();
    });
}

// Fills one grid column: the title in row 0, then name, unit, minimum, maximum and decimal point
// in rows 1 to 5. The row labels go to column 0, so a channel placed with labels needs Col above
// 0. Channels beside it pass false, and their own labels are hidden.
void TChannelControls::Place(QGridLayout* G, int Col, bool WithLabels)
{
    if (WithLabels) {
        int r = 1;
        for (QLabel* l : {LName, LUnit, LMin, LMax, LDP}) G->addWidget(l, r++, 0);
    } else {
        for (QLabel* l : {LName, LUnit, LMin, LMax, LDP}) l->hide();
    }
    G->addWidget(LTitle, 0, Col);
    int r = 1;
    for (QWidget* w : {static_cast<QWidget*>(Name), static_cast<QWidget*>(Unit), static_cast<QWidget*>(Min),
                       static_cast<QWidget*>(Max), static_cast<QWidget*>(CBoxDP)})
        G->addWidget(w, r++, Col);
}

int TChannelControls::DP() const { return CBoxDP->currentIndex(); }

void TChannelControls::Show(const TChannelLimits& C)
{
    Name->setText(Q32(C.Name));
    Unit->setText(Q32(C.Unit));
    {
        // The decimal point is set before the limits because their check reads it. Blocking the
        // signal keeps the handler from testing the previous channel values against the new
        // decimal point.
        const QSignalBlocker b(CBoxDP);
        CBoxDP->setCurrentIndex(C.DP);
    }
    KeepStoredDP(CBoxDP, C.StoredDP);
    Min->setText(ValueText(C.Min));
    Max->setText(ValueText(C.Max));
    Min->IsValid();
    Max->IsValid();
}

TChannelLimits TChannelControls::Limits() const
{
    TChannelLimits c;
    c.Name = EditCodePoints(Name);
    c.Unit = EditCodePoints(Unit);
    // With nothing selected the index is -1, which is turned into 0 here.
    c.DP = DP() < 0 ? 0 : DP();
    // Carries the decimal point as read, or -1 once the user has picked one, so a reader can tell
    // an untouched choice from a new one.
    c.StoredDP = StoredDPOf(CBoxDP);
    EditValue(Min, c.Min);
    EditValue(Max, c.Max);
    return c;
}

void TChannelControls::ShowWritten(const TChannelLimits& C)
{
    Name->setText(Q32(C.Name));
    // Only a unit of exactly four characters is shown back: "mbar" replaces the field's text,
    // while "V" leaves it as typed.
    if (C.Unit.size() == 4) Unit->setText(Q32(C.Unit));
}

// Checks the minimum before the maximum and stops at the first failure, which is brought into view
// for the user.
bool TChannelControls::LimitsValid()
{
    for (TValidateEdit* e : {Min, Max})
        if (!e->IsValid()) {
            BringIntoView(e);
            return false;
        }
    return true;
}

void TChannelControls::ApplyMode(TAccessMode Mode)
{
    // Outside internal mode only the channel name stays open to editing. Nothing is enabled again
    // here, so going back to internal mode needs fresh controls or an explicit enable.
    if (Mode == TAccessMode::Intern) return;
    for (QWidget* w : {static_cast<QWidget*>(LUnit), static_cast<QWidget*>(Unit), static_cast<QWidget*>(LMin),
                       static_cast<QWidget*>(Min), static_cast<QWidget*>(LMax), static_cast<QWidget*>(Max),
                       static_cast<QWidget*>(LDP), static_cast<QWidget*>(CBoxDP)})
        w->setEnabled(false);
}

// These are the controls ApplyMode leaves enabled; together the two lists cover the whole channel
// when a frame is read only.
std::vector<QWidget*> TChannelControls::ReadOnlyControls() const { return {LTitle, LName, Name}; }

void TChannelControls::LoadLanguageRes(const TResString& Title)
{
    // Name, minimum and maximum are not reloaded, as their rows carry the same word in German and
    // English. If one of those texts is changed, its label must be set here too.
    LTitle->setText(R(Title));
    LUnit->setText(R(rsCapUnit));
    LDP->setText(R(rsCapDP));
}

} // namespace modsetup
