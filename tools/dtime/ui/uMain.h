#pragma once
// The time stretch's window: open a measurement file (a scan shows its start
// and stop time and proposes the stored clock difference dt), edit dt, and
// Weiter writes a copy whose record times are scaled so that the last record
// moves by dt. The same file can be stretched again without a new scan.
#include "foundation/uResString.h"
#include "tools/cutter/uCutterThread.h"

#include <QWidget>

#include <memory>
#include <span>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class TValidateEdit;
struct TLanguageRes;

// The last answer code of the worker, 0 when no job ran: the program's exit code.
extern int DTimeExitCode;

std::span<const TLanguageRes> DTimeLanguageTable();

namespace dtime {

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    bool Working() const { return FCutterThread != nullptr; }
    const TCutTimes& Times() const { return *FTimes; }
    const std::string& InFile() const { return FIn; }
    const std::string& OutFile() const { return FOut; }

    QWidget* Panel1; // the upper area
    QWidget* Panel2; // the status panel
    QPushButton *btnStart, *btnExit, *btnContinue;
    QLabel *lblStartTime, *lblLastTime, *lblDiffTime, *Label1;
    QLineEdit *edtStartTime, *edtLastTime, *Edit1;
    TValidateEdit* vedDiffTime;

signals:
    void Closed();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void LoadLanguageRes();
    void btnStartClick();
    void btnContinueClick();
    void StartJob(TCutMode Mode);
    void CutterAnswer(unsigned Index, const std::string& sText);

    TCutterThread* FCutterThread = nullptr;
    // StartTime absolute; LastTime the last record in days; FirstTime the
    // stored clock difference after a scan, the factor for a stretch.
    std::shared_ptr<TCutTimes> FTimes = std::make_shared<TCutTimes>();
    std::string FIn, FOut;
    bool FCloseWhenDone = false;
    bool FShown = false;
};

} // namespace dtime
