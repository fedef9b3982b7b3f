/*
 * Builds the controls that sensor pages have in common and moves values between them and plain
 * field structs. ShowRecord, ShowInterval and ShowChannel fill the controls from values read, and
 * Record and Channel collect them again. The interval travels in MeasRate rather than in the
 * list's text, and the flags byte is kept in FFlagsByte and handed back unchanged. Number fields
 * are checked through OnValidInput, which leads to ValidInput; it tells the fields apart by
 * RecRate, FRows and FFloatEdits, so a field has to be created by AddChannelRow or AddFloatEdit to
 * get its range check.
 */
#include "modular_setup/frames/ui/uSensorFrame.h"
#include "modular_setup/frames/ui/uFrameWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/uFloatConvert1V0.h"

namespace modsetup {

TResString rsCalibDiffers("Kalibrierwerte und Werkseinstellungen sind nicht identisch!");
TResString rsCalibOverwrite("trotzdem \u00fcberschreiben?");

namespace {
QString U8(const char* s) { return QString::fromUtf8(s); }
const char* const cMemItems[] = {"  1 Mio. Messwerte", "  8 Mio. Messwerte", "  4 Mio. Messwerte"};
} // namespace

// RateItems and Intervals run in parallel: item i of the list stands for Intervals[i], and the
// number of intervals decides where the fixed items end. The intervals are copied, so the caller's
// array need not outlive the constructor.
TSensorFrame::TSensorFrame(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
                           const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode,
                           const QStringList& RateItems, std::span<const uint32_t> Intervals, bool MemSizeList)
    : TBaseFrame(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode),
      FIntervals(Intervals.begin(), Intervals.end()), FMemSizeList(MemSizeList)
{
    BodyGrid = new QGridLayout(Body);
    GrBoxMeas = new QGroupBox("Messung", Body);
    GrBoxMeas->setObjectName("GrBoxMeas");
    auto* meas = new QHBoxLayout(GrBoxMeas);
    LMeasrate = new QLabel("Messrate", GrBoxMeas);
    LMeasrate->setObjectName("LMeasrate");
    meas->addWidget(LMeasrate);
    CBoxRate = new QComboBox(GrBoxMeas);
    CBoxRate->setObjectName("CBoxRate");
    CBoxRate->addItems(RateItems);
    CBoxRate->setInsertPolicy(QComboBox::NoInsert);
    meas->addWidget(CBoxRate);
    // The activated signal comes only from a choice by the user, so setCurrentIndex in
    // ShowInterval does not run CBoxRateExit and cannot change the interval just shown.
    connect(CBoxRate, &QComboBox::activated, this, [this] { CBoxRateExit(); });

    GrBoxRecord = new QGroupBox("Record", Body);
    GrBoxRecord->setObjectName("GrBoxRecord");
    auto* rec = new QGridLayout(GrBoxRecord);
    ChkBoxRecActive = new QCheckBox("Modul speichert", GrBoxRecord);
    ChkBoxRecActive->setObjectName("ChkBoxRecActive");
    connect(ChkBoxRecActive, &QCheckBox::toggled, this, [this] { ChkBoxRecActiveClick(); });
    LRecRate1 = new QLabel("Nach ", GrBoxRecord);
    RecRate = new TValidateEdit(GrBoxRecord);
    RecRate->setObjectName("RecRate");
    RecRate->SetMode(vmUnsigned);
    RecRate->setMaxLength(3);
    RecRate->setMaximumWidth(RecRate->fontMetrics().horizontalAdvance("00000"));
    LRecRate2 = new QLabel("Messungen", GrBoxRecord);
    rec->addWidget(ChkBoxRecActive, 0, 0, 1, 3);
    rec->addWidget(LRecRate1, 1, 0);
    rec->addWidget(RecRate, 1, 1);
    rec->addWidget(LRecRate2, 1, 2);
    LMemSizeCaption = new QLabel(U8("Speichergr\u00f6sse"), GrBoxRecord);
    CBoxMemSize = new QComboBox(GrBoxRecord);
    CBoxMemSize->setObjectName("CBoxMemSize");
    for (const char* s : cMemItems) CBoxMemSize->addItem(s);
    LMemSize = new QLabel(MemSizeList ? cMemItems[0] : "1Mio. Messwerte", GrBoxRecord);
    LMemSize->setObjectName("LMemSize");
    if (!MemSizeList) CBoxMemSize->hide();
    rec->addWidget(LMemSizeCaption, 2, 0);
    rec->addWidget(CBoxMemSize, 2, 1, 1, 2);
    rec->addWidget(LMemSize, 3, 1, 1, 2);
    GrBoxFull = new QGroupBox("Verhalten bei vollem Speicher", GrBoxRecord);
    GrBoxFull->setObjectName("GrBoxFull");
    auto* full = new QVBoxLayout(GrBoxFull);
    RBtnOverwrite = new QRadioButton(U8("f\u00e4hrt weiter (\u00e4lteste Messdaten werden \u00fcberschrieben)"), GrBoxFull);
    RBtnOverwrite->setObjectName("RBtnOverwrite");
    RBtnOverwrite->setToolTip(U8("Achtung: Auch nicht ausgelesene Daten werden \u00fcberschrieben!"));
    RBtnStop = new QRadioButton(U8("stoppt und h\u00e4lt alle anderen Module auch an"), GrBoxFull);
    RBtnStop->setObjectName("RBtnStop");
    RBtnStop->setToolTip(U8("Vorsicht: Nicht gelesene Daten belegen immer Speicher"));
    full->addWidget(RBtnOverwrite);
    full->addWidget(RBtnStop);
    rec->addWidget(GrBoxFull, 4, 0, 1, 3);

    GrBoxTest = new QGroupBox("Testrampe", Body);
    GrBoxTest->setObjectName("GrBoxTest");
    auto* test = new QHBoxLayout(GrBoxTest);
    ChkBoxRamp = new QCheckBox("Erzeugen", GrBoxTest);
    ChkBoxRamp->setObjectName("ChkBoxRamp");
    test->addWidget(ChkBoxRamp);

    BodyGrid->addWidget(GrBoxMeas, 0, 0);
    BodyGrid->addWidget(GrBoxRecord, 1, 0, 2, 1);
    BodyGrid->addWidget(GrBoxTest, 3, 0);
    BodyGrid->setRowStretch(4, 1);
    // The lambda calls the virtual ValidInput, so a page that overrides it also gets the checks of
    // the fields made here.
    for (TValidateEdit* e : {RecRate})
        e->OnValidInput = [this](TValidateEdit* s, std::string& t, bool& c, bool& v) { ValidInput(s, t, c, v); };
    // The textEdited signal is silent on setText; code that fills the field itself has to call
    // IsValid, as SetRecordDefaults does.
    connect(RecRate, &QLineEdit::textEdited, RecRate, [this] { RecRate->IsValid(); });
}

// Item is not checked against the size; it has to lie in 0..FixedItems()-1, which the loop in
// CBoxRateExit keeps to.
uint32_t TSensorFrame::ItemInterval(int Item) { return FIntervals[size_t(Item)]; }

// Compares the text with the fixed items first, so typing a listed text selects that item and its
// exact interval. With five fixed items, typing 300 matches none, sets MeasRate to 300 and adds
// "300" as item 5; typing 400 afterwards rewrites item 5 instead of adding a sixth.
void TSensorFrame::CBoxRateExit()
{
    const QString text = CBoxRate->currentText();
    for (int i = 0; i < FixedItems(); ++i)
        if (CBoxRate->itemText(i) == text) {
            // Needed for typed text, where the current index may still point at another item.
            CBoxRate->setCurrentIndex(i);
            MeasRate = ItemInterval(i);
            return;
        }
    if (CBoxRate->currentIndex() < 0 && text.isEmpty()) return; // no item chosen: the interval read stays
    MeasRate = TypedInterval(text.trimmed().toStdString());
    // The item shows the number accepted, which can differ from what was typed.
    const QString n = QString::number(MeasRate);
    if (CBoxRate->count() > FixedItems()) CBoxRate->setItemText(FixedItems(), n);
    else CBoxRate->addItem(n);
    CBoxRate->setCurrentIndex(FixedItems());
}

// Besides greying the fields this decides whether the divider is checked, because CheckEdits
// passes over disabled edits.
void TSensorFrame::ChkBoxRecActiveClick()
{
    const bool on = ChkBoxRecActive->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(LRecRate1), static_cast<QWidget*>(RecRate), static_cast<QWidget*>(LRecRate2)})
        w->setEnabled(on);
}

