#pragma once
// The go-to-time dialog of the table view: a time in seconds after the file's
// start, typed or picked (a span for relative times, a date and time for the
// date axis).
#include <QDialog>

class QLabel;
class QPushButton;
class QToolButton;
class TValidateEdit;

class TfrmGoToDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGoToDlg(QWidget* Owner);

    // Mode: the time-axis type (0 seconds, 1 relative time, 2 date and time);
    // StartTime: the file's start in days since 2000-01-01. True with Time in
    // seconds after the start when confirmed.
    bool Execute(int Mode, double StartTime, double& Time);

    QLabel* lblTime = nullptr;
    TValidateEdit* edtTime = nullptr;
    QToolButton* btnPick = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void btnOKClick();
    void btnPickClick();

    int FMode = 0;
    double FStartTime = 0;
};
