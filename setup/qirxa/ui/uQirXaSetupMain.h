#pragma once
// The window of the QirXa radio-sensor set-up: the list of the sensors the base
// station knows, the base station's identity, and for the selected sensor its
// identity (internal mode), frame number and power-off time, and the two-point
// adjustment of its channels. Every device action is one job thread; the window
// reads the system object only after the thread's done message, and while a
// job runs only "Abbrechen" is offered.
#include <functional>
#include <memory>
#include <string>

#include "setup/common/ui/uSetupFrame.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace qirxasetup {

class TForm1 : public setupui::TSetupWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    int State() const { return FState; }
    int SensorIndex() const { return FSensorIDX; }
    bool JobRunning() const { return Busy(); }
    // Called for every beep; tests count them.
    std::function<void()> OnBeep;

    void SelectSensor(int Index);

private:
    void LoadLanguageRes();
    void ApplicationEvents1Idle();
    void ListView1Click(QTreeWidgetItem* Item);
    void btnSearchClick();
    void btnResetClick();
    void btnOffClick();
    void btnCancelClick();
    void btnWriteBaseClick();
    // "Lesen" and "Schreiben" of the three sensor pages.
    void ReadPageClick(void (TForm1::*Show)());
    void WritePageClick(bool (TForm1::*Collect)(), int Job);
    void btnMeasure3Click();

    void WMCommThread(const TMessage& m) override;

    void SetState(int State);
    void AppendStatusText(const std::string& sText);
    void FillSensorList();
    void ShowBaseData();
    void ShowSensorIntern();
    void ShowSensorFrame();
    void ShowSensorAdjust();
    void ShowMeasuredValues();
    bool CollectBaseSN();
    bool CollectSensorIntern();
    bool CollectSensorFrame();
    bool CollectSensorAdjust();
    void StartJob(int Job);
    void Beep();
    // A refused entry: a beep and a message; nothing is written.
    void RefuseEntry(const std::string& sMessage);

    QTreeWidget* ListView1;
    QPushButton *btnSearch, *btnReset, *btnOff, *btnCancel, *btnExit;
    QTabWidget* PageControl1; // base station and sensor
    QWidget *tbsBase, *tbsSensor;
    QTabWidget* PageControl2; // the sensor's pages
    QWidget *tbsSensorIntern, *tbsSensorUsr0, *tbsSensorUsr1;
    QLabel *lblBaseClass, *lblBaseVersion, *lblBaseSN;
    TValidateEdit *edtBaseClass, *edtBaseVersion, *vedBaseSN, *edtBaseSN;
    QPushButton* btnWriteBase;
    TValidateEdit *vedSN, *vedType;
    QPushButton *btnRead1, *btnWrite1;
    QComboBox* cbxFrame;
    TValidateEdit* vedPoweroff;
    QPushButton *btnRead2, *btnWrite2;
    struct TAdjustRow {
        QLabel* Label;
        TValidateEdit *Value, *Meas, *P1soll, *P1ist, *P2soll, *P2ist;
        void SetVisible(bool b) const;
    };
    TAdjustRow FRows[3];
    QPushButton *btnRead3, *btnWrite3, *btnMeasure3;

    int FSensorIDX = -1;
    int FState = 0;
    int FJob = 0;
    bool FRowShown[3] = {false, false, false};
    std::string FTitle;
};

} // namespace qirxasetup
