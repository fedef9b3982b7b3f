#pragma once
// The time stretch's window: open a measurement file (a scan shows its start
// and stop time and proposes the stored clock difference dt), edit dt, and
// Weiter writes a copy whose record times are scaled so that the last record
// moves by dt. The same file can be stretched again without a new scan.
#include "foundation/uResString.h"
#include "tools/cutter/uCutterThread.h"
#include "tools/cutter/ui/uCutWindow.h"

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

// The times: StartTime absolute; LastTime the last record in days; FirstTime
// the stored clock difference after a scan, the factor for a stretch.
class TForm1 : public cutter::TCutWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    QLabel *lblLastTime, *lblDiffTime;
    QLineEdit* edtLastTime;
    TValidateEdit* vedDiffTime;

protected:
    void JobAnswered(unsigned Index) override;

private:
    void btnStartClick();
    void btnContinueClick();
    void StartStretch(TCutMode Mode);
    TCutMode FJobMode = cmOnlyRead; // the running or last job's
    bool FScanned = false;          // the last scan succeeded: Weiter stretches its file
};

} // namespace dtime
