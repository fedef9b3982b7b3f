// A QirWe set up, left to record, stopped, downloaded and looked at, through
// the programs' own jobs: the set-up's job thread writes what the set-up page
// collected, the reader's threads download the recording and save it, the
// viewer loads the file. The simulated QirWe lives in the programs' time,
// which the tests move by hand.
#include "setup/qirwe/uQirWeSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datafile/tests/TempDirTest.h"
#include "device/tests/CommTestSupport.h"
#include "device/uSetupCommThreadQirWe.h"
#include "foundation/uDateTime.h"
#include "readers/uQirWeFiles.h"
#include "readers/uReaderCommThreadB.h"
#include "readers/uSaveFileThreadQirWe.h"
#include "readers/tests/ReaderRig.h"
#include "setup/common/uSetupTexts.h"
#include "sim/SimQirWeLogger.h"
#include "viewer/tests/ViewerLoad.h"

namespace {

using namespace commtest;
using namespace qirwesetup;
using qirwe::TModuls;
using qirwe::TRecord;

constexpr int64_t cSec = 1024000; // ticks

class QirWeRecording : public TTempDirTest {
protected:
    QirWeRecording()
    {
        SetMainThread(std::this_thread::get_id());
        model = sim::MakeRecordingQirWe(4711, {{sim::SimDays(2024, 5, 14, 12, 0, 0), 600, 1024000},
                                               {sim::SimDays(2024, 5, 14, 13, 30, 15), 30, 10240000}});
        model->KeepSamples = true;
        // Values that move with the time, so that a sample in the wrong place shows.
        model->RawAt = [m = model.get()](int ch, double days) {
            return int16_t(m->Values[size_t(ch)] + std::llround(days * 86400) % 97);
        };
        logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc8, model);
    }
    void Advance(double Seconds) { clock.clock->Advance(int64_t(Seconds * 1000)); }

    // One job of the set-up on its image.
    TMessage Setup(int Job)
    {
        return RunFreeingJob<qirwe::TSetupCommThread_QirWe>(win, Job, log.Callback(), logger->PortName(), image);
    }
    void SetupDone(int Job)
    {
        const TMessage m = Setup(Job);
        ASSERT_EQ(m.wParam, WPARAM(tmDONE)) << "job " << Job << " error " << m.lParam;
        image.bNEW = false; // the window has shown it
    }
    // The set-up page at t1 = Rate: pressure, humidity and T at t1 (the
    // battery follows by itself), a limit on T(p); collected into the image
    // and written with job 2 ("Basis-Einstellungen schreiben").
    void WriteSetup(const std::string& Rate, int StartMode, double Start = 0, double Stop = 0, bool bRing = false)
    {
        TSetupForm f;
        AdaptGroups(image, f, false);
        f.S = Rate;
        f.S2 = "1", f.M2 = "1";
        f.Item[0] = f.Item[2] = f.Item[5] = riT1;
        f.StartMode = StartMode;
        f.StartTime = Start;
        f.StopAt = Stop != 0;
        f.StopTime = Stop;
        f.Ring = bRing;
        setup::TAuditPieces logs(15);
        ASSERT_EQ(CollectSetup(image, f, Now(), logs, false), "");
        TLimitArrays limits;
        limits.RL[1] = 2;
        limits.AL[1] = 1;
        limits.Value1[1] = 20;
        limits.Value2[1] = 25;
        CollectLimits(image, limits, true, true, logs);
        SetupDone(qirwe::cJobWriteRecordSetup);
    }
    std::string State() { return StateText(image).State; }

