// The reader threads against simulated QirTa and QirPe loggers on a pty whose
// ring memories were written page by page, then the save thread on what they
// read, and the files read back.
#include "readers/uReaderCommThreadQirPe.h"
#include "readers/uReaderCommThreadQirTa.h"
#include "readers/uSaveFileThread.h"
#include "readers/tests/QirFileReader.h"
#include "readers/tests/ReaderRig.h"
#include "readers/tests/ReaderTestSupport.h"

#include "datafile/tests/TempDirTest.h"
#include "device/tests/CommTestSupport.h"
#include "device/uMemory.h"
#include "foundation/uDateTime.h"
#include "sim/SimQirPeModel.h"
#include "sim/SimQirTa.h"
#include "sim/SimReaderMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using readertest::Collect;
using sim::TSimSample;

namespace {

constexpr int64_t cSec = 1024000;

// Samples of the given channels every Step seconds from Start seconds on.
std::vector<TSimSample> Series(const std::vector<uint32_t>& Chs, int Count, int64_t Start, int64_t Step)
{
    std::vector<TSimSample> r;
    for (int i = 0; i < Count; ++i)
        for (uint32_t ch : Chs)
            r.push_back({ch, int16_t(300 + 7 * int(ch) + i % 97), (Start + i * Step) * cSec});
    return r;
}

using readertest::SaveBuffers;
using readertest::TRig;

using TTaRig = TRig<sim::TSimQirTa, TReaderCommThreadQirTa>;
using TPeRig = TRig<sim::TSimQirPe, TReaderCommThreadQirPe>;

class ReaderQirTa : public TTempDirTest {
protected:
    void SetUp() override
    {
        TTempDirTest::SetUp();
        rig.clock.clock->SetDateTime(TSystemClock().NowDateTime());
        rig.Modify([&](auto& m) {
            m.SerialNumber = 4711;
            m.ClockOffsetSec = -30; // the logger is half a minute behind
            m.ChPresent.fill(true);
            // Offset and gain 0 would give a reply of zero bytes, which the link takes for none.
            m.Acc.fill(1.0f);
            // R1 (older) wraps the ring end, R2 follows it and ends at the newest page.
            r1 = sim::WriteRecording(*m.Ring, sim::TSimPageFormat::QirTa, 8180, 1000 * cSec, s1);
            r2 = sim::WriteRecording(*m.Ring, sim::TSimPageFormat::QirTa, m.Ring->Next(r1.LastReal),
                                     20000 * cSec, s2, 10);
            m.LastPage = r2.LastReal;
            return 0;
        });
    }
    std::vector<std::string> Save(uint32_t MaxRows)
    {
        return SaveBuffers(rig.buffers, rig.records, *rig.models.Active(), FDir.string(), "QIR4711_001", MaxRows);
    }

    const std::vector<TSimSample> s1 = Series({0, 7}, 2500, 1000, 1);
    const std::vector<TSimSample> s2 = Series({0, 5, 7}, 30, 20000, 2);
    sim::TSimRecording r1, r2;
    TTaRig rig;
};

TEST_F(ReaderQirTa, InfoDataAtRaisedSpeedAndSave)
{
    TMessage end = rig.Job(cmdREAD_INFO);
    ASSERT_EQ(end.wParam, tmDONE) << end.sText;
    auto* m = dynamic_cast<TQirTa*>(rig.models.Active());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->SN, 4711u);
    EXPECT_EQ(m->ID_CLASS, 0x6606);
    EXPECT_TRUE(m->VALID_DIFFTIME);
    EXPECT_NEAR(m->DIFFTIME, 30, 1);
    EXPECT_EQ(m->MEMORY->GetLastPageNo(), r2.LastReal);
    EXPECT_TRUE(rig.log.Has("**** READ INFO ****"));
    EXPECT_TRUE(rig.log.Has("case 1 (invalid page header [R0])"));
    EXPECT_EQ(rig.log.Count("case 3 (ok)"), 2);

