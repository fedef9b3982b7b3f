// The suite's main task with a Zeb logger that lives in time, through the
// programs' own jobs against the logger qir_simlogger serves (its two old
// recordings, the room's values) on a pty: the set-up writes a recording and
// starts it, the logger waits for its start and records, the set-up shows
// its state, Stop ends it, the reader finds and downloads it, the save thread
// writes the file and the viewer's load reads it. The PC's time and the
// logger's are one fake clock, moved by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "device/tests/CommTestSupport.h"
#include "foundation/tests/TempDir.h"
#include "foundation/uDateTime.h"
#include "modular/reader/tests/KaReaderSupport.h"
#include "modular/reader/uReaderFiles.h"
#include "modular/zeb/uZebSetupCommThread.h"
#include "modular/zeb/uZebSetupView.h"
#include "modular/zebreader/uZebReaderCommThread.h"
#include "modular/zebreader/uZebReaderFiles.h"
#include "readers/tests/QirFileReader.h"
#include "sim/SimDemo.h"
#include "sim/SimZebRecordings.h"
#include "viewer/tests/ViewerLoad.h"

namespace {

using namespace modular;
using commtest::TFakeClockScope;
using zeb::TSetupData;

constexpr int64_t cUnitsPerSecond = 1024;
constexpr double cSecond = 1.0 / 86400.0;

// The first moment of the next whole minute after t.
double NextMinute(double t) { return std::floor(t * 1440 + 1e-9) / 1440 + 60 * cSecond; }

class ZebLoop : public ::testing::TestWithParam<uint16_t> {
protected:
    ZebLoop() { SetMainThread(std::this_thread::get_id()); }
    void SetUp() override
    {
        zebreader::bKeep9600 = false;
        zeb::bTypeQuery = true;
        Connect(sim::MakeZebWithRecordings(GetParam()));
    }
    // The demonstration logger: it measures the room (without bRoom its
    // values stay as they are).
    void Connect(std::shared_ptr<sim::TSimZebMemory> Model, bool bRoom = true)
    {
        logger.reset();
        model = std::move(Model);
        if (bRoom) sim::DemoSetup(*model);
        logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc8, model, 9600);
    }
    // Runs a thread's job to its end, serving its synchronised calls.
    TMessage Wait()
    {
        const TMessage m = karead::WaitEnd(win, WM_COMM_THREAD);
        EXPECT_NE(m.Msg, 0u) << "the job did not end";
        return m;
    }
    TMessage SetupJob(int Job, TSetupData& Data)
    {
        auto* t = new zeb::TZebSetupCommThread(win.Handle(), nullptr, logger->PortName());
        t->Parameters(&Data);
        t->Start(Job);
        return Wait();
    }
    void ExpectSetupDone(int Job, TSetupData& Data)
    {
        const TMessage m = SetupJob(Job, Data);
        EXPECT_EQ(m.wParam, tmDONE) << "job " << Job << " error " << m.lParam;
    }
    TMessage ReaderJob(int Job)
    {
        auto* t = new zebreader::TReaderCommThread(win.Handle(), nullptr, logger->PortName());
        t->Start(Job, &moduls);
        return Wait();
    }
    void Advance(double Seconds) { clock.clock->Advance(int64_t(Seconds * 1000)); }
    template <class F>
    auto Sim(F&& f) { return logger->Modify([&] { return f(*model); }); }

