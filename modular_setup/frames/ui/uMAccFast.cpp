/*
 * Builds the channel and calibration controls beside those of TSensorFrame and moves their values
 * between the widgets and FModuleDataList. GetAddresses passes that list to MAccFastAddresses,
 * ShowData decodes it into the widgets, and GetWriteData gathers the widgets and encodes them into
 * the same list. So the list must hold the module's data before ShowData runs, and
 * ValidateSaveData should have accepted the edits before GetWriteData reads them. Widgets
 * collected in InternalOnly while the page is built are disabled outside internal mode.
 */
#include "modular_setup/frames/ui/uMAccFast.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uValidateEdit1V0.h"

namespace modsetup {

namespace {
// Goes to the base frame together with MAccFastIntervals(), so order and number of items must stay
// in step with that table. The rates are rounded: 51/1024 s is about 0.0498 s, shown as 20/s.
const QStringList cRateItems = {"1000/s       (    1/1024s)", "  500/s       (    2/1024s)", "  200/s       (    5/1024s)",
                                "  100/s       (  10/1024s)", "    50/s       (  20/1024s)", "    20/s       (  51/1024s)",
                                "    10/s       (102/1024s)", "      1/s", "alle   2s", "alle   5s", "alle 10s", "alle 30s"};
} // namespace

TMAccFast::TMAccFast(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
                     const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : TSensorFrame(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode,
                   cRateItems, MAccFastIntervals(), true)
{
    setObjectName("TMAccFast");
    GrBoxChannels = new QGroupBox(QString::fromUtf8("Kan\u00e4le"), Body);
    GrBoxChannels->setObjectName("GrBoxChannels");
    auto* g = new QGridLayout(GrBoxChannels);
    g->addWidget(new QLabel("Kanal 0", GrBoxChannels), 0, 1);
    const char* rows[] = {"Name", "Einheit", "Minimum", "Maximum", "Dezimalpunkt"};
    auto* inner = new QGridLayout;
    g->addLayout(inner, 1, 0, 1, 2);
    for (int r = 0; r < 5; ++r) {
        auto* l = new QLabel(rows[r], GrBoxChannels);
        inner->addWidget(l, 0, r);
        // The caption of column 0, the name, stays enabled in every mode; the other four belong to
        // internal mode.
        if (r > 0) InternalOnly.push_back(l);
    }
    CH = AddChannelRow(inner, 1, 0, "CH");
    auto* cal = new QGridLayout;
    g->addLayout(cal, 2, 0, 1, 2);
    cal->addWidget(new QLabel("Kalibrierwerte", GrBoxChannels), 0, 0);
    auto* fac = new QLabel("ab Werk", GrBoxChannels);
    cal->addWidget(fac, 0, 2);
    ZeroX = AddFloatEdit(GrBoxChannels, "ZeroX");
    SensX = AddFloatEdit(GrBoxChannels, "SensX");
    FACZeroX = AddFloatEdit(GrBoxChannels, "FACZeroX");
    FACSensX = AddFloatEdit(GrBoxChannels, "FACSensX");
    auto* l1 = new QLabel("Nullpunkt", GrBoxChannels);
    auto* l2 = new QLabel("Empfindlichkeit", GrBoxChannels);
    auto* l3 = new QLabel("Nullpunkt", GrBoxChannels);
    auto* l4 = new QLabel("Empfindlichkeit", GrBoxChannels);
    cal->addWidget(l1, 1, 0);
    cal->addWidget(ZeroX, 1, 1);
    cal->addWidget(l2, 2, 0);
    cal->addWidget(SensX, 2, 1);
    cal->addWidget(l3, 1, 2);
    cal->addWidget(FACZeroX, 1, 3);
    cal->addWidget(l4, 2, 2);
    cal->addWidget(FACSensX, 2, 3);
    // The casts give the list one element type. CH.Name, ZeroX and SensX are left out on purpose:
    // they are not reserved for internal mode.
    for (QWidget* w : {static_cast<QWidget*>(fac), static_cast<QWidget*>(l3), static_cast<QWidget*>(l4),
                       static_cast<QWidget*>(CH.Unit), static_cast<QWidget*>(CH.Min), static_cast<QWidget*>(CH.Max),
                       static_cast<QWidget*>(CH.DP), static_cast<QWidget*>(FACZeroX), static_cast<QWidget*>(FACSensX)})
        InternalOnly.push_back(w);
    g->setRowStretch(g->rowCount(), 1);
    BodyGrid->addWidget(GrBoxChannels, 0, 1, 4, 1);
    // Leaving the memory-size list takes the interval list's text too.
    connect(CBoxMemSize, &QComboBox::activated, this, [this] { CBoxRateExit(); });
}

void TMAccFast::BtnDefaultClick()
{
    TSensorFrame::BtnDefaultClick();
    // Interval 1 is 1/1024 s, which is item 0 of cRateItems; the two arguments have to name the
    // same rate.
    SetRecordDefaults(1, 0);
    ShowChannel(CH, {U"X", U"g", 3, -10, 10});
}

void TMAccFast::GetAddresses()
{
    TSensorFrame::GetAddresses();
    MAccFastAddresses(FModuleDataList);
}

void TMAccFast::ShowData()
{
    TSensorFrame::ShowData();
    LModName->setText(QString::fromStdString(LoadResText(rsLModName)));
    EdModName->setText(QString::fromStdString(GetModuleName()).trimmed());
    const TMAccFastValues v = DecodeMAccFast(FModuleDataList);
    ShowRecord(v.Rec);
    // An interval no item holds shows no item and is written back as read.
    ShowInterval(ChooseInterval(MAccFastIntervals(), v.Rec.Interval, Internal(), -1));
    ShowChannel(CH, v.Ch);
    ShowValue(SensX, v.Sens);
    ShowValue(ZeroX, v.Zero);
    ShowValue(FACSensX, v.FacSens);
    ShowValue(FACZeroX, v.FacZero);
}

void TMAccFast::DisableInternalItems()
{
    TSensorFrame::DisableInternalItems();
    // The loop only disables and nothing here enables again, so internal mode keeps the state the
    // widgets already have.
    if (!Internal())
        for (QWidget* w : InternalOnly) w->setEnabled(false);
    ApplyAccessMode({GrBoxChannels});
}

bool TMAccFast::ValidateSaveData()
{
    if (!CheckEdits({RecRate})) return false;
    // Unit limits are checked only in internal mode, since elsewhere these edits are disabled and
    // the user could not correct them. The first refused edit ends the check, and the base check
    // comes last.
    if (Internal() && !CheckEdits({CH.Min, CH.Max})) return false;
    if (!CheckEdits({SensX, ZeroX}) || (Internal() && !CheckEdits({FACSensX, FACZeroX}))) return false;
    return TSensorFrame::ValidateSaveData();
}

void TMAccFast::GetWriteData()
{
    TSensorFrame::GetWriteData();
    TMAccFastValues v;
    v.Rec = Record();
    v.Ch = Channel(CH);
    v.Sens = Value(SensX);
    v.Zero = Value(ZeroX);
    v.FacSens = Value(FACSensX);
    v.FacZero = Value(FACZeroX);
    const bool equal = MAccFastCalibrationEqual(v);
    // The && in the call below keeps AskOverwriteCalibration from running unless the mode is
    // internal and the calibrations differ; otherwise CalibrationWrite simply gets false as its
    // answer.
    const bool ask = Internal() && !equal;
    EncodeMAccFast(v, Internal(), CalibrationWrite(Internal(), equal, ask && AskOverwriteCalibration(ZeroX)),
                   FModuleDataList);
}

} // namespace modsetup
