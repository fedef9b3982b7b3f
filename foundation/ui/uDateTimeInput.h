#pragma once
// Small frameless pop-up that asks for a date and time, a time span or one of
// nine fixed intervals, placed where the caller shows it (next to the control
// that needs the value).
#include "foundation/uResString.h"

#include <QDialog>
#include <QPoint>

class QComboBox;
class QLineEdit;
class QPushButton;

extern TResString rsIntervalList;        // "00:00:30,00:01:00,...,24:00:00"

// Seconds of the interval entries, in list order.
extern const int IntervalSeconds[9];

class TDateTimeInput : public QDialog {
    Q_OBJECT
public:
    explicit TDateTimeInput(QWidget* parent = nullptr);

    // Each runs the window modally at Position (top-left, screen coordinates) and
    // returns 1 for OK, 2 for Cancel; Time changes only on OK.
    // Time in seconds after StartTime (a date-time value in days).
    int ExecuteDate(QPoint Position, double StartTime, double& Time);
    // Time is a span in seconds.
    int ExecuteTime(QPoint Position, double& Time);
    // Time in seconds: one of IntervalSeconds after OK.
    int ExecuteInterval(QPoint Position, double& Time);

    QLineEdit* medDateTime;
    QComboBox* cbxInterval;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void reject() override; // Escape and the cancel button: modal result 2

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void Setup(int type, QPoint Position);
    void btnOKClick();
    void ShowInputState(bool bValid);
    int FType = 0;          // 0 date, 1 time span, 2 interval
    double FDateTime = 0;   // the value being edited, in days
};

int ShowDateInput(QPoint Position, double StartTime, double& Time);
int ShowTimeInput(QPoint Position, double& Time);
int ShowIntervalInput(QPoint Position, double& Time);

// The span text "d+HH:mm:ss.zzz" of a value in days, the days without leading
// zeros as the viewer's relative times show them ("999+" for 1000 days or
// more, empty for a negative value), and its reading (one to three digits of
// days; false when out of range).
std::string FormatTimeSpan(double days);
bool ParseTimeSpan(const std::string& s, double& days);
