/*
 * Builds the page for a valve tester and its four ADC channels on top of TSensorFrame, and moves
 * the values between controls and FModuleDataList. ShowData decodes the list into FRead and shows
 * it; GetWriteData lays the controls' contents over a copy of FRead and encodes that, so ShowData
 * has to run before a write. Number edits report to ValidInput, which looks up their range with
 * RangeOf, and ValidateSaveData checks them by object name before saving. Captions are collected
 * in FCaptions while the page is built, so that a language change can set them again.
 */
#include "modular_setup/frames/ui/uMGulvo.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/ui/uFrameCaptions.h"
#include "modular_setup/frames/ui/uFrameWidgets.h"

namespace modsetup {

namespace {
// Intervals count in 1/1024 s, so 5/s is shown as 205/1024 s. The list goes to TSensorFrame
// together with MGulvoIntervals(), and the order of the two must agree.
const QStringList cRateItems = {
    "1000/s       (    1/1024s)", "  500/s       (    2/1024s)", "  200/s       (    5/1024s)",
    "  100/s       (  10/1024s)", "    50/s       (  20/1024s)", "    20/s       (  51/1024s)",
    "    10/s       (102/1024s)", "      5/s       (205/1024s)", "      2/s",
    "      1/s",                  "alle 10s",                    "alle 20s",
    "alle 30s",                   "alle 60s"};
// Zero-based index of the "1/s" entry in cRateItems; it moves if an entry is inserted before it.
constexpr int cSecondItem = 9;

// rsGGain and rsGSens read the same in German but differ in English (Gain, Sensitivity), so they
// have to stay two resources.
TResString rsGTester("Tester"), rsGMode("Modus"),
    rsGVType("Ventiltyp"), rsGSWTime("Schaltzeit"), rsGEdge("Flanke"), rsGOutChannels("3. Kanal         4. Kanal"),
    rsGLow("Low"), rsGHigh("High"), rsGMbar("mbar g"), rsGLim("Schwelle"), rsGPercent("%"),
    rsGAllowed("Zul\u00e4ssige"), rsGAllowedTime("Schaltzeit (ms)"), rsGTimeout("Timeout (s)"), rsGADC("ADC"),
    rsGCh1("1. Kanal"), rsGCh2("2. Kanal"), rsGCh3("3. Kanal"), rsGCh4("4. Kanal"), rsGActive("Aktiv"),
    rsGInput("Eingang"), rsGGain("Verst\u00e4rkung"), rsGSens("Verst\u00e4rkung"),
    rsGTrigLo("Trigger Low"), rsGTrigHi("Trigger High"), rsGADCRate("Rate"), rsGMicro("us");

// Indexed by channel from 0, so entry 0 is the caption of channel 1.
TResString* const cChannelCaptions[cMGulvoChannels] = {&rsGCh1, &rsGCh2, &rsGCh3, &rsGCh4};

// The page's own rows, German as the page shows it; the English wording is
// the program's own. The record and channel captions are the shared ones
// (FrameCaptionTexts).
const language1v1::TLanguageRes cTexts[] = {
    {&rsGTester, "Tester", "Tester"},
    {&rsGMode, "Modus", "Mode"},
    {&rsGVType, "Ventiltyp", "Valve type"},
    {&rsGSWTime, "Schaltzeit", "Switching time"},
    {&rsGEdge, "Flanke", "Edge"},
    {&rsGOutChannels, "3. Kanal         4. Kanal", "Channel 3         Channel 4"},
    {&rsGLow, "Low", "Low"},
    {&rsGHigh, "High", "High"},
    {&rsGMbar, "mbar g", "mbar g"},
    {&rsGLim, "Schwelle", "Threshold"},
    {&rsGPercent, "%", "%"},
    {&rsGAllowed, "Zul\u00e4ssige", "Allowed"},
    {&rsGAllowedTime, "Schaltzeit (ms)", "switching time (ms)"},
    {&rsGTimeout, "Timeout (s)", "Timeout (s)"},
    {&rsGADC, "ADC", "ADC"},
    {&rsGCh1, "1. Kanal", "Channel 1"},
    {&rsGCh2, "2. Kanal", "Channel 2"},
    {&rsGCh3, "3. Kanal", "Channel 3"},
    {&rsGCh4, "4. Kanal", "Channel 4"},
    {&rsGActive, "Aktiv", "Active"},
    {&rsGInput, "Eingang", "Input"},
    {&rsGGain, "Verst\u00e4rkung", "Gain"},
    {&rsGSens, "Verst\u00e4rkung", "Sensitivity"},
    {&rsGTrigLo, "Trigger Low", "Trigger low"},
    {&rsGTrigHi, "Trigger High", "Trigger high"},
    {&rsGADCRate, "Rate", "Rate"},
    {&rsGMicro, "us", "us"},
};

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The items are read as UTF-8 and the first one added becomes current; with an empty list the
// caller fills the box.
QComboBox* List(QWidget* Parent, const QString& Name, std::initializer_list<const char*> Items)
{
    auto* b = new QComboBox(Parent);
    b->setObjectName(Name);
    for (const char* s : Items) b->addItem(QString::fromUtf8(s));
    return b;
}
} // namespace

// The list entries are plain strings without a resource variable, so they come as German and
// English pairs beside cTexts. The statics are built once and keep the returned span valid.
std::span<const language1v1::TLanguageRes> MGulvoTexts()
{
    static const TDesignTexts lists{
        {"manuell", "manual"},
        {"automatisch", "automatic"},
        {"Ausgang /", "Output /"},
        {"Ausgang \\", "Output \\"},
        {"5/2 bistabil", "5/2 bistable"},
        {"3/2 bistabil", "3/2 bistable"},
    };
    static const std::vector<language1v1::TLanguageRes> rows = JoinTexts({FrameCaptionTexts(), cTexts, lists.Rows()});
    return rows;
}

// Creation order matters little to the user but row order does: r counts the tester's grid rows,
// and each channel c sits in ADC row c + 1 under the header row.
TMGulvo::TMGulvo(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
                 const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : TSensorFrame(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode,
                   cRateItems, MGulvoIntervals(), true)
{
    setObjectName("TMGulvo");
    // Fits all 14 entries of cRateItems, so the open list needs no scrolling.
    CBoxRate->setMaxVisibleItems(14);
    // Creates a label and registers it in FCaptions; a label made without this helper would keep
    // its first language.
    auto label = [this](TResString& Text, QWidget* Parent) {
        auto* l = new QLabel(Q(Text.Text()), Parent);
        FCaptions.push_back({&Text, l});
        return l;
    };
    // Makes an unsigned edit of at most Len characters, about Len + 2 digits wide, and routes its
    // check to this page's ValidInput.
    auto edit = [this](QWidget* Parent, const char* Name, int Len) {
        auto* e = new TValidateEdit(Parent);
        e->setObjectName(Name);
        e->SetMode(vmUnsigned);
        e->setMaxLength(Len);
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(Len + 2, '0')));
        e->OnValidInput = [this](TValidateEdit* s, std::string& t, bool& c, bool& v) { ValidInput(s, t, c, v); };
        // textChanged also fires when the program sets a text, so values shown from the module are
        // checked just like typed ones.
        connect(e, &QLineEdit::textChanged, e, [e] { e->IsValid(); });
        return e;
    };
    // Controls created by the base class join FCaptions here. The rate caption is found as a
    // QLabel inside GrBoxMeas without a name, so another label in that group could be picked
    // instead.
    for (auto [text, w] : std::initializer_list<std::pair<TResString*, QWidget*>>{
             {&rsCapMeasurement, GrBoxMeas}, {&rsCapMeasRate, GrBoxMeas->findChild<QLabel*>()}, {&rsCapRecord, GrBoxRecord},
             {&rsCapRecActive, ChkBoxRecActive}, {&rsCapSaveAfter, LRecRate1}, {&rsCapMeasurements, LRecRate2},
             {&rsCapMem, LMemSizeCaption}, {&rsCapFull, GrBoxFull}, {&rsCapOverwrite, RBtnOverwrite},
             {&rsCapStop, RBtnStop}})
        FCaptions.push_back({text, w});