    ASSERT_EQ(rig.records.Count(), 2);
    EXPECT_EQ(rig.Rec(0).FirstPage(), rig.Virtual(r2.FirstReal));
    EXPECT_EQ(rig.Rec(0).LastPage(), 8191u);
    EXPECT_EQ(rig.Rec(0).FirstTime(), r2.FirstTime);
    EXPECT_EQ(rig.Rec(1).FirstPage(), rig.Virtual(8180));
    EXPECT_EQ(rig.Rec(1).LastPage(), rig.Virtual(r1.LastReal));
    EXPECT_EQ(rig.Rec(1).GetPageCount(), uint32_t(r1.Pages));
    EXPECT_EQ(rig.Rec(1).StartPage(), 8180u);
    EXPECT_EQ(rig.Rec(1).LastPageTime(), r1.LastPageTime);
    EXPECT_LT(r1.LastReal, 8180); // it wraps
    EXPECT_EQ(rig.Params(tmPROGRESS).back(), 100);
    EXPECT_EQ(rig.PageRequests().front().second, 9600); // the headers at 9600 baud

    rig.records.SetActiveRecNo(1);
    end = rig.Job(cmdREAD_DATA);
    ASSERT_EQ(end.wParam, tmDONE) << end.sText;
    EXPECT_TRUE(rig.log.Has("**** READ DATA ****"));
    EXPECT_EQ(rig.Params(tmSERIAL_NO), (std::vector<LPARAM>{4711, 4711}));
    EXPECT_EQ(rig.Params(tmBAUDRATE).back(), 230400);
    auto reqs = rig.PageRequests();
    ASSERT_GE(reqs.size(), size_t(r1.Pages));
    for (size_t i = reqs.size() - size_t(r1.Pages); i < reqs.size(); ++i) EXPECT_EQ(reqs[i].second, 230400);
    // The logger is told to go back to 9600 baud at the end.
    EXPECT_TRUE(rig.BackTo9600Last());
    EXPECT_EQ(Collect(rig.buffers), s1);

    // Saved with 1000 rows per file: "", "_E1", "_E2".
    auto files = Save(1000);
    ASSERT_EQ(files, (std::vector<std::string>{FDir.string() + "/QIR4711_001.qir", FDir.string() + "/QIR4711_001_E1.qir",
                                               FDir.string() + "/QIR4711_001_E2.qir"}));
    size_t row = 0;
    for (const auto& name : files) {
        auto f = readertest::ReadQirFile(name);
        ASSERT_GT(f.types.size(), 11u);
        EXPECT_EQ(std::vector<Word>(f.types.begin(), f.types.begin() + 11),
                  (std::vector<Word>{0, 1, 2, 3, 13, 5, 15, 6, 7, 11, 12}));
        EXPECT_TRUE(std::all_of(f.types.begin() + 11, f.types.end(), [](Word t) { return t == btData; }));
        EXPECT_EQ(f.modules, (std::vector<std::string>{"QIR4711", "QIR4711"}));
        EXPECT_EQ(f.classVersion.front(), (std::pair<Word, Word>{0x6606, 0x0122}));
        EXPECT_EQ(f.clockDiff.front(), double(m->DIFFTIME));
        EXPECT_DOUBLE_EQ(f.start, TicksToDays(s1[2 * row].Time));
        for (const auto& r : f.rows) {
            EXPECT_EQ(r.Value(0), m->CalcChValue(0, s1[2 * row].Value));
            EXPECT_EQ(r.Value(1), m->CalcChValue(7, s1[2 * row + 1].Value));
            ++row;
        }
    }
    EXPECT_EQ(row, 2500u);
}

TEST_F(ReaderQirTa, LowSpeedSwitchKeeps9600)
{
    ASSERT_EQ(rig.Job(cmdREAD_INFO).wParam, tmDONE);
    rig.records.SetActiveRecNo(0);
    ASSERT_EQ(rig.Job(cmdREAD_DATA, true).wParam, tmDONE);
    for (auto [page, baud] : rig.PageRequests()) EXPECT_EQ(baud, 9600) << page;
    for (LPARAM b : rig.Params(tmBAUDRATE)) EXPECT_EQ(b, 9600);
    EXPECT_EQ(Collect(rig.buffers), s2);
}

