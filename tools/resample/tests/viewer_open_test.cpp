// What the three file tools write opens in the viewer's loader with its curves.
#include "tools/resample/tests/ToolJob.h"
#include "viewer/FileThread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

// Takes each file through the viewer's own order: FileLoadStart, Load, then FileLoadComplete,
// which is reached only if the load ended with faCOMPLETE.
TEST(ToolOutputs, OpenInTheViewer)
{
    // The process id keeps test runs at the same time out of each other's folder.
    const std::string dir = (std::filesystem::temp_directory_path() / ("tool_viewer_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    for (const std::string& f : WriteToolOutputs(dir)) {
        SCOPED_TRACE(f);
        TDataBase db(nullptr, nullptr);
        // Overwritten by each report of the loader, so it ends up holding the final one.
        int last = 0;
        FileLoadStart(db, f);
        TFileThread::Load(db, [&](int Index, const std::string&) { last = Index; }, [] { return false; });
        ASSERT_EQ(last, faCOMPLETE);
        FileLoadComplete(db, ".qis", "");
        EXPECT_EQ(db.Curve_Count(), 2);
        EXPECT_EQ(db.Curve_UnitGet(1), "A");
        EXPECT_GE(db.Chart().Series.at(0)->Count(), 2u);
    }
    std::filesystem::remove_all(dir);
}