    // The set-up as the window collects it: every channel, a row every
    // RowSeconds (class 101: a measuring rate and a storage rate of its
    // lists), the start at Start (class 102 with Start 0: at the next full
    // minute).
    void Prepare(TSetupData& d, int RowSeconds, double Start)
    {
        zeb::TRecordEntries e;
        e.CH = {true, true, true, true, true, false};
        if (GetParam() == 101) { // entries of the two rate lists
            e.RecRate = RowSeconds % 60 == 0 ? 60 : RowSeconds % 10 == 0 ? 10 : 1;
            e.MeasRate = RowSeconds / e.RecRate;
        } else {
            e.MeasRate = RowSeconds;
        }
        e.Hours = RowSeconds / 3600, e.Minutes = RowSeconds / 60 % 60, e.Seconds = RowSeconds % 60;
        e.StartAt = Start != 0;
        e.StartDate = std::floor(Start);
        e.StartTime = Start - std::floor(Start);
        zeb::GetSetupData(e, d);
        ASSERT_EQ(zeb::CheckSetup(d, Now()), "");
    }
    // The set-up written and read back, as the window reads the logger after
    // a write: the record then holds the start the logger waits for.
    void StartRecording(TSetupData& d, int RowSeconds, double Start)
    {
        Prepare(d, RowSeconds, Start);
        ExpectSetupDone(zeb::cJobWriteSetup, d);
        ExpectSetupDone(zeb::cJobReadAll, d);
        ASSERT_EQ(d.State, 1);
        ASSERT_TRUE(d.ValidAlarmTime);
    }
    // Stop, then the reader lists the logger's recordings.
    void StopAndList(TSetupData& d)
    {
        ExpectSetupDone(zeb::cJobStop, d);
        moduls.Clear();
        ASSERT_EQ(ReaderJob(zebreader::cmdREAD_INFO).wParam, tmDONE);
        ASSERT_EQ(moduls.Count(), 1);
    }
    // READ DATA of the newest recording and its file, as FileMode 0 saves it.
    std::string DownloadNewest()
    {
        moduls.GetItem(0)->GetItem(0)->FSelected = true;
        EXPECT_EQ(ReaderJob(zebreader::cmdREAD_DATA).wParam, tmDONE);
        return SaveOneFile(false);
    }
    // The file plan of one file, named as the reader names it, written by
    // the save thread in its Zeb form.
    std::string SaveOneFile(bool bMultiple)
    {
        zebreader::PlanZebFiles(moduls, files, bMultiple);
        EXPECT_EQ(files.Count(), 1);
        if (files.Count() != 1) return {};
        files.GetItem(0)->FName = MakeFileName(files, 0, temp.Path(), "QIR", files.FQirSN, ".qir");
        auto* t = new TSaveFileThread(win.Handle(), nullptr, {});
        t->bClockDifferenceBlock = true;
        t->bLoggerNameBlock = true;
        t->Start(&files);
        EXPECT_EQ(karead::WaitEnd(win, WM_WORK_THREAD).wParam, tmDONE);
        return files.GetItem(0)->FName;
    }
    // The file holds what the logger recorded: its start, a row at each
    // step, the room's values to the resolution of the sensors' words.
    void ExpectFileHoldsTheRecording(const std::string& Name, int64_t StepSeconds)
    {
        const sim::TSimZebRecording rec = Sim([](sim::TSimZebMemory& m) { return m.Recorded; });
        const double offset = Sim([](sim::TSimZebMemory& m) { return m.ClockOffsetSeconds; });
        const readertest::TQirFile f = readertest::ReadQirFile(Name);
        EXPECT_EQ(f.start, TicksToDays(rec.StartUnits * 1000));
        ASSERT_EQ(f.rows.size(), rec.Rows.size());
        ASSERT_GT(f.rows.size(), 2u);
        const size_t bat = f.channels.size() - 1;
        for (size_t r = 0; r < f.rows.size(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(f.rows[r].t, TicksToDays(int64_t(r) * StepSeconds * cUnitsPerSecond * 1000));
            // The room at the row's time of the PC's (and the simulated) clock.
            const double seconds = (f.start + f.rows[r].t + Date2000 - offset * cSecond - demoStart) * 86400;
            const double t = sim::DemoTemperature(seconds), rh = sim::DemoHumidity(seconds);
            const double p = sim::DemoPressure(seconds);
            switch (GetParam()) {
            case 100:
                EXPECT_NEAR(f.rows[r].Value(0), rh, 0.05);
                EXPECT_NEAR(f.rows[r].Value(1), t + 0.1, 0.006);
                EXPECT_NEAR(f.rows[r].Value(2), t, 0.032);
                break;
            case 101:
                EXPECT_EQ(f.rows[r].Value(1), 512);
                EXPECT_NEAR(f.rows[r].Value(2), p, 0.051);
                EXPECT_NEAR(f.rows[r].Value(3), t, 0.051);
                break;
            default:
                EXPECT_NEAR(f.rows[r].Value(0), t, 0.032);
                EXPECT_NEAR(f.rows[r].Value(1), rh, 0.006);
                EXPECT_NEAR(f.rows[r].Value(5), 1.0, 1e-6); // ACC z
                EXPECT_NEAR(f.rows[r].Value(6), p, 0.051);
                break;
            }
        }
        // The battery with the first row of each page.
        EXPECT_NEAR(f.rows[0].Value(bat), sim::cDemoBattery, 0.01);
    }

    TFakeClockScope clock;
    const double demoStart = Now(); // when the room of DemoSetup began
    TQueueWindow win;
    std::shared_ptr<sim::TSimZebMemory> model;
    std::unique_ptr<sim::TSimLogger> logger;
    TModuls moduls;
    TFiles files;
    TTempDir temp;
};

// A start at once: the first row at the next full minute (the logger's start
// has no seconds), every 20 s until Stop; the set-up shows it waiting, then
// running with its memory filling; the reader lists it beside the two old
// recordings and downloads it; the viewer loads every row.
TEST_P(ZebLoop, StartAtOnceRecordsUntilStopAndReadsBack)
{
    TSetupData d;
    ExpectSetupDone(zeb::cJobReadAll, d);
    const std::string freeBefore = zeb::FreeCapacityText(d);
    const uint16_t newestBefore = d.RECORD_PAGE;
    const double start = NextMinute(Now());
    int y, mo, dd, h, mi, s, ms;
    DecodeDateTime(Now(), y, mo, dd, h, mi, s, ms);
    Prepare(d, 20, GetParam() == 102 ? 0 : start);
    ExpectSetupDone(zeb::cJobWriteSetup, d);
    ExpectSetupDone(zeb::cJobReadAll, d);
    EXPECT_EQ(d.State, 1);
    EXPECT_EQ(zeb::StateCaption(d), "Record startet am:");
    ASSERT_TRUE(d.ValidAlarmTime);
    // Type 2 takes the minute after next when the write came at :50 or later.
    EXPECT_NEAR(d.AlarmTime, start + (GetParam() == 102 && s >= 50 ? 60 : 0) * cSecond, 0.5 * cSecond);

    // Half a day of rows; the set-up now shows the recording running, not one
    // a month ahead, and the memory filling.
    Advance((d.AlarmTime - Now()) / cSecond + 12 * 3600 + 10);
    ExpectSetupDone(zeb::cJobReadAll, d);
    EXPECT_EQ(d.State, 2);
    EXPECT_EQ(zeb::StateCaption(d), "Record:");
    EXPECT_EQ(zeb::StateText(d), "Record aktiv");
    EXPECT_NE(zeb::FreeCapacityText(d), freeBefore);
    const auto rec = Sim([](sim::TSimZebMemory& m) { return m.Recorded; });
    EXPECT_EQ(rec.Rows.size(), 12 * 180 + 1u);
    const int perPage = sim::ZebRowsPerPage(GetParam(), rec.MaskByte);
    const int pages = (int(rec.Rows.size()) + perPage - 1) / perPage;
    if (GetParam() == 102) {
        EXPECT_EQ(uint16_t(d.RECORD_PAGE - d.RECORD_START), pages - 1);
        EXPECT_EQ(zeb::FreeCapacityText(d).substr(0, 3), "99%");
    } else {
        EXPECT_EQ(d.RECORD_PAGE, newestBefore + pages);
    }

    StopAndList(d);
    EXPECT_EQ(moduls.GetItem(0)->Count(), 3);
    const TRecord& newest = *moduls.GetItem(0)->GetItem(0);
    EXPECT_EQ(RecordStartTime(newest), Sim([](sim::TSimZebMemory& m) { return m.Recorded.StartUnits; }) * 1000);
    const std::string name = DownloadNewest();
    // Named after the recording's start on the logger's (today's) clock.
    EXPECT_EQ(std::filesystem::path(name).filename().string(),
              "QIR4711_" + FormatDateTime("yymmdd_hhnnss", d.AlarmTime) + ".qir");
    ExpectFileHoldsTheRecording(name, 20);

    TDataBase db(nullptr, nullptr);
    vfix::LoadShown(db, name);
    const size_t rows = Sim([](sim::TSimZebMemory& m) { return m.Recorded.Rows.size(); });
    ASSERT_GT(db.Curve_Count(), 3);
    EXPECT_EQ(db.Curve_NameGet(0), GetParam() == 100 ? "RH" : GetParam() == 101 ? "Z_DIFF" : "T");
    EXPECT_EQ(db.Chart().Series[0]->Count(), rows);
}

// A start a few minutes ahead: the logger waits (the set-up shows when it
// starts), then records; Stop ends it and the reader downloads those rows.
TEST_P(ZebLoop, StartAheadWaitsThenRecords)
{
    TSetupData d;
    ExpectSetupDone(zeb::cJobReadAll, d);
    const double start = NextMinute(Now()) + 4 * 60 * cSecond;
    Prepare(d, 60, start);
    ExpectSetupDone(zeb::cJobWriteSetup, d);
    Advance(120);
    ExpectSetupDone(zeb::cJobReadAll, d);
    EXPECT_EQ(d.State, 1);
    ASSERT_TRUE(d.ValidAlarmTime);
    EXPECT_EQ(zeb::StateText(d), zeb::ZebDateText(start) + FormatDateTime(" hh:nn", start));
    EXPECT_TRUE(Sim([](sim::TSimZebMemory& m) { return m.Recorded.Rows.empty(); }));

    Advance((start - Now()) / cSecond + 30 * 60 + 10);
    ExpectSetupDone(zeb::cJobReadAll, d);
    EXPECT_EQ(d.State, 2);
    EXPECT_EQ(d.RecTime, 30); // minutes recorded

    StopAndList(d);
    EXPECT_EQ(Sim([](sim::TSimZebMemory& m) { return m.Recorded.Rows.size(); }), 31u);
    ExpectFileHoldsTheRecording(DownloadNewest(), 60);
}

// A format empties the memory: the reader lists nothing, the set-up shows
// it all free, and the next recording starts on the first page.
TEST_P(ZebLoop, FormatEmptiesTheMemory)
{
    TSetupData d;
    ExpectSetupDone(zeb::cJobReadAll, d);
    ExpectSetupDone(zeb::cJobFormat, d);
    ASSERT_TRUE(logger->WaitRequests(5, 1, 5000, 2)) << "restart not heard";
    EXPECT_TRUE(Sim([](sim::TSimZebMemory& m) { return m.Pages.empty(); }));
    ExpectSetupDone(zeb::cJobReadAll, d);
    EXPECT_EQ(zeb::FreeCapacityText(d).substr(0, 4), "100%");
    ASSERT_EQ(ReaderJob(zebreader::cmdREAD_INFO).wParam, tmDONE);
    EXPECT_EQ(moduls.GetItem(0)->Count(), 0);

    Prepare(d, 10, GetParam() == 102 ? 0 : NextMinute(Now()));
    ExpectSetupDone(zeb::cJobWriteSetup, d);
    Advance(10 * 60);
    ExpectSetupDone(zeb::cJobReadAll, d);
    EXPECT_EQ(d.State, 2);
    if (GetParam() != 102) {
        EXPECT_EQ(zeb::FreeCapacityText(d).substr(0, 3), "99%"); // no longer empty
    }
    StopAndList(d);
    ASSERT_EQ(moduls.GetItem(0)->Count(), 1);
    EXPECT_EQ(moduls.GetItem(0)->GetItem(0)->Page(0)->FNo, 0);
}

INSTANTIATE_TEST_SUITE_P(Classes, ZebLoop, ::testing::Values(uint16_t(100), uint16_t(101), uint16_t(102)));

class ZebLoop101 : public ZebLoop {};
INSTANTIATE_TEST_SUITE_P(Class101, ZebLoop101, ::testing::Values(uint16_t(101)));
class ZebLoop102 : public ZebLoop {};
INSTANTIATE_TEST_SUITE_P(Class102, ZebLoop102, ::testing::Values(uint16_t(102)));

// Classes 100 and 101 fill their memory up to its last page: the recording
// ends there by itself and its pages stay for the reader.
TEST_P(ZebLoop101, AFullMemoryEndsTheRecording)
{
    Connect(sim::MakeZebWithRecordings(101), false); // a hundred thousand rows: no room to measure
    TSetupData d;
    ExpectSetupDone(zeb::cJobReadAll, d);
    const uint16_t first = uint16_t(d.RECORD_PAGE + 1);
    StartRecording(d, 1, NextMinute(Now()));
    // 24 rows of five words to a page.
    Advance((d.AlarmTime - Now()) / cSecond + (4096 - first) * 24 + 600);
    ExpectSetupDone(zeb::cJobReadAll, d);
    EXPECT_EQ(d.State, 0);
    EXPECT_EQ(d.RECORD_PAGE, 4095);
    EXPECT_EQ(zeb::FreeCapacityText(d), "0%");
    EXPECT_EQ(Sim([](sim::TSimZebMemory& m) { return m.Recorded.Rows.size(); }), (4096u - first) * 24);

    ASSERT_EQ(ReaderJob(zebreader::cmdREAD_INFO).wParam, tmDONE);
    const TModul& mod = *moduls.GetItem(0);
    ASSERT_EQ(mod.Count(), 3);
    EXPECT_EQ(mod.GetItem(0)->Page(0)->FNo, first);
    EXPECT_EQ(RecordPages(mod, *mod.GetItem(0)), 4096 - first);
}

// A class-102 logger goes round its ring over the older recordings and
// stops writing before its own start page: the memory is full, the
// recording stays on until Stop.
TEST_P(ZebLoop102, RoundTheRingUntilItsOwnStart)
{
    Connect(sim::MakeZebWithRecordings(102), false); // half a million rows: no room to measure
    TSetupData d;
    ExpectSetupDone(zeb::cJobReadAll, d);
    const uint16_t first = uint16_t(d.RECORD_PAGE + 1);
    StartRecording(d, 1, 0);
    // 57 rows of nine words to a page.
    Advance((d.AlarmTime - Now()) / cSecond + 8192 * 57 + 600);
    ExpectSetupDone(zeb::cJobReadAll, d);
    EXPECT_EQ(d.State, 2);
    EXPECT_EQ(d.RECORD_START, first);
    EXPECT_EQ(d.RECORD_PAGE, first - 1);
    EXPECT_EQ(zeb::FreeCapacityText(d), "0%");
    EXPECT_EQ(Sim([](sim::TSimZebMemory& m) { return m.Recorded.Rows.size(); }), 8192u * 57);

    StopAndList(d);
    const TModul& mod = *moduls.GetItem(0);
    ASSERT_EQ(mod.Count(), 1);
    EXPECT_EQ(mod.GetItem(0)->Page(0)->FNo, first);
    EXPECT_EQ(RecordPages(mod, *mod.GetItem(0)), 8192);
}

// Sleep ends a class-102 logger's recording; its pages stay.
TEST_P(ZebLoop102, SleepEndsTheRecording)
{
    TSetupData d;
    ExpectSetupDone(zeb::cJobReadAll, d);
    StartRecording(d, 10, 0);
    Advance((d.AlarmTime - Now()) / cSecond + 95);
    ExpectSetupDone(zeb::cJobSleep, d);
    Advance(600);
    ExpectSetupDone(zeb::cJobReadAll, d);
    EXPECT_EQ(d.State, 0);
    EXPECT_EQ(Sim([](sim::TSimZebMemory& m) { return m.Recorded.Rows.size(); }), 10u);
    ASSERT_EQ(ReaderJob(zebreader::cmdREAD_INFO).wParam, tmDONE);
    EXPECT_EQ(moduls.GetItem(0)->Count(), 3);
}

// Several loggers: two set up for the same start record rows at the same
// moments; the reader's multiple-logger steps read one after the other and
// save both into one file.
TEST_P(ZebLoop102, TwoLoggersStartedTogetherGoIntoOneFile)
{
    auto both = std::make_shared<sim::TSimZebSwitch>();
    both->Loggers = {sim::MakeZebWithRecordings(102, 4711), sim::MakeZebWithRecordings(102, 4712)};
    for (auto& z : both->Loggers) sim::DemoSetup(*z);
    logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc8, both, 9600);
    const auto use = [&](size_t i) { logger->Modify([&] { both->Active = i; }); };

