/*
 * Checks the mapping between virtual and real page numbers in a ring of pages. A test gives the
 * end page to the constructor, sets the last page, and then maps in both directions; virtual page
 * 0 is the page that follows the last one. The final test takes a memory object from
 * GetMemoryClass and checks its values before any last page is set.
 */
#include "device/uMemory.h"

#include <gtest/gtest.h>

namespace {

TEST(Memory, PageMappingVectors)
{
    // In these rows real is (last + 1 + virt) modulo (end + 1): with last 100, virt 8090 gives
    // 8191 and virt 8091 wraps to 0.
    struct { uint16_t end, last, virt, real; } cases[] = {
        {8191, 8191, 0, 0}, {8191, 8191, 8191, 8191},
        {8191, 0, 0, 1}, {8191, 0, 8190, 8191}, {8191, 0, 8191, 0},
        {8191, 100, 0, 101}, {8191, 100, 8191, 100}, {8191, 100, 8091, 0}, {8191, 100, 8090, 8191},
        {0, 0, 0, 0},
    };
    for (auto& c : cases) {
        TMemory2 m(c.end);
        ASSERT_TRUE(m.SetLastPageNo(c.last));
        EXPECT_EQ(m.GetRealPageNo(c.virt), c.real) << c.last << " v" << c.virt;
        EXPECT_EQ(m.GetVirtualPageNo(c.real), c.virt) << c.last << " r" << c.real;
    }
}

TEST(Memory, MappingIsABijectionOverTheRing)
{
    for (uint16_t last : {uint16_t(0), uint16_t(1), uint16_t(17), uint16_t(30), uint16_t(31)}) {
        TMemory2 m(31);
        m.SetLastPageNo(last);
        std::vector<bool> seen(32, false);
        for (uint16_t v = 0; v <= 31; ++v) {
            const uint16_t r = m.GetRealPageNo(v);
            ASSERT_TRUE(m.IsValidPageNo(r));
            EXPECT_FALSE(seen[r]);
            seen[r] = true;
            EXPECT_EQ(m.GetVirtualPageNo(r), v);
        }
        EXPECT_EQ(m.GetRealPageNo(31), last); // the newest page comes last
    }
}

TEST(Memory, LastPageOutsideTheRingIsRefused)
{
    TMemory2 m(8191);
    EXPECT_FALSE(m.IsValidPageNo(8192));
    EXPECT_TRUE(m.IsValidPageNo(8191));
    ASSERT_TRUE(m.SetLastPageNo(5));
    EXPECT_FALSE(m.SetLastPageNo(8192));
    EXPECT_FALSE(m.SetLastPageNo(0xFFFF));
    // A refused number leaves the page set before it in place.
    EXPECT_EQ(m.GetLastPageNo(), 5);
}

TEST(Memory, MemoryClassOfTheSmallLoggers)
{
    auto m = GetMemoryClass()(8191);
    EXPECT_EQ(m->GetPageSize(), 1056);
    EXPECT_EQ(m->GetTxPageNo(1234), 1234);
    EXPECT_EQ(m->GetEndPage(), 8191);
    EXPECT_EQ(m->GetLastPageNo(), 0);
}

} // namespace