// An extra item left from an earlier read is removed first, so that a new one always lands at
// index FixedItems(). MeasRate is taken from C directly and holds even if C.Item selects nothing.
void TSensorFrame::ShowInterval(const TIntervalChoice& C)
{
    while (CBoxRate->count() > FixedItems()) CBoxRate->removeItem(FixedItems());
    MeasRate = C.Interval;
    if (C.Extra) CBoxRate->addItem(QString::number(C.Interval));
    CBoxRate->setCurrentIndex(C.Item);
}

void TSensorFrame::ShowRecord(const TRecordFields& R)
{
    FFlagsByte = R.Flags;
    ChkBoxRamp->setChecked(R.Ramp);
    RecRate->setText(QString::number(R.RecRate));
    ChkBoxRecActive->setChecked(R.RecActive);
    // The toggled signal fires only when the state changes; without this call the fields could
    // keep a wrong enabled state when the box already had the value read.
    ChkBoxRecActiveClick();
    (R.Overwrite ? RBtnOverwrite : RBtnStop)->setChecked(true);
    if (FMemSizeList) {
        CBoxMemSize->setCurrentIndex(R.MemSize);
        LMemSize->setText(CBoxMemSize->currentText());
    }
}

// The interval comes from MeasRate, so text typed into the list counts only once CBoxRateExit has
// run.
TRecordFields TSensorFrame::Record() const
{
    TRecordFields r;
    r.Flags = FFlagsByte;
    r.Ramp = ChkBoxRamp->isChecked();
    r.Interval = MeasRate;
    r.RecRate = uint32_t(EditNumber(RecRate));
    r.RecActive = ChkBoxRecActive->isChecked();
    r.Overwrite = RBtnOverwrite->isChecked();
    // An empty selection has index -1, which would become 255 in the byte; it is stored as 0.
    r.MemSize = uint8_t(std::max(0, CBoxMemSize->currentIndex()));
    return r;
}

