#pragma once
// The viewer's model of the one open measurement file: its chart (series with
// the samples, axes, texts, legend, tools; ChartState.h), its display settings
// and a few view states. Channel k is series k of the chart and curve k of the
// settings' curve list; every per-channel operation takes that index.
//
// Operations are grouped by family: Axis_ and Curve_ (chart side), General_,
// Print_, Cursor_ (chart texts, print and cursor values), Cfg_ (settings side)
// and Ini_ (transfer between chart and settings). A Curve outside
// 0 .. Curve_Count-1 makes a getter return 0, false or "" and a setter do
// nothing. Axis 0 is the bottom (time) axis, 1 the left, 2 the right value axis;
// any other value addresses the bottom axis.
//
// All operations run on the user-interface thread; while a load runs, the
// loader thread (FileThread.h) writes series, settings curves and the public
// fields, and the window leaves the model alone.
#include "datafile/uQisSettings1V2.h"
#include "foundation/uFormat.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uResString.h"
#include "viewer/ChartState.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The extended view for files that name a logger per channel.
enum TViewExt : int {
    tvxNONE = 0,
    tvxSAME_NAME = 1,
    tvxNO_NAME = 2,
    tvxDIFF_NAME = 3,
};

// One row of the table window: per curve (in curve order) the index of its
// sample at the row's time, or -1; FTime the row's time in seconds, -1 while
// the row is being built.
struct TDataBaseRow {
    std::vector<int> Items;
    double FTime = -1;
    int Add(int Item)
    {
        Items.push_back(Item);
        return static_cast<int>(Items.size()) - 1;
    }
    // -1 for an index the row does not have.
    int GetItem(int Index) const
    {
        return Index >= 0 && Index < static_cast<int>(Items.size()) ? Items[Index] : -1;
    }
    void SetItem(int Index, int Value)
    {
        if (Index >= 0 && Index < static_cast<int>(Items.size())) Items[Index] = Value;
    }
};
// The rows of the table window in ascending time.
using TDataBaseRows = std::deque<TDataBaseRow>;

// The owner's callback: 0 the table window was rebuilt, 1 painting resumed,
// 2 painting suspended.
using TActionProc = std::function<void(int Action)>;

// What the model needs of the chart widget that draws its state. The model
// works without one (tests, benchmarks); the window passes its chart adapter.
class IChartView {
public:
    virtual ~IChartView() = default;
    // Off: stop redrawing; on: redraw from the state (the state changed).
    virtual void SetPainting(bool bOn) = 0;
    // The main window's annotation insert: adds a text tool at X, Y percent
    // (the adapter calls TDataBase::AddTextTool and keeps its own handlers).
    virtual void InsertText(const std::string& sText, int X, int Y) = 0;
    // Height of a font in pixels on the chart's device.
    virtual int FontHeightPx(const TChartFont& Font) = 0;
    // The range the chart shows on an axis while it scales itself (with its
    // rounding to label steps); false lets the model take the data range.
    virtual bool ShownRange(int Axis, double& Min, double& Max) = 0;
};

extern TResString rsOriginalData; // "(Originaldaten)"
extern TResString rsStartTime;    // "Startzeit :"
extern TResString rsQirName;      // "QIR :"

// Elapsed time of Days in style 0..7 ("0+00:00:00.000", "000:00:00.000",
// "000:00.000", "0+00:00:00", "000:00:00", "000:00", "0+00:00", "0+00");
// a negative time is "-" followed by the text of its distance.
std::string FormatRelativeTime(int Style, double Days);

// A sample (a Single) in a number format; an empty format gives the fewest
// digits that read back as the same Single ("20.1", not the 15 digits of its
// widening, "20.1000003814697"). Other values (averages, differences) take
// FormatFloat, whose empty format is the general form with 15 digits.
std::string SampleText(const std::string& Format, float Sample, const TFormatSettings& Settings);

class TDataBase {
public:
    TDataBase(IChartView* Chart, TActionProc ActionProc);
    ~TDataBase();
    TDataBase(const TDataBase&) = delete;
    TDataBase& operator=(const TDataBase&) = delete;