TEST_F(ReaderQirTa, RecordingMustBeStopped)
{
    // The logger ignores the first stop: the question comes again.
    rig.Modify([](auto& m) {
        m.RecCtrl = 1;
        m.StopsIgnored = 1;
        return 0;
    });
    rig.answer = true;
    ASSERT_EQ(rig.Job(cmdREAD_INFO).wParam, tmDONE);
    EXPECT_EQ(rig.asked, 2);
    EXPECT_EQ(rig.logger->CountRequests(6, 1), 2);
    EXPECT_EQ(rig.records.Count(), 2);

    rig.Modify([](auto& m) {
        m.RecCtrl = 2;
        return 0;
    });
    rig.answer = false;
    TMessage end = rig.Job(cmdREAD_INFO);
    EXPECT_EQ(end.wParam, tmERROR);
    EXPECT_EQ(end.lParam, 20);
}

TEST_F(ReaderQirTa, ClockFarOffAndErrors)
{
    rig.Modify([](auto& m) {
        m.ClockOffsetSec = -200000;
        return 0;
    });
    ASSERT_EQ(rig.Job(cmdREAD_INFO).wParam, tmDONE);
    auto* m = dynamic_cast<TQirTa*>(rig.models.Active());
    EXPECT_FALSE(m->VALID_DIFFTIME);
    EXPECT_EQ(m->DIFFTIME, 100000);

    // Another logger on the line for READ DATA.
    rig.Modify([](auto& m) {
        m.SerialNumber = 4712;
        return 0;
    });
    rig.records.SetActiveRecNo(0);
    TMessage end = rig.Job(cmdREAD_DATA);
    EXPECT_EQ(end.wParam, tmERROR);
    EXPECT_EQ(end.lParam, 42);

    // A firmware the programs do not know.
    rig.Modify([](auto& m) {
        m.IdVersionPc = 0x0200;
        return 0;
    });
    end = rig.Job(cmdREAD_INFO);
    EXPECT_EQ(end.wParam, tmERROR);
    EXPECT_EQ(end.lParam, 30);
}

TEST_F(ReaderQirTa, CancelDuringThePagesStillReturnsTo9600)
{
    ASSERT_EQ(rig.Job(cmdREAD_INFO).wParam, tmDONE);
    rig.records.SetActiveRecNo(1);
    rig.Modify([this](auto& m) {
        m.PageReads = 0;
        // The job waits for this page's reply, so it is there to be cancelled.
        m.OnPageRead = [this](int n) {
            if (n == 5) rig.thread.load()->Terminate();
        };
        return 0;
    });
    TMessage end = rig.Job(cmdREAD_DATA);
    EXPECT_EQ(end.wParam, tmERROR);
    EXPECT_EQ(end.lParam, 3);
    EXPECT_TRUE(rig.BackTo9600Last());
    // The pages read so far stay in the buffers, and they can be saved.
    auto got = Collect(rig.buffers);
    ASSERT_FALSE(got.empty());
    EXPECT_LT(got.size(), s1.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), s1.begin()));
    auto files = Save(4294967040u);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(readertest::ReadQirFile(files[0]).rows.size(), got.size() / 2);
}

// During the page reads the logger falls silent and the user cancels while
// the job waits for a page that will not come (without the cancel it would ask
// again for ever), or the logger goes away (its port hangs up) instead of
// answering a page: the download ends, cancelled (3) or with the port error (5).
TEST_F(ReaderQirTa, CancelOnASilentLoggerAndALostPortEndTheDownload)
{
    for (bool hangUp : {false, true}) {
        SCOPED_TRACE(hangUp ? "port hangs up" : "cancel while the logger is silent");
        ASSERT_EQ(rig.Job(cmdREAD_INFO).wParam, tmDONE);
        rig.records.SetActiveRecNo(1);
        rig.Modify([&](auto& m) {
            m.PageReads = 0;
            m.OnPageRead = [&](int n) {
                if (n != 5) return;
                if (hangUp)
                    rig.logger->Inject(sim::TFault::HangUp); // instead of this page
                else
                    rig.logger->SetSilent(true); // this page still, no more
            };
            return 0;
        });
        std::thread cancel;
        if (!hangUp)
            cancel = std::thread([&] {
                // The job has asked for a page the silent logger did not answer.
                const bool waiting = rig.logger->WaitFrames(
                    [](const std::vector<sim::TSimFrame>& frames) {
                        return std::any_of(frames.begin(), frames.end(), [](const sim::TSimFrame& f) {
                            return f.Kind == sim::TFrameKind::Request && (f.Bytes[0] & 0x3F) == 11 && !f.Answered;
                        });
                    },
                    60000);
                QueueCall([this, waiting] {
                    EXPECT_TRUE(waiting);
                    rig.Cancel();
                });
            });
        TMessage end = rig.Job(cmdREAD_DATA);
        if (cancel.joinable()) cancel.join();
        CheckSynchronize(); // a cancel queued after a failed job
        EXPECT_EQ(end.wParam, tmERROR);
        EXPECT_EQ(end.lParam, hangUp ? 5 : 3);
        EXPECT_EQ(rig.logger->HungUp(), hangUp);
        rig.Modify([](auto& m) {
            m.OnPageRead = nullptr;
            return 0;
        });
        // The silent logger did not hear the switch back to 9600: a fresh one.
        rig.logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc8, rig.model);
    }
}