    // ---- tester ----
    GrBoxTester = new QGroupBox("Tester", Body);
    GrBoxTester->setObjectName("GrBoxTester");
    FCaptions.push_back({&rsGTester, GrBoxTester});
    auto* t = new QGridLayout(GrBoxTester);
    CBoxMode = List(GrBoxTester, "CBoxMode", {"manuell", "automatisch"});
    CBoxVType = List(GrBoxTester, "CBoxVType", {});
    for (const char* s : cMGulvoValveTypes) CBoxVType->addItem(s);
    CBoxSWTime = List(GrBoxTester, "CBoxSWTime", {});
    CBoxRamp = List(GrBoxTester, "CBoxRamp", {"Ausgang /", "Ausgang \\"});
    int r = 0;
    for (auto [text, box] : {std::pair{&rsGMode, CBoxMode}, std::pair{&rsGVType, CBoxVType},
                             std::pair{&rsGSWTime, CBoxSWTime}, std::pair{&rsGEdge, CBoxRamp}}) {
        t->addWidget(label(*text, GrBoxTester), r, 0);
        t->addWidget(box, r++, 1, 1, 3);
    }
    t->addWidget(label(rsGOutChannels, GrBoxTester), r++, 1, 1, 3);
    EdOutLo = edit(GrBoxTester, "EdOutLo", 5);
    EdOutHi = edit(GrBoxTester, "EdOutHi", 5);
    EdLim = edit(GrBoxTester, "EdLim", 3);
    EdSWTime = edit(GrBoxTester, "EdSWTime", 5);
    EdTTimeout = edit(GrBoxTester, "EdTTimeout", 2);
    for (auto [text, e] : {std::pair{&rsGLow, EdOutLo}, std::pair{&rsGHigh, EdOutHi}}) {
        t->addWidget(label(*text, GrBoxTester), r, 0);
        t->addWidget(e, r, 1);
        t->addWidget(label(rsGMbar, GrBoxTester), r++, 2);
    }
    t->addWidget(label(rsGLim, GrBoxTester), r, 0);
    t->addWidget(EdLim, r, 1);
    t->addWidget(label(rsGPercent, GrBoxTester), r++, 2);
    // This caption has a row of its own and reads on into the next one: "Allowed" above "switching
    // time (ms)".
    t->addWidget(label(rsGAllowed, GrBoxTester), r++, 0);
    t->addWidget(label(rsGAllowedTime, GrBoxTester), r, 0);
    t->addWidget(EdSWTime, r++, 1);
    t->addWidget(label(rsGTimeout, GrBoxTester), r, 0);
    t->addWidget(EdTTimeout, r++, 1);
    t->setColumnStretch(3, 1);
    t->setRowStretch(r, 1);
    // activated fires only on a choice by the user, so setCurrentIndex inside the handlers does
    // not call them again.
    connect(CBoxMode, &QComboBox::activated, this, [this] { CBoxModeChange(); });
    connect(CBoxVType, &QComboBox::activated, this, [this] { CBoxVTypeChange(); });

