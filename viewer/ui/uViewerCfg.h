#pragma once
// The configuration view of the viewer's main window: the display settings of
// the loaded file on six tabs (general texts and fonts, curves, time axis,
// left and right value axis, measuring cursors). The controls edit the data
// model's working copy of the settings (its Cfg_ operations), not the chart:
// entering copies the chart's state into the settings, leaving checks and
// stores the controls and applies the settings to the chart.
#include "foundation/uLanguage1V2.h"
#include "foundation/uResString.h"

#include <QTabWidget>
#include <functional>
#include <span>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TCfgCurveTable;
class TDataBase;
class TValidateEdit;

// Tabs; the index is also the settings section of TDataBase::Ini_Store.
enum : int {
    cfgGeneral = 0,
    cfgCurves = 1,
    cfgAxisBottom = 2,
    cfgAxisLeft = 3,
    cfgAxisRight = 4,
    cfgCursors = 5,
};

extern TResString rsCfgGeneral, rsCfgCurves, rsCfgAxisBottom, rsCfgAxisLeft, rsCfgAxisRight, rsCfgCursors;
extern TResString rsCfgTitle, rsCfgShowQirName, rsCfgFoot, rsCfgShowStart, rsCfgFonts, rsCfgFontTitle,
    rsCfgFontAxes, rsCfgFontLegend, rsCfgFontText, rsCfgFontStyles;
extern TResString rsCfgNumber, rsCfgName, rsCfgAxis, rsCfgColor, rsCfgWidth, rsCfgStyle, rsCfgFormat,
    rsCfgLineTypes;
extern TResString rsCfgAuto, rsCfgMin, rsCfgMax, rsCfgInc, rsCfgType, rsCfgXType0, rsCfgXType1, rsCfgXType2;
extern TResString rsCfgCursorNote, rsCfgCursor1, rsCfgCursor2, rsCfgYAxis, rsCfgCursorAxes, rsCfgFormatX,
    rsCfgFormatY;
extern TResString rsCfgHelpHint, rsCfgHelpLine1, rsCfgHelpLine2;
// The time window's output would be the loaded file itself.
extern TResString rsSameFileRefused;

// The rows of the view and the file commands in the viewer's language table.
std::span<const TLanguageRes> CfgLanguageTable();

class TCfgView : public QTabWidget {
    Q_OBJECT
public:
    explicit TCfgView(TDataBase& DataBase, QWidget* Parent = nullptr);

    // Name-column access and the table's rows for the model's current file,
    // the date formats anew (the model rebuilt its table window).
    void InitCfgControls();
    // The view has become current: the curve table's layout, the chart's state
    // into the settings, the tab NewPage (when 0 or more, then -1) filled.
    void Enter(int& NewPage);
    // Before the view is left or a command commits it: the current tab stored,
    // the settings applied to the chart. False (the view stays) when an entry
    // is invalid or applying fails (after the error box).
    bool Leave();
    // Undo of the current tab: its section back from the chart.
    void Redo();
    // An edit in progress in the curve table is dropped.
    void AbandonEdit();

    // Fill (Cfg_OnChange) and store (Cfg_OnChanging) one tab; storing stops at
    // the first invalid number entry, which gets the focus.
    void FillTab(int Tab);
    bool StoreTab(int Tab);

    // Called after the settings were applied to the chart (the chart redraws,
    // the cursors repaint).
    std::function<void()> OnApplied;
    // Busy state of the window around the longer steps.
    std::function<void()> OnBusy;

    TCfgCurveTable* CurveTable() const { return FCurves; }

private:
    struct TAxisControls {
        QLineEdit* Name = nullptr;
        QCheckBox* Auto = nullptr;
        TValidateEdit* Min = nullptr;
        TValidateEdit* Max = nullptr;
        TValidateEdit* Inc = nullptr;
        QComboBox* Format = nullptr;          // number formats
        QPushButton* MinPick = nullptr;       // time axis only
        QPushButton* MaxPick = nullptr;
        QPushButton* IncPick = nullptr;
        QPushButton* Help = nullptr;
        QComboBox* XType = nullptr;
        QComboBox* RelFormat = nullptr;
        QComboBox* DateFormat = nullptr;
    };
    QWidget* CreateGeneralTab();
    QWidget* CreateAxisTab(int Axis);
    QWidget* CreateCursorTab();
    void FillFormatLists();
    void TabChanged(int Tab);
    void AutoClicked(int Axis);
    void ShowXTypeControls(int Type);
    void PickTime(TValidateEdit* Edit);
    void PickInterval();
    void ShowXHelp();
    // The check of a number entry: an invalid one gets the focus and refuses.
    bool RefuseIfInvalid(TValidateEdit* Edit);

    TDataBase& FDataBase;
    int FTab = 0;           // the tab whose controls are filled
    bool FSwitching = false;
    TValidateEdit* FInvalid = nullptr; // the entry that refused the last store
    // general
    QPlainTextEdit* FTitle = nullptr;
    QCheckBox* FShowQirName = nullptr;
    QPlainTextEdit* FFoot = nullptr;
    QCheckBox* FShowStart = nullptr;
    QFontComboBox* FFontName[4] = {};
    TValidateEdit* FFontSize[4] = {};
    QComboBox* FFontStyle[4] = {};
    // curves
    TCfgCurveTable* FCurves = nullptr;
    // axes 0 bottom, 1 left, 2 right
    TAxisControls FAxis[3];
    // cursors
    QComboBox* FCursorAxis[2] = {};
    QComboBox* FCursorFormat[4] = {}; // 1 X, 1 Y, 2 X, 2 Y
    QComboBox* FCursorWidth[2] = {};
};
