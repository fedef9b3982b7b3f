/*
 * Turns mouse presses, moves and releases into new ranges for the three model axes. A left drag
 * collects two corners in P0 and P1 and takes effect on release through ZoomToRect, while a right
 * drag shifts the ranges during the move. nMode, set by MouseDown and cleared by MouseUp, decides
 * how the events in between are read. Zooming and automatic scaling save the old ranges with
 * StoreRedo for ZoomRedo; scrolling discards them.
 */
#include "viewer/ZoomAndScroll.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A rectangle zooms only when both sides pass this many pixels.
constexpr int cMinRectPixels = 9;

bool Vertical(int Axis) { return Axis == 1 || Axis == 2; }

} // namespace

TZoomAndScroll::TZoomAndScroll(TDataBase& DataBase, const IChartGeometry* Geometry, TCrossHair* CrossHair)
    : FDataBase(DataBase), FGeometry(Geometry), FCrossHair(CrossHair)
{
}

bool TZoomAndScroll::Movable(int Axis) const
{
    return HasModelAxis(Axis) && !FbFix[Axis] && FGeometry && FGeometry->AxisVisible(Axis);
}

bool TZoomAndScroll::RectBigEnough() const
{
    return std::abs(P0.x - P1.x) > cMinRectPixels && std::abs(P0.y - P1.y) > cMinRectPixels;
}

void TZoomAndScroll::DrawZoomRect(bool bVisible)
{
    bRectVisible = bVisible;
    if (OnRectChange) OnRectChange();
}

void TZoomAndScroll::AxesChanged()
{
    if (OnAxesChange) OnAxesChange();
}

void TZoomAndScroll::StoreRedo(int Axis)
{
    bRedo[Axis] = true;
    bRedoAuto[Axis] = FDataBase.Axis_AutoGet(Axis);
    dRedoMin[Axis] = FDataBase.Axis_MinGet(Axis);
    dRedoMax[Axis] = FDataBase.Axis_MaxGet(Axis);
}

void TZoomAndScroll::MouseDown(TMouseButton Button, int iX, int iY)
{
    if (Button == mbLeft) {
        nMode = 1;
        P0 = P1 = {iX, iY};
        bRectVisible = false;
        if (FCrossHair) FCrossHair->SetZoomRect(true, iX, iY);
    } else if (Button == mbRight && FGeometry) {
        nMode = 2;
        bScrolled = false;
        const TRect r = FGeometry->PlotRect();
        for (int a = 0; a < 3; ++a) {
            const double span = FDataBase.Axis_MaxGet(a) - FDataBase.Axis_MinGet(a);
            // The horizontal divisor is negative so that the curves follow the pointer: a range of
            // 0 .. 100 on 500 pixels gives -0.2 a pixel, and dragging 50 pixels right shows -10 ..
            // 90. The factor stays valid for the whole drag because scrolling keeps the span.
            const int pixels = Vertical(a) ? r.Bottom - r.Top : r.Left - r.Right;
            dRes[a] = pixels != 0 ? span / pixels : 0;
        }
        P0 = {iX, iY};
    }
}

void TZoomAndScroll::MouseMove(int iX, int iY)
{
    if (nMode == 1) {
        if (bRectVisible) DrawZoomRect(false);
        P1 = {iX, iY};
        DrawZoomRect(true);
        if (FCrossHair) FCrossHair->DispZoomRect(iX, iY);
    } else if (nMode == 2) {
        bool any = false;
        for (int a = 0; a < 3; ++a) any = any || Movable(a);
        // Leaving before bScrolled is set makes MouseUp report an unchanged view.
        if (!any) return;
        bScrolled = true;
        for (int a = 0; a < 3; ++a) {
            if (!Movable(a)) continue;
            const double d = (Vertical(a) ? iY - P0.y : iX - P0.x) * dRes[a];
            FDataBase.Axis_MinMaxSet(a, FDataBase.Axis_MinGet(a) + d, FDataBase.Axis_MaxGet(a) + d);
        }
        // The ranges have already moved, so the next event must count from here and not from the
        // press.
        P0 = {iX, iY};
        for (bool& b : bRedo) b = false;
        AxesChanged();
    }
}

