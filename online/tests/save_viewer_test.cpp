// What the online save writes opens in the viewer's loader, with the template
// beside it.
#include "online/tests/SaveFixture.h"
#include "viewer/FileThread.h"

using namespace onlinetest;

TEST_F(SaveThreadTest, SavedFileOpensInTheViewer)
{
    const std::string file = Path("v.qir");
    ASSERT_EQ(Save(file).back().wParam, tmDONE);
    TDataBase db(nullptr, nullptr);
    int last = 0;
    // The load is run in the order start, read, complete, here without a thread; the callback
    // keeps the last index reported, which must be the completion code before FileLoadComplete is
    // called.
    FileLoadStart(db, file);
    TFileThread::Load(db, [&](int Index, const std::string&) { last = Index; }, [] { return false; });
    ASSERT_EQ(last, faCOMPLETE);
    EXPECT_EQ(FileLoadComplete(db, ".qis", ""), lsBESIDE);
    ASSERT_EQ(db.Curve_Count(), 2);
    EXPECT_EQ(db.Curve_UnitGet(1), "%rH");
    EXPECT_EQ(db.Curve_AxisGet(1), 2);
    ASSERT_EQ(db.Chart().Series.at(0)->Count(), 20u);
    ASSERT_EQ(db.Chart().Series.at(1)->Count(), 10u);
    // The second curve's third point lies at 8 s, so its points are 4 s apart.
    EXPECT_DOUBLE_EQ(db.Chart().Series.at(1)->X(2), 8.0);
    EXPECT_FLOAT_EQ(db.Chart().Series.at(1)->Y(2), 44.0f);
}
