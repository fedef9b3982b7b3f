// The record list and the record search over ring memories built page by page.
#include "device/uMemory.h"
#include "readers/uReaderCommThread.h"
#include "readers/uRecord.h"
#include "sim/SimPageEncoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sim::TPageEncoder;

// Selection alone decides which records are visited. Start looks for the first selected record and
// Next for the one after it; both return false and leave the active number at -1 when there is
// none, so the list can be walked in a plain for loop.
TEST(RecInfoList, StartAndNextVisitTheSelectedRecords)
{
    TRecInfoList list;
    EXPECT_FALSE(list.Start());
    EXPECT_EQ(list.ActiveRecNo(), -1);
    for (int i = 0; i < 5; ++i) AddRecInfo(uint32_t(i), uint32_t(i), 0, 0, 0, list);
    // Five records are in the list now, but none is selected, so Start must fail just as it does
    // on the empty list.
    EXPECT_FALSE(list.Start());
    EXPECT_EQ(list.ActiveRecNo(), -1);
    list.GetItem(1)->Selected = true;
    list.GetItem(3)->Selected = true;
    std::vector<int> seen;
    for (bool ok = list.Start(); ok; ok = list.Next()) seen.push_back(list.ActiveRecNo());
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
    EXPECT_EQ(list.ActiveRecNo(), -1);
    // After the walk there is no active record, so the pointer is null and must not be used.
    EXPECT_EQ(list.ActiveRec(), nullptr);
}

TEST(RecInfoList, RowCounterPerFile)
{
    TRecInfoList list;
    EXPECT_EQ(list.MaxSize(), 4294967040u);
    // The limit of 500 is raised to 1000, so the counter below needs 1000 decrements to run out,
    // not 500.
    list.SetMaxSize(500);
    EXPECT_EQ(list.MaxSize(), 1000u);
    list.InitSize();
    for (int i = 0; i < 999; ++i) list.DecSize();
    EXPECT_FALSE(list.IsFullSize());
    list.DecSize();
    EXPECT_TRUE(list.IsFullSize());
    // One decrement more than there are rows: the unsigned counter must stay at 0. If it wrapped
    // to a huge value, the file would no longer count as full.
    list.DecSize();
    EXPECT_EQ(list.SizeCnt(), 0u);
    EXPECT_TRUE(list.IsFullSize());
    list.InitSize();
    EXPECT_EQ(list.SizeCnt(), 1000u);
}

TEST(RecInfoQir, PagesAndStartTime)
{
    TRecInfoQir r;
    // Both page bounds are inclusive, so 10 to 19 makes 10 pages. The start page 4711 lies outside
    // them and is still kept as given, and two days of ticks come back as 2.0.
    r.SetInfo(10, 19, 4711, 86400LL * 1024000 * 2, 5);
    EXPECT_EQ(r.GetPageCount(), 10u);
    EXPECT_EQ(r.StartPage(), 4711u);
    EXPECT_DOUBLE_EQ(r.StartTime(), 2.0);
    uint16_t p = 1;
    EXPECT_TRUE(DecPageNo(p));
    EXPECT_EQ(p, 0);
    // At page 0 the result is false and the number stays 0 instead of wrapping to 65535.
    EXPECT_FALSE(DecPageNo(p));
    EXPECT_EQ(p, 0);
}

