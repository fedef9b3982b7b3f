#pragma once
// The controls every plug-in module frame shares, built once: the rate
// choice, the record group with its divider, the full-memory choice and the
// test ramp (TRecordControls); one channel's name, unit, limits and decimal
// point (TChannelControls); and the check box that only its owner toggles,
// when it receives the focus (TFocusToggleBox).
#include <QCheckBox>
#include <functional>
#include <span>
#include <vector>

#include "foundation/uLanguage1V1.h"
#include "modular_setup/frames/uFrameRules.h"
#include "modular_setup/frames/ui/uFrameCaptions.h"
#include "modular_setup/uAccessMode.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QGridLayout;
class TValidateEdit;

namespace modsetup {

class TBaseFrame;

// A check box whose state a click or the space bar never changes: it runs
// OnEnter when it receives the focus from another control of its window
// (where its owner decides) and ignores the user's toggling while it holds
// the focus. The focus coming back with its window (after a message box the
// owner showed, say) is no new entry.
class TFocusToggleBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TFocusToggleBox(const QString& Text, QWidget* Parent = nullptr);
    std::function<void(TFocusToggleBox*)> OnEnter;

protected:
    void nextCheckState() override {}
    void focusInEvent(QFocusEvent* e) override;
};

class TRecordControls {
public:
    // Builds the groups into Frame's body.
    TRecordControls(TBaseFrame* Frame, std::span<const TRateItem> Rates);

    QGroupBox *GrBoxMeas, *GrBoxRecord, *GrBoxFull, *GrBoxTest;
    QLabel *LGrBoxMeas, *LMeasrate, *LSaveAfter, *LMeasurements, *LMem, *LMemSize, *LRecord;
    QComboBox* CBoxRate;
    QCheckBox *ChkBoxRecActive, *ChkBoxRamp;
    TValidateEdit* RecRate;
    QRadioButton *RBtnOverwrite, *RBtnStop;
    uint32_t MeasRate = 1024; // the hidden interval field

    // The rate table in use (a frame with several columns replaces it).
    void SetRates(std::vector<TRateItem> Rates);
    void Show(const TRecordSettings& S, bool Internal, int Fallback);
    // The settings as the controls hold them; Cfg as given.
    TRecordSettings Settings(uint8_t Cfg) const;
    // The defaults of every frame: ramp off, Interval at item Item, divider 1,
    // recording on, stop when full.
    void Defaults(int Item, uint32_t Interval);
    // Leaving the editable choice: rule of the item texts and numbers.
    void RateExit();
    // Normal and read-only: the test group hidden; internal: the choice editable.
    void ApplyMode(TAccessMode Mode);
    std::vector<QWidget*> ReadOnlyControls() const;
    bool DividerValid();
    // The captions from the program's text table (FrameCaptionTexts).
    void LoadLanguageRes();

private:
    void RecActiveChanged();
    std::vector<TRateItem> FRates;
};

class TChannelControls {
public:
    // NameLen 4 or 3; the widgets get the object names Prefix + "Name" etc.
    TChannelControls(TBaseFrame* Frame, QWidget* Parent, const std::string& Prefix, size_t NameLen = 4);

    QLabel *LTitle, *LName, *LUnit, *LMin, *LMax, *LDP;
    TValidateEdit *Name, *Unit, *Min, *Max;
    QComboBox* CBoxDP;
    size_t NameLen;

    // Title on row 0, then name, unit, min, max, DP in column Col of Grid.
    void Place(QGridLayout* Grid, int Col, bool WithLabels);
    void Show(const TChannelLimits& C);
    TChannelLimits Limits() const;
    // After a write: the padded texts.
    void ShowWritten(const TChannelLimits& C);
    int DP() const;
    bool LimitsValid();
    // Normal and read-only: unit, limits and decimal point disabled.
    void ApplyMode(TAccessMode Mode);
    std::vector<QWidget*> ReadOnlyControls() const;
    // The label captions and the title from the program's text table
    // (FrameCaptionTexts).
    void LoadLanguageRes(const TResString& Title);
};

// A frame's rows: the shared ones and its own, one after the other.
std::vector<language1v1::TLanguageRes> JoinTexts(std::initializer_list<std::span<const language1v1::TLanguageRes>> Parts);

// A decimal-point choice keeps the byte read when no item holds it
// (StoredDPOfByte), until the user picks an item; StoredDPOf gives it back for
// the write, -1 when none is kept.
void KeepStoredDP(QComboBox* Choice, int StoredDP);
int StoredDPOf(const QComboBox* Choice);

// A choice that a check refused is red with its hint, an accepted one white
// without hint.
void ShowChoiceVerdict(QComboBox* Choice, bool Valid, const QString& Hint);
bool ChoiceValid(const QComboBox* Choice);

// The decimal value of an edit; false when it holds none.
bool EditValue(const TValidateEdit* Edit, double& Value);
QString ValueText(double Value);

} // namespace modsetup
