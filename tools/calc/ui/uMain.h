#pragma once
// The calculated-channel tool's window: the curves read from a measurement file
// on the left, the curves to be written on the right (dragged over from the
// left, each with module, name, unit and formula), the status line, and the
// calculation into a new measurement file. With "-i:" and a template holding
// calculated channels it calculates at once into the "-o:" file and closes.
#include "datafile/uQisSettings1V2.h"
#include "foundation/uResString.h"
#include "foundation/uThreads.h"
#include "tools/calc/uCalcChannels.h"
#include "tools/common/ui/uToolWindow.h"

#include <QTableWidget>
#include <QWidget>

#include <memory>
#include <span>
#include <string>

class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
struct TLanguageRes;

namespace calcui {

class TForm2;

// The program's exit code: 1 after a calculation that ended successfully,
// cCalcCancelled after a cancelled one (Cancel, or a stop by SIGTERM, SIGINT or
// SIGHUP), else 0.
extern int ProgramExitCode;
constexpr int cCalcCancelled = 2;

// The command line names an input, output or template: a run that closes by
// itself is asked for.
bool AsksForCommandLineRun();

// The program's text table.
std::span<const TLanguageRes> CalcLanguageTable();

// The grids: sgdIn is the drag source, sgdOut the drop target whose rows also
// move by their number cell. The mouse side only finds the rows; the window
// does the rest.
class TCalcGrid : public QTableWidget {
    Q_OBJECT
public:
    TCalcGrid(bool bTarget, QWidget* parent);
    TCalcGrid* Source = nullptr; // the grid drops are accepted from
signals:
    void CurveDropped(int SourceRow, int TargetRow);
    void RowMoved(int FromRow, int ToRow);
    void NumberCellMenu(int Row, const QPoint& GlobalPos);
    void DeletePressed();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool FbTarget;
    int FPressRow = -1;
    bool FPressNumber = false;
    QPoint FPressPos;
};

class TForm1 : public toolui::TJobWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    // The thread works on the lists this window owns: it has to end first.
    ~TForm1() override;

    bool Busy() const { return JobRunning(); }
    bool AutoRun() const { return FbAutoRun; }
    const TCalcChannels& InChannels() const { return *FInChannels; }
    const TCalcChannels& OutChannels() const { return *FOutChannels; }
    TQisSettings& Settings() { return *FSettings; }
    const std::string& TemplateFile() const { return FsTemplateFile; }

    // The window operations, also for tests (the dialogs are left out).
    void OpenInput(const std::string& sFile);
    void StartCalculation(const std::string& sFile);
    void ReadTemplate(const std::string& sFile);
    void WriteTemplate(const std::string& sFile);
    void DeleteTemplateRows();
    // A curve of sgdIn dropped on a row of sgdOut (0 the header, beyond the
    // rows: after the last one).
    void DropCurve(int SourceRow, int TargetRow);
    void MoveRow(int FromRow, int ToRow);
    void DeleteRow(int Row);
    // The formula cell as shown: "=" and the text without any "=", trimmed.
    static std::string NormaliseFormula(const std::string& sText);
    bool OutHasRows() const { return sgdOut->property("Tag").toInt() == 1; }
    void UpdateIdle(); // what the idle handler enables

    QWidget *Panel1, *Panel2, *Panel3, *Panel6, *Panel7;
    QLabel *Label1, *Label2, *Label3;
    TCalcGrid *sgdIn, *sgdOut;
    QSplitter* Splitter1;
    QLineEdit* Edit1;
    QPushButton *btnOpen, *btnCalc, *btnCancel, *btnClose;
    QMenuBar* MainMenu;
    QMenu *menTemplate, *menPopup;
    QAction *menTemplateRead, *menTemplateWrite, *menTemplateDelete, *menHelp, *menDeleteLine;
    TForm2* Form2;

private:
    void FormCreate();
    void LoadLanguageRes();
    void InitGrids();
    void ReadCommandLine();
    void SetIdle(bool bIdle);
    void StartThread(int Mode);
    void WMWorkThread(const TMessage& m) override;
    // The formula of output curve Row names a curve (true when not known).
    // Where the first evaluation that failed is and why, for the done text.
    static std::string FirstCalcErrorText();
    bool UsesCurve(int Row) const;
    void ShowError(const std::string& sText);
    // The run was cancelled: its code and its text.
    void ShowCancelled();
    void FillIn();
    void FillOut();
    void ResetOut();
    void Renumber();
    void SetOutRows(bool bRows);
    void CellClicked(int Row, int Col);
    void ItemChanged(QTableWidgetItem* Item);
    void btnOpenClick();
    void btnCalcClick();
    void btnCancelClick();
    void menTemplateReadClick();
    void menTemplateWriteClick();

    int FnGridCol = -1, FnGridRow = -1;
    std::string FsGridText;
    std::unique_ptr<TCalcChannels> FInChannels, FOutChannels;
    std::unique_ptr<TQisSettings> FSettings;
    std::string FsTemplateFile;
    bool FbAutoRun = false;
    std::string FsAutoSaveFile;
    int FnJobMode = 0; // of the job running or last run
    bool FbFilling = false;
    int FPopupRow = -1;
};

} // namespace calcui