// A ring of EndPage + 1 pages whose headers the test writes; the search reads them.
struct TRingSearch {
    explicit TRingSearch(uint16_t EndPage) : ring(EndPage), mem(EndPage) {}
    // A record over real pages First..Last (wrapping); header time raw = 100 * page + 1.
    void Record(uint16_t First, uint16_t Last)
    {
        // The end test stands after the write, so a record with First equal to Last still gets its
        // one page, and one with Last below First runs on across the ring end. Last must be a page
        // of the ring, or the loop never ends.
        for (uint16_t r = First;; r = ring.Next(r)) {
            // Only the first page carries the start flag, but each page points back to First; the
            // search follows that pointer from the newest page of a record.
            ring.PutHeader(r, r == First ? TPageEncoder::cStart : 0, Raw(r), First);
            if (r == Last) break;
        }
    }
    // Times follow the real page number, not the age. A record from 48 to 3 therefore starts at
    // 4801000 ticks and has a last page time of 301000, and the search must report both as they
    // stand.
    static uint64_t Raw(uint16_t r) { return 100u * r + 1; }
    static int64_t Ticks(uint16_t r) { return int64_t(Raw(r)) * 1000; }
    void Run(uint16_t LastPage)
    {
        // ASSERT_TRUE needs a function returning void, which is why results are left in the
        // members instead of being returned.
        ASSERT_TRUE(mem.SetLastPageNo(LastPage));
        TRecordSearch s(mem, GetPageClass(0x6606, 0x0120), list);
        s.ReadHeader = [this](uint16_t tx) { return ring.Page(tx); };
        s.Report = [this](const std::string& l) { log.push_back(l); };
        s.Progress = [this](int p) { progress.push_back(p); };
        s.ProgressTotal = mem.GetEndPage() + 1;
        s.Run();
    }
    // The case lines of the log, in order.
    std::vector<std::string> Cases() const
    {
        std::vector<std::string> r;
        for (auto& l : log)
            if (l.rfind("case", 0) == 0) r.push_back(l);
        return r;
    }
    struct TRec {
        uint32_t first, last, start;
        int64_t t0, t1;
        bool operator==(const TRec&) const = default;
    };
    std::vector<TRec> Records() const
    {
        std::vector<TRec> r;
        for (int i = 0; i < list.Count(); ++i) {
            auto& q = dynamic_cast<TRecInfoQir&>(*list.GetItem(i));
            r.push_back({q.FirstPage(), q.LastPage(), q.StartPage(), q.FirstTime(), q.LastPageTime()});
        }
        return r;
    }

    sim::TSimRing ring;
    TMemory2 mem;
    TRecInfoList list;
    std::vector<std::string> log;
    std::vector<int> progress;
};

// Has to be in the same namespace as TRingSearch so that gtest finds it and prints readable
// records when a comparison fails.
std::ostream& operator<<(std::ostream& os, const TRingSearch::TRec& r)
{
    return os << "{" << r.first << ".." << r.last << " start " << r.start << " " << r.t0 << " " << r.t1 << "}";
}

// Newest first: a one-page record, a short one, one across the ring end, a long
// one, and the oldest pages of a record whose start page was overwritten.
TEST(RecordSearch, FullRingWithWrapAndOverwrittenStart)
{
    TRingSearch s(63);
    s.Record(10, 47);               // A
    s.Record(48, 3);                // B, wraps the ring end
    s.Record(4, 6);                 // C
    s.Record(7, 7);                 // D, the newest page
    for (uint16_t r : {8, 9}) s.ring.PutHeader(r, 0, TRingSearch::Raw(r), 5); // start now inside C
    // With page 7 the newest, virtual = (real + 56) % 64: real 48 becomes 40 and real 3 becomes
    // 59, so record B is contiguous in virtual numbers.
    s.Run(7);

    // Virtual 0 is real page 8.
    const std::vector<TRingSearch::TRec> want = {
        {63, 63, 7, TRingSearch::Ticks(7), TRingSearch::Ticks(7)},
        {60, 62, 4, TRingSearch::Ticks(4), TRingSearch::Ticks(6)},
        {40, 59, 48, TRingSearch::Ticks(48), TRingSearch::Ticks(3)},
        {2, 39, 10, TRingSearch::Ticks(10), TRingSearch::Ticks(47)},
        {0, 1, 5, TRingSearch::Ticks(8), TRingSearch::Ticks(9)},
    };
    EXPECT_EQ(s.Records(), want);
    const std::vector<std::string> log = {
        "last page= 7",
        "", "Record= ", "R0= 7", "case 2 (ok)",
        "", "Record= ", "R0= 6", "R1= 4", "case 3 (ok)",
        "", "Record= ", "R0= 3", "R1= 48", "case 3 (ok)",
        "", "Record= ", "R0= 47", "R1= 10", "case 3 (ok)",
        "", "Record= ", "R0= 9", "R1= 5", "case 3 (V1 > V0)", "R1= 8", "case 5 (ok)",
    };
    // In the last record the pointer 5 is virtual 61, above virtual 1 of page 9, so it cannot be
    // the start. The search falls back to real page 8, virtual 0, but the record keeps 5 as its
    // start page.
    EXPECT_EQ(s.log, log);
    // Percent of the 64 pages covered before each record, rounded down: 0, 1, 4, 24 and 62 pages.
    EXPECT_EQ(s.progress, (std::vector<int>{0, 1, 6, 37, 96}));
}

