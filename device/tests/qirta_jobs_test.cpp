/*
 * Runs the setup jobs of TSetupCommThread_QirTa against a simulated logger and checks both ends:
 * what reached the simulator's model and what came back into the QirTaImage and QirTaDevice
 * globals. The fixture starts one job thread at a time, waits for its end message and for the
 * thread to free itself, then picks that job's requests out of the logger's frame list. A typical
 * test fills the image with a full read, edits the model or the image, runs a second job and
 * compares request order, model fields and image fields. State carries over between the jobs of
 * one test, so the order of the steps matters, above all for the serial number and the recording
 * state.
 */
#include "device/uSetupCommThreadQirTa.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "device/DeviceConstants.h"
#include "device/tests/CommTestSupport.h"
#include "device/uDeviceSettings.h"
#include "foundation/uExceptions1V0.h"
#include "sim/SimQirTa.h"

namespace {

using namespace commtest;
using namespace qirta;

using TTestThread = TMarksFreed<TSetupCommThread_QirTa>;

// Seconds are fixed at zero. A date that cannot be encoded fails the running test through
// EXPECT_TRUE, but the helper still returns.
double Date(int y, int mo, int d, int h = 0, int mi = 0)
{
    double t = 0;
    EXPECT_TRUE(TryEncodeDateTime(y, mo, d, h, mi, 0, t));
    return t;
}

void FillLogger(sim::TSimQirTa& m) { sim::FillQirTaSample(m); }

class QirTaJobs : public ::testing::Test {
protected:
    // The logger shares the model, so the sample data filled in afterwards is what it answers
    // with. The globals must exist before a job runs, because the tests dereference them straight
    // after one.
    QirTaJobs() : model(std::make_shared<sim::TSimQirTa>()), logger(sim::TFamily::Crc8, model)
    {
        FillLogger(*model);
        CreateQirTaGlobals(list);
    }
    ~QirTaJobs() override
    {
        // Globals and device settings outlive the fixture. Clearing them here keeps one test's
        // pointers, or its InternalMode function, from reaching the next test.
        QirTaImage = QirTaDevice = nullptr;
        ResetDeviceSettings();
    }

    // Runs one job and returns its end message.
    TMessage Run(int job)
    {
        // Messages left from an earlier job must go first, or its end message could be taken for
        // the end of this one. framesBefore marks where this job's frames begin; Requests and
        // Frames count from there.
        win.Queue().Drain();
        framesBefore = logger.Frames().size();
        auto freed = std::make_shared<TFreed>();
        // The thread object is never deleted here, since it frees itself. The shared TFreed
        // outlives it and reports that moment, so t must not be used once an end message has come.
        auto* t = new TTestThread(freed, win.Handle(), log.Callback(), logger.PortName());
        t->Start(job);
        TMessage end = WaitJobEnd(win, 60000);
        // Msg 0 means that no end message came in time. The last requests and log lines are then
        // added to the failure to show where the job hung.
        if (end.Msg == 0) {
            auto r = Requests();
            std::string tail;
            // The test for more than 12 entries is needed because size() is unsigned: with 5
            // entries, 5 - 12 would wrap to a huge start index and nothing would be printed. With
            // 30 entries the loop starts at 18.
            for (size_t i = r.size() > 12 ? r.size() - 12 : 0; i < r.size(); ++i) tail += r[i] + " ";
            auto l = log.Lines();
            std::string lt;
            for (size_t i = l.size() > 12 ? l.size() - 12 : 0; i < l.size(); ++i) lt += l[i] + " | ";
            ADD_FAILURE() << "requests: " << tail << "\nlog: " << lt;
            // Terminating and waiting again gives the stuck thread a chance to end before the
            // fixture's window, log and logger, which it uses, are destroyed.
            t->Terminate();
            end = WaitJobEnd(win);
        }
        // The end message comes before the thread is gone. Waiting here keeps two job threads from
        // overlapping on the same port and globals.
        EXPECT_TRUE(freed->Wait(5000)) << "the thread did not free itself";
        return end;
    }
    // On success lParam carries the job number; on failure it carries the error code, which is why
    // both are printed. EXPECT is used, so a test goes on after a failed job.
    void ExpectDone(int job)
    {
        TMessage m = Run(job);
        EXPECT_EQ(m.wParam, tmDONE) << "job " << job << " error " << m.lParam << " " << m.sText;
        EXPECT_EQ(m.lParam, job);
    }
    void ExpectError(int job, int code)
    {
        TMessage m = Run(job);
        EXPECT_EQ(m.wParam, tmERROR) << "job " << job;
        EXPECT_EQ(m.lParam, code) << "job " << job;
    }