// Leaves the flags byte, the memory size and the channel rows as they are. Interval has to be the
// one that belongs to the fixed item Item, since no extra item is added for it.
void TSensorFrame::SetRecordDefaults(uint32_t Interval, int Item)
{
    ChkBoxRamp->setChecked(false);
    ShowInterval({Item, Interval, false});
    RecRate->setText("1");
    RecRate->IsValid();
    ChkBoxRecActive->setChecked(true);
    ChkBoxRecActiveClick();
    RBtnStop->setChecked(true);
}

// Grid must already be installed on a widget, because that widget becomes the parent of the
// fields. NameLen 0 makes a row without a name field, and its Name stays null.
TSensorFrame::TChannelRow TSensorFrame::AddChannelRow(QGridLayout* Grid, int Row, int Column, const char* Prefix, int NameLen)
{
    QWidget* parent = Grid->parentWidget();
    TChannelRow r;
    const QString p = Prefix;
    auto text = [&](const QString& name, int len) {
        auto* e = new TValidateEdit(parent);
        e->setObjectName(name);
        e->setMaxLength(len);
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(len + 2, 'W')));
        UseNameKeyFilter(e);
        return e;
    };
    r.Name = NameLen > 0 ? text(p + "Name", NameLen) : nullptr;
    r.Unit = text(p + "Unit", 4);
    r.Min = AddFloatEdit(parent, (p + "Min").toUtf8().constData());
    r.Max = AddFloatEdit(parent, (p + "Max").toUtf8().constData());
    // Takes off exactly the two entries that the AddFloatEdit calls above appended, so no other
    // float edit may be created between those calls and here.
    FFloatEdits.pop_back();
    FFloatEdits.pop_back(); // limits are checked against the decimal point instead
    r.DP = new QComboBox(parent);
    r.DP->setObjectName("CBox" + p + "DP");
    for (const char* s : cDPItems) r.DP->addItem(s);
    int c = Column;
    for (QWidget* w : {static_cast<QWidget*>(r.Name), static_cast<QWidget*>(r.Unit), static_cast<QWidget*>(r.Min),
                       static_cast<QWidget*>(r.Max), static_cast<QWidget*>(r.DP)}) {
        if (w) Grid->addWidget(w, Row, c);
        // The column advances even without a name field, so units and limits stay aligned between
        // rows: with Column 1 the unit is in column 2 either way.
        ++c;
    }
    FRows.push_back(r);
    // Connected after the items are added, since the first addItem moves the index from -1 to 0
    // and would start a check too early. The row is captured by value because FRows may move its
    // elements when it grows.
    connect(r.DP, &QComboBox::currentIndexChanged, this, [this, r] { DPChange(r); });
    return r;
}

