#include "viewer/ZoomAndScroll.h"

#include "ViewerFixtures.h"
#include "ViewerLoad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

using vfix::TQirWriter;
using vfix::TRec;

constexpr double S = 1.0 / 86400;

// A chart of 600 x 400 pixels whose plot spans 50..550 x 20..370 and shows the
// model's ranges.
class TFakeGeometry : public IChartGeometry {
public:
    explicit TFakeGeometry(const TDataBase& db) : FDb(db) {}
    double PixelToValue(int Axis, double Pixel) const override
    {
        double mn = FDb.Axis_MinGet(Axis), mx = FDb.Axis_MaxGet(Axis);
        double f = Axis == 1 || Axis == 2 ? (R.Bottom - Pixel) / (R.Bottom - R.Top) : (Pixel - R.Left) / (R.Right - R.Left);
        return mn + f * (mx - mn);
    }
    double ValueToPixel(int Axis, double Value) const override
    {
        double mn = FDb.Axis_MinGet(Axis), mx = FDb.Axis_MaxGet(Axis);
        double f = (Value - mn) / (mx - mn);
        return Axis == 1 || Axis == 2 ? R.Bottom - f * (R.Bottom - R.Top) : R.Left + f * (R.Right - R.Left);
    }
    bool AxisVisible(int Axis) const override { return Axis >= 0 && Axis < 3 && Visible[Axis]; }
    TRect PlotRect() const override { return R; }
    int Width() const override { return 600; }
    int Height() const override { return 400; }

    TRect R{50, 20, 550, 370};
    bool Visible[3] = {true, true, false};

private:
    const TDataBase& FDb;
};

struct TRange {
    double Min, Max;
    bool Auto;
    // the ranges come from pixel arithmetic
    bool operator==(const TRange& o) const
    {
        return std::fabs(Min - o.Min) < 1e-9 && std::fabs(Max - o.Max) < 1e-9 && Auto == o.Auto;
    }
};
void PrintTo(const TRange& r, std::ostream* os) { *os << r.Min << ".." << r.Max << (r.Auto ? " auto" : ""); }

class CursorZoom : public ::testing::Test {
protected:
    void SetUp() override
    {
        // curve 0: 0..100 s, values 0..10, on the left axis; curve 1 hidden
        std::vector<TRec> recs;
        for (int i = 0; i <= 100; ++i) recs.push_back({i * S, {float(i) / 10, 5}});
        TQirWriter(FFile).Start(9000).Channels({"M", "M"}, {"A", "B"}, {"V", "V"}).Data(recs).Close();
        vfix::LoadShown(FDb, FFile, false);
        FDb.Curve_AxisSet(0, 1);
        FDb.Axis_XTypeSet(0);
        for (int i = 0; i < 4; ++i) FDb.Cursor_FormatSet(i, "0.0");
        FDb.Axis_FormatSet(0, "0.0");
        FDb.Axis_FormatSet(1, "0.00");
        FDb.Axis_AutoSet(1, false);
        FDb.Axis_MinMaxSet(1, 0, 10);
        FDb.Axis_AutoSet(1, true);
        FDb.Chart().Axes[1].bAutoRound = false;
    }
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> r;
        for (int i = 0; i < 6; ++i) r.push_back(FCross.Label(i));
        return r;
    }
    TRange Range(int Axis) const { return {FDb.Axis_MinGet(Axis), FDb.Axis_MaxGet(Axis), FDb.Axis_AutoGet(Axis)}; }
    bool Drag(TMouseButton b, TPoint from, TPoint to)
    {
        FZoom.MouseDown(b, from.x, from.y);
        FZoom.MouseMove(to.x, to.y);
        return FZoom.MouseUp(b, to.x, to.y);
    }

    vfix::TTempDir FDir;
    std::string FFile = FDir.File("c.qir");
    TDataBase FDb{nullptr, nullptr};
    TFakeGeometry FGeo{FDb};
    TCrossHair FCross{FDb, &FGeo};
    TZoomAndScroll FZoom{FDb, &FGeo, &FCross};
};

const std::vector<std::string> cBare = {"X1=", "Y1=", "X2=", "Y2=", "X2-X1=", "Y2-Y1="};

