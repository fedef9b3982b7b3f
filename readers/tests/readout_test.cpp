// The multiple-logger start rule on the start times the readers really hold:
// whole seconds of logger ticks turned into days.
#include "foundation/uDateTime.h"
#include "readers/uReadOut.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr int64_t cSec = 1024000; // ticks

TEST(ReadOut, RecordingsLessThan300SecondsApartStartedTogetherAtAnyStartTime)
{
    // Days since 2000 over three decades, stepping by an odd number of seconds
    // so the fractions of a day differ everywhere. A difference of exactly
    // 300 s often comes out below 300 s in days; the rule must still refuse it.
    int refusedAt300 = 0, takenAt299 = 0, cases = 0;
    for (int64_t s = 0; s < 86400LL * 11000; s += 86400LL * 3 + 7919) {
        const double a = TicksToDays(s * cSec);
        for (int sign : {1, -1}) {
            ++cases;
            if (StartedTogether(TicksToDays((s + sign * 299) * cSec), a)) ++takenAt299;
            if (!StartedTogether(TicksToDays((s + sign * 300) * cSec), a)) ++refusedAt300;
        }
    }
    EXPECT_EQ(takenAt299, cases);
    EXPECT_EQ(refusedAt300, cases);
    EXPECT_TRUE(StartedTogether(100.0, 100.0));
    EXPECT_FALSE(StartedTogether(100.0, 100.0 + 301.0 / 86400.0));
}

} // namespace
