#pragma once
// The QirWe channel dialogs: a user quantity of a channel (name, unit, display
// format and the linear scaling of the quantity below it), the calculation
// assistant for that scaling, and the two-point calibration that can measure
// the current value at each point. They change the model only.
#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "setup/qirwe/uQirWePages.h"

namespace qirwe {

class TfrmChannelCalc : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChannelCalc(QWidget* Parent = nullptr);
    // The names given are replaced by "Sollwert" and "Istwert"; true on OK
    // with dGain and dOfs.
    bool Execute(TChannelCalcData& Data);
    // The steps of Execute before the dialog is shown (tests show it themselves).
    void Prepare(TChannelCalcData& Data);
    void LoadLanguageRes();
    void btnOKClick();
    double Gain() const { return FGain; }
    double Ofs() const { return FOfs; }

    QGroupBox *gbxP1, *gbxP2;
    QLabel *lblS1, *lblI1, *lblS2, *lblI2;
    QLineEdit *edtS1, *edtI1, *edtS2, *edtI2;
    QPushButton *btnOK, *btnCancel;

private:
    double FGain = 0, FOfs = 0;
};

class TfrmChannelFormat : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChannelFormat(QWidget* Parent = nullptr);
    // True on OK with the user quantity in Data; Cancel leaves Data as it was.
    bool Execute(TChannelFormatData& Data);
    void Prepare(const TChannelFormatData& Data);
    // The dialog's answers (as OK stores them).
    void Result(TChannelFormatData& Data) const;
    void LoadLanguageRes();
    void spbCalcClick();
    void spbFahrenheitClick();

    QGroupBox *gbxBase, *gbxUser, *gbxScale; // gbxScale: the user box, which holds the scaling
    QLineEdit *edtBaseName, *edtBaseUnit, *edtBaseFmt;
    QLineEdit *medUserName, *medUserUnit;
    QComboBox* cbxUserFmt;
    QLineEdit *edtGain, *edtOfs;
    QCheckBox* chkUserName;
    QPushButton *spbCalc, *spbFahrenheit, *btnOK, *btnCancel;
    QLabel *lblBaseName, *lblBaseUnit, *lblBaseFmt, *lblUserName, *lblUserUnit, *lblUserFmt, *lblGain, *lblOfs;
    TfrmChannelCalc* Calc() const { return FCalc; }

private:
    void medUserNameChange();
    TfrmChannelCalc* FCalc;
    TChannelFormatData FData;
    bool FFilling = false;
};

} // namespace qirwe
