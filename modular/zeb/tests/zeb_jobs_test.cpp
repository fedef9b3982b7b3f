// The Zeb set-up jobs against a simulated Zeb of each class on a pty, through
// the real serial layer.
#include "modular/zeb/uZebSetupCommThread.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "device/tests/CommTestSupport.h"
#include "foundation/uDateTime.h"
#include "sim/SimZeb.h"

namespace {

using namespace commtest;
using namespace zeb;

using TTestThread = TMarksFreed<TZebSetupCommThread>;
using TFrame = std::array<uint8_t, 8>;

// Runs one set-up job after another against a simulated Zeb whose class (100, 101 or 102) is the
// test parameter. The record in data lives through all jobs of a test, so what one job reads is
// what the next one compares or writes.
class ZebJobs : public ::testing::TestWithParam<int> {
protected:
    ZebJobs() : model(std::make_shared<sim::TSimZeb>(uint16_t(GetParam()))), logger(sim::TFamily::Crc8, model)
    {
        // bTypeQuery is a global that Refusals switches off. It is set here and again in the
        // destructor, so that neither an earlier nor a later test sees a changed value.
        bTypeQuery = true;
    }
    ~ZebJobs() override { bTypeQuery = true; }

    // Runs a job to its end and returns the end message. If none comes within 60 s the thread is
    // told to terminate and the end is awaited once more, so a hanging job fails its test instead
    // of blocking the run.
    TMessage Run(int job)
    {
        // Messages left over from the job before must go, or its end message could be taken for
        // this one's.
        win.Queue().Drain();
        // Requests and Frames start at this index, which confines them to the current job.
        framesBefore = logger.Frames().size();
        auto freed = std::make_shared<TFreed>();
        auto* t = new TTestThread(freed, win.Handle(), nullptr, logger.PortName());
        t->Parameters(&data);
        t->Start(job);
        TMessage end = WaitJobEnd(win, 60000);
        if (end.Msg == 0) {
            t->Terminate();
            end = WaitJobEnd(win);
        }
        // The thread deletes itself and works on data through a pointer, so the next job must not
        // start before it is gone.
        EXPECT_TRUE(freed->Wait(5000)) << "the thread did not free itself";
        return end;
    }
    void ExpectDone(int job)
    {
        TMessage m = Run(job);
        // A finished job reports its own number in lParam, a failed one its error code.
        EXPECT_EQ(m.wParam, tmDONE) << "job " << job << " error " << m.lParam;
        EXPECT_EQ(m.lParam, job);
    }
    void ExpectError(int job, int code)
    {
        TMessage m = Run(job);
        EXPECT_EQ(m.wParam, tmERROR) << "job " << job;
        EXPECT_EQ(m.lParam, code) << "job " << job;
    }
    // The requests of the last job as "cmd/sub", with "@address" for the
    // info-memory, word-write and erase requests.
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> r;
        auto frames = logger.Frames();
        for (size_t i = framesBefore; i < frames.size(); ++i) {
            const auto& b = frames[i].Bytes;
            if (frames[i].Kind != sim::TFrameKind::Request) continue;
            // The command sits in the low six bits of the first byte. The requests carry 0x80 on
            // top of it: 0x8C is command 12.
            std::string s = std::to_string(b[0] & 0x3F) + "/" + std::to_string(b[1]);
            const int c = b[0] & 0x3F;
            if ((c == 6 && b[1] == 0) || (c == 7) || (c == 10)) {
                char a[8];
                // Addresses travel low byte first: 0x02, 0x10 is printed as @1002. Five characters
                // and the terminating zero fit into the eight bytes.
                std::snprintf(a, sizeof a, "@%04X", b[2] | b[3] << 8);
                s += a;
            }
            r.push_back(s);
        }
        return r;
    }
    // Collects the current job's requests with this command; a negative sub accepts every
    // sub-command.
    std::vector<TFrame> Frames(int cmd, int sub = -1) const
    {
        std::vector<TFrame> r;
        auto frames = logger.Frames();
        for (size_t i = framesBefore; i < frames.size(); ++i)
            if (frames[i].Kind == sim::TFrameKind::Request && (frames[i].Bytes[0] & 0x3F) == cmd &&
                (sub < 0 || frames[i].Bytes[1] == sub))
                r.push_back(frames[i].Bytes);
        return r;
    }
    // The seven request bytes of a frame (the CRC left out).
    static std::vector<int> Body(const TFrame& f) { return std::vector<int>(f.begin(), f.begin() + 7); }
    // Gives f the simulated logger's model through logger.Modify and returns what f returns. The
    // tests change the model between jobs this way.
    template <class F>
    auto Sim(F&& f) { return logger.Modify([&] { return f(*model); }); }
    bool Is102() const { return GetParam() == 102; }
    void SetNow(int y, int mo, int d, int h, int mi, int s)
    {
        clock.clock->SetDateTime(EncodeDate(y, mo, d) + EncodeTime(h, mi, s, 0));
    }