    // One job of the reader; the stop question is answered No.
    TMessage Reader(int Cmd)
    {
        auto* t = new qirwe::TReaderCommThread(win.Handle(), log.Callback(), logger->PortName());
        thread = t;
        t->Models = &models;
        t->OnAskStopRecording = [] { return false; };
        t->OnTerminate = [this](TThread* done) {
            if (thread == done) thread = nullptr;
        };
        win.Queue().Drain();
        t->Start(Cmd, &moduls);
        return readertest::WaitForReaderJob(win, [this] { return thread; });
    }
    // READ INFO: the recordings the reader lists.
    int ListRecordings()
    {
        moduls.Clear();
        const TMessage m = Reader(cmdREAD_INFO);
        EXPECT_EQ(m.wParam, WPARAM(tmDONE)) << m.lParam;
        return moduls.Count() ? moduls.GetItem(0)->Count() : -1;
    }
    // The newest recording downloaded (READ INFO, READ DATA).
    TRecord& DownloadNewest()
    {
        ListRecordings();
        EXPECT_EQ(moduls.Count(), 1);
        moduls.GetItem(0)->GetItem(0)->FSelected = true;
        const TMessage m = Reader(cmdREAD_DATA);
        EXPECT_EQ(m.wParam, WPARAM(tmDONE)) << m.lParam;
        return *moduls.GetItem(0)->GetItem(0);
    }
    // The samples the simulated logger recorded on channel Ch.
    std::vector<sim::TSimSample> RecordedOn(uint32_t Ch)
    {
        return logger->Modify([&] { return readertest::OfChannel(model->Recorded, Ch); });
    }
    // The downloaded recording holds what the logger recorded, channel by
    // channel: the same count, times and values; on T(p) the limit of the set-up.
    void ExpectRecorded(TRecord& r, const std::vector<int>& Channels, int64_t Period)
    {
        const qirwe::TQir& q = *moduls.GetItem(0)->FQir;
        for (int ch : Channels) {
            SCOPED_TRACE("channel " + std::to_string(ch));
            const auto rec = RecordedOn(uint32_t(ch));
            const qirwe::TDataChannel* d = r.Channel(ch);
            ASSERT_TRUE(d);
            ASSERT_FALSE(rec.empty());
            ASSERT_EQ(d->Count(), rec.size());
            for (size_t i = 0; i < rec.size(); ++i) {
                ASSERT_EQ(d->GetItem(i).FTime, rec[i].Time) << i;
                ASSERT_FLOAT_EQ(d->GetItem(i).FValue, q.CalcChValue(ch, rec[i].Value)) << i;
                if (i > 0 && ch != 14) {
                    ASSERT_EQ(rec[i].Time - rec[i - 1].Time, Period) << i;
                }
            }
        }
        EXPECT_EQ(r.Channel(1)->FLIMIT.READ, 1);
        EXPECT_EQ(r.Channel(1)->FLIMIT.RL, 2);
        EXPECT_EQ(r.Channel(1)->FLIMIT.AL, 1);
        EXPECT_FLOAT_EQ(r.Channel(1)->FLIMIT.VALUE1, 20.0f);
        EXPECT_FLOAT_EQ(r.Channel(1)->FLIMIT.VALUE2, 25.0f);
    }
    // The downloaded recording saved as the reader names and saves it; the file.
    std::string Save()
    {
        qirwe::TFiles files;
        qirwe::PlanFiles(moduls, files, false);
        EXPECT_EQ(files.Count(), 1);
        if (files.Count() != 1) return {};
        files.GetItem(0)->FName = qirwe::MakeFileName(files, 0, FDir.string() + "/", "QIR", ".qir");
        const std::string name = files.GetItem(0)->FName;
        auto* t = new qirwe::TSaveFileThread(win.Handle(), nullptr, nullptr);
        t->sQir = "QIR";
        t->ProgramFile = "/opt/qir/qirwe_reader";
        win.Queue().Drain();
        t->Start(&files);
        TMessage m;
        while (win.Queue().Wait(m, 20000))
            if (m.Msg == WM_WORK_THREAD && (m.wParam == tmDONE || m.wParam == tmERROR)) break;
        EXPECT_EQ(m.wParam, WPARAM(tmDONE)) << m.lParam;
        return name;
    }