void TSensorFrame::ShowChannel(const TChannelRow& Row, const TChannelFields& C, bool WithName)
{
    if (WithName && Row.Name) Row.Name->setText(QString::fromStdU32String(C.Name));
    Row.Unit->setText(QString::fromStdU32String(C.Unit));
    Row.DP->setCurrentIndex(C.DP);
    KeepStoredDP(Row.DP, C.StoredDP);
    ShowValue(Row.Min, C.Min);
    ShowValue(Row.Max, C.Max);
    // Setting the decimal point above may already have checked the previous limits against it;
    // this call judges the new ones.
    DPChange(Row);
}

TChannelFields TSensorFrame::Channel(const TChannelRow& Row) const
{
    TChannelFields c;
    if (Row.Name) c.Name = EditCodePoints(Row.Name);
    c.Unit = EditCodePoints(Row.Unit);
    c.DP = std::max(0, Row.DP->currentIndex());
    c.StoredDP = StoredDPOf(Row.DP);
    c.Min = Value(Row.Min);
    c.Max = Value(Row.Max);
    return c;
}

void TSensorFrame::DPChange(const TChannelRow& Row)
{
    // The single & makes both limits run their check; with && an invalid Min would leave Max
    // unchecked and its hint out of date.
    const bool ok = Row.Min->IsValid() & Row.Max->IsValid();
    Row.DP->setStyleSheet(ok ? "" : "QComboBox { background: red; }");
}

TValidateEdit* TSensorFrame::AddFloatEdit(QWidget* Parent, const char* Name)
{
    auto* e = new TValidateEdit(Parent);
    e->setObjectName(Name);
    e->SetMode(vmFloat);
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance("-000.0000"));
    e->OnValidInput = [this](TValidateEdit* s, std::string& t, bool& c, bool& v) { ValidInput(s, t, c, v); };
    connect(e, &QLineEdit::textEdited, e, [e] { e->IsValid(); });
    // Entry in this list is what gives the field the module float range check in ValidInput.
    FFloatEdits.push_back(e);
    return e;
}

double TSensorFrame::Value(const TValidateEdit* Edit)
{
    // A field still showing the text of a value read gives that value itself,
    // not its shorter text, so an unedited field writes back the bytes read.
    if (Edit->property("ShownValue").isValid() && Edit->text() == Edit->property("ShownText").toString())
        return Edit->property("ShownValue").toDouble();
    return Edit->FloatValue();
}