TEST_F(CursorZoom, PlacedCursorsReportAtOnce)
{
    EXPECT_EQ(Labels(), cBare);
    EXPECT_FALSE(FCross.IsVisible());
    int changes = 0;
    FCross.OnChange = [&] { ++changes; };
    FCross.SetCursor(0, 0);
    EXPECT_GT(changes, 0);
    EXPECT_EQ(FCross.GetActive(0), 0);
    // a third of both visible ranges
    EXPECT_EQ(Labels(), (std::vector<std::string>{"X1=33.3", "Y1=3.3", "X2=", "Y2=", "X2-X1=", "Y2-Y1="}));
    EXPECT_DOUBLE_EQ(FCross.FXValue0, 100.0 / 3);
    double x, y;
    EXPECT_TRUE(FDb.Cursor_PositionGet(0, x, y));
    EXPECT_DOUBLE_EQ(x, 100.0 / 3);
    EXPECT_FALSE(FDb.Cursor_PositionGet(1, x, y));
    EXPECT_FALSE(FDb.Cursor_PositionGet(2, x, y));

    // the right axis has no shown curve: cursor 2 stays hidden
    FCross.SetCursor(1, 1);
    EXPECT_EQ(FCross.GetActive(1), -1);
    EXPECT_EQ(Labels()[2], "X2=");
    EXPECT_EQ(Labels()[3], "Y2=");
    FCross.SetCursor(1, 0);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"X1=33.3", "Y1=3.3", "X2=66.7", "Y2=6.7", "X2-X1=33.3",
                                                  "Y2-Y1=3.3"}));
    EXPECT_EQ(FCross.GetActive(5), -1);
    // a state other than an axis or -1 changes nothing
    FCross.SetCursor(1, 7);
    EXPECT_EQ(FCross.GetActive(1), 0);
    FCross.SetCursor(0, -1);
    FCross.SetCursor(1, -1);
    EXPECT_EQ(Labels(), cBare);
    EXPECT_FALSE(FDb.Cursor_PositionGet(0, x, y));
}

TEST_F(CursorZoom, DifferenceOfRelativeTimesKeepsItsSign)
{
    FDb.Axis_XTypeSet(1);
    FCross.SetCursor(0, 0);
    FCross.SetCursor(1, 0);
    FCross.CursorChanged(0, 90.5, 1);
    FCross.CursorChanged(1, 0, 2);
    EXPECT_EQ(FCross.Label(TCrossHair::lblDX), "X2-X1=-0+00:01:30.500");
    EXPECT_EQ(FCross.Label(TCrossHair::lblX0), "X1=0+00:01:30.500");
    EXPECT_EQ(FCross.Label(TCrossHair::lblDY), "Y2-Y1=1.0");
}

TEST_F(CursorZoom, PenWidths)
{
    struct {
        int choice, pen, back;
    } cases[] = {{3, 5, 3}, {15, 11, 9}, {-4, 2, 0}, {0, 2, 0}, {9, 11, 9}};
    for (const auto& c : cases) {
        FCross.SetWidth(1, c.choice);
        EXPECT_EQ(FDb.Chart().Cursors[1].nPenWidth, c.pen) << c.choice;
        EXPECT_EQ(FCross.GetWidth(1), c.back) << c.choice;
    }
    FDb.Chart().Cursors[0].nPenWidth = 14;
    EXPECT_EQ(FCross.GetWidth(0), 9);
    FDb.Chart().Cursors[0].nPenWidth = 1;
    EXPECT_EQ(FCross.GetWidth(0), 0);
    FCross.SetCursorPrintColor(true);
    EXPECT_EQ(FDb.Chart().Cursors[0].nColor, clGray);
    FCross.SetCursorPrintColor(false);
    EXPECT_EQ(FDb.Chart().Cursors[1].nColor, clBlack);
}

