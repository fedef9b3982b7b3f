#pragma once
// The acceleration calibration dialog: six positions per range, each measured
// by the logger (job 8) on the dialog's own job thread. QirPe: two ranges
// (2 g and the sensor's high range), QirTa and QirSu: one.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <array>

#include "foundation/ui/uValidateEdit1V0.h"
#include "setup/common/uCalibration.h"
#include "setup/common/ui/uDialogJob.h"

namespace qirpe { class TQirPe; }
using qirpe::TQirPe;
namespace qirta { class TQirTa; }
class TfrmAxisHelp;

class TfrmCal : public QDialog {
    Q_OBJECT
public:
    // Model: the object the job thread measures into (the image).
    TfrmCal(TQirPe& Model, TJobThreadFactory Threads, QWidget* MainForm = nullptr);
    TfrmCal(qirta::TQirTa& Model, TJobThreadFactory Threads, QWidget* MainForm = nullptr);
    ~TfrmCal() override;

    std::string sPort;       // set by the caller before Execute
    bool bDemoMode = false;  // the set-up program runs without a logger

    // Prepare then show modally; the modal result (OK = 1).
    int Execute();
    // The steps of Execute before the dialog is shown (tests show it themselves).
    void Prepare();
    bool GetResult(int idx, float& ofs, float& gain) const { return FCal.GetResult(idx, ofs, gain); }
    bool Calc2g() const { return FCal.Calc2g(); }
    bool Calc10g() const { return FCal.Calc10g(); }
    bool Is2g_OK() const { return FCal.Is2g_OK(); }
    bool Is10G_OK() const { return FCal.Is10G_OK(); }

    void ButtonCalClick(int Step);
    void RadioButtonClick();
    void Button13Click();
    void Button15Click();

    std::array<QPushButton*, 13> Button{};       // 1..12 measure, 13 OK, 14 Cancel, 15 Help (Button[0] unused)
    QPushButton *Button13, *Button14, *Button15;
    std::array<TValidateEdit*, 13> ValidateEdit{}; // 1..12
    QLabel *Label2, *Label3 = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr;
    TfrmAxisHelp* AxisHelp() const { return FAxisHelp; }

protected:
    void hideEvent(QHideEvent* e) override;

private:
    void Build();
    void WMCommThread(const TMessage& m);
    void ShowStepResult();
    void EnableSteps(bool bHigh, bool bOn);
    void EnableAllSteps();
    void ShowCalState();
    void SetCaptionSuffix(const std::string& s);

    TQirPe* FPe = nullptr;
    qirta::TQirTa* FTa = nullptr;
    TJobThreadFactory FThreads;
    calib::TAccCalibration FCal;
    TDialogJob FJob;
    int FStep = 0;
    std::string FTitle;
    TfrmAxisHelp* FAxisHelp = nullptr;
};

// The caller's part: the results of the ranges measured completely go into
// the user (bIntern false) or factory calibration of the model; the other
// fields stay as they are.
void ApplyAccCalibration(const TfrmCal& Dlg, TQirPe& Model, bool bIntern);
void ApplyAccCalibration(const TfrmCal& Dlg, qirta::TQirTa& Model, bool bIntern);