    // ---- ADC: one row per channel ----
    GrBoxADC = new QGroupBox("ADC", Body);
    GrBoxADC->setObjectName("GrBoxADC");
    FCaptions.push_back({&rsGADC, GrBoxADC});
    auto* a = new QGridLayout(GrBoxADC);
    // One heading per grid column, 0 to 11. AddChannelRow starts at column 3 and its name, unit,
    // minimum, maximum and decimal point belong under headings 3 to 7; zero point, sensitivity and
    // triggers are placed at 8 to 11 below.
    TResString* heads[] = {&rsGActive, &rsGInput, &rsGGain, &rsCapName, &rsCapUnit, &rsCapMin,
                           &rsCapMax, &rsCapDP, &rsCapZero, &rsGSens, &rsGTrigLo, &rsGTrigHi};
    for (int c = 0; c < 12; ++c) a->addWidget(label(*heads[c], GrBoxADC), 0, c);
    for (int c = 0; c < cMGulvoChannels; ++c) {
        TADCChannel& ch = Ch[size_t(c)];
        const QString n = QString::number(c + 1);
        const std::string s = n.toStdString();
        ch.Active = new QCheckBox(Q(cChannelCaptions[c]->Text()), GrBoxADC);
        ch.Active->setObjectName("CBoxCh" + n);
        FCaptions.push_back({cChannelCaptions[c], ch.Active});
        ch.Input = List(GrBoxADC, "CBoxIN" + n, {"1", "2", "3", "4"});
        ch.Gain = List(GrBoxADC, "CBoxG" + n, {});
        for (const char* g : cMGulvoGainItems) ch.Gain->addItem(g);
        a->addWidget(ch.Active, c + 1, 0);
        a->addWidget(ch.Input, c + 1, 1);
        a->addWidget(ch.Gain, c + 1, 2);
        ch.Row = AddChannelRow(a, c + 1, 3, "Ed");
        // The number at the end makes the names unique per channel, for example EdMin1 to EdMin4.
        // ValidateSaveData finds edits by such names, so they must agree with MGulvoCheckOrder().
        ch.Row.Name->setObjectName("EdName" + n);
        ch.Row.Unit->setObjectName("EdUnit" + n);
        ch.Row.Min->setObjectName("EdMin" + n);
        ch.Row.Max->setObjectName("EdMax" + n);
        ch.Row.DP->setObjectName("CBoxDP" + n);
        for (TValidateEdit* e : {ch.Row.Min, ch.Row.Max}) e->setMaxLength(6);
        ch.Zero = AddFloatEdit(GrBoxADC, ("EdZero" + s).c_str());
        ch.Sens = AddFloatEdit(GrBoxADC, ("EdSens" + s).c_str());
        for (TValidateEdit* e : {ch.Zero, ch.Sens}) {
            e->setMaxLength(9);
            e->setMaximumWidth(e->fontMetrics().horizontalAdvance("-0.0000000000"));
        }
        ch.TrigLo = edit(GrBoxADC, ("EdT_Lo" + s).c_str(), 6);
        ch.TrigHi = edit(GrBoxADC, ("EdT_Hi" + s).c_str(), 6);
        a->addWidget(ch.Zero, c + 1, 8);
        a->addWidget(ch.Sens, c + 1, 9);
        a->addWidget(ch.TrigLo, c + 1, 10);
        a->addWidget(ch.TrigHi, c + 1, 11);
    }
    EdADCRate = edit(GrBoxADC, "EdADCRate", 4);
    auto* rate = new QHBoxLayout;
    rate->addWidget(label(rsGADCRate, GrBoxADC));
    rate->addWidget(EdADCRate);
    rate->addWidget(label(rsGMicro, GrBoxADC));
    rate->addStretch(1);
    a->addLayout(rate, cMGulvoChannels + 1, 0, 1, 4);

