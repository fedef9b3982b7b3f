// The factory page rules of the QirPe set-up window without the window.
#include "setup/qirpe/uSetupQirPeIntern.h"

#include <gtest/gtest.h>

#include <functional>

using namespace setup;
using namespace qirpe;

namespace {

// A two-mask QirPeB 5.26 with light sensor support.
void Logger(TQirPe& q)
{
    q.FillDemoMode();
    q.ID_VER = q.ID_VER_PC = MakeVersion(5, 26);
    q.CH_MASK = 0x469F;  // p, T(p), ACC, T, A1, A2, BAT
    q.CH_MASK2 = 0x5FFF; // everything fitted
    q.ACCU = 2200;
    // The offset is stored in tenths: -12 appears on the page as "-1.2".
    q.INT_POFS = -12;
}

// Guards the round trip: showing the page and collecting it unedited must not alter masks,
// configuration, capacity or offset. The originals are copied before the collect because it writes
// into the same q.
TEST(SetupIntern, ShownPageWritesBackTheSameFactoryData)
{
    TQirPe q;
    Logger(q);
    TInternForm f;
    ShowInternSettings(q, f);
    EXPECT_TRUE(f.TwoMasks);
    EXPECT_EQ(f.POfs, "-1.2");
    EXPECT_EQ(f.Accu, "2200");
    const uint16_t mask = q.CH_MASK, mask2 = q.CH_MASK2;
    const auto cfg = q.INT_CFG;
    ASSERT_EQ(CollectInternSettings(q, f), "");
    EXPECT_EQ(q.CH_MASK, mask);
    EXPECT_EQ(q.CH_MASK2, mask2);
    EXPECT_EQ(q.INT_CFG, cfg);
    EXPECT_EQ(q.ACCU, 2200);
    EXPECT_EQ(q.INT_POFS, -12);
    EXPECT_EQ(q.SN_NEW, q.SN);
}

TEST(SetupIntern, RefusalsAndRangesWriteNothing)
{
    struct {
        const char* name;
        std::function<void(TInternForm&)> change;
        const char* text;
    } cases[] = {
        {"light on A1 with A2", [](TInternForm& f) { f.LightA1 = 2; }, "A2/A3/A4 dürfen NICHT aktiviert sein !"},
        {"light without A1",
         [](TInternForm& f) {
             f.LightA1 = 1;
             f.List1[5] = f.List1[6] = false;
         },
         "A1 muss aktiviert sein !"},
        {"four thermocouples without A3, A4", [](TInternForm& f) { f.ExtT = 3; },
         "A2, A3, A4 müssen für 4xThermoelement aktiviert werden !"},
        {"sensor not fitted",
         [](TInternForm& f) {
             // List2 says what is fitted and List1 what is switched on, so entry 8 is now on
             // without being there.
             f.List2[8] = false;
             f.List1[8] = true;
         },
         "Nicht vorhandene Sensoren können nicht aktiviert werden !"},
        {"battery capacity 65536", [](TInternForm& f) { f.Accu = "65536"; }, "Ungültige Akku-Kapazität !"},
        {"serial number negative", [](TInternForm& f) { f.SN = "-1"; }, "Ungültige Seriennummer !"},
        {"serial number above 2147483647", [](TInternForm& f) { f.SN = "2147483648"; }, "Ungültige Seriennummer !"},
        {"p-offset 3276.8", [](TInternForm& f) { f.POfs = "3276.8"; }, "Ungültiger p-Offset !"},
    };
    // A fresh logger and form for each case keep one change from reaching the next.
    for (auto& c : cases) {
        TQirPe q;
        Logger(q);
        TInternForm f;
        ShowInternSettings(q, f);
        c.change(f);
        // A marker value: if a collect wrote the serial number before it found the bad field, the
        // 7 would be gone.
        q.SN_NEW = 7;
        EXPECT_EQ(CollectInternSettings(q, f), c.text) << c.name;
        EXPECT_EQ(q.CH_MASK, 0x469F) << c.name;
        EXPECT_EQ(q.SN_NEW, 7u) << c.name;
    }

    TQirPe q;
    Logger(q);
    TInternForm f;
    ShowInternSettings(q, f);
    // The outermost values that still fit: -3276.8 becomes -32768 tenths, the lowest 16-bit
    // number, while 3276.8 above would need 32768, one more than the highest. 65535 and 2147483647
    // are likewise one below their refused neighbours.
    f.POfs = "-3276.8";
    f.Accu = "65535";
    f.SN = "2147483647";
    ASSERT_EQ(CollectInternSettings(q, f), "");
    EXPECT_EQ(q.INT_POFS, -32768);
    EXPECT_EQ(q.ACCU, 65535);
    EXPECT_EQ(q.SN_NEW, 2147483647u);
}

} // namespace
