// The QirPe job thread against the simulated QirPe on a pseudo-terminal.
#include "device/uSetupCommThreadQirPe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "device/DeviceConstants.h"
#include "device/tests/CommTestSupport.h"
#include "device/uDeviceSettings.h"
#include "foundation/uExceptions1V0.h"
#include "sim/SimQirPeModel.h"

namespace {

using namespace commtest;
using namespace qirpe;
using sim::TFrameKind;
using sim::TSimQirPe;

// Days as a double, so milliseconds are added as a fraction of the 86400000 in a day. An invalid
// date fails the test here but does not stop it.
double DateTime(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    double v = 0;
    EXPECT_TRUE(TryEncodeQirDateTime(y, mo, d, h, mi, s, v));
    return v + ms / 86400000.0;
}

// Copies exactly four bytes, so the text must have at least four; the callers pad with spaces.
std::string Bytes4(const char* s) { return std::string(s, 4); }

using TTestThread = TMarksFreed<TSetupCommThread_QirPeB>;

// A QirPeB 5.26 with every feature: analog inputs, acceleration, the name and
// calibration block with RH and T calibration, marker, timers, start and stop
// times, fast ADC, accumulator, pre-time, fast pressure, pressure offset and
// two extended limits.
void Rich(TSimQirPe& s)
{
    // The major version is the high byte and the minor the low byte: 0x05 and 0x1A make 5.26.
    s.IdVersion = 0x051A;
    s.IdVersionPc = 0x051A;
    s.SerialNumber = 200013;
    s.SnFlag = 1;
    s.IdType = 2;
    s.Rtc = 1;
    s.State = 0;
    s.LastPage = 0x0123;
    s.StartPage = 5;
    s.StopPage = 0x0122;
    s.IntCfg = 0x0022; // cINT_MS_TC, cINT_REC_INP
    const char* names[4] = {"Volt", "Amp ", "A3  ", "A4  "};
    const char* units[4] = {"V   ", "mA  ", "bar ", "\xB0" "C  "};
    for (int i = 0; i < 4; ++i) {
        s.Analog[size_t(i)].Fmt = uint8_t(i + 1);
        s.Analog[size_t(i)].Name = Bytes4(names[i]);
        s.Analog[size_t(i)].Unit = Bytes4(units[i]);
        // Offsets run from -1 to 0.5 and gains from 0.25 to 1. Such values fit the three-byte
        // float without loss, so the tests may compare them exactly.
        s.Analog[size_t(i)].Ofs = TSimQirPe::Float3(0.5f * float(i) - 1);
        s.Analog[size_t(i)].Gain = TSimQirPe::Float3(0.25f * float(i + 1));
    }
    s.SmbBits = 3;
    // Entries 2 to 13 are the user's acceleration values and 14 to 25 the internal ones, each
    // holding a quarter of its index, so a value read from the wrong place is noticed.
    for (int k = 2; k <= 25; ++k) s.AccFloats[size_t(k)] = TSimQirPe::Float3(float(k) / 4);
    std::string block = "K\xFChlhaus    "; // 12 bytes, Windows-1252
    // The year counts from 2000, month and day from 0: 24, 5, 14 is 15 June 2024. The fourth byte
    // holds the calibration flags, 3 being the RH and T bits together.
    block += std::string{char(24), char(5), char(14), char(3)}; // 2024-06-15, RH and T calibration
    block += "cal 1   ";
    s.TextArea = block;
    // The order is set low, actual low, set high, actual high, in hundredths: 1200 reads as 12.0.
    // Slot 5 holds RH and slot 7 holds T.
    s.CalPoints[5] = {1200, 1000, 8800, 9000};
    s.CalPoints[7] = {2000, 2100, 8000, 7900};
    s.MarkerCfg = 3;
    s.MarkerOpt = 4;
    // Entry t is the mask of the groups on timer t, and a group reads back as t + 1. Group 1 is
    // set for timers 0 and 7, and the lower one wins, so TASK[1] is 1; group 3 on timer 4 gives 5.
    s.TimerMasks = {0x0003, 0, 0, 0, 0x0008, 0, 0, 0x0002};
    s.Timers = {512, 1024, 0, 0, 5120, 0, 0, 99999};
    s.StartMode = 2;
    s.StopMode = 2;
    s.RecOpt = 1;
    // Minute, hour, day from 0, month from 0, year from 2000.
    s.StartTime = {15, 10, 19, 6, 24}; // 2024-07-20 10:15
    s.StopTime = {0, 12, 20, 6, 24};   // 2024-07-21 12:00
    s.FastAdcOn = true;
    s.FastAdc = 300;
    s.Accu = 2200;
    s.AinPretime = 0x0203;
    s.FastPressure = true;
    s.POfs = -12;
    s.ExtendedLimits = true;
    // Bits 0 and 7 mark limits 0 and 7 as present, and just these two are asked for.
    s.LimitMask = 0x0081;
    // In the extended coding RL takes the low three bits and AL the next three: 0x0A is 1 * 8 + 2.
    // The values of channel 0 are in tenths, 10132 being 1013.2.
    s.Limits[0] = {0x0A, 10132, 9000};                     // AL 1, RL 2
    s.Limits[7] = {0x11, 1200, static_cast<uint16_t>(-5)}; // AL 2, RL 1
    for (int i = 0; i < 15; ++i) s.Values[size_t(i)] = int16_t(100 * i + 1);
    s.ClockBytes = {0, 30, 12, 14, 5, 24}; // 2024-06-15 12:30:00
}

// Runs real job threads against one simulated logger. A test changes the image or the logger, runs
// a job with Done or Fails, then compares the requests sent, the logger's state and the two model
// objects. The fake clock keeps the jobs' pauses from costing real time and lets tests count them.
class QirPeJobs : public ::testing::Test {
protected:
    QirPeJobs() : model(std::make_shared<TSimQirPe>()), logger(sim::TFamily::Crc8, model)
    {
        RegisterQirPeModel();
        // The PC is 10.5 seconds ahead of the logger's clock of 12:30:00, which ReadEverything
        // expects as a difference of 10.
        pcTime = DateTime(2024, 6, 15, 12, 30, 10, 500);
        SetQirPePcTimeSource([this] { return pcTime.load(); });
        Rich(*model);
    }
    ~QirPeJobs() override
    {
        // The source captured this fixture, so it must be removed before the fixture goes; a later
        // call would reach a destroyed object.
        SetQirPePcTimeSource(nullptr);
        ResetDeviceSettings();
    }

