/*
 * Builds the viewer's main window and runs what happens in it: pages, views, menus, chart input
 * and the loading of a measurement file. The model in FDataBase holds the chart state; the command
 * handlers change that state first and then have the chart redrawn, while menu checks mirror it. A
 * load runs from OpenFile through a thread, whose answers arrive in FileThreadAnswer and end in
 * FileLoadDone, where the chart page comes back. FModified guards the settings: MayDropSettings
 * asks before another file or a close gives them up. The constructor needs its order, pages before
 * menus and the model before the views that read it, and FormDestroy takes those views down before
 * the model.
 */
#include "viewer/ui/uViewerMain.h"

#include "foundation/ui/uSingleInstance.h"

#include "foundation/uExceptions1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQuendal.h"
#include "foundation/uThreads.h"
#include "foundation/uWinTools1V4.h"
#include "viewer/FileThread.h"
#include "viewer/DataBaseCalc.h"
#include "viewer/ui/uCalcDlg.h"
#include "viewer/ui/uChartTools.h"
#include "viewer/ui/uPrintChart.h"
#include "viewer/ui/uQirChart.h"
#include "viewer/ui/uSpeedIcons.h"
#include "viewer/ui/uTableView.h"
#include "viewer/ui/uTextPlacement.h"
#include "viewer/ui/uViewCalc.h"
#include "viewer/ui/uViewerCfg.h"
#include "viewer/ui/uViewerDialogs.h"
#include "viewer/ui/uViewerTexts.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Q(const TResString& s) { return QString::fromStdString(s.Text()); }

// Bounds both the menu of recent files and the slots read and written in
// RegViewer.sRegViewerFiles, so it must not grow beyond that array.
constexpr int cMaxRecentFiles = 10;
// Length of one round of the progress bar. The bar shows that the load is alive, not how much of
// the file has been read.
constexpr int cProgressSteps = 20;

// The pop-up commands of an annotation.
enum { pmDelete = 0, pmXY1 = 1, pmXY2 = 2, pmDXY = 3 };

// Keeps the corner of a dragged text within 1 to 99 percent of the chart, so that a pointer
// outside the chart cannot take the text out of sight: -3 gives 1, 116 gives 99, and 75 stays 75.
int ClampPercent(int v) { return v <= 0 ? 1 : (v >= 100 ? 99 : v); }

} // namespace

// ---- input box ----

bool InputTextQuery(QWidget* MainWindow, int X, int Y, const QString& Caption, QString& Text)
{
    // Text goes in as the preset and is written back only after OK; a cancelled box returns false
    // and leaves the caller's string as it was. The box lives on the stack and takes its child
    // widgets with it on return.
    QDialog dlg(MainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    dlg.setObjectName("InputTextQuery");
    dlg.setWindowTitle(Caption);
    // dialog units from the average letter width and the font height
    QFontMetrics fm(dlg.font());
    const double w = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52.0;
    const double h = fm.height();
    // A horizontal unit is a quarter of the letter width, a vertical one an eighth of the font
    // height. With letters 8 pixels wide and a font 16 high, ux(180) is 360 and uy(63) is 126, so
    // the box grows with the font.
    auto ux = [w](int u) { return static_cast<int>(u * w / 4); };
    auto uy = [h](int u) { return static_cast<int>(u * h / 8); };
    dlg.setFixedSize(ux(180), uy(63));
    auto* edit = new QLineEdit(&dlg);
    edit->setObjectName("edtText");
    edit->setGeometry(ux(8), uy(19), ux(164), edit->sizeHint().height());
    edit->setMaxLength(255);
    edit->setText(Text);
    edit->selectAll();
    auto* ok = new QPushButton(Q(rsMsgDlgOK), &dlg);
    ok->setObjectName("btnOK");
    ok->setGeometry(ux(38), uy(41), ux(50), uy(14));
    ok->setDefault(true);
    auto* cancel = new QPushButton(Q(rsMsgDlgCancel), &dlg);
    cancel->setObjectName("btnCancel");
    cancel->setGeometry(ux(92), uy(41), ux(50), uy(14));
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
    // inside the main window: past its right or bottom edge moves left or up,
    // then past its left or top edge moves right or down
    int x = X, y = Y;
    if (MainWindow) {
        QRect m = MainWindow->frameGeometry();
        QSize s = dlg.frameSize();
        // Left and top are corrected last so that they win when the box is larger than the window.
        // With a right edge at 899, a box 360 wide asked for at 700 would reach 1060 and moves to
        // 539.
        if (x + s.width() > m.right()) x = m.right() - s.width();
        if (y + s.height() > m.bottom()) y = m.bottom() - s.height();
        if (x < m.left()) x = m.left();
        if (y < m.top()) y = m.top();
    }
    dlg.move(x, y);
    edit->setFocus();
    if (dlg.exec() != QDialog::Accepted) return false;
    Text = edit->text();
    return true;
}

// ---- creation ----

TForm1::TForm1(QWidget* Parent) : QMainWindow(Parent)
{
    setObjectName("Form1");
    // 1. idle handler, size
    FIdleTimer = new QTimer(this);
    // A single shot with interval 0 fires once the pending window events have been worked off.
    // That makes AppIdle run after the work that started the timer, not in the middle of it.
    FIdleTimer->setSingleShot(true);
    FIdleTimer->setInterval(0);
    connect(FIdleTimer, &QTimer::timeout, this, &TForm1::AppIdle);
    // The minimum size designed at 120 pixels per inch, scaled; a resize below
    // 550 x 350 is refused in any case.
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    // At 96 pixels per inch this gives 689 x 492, as 862 * 96 / 120 is 689.6 and is cut off. At 72
    // the width would be 517, and the floor of 550 takes over.
    setMinimumSize(std::max(550, static_cast<int>(862 * dpi / 120)), std::max(350, static_cast<int>(615 * dpi / 120)));
    resize(std::max(800, minimumWidth()), std::max(580, minimumHeight()));

    // The pages come first: CreateMenus looks for the widget pnlSpeedButtons inside them to hang
    // its tool bars in.
    CreatePages();
    CreateMenus();
    viewerdlg::SetMainWindow(this);
    viewerdlg::SetFileExts(RegCommon.sRegFileExt, RegCommon.sRegTemplateExt);

    // 3. the second file menu only on the progress page
    menFile2->menuAction()->setVisible(false);

    // 4. model, legend scroll bar, cursors and zoom come with their windows
    FDataBase = std::make_unique<TDataBase>(FChart, [this](int Action) { DoDataBaseAction(Action); });
    FPreviewPage = new TPrintPreviewPage(*FChart, *FDataBase);
    // Inserting at 2 moves the editor page made in CreatePages from 2 to 3. ShowWorkPage and
    // GUI_GraphExtended count on these numbers.
    FWorkPages->insertWidget(2, FPreviewPage);
    FPreviewPage->OnBack = [this] { ShowWorkPage(0); };
    FPreviewPage->OnModified = [this] { SetModified(true); };
    FChart->SetDataBase(FDataBase.get());
    FChart->OnInsertText = [this](const std::string& s, int x, int y) { InsertText(s, x, y); };
    // SetBusy also starts the idle timer, so the wait cursor set here is taken back by AppIdle
    // without a matching call after the drawing.
    FChart->OnBeforeDraw = [this] { SetBusy(true); };
    {
        // The scroll bar goes into the same Tools list as the annotations. Code that walks the
        // list or keeps an index into it therefore has to test for tkText before it treats an
        // entry as a text.
        TChartTool bar;
        bar.Kind = tkLegendScrollBar;
        bar.nPenWidth = 12; // the scroll bar's size
        FDataBase->Chart().AddTool(bar);
    }
    FChartTools = std::make_unique<TChartTools>(*FDataBase, FChart, FValueLabels);
    FTableView = new TTableView(*FDataBase, [this](const QString& s) { statusBar()->showMessage(s); });
    // The table takes the index of the placeholder, so the view numbers hold: 0 graph, 1 table, 2
    // configuration. removeWidget does not delete the widget, hence the delete after it.
    if (QWidget* placeholder = FViews->widget(1)) {
        FViews->removeWidget(placeholder);
        delete placeholder;
    }
    FViews->insertWidget(1, FTableView);

    // 5. chart defaults
    InitChart();

    // 5. the configuration view; 8. the tool checks of the time-window commands
    CreateCfgView();

    // the integral dialog, the statistics and the limit window live as long as the window
    FCalcDlg = new TfrmCalcDlg(this);
    FViewCalcWnd = new TfrmViewCalc(this);
    FViewLimitWnd = new TfrmViewLimit(this);
    for (TViewCalcBase* w : {static_cast<TViewCalcBase*>(FViewCalcWnd), static_cast<TViewCalcBase*>(FViewLimitWnd)}) {
        w->DataBase = FDataBase.get();
        // closed by the user: idle processing copies the state into the model
        connect(w, &TViewCalcBase::Closed, FIdleTimer, qOverload<>(&QTimer::start));
    }

    // 7. texts and recent files
    SetLanguageTexts();
    LoadRecentFiles();

    // 9. the chart editor entry only with "Extended"
    menGraphExtended->setVisible(RegViewer.bRegViewerExtended);
    menGraphExtendedSep->setVisible(RegViewer.bRegViewerExtended);

    // 10. grids, fixed axes, cursors off; graph view; text buttons; no undo
    SetGridState(-1, false, true);
    SetAxisFixState(-1, false);
    SetCursorState(-1, false);
    ShowWorkPage(0);
    ResetTextButtons();
    menGraphRedo->setEnabled(false);
    // No file is loaded yet, so this shows the bare title and turns Save off.
    SetModified(false);
    FDataBase->Repaint(true);
}

// The teardown has to run here, while the members still exist; the child widgets are deleted
// later, by the base class.
TForm1::~TForm1() { FormDestroy(); }

// The tool bar is made without a parent; the layout it is added to in CreateMenus gives it one,
// and with it an owner. The actions are the same objects as in the menus, so a change of check,
// hint or enabled state shows in both places.
QToolBar* TForm1::NewGroup(const std::vector<QAction*>& Actions)
{
    auto* tb = new QToolBar;
    tb->setIconSize(QSize(28, 22));
    tb->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QAction* a : Actions) tb->addAction(a);
    return tb;
}

