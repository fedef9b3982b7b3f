// The bottom axis of the online chart.
#include "setup/common/uOnlineAxis.h"

#include <gtest/gtest.h>

namespace {

TEST(OnlineAxis, AutomaticUntilTheWindowIsFullThenTheLastTicks)
{
    TOnlineAxis a;
    const struct {
        double max, min;
        bool autoMin;
    } ticks[] = {{1, 1, true}, {1800, 1, true}, {1801, 1, false}, {1900, 100, false}, {1850, 100, false}};
    // One axis takes the ticks in order: 1801 gives 1801 - 1800 = 1, 1900 gives 100, and the
    // smaller 1850 leaves it at 100.
    for (const auto& t : ticks) {
        EXPECT_EQ(a.Scroll(1, t.max), t.min) << t.max;
        EXPECT_EQ(a.AutoMin, t.autoMin) << t.max;
    }
}

} // namespace
