#include "viewer/DataBase.h"

#include "ViewerFixtures.h"
#include "ViewerLoad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vfix::TQirWriter;
using vfix::TRec;

const float NV = NoValue;
const float GV = GapValue;
constexpr double S = 1.0 / 86400; // one second in days

// A row as text: time, then the cells, "|" between.
std::string RowText(TDataBase& db, int Row)
{
    std::string cells;
    for (int k = 0; k < db.Curve_Count(); ++k) cells += "|" + db.Table_GetValue(k, Row);
    return db.Table_GetTime(Row) + cells; // the time once the cells made the row
}

// The first n rows the window gives from its first row on.
std::vector<std::string> Rows(TDataBase& db, int n)
{
    std::vector<std::string> r;
    for (int i = 0; i < n; ++i) {
        db.Table_GetValue(0, i); // reading a cell makes the row
        if (db.Table_GetTime(i).empty()) break;
        r.push_back(RowText(db, i));
    }
    return r;
}

class Table : public ::testing::Test {
protected:
    void SetUp() override
    {
        // curve A at 0, 10, 20 s; curve B at 0, 5, 10 s
        TQirWriter(FFile)
            .Start(9000)
            .Channels({"M", "M"}, {"A", "B"}, {"V", "V"})
            .Data({{0, {1, 11}}, {5 * S, {NV, 12}}, {10 * S, {2, 13}}, {20 * S, {3, NV}}})
            .Close();
        vfix::LoadShown(FDb, FFile);
        for (int k = 0; k < 2; ++k) FDb.Curve_FormatSet(k, "0");
        FDb.Axis_XTypeSet(0);
        FDb.Axis_FormatSet(0, "0");
        FDb.Table_SetFirstRow(0);
    }
    vfix::TTempDir FDir;
    std::string FFile = FDir.File("t.qir");
    int FActions = 0;
    TDataBase FDb{nullptr, [this](int a) { FActions += a == 0; }};
};

TEST_F(Table, RowsMergeTheCurvesByTime)
{
    EXPECT_EQ(Rows(FDb, 10), (std::vector<std::string>{"0|1|11", "5||12", "10|2|13", "20|3|"}));
    EXPECT_EQ(FDb.Table_GetFirstTime(), 0);
    // reading past the end adds nothing, and a row beyond the window is none
    EXPECT_EQ(FDb.Table_RowCount(), 4);
    EXPECT_EQ(FDb.Table_GetValue(0, 60), "");
    EXPECT_EQ(FDb.Table_GetTime(60), "");
    double t = 1;
    EXPECT_FALSE(FDb.Table_GetTimeValue(4, t));
    EXPECT_TRUE(FDb.Table_GetTimeValue(3, t));
    EXPECT_EQ(t, 20);
}

TEST_F(Table, JumpsAndMovesUp)
{
    struct {
        double time;
        int up; // rows moved up after the jump and the reading
        std::vector<std::string> rows;
    } cases[] = {
        {7, 0, {"10|2|13", "20|3|"}},
        {5, 0, {"5||12", "10|2|13", "20|3|"}},
        {5, 1, {"0|1|11", "5||12", "10|2|13", "20|3|"}},
        {10, 2, {"0|1|11", "5||12", "10|2|13", "20|3|"}},
        // beyond the data: the latest time first, moving up fills above it
        {1e10, 0, {"20|3|"}},
        {1e10, 2, {"5||12", "10|2|13", "20|3|"}},
        {1e10, 9, {"0|1|11", "5||12", "10|2|13", "20|3|"}},
        // before the data: the earliest first, nothing above
        {-5, 0, {"0|1|11", "5||12", "10|2|13", "20|3|"}},
        {-5, 3, {"0|1|11", "5||12", "10|2|13", "20|3|"}},
    };
    for (const auto& c : cases) {
        FActions = 0;
        FDb.Table_SetFirstRow(c.time);
        EXPECT_EQ(FActions, 1);
        Rows(FDb, 10); // the rows the table shows exist before it moves
        FDb.Table_MoveFirstRow(-c.up);
        EXPECT_EQ(Rows(FDb, 10), c.rows) << c.time << " up " << c.up;
    }
}

TEST_F(Table, MovesDownNeedTwoRows)
{
    EXPECT_EQ(Rows(FDb, 2).size(), 2u);
    FDb.Table_MoveFirstRow(1);
    EXPECT_EQ(Rows(FDb, 10), (std::vector<std::string>{"5||12", "10|2|13", "20|3|"}));
    FDb.Table_MoveFirstRow(5); // stops at the last row
    EXPECT_EQ(Rows(FDb, 10), (std::vector<std::string>{"20|3|"}));
    FDb.Table_MoveFirstRow(1); // a window of one row stays
    EXPECT_EQ(Rows(FDb, 10), (std::vector<std::string>{"20|3|"}));
    FDb.Table_MoveFirstRow(-1);
    EXPECT_EQ(Rows(FDb, 10), (std::vector<std::string>{"10|2|13", "20|3|"}));
    FDb.Table_MoveFirstRow(0);
    EXPECT_EQ(FDb.Table_GetFirstTime(), 10);
}

TEST_F(Table, HiddenCurvesStayOutUntilTheNextJump)
{
    // rows made after a curve is hidden leave it out
    FDb.Curve_AxisSet(1, 0);
    EXPECT_EQ(Rows(FDb, 10), (std::vector<std::string>{"0|1|", "10|2|", "20|3|"}));
    FDb.Table_SetFirstRow(0);
    EXPECT_EQ(Rows(FDb, 10), (std::vector<std::string>{"0|1|", "10|2|", "20|3|"}));
    FDb.Curve_AxisSet(1, 1);
    EXPECT_EQ(Rows(FDb, 10), (std::vector<std::string>{"0|1|", "10|2|", "20|3|"}));
    FDb.Table_RecalcFirstRow();
    EXPECT_EQ(Rows(FDb, 10), (std::vector<std::string>{"0|1|11", "5||12", "10|2|13", "20|3|"}));
    // nothing shown: no rows
    FDb.Curve_AxisSet(0, 0);
    FDb.Curve_AxisSet(1, 0);
    FDb.Table_SetFirstRow(0);
    EXPECT_TRUE(Rows(FDb, 10).empty());
    EXPECT_EQ(FDb.Table_GetFirstTime(), 0);
}