void TForm1::CreateMenus()
{
    // The window owns the action even when m is null, as with the spb actions, which appear in
    // tool bars and in no menu.
    auto act = [this](QMenu* m, const char* name, const TResString& text, const QKeySequence& key = {},
                      bool checkable = false) {
        auto* a = new QAction(Q(text), this);
        a->setObjectName(name);
        if (!key.isEmpty()) a->setShortcut(key);
        a->setCheckable(checkable);
        if (m) m->addAction(a);
        return a;
    };
    QMenuBar* mb = menuBar();

    menFile = mb->addMenu(Q(rsMenFile));
    menFile->setObjectName("menFile");
    menFileOpen = act(menFile, "menFileOpen", rsMenFileOpen, QKeySequence("Ctrl+O"));
    menFileOpenAgain = menFile->addMenu(Q(rsMenFileOpenAgain));
    menFileOpenAgain->setObjectName("menFileOpenAgain");
    menFileSave = act(menFile, "menFileSave", rsMenFileSave, QKeySequence("Ctrl+S"));
    menFileSaveAs = act(menFile, "menFileSaveAs", rsMenFileSaveAs);
    menFile->addSeparator();
    menFileTemplateUse = act(menFile, "menFileTemplateUse", rsMenFileTemplateUse);
    menFileTemplateSave = act(menFile, "menFileTemplateSave", rsMenFileTemplateSave);
    menFile->addSeparator();
    menFileExportText = act(menFile, "menFileExportText", rsMenFileExportText);
    menFileExportBmp = act(menFile, "menFileExportBmp", rsMenFileExportBmp);
    menFileExportJpg = act(menFile, "menFileExportJpg", rsMenFileExportJpg);
    menFile->addSeparator();
    menFilePrintPreview = act(menFile, "menFilePrintPreview", rsMenFilePrintPreview);
    menFilePrint = act(menFile, "menFilePrint", rsMenFilePrint, QKeySequence("Ctrl+P"));
    menFilePrintReport = act(menFile, "menFilePrintReport", rsMenFilePrintReport, QKeySequence("Ctrl+R"));
    menFile->addSeparator();
    menFileExit = act(menFile, "menFileExit", rsMenFileExit, QKeySequence("Alt+F4"));

    // Bears the same caption as menFile but holds nothing except Exit. ShowWorkPage swaps the two,
    // so that no other file command can be chosen during a load.
    menFile2 = mb->addMenu(Q(rsMenFile));
    menFile2->setObjectName("menFile2");
    menFileExit2 = act(menFile2, "menFileExit2", rsMenFileExit, QKeySequence("Alt+F4"));

    menBack = mb->addAction(Q(rsBackExcl));
    menBack->setObjectName("menBack");

    menView = mb->addMenu(Q(rsMenView));
    menView->setObjectName("menView");
    // An action group is exclusive by default: checking one view takes the mark off the others.
    // ShowViewState and SelectView therefore set just the one mark they want.
    FViewGroup = new QActionGroup(this);
    menViewGraph = act(menView, "menViewGraph", rsMenViewGraph, QKeySequence("Ctrl+G"), true);
    menViewTable = act(menView, "menViewTable", rsMenViewTable, QKeySequence("Ctrl+T"), true);
    menViewCfg = act(menView, "menViewCfg", rsMenViewCfg, QKeySequence("Ctrl+C"), true);
    for (QAction* a : {menViewGraph, menViewTable, menViewCfg}) FViewGroup->addAction(a);

    menGraph = mb->addMenu(Q(rsMenGraph));
    menGraph->setObjectName("menGraph");
    QMenu* grid = menGraph->addMenu(Q(rsMenGraphGrid));
    grid->setObjectName("menGraphGrid");
    // The indexes 0 bottom, 1 left and 2 right are also the axis numbers handed to Axis_GridSet
    // and, for the axis entries below, to SetFix. Changing the order here alone would switch the
    // wrong axis.
    menGraphGrid[0] = act(grid, "menGraphGridBottom", rsMenBottom, {}, true);
    menGraphGrid[1] = act(grid, "menGraphGridLeft", rsMenLeft, {}, true);
    menGraphGrid[2] = act(grid, "menGraphGridRight", rsMenRight, {}, true);
    QMenu* axis = menGraph->addMenu(Q(rsMenGraphAxis));
    axis->setObjectName("menGraphAxis");
    menGraphAxis[0] = act(axis, "menGraphAxisBottom", rsMenBottom, {}, true);
    menGraphAxis[1] = act(axis, "menGraphAxisLeft", rsMenLeft, {}, true);
    menGraphAxis[2] = act(axis, "menGraphAxisRight", rsMenRight, {}, true);
    QMenu* cursor = menGraph->addMenu(Q(rsMenGraphCursor));
    cursor->setObjectName("menGraphCursor");
    menGraphCursor[0] = act(cursor, "menGraphCursor1", rsMenGraphCursor1, {}, true);
    menGraphCursor[1] = act(cursor, "menGraphCursor2", rsMenGraphCursor2, {}, true);
    menGraphExtendedSep = menGraph->addSeparator();
    menGraphExtended = act(menGraph, "menGraphExtended", rsMenGraphExtended);
    menGraph->addSeparator();
    QMenu* func = menGraph->addMenu(Q(rsMenGraphFunc));
    func->setObjectName("menGraphFunc");
    menGraphFuncIntegral = act(func, "menGraphFuncIntegral", rsMenGraphFuncIntegral);
    menGraphFuncFlow = act(func, "menGraphFuncFlow", rsMenGraphFuncFlow);
    func->addSeparator();
    menGraphFuncCalc = act(func, "menGraphFuncCalc", rsMenGraphFuncCalc, {}, true);
    menGraphFuncLimit = act(func, "menGraphFuncLimit", rsMenGraphFuncLimit, {}, true);
    menGraph->addSeparator();
    menGraphCheckboxes = act(menGraph, "menGraphCheckboxes", rsMenGraphCheckboxes, {}, true);
    menGraphLimits = act(menGraph, "menGraphLimits", rsMenGraphLimits, {}, true);
    menGraph->addSeparator();
    menGraphScale = act(menGraph, "menGraphScale", rsMenGraphScale);
    menGraphRedo = act(menGraph, "menGraphRedo", rsMenUndo);

    menTable = mb->addMenu(Q(rsMenTable));
    menTable->setObjectName("menTable");
    menTableGotoTime = act(menTable, "menTableGotoTime", rsMenTableGotoTime);
    menTableGotoTMin = act(menTable, "menTableGotoTMin", rsMenTableGotoTMin);

    menCfg = mb->addMenu(Q(rsMenCfg));
    menCfg->setObjectName("menCfg");
    menCfgRedo = act(menCfg, "menCfgRedo", rsMenUndo);

    menHelp = mb->addMenu("?");
    menHelp->setObjectName("menHelp");
    menHelp->menuAction()->setVisible(false);

    // speed buttons: the menu's actions, with their hints
    spbPrint = act(nullptr, "spbPrint", rsHintPrint);
    spbTextModify = act(nullptr, "spbTextModify", rsTextModify, {}, true);
    spbTextInsert = act(nullptr, "spbTextInsert", rsTextInsert);
    // This table and the icon table further down copy the action pointers, so they have to stand
    // after the last act call that makes one of their actions.
    const std::pair<QAction*, const TResString*> hints[] = {
        {menFileOpen, &rsHintOpen},       {menFileSave, &rsHintSave},         {spbPrint, &rsHintPrint},
        {menViewGraph, &rsHintGraph},     {menViewTable, &rsHintTable},       {menViewCfg, &rsHintCfg},
        {menGraphGrid[0], &rsHintGridBottom}, {menGraphGrid[1], &rsHintGridLeft}, {menGraphGrid[2], &rsHintGridRight},
        {menGraphAxis[0], &rsHintFixBottom}, {menGraphAxis[1], &rsHintFixLeft}, {menGraphAxis[2], &rsHintFixRight},
        {menGraphCursor[0], &rsHintCursor1}, {menGraphCursor[1], &rsHintCursor2}, {menGraphScale, &rsHintScale},
        {menGraphRedo, &rsHintUndo},      {menTableGotoTime, &rsHintGotoTime}, {menTableGotoTMin, &rsHintGotoTMin},
        {menCfgRedo, &rsHintUndo},        {spbTextModify, &rsTextModify},     {spbTextInsert, &rsTextInsert},
    };
    for (const auto& [a, h] : hints) a->setToolTip(Q(*h));
    QStyle* st = style();
    menFileOpen->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    menFileSave->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    struct TIconOf {
        QAction* a;
        const char* theme;
        QStyle::StandardPixmap fallback;
        TIconMark mark;
    };
    // The grid, axis and cursor actions share a picture within their kind; the mark in the last
    // column is what tells bottom from left and right, or the first cursor from the second.
    const TIconOf icons[] = {
        {spbPrint, "document-print", QStyle::SP_DriveFDIcon, imNone},
        {menViewGraph, "applications-graphics", QStyle::SP_DesktopIcon, imNone},
        {menViewTable, "view-list", QStyle::SP_FileDialogListView, imNone},
        {menViewCfg, "document-properties", QStyle::SP_FileDialogInfoView, imNone},
        {menGraphGrid[0], "view-grid", QStyle::SP_FileDialogDetailedView, imBottom},
        {menGraphGrid[1], "view-grid", QStyle::SP_FileDialogDetailedView, imLeft},
        {menGraphGrid[2], "view-grid", QStyle::SP_FileDialogDetailedView, imRight},
        {menGraphAxis[0], "view-pin", QStyle::SP_TitleBarShadeButton, imBottom},
        {menGraphAxis[1], "view-pin", QStyle::SP_TitleBarShadeButton, imLeft},
        {menGraphAxis[2], "view-pin", QStyle::SP_TitleBarShadeButton, imRight},
        {menGraphCursor[0], "list-add", QStyle::SP_TitleBarMaxButton, imOne},
        {menGraphCursor[1], "list-add", QStyle::SP_TitleBarMaxButton, imTwo},
        {menGraphScale, "zoom-fit-best", QStyle::SP_BrowserReload, imNone},
        {menGraphRedo, "edit-undo", QStyle::SP_ArrowBack, imNone},
        {menTableGotoTime, "go-jump", QStyle::SP_ArrowForward, imNone},
        {menTableGotoTMin, "go-first", QStyle::SP_MediaSkipBackward, imNone},
        {menCfgRedo, "edit-undo", QStyle::SP_ArrowBack, imNone},
        {spbTextModify, "document-edit", QStyle::SP_FileDialogContentsView, imNone},
        {spbTextInsert, "insert-text", QStyle::SP_FileDialogNewFolder, imNone},
    };
    for (const auto& i : icons) i.a->setIcon(SpeedIcon(st, i.theme, i.fallback, i.mark));

    FGroupFile = NewGroup({menFileOpen, menFileSave, spbPrint});
    FGroupView = NewGroup({menViewGraph, menViewTable, menViewCfg});
    FGroupGraph = NewGroup({menGraphGrid[0], menGraphGrid[1], menGraphGrid[2], menGraphAxis[0], menGraphAxis[1],
                            menGraphAxis[2], menGraphCursor[0], menGraphCursor[1], menGraphScale, menGraphRedo});
    FGroupTable = NewGroup({menTableGotoTime, menTableGotoTMin});
    FGroupCfg = NewGroup({menCfgRedo});
    FGroupText = NewGroup({spbTextModify, spbTextInsert});
    if (auto* bar = findChild<QWidget*>("pnlSpeedButtons")) {
        // The cast holds because CreatePages gives this widget a QHBoxLayout; another kind of
        // layout there needs a change here. The stretch after the last group takes up the spare
        // width, so the groups stay together.
        auto* l = static_cast<QHBoxLayout*>(bar->layout());
        for (QToolBar* g : {FGroupFile, FGroupView, FGroupGraph, FGroupTable, FGroupCfg, FGroupText}) l->addWidget(g);
        l->addStretch(1);
    }
    FGroupFile->setObjectName("grpFile");
    FGroupView->setObjectName("grpView");
    FGroupGraph->setObjectName("grpGraph");
    FGroupTable->setObjectName("grpTable");
    FGroupCfg->setObjectName("grpCfg");
    FGroupText->setObjectName("grpText");

    // Commands of windows and pages that are not part of this program yet stay
    // in the menus, disabled.
    for (QAction* a : {menFileSaveAs, menFileTemplateUse, menFileTemplateSave, menFileExportText, menViewCfg,
                       menGraphFuncFlow, menGraphRedo, menCfgRedo})
        a->setEnabled(false);

    // actions
    connect(menFile, &QMenu::aboutToShow, this, &TForm1::MenuFileOpening);
    connect(menGraph, &QMenu::aboutToShow, this, &TForm1::MenuGraphOpening);
    connect(menFileOpen, &QAction::triggered, this, &TForm1::FileOpenClick);
    // The mark of unsaved settings goes only when SaveSettingsFile reports success; after a failed
    // write, Save stays available for another try.
    connect(menFileSave, &QAction::triggered, this, [this] {
        if (SaveSettingsFile()) SetModified(false);
    });
    connect(menFileExit, &QAction::triggered, this, &QWidget::close);
    connect(menFileExit2, &QAction::triggered, this, &QWidget::close);
    connect(menBack, &QAction::triggered, this, &TForm1::GUI_GraphEditorExit);
    // triggered comes from a choice of the user and not from setChecked. ShowViewState,
    // SetGridState and the others can therefore set the marks without running these handlers
    // again.
    connect(menViewGraph, &QAction::triggered, this, [this] { SelectView(0); });
    connect(menViewTable, &QAction::triggered, this, [this] { SelectView(1); });
    connect(menViewCfg, &QAction::triggered, this, [this] { SelectView(2); });
    for (int a = 0; a < 3; ++a) {
        connect(menGraphGrid[a], &QAction::triggered, this, [this, a](bool on) {
            SetGridState(a, on, true);
            SetModified(true);
        });
        connect(menGraphAxis[a], &QAction::triggered, this, [this, a](bool on) {
            SetAxisFixState(a, on);
            SetModified(true);
        });
    }
    for (int c = 0; c < 2; ++c)
        connect(menGraphCursor[c], &QAction::triggered, this, [this, c](bool on) { SetCursorState(c, on); });
    connect(menGraphScale, &QAction::triggered, this, &TForm1::GUI_GraphScale);
    connect(menGraphRedo, &QAction::triggered, this, &TForm1::GUI_GraphRedo);
    // The table view does not exist yet when this connection is made. The lambda captures the
    // window and reads FTableView at the time of the click.
    connect(menTableGotoTime, &QAction::triggered, this, [this] { FTableView->GotoTime(); });
    connect(menTableGotoTMin, &QAction::triggered, this, [this] { FTableView->GotoTMin(); });
    connect(menGraphExtended, &QAction::triggered, this, &TForm1::GUI_GraphExtended);
    connect(menGraphCheckboxes, &QAction::triggered, this, &TForm1::GUI_GraphCheckboxes);
    connect(menGraphLimits, &QAction::triggered, this, &TForm1::GUI_GraphLimits);
    connect(menGraphFuncCalc, &QAction::triggered, this,
            [this](bool on) { SetCalcWindowActive(FViewCalcWnd, on); });
    connect(menGraphFuncLimit, &QAction::triggered, this,
            [this](bool on) { SetCalcWindowActive(FViewLimitWnd, on); });
    connect(menGraphFuncIntegral, &QAction::triggered, this, [this] { OpenCalcDlg(false); });
    connect(menGraphFuncFlow, &QAction::triggered, this, [this] { OpenCalcDlg(true); });
    // toggled, unlike triggered, also comes from setChecked. ResetTextButtons ends text mode that
    // way, and the handler must run then too, to clear the drag marks and reset the pointer.
    connect(spbTextModify, &QAction::toggled, this, &TForm1::spbTextModifyClick);
    connect(spbTextInsert, &QAction::triggered, this, &TForm1::spbTextInsertClick);
    ConnectPrintCommands();

    // pop-up menu of an annotation
    FTextPopup = new QMenu(this);
    FTextPopup->setObjectName("pmText");
    // An entry without a text stands for a separator. The command number is also kept as the
    // action's data, by which ChartToolClick finds the cursor entries it has to enable or disable.
    const std::pair<int, const TResString*> items[] = {
        {pmDelete, &rsTextDelete}, {-1, nullptr}, {pmXY1, &rsTextInsertXY1}, {pmXY2, &rsTextInsertXY2},
        {pmDXY, &rsTextInsertDXY}};
    for (const auto& [cmd, text] : items) {
        if (!text) {
            FTextPopup->addSeparator();
            continue;
        }
        QAction* a = FTextPopup->addAction(Q(*text));
        a->setData(cmd);
        // The capture makes a named copy, because a structured binding could not be captured by
        // its plain name before C++20.
        connect(a, &QAction::triggered, this, [this, cmd = cmd] { PopupMenuClick(cmd); });
    }
}

