/*
 * Lays out one grid row per axis and carries the values of all three axes between the widgets and
 * FModuleDataList. GetAddresses passes the list to MAccelAddresses, ShowData decodes it, and
 * GetWriteData encodes the edited values back into it after ValidateSaveData has accepted them.
 * Index a means the same axis in Axis, Zero, Sens and the two factory arrays, in the order X, Y,
 * Z. InternalOnly gathers the scale and factory widgets, which DisableInternalItems switches off
 * outside internal mode.
 */
#include "modular_setup/frames/ui/uMAccel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uValidateEdit1V0.h"

namespace modsetup {

namespace {
const QStringList cRateItems = {"    50/s       (  20/1024s)", "    20/s       (  51/1024s)", "    10/s       (102/1024s)",
                                "      1/s", "alle   2s", "alle   5s", "alle 10s", "alle 30s"};
// Zero-based index of the 1/s item. It serves as the default and as the fallback for an interval
// read from the module, so it must move when items are inserted before it.
constexpr int cSecondItem = 3;
// Each letter forms the row title, the object names and the default channel name: for a = 0 these
// are "X-Achse", "ZeroX" or "FACSensX", and "X".
const char* const cAxes[3] = {"X", "Y", "Z"};
} // namespace

const QStringList& MAccelRateItems() { return cRateItems; }

TMAccel::TMAccel(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
                 const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : TSensorFrame(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode,
                   cRateItems, MAccelIntervals(), true)
{
    setObjectName("TMAccel");
    GrBoxChannels = new QGroupBox(QString::fromUtf8("Kan\u00e4le"), Body);
    GrBoxChannels->setObjectName("GrBoxChannels");
    auto* g = new QGridLayout(GrBoxChannels);
    const char* heads[] = {"Name", "Einheit", "Minimum", "Maximum", "Dezimalpunkt", "Nullpunkt", "Empfindlichkeit",
                           "Nullpunkt", "Empfindlichkeit"};
    for (int c = 0; c < 9; ++c) {
        auto* l = new QLabel(heads[c], GrBoxChannels);
        g->addWidget(l, 1, c + 1);
        // Headings 1 to 4 (unit to decimal point) and 7 to 8 (factory values) are for internal
        // mode; 0, 5 and 6 stay. The grid column is c + 1 because column 0 holds the axis titles,
        // so heading 7 stands in column 8.
        if ((c >= 1 && c <= 4) || c >= 7) InternalOnly.push_back(l);
    }
    g->addWidget(new QLabel("Kalibrierwerte", GrBoxChannels), 0, 6, 1, 2);
    auto* fac = new QLabel("ab Werk", GrBoxChannels);
    g->addWidget(fac, 0, 8, 1, 2);
    InternalOnly.push_back(fac);
    for (int a = 0; a < 3; ++a) {
        g->addWidget(new QLabel(QString(cAxes[a]) + "-Achse", GrBoxChannels), a + 2, 0);
        Axis[a] = AddChannelRow(g, a + 2, 1, cAxes[a]);
        Zero[a] = AddFloatEdit(GrBoxChannels, (std::string("Zero") + cAxes[a]).c_str());
        Sens[a] = AddFloatEdit(GrBoxChannels, (std::string("Sens") + cAxes[a]).c_str());
        FACZero[a] = AddFloatEdit(GrBoxChannels, (std::string("FACZero") + cAxes[a]).c_str());
        FACSens[a] = AddFloatEdit(GrBoxChannels, (std::string("FACSens") + cAxes[a]).c_str());
        g->addWidget(Zero[a], a + 2, 6);
        g->addWidget(Sens[a], a + 2, 7);
        g->addWidget(FACZero[a], a + 2, 8);
        g->addWidget(FACSens[a], a + 2, 9);
        for (QWidget* w : {static_cast<QWidget*>(Axis[a].Unit), static_cast<QWidget*>(Axis[a].Min),
                           static_cast<QWidget*>(Axis[a].Max), static_cast<QWidget*>(Axis[a].DP),
                           static_cast<QWidget*>(FACZero[a]), static_cast<QWidget*>(FACSens[a])})
            InternalOnly.push_back(w);
    }
    // rowCount() is the index just past the last used row, so the stretch goes to an empty row and
    // keeps the axes at the top.
    g->setRowStretch(g->rowCount(), 1);
    BodyGrid->addWidget(GrBoxChannels, 0, 1, 4, 1);
}

void TMAccel::BtnDefaultClick()
{
    TSensorFrame::BtnDefaultClick();
    SetRecordDefaults(1024, cSecondItem);
    for (int a = 0; a < 3; ++a) {
        ShowChannel(Axis[a], {cAxes[a][0] == 'X' ? U"X" : cAxes[a][0] == 'Y' ? U"Y" : U"Z", U"g", 3, -10, 10});
        // Outside internal mode the user calibration returns to the factory values. They are
        // copied as text from the factory edits, which ShowData fills in every mode, so the data
        // must have been shown before. In internal mode the calibration edits keep their contents.
        if (!Internal()) {
            Zero[a]->setText(FACZero[a]->text());
            Sens[a]->setText(FACSens[a]->text());
        }
    }
}

void TMAccel::GetAddresses()
{
    TSensorFrame::GetAddresses();
    MAccelAddresses(FModuleDataList);
}

void TMAccel::ShowData()
{
    TSensorFrame::ShowData();
    LModName->setText(QString::fromStdString(LoadResText(rsLModName)));
    EdModName->setText(QString::fromStdString(GetModuleName()).trimmed());
    const TMAccelValues v = DecodeMAccel(FModuleDataList);
    ShowRecord(v.Rec);
    ShowInterval(ChooseInterval(MAccelIntervals(), v.Rec.Interval, Internal(), cSecondItem));
    for (int a = 0; a < 3; ++a) {
        ShowChannel(Axis[a], v.Ch[a]);
        ShowValue(Sens[a], v.Sens[a]);
        ShowValue(Zero[a], v.Zero[a]);
        ShowValue(FACSens[a], v.FacSens[a]);
        ShowValue(FACZero[a], v.FacZero[a]);
    }
}

void TMAccel::DisableInternalItems()
{
    TSensorFrame::DisableInternalItems();
    if (!Internal())
        for (QWidget* w : InternalOnly) w->setEnabled(false);
    ApplyAccessMode({GrBoxChannels});
}

bool TMAccel::ValidateSaveData()
{
    if (!CheckEdits({RecRate})) return false;
    // The limits are disabled outside internal mode, so they are checked only where the user can
    // correct them.
    if (Internal() && !CheckEdits({Axis[0].Min, Axis[0].Max, Axis[1].Min, Axis[1].Max, Axis[2].Min, Axis[2].Max}))
        return false;
    // Calibration values beyond the module float cannot be stored.
    for (int a = 0; a < 3; ++a)
        if (!CheckEdits({Sens[a], Zero[a]}) || (Internal() && !CheckEdits({FACSens[a], FACZero[a]}))) return false;
    return TSensorFrame::ValidateSaveData();
}

void TMAccel::GetWriteData()
{
    TSensorFrame::GetWriteData();
    TMAccelValues v;
    v.Rec = Record();
    for (int a = 0; a < 3; ++a) {
        v.Ch[a] = Channel(Axis[a]);
        v.Sens[a] = Value(Sens[a]);
        v.Zero[a] = Value(Zero[a]);
        v.FacSens[a] = Value(FACSens[a]);
        v.FacZero[a] = Value(FACZero[a]);
    }
    const bool equal = MAccelCalibrationEqual(v);
    const bool ask = Internal() && !equal;
    // One question covers all three axes, with the X zero-point edit as its argument. It is put
    // only in internal mode when MAccelCalibrationEqual returned false; otherwise the && passes
    // false without asking.
    EncodeMAccel(v, Internal(), CalibrationWrite(Internal(), equal, ask && AskOverwriteCalibration(Zero[0])),
                 FModuleDataList);
}

} // namespace modsetup