TEST_F(CursorZoom, DraggingACursorAndTheZoomReadOut)
{
    FCross.SetCursor(0, 0);
    // the cursor's lines cross at (50 + 500/3, 370 - 350/3)
    EXPECT_TRUE(FCross.IsClicked(216, 100));  // on the vertical line
    EXPECT_TRUE(FCross.IsClicked(400, 253));  // on the horizontal line
    EXPECT_FALSE(FCross.IsClicked(400, 100)); // on neither
    EXPECT_FALSE(FCross.IsClicked(216, 395)); // outside the plot
    ASSERT_TRUE(FCross.DragStart(216, 100));
    FCross.DragMove(300, 20); // the vertical line moves X only
    FCross.DragEnd();
    EXPECT_DOUBLE_EQ(FCross.FXValue0, 50);
    EXPECT_EQ(Labels()[0], "X1=50.0");
    EXPECT_EQ(Labels()[1], "Y1=3.3");
    ASSERT_TRUE(FCross.DragStart(400, 253));
    FCross.DragMove(900, 390); // Y only, kept inside the plot
    EXPECT_EQ(Labels()[1], "Y1=0.0");

    // during a zoom drag the labels show the rectangle and cursor moves are kept out
    FZoom.MouseDown(mbLeft, 50, 20);
    EXPECT_EQ(Labels()[0], "X1=0.0");
    EXPECT_EQ(Labels()[1], "Y1=10.00");
    FCross.CursorChanged(0, 80, 9);
    EXPECT_DOUBLE_EQ(FCross.FXValue0, 50);
    FZoom.MouseMove(300, 195);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"X1=0.0", "Y1=10.00", "X2=50.0", "Y2=5.00", "X2-X1=50.0",
                                                  "Y2-Y1=-5.00"}));
    FZoom.MouseUp(mbLeft, 300, 195);
    // cursor 2 is hidden, so its labels go back; cursor 1 keeps the rectangle's text until it moves
    EXPECT_EQ(Labels(), (std::vector<std::string>{"X1=0.0", "Y1=10.00", "X2=", "Y2=", "X2-X1=50.0", "Y2-Y1=-5.00"}));
    FCross.CursorChanged(0, 80, 9);
    EXPECT_EQ(Labels()[0], "X1=80.0");
}