    const double start = NextMinute(Now()) + 2 * 60 * cSecond;
    TSetupData d[2];
    for (size_t i = 0; i < 2; ++i) {
        use(i);
        ExpectSetupDone(zeb::cJobReadAll, d[i]);
        StartRecording(d[i], 30, start);
    }
    Advance((start - Now()) / cSecond + 10 * 60 + 10);
    for (size_t i = 0; i < 2; ++i) {
        use(i);
        ExpectSetupDone(zeb::cJobStop, d[i]);
    }

    use(0);
    ASSERT_EQ(ReaderJob(zebreader::cmdREAD_INFO).wParam, tmDONE);
    moduls.GetItem(0)->GetItem(0)->FSelected = true;
    ASSERT_EQ(ReaderJob(zebreader::cmdREAD_DATA).wParam, tmDONE);
    use(1);
    ASSERT_EQ(ReaderJob(zebreader::cmdREAD_INFO).wParam, tmDONE);
    ASSERT_EQ(moduls.Count(), 2);
    EXPECT_FALSE(zebreader::NewestLoggerReadBefore(moduls));
    ASSERT_EQ(zebreader::SameStartRecord(moduls), 0);
    moduls.GetItem(1)->GetItem(0)->FSelected = true;
    ASSERT_EQ(ReaderJob(zebreader::cmdREAD_DATA).wParam, tmDONE);

    const std::string name = SaveOneFile(true);
    const readertest::TQirFile f = readertest::ReadQirFile(name);
    EXPECT_EQ(std::filesystem::path(name).filename().string(),
              "QIR4711_" + FormatDateTime("yymmdd_hhnnss", start) + ".qir");
    ASSERT_EQ(f.serials.size(), 20u);
    EXPECT_EQ(f.serials[0], 4711);
    EXPECT_EQ(f.serials[10], 4712);
    // 21 rows each, at the same moments: one row of both loggers' values.
    ASSERT_EQ(f.rows.size(), 21u);
    for (const auto& r : f.rows) EXPECT_EQ(r.Value(0), r.Value(10));
}

} // namespace