TEST(RecordSearch, CasesOfTheOldestPages)
{
    struct TCase {
        const char* name;
        std::function<void(TRingSearch&)> build;
        std::vector<std::string> cases;
        std::vector<TRingSearch::TRec> recs;
    };
    const auto T = TRingSearch::Ticks;
    const std::vector<TCase> cases = {
        {"newest page invalid",
         [](TRingSearch& s) { s.ring.PutHeader(7, TPageEncoder::cStart, 1, 7, 3); },
         {"case 1 (invalid page header [R0])"},
         {}},
        {"single pages down to virtual 0",
         [](TRingSearch& s) {
             for (uint16_t r = 0; r <= 7; ++r) s.Record(r, r);
         },
         std::vector<std::string>(8, "case 2 (ok)"),
         {{7, 7, 7, T(7), T(7)}, {6, 6, 6, T(6), T(6)}, {5, 5, 5, T(5), T(5)}, {4, 4, 4, T(4), T(4)},
          {3, 3, 3, T(3), T(3)}, {2, 2, 2, T(2), T(2)}, {1, 1, 1, T(1), T(1)}, {0, 0, 0, T(0), T(0)}}},
        {"intact record, invalid page before it",
         [](TRingSearch& s) {
             s.Record(4, 7);
             // The search goes on with page 3 after the intact record. The invalid header ends it
             // there, and the record already found stays in the list.
             s.ring.PutHeader(3, 0, 1, 0, 3);
         },
         {"case 3 (ok)", "case 1 (invalid page header [R0])"},
         {{4, 7, 4, T(4), T(7)}}},
        {"start pointer outside the ring, page 0 taken",
         [](TRingSearch& s) {
             // 200 is no page of this ring, so page 0 supplies the first time, while 200 is still
             // reported as the start.
             for (uint16_t r = 0; r <= 7; ++r) s.ring.PutHeader(r, 0, TRingSearch::Raw(r), 200);
         },
         {"case 3 (invalid pointer R1)", "case 5 (ok)"},
         {{0, 7, 200, T(0), T(7)}}},
        {"start pointer to a page that is no start page",
         [](TRingSearch& s) {
             // Page 2 exists and has a valid header, but without the start flag it is not accepted
             // as the start.
             for (uint16_t r = 0; r <= 7; ++r) s.ring.PutHeader(r, 0, TRingSearch::Raw(r), 2);
         },
         {"case 3 (no start page)", "case 5 (ok)"},
         {{0, 7, 2, T(0), T(7)}}},
        {"page 0 invalid: from page 1",
         [](TRingSearch& s) {
             for (uint16_t r = 1; r <= 7; ++r) s.ring.PutHeader(r, 0, TRingSearch::Raw(r), 1);
             s.ring.PutHeader(0, 0, 1, 0, 3);
         },
         {"case 3 (no start page)", "case 5 (invalid page header [R1])", "case 6 (ok)"},
         {{1, 7, 1, T(1), T(7)}}},
        {"pages 0 and 1 invalid",
         [](TRingSearch& s) {
             // Pages 0 and 1 are never written, and their headers count as invalid. Both fallbacks
             // fail, so no record is listed although pages 2 to 7 are readable.
             for (uint16_t r = 2; r <= 7; ++r) s.ring.PutHeader(r, 0, TRingSearch::Raw(r), 2);
         },
         {"case 3 (no start page)", "case 5 (invalid page header [R1])", "case 6 (invalid page header [R1])",
          "case 7 (error)"},
         {}},
        {"the oldest page alone, its start lost",
         [](TRingSearch& s) {
             s.Record(1, 7);
             // Page 0 points forward to 6, so its start is lost. It is itself the oldest page, so
             // it becomes a record of its own through case 4 instead of case 5.
             s.ring.PutHeader(0, 0, TRingSearch::Raw(0), 6);
         },
         {"case 3 (ok)", "case 3 (V1 > V0)", "case 4 (ok)"},
         {{1, 7, 1, T(1), T(7)}, {0, 0, 6, T(0), T(0)}}},
    };
    for (const auto& c : cases) {
        TRingSearch s(7); // last page 7: virtual = real
        c.build(s);
        s.Run(7);
        EXPECT_EQ(s.Cases(), c.cases) << c.name;
        EXPECT_EQ(s.Records(), c.recs) << c.name;
        // Guards front() below, which is undefined on an empty vector.
        ASSERT_FALSE(s.progress.empty());
        EXPECT_EQ(s.progress.front(), 0) << c.name;
    }
}

} // namespace