    // The requests of the last job as "cmd/sub", with d0 where it selects.
    std::vector<std::string> Requests()
    {
        // Byte 0 holds the command in its low six bits, so 0x87 with sub 1 becomes "7/1". Data
        // bytes do not enter the string; tests look at those through Frames.
        std::vector<std::string> r;
        auto frames = logger.Frames();
        for (size_t i = framesBefore; i < frames.size(); ++i) {
            const auto& f = frames[i];
            if (f.Kind != sim::TFrameKind::Request) continue;
            std::string s = std::to_string(f.Bytes[0] & 0x3F) + "/" + std::to_string(f.Bytes[1]);
            r.push_back(s);
        }
        return r;
    }
    // Returns whole eight-byte requests of the last job: command, sub, then data from index 2. An
    // empty result is how tests show that a request was not sent. Where a test compares a full
    // frame, it copies byte 7 from the frame itself, so only the first seven bytes are really
    // checked.
    std::vector<std::array<uint8_t, 8>> Frames(int cmd, int sub)
    {
        std::vector<std::array<uint8_t, 8>> r;
        auto frames = logger.Frames();
        for (size_t i = framesBefore; i < frames.size(); ++i)
            if (frames[i].Kind == sim::TFrameKind::Request && (frames[i].Bytes[0] & 0x3F) == cmd &&
                frames[i].Bytes[1] == sub)
                r.push_back(frames[i].Bytes);
        return r;
    }
    // The restart request gets no reply: wait until the simulator has heard it.
    void WaitRestarts(int n) { EXPECT_TRUE(logger.WaitRequests(5, n, 5000, 2)) << "restart not heard"; }
    // Tests reach the model through logger.Modify instead of the shared pointer, because the
    // logger works on the same object while it serves requests. The lambda's result is passed on.
    template <class F>
    auto Sim(F&& f) { return logger.Modify([&] { return f(*model); }); }

    // Declared first, so it is in place before the other members are built and goes away after
    // them. Tests read from it how long the jobs slept.
    TFakeClockScope clock;
    TQueueWindow win;
    TLog log;
    // Must stay declared above logger: members are initialised in declaration order, and the
    // logger's initialiser takes this pointer.
    std::shared_ptr<sim::TSimQirTa> model;
    sim::TSimLogger logger;
    TQirList list;
    size_t framesBefore = 0;
};

// Expands pairs of request and count into a flat list: {"7/1", 3} becomes three "7/1" entries. The
// result compares directly with Requests().
std::vector<std::string> Seq(std::initializer_list<std::pair<const char*, int>> parts)
{
    std::vector<std::string> r;
    for (auto& [req, n] : parts)
        for (int i = 0; i < n; ++i) r.push_back(req);
    return r;
}

// The 23 requests that read the logger's layout. The run 8/1, 8/3, 8/4 comes four times, once for
// each of the analog inputs A1 to A4.
const std::vector<std::string> cReadLayout = Seq({{"1/3", 1}, {"7/1", 3}, {"8/6", 1}, {"8/1", 1}, {"8/3", 1}, {"8/4", 1},
    {"8/1", 1}, {"8/3", 1}, {"8/4", 1}, {"8/1", 1}, {"8/3", 1}, {"8/4", 1}, {"8/1", 1}, {"8/3", 1}, {"8/4", 1},
    {"8/7", 3}, {"3/5", 1}, {"8/12", 1}, {"8/13", 1}});
// The 30 requests that follow the layout in a full read. Both lists hold for the sample model;
// other model data changes them, as the QirSu test shows, where 12/3 is not sent.
const std::vector<std::string> cReadStatusToLimits = Seq({{"2/0", 1}, {"1/2", 1}, {"2/1", 1}, {"2/3", 1}, {"12/0", 1},
    {"8/7", 3}, {"3/5", 4}, {"8/14", 1}, {"3/6", 1}, {"6/3", 1}, {"2/2", 6}, {"3/0", 1}, {"3/1", 1}, {"3/3", 1},
    {"3/2", 1}, {"12/3", 1}, {"12/4", 1}, {"8/9", 1}, {"8/10", 2}});

// The first list is taken by value, so it can be extended and returned without touching the
// caller's constant. That also lets calls be nested.
std::vector<std::string> Cat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(QirTaJobs, ReadEverythingFillsImageAndDeviceInTheRequestOrder)
{
    ExpectDone(cJobReadAll);
    // A full read is one 1/0, the 23 layout requests and the 30 others, 54 in all. An added,
    // dropped or reordered request fails here.
    EXPECT_EQ(Requests(), Cat(Cat({"1/0"}, cReadLayout), cReadStatusToLimits));
    EXPECT_EQ(Codes(win), (std::vector<int>{tmBAUDRATE, tmSTARTED, tmDONE}));

    TQirTa& img = *QirTaImage;
    TQirTa& dev = *QirTaDevice;
    EXPECT_EQ(dev.ID_CLASS, 0x6606);
    EXPECT_EQ(dev.ID_VER, 0x0122);
    EXPECT_EQ(img.SN, 200777u);
    EXPECT_EQ(img.VALIDATE, 1);
    EXPECT_EQ(img.GetName(), "QirTa");
    EXPECT_EQ(img.STATE, 0x0100); // a word from firmware 1.34
    EXPECT_EQ(img.ID_TYPE, 2);
    EXPECT_EQ(img.RTC, 1);
    EXPECT_EQ(img.REC_PAGE, 1234);
    EXPECT_EQ(img.START_PAGE, 7);
    EXPECT_EQ(img.STOP_PAGE, 1233);
    EXPECT_TRUE(img.VALID_DIFFTIME);
    EXPECT_LE(std::abs(img.DIFFTIME), 2);

    // Channels 8, 13, 14 and 15 are absent in the sample. Later tests rely on this, for instance
    // when a limit on channel 8 must not be written.
    const bool present[18] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 1, 1};
    for (int i = 0; i < 18; ++i) EXPECT_EQ(img.CH_EN[i], present[i]) << i;
    EXPECT_EQ(img.INT_CFG, TSET_INT_CFG{cINT_MS_TC});
    EXPECT_EQ(img.A1_NAME_USR, "Pmp1");
    EXPECT_EQ(img.A1_UNIT_USR, "bar");
    EXPECT_EQ(img.A1_FMT, 3);
    // The offsets and gains compared with EXPECT_EQ are exact in a float, for example 0.001953125
    // = 1/512, so no tolerance is needed. Values that go through decimal scaling use
    // EXPECT_FLOAT_EQ.
    EXPECT_EQ(img.A1_OFS_USR, 0.5f);
    EXPECT_EQ(img.A1_GAIN_USR, 2.0f);
    EXPECT_EQ(img.A2_NAME_USR, "A2");
    EXPECT_EQ(img.A3_OFS_USR, -1.25f);
    EXPECT_EQ(img.A4_GAIN_USR, 0.001953125f);
    EXPECT_EQ(img.X2G_OFS_USR, -0.25f);
    EXPECT_EQ(img.Z2G_GAIN_USR, 0.001953125f);
    EXPECT_EQ(img.X2G_OFS_INT, -0.5f);
    EXPECT_EQ(img.Y2G_GAIN_INT, 0.015625f);