    BodyGrid->addWidget(GrBoxTester, 0, 1, 4, 1);
    BodyGrid->addWidget(GrBoxADC, 4, 0, 1, 3);
    // The spare height goes to the empty row 5, which keeps the ADC table at its natural size.
    BodyGrid->setRowStretch(4, 0);
    BodyGrid->setRowStretch(5, 1);
    BodyGrid->setColumnStretch(2, 1);
    GrBoxTest->hide(); // the module's test ramp is not offered on this page
}

// The base class goes first, so the captions registered by this page have the last word.
void TMGulvo::LoadLanguageRes()
{
    TSensorFrame::LoadLanguageRes();
    for (auto [text, w] : FCaptions) SetCaption(w, *text);
}

// Whatever the user picks, the list jumps back to "manuell"; "automatisch" is visible but cannot
// stay selected.
void TMGulvo::CBoxModeChange() { CBoxMode->setCurrentIndex(0); }

// Which switching times are offered depends on the valve type, so a position in the list means
// nothing by itself. Each item therefore carries its code as item data, and MGulvoSwitchItem turns
// the code into the position for this type.
void TMGulvo::FillSwitchList(int ValveType, int Code)
{
    CBoxSWTime->clear();
    // A code also serves as index into cMGulvoSwitchItems, so MGulvoSwitchCodes may only yield
    // codes within that table.
    for (int c : MGulvoSwitchCodes(ValveType)) CBoxSWTime->addItem(cMGulvoSwitchItems[c], c);
    CBoxSWTime->setCurrentIndex(MGulvoSwitchItem(ValveType, Code));
}

