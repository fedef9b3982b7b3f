/*
 * Runs the QirWe set-up jobs against a simulated logger and checks both ends: the requests sent on
 * the line, and what the model and the simulator hold afterwards. FillLogger gives the simulator
 * known contents. The fixture starts one self-freeing thread per job on the logger's port, and Run
 * waits for its end message and then for the thread to be gone. Time comes from a fake clock, so
 * pauses can be counted in exact milliseconds. Most tests begin with ReadFirst, because many jobs
 * refuse a logger whose serial number differs from the one in the model.
 */
#include "device/uSetupCommThreadQirWe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "device/DeviceConstants.h"
#include "device/tests/CommTestSupport.h"
#include "device/uDeviceSettings.h"
#include "device/uQirClock.h"
#include "sim/SimQirWe.h"
#include "sim/SimReaderLoggers.h"
#include "sim/SimReaderMemory.h"

namespace {

using namespace commtest;
using namespace qirwe;
using TSeq = std::vector<std::string>;

using TTestThread = TMarksFreed<TSetupCommThread_QirWe>;

// A date that cannot be encoded fails the test but still returns a number, so the helper can stand
// inside an expression.
double Date(int y, int mo, int d, int h = 0, int mi = 0)
{
    double t = 0;
    EXPECT_TRUE(qirclock::TryEncode(y, mo, d, h, mi, 0, t));
    return t;
}

// The argument order differs from the struct's: here the gain comes before the option.
sim::TSimQirWe::TLayer Layer(const char* name, const char* unit, uint8_t fmt, float gain, uint8_t option, float ofs)
{
    return {name, unit, fmt, option, gain, ofs};
}

// Channels 0 (p), 1 (T_p), 5 (RH), 6 (T_RH), 7 (T), 10 (A1) and 14 (BAT); limits
// on 1 and 7; a display, the acceleration sensor in peak mode, fast analog
// sampling, a logger name of its own.
void FillLogger(sim::TSimQirWe& m)
{
    m.IdClass = 0x6605;
    m.IdVersion = 0x0203;
    m.IdVersionPc = 0x010E;
    m.SerialNumber = 300123;
    m.RecCtrl = 0;
    m.LastPage = 0x0456;
    m.StartPage = 10;
    m.StopPage = 0x0455;
    m.State = 0;
    // Bits 0, 1, 5, 6, 7, 10 and 14.
    m.ChannelMask = 0x44E3;
    auto& c = m.Channels;
    // Texts fill a fixed width of six characters. The leading blanks are there to show that the
    // effective names are trimmed on both sides.
    c[0].Info = Layer("  p   ", "mbar  ", 1, 0.1f, 0, 0);
    c[1].Info = Layer("T_p   ", "\xB0" "C    ", 1, 0.1f, 0, 0);
    c[5].Info = Layer("RH    ", "%rH   ", 2, 0.01f, 4, 0);
    c[6].Info = Layer("T_RH  ", "\xB0" "C    ", 2, 0.01f, 0, -0.5f);
    c[7].Info = Layer("T     ", "\xB0" "C    ", 2, 0.0625f, 0, 0);
    c[10].Info = Layer("A1    ", "V     ", 3, 0.0006104f, 0, 0);
    c[14].Info = Layer("BAT   ", "V     ", 2, 0.001465f, 3, 0);
    // The layers of channel 5 differ in each text and number they can be told apart by, so a value
    // read from the wrong layer shows up in the round trip.
    c[5].Device = Layer("  RH  ", "%rH   ", 2, 0.01f, 7, 0.25f);
    c[5].Base = Layer("Feu   ", "%     ", 1, 1.5f, 0, -2);
    c[5].Disp = Layer("Hum   ", "%     ", 3, 0.5f, 1, 3);
    c[5].CalOn = true;
    c[5].P1S = 10, c[5].P1I = 11, c[5].P2S = 90, c[5].P2I = 88;
    c[7].P2I = 1; // calibration off
    // These have to agree with TaskMasks below: task 0 is 0x0003 (channels 0 and 1), task 1 is
    // 0x00E0 (5 to 7) and task 7 is 0x4400 (10 and 14).
    for (int i : {0, 1}) c[size_t(i)].Task = 0;
    for (int i : {5, 6, 7}) c[size_t(i)].Task = 1;
    for (int i : {10, 14}) c[size_t(i)].Task = 7;
    // The two limits are spread over both masks; the model is expected to show them joined as
    // 0x0082.
    m.LimitMask = 0x0002;
    m.LimitMask2 = 0x0080;
    // The control byte is record + 8 * alarm, so 17 means record 1 and alarm 2. The limits are
    // raw: -100 with gain 0.1 is -10.0.
    c[1].LimitCtrl = 1 + 8 * 2, c[1].Limit1 = -100, c[1].Limit2 = 300;
    c[7].LimitCtrl = 3 + 8 * 5, c[7].Limit1 = 160, c[7].Limit2 = 480;
    // Task 5 names channel 14 but is never asked; task 2 names channel 0, which task 0 has first.
    m.TaskMasks = {0x0003, 0x00E0, 0x0001, 0, 0, 0x4000, 0, 0x4400};
    m.Tmr = {1, 2, 3, 4, 5, 6, 7, 0x01020304};
    m.StartMode = 2, m.StopMode = 2, m.RecOpt = 5;
    // Minute, hour, day, month, year, with day and month counted from 0 and the year from 2000:
    // 14, 5, 30 is the 15th of June 2030.
    m.StartTime = {0, 12, 14, 5, 30}; // 2030-06-15 12:00
    m.StopTime = {30, 8, 0, 6, 30};   // 2030-07-01 08:30
    // Fixed places: 12 bytes of name, 4 of calibration date, 8 of calibration info, 12 of logger
    // name and 12 of model. The date is 2024-03-15 with day and month counted from 0. Its last
    // byte is zero and is added as a char, since a zero inside a literal would end the text there.
    m.TextArea = std::string("Lager 7     ") + char(24) + char(2) + char(14) + char(0) + "ok-2024 " +
                 "  Kuehlbox  " + "WE-15X      ";
    m.IntCfg = 0x0022; // cINT_MS_TC, cINT_USER_NAME
    m.Accu = 3100;
    m.VwMode = 1, m.VwCtrl = 3, m.VwView = 4, m.VwChannel = 7;
    for (int i = 0; i < 16; ++i) m.VwViews[size_t(i)] = uint8_t(i + 1);
    m.AccMode = 1, m.AccSpeed = 2;
    m.AdcMode = 1, m.AdcFast = 1, m.AdcRate = 500, m.AdcPretime = 20;
    m.UserCfg = 1;
    m.Values = {9870, 250, 1, 2, 3, 4512, 2101, 368, 8, 9, 1638, 11, 12, 13, 2731};
    m.HwMask = 0x7FFF, m.ActiveMask = 0x44E3, m.FmAccu = 2600;
}

// Holds what one test shares between its jobs. The threads work on model, so a job must be over
// before the fixture goes. The logger is built from sim, which therefore has to be declared before
// it.
class QirWeJobs : public ::testing::Test {
protected:
    QirWeJobs() : sim(std::make_shared<sim::TSimQirWe>()), logger(sim::TFamily::Crc8, sim) { FillLogger(*sim); }
    ~QirWeJobs() override
    {
        // Done here and not in the tests, so that it also happens after a failed ASSERT.
        // CurrentQirWe would otherwise point to a model that no longer exists.
        CurrentQirWe = nullptr;
        ResetDeviceSettings();
    }

