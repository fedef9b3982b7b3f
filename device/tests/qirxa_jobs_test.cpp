/*
 * Runs communication jobs against a simulated base station and checks the requests on the line,
 * the end message in the window queue, and the state left in CurrentQirXa() or the simulator.
 * Begin or Run starts a thread that talks to the logger's port, reports its end and frees itself.
 * The mark framesBefore limits Requests, Frames and FramesSince to the last job. Sensor jobs need
 * ReadList first, because they take their data from the shared list and their sensor argument is
 * an index into it. Pauses and tick counts use a fake clock.
 */
#include "device/uSetupCommThreadQirXa.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "device/DeviceConstants.h"
#include "device/tests/CommTestSupport.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "sim/SimClock.h"
#include "sim/SimQirXa.h"

namespace {

using namespace commtest;
using namespace qirxa;
using TReqs = std::vector<std::string>;

// The thread object deletes itself, so a test cannot ask it whether it is gone. The shared TFreed
// signal outlives the object and answers that instead.
class TTestThread : public TSetupCommThread_QirXa {
public:
    TTestThread(HWND h, TAddReport r, const std::string& port, std::shared_ptr<TFreed> freed)
        : TSetupCommThread_QirXa(h, std::move(r), port), FFreed(std::move(freed))
    {
    }
    ~TTestThread() override { FFreed->Set(); }

private:
    std::shared_ptr<TFreed> FFreed;
};

class QirXaJobs : public ::testing::Test {
protected:
    // Members are built in declaration order: the clock before anything that reads the time, and
    // the model before the logger that serves it. CurrentQirXa() outlives the fixture, so it is
    // emptied here and again in the destructor.
    QirXaJobs() : model(sim::MakeQirXaSystem(880011)), logger(sim::TFamily::Crc8, model)
    {
        CurrentQirXa().Clear();
        CurrentQirXa().SN = 0;
        // A tick count well past the trigger interval, as on a running PC.
        clock.clock->Advance(100000);
    }
    ~QirXaJobs() override { CurrentQirXa().Clear(); }

    // Starts a job without waiting for it. The returned pointer is owned by the thread itself:
    // never delete it, and use it only while the job is certain to be running.
    TTestThread* Begin(int job, int sensor)
    {
        // Messages left by an earlier job would otherwise be taken for the end of this one.
        win.Queue().Drain();
        framesBefore = logger.Frames().size();
        freed = std::make_shared<TFreed>();
        auto* t = new TTestThread(win.Handle(), log.Callback(), logger.PortName(), freed);
        t->Start(job, sensor);
        return t;
    }
    // Waits for the end message and then for the thread's destructor, so one job's thread does not
    // overlap the next.
    TMessage Run(int job, int sensor = 0)
    {
        Begin(job, sensor);
        TMessage end = WaitJobEnd(win);
        EXPECT_TRUE(freed->Wait(5000)) << "the thread did not free itself";
        return end;
    }
    void ExpectDone(int job, int sensor = 0)
    {
        TMessage m = Run(job, sensor);
        EXPECT_EQ(m.wParam, tmDONE) << "job " << job << " error " << m.lParam << " " << m.sText;
        // A tmDONE message carries the job number in lParam, whereas tmERROR carries the error
        // code there.
        EXPECT_EQ(m.lParam, job);
    }
    void ExpectError(int job, int sensor, int code)
    {
        TMessage m = Run(job, sensor);
        EXPECT_EQ(m.wParam, tmERROR) << "job " << job;
        EXPECT_EQ(m.lParam, code) << "job " << job;
    }
    // The requests of the last job as "cmd/sub", or "cmd/sub:d0" for the
    // requests that address a slot.
    TReqs Requests() const
    {
        TReqs r;
        auto frames = logger.Frames();
        for (size_t i = framesBefore; i < frames.size(); ++i) {
            const auto& f = frames[i];
            if (f.Kind != sim::TFrameKind::Request) continue;
            // Only the low six bits of the first byte are the command, so the upper two are masked
            // off before comparing.
            const int cmd = f.Bytes[0] & 0x3F;
            std::string s = std::to_string(cmd) + "/" + std::to_string(f.Bytes[1]);
            // These are the requests whose first data byte is a slot: command 2 with sub 3 for
            // slot 0 becomes "2/3:0", while the reset stays "6/2".
            if ((cmd == 2 || cmd == 8 || cmd == 9 || (cmd == 7 && f.Bytes[1] != 0) || (cmd == 6 && f.Bytes[1] == 10)))
                s += ":" + std::to_string(f.Bytes[2]);
            r.push_back(s);
        }
        return r;
    }
    // Returns the raw requests of the last job that match q. Byte 0 holds the command and byte 1
    // the sub-command, so data byte dN is at index N + 2.
    std::vector<std::array<uint8_t, 8>> Frames(TRequest q) const
    {
        std::vector<std::array<uint8_t, 8>> r;
        auto frames = logger.Frames();
        for (size_t i = framesBefore; i < frames.size(); ++i)
            if (frames[i].Kind == sim::TFrameKind::Request && (frames[i].Bytes[0] & 0x3F) == q.Cmd &&
                frames[i].Bytes[1] == q.Sub)
                r.push_back(frames[i].Bytes);
        return r;
    }
    size_t FramesSince() const { return logger.Frames().size() - framesBefore; }
    // The model is also used by the simulated line, so tests read and change it through the
    // logger's Modify and not directly.
    template <class F>
    auto Sim(F&& f) { return logger.Modify([&] { return f(*model); }); }
    void ReadList() { ExpectDone(cJobReadSensors); }