void TMGulvo::CBoxVTypeChange()
{
    // Has to be read before FillSwitchList clears the list; handing the code over lets the choice
    // be looked up again among the new type's items. Without a selection it is -1.
    const QVariant code = CBoxSWTime->currentData();
    FillSwitchList(CBoxVType->currentIndex(), code.isValid() ? code.toInt() : -1);
}

// Matches by pointer, not by name. Null means the edit has no range of this page, and ValidInput
// then leaves the base class's verdict alone.
const TMGulvoRange* TMGulvo::RangeOf(const TValidateEdit* Edit) const
{
    if (Edit == EdADCRate) return &cGulvoADCRate;
    if (Edit == EdSWTime) return &cGulvoSWTime;
    if (Edit == EdTTimeout) return &cGulvoTimeout;
    if (Edit == EdLim) return &cGulvoLim;
    if (Edit == EdOutLo || Edit == EdOutHi) return &cGulvoOut;
    for (const TADCChannel& ch : Ch)
        if (Edit == ch.TrigLo || Edit == ch.TrigHi) return &cGulvoTrigger;
    return nullptr;
}

// For an edit with a range the result here replaces the Valid set by the base class; other edits
// keep it.
void TMGulvo::ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid)
{
    TSensorFrame::ValidInput(Sender, Text, Changed, Valid);
    const TMGulvoRange* r = RangeOf(Sender);
    if (!r) return;
    int n = 0;
    // These edits take at most six characters, so the largest entry, 999999, fits an int. If the
    // text is no number, n is not looked at.
    const bool number = TryTextToInt(Text, n);
    if (Sender == EdADCRate && QString::fromStdString(Text).trimmed().isEmpty()) Valid = true; // an empty rate is 0
    else Valid = number && InGulvoRange(*r, n);
    // The tool tip names the allowed range while the entry is wrong and is emptied as soon as it
    // is right.
    Sender->setToolTip(Valid ? QString() : QString::fromUtf8(GulvoRangeHint(*r).c_str()));
}

// Shared by ShowData and BtnDefaultClick. It leaves FRead alone, so after a default click FRead
// still holds what was last decoded.
void TMGulvo::ShowValues(const TMGulvoValues& V)
{
    CBoxMode->setCurrentIndex(0);
    CBoxVType->setCurrentIndex(V.ValveType);
    // Setting the valve type above does not emit activated, so CBoxVTypeChange doesn't run and the
    // switching times must be filled here.
    FillSwitchList(V.ValveType, V.SwitchCode);
    CBoxRamp->setCurrentIndex(V.Edge);
    EdSWTime->setText(QString::number(V.SWTime));
    EdOutLo->setText(QString::number(V.OutLo));
    EdOutHi->setText(QString::number(V.OutHi));
    EdLim->setText(QString::number(V.Lim));
    EdADCRate->setText(QString::number(V.ADCRate));
    EdTTimeout->setText(QString::number(V.Timeout));
    for (int c = 0; c < cMGulvoChannels; ++c) {
        const TMGulvoChannel& v = V.Ch[size_t(c)];
        TADCChannel& ch = Ch[size_t(c)];
        ch.Active->setChecked(v.Active);
        ch.Input->setCurrentIndex(v.Input);
        ch.Gain->setCurrentIndex(v.Gain);
        ShowChannel(ch.Row, v.Scale);
        ch.Sens->SetFloatValue(v.Sens);
        ch.Zero->SetFloatValue(v.Zero);
        ch.TrigLo->setText(QString::number(v.TrigLo));
        ch.TrigHi->setText(QString::number(v.TrigHi));
    }
}

// Read must be the decoded value of the same channel and field as Edit. Typing the shown digits
// again counts as unchanged and also yields Read.
double TMGulvo::CalibValue(const TValidateEdit* Edit, double Read)
{
    // The shown digits of a module float read back need not truncate to the
    // same four bytes: while the edit shows what was read, that value counts.
    return Edit->text() == QString::fromStdString(FloatToText(Read)) ? Read : Value(Edit);
}