    EXPECT_EQ(img.NAME, "Lager 7");
    EXPECT_EQ(img.CAL_INFO, "ok-2024");
    EXPECT_DOUBLE_EQ(img.CAL_DATE, Date(2024, 3, 15));
    EXPECT_TRUE(img.CAL_RH);
    EXPECT_FALSE(img.CAL_T);
    EXPECT_FLOAT_EQ(img.CAL_RH_SET_LO, 10.0f);
    EXPECT_FLOAT_EQ(img.CAL_RH_ACT_HI, 88.0f);
    EXPECT_EQ(img.AIN_PRETIME, 300);
    EXPECT_EQ(img.ACCU, 2200);

    EXPECT_EQ(img.CH[0], 9487);
    EXPECT_EQ(img.CH[17], 2669);
    // Channel 9 is scaled with the user values of A1: raw 413 times gain 2.0 plus offset 0.5 gives
    // 826.5.
    EXPECT_FLOAT_EQ(img.GetChValue(uint8_t(9)), 413 * 2.0f + 0.5f);

    EXPECT_EQ(img.REC_STD_MASK, 0x00FF);
    EXPECT_EQ(img.REC_STD_RATE, 60);
    EXPECT_EQ(img.REC_FAST, cFAST_SHOCK);
    EXPECT_EQ(img.REC_FAST_MASK, 7);
    EXPECT_EQ(img.REC_FAST_RATE, 3);
    EXPECT_EQ(img.LIMIT_ON, 32);
    EXPECT_EQ(img.LIMIT_OFF, 16);
    EXPECT_EQ(img.OPTIONS, (TSET_OPTIONS{cOPT_MARKER, cOPT_RECLED}));
    EXPECT_EQ(img.REC_STARTMODE, 2);
    EXPECT_EQ(img.REC_STOPMODE, 2);
    EXPECT_EQ(img.REC_OPT, 1);
    EXPECT_DOUBLE_EQ(img.REC_STARTTIME, Date(2030, 6, 15, 12, 0));
    EXPECT_DOUBLE_EQ(img.REC_STOPTIME, Date(2030, 7, 1, 8, 30));

    EXPECT_EQ(img.LIMITS[0].RL, 1);
    EXPECT_EQ(img.LIMITS[0].AL, 2);
    EXPECT_FLOAT_EQ(img.LIMITS[0].VALUE1, 900.0f);
    EXPECT_FLOAT_EQ(img.LIMITS[0].VALUE2, 1100.0f);
    EXPECT_EQ(img.LIMITS[5].RL, 2);
    // The RH limit goes through the RH calibration.
    EXPECT_FLOAT_EQ(img.LIMITS[5].VALUE1, img.GetLimitValue(5, 3000));
    EXPECT_EQ(img.LIMITS[1].RL, 0);
}

TEST_F(QirTaJobs, ALoggerWhoseFieldsAreAllZeroIsReadWithoutRetries)
{
    // Zero state, pages, masks and values: the link layer takes eight zero
    // bytes for no reply and retries for ever, so the logger must never
    // answer that way.
    Sim([](sim::TSimQirTa& m) {
        // Assigning through the reference replaces the contents but keeps the object that the
        // logger holds.
        m = sim::TSimQirTa();
        m.LastPage = 0;
    });
    ExpectDone(cJobReadAll);
    // With start position 0, rfind can match only the first character, so this fails for a log
    // line that begins with '#' and passes for an empty one.
    for (const std::string& l : log.Lines()) EXPECT_NE(l.rfind('#', 0), 0u) << l;
}

TEST_F(QirTaJobs, QirSuAndTheReadingsThatDependOnTheLogger)
{
    Sim([](auto& m) {
        m.IdClass = 0x6607;
        // The version holds major and minor in one byte each: 0x0121 is 1.33 and 0x0122 is 1.34,
        // so this is the last version on the old side of the limit.
        m.IdVersion = 0x0121; // before 1.34: STATE is a byte
        m.IdVersionPc = 0x0102;
        m.Config = 0x80;      // memory card
        m.SdCard = 3;
        m.State = 0x0101;     // times not read back
        m.ClockOffsetSec = -11 * 86400.0;
    });
    DeviceSettings().InternalMode = [] { return true; };
    Sim([](auto& m) { m.ChMask = 0xABCD; m.ChMask2 = 0x1234; });
    ExpectDone(cJobReadAll);
    TQirTa& img = *QirTaImage;
    EXPECT_EQ(img.GetName(), "QirSu");
    // The model holds 0x0101, but only its low byte arrives when STATE is read as a byte.
    EXPECT_EQ(img.STATE, 0x01);
    EXPECT_EQ(img.SDCARD, 3);
    EXPECT_EQ(img.CH_MASK, 0xABCD);
    EXPECT_EQ(img.CH_MASK2, 0x1234);
    EXPECT_FALSE(img.VALID_DIFFTIME); // 11 days apart
    // STATE bit 0: the programmed times are not read back; the PC time stands in.
    EXPECT_EQ(Frames(12, 3).size(), 0u);
    EXPECT_LT(std::fabs(img.REC_STARTTIME - NowDateTime()), 1.0 / 24);
    // Neither 2/4 nor 8/0 occurs in a full read of the sample logger; they appear here because of
    // the card and the internal mode set above.
    EXPECT_EQ(Frames(2, 4).size(), 1u);
    EXPECT_EQ(Frames(8, 0).size(), 1u);
}

