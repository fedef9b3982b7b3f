#pragma once
// Zoom and scroll of the viewer's chart: a rectangle dragged with the left
// button zooms, a drag with the right button scrolls, fixed axes are left
// alone, and one step of zoom or automatic scaling can be undone. Works on the
// model's axis ranges (the chart draws them) and drives the zoom-rectangle
// read-out of the measuring cursors.
//
// The chart has a bottom, a left and a right axis; the top axis is never
// shown, so only its fixed flag exists.
#include "viewer/CrossHair.h"

#include <functional>

enum TMouseButton { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

struct TPoint {
    int x = 0, y = 0;
};

class TZoomAndScroll {
public:
    // Axes as in IChartGeometry: 0 bottom, 1 left, 2 right, 3 top.
    TZoomAndScroll(TDataBase& DataBase, const IChartGeometry* Geometry, TCrossHair* CrossHair);

    void MouseDown(TMouseButton Button, int iX, int iY);
    void MouseMove(int iX, int iY);
    // True when the view changed.
    bool MouseUp(TMouseButton Button, int iX, int iY);
    void ZoomRedo();
    bool IsZoomRedoPossible() const;
    void Autoscale(bool bWithFixedAxes);
    void ClearFixed();
    bool IsFixed() const;

    bool bFix(int Axis) const { return Axis >= 0 && Axis < 4 && FbFix[Axis]; }
    void SetFix(int Axis, bool bState)
    {
        if (Axis >= 0 && Axis < 4) FbFix[Axis] = bState;
    }

    // 0 idle, 1 zoom rectangle, 2 scrolling.
    int Mode() const { return nMode; }
    // The rectangle as it is drawn now: corners P0, P1; black when big enough
    // to zoom, red otherwise.
    bool RectVisible() const { return bRectVisible; }
    bool RectBigEnough() const;
    TPoint RectP0() const { return P0; }
    TPoint RectP1() const { return P1; }

    // The rectangle was drawn or erased.
    std::function<void()> OnRectChange;
    // Axis ranges changed (the chart redraws).
    std::function<void()> OnAxesChange;

private:
    // The model's axis of an index here; the top axis has none.
    static bool HasModelAxis(int Axis) { return Axis >= 0 && Axis < 3; }
    bool Movable(int Axis) const;
    void DrawZoomRect(bool bVisible);
    // The axes zoomed to the rectangle P0, P1 as far as it allows; false when
    // nothing was zoomed.
    bool ZoomToRect();
    void StoreRedo(int Axis);
    void AxesChanged();

    TDataBase& FDataBase;
    const IChartGeometry* FGeometry;
    TCrossHair* FCrossHair;
    int nMode = 0;
    bool bScrolled = false;
    bool FbFix[4] = {};
    bool bRectVisible = false;
    TPoint P0, P1;
    double dRes[4] = {};
    bool bRedo[4] = {};
    bool bRedoAuto[4] = {};
    double dRedoMin[4] = {}, dRedoMax[4] = {};
};
