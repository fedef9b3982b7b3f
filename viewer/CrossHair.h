#pragma once
// The two measuring cursors of the viewer's chart: cross-hairs bound to a value
// axis, placed by the program or dragged, and the six read-out texts beside
// the chart ("X1=", "Y1=", "X2=", "Y2=", "X2-X1=", "Y2-Y1="), which also show
// the corners of a zoom rectangle while one is dragged.
//
// The cursors' positions live in the model's chart state (TChartState::
// Cursors, read with TDataBase::Cursor_PositionGet), so the chart draws them
// and the integral, statistics and report read them without this object.
#include "viewer/DataBase.h"

#include <functional>
#include <string>

// Pixel geometry of the chart the cursors and the zoom work on. Axes: 0
// bottom, 1 left, 2 right, 3 top. The chart widget implements it; tests give a
// fixed one.
class IChartGeometry {
public:
    virtual ~IChartGeometry() = default;
    virtual double PixelToValue(int Axis, double Pixel) const = 0;
    virtual double ValueToPixel(int Axis, double Value) const = 0;
    virtual bool AxisVisible(int Axis) const = 0;
    // The inner rectangle where the curves are drawn.
    virtual TRect PlotRect() const = 0;
    // The whole chart: 0 .. Width, 0 .. Height.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

class TCrossHair {
public:
    // The read-out texts, in the order of the labels beside the chart.
    enum { lblX0 = 0, lblY0, lblX1, lblY1, lblDX, lblDY };

    TCrossHair(TDataBase& DataBase, const IChartGeometry* Geometry);

    // nCursor 0 addresses cursor 1, any other cursor 2; nSelect the value axis
    // to measure on: 0 left, 1 right, -1 hidden. A shown cursor is placed at a
    // third (cursor 2: two thirds) of the visible ranges and reported at once.
    void SetCursor(int nCursor, int nSelect);
    // 0 shown, -1 hidden; -1 for any other nCursor.
    int GetActive(int nCursor) const;
    void SetWidth(int nCursor, int nWidth);
    int GetWidth(int nCursor) const;
    // 0: a shown series uses the left axis; 1: the right one.
    bool IsActive(int iIndex) const;
    // The pixel hits a shown cursor's line.
    bool IsClicked(int X, int Y) const;
    bool IsVisible() const;
    // Labels of hidden cursors back to their bare captions.
    void Refresh();
    void Repaint() {}
    // Grey pens for printing, black otherwise.
    void SetCursorPrintColor(bool bOn);

    // The zoom rectangle's read-out (the zoom handler calls these).
    void SetZoomRect(bool bActive, int x, int y);
    void DispZoomRect(int x, int y);
    // The rectangle zoomed nothing: the labels as they were before its press.
    void RestoreZoomLabels();

    // A cursor tool reports a new position (a drag, or a placement).
    void CursorChanged(int nCursor, double X, double Y);

    // Dragging a cursor with the mouse: a press on a line takes it (the
    // vertical line moves X, the horizontal one Y, the crossing both).
    bool DragStart(int X, int Y);
    void DragMove(int X, int Y);
    void DragEnd() { FDrag = -1; }
    bool Dragging() const { return FDrag >= 0; }

    const std::string& Label(int Index) const { return FLabels[Index < 0 || Index > 5 ? 0 : Index]; }
    // Labels or cursors changed (the window redraws them).
    std::function<void()> OnChange;

    // Last X (seconds) reported for cursor 1 and cursor 2 outside a zoom drag.
    double FXValue0 = 0, FXValue1 = 0;

private:
    TChartCursor& Cursor(int nCursor) { return FDataBase.Chart().Cursors[nCursor == 0 ? 0 : 1]; }
    const TChartCursor& Cursor(int nCursor) const { return FDataBase.Chart().Cursors[nCursor == 0 ? 0 : 1]; }
    // The value axis of the zoom read-out: 1 left, 2 right, 0 none.
    int ZoomAxis() const;
    std::string ZoomY(int Axis, double Y) const;
    void Changed();

    TDataBase& FDataBase;
    const IChartGeometry* FGeometry;
    bool FbDispZoomRect = false;
    double FZoomX0 = 0, FZoomY0 = 0;
    std::string FLabels[6];
    std::string FLabelsBeforeZoom[6];
    int FDrag = -1;
    bool FDragX = false, FDragY = false;
};
