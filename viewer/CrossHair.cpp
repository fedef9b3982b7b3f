#include "viewer/CrossHair.h"

#include "foundation/uFormat.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const cCaptions[6] = {"X1=", "Y1=", "X2=", "Y2=", "X2-X1=", "Y2-Y1="};
// Pixels around a cursor line that still take it.
constexpr double cHitPixels = 3;

} // namespace

TCrossHair::TCrossHair(TDataBase& DataBase, const IChartGeometry* Geometry)
    : FDataBase(DataBase), FGeometry(Geometry)
{
    TChartCursor* c = DataBase.Chart().Cursors;
    c[0].bShown = c[1].bShown = false;
    c[0].nPenStyle = psDash;
    c[1].nPenStyle = psDashDotDot;
    for (int i = 0; i < 6; ++i) FLabels[i] = FLabelsBeforeZoom[i] = cCaptions[i];
}

bool TCrossHair::IsActive(int iIndex) const
{
    if (iIndex != 0 && iIndex != 1) return false;
    return FDataBase.IsUsedAxis(iIndex + 1);
}

void TCrossHair::SetCursor(int nCursor, int nSelect)
{
    if ((nSelect == 0 || nSelect == 1) && !IsActive(nSelect)) nSelect = -1;
    TChartCursor& c = Cursor(nCursor);
    if (nSelect == -1) {
        c.bShown = false;
    } else if (nSelect == 0 || nSelect == 1) {
        const int axis = nSelect + 1;
        // it measures on the axis of the first shown series there
        c.nVertAxis = axis;
        const double f = nCursor == 0 ? 1.0 / 3 : 2.0 / 3;
        const double x0 = FDataBase.Axis_MinGet(0), x1 = FDataBase.Axis_MaxGet(0);
        const double y0 = FDataBase.Axis_MinGet(axis), y1 = FDataBase.Axis_MaxGet(axis);
        c.bShown = true;
        // A placed cursor reports itself as a dragged one does, so its value
        // is there before the user touches it.
        CursorChanged(nCursor, x0 + (x1 - x0) * f, y0 + (y1 - y0) * f);
    }
    Refresh();
}

int TCrossHair::GetActive(int nCursor) const
{
    if (nCursor != 0 && nCursor != 1) return -1;
    return Cursor(nCursor).bShown ? 0 : -1;
}

void TCrossHair::SetWidth(int nCursor, int nWidth)
{
    Cursor(nCursor).nPenWidth = nWidth < 0 ? 2 : nWidth < 10 ? nWidth + 2 : 11;
    Changed();
}

int TCrossHair::GetWidth(int nCursor) const
{
    const int w = Cursor(nCursor).nPenWidth;
    if (w <= 1) return 0;
    return w >= 12 ? 9 : w - 2;
}

bool TCrossHair::IsVisible() const { return GetActive(0) == 0 || GetActive(1) == 0; }

void TCrossHair::Refresh()
{
    if (GetActive(0) != 0) {
        FLabels[lblX0] = cCaptions[lblX0];
        FLabels[lblY0] = cCaptions[lblY0];
    }
    if (GetActive(1) != 0) {
        FLabels[lblX1] = cCaptions[lblX1];
        FLabels[lblY1] = cCaptions[lblY1];
    }
    if (!IsVisible()) {
        FLabels[lblDX] = cCaptions[lblDX];
        FLabels[lblDY] = cCaptions[lblDY];
    }
    Changed();
}

void TCrossHair::SetCursorPrintColor(bool bOn)
{
    for (int k = 0; k < 2; ++k) Cursor(k).nColor = bOn ? clGray : clBlack;
    Changed();
}

void TCrossHair::CursorChanged(int nCursor, double X, double Y)
{
    TChartCursor& c = Cursor(nCursor);
    c.X = X;
    c.Y = Y;
    if (FbDispZoomRect) {
        Changed();
        return;
    }
    c.XValue = X;
    if (nCursor == 0) {
        FXValue0 = X;
        if (GetActive(0) == 0) {
            FLabels[lblX0] = std::string(cCaptions[lblX0]) + FDataBase.GetXValueStr(2, X);
            FLabels[lblY0] = std::string(cCaptions[lblY0]) + FormatFloat(FDataBase.Cursor_FormatGet(1), Y);
        }
    } else {
        FXValue1 = X;
        if (GetActive(1) == 0) {
            FLabels[lblX1] = std::string(cCaptions[lblX1]) + FDataBase.GetXValueStr(3, X);
            FLabels[lblY1] = std::string(cCaptions[lblY1]) + FormatFloat(FDataBase.Cursor_FormatGet(3), Y);
        }
    }
    if (GetActive(0) == 0 && GetActive(1) == 0) {
        const TChartCursor& a = Cursor(0);
        const TChartCursor& b = Cursor(1);
        FLabels[lblDX] = std::string(cCaptions[lblDX]) + FDataBase.GetXValueStr(4, b.X - a.X);
        FLabels[lblDY] = std::string(cCaptions[lblDY]) + FormatFloat(FDataBase.Cursor_FormatGet(1), b.Y - a.Y);
    }
    Changed();
}