    // Runs a job and waits for its end message and for the thread to free itself.
    TMessage Run(int job)
    {
        // Remembers how many frames earlier jobs left, so that Requests and Frames see just the
        // job started here.
        skip = logger.Frames().size();
        auto freed = std::make_shared<TFreed>();
        // The thread deletes itself at its end, so t must not be touched after Start. The shared
        // flag outlives it and tells when it is gone.
        auto* t = new TTestThread(freed, win.Handle(), log.Callback(), logger.PortName(), image, device);
        t->Start(job);
        TMessage end = WaitJobEnd(win);
        // The end message comes before the thread is freed. Waiting here keeps the test from
        // reading the image and device, or starting the next job, while the old thread still
        // exists.
        EXPECT_TRUE(freed->Wait(5000)) << "the thread did not free itself";
        return end;
    }
    // A successful job reports its own number. The assertions leave this helper only, so after a
    // failure the calling test goes on.
    void Done(int job)
    {
        TMessage end = Run(job);
        ASSERT_EQ(end.wParam, tmDONE) << "job " << job << " error " << end.lParam << " " << LastExceptionMsg();
        ASSERT_EQ(end.lParam, job);
    }
    // A failed job reports the error code in lParam in place of the job number.
    void Fails(int job, int code)
    {
        TMessage end = Run(job);
        EXPECT_EQ(end.wParam, tmERROR) << "job " << job;
        EXPECT_EQ(end.lParam, code) << "job " << job;
    }
    // The requests of the last job, "cmd/sub", in order.
    std::vector<std::string> Requests() const
    {
        // The command is in the low six bits of byte 0, the sub-command in byte 1: a first byte of
        // 0x8D is command 13. Sync frames are left out.
        std::vector<std::string> r;
        auto frames = logger.Frames();
        for (size_t i = skip; i < frames.size(); ++i)
            if (frames[i].Kind == TFrameKind::Request)
                r.push_back(std::to_string(frames[i].Bytes[0] & 0x3F) + "/" + std::to_string(frames[i].Bytes[1]));
        return r;
    }
    std::vector<std::array<uint8_t, 8>> Frames(int cmd, int sub) const
    {
        std::vector<std::array<uint8_t, 8>> r;
        auto frames = logger.Frames();
        for (size_t i = skip; i < frames.size(); ++i)
            if (frames[i].Kind == TFrameKind::Request && (frames[i].Bytes[0] & 0x3F) == cmd && frames[i].Bytes[1] == sub)
                r.push_back(frames[i].Bytes);
        return r;
    }
    // Byte 2 selects the item within a request, so this list shows which entries a job asked for
    // and in which order.
    std::vector<int> D0s(int cmd, int sub) const
    {
        std::vector<int> r;
        for (auto& f : Frames(cmd, sub)) r.push_back(f[2]);
        return r;
    }
    // Job 1, then the image as the window would edit it.
    void ReadFirst() { Done(cJobReadAll); }

    TFakeClockScope clock;
    TQueueWindow win;
    TLog log;
    // Members are built in the order of declaration, so the model must stand before the logger
    // that is constructed from it.
    std::shared_ptr<TSimQirPe> model;
    sim::TSimLogger logger;
    // The image is what the window edits and what a set-up is written from; device holds what the
    // thread learned about the logger now connected. They differ when another logger is plugged
    // in.
    TQirPe image, device;
    // Atomic, because the job thread reads it through the time source while the test thread sets
    // it.
    std::atomic<double> pcTime{0};
    size_t skip = 0;
};

using TSeq = std::vector<std::string>;
void Add(TSeq& s, const std::string& r, int n = 1)
{
    for (int i = 0; i < n; ++i) s.push_back(r);
}

// The requests of ReadAll(true) for the rich logger, in order.
TSeq ReadAllSequence()
{
    TSeq s;
    Add(s, "1/3");
    Add(s, "7/1", 3);
    Add(s, "8/6");
    for (int n = 0; n < 4; ++n) s.insert(s.end(), {"8/1", "8/3", "8/4"});
    // Item 0 holds the range and peak bits; items 2 to 12 in steps of two fetch the twelve user
    // values, two to a reply. The six requests further down do the same for the internal values
    // from item 14.
    Add(s, "8/7", 7);
    Add(s, "3/5");
    // One pair for each of the two calibrations that the flags announce.
    s.insert(s.end(), {"8/12", "8/13", "8/12", "8/13"});
    s.insert(s.end(), {"2/0", "1/2", "2/1", "2/3", "12/0"});
    Add(s, "8/7", 6);
    Add(s, "3/5", 4);
    s.insert(s.end(), {"8/14", "3/6", "8/20", "6/3"});
    // A reply carries three channels, so five requests cover all 15.
    Add(s, "2/2", 5);
    Add(s, "8/8");
    Add(s, "3/0", 8);
    Add(s, "3/1", 8);
    // The two requests 8/10 come from the limit mask 0x0081; without set bits there would be none.
    s.insert(s.end(), {"3/2", "12/3", "12/4", "3/3", "3/4", "8/15", "8/9", "8/10", "8/10"});
    return s;
}

TEST_F(QirPeJobs, ReadEverything)
{
    Done(cJobReadAll);
    // The identity request precedes the read sequence, because the version decides which requests
    // may follow.
    TSeq expect{"1/0"};
    TSeq all = ReadAllSequence();
    expect.insert(expect.end(), all.begin(), all.end());
    EXPECT_EQ(Requests(), expect);
    EXPECT_EQ(D0s(8, 7), (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24}));
    EXPECT_EQ(D0s(3, 5), (std::vector<int>{2, 0, 1, 2, 3}));
    EXPECT_EQ(D0s(8, 10), (std::vector<int>{0, 7}));
    // The measure request has all eight group bits set, so every group is measured.
    EXPECT_EQ(Frames(6, 3)[0][3], 0xFF);
    EXPECT_EQ(clock.clock->TotalSleptMs(), 1000); // after the measure request

    // Identity and layout of the logger.
    EXPECT_EQ(device.ID_CLASS, 0x6601);
    EXPECT_EQ(device.ID_VER, 0x051A);
    EXPECT_EQ(device.ID_VER_PC, 0x051A);
    EXPECT_EQ(device.SN, 200013u);
    EXPECT_EQ(device.VALIDATE, 1);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(device.CH_EN[i], i != 13) << i;
    EXPECT_EQ(device.INT_CFG, (T_INT_CFG{cINT_MS_TC, cINT_REC_INP}));

