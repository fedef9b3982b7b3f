// The suite's main task end to end against simulated QirTa, QirSu and QirPe
// loggers that live in time: the set-up's rules and job write a recording
// set-up that starts at once or at a time, time passes, the set-up's job
// stops it, the reader's jobs download it, the save thread writes the file
// and the viewer's load opens it. What each step sees is compared with what
// the logger recorded: the samples it takes at its rate of the room's values.
//
// The PC's clock is a fake one moved by hand, and the simulated loggers take
// their time from it, so minutes of recording pass in no time.
#include "readers/tests/ReaderRig.h"
#include "readers/uReaderCommThreadQirPe.h"
#include "readers/uReaderCommThreadQirTa.h"

#include "datafile/tests/TempDirTest.h"
#include "device/uSetupCommThreadQirPe.h"
#include "device/uSetupCommThreadQirTa.h"
#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "setup/common/uSetupStartStop.h"
#include "setup/common/uSetupTexts.h"
#include "setup/qirpe/uSetupQirPe.h"
#include "setup/qirta/uQirTaSetup.h"
#include "setup/shock/uShockWizard.h"
#include "sim/SimDemo.h"
#include "sim/SimReaderLoggers.h"
#include "viewer/tests/ViewerLoad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using readertest::Collect;
using readertest::OfChannel;
using sim::TSimSample;

namespace {

constexpr int64_t cSec = 1024000;
// The tests begin at a whole minute.
const double cT0 = EncodeDate(2026, 3, 10) + EncodeTime(9, 0, 0, 0);
// The recordings the loggers hold already.
const std::vector<sim::TSimRecordingPlan> cPlans{{sim::SimDays(2024, 5, 14, 12, 0, 0), 600, cSec},
                                                 {sim::SimDays(2024, 5, 14, 13, 30, 15), 30, 10 * cSec}};

double Minutes(int m) { return m / 1440.0; }

// The room at a simulated moment: raw values that change every second.
int16_t RawAt(uint32_t Ch, double Days)
{
    const long s = std::lround((Days - cT0) * 86400);
    switch (Ch) {
    case 0: return int16_t(10000 + s % 100);
    case 1: return int16_t(200 + s % 50);
    case 5: return int16_t(4000 + s % 500);
    case 14: return int16_t(2400 + s % 10);
    default: return 0;
    }
}

// The samples a logger takes of Chs every Rate ticks from Start on, Count times.
std::vector<TSimSample> Expected(const std::vector<uint32_t>& Chs, int64_t Start, int64_t Rate, int Count)
{
    std::vector<TSimSample> r;
    for (int k = 0; k < Count; ++k)
        for (uint32_t ch : Chs) r.push_back({ch, RawAt(ch, sim::SimDaysOfTicks(Start + k * Rate)), Start + k * Rate});
    return r;
}

// One logger on its pty with the set-up's job thread, the reader's jobs and
// the save thread, on the hand-moved time (the simulated loggers live in the
// PC's time, which is the rig's fake clock).
template <class TSim, class TReader, class TSetupThread>
class TLoop {
public:
    explicit TLoop(std::shared_ptr<sim::TSimRecordingMemory<TSim>> Model) : model(Model), rig(Model)
    {
        rig.clock.clock->SetDateTime(cT0);
    }

    void Advance(int Seconds) { rig.clock.clock->Advance(int64_t(Seconds) * 1000); }
    double Now() const { return rig.clock.clock->NowDateTime(); }
    template <class F>
    auto Sim(F&& f)
    {
        return rig.logger->Modify([&] { return f(*model); });
    }

    // One job of the set-up's job thread (Args: its model objects, where it takes them).
    template <class... TArgs>
    bool Setup(int Job, TArgs&... Args)
    {
        const TMessage m =
            commtest::RunFreeingJob<TSetupThread>(win, Job, log.Callback(), rig.logger->PortName(), Args...);
        EXPECT_EQ(m.wParam, tmDONE) << "set-up job " << Job << " error " << m.lParam << " " << m.sText;
        return m.wParam == tmDONE;
    }