bool TCrossHair::IsClicked(int X, int Y) const
{
    if (!FGeometry) return false;
    const TRect r = FGeometry->PlotRect();
    if (X < r.Left || X > r.Right || Y < r.Top || Y > r.Bottom) return false;
    for (int k = 0; k < 2; ++k) {
        const TChartCursor& c = Cursor(k);
        if (!c.bShown) continue;
        const double px = FGeometry->ValueToPixel(0, c.X), py = FGeometry->ValueToPixel(c.nVertAxis, c.Y);
        if (std::fabs(X - px) <= cHitPixels || std::fabs(Y - py) <= cHitPixels) return true;
    }
    return false;
}

bool TCrossHair::DragStart(int X, int Y)
{
    FDrag = -1;
    if (!IsClicked(X, Y)) return false;
    // cursor 2 is drawn over cursor 1 and is taken first
    for (int k = 1; k >= 0; --k) {
        const TChartCursor& c = Cursor(k);
        if (!c.bShown) continue;
        FDragX = std::fabs(X - FGeometry->ValueToPixel(0, c.X)) <= cHitPixels;
        FDragY = std::fabs(Y - FGeometry->ValueToPixel(c.nVertAxis, c.Y)) <= cHitPixels;
        if (FDragX || FDragY) {
            FDrag = k;
            return true;
        }
    }
    return false;
}

void TCrossHair::DragMove(int X, int Y)
{
    if (FDrag < 0 || !FGeometry) return;
    const TRect r = FGeometry->PlotRect();
    const TChartCursor& c = Cursor(FDrag);
    const double x = FDragX ? FGeometry->PixelToValue(0, std::clamp(X, r.Left, r.Right)) : c.X;
    const double y = FDragY ? FGeometry->PixelToValue(c.nVertAxis, std::clamp(Y, r.Top, r.Bottom)) : c.Y;
    CursorChanged(FDrag, x, y);
}

int TCrossHair::ZoomAxis() const
{
    if (FDataBase.IsUsedAxis(1)) return 1;
    if (FDataBase.IsUsedAxis(2)) return 2;
    return 0;
}

std::string TCrossHair::ZoomY(int Axis, double Y) const { return FormatFloat(FDataBase.Axis_FormatGet(Axis), Y); }

void TCrossHair::SetZoomRect(bool bActive, int x, int y)
{
    if (!bActive) {
        FbDispZoomRect = false;
        Refresh();
        return;
    }
    std::copy(std::begin(FLabels), std::end(FLabels), std::begin(FLabelsBeforeZoom));
    const int axis = ZoomAxis();
    if (axis == 0 || !FGeometry) return;
    FbDispZoomRect = true;
    FZoomX0 = FGeometry->PixelToValue(0, x);
    FZoomY0 = FGeometry->PixelToValue(axis, y);
    FLabels[lblX0] = std::string(cCaptions[lblX0]) + FDataBase.GetXValueStr(0, FZoomX0);
    FLabels[lblY0] = std::string(cCaptions[lblY0]) + ZoomY(axis, FZoomY0);
    Changed();
}

void TCrossHair::RestoreZoomLabels()
{
    std::copy(std::begin(FLabelsBeforeZoom), std::end(FLabelsBeforeZoom), std::begin(FLabels));
    Changed();
}

void TCrossHair::DispZoomRect(int x, int y)
{
    const int axis = ZoomAxis();
    if (axis == 0 || !FGeometry) return;
    const double X = FGeometry->PixelToValue(0, x), Y = FGeometry->PixelToValue(axis, y);
    FLabels[lblX1] = std::string(cCaptions[lblX1]) + FDataBase.GetXValueStr(0, X);
    FLabels[lblY1] = std::string(cCaptions[lblY1]) + ZoomY(axis, Y);
    FLabels[lblDX] = std::string(cCaptions[lblDX]) + FDataBase.GetXValueStr(5, X - FZoomX0);
    FLabels[lblDY] = std::string(cCaptions[lblDY]) + ZoomY(axis, Y - FZoomY0);
    Changed();
}

void TCrossHair::Changed()
{
    if (OnChange) OnChange();
}