// Collects the page's state without changing a control. The mode list is not read, as it always
// stands on its first item.
TMGulvoValues TMGulvo::Values() const
{
    // Starting from the decoded values keeps whatever has no control on this page, instead of
    // writing it as zero.
    TMGulvoValues v = FRead;
    v.Rec = Record();
    v.ValveType = CBoxVType->currentIndex();
    const QVariant code = CBoxSWTime->currentData();
    v.SwitchCode = code.isValid() ? code.toInt() : -1;
    // currentIndex() is -1 without a selection; the edge then becomes 0, the first item.
    v.Edge = std::max(0, CBoxRamp->currentIndex());
    v.SWTime = uint32_t(EditNumber(EdSWTime));
    v.Lim = uint32_t(EditNumber(EdLim));
    v.OutLo = uint32_t(EditNumber(EdOutLo));
    v.OutHi = uint32_t(EditNumber(EdOutHi));
    v.ADCRate = uint32_t(EditNumber(EdADCRate));
    v.Timeout = uint32_t(EditNumber(EdTTimeout));
    for (int c = 0; c < cMGulvoChannels; ++c) {
        TMGulvoChannel& d = v.Ch[size_t(c)];
        const TADCChannel& ch = Ch[size_t(c)];
        d.Active = ch.Active->isChecked();
        d.Input = ch.Input->currentIndex();
        d.Gain = ch.Gain->currentIndex();
        d.Scale = Channel(ch.Row);
        // Compared with FRead and not with v, whose entry is being overwritten here.
        d.Sens = CalibValue(ch.Sens, FRead.Ch[size_t(c)].Sens);
        d.Zero = CalibValue(ch.Zero, FRead.Ch[size_t(c)].Zero);
        d.TrigLo = uint32_t(EditNumber(ch.TrigLo));
        d.TrigHi = uint32_t(EditNumber(ch.TrigHi));
    }
    return v;
}

void TMGulvo::BtnDefaultClick()
{
    TSensorFrame::BtnDefaultClick();
    // 1024 units of 1/1024 s are one second, which is the entry at cSecondItem; the two arguments
    // must be changed together.
    SetRecordDefaults(1024, cSecondItem);
    ShowValues(MGulvoDefaults());
}

void TMGulvo::GetAddresses()
{
    TSensorFrame::GetAddresses();
    MGulvoAddresses(FModuleDataList);
}

void TMGulvo::ShowData()
{
    TSensorFrame::ShowData();
    LModName->setText(Q(LoadResText(rsLModName)));
    EdModName->setText(Q(GetModuleName()).trimmed());
    // Kept as a member because Values() needs it later, both as the base of a write and to
    // recognise untouched calibration edits.
    FRead = DecodeMGulvo(FModuleDataList);
    ShowRecord(FRead.Rec);
    // Set after ShowRecord, so the interval chosen here for the access mode is the one that
    // remains shown.
    ShowInterval(ChooseInterval(MGulvoIntervals(), FRead.Rec.Interval, Internal(), cSecondItem));
    ShowValues(FRead);
}

void TMGulvo::DisableInternalItems()
{
    TSensorFrame::DisableInternalItems();
    ApplyAccessMode({GrBoxADC, GrBoxTester});
    // Hidden again after the base class has set up the access mode, so the group stays away
    // whatever was done there.
    GrBoxTest->hide();
}

// Stops at the first edit that fails, so the order of MGulvoCheckOrder() decides which one is
// reported. The base class's checks come last and run only if all of these pass.
bool TMGulvo::ValidateSaveData()
{
    for (const std::string& name : MGulvoCheckOrder())
        if (!CheckEdits({findChild<TValidateEdit*>(Q(name))})) return false;
    return TSensorFrame::ValidateSaveData();
}

void TMGulvo::GetWriteData()
{
    TSensorFrame::GetWriteData();
    // Taken once, so the bytes encoded and the texts put back below come from the same values.
    const TMGulvoValues v = Values();
    EncodeMGulvo(v, Internal(), FModuleDataList);
    for (int c = 0; c < cMGulvoChannels; ++c) {
        // Shows name and unit as they were passed to the encoder, which may differ from what was
        // typed.
        Ch[size_t(c)].Row.Name->setText(QString::fromStdU32String(v.Ch[size_t(c)].Scale.Name));
        Ch[size_t(c)].Row.Unit->setText(QString::fromStdU32String(v.Ch[size_t(c)].Scale.Unit));
    }
}

} // namespace modsetup