    // The image: the layout copied, then the settings.
    TQirPe& m = image;
    EXPECT_EQ(m.SN, 200013u);
    EXPECT_EQ(m.ID_TYPE, 2);
    EXPECT_EQ(m.RTC, 1);
    EXPECT_EQ(m.A1_NAME_USR, "Volt");
    EXPECT_EQ(m.A2_NAME_USR, "Amp");
    // The degree sign is one byte in Windows-1252 and two in UTF-8, and the padding spaces are
    // trimmed.
    EXPECT_EQ(m.A4_UNIT_USR, "\xC2\xB0" "C");
    EXPECT_EQ(m.A3_FMT, 3);
    EXPECT_EQ(m.A1_OFS_USR, -1.0f);
    EXPECT_EQ(m.A4_GAIN_USR, 1.0f);
    EXPECT_EQ(m.SMB_CFG, (T_SMB_CFG{cSMB_HIGH_G, cSMB_PEAK}));
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(*m.AccUsr(i), float(2 + i) / 4) << i;
        EXPECT_EQ(*m.AccInt(i), float(14 + i) / 4) << i;
    }
    EXPECT_TRUE(m.CAL_RH && m.CAL_T && !m.CAL_T_RH);
    EXPECT_EQ(m.CAL_RH_SET_LO, 12.0f);
    EXPECT_EQ(m.CAL_RH_ACT_HI, 90.0f);
    EXPECT_EQ(m.CAL_T_ACT_LO, 21.0f);
    EXPECT_EQ(m.CAL_T_SET_HI, 80.0f);
    EXPECT_EQ(m.STATE, 0);
    EXPECT_EQ(m.REC_CTRL, 0);
    EXPECT_EQ(m.REC_PAGE, 0x0123);
    EXPECT_EQ(m.START_PAGE, 5);
    EXPECT_EQ(m.STOP_PAGE, 0x0122);
    EXPECT_TRUE(m.VALID_DIFFTIME);
    EXPECT_EQ(m.DIFFTIME, 10);
    EXPECT_EQ(m.NAME, "K\xC3\xBChlhaus");
    EXPECT_EQ(m.CAL_INFO, "cal 1");
    EXPECT_EQ(m.CAL_DATE, DateTime(2024, 6, 15, 0, 0, 0));
    EXPECT_EQ(m.AIN_PRETIME, 0x0203);
    EXPECT_EQ(m.ACCU, 2200);
    EXPECT_EQ(m.INT_POFS, -12);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(m.CH[i], 100 * i + 1);
    EXPECT_EQ(m.MARKER_CFG, 3);
    EXPECT_EQ(m.MARKER_OPT, 4);
    // Expected timer number of each group, 0 for none; it follows from the timer masks set in
    // Rich.
    const uint8_t task[16] = {1, 1, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int g = 0; g < 16; ++g) EXPECT_EQ(m.TASK[g], task[g]) << g;
    EXPECT_EQ(m.TMR[1], 1024u);
    EXPECT_EQ(m.TMR[7], 99999u);
    EXPECT_EQ(m.REC_STARTMODE, 2);
    EXPECT_EQ(m.REC_STOPMODE, 2);
    EXPECT_EQ(m.REC_OPT, 1);
    EXPECT_EQ(m.REC_STARTTIME, DateTime(2024, 7, 20, 10, 15, 0));
    EXPECT_EQ(m.REC_STOPTIME, DateTime(2024, 7, 21, 12, 0, 0));
    EXPECT_EQ(m.FASTADC, 300);
    EXPECT_TRUE(m.FASTPRESSURE);
    EXPECT_EQ(m.LIMITS[0].RL, 2);
    EXPECT_EQ(m.LIMITS[0].AL, 1);
    EXPECT_NEAR(m.LIMITS[0].VALUE1, 1013.2, 1e-3);
    EXPECT_NEAR(m.LIMITS[0].VALUE2, 900, 1e-3);
    EXPECT_EQ(m.LIMITS[7].RL, 1);
    EXPECT_EQ(m.LIMITS[7].AL, 2);
    // The logger stores the value as 16 bits without sign, so 0xFFFB must be taken as -5 before it
    // is scaled.
    EXPECT_EQ(m.LIMITS[7].VALUE2, m.GetLimitValue(7, -5));
    EXPECT_EQ(m.LIMITS[1].RL, 0);
    EXPECT_EQ(m.CH_MASK, 0); // only read in the internal mode
}

TEST_F(QirPeJobs, PcTimeOfTheClockDifferenceIsTakenJustBeforeTheClockRequest)
{
    // The requests before the clock may be retried; the PC time must not be
    // taken before them. The source notes the last request the logger had.
    std::vector<std::string> lastBefore;
    // Runs in the job thread. The test reads lastBefore after Done, when that thread is gone, so
    // the vector needs no lock.
    SetQirPePcTimeSource([&] {
        auto frames = logger.Frames();
        for (auto f = frames.rbegin(); f != frames.rend(); ++f)
            if (f->Kind == TFrameKind::Request) {
                lastBefore.push_back(std::to_string(f->Bytes[0] & 0x3F) + "/" + std::to_string(f->Bytes[1]));
                break;
            }
        return pcTime.load();
    });
    Done(cJobReadAll);
    ASSERT_FALSE(lastBefore.empty());
    const auto req = Requests();
    const auto clock = std::find(req.begin(), req.end(), "12/0");
    ASSERT_NE(clock, req.end());
    // The first call of the source counts; the job may ask for the time again later.
    EXPECT_EQ(lastBefore.front(), *(clock - 1)); // the request just before 12/0
    EXPECT_EQ(lastBefore.front(), "2/3");
}

TEST_F(QirPeJobs, ClockDifferenceValidOnlyWithinTenDaysAndForAValidDate)
{
    // One second short of ten days after the logger's 12:30:00 on 15 June: 864000 - 1 = 863999,
    // still valid.
    pcTime = DateTime(2024, 6, 25, 12, 29, 59);
    Done(cJobReadAll);
    EXPECT_TRUE(image.VALID_DIFFTIME);
    EXPECT_EQ(image.DIFFTIME, 863999);
    // Ten days less 0.4 seconds earlier is -863999.6, which must not round to -864000.
    pcTime = DateTime(2024, 6, 5, 12, 30, 0, 400);
    Done(cJobReadAll);
    EXPECT_EQ(image.DIFFTIME, -863999); // truncated toward zero
    // Exactly ten days is already out of range.
    pcTime = DateTime(2024, 6, 25, 12, 30, 0);
    Done(cJobReadAll);
    EXPECT_FALSE(image.VALID_DIFFTIME);
    pcTime = DateTime(2024, 6, 15, 12, 30, 10);
    logger.Modify([&] { model->ClockBytes = {0, 30, 12, 30, 1, 24}; }); // 31 February
    Done(cJobReadAll);
    EXPECT_FALSE(image.VALID_DIFFTIME);
}