    // Members are built in this order and destroyed in reverse: the logger is given the model, so
    // the model has to be declared before it.
    TFakeClockScope clock;
    TQueueWindow win;
    std::shared_ptr<sim::TSimZeb> model;
    sim::TSimLogger logger;
    TSetupData data;
    size_t framesBefore = 0;
};

std::vector<std::string> Ident() { return {"1/1", "1/0"}; }
std::vector<std::string> Cat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_P(ZebJobs, ReadAllFillsTheRecord)
{
    // The top bit of the stored number is not part of the serial number: 0x80012345 has to arrive
    // as 0x00012345.
    Sim([](sim::TSimZeb& m) { m.SetSerialNo(0x80012345); });
    ExpectDone(cJobReadAll);
    const std::vector<std::string> values =
        Is102() ? std::vector<std::string>{"6/0@2408", "6/0@240E", "6/0@2414", "6/0@241A", "4/0"}
                : std::vector<std::string>{"6/0@02F0", "6/0@02F6", "4/0"};
    const std::vector<std::string> rec =
        Is102() ? std::vector<std::string>{"6/0@2400", "6/0@2406"} : std::vector<std::string>{"6/0@02EA"};
    // Both reads of 1000 before 4/0 and the third after it belong to the sequence. The list is
    // compared as a whole, so a dropped, added or reordered request fails the test.
    auto expect = Cat(Ident(), {"6/0@1000", "6/0@1000", "4/0", "6/0@1000", "6/0@1006", "2/0"});
    expect = Cat(Cat(Cat(expect, rec), {"11/0"}), values);
    EXPECT_EQ(Requests(), expect);

    EXPECT_EQ(data.ID_CLASS, GetParam());
    EXPECT_EQ(data.ID_VER, model->IdVersion);
    EXPECT_EQ(data.ID_VER_PC, model->IdVersionPc);
    EXPECT_EQ(data.ZebType, GetParam() - 100);
    EXPECT_EQ(data.SN, 0x00012345u); // 31 bits
    EXPECT_EQ(data.BatSoll, 3000);
    EXPECT_EQ(data.BatIst, 3010);
    EXPECT_EQ(data.CHCFG, model->ChCfg);
    EXPECT_EQ(data.CTRL, 0x10);
    EXPECT_EQ(data.State, 0);
    EXPECT_TRUE(data.ValidDiffTime);
    // Zero holds only because the simulated logger's clock starts without an offset to the fake
    // clock; ClockAndStartTime sets one.
    EXPECT_EQ(data.DiffTime, 0);
    EXPECT_FALSE(data.ValidAlarmTime);
    if (Is102()) {
        EXPECT_EQ(data.RECORD_PAGE, 150);
        EXPECT_EQ(data.RECORD_START, 20);
        EXPECT_EQ(data.MEASRATE, 60); // 16-bit interval from PC 284 on
        EXPECT_EQ(data.CH1, 0x0170);
        EXPECT_EQ(data.CH6, -250);
        EXPECT_EQ(data.CH9, 1);
    } else {
        EXPECT_EQ(data.RecTime, 90);
        EXPECT_EQ(data.RECORD_PAGE, 300);
        EXPECT_EQ(data.MEASRATE, 10);
        EXPECT_EQ(data.RECRATE, 1);
        EXPECT_EQ(data.CH1, GetParam() == 100 ? 1500 : -3);
    }
}