TEST_F(QirTaJobs, UnknownVersionClassAndJobAreRefused)
{
    Sim([](auto& m) { m.IdVersionPc = 0x0123; });
    ExpectError(cJobReadAll, 30);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"1/0"}));
    // The version is put back to an accepted one, so the class alone causes the second error 30.
    Sim([](auto& m) { m.IdVersionPc = 0x0122; m.IdClass = 0x6601; });
    ExpectError(cJobCheckSerialNo, 30);
    Sim([](auto& m) { m.IdClass = 0x6606; });
    // These numbers are not jobs. The 1/0 still goes out, so the logger is identified before the
    // job number is turned down.
    for (int job : {0, 2, 11, 14}) {
        ExpectError(job, 4);
        EXPECT_EQ(Requests(), (std::vector<std::string>{"1/0"}));
    }
}

TEST_F(QirTaJobs, WriteRecordSetupIsReadBackEqual)
{
    ExpectDone(cJobReadAll);
    TQirTa& img = *QirTaImage;
    img.REC_STD_MASK = 0x1234;
    img.REC_STD_RATE = 600;
    img.REC_FAST = cFAST_ADC;
    img.REC_FAST_MASK = 0x0F;
    img.REC_FAST_RATE = 5;
    img.LIMIT_ON = 9;
    img.LIMIT_OFF = 4;
    img.OPTIONS = {cOPT_ACKALARM};
    img.REC_STARTMODE = 2;
    img.REC_STARTTIME = Date(2031, 2, 3, 4, 5);
    img.REC_STOPMODE = 0;
    img.REC_OPT = 2;
    // After the leading flag the order is RL, AL, VALUE1, VALUE2; entry 7 below therefore reads
    // back as RL 2 and AL 3. The entries are set out of channel order to show that the job sorts
    // them by index.
    img.LIMITS[0] = {true, 1, 0, 950.0f, 1000.0f};
    img.LIMITS[5] = {true, 0, 0, 1, 2};          // no codes: not written
    img.LIMITS[8] = {true, 1, 1, 1, 2};          // channel absent: not written
    img.LIMITS[9] = {true, 3, 2, 10.5f, 20.5f};  // fast analog: second limit goes first
    img.LIMITS[7] = {true, 2, 3, -5.0f, 30.0f};
    ExpectDone(cJobWriteRecordSetup);

    auto req = Requests();
    // 2/1 comes before the first write, so a running recording is noticed while nothing has
    // changed yet. Each written limit takes a pair 9/10 and 9/11, here three pairs for five edited
    // entries, and 6/0 starts the recording last. Only this head is compared, because the
    // read-back follows it.
    const std::vector<std::string> head = {"1/0", "2/1", "1/3", "4/0", "4/1", "4/3", "13/2", "13/0", "4/2", "9/9",
                                           "9/10", "9/11", "9/10", "9/11", "9/10", "9/11", "6/0"};
    ASSERT_GE(req.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(req.begin(), req.begin() + long(head.size())), head);
    EXPECT_EQ(Frames(9, 10)[0][2], 0); // channels in order 0, 7, 9
    EXPECT_EQ(Frames(9, 10)[1][2], 7);
    EXPECT_EQ(Frames(9, 10)[2][2], 9);
    EXPECT_FLOAT_EQ(img.LIMITS[9].VALUE1, 20.5f); // the image keeps the change
    EXPECT_EQ(Frames(9, 9)[0], (std::array<uint8_t, 8>{0x89, 9, 0, 0xFF, 0xFF, 0xFF, 0xFF, Frames(9, 9)[0][7]}));

    Sim([](auto& m) {
        EXPECT_EQ(m.StdRate, 600);
        EXPECT_EQ(m.FastMode, 3);
        EXPECT_EQ(m.Options, 2);
        // The order is minute, hour, day, month, year, with day and month counted from zero and
        // the year from 2000: 3 February 2031, 04:05 becomes 5, 4, 2, 1, 31.
        EXPECT_EQ(m.StartTime, (std::array<uint8_t, 5>{5, 4, 2, 1, 31}));
        // Channel 9 was set to 10.5 and 20.5. The job moves 20.5 into the first limit, so both
        // limits reach the logger with the same value.
        EXPECT_EQ(m.Limits[9].V1, m.Limits[9].V2);
        EXPECT_EQ(m.LimitMask, (1u << 0) | (1u << 7) | (1u << 9));
        EXPECT_EQ(m.Starts, 1);
        EXPECT_LT(std::fabs(m.ClockOffsetSec), 61.0); // the clock was set to the PC's
        m.RecCtrl = 0; // as if stopped, to read it back
    });

    // Read back: what was written comes back equal.
    const uint16_t mask = img.REC_STD_MASK, rate = img.REC_STD_RATE;
    // The expected values come from the image as the write job left it, not from the literals
    // above, since that job changed entry 9 and read the settings back.
    const float l0 = img.LIMITS[0].VALUE1, l7a = img.LIMITS[7].VALUE1, l7b = img.LIMITS[7].VALUE2,
                l9 = img.LIMITS[9].VALUE1;
    // Wiping these fields first proves that the equal values below come from the logger and are
    // not left over in the image.
    img.REC_STD_MASK = 0;
    img.LIMITS[7] = {};
    ExpectDone(cJobReadAll);
    EXPECT_EQ(img.REC_STD_MASK, mask);
    EXPECT_EQ(img.REC_STD_RATE, rate);
    EXPECT_EQ(img.REC_FAST, cFAST_ADC);
    EXPECT_EQ(img.REC_FAST_MASK, 0x0F);
    EXPECT_EQ(img.REC_FAST_RATE, 5);
    EXPECT_EQ(img.OPTIONS, TSET_OPTIONS{cOPT_ACKALARM});
    EXPECT_EQ(img.REC_STARTMODE, 2);
    EXPECT_EQ(img.REC_STOPMODE, 0);
    EXPECT_EQ(img.REC_OPT, 2);
    EXPECT_DOUBLE_EQ(img.REC_STARTTIME, Date(2031, 2, 3, 4, 5));
    EXPECT_FLOAT_EQ(img.LIMITS[0].VALUE1, l0);
    EXPECT_EQ(img.LIMITS[7].RL, 2);
    EXPECT_EQ(img.LIMITS[7].AL, 3);
    EXPECT_FLOAT_EQ(img.LIMITS[7].VALUE1, l7a);
    EXPECT_FLOAT_EQ(img.LIMITS[7].VALUE2, l7b);
    EXPECT_FLOAT_EQ(img.LIMITS[9].VALUE1, l9);
    EXPECT_EQ(img.LIMITS[5].RL, 0);
}

