#pragma once
// The frame of the windows over the cutter's worker (the cutter, the Matlab
// export, the time stretch): Start and Exit above the file's start time in the
// upper area, Weiter, the status panel below, and one job at a time whose
// status texts go to the status line and whose last answer ends it.
//
// A window supplies the rest of its upper area (rows from 2 of Top, Weiter's
// place), its start and Weiter clicks, and JobAnswered.
#include "foundation/uResString.h"
#include "tools/common/ui/uToolWindow.h"
#include "tools/cutter/uCutterThread.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TValidateEdit;
struct TLanguageRes;

namespace cutter {

// The rows of the frame's texts.
std::span<const TLanguageRes> CutWindowLanguageTable();

// A date and time in the user's short date and long time formats.
std::string DateTimeText(double t);

class TCutWindow : public toolui::TToolWindow {
    Q_OBJECT
public:
    bool Working() const { return FCutterThread != nullptr; }
    const TCutTimes& Times() const { return *FTimes; }
    const std::string& InFile() const { return FIn; }
    const std::string& OutFile() const { return FOut; }

    QWidget* Panel1;  // the upper area
    QWidget* Panel2;  // the status panel
    QPushButton *btnStart, *btnExit, *btnContinue;
    QLabel *lblStartTime, *Label1;
    QLineEdit *edtStartTime, *Edit1;

protected:
    // ExitCode takes every answer code of the worker (the program's exit
    // code); nColumns: the columns of the upper area's grid.
    TCutWindow(int& ExitCode, int nColumns, QWidget* parent);
    // Only a forced end gets here with a job running: nothing may reach the window afterwards.
    ~TCutWindow() override;

    void LoadFrameTexts();
    // Starts a job; Start and Weiter are disabled until its last answer.
    // sOutName: the output as the messages name it (TCutter::sOutName).
    void StartJob(TCutMode Mode, TListTextProc List, const std::string& sIn, const std::string& sOut,
                  std::optional<std::vector<bool>> Selection, TCutOutput Output, const std::string& sOutName = {});
    // A status text of the running job (answer 0).
    virtual void ShowStatus(const std::string& sText);
    // The number that Edit holds. A text that is none is refused before
    // anything is asked or written: false, the field marked, the status
    // saying why and the focus on the field.
    bool FieldNumber(TValidateEdit* Edit, double& Value);
    // The job's last answer: the worker has ended and Start is enabled again;
    // afterwards the window closes if it waited for the job.
    virtual void JobAnswered(unsigned Index) = 0;
    // True: the size first shown is the least one.
    virtual bool KeepFirstSize() const { return true; }

    bool JobRunning() const override { return FCutterThread != nullptr; }
    // The job stops at its next block.
    void StopJob() override { FCutterThread->Terminate(); }
    void showEvent(QShowEvent* e) override;

    QGridLayout* Top; // Panel1's grid: Start and Exit in row 0, the start time in row 1
    // StartTime absolute; the rest as the job's mode uses them. Shared with
    // the worker, so it never writes into a window that went.
    std::shared_ptr<TCutTimes> FTimes = std::make_shared<TCutTimes>();
    std::string FIn, FOut;

private:
    void Answer(unsigned Index, const std::string& sText);

    int& FExitCode;
    TCutterThread* FCutterThread = nullptr;
    bool FShown = false;
};

} // namespace cutter
