#pragma once
// The viewer's main window: one measurement file at a time as a chart, with
// its menus, speed buttons, work pages (chart, load progress, print preview,
// chart editor), views (graph, table, configuration), title, modified state,
// recent files, text annotations and the close rules.
#include "viewer/DataBase.h"
#include "viewer/FileThread.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolBar;
class QWidget;
class QMouseEvent;
class QCPAbstractLegendItem;
class TCfgView;
class TChartTools;
class TFileThread;
class TQirChart;
class TTableView;
class TViewCalcBase;
class TfrmViewCalc;
class TfrmViewLimit;
class TfrmCalcDlg;
struct TCursorPositions;
class TPrintPreviewPage;

// Index and text exchanged with the combo cells of the curve table.
struct TCellComboBoxInfo {
    int Index = 0;
    std::string Text;
};

// The input box of the annotations: a dialog-bordered window at (X, Y) (global
// pixels, moved into the main window's edges), an edit with Text selected, OK
// and "Abbrechen". True with the edited text on OK.
bool InputTextQuery(QWidget* MainWindow, int X, int Y, const QString& Caption, QString& Text);

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* Parent = nullptr);
    ~TForm1() override;

    // Starts a load of FileName (also from the command line and recent files).
    void OpenFile(const std::string& FileName);
    // What the loads may use (tests: a memory available of their own).
    void SetLoadLimits(const TLoadLimits& Limits) { FLoadLimits = Limits; }
    // The open command: the question about unsaved settings, the dialog, then
    // OpenFile; the settings stay modified when no other file is opened.
    void FileOpenClick();
    // Before the settings shown are given up (close, another file): when they
    // are modified, asks whether to save them; false when the user cancels or
    // they cannot be written.
    bool MayDropSettings();
    // Saves the display settings beside the measurement file; false (after the
    // error box) when it cannot be written.
    bool SaveSettingsFile();

    void SetModified(bool Value);
    bool Modified() const { return FModified; }
    void SetCaption(const std::string& Text);
    const std::string& Title() const { return FTitle; }

    void AddRecentFile(const std::string& Name);
    std::vector<std::string> RecentFiles() const;

    // 0 chart, 1 load progress, 2 print preview, 3 chart editor.
    // False when the configuration view refused to be left.
    bool ShowWorkPage(int Page);
    int WorkPage() const;
    // 0 graph, 1 table, 2 configuration.
    void ShowViewState(int View);
    int ViewState() const;

    // Annotations: the new annotation's index in the chart's tool list.
    int InsertText(const std::string& sText, int X, int Y);
    void ResetTextButtons();
    bool TextMode() const;

    // Graph commands; Axis or Cursor -1 means all.
    void SetGridState(int Axis, bool State, bool Store);
    void SetAxisFixState(int Axis, bool State);
    void SetCursorState(int Cursor, bool State);

    bool IsLoading() const { return FFileThread != nullptr; }
    bool Busy() const { return FBusy; }
    TDataBase& DataBase() { return *FDataBase; }
    TQirChart* Chart() const { return FChart; }
    QMenu* TextPopupMenu() const { return FTextPopup; }
    // The measuring cursors and the zoom of the chart; the table view.
    TChartTools& ChartTools() { return *FChartTools; }
    TTableView* TableView() const { return FTableView; }
    TfrmViewCalc* ViewCalcWindow() const { return FViewCalcWnd; }
    TfrmViewLimit* ViewLimitWindow() const { return FViewLimitWnd; }
    TfrmCalcDlg* CalcDlg() const { return FCalcDlg; }
    int CfgNewPage() const { return FCfgNewPage; }

    // ---- configuration view and file commands (uViewerMainFiles.cpp) ----
    TCfgView* CfgView() const { return FCfgView; }
    // The configuration view's leave check as the commands run it: true when
    // the view is not current or its edits were stored and applied.
    bool CfgCommit();
    // Save the settings as a template, apply a template, save or export the
    // visible time window.
    void TemplateSaveClick();
    void TemplateUseClick();
    void TimeWindowSaveClick();
    void TimeWindowExportClick();
    // The entries of the time-window commands, by the cutter and the CSV
    // converter in Dir (the program's own folder at creation).
    void CheckTools(const std::string& Dir);
    const std::string& TemplateFile() const { return FTemplateFile; }