// A left press that zooms nothing shows the rectangle's corners while it is
// held and leaves the read-out as it was before the press: the cursors' own
// texts, each difference agreeing with the values beside it.
TEST_F(CursorZoom, APressThatZoomsNothingLeavesTheReadOut)
{
    FCross.SetCursor(0, 0);
    FCross.SetCursor(1, 0);
    const std::vector<std::string> before = Labels();
    ASSERT_EQ(before, (std::vector<std::string>{"X1=33.3", "Y1=3.3", "X2=66.7", "Y2=6.7", "X2-X1=33.3",
                                                "Y2-Y1=3.3"}));
    struct {
        const char* what;
        std::vector<TPoint> moves; // the mouse while held, released at the last
        bool fixed;
    } cases[] = {
        {"a click", {{400, 100}}, false},
        {"8 x 50 pixels", {{400, 100}, {408, 150}}, false},
        {"released outside the chart", {{400, 100}, {700, 300}}, false},
        {"every axis fixed", {{100, 100}, {300, 300}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FZoom.SetFix(0, c.fixed);
        FZoom.SetFix(1, c.fixed);
        FZoom.MouseDown(mbLeft, c.moves[0].x, c.moves[0].y);
        EXPECT_NE(Labels()[0], before[0]); // the press's corner
        for (std::size_t i = 1; i < c.moves.size(); ++i) FZoom.MouseMove(c.moves[i].x, c.moves[i].y);
        EXPECT_FALSE(FZoom.MouseUp(mbLeft, c.moves.back().x, c.moves.back().y));
        EXPECT_EQ(Labels(), before);
        double x, y;
        ASSERT_TRUE(FDb.Cursor_PositionGet(0, x, y));
        EXPECT_DOUBLE_EQ(x, 100.0 / 3);
        EXPECT_DOUBLE_EQ(FCross.FXValue0, 100.0 / 3);
    }
}

TEST_F(CursorZoom, RectangleRules)
{
    const TRange bottom = Range(0), left = Range(1);
    // 8 x 50 pixels: red and no zoom
    FZoom.MouseDown(mbLeft, 100, 100);
    FZoom.MouseMove(108, 150);
    EXPECT_TRUE(FZoom.RectVisible());
    EXPECT_FALSE(FZoom.RectBigEnough());
    EXPECT_FALSE(FZoom.MouseUp(mbLeft, 108, 150));
    EXPECT_FALSE(FZoom.RectVisible());
    EXPECT_EQ(Range(0), bottom);
    // a press and release without a move draws nothing and zooms nothing
    FZoom.MouseDown(mbLeft, 100, 100);
    EXPECT_FALSE(FZoom.MouseUp(mbLeft, 300, 300));
    // released outside the chart
    EXPECT_FALSE(Drag(mbLeft, {100, 100}, {700, 300}));
    EXPECT_EQ(Range(0), bottom);
    // from above the plot to below it: only the time axis zooms
    EXPECT_TRUE(Drag(mbLeft, {150, 5}, {350, 390}));
    EXPECT_EQ(Range(0), (TRange{20, 60, false}));
    EXPECT_EQ(Range(1), left);
    EXPECT_EQ(FZoom.Mode(), 0);
    // both fixed or hidden: nothing to zoom
    FZoom.SetFix(0, true);
    FZoom.SetFix(1, true);
    EXPECT_TRUE(FZoom.IsFixed());
    EXPECT_FALSE(Drag(mbLeft, {100, 100}, {200, 200}));
    FZoom.ClearFixed();
    EXPECT_FALSE(FZoom.IsFixed());
}

TEST_F(CursorZoom, FixedAxesStayWhenZoomingAndScrolling)
{
    FZoom.SetFix(0, true);
    const TRange bottom = Range(0);
    // the rectangle's corners are clipped to the plot
    EXPECT_TRUE(Drag(mbLeft, {100, 0}, {200, 195}));
    EXPECT_EQ(Range(0), bottom);
    EXPECT_EQ(Range(1), (TRange{5, 10, false}));
    // 35 pixels down moves the left axis up by a tenth of its 5 units
    EXPECT_TRUE(Drag(mbRight, {300, 100}, {320, 135}));
    EXPECT_EQ(Range(0), bottom);
    EXPECT_DOUBLE_EQ(Range(1).Min, 5.5);
    EXPECT_DOUBLE_EQ(Range(1).Max, 10.5);
    EXPECT_FALSE(FZoom.IsZoomRedoPossible()); // scrolling drops the undo step
    // now the time axis: 50 pixels right moves it left by a tenth
    FZoom.SetFix(0, false);
    FZoom.SetFix(1, true);
    EXPECT_TRUE(Drag(mbRight, {300, 100}, {350, 100}));
    EXPECT_EQ(Range(0), (TRange{-10, 90, false}));
    // a right click without moving changes nothing
    FZoom.MouseDown(mbRight, 10, 10);
    EXPECT_FALSE(FZoom.MouseUp(mbRight, 10, 10));
    EXPECT_EQ(Range(0), (TRange{-10, 90, false}));
    // other buttons do nothing
    FZoom.MouseDown(mbMiddle, 10, 10);
    EXPECT_EQ(FZoom.Mode(), 0);
    EXPECT_FALSE(FZoom.MouseUp(mbMiddle, 10, 10));
    EXPECT_FALSE(FZoom.MouseUp(mbLeft, 10, 10));
}

TEST_F(CursorZoom, UndoOneStep)
{
    int changes = 0;
    FZoom.OnAxesChange = [&] { ++changes; };
    EXPECT_FALSE(FZoom.IsZoomRedoPossible());
    ASSERT_TRUE(Drag(mbLeft, {50, 20}, {300, 195})); // 0..50 s, 5..10
    const TRange first0 = Range(0), first1 = Range(1);
    EXPECT_EQ(first0, (TRange{0, 50, false}));
    ASSERT_TRUE(Drag(mbLeft, {50, 20}, {300, 195})); // 0..25 s
    EXPECT_TRUE(FZoom.IsZoomRedoPossible());
    FZoom.ZoomRedo();
    EXPECT_EQ(Range(0), first0);
    EXPECT_EQ(Range(1), first1);
    EXPECT_FALSE(FZoom.IsZoomRedoPossible());
    FZoom.ZoomRedo();
    EXPECT_EQ(Range(0), first0);

    // zoom, automatic scaling, undo: the zoomed ranges return; undo of the
    // first zoom's automatic axes scales them again
    FZoom.Autoscale(true);
    EXPECT_EQ(Range(0), (TRange{0, 100, true}));
    EXPECT_TRUE(FDb.Chart().Axes[1].bAutoRound); // value axes round their ends
    FZoom.ZoomRedo();
    EXPECT_EQ(Range(0), first0);
    // a fixed axis keeps its range through the automatic scaling
    FZoom.SetFix(0, true);
    FZoom.Autoscale(false);
    EXPECT_EQ(Range(0), first0);
    EXPECT_TRUE(FDb.Axis_AutoGet(1));
    EXPECT_TRUE(FZoom.bFix(0));
    FZoom.Autoscale(true);
    EXPECT_FALSE(FZoom.bFix(0));
    EXPECT_TRUE(FDb.Axis_AutoGet(0));
    EXPECT_GT(changes, 4);
}

} // namespace
