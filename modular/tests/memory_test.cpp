// Memory geometry, the ring's page maps and the version ceilings of both readers.
#include "modular/uModul.h"
#include "modular/uVersion.h"

#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

namespace modular {
namespace {

// Checks how page numbers are turned into addresses and which loggers each reader accepts. A
// memory object, chosen by flavour, class and type, gives the page size and the end page. TModul
// combines that end page with FLastPageNo to map virtual page numbers, oldest first, to real ones
// in the ring and back, so both must be set before mapping. The version test stands apart and
// needs no module.
TEST(Memory, ClassesByTypeAndFlavour)
{
    // For QirKa the transfer page is the page number times the page size over 132: 5 * 1056 / 132
    // = 40. For Zeb it is the page number itself. Type 3 reads back as 132, and Zeb class 102
    // turns type 1 into TMemory2.
    struct Case {
        TFlavour flavour;
        uint16_t cls;
        uint8_t type;
        const std::type_info& memClass;
        uint16_t pageSize;
        uint16_t tx5; // GetTxPageNo(5)
        uint8_t typeBack;
    } cases[] = {
        {TFlavour::QirKa, 9, 0, typeid(TMemory0), 528, 20, 0},
        // Type 1 addresses its page like type 2, not always transfer page 0.
        {TFlavour::QirKa, 9, 1, typeid(TMemory1), 1056, 40, 1},
        {TFlavour::QirKa, 9, 2, typeid(TMemory2), 1056, 40, 2},
        {TFlavour::QirKa, 9, 3, typeid(TMemory132), 264, 10, 132},
        {TFlavour::QirKa, 102, 1, typeid(TMemory1), 1056, 40, 1},
        {TFlavour::Zeb, 100, 1, typeid(TMemory1), 256, 5, 1},
        {TFlavour::Zeb, 102, 1, typeid(TMemory2), 1056, 5, 2},
    };
    for (const Case& c : cases) {
        // The cast makes the type print as a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << "class " << c.cls << " type " << int(c.type));
        auto m = GetMemoryClassByType(c.flavour, c.cls, 0x0100, c.type, 4095);
        EXPECT_EQ(typeid(*m), c.memClass);
        EXPECT_EQ(m->GetEndPage(), 4095);
        EXPECT_EQ(m->GetHeaderSize(), 12);
        EXPECT_EQ(m->GetPageSize(), c.pageSize);
        EXPECT_EQ(m->GetTxPageNo(5), c.tx5);
        EXPECT_EQ(GetMemoryType(*m), c.typeBack);
    }
    // The plain base class has pages of 12 bytes, just the header size the other classes report,
    // and puts every page it is asked for here at transfer page 0.
    TMemory base(TFlavour::QirKa, 10);
    EXPECT_EQ(base.GetPageSize(), 12);
    EXPECT_EQ(base.GetTxPageNo(5), 0);
}

// Over every page of each memory class and a spread of newest pages: the two
// maps are inverse and the real numbers cover the ring once.
TEST(Memory, PageMapsAreInverseOverEveryPage)
{
    for (uint16_t type : {0, 1, 2, 132}) {
        for (uint16_t end : {uint16_t(4095), uint16_t(8191)}) {
            TModul m;
            m.FMemory = GetMemoryClassByType(TFlavour::QirKa, 9, 0x0100, uint8_t(type), end);
            for (uint16_t last : {uint16_t(0), uint16_t(1), uint16_t(end / 2), uint16_t(end - 1), end}) {
                SCOPED_TRACE(testing::Message() << "type " << type << " end " << end << " last " << last);
                m.FLastPageNo = last;
                std::set<uint16_t> reals;
                // The end page is itself valid, so the ring holds end + 1 pages and the loop
                // includes end.
                for (uint32_t v = 0; v <= end; ++v) {
                    const uint16_t r = m.GetRealPageNo(uint16_t(v));
                    ASSERT_LE(r, end);
                    ASSERT_EQ(m.GetVirtualPageNo(r), v);
                    reals.insert(r);
                }
                // All real numbers are at most end, so end + 1 different ones mean that no page is
                // missed or hit twice.
                EXPECT_EQ(reals.size(), size_t(end) + 1);
                EXPECT_EQ(m.GetRealPageNo(end), last); // the newest page is the last virtual one
            }
        }
    }
}

TEST(Memory, PageMapEdges)
{
    TModul m;
    m.FMemory = std::make_unique<TMemory2>(TFlavour::QirKa, 100);
    m.FLastPageNo = 100;
    // With the newest page at the ring's end, both numberings agree. In these edge cases the real
    // page is (v + last + 1) modulo 101.
    for (uint16_t v : {0, 1, 50, 100}) EXPECT_EQ(m.GetRealPageNo(v), v);
    m.FLastPageNo = 0;
    // The newest page is now 0, so the oldest is the one after it, page 1, and virtual page 100
    // wraps round to 0.
    EXPECT_EQ(m.GetRealPageNo(0), 1);
    EXPECT_EQ(m.GetRealPageNo(100), 0);
    EXPECT_TRUE(m.IsValidPageNo(100));
    EXPECT_FALSE(m.IsValidPageNo(101));
    // A damaged newest-page pointer beyond the ring maps the newest page out of it.
    m.FLastPageNo = 200;
    EXPECT_FALSE(m.IsValidPageNo(m.GetRealPageNo(m.GetVirtualPageNo(m.FLastPageNo))));
}

TEST(Version, CeilingsPerReader)
{
    // Ceilings are inclusive and differ by reader: QirKa takes class 1 up to 0x0212 and refuses
    // 0x0213, while Zeb already refuses 0x0212. Zeb takes class 102 even at 0xFFFF.
    struct Case {
        uint16_t cls, pc;
        bool qirka, zeb;
    } cases[] = {
        {0, 0x0100, true, true},     {0, 0x0101, false, false},  {14, 0x0100, true, true},
        {16, 0x0100, true, false},   {20, 0x0100, true, false},  {1, 0x0212, true, false},
        {1, 0x0100, true, true},     {1, 0x0213, false, false},  {2, 0x0122, true, false},
        {2, 0x0114, true, true},     {3, 0x0114, true, false},   {4, 0x0108, true, false},
        {8, 0x0118, true, false},    {8, 0x0119, false, false},  {12, 0x0114, true, true},
        {12, 0x0115, false, false},  {15, 0x0104, true, false},  {100, 0x0100, false, true},
        {102, 0xFFFF, false, true},  {19, 0x0100, false, false}, {103, 0x0100, false, false},
    };
    for (const Case& c : cases) {
        // The version is printed in decimal here, so 0x0212 shows up as 530.
        SCOPED_TRACE(testing::Message() << "class " << c.cls << " pc " << c.pc);
        EXPECT_EQ(IsVersionSupported(TFlavour::QirKa, c.cls, c.pc), c.qirka);
        EXPECT_EQ(IsVersionSupported(TFlavour::Zeb, c.cls, c.pc), c.zeb);
    }
    // This check accepts even a class number that appears in none of the rows above.
    EXPECT_TRUE(IsBaseClassSupported(12345));
}

} // namespace
} // namespace modular