    TFakeClockScope clock;
    TQueueWindow win;
    TLog log;
    std::shared_ptr<sim::TSimQirXa> model;
    sim::TSimLogger logger;
    std::shared_ptr<TFreed> freed;
    size_t framesBefore = 0;
};

TEST_F(QirXaJobs, ReadSensorsSkipsSlotsWithoutASensorAndBuildsTheTree)
{
    ReadList();
    // The first pass asks each slot for its state and stops there for the empty slot 1. The second
    // pass reads channel details: one 8/5 per measurement channel (two, one and none), and 8/6
    // with 8/8 only for slot 0, the one sensor with a calmask.
    const TReqs expected{"1/0", "1/3", "7/0",
        "7/1:0", "8/1:0", "8/21:0", "7/2:0",
        "7/1:1",
        "7/1:2", "8/1:2", "8/21:2", "7/2:2",
        "7/1:3", "8/1:3", "8/21:3", "7/2:3",
        "8/3:0", "8/5:0", "8/5:0", "8/4:0", "8/6:0", "8/8:0",
        "8/3:2", "8/5:2", "8/4:2",
        "8/3:3", "8/4:3"};
    EXPECT_EQ(Requests(), expected);
    EXPECT_EQ(Codes(win), (std::vector<int>{tmBAUDRATE, tmSTARTED, tmDONE}));

    const TQir& q = CurrentQirXa();
    EXPECT_EQ(q.ID_CLASS, 0x6608);
    EXPECT_EQ(q.ID_VER, 0x0102);
    EXPECT_EQ(q.ID_VER_PC, 0x0100);
    EXPECT_EQ(q.SN, 880011u);
    ASSERT_EQ(q.Count(), 3); // slot 1 has no sensor: the list indexes sensors, not slots

    // Item 0 is the radio state pseudo channel, and one item follows per bit of activemask. 0x0006
    // gives channels 1 and 2; 0x0001 gives channel 0, although channelmask 0x000F names four
    // channels.
    struct {
        uint8_t slot, type;
        uint32_t sn;
        uint16_t idClass, idVersion, poweroff, channelmask, activemask, calmask;
        std::vector<uint16_t> types;
        std::vector<uint8_t> channels;
    } const sensors[] = {
        {0, 1, 310001, 0x6609, 0x0103, 600, 0x0006, 0x0006, 0x0004, {ctRfState, ctTemperature, ctHumidity}, {0, 1, 2}},
        {2, 3, 310002, 0x660A, 0x0100, 300, 0x000F, 0x0001, 0x0000, {ctRfState, ctAcceleration}, {0, 0}},
        {3, 0, 310003, 0x6609, 0x0101, 60, 0x0001, 0x0000, 0x0000, {ctRfState}, {0}},
    };
    for (int k = 0; k < 3; ++k) {
        const auto& e = sensors[k];
        const TQirSensor& s = *q.GetItem(k);
        EXPECT_EQ(s.nSensor, e.slot) << k;
        EXPECT_EQ(s.nState, cSlotRegistered) << k;
        EXPECT_EQ(s.nType, e.type) << k;
        EXPECT_EQ(s.nSN, e.sn) << k;
        EXPECT_EQ(s.id_class, e.idClass) << k;
        EXPECT_EQ(s.id_version, e.idVersion) << k;
        EXPECT_EQ(s.nPoweroff, e.poweroff) << k;
        EXPECT_EQ(s.channelmask, e.channelmask) << k;
        EXPECT_EQ(s.activemask, e.activemask) << k;
        EXPECT_EQ(s.calmask, e.calmask) << k;
        // Fatal, because the loop below would otherwise index past the shorter of the two lists.
        ASSERT_EQ(s.Count(), int(e.types.size())) << k;
        for (int c = 0; c < s.Count(); ++c) {
            EXPECT_EQ(s.GetItem(c)->nType, e.types[size_t(c)]) << k << "/" << c;
            EXPECT_EQ(s.GetItem(c)->nChannel, e.channels[size_t(c)]) << k << "/" << c;
        }
    }

    // The device's type 2 is acceleration.
    EXPECT_EQ(q.GetItem(1)->GetItem(1)->GetName(), "ACC");
    EXPECT_EQ(q.GetItem(1)->GetItem(1)->GetUnit(), "g");
    // Only the adjusted channel has its points; the other keeps the identity.
    const TQirChannel& t = *q.GetItem(0)->GetItem(1);
    EXPECT_FALSE(t.bCal);
    EXPECT_EQ(t.A, 1.0);
    EXPECT_EQ(t.B, 0.0);
    const TQirChannel& rh = *q.GetItem(0)->GetItem(2);
    EXPECT_TRUE(rh.bCal);
    EXPECT_EQ(rh.P1soll, 5000);
    EXPECT_EQ(rh.P1ist, 4900);
    EXPECT_EQ(rh.P2soll, 8000);
    EXPECT_EQ(rh.P2ist, 7950);
    // The gain is the set-point span over the measured span: (8000 - 5000) / (7950 - 4900) = 3000
    // / 3050.
    EXPECT_NEAR(rh.A, 30.0 / 30.5, 1e-9);
}

TEST_F(QirXaJobs, ReadSensorsStartsTheListAnew)
{
    ReadList();
    Sim([](sim::TSimQirXa& m) { m.Slots[0].State = 0; });
    ReadList();
    ASSERT_EQ(CurrentQirXa().Count(), 2);
    // With slot 0 empty, the sensor of slot 2 moves up to index 0. Any index held from before the
    // read is therefore out of date.
    EXPECT_EQ(CurrentQirXa().GetItem(0)->nSensor, 2);
}

TEST_F(QirXaJobs, ReadAllValuesReadsLinkQualityAndTriggersAtMostEveryTwoSeconds)
{
    ReadList();
    ExpectDone(cJobReadAllValues);
    // The first poll triggers as well, since the fixture has already moved the clock far past the
    // interval. For each sensor the order is link quality, trigger, values.
    EXPECT_EQ(Requests(), (TReqs{"1/0", "2/3:0", "2/4:0", "2/2:0", "2/3:2", "2/4:2", "2/2:2", "2/3:3", "2/4:3", "2/2:3"}));
    const auto values = Frames(req::Values);
    ASSERT_EQ(values.size(), 3u);
    // d0 slot, d1..d3 the channel numbers of items 1..3 (0 where there is none).
    EXPECT_EQ((std::array<uint8_t, 4>{values[0][2], values[0][3], values[0][4], values[0][5]}),
              (std::array<uint8_t, 4>{0, 1, 2, 0}));
    EXPECT_EQ((std::array<uint8_t, 4>{values[2][2], values[2][3], values[2][4], values[2][5]}),
              (std::array<uint8_t, 4>{3, 0, 0, 0}));

    const TQir& q = CurrentQirXa();
    EXPECT_EQ(q.GetItem(0)->GetItem(0)->iValue, 87);
    EXPECT_EQ(q.GetItem(0)->GetItem(1)->iValue, 0x0170);
    // 0x0170 is 368, and 368 * 0.0625 = 23.0.
    EXPECT_FLOAT_EQ(q.GetItem(0)->GetItem(1)->GetValue(), 23.0f);
    EXPECT_EQ(q.GetItem(0)->GetItem(2)->iValue, 4870);
    EXPECT_EQ(q.GetItem(1)->GetItem(1)->iValue, 0x3C18);
    // iValue keeps the raw word. As a 14-bit two's complement number 0x3C18 is 15384 - 16384 =
    // -1000, which is -1.0 g.
    EXPECT_FLOAT_EQ(q.GetItem(1)->GetItem(1)->GetValue(), -1.0f);
    EXPECT_EQ(q.GetItem(2)->GetItem(0)->iValue, 12);
    EXPECT_EQ(q.GetItem(2)->Count(), 1);

    // Time counts from the last trigger, not from the last poll: 1500 ms is too soon, and 600 more
    // makes 2100 and triggers. After that exactly 2000 is still too soon, and 2001 triggers.
    struct {
        int64_t advanceMs;
        int triggers;
    } const polls[] = {{1500, 0}, {600, 3}, {2000, 0}, {1, 3}};
    for (const auto& p : polls) {
        clock.clock->Advance(p.advanceMs);
        ExpectDone(cJobReadAllValues);
        EXPECT_EQ(Frames(req::Trigger).size(), size_t(p.triggers)) << "after " << p.advanceMs << " ms";
        EXPECT_EQ(Frames(req::LinkQuality).size(), 3u);
    }
}

TEST_F(QirXaJobs, TriggerTimingSurvivesTheWrapOfTheTickCount)
{
    ReadList();
    // The 32-bit tick count wraps between two polls three seconds apart.
    clock.clock->Advance((int64_t(1) << 32) - 100000 - 1000);
    ExpectDone(cJobReadAllValues);
    // The total advance goes from 2^32 - 1000 to 2^32 + 2000. An unsigned 32-bit difference still
    // yields 3000 and triggers; comparing the counts themselves would fail here.
    clock.clock->Advance(3000);
    ExpectDone(cJobReadAllValues);
    EXPECT_EQ(Frames(req::Trigger).size(), 3u);
}

TEST_F(QirXaJobs, SensorJobsOfTheTable)
{
    ReadList();
    TQir& q = CurrentQirXa();
    // Write jobs send what the list holds, so the new values are put there first. Four different
    // bytes in the serial number make a swapped byte order visible.
    q.GetItem(1)->nSN = 0x01020304;
    q.GetItem(1)->nType = 9;
    q.GetItem(1)->nNewFrame = 7;
    q.GetItem(1)->nPoweroff = 0x1234;
    auto& rh = *q.GetItem(0)->GetItem(2);
    rh.P1soll = -200;
    rh.P1ist = -190;
    rh.P2soll = 9000;
    rh.P2ist = 8900;

    // A transfer is the data writes, 6/10 to start, 7/1 until the state changes, and 6/10 again to
    // return to normal. An adjustment sends four writes per measurement channel, so the two
    // channels of sensor 0 make eight. Reading one sensor sends no trigger (2/4).
    struct {
        int job, sensor;
        TReqs requests;
    } const cases[] = {
        // The radio state first: a sensor out of reach is not measured.
        {cJobReadSensorValues, 1, {"1/0", "2/3:2", "2/2:2"}},
        // Only the pseudo channel: channel numbers 0, 0, 0, nothing to store.
        {cJobReadSensorValues, 2, {"1/0", "2/3:3", "2/2:3"}},
        // No measurement channel: nothing to write, and the job succeeds.
        {cJobWriteSensorCal, 2, {"1/0"}},
        {cJobWriteSensorIdentity, 1,
         {"1/0", "9/1:2", "9/2:2", "6/10:2", "7/1:2", "7/1:2", "7/1:2", "6/10:2"}},
        {cJobWriteSensorTiming, 1,
         {"1/0", "9/20:2", "9/21:2", "6/10:2", "7/1:2", "7/1:2", "7/1:2", "6/10:2"}},
        {cJobWriteSensorCal, 0,
         {"1/0", "9/6:0", "9/7:0", "9/8:0", "9/9:0", "9/6:0", "9/7:0", "9/8:0", "9/9:0", "6/10:0", "7/1:0",
          "7/1:0", "7/1:0", "6/10:0"}},
    };
    for (const auto& c : cases) {
        // Sensor 2 has only the pseudo channel, so its radio state must come through each of these
        // jobs unchanged.
        const int16_t rfBefore = q.GetItem(2)->GetItem(0)->iValue;
        const int64_t sleptBefore = clock.clock->TotalSleptMs();
        SCOPED_TRACE("job " + std::to_string(c.job) + " sensor " + std::to_string(c.sensor));
        ExpectDone(c.job, c.sensor);
        EXPECT_EQ(Requests(), c.requests);
        EXPECT_EQ(q.GetItem(2)->GetItem(0)->iValue, rfBefore);
        // Two polls in state 3, each followed by the pause.
        const bool transfer = !Frames(req::Transfer).empty();
        // The third poll finds the transfer finished and is not followed by a pause, hence two
        // pauses for three polls.
        EXPECT_EQ(clock.clock->TotalSleptMs() - sleptBefore, transfer ? 2 * cTransferPollMs : 0);
    }

    EXPECT_EQ(q.GetItem(1)->GetItem(1)->iValue, 0x3C18);
    const auto transfers = Sim([](sim::TSimQirXa& m) { return m.TransferKinds; });
    // The adjustment of sensor 2 had nothing to write, so it started no transfer and left no entry
    // here.
    EXPECT_EQ(transfers, (std::vector<uint8_t>{cTransferIdentity, cTransferTiming, cTransferCal}));
    Sim([&](sim::TSimQirXa& m) {
        // List index 1 is slot 2, because slot 1 is empty.
        const auto& acc = m.Slots[2];
        EXPECT_EQ(acc.Serial, 0x01020304u);
        EXPECT_EQ(acc.Type, 9);
        EXPECT_EQ(acc.Frame, 7);
        EXPECT_EQ(acc.PowerOff, 0x1234);
        EXPECT_EQ(acc.State, cSlotRegistered); // back to normal after the transfer
        const auto& ch = m.Slots[0].Channels[2];
        EXPECT_EQ((std::array<int16_t, 4>{ch.P1Soll, ch.P1Ist, ch.P2Soll, ch.P2Ist}),
                  (std::array<int16_t, 4>{-200, -190, 9000, 8900}));
        EXPECT_EQ(m.Slots[0].Channels[1].P2Soll, 0); // the T channel's points, all 0, written too
        return 0;
    });
    // The serial number goes out low byte first, the power-off time in d3..d4.
    ExpectDone(cJobWriteSensorTiming, 1);
    // Bytes 5 and 6 are d3 and d4, so 0x1234 goes out as 0x34 and then 0x12.
    EXPECT_EQ(Frames(req::WritePowerOff).at(0)[5], 0x34);
    EXPECT_EQ(Frames(req::WritePowerOff).at(0)[6], 0x12);
    // Read back, the written values are the sensor's.
    ReadList();
    EXPECT_EQ(q.GetItem(1)->nSN, 0x01020304u);
    EXPECT_EQ(q.GetItem(1)->nPoweroff, 0x1234);
    EXPECT_EQ(q.GetItem(0)->GetItem(2)->P1soll, -200);
}

TEST_F(QirXaJobs, RefusalsAndFailures)
{
    ReadList();
    // A bad index is refused before anything is sent. An unknown job gives the same code 4, but
    // only after the 1/0 request. Index 3 fails although slot 3 is occupied, because the list of
    // three sensors ends at index 2.
    struct {
        const char* what;
        int job, sensor;
        int code;
        bool anythingSent;
    } const cases[] = {
        {"values: index past the list", cJobReadSensorValues, 3, 4, false},
        {"adjustment: negative index", cJobWriteSensorCal, -1, 4, false},
        {"timing: the slot number, not the list index", cJobWriteSensorTiming, 3, 4, false},
        {"identity: far outside", cJobWriteSensorIdentity, 1000, 4, false},
        {"unknown job", 10, 0, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectError(c.job, c.sensor, c.code);
        if (c.anythingSent) { EXPECT_EQ(Requests(), TReqs{"1/0"}); }
        else EXPECT_EQ(FramesSince(), 0u);
    }

    // A re-read that finds fewer sensors makes an old index stale.
    Sim([](sim::TSimQirXa& m) { m.Slots[3].State = 0; });
    ReadList();
    // Index 2 was valid until the list shrank to two sensors.
    ExpectError(cJobReadSensorValues, 2, 4);
    EXPECT_EQ(FramesSince(), 0u);

    // Another base station or PC version.
    Sim([](sim::TSimQirXa& m) { m.IdVersionPc = 0x0101; });
    ExpectError(cJobReadSensors, 0, 30);
    EXPECT_EQ(Requests(), TReqs{"1/0"});
    // The version is checked before the list is cleared, so a refused read loses nothing.
    EXPECT_EQ(CurrentQirXa().Count(), 2); // the list stays as it was
}

TEST_F(QirXaJobs, ATransferThatDoesNotEndInSuccessGives44AndStillReturnsToNormal)
{
    ReadList();
    // Three polls still report the transfer as running and the fourth reports its result, which
    // makes four 7/1 requests. A result of 5 is not success.
    Sim([](sim::TSimQirXa& m) {
        m.TransferPolls = 3;
        m.TransferResult = 5;
    });
    CurrentQirXa().GetItem(0)->nSN = 999;
    TMessage m = Run(cJobWriteSensorIdentity, 0);
    EXPECT_EQ(m.wParam, tmERROR);
    EXPECT_EQ(m.lParam, 44);
    EXPECT_EQ(Requests(), (TReqs{"1/0", "9/1:0", "9/2:0", "6/10:0", "7/1:0", "7/1:0", "7/1:0", "7/1:0", "6/10:0"}));
    // Data byte d1 of a 6/10 request is the transfer kind, and the last one must be the return to
    // normal even after a failure.
    EXPECT_EQ(Frames(req::Transfer).back()[3], cTransferNormal);
    // rfind with position 0 matches only at the start, so this tests the beginning of the text and
    // leaves the rest open.
    EXPECT_EQ(GetExceptionText(44, "").rfind("Es ist die Exception 44 aufgetreten !", 0), 0u);
    EXPECT_EQ(Sim([](sim::TSimQirXa& s) { return s.Slots[0].Serial; }), 310001u);
}

TEST_F(QirXaJobs, TerminatingEndsAWaitForATransferThatNeverEnds)
{
    ReadList();
    // So many polls never finish within the test, which leaves Terminate as the only way out of
    // the wait.
    Sim([](sim::TSimQirXa& m) { m.TransferPolls = 1 << 30; });
    TTestThread* t = Begin(cJobWriteSensorTiming, 0);
    ASSERT_TRUE(logger.WaitFrames(
        [](const std::vector<sim::TSimFrame>& f) {
            int polls = 0;
            for (const auto& x : f) polls += (x.Bytes[0] & 0x3F) == 7 && x.Bytes[1] == 1;
            // ReadList leaves four 7/1 requests with at most one reply each, eight frames in all.
            // More than eight proves that this job is already polling.
            return polls > 8;
        },
        10000));
    // The pointer is still valid here because the job cannot have ended by itself.
    t->Terminate();
    TMessage m = WaitJobEnd(win);
    EXPECT_EQ(m.wParam, tmERROR);
    // Termination is reported as an error with code 3, so the window gets an end message in this
    // case too.
    EXPECT_EQ(m.lParam, 3);
    EXPECT_TRUE(freed->Wait(5000));
}

TEST_F(QirXaJobs, ResetUnregistersTheSensors)
{
    ReadList();
    ExpectDone(cJobResetRadio);
    EXPECT_EQ(Requests(), (TReqs{"1/0", "6/2"}));
    ReadList();
    EXPECT_EQ(CurrentQirXa().Count(), 0);
}

// The base station hears no answer from a sensor out of reach: a measurement
// and every write to it fail, while the online poll still reads its radio state.
TEST_F(QirXaJobs, ASensorOutOfReachIsNeitherMeasuredNorWritten)
{
    ReadList();
    Sim([](sim::TSimQirXa& m) {
        m.Slots[2].LinkQuality = 0;
        m.TransferPolls = 1;
    });
    TQirSensor& acc = *CurrentQirXa().GetItem(1);
    // A marker value: if it is still there after the failed job, no measurement was stored.
    acc.GetItem(1)->iValue = 77;
    // The job stops after the link quality of 0, so the values request 2/2 is not sent.
    ExpectError(cJobReadSensorValues, 1, 44);
    EXPECT_EQ(Requests(), (TReqs{"1/0", "2/3:2"}));
    EXPECT_EQ(acc.GetItem(1)->iValue, 77);

    acc.GetItem(1)->P1soll = 123;
    acc.nNewFrame = 9;
    acc.nSN = 4242;
    for (int job : {cJobWriteSensorCal, cJobWriteSensorTiming, cJobWriteSensorIdentity}) {
        SCOPED_TRACE(job);
        ExpectError(job, 1, 44);
        // Fatal, since back() on an empty vector is undefined.
        ASSERT_FALSE(Frames(req::Transfer).empty());
        EXPECT_EQ(Frames(req::Transfer).back()[3], cTransferNormal);
    }
    Sim([](sim::TSimQirXa& m) {
        // The writes were sent, but the sensor keeps its old adjustment, frame and serial number.
        EXPECT_EQ(m.Slots[2].Channels[0].P1Soll, 0);
        EXPECT_EQ(m.Slots[2].Frame, 2);
        EXPECT_EQ(m.Slots[2].Serial, 310002u);
        return 0;
    });

    ExpectDone(cJobReadAllValues);
    EXPECT_EQ(acc.GetItem(0)->iValue, 0);
    // One sensor out of reach does not stop the poll of the others.
    EXPECT_EQ(CurrentQirXa().GetItem(0)->GetItem(0)->iValue, 87);
}

// A reset unregisters every sensor; a moment later those switched on and in
// reach are heard again, each in the slot of its frame number.
TEST_F(QirXaJobs, AfterAResetTheSensorsInReachRegisterInTheSlotOfTheirFrame)
{
    // Registration in the simulator follows this clock, which is separate from the fixture's clock
    // for pauses and tick counts. Only AdvanceSeconds makes sensors register.
    sim::TSimManualClock simTime(Now());
    const double wait = Sim([](sim::TSimQirXa& m) { return m.RegisterSeconds; });
    ReadList();
    CurrentQirXa().GetItem(0)->nNewFrame = 1; // slot 1 is free
    ExpectDone(cJobWriteSensorTiming, 0);
    Sim([](sim::TSimQirXa& m) { m.Slots[2].LinkQuality = 0; });
    ExpectDone(cJobResetRadio);
    ReadList();
    EXPECT_EQ(CurrentQirXa().Count(), 0);
    // Stops 0.1 s short of the registration time; the later step of 0.2 s passes it by 0.1 s.
    simTime.AdvanceSeconds(wait - 0.1);
    ReadList();
    EXPECT_EQ(CurrentQirXa().Count(), 0);
    simTime.AdvanceSeconds(0.2);
    ReadList();
    ASSERT_EQ(CurrentQirXa().Count(), 2); // the sensor out of reach stays away
    EXPECT_EQ(CurrentQirXa().GetItem(0)->nSensor, 1);
    EXPECT_EQ(CurrentQirXa().GetItem(0)->nSN, 310001u);
    EXPECT_EQ(CurrentQirXa().GetItem(0)->Count(), 3); // its channels came along
    EXPECT_EQ(CurrentQirXa().GetItem(1)->nSensor, 3);

    // New frames for sensors of the list, a reset, and the list once they are heard.
    auto newFrames = [&](std::initializer_list<std::pair<int, uint8_t>> Frames) {
        // All frames are written before the single reset, while the list is still the old one, so
        // the sensor indexes stay valid throughout the loop.
        for (auto [sensor, frame] : Frames) {
            CurrentQirXa().GetItem(sensor)->nNewFrame = frame;
            ExpectDone(cJobWriteSensorTiming, sensor);
        }
        ExpectDone(cJobResetRadio);
        simTime.AdvanceSeconds(wait);
        ReadList();
    };
    // Two sensors may swap their frames; a frame beyond the base station's slots is never heard.
    newFrames({{0, 3}, {1, 1}});
    // The sensor in slot 1 moves to 3 and the one in slot 3 moves to 1, so the list order is
    // reversed: 310003 now comes first.
    ASSERT_EQ(CurrentQirXa().Count(), 2);
    EXPECT_EQ(CurrentQirXa().GetItem(0)->nSN, 310003u);
    EXPECT_EQ(CurrentQirXa().GetItem(1)->nSN, 310001u);
    newFrames({{0, 4}});
    // The slots run from 0 to 3, so sensor 310003 with frame 4 is gone and 310001 moves up to
    // index 0.
    ASSERT_EQ(CurrentQirXa().Count(), 1);
    EXPECT_EQ(CurrentQirXa().GetItem(0)->nSN, 310001u);

    // Switched off, none comes back.
    ExpectDone(cJobSwitchOff);
    // Far longer than the registration time, so an empty list means the sensors are off and not
    // merely late.
    simTime.AdvanceSeconds(60);
    ReadList();
    EXPECT_EQ(CurrentQirXa().Count(), 0);
}

TEST_F(QirXaJobs, SwitchOffWaitsBeforeTheReset)
{
    const int64_t sleptBefore = clock.clock->TotalSleptMs();
    ExpectDone(cJobSwitchOff);
    // This job needs no sensor list, so the test runs it without ReadList. The pause checked below
    // lies between 6/11 and 6/2.
    EXPECT_EQ(Requests(), (TReqs{"1/0", "6/11", "6/2"}));
    EXPECT_EQ(clock.clock->TotalSleptMs() - sleptBefore, cSwitchOffWaitMs);
    EXPECT_EQ(Sim([](sim::TSimQirXa& m) { return m.SwitchOffParam; }), cSwitchOffParam);
    EXPECT_EQ(Sim([](sim::TSimQirXa& m) { return m.Resets; }), 1);
}

TEST_F(QirXaJobs, WriteBaseSerialOpensAndClosesTheFactoryBlockWithTheGuard)
{
    ReadList();
    // Four different bytes reveal a wrong byte order, and the set top bit reveals a signed
    // conversion.
    CurrentQirXa().SN = 0xA1B2C3D4;
    ExpectDone(cJobWriteBaseSerial);
    EXPECT_EQ(Requests(), (TReqs{"1/0", "5/7", "5/10", "5/9"}));
    for (TRequest r : {req::FactoryOpen, req::FactoryClose}) {
        const auto f = Frames(r).at(0);
        // The guard bytes are d1 and d2, and both the opening and the closing request must carry
        // them.
        EXPECT_EQ(f[3], device::cGuardG1);
        EXPECT_EQ(f[4], device::cGuardG2);
    }
    EXPECT_EQ(Sim([](sim::TSimQirXa& m) { return m.SerialNumber; }), 0xA1B2C3D4u);
    ReadList();
    EXPECT_EQ(CurrentQirXa().SN, 0xA1B2C3D4u);
}

} // namespace

namespace {

TEST_F(QirXaJobs, RepliesLostOnTheLineAreAskedAgain)
{
    ReadList();
    const int sensors = CurrentQirXa().Count();
    const uint16_t calmask = CurrentQirXa().GetItem(0)->calmask;
    // A bad CRC and a short reply, somewhere inside the next read.
    logger.Inject(sim::TFault::None, 4);
    logger.Inject(sim::TFault::CorruptCrc);
    logger.Inject(sim::TFault::None, 6);
    logger.Inject(sim::TFault::Short);
    ReadList();
    // The list must equal the one from the undisturbed read, so a lost reply may not drop a sensor
    // or an adjustment.
    EXPECT_EQ(CurrentQirXa().Count(), sensors);
    EXPECT_EQ(CurrentQirXa().GetItem(0)->calmask, calmask);
    EXPECT_EQ(CurrentQirXa().GetItem(0)->GetItem(2)->P2ist, 7950);
    // The log entries prove that both faults really struck; without them the test could pass on an
    // undisturbed line.
    EXPECT_TRUE(log.Has("bad crc8"));
    EXPECT_TRUE(log.Has("bad length"));
}

} // namespace