TEST_F(QirPeJobs, InternalModeReadsTheChannelMasks)
{
    // The destructor resets the settings, so the internal mode does not reach the next test.
    DeviceSettings().InternalMode = [] { return true; };
    logger.Modify([&] {
        model->ChMask = 0x7FEF;
        model->ChMask2 = 0x0003;
    });
    Done(cJobReadAll);
    // One request brings both masks.
    EXPECT_EQ(D0s(8, 0).size(), 1u);
    EXPECT_EQ(image.CH_MASK, 0x7FEF);
    EXPECT_EQ(image.CH_MASK2, 3);
}

TEST_F(QirPeJobs, OlderLoggerAsksOnlyWhatItHas)
{
    // 1.08: no second timer, not extended, no fast ADC, standard limits.
    logger.Modify([&] {
        // The simulated logger still holds the values from Rich for everything that 1.08 lacks.
        // The defaults checked below therefore show that the job did not ask for them.
        model->IdVersion = 0x0108;
        model->IdVersionPc = 0x0108;
        model->ExtendedLimits = false;
        model->LimitMask = 0x0001;
        // Standard coding has two bits for each code: 0x0D is 01 for RL, which reads as 1, and 11
        // for AL, which reads as 2.
        model->Limits[0] = {0x0D, 10132, 0}; // RL code 1, AL code 3
        model->StartMode = 1;
        model->StopMode = 0;
    });
    Done(cJobReadAll);
    TSeq expect{"1/0", "1/3", "7/1", "7/1", "7/1", "8/6", "8/3", "8/4", "8/3", "8/4", "8/3", "8/4", "8/3", "8/4",
                "8/7"};
    Add(expect, "8/7", 6);
    expect.insert(expect.end(), {"2/0", "1/2", "2/1", "2/3", "12/0"});
    Add(expect, "8/7", 6);
    Add(expect, "6/3");
    Add(expect, "2/2", 5);
    Add(expect, "8/8");
    Add(expect, "3/0", 8);
    Add(expect, "3/1", 8);
    expect.insert(expect.end(), {"3/2", "8/9", "8/10"});
    EXPECT_EQ(Requests(), expect);
    EXPECT_EQ(image.LIMITS[0].RL, 1);
    EXPECT_EQ(image.LIMITS[0].AL, 2);
    EXPECT_NEAR(image.LIMITS[0].VALUE1, 1013.2, 1e-3);
    EXPECT_EQ(image.A1_FMT, 0);
    EXPECT_EQ(image.A1_NAME_USR, "");
    EXPECT_EQ(image.ACCU, 0);
    // Without the request the pressure offset keeps -1, not 0 and not the -12 the logger holds.
    EXPECT_EQ(image.INT_POFS, -1);
    EXPECT_FALSE(image.CAL_RH);
    EXPECT_EQ(image.REC_STARTTIME, pcTime.load()); // no programmed start: the PC time
}