TEST_P(ZebJobs, WrittenSetupReadsBack)
{
    // This read fills in the type and the serial number, which the write compares with those of
    // the connected logger.
    ExpectDone(cJobReadAll);
    SetNow(2026, 5, 10, 10, 20, 30);
    data.CHCFG = Is102() ? 0x05 : 0x03;
    data.CFG = 2;
    data.MEASRATE = Is102() ? 300 : 20;
    data.RECRATE = Is102() ? 1 : 10;
    data.MODE = 1;
    data.AlarmTime = EncodeDate(2026, 5, 11) + EncodeTime(8, 5, 0, 0);
    ExpectDone(cJobWriteSetup);
    // Identification, type and serial number, state, clock, start time twice,
    // configuration, recording on.
    EXPECT_EQ(Requests(), Cat(Ident(), {"6/0@1000", "6/0@1000", "2/0", "12/48", "14/0", "14/1", "3/" +
                                             std::to_string(Is102() ? 1 : 10), "4/1"}));
    // Clock in BCD, with the seconds as sub-command: 10:20:30 on 2026-05-10 becomes 30, 20, 10,
    // 10, 05, 26. The sub-command 0x30 is the 48 in "12/48" above.
    EXPECT_EQ(Body(Frames(12)[0]), (std::vector<int>{0x8C, 0x30, 0x20, 0x10, 0x10, 0x05, 0x26}));
    // The start goes out twice in different forms: here minute, hour and day in BCD, in 14/1
    // minute and hour in binary with the days since 2000, low byte first.
    EXPECT_EQ(Body(Frames(14, 0)[0]), (std::vector<int>{0x8E, 0, 0x05, 0x08, 0x11, 0, 0}));
    const int days = int(EncodeDate(2026, 5, 11) - EncodeDate(2000, 1, 1));
    EXPECT_EQ(Body(Frames(14, 1)[0]), (std::vector<int>{0x8E, 1, 5, 8, days & 0xFF, days >> 8, 0}));
    if (Is102()) // the interval's high byte as sub-command, its low byte in d2
        EXPECT_EQ(Body(Frames(3)[0]), (std::vector<int>{0x83, 1, 2, 5, 300 & 0xFF, 0, 0}));
    else
        EXPECT_EQ(Body(Frames(3)[0]), (std::vector<int>{0x83, 10, 2, 3, 20, 0, 0}));

    TSetupData back;
    // Overwrites the record with a fresh one, so the values checked below can only come from the
    // logger.
    data = back;
    ExpectDone(cJobReadAll);
    EXPECT_EQ(data.CHCFG, Is102() ? 0x05 : 0x03);
    EXPECT_EQ(data.CFG, 2);
    EXPECT_EQ(data.MEASRATE, Is102() ? 300 : 20);
    EXPECT_EQ(data.RECRATE, Is102() ? 1 : 10);
    EXPECT_EQ(data.State, 1); // waiting for its start
    ASSERT_TRUE(data.ValidAlarmTime);
    EXPECT_DOUBLE_EQ(data.AlarmTime, EncodeDate(2026, 5, 11) + EncodeTime(8, 5, 0, 0));

    // A second write is refused while the recording is on; stop switches it off.
    ExpectError(cJobWriteSetup, 7);
    ExpectDone(cJobStop);
    EXPECT_EQ(Requests(), Cat(Ident(), {"4/2"}));
    EXPECT_EQ(Sim([](sim::TSimZeb& m) { return m.RecordCtrl & 1; }), 0);
}

TEST_P(ZebJobs, FormatErasesEveryBlockAndRestarts)
{
    ExpectDone(cJobReadAll);
    ExpectDone(cJobFormat);
    // Waits until the restart request has been logged. Without this the lists below could be taken
    // too early and r.back() would not be 5/2.
    EXPECT_TRUE(logger.WaitRequests(5, 1, 5000, 2)) << "restart not heard";
    const auto erased = Frames(10, 0);
    ASSERT_EQ(int(erased.size()), Is102() ? 1024 : 16);
    auto block = [](const TFrame& f) { return f[2] | f[3] << 8; };
    // Blocks are erased from the highest down to 0. Class 102 numbers its 1024 blocks one by one,
    // while the other classes have 16 blocks with addresses 256 apart, the highest being 0x0F00.
    EXPECT_EQ(block(erased.front()), Is102() ? 1023 : 15 * 256);
    EXPECT_EQ(block(erased.back()), 0);
    auto r = Requests();
    EXPECT_EQ(std::vector<std::string>(r.begin(), r.begin() + 6),
              Cat(Ident(), {"6/0@1000", "2/0", "8/1", "10/0@" + std::string(Is102() ? "03FF" : "0F00")}));
    EXPECT_EQ(r.back(), "5/2");
    EXPECT_EQ(Params(win, tmPROGRESS).front(), 0);
    EXPECT_EQ(Params(win, tmPROGRESS).back(), 100);
    EXPECT_EQ(Sim([](sim::TSimZeb& m) { return m.Recordings; }), 0);
    ExpectDone(cJobReadAll);
    EXPECT_EQ(data.RECORD_PAGE, 0);
}