// The setup is first written and started as usual; then 6/1 is sent, 4/2 is written again with
// start mode 1, and 6/0 starts once more.
TEST_F(QirTaJobs, StartTimeInThePastRestartsAtOnce)
{
    ExpectDone(cJobReadAll);
    TQirTa& img = *QirTaImage;
    img.REC_STARTMODE = 2;
    img.REC_STARTTIME = Date(2020, 1, 1);
    img.REC_STOPMODE = 0;
    // The earlier read has slept too, so only the difference belongs to the write job.
    const int64_t slept = clock.clock->TotalSleptMs();
    ExpectDone(cJobWriteRecordSetup);
    auto req = Requests();
    auto at = std::find(req.begin(), req.end(), "6/0");
    ASSERT_NE(at, req.end());
    EXPECT_EQ(std::vector<std::string>(at, at + 5), (std::vector<std::string>{"6/0", "6/1", "4/2", "6/0", "2/1"}));
    EXPECT_EQ(Frames(4, 2)[1][2], 1); // start at once
    Sim([](auto& m) { EXPECT_EQ(m.StartMode, 1); });
    EXPECT_EQ(img.REC_CTRL, 3);
    // 1700 ms in all on the fake clock. The 1000 equals the wait of one full read, of which
    // another test counts two as 2000.
    EXPECT_EQ(clock.clock->TotalSleptMs() - slept, 500 + 200 + 1000);
}

TEST_F(QirTaJobs, RecordSetupToAnotherLogger)
{
    ExpectDone(cJobReadAll);
    TQirTa& img = *QirTaImage;
    img.REC_FAST = cPEAK_ACC;

    // Another logger of the same layout: its layout is read, then it is written.
    Sim([](auto& m) { m.SerialNumber = 300001; });
    ExpectDone(cJobWriteRecordSetup);
    auto req = Requests();
    // For the logger already in the image, 4/0 follows straight after 1/3. With a new serial
    // number the layout requests come in between, and writing starts only if the layouts agree.
    const std::vector<std::string> head = {"1/0", "2/1", "1/3", "7/1", "7/1", "7/1", "1/2", "8/6"};
    EXPECT_EQ(std::vector<std::string>(req.begin(), req.begin() + 8), head);
    EXPECT_EQ(Frames(7, 1)[2], (std::array<uint8_t, 8>{0x87, 1, 10, 11, 12, 13, 17, Frames(7, 1)[2][7]}));
    EXPECT_EQ(img.SN, 300001u); // read back at the end
    // The write has started the logger. It is set back to stopped because the next write job
    // checks the recording state before it looks at the layout.
    Sim([](auto& m) { m.RecCtrl = 0; });

    // Firmware before 1.29 has no peak mode: another structure, nothing written.
    Sim([](auto& m) { m.SerialNumber = 300002; m.IdVersion = 0x011C; });
    ExpectError(cJobWriteRecordSetup, 43);
    EXPECT_EQ(Frames(4, 0).size(), 0u);
    // The same logger is not compared.
    Sim([](auto& m) { m.SerialNumber = 300001; });
    // The image still has serial number 300001, so the same old version that was refused a moment
    // ago is now accepted without a comparison.
    ExpectDone(cJobWriteRecordSetup);
    Sim([](auto& m) { m.RecCtrl = 0; m.IdVersion = 0x0122; });

    // Another channel set.
    img.REC_FAST = cFAST_OFF;
    Sim([](auto& m) { m.SerialNumber = 300003; m.ChPresent[5] = false; });
    ExpectError(cJobWriteRecordSetup, 43);
    EXPECT_EQ(Frames(4, 0).size(), 0u);
}