TEST_F(QirPeJobs, WriteConfigurationReadsBackEqual)
{
    ReadFirst();
    image.A1_NAME_USR = "Pt";
    image.A1_UNIT_USR = "Ohm";
    image.A1_OFS_USR = 2.5f;
    image.A1_GAIN_USR = -0.125f;
    image.A1_FMT = 5;
    // The device field has four characters, so this reads back as "Lang".
    image.A4_NAME_USR = "Lang1234";
    image.SMB_CFG = T_SMB_CFG{cSMB_PEAK};
    // Eighths survive the three-byte float unchanged, so the comparison below can be exact.
    for (int i = 0; i < 12; ++i) *image.AccUsr(i) = -float(i) / 8;
    image.NAME = "Lager Süd";
    image.CAL_INFO = "Prüfung 42";
    image.CAL_DATE = DateTime(2031, 12, 31, 0, 0, 0);
    image.CAL_RH = false;
    image.CAL_T = false;
    image.CAL_T_RH = true;
    // Sent in hundredths as 1000, so it reads back as exactly 10.0.
    image.CAL_T_SET_LO = 10.004f;
    image.CAL_T_ACT_LO = 10.5f;
    image.CAL_T_SET_HI = 50;
    image.CAL_T_ACT_HI = 49.125f; // 4912.5 goes to the even 4912
    image.AIN_PRETIME = 0x0405;
    Done(cJobWriteConfig);

    auto req = Requests();
    ASSERT_GE(req.size(), 5u);
    // Version, serial number and recording state are checked before 5/6 opens the logger for
    // writing; 5/8 closes it again.
    EXPECT_EQ(TSeq(req.begin(), req.begin() + 5), (TSeq{"1/0", "1/3", "2/1", "5/6", "9/1"}));
    const auto end = std::find(req.begin(), req.end(), "5/8");
    ASSERT_NE(end, req.end());
    EXPECT_EQ(*(end + 1), "1/3"); // then everything is read again
    // The 24 bytes of text go out in six parts of four.
    EXPECT_EQ(D0s(4, 5), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Writing takes one request for each value, unlike reading. Items 14 to 25, the internal
    // values, are left alone; the factory job writes those.
    EXPECT_EQ(D0s(9, 7), (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    // With the RH calibration switched off, slot 5 is not sent.
    EXPECT_EQ(D0s(9, 12), (std::vector<int>{7}));
    auto cal = Frames(9, 13)[0];
    // Words travel low byte first, so bytes 3 and 4 hold 5000, which is 50.00.
    EXPECT_EQ(cal[3] | cal[4] << 8, 5000);
    EXPECT_EQ(cal[5] | cal[6] << 8, 4912);
    EXPECT_EQ(model->TextArea.substr(0, 12), "Lager S\xFC" "d   ");
    // 31, 11, 30 is 31 December 2031 with month and day counted from 0, and 4 is the flag for
    // CAL_T_RH alone.
    EXPECT_EQ(model->TextArea.substr(12, 4), (std::string{char(31), char(11), char(30), char(4)}));
    EXPECT_EQ(model->TextArea.substr(16), "Pr\xFC" "fung "); // eight characters
    EXPECT_FALSE(model->ConfigOpen);

    TQirPe& m = image;
    EXPECT_EQ(m.A1_NAME_USR, "Pt");
    EXPECT_EQ(m.A1_UNIT_USR, "Ohm");
    EXPECT_EQ(m.A1_OFS_USR, 2.5f);
    EXPECT_EQ(m.A1_GAIN_USR, -0.125f);
    EXPECT_EQ(m.A1_FMT, 5);
    EXPECT_EQ(m.A4_NAME_USR, "Lang");
    EXPECT_EQ(m.SMB_CFG, (T_SMB_CFG{cSMB_PEAK}));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(*m.AccUsr(i), -float(i) / 8) << i;
    EXPECT_EQ(m.NAME, "Lager S\xC3\xBC" "d");
    EXPECT_EQ(m.CAL_INFO, "Pr\xC3\xBC" "fung");
    EXPECT_EQ(m.CAL_DATE, DateTime(2031, 12, 31, 0, 0, 0));
    EXPECT_TRUE(m.CAL_T_RH);
    EXPECT_FALSE(m.CAL_T || m.CAL_RH);
    EXPECT_EQ(m.CAL_T_SET_LO, 10.0f);
    EXPECT_EQ(m.CAL_T_ACT_HI, 49.12f);
    EXPECT_EQ(m.AIN_PRETIME, 0x0405);
    // A date outside 2000..2099 is sent as 0, 0, 0 and reads back as 1 January 2000.
    image.CAL_DATE = DateTime(1999, 5, 5, 0, 0, 0);
    Done(cJobWriteConfig);
    EXPECT_EQ(image.CAL_DATE, 36526);
}

TEST_F(QirPeJobs, WriteRecordSetupReadsBackEqualAndStarts)
{
    ReadFirst();
    TQirPe& m = image;
    for (auto& t : m.TASK) t = 0;
    // TASK holds the timer number plus one: 8 puts group 0 on timer 7, and the two entries of 2
    // put groups 1 and 5 on timer 1.
    m.TASK[0] = 8;
    m.TASK[1] = 2;
    m.TASK[5] = 2;
    m.TMR[1] = 1536;
    // Four different bytes, so a swapped byte order would be noticed.
    m.TMR[7] = 0x01020304;
    m.REC_STARTMODE = 2;
    m.REC_STARTTIME = DateTime(2024, 8, 1, 6, 45, 0);
    m.REC_STOPMODE = 2;
    m.REC_STOPTIME = DateTime(2025, 1, 2, 23, 59, 0);
    m.REC_OPT = 5;
    m.MARKER_CFG = 9;
    m.MARKER_OPT = 1;
    m.FASTADC = 0;
    m.FASTPRESSURE = false;
    m.SMB_CFG = T_SMB_CFG{cSMB_PEAK};
    m.LIMITS_MODE = 2;
    for (auto& l : m.LIMITS) l = TLimitRec{};
    // The arguments are channel, AL, RL and the two values. AL 4 with RL 5 becomes 4 * 8 + 5 = 37
    // in the request.
    m.SetLimit(0, 4, 5, 1000, 1020); // codes of three bits
    m.SetLimit(13, 1, 1, 5, 5);      // channel 13 is absent: not written
    m.LIMITS[1] = TLimitRec{true, 0, 0, 3, 4}; // no code: not written
    // The job also sets the logger's clock, so this time must turn up in ClockBytes.
    pcTime = DateTime(2024, 6, 15, 12, 31, 43);
    Done(cJobWriteSetup);

    auto req = Requests();
    TSeq head(req.begin(), req.begin() + 8);
    EXPECT_EQ(head, (TSeq{"1/0", "2/1", "1/3", "9/8", "13/2", "13/4", "13/0", "4/2"}));
    // The seconds have no byte of their own: 43 is 5 * 8 + 3, with the 3 in the top bits of the
    // hour byte and the 5 in those of the day byte. The last byte is compared with itself and so
    // is not checked.
    EXPECT_EQ(Frames(13, 0)[0], (std::array<uint8_t, 8>{0x8D, 0, 31, uint8_t(12 + 32 * 3), uint8_t(14 + 32 * 5), 5, 24,
                                                        Frames(13, 0)[0][7]}));
    EXPECT_EQ(Frames(4, 4).size(), 0u);
    EXPECT_EQ(Frames(4, 3)[0][2], 0);
    EXPECT_EQ(Frames(4, 3)[0][5], 0x80);
    auto limits = std::find(req.begin(), req.end(), "9/9");
    ASSERT_NE(limits, req.end());
    // A single 9/10 and 9/11 show that just one of the three edited limits was sent; 6/0 then
    // starts the recording.
    EXPECT_EQ(TSeq(limits, limits + 5), (TSeq{"9/9", "9/10", "9/11", "6/0", "2/0"}));
    EXPECT_EQ(Frames(9, 10)[0][3], (4 << 3) | 5);
    EXPECT_EQ(model->TimerModes[7], 2);
    EXPECT_EQ(model->TimerModes[1], 1);
    // A timer that no group uses gets mode 0.
    EXPECT_EQ(model->TimerModes[2], 0);
    EXPECT_EQ(model->RecCtrl, 1); // started
    EXPECT_EQ(model->ClockBytes, (std::array<uint8_t, 6>{43, 31, 12, 14, 5, 24}));

    // Read back after the start.
    for (int g = 0; g < 16; ++g) EXPECT_EQ(m.TASK[g], g == 0 ? 8 : (g == 1 || g == 5) ? 2 : 0) << g;
    EXPECT_EQ(m.TMR[1], 1536u);
    EXPECT_EQ(m.TMR[7], 0x01020304u);
    EXPECT_EQ(m.REC_STARTTIME, DateTime(2024, 8, 1, 6, 45, 0));
    EXPECT_EQ(m.REC_STOPTIME, DateTime(2025, 1, 2, 23, 59, 0));
    EXPECT_EQ(m.REC_OPT, 5);
    EXPECT_EQ(m.MARKER_CFG, 9);
    EXPECT_EQ(m.FASTADC, 0);
    EXPECT_FALSE(m.FASTPRESSURE);
    EXPECT_EQ(m.REC_CTRL, 1);
    EXPECT_EQ(m.LIMITS[0].RL, 5);
    EXPECT_EQ(m.LIMITS[0].AL, 4);
    EXPECT_NEAR(m.LIMITS[0].VALUE1, 1000, 1e-3);
    EXPECT_NEAR(m.LIMITS[0].VALUE2, 1020, 1e-3);
    EXPECT_EQ(m.LIMITS[1].RL, 0);
    EXPECT_EQ(m.LIMITS[13].RL, 0);
    EXPECT_EQ(model->SmbBits & 2, 2);
}

TEST_F(QirPeJobs, StandardLimitCodingSendsOnlyTheKnownCodes)
{
    logger.Modify([&] {
        // A version that has limits but not the extended coding.
        model->IdVersion = model->IdVersionPc = 0x0300; // limits, not extended
        model->ExtendedLimits = false;
    });
    ReadFirst();
    image.LIMITS_MODE = 1;
    for (auto& l : image.LIMITS) l = TLimitRec{};
    image.SetLimit(0, 2, 1, 1000, 0); // RL 1 -> 1, AL 2 -> $0C
    image.SetLimit(1, 1, 2, 20, 0);   // RL 2 -> 3, AL 1 -> 4
    image.SetLimit(5, 3, 4, 50, 0);   // other codes: 0
    image.REC_STARTMODE = 1;
    image.REC_STOPMODE = 0;
    Done(cJobWriteSetup);
    auto f = Frames(9, 10);
    ASSERT_EQ(f.size(), 3u);
    // 0x0C for AL 2 plus 1 for RL 1 gives 0x0D; 4 plus 3 gives 0x07. A limit whose codes do not
    // exist here is still sent, with code 0.
    EXPECT_EQ(f[0][3], 0x0D);
    EXPECT_EQ(f[1][3], 0x07);
    EXPECT_EQ(f[2][3], 0x00);
    EXPECT_EQ(f[0][5] | f[0][6] << 8, 10000);
    // The second limit value belongs to the extended coding, so no request carries it.
    EXPECT_EQ(Frames(9, 11).size(), 0u);
    EXPECT_EQ(image.LIMITS[0].RL, 1);
    EXPECT_EQ(image.LIMITS[0].AL, 2);
    EXPECT_EQ(image.LIMITS[1].RL, 2);
    EXPECT_EQ(image.LIMITS[1].AL, 1);
    EXPECT_NEAR(image.LIMITS[1].VALUE1, 20, 1e-4);
}

TEST_F(QirPeJobs, LateStartStartsAtOnce)
{
    ReadFirst();
    image.REC_STARTMODE = 2;
    // The fixture's PC time is 12:30:10, so half an hour has passed.
    image.REC_STARTTIME = DateTime(2024, 6, 15, 12, 0, 0); // passed
    image.REC_STOPMODE = 0;
    image.REC_CTRL = 0;
    const int64_t slept = clock.clock->TotalSleptMs();
    Done(cJobWriteSetup);
    auto req = Requests();
    auto start = std::find(req.begin(), req.end(), "6/0");
    ASSERT_NE(start, req.end());
    // After the normal start the job stops the logger with 6/1, changes the start mode and starts
    // it again.
    EXPECT_EQ(TSeq(start, start + 6), (TSeq{"6/0", "6/1", "4/2", "6/0", "2/1", "2/0"}));
    // The second 4/2 carries mode 1 in place of the timed mode 2.
    EXPECT_EQ(Frames(4, 2)[1][2], 1);
    EXPECT_EQ(clock.clock->TotalSleptMs() - slept, 500 + 200 + 1000);
    EXPECT_EQ(model->StartMode, 1);

    // A start time still to come, a stop time passed, or bit 1 of REC_CTRL: nothing more.
    for (int variant = 0; variant < 3; ++variant) {
        // A job reads the set-up back into the image, so each variant must set its fields anew.
        image.REC_STARTMODE = 2;
        image.REC_STOPMODE = variant == 1 ? 2 : 0;
        image.REC_STARTTIME = variant == 0 ? DateTime(2024, 6, 15, 13, 0, 0) : DateTime(2024, 6, 1, 0, 0, 0);
        image.REC_STOPTIME = DateTime(2024, 6, 2, 0, 0, 0);
        image.REC_CTRL = variant == 2 ? 2 : 0;
        // The job before left the logger started; this puts it back to not recording.
        logger.Modify([&] { model->RecCtrl = 0; });
        Done(cJobWriteSetup);
        EXPECT_EQ(Frames(6, 1).size(), 0u) << variant;
        EXPECT_EQ(Frames(6, 0).size(), 1u) << variant;
    }
}

// The logger has no fast ADC, so a set FASTADC must reach it another way. Group 5 is bit 5, 0x20,
// in the mask of timer 4, and reads back as TASK value 5.
TEST_F(QirPeJobs, LoggerWithoutFastAdcGetsTheAnalogGroupOnTimer4)
{
    logger.Modify([&] { model->IdVersion = model->IdVersionPc = 0x0108; });
    ReadFirst();
    image.FASTADC = 20;
    image.TASK[5] = 0;
    image.REC_STARTMODE = 1;
    image.REC_STOPMODE = 0;
    Done(cJobWriteSetup);
    EXPECT_EQ(Frames(4, 3).size(), 0u);
    EXPECT_EQ(model->TimerMasks[4] & 0x20, 0x20);
    EXPECT_EQ(image.TASK[5], 5);
}

TEST_F(QirPeJobs, SetupForAnotherLogger)
{
    ReadFirst();
    // Same serial number: the image's layout goes to the device object, the
    // logger's layout is not asked for.
    image.CH_EN[12] = false;
    image.REC_STARTMODE = 1;
    image.REC_STOPMODE = 0;
    Done(cJobWriteSetup);
    EXPECT_EQ(Frames(7, 1).size(), 0u);
    EXPECT_FALSE(device.CH_EN[12]);

    // Another logger of the same layout: its layout is read and the set-up written.
    logger.Modify([&] {
        model->SerialNumber = 300001;
        model->RecCtrl = 0;
    });
    // Must match the logger again, or the layout comparison would end the job with error 43.
    image.CH_EN[12] = true;
    Done(cJobWriteSetup);
    auto req = Requests();
    EXPECT_EQ(TSeq(req.begin(), req.begin() + 6), (TSeq{"1/0", "2/1", "1/3", "7/1", "7/1", "7/1"}));
    EXPECT_EQ(Frames(6, 0).size(), 1u);
    EXPECT_EQ(image.SN, 300001u);

    // Another channel set: error 43 before anything is written.
    logger.Modify([&] {
        model->SerialNumber = 300002;
        model->Present[11] = false;
        model->RecCtrl = 0;
    });
    Fails(cJobWriteSetup, 43);
    for (auto& r : Requests()) {
        // stoi stops at the slash, so "13/0" gives 13. None of the commands that write or start
        // may appear.
        const int cmd = std::stoi(r);
        EXPECT_TRUE(cmd != 4 && cmd != 9 && cmd != 13 && cmd != 6) << r;
    }

    // Nor does a logger with another clock type, or one without the record
    // input that the set-up starts by: the new logger's own data decide.
    logger.Modify([&] {
        model->Present[11] = true;
        model->Rtc = 0;
    });
    Fails(cJobWriteSetup, 43);
    logger.Modify([&] {
        model->Rtc = 1;
        // The bit 0x20 is gone, which is the record input that start mode 4 needs; 0x0002 leaves
        // cINT_MS_TC.
        model->IntCfg = 0x0002;
    });
    image.REC_STARTMODE = 4;
    Fails(cJobWriteSetup, 43);
    EXPECT_EQ(device.INT_CFG, T_INT_CFG{cINT_MS_TC});
    logger.Modify([&] { model->IntCfg = 0x0022; });
    Done(cJobWriteSetup);
}

TEST_F(QirPeJobs, ChangesRefusedWhileRecordingOrOnAnotherLogger)
{
    ReadFirst();
    logger.Modify([&] { model->RecCtrl = 2; });
    Fails(cJobWriteSetup, 7);
    // The set-up job looks at the recording state before the serial number; the jobs below do it
    // the other way round.
    EXPECT_EQ(Requests(), (TSeq{"1/0", "2/1"})); // checked first
    for (int job : {cJobWriteConfig, cJobFormat, cJobAccCalStep, cJobWriteFactory, cJobMeasureAnalog}) {
        Fails(job, 7);
        EXPECT_EQ(Requests(), (TSeq{"1/0", "1/3", "2/1"})) << job;
    }
    logger.Modify([&] {
        model->RecCtrl = 0;
        model->SerialNumber = 1;
    });
    for (int job : {cJobValues, cJobWriteConfig, cJobFormat, cJobAccCalStep, cJobCheckSerial, cJobWriteFactory,
                    cJobMeasureAnalog}) {
        Fails(job, 42);
        EXPECT_EQ(Requests(), (TSeq{"1/0", "1/3"})) << job;
    }
    // The failed jobs have already noted the new serial number in device, while the image still
    // belongs to the old logger. That difference is what makes each of them end with 42.
    EXPECT_EQ(device.SN, 1u);
    EXPECT_EQ(image.SN, 200013u);
    // Numbers without a job end with error 4, and not before the identity was read.
    for (int job : {0, 2, 11, 14}) {
        Fails(job, 4);
        EXPECT_EQ(Requests(), (TSeq{"1/0"})) << job;
    }
    // The online program's first read takes the other logger whole.
    Done(cJobOnlineFirst);
    EXPECT_EQ(image.SN, 1u);
    auto req = Requests();
    EXPECT_EQ(req.back(), "2/2");
    // Once within the full read and once for the values that follow it, hence also ten 2/2
    // requests, twice five.
    EXPECT_EQ(std::count(req.begin(), req.end(), "6/3"), 2);
    EXPECT_EQ(std::count(req.begin(), req.end(), "2/2"), 10);
    // Now the serial numbers agree, so the same job reads just the values.
    Done(cJobOnlineFirst);
    TSeq values{"1/0", "1/3", "6/3"};
    Add(values, "2/2", 5);
    EXPECT_EQ(Requests(), values);
    Done(cJobCheckSerial);
    EXPECT_EQ(Requests(), (TSeq{"1/0", "1/3"}));
}

TEST_F(QirPeJobs, UnknownVersionEndsEveryJob)
{
    // Covers a new major version, a minor one above the last accepted 1.08, and other classes.
    // Each must end the job after the identity, before anything is asked or written that the
    // logger may not know.
    for (auto id : {std::pair<uint16_t, uint16_t>{0x6601, 0x0600}, {0x6601, 0x0109}, {0x6603, 0x0306},
                    {0x6604, 0x0404}, {0x6606, 0x0105}}) {
        logger.Modify([&] {
            model->IdClass = id.first;
            model->IdVersionPc = id.second;
        });
        for (int job : {cJobReadAll, cJobWriteSetup, cJobValues}) {
            Fails(job, 30);
            EXPECT_EQ(Requests(), (TSeq{"1/0"}));
        }
    }
}

TEST_F(QirPeJobs, CurrentValuesAndMeasurements)
{
    ReadFirst();
    logger.Modify([&] { model->Values[3] = -7; });
    const int64_t slept = clock.clock->TotalSleptMs();
    Done(cJobValues);
    TSeq values{"1/0", "1/3", "6/3"};
    Add(values, "2/2", 5);
    EXPECT_EQ(Requests(), values);
    EXPECT_EQ(image.CH[3], -7);
    EXPECT_EQ(clock.clock->TotalSleptMs(), slept); // polling reads at once

    logger.Modify([&] {
        model->Values[9] = 111;
        model->Values[12] = -222;
    });
    // With channel 11 off, one request from channel 9 is enough. With it on, a second one starts
    // at 11 and brings channel 12 too.
    image.CH_EN[11] = false;
    Done(cJobMeasureAnalog);
    EXPECT_EQ(Requests(), (TSeq{"1/0", "1/3", "2/1", "6/3", "2/2"}));
    // Bit 5 alone: just the analog group is measured.
    EXPECT_EQ(Frames(6, 3)[0][3], 0x20);
    EXPECT_EQ(image.CH[9], 111);
    image.CH_EN[11] = true;
    Done(cJobMeasureAnalog);
    EXPECT_EQ(D0s(2, 2), (std::vector<int>{9, 11}));
    EXPECT_EQ(image.CH[12], -222);
}

TEST_F(QirPeJobs, DamagedSilentAndShortRepliesAreAskedAgain)
{
    ReadFirst();
    logger.Modify([&] { model->Values[4] = 1234; });
    // The three faults hit successive replies, and the job starts with the identity request, so
    // that one request meets all of them and succeeds at the fourth try.
    logger.Inject(sim::TFault::CorruptCrc);
    logger.Inject(sim::TFault::Short);
    logger.Inject(sim::TFault::Drop);
    Done(cJobValues);
    EXPECT_EQ(image.CH[4], 1234);
    EXPECT_EQ(Frames(1, 0).size(), 4u); // the identity three times more
    EXPECT_TRUE(log.Has("bad crc8"));
    EXPECT_TRUE(log.Has("bad length"));
    EXPECT_TRUE(log.Has("Timeout"));
}

TEST_F(QirPeJobs, AccelerationCalibrationSwitchesTheRange)
{
    ReadFirst();
    logger.Modify([&] { model->Values[2] = 0x4123; });
    // Steps 1 to 6 in the 2 g range: the high-g range is switched off first.
    image.SMB_CAL_STEP = 3;
    Done(cJobAccCalStep);
    // The first 8/7 reads the present range, 9/7 changes it and the second 8/7 reads it back into
    // the image; then the acceleration group is measured.
    EXPECT_EQ(Requests(), (TSeq{"1/0", "1/3", "2/1", "8/7", "9/7", "8/7", "6/3", "2/2"}));
    EXPECT_EQ(Frames(9, 7)[0][4], 0);
    EXPECT_EQ(Frames(6, 3)[0][3], 2);
    EXPECT_FALSE(image.SMB_CFG.Contains(cSMB_HIGH_G));
    EXPECT_EQ(image.CH[2], 0x4123);
    // Step 7 switches to the high-g range; in the right range nothing is switched.
    image.SMB_CAL_STEP = 7;
    Done(cJobAccCalStep);
    EXPECT_EQ(Frames(9, 7)[0][4], 1);
    EXPECT_TRUE(image.SMB_CFG.Contains(cSMB_HIGH_G));
    // The range is right from the run before, so the job neither writes nor reads back.
    Done(cJobAccCalStep);
    EXPECT_EQ(Requests(), (TSeq{"1/0", "1/3", "2/1", "8/7", "6/3", "2/2"}));
}

TEST_F(QirPeJobs, EraseReportsProgressAndRestarts)
{
    ReadFirst();
    logger.Modify([&] { model->BusyPolls[512] = 19; }); // ready at the twentieth poll
    Done(cJobFormat);
    // The restart has no reply, so the job can end before the logger has handled it. Without this
    // wait the checks below could run too early.
    ASSERT_TRUE(logger.WaitRequests(5, 1, 5000, 2));
    ASSERT_EQ(model->ErasedPages.size(), 1024u);
    // Pages are erased from the last, 1023, down to 0, and each reports its progress: the 513th
    // report stands at 50 percent.
    EXPECT_EQ(model->ErasedPages.front(), 1023);
    EXPECT_EQ(model->ErasedPages.back(), 0);
    auto progress = Params(win, tmPROGRESS);
    ASSERT_EQ(progress.size(), 1024u);
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress[512], 50);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    auto f = Frames(10, 6)[0];
    EXPECT_EQ(f[3] | f[4] << 8, 1023);
    EXPECT_EQ(f[5], device::cGuardG2);
    EXPECT_EQ(f[6], device::cGuardG1);
    auto req = Requests();
    // The erase is closed with 10/2 before the restart.
    EXPECT_EQ(TSeq(req.end() - 2, req.end()), (TSeq{"10/2", "5/2"}));
    EXPECT_EQ(model->Restarts, 1);
}

TEST_F(QirPeJobs, ErasePageNeverReadyGivesError41WithoutRestart)
{
    ReadFirst();
    logger.Modify([&] { model->NeverReadyPage = 1021; });
    const int64_t slept = clock.clock->TotalSleptMs();
    Fails(cJobFormat, 41);
    // The pages after the stuck one are not touched.
    EXPECT_EQ(model->ErasedPages, (std::vector<int>{1023, 1022, 1021}));
    // Pages 1023 and 1022 take one poll each and page 1021 takes all twenty: 2 + 20 = 22.
    EXPECT_EQ(Frames(10, 3).size(), 3u + 20u - 1);
    EXPECT_EQ(Frames(10, 2).size(), 0u);
    EXPECT_EQ(Frames(5, 2).size(), 0u);
    EXPECT_EQ(model->Restarts, 0);
    // Twenty waits of 100 ms for the stuck page, and 10 ms besides.
    EXPECT_EQ(clock.clock->TotalSleptMs() - slept, 10 + 20 * 100);
}

TEST_F(QirPeJobs, FactoryDataWrittenWithTheGuardAndRestart)
{
    ReadFirst();
    image.ID_TYPE = 7;
    image.VALIDATE = 9;
    // The new number is kept apart from SN, because the job must still check SN against the
    // connected logger before it writes.
    image.SN_NEW = 0x01020304;
    image.CH_MASK = 0x1234;
    image.CH_MASK2 = 0x0056;
    image.INT_CFG = T_INT_CFG{cINT_MS_14BAR, cINT_MAX31855};
    for (int i = 0; i < 12; ++i) *image.AccInt(i) = float(i) - 5;
    image.ACCU = 1800;
    image.INT_POFS = -20;
    const int64_t slept = clock.clock->TotalSleptMs();
    Done(cJobWriteFactory);
    // The restart has no reply: wait until the logger has heard it.
    ASSERT_TRUE(logger.WaitRequests(5, 1, 5000, 2));
    TSeq expect{"1/0", "1/3", "2/1", "5/7", "5/11", "5/10", "9/0", "9/6"};
    // The twelve internal acceleration values, one to a request.
    Add(expect, "9/7", 12);
    expect.insert(expect.end(), {"4/6", "9/20", "5/9", "5/2"});
    EXPECT_EQ(Requests(), expect);
    EXPECT_EQ(clock.clock->TotalSleptMs() - slept, 1000);
    // After the write the image carries the new number, so later jobs match the logger again.
    EXPECT_EQ(image.SN, 0x01020304u);
    EXPECT_EQ(model->SerialNumber, 0x01020304u);
    EXPECT_EQ(model->SnFlag, 9);
    EXPECT_EQ(model->IdType, 7);
    EXPECT_EQ(model->ChMask, 0x1234);
    EXPECT_EQ(model->ChMask2, 0x0056);
    EXPECT_EQ(model->IntCfg, 0x4001);
    // The last of the twelve: 11 - 5 = 6, at item 25.
    EXPECT_EQ(TSimQirPe::FromFloat3(model->AccFloats[25]), 6.0f);
    EXPECT_EQ(model->Accu, 1800);
    EXPECT_EQ(model->POfs, -20);
    EXPECT_EQ(model->Restarts, 1);
    EXPECT_FALSE(model->FactoryOpen);

    // The logger answers to the new serial number now.
    Done(cJobReadAll);
    EXPECT_EQ(image.INT_CFG, (T_INT_CFG{cINT_MS_14BAR, cINT_MAX31855}));
    EXPECT_EQ(*image.AccInt(0), -5.0f);
    EXPECT_EQ(image.ACCU, 1800);
}

TEST_F(QirPeJobs, BadGuardIsRefusedByTheLogger)
{
    // A refused request ends the job with the link layer's status error.
    struct TBadGuardThread : TTestThread {
        using TTestThread::TTestThread;
        // Replaces the whole job with a single 5/7 request whose guard bytes the logger does not
        // accept.
        void ExecuteCmd() override { Command8(5, 7, 0, device::cGuardG2, device::cGuardG1); }
    };
    // Set up by hand, because Run creates the ordinary thread class.
    auto freed = std::make_shared<TFreed>();
    auto* t = new TBadGuardThread(freed, win.Handle(), log.Callback(), logger.PortName(), image, device);
    t->Start(10);
    TMessage end = WaitJobEnd(win);
    EXPECT_EQ(end.wParam, tmERROR);
    EXPECT_EQ(end.lParam, 15);
    EXPECT_TRUE(freed->Wait(5000));
    // The refusal must leave factory writing closed.
    EXPECT_FALSE(model->FactoryOpen);
}

} // namespace
