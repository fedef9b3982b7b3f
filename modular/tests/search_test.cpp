// The record search over an in-memory ring of page headers: cases 1 to 7 and
// the QirKa reader's skip of one invalid newest header.
#include "PageBuilder.h"
#include "modular/uRecordSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace modular {
namespace {

using namespace test;

// A ring of pages 0..End, each a valid page of the recording that starts at
// page 0 until a test says otherwise.
struct TRing {
    explicit TRing(uint16_t End) : Pages(size_t(End) + 1) {}
    std::vector<THeader> Pages;
    std::vector<uint16_t> Reads;

    // Pages First, First + 1, ... (Count of them, wrapping) form a recording
    // that starts at StartPage (First itself when not given).
    void Recording(uint16_t First, int Count, int StartPage = -1)
    {
        const uint16_t start = StartPage < 0 ? First : uint16_t(StartPage);
        for (int i = 0; i < Count; ++i) {
            THeader& h = Pages[(First + size_t(i)) % Pages.size()];
            h = THeader{};
            h.StartPage = start;
            h.Start = i == 0 && StartPage < 0;
            h.Seconds = i;
        }
    }
    void Invalid(uint16_t Page) { Pages[Page].Ovf = 3; }
};

struct TResult {
    std::vector<std::pair<int, int>> Records; // (start page, last page), newest first
    std::vector<std::string> Log;
    std::vector<int> Progress;
    bool MemErr = false;
};

TResult Search(TRing& Ring, uint16_t LastPage, TFlavour Flavour = TFlavour::QirKa)
{
    TModul m;
    m.FMemory = std::make_unique<TMemory2>(Flavour, uint16_t(Ring.Pages.size() - 1));
    m.FLastPageNo = LastPage;
    TResult res;
    TRecordSearch s(Flavour);
    s.ReadHeader = [&](uint16_t r, TPage& page) {
        Ring.Reads.push_back(r);
        const auto bytes = TPageBytes(Ring.Pages.at(r)).Bytes();
        page.New(r, bytes.data(), bytes.size());
    };
    s.Report = [&](const std::string& line) { res.Log.push_back(line); };
    s.Progress = [&](int p) { res.Progress.push_back(p); };
    s.FnProgressPages = int(Ring.Pages.size());
    s.SearchRecords(m);
    for (int i = 0; i < m.Count(); ++i) {
        const TRecord& r = *m.GetItem(i);
        EXPECT_EQ(r.PageCount(), 2);
        res.Records.emplace_back(r.Page(0)->FNo, r.Page(1)->FNo);
    }
    res.MemErr = s.FMemErr;
    return res;
}

bool Logged(const TResult& r, const std::string& line)
{
    return std::find(r.Log.begin(), r.Log.end(), line) != r.Log.end();
}

using TRecs = std::vector<std::pair<int, int>>;

TEST(RecordSearch, StartPagesFoundInTheRingCases2And3)
{
    TRing ring(9);
    ring.Recording(0, 4);
    ring.Recording(4, 3);
    ring.Recording(7, 1);
    ring.Recording(8, 2);
    const TResult r = Search(ring, 9);
    EXPECT_EQ(r.Records, (TRecs{{8, 9}, {7, 7}, {4, 6}, {0, 3}}));
    EXPECT_EQ(r.Progress, (std::vector<int>{0, 20, 30, 60}));
    EXPECT_EQ(r.Log.front(), "last page= 9");
    EXPECT_TRUE(Logged(r, "case 2 (ok)"));
    EXPECT_EQ(std::count(r.Log.begin(), r.Log.end(), "case 3 (ok)"), 3);
    EXPECT_TRUE(Logged(r, "Record= 3"));
    EXPECT_FALSE(r.MemErr);
}

TEST(RecordSearch, OverwrittenStartAtTheOldestPageIsCase4)
{
    TRing ring(9);
    ring.Recording(1, 9);
    ring.Recording(0, 1, 5); // names page 5, which lies after it
    const TResult r = Search(ring, 9);
    EXPECT_EQ(r.Records, (TRecs{{1, 9}, {0, 0}}));
    EXPECT_TRUE(Logged(r, "case 3 (V1 > V0)"));
    EXPECT_EQ(r.Log.back(), "case 4 (ok)");
}

// A recording that overwrote its own start page (page 7): it reaches back to
// the oldest page (real 5 with the newest at 4).
TRing Wrapped()
{
    TRing ring(9);
    ring.Recording(5, 10, 7);
    return ring;
}

TEST(RecordSearch, WrappedRecordingCases5To7)
{
    {
        TRing ring = Wrapped();
        const TResult r = Search(ring, 4);
        EXPECT_EQ(r.Records, (TRecs{{5, 4}}));
        const std::vector<std::string> log = {"last page= 4", "", "Record= 0", "R0= 4", "R1= 7",
                                              "case 3 (no start page)", "R1= 5", "case 5 (ok)"};
        EXPECT_EQ(r.Log, log);
    }
    {
        TRing ring = Wrapped();
        ring.Invalid(5);
        const TResult r = Search(ring, 4);
        EXPECT_EQ(r.Records, (TRecs{{6, 4}}));
        EXPECT_TRUE(Logged(r, "case 5 (invalid page header [R1])"));
        EXPECT_EQ(r.Log.back(), "case 6 (ok)");
    }
    {
        TRing ring = Wrapped();
        ring.Invalid(5);
        ring.Invalid(6);
        const TResult r = Search(ring, 4);
        EXPECT_TRUE(r.Records.empty());
        EXPECT_TRUE(Logged(r, "case 6 (invalid page header [R1])"));
        EXPECT_EQ(r.Log.back(), "case 7 (error)");
    }
    {
        TRing ring = Wrapped();
        for (auto& h : ring.Pages) h.StartPage = 50; // beyond the ring
        const TResult r = Search(ring, 4);
        EXPECT_TRUE(Logged(r, "case 3 (invalid pointer R1)"));
        EXPECT_EQ(r.Records, (TRecs{{5, 4}}));
        for (uint16_t p : ring.Reads) EXPECT_LE(p, 9);
    }
}

TEST(RecordSearch, DamagedNewestPointerIsCase1)
{
    TRing ring(9);
    const TResult r = Search(ring, 20);
    EXPECT_TRUE(r.Records.empty());
    EXPECT_EQ(r.Log.back(), "case 1 (invalid pointer R0)");
    EXPECT_TRUE(ring.Reads.empty());
}

TEST(RecordSearch, OneInvalidNewestHeaderIsSkippedOnceByTheQirKaReader)
{
    struct Case {
        std::vector<uint16_t> invalid;
        TFlavour flavour;
        TRecs records;
        bool memErr;
    } cases[] = {
        // The newest header is skipped; the record after it marks the anomaly.
        {{9}, TFlavour::QirKa, {{0, 8}}, true},
        // The Zeb reader ends at once.
        {{9}, TFlavour::Zeb, {}, false},
        // A second invalid header before any record ends the search.
        {{9, 8}, TFlavour::QirKa, {}, false},
        // A record in between makes a later invalid header skippable again.
        {{9, 4}, TFlavour::QirKa, {{5, 8}, {0, 3}}, true},
    };
    for (const Case& c : cases) {
        TRing ring(9);
        ring.Recording(0, 4);
        ring.Recording(5, 4);
        if (c.invalid == std::vector<uint16_t>{9}) ring.Recording(0, 9);
        for (uint16_t p : c.invalid) ring.Invalid(p);
        const TResult r = Search(ring, 9, c.flavour);
        EXPECT_EQ(r.Records, c.records) << c.invalid.size();
        EXPECT_EQ(r.MemErr, c.memErr) << c.invalid.size();
        EXPECT_TRUE(Logged(r, "case 1 (invalid page header [R0])"));
    }
}

TEST(RecordSearch, ProgressWithoutPagesDoesNotDivideByZero)
{
    TRing ring(3);
    ring.Recording(0, 4);
    TModul m;
    m.FMemory = std::make_unique<TMemory2>(TFlavour::QirKa, 3);
    m.FLastPageNo = 3;
    TRecordSearch s(TFlavour::QirKa);
    s.ReadHeader = [&](uint16_t r, TPage& page) {
        const auto bytes = TPageBytes(ring.Pages.at(r)).Bytes();
        page.New(r, bytes.data(), bytes.size());
    };
    s.FnProgressPages = 0;
    s.SearchRecords(m);
    EXPECT_EQ(m.Count(), 1);
}

} // namespace
} // namespace modular