// The order of the addWidget calls sets the page and view numbers used in the rest of the window.
// The chart is made here as well, since the constructor hands it to the model, the preview page
// and the chart tools.
void TForm1::CreatePages()
{
    FWorkPages = new QStackedWidget;
    FWorkPages->setObjectName("nbkWork");
    setCentralWidget(FWorkPages);

    // 0: chart page: speed buttons and the views
    auto* page0 = new QWidget;
    auto* v0 = new QVBoxLayout(page0);
    v0->setContentsMargins(0, 0, 0, 0);
    v0->setSpacing(0);
    auto* bar = new QWidget;
    bar->setObjectName("pnlSpeedButtons");
    auto* hb = new QHBoxLayout(bar);
    hb->setContentsMargins(2, 2, 2, 2);
    hb->setSpacing(6);
    v0->addWidget(bar);
    FViews = new QStackedWidget;
    FViews->setObjectName("nbkView");
    v0->addWidget(FViews, 1);

    auto* graph = new QWidget;
    auto* vg = new QVBoxLayout(graph);
    vg->setContentsMargins(0, 0, 0, 0);
    vg->setSpacing(0);
    FChart = new TQirChart;
    FChart->setObjectName("QirChart");
    vg->addWidget(FChart, 1);
    // value panels of the measuring cursors: X1/Y1, X2/Y2, X2-X1/Y2-Y1
    auto* panels = new QSplitter(Qt::Horizontal);
    panels->setObjectName("pnlCursorValues");
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    const char* names[] = {"lblX0", "lblY0", "lblX1", "lblY1", "lblDX", "lblDY"};
    // Panel p holds the labels 2p and 2p + 1: panel 1 has lblX1 and lblY1 at 2 and 3, panel 2 the
    // differences at 4 and 5. The constructor gives the whole array to TChartTools, so the order
    // is part of that agreement.
    for (int p = 0; p < 3; ++p) {
        auto* box = new QWidget;
        auto* vb = new QVBoxLayout(box);
        vb->setContentsMargins(4, 1, 4, 1);
        vb->setSpacing(0);
        for (int i = 0; i < 2; ++i) {
            FValueLabels[p * 2 + i] = new QLabel;
            FValueLabels[p * 2 + i]->setObjectName(names[p * 2 + i]);
            vb->addWidget(FValueLabels[p * 2 + i]);
        }
        box->setMinimumWidth(static_cast<int>(62 * dpi / 120));
        panels->addWidget(box);
    }
    vg->addWidget(panels);
    FViews->addWidget(graph);
    // table and configuration views come with their own windows
    for (const char* n : {"pgTable", "pgCfg"}) {
        auto* w = new QWidget;
        w->setObjectName(n);
        FViews->addWidget(w);
    }
    FWorkPages->addWidget(page0);

    // 1: progress of a load
    auto* page1 = new QWidget;
    auto* v1 = new QVBoxLayout(page1);
    FProgressLabel = new QLabel(Q(rsReadingFile));
    FProgressLabel->setObjectName("lblProgress");
    FProgress = new QProgressBar;
    FProgress->setObjectName("pgbProgress");
    FProgress->setRange(0, cProgressSteps);
    FProgress->setTextVisible(false);
    FProgress->setEnabled(false);
    FProgressCancel = new QPushButton(Q(rsReadAbort));
    FProgressCancel->setObjectName("btnProgressCancel");
    connect(FProgressCancel, &QPushButton::clicked, this, [this] {
        // This only asks the loader to stop. The progress page stays until the last answer reaches
        // FileLoadDone, which also clears the pointer tested here.
        if (FFileThread) FFileThread->Terminate();
    });
    v1->addStretch(1);
    v1->addWidget(FProgressLabel);
    v1->addWidget(FProgress);
    auto* hc = new QHBoxLayout;
    hc->addStretch(1);
    hc->addWidget(FProgressCancel);
    hc->addStretch(1);
    v1->addLayout(hc);
    v1->addStretch(2);
    FWorkPages->addWidget(page1);

    // 2: print preview; 3: chart editor
    // (the preview page comes with the data model, see the constructor)
    for (const char* n : {"pgEditor"}) {
        auto* w = new QWidget;
        w->setObjectName(n);
        auto* l = new QVBoxLayout(w);
        l->addStretch(1);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        auto* back = new QPushButton(Q(rsBack));
        back->setObjectName(QString(n) + "Back");
        connect(back, &QPushButton::clicked, this, &TForm1::GUI_GraphEditorExit);
        row->addWidget(back);
        row->addSpacing(10);
        l->addLayout(row);
        FWorkPages->addWidget(w);
    }

    statusBar()->setObjectName("StatusBar");

    // chart input
    connect(FChart, &QCustomPlot::mousePress, this, &TForm1::Graph_OnMouseDown);
    connect(FChart, &QCustomPlot::mouseMove, this, &TForm1::Graph_OnMouseMove);
    connect(FChart, &QCustomPlot::mouseRelease, this, &TForm1::Graph_OnMouseUp);
    connect(FChart, &QCustomPlot::mouseDoubleClick, this, &TForm1::Graph_OnDblClick);
    // Clicks are handled after the chart has finished with the event: they may
    // rebuild the legend the click came from.
    connect(FChart, &QCustomPlot::legendClick, this, [this](QCPLegend*, QCPAbstractLegendItem* item, QMouseEvent* e) {
        // The legend may be rebuilt before the queued call runs; the QPointer is then null and the
        // click is dropped. The modifiers are copied because the event does not outlive the
        // signal.
        QPointer<QCPAbstractLegendItem> p(item);
        Qt::KeyboardModifiers mods = e->modifiers();
        QTimer::singleShot(0, this, [this, p, mods] {
            if (p) GUI_GraphClickLegend(p, mods);
        });
    });
    connect(FChart, &QCustomPlot::axisClick, this, [this](QCPAxis* axis, QCPAxis::SelectablePart, QMouseEvent* e) {
        if (!(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) return;
        // The bottom axis opens tab 2, the left 3 and the right 4. A hidden axis gives -1, with
        // which OpenCfgView shows the configuration without choosing a tab.
        int tab = axis == FChart->xAxis ? 2 : axis == FChart->yAxis ? 3 : axis == FChart->yAxis2 ? 4 : -1;
        if (!axis->visible()) tab = -1;
        QTimer::singleShot(0, this, [this, tab] { OpenCfgView(tab); });
    });
    connect(FChart, &QCustomPlot::plottableClick, this, [this](QCPAbstractPlottable*, int, QMouseEvent* e) {
        if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            QTimer::singleShot(0, this, [this] { OpenCfgView(1); });
    });
    connect(FChart->TitleElement(), &QCPTextElement::clicked, this, [this](QMouseEvent* e) {
        if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            QTimer::singleShot(0, this, [this] { OpenCfgView(0); });
    });
}

// Writes to the model's chart state alone and draws nothing. The first refresh comes when the
// constructor stores the grid states through SetGridState.
void TForm1::InitChart()
{
    // no zooming or panning by the chart itself; axes hidden until the model
    // shows them; black left-aligned foot, sub-foot and sub-title; empty title;
    // legend with check boxes; grey solid grids
    TChartState& c = FDataBase->Chart();
    for (auto& a : c.Axes) a.bVisible = false;
    for (TChartText* t : {&c.Foot, &c.SubFoot, &c.SubTitle}) {
        t->Font.Bold = false;
        t->Font.Italic = false;
    }
    c.Title.Lines.clear();
    c.Legend.bCheckBoxes = true;
}

// Puts together FTitle, the fixed front part of the window title, which SetCaption later joins
// with the file name.
void TForm1::SetLanguageTexts()
{
    const std::string version = GetFileVersionStr(ExeName());
    if (QuendalEdition)
        FTitle = rsViewerOemName.Text() + rsViewerV.Text() + version;
    else
        FTitle = rsViewerQir.Text() + " " + rsViewerName.Text() + rsViewerV.Text() + version;
    SetCaption("");
}

void TForm1::LoadRecentFiles()
{
    // from "File9" up to "File0", so that "File0" ends at the top; names of
    // files that are gone are dropped
    for (int i = cMaxRecentFiles - 1; i >= 0; --i) {
        const std::string& n = RegViewer.sRegViewerFiles[i];
        if (!n.empty() && CheckFileExists(n)) AddRecentFile(n);
    }
}

void TForm1::FormDestroy()
{
    // A load still running ends first: its answers need this window.
    if (FFileThread) {
        // Terminate only asks. The loop lets the loader's answers in until FileLoadDone clears
        // FFileThread; after 60 seconds without a last answer the teardown goes on all the same.
        FFileThread->Terminate();
        QElapsedTimer t;
        t.start();
        while (FFileThread && t.elapsed() < 60000) CheckSynchronize(50);
    }
    // Override cursors belong to the whole application, so one left behind would outlive this
    // window.
    if (FOverrideCursor) QApplication::restoreOverrideCursor();
    FOverrideCursor = false;
    // A maximized window stores just the flag. Width and height keep their former values, so the
    // last normal size is not overwritten by that of the screen.
    if (isMaximized()) {
        RegViewer.bRegViewerScreenFull = true;
    } else {
        RegViewer.bRegViewerScreenFull = false;
        RegViewer.iRegViewerScreenWidth = width();
        RegViewer.iRegViewerScreenHeight = height();
    }
    std::vector<std::string> files = RecentFiles();
    // Slots beyond the end of the list are emptied, otherwise names from an earlier, longer list
    // would come back at the next start. With three files, the slots 3 to 9 become empty.
    for (int i = 0; i < cMaxRecentFiles; ++i)
        RegViewer.sRegViewerFiles[i] = i < static_cast<int>(files.size()) ? files[i] : "";
    WriteSettings("qir_viewer.exe");
    // the views that read the model go before it
    FChartTools.reset();
    delete FTableView;
    FTableView = nullptr;
    // The chart is a child widget and outlives the model, which is freed a few lines below.
    // Without its pointer and hooks cleared, a late draw or insertion would reach objects that are
    // gone.
    FChart->SetDataBase(nullptr);
    FChart->OnInsertText = nullptr;
    FChart->OnBeforeDraw = nullptr;
    FDataBase.reset();
}

// ---- title, modified state, recent files ----

void TForm1::SetCaption(const std::string& Text)
{
    // A leading ">" shows that ValidateSW is set. With the title T and the text a* the result is
    // "T [a*]"; an empty text leaves the brackets out.
    std::string s = (FDataBase && FDataBase->ValidateSW ? ">" : "") + FTitle;
    if (!Text.empty()) s += " [" + Text + "]";
    setWindowTitle(Q(s));
}

void TForm1::SetModified(bool Value)
{
    const std::string& file = FDataBase->sFilename();
    // Settings are stored next to a measurement file, so without a file name the flag stays off
    // whatever the caller passes. Handlers may thus report a change on an empty chart without
    // MayDropSettings asking about it later.
    FModified = Value && !file.empty();
    SetCaption(FModified ? file + "*" : file);
    menFileSave->setEnabled(FModified);
}

void TForm1::AddRecentFile(const std::string& Name)
{
    const QString n = Q(Name);
    // actions() returns a copy of the list, so entries can be removed inside the loop. Dropping
    // the older entry first turns a repeated file into a move to the top: B added to A, B, C gives
    // B, A, C.
    for (QAction* a : menFileOpenAgain->actions())
        if (a->data().toString() == n) {
            menFileOpenAgain->removeAction(a);
            a->deleteLater();
        }
    // A single "&" would mark the next letter as a menu shortcut, so it is doubled in the caption.
    // The data keeps the plain name, which is what gets compared, opened and stored.
    auto* a = new QAction(QString(n).replace('&', "&&"), menFileOpenAgain);
    a->setData(n);
    connect(a, &QAction::triggered, this, [this, a] {
        if (MayDropSettings()) OpenFile(a->data().toString().toStdString());
    });
    QList<QAction*> list = menFileOpenAgain->actions();
    // On an empty menu insertAction receives null as its neighbour and appends.
    menFileOpenAgain->insertAction(list.isEmpty() ? nullptr : list.first(), a);
    list = menFileOpenAgain->actions();
    while (list.size() > cMaxRecentFiles) {
        QAction* last = list.takeLast();
        menFileOpenAgain->removeAction(last);
        last->deleteLater();
    }
}

// The menu itself is the list: there is no second copy to keep in step. The order runs from the
// newest entry down, and FormDestroy stores it from slot 0 up in that order.
std::vector<std::string> TForm1::RecentFiles() const
{
    std::vector<std::string> r;
    for (QAction* a : menFileOpenAgain->actions()) r.push_back(a->data().toString().toStdString());
    return r;
}

void TForm1::MenuFileOpening()
{
    menFileOpenAgain->setEnabled(!menFileOpenAgain->actions().isEmpty());
    // Set each time the menu opens, because a load can begin or end between two openings without
    // these entries being told.
    const bool loaded = !FDataBase->sFilename().empty() && !IsLoading();
    // an entry the tool check marked -1 stays off
    for (QAction* a : {menFileSaveAs, menFileExportText}) a->setEnabled(loaded && a->data().toInt() != -1);
}

void TForm1::MenuGraphOpening()
{
    // The marks are read from the model at each opening, so they are right even after a load or a
    // closed window has changed the state behind them.
    menGraphCheckboxes->setChecked(FDataBase->Print_LegendExtendedGet());
    menGraphLimits->setChecked(FDataBase->ShowLimits());
    menGraphFuncCalc->setChecked(FDataBase->ViewCalc);
    menGraphFuncLimit->setChecked(FDataBase->ViewLimit);
    menGraphFuncFlow->setEnabled(FDataBase->ExistsFlowModul());
}

// ---- pages and views ----

bool TForm1::ShowWorkPage(int Page)
{
    // The preview and the chart editor leave the configuration view: its
    // edits are stored and applied first, or the page change is refused.
    if ((Page == 2 || Page == 3) && !CfgCommit()) return false;
    // From here on the change goes through and true is returned. A page number outside 0 to 3 is
    // taken as the chart page.
    statusBar()->clearMessage();
    if (Page < 0 || Page > 3) Page = 0;
    FWorkPages->setCurrentIndex(Page);
    const bool chart = Page == 0;
    for (QMenu* m : {menFile, menView, menGraph, menTable, menCfg}) m->menuAction()->setVisible(chart);
    menFile2->menuAction()->setVisible(Page == 1);
    menBack->setVisible(Page == 2 || Page == 3);
    // the commands that open files are gone with the file menu
    for (QAction* a : {menFileOpen, menFileSave})
        if (!chart) a->setEnabled(false);
    if (chart) {
        // Coming back, Save follows FModified again, since the other pages had switched it off,
        // and the graph view is shown whichever view was open before.
        menFileOpen->setEnabled(true);
        menFileSave->setEnabled(FModified);
        ShowViewState(0);
    }
    HideCalcWindowsOffTheGraph();
    return true;
}

int TForm1::WorkPage() const { return FWorkPages->currentIndex(); }
int TForm1::ViewState() const { return FViews->currentIndex(); }

// Shows a view and brings menus, tool groups and the radio mark in line with it. It does not ask
// about open edits of the configuration view; commands of the user go through SelectView, which
// does.
void TForm1::ShowViewState(int View)
{
    statusBar()->clearMessage();
    if (View < 0 || View > 2) View = 0;
    FViews->setCurrentIndex(View);
    QAction* radio[] = {menViewGraph, menViewTable, menViewCfg};
    radio[View]->setChecked(true);
    FGroupGraph->setVisible(View == 0);
    FGroupTable->setVisible(View == 1);
    FGroupCfg->setVisible(View == 2);
    menGraph->setEnabled(View == 0);
    menTable->setEnabled(View == 1);
    menCfg->setEnabled(View == 2);
    // Annotations need something to stand on: the text buttons appear only in the graph view and
    // with at least one curve loaded.
    FGroupText->setVisible(View == 0 && FDataBase && FDataBase->Curve_Count() > 0);
    if (View == 0) statusBar()->showMessage(Q(rsZoomHint));
    HideCalcWindowsOffTheGraph();
}

void TForm1::SelectView(int View)
{
    QAction* radio[] = {menViewGraph, menViewTable, menViewCfg};
    // leaving the configuration view stores and applies its edits, or is refused
    if (View < 0 || View > 2 || !radio[View]->isEnabled() || (View != ViewState() && !CfgCommit())) {
        // The click has already moved the radio mark to the new entry, so a refusal has to put it
        // back on the view still shown.
        radio[ViewState()]->setChecked(true);
        return;
    }
    // Worked out before ShowViewState changes the current index. CfgEnter is meant for coming in
    // from another view; choosing the open configuration view again must not run it.
    const bool enter = View == 2 && ViewState() != 2;
    ShowViewState(View);
    if (enter) CfgEnter();
    if (View == 1) FTableView->EnterView(true);
}

void TForm1::OpenCfgView(int Tab)
{
    // The tab is noted before the view changes, so that it is in place when SelectView calls
    // CfgEnter. A negative number leaves the earlier choice alone.
    if (Tab >= 0) FCfgNewPage = Tab;
    SelectView(2);
}

// ---- busy and idle ----

void TForm1::SetBusy(bool State)
{
    FBusy = State;
    // Qt stacks override cursors, and each one set needs its own restore. SetBusy may be called
    // many times before AppIdle runs once, so the flag lets through only the first.
    if (State && !FOverrideCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FOverrideCursor = true;
    }
    if (State) FIdleTimer->start();
}

void TForm1::AppIdle()
{
    // During a load the wait cursor has to stay, although the event loop keeps running. Nothing is
    // lost by returning: FileLoadDone clears the pointer and calls SetBusy(true), which starts the
    // timer again.
    if (FFileThread) return;
    const bool wasBusy = FBusy;
    FBusy = false;
    if (wasBusy && FOverrideCursor) {
        QApplication::restoreOverrideCursor();
        FOverrideCursor = false;
    }
    CalcWindowsIdle(wasBusy);
}

void TForm1::resizeEvent(QResizeEvent* Event)
{
    QMainWindow::resizeEvent(Event);
    SetBusy(true);
}

// ---- opening and loading ----

void TForm1::FileOpenClick()
{
    FCfgView->AbandonEdit();
    // Opening another file replaces the settings shown: they are not given up
    // without the question the close asks, and a cancelled dialog keeps them.
    if (!MayDropSettings()) return;
    // The dialog opens where the current file lies, or in the configured folder when none is
    // loaded.
    std::string start = FDataBase->sFilename().empty() ? RegCommon.sRegFileDir : FDataBase->sFilename();
    std::string file;
    if (viewerdlg::OpenQirFile(start, file)) {
        // Handles the waiting events, repaints among them, between the closing of the dialog and
        // the start of the load.
        QCoreApplication::processEvents();
        OpenFile(file);
    }
}

bool TForm1::MayDropSettings()
{
    // True means that the caller may go on: nothing was modified, the answer was No, or it was Yes
    // and the save succeeded. Cancel and a failed save both give false.
    if (!FModified) return true;
    const int r = viewerdlg::AskYesNoCancel(rsSaveSettingsQuestion.Text());
    if (r == viewerdlg::mrCancel) return false;
    if (r == viewerdlg::mrYes) {
        SetBusy(true);
        // the edits are kept when they cannot be written
        return SaveSettingsFile();
    }
    return true;
}

void TForm1::OpenFile(const std::string& FileName)
{
    if (FFileThread) return; // one load at a time
    // A stop came before the file of the command line was opened.
    if (ClosingOnSignal()) return;
    // Stays in force for the whole load; FileLoadDone calls Repaint(true) once the model is
    // complete or has been reset.
    FDataBase->Repaint(false);
    ShowWorkPage(1);
    SetCaption("");
    SetGridState(-1, false, false);
    SetAxisFixState(-1, false);
    SetCursorState(-1, false);
    SetBusy(true);
    FProgress->setValue(0);
    FProgressTime = QDateTime::currentMSecsSinceEpoch();
    FStatusTime = 0;
    // Cleared directly and not through SetModified, which would put the model's file name back
    // into the title emptied above.
    FModified = false;
    FViewCalcWnd->SetActive(false);
    FViewLimitWnd->SetActive(false);
    // The model is prepared in this thread before the loader is created and begins to fill it.
    FileLoadStart(*FDataBase, FileName);
    // Tells closeEvent that this load has not been stopped by a close yet.
    FThreadStart = true;
    try {
        FFileThread = TFileThread::Create(
            *FDataBase, [this](int Index, const std::string& sText) { FileThreadAnswer(Index, sText); }, FLoadLimits,
            [](const std::string& sText) { viewerdlg::ShowErrMsg(sText); });
    } catch (...) {
        // no thread for the load: the load fails with the system's reason
        FileThreadAnswer(faERROR, SystemReason(std::current_exception()));
        FileLoadDone(false);
    }
}

void TForm1::ProgressStep()
{
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - FProgressTime <= 1000) return;
    FProgressTime = now;
    // One step at most per second, and only while blocks arrive. From 20 the next value would be
    // 21, beyond the maximum, so the bar starts again at 0.
    int v = FProgress->value() + 1;
    FProgress->setValue(v > FProgress->maximum() ? FProgress->minimum() : v);
}