TEST_F(ReaderQirTa, RecordOfOnePageProgress)
{
    rig.Modify([](auto& m) {
        // One single-page record as the newest.
        auto one = sim::WriteRecording(*m.Ring, sim::TSimPageFormat::QirTa, m.Ring->Next(m.LastPage),
                                       30000 * cSec, Series({1}, 5, 30000, 1));
        m.LastPage = one.LastReal;
        return 0;
    });
    ASSERT_EQ(rig.Job(cmdREAD_INFO).wParam, tmDONE);
    EXPECT_EQ(rig.records.Count(), 3);
    EXPECT_EQ(rig.Rec(0).GetPageCount(), 1u);
    rig.records.SetActiveRecNo(0);
    const size_t before = rig.Params(tmPROGRESS).size();
    ASSERT_EQ(rig.Job(cmdREAD_DATA).wParam, tmDONE);
    auto p = rig.Params(tmPROGRESS);
    EXPECT_EQ(std::vector<LPARAM>(p.begin() + long(before), p.end()), (std::vector<LPARAM>{0, 100, 100}));
}

// ---- QirPe ----

class ReaderQirPe : public TTempDirTest {
protected:
    void SetUp() override
    {
        TTempDirTest::SetUp();
        // The simulated QirPe's clock stands still: the PC is 45 s ahead of it.
        TDateTime d = 0, t = 0;
        TryEncodeDate(2024, 6, 15, d);
        TryEncodeTime(12, 30, 45, 0, t);
        rig.clock.clock->SetDateTime(d + t);
        // Three stored pages of a record (limit packets on its start page) and
        // its fourth page, which is being filled: the first 40 samples of it.
        all = Series({1, 3}, 160, 5000, 1);
        scratch = std::make_unique<sim::TSimRing>();
        rec = sim::WriteRecording(*scratch, sim::TSimPageFormat::QirPe, 100, all.front().Time, all, 40,
                                  {{1, 2, 1, 500, -500}});
        ASSERT_EQ(rec.Pages, 4);
        rig.Modify([&](auto& m) {
            m.ClockBytes = {0, 30, 12, 14, 5, 24};
            m.RecCtrl = 0x02;
            for (uint16_t r = 100; r < 103; ++r) m.Ring->Put(r, std::vector<uint8_t>(scratch->Page(r), scratch->Page(r) + 1056));
            m.LastPage = 102;
            const uint8_t* live = scratch->Page(103);
            size_t n = 1056;
            while (n > 0 && live[n - 1] == 0xFF) --n;
            n = (n + 1) & ~size_t(1);
            m.LivePage.assign(live, live + n);
            m.PageWords = uint16_t(n / 2);
            return 0;
        });
    }
    std::vector<TSimSample> all;
    std::unique_ptr<sim::TSimRing> scratch;
    sim::TSimRecording rec;
    TPeRig rig;
};