bool TZoomAndScroll::MouseUp(TMouseButton Button, int iX, int iY)
{
    (void)iX;
    (void)iY;
    if (Button == mbRight && nMode == 2) {
        nMode = 0;
        return bScrolled;
    }
    if (Button != mbLeft || nMode != 1) return false;
    if (FCrossHair) FCrossHair->SetZoomRect(false, 0, 0);
    nMode = 0;
    // Read before the rectangle is erased, which clears the flag; a click without a move never set
    // it.
    const bool drawn = bRectVisible;
    if (bRectVisible) DrawZoomRect(false);
    const bool zoomed = drawn && ZoomToRect();
    // A press that zooms nothing (a click) leaves the read-out as it was.
    if (!zoomed && FCrossHair) FCrossHair->RestoreZoomLabels();
    return zoomed;
}

bool TZoomAndScroll::ZoomToRect()
{
    if (!RectBigEnough() || !FGeometry) return false;
    // Releasing outside the drawing cancels the zoom.
    if (P1.x < 0 || P1.x > FGeometry->Width() || P1.y < 0 || P1.y > FGeometry->Height()) return false;
    const TRect r = FGeometry->PlotRect();
    // A rectangle that passes the plot area at both top and bottom, drawn in either direction,
    // zooms the bottom axis alone; the same holds sideways for the vertical axes. This needs the
    // raw corners, as clamping removes the overshoot.
    const bool fullHeight = (P0.y < r.Top && P1.y > r.Bottom) || (P1.y < r.Top && P0.y > r.Bottom);
    const bool fullWidth = (P0.x < r.Left && P1.x > r.Right) || (P1.x < r.Left && P0.x > r.Right);
    bool zoom[3] = {!fullWidth, !fullHeight, !fullHeight};
    bool any = false;
    for (int a = 0; a < 3; ++a) {
        zoom[a] = zoom[a] && Movable(a);
        any = any || zoom[a];
    }
    if (!any) return false;
    const TPoint c0 = {std::clamp(P0.x, r.Left, r.Right), std::clamp(P0.y, r.Top, r.Bottom)};
    const TPoint c1 = {std::clamp(P1.x, r.Left, r.Right), std::clamp(P1.y, r.Top, r.Bottom)};
    double v0[3], v1[3];
    for (int a = 0; a < 3; ++a) {
        bRedo[a] = false;
        if (!zoom[a]) continue;
        StoreRedo(a);
        v0[a] = FGeometry->PixelToValue(a, Vertical(a) ? c0.y : c0.x);
        v1[a] = FGeometry->PixelToValue(a, Vertical(a) ? c1.y : c1.x);
    }
    bRedo[3] = false;
    // The ranges are set after the last pixel is converted, so a geometry that follows the model
    // is still read in its old state.
    for (int a = 0; a < 3; ++a)
        if (zoom[a]) FDataBase.Axis_MinMaxSet(a, v0[a], v1[a]);
    AxesChanged();
    return true;
}

void TZoomAndScroll::ZoomRedo()
{
    bool any = false;
    for (int a = 0; a < 3; ++a) {
        if (!bRedo[a]) continue;
        bRedo[a] = false;
        any = true;
        // An axis that was automatic goes back to automatic scaling instead of to the numbers it
        // had then.
        if (bRedoAuto[a]) FDataBase.Axis_AutoSet(a, true);
        else FDataBase.Axis_MinMaxSet(a, dRedoMin[a], dRedoMax[a]);
    }
    bRedo[3] = false;
    if (any) AxesChanged();
}

bool TZoomAndScroll::IsZoomRedoPossible() const { return bRedo[0] || bRedo[1] || bRedo[2] || bRedo[3]; }

void TZoomAndScroll::Autoscale(bool bWithFixedAxes)
{
    if (bWithFixedAxes) ClearFixed();
    for (int a = 0; a < 3; ++a) {
        if (FbFix[a]) {
            // A fixed axis keeps its range, and its older saved step is dropped so that ZoomRedo
            // restores just what this call changes.
            bRedo[a] = false;
            continue;
        }
        StoreRedo(a);
        FDataBase.Axis_AutoSet(a, true);
    }
    bRedo[3] = false;
    AxesChanged();
}

void TZoomAndScroll::ClearFixed()
{
    for (bool& b : FbFix) b = false;
}

bool TZoomAndScroll::IsFixed() const { return FbFix[0] || FbFix[1] || FbFix[2] || FbFix[3]; }