// What the chart of a damaged file shows: the values up to the last time read.
std::string TForm1::DefectShownText(const TDataBase& DataBase)
{
    bool bAny = false;
    double last = 0;
    for (const auto& s : DataBase.Chart().Series)
        if (s->Count() > 0) {
            // The first series with values sets the start, not the 0 above. With last times of -5
            // and -2 the result is -2, where a comparison with 0 would have given 0.
            last = bAny ? std::max(last, s->XMax()) : s->XMax();
            bAny = true;
        }
    if (!bAny) return rsLoadDefectNoValues.Text();
    return Format(rsLoadDefectShown.Text(), {DataBase.GetXValueStr(1, last)});
}

// The warning of a load short of memory: the file, what its values need, what
// is available, and what was left out or the system's reason.
std::string TForm1::MemoryShortageText(int Index, const std::string& sText) const
{
    // The figures travel through the loader's single text argument and are unpacked here. faMEMORY
    // also names the block number; the other case adds the system's reason on a line of its own if
    // there is one.
    const TMemoryShortage m = TMemoryShortage::Decode(sText);
    const std::string file = FDataBase->sFilename(), needed = MemoryText(m.nNeeded),
                      avail = MemoryText(m.nAvailable);
    if (Index == faMEMORY) return Format(rsLoadMemoryFull.Text(), {file, needed, avail, std::to_string(m.nBlock)});
    std::string s = Format(rsLoadNoMemory.Text(), {file, needed, avail});
    return m.sReason.empty() ? s : s + "\n" + m.sReason;
}