    // READ INFO; then READ DATA of the newest record: its samples.
    std::vector<TSimSample> DownloadNewest()
    {
        rig.records.Clear();
        rig.buffers.Clear();
        rig.models.Clear();
        TMessage end = rig.Job(cmdREAD_INFO);
        EXPECT_EQ(end.wParam, tmDONE) << end.sText;
        if (rig.records.Count() == 0) return {};
        rig.records.SetActiveRecNo(0);
        end = rig.Job(cmdREAD_DATA);
        EXPECT_EQ(end.wParam, tmDONE) << end.sText;
        return Collect(rig.buffers);
    }
    const TRecInfoQir& Newest() const { return rig.Rec(0); }

    // The download saved as the reader saves it, then opened by the viewer's load.
    void SaveAndView(const std::string& Dir, TDataBase& Db)
    {
        const auto files = readertest::SaveBuffers(rig.buffers, rig.records, *rig.models.Active(), Dir, "QIR4711_loop",
                                                   4294967040u);
        ASSERT_EQ(files.size(), 1u);
        vfix::LoadShown(Db, files.front());
    }

    std::shared_ptr<sim::TSimRecordingMemory<TSim>> model;
    readertest::TRig<TSim, TReader> rig;
    TQueueWindow win;
    commtest::TLog log;
};

using TTaLoop = TLoop<sim::TSimQirTa, TReaderCommThreadQirTa, TSetupCommThread_QirTa>;
using TPeLoop = TLoop<sim::TSimQirPe, TReaderCommThreadQirPe, TSetupCommThread_QirPeB>;

// The viewer shows what the logger recorded: each channel a curve of its
// samples at their seconds since the start, in the model's units.
void ExpectViewerShows(TDataBase& Db, TQir& Model, const std::vector<TSimSample>& Samples,
                       const std::vector<uint32_t>& Chs)
{
    ASSERT_EQ(Db.Curve_Count(), int(Chs.size()));
    for (size_t k = 0; k < Chs.size(); ++k) {
        const std::vector<TSimSample> s = OfChannel(Samples, Chs[k]);
        const TChartSeries& c = *Db.Chart().Series[k];
        EXPECT_EQ(Db.Curve_NameGet(int(k)), Model.GetChName(uint8_t(Chs[k])));
        ASSERT_EQ(c.Count(), s.size()) << Chs[k];
        for (size_t i = 0; i < s.size(); ++i) {
            EXPECT_NEAR(c.X(i), double(s[i].Time - s.front().Time) / cSec, 1e-6) << Chs[k] << " " << i;
            EXPECT_EQ(c.Y(i), Model.CalcChValue(uint8_t(Chs[k]), s[i].Value)) << Chs[k] << " " << i;
        }
    }
}

class RecordingLoop : public TTempDirTest {};

// The QirTa set-up's model objects for the time of a test.
struct TTaGlobals {
    TTaGlobals() { qirta::CreateQirTaGlobals(List); }
    ~TTaGlobals() { qirta::QirTaImage = qirta::QirTaDevice = nullptr; }
    TQirList List;
    qirta::TQirTa& Image() { return *qirta::QirTaImage; }
};

template <class M>
setup::TRecordingStateText State(const M& Q)
{
    return setup::RecordingStateText(Q.STATE, Q.REC_CTRL, Q.REC_STARTMODE, Q.REC_STARTTIME);
}

// A QirTa (or QirSu) with the two recordings, the pressure sensor and the room of RawAt.
std::shared_ptr<sim::TSimQirTaMemory> QirTaLogger(uint16_t IdClass = 0x6606)
{
    auto m = sim::MakeQirTaWithRecordings(4711, cPlans, IdClass);
    m->ChPresent[0] = true;
    m->MoveTo = [p = m.get()](double Days) {
        for (uint32_t ch : {0u, 1u, 5u}) p->Ch[ch] = RawAt(ch, Days);
    };
    return m;
}

// The QirTa set-up's page after a read, with pressure and humidity at t1 = Rate s.
qirtasetup::TRecordingForm QirTaForm(qirta::TQirTa& Img, int Rate, int StartMode,
                                     qirtasetup::TBuild Build = qirtasetup::bQirTa)
{
    qirtasetup::TRecordingForm f;
    qirtasetup::EnableRecordingControls(Img, f, Build);
    qirtasetup::ShowRecordingFromDevice(Img, f);
    f.Item.fill(0);
    f.Item[qirtasetup::chPressure] = f.Item[qirtasetup::chHumidity] = 1;
    f.H = "0", f.M = "0", f.S = std::to_string(Rate);
    f.StartMode = StartMode;
    f.StartTime = cT0 + Minutes(2);
    f.Ring = true;
    return f;
}

// ---- QirTa and QirSu ----

struct TTaCase {
    const char* Name;
    uint16_t IdClass;
    qirtasetup::TBuild Build;
    bool AtTime;
};

class QirTaRecordingLoop : public RecordingLoop, public ::testing::WithParamInterface<TTaCase> {};

TEST_P(QirTaRecordingLoop, WhatTheSetUpStartsIsRecordedAndDownloaded)
{
    const TTaCase c = GetParam();
    TTaLoop loop(QirTaLogger(c.IdClass));
    TTaGlobals g;
    qirta::TQirTa& img = g.Image();
    ASSERT_TRUE(loop.Setup(qirta::cJobReadAll));
    EXPECT_EQ(qirtasetup::FreeMemoryText(img), "99% ");

    // Pressure and humidity every 10 s, as the set-up's page collects them.
    const qirtasetup::TRecordingForm f =
        QirTaForm(img, 10, c.AtTime ? qirtasetup::smAtTime : qirtasetup::smImmediately, c.Build);
    setup::TAuditPieces logs(18);
    ASSERT_EQ(qirtasetup::CollectRecordSettings(img, f, loop.Now(), logs), "");
    const double written = loop.Now();
    ASSERT_TRUE(loop.Setup(qirta::cJobWriteRecordSetup));

    auto state = [&] { return State(img); };
    if (c.AtTime) {
        // Waiting: the set-up says when it starts, the memory is still free.
        EXPECT_EQ(img.REC_CTRL, 1);
        EXPECT_EQ(state().State, rsSetRecStarts.Text());
        EXPECT_EQ(state().Detail, rsSetOnDate.Text() + " " + FormatDateTime(" ddddd HH:mm", cT0 + Minutes(2)));
        EXPECT_EQ(qirtasetup::FreeMemoryText(img), "100% ");
        loop.Advance(90);
        ASSERT_TRUE(loop.Setup(qirta::cJobReadAll));
        EXPECT_EQ(img.REC_CTRL, 1) << "not before its time";
        loop.Advance(60);
        ASSERT_TRUE(loop.Setup(qirta::cJobReadAll));
    }
    EXPECT_EQ(img.REC_CTRL, 3);
    EXPECT_EQ(state().State, rsSetRecActive.Text());
    EXPECT_EQ(state().Detail, "");
    loop.Advance(c.AtTime ? 65 : 95);
    ASSERT_TRUE(loop.Setup(qirta::cJobStopAndRead));
    EXPECT_EQ(img.REC_CTRL, 0);
    EXPECT_EQ(state().State, rsSetInactive.Text());

    // The reader finds the new recording beside the two it held and downloads it.
    const std::vector<TSimSample> got = loop.DownloadNewest();
    ASSERT_EQ(loop.rig.records.Count(), 3);
    const int64_t start = loop.Newest().FirstTime();
    if (c.AtTime) EXPECT_EQ(start, sim::SimTicksOf(cT0 + Minutes(2)));
    else {
        // At the next whole second after the start request.
        EXPECT_GE(start, sim::SimTicksOf(written));
        EXPECT_LE(start, sim::SimTicksOf(written) + 2 * cSec);
        EXPECT_EQ(start % cSec, 0);
    }
    EXPECT_EQ(got, Expected({0, 1, 5}, start, 10 * cSec, 10));

    TDataBase db(nullptr, nullptr);
    loop.SaveAndView(FDir.string(), db);
    ExpectViewerShows(db, *loop.rig.models.Active(), got, {0, 1, 5});
}

INSTANTIATE_TEST_SUITE_P(Starts, QirTaRecordingLoop,
                         ::testing::Values(TTaCase{"QirTaAtOnce", 0x6606, qirtasetup::bQirTa, false},
                                           TTaCase{"QirTaAtATime", 0x6606, qirtasetup::bQirTa, true},
                                           TTaCase{"QirSuAtOnce", 0x6607, qirtasetup::bQirSu, false},
                                           TTaCase{"QirSuAtATime", 0x6607, qirtasetup::bQirSu, true}),
                         [](const auto& i) { return std::string(i.param.Name); });

// The memory as the logger counts it: a recording that fills the pages still
// free stops there without the ring memory, and goes on over the oldest with it.
class QirTaFullMemory : public RecordingLoop, public ::testing::WithParamInterface<bool> {};

TEST_P(QirTaFullMemory, StopsOrWrapsAsSetUp)
{
    const bool ring = GetParam();
    TTaLoop loop(QirTaLogger());
    loop.Sim([](auto& m) { return m.StopPage = uint16_t(m.LastPage + 3); }); // three pages free
    TTaGlobals g;
    qirta::TQirTa& img = g.Image();
    ASSERT_TRUE(loop.Setup(qirta::cJobReadAll));
    EXPECT_EQ(qirtasetup::FreeMemoryText(img), "0% ");
    qirtasetup::TRecordingForm f = QirTaForm(img, 1, qirtasetup::smImmediately);
    f.Ring = ring;
    setup::TAuditPieces logs(18);
    ASSERT_EQ(qirtasetup::CollectRecordSettings(img, f, loop.Now(), logs), "");
    ASSERT_TRUE(loop.Setup(qirta::cJobWriteRecordSetup));
    loop.Advance(1000);
    ASSERT_TRUE(loop.Setup(qirta::cJobReadAll));
    EXPECT_EQ(qirtasetup::FreeMemoryText(img), "0%");
    if (ring) {
        EXPECT_EQ(img.REC_CTRL, 0x43);
        EXPECT_EQ(State(img).State, rsSetRecActive.Text());
        ASSERT_TRUE(loop.Setup(qirta::cJobStopAndRead));
        EXPECT_EQ(img.REC_CTRL, 0x40);
    } else {
        EXPECT_EQ(img.REC_CTRL, 0x40);
        EXPECT_EQ(State(img).State, rsSetInactive.Text());
    }
    const std::vector<TSimSample> got = loop.DownloadNewest();
    const int rows = int(got.size() / 3);
    EXPECT_EQ(got, Expected({0, 1, 5}, loop.Newest().FirstTime(), cSec, rows));
    if (ring) {
        EXPECT_GT(loop.Newest().GetPageCount(), 3u);
        EXPECT_GE(rows, 1000); // up to the stop
    } else {
        EXPECT_EQ(loop.Newest().GetPageCount(), 3u);
        EXPECT_GT(rows, 200); // what three pages hold
        EXPECT_LT(rows, 400);
    }
}

INSTANTIATE_TEST_SUITE_P(Ring, QirTaFullMemory, ::testing::Bool(),
                         [](const auto& i) { return std::string(i.param ? "RingMemory" : "StopWhenFull"); });

TEST_F(RecordingLoop, TheFreeCapacityFollowsAndAFormatEmptiesTheMemory)
{
    TTaLoop loop(QirTaLogger());
    TTaGlobals g;
    qirta::TQirTa& img = g.Image();
    ASSERT_TRUE(loop.Setup(qirta::cJobReadAll));
    const int freeBefore = img.STOP_PAGE - img.REC_PAGE + 8192;
    EXPECT_EQ(qirtasetup::FreeMemoryText(img), "99% ");
    setup::TAuditPieces logs(18);
    ASSERT_EQ(qirtasetup::CollectRecordSettings(img, QirTaForm(img, 1, qirtasetup::smImmediately), loop.Now(), logs),
              "");
    ASSERT_TRUE(loop.Setup(qirta::cJobWriteRecordSetup));
    loop.Advance(8000);
    ASSERT_TRUE(loop.Setup(qirta::cJobStopAndRead));
    loop.DownloadNewest();
    ASSERT_EQ(loop.rig.records.Count(), 3);
    const int pages = int(loop.Newest().GetPageCount());
    EXPECT_GT(pages, 80);
    EXPECT_EQ(qirtasetup::FreeMemoryText(img), std::to_string((freeBefore - pages) * 100 / 8192) + "% ");
    EXPECT_EQ(qirtasetup::FreeMemoryText(img), "98% ");

    ASSERT_TRUE(loop.Setup(qirta::cJobFormat));
    EXPECT_TRUE(loop.rig.logger->WaitRequests(5, 1, 5000, 2)) << "the restart after the erase";
    ASSERT_TRUE(loop.Setup(qirta::cJobReadAll));
    EXPECT_EQ(qirtasetup::FreeMemoryText(img), "100% ");
    EXPECT_EQ(loop.DownloadNewest(), std::vector<TSimSample>{});
    EXPECT_EQ(loop.rig.records.Count(), 0);
}

TEST_F(RecordingLoop, TheKeyStartsAndStopsARecording)
{
    TTaLoop loop(QirTaLogger());
    TTaGlobals g;
    qirta::TQirTa& img = g.Image();
    ASSERT_TRUE(loop.Setup(qirta::cJobReadAll));
    setup::TAuditPieces logs(18);
    ASSERT_EQ(qirtasetup::CollectRecordSettings(img, QirTaForm(img, 10, qirtasetup::smButton), loop.Now(), logs), "");
    ASSERT_TRUE(loop.Setup(qirta::cJobWriteRecordSetup));
    EXPECT_EQ(img.REC_STOPMODE, 3);
    EXPECT_EQ(State(img).State, rsSetRecStarts.Text());
    EXPECT_EQ(State(img).Detail, rsSetByButton.Text());
    loop.Advance(30);
    ASSERT_TRUE(loop.Setup(qirta::cJobReadAll));
    EXPECT_EQ(img.REC_CTRL, 1) << "it waits for the key";
    const int64_t pressed = sim::SimTicksOf(loop.Now());
    loop.Sim([](auto& m) { return (m.PressKey(), 0); });
    loop.Advance(45);
    ASSERT_TRUE(loop.Setup(qirta::cJobReadAll));
    EXPECT_EQ(State(img).State, rsSetRecActive.Text());
    loop.Sim([](auto& m) { return (m.PressKey(), 0); });
    ASSERT_TRUE(loop.Setup(qirta::cJobReadAll));
    EXPECT_EQ(State(img).State, rsSetInactive.Text());
    const std::vector<TSimSample> got = loop.DownloadNewest();
    EXPECT_GE(loop.Newest().FirstTime(), pressed) << "from the second after the press";
    EXPECT_LE(loop.Newest().FirstTime(), pressed + cSec);
    EXPECT_EQ(got, Expected({0, 1, 5}, loop.Newest().FirstTime(), 10 * cSec, 5));
}

TEST_F(RecordingLoop, TheKeyMarksARunningRecording)
{
    TTaLoop loop(QirTaLogger());
    TTaGlobals g;
    qirta::TQirTa& img = g.Image();
    ASSERT_TRUE(loop.Setup(qirta::cJobReadAll));
    qirtasetup::TRecordingForm f = QirTaForm(img, 10, qirtasetup::smImmediately);
    f.Marker = true;
    setup::TAuditPieces logs(18);
    ASSERT_EQ(qirtasetup::CollectRecordSettings(img, f, loop.Now(), logs), "");
    ASSERT_TRUE(loop.Setup(qirta::cJobWriteRecordSetup));
    loop.Advance(25);
    const int64_t pressed = sim::SimTicksOf(loop.Now()) / 1000 * 1000;
    loop.Sim([](auto& m) { return (m.PressKey(), 0); });
    loop.Advance(20);
    ASSERT_TRUE(loop.Setup(qirta::cJobStopAndRead));
    const std::vector<TSimSample> marks = OfChannel(loop.DownloadNewest(), 16);
    EXPECT_EQ(marks, (std::vector<TSimSample>{{16, 0, pressed - 1}, {16, 1, pressed}, {16, 0, pressed + 1}}));
}

// ---- QirPe ----

// The recording page of a QirPe set-up as read, with only the pressure and
// humidity groups ticked, on timer 1 every Seconds s.
setup::TRecordingForm QirPeForm(qirpe::TQirPe& Img, const char* Seconds)
{
    setup::TRecordingForm f;
    setup::EnableRecordingControls(Img, f);
    setup::ShowRecordingFromDevice(Img, f);
    f.Item.fill(0);
    f.Item[0] = f.Item[2] = 1;
    f.H = f.H2 = "0", f.M = f.M2 = "0", f.S = f.S2 = Seconds;
    return f;
}

class QirPeRecordingLoop : public RecordingLoop, public ::testing::WithParamInterface<bool> {};

TEST_P(QirPeRecordingLoop, WhatTheSetUpStartsIsRecordedAndDownloaded)
{
    const bool atTime = GetParam();
    auto m = sim::MakeQirPeWithRecordings(4711, cPlans);
    m->Present[0] = m->Present[14] = true;
    m->MoveTo = [p = m.get()](double Days) {
        for (uint32_t ch : {0u, 1u, 5u, 14u}) p->Values[ch] = RawAt(ch, Days);
    };
    TPeLoop loop(m);
    qirpe::TQirPe img, dev;
    ASSERT_TRUE(loop.Setup(qirpe::cJobReadAll, img, dev));

    // Pressure and humidity every 10 s; the battery goes with t1, every 300 s at most.
    setup::TRecordingForm f = QirPeForm(img, "10");
    f.StartMode = atTime ? setup::smAtTime : setup::smImmediately;
    f.StartTime = cT0 + Minutes(2);
    f.Ring = true;
    setup::TAuditPieces logs(15);
    ASSERT_EQ(setup::CollectRecording(img, f, loop.Now(), logs), "");
    const double written = loop.Now();
    ASSERT_TRUE(loop.Setup(qirpe::cJobWriteSetup, img, dev));
    if (atTime) {
        EXPECT_EQ(State(img).State, rsSetRecStarts.Text());
        loop.Advance(90);
        ASSERT_TRUE(loop.Setup(qirpe::cJobReadAll, img, dev));
        EXPECT_EQ(img.REC_CTRL, 1);
        loop.Advance(60);
        ASSERT_TRUE(loop.Setup(qirpe::cJobReadAll, img, dev));
    }
    EXPECT_EQ(State(img).State, rsSetRecActive.Text());
    loop.Advance(atTime ? 65 : 95);
    ASSERT_TRUE(loop.Setup(qirpe::cJobStopAndRead, img, dev));
    EXPECT_EQ(State(img).State, rsSetInactive.Text());

    const std::vector<TSimSample> got = loop.DownloadNewest();
    ASSERT_EQ(loop.rig.records.Count(), 3);
    const int64_t start = loop.Newest().FirstTime();
    if (atTime) EXPECT_EQ(start, sim::SimTicksOf(cT0 + Minutes(2)));
    else {
        EXPECT_GE(start, sim::SimTicksOf(written));
        EXPECT_LE(start, sim::SimTicksOf(written) + 2 * cSec);
    }
    std::vector<TSimSample> want = Expected({0, 1, 5}, start, 10 * cSec, 10);
    want.insert(want.begin() + 3, {14, RawAt(14, sim::SimDaysOfTicks(start)), start});
    EXPECT_EQ(got, want);

    TDataBase db(nullptr, nullptr);
    loop.SaveAndView(FDir.string(), db);
    ExpectViewerShows(db, *loop.rig.models.Active(), got, {0, 1, 5, 14});
}

// A QirPe is read while it goes on recording: the page it fills comes too.
TEST_F(RecordingLoop, AQirPeIsReadWhileItRecords)
{
    auto m = sim::MakeQirPeWithRecordings(4711, cPlans);
    m->Present[0] = true;
    m->MoveTo = [p = m.get()](double Days) {
        for (uint32_t ch : {0u, 1u, 5u}) p->Values[ch] = RawAt(ch, Days);
    };
    TPeLoop loop(m);
    qirpe::TQirPe img, dev;
    ASSERT_TRUE(loop.Setup(qirpe::cJobReadAll, img, dev));
    setup::TRecordingForm f = QirPeForm(img, "1");
    setup::TAuditPieces logs(15);
    ASSERT_EQ(setup::CollectRecording(img, f, loop.Now(), logs), "");
    ASSERT_TRUE(loop.Setup(qirpe::cJobWriteSetup, img, dev));
    loop.Advance(300); // more than one page of samples
    loop.rig.answer = false; // let it record
    const int64_t now = sim::SimTicksOf(loop.Now());
    const std::vector<TSimSample> got = loop.DownloadNewest();
    EXPECT_EQ(loop.rig.asked, 1);
    EXPECT_GT(loop.Newest().GetPageCount(), 1u);
    const int64_t start = loop.Newest().FirstTime();
    const int rows = int((now - start) / cSec) + 1;
    EXPECT_EQ(got, Expected({0, 1, 5}, start, cSec, rows));
    ASSERT_TRUE(loop.Setup(qirpe::cJobReadAll, img, dev));
    EXPECT_EQ(State(img).State, rsSetRecActive.Text());
}

INSTANTIATE_TEST_SUITE_P(Starts, QirPeRecordingLoop, ::testing::Bool(),
                         [](const auto& i) { return std::string(i.param ? "AtATime" : "AtOnce"); });

// ---- the acceleration sensor: fast lines, peaks, shocks ----

// The room's acceleration as the simulated sensor gives it, at a logger time.
int16_t AccRawAt(int Axis, int64_t Ticks)
{
    const double s = (sim::SimDaysOfTicks(Ticks) - cT0) * 86400;
    return int16_t(std::lround(std::clamp(sim::DemoAcceleration(Axis, s) * sim::cSimAccRawPerG, -8191.0, 8191.0)));
}

// A QirTa with the acceleration sensor on the desk of the demonstration,
// whose knocks come every two minutes from cT0 + 1 min on.
std::shared_ptr<sim::TSimQirTaMemory> AccLogger()
{
    auto m = sim::MakeQirTaWithRecordings(4711, cPlans);
    sim::AddAccelerationSensor(*m);
    return m;
}

void ExpectAxes(const std::vector<TSimSample>& Got, const std::vector<int64_t>& Times, int64_t TimeTolerance)
{
    for (uint32_t ch : {2u, 3u, 4u}) {
        const std::vector<TSimSample> s = OfChannel(Got, ch);
        ASSERT_EQ(s.size(), Times.size()) << ch;
        for (size_t i = 0; i < s.size(); ++i) {
            EXPECT_NEAR(double(s[i].Time), double(Times[i]), double(TimeTolerance)) << ch << " " << i;
            EXPECT_NEAR(s[i].Value, AccRawAt(int(ch - 2), Times[i]), 1) << ch << " " << i;
        }
    }
}

// A QirTa with the acceleration sensor on the demonstration's desk, read by
// the set-up once.
class AccelerationLoop : public RecordingLoop {
protected:
    AccelerationLoop() : loop(AccLogger())
    {
        loop.Sim([&](auto&) { return (sim::MakeLive(loop.model), 0); });
    }
    void SetUp() override
    {
        RecordingLoop::SetUp();
        ASSERT_TRUE(loop.Setup(qirta::cJobReadAll));
    }
    // The set-up's page with the acceleration alone, at its item Item, started
    // at cT0 + 2 min; the recording set-up written.
    void Start(int Item)
    {
        qirtasetup::TRecordingForm f = QirTaForm(img, 10, qirtasetup::smAtTime);
        f.Item.fill(0);
        f.Item[qirtasetup::chAcc] = Item;
        setup::TAuditPieces logs(18);
        ASSERT_EQ(qirtasetup::CollectRecordSettings(img, f, loop.Now(), logs), "");
        ASSERT_TRUE(loop.Setup(qirta::cJobWriteRecordSetup));
    }
    TTaLoop loop;
    TTaGlobals g;
    qirta::TQirTa& img = g.Image();
};

TEST_F(AccelerationLoop, FastLinesAtTheirRate)
{
    Start(8); // "~  25 Hz"
    EXPECT_EQ(img.REC_FAST, qirta::cFAST_ACC);
    loop.Advance(185); // over the knock at cT0 + 3 min
    const int64_t start = sim::SimTicksOf(cT0 + Minutes(2)), stop = sim::SimTicksOf(loop.Now());
    ASSERT_TRUE(loop.Setup(qirta::cJobStopAndRead));
    const std::vector<TSimSample> got = loop.DownloadNewest();
    std::vector<int64_t> times;
    for (int64_t t = start; t <= stop; t += 40960) times.push_back(t);
    ExpectAxes(got, times, 0);
    const auto z = OfChannel(got, 4);
    EXPECT_GT(std::max_element(z.begin(), z.end(), [](auto& a, auto& b) { return a.Value < b.Value; })->Value, 512)
        << "the knock";
}

TEST_F(AccelerationLoop, PeaksOfTheAxesSinceTheLastSample)
{
    Start(qirtasetup::cAccPeakItem);
    EXPECT_EQ(img.REC_FAST, qirta::cPEAK_ACC);
    loop.Advance(195);
    ASSERT_TRUE(loop.Setup(qirta::cJobStopAndRead));
    const std::vector<TSimSample> z = OfChannel(loop.DownloadNewest(), 4);
    ASSERT_EQ(z.size(), 8u); // 2:00 .. 3:10 every 10 s
    for (size_t i = 0; i < z.size(); ++i) {
        EXPECT_EQ(z[i].Time, sim::SimTicksOf(cT0 + Minutes(2)) + int64_t(i) * 10 * cSec);
        // The knock at 3:00 rings out after it: the sample at 3:10 holds its peak.
        if (i < 7) EXPECT_NEAR(z[i].Value, 256, 8) << i;
        else EXPECT_GT(z[i].Value, 1500) << i;
    }
}

TEST_F(AccelerationLoop, AShockRecordingCatchesTheKnock)
{
    ASSERT_TRUE(shock::HasAccelerationSensor(img));
    // The shock wizard: 4 g at 1600 Hz, no further channels, start at a time.
    shock::TWizardChoices w = shock::QirToWizard(img);
    w.LevelIndex = 2;
    w.RateIndex = 4;
    for (auto& c : w.Channels) c.Checked = false;
    w.StartChoice = shock::scAtTime;
    w.StartDate = w.StartTime = cT0 + Minutes(2);
    shock::WizardToQir(w, img);
    std::string msg;
    ASSERT_TRUE(shock::CheckStartStopTimes(img, loop.Now(), msg)) << msg;
    ASSERT_TRUE(loop.Setup(qirta::cJobWriteRecordSetup));
    loop.Advance(200);
    ASSERT_TRUE(loop.Setup(qirta::cJobReadAll));
    EXPECT_TRUE(qirtasetup::ShockModeWarning(img)) << "recording in shock mode";
    ASSERT_TRUE(loop.Setup(qirta::cJobStopAndRead));

    // The event as the sensor gave it: the lines before the first one past
    // 4 g, then until the axes have stayed within it for a while.
    const int64_t start = sim::SimTicksOf(cT0 + Minutes(2)), dt = 640;
    const int16_t level = 4 * 256;
    auto over = [&](int64_t t) {
        for (int a = 0; a < 3; ++a)
            if (std::abs(AccRawAt(a, t)) > level) return true;
        return false;
    };
    int64_t j = 0;
    while (!over(start + j * dt)) ++j;
    std::vector<int64_t> times;
    for (int64_t k = j - sim::cSimShockPreLines; k <= j; ++k) times.push_back(start + k * dt);
    for (int quiet = 0; quiet < sim::cSimShockQuietLines;) {
        times.push_back(start + (++j) * dt);
        quiet = over(times.back()) ? 0 : quiet + 1;
    }
    EXPECT_NEAR(double(times.front()), double(sim::SimTicksOf(cT0 + Minutes(3))), 20 * cSec / 1000.0);
    // Block times count 1/1024 s, so the line times come back within one of them.
    ExpectAxes(loop.DownloadNewest(), times, 1000);
}

} // namespace