    TFakeClockScope clock;
    TQueueWindow win;
    TLog log;
    std::shared_ptr<sim::TSimQirWeLogger> model;
    std::unique_ptr<sim::TSimLogger> logger;
    qirwe::TQir image; // the set-up's logger image
    qirwe::TQirList models;
    TModuls moduls;
    TThread* thread = nullptr;
};

TEST_F(QirWeRecording, AnImmediateStartRecordsUntilStoppedAndTheReaderDownloadsIt)
{
    SetupDone(qirwe::cJobRead);
    EXPECT_EQ(State(), rsSetInactive.Text());
    EXPECT_EQ(ListRecordings(), 2);
    WriteSetup("10", smImmediately);
    EXPECT_EQ(State(), rsSetRecActive.Text());
    const double started = Now();

    Advance(2 * 3600);
    SetupDone(qirwe::cJobRead);
    EXPECT_EQ(State(), rsSetRecActive.Text());
    SetupDone(qirwe::cJobStopAndRead);
    EXPECT_EQ(State(), rsSetInactive.Text());

    TRecord& r = DownloadNewest();
    EXPECT_EQ(moduls.GetItem(0)->Count(), 3); // the two the logger had, and the new one
    ExpectRecorded(r, {0, 1, 5, 6, 7, 14}, 10 * cSec);
    EXPECT_GE(RecordedOn(1).size(), 720u);
    // The first sample at the start, on the logger's clock (set to the PC's
    // whole second by the write).
    EXPECT_NEAR(TicksToDays(RecordedOn(1).front().Time) + Date2000, started, 2.0 / 86400);

    const std::string file = Save();
    const std::string stamp = FormatDateTime("yymmdd_hhnnss", TicksToDays(RecordedOn(0).front().Time) + Date2000);
    EXPECT_EQ(std::filesystem::path(file).filename().string(), "QIR4711_" + stamp + ".qir");

    TDataBase db{nullptr, nullptr};
    vfix::LoadShown(db, file);
    ASSERT_EQ(db.Curve_Count(), 6);
    const TChartSeries& t = *db.Chart().Series[1];
    ASSERT_EQ(t.Count(), RecordedOn(1).size());
    EXPECT_NEAR(t.X(1) - t.X(0), 10.0, 1e-6);
    EXPECT_FLOAT_EQ(t.Y(3), image.CalcChValue(1, RecordedOn(1)[3].Value));
}

// "Start am": the set-up shows the start ahead, then the recording, then its
// end at "Stopp am"; the download starts at that minute and ends before the stop.
TEST_F(QirWeRecording, AStartAtATimeWaitsForItAndAStopTimeEndsTheRecording)
{
    SetupDone(qirwe::cJobRead);
    const double minute = 1.0 / 1440;
    const double start = std::floor(Now() / minute + 2) * minute; // a whole minute, at least one ahead
    const double stop = start + 10 * minute;
    WriteSetup("10", smAtTime, start, stop);
    EXPECT_EQ(State(), rsSetRecStarts.Text());
    EXPECT_EQ(StateText(image).Detail, rsSetOnDate.Text() + " " + FormatDateTime(" ddddd HH:mm", start));
    EXPECT_EQ(FreeCapacityText(image).substr(0, 5), "100% ");

    Advance((start - Now()) * 86400 - 5);
    SetupDone(qirwe::cJobRead);
    EXPECT_EQ(State(), rsSetRecStarts.Text());
    Advance(35);
    SetupDone(qirwe::cJobRead);
    EXPECT_EQ(State(), rsSetRecActive.Text());
    Advance(11 * 60);
    SetupDone(qirwe::cJobRead);
    EXPECT_EQ(State(), rsSetInactive.Text());

    TRecord& r = DownloadNewest();
    ExpectRecorded(r, {0, 1, 5, 6, 7, 14}, 10 * cSec);
    const auto rec = RecordedOn(1);
    ASSERT_EQ(rec.size(), 60u); // 10 minutes at 10 s
    EXPECT_EQ(rec.front().Time, std::llround((start - Date2000) * 86400) * cSec);
    EXPECT_EQ(r.FStartTime, rec.front().Time);
}