// Takes the loader's answers. It touches widgets, so it has to run in the window's thread.
// faDEFECT and faOPEN_REASON only put their text aside for a later answer, the four ending answers
// go to FileLoadDone, and the rest inform the user while the load is still counted as running.
void TForm1::FileThreadAnswer(int Index, const std::string& sText)
{
    switch (Index) {
    case faERROR:
        viewerdlg::ShowWarning(sText.empty() ? rsFatalError.Text() : rsFatalError.Text() + "\n" + sText);
        break;
    case faDEFECT: FDefectText = sText; break;
    case faOPEN_REASON: FOpenReason = sText; break;
    case faNOT_OPENED: {
        std::string s = Format(rsFileCannotOpen.Text(), {sText});
        if (!FOpenReason.empty()) s += "\n" + FOpenReason;
        // Used up with this message, so that a later file that cannot be opened is not shown with
        // an old reason.
        FOpenReason.clear();
        viewerdlg::ShowWarning(s);
        break;
    }
    case faBLOCK: {
        // a status text per block would cost more than the load itself
        qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Blocks that come 10 ms apart get a text at every tenth one. OpenFile sets FStatusTime to
        // 0, so the first block is shown at once.
        if (now - FStatusTime < 100) break;
        FStatusTime = now;
        statusBar()->showMessage(Q(rsBlock.Text() + " " + sText));
        ProgressStep();
        break;
    }
    case faMEMORY:
    case faNO_MEMORY: viewerdlg::ShowWarning(MemoryShortageText(Index, sText)); break;
    case faCOMPLETE: FileLoadDone(true); break;
    case faFAILED:
    case faCANCELLED:
    case faNO_FILE: FileLoadDone(false); break;
    default: break;
    }
}