TEST_F(Table, LimitsMarkTheCellsOutside)
{
    TQisSettingsCurve& a = *FDb.Settings().CurveList.GetItem(0);
    a.LAlarm.Value = 2; // above L1
    a.LValue1.Value = 1.5;
    Rows(FDb, 4);
    EXPECT_FALSE(FDb.Table_IsAlarm(0, 0));
    EXPECT_TRUE(FDb.Table_IsAlarm(0, 2));
    EXPECT_FALSE(FDb.Table_IsAlarm(0, 1)); // no value in that row
    EXPECT_FALSE(FDb.Table_IsAlarm(1, 2)); // a curve without limits
}

// Gaps, a curve with one point between two gaps, and a window over a long file.
TEST(TableFile, GapsAndLongFiles)
{
    vfix::TTempDir dir;
    const std::string file = dir.File("g.qir");
    std::vector<TRec> recs;
    for (int i = 0; i < 200; ++i) {
        float a = i == 3 || i == 5 ? GV : float(i);
        recs.push_back({i * S, {a, i % 2 ? NV : float(-i)}});
    }
    TQirWriter(file).Start(9000).Channels({"M", "M"}, {"A", "B"}, {"V", "V"}).Data(recs).Close();
    TDataBase db(nullptr, nullptr);
    vfix::LoadShown(db, file);
    for (int k = 0; k < 2; ++k) db.Curve_FormatSet(k, "0");
    db.Axis_FormatSet(0, "0");
    db.Table_SetFirstRow(2);
    // a gap mark keeps its row but shows no value; the point between the gaps shows
    EXPECT_EQ(Rows(db, 5), (std::vector<std::string>{"2|2|-2", "3||", "4|4|-4", "5||", "6|6|-6"}));

    db.Table_SetFirstRow(0);
    EXPECT_EQ(RowText(db, 49), "49|49|");
    EXPECT_EQ(db.Table_RowCount(), 50);
    db.Table_MoveFirstRow(-1); // nothing above: the window stays
    EXPECT_EQ(db.Table_RowCount(), 50);
    db.Table_MoveFirstRow(10);
    db.Table_MoveFirstRow(-1);
    EXPECT_EQ(db.Table_RowCount(), 41);
    EXPECT_NEAR(db.Table_GetFirstTime(), 9, 1e-9);
    EXPECT_EQ(RowText(db, 49), "58|58|-58"); // grows back to 50 rows
    db.Table_MoveFirstRow(-1);
    EXPECT_EQ(db.Table_RowCount(), 50); // the last row went
    EXPECT_NEAR(db.Table_GetFirstTime(), 8, 1e-9);
    EXPECT_EQ(RowText(db, 49), "57|57|");
    // the end as the window's end command reaches it: the latest time, then a page back
    db.Table_SetFirstRow(1e10);
    db.Table_MoveFirstRow(-3);
    EXPECT_EQ(Rows(db, 10), (std::vector<std::string>{"197|197|", "198|198|-198", "199|199|"}));
    // a replaced file leaves no stale indexes behind
    db.SetFilename("");
    EXPECT_EQ(db.Table_GetValue(0, 0), "");
    EXPECT_EQ(db.Table_GetValue(0, 1), "");
    db.Table_MoveFirstRow(-2);
    db.Table_MoveFirstRow(2);
}

// A shown curve without points takes no part in the time steps.
// A jump lands on the first record at or after the time asked for, compared
// in whole microseconds: in a download the record of 200 s is stored a hair
// below 200 s and is still the row of 200 s, not the one after it.
TEST(TableFile, JumpFindsTheTimesOfADownloadAsTheyAreShown)
{
    vfix::TTempDir dir;
    const std::string file = dir.File("download.qir");
    TQirWriter(file).Start(vfix::DownloadStart()).Channels({"M"}, {"A"}, {"V"}).Data(vfix::DownloadRecords(100, 10)).Close();
    TDataBase db{nullptr, nullptr};
    vfix::LoadShown(db, file);
    ASSERT_LT(db.Chart().Series[0]->X(20), 200.0); // the case itself
    struct {
        double time, first;
    } cases[] = {{0, 0}, {100, 100}, {200, 200}, {200.0000004, 200}, {200.4, 210}, {199.9, 200}, {990, 990}, {995, 990}};
    for (const auto& c : cases) {
        db.Table_SetFirstRow(c.time);
        db.Table_GetValue(0, 0);
        EXPECT_EQ(SecondsToMicros(db.Table_GetFirstTime()), SecondsToMicros(c.first)) << c.time;
    }
}

TEST(TableFile, ShownCurveWithoutPoints)
{
    TDataBase db(nullptr, nullptr);
    db.Chart().AddSeries().AddPoint(4, 0.8f);
    db.Chart().AddSeries();
    db.Table_SetFirstRow(1e10);
    EXPECT_EQ(db.Table_GetValue(0, 0), "0.8"); // a Single without a format: its own digits
    EXPECT_EQ(db.Table_GetValue(1, 0), "");
    double t;
    ASSERT_TRUE(db.Table_GetTimeValue(0, t));
    EXPECT_EQ(t, 4);
}

} // namespace