    // Starts one job; Prepare sets the thread's parameters.
    TTestThread* Start(int job, const std::function<void(TTestThread&)>& Prepare = {})
    {
        // A message left from an earlier job could be taken for the end of this one.
        win.Queue().Drain();
        // Frames and slept time add up over the whole test. These two marks let JobFrames and
        // Slept report the last job alone.
        framesBefore = logger.Frames().size();
        sleptBefore = clock.clock->TotalSleptMs();
        freed = std::make_shared<TFreed>();
        // Never deleted here: the thread frees itself and reports that through freed. The returned
        // pointer is good only while the job is sure to be running.
        auto* t = new TTestThread(freed, win.Handle(), log.Callback(), logger.PortName(), model);
        if (Prepare) Prepare(*t);
        t->Start(job);
        return t;
    }
    // Waits twice, because the end message does not yet show that the thread object is gone. The
    // next job may only start after both.
    TMessage Run(int job, const std::function<void(TTestThread&)>& Prepare = {})
    {
        Start(job, Prepare);
        TMessage end = WaitJobEnd(win, 60000);
        EXPECT_TRUE(freed->Wait(5000)) << "the thread did not free itself";
        return end;
    }
    // On success lParam carries the job number; on an error, which Fails checks, it carries the
    // error code.
    void Done(int job, const std::function<void(TTestThread&)>& Prepare = {})
    {
        TMessage m = Run(job, Prepare);
        EXPECT_EQ(m.wParam, tmDONE) << "job " << job << " error " << m.lParam << " " << m.sText;
        EXPECT_EQ(m.lParam, job);
    }
    void Fails(int job, int code, const std::function<void(TTestThread&)>& Prepare = {})
    {
        TMessage m = Run(job, Prepare);
        EXPECT_EQ(m.wParam, tmERROR) << "job " << job;
        EXPECT_EQ(m.lParam, code) << "job " << job;
    }
    // A complete first read, then the window has shown it.
    void ReadFirst()
    {
        Done(cJobRead);
        // While bNEW is set, the next read would be a complete one again, and the short request
        // sequences would not match.
        model.bNEW = false;
    }

    std::vector<sim::TSimFrame> JobFrames() const
    {
        auto f = logger.Frames();
        std::vector<sim::TSimFrame> r;
        for (size_t i = framesBefore; i < f.size(); ++i)
            if (f[i].Kind == sim::TFrameKind::Request) r.push_back(f[i]);
        return r;
    }
    // The requests of the last job as "cmd/sub".
    TSeq Requests() const
    {
        TSeq r;
        // The command is in the low six bits of the first byte: 0x8F with sub 0 becomes "15/0".
        for (auto& f : JobFrames()) r.push_back(std::to_string(f.Bytes[0] & 0x3F) + "/" + std::to_string(f.Bytes[1]));
        return r;
    }
    // Returns whole frames: byte 0 is the command, byte 1 the sub-command and bytes 2 to 6 are d0
    // to d4. An index of 3 in the tests therefore means d1.
    std::vector<std::array<uint8_t, 8>> Frames(int cmd, int sub) const
    {
        std::vector<std::array<uint8_t, 8>> r;
        for (auto& f : JobFrames())
            if ((f.Bytes[0] & 0x3F) == cmd && f.Bytes[1] == sub) r.push_back(f.Bytes);
        return r;
    }
    std::vector<int> D0s(int cmd, int sub) const
    {
        std::vector<int> r;
        for (auto& f : Frames(cmd, sub)) r.push_back(f[2]);
        return r;
    }
    int64_t Slept() const { return clock.clock->TotalSleptMs() - sleptBefore; }
    // Request 5/2 is the restart. The number counts from the start of the test and not per job, so
    // a test's second restart needs 2.
    void WaitRestarts(int n) { EXPECT_TRUE(logger.WaitRequests(5, n, 5000, 2)) << "restart not heard"; }
    template <class F>
    auto Sim(F&& f)
    {
        // The running logger answers from the same object, so tests reach it through Modify and
        // not through sim directly.
        return logger.Modify([&] { return f(*sim); });
    }

