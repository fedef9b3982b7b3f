#pragma once
// The five-step shock wizard over a QirTa image: QirToWizard fills it, Execute
// runs it modally, WizardToQir writes the choices back after OK. The steps are
// reached by the arrow buttons only, never by their tabs.
#include <QDialog>

#include "setup/shock/uShockWizard.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;

namespace shock {

class TDlgWizard : public QDialog {
    Q_OBJECT
public:
    explicit TDlgWizard(QWidget* parent = nullptr);

    // 1 OK, 6 OK and write now, 2 cancel.
    int Execute();
    void QirToWizard(TQirTa& Qir);
    void WizardToQir(TQirTa& Qir) const;

    int Page() const;
    void MovePage(int Step);

private:
    void SetStartMode(int Mode);
    void UpdateStopTimeControls();
    void UpdateMarker();
    TWizardChoices Choices() const;

    QTabWidget* PageControl1;
    int FPage = 0;
    QComboBox *cbxLevel, *cbxRate, *cbxChannelsRate;
    QListWidget* clbChannels;
    std::vector<TChannelItem> FChannels;
    QRadioButton *rbnRecStart0, *rbnRecStart1, *rbnRecStart2;
    QDateEdit *DateTimePicker1, *DateTimePicker3;
    QTimeEdit *DateTimePicker2, *DateTimePicker4;
    QCheckBox *chkStopTime, *chkOnlyStart, *chkMarker, *chkAlarm, *chkLED, *chkMemory, *chkFinishWrite;
    QPushButton *btnPrev, *btnNext, *btnOK, *btnCancel;
};

} // namespace shock