TEST_F(QirTaJobs, RefusalsOfARecordingOrAnotherLogger)
{
    ExpectDone(cJobReadAll);
    Sim([](auto& m) { m.RecCtrl = 3; });
    // Error 7 means that a recording is running. This job asks for the state right after 1/0,
    // whereas the jobs in the loop below read the serial number with 1/3 first.
    ExpectError(cJobWriteRecordSetup, 7);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"1/0", "2/1"})); // checked first
    for (int job : {cJobWriteConfig, cJobFormat, cJobAccCalibration, cJobWriteFactory, cJobMeasureAnalog}) {
        ExpectError(job, 7);
        EXPECT_EQ(Requests(), (std::vector<std::string>{"1/0", "1/3", "2/1"})) << job;
    }
    Sim([](auto& m) { m.RecCtrl = 0; m.SerialNumber = 1; });
    // Error 42 means a serial number other than the image's. It ends these jobs before 2/1, so a
    // wrong logger is reported before its recording state is looked at.
    for (int job : {cJobCurrentValues, cJobWriteConfig, cJobFormat, cJobAccCalibration, cJobCheckSerialNo,
                    cJobWriteFactory, cJobMeasureAnalog}) {
        ExpectError(job, 42);
        EXPECT_EQ(Requests(), (std::vector<std::string>{"1/0", "1/3"})) << job;
    }
    // A refused job still updates the device object with what is connected, while the image keeps
    // the logger it was read from.
    EXPECT_EQ(QirTaDevice->SN, 1u);
    EXPECT_EQ(QirTaImage->SN, 200777u);
    // A refused request arrives as the logger's error status.
    Sim([](auto& m) { m.SerialNumber = 200777; m.RefuseStatus = 0x20; });
    // The fault is injected for one answer only, so the same job succeeds when it is run again.
    logger.Inject(sim::TFault::Status, 1, 0x20);
    ExpectError(cJobCheckSerialNo, 15);
    ExpectDone(cJobCheckSerialNo);
}

TEST_F(QirTaJobs, CurrentValuesAndTheFirstOnlineRead)
{
    ExpectDone(cJobReadAll);
    Sim([](auto& m) { m.Ch[3] = 32002; m.RecCtrl = 2; });
    ExpectDone(cJobCurrentValues);
    EXPECT_EQ(Requests(), Seq({{"1/0", 1}, {"1/3", 1}, {"6/3", 1}, {"2/1", 1}, {"2/2", 6}}));
    EXPECT_EQ(QirTaImage->CH[3], 32002);
    EXPECT_EQ(QirTaImage->REC_CTRL, 2);
    Sim([](auto& m) { EXPECT_EQ(m.LastMeasureMask, 0xFF); });

    Sim([](auto& m) { m.RecCtrl = 0; m.Ch[0] = 1000; });
    ExpectDone(cJobOnlineFirstRead);
    // This job leaves out 2/1, so REC_CTRL keeps the 2 from the previous job although the model
    // now holds 0.
    EXPECT_EQ(Requests(), Seq({{"1/0", 1}, {"1/3", 1}, {"6/3", 1}, {"2/2", 6}}));
    EXPECT_EQ(QirTaImage->REC_CTRL, 2); // not refreshed
    EXPECT_EQ(QirTaImage->CH[0], 1000);

    // Another logger: read everything first.
    Sim([](auto& m) { m.SerialNumber = 5; });
    ExpectDone(cJobOnlineFirstRead);
    // The serial number read by 1/3 does not match the image, so a full read runs first, without a
    // second 1/0; then the values are polled as before.
    EXPECT_EQ(Requests(), Cat(Cat(Cat({"1/0", "1/3"}, cReadLayout), cReadStatusToLimits), Seq({{"6/3", 1}, {"2/2", 6}})));
    EXPECT_EQ(QirTaImage->SN, 5u);
    EXPECT_EQ(clock.clock->TotalSleptMs(), 2000); // the two full reads wait, the polls do not
}