protected:
    void closeEvent(QCloseEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    // creation
    void CreateMenus();
    void CreatePages();
    QToolBar* NewGroup(const std::vector<QAction*>& Actions);
    void InitChart();
    void SetLanguageTexts();
    void LoadRecentFiles();
    void FormDestroy();

    // loading
    void FileThreadAnswer(int Index, const std::string& sText);
    void FileLoadDone(bool bComplete);
    std::string MemoryShortageText(int Index, const std::string& sText) const;
    // The line under the report of a damaged file: up to when its values are shown.
    static std::string DefectShownText(const TDataBase& DataBase);
    void ProgressStep();

    void DoDataBaseAction(int Action);
    void SetBusy(bool State);
    void AppIdle();
    void MenuFileOpening();
    void MenuGraphOpening();
    void SelectView(int View);
    void OpenCfgView(int Tab);
    void CreateCfgView();
    void CfgEnter();
    bool StartCutter(const std::string& sOutput, bool bCsv);

    // chart input
    void Graph_OnMouseDown(QMouseEvent* Event);
    void Graph_OnMouseMove(QMouseEvent* Event);
    void Graph_OnMouseUp(QMouseEvent* Event);
    void Graph_OnDblClick(QMouseEvent* Event);
    void GUI_GraphClickLegend(QCPAbstractLegendItem* Item, Qt::KeyboardModifiers Mods);
    void ChartToolClick(int Tool, Qt::MouseButton Button, Qt::KeyboardModifiers Mods, const QPoint& GlobalPos);
    void PopupMenuClick(int Command);
    void spbTextModifyClick(bool bDown);
    void spbTextInsertClick();
    void GUI_GraphCheckboxes();
    void GUI_GraphLimits();
    void GUI_GraphExtended();
    void GUI_GraphEditorExit();
    void GUI_GraphScale();
    void GUI_GraphRedo();
    void RefreshChart();

    // statistics and limit windows, integral dialog
    void SetCalcWindowActive(TViewCalcBase* Window, bool bActive);
    void CalcWindowsIdle(bool bWasBusy);
    // The statistics and limit windows show only with the graph of the chart
    // page and not while a report is made; elsewhere they are hidden at once
    // (idle processing shows them again).
    bool CalcWindowsMayShow() const;
    void HideCalcWindowsOffTheGraph();
    void OpenCalcDlg(bool bFlow);
    // The measuring cursors' positions for the integral's range.
    TCursorPositions CursorPositions() const;
    // printing and picture export (uViewerPrint.cpp)
    void ConnectPrintCommands();
    void GUI_PrintChart();
    void GUI_Print();
    void GUI_PrintPreview();
    void GUI_PrintReport();
    void GUI_ExportPicture(bool bJpeg);

    // fields in the order of the design
    int FCellColor = 0;
    TCellComboBoxInfo FCellComboBox;
    std::string FCellString;
    std::unique_ptr<TDataBase> FDataBase;
    TFileThread* FFileThread = nullptr;
    std::string FTemplateFile;
    std::string FTitle;
    bool FBusy = false;
    qint64 FProgressTime = 0;
    qint64 FStatusTime = 0; // last block text in the status bar
    int FCfgNewPage = -1;
    bool FThreadStart = false;
    bool FCloseAfterLoad = false; // a stop came during the load
    std::string FOpenReason;      // why the file being opened cannot be read (faOPEN_REASON)
    std::string FDefectText;      // the file loaded is damaged or cut short (faDEFECT): said once it is shown
    TLoadLimits FLoadLimits;      // the system's memory available unless a test sets one
    bool FModified = false;
    int FTextCnt = 0;
    bool FTextClick = false;
    bool FPrintReport = false;
    int FTextPosX = 0, FTextPosY = 0;

    bool FFirstShow = true;
    bool FOverrideCursor = false;
    int FPopupTool = -1;
    QTimer* FIdleTimer = nullptr;
    TCfgView* FCfgView = nullptr;
    std::string FToolDir; // folder of the cutter and the CSV converter
    std::unique_ptr<TChartTools> FChartTools;
    TTableView* FTableView = nullptr;
    TfrmViewCalc* FViewCalcWnd = nullptr;
    TfrmViewLimit* FViewLimitWnd = nullptr;
    TfrmCalcDlg* FCalcDlg = nullptr;
    TPrintPreviewPage* FPreviewPage = nullptr;

    // controls
    TQirChart* FChart = nullptr;
    QStackedWidget* FWorkPages = nullptr;
    QStackedWidget* FViews = nullptr;
    QLabel* FProgressLabel = nullptr;
    QProgressBar* FProgress = nullptr;
    QPushButton* FProgressCancel = nullptr;
    QLabel* FValueLabels[6] = {};
    QMenu* FTextPopup = nullptr;
    QMenu* menFile = nullptr;
    QMenu* menFileOpenAgain = nullptr;
    QMenu* menFile2 = nullptr;
    QAction* menBack = nullptr;
    QMenu* menView = nullptr;
    QMenu* menGraph = nullptr;
    QMenu* menTable = nullptr;
    QMenu* menCfg = nullptr;
    QMenu* menHelp = nullptr;
    QAction *menFileOpen = nullptr, *menFileSave = nullptr, *menFileSaveAs = nullptr,
            *menFileTemplateUse = nullptr, *menFileTemplateSave = nullptr, *menFileExportText = nullptr,
            *menFileExportBmp = nullptr, *menFileExportJpg = nullptr, *menFilePrintPreview = nullptr,
            *menFilePrint = nullptr, *menFilePrintReport = nullptr, *menFileExit = nullptr, *menFileExit2 = nullptr;
    QAction *menViewGraph = nullptr, *menViewTable = nullptr, *menViewCfg = nullptr;
    QAction* menGraphGrid[3] = {};
    QAction* menGraphAxis[3] = {};
    QAction* menGraphCursor[2] = {};
    QAction *menGraphExtended = nullptr, *menGraphExtendedSep = nullptr, *menGraphFuncIntegral = nullptr,
            *menGraphFuncFlow = nullptr, *menGraphFuncCalc = nullptr, *menGraphFuncLimit = nullptr,
            *menGraphCheckboxes = nullptr, *menGraphLimits = nullptr, *menGraphScale = nullptr,
            *menGraphRedo = nullptr;
    QAction *menTableGotoTime = nullptr, *menTableGotoTMin = nullptr, *menCfgRedo = nullptr;
    QAction *spbPrint = nullptr, *spbTextModify = nullptr, *spbTextInsert = nullptr;
    QActionGroup* FViewGroup = nullptr;
    QToolBar *FGroupFile = nullptr, *FGroupView = nullptr, *FGroupGraph = nullptr, *FGroupTable = nullptr,
             *FGroupCfg = nullptr, *FGroupText = nullptr;
};