    TFakeClockScope clock;
    TQueueWindow win;
    TLog log;
    std::shared_ptr<sim::TSimQirWe> sim;
    sim::TSimLogger logger;
    TQir model;
    std::shared_ptr<TFreed> freed;
    size_t framesBefore = 0;
    int64_t sleptBefore = 0;
};

// Writes out repeated requests: {"3/5", 2} becomes two entries "3/5".
TSeq Seq(std::initializer_list<std::pair<const char*, int>> parts)
{
    TSeq r;
    for (auto& [req, n] : parts)
        for (int i = 0; i < n; ++i) r.push_back(req);
    return r;
}

TSeq Cat(std::initializer_list<TSeq> parts)
{
    TSeq r;
    for (auto& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}

// The requests of Group, n times over (once per channel).
TSeq Rep(const TSeq& Group, int n)
{
    TSeq r;
    for (int i = 0; i < n; ++i) r.insert(r.end(), Group.begin(), Group.end());
    return r;
}

// The logger of FillLogger has seven channels.
constexpr int cEnabled = 7;

const TSeq cPrologue{"1/0", "1/3"};
const TSeq cStatus{"2/0", "2/1", "2/3"};
// Has to stay above cChannelReads, which copies it: variables at this level are set up in the
// order they are defined.
const TSeq cInfo{"7/2", "7/3", "7/4", "7/5"};
// Channels 0, 1 (limit), 5, 6, 7 (limit), 10 and 14.
const TSeq cChannelReads = Cat({{"7/0"}, Rep({"7/1"}, cEnabled), {"8/20"}, cInfo, cInfo, {"8/21"}, cInfo, cInfo, cInfo,
                            {"8/21"}, cInfo, cInfo});
// Seven task requests but eight timers, because task 5 is left out.
const TSeq cConfig = Seq({{"3/5", 2}, {"1/4", 1}, {"3/5", 2}, {"3/0", 7}, {"3/1", 8}, {"3/2", 1}, {"3/10", 1}, {"3/8", 1}});
// The trigger 6/3 comes first and the five value requests follow once the measurement is done.
const TSeq cFreshValues = Seq({{"6/3", 1}, {"2/2", 5}});
// Within the 2 s the order turns round: fetch what the last trigger measured, then trigger for the
// next poll.
const TSeq cLaterValues = Seq({{"2/2", 5}, {"6/3", 1}});

TEST_F(QirWeJobs, FirstReadFillsTheModelInTheRequestOrder)
{
    Done(cJobRead);
    EXPECT_EQ(Requests(), Cat({cPrologue, cStatus, {"12/0"}, cChannelReads, cConfig, cFreshValues}));
    // No other message may come between these three, so a plain read reports no progress.
    EXPECT_EQ(Codes(win), (std::vector<int>{tmBAUDRATE, tmSTARTED, tmDONE}));
    EXPECT_EQ(D0s(3, 0), (std::vector<int>{0, 1, 2, 3, 4, 6, 7})); // task 5 is never asked
    EXPECT_EQ(D0s(3, 5), (std::vector<int>{0, 1, 4, 5}));
    // The fake clock makes this exact: one wait of 1000 ms and no other pause in the whole job.
    EXPECT_EQ(Slept(), 1000); // the measurement of the current values

    const TQir& m = model;
    EXPECT_TRUE(m.bNEW); // the window clears it once it has shown the read
    EXPECT_EQ(m.ID_CLASS, 0x6605);
    EXPECT_EQ(m.ID_VER, 0x0203);
    EXPECT_EQ(m.ID_VER_PC, 0x010E);
    EXPECT_EQ(m.SN, 300123u);
    EXPECT_EQ(m.REC_PAGE, 0x0456);
    EXPECT_EQ(m.START_PAGE, 10);
    EXPECT_EQ(m.STOP_PAGE, 0x0455);
    EXPECT_TRUE(m.VALID_DIFFTIME);
    EXPECT_LE(std::abs(m.DIFFTIME), 2);
    // The modes were not known yet: both times are the PC time until the next read.
    EXPECT_LT(std::fabs(m.REC_STARTTIME - Now()), 1.0 / 24);
    EXPECT_EQ(Frames(12, 3).size(), 0u);

    EXPECT_EQ(m.CHANNEL_MASK, 0x44E3);
    EXPECT_EQ(m.LIMIT_MASK, 0x0082);
    for (int i = 0; i < cChannels; ++i) EXPECT_EQ(m.CHANNELS[i].bEnabled, ((0x44E3 >> i) & 1) != 0) << i;
    EXPECT_EQ(m.CHANNELS[0].Info, (TQirChannelInfo{"p", "mbar", 0.1f, 0, 1, 0}));
    EXPECT_EQ(m.CHANNELS[1].Info.sUnit, "°C");
    EXPECT_EQ(m.CHANNELS[6].Info.dOfs, -0.5);
    EXPECT_EQ(m.CHANNELS[5].nTask, 1);
    EXPECT_EQ(m.CHANNELS[5].DeviceInfo.nOption, 7);
    EXPECT_EQ(m.CHANNELS[14].Info.nOption, 3);
    EXPECT_TRUE(m.CHANNELS[1].bLimit);
    EXPECT_EQ(m.CHANNELS[1].lmRec, 1);
    EXPECT_EQ(m.CHANNELS[1].lmAlarm, 2);
    EXPECT_FLOAT_EQ(m.CHANNELS[1].lmValue1, -10.0f);
    EXPECT_FLOAT_EQ(m.CHANNELS[1].lmValue2, 30.0f);
    EXPECT_EQ(m.CHANNELS[7].lmAlarm, 5);
    EXPECT_FLOAT_EQ(m.CHANNELS[7].lmValue2, 30.0f);
    EXPECT_FALSE(m.CHANNELS[5].bLimit);

    EXPECT_EQ(m.NAME, "Lager 7");
    EXPECT_EQ(m.LOG_NAME, "Kuehlbox");
    EXPECT_EQ(m.GetTypeName(), "Kuehlbox");
    EXPECT_EQ(m.ACCU, 3100);
    EXPECT_EQ(m.FM_INT_CFG, (sTINT_CFG{cINT_MS_TC, cINT_USER_NAME}));
    // The model stores the task number plus one, and 0 means no task. Channel 14 shows 8 for task
    // 7, although the mask of task 5 names it too.
    const uint8_t tasks[16] = {1, 1, 0, 0, 0, 2, 2, 2, 0, 0, 8, 0, 0, 0, 8, 0};
    for (int j = 0; j < 16; ++j) EXPECT_EQ(m.TASK[j], tasks[j]) << j;
    EXPECT_EQ(m.TMR[7], 0x01020304u);
    EXPECT_EQ(m.REC_STARTMODE, 2);
    EXPECT_EQ(m.REC_STOPMODE, 2);
    EXPECT_EQ(m.REC_OPT, 5);
    EXPECT_EQ(m.ADC_MODE, 1);
    EXPECT_EQ(m.ADC_SPEED, cADC_FAST);
    EXPECT_EQ(m.ADC_FASTRATE, 500);
    EXPECT_EQ(m.ADC_PRETIME, 20);
    EXPECT_EQ(m.ACC_SPEED, cACC_PEAK);
    EXPECT_EQ(m.QUENDAL_MODE, 0);
    EXPECT_EQ(m.CHANNELS[0].iValue, 9870);
    EXPECT_FLOAT_EQ(m.GetChValue(0), 987.0f);
    EXPECT_EQ(m.CHANNELS[14].iValue, 2731);
}

TEST_F(QirWeJobs, LaterReadsReadWhatTheStateAsks)
{
    ReadFirst();
    // Moves past the 2 s window of the first read, so that the first case has to measure afresh.
    clock.clock->Advance(5000);
    // The rows run in this order on the same model and logger, and each starts from what the one
    // before has left. Both complete reads expect a fresh measurement although the clock is not
    // moved for them.
    struct {
        const char* what;
        std::function<void()> before;
        int job;
        TSeq expect;
        bool bNewAfter;
    } cases[] = {
        {"same logger, shown", [] {}, cJobRead, Cat({cPrologue, cStatus, cFreshValues}), false},
        // Within 2 s of the last trigger: the values it measured, and a trigger for the next poll.
        {"same logger again at once", [] {}, cJobRead, Cat({cPrologue, cStatus, cLaterValues}), false},
        // Modes known now: the programmed times are read.
        {"restarted logger", [&] { model.bNEW = true; }, cJobRead,
         Cat({cPrologue, cStatus, {"12/0", "12/3", "12/4"}, cChannelReads, cConfig, cFreshValues}), true},
        {"another logger", [&] { model.bNEW = false; Sim([](auto& s) { s.SerialNumber = 9; }); }, cJobRead,
         Cat({cPrologue, cStatus, {"12/0", "12/3", "12/4"}, cChannelReads, cConfig, cFreshValues}), true},
        {"stop and read", [&] { model.bNEW = false; clock.clock->Advance(5000); Sim([](auto& s) { s.RecCtrl = 3; }); },
         cJobStopAndRead, Cat({cPrologue, {"6/1"}, cStatus, cFreshValues}), false},
    };
    for (auto& c : cases) {
        c.before();
        Done(c.job);
        EXPECT_EQ(Requests(), c.expect) << c.what;
        // A complete read leaves bNEW set, whether a set flag or a new serial number caused it; a
        // read of status and values leaves it clear.
        EXPECT_EQ(model.bNEW, c.bNewAfter) << c.what;
    }
    // The serial number comes from the fourth row and the cleared REC_CTRL from the stop in the
    // last one.
    EXPECT_EQ(model.SN, 9u);
    EXPECT_EQ(model.REC_CTRL, 0);
    EXPECT_DOUBLE_EQ(model.REC_STARTTIME, Date(2030, 6, 15, 12, 0));
    EXPECT_DOUBLE_EQ(model.REC_STOPTIME, Date(2030, 7, 1, 8, 30));
}

TEST_F(QirWeJobs, TwoPollsWithinTwoSecondsShareOneTrigger)
{
    ReadFirst();
    clock.clock->Advance(5000);
    Sim([](auto& s) { s.Values[7] = 400; });
    Done(cJobValues);
    EXPECT_EQ(Requests(), Cat({cPrologue, cFreshValues}));
    EXPECT_EQ(Slept(), 1000);
    EXPECT_EQ(model.CHANNELS[7].iValue, 400);

    // 1500 ms after the first poll began: no trigger first, no wait, the trigger last.
    clock.clock->Advance(500);
    Sim([](auto& s) { s.Values[7] = 401; });
    Done(cJobValues);
    EXPECT_EQ(Requests(), Cat({cPrologue, cLaterValues}));
    EXPECT_EQ(Slept(), 0);
    EXPECT_EQ(model.CHANNELS[7].iValue, 401);
    // d1 and d2 carry the channel mask, low byte first; 0xFF here asks for all channels of the low
    // byte.
    EXPECT_EQ(Frames(6, 3)[0][3], 0xFF);

    // One millisecond over the window, counted from the trigger the second poll left behind.
    clock.clock->Advance(2001);
    Done(cJobValues);
    EXPECT_EQ(Requests(), Cat({cPrologue, cFreshValues}));

    // One task now, with the caller's mask; the poll timing is left alone.
    const int64_t last = model.FLASTTIME;
    Done(cJobMeasureTask, [](TTestThread& t) { t.TaskMask = 1u << 7; });
    EXPECT_EQ(Requests(), Cat({cPrologue, {"6/3"}, Seq({{"2/2", 5}})}));
    EXPECT_EQ(Frames(6, 3)[0][3], 0x80);
    EXPECT_EQ(Frames(6, 3)[0][4], 0x00);
    EXPECT_EQ(Slept(), 1000);
    EXPECT_EQ(model.FLASTTIME, last);
    Sim([](auto& s) { EXPECT_EQ(s.LastMeasureMask, 0x80); });
}

TEST_F(QirWeJobs, JobsAreRefusedBeforeTheyChangeAnything)
{
    ReadFirst();
    // Needed so that the factory jobs get as far as the checks of the logger; without it they end
    // with error 4, as shown at the end.
    DeviceSettings().InternalMode = [] { return true; };
    // A copy of the whole model, so that a change to any compared field is noticed and not just to
    // the usual ones.
    const TQir before = model;
    // Each row makes the logger unsuitable in one way and names jobs that must end with that row's
    // error: 4 for the job itself, 30 for class or version, 42 for the serial number and 7 for a
    // running recording.
    struct {
        const char* what;
        std::function<void(sim::TSimQirWe&)> logger;
        std::vector<int> jobs;
        int error;
    } cases[] = {
        {"unknown job", [](auto&) {}, {0, 8, 9, 18, 19, 22, 99}, 4},
        {"unknown PC version", [](auto& s) { s.IdVersionPc = 0x010F; }, {1, 11, 14}, 30},
        {"class of the OEM edition", [](auto& s) { s.IdClass = 0x660E; s.IdVersionPc = 0x010C; }, {1}, 30},
        {"another logger", [](auto& s) { s.SerialNumber = 1; }, {4, 5, 6, 7, 10, 11, 12, 13, 14, 15}, 42},
        {"recording", [](auto& s) { s.RecCtrl = 1; }, {2, 4, 5, 6, 7, 10, 11, 13, 16, 17, 20, 21}, 7},
    };
    for (auto& c : cases) {
        Sim([&](auto& s) {
            // Undoes the change of the row before; otherwise its error could hide the one expected
            // here.
            FillLogger(s);
            c.logger(s);
        });
        for (int job : c.jobs) {
            Fails(job, c.error);
            EXPECT_EQ(model, before) << c.what << " job " << job;
            auto req = Requests();
            // rfind with position 0 tests how the text begins, so "4/" does not match "14/". None
            // of the commands 4, 5, 9 and 15 may have been sent.
            EXPECT_TRUE(std::none_of(req.begin(), req.end(), [](auto& r) {
                return r.rfind("4/", 0) == 0 || r.rfind("5/", 0) == 0 || r.rfind("9/", 0) == 0 || r.rfind("15/", 0) == 0;
            })) << c.what << " job " << job;
        }
    }
    // Without the internal mode the factory jobs do not exist: nothing is sent.
    Sim([](auto& s) { FillLogger(s); });
    DeviceSettings().InternalMode = [] { return false; };
    for (int job : {12, 13, 20, 21}) {
        Fails(job, 4);
        EXPECT_TRUE(Requests().empty()) << job;
    }
}

TEST_F(QirWeJobs, WriteRecordSetupToThisAndToAnotherLogger)
{
    ReadFirst();
    TQir& m = model;
    m.REC_STARTTIME = Date(2031, 2, 3, 4, 5);
    m.REC_STOPMODE = 0;
    m.REC_OPT = 6;
    m.ADC_SPEED = cADC_SLOW;
    m.ACC_SPEED = cACC_FAST;
    // TASK holds the task number plus one: 1 on channel 0 becomes mask 0x0001 of task 0, and 8 on
    // channel 10 becomes mask 0x0400 of task 7.
    std::fill(std::begin(m.TASK), std::end(m.TASK), 0);
    m.TASK[0] = 1;
    m.TASK[14] = 6; // task 5, which the reads never ask
    m.TASK[10] = 8;
    m.TMR[5] = 600;
    // With the gain of 0.1 these become raw -123 and 456.
    m.CHANNELS[1].lmValue1 = -12.3f;
    m.CHANNELS[1].lmValue2 = 45.6f;
    m.CHANNELS[7].bLimit = false;
    m.CHANNELS[6].bLimit = true; // the window set a limit on T_RH
    m.CHANNELS[6].lmRec = 2;
    m.CHANNELS[6].lmAlarm = 1;
    m.CHANNELS[6].lmValue1 = 20.0f;
    m.CHANNELS[6].lmValue2 = 30.0f;
    m.CHANNELS[8].bLimit = true; // not a channel of this logger: not written

    Done(cJobWriteRecordSetup);
    // The four 9/21 are two for each of the channels 1 and 6. Afterwards the job reads the status
    // back and asks for the start time (12/3) but not the stop time, since the stop mode is now 0.
    // The first read is less than 2 s old, so the values come before the trigger.
    EXPECT_EQ(Requests(), Cat({cPrologue, {"2/1", "13/2", "13/0", "4/2", "4/10", "4/8"}, Seq({{"4/0", 8}, {"4/1", 8}}),
                               Seq({{"9/20", 1}, {"9/21", 4}, {"6/0", 1}}), cStatus, {"12/0", "12/3"}, cLaterValues}));
    auto f = Frames(13, 2)[0];
    // 2031-02-03 04:05 as minute, hour, day, month and year: day and month count from 0, so 3 and
    // 2 are sent as 2 and 1.
    EXPECT_EQ((std::vector<int>{f[2], f[3], f[4], f[5], f[6]}), (std::vector<int>{5, 4, 2, 1, 31}));
    EXPECT_EQ(Frames(4, 10)[0][3], 0); // slow: no rate
    EXPECT_EQ(Frames(4, 8)[0][3], 1);
    EXPECT_EQ(Frames(9, 20)[0][3], 0xFF);
    Sim([](auto& s) {
        EXPECT_EQ(s.StartMode, 2);
        EXPECT_EQ(s.StopMode, 0);
        EXPECT_EQ(s.RecOpt, 6);
        EXPECT_EQ(s.TaskMasks, (std::array<uint16_t, 8>{0x0001, 0, 0, 0, 0, 0x4000, 0, 0x0400}));
        EXPECT_EQ(s.TaskCtrl, (std::array<uint8_t, 8>{1, 0, 0, 0, 0, 1, 0, 2}));
        EXPECT_EQ(s.Tmr[5], 600u);
        EXPECT_EQ(s.AdcRate, 0);
        EXPECT_EQ(s.AccSpeed, 1);
        EXPECT_EQ(s.Starts, 1);
        // Bits 1 and 6. Channel 7 was switched off in the model and channel 8 is not one the
        // logger has.
        EXPECT_EQ(s.LimitMask, 0x0042);
        EXPECT_EQ(s.Channels[1].LimitCtrl, 1 + 8 * 2);
        EXPECT_EQ(s.Channels[1].Limit1, -123);
        EXPECT_EQ(s.Channels[1].Limit2, 456);
        EXPECT_EQ(s.Channels[6].LimitCtrl, 2 + 8 * 1);
        EXPECT_EQ(s.Channels[6].Limit1, 2050); // (20 + 0.5) / 0.01
    });
    EXPECT_EQ(model.REC_CTRL, 1); // armed for its time

    // Another logger with its own scaling of T_RH: the raw limits come from it.
    Sim([](auto& s) {
        s.SerialNumber = 77;
        // The write above left the logger armed, and a logger with RecCtrl 1 would be refused with
        // error 7.
        s.RecCtrl = 0;
        s.Channels[1].Info.Gain = 0.5f;
        s.Channels[6].Info.Gain = 0.1f;
        s.Channels[6].Info.Ofs = 0;
    });
    Done(cJobWriteRecordSetup);
    // (The complete read afterwards asks every channel's scaling again.)
    EXPECT_EQ(D0s(7, 4).at(0), 1);
    EXPECT_EQ(D0s(7, 4).at(1), 6);
    EXPECT_EQ(D0s(7, 5).at(1), 6);
    auto req = Requests();
    // Position 24 follows the 2 prologue requests, 6 for times and modes, 8 for tasks and 8 for
    // timers. For each limit the gain and offset are fetched from the logger just before its two
    // 9/21 requests, because the scalings in the model belong to the other logger.
    EXPECT_EQ(TSeq(req.begin() + 24, req.begin() + 31), (TSeq{"9/20", "7/4", "7/5", "9/21", "9/21", "7/4", "7/5"}));
    Sim([](auto& s) {
        // -12.3 / 0.5 is -24.6 and rounds to -25. With the old gain it would have been -123.
        EXPECT_EQ(s.Channels[1].Limit1, -25); // -12.3 / 0.5
        EXPECT_EQ(s.Channels[6].Limit2, 300);
    });
    EXPECT_EQ(model.SN, 77u); // read completely afterwards
}

TEST_F(QirWeJobs, AStartTimeThatHasPassedStartsAtOnce)
{
    ReadFirst();
    // An hour ago, while the stop time below is still a day ahead.
    model.REC_STARTTIME = Now() - 1.0 / 24;
    model.REC_STOPMODE = 2;
    model.REC_STOPTIME = Now() + 1;
    Done(cJobWriteRecordSetup);
    auto req = Requests();
    // The logger is first started as programmed, then stopped, given another start mode and
    // started again. The five requests must follow each other without a gap.
    const TSeq late{"6/0", "6/1", "4/2", "6/0", "2/1"};
    EXPECT_NE(std::search(req.begin(), req.end(), late.begin(), late.end()), req.end());
    auto f = Frames(4, 2);
    // An ASSERT, since f[1] is used next. The first 4/2 is the normal set-up, the second the
    // correction.
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[1][2], 1); // at once
    EXPECT_EQ(f[1][3], 2); // the stop mode stays
    EXPECT_EQ(Slept(), 500 + 200);
    EXPECT_EQ(model.REC_CTRL, 3);

    // A stop time that has passed too: left as it is.
    model.REC_STOPTIME = Now() - 1.0 / 48;
    model.REC_CTRL = 0;
    // Model and logger both go back to idle, because the first part left a recording running.
    Sim([](auto& s) { s.RecCtrl = 0; });
    Done(cJobWriteRecordSetup);
    EXPECT_EQ(Frames(4, 2).size(), 1u);
}

TEST_F(QirWeJobs, ChannelConfigurationRoundTrip)
{
    ReadFirst();
    Done(cJobReadChannelConfig);
    // Reads one layer after the other over all seven channels, not one channel after the other.
    EXPECT_EQ(Requests(), Cat({cPrologue, {"2/1"}, Rep({"7/6", "7/7", "7/8", "7/9"}, cEnabled), {"3/5", "3/5", "3/14"},
                               Rep({"8/0", "8/2", "8/4", "8/5"}, cEnabled), Rep({"8/12", "8/13", "8/14", "8/15"}, cEnabled),
                               Rep({"8/6", "8/8", "8/10", "8/11"}, cEnabled)}));
    TQirChannel& c = model.CHANNELS[5];
    // The user's layers keep leading blanks; the effective names lose them.
    EXPECT_EQ(c.DeviceInfo, (TQirChannelInfo{"  RH", "%rH", 0.01f, 0.25f, 2, 7}));
    EXPECT_EQ(c.BaseInfo, (TQirChannelInfo{"Feu", "%", 1.5, -2, 1, 0}));
    EXPECT_EQ(c.DispInfo, (TQirChannelInfo{"Hum", "%", 0.5, 3, 3, 1}));
    EXPECT_EQ(c.Cal, (TQirChannelCal{true, 10, 11, 90, 88}));
    EXPECT_FALSE(model.CHANNELS[7].Cal.bEnabled);
    EXPECT_DOUBLE_EQ(model.CAL_DATE, Date(2024, 3, 15));
    EXPECT_EQ(model.CAL_INFO, "ok-2024");
    EXPECT_EQ(model.USR_CFG, sTUSR_CFG{cUSR_POWER_DOWN});

    // The seven letters of "Feuchte" are cut to the six the logger holds.
    c.BaseInfo = {"Feuchte", "%rF", 2.0, 0.5, 2, 9}; // a name longer than the logger keeps
    // The empty unit has to arrive as six blanks, and format 255 must pass unchanged.
    c.DispInfo = {"F", "", 0.25, -1, 255, 0};
    c.Cal = {false, 1, 2, 3, 4};
    model.CHANNELS[7].Cal = {true, 5, 6, 7, 8};
    model.NAME = "Kühl€raum 1234"; // the logger has no byte for the euro sign
    model.CAL_DATE = Date(1999, 12, 31);
    model.CAL_INFO = "neu";
    model.ADC_PRETIME = 0x1234;
    model.USR_CFG.Clear();
    Done(cJobWriteChannelConfig);
    // Makes sure the restart request has reached the logger before the frames and the simulator
    // are looked at.
    WaitRestarts(1);
    // After a restart the next read has to be a complete one.
    EXPECT_TRUE(model.bNEW);
    EXPECT_EQ(Slept(), 1000);
    auto open = Frames(5, 5), close = Frames(5, 4);
    ASSERT_EQ(open.size(), 4u);
    ASSERT_EQ(close.size(), 4u);
    // 5/5 opens a block and 5/4 closes it again. Both name the same block in d0, and block 1 is
    // not touched.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(open[i][2], (std::array<int, 4>{0, 2, 3, 4}[i]));
        EXPECT_EQ(open[i][3], device::cGuardB1);
        EXPECT_EQ(open[i][4], device::cGuardB2);
        EXPECT_EQ(close[i][2], open[i][2]);
    }
    // The restart needs a different pair of guards from the blocks.
    auto restart = Frames(5, 2).at(0);
    EXPECT_EQ(restart[3], device::cGuardR1);
    EXPECT_EQ(restart[4], device::cGuardR2);
    auto user = Frames(4, 14).at(0);
    EXPECT_EQ(user[3], 0);
    EXPECT_EQ(user[4], 0);
    Sim([](auto& s) {
        EXPECT_EQ(s.Text(0, 12), "K\xFChl?raum 12");
        EXPECT_EQ(s.Text(12, 4), std::string(4, '\0')); // 1999: no calibration date
        EXPECT_EQ(s.Text(16, 8), "neu     ");
        EXPECT_EQ(s.Text(24, 12), "  Kuehlbox  "); // the factory part stays
        EXPECT_EQ(s.AdcPretime, 0x1234);
        EXPECT_EQ(s.UserCfg, 0);
        EXPECT_EQ(s.Channels[5].Base.Name, "Feucht");
        EXPECT_EQ(s.Channels[5].Base.Unit, "%rF   ");
        EXPECT_EQ(s.Channels[5].Base.Fmt, 2);
        EXPECT_EQ(s.Channels[5].Base.Option, 9);
        EXPECT_EQ(s.Channels[5].Base.Gain, 2.0f);
        EXPECT_EQ(s.Channels[5].Disp.Unit, "      ");
        EXPECT_EQ(s.Channels[5].Disp.Fmt, 255);
        EXPECT_EQ(s.Channels[5].Disp.Ofs, -1.0f);
        EXPECT_FALSE(s.Channels[5].CalOn);
        EXPECT_EQ(s.Channels[5].P2I, 4.0f);
        EXPECT_TRUE(s.Channels[7].CalOn);
        EXPECT_EQ(s.Channels[7].P1S, 5.0f);
        EXPECT_EQ(s.Channels[2].Base.Name, "      "); // channels the logger lacks are not written
        EXPECT_EQ(s.OpenBlocks, 0);
        EXPECT_EQ(s.Restarts, 1);
    });
    // Together with the six 9/15 these make seven, one per channel: calibration is on for channel
    // 7 and off for the other six.
    EXPECT_EQ(Frames(9, 16).size(), 1u);
    EXPECT_EQ(Frames(9, 15).size(), 6u);
}

