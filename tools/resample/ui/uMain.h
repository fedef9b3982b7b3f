#pragma once
// The resampler's window: the period and whether empty places are filled,
// Starten with the file to resample, Abbrechen while it runs, and the status
// line. Started with two parameters (input, output) it resamples at once with
// the stored settings, shows only its status line and closes.
#include "foundation/uResString.h"
#include "foundation/uThreads.h"
#include "tools/common/ui/uToolWindow.h"

#include <QWidget>

#include <memory>
#include <span>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct TLanguageRes;

// The exit code: 0, or after a command-line run the low byte of its error
// code (1 for an error without a code of its own).
extern int ResampleExitCode;

std::span<const TLanguageRes> ResampleLanguageTable();

namespace resampleui {

class TForm1 : public toolui::TJobWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    bool Busy() const { return FbWait; }
    bool Compact() const { return FAutoExit != 0; }
    // Starts a job on sFile with the chosen entries, as Starten does after its dialog.
    void StartFile(const std::string& sFile, const std::string& sOutFile = {});

    QWidget *Panel1, *Panel2;
    QPushButton *btnStart, *btnExit, *btnCancel;
    QLabel *lblPeriod, *lblEmpty, *lblState;
    QComboBox *cbxPeriod, *cbxEmpty;
    QLineEdit* edtState;

private:
    void LoadLanguageRes();
    void SetBusy(bool bBusy);
    void btnStartClick();
    void WMWorkThread(const TMessage& m) override;

    int FAutoExit = 0;
    bool FbWait = false;
};

} // namespace resampleui
