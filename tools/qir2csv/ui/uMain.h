#pragma once
// The CSV converter's window: Start and Exit, the status line and the settings
// group. With two parameters (input and output) it converts at once with the
// stored settings, shows only the status line and closes when done; with "q:y"
// and the two names it shows no window at all.
#include "foundation/uResString.h"
#include "tools/common/ui/uToolWindow.h"

#include <QTimer>
#include <QWidget>

#include <span>
#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct TLanguageRes;
class TConvertThread;

// The program's exit code: the result of the last conversion, 0 when none ran.
extern int ProgramExitCode;

// The program's text table (window texts and the conversion's status texts).
std::span<const TLanguageRes> Qir2CsvLanguageTable();

class TForm1 : public toolui::TToolWindow {
    Q_OBJECT
public:
    // Reads the command line (ParamCount, ParamStr) like the window's creation.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // False for "q:y": the main window is not shown.
    bool ShowMainForm() const { return FShowMainForm; }
    bool Converting() const { return JobRunning(); }

    void ApplySettings();
    void ShowSettings(bool Show);

    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3;
    QPushButton *btnStart, *btnExit, *btnSave;
    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel *lblColumn, *lblDecimal, *lblNumber, *lblNaN, *lblTimeColumn, *lblDateFormat, *lblTimeFormat, *lblFileExt;
    QComboBox *cbxColumn, *cbxDecimal, *cbxNumber, *cbxNaN, *cbxTimeColumn, *cbxDateFormat, *cbxTimeFormat,
        *cbxFileExt;
    QTimer ExitTimer;

protected:
    bool JobRunning() const override { return FConvertThread != nullptr; }
    void StopJob() override;
    // Unlike the other tools, a second close (or the timer's a second later)
    // lets the window go without the conversion's answer.
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    void LoadLanguageRes();
    void btnStartClick();
    void btnSaveClick();
    void cbxTimeColumnChange();
    void CsvAnswer(unsigned Index, const std::string& sText);
    void StartConversion(const std::string& sInpFile, const std::string& sOutFile);
    void SetIdle(bool bIdle);

    bool FAutoExit = false;
    bool FShowMainForm = true;
    TConvertThread* FConvertThread = nullptr;
    bool FDefect = false;        // a defect was reported (without a window)
    std::string FLastStatus;     // the conversion's last status text
    char FStartDecimalSeparator = '.';
};