TEST_F(QirWeJobs, DisplaySetUpAndTheFreeze)
{
    ReadFirst();
    Done(cJobReadDisplay);
    // The 16 views take four requests, so each carries four of them.
    EXPECT_EQ(Requests(), Cat({cPrologue, {"2/1", "3/6", "3/6"}, Seq({{"3/7", 4}})}));
    EXPECT_EQ(model.VW_MODE, 1);
    EXPECT_EQ(model.VW_CTRL, 3);
    EXPECT_EQ(model.VW_DMV_VIEW, 4);
    EXPECT_EQ(model.VW_DMC_CHANNEL, 7);
    EXPECT_EQ(model.VW_VIEWS[15], 16);

    // Frozen: the display set-up goes to another logger too; reading it back does not.
    model.VW_CTRL = 9;
    model.VW_VIEWS[0] = 0x55;
    Sim([](auto& s) { s.SerialNumber = 5; });
    Fails(cJobWriteDisplay, 42);
    // The same write as the one refused just before; only bFreeze differs, and it lifts the check
    // of the serial number.
    Done(cJobWriteDisplay, [](TTestThread& t) { t.bFreeze = true; });
    WaitRestarts(1);
    EXPECT_EQ(Requests(), Cat({cPrologue, {"2/1", "5/5", "4/6"}, Seq({{"4/7", 4}}), {"5/4", "5/2"}}));
    Sim([](auto& s) {
        EXPECT_EQ(s.VwCtrl, 9);
        EXPECT_EQ(s.VwViews[0], 0x55);
        EXPECT_EQ(s.VwChannel, 7);
    });
    Fails(cJobReadDisplay, 42);

    // Without a display only the blocks are opened and closed.
    model.VW_MODE = 0;
    Done(cJobWriteDisplay, [](TTestThread& t) { t.bFreeze = true; });
    // The second restart of this test, as the count goes on from the first write.
    WaitRestarts(2);
    EXPECT_EQ(Requests(), Cat({cPrologue, {"2/1", "5/5", "5/4", "5/2"}}));
}