void TForm1::FileLoadDone(bool bComplete)
{
    // Cleared before anything else, since AppIdle, OpenFile and closeEvent take a set pointer as a
    // running load.
    FFileThread = nullptr;
    FThreadStart = false;
    if (bComplete) {
        try {
            FileLoadComplete(*FDataBase, RegCommon.sRegTemplateExt, RegCommon.sRegTemplateFile);
        } catch (const std::bad_alloc&) {
            // what the file's curves need beyond their samples did not fit
            TMemoryShortage m;
            // The need is measured here, before FileLoadReset in the failure branch below touches
            // the model.
            m.nNeeded = SampleBytes(*FDataBase);
            m.nAvailable = AvailableMemory();
            m.sReason = SystemReason(std::current_exception());
            viewerdlg::ShowWarning(MemoryShortageText(faNO_MEMORY, m.Encode()));
            // Sends the rest of the function down the failure path: the model is reset and the
            // file does not get into the recent list.
            bComplete = false;
        }
    }
    if (bComplete) {
        SetCaption(FDataBase->sFilename());
        AddRecentFile(FDataBase->sFilename());
        // Store is false because the states come from the model; only the menu marks have to catch
        // up with them.
        for (int a = 0; a < 3; ++a) SetGridState(a, FDataBase->Axis_GridGet(a), false);
        SetCalcWindowActive(FViewCalcWnd, FDataBase->ViewCalc);
        SetCalcWindowActive(FViewLimitWnd, FDataBase->ViewLimit);
    } else {
        FileLoadReset(*FDataBase);
        SetCaption("");
    }
    // the table window starts anew (also emptied after a failed load); its
    // report ends text mode
    FDataBase->Table_SetFirstRow(0);
    FDataBase->Repaint(true);
    ShowWorkPage(0);
    SetBusy(true);
    // A damaged file is said over the chart of what could be read (not to a
    // window that is being stopped: no one would answer the box).
    const std::string defect = std::exchange(FDefectText, std::string());
    if (bComplete && !defect.empty() && !FCloseAfterLoad)
        viewerdlg::ShowWarning(defect + "\n" + DefectShownText(*FDataBase));
    // Queued, so that the close runs after this function and the loader's callback have returned.
    if (FCloseAfterLoad) QTimer::singleShot(0, this, [this] { close(); });
}