    // ---- axes (chart side) ----
    bool Axis_AutoGet(int Axis) const;
    void Axis_AutoSet(int Axis, bool State);
    double Axis_MinGet(int Axis) const;
    double Axis_MaxGet(int Axis) const;
    void Axis_MinMaxSet(int Axis, double Min, double Max);
    double Axis_IncGet(int Axis) const;
    void Axis_IncSet(int Axis, double Inc);
    bool Axis_GridGet(int Axis) const;
    void Axis_GridSet(int Axis, bool State);
    std::string Axis_NameGet(int Axis) const;
    void Axis_NameSet(int Axis, const std::string& sName);
    std::string Axis_FormatGet(int Axis) const;
    void Axis_FormatSet(int Axis, const std::string& sFormat);
    int Axis_XTypeGet() const { return FXType; }
    void Axis_XTypeSet(int nXType);
    bool IsUsedAxis(int nAxis) const;
    void GetXMinXMax(double& Min, double& Max) const;

    // ---- curves (chart side) ----
    int Curve_Count() const { return FChartState.SeriesCount(); }
    bool Curve_IsValid(int Curve) const { return Curve >= 0 && Curve < Curve_Count(); }
    bool Curve_IsActive(int Curve) const;
    bool Curve_IsAvailable(int Curve) const;
    int Curve_AxisGet(int Curve) const;
    void Curve_AxisSet(int Curve, int Axis);
    TColor Curve_ColorGet(int Curve) const;
    void Curve_ColorSet(int Curve, TColor Color);
    int Curve_WidthGet(int Curve) const;
    void Curve_WidthSet(int Curve, int Width);
    int Curve_TypeGet(int Curve) const;
    void Curve_TypeSet(int Curve, int CurveType);
    std::string Curve_FormatGet(int Curve) const;
    // A value as the curve shows it in the table, the statistics and the
    // report, in its value format: a computed one (an average) and a sample.
    std::string Curve_ValueText(int Curve, double Value, const TFormatSettings& Settings) const;
    std::string Curve_SampleText(int Curve, float Sample, const TFormatSettings& Settings) const;
    void Curve_FormatSet(int Curve, const std::string& sFormat);
    std::string Curve_NameGet(int Curve) const;
    void Curve_NameSet(int Curve, const std::string& Name);
    std::string Curve_UnitGet(int Curve) const;
    std::string Curve_NameUnitGet(int Curve) const;
    std::string Curve_LoggernameGet(int Curve) const;
    std::string Curve_SNumberGet(int Curve) const;
    static std::string AddUnit(const std::string& sName, const std::string& sUnit);
    void DeleteEmptyCurves();
    bool ExistsFlowModul() const;
    bool IsFlowCurve(int Curve) const;
    void Curve_SetLimitLines(int Curve);
    void Curve_SetAllLimitLines(bool bShow);
    void ClearLimitLines();
    void CheckExtView(bool bValidatedEdition = IsValidatedBuild);
    // Whether the file is original data, as the legend's title and the printed
    // report say it: a file of the validated reader; in the normal edition also
    // a reader's download (its channels name their logger, or a reader wrote
    // it). The validated edition vouches for the validated reader's files only.
    bool IsOriginalData(bool bValidatedEdition = IsValidatedBuild) const;

    // ---- chart texts and fonts ----
    std::string General_TitleGet() const;
    void General_TitleSet(const std::string& sText);
    std::string General_FootGet() const;
    void General_FootSet(const std::string& sText);
    bool General_ShowQirnameGet() const;
    void General_ShowQirnameSet(bool bState);
    bool General_ShowStarttimeGet() const;
    void General_ShowStarttimeSet(bool bState);
    // 0 title, 1 axes, 2 legend; 3 gives the settings' text font unchanged.
    TQisSettingsFont General_FontGet(int Index) const;
    void General_FontSet(int Index, const TQisSettingsFont& NewFont);
    // Gives a chart font the name, size and style of settings font 3.
    void SetTextFont(TChartFont& Font) const;

    // ---- print options ----
    bool Print_LegendExtendedGet() const;
    void Print_LegendExtendedSet(bool bState);
    TRect Print_MarginsGet() const;
    void Print_MarginsSet(const TRect& r);
    bool Print_ProportionalGet() const;
    void Print_ProportionalSet(bool bState);

    // ---- cursor values (applied by the measuring cursors) ----
    int Cursor_AxisGet(int Index) const;
    void Cursor_AxisSet(int Index, int Axis);
    int Cursor_WidthGet(int Index) const;
    void Cursor_WidthSet(int Index, int Width);
    std::string Cursor_FormatGet(int Index) const;
    void Cursor_FormatSet(int Index, const std::string& sFormat);