TEST_F(QirWeJobs, EraseReportsProgressAndRestarts)
{
    ReadFirst();
    Done(cJobFormat);
    WaitRestarts(1);
    Sim([](auto& s) {
        EXPECT_EQ(s.ErasedPages, 1024);
        // The pages are erased from the last to the first: 1023 down to 0.
        EXPECT_EQ(s.FirstErasedPage, 1023);
        EXPECT_EQ(s.LastErasedPage, 0);
        EXPECT_EQ(s.Restarts, 1);
    });
    auto progress = Params(win, tmPROGRESS);
    ASSERT_EQ(progress.size(), 1024u);
    // One message per page: after 513 of 1024 pages the rounded share is 50.
    EXPECT_EQ(progress[512], 50);
    EXPECT_EQ(progress.back(), 100);
    auto f = Frames(10, 6)[0];
    EXPECT_EQ(f[2], 0);
    // The erase takes its guards in d3 and d4 with G2 first. The other order is refused, as a
    // later test shows.
    EXPECT_EQ(f[5], device::cGuardG2);
    EXPECT_EQ(f[6], device::cGuardG1);
    auto req = Requests();
    // The last page is polled with 10/2 before the restart goes out, so the logger does not
    // restart during an erase.
    EXPECT_EQ(TSeq(req.end() - 2, req.end()), (TSeq{"10/2", "5/2"}));
    EXPECT_EQ(Frames(5, 2)[0][3], device::cGuardR1);
    EXPECT_TRUE(model.bNEW);
}

