#pragma once
// The two-point calibration of a QirWe channel: set and actual value of P1
// and P2 in the channel's base quantity. "Messen" measures the channel's task
// (job 15) on the dialog's own job thread and puts the current value into the
// actual value of that point.
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "setup/common/ui/uDialogJob.h"
#include "setup/qirwe/uQirWePages.h"

namespace qirwe {

class TfrmChannelCal : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChannelCal(QWidget* Parent = nullptr);
    ~TfrmChannelCal() override;

    // The object the dialog edits and measures into; without one CurrentQirWe.
    void SetModel(TQir* Model) { FModel = Model; }
    // True on OK; the check box and the four numbers are in the channel's Cal.
    bool Execute(TChannelCalData& Data);
    void Prepare(const TChannelCalData& Data);
    // What OK stores.
    void StoreResult();
    void LoadLanguageRes();
    // Point 0 (P1) or 1 (P2).
    void btnMeasureClick(int Point);
    bool Measuring() const { return FJob.Running(); }
    // Cancel and Escape: a measuring job is ended and its answer dropped.
    void reject() override;

    QGroupBox *gbxP1, *gbxP2, *gbxGeneral;
    std::array<QLabel*, 4> lblUnit{};  // P1 set, P1 actual, P2 set, P2 actual
    QLabel *lblS1, *lblI1, *lblS2, *lblI2;
    QLineEdit *edtS1, *edtI1, *edtS2, *edtI2;
    QPushButton *btnMeasure1, *btnMeasure2, *btnOK, *btnCancel;
    QCheckBox* chkEnabled;

private:
    TQir& Model() const { return FModel ? *FModel : *CurrentQirWe; }
    void WMCommThread(const TMessage& m);
    void EnableButtons(bool bOn);
    TQir* FModel = nullptr;
    std::string FPort;
    int FCh = 0;
    int FMODE = 0;
    TCalQuantity FQuantity;
    TDialogJob FJob;
};

} // namespace qirwe
