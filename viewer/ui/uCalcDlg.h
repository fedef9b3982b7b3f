#pragma once
// The integral dialog: integrates one curve over the visible time range
// (narrowed to the measuring cursors where they are shown) by the trapezoid
// rule; its flow variant offers only flow curves and gives litres.
#include "viewer/DataBaseCalc.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

class TfrmCalcDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCalcDlg(QWidget* Parent = nullptr);

    // Prepares and shows the dialog modally; false, showing nothing, when
    // there is no curve to offer.
    bool Execute(TDataBase& DataBase, const TCursorPositions& Cursors, bool bFlow);
    // What Execute does before it shows the dialog (caption, range, list).
    bool Prepare(TDataBase& DataBase, const TCursorPositions& Cursors, bool bFlow);
    // "Berechnen": the result of the selected curve.
    void Button1Click();

    QString ResultText() const;
    QString RangeText(bool bEnd) const;
    QListWidget* CurveList() const { return FList; }
    const TIntegralRange& Range() const { return FRange; }

protected:
    void reject() override;

private:
    void SetControlsEnabled(bool bOn);

    bool FFlow = false;
    TDataBase* FDataBase = nullptr;
    TIntegralRange FRange;
    bool FBusy = false;

    QWidget* FTop = nullptr;
    QWidget* FBottom = nullptr;
    QLabel* FStartText = nullptr;
    QLabel* FEndText = nullptr;
    QListWidget* FList = nullptr;
    QLabel* FResult = nullptr;
    QPushButton* FCalc = nullptr;
    QProgressBar* FProgress = nullptr;
    QPushButton* FClose = nullptr;
};