// The push-button starts and stops a recording that is set up to start by it.
TEST_F(QirWeRecording, ThePushButtonStartsAndStops)
{
    SetupDone(qirwe::cJobRead);
    WriteSetup("10", smButton);
    EXPECT_EQ(State(), rsSetRecStarts.Text());
    EXPECT_EQ(StateText(image).Detail, rsSetByButton.Text());
    Advance(60);
    logger->Modify([&] { model->PressButton(); });
    Advance(95);
    SetupDone(qirwe::cJobRead);
    EXPECT_EQ(State(), rsSetRecActive.Text());
    logger->Modify([&] { model->PressButton(); });
    SetupDone(qirwe::cJobRead);
    EXPECT_EQ(State(), rsSetInactive.Text());
    EXPECT_EQ(RecordedOn(1).size(), 10u);
}

// The free capacity follows the fill, a format empties the memory.
TEST_F(QirWeRecording, TheFreeCapacityFollowsTheFillAndAFormatEmptiesTheMemory)
{
    SetupDone(qirwe::cJobRead);
    model->KeepSamples = false;
    WriteSetup("1", smImmediately);
    EXPECT_EQ(FreeCapacityText(image).substr(0, 5), "100% ");
    // 3 h at 1 s of five channels and the battery: 54036 samples, 239 on the
    // start page and 261 on each further one, 208 of the 8192 pages.
    Advance(3 * 3600);
    SetupDone(qirwe::cJobRead);
    EXPECT_EQ(FreeCapacityText(image).substr(0, 4), "97% ");
    SetupDone(qirwe::cJobStopAndRead);
    EXPECT_EQ(ListRecordings(), 3);
    EXPECT_EQ(moduls.GetItem(0)->GetPageCount(0), 208);

    SetupDone(qirwe::cJobFormat);
    EXPECT_EQ(ListRecordings(), 0);
    SetupDone(qirwe::cJobRead);
    EXPECT_EQ(FreeCapacityText(image).substr(0, 5), "100% ");
    // The next recording begins on the empty memory.
    WriteSetup("10", smImmediately);
    Advance(60);
    SetupDone(qirwe::cJobStopAndRead);
    EXPECT_EQ(ListRecordings(), 1);
}

// A full memory ends the recording when the ring memory is off, or is
// overwritten from its oldest page on when it is on.
TEST_F(QirWeRecording, AFullMemoryStopsTheRecordingOrTheRingGoesOn)
{
    model->KeepSamples = false;
    for (bool ring : {false, true}) {
        SCOPED_TRACE(ring ? "ring" : "stop when full");
        SetupDone(qirwe::cJobRead);
        WriteSetup("1", smImmediately, 0, 0, ring);
        Advance(7 * 86400); // beyond the 8192 pages
        // Millions of samples: written here, so that no request waits for them.
        logger->Modify([&] { model->CatchUp(); });
        SetupDone(qirwe::cJobRead);
        EXPECT_EQ(FreeCapacityText(image).substr(0, 2), "0%");
        EXPECT_EQ(State(), ring ? rsSetRecActive.Text() : rsSetInactive.Text());
        EXPECT_EQ(bool(image.REC_CTRL & 0x40), !ring);
        if (ring) SetupDone(qirwe::cJobStopAndRead);
        // The recording fills the whole memory; nothing older is left.
        ASSERT_EQ(ListRecordings(), 1);
        EXPECT_EQ(moduls.GetItem(0)->GetPageCount(0), 8192);
    }
}

} // namespace