// Stores the text and the exact number side by side for Value to compare. A field edited and then
// typed back to the same text therefore also yields the exact number.
void TSensorFrame::ShowValue(TValidateEdit* Edit, double V)
{
    const QString t = QString::fromStdString(FloatToText(V));
    Edit->setText(t);
    Edit->setProperty("ShownText", t);
    Edit->setProperty("ShownValue", V);
}

// The base check runs first. For the divider and the channel limits its verdict is then replaced,
// while for calibration fields it is kept and only narrowed further.
void TSensorFrame::ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid)
{
    TBaseFrame::ValidInput(Sender, Text, Changed, Valid);
    if (Sender == RecRate) {
        int64_t n = 0;
        // A negative number is raised to 0 before the cast, as -1 would otherwise turn into a huge
        // unsigned value.
        Valid = TryStrToInt(Text, n) && ValidRecRate(uint64_t(std::max<int64_t>(n, 0)));
        return;
    }
    for (const TChannelRow& r : FRows)
        if (Sender == r.Min || Sender == r.Max) {
            double v = 0;
            if (!TryTextToFloat(Text, v)) v = 0;
            // The limit is judged against the decimal point chosen in the same row, which is why
            // changing that choice has to check both limits again.
            Valid = ValidLimit(v, r.DP->currentIndex());
            Sender->setToolTip(Valid ? QString() : U8(LimitHint(r.DP->currentIndex()).c_str()));
            return;
        }
    for (TValidateEdit* e : FFloatEdits)
        if (Sender == e) {
            double v = 0;
            Valid = Valid && TryTextToFloat(Text, v) && IsModuleFloatInRange(v);
            return;
        }
}

std::string TSensorFrame::GetModuleName() { return NameBytesText(); }

bool TSensorFrame::AskOverwriteCalibration(QWidget* Focus)
{
    // The field in question is brought into view before the box opens and blocks the page.
    BringIntoView(Focus);
    QMessageBox box(QMessageBox::Warning, QString(), U8((LoadResText(rsCalibDiffers) + "\r" + LoadResText(rsCalibOverwrite)).c_str()),
                    QMessageBox::Yes | QMessageBox::No, this);
    // Closing the box without choosing Yes counts as a refusal.
    return box.exec() == QMessageBox::Yes;
}

bool TSensorFrame::CheckEdits(std::initializer_list<TValidateEdit*> Edits)
{
    // Null entries are allowed, so a row without a name field can be passed as it is.
    for (TValidateEdit* e : Edits)
        if (e && e->isEnabled() && !e->IsValid()) {
            BringIntoView(e);
            return false;
        }
    return true;
}

void TSensorFrame::ApplyAccessMode(std::initializer_list<QWidget*> AllControls)
{
    ShowModuleHead();
    // Internal() is true for Intern alone, so the ramp group is hidden in Debug mode as well.
    if (!Internal()) GrBoxTest->hide();
    switch (FCustomerCode) {
    case TAccessMode::Normal:
        BtnDefault->setEnabled(true);
        CBoxMemSize->hide();
        LMemSize->show();
        break;
    case TAccessMode::Intern:
    case TAccessMode::Debug:
        BtnDefault->setEnabled(true);
        // The list has a line edit only once it is editable, so this must come before the connect
        // below.
        CBoxRate->setEditable(true);
        // Keeps Enter from adding an item by itself; CBoxRateExit manages the single extra item.
        CBoxRate->setInsertPolicy(QComboBox::NoInsert);
        connect(CBoxRate->lineEdit(), &QLineEdit::editingFinished, this, [this] { CBoxRateExit(); });
        if (FMemSizeList) {
            CBoxMemSize->show();
            LMemSize->hide();
        }
        break;
    case TAccessMode::ReadOnly:
        DisableFrame({GrBoxMeas, GrBoxRecord, GrBoxTest});
        for (QWidget* w : AllControls) w->setEnabled(false);
        CBoxMemSize->hide();
        LMemSize->show();
        break;
    }
}

} // namespace modsetup