TEST_F(QirTaJobs, WriteConfigurationIsReadBackEqualAndRestartsWithAMemoryCard)
{
    ExpectDone(cJobReadAll);
    TQirTa& img = *QirTaImage;
    img.A1_NAME_USR = "Druckluft"; // four characters on the device
    img.A2_UNIT_USR = "°C";
    img.A3_OFS_USR = 3.5f;
    img.A4_GAIN_USR = 0.75f;
    img.A4_FMT = 5;
    img.X2G_GAIN_USR = 0.5f;
    img.NAME = "Kühlhaus Nord-1";
    img.CAL_INFO = "Prüfung";
    img.CAL_DATE = Date(2025, 12, 31);
    img.CAL_T = true;
    img.CAL_T_SET_LO = 1.5f;
    img.CAL_T_ACT_LO = 1.25f;
    img.CAL_T_SET_HI = 40;
    img.CAL_T_ACT_HI = 41.125f;
    img.AIN_PRETIME = 1000;
    ExpectDone(cJobWriteConfig);
    auto req = Requests();
    // Only the stretch from 5/6 to 5/8 is compared, both included; end + 1 is needed because the
    // range excludes its last iterator. Within it, 9/1 to 9/5 repeat for each of the four analog
    // inputs.
    const auto begin = std::find(req.begin(), req.end(), "5/6");
    const auto end = std::find(req.begin(), req.end(), "5/8");
    ASSERT_NE(end, req.end());
    EXPECT_EQ(std::vector<std::string>(begin, end + 1),
              Cat(Cat(Seq({{"5/6", 1}, {"9/1", 1}, {"9/2", 1}, {"9/3", 1}, {"9/4", 1}, {"9/5", 1}, {"9/1", 1},
                           {"9/2", 1}, {"9/3", 1}, {"9/4", 1}, {"9/5", 1}, {"9/1", 1}, {"9/2", 1}, {"9/3", 1},
                           {"9/4", 1}, {"9/5", 1}, {"9/1", 1}, {"9/2", 1}, {"9/3", 1}, {"9/4", 1}, {"9/5", 1}}),
                      Seq({{"9/7", 6}, {"4/5", 6}, {"9/12", 1}, {"9/13", 1}, {"9/12", 1}, {"9/13", 1}})),
                  Seq({{"9/14", 1}, {"5/8", 1}})));
    EXPECT_EQ(std::count(req.begin(), req.end(), "5/2"), 0); // no memory card
    Sim([](auto& m) {
        EXPECT_EQ(m.Analog[0].Name, "Druc");
        // The logger stores one byte per character and pads with blanks. The literal is split
        // because C is a hex digit and would otherwise be read as part of the \xB0 escape; the f
        // in "fung" needs the same split.
        EXPECT_EQ(m.Analog[1].Unit, "\xB0" "C  ");
        EXPECT_EQ(m.TextArea.substr(0, 12), "K\xFChlhaus Nor");
        // The date follows the twelve characters of the name as year from 2000, month and day, the
        // last two counted from zero: 31 December 2025 gives 25, 11, 30.
        EXPECT_EQ(m.TextArea[12], 25);
        EXPECT_EQ(m.TextArea[13], 11);
        EXPECT_EQ(m.TextArea[14], 30);
        // One bit for each of the two calibrations; CAL_RH was already set in the sample and CAL_T
        // was added above.
        EXPECT_EQ(m.TextArea[15], 1 + 2);
        EXPECT_EQ(m.TextArea.substr(16), "Pr\xFC" "fung ");
        // Temperatures are stored in hundredths, in the order low set, low actual, high set, high
        // actual: 1.5 becomes 150, and 41.125 becomes 4112.5, then 4112.
        EXPECT_EQ(m.CalT, (std::array<int16_t, 4>{150, 125, 4000, 4112})); // 4112.5 ties to even
        EXPECT_EQ(m.AinPretime, 1000);
        EXPECT_EQ(m.Restarts, 0);
    });
    // Read back (job 6 reads everything itself).
    EXPECT_EQ(img.A1_NAME_USR, "Druc");
    EXPECT_EQ(img.A2_UNIT_USR, "°C");
    EXPECT_EQ(img.A3_OFS_USR, 3.5f);
    EXPECT_EQ(img.A4_GAIN_USR, 0.75f);
    EXPECT_EQ(img.A4_FMT, 5);
    EXPECT_EQ(img.X2G_GAIN_USR, 0.5f);
    EXPECT_EQ(img.NAME, "Kühlhaus Nor");
    EXPECT_EQ(img.CAL_INFO, "Prüfung");
    EXPECT_DOUBLE_EQ(img.CAL_DATE, Date(2025, 12, 31));
    EXPECT_TRUE(img.CAL_T);
    EXPECT_TRUE(img.CAL_RH);
    EXPECT_FLOAT_EQ(img.CAL_T_ACT_LO, 1.25f);
    EXPECT_EQ(img.AIN_PRETIME, 1000);

    // A logger with a memory card restarts after the configuration.
    Sim([](auto& m) { m.Config = 0x82; });
    ExpectDone(cJobReadAll);
    ExpectDone(cJobWriteConfig);
    // The job can end before the simulator has taken in the unanswered restart, so the frames and
    // the counter are reliable only after this wait.
    WaitRestarts(1);
    req = Requests();
    const auto e = std::find(req.begin(), req.end(), "5/8");
    ASSERT_NE(e, req.end());
    EXPECT_EQ(*(e + 1), "5/2");
    EXPECT_EQ(Frames(5, 2)[0][3], device::cGuardG1);
    EXPECT_EQ(Frames(5, 2)[0][4], device::cGuardG2);
    Sim([](auto& m) { EXPECT_EQ(m.Restarts, 1); });
}

TEST_F(QirTaJobs, FormatErasesEveryPageWithProgressAndRestarts)
{
    ExpectDone(cJobReadAll);
    Sim([](auto& m) { m.PollsUntilReady = 20; }); // ready at the last allowed poll
    ExpectDone(cJobFormat);
    WaitRestarts(1);
    Sim([](auto& m) {
        EXPECT_EQ(m.ErasedPages, 1024);
        // Pages are erased from the last one, 1023, down to 0.
        EXPECT_EQ(m.EraseOrder[0], 1023);
        EXPECT_EQ(m.EraseOrder[1023], 0);
        EXPECT_EQ(m.Restarts, 1);
    });
    auto progress = Params(win, tmPROGRESS);
    ASSERT_EQ(progress.size(), 1024u);
    EXPECT_EQ(progress.front(), 0);
    // One message per page, in line with index * 100 / 1023 in whole numbers: index 0 gives 0, 512
    // gives 50 and 1023 gives 100.
    EXPECT_EQ(progress[512], 50);
    EXPECT_EQ(progress.back(), 100);
    auto erase = Frames(10, 6);
    EXPECT_EQ(erase[0][3], 0xFF); // page 1023, little endian
    EXPECT_EQ(erase[0][4], 0x03);
    // The guard bytes stand in the opposite order to the restart request 5/2, where cGuardG1 comes
    // first.
    EXPECT_EQ(erase[0][5], device::cGuardG2);
    EXPECT_EQ(erase[0][6], device::cGuardG1);
    auto req = Requests();
    EXPECT_EQ(req[req.size() - 2], "10/2");
    EXPECT_EQ(req.back(), "5/2");
}