    // ---- measuring cursors (written by TCrossHair) ----
    // True while cursor Index (0 or 1) is shown; X its last reported position
    // in seconds, Y its value on the axis it measures on.
    bool Cursor_PositionGet(int Index, double& X, double& Y) const;

    // ---- table window (DataBaseTable.cpp) ----
    // A window of at most Table_GetMaxRows rows merged by time over the shown
    // curves; rows are made as cells are read, never for the whole file.
    static int Table_GetMaxRows() { return 50; }
    // Jump: the first row becomes the first time at or after Time (the last
    // time when Time lies beyond); then action 0.
    void Table_SetFirstRow(double Time);
    // The first row moves down by Count rows (up for a negative Count).
    void Table_MoveFirstRow(int Count);
    std::string Table_GetValue(int Curve, int Row);
    // The measured value of a cell, false for an empty cell (no sample of the
    // curve at the row's time, or a gap mark); brings the row into the window.
    bool Table_GetCellValue(int Curve, int Row, double& Value);
    bool Table_IsAlarm(int Curve, int Row);
    // The row's time text; empty when the window has no such row (the window
    // is not extended).
    std::string Table_GetTime(int Row) const;
    bool Table_GetTimeValue(int Row, double& Value) const;
    double Table_GetFirstTime() const;
    void Table_RecalcFirstRow();
    // Rows the window holds now.
    int Table_RowCount() const { return static_cast<int>(FTable_Rows.size()); }

    // Painting on (the chart redraws, then action 1) or off (action 2).
    void Repaint(bool bYes);
    // Text of an X value (seconds after the start) for a use nType 0..5.
    std::string GetXValueStr(int nType, double Sec) const;

    // ---- settings accessors (values only; the Valid flags stay) ----
    std::string Cfg_General_TitleGet() const;
    void Cfg_General_TitleSet(const std::string& sText);
    std::string Cfg_General_FootGet() const;
    void Cfg_General_FootSet(const std::string& sText);
    bool Cfg_General_ShowQirnameGet() const;
    void Cfg_General_ShowQirnameSet(bool bState);
    bool Cfg_General_ShowStarttimeGet() const;
    void Cfg_General_ShowStarttimeSet(bool bState);
    TQisSettingsFont Cfg_General_FontGet(int Index) const;
    void Cfg_General_FontSet(int Index, const TQisSettingsFont& Font);
    std::string Cfg_Axis_NameGet(int nAxis) const;
    void Cfg_Axis_NameSet(int nAxis, const std::string& sName);
    bool Cfg_Axis_AutoGet(int nAxis) const;
    void Cfg_Axis_AutoSet(int nAxis, bool State);
    double Cfg_Axis_MinGet(int nAxis) const;
    void Cfg_Axis_MinSet(int nAxis, double Min);
    double Cfg_Axis_MaxGet(int nAxis) const;
    void Cfg_Axis_MaxSet(int nAxis, double Max);
    double Cfg_Axis_IncGet(int nAxis) const;
    void Cfg_Axis_IncSet(int nAxis, double Inc);
    std::string Cfg_Axis_FormatGet(int nAxis) const;
    void Cfg_Axis_FormatSet(int nAxis, const std::string& sFormat);
    bool Cfg_Axis_GridGet(int nAxis) const;
    void Cfg_Axis_GridSet(int nAxis, bool State);
    int Cfg_Axis_XTypeGet() const;
    void Cfg_Axis_XTypeSet(int nType);
    int Cfg_Curve_Count() const;
    std::string Cfg_Curve_NameGet(int Curve) const;
    void Cfg_Curve_NameSet(int Curve, const std::string& Name);
    int Cfg_Curve_AxisGet(int Curve) const;
    void Cfg_Curve_AxisSet(int Curve, int Axis);
    TColor Cfg_Curve_ColorGet(int Curve) const;
    void Cfg_Curve_ColorSet(int Curve, TColor Color);
    int Cfg_Curve_WidthGet(int Curve) const;
    void Cfg_Curve_WidthSet(int Curve, int Width);
    int Cfg_Curve_TypeGet(int Curve) const;
    void Cfg_Curve_TypeSet(int Curve, int CurveType);
    std::string Cfg_Curve_FormatGet(int Curve) const;
    void Cfg_Curve_FormatSet(int Curve, const std::string& sFormat);
    std::string Cfg_Curve_NameUnitGet(int Curve) const;
    int Cfg_Cursor_AxisGet(int Index) const;
    void Cfg_Cursor_AxisSet(int Index, int Axis);
    int Cfg_Cursor_WidthGet(int Index) const;
    void Cfg_Cursor_WidthSet(int Index, int Width);
    std::string Cfg_Cursor_FormatGet(int Index) const;
    void Cfg_Cursor_FormatSet(int Index, const std::string& sFormat);
    bool Cfg_Print_LandscapeGet() const;
    void Cfg_Print_LandscapeSet(bool bState);
    bool Cfg_Print_LegendExtendedGet() const;
    void Cfg_Print_LegendExtendedSet(bool bState);
    TRect Cfg_Print_MarginsGet() const;
    void Cfg_Print_MarginsSet(const TRect& r);
    bool Cfg_Print_ProportionalGet() const;
    void Cfg_Print_ProportionalSet(bool bState);