TEST_P(ZebJobs, FormatWaitsForEachBlockAndGivesUpAfterTwentyPolls)
{
    // 19 busy answers are the most a block may give: the 20th poll finds it done. That makes 20
    // polls for each block, 20480 in all for class 102 and 320 for the others.
    Sim([](sim::TSimZeb& m) { m.EraseBusyPolls = 19; });
    ExpectDone(cJobFormat);
    EXPECT_TRUE(logger.WaitRequests(5, 1, 5000, 2)) << "restart not heard";
    EXPECT_EQ(int(Frames(8, 0).size()), (Is102() ? 1024 : 16) * 20);
    Sim([](sim::TSimZeb& m) { m.EraseNeverDone = true; });
    // With a block that stays busy the job stops after 20 polls of the first block. It erases no
    // further block and sends no restart.
    ExpectError(cJobFormat, 41);
    EXPECT_EQ(Frames(10, 0).size(), 1u);
    EXPECT_EQ(Frames(8, 0).size(), 20u);
    EXPECT_EQ(Frames(5, 2).size(), 0u);
}

TEST_P(ZebJobs, InternalPageReadsAndWrites)
{
    ExpectDone(cJobReadIntern);
    EXPECT_EQ(Requests(), Cat(Ident(), {"6/0@1000", "6/0@1006", Is102() ? "6/0@2402" : "6/0@02EC", "8/1", "8/3",
                                        "8/2", "6/0@100C"}));
    EXPECT_EQ(data.InternType, GetParam() - 100);
    EXPECT_EQ(data.InternSN, 4711u);
    EXPECT_EQ(data.RECORD_POS, Is102() ? 37 : 12);
    EXPECT_EQ(data.MemID, 0xBF41);
    EXPECT_EQ(data.SMB_X, -4);
    EXPECT_EQ(data.SMB_Z, -12);

    data.InternSN = 0x00123456;
    data.BatSoll = 3300;
    data.Intersema = 0x83;
    data.SMB_Y = -7;
    ExpectDone(cJobWriteIntern);
    EXPECT_TRUE(logger.WaitRequests(5, 1, 5000, 2)) << "restart not heard";
    // One 7/12 at 1000 comes first, then nine words in rising order from 1000 to 1010, then the
    // restart.
    EXPECT_EQ(Requests(), Cat(Ident(), {"7/12@1000", "7/11@1000", "7/11@1002", "7/11@1004", "7/11@1006",
                                        "7/11@1008", "7/11@100A", "7/11@100C", "7/11@100E", "7/11@1010", "5/2"}));
    // The serial number is split into words, low word first: 0x00123456 puts 0x3456 at 1002, sent
    // as 0x56, 0x34.
    EXPECT_EQ(Body(Frames(7, 11)[1]), (std::vector<int>{0x87, 11, 0x02, 0x10, 0x56, 0x34, 0}));
    // Negative values go out in two's complement: -7 is 0xFFF9, sent as 0xF9, 0xFF at 100E.
    EXPECT_EQ(Body(Frames(7, 11)[7]), (std::vector<int>{0x87, 11, 0x0E, 0x10, 0xF9, 0xFF, 0}));
    TSetupData readBack;
    data = readBack;
    ExpectDone(cJobReadIntern);
    EXPECT_EQ(data.InternSN, 0x00123456u);
    EXPECT_EQ(data.BatSoll, 3300);
    EXPECT_EQ(data.Intersema, 0x83);
    EXPECT_EQ(data.SMB_Y, -7);
}

TEST_P(ZebJobs, SleepTypeRecordSetupAndValues)
{
    ExpectDone(cJobSleep);
    // Only class 102 gets the sleep request. For the other classes the job still ends as done
    // after the identification, and nothing is sent.
    EXPECT_EQ(Requests(), Is102() ? Cat(Ident(), {"5/4"}) : Ident());
    EXPECT_EQ(Sim([](sim::TSimZeb& m) { return m.Sleeping; }), Is102());

    ExpectDone(cJobReadType);
    EXPECT_EQ(Requests(), Cat(Ident(), {"6/0@1000"}));
    EXPECT_EQ(data.ZebType, GetParam() - 100);

    ExpectDone(cJobReadRecordSetup);
    EXPECT_EQ(Requests(), Cat(Ident(), {"6/0@1000", "6/0@1000", "4/0", "2/0"}));

    // The poll goes straight to the values of the class read before.
    ExpectDone(cJobValues);
    const std::vector<std::string> values =
        Is102() ? std::vector<std::string>{"6/0@2408", "6/0@240E", "6/0@2414", "6/0@241A", "4/0"}
                : std::vector<std::string>{"6/0@02F0", "6/0@02F6", "4/0"};
    EXPECT_EQ(Requests(), values);
}

