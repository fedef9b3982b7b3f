#pragma once
// The window of the cutter and of the Matlab export: open a measurement file
// (a scan fills the channel list and the time window), untick channels, edit
// the window, and cut into a new measurement file or export a MAT file. Started
// with a command line it cuts at once, shows only its status line and closes.
#include "foundation/uResString.h"
#include "tools/cutter/uCutterThread.h"

#include <QWidget>

#include <memory>
#include <span>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TValidateEdit;
struct TLanguageRes;

enum TCutterProgram {
    cpCutter, // qir_cutter: writes a measurement file
    cpMatlab, // qir2mat: writes a MAT file
};

// The last answer code of the thread, 0 when no job ran: the program's exit code.
extern int CutterExitCode;
// Set when the cutter closes on its CSV route: the converter is run on the
// temporary file and the output once the window is gone.
struct TCsvRoute {
    std::string sTempFile, sOutFile;
};
extern std::unique_ptr<TCsvRoute> PendingCsvRoute;

std::span<const TLanguageRes> CutterLanguageTable();

namespace cutter {

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // Reads the command line (ParamCount, ParamStr) like the window's creation.
    explicit TForm1(TCutterProgram Program, QWidget* parent = nullptr);
    ~TForm1() override;

    bool Working() const { return FCutterThread != nullptr; }
    bool Compact() const { return FCompact; }
    const TCutTimes& Times() const { return *FTimes; }
    const std::string& InFile() const { return FIn; }
    const std::string& OutFile() const { return FOut; }

    QWidget* Panel1;  // the upper area
    QWidget* Panel2;  // the status panel
    QPushButton *btnStart, *btnExit, *btnContinue, *abtFirstTime, *abtLastTime;
    QLabel *lblStartTime, *lblFirstTime, *lblLastTime, *Label1;
    QLineEdit *edtStartTime, *Edit1;
    TValidateEdit *vedFirstTime, *vedLastTime;
    QTreeWidget* ListView1;

signals:
    void Closed();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void FormCreate();
    void LoadLanguageRes();
    void SetLayout(bool bCompact);
    void btnStartClick();
    void btnContinueClick();
    void abtTimeClick(TValidateEdit* Edit);
    void AddListText(int Item, int SubItem, const std::string& Text);
    void CutterAnswer(unsigned Index, const std::string& sText);
    void StartJob(TCutMode Mode, const std::string& sIn, const std::string& sOut, bool bWithList);
    std::vector<bool> CheckedRows() const;
    void FillList(const std::vector<bool>& Rows);

    TCutterProgram FProgram;
    int FAutoExit = 0; // 0 interactive, 1 close when done, 2 close and convert to CSV
    TCutterThread* FCutterThread = nullptr;
    std::shared_ptr<TCutTimes> FTimes = std::make_shared<TCutTimes>();
    std::string FIn, FOut;
    bool FCompact = false;
    bool FCloseWhenDone = false;
    bool FShown = false;
};

} // namespace cutter
