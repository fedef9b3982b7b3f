/*
 * Builds the settings page of a three-axis module with a 2g and a 10g range, and moves its
 * settings between controls and data list. Both ranges share one set of calibration edits: FFields
 * holds the numbers of both, and FShown2g tells which range the edits show. ShowCalibration copies
 * from FFields to the edits and StoreCalibration copies back, so StoreCalibration has to run
 * before the range changes and before FFields is checked or written; otherwise what the user typed
 * is lost.
 */
#include "modular_setup/frames/ui/uMOMT7.h"
#include "modular_setup/frames/ui/uFrameWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <vector>

#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/ui/uFrameCaptions.h"
#include "modular_setup/frames/ui/uMAccel.h"

namespace modsetup {

TResString rsCapFAC("ab Werk");
// The factory zero point has an English caption of its own; the factory
// sensitivity is the shared "Empfindlichkeit" row.
TResString rsCapFACZero("Nullpunkt");

std::span<const language1v1::TLanguageRes> MOMT7Texts()
{
    // Filled once by the lambda called on the spot: the shared rows, then the two of this page.
    // Being static, the vector keeps the returned span valid.
    static const std::vector<language1v1::TLanguageRes> rows = [] {
        std::vector<language1v1::TLanguageRes> r(FrameCaptionTexts().begin(), FrameCaptionTexts().end());
        r.push_back({&rsCapFAC, "ab Werk", "ex-factory"});
        r.push_back({&rsCapFACZero, "Nullpunkt", "zero point"});
        return r;
    }();
    return rows;
}

namespace {
const char* const cAxisNames[cOMT7Axes] = {"X", "Y", "Z"};
// The item's index is its number of decimals: 0 is a whole number, and the default index 3 is
// 00.000.
const char* const cDPItems5[] = {" 00000", "0000.0", "000.00", "00.000", "0.0000"};
} // namespace

TMOMT7::TMOMT7(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
               const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : TSensorFrame(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode,
                   MAccelRateItems(), MOMT7Intervals(), true)
{
    setObjectName("TMOMT7");
    GrBoxChannels = new QGroupBox(QString::fromUtf8("Kan\u00e4le"), Body);
    GrBoxChannels->setObjectName("GrBoxChannels");
    auto* g = new QGridLayout(GrBoxChannels);
    auto label = [this](const char* Name, const char* Text) {
        auto* l = new QLabel(QString::fromUtf8(Text), GrBoxChannels);
        l->setObjectName(Name);
        return l;
    };
    LChannelName = label("LChannelName", "Name");
    LChannelUnit = label("LChannelUnit", "Einheit");
    LChannelDP = label("LChannelDP", "Dezimalpunkt");
    Label1 = label("Label1", "Messbereich");
    LCalibration = label("LCalibration", "Kalibrierwerte");
    LZero = label("LZero", "Nullpunkt");
    LSens = label("LSens", "Empfindlichkeit");
    LFAC = label("LFAC", "ab Werk");
    LFACZero = label("LFACZero", "Nullpunkt");
    LFACSens = label("LFACSens", "Empfindlichkeit");
    for (auto [l, row] : {std::pair{LChannelName, 1}, {LChannelUnit, 2}, {LChannelDP, 3}, {Label1, 4}, {LZero, 6},
                          {LSens, 7}, {LFACZero, 9}, {LFACSens, 10}})
        g->addWidget(l, row, 0);
    g->addWidget(LCalibration, 5, 0, 1, 4);
    g->addWidget(LFAC, 8, 0, 1, 4);
    rbn2g = new QRadioButton("2g", GrBoxChannels);
    rbn2g->setObjectName("rbn2g");
    rbn10g = new QRadioButton("10g", GrBoxChannels);
    rbn10g->setObjectName("rbn10g");
    rbn2g->setChecked(true);
    g->addWidget(rbn2g, 4, 1);
    g->addWidget(rbn10g, 4, 2);
    // clicked is emitted for the user's click but not for setChecked, so code that switches the
    // range has to update the edits itself, as ShowData and ValidateSaveData do.
    for (QRadioButton* b : {rbn2g, rbn10g}) connect(b, &QRadioButton::clicked, this, [this] { rbn2g_10gClick(); });

    const int wide = fontMetrics().horizontalAdvance("-0.00000000000000E-00");
    for (int a = 0; a < cOMT7Axes; ++a) {
        const std::string x = cAxisNames[a];
        LAxis[size_t(a)] = label(("L" + x + "Axis").c_str(), (x + "-Achse").c_str());
        auto text = [&](const std::string& n) {
            auto* e = new TValidateEdit(GrBoxChannels);
            e->setObjectName(QString::fromStdString(n));
            e->setMaxLength(4);
            UseNameKeyFilter(e);
            return e;
        };
        Name[size_t(a)] = text(x + "Name");
        Unit[size_t(a)] = text(x + "Unit");
        DP[size_t(a)] = new QComboBox(GrBoxChannels);
        DP[size_t(a)]->setObjectName(QString::fromStdString("CBox" + x + "DP"));
        for (const char* s : cDPItems5) DP[size_t(a)]->addItem(s);
        Zero[size_t(a)] = AddFloatEdit(GrBoxChannels, ("Zero" + x).c_str());
        Sens[size_t(a)] = AddFloatEdit(GrBoxChannels, ("Sens" + x).c_str());
        FACZero[size_t(a)] = AddFloatEdit(GrBoxChannels, ("FACZero" + x).c_str());
        FACSens[size_t(a)] = AddFloatEdit(GrBoxChannels, ("FACSens" + x).c_str());
        // The index in this array is the grid row. The gaps at 4, 5 and 8 are the rows of the
        // range buttons and the two calibration headings. The column is a + 1, so the Y axis (a =
        // 1) stands in column 2.
        QWidget* column[] = {LAxis[size_t(a)], Name[size_t(a)], Unit[size_t(a)], DP[size_t(a)], nullptr, nullptr,
                             Zero[size_t(a)], Sens[size_t(a)], nullptr, FACZero[size_t(a)], FACSens[size_t(a)]};
        for (int r = 0; r < 11; ++r)
            if (column[r]) g->addWidget(column[r], r, a + 1);
        for (TValidateEdit* e : {Zero[size_t(a)], Sens[size_t(a)], FACZero[size_t(a)], FACSens[size_t(a)]}) {
            // A value is shown with up to 15 digits and an exponent.
            e->setMaximumWidth(QWIDGETSIZE_MAX);
            e->setMinimumWidth(wide);
        }
    }
    g->setRowStretch(g->rowCount(), 1);
    BodyGrid->addWidget(GrBoxChannels, 0, 1, 4, 1);
    ShowCalibration(true);
}

void TMOMT7::LoadLanguageRes()
{
    TSensorFrame::LoadLanguageRes();
    const std::pair<QWidget*, const TResString*> captions[] = {
        {GrBoxMeas, &rsCapMeasurement},    {LMeasrate, &rsCapMeasRate},    {GrBoxRecord, &rsCapRecord},
        {ChkBoxRecActive, &rsCapRecActive}, {LRecRate1, &rsCapSaveAfter},   {LRecRate2, &rsCapMeasurements},
        {LMemSizeCaption, &rsCapMem},      {LMemSize, &rsCapMemSize},      {GrBoxFull, &rsCapFull},
        {RBtnOverwrite, &rsCapOverwrite},  {RBtnStop, &rsCapStop},         {GrBoxTest, &rsCapTest},
        {ChkBoxRamp, &rsCapRamp},          {GrBoxChannels, &rsCapChannels}, {LChannelName, &rsCapName},
        {LChannelUnit, &rsCapUnit},        {LChannelDP, &rsCapDP},         {LCalibration, &rsCapCalibration},
        {LZero, &rsCapZero},               {LSens, &rsCapSens},            {LFAC, &rsCapFAC},
        {LFACZero, &rsCapFACZero},         {LFACSens, &rsCapSens},
    };
    for (const auto& [w, t] : captions) SetCaption(w, *t);
}

// A text that cannot be read as a number yields 0. The result is a float, as FFields holds it,
// although the text is read as a double.
float TMOMT7::EditCalibration(const TValidateEdit* Edit)
{
    double v = 0;
    if (!TryTextToFloat(Edit->text().trimmed().toStdString(), v)) v = 0;
    return CalibrationValue(v);
}

bool TMOMT7::IsCalibrationEdit(const TValidateEdit* Edit) const
{
    for (const auto* set : {&Zero, &Sens, &FACZero, &FACSens})
        for (const TValidateEdit* e : *set)
            if (e == Edit) return true;
    return false;
}

// The extra check can refuse a calibration value the base accepted, but does not rescue one the
// base refused. 1e39, for example, reads well as a double but lies above the largest float, about
// 3.4e38.
void TMOMT7::ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid)
{
    TSensorFrame::ValidInput(Sender, Text, Changed, Valid);
    double v = 0;
    // The frame holds singles: a number beyond them cannot be kept.
    if (IsCalibrationEdit(Sender) && Valid && TryTextToFloat(Text, v)) Valid = ValidMOMT7Calibration(CalibrationValue(v));
}

// Overwrites all twelve edits with one range's numbers from FFields. Each edit is checked
// afterwards, so its state fits the new value and not the one of the range shown before.
void TMOMT7::ShowCalibration(bool Range2g)
{
    const size_t r = Range2g ? rg2g : rg10g;
    for (size_t a = 0; a < cOMT7Axes; ++a) {
        ShowValue(Sens[a], FFields.InUse[r].Sens[a]);
        ShowValue(Zero[a], FFields.InUse[r].Zero[a]);
        ShowValue(FACSens[a], FFields.Factory[r].Sens[a]);
        ShowValue(FACZero[a], FFields.Factory[r].Zero[a]);
        for (TValidateEdit* e : {Sens[a], Zero[a], FACSens[a], FACZero[a]}) e->IsValid();
    }
}

// Range2g must name the range the edits show at the moment, or one range's numbers land in the
// other. Factory values are taken over in internal mode alone; otherwise FFields keeps them
// exactly as decoded.
void TMOMT7::StoreCalibration(bool Range2g)
{
    const size_t r = Range2g ? rg2g : rg10g;
    for (size_t a = 0; a < cOMT7Axes; ++a) {
        FFields.InUse[r].Sens[a] = EditCalibration(Sens[a]);
        FFields.InUse[r].Zero[a] = EditCalibration(Zero[a]);
        if (!Internal()) continue;
        FFields.Factory[r].Sens[a] = EditCalibration(FACSens[a]);
        FFields.Factory[r].Zero[a] = EditCalibration(FACZero[a]);
    }
}

// The buttons already show the new range while the edits still hold the old one. Going from 2g to
// 10g, the edits are stored as 2g, then filled with the 10g numbers, and FShown2g follows last.
// Showing first would overwrite unsaved entries. A click on the range already shown changes
// nothing.
void TMOMT7::rbn2g_10gClick()
{
    const bool now2g = rbn2g->isChecked();
    if (now2g == FShown2g) return;
    StoreCalibration(FShown2g);
    ShowCalibration(now2g);
    FShown2g = now2g;
}

// The calibration is reset for the range shown; the other range keeps its numbers in FFields. The
// copied texts reach FFields with the next StoreCalibration. In internal mode the calibration
// edits are left as they are.
void TMOMT7::BtnDefaultClick()
{
    TSensorFrame::BtnDefaultClick();
    SetRecordDefaults(1024, cOMT7SecondItem);
    for (size_t a = 0; a < cOMT7Axes; ++a) {
        Name[a]->setText(cAxisNames[a]);
        Unit[a]->setText("g");
        DP[a]->setCurrentIndex(3);
        if (Internal()) continue;
        // Outside internal mode the factory calibration shown becomes the one in use.
        Zero[a]->setText(FACZero[a]->text());
        Sens[a]->setText(FACSens[a]->text());
        Zero[a]->IsValid();
        Sens[a]->IsValid();
    }
}

void TMOMT7::GetAddresses()
{
    TSensorFrame::GetAddresses();
    MOMT7Addresses(FModuleDataList);
}

void TMOMT7::ShowData()
{
    TSensorFrame::ShowData();
    LModName->setText(QString::fromStdString(LoadResText(rsLModName)));
    EdModName->setText(QString::fromStdString(GetModuleName()).trimmed());
    // Kept whole as a member, since the edits show one range at a time and GetWriteData starts
    // from this copy.
    FFields = DecodeMOMT7(FModuleDataList);
    ShowRecord(FFields.Rec);
    ShowInterval(ChooseInterval(MOMT7Intervals(), FFields.Rec.Interval, Internal(), cOMT7SecondItem));
    for (size_t a = 0; a < cOMT7Axes; ++a) {
        Name[a]->setText(QString::fromStdU32String(FFields.Axes[a].Name));
        Unit[a]->setText(QString::fromStdU32String(FFields.Axes[a].Unit));
        DP[a]->setCurrentIndex(FFields.Axes[a].DP);
        KeepStoredDP(DP[a], FFields.Axes[a].StoredDP);
    }
    FShown2g = !FFields.Range10g;
    (FShown2g ? rbn2g : rbn10g)->setChecked(true);
    ShowCalibration(FShown2g);
}

// Outside internal mode, units, decimal points and factory calibration are disabled one by one,
// while names and the calibration in use are left to the access mode.
void TMOMT7::DisableInternalItems()
{
    TSensorFrame::DisableInternalItems();
    if (!Internal()) {
        std::vector<QWidget*> off = {LChannelUnit, LChannelDP, LFAC, LFACZero, LFACSens};
        for (size_t a = 0; a < cOMT7Axes; ++a) off.insert(off.end(), {Unit[a], DP[a], FACZero[a], FACSens[a]});
        for (QWidget* w : off) w->setEnabled(false);
    }
    ApplyAccessMode({GrBoxChannels});
}

bool TMOMT7::ValidateSaveData()
{
    if (!CheckEdits({RecRate})) return false;
    // A value beyond what the module float holds is refused, in whichever
    // range it was typed: that range is shown and the value focused.
    StoreCalibration(FShown2g);
    // The shown range comes first, so the page changes range only when the shown one is in order.
    // The numbers come from FFields because the edits cannot show both ranges; each is paired with
    // the edit that would display it.
    for (bool range2g : {FShown2g, !FShown2g}) {
        const size_t r = range2g ? rg2g : rg10g;
        std::vector<std::pair<TValidateEdit*, float>> values;
        for (size_t a = 0; a < cOMT7Axes; ++a)
            values.insert(values.end(), {{Zero[a], FFields.InUse[r].Zero[a]}, {Sens[a], FFields.InUse[r].Sens[a]}});
        if (Internal())
            for (size_t a = 0; a < cOMT7Axes; ++a)
                values.insert(values.end(),
                              {{FACZero[a], FFields.Factory[r].Zero[a]}, {FACSens[a], FFields.Factory[r].Sens[a]}});
        for (auto [edit, v] : values) {
            if (ValidMOMT7Calibration(v)) continue;
            if (range2g != FShown2g) {
                (range2g ? rbn2g : rbn10g)->setChecked(true);
                // setChecked does not emit clicked, so the handler is called directly. It brings
                // the refused number into its edit before that edit is checked and scrolled to.
                rbn2g_10gClick();
            }
            edit->IsValid();
            BringIntoView(edit);
            return false;
        }
    }
    return TSensorFrame::ValidateSaveData();
}

void TMOMT7::GetWriteData()
{
    TSensorFrame::GetWriteData();
    StoreCalibration(FShown2g);
    TMOMT7Fields f = FFields;
    f.Rec = Record();
    for (size_t a = 0; a < cOMT7Axes; ++a) {
        f.Axes[a].Name = EditCodePoints(Name[a]);
        f.Axes[a].Unit = EditCodePoints(Unit[a]);
        // currentIndex is -1 when nothing is selected; that becomes 0 decimals.
        f.Axes[a].DP = std::max(0, DP[a]->currentIndex());
        f.Axes[a].StoredDP = StoredDPOf(DP[a]);
    }
    f.Range10g = rbn10g->isChecked();
    const bool equal = MOMT7CalibrationEqual(f);
    // The question about overwriting the calibration comes up in internal mode when the
    // calibration differs. In the call below, && skips the dialog otherwise and passes false as
    // the answer.
    const bool ask = Internal() && !equal;
    EncodeMOMT7(f, Internal(), CalibrationWrite(Internal(), equal, ask && AskOverwriteCalibration(Zero[0])),
                FModuleDataList);
    for (size_t a = 0; a < cOMT7Axes; ++a) {
        Name[a]->setText(QString::fromStdU32String(f.Axes[a].Name));
        Unit[a]->setText(QString::fromStdU32String(f.Axes[a].Unit));
    }
}

} // namespace modsetup