TEST_F(QirWeJobs, ErasePageNeverReadyGivesError41AfterTwentyPolls)
{
    ReadFirst();
    // With 0 the simulator does not report the page as ready, however often it is asked.
    Sim([](auto& s) { s.PollsUntilReady = 0; });
    Fails(cJobFormat, 41);
    Sim([](auto& s) {
        EXPECT_EQ(s.ErasedPages, 1);
        EXPECT_EQ(s.ErasePolls, 20);
        EXPECT_EQ(s.Restarts, 0);
    });
    // 10 ms once and 100 ms for each of the 20 polls, 2010 ms together.
    EXPECT_EQ(Slept(), 10 + 20 * 100);
    EXPECT_FALSE(model.bNEW);
}

TEST_F(QirWeJobs, InternalBlockAndFactoryScaling)
{
    DeviceSettings().InternalMode = [] { return true; };
    ReadFirst();
    Done(cJobReadInternal);
    // 15/0 frames the job: with the guards it opens the internal access, and with zeros in their
    // place it closes it.
    EXPECT_EQ(Requests(), Cat({cPrologue, {"15/0", "15/1", "15/3", "1/3"}, Seq({{"3/5", 4}}), {"15/0"}}));
    EXPECT_EQ(Frames(15, 0)[0][3], device::cGuardI1);
    EXPECT_EQ(Frames(15, 0)[0][4], device::cGuardI2);
    // The last byte is compared with itself, as it is the check byte and not part of what is
    // tested.
    EXPECT_EQ(Frames(15, 0)[1], (std::array<uint8_t, 8>{0x8F, 0, 0, 0, 0, 0, 0, Frames(15, 0)[1][7]}));
    EXPECT_EQ(model.FM_INT_CHANNEL_HW, 0x7FFF);
    EXPECT_EQ(model.FM_INT_CHANNEL_ACTIVE, 0x44E3);
    EXPECT_EQ(model.FM_ACCU, 2600);
    EXPECT_EQ(model.LOG_MODEL, "WE-15X");
    Sim([](auto& s) { EXPECT_FALSE(s.InternalOpen); });

    // The factory block with the defaults: every layer and the factory scaling of all channels.
    model.bDefault = true;
    model.FM_SN = 400500;
    model.FM_INT_CFG = {cINT_MS_14BAR};
    model.LOG_NAME = "Kiste";
    Done(cJobWriteInternal);
    WaitRestarts(1);
    EXPECT_EQ(model.SN, 400500u);
    EXPECT_EQ(model.NAME, std::string(12, ' '));
    // All 15 channels, not just the seven that are enabled.
    EXPECT_EQ(Frames(15, 11).size(), 15u);
    // Each request carries four bytes of the text area, so pieces 6 to 11 are bytes 24 to 47, the
    // logger name and the model. The user's part in front takes another way.
    EXPECT_EQ(D0s(15, 20), (std::vector<int>{6, 7, 8, 9, 10, 11}));
    Sim([](auto& s) {
        EXPECT_EQ(s.SerialNumber, 400500u);
        EXPECT_EQ(s.IntCfg, 0x0001);
        EXPECT_EQ(s.Text(24, 24), "Kiste       WE-15X      ");
        EXPECT_EQ(s.Text(0, 12), std::string(12, ' '));
        EXPECT_EQ(s.Channels[14].Device.Name, "BAT   ");
        EXPECT_EQ(s.Channels[14].Device.Option, 3);
        EXPECT_EQ(s.Channels[1].Device.Unit, "\xB0" "C    ");
        EXPECT_FLOAT_EQ(s.Channels[7].Device.Gain, 0.0625f);
        EXPECT_EQ(s.Channels[5].Base.Fmt, 255);
        EXPECT_EQ(s.OpenFactoryBlocks, 0);
    });

    // Without the defaults only the internal block is written.
    model.bDefault = false;
    model.bNEW = false;
    Done(cJobWriteInternal);
    WaitRestarts(2);
    EXPECT_EQ(Requests(), Cat({cPrologue, {"2/1", "15/0", "15/7", "15/2", "15/4", "15/5"}, Seq({{"15/20", 6}}),
                               {"15/6", "5/2"}}));

    // The factory scaling of all 15 channels, read and written back.
    Done(cJobReadFactoryScaling);
    EXPECT_EQ(Frames(7, 6).size(), 15u);
    EXPECT_EQ(model.CHANNELS[14].DeviceInfo.sName, "BAT");
    // One channel is changed, yet the write below sends six requests for each of the 15 channels.
    model.CHANNELS[3].DeviceInfo = {"ACCy", "g", 0.008, 0.5, 2, 1};
    Done(cJobWriteFactoryScaling);
    WaitRestarts(3);
    EXPECT_EQ(Requests(), Cat({cPrologue, {"2/1", "15/0", "15/7"},
                               Rep({"15/11", "15/12", "15/13", "15/14", "15/15", "15/16"}, qirwe::cChannels), {"15/6", "5/2"}}));
    Sim([](auto& s) {
        EXPECT_EQ(s.Channels[3].Device.Name, "ACCy  ");
        EXPECT_FLOAT_EQ(s.Channels[3].Device.Ofs, 0.5f);
    });
}