// Returns false when the configuration view refuses its edits or the writing fails, and
// MayDropSettings then keeps the settings. Errors are shown here; callers need not report them.
bool TForm1::SaveSettingsFile()
{
    const std::string& file = FDataBase->sFilename();
    // Without a file there is nothing to write and nothing to lose, so callers may go on.
    if (file.empty()) return true;
    // edits of the configuration view not yet applied would be lost
    if (!CfgCommit()) return false;
    try {
        // The settings go beside the measurement file, under the same name with the template
        // extension. The measurement file itself is not written.
        FDataBase->Ini_FileSave(ReplaceFileExt(file, RegCommon.sRegTemplateExt));
        return true;
    } catch (const EQir& e) {
        viewerdlg::ShowErrMsg(GetExceptionText(e.iException));
    } catch (const std::exception& e) {
        viewerdlg::ShowErrMsg(e.what());
    }
    return false;
}

void TForm1::closeEvent(QCloseEvent* Event)
{
    if (FFileThread && ClosingOnSignal()) {
        // A stop (a logout, a script) during a load stops the load, and the
        // window closes once the loader has given its last answer.
        FFileThread->Terminate();
        FThreadStart = false;
        // FileLoadDone looks at this flag, leaves out the box about a damaged file and queues the
        // close that is refused here.
        FCloseAfterLoad = true;
        Event->ignore();
        return;
    }
    if (FThreadStart && FFileThread) {
        // the first close during a load only stops the load
        FFileThread->Terminate();
        // With the flag down, a second close while the loader is still ending gets past this
        // block. OpenFile has cleared FModified, so no question comes up; FormDestroy then waits
        // for the loader.
        FThreadStart = false;
        Event->ignore();
        return;
    }
    // Ended by SIGTERM (a logout, a script): no one would answer the question,
    // and the edits go as with "No".
    if (!ClosingOnSignal() && !MayDropSettings()) {
        Event->ignore();
        return;
    }
    Event->accept();
}

void TForm1::showEvent(QShowEvent* Event)
{
    QMainWindow::showEvent(Event);
    // Show events come again, for instance when a minimized window is restored; the file of the
    // command line must be opened just once.
    if (!FFirstShow) return;
    FFirstShow = false;
    // exactly one parameter is a measurement file to open
    if (ParamCount() == 1) {
        std::string file = ParamStr(1);
        // Queued, so that the show event is finished before the load switches pages. The name is
        // copied into the lambda because the local string is gone by then.
        QTimer::singleShot(0, this, [this, file] { OpenFile(file); });
    }
}

void TForm1::DoDataBaseAction(int Action)
{
    switch (Action) {
    case 0:
        // The constructor makes both views after the model, so an action reported in between would
        // find them null. Action 0 rebuilds what depends on the set of curves; 1 and 2 turn the
        // table's painting on and off.
        if (FCfgView) FCfgView->InitCfgControls();
        ResetTextButtons();
        if (FTableView) FTableView->BuildTableColumns();
        break;
    case 1:
    case 2:
        if (FTableView) FTableView->SetPainting(Action == 1);
        break;
    default: break;
    }
}

// ---- graph commands ----

void TForm1::RefreshChart()
{
    // Callers change the model's chart state first; Refresh then brings the chart in line with it.
    SetBusy(true);
    FChart->Refresh();
}

// Axis -1 means all three. With Store false only the menu marks change, which suits states that
// already stand in the model or that a load is about to replace. The redraw comes once, after the
// loop.
void TForm1::SetGridState(int Axis, bool State, bool Store)
{
    for (int a = 0; a < 3; ++a) {
        if (Axis != -1 && Axis != a) continue;
        menGraphGrid[a]->setChecked(State);
        if (Store) FDataBase->Axis_GridSet(a, State);
    }
    if (Store) RefreshChart();
}

void TForm1::SetAxisFixState(int Axis, bool State)
{
    for (int a = 0; a < 3; ++a)
        if (Axis == -1 || Axis == a) {
            menGraphAxis[a]->setChecked(State);
            FChartTools->ZoomAndScroll().SetFix(a, State);
        }
}

void TForm1::SetCursorState(int Cursor, bool State)
{
    for (int c = 0; c < 2; ++c)
        if (Cursor == -1 || Cursor == c) {
            menGraphCursor[c]->setChecked(State);
            FChartTools->SetCursorState(c, State);
        }
}

void TForm1::GUI_GraphScale()
{
    // The axes are released before Autoscale runs, so that none is held while the new ranges are
    // set.
    SetAxisFixState(-1, false);
    FChartTools->ZoomAndScroll().Autoscale(true);
    menGraphRedo->setEnabled(FChartTools->ZoomAndScroll().IsZoomRedoPossible());
    SetModified(true);
}

void TForm1::GUI_GraphRedo()
{
    FChartTools->ZoomAndScroll().ZoomRedo();
    menGraphRedo->setEnabled(FChartTools->ZoomAndScroll().IsZoomRedoPossible());
}

void TForm1::GUI_GraphCheckboxes()
{
    FDataBase->Print_LegendExtendedSet(!FDataBase->Print_LegendExtendedGet());
    // The click has already flipped the mark. It is set again from the model, so that the entry
    // shows what is stored there.
    menGraphCheckboxes->setChecked(FDataBase->Print_LegendExtendedGet());
    RefreshChart();
    SetModified(true);
}

void TForm1::GUI_GraphLimits()
{
    FDataBase->Curve_SetAllLimitLines(!FDataBase->ShowLimits());
    menGraphLimits->setChecked(FDataBase->ShowLimits());
    RefreshChart();
    SetModified(true);
}

void TForm1::GUI_GraphExtended() { ShowWorkPage(3); }
void TForm1::GUI_GraphEditorExit() { ShowWorkPage(0); }