TEST_P(ZebJobs, Refusals)
{
    // Recording on: neither a write nor a format.
    ExpectDone(cJobReadAll);
    Sim([](sim::TSimZeb& m) { m.RecordCtrl = 1; });
    ExpectError(cJobWriteSetup, 7);
    ExpectError(cJobFormat, 7);
    EXPECT_TRUE(Frames(10).empty());
    Sim([](sim::TSimZeb& m) { m.RecordCtrl = 0; });

    // Another logger of the same type on the port: nothing is changed.
    Sim([](sim::TSimZeb& m) { m.SetSerialNo(4712); });
    ExpectError(cJobWriteSetup, 42);
    EXPECT_TRUE(Frames(3).empty());
    ExpectError(cJobFormat, 42);
    EXPECT_TRUE(Frames(8).empty());

    // Another type: the write checks unless told not to.
    ExpectDone(cJobReadAll); // reads the new logger
    EXPECT_EQ(data.SN, 4712u);
    const uint16_t own = data.ZebType;
    // Adding 1 modulo 3 yields a valid type that differs from the logger's own for each of the
    // three classes.
    data.ZebType = uint16_t((own + 1) % 3);
    data.CHCFG = 1;
    ExpectError(cJobWriteSetup, 60);
    EXPECT_TRUE(Frames(3).empty());
    bTypeQuery = false;
    ExpectDone(cJobWriteSetup);
    // With the check off, one of the two reads of 1000 drops out. The sub-commands of 12 and 3 are
    // taken from the frames themselves, since they carry the clock's seconds and a part of the
    // rate.
    EXPECT_EQ(Requests(), Cat(Ident(), {"6/0@1000", "2/0", "12/" + std::to_string(Frames(12)[0][1]), "14/0", "14/1",
                                        "3/" + std::to_string(Frames(3)[0][1]), "4/1"}));
    data.ZebType = own;

    // A read while another type is chosen: refused unless told not to check
    // (then the logger's type is taken); the online view's read always
    // compares; with no type yet the logger's is taken.
    const uint16_t other = uint16_t((own + 1) % 3);
    data.ZebType = other;
    ExpectError(cJobReadRecordSetup, 60);
    ExpectDone(cJobReadAll);
    EXPECT_EQ(data.ZebType, own);
    bTypeQuery = true;
    data.ZebType = other;
    ExpectError(cJobReadAll, 60);
    EXPECT_EQ(data.ZebType, other);
    // The refusal comes before the state is asked for, and the chosen type in the record stays as
    // it was.
    EXPECT_TRUE(Frames(4).empty());
    data.ZebType = ztNone;
    ExpectDone(cJobReadAll);
    EXPECT_EQ(data.ZebType, own);

    // An unknown class or PC version.
    Sim([](sim::TSimZeb& m) { m.IdVersionPc = 283; });
    ExpectError(cJobReadType, 30);
    // The version is judged on the first reply, so 1/0 is not sent any more.
    EXPECT_EQ(Requests(), std::vector<std::string>{"1/1"});
    Sim([](sim::TSimZeb& m) { m.IdVersionPc = 256, m.IdClass = 103; });
    ExpectError(cJobReadAll, 30);

    // A reply status without its top bits.
    Sim([](sim::TSimZeb& m) { m.IdClass = 100; });
    logger.Inject(sim::TFault::Status, 1, 0x00);
    ExpectError(cJobReadType, 15);
    // Here 42 is a job number that does not exist; it is answered with error 4.
    ExpectError(42, 4);
}