TEST_F(QirTaJobs, FormatEndsWithErrorWhenAPageNeverReportsReady)
{
    ExpectDone(cJobReadAll);
    // One poll more than the 20 that the job allows for a page.
    Sim([](auto& m) { m.PollsUntilReady = 21; });
    ExpectError(cJobFormat, 41);
    // Exactly 20 polls in the whole job show that it gave up at the first page instead of going on
    // to the next.
    EXPECT_EQ(Frames(10, 3).size(), 20u);
    Sim([](auto& m) { EXPECT_EQ(m.Restarts, 0); });
}

TEST_F(QirTaJobs, FactoryDataAccelerationAndAnalogMeasurements)
{
    ExpectDone(cJobReadAll);
    TQirTa& img = *QirTaImage;
    img.SN_NEW = 0x00ABCDEF;
    img.VALIDATE = 7;
    img.ID_TYPE = 9;
    img.CH_MASK = 0x1FFF;
    img.CH_MASK2 = 0x0200;
    img.INT_CFG = {cINT_MS_14BAR, cINT_LIGHT};
    img.Z2G_GAIN_INT = 0.25f;
    img.ACCU = 1800;
    ExpectDone(cJobWriteFactory);
    WaitRestarts(1);
    EXPECT_EQ(Requests(), Seq({{"1/0", 1}, {"1/3", 1}, {"2/1", 1}, {"5/7", 1}, {"5/11", 1}, {"5/10", 1}, {"9/0", 1},
                               {"9/6", 1}, {"9/7", 6}, {"4/6", 1}, {"5/9", 1}, {"5/2", 1}}));
    // No second 1/3 is sent, yet the image already has the new number. The jobs below depend on
    // this, since a mismatch would end them with error 42.
    EXPECT_EQ(img.SN, 0x00ABCDEFu);
    Sim([](auto& m) {
        EXPECT_EQ(m.SerialNumber, 0x00ABCDEFu);
        EXPECT_EQ(m.SnFlag, 7);
        EXPECT_EQ(m.IdType, 9);
        EXPECT_EQ(m.ChMask, 0x1FFF);
        EXPECT_EQ(m.ChMask2, 0x0200);
        // Each of the two INT_CFG members sets one bit, 0x40 and 0x01.
        EXPECT_EQ(m.Config, 0x41);
        EXPECT_EQ(m.Acc[19], 0.25f);
        EXPECT_EQ(m.Accu, 1800);
        EXPECT_EQ(m.Restarts, 1);
    });

    Sim([](auto& m) { m.Ch[2] = 100; m.Ch[3] = -200; m.Ch[4] = 300; m.Ch[9] = 11; m.Ch[10] = 12; m.Ch[11] = 13; m.Ch[12] = 14; });
    ExpectDone(cJobAccCalibration);
    EXPECT_EQ(Requests(), Seq({{"1/0", 1}, {"1/3", 1}, {"2/1", 1}, {"6/3", 1}, {"2/2", 1}}));
    // The mask limits what is measured: mask 2 needs a single 2/2 and covers the acceleration
    // channels, while 0x20 below needs two for the analog inputs. The current values job uses 0xFF
    // and six.
    Sim([](auto& m) { EXPECT_EQ(m.LastMeasureMask, 2); });
    EXPECT_EQ(img.CH[3], -200);

    ExpectDone(cJobMeasureAnalog);
    EXPECT_EQ(Requests(), Seq({{"1/0", 1}, {"1/3", 1}, {"2/1", 1}, {"6/3", 1}, {"2/2", 2}}));
    Sim([](auto& m) { EXPECT_EQ(m.LastMeasureMask, 0x20); });
    EXPECT_EQ(img.CH[12], 14);
}

TEST_F(QirTaJobs, StopAndReadAndAFlakyLine)
{
    ExpectDone(cJobReadAll);
    // State 3 makes the write jobs end with error 7, but this job has to accept it, as stopping
    // the recording is its task.
    Sim([](auto& m) { m.RecCtrl = 3; });
    // Two bad checksums, one short answer and one missing answer use up the first four tries of
    // 1/0. The faults are then spent, and the rest of the job runs undisturbed.
    logger.Inject(sim::TFault::CorruptCrc, 2);
    logger.Inject(sim::TFault::Short, 1);
    logger.Inject(sim::TFault::Drop, 1);
    ExpectDone(cJobStopAndRead);
    auto req = Requests();
    EXPECT_EQ(std::count(req.begin(), req.end(), "1/0"), 5); // four failed answers, then a good one
    EXPECT_EQ(QirTaImage->REC_CTRL, 0);
    EXPECT_TRUE(log.Has("bad crc8"));
    EXPECT_TRUE(log.Has("bad length"));
    EXPECT_TRUE(log.Has("Timeout"));
}

} // namespace