// ---- chart input ----

bool TForm1::TextMode() const { return spbTextModify->isChecked(); }

void TForm1::Graph_OnMouseDown(QMouseEvent* Event)
{
    if (TextMode()) {
        // Arms ChartToolClick for this one press; that method takes the flag back as its first
        // step, so one press cannot be handled twice.
        FTextClick = true;
        int t = FChart->TextToolAt(Event->pos());
        if (t >= 0) ChartToolClick(t, Event->button(), Event->modifiers(), Event->globalPosition().toPoint());
        return;
    }
    FChartTools->MouseDown(Event);
}

void TForm1::ChartToolClick(int Tool, Qt::MouseButton Button, Qt::KeyboardModifiers Mods, const QPoint& GlobalPos)
{
    if (!TextMode() || !FTextClick) return;
    FTextClick = false;
    auto& tools = FDataBase->Chart().Tools;
    if (Tool < 0 || Tool >= static_cast<int>(tools.size()) || !tools[Tool].bActive) return;
    if (Mods != Qt::NoModifier) return;
    if (Button == Qt::LeftButton) {
        // Marks the text as being dragged: Graph_OnMouseMove moves the tool whose nTag is 1, and
        // Graph_OnMouseUp sets the marks back to 0.
        tools[Tool].nTag = 1;
    } else if (Button == Qt::RightButton) {
        FPopupTool = Tool;
        // a cursor's values only while it is shown
        const TCrossHair& ch = FChartTools->CrossHair();
        for (QAction* a : FTextPopup->actions()) {
            const int cmd = a->data().toInt();
            // GetActive gives 0 for a cursor that is shown. The differences need both cursors, so
            // a single hidden one disables that entry.
            if (cmd == pmXY1) a->setEnabled(ch.GetActive(0) == 0);
            if (cmd == pmXY2) a->setEnabled(ch.GetActive(1) == 0);
            if (cmd == pmDXY) a->setEnabled(ch.GetActive(0) == 0 && ch.GetActive(1) == 0);
        }
        FTextPopup->popup(GlobalPos);
    }
}

void TForm1::Graph_OnMouseMove(QMouseEvent* Event)
{
    if (!TextMode()) {
        FChartTools->MouseMove(Event);
        menGraphRedo->setEnabled(FChartTools->ZoomAndScroll().IsZoomRedoPossible());
        return;
    }
    FChart->setCursor(FChart->TextToolAt(Event->pos()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    auto& tools = FDataBase->Chart().Tools;
    for (std::size_t i = 0; i < tools.size(); ++i) {
        TChartTool& t = tools[i];
        if (t.Kind != tkText || t.nTag != 1) continue;
        // At least 1, as both serve as divisors below.
        int w = std::max(1, FChart->width()), h = std::max(1, FChart->height());
        // The place is kept in percent of the chart, not in pixels. In a chart 600 wide, a pointer
        // at 450 gives 75; one dragged on to 700 gives 116 and is held at 99.
        t.nLeft = ClampPercent(Event->pos().x() * 100 / w);
        t.nTop = ClampPercent(Event->pos().y() * 100 / h);
        FChart->PlaceText(static_cast<int>(i));
        // Queued replots are merged, so a quick drag with many move events does not draw the chart
        // once for each of them.
        FChart->replot(QCustomPlot::rpQueuedReplot);
        SetModified(true);
        break;
    }
}

void TForm1::Graph_OnMouseUp(QMouseEvent* Event)
{
    if (!TextMode()) {
        if (FChartTools->MouseUp(Event)) SetModified(true);
        menGraphRedo->setEnabled(FChartTools->ZoomAndScroll().IsZoomRedoPossible());
        return;
    }
    for (auto& t : FDataBase->Chart().Tools)
        if (t.Kind == tkText) t.nTag = 0;
}

void TForm1::Graph_OnDblClick(QMouseEvent* Event)
{
    if (!TextMode()) return;
    int t = FChart->TextToolAt(Event->pos());
    if (t < 0) return;
    QPoint gp = Event->globalPosition().toPoint();
    QString text = Q(FDataBase->Chart().Tools[t].sText);
    if (!InputTextQuery(this, gp.x(), gp.y(), Q(rsTextInsert), text)) return;
    // The list is fetched and tested anew because events go on while the modal box is open: the
    // index may by now lie beyond the end or belong to a tool that is no text.
    auto& tools = FDataBase->Chart().Tools;
    if (t >= static_cast<int>(tools.size()) || tools[t].Kind != tkText) return;
    tools[t].sText = text.toStdString();
    RefreshChart();
    SetModified(true);
}

void TForm1::GUI_GraphClickLegend(QCPAbstractLegendItem* Item, Qt::KeyboardModifiers Mods)
{
    auto* li = qobject_cast<TQirLegendItem*>(Item);
    // The cast gives null for a legend item of another class, and the series number is checked
    // before it serves as an index two lines further down.
    if (!li || !FDataBase->Curve_IsValid(li->Series())) return;
    const int k = li->Series();
    const bool boxes = FDataBase->Print_LegendExtendedGet();
    TChartSeries& s = *FDataBase->Chart().Series[k];
    if (Mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        if (boxes) s.bActive = !s.bActive;
        RefreshChart();
        OpenCfgView(1);
        return;
    }
    // Without check boxes a plain click on the legend changes nothing.
    if (!boxes) return;
    // the check box shows and hides the series; its limit lines follow
    s.bActive = !s.bActive;
    FDataBase->Curve_SetLimitLines(k);
    RefreshChart();
    SetModified(true);
}

void TForm1::PopupMenuClick(int Command)
{
    auto& tools = FDataBase->Chart().Tools;
    const int t = FPopupTool;
    // The index serves one command only. The list may have changed since the menu was opened, so
    // range and kind are tested before use.
    FPopupTool = -1;
    if (t < 0 || t >= static_cast<int>(tools.size()) || tools[t].Kind != tkText) return;
    // the values of a hidden cursor are no text to put anywhere
    const TCrossHair& ch = FChartTools->CrossHair();
    if ((Command == pmXY1 || Command == pmDXY) && ch.GetActive(0) != 0) return;
    if ((Command == pmXY2 || Command == pmDXY) && ch.GetActive(1) != 0) return;
    SetModified(true);
    // The labels count in pairs like the value panels: 0 and 1 for the first cursor, 2 and 3 for
    // the second, 4 and 5 for the differences.
    auto text = [&ch](int i) { return ch.Label(i); };
    switch (Command) {
    // Erasing moves the tools behind this one down by one place, so indexes kept from before are
    // no longer valid.
    case pmDelete: tools.erase(tools.begin() + t); break;
    case pmXY1: tools[t].sText = text(0) + " " + text(1); break;
    case pmXY2: tools[t].sText = text(2) + " " + text(3); break;
    case pmDXY: tools[t].sText = text(4) + " " + text(5); break;
    default: break;
    }
    RefreshChart();
}

// ---- annotations ----

int TForm1::InsertText(const std::string& sText, int X, int Y)
{
    int n = FDataBase->AddTextTool(sText, X, Y);
    FChart->Refresh();
    if (TextMode()) FChart->setCursor(Qt::PointingHandCursor);
    return n - 1;
}

void TForm1::ResetTextButtons()
{
    FGroupText->setVisible(ViewState() == 0 && FDataBase->Curve_Count() > 0);
    // If text mode was on, this runs spbTextModifyClick through toggled. If it was off already, no
    // signal comes, so the insert button is disabled separately in the next line.
    spbTextModify->setChecked(false);
    spbTextInsert->setEnabled(false);
}

void TForm1::spbTextModifyClick(bool bDown)
{
    // Switching the mode either way ends a drag still marked; otherwise the text would follow the
    // pointer again when text mode is next turned on.
    for (auto& t : FDataBase->Chart().Tools)
        if (t.Kind == tkText) t.nTag = 0;
    FChart->setCursor(Qt::ArrowCursor);
    spbTextInsert->setEnabled(bDown);
}

void TForm1::spbTextInsertClick()
{
    // The counter only goes up, so deleting Text1 does not bring that name back: the text after
    // Text2 is Text3.
    const std::string text = "Text" + std::to_string(FTextCnt + 1);
    TChartFont font;
    // The free place depends on the size of the text, so the annotation font is filled in before
    // the search.
    FDataBase->SetTextFont(font);
    const QPoint at = FreeTextPosition(*FChart, Q(text), ChartFont(font));
    InsertText(text, at.x(), at.y());
    ++FTextCnt;
    SetModified(true);
}