TEST_P(ZebJobs, LinkFaultsAreRetried)
{
    logger.Inject(sim::TFault::CorruptCrc);
    logger.Inject(sim::TFault::Short);
    logger.Inject(sim::TFault::Drop);
    ExpectDone(cJobReadType);
    EXPECT_EQ(data.ZebType, GetParam() - 100);
    // Each of the three faults costs one attempt, and the fourth request gets a good reply.
    EXPECT_EQ(Frames(1, 1).size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Classes, ZebJobs, ::testing::Values(100, 101, 102),
                         [](const auto& info) { return "Class" + std::to_string(info.param); });

// The cases of one class.
class ZebJobs102 : public ZebJobs {};

TEST_P(ZebJobs102, StartAtTheNextFullMinute)
{
    struct {
        int sec;
        int min;
    } cases[] = {{30, 21}, {49, 21}, {50, 22}, {55, 22}};
    for (auto& c : cases) {
        SetNow(2026, 12, 31, 23, 20, c.sec);
        data.ZebType = ztCombined;
        data.MODE = 0;
        data.CHCFG = 1;
        data.MEASRATE = 10;
        ExpectDone(cJobWriteSetup);
        EXPECT_EQ(Body(Frames(14, 0)[0]), (std::vector<int>{0x8E, 0, BinToBcd(c.min), 0x23, 0x31, 0, 0})) << c.sec;
        // The write switched the recording on; left on, the next round would be refused with error
        // 7.
        Sim([](sim::TSimZeb& m) { m.RecordCtrl = 0; });
    }
    // A start two minutes ahead at 23:58:55 lies in the next year.
    SetNow(2026, 12, 31, 23, 58, 55);
    ExpectDone(cJobWriteSetup);
    const int days = int(EncodeDate(2027, 1, 1) - EncodeDate(2000, 1, 1));
    EXPECT_EQ(Body(Frames(14, 1)[0]), (std::vector<int>{0x8E, 1, 0, 0, days & 0xFF, days >> 8, 0}));
}

TEST_P(ZebJobs102, RatesOfTheStatusReply)
{
    struct {
        uint16_t pc;
        uint8_t high, low;
        int meas, rec;
    } cases[] = {{288, 0, 0, 1, 1}, {288, 50000 >> 8, 50000 & 0xFF, 46799, 1}, {284, 1, 44, 300, 1},
                 {256, 0, 0, 256, 256}, {256, 7, 30, 30, 7}};
    for (auto& c : cases) {
        Sim([&](sim::TSimZeb& m) { m.IdVersionPc = c.pc, m.RateByte = c.high, m.RateLow = c.low; });
        ExpectDone(cJobReadRecordSetup);
        EXPECT_EQ(data.MEASRATE, c.meas) << c.pc << " " << int(c.high) << " " << int(c.low);
        EXPECT_EQ(data.RECRATE, c.rec) << c.pc << " " << int(c.high) << " " << int(c.low);
    }
}

TEST_P(ZebJobs102, ClockAndStartTime)
{
    SetNow(2026, 5, 20, 12, 0, 0);
    // A start at 10:00 on the 15th lies before the logger's clock: next month.
    Sim([](sim::TSimZeb& m) {
        m.RecordCtrl = 0x21;
        m.StartMinute = 0, m.StartHour = 10, m.StartDay = 15;
        m.ClockOffsetSeconds = -30;
    });
    ExpectDone(cJobReadAll);
    EXPECT_EQ(data.State, 1);
    EXPECT_TRUE(data.ValidDiffTime);
    // The difference is computer time minus logger time: a logger 30 s behind gives +30.
    EXPECT_EQ(data.DiffTime, 30);
    ASSERT_TRUE(data.ValidAlarmTime);
    // The logger's start holds only minute, hour and day, so the month has to be worked out from
    // its clock.
    EXPECT_DOUBLE_EQ(data.AlarmTime, EncodeDate(2026, 6, 15) + EncodeTime(10, 0, 0, 0));

    // Ten days off: no difference, and no start time asked.
    Sim([](sim::TSimZeb& m) { m.ClockOffsetSeconds = 864000; });
    ExpectDone(cJobReadAll);
    EXPECT_FALSE(data.ValidDiffTime);
    EXPECT_FALSE(data.ValidAlarmTime);
    EXPECT_TRUE(Frames(13).empty());

    // A power-on reset: the clock is not read.
    Sim([](sim::TSimZeb& m) { m.Cfg = 3, m.ClockOffsetSeconds = 0; });
    ExpectDone(cJobReadAll);
    EXPECT_TRUE(Frames(11).empty());
    EXPECT_FALSE(data.ValidDiffTime);
}

TEST_P(ZebJobs102, ValuesOfAFreshRecordUseTheSmallLayout)
{
    ExpectDone(cJobValues);
    // No read has set a class in the record yet, so the addresses are those of classes 100 and 101
    // although the logger is a 102.
    EXPECT_EQ(Requests(), (std::vector<std::string>{"6/0@02F0", "6/0@02F6", "4/0"}));
}

// The derived fixture forms a suite of its own: the tests of ZebJobs are not repeated here.
INSTANTIATE_TEST_SUITE_P(Class102, ZebJobs102, ::testing::Values(102));

} // namespace
