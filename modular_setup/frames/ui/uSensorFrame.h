#pragma once
// What the sensor module pages share (pressure, humidity, acceleration, fast
// acceleration): the measuring-interval list, the record group, the test
// ramp, channel rows (name, unit, limits, decimal point), float edits for
// calibration values and the calibration question. Each page adds its own
// controls to BodyGrid and moves its codec's values to and from them.
#include <QStringList>
#include <span>
#include <vector>

#include "modular_setup/frames/uSensorFrameData.h"
#include "modular_setup/ui/uBaseFrame.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QRadioButton;

namespace modsetup {

extern TResString rsCalibDiffers, rsCalibOverwrite;

class TSensorFrame : public TBaseFrame {
    Q_OBJECT
public:
    struct TChannelRow {
        TValidateEdit *Name = nullptr, *Unit = nullptr, *Min = nullptr, *Max = nullptr;
        QComboBox* DP = nullptr;
    };

    TSensorFrame(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
                 const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode,
                 const QStringList& RateItems, std::span<const uint32_t> Intervals, bool MemSizeList);

    void ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid) override;
    std::string GetModuleName() override;

    // Leaving the interval list: an item sets its interval; other text (the
    // editable list of internal mode) is taken as a number (1..65536, else
    // 65536) and becomes the extra item after the fixed ones.
    virtual void CBoxRateExit();
    void ChkBoxRecActiveClick();

    QGroupBox *GrBoxMeas, *GrBoxRecord, *GrBoxFull, *GrBoxTest;
    QComboBox *CBoxRate, *CBoxMemSize;
    QCheckBox *ChkBoxRecActive, *ChkBoxRamp;
    TValidateEdit* RecRate;
    QLabel *LMeasrate, *LRecRate1, *LRecRate2, *LMemSizeCaption, *LMemSize;
    QRadioButton *RBtnOverwrite, *RBtnStop;
    uint32_t MeasRate = 1024; // the interval the write stores
    uint8_t FFlagsByte = 0;
    QGridLayout* BodyGrid;

protected:
    bool Internal() const { return FCustomerCode == TAccessMode::Intern; }
    // The interval of a fixed item (the pressure page has two columns).
    virtual uint32_t ItemInterval(int Item);
    int FixedItems() const { return int(FIntervals.size()); }
    void ShowInterval(const TIntervalChoice& Choice);
    void ShowRecord(const TRecordFields& R);
    TRecordFields Record() const;
    void SetRecordDefaults(uint32_t Interval, int Item);

    TChannelRow AddChannelRow(QGridLayout* Grid, int Row, int Column, const char* Prefix, int NameLen = 4);
    void ShowChannel(const TChannelRow& Row, const TChannelFields& C, bool WithName = true);
    TChannelFields Channel(const TChannelRow& Row) const;
    void DPChange(const TChannelRow& Row);
    TValidateEdit* AddFloatEdit(QWidget* Parent, const char* Name);
    static double Value(const TValidateEdit* Edit);
    static void ShowValue(TValidateEdit* Edit, double V);

    // In internal mode with calibration values differing from the factory's:
    // focuses Focus and asks; true for Yes.
    bool AskOverwriteCalibration(QWidget* Focus);
    // The first edit that IsValid refuses is shown and focused: false.
    static bool CheckEdits(std::initializer_list<TValidateEdit*> Edits);
    // The common part of the access modes: the head, the test group outside
    // internal mode, the interval list, memory size and "Defaultwerte"; in
    // read-only mode AllControls disabled too.
    void ApplyAccessMode(std::initializer_list<QWidget*> AllControls);

private:
    std::vector<uint32_t> FIntervals;
    bool FMemSizeList;
    std::vector<TChannelRow> FRows;
    std::vector<TValidateEdit*> FFloatEdits;
};

} // namespace modsetup