TEST_F(QirWeJobs, SwitchOffAndTheUserConfiguration)
{
    ReadFirst();
    Done(cJobSwitchOff);
    EXPECT_EQ(Requests(), Cat({cPrologue, {"2/1", "6/4"}}));
    Sim([](auto& s) { EXPECT_TRUE(s.SwitchedOff); });

    // The window's power-down choice goes with what the logger holds.
    model.USR_CFG.Clear();
    // Must not reach the logger: the job fetches the texts from it first, which also puts the old
    // name back into the model.
    model.NAME = "changed by nobody";
    Done(cJobWriteUserConfig);
    WaitRestarts(1);
    EXPECT_EQ(model.NAME, "Lager 7");
    Sim([](auto& s) {
        EXPECT_EQ(s.UserCfg, 0);
        EXPECT_EQ(s.Text(0, 24), std::string("Lager 7     ") + char(24) + char(2) + char(14) + char(0) + "ok-2024 ");
    });
}

TEST_F(QirWeJobs, AFlakyLineIsAskedAgainAndAFailedReadLeavesTheModel)
{
    ReadFirst();
    clock.clock->Advance(5000);
    // Four spoilt answers in a row all hit the first request, 1/0, which is why it is counted five
    // times below.
    logger.Inject(sim::TFault::CorruptCrc);
    logger.Inject(sim::TFault::Short);
    logger.Inject(sim::TFault::Drop);
    logger.Inject(sim::TFault::AllZero);
    Sim([](auto& s) { s.Values[5] = 5555; });
    Done(cJobValues);
    EXPECT_EQ(model.CHANNELS[5].iValue, 5555);
    EXPECT_EQ(Frames(1, 0).size(), 5u);
    EXPECT_TRUE(log.Has("bad crc8"));
    EXPECT_TRUE(log.Has("bad length"));
    EXPECT_TRUE(log.Has("Timeout"));

    // A refusal in the middle of a complete read.
    model.bNEW = true;
    const TQir before = model;
    Sim([](auto& s) {
        s.TextArea.replace(0, 12, "Neuer Name  ");
        s.Values[5] = 1;
    });
    // Forty good answers, then a refusal. The complete read takes 8 requests up to the times and
    // 39 for the channels, so number 41 falls among the channels. The whole model must still be as
    // before, and not half filled.
    logger.Inject(sim::TFault::None, 40);
    logger.Inject(sim::TFault::Status, 1, 0x20);
    Fails(cJobRead, 15);
    EXPECT_EQ(model, before);

    // A silent logger: the job asks until the window ends it.
    logger.SetSilent(true);
    // The earlier jobs of this test have sent 1/0 as well, so the wait below counts from here.
    const int asked = logger.CountRequests(1, 0);
    TTestThread* t = Start(cJobRead);
    ASSERT_TRUE(logger.WaitRequests(1, asked + 2, 20000, 0));
    t->Terminate(); // still running: it cannot end on its own
    TMessage end = WaitJobEnd(win);
    EXPECT_EQ(end.wParam, tmERROR);
    // Error 3 is what a job ended by Terminate reports.
    EXPECT_EQ(end.lParam, 3);
    EXPECT_TRUE(freed->Wait(5000));
    EXPECT_EQ(model, before);
}

