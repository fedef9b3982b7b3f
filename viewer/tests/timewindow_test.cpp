// The cutter's command line of a time-window save or export: the channel mask
// of the shown curves, the file's channel count and the time texts.
#include "viewer/FileThread.h"
#include "viewer/TimeWindow.h"

#include "ViewerFixtures.h"
#include "foundation/uNumbers.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Series with the given channel tags (as left after empty ones were removed);
// those in Shown are on an axis.
void AddSeries(TDataBase& db, const std::vector<int>& Tags, const std::vector<int>& Shown)
{
    for (int tag : Tags) {
        TChartSeries& s = db.Chart().AddSeries();
        s.nTag = tag;
        s.bActive = std::find(Shown.begin(), Shown.end(), tag) != Shown.end();
        s.AddPoint(0, 1);
        db.Settings().CurveList.Add();
    }
}

struct TMaskCase {
    const char* name;
    std::vector<int> tags, shown;
    int fileChannels;
    int count;
    const char* mask;
};

class ChannelMask : public ::testing::TestWithParam<TMaskCase> {};

TEST_P(ChannelMask, FlagsOfTheShownChannels)
{
    const TMaskCase& c = GetParam();
    TDataBase db(nullptr, nullptr);
    db.nFileChannels = c.fileChannels;
    AddSeries(db, c.tags, c.shown);
    std::string mask = "old";
    EXPECT_EQ(GetChannelMask(db, mask), c.count);
    EXPECT_EQ(mask, c.mask);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelMask,
    ::testing::Values(
        TMaskCase{"Every_second_of_five", {0, 1, 2, 3, 4}, {0, 2, 4}, 5, 5, "51"},
        TMaskCase{"Only_the_last_of_six", {0, 1, 2, 3, 4, 5}, {5}, 6, 6, "02"},
        TMaskCase{"Removed_channels_stay_cleared", {0, 2, 3}, {0, 2, 3}, 4, 4, "D"},
        // the last two channels were empty: the count is still the file's
        TMaskCase{"Last_channels_removed", {0, 1, 2}, {0, 1, 2}, 5, 5, "70"},
        // a model without a module block count ends with the last series
        TMaskCase{"Without_file_count", {0, 1, 2}, {1}, 0, 3, "2"},
        TMaskCase{"Sixteen_channels", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                  {0, 1, 2, 3, 8, 15}, 16, 16, "F018"},
        TMaskCase{"No_series", {}, {}, 4, 0, ""}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(TimeWindow, TimeTexts)
{
    const std::pair<double, const char*> cases[] = {
        {120, "120"}, {3600.5, "3600.5"}, {0, "0"}, {0.1, "0.1"}, {1.0 / 3, "0.333333333333333"}, {86400.25, "86400.25"}};
    for (const auto& [v, text] : cases) EXPECT_EQ(CutterTimeText(v), text) << v;
}

TEST(TimeWindow, ParamsOfTheVisibleRangeAndShownChannels)
{
    TDataBase db(nullptr, nullptr);
    db.SetFilename("/data/in put.qir");
    db.nFileChannels = 5;
    AddSeries(db, {0, 1, 2, 3, 4}, {0, 2, 4});
    db.Axis_MinMaxSet(0, 120, 3600.5);
    std::vector<std::string> p;
    ASSERT_TRUE(TimeWindowParams(db, "/out/a b.qir", false, p));
    EXPECT_EQ(p, (std::vector<std::string>{"/data/in put.qir", "/out/a b.qir", "120", "3600.5", "5", "51"}));
    ASSERT_TRUE(TimeWindowParams(db, "/out/a.csv", true, p));
    EXPECT_EQ(p.size(), 7u);
    EXPECT_EQ(p.back(), "csv");
}

TEST(TimeWindow, NothingToCutStartsNothing)
{
    TDataBase db(nullptr, nullptr);
    db.SetFilename("in.qir");
    std::vector<std::string> p = {"x"};
    EXPECT_FALSE(TimeWindowParams(db, "out.qir", false, p)) << "no curve";
    EXPECT_TRUE(p.empty());
    AddSeries(db, {0, 1}, {});
    EXPECT_FALSE(TimeWindowParams(db, "out.qir", false, p)) << "no curve shown";
}

// The loader keeps the module block's channel count when empty channels go.
TEST(TimeWindow, LoaderKeepsTheFileChannelCount)
{
    vfix::TTempDir dir;
    const std::string path = dir.File("five.qir");
    vfix::TQirWriter w(path);
    w.Creator("qirta_reader.exe").Start(8000.0);
    w.Channels({"M1", "M1", "M1", "M1", "M1"}, {"A", "B", "C", "D", "E"}, {"V", "V", "V", "V", "V"});
    const float nv = NoValue;
    w.Data({{0.0, {1, nv, 3, nv, nv}}, {1 / 86400.0, {2, nv, 4, nv, nv}}});
    w.Close();
    TDataBase db(nullptr, nullptr);
    FileLoadStart(db, path);
    TFileThread::Load(db, nullptr, [] { return false; });
    FileLoadComplete(db, ".qis", "");
    ASSERT_EQ(db.Curve_Count(), 2);
    EXPECT_EQ(db.nFileChannels, 5);
    db.Curve_AxisSet(1, 1);
    std::string mask;
    EXPECT_EQ(GetChannelMask(db, mask), 5);
    EXPECT_EQ(mask, "50");
    db.SetFilename("");
    EXPECT_EQ(db.nFileChannels, 0);
}

} // namespace
