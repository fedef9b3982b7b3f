#pragma once
// The window of the cutter and of the Matlab export: open a measurement file
// (a scan fills the channel list and the time window), untick channels, edit
// the window, and cut into a new measurement file or export a MAT file. Started
// with a command line it cuts at once, shows only its status line and closes.
#include "foundation/uAtomicFile.h"
#include "foundation/uResString.h"
#include "tools/cutter/uCutterThread.h"
#include "tools/cutter/ui/uCutWindow.h"

#include <QString>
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
// The exit code of a command line whose first or last second, or channel
// count, is no number (or a count above 65535): no job runs.
constexpr int cutBadParameter = cBadArgumentExitCode;
// Set when the cutter closes on its CSV route after a complete cut: the
// converter is run on the hidden temporary file once the window is gone and
// writes a hidden file beside the output, which then takes the output's
// place. The output's name is held from the start as every writer holds it
// (Out), so no other program writes it meanwhile and none is replaced
// unseen; the temporary file and the hold go with the route.
struct TCsvRoute {
    std::unique_ptr<THiddenTempFile> Temp;
    std::unique_ptr<TAtomicFile> Out;
    std::string sOutFile;
};
extern std::unique_ptr<TCsvRoute> PendingCsvRoute;

std::span<const TLanguageRes> CutterLanguageTable();

namespace cutter {

class TForm1 : public TCutWindow {
    Q_OBJECT
public:
    // Reads the command line (ParamCount, ParamStr) like the window's creation.
    explicit TForm1(TCutterProgram Program, QWidget* parent = nullptr);

    bool Compact() const { return FCompact; }

    QPushButton *abtFirstTime, *abtLastTime;
    QLabel *lblFirstTime, *lblLastTime;
    TValidateEdit *vedFirstTime, *vedLastTime;
    QTreeWidget* ListView1;

protected:
    void ShowStatus(const std::string& sText) override;
    void JobAnswered(unsigned Index) override;
    bool KeepFirstSize() const override { return !FCompact; }

private:
    void FormCreate();
    void LoadLanguageRes();
    void SetLayout(bool bCompact);
    void btnStartClick();
    void btnContinueClick();
    void abtTimeClick(TValidateEdit* Edit);
    void AddListText(int Item, int SubItem, const std::string& Text);
    void StartCut(TCutMode Mode, const std::string& sIn, const std::string& sOut, bool bWithList,
                  const std::string& sOutName = {});
    // A command line that ends before any job: Text on standard error and in
    // the status line, Code the exit code, and the window closes.
    void EndAtOnce(const std::string& Text, int Code);
    // A command line whose first second lies after its last ends at once (1005).
    bool FirstAfterLast(double First, double Last);
    std::vector<bool> CheckedRows() const;
    void FillList(const std::vector<bool>& Rows);

    // The texts the scan put into the two time fields; the values read stay
    // in FTimes while the user leaves the fields so.
    struct TScanned {
        QString First, Last;
    } FScanned;
    TCutterProgram FProgram;
    std::unique_ptr<THiddenTempFile> FCsvTemp; // the CSV route's cut, removed with the window unless converted
    std::unique_ptr<TAtomicFile> FCsvOut;      // the CSV route's output, held from the start
    int FAutoExit = 0; // 0 interactive, 1 close when done, 2 close and convert to CSV
    bool FCompact = false;
};

} // namespace cutter