    // ---- transfer between chart and settings ----
    // Chart and model into the settings: -1 every section, else 0 general,
    // 1 curves, 2 bottom, 3 left, 4 right axis, 5 cursors; print options always.
    void Ini_Store(int Section);
    // Settings into chart and model, everything.
    void Ini_Update();
    // Reads a settings file, replaces the text annotations, applies it.
    void Ini_FileOpen(const std::string& sName);
    // Stores everything, takes the annotations, writes the settings file.
    void Ini_FileSave(const std::string& sName);
    // Default curve titles: "module, channel," without extended view.
    void Ini_CreateOriginalNames();
    // A new file: the model is emptied (series, settings, limit lines).
    void SetFilename(const std::string& Value);
    // Takes a file name without emptying the model.
    void AddFile(const std::string& sName);

    // Adds a text annotation tool at X, Y percent with the text font; the
    // position in the tool list (1-based).
    int AddTextTool(const std::string& sText, int X, int Y);

    // ---- properties ----
    bool ShowLimits() const { return FShowLimits; }
    TChartState& Chart() { return FChartState; }
    const TChartState& Chart() const { return FChartState; }
    IChartView* ChartView() const { return FChart; }
    const std::string& sFilename() const { return FsFilename; }
    TQisSettings& Settings() { return *FSettings; }
    const TQisSettings& Settings() const { return *FSettings; }
    double StartTime() const { return FStartTime; }
    void SetStartTime(double Value) { FStartTime = Value; }
    int XType() const { return FXType; }

    bool ValidateSW = false;  // the file comes from the validated reader
    std::string sValNAME;     // logger name of the file (report)
    std::string sValSN;       // module name of the first channel (report)
    std::string sValSerialNo; // serial number of the first channel (its serial number block), else empty
    std::string sValCreator;  // the program that wrote the file (its creator block), else empty
    bool ViewCalc = false;    // the statistics window is active
    bool ViewLimit = false;   // the limit window is active
    TViewExt ViewExt = tvxNONE;
    // Channels the file's module block names (the loader sets it; empty curves
    // removed at loading still count), so a cut reads records at their stride.
    int nFileChannels = 0;

private:
    TChartSeries* Series(int Curve) const;
    TQisSettingsCurve* SettingsCurve(int Curve) const;
    const TChartAxis& Ax(int Axis) const;
    TChartAxis& Ax(int Axis);
    void DataRange(int Axis, double& Min, double& Max) const;
    void UpdateLimitLine(int Tool, const TChartSeries& S);
    int FontHeight(const TChartFont& Font) const;
    void StoreAxis(int Axis);
    void ApplyAxis(int Axis);
    void RemoveTextTools();
    void Table_FindTime(int Curve, double Time, int& First, int& Last) const;
    void Table_AddRow(bool bAtEnd);
    void Table_AddRowAtEnd();
    void Table_AddRowAtTop();
    void Table_DropFirstRow();
    void Table_DropLastRow();
    // Sample Index of Curve when the curve takes part and Index is one of its
    // samples, else null (the window can hold indexes of a replaced file).
    const TChartSeries* Table_Sample(int Curve, int Index) const;

    std::string FsFilename;
    std::unique_ptr<TQisSettings> FSettings;
    IChartView* FChart; // not owned
    TActionProc FActionProc;
    TChartState FChartState;
    std::string FCursor_Format[4];
    int FXType = 0;
    double FStartTime = 0;
    int FCursor_Axis[2] = {0, 0};
    int FCursor_Width[2] = {0, 0};
    bool FShowLimits = false;
    TDataBaseRow FTable_ActiveRow, FTable_FirstRow, FTable_LastRow;
    TDataBaseRows FTable_Rows;
};