TEST_F(ReaderQirPe, RecordingGoesOnAndTheLivePageIsRead)
{
    rig.answer = false;
    ASSERT_EQ(rig.Job(cmdREAD_INFO).wParam, tmDONE);
    EXPECT_EQ(rig.asked, 1);
    EXPECT_EQ(rig.logger->CountRequests(6, 1), 0);
    auto* m = dynamic_cast<TQirPe*>(rig.models.Active());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->SN, 200013u);
    EXPECT_TRUE(m->VALID_DIFFTIME);
    EXPECT_NEAR(m->DIFFTIME, 45, 1);
    EXPECT_EQ(m->MEMORY->GetLastPageNo(), 103);
    EXPECT_TRUE(LivePageCache().Valid);
    ASSERT_EQ(rig.records.Count(), 1);
    EXPECT_EQ(rig.Rec(0).FirstPage(), rig.Virtual(100));
    EXPECT_EQ(rig.Rec(0).LastPage(), 8191u);
    EXPECT_EQ(rig.Rec(0).FirstTime(), rec.FirstTime);

    rig.records.SetActiveRecNo(0);
    ASSERT_EQ(rig.Job(cmdREAD_DATA).wParam, tmDONE);
    EXPECT_EQ(rig.Params(tmBAUDRATE).back(), 115200); // the highest speed this logger offers
    for (auto [page, baud] : rig.PageRequests()) EXPECT_NE(page, 103); // served from the cache
    EXPECT_EQ(Collect(rig.buffers), all);
    EXPECT_TRUE(m->LIMITS[1].READ);
    EXPECT_EQ(m->LIMITS[1].AL, 2);
    EXPECT_EQ(m->LIMITS[1].VALUE1, m->GetLimitValue(1, 500));

    auto files = SaveBuffers(rig.buffers, rig.records, *m, FDir.string(), "QIR200013", 4294967040u);
    ASSERT_EQ(files.size(), 1u);
    auto f = readertest::ReadQirFile(files[0]);
    EXPECT_EQ(f.types, (std::vector<Word>{0, 1, 2, 3, 13, 5, 15, 6, 7, 11, 12, 8}));
    EXPECT_EQ(f.modules, (std::vector<std::string>{"QIR200013", "QIR200013"}));
    EXPECT_EQ(f.classVersion.front(), (std::pair<Word, Word>{0x6601, 0x0410}));
    EXPECT_EQ(f.limits.front().al, 2);
    EXPECT_EQ(f.limits.front().l2, m->GetLimitValue(1, -500));
    ASSERT_EQ(f.rows.size(), 160u);
    for (size_t i = 0; i < f.rows.size(); ++i) {
        EXPECT_EQ(f.rows[i].Value(0), m->CalcChValue(1, all[2 * i].Value));
        EXPECT_EQ(f.rows[i].Value(1), m->CalcChValue(3, all[2 * i + 1].Value));
    }
}

TEST_F(ReaderQirPe, LivePageFinishedMeanwhileIsReadFromMemory)
{
    rig.Modify([&](auto& m) {
        m.FinishLivePageOnRead = true;
        m.Ring->Put(103, std::vector<uint8_t>(scratch->Page(103), scratch->Page(103) + 1056));
        return 0;
    });
    ASSERT_EQ(rig.Job(cmdREAD_INFO).wParam, tmDONE);
    EXPECT_FALSE(LivePageCache().Valid);
    EXPECT_EQ(rig.models.Active()->MEMORY->GetLastPageNo(), 103);
    rig.records.SetActiveRecNo(0);
    ASSERT_EQ(rig.Job(cmdREAD_DATA).wParam, tmDONE);
    bool read103 = false;
    for (auto [page, baud] : rig.PageRequests()) read103 |= page == 103;
    EXPECT_TRUE(read103);
    EXPECT_EQ(Collect(rig.buffers), all);
}

TEST_F(ReaderQirPe, StopAnsweredYes)
{
    rig.answer = true;
    ASSERT_EQ(rig.Job(cmdREAD_INFO).wParam, tmDONE);
    EXPECT_EQ(rig.asked, 1);
    EXPECT_EQ(rig.logger->CountRequests(6, 1), 1);
    EXPECT_GE(rig.clock.clock->TotalSleptMs(), 1000);
}

TEST_F(ReaderQirPe, LivePageLengthIsClampedToThePage)
{
    rig.Modify([](auto& m) {
        m.PageWords = 0xFFFF; // more than a page
        return 0;
    });
    ASSERT_EQ(rig.Job(cmdREAD_INFO).wParam, tmDONE);
    bool found = false;
    for (auto& f : rig.logger->Frames())
        if ((f.Bytes[0] & 0x3F) == 11 && f.Bytes[2] == 1) {
            EXPECT_EQ(f.Bytes[5] | f.Bytes[6] << 8, 1056);
            found = true;
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(LivePageCache().Length, 1056 + 5);
}

} // namespace