TEST_F(QirWeJobs, OnlinePollsOnTheCallersPortWithCurrentQirWe)
{
    ReadFirst();
    Done(cJobCheck);
    EXPECT_EQ(Requests(), Cat({cPrologue, {"2/1"}}));

    // The online program keeps its port open and sets CurrentQirWe.
    CurrentQirWe = &model;
    TPortHandle port = OpenPort(logger.PortName(), 9600, cPortModeCrc8);
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    // The second round on the same handle shows that the thread leaves the caller's port open.
    for (int16_t v : {321, 322}) {
        Sim([&](auto& s) { s.Values[0] = v; });
        // Beyond the 2 s window, so each poll measures first and gets the value just set, not the
        // one from the last trigger.
        clock.clock->Advance(3000);
        win.Queue().Drain();
        auto f = std::make_shared<TFreed>();
        (new TMarksFreed<TSetupCommThread_QirWe>(f, win.Handle(), TAddReport{}, port))->Start(cJobValues);
        TMessage end = WaitJobEnd(win);
        EXPECT_EQ(end.wParam, tmDONE) << end.lParam;
        // The thread must be gone before CurrentQirWe is cleared and the port is closed.
        EXPECT_TRUE(f->Wait(5000));
        EXPECT_EQ(model.CHANNELS[0].iValue, v);
    }
    CurrentQirWe = nullptr;
    ClosePort(port);
}

TEST_F(QirWeJobs, TheOemLoggerWritesItsSpeed)
{
    // Set before the first read, because without this edition the same class and version are
    // refused with error 30.
    DeviceSettings().QuendalEdition = [] { return true; };
    Sim([](auto& s) {
        s.IdClass = 0x660E;
        s.IdVersionPc = 0x010C;
    });
    ReadFirst();
    EXPECT_EQ(model.QUENDAL_MODE, 1);
    model.QUENDAL_SPEED = cQUENDAL_FAST;
    Done(cJobWriteRecordSetup);
    EXPECT_EQ(Frames(4, 12).at(0)[3], 1);
    Sim([](auto& s) { EXPECT_EQ(s.QuendalSpeed, 1); });
}

TEST_F(QirWeJobs, TheLoggerRefusesWritesWithoutItsGuards)
{
    using namespace device;
    // These requests go out through a bare job without the checks of the set-up thread, so it is
    // the logger itself that has to refuse them. Rows with several requests first open what the
    // last one needs to get as far as the refusal.
    struct {
        const char* what;
        std::vector<std::array<uint8_t, 7>> requests; // cmd, sub, d0..d4; the last one is refused
    } cases[] = {
        {"block opened with swapped guards", {{5, 5, 0, cGuardB2, cGuardB1, 0, 0}}},
        {"text without an open block", {{4, 5, 0, 'a', 'b', 'c', 'd'}}},
        {"block closed that was not open", {{5, 4, 2, cGuardB1, cGuardB2, 0, 0}}},
        {"scaling into another block", {{5, 5, 2, cGuardB1, cGuardB2, 0, 0}, {9, 6, 0, 1, 'a', 'b', 'c'}}},
        {"factory block without internal access", {{15, 7, 1, cGuardG1, cGuardG2, 0, 0}}},
        {"internal access with a wrong guard", {{15, 0, 0, cGuardI2, cGuardI1, 0, 0}}},
        {"serial number into a closed factory block",
         {{15, 0, 0, cGuardI1, cGuardI2, 0, 0}, {15, 7, 2, cGuardG1, cGuardG2, 0, 0}, {15, 5, 0, 1, 2, 3, 4}}},
        {"erase with the guard in the wrong order", {{10, 6, 0, 0, 0, cGuardG1, cGuardG2}}},
    };
    for (auto& c : cases) {
        auto f = std::make_shared<TFreed>();
        win.Queue().Drain();
        // Captures the row by reference, which holds because the loop waits for the job to be
        // freed before it goes on.
        auto job = [&](TCrc8Job& j) {
            for (auto& r : c.requests) j.Command8(r[0], r[1], r[2], r[3], r[4], r[5], r[6]);
        };
        (new TCrc8Job(win.Handle(), TAddReport{}, logger.PortName(), job, f))->Start(1);
        TMessage end = WaitJobEnd(win);
        EXPECT_EQ(end.wParam, tmERROR) << c.what;
        EXPECT_EQ(end.lParam, 15) << c.what;
        EXPECT_TRUE(f->Wait(5000));
        // Closes what the row has opened, so that the next one starts with all blocks shut.
        Sim([](auto& s) { s.OpenBlocks = 0; s.InternalOpen = false; s.OpenFactoryBlocks = 0; });
    }
    Sim([](auto& s) {
        EXPECT_EQ(s.SerialNumber, 300123u);
        EXPECT_EQ(s.ErasedPages, 0);
        EXPECT_EQ(s.Text(0, 4), "Lage");
    });
}

TEST(SimQirWe, ServesTheReaderItsMemoryPages)
{
    sim::TSimReaderMemory<sim::TSimQirWe> m;
    std::vector<uint8_t> page(1056);
    for (size_t i = 0; i < page.size(); ++i) page[i] = uint8_t(i * 7);
    m.Ring->Put(8191, page);
    sim::TSimRequest q;
    // The page number 8191 is 0x1FFF and the length 1056 is 0x0420, both with the low byte first.
    // The answer has one byte more than the page, a leading 0.
    q.Frame = {0x8B, 0, 0, 0xFF, 0x1F, 0x20, 0x04, 0};
    sim::TSimLine line;
    auto r = m.Answer(q, line);
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(r->size(), 1057u);
    EXPECT_EQ(r->at(0), 0);
    EXPECT_TRUE(std::equal(page.begin(), page.end(), r->begin() + 1));
    q.Frame = {0x82, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(m.Answer(q, line)->size(), 7u); // the rest of the requests as before
}

TEST(SimQirWe, TheProgramsLoggerReadsAsAQirWe)
{
    TFakeClockScope clock;
    TQueueWindow win;
    // Uses the simulator's own default contents instead of FillLogger. Mask 0x40E3 therefore lacks
    // channel 10.
    sim::TSimLogger logger(sim::TFamily::Crc8, sim::MakeQirWe(4242));
    TQir model;
    auto freed = std::make_shared<TFreed>();
    (new TTestThread(freed, win.Handle(), TAddReport{}, logger.PortName(), model))->Start(cJobRead);
    TMessage end = WaitJobEnd(win);
    EXPECT_EQ(end.wParam, tmDONE) << end.lParam;
    EXPECT_TRUE(freed->Wait(5000));
    EXPECT_EQ(model.SN, 4242u);
    EXPECT_EQ(model.NAME, "Simulator");
    EXPECT_EQ(model.CHANNEL_MASK, 0x40E3);
    EXPECT_EQ(model.GetChUnit(7), "°C");
    EXPECT_EQ(model.GetValueStr(7, model.GetChValue(7)), "21.81");
    EXPECT_EQ(model.TASK[14], 8);
}

} // namespace
