#include "device/uCommThreadCrc8.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "device/tests/CommTestSupport.h"
#include "foundation/uExceptions1V0.h"
#include "sim/SimCrc8Model.h"

namespace {

using namespace commtest;
using sim::TFault;
using sim::TFrameKind;

// A job thread written on the base: the opening of every set-up job, two
// synchronisation frames and the identity, with a check of the known versions.
class TIdentifyJob : public crc8::TCommThread {
public:
    using crc8::TCommThread::TCommThread;
    std::shared_ptr<TFreed> Freed = std::make_shared<TFreed>();
    ~TIdentifyJob() override { Freed->Set(); }

protected:
    void ExecuteCmd() override
    {
        uint16_t IdClass = 0, IdVersion = 0, IdVersionPc = 0;
        ReadIdentity(IdClass, IdVersion, IdVersionPc);
        if (!(IdClass == 0x6606 && IdVersion >= 0x0100)) throw EQir(30);
        Command8(1, 3);
    }
};

class Crc8Link : public ::testing::Test {
protected:
    Crc8Link() : model(std::make_shared<sim::TSimCrc8Model>()), logger(sim::TFamily::Crc8, model) {}

    // Runs a job on the simulator's port and waits for its end message.
    TMessage Run(TCrc8Job::TJob job, bool zeb = false)
    {
        auto freed = std::make_shared<TFreed>();
        auto* t = new TCrc8Job(win.Handle(), log.Callback(), logger.PortName(), std::move(job), freed);
        t->FZeb = zeb;
        t->Start(7);
        TMessage end = WaitJobEnd(win);
        EXPECT_TRUE(freed->Wait(5000)) << "the thread did not free itself";
        return end;
    }

    std::vector<std::array<uint8_t, 8>> RequestFrames(int cmd, int sub = -1)
    {
        std::vector<std::array<uint8_t, 8>> r;
        for (auto& f : logger.Frames())
            if (f.Kind == TFrameKind::Request && (f.Bytes[0] & 0x3F) == cmd && (sub < 0 || f.Bytes[1] == sub))
                r.push_back(f.Bytes);
        return r;
    }

    TFakeClockScope clock;
    TQueueWindow win;
    TLog log;
    std::shared_ptr<sim::TSimCrc8Model> model;
    sim::TSimLogger logger;
};

TEST_F(Crc8Link, JobStartSequenceReportsStartedAndDone)
{
    model->SerialNumber = 0x81020304;
    auto freed = std::make_shared<TFreed>();
    uint16_t idClass = 0, idVersion = 0, idPc = 0;
    uint32_t serial = 0;
    auto* job = new TCrc8Job(win.Handle(), log.Callback(), logger.PortName(), [&](TCrc8Job& j) {
        j.ReadIdentity(idClass, idVersion, idPc);
        j.Command8(1, 3);
        serial = j.RxByte(1) | j.RxByte(2) << 8 | j.RxByte(3) << 16 | uint32_t(j.RxByte(4)) << 24;
    }, freed);
    job->Start(1);
    TMessage end = WaitJobEnd(win);
    EXPECT_EQ(end.wParam, tmDONE);
    EXPECT_EQ(end.lParam, 1);
    EXPECT_EQ((std::vector<int>{tmBAUDRATE, tmSTARTED, tmDONE}), Codes(win));
    EXPECT_EQ(Params(win, tmBAUDRATE), (std::vector<LPARAM>{9600}));
    EXPECT_EQ(Params(win, tmSTARTED), (std::vector<LPARAM>{1}));
    EXPECT_EQ(idClass, 0x6606);
    EXPECT_EQ(idVersion, 0x0105);
    EXPECT_EQ(idPc, 0x0122);
    EXPECT_EQ(serial, 0x81020304u);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().front(), "Start..");
    EXPECT_TRUE(freed->Wait(5000));

    // On the line: two syncs, then the identity request with its CRC-8.
    auto frames = logger.Frames();
    ASSERT_GE(frames.size(), 4u);
    EXPECT_EQ(frames[0].Kind, TFrameKind::Sync);
    EXPECT_EQ(frames[1].Kind, TFrameKind::Sync);
    EXPECT_EQ(frames[2].Bytes, (std::array<uint8_t, 8>{0x81, 0, 0, 0, 0, 0, 0, 0xAA}));
    EXPECT_EQ(frames[3].Bytes, (std::array<uint8_t, 8>{0x81, 3, 0, 0, 0, 0, 0, 0xF3}));
    EXPECT_EQ(frames[2].Baud, 9600);
}

TEST_F(Crc8Link, UnknownVersionEndsWithError30)
{
    model->IdClass = 0x6605;
    auto* t = new TIdentifyJob(win.Handle(), log.Callback(), logger.PortName());
    auto freed = t->Freed;
    t->Start(3);
    TMessage end = WaitJobEnd(win);
    EXPECT_EQ(end.wParam, tmERROR);
    EXPECT_EQ(end.lParam, 30);
    EXPECT_TRUE(Params(win, tmDONE).empty());
    EXPECT_TRUE(log.Has("Exception #30 : "));
    EXPECT_TRUE(freed->Wait(5000));
    EXPECT_EQ(logger.CountRequests(1, 3), 0);
}

TEST_F(Crc8Link, FrameErrors)
{
    EXPECT_EQ(Run(nullptr).wParam, tmDONE);
    // The base thread knows no job.
    (new crc8::TCommThread(win.Handle(), log.Callback(), logger.PortName()))->Start(99);
    TMessage end = WaitJobEnd(win);
    EXPECT_EQ(end.wParam, tmERROR);
    EXPECT_EQ(end.lParam, 4);
    EXPECT_TRUE(log.Has("Exception #4 : "));

    // A port that is held already.
    TPortHandle h = OpenPort(logger.PortName(), 9600, 1);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    end = Run(nullptr);
    EXPECT_EQ(end.wParam, tmERROR);
    EXPECT_EQ(end.lParam, 2);
    // The error names the port, so the window can say which one failed.
    EXPECT_EQ(end.sText, logger.PortName());
    EXPECT_EQ(GetExceptionText(2, end.sText), GetExceptionText(2, "") + "\n\r" + logger.PortName());
    ClosePort(h);

    // A reply longer than the buffer is refused before anything is sent.
    end = Run([](TCrc8Job& j) { j.Command(11, 2001, 0); });
    EXPECT_EQ(end.wParam, tmERROR);
    EXPECT_EQ(end.lParam, 5);
    EXPECT_EQ(logger.CountRequests(11), 0);

    // Any other exception ends with code 0 and its text as the last error.
    end = Run([](TCrc8Job&) { throw std::runtime_error("kaputt"); });
    EXPECT_EQ(end.wParam, tmERROR);
    EXPECT_EQ(end.lParam, 0);
    EXPECT_EQ(LastExceptionMsg(), "kaputt");
    EXPECT_TRUE(log.Has("Exception #0 : kaputt"));
}

TEST_F(Crc8Link, BorrowedPortIsNeitherClosedNorSwitched)
{
    TPortHandle h = OpenPort(logger.PortName(), 9600, 1);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    auto freed = std::make_shared<TFreed>();
    int speed = -1;
    (new TCrc8Job(win.Handle(), log.Callback(), h, [&](TCrc8Job& j) {
        j.SetSpeed(5);
        j.Command8(1, 0);
        j.SwitchSpeed(5);
        j.Command8(1, 0);
        speed = j.FSpeed;
    }, freed))->Start(2);
    TMessage end = WaitJobEnd(win);
    EXPECT_EQ(end.wParam, tmDONE);
    EXPECT_EQ(speed, 0);
    EXPECT_EQ(Params(win, tmBAUDRATE), (std::vector<LPARAM>{9600}));
    EXPECT_EQ(logger.CountRequests(5, 1), 0);
    EXPECT_TRUE(freed->Wait(5000));
    EXPECT_TRUE(PortClearError(h)) << "the caller's handle was closed";
    ClosePort(h);

    // An invalid borrowed handle ends at once with 2.
    freed = std::make_shared<TFreed>();
    (new TCrc8Job(win.Handle(), log.Callback(), INVALID_HANDLE_VALUE, nullptr, freed))->Start(2);
    end = WaitJobEnd(win);
    EXPECT_EQ(end.wParam, tmERROR);
    EXPECT_EQ(end.lParam, 2);
}

// One bad reply, then a good one: the request is repeated after two syncs.
TEST_F(Crc8Link, BadReplyIsRetriedAfterTwoSyncs)
{
    struct {
        TFault fault;
        const char* line; // log line of the failed exchange, none for all zeros
    } cases[] = {{TFault::CorruptCrc, "bad crc8"},
                 {TFault::AllZero, nullptr},
                 {TFault::Drop, "Timeout"},
                 {TFault::Short, "bad length"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "all zero");
        logger.Inject(c.fault);
        size_t before = logger.Frames().size();
        int logBefore = static_cast<int>(log.Lines().size());
        uint32_t serial = 0;
        TMessage end = Run([&](TCrc8Job& j) {
            j.Command8(1, 3);
            serial = j.RxByte(1) | j.RxByte(2) << 8;
        });
        EXPECT_EQ(end.wParam, tmDONE);
        EXPECT_EQ(serial, 4711u);
        auto lines = log.Lines();
        std::vector<std::string> mine(lines.begin() + logBefore, lines.end());
        std::vector<std::string> expect{"Start.."};
        if (c.line) expect.push_back(c.line);
        expect.insert(expect.end(), {"#1", "Sleep 0", "ok 1"});
        EXPECT_EQ(mine, expect);
        auto frames = logger.Frames();
        std::vector<TFrameKind> kinds;
        for (size_t i = before; i < frames.size(); ++i) kinds.push_back(frames[i].Kind);
        EXPECT_EQ(kinds, (std::vector<TFrameKind>{TFrameKind::Request, TFrameKind::Sync, TFrameKind::Sync,
                                                  TFrameKind::Request}));
    }
}

TEST_F(Crc8Link, ErrorStatusRaises15)
{
    struct {
        bool zeb;
        uint8_t good, status;
        bool refused;
    } cases[] = {{false, 0x00, 0x20, true},  {false, 0x00, 0x80, true},  {false, 0x00, 0x1F, false},
                 {true, 0x80, 0x00, true},   {true, 0x80, 0x3F, true},   {true, 0x80, 0x40, false},
                 {true, 0x80, 0x80, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "zeb " << c.zeb << " status " << int(c.status));
        logger.Modify([&] { model->GoodStatus = c.good; });
        logger.Inject(TFault::Status, 1, c.status);
        int logBefore = log.Count("Exception 1");
        TMessage end = Run([](TCrc8Job& j) { j.Command8(1, 0); }, c.zeb);
        EXPECT_EQ(end.wParam, c.refused ? tmERROR : tmDONE);
        if (c.refused) {
            EXPECT_EQ(end.lParam, 15);
            EXPECT_EQ(log.Count("Exception 1"), logBefore + 1);
        }
    }
}

TEST_F(Crc8Link, SetSpeedMapsIndices)
{
    struct {
        bool zeb;
        int asked, stored;
    } cases[] = {{false, 7, 0}, {false, -1, 0}, {false, 5, 5}, {false, 1, 1}, {true, 5, 4}, {true, 1, 4},
                 {true, 7, 0},  {true, 0, 0}};
    for (auto& c : cases) {
        int stored = -1;
        Run([&](TCrc8Job& j) {
            j.SetSpeed(c.asked);
            stored = j.FSpeed;
        }, c.zeb);
        EXPECT_EQ(stored, c.stored) << "zeb " << c.zeb << " SetSpeed(" << c.asked << ")";
    }
    // Nothing is sent by SetSpeed itself.
    EXPECT_EQ(logger.CountRequests(5, 1), 0);
}

// A late reply within the read time-out is taken; a changed serial number
// shows in the next read.
TEST_F(Crc8Link, DelayedReplyAndChangedSerialNumber)
{
    logger.Inject(TFault::Delay, 1, 50);
    std::vector<uint32_t> serials;
    TMessage end = Run([&](TCrc8Job& j) {
        for (int i = 0; i < 2; ++i) {
            j.Command8(1, 3);
            serials.push_back(j.RxByte(1) | j.RxByte(2) << 8 | j.RxByte(3) << 16 | uint32_t(j.RxByte(4)) << 24);
            logger.Modify([&] { model->SerialNumber = 900001; });
        }
    });
    EXPECT_EQ(end.wParam, tmDONE);
    EXPECT_EQ(serials, (std::vector<uint32_t>{4711, 900001}));
    EXPECT_FALSE(log.Has("Timeout"));
    EXPECT_EQ(logger.CountRequests(1, 3), 2);
}

// Speed raised to 230400; four bad replies there fall back to 9600 with a
// 2000 ms pause and two syncs, and the next request after a good one switches up again.
TEST_F(Crc8Link, FallBackTo9600AndSwitchBackUp)
{
    std::vector<int> seenBaud;
    TMessage end = Run([&](TCrc8Job& j) {
        j.SetSpeed(5);
        j.Command8(1, 0);
        seenBaud.push_back(logger.LineBaud());
        logger.Inject(TFault::CorruptCrc, 4);
        j.Command8(1, 3);
        seenBaud.push_back(logger.LineBaud());
        j.Command8(2, 1);
        seenBaud.push_back(logger.LineBaud());
    });
    EXPECT_EQ(end.wParam, tmDONE);
    EXPECT_EQ(seenBaud, (std::vector<int>{230400, 9600, 230400}));
    EXPECT_EQ(Params(win, tmBAUDRATE), (std::vector<LPARAM>{9600, 230400, 9600, 230400}));
    EXPECT_EQ(clock.clock->TotalSleptMs(), 3 * 100 + 2000);

    // What the logger heard, in order, with the line speed of each request.
    std::vector<std::string> heard;
    for (auto& f : logger.Frames()) {
        if (f.Kind == TFrameKind::Sync) {
            heard.push_back("sync");
            continue;
        }
        std::string s = std::to_string(f.Bytes[0] & 0x3F) + "/" + std::to_string(f.Bytes[1]);
        if ((f.Bytes[0] & 0x3F) == 5) s += " D0=" + std::to_string(f.Bytes[2]);
        else s += "@" + std::to_string(f.Baud);
        heard.push_back(s);
    }
    std::vector<std::string> expect{"5/1 D0=5", "1/0@230400"};
    for (int i = 0; i < 3; ++i) expect.insert(expect.end(), {"1/3@230400", "sync", "sync"});
    expect.insert(expect.end(), {"1/3@230400", "5/1 D0=0", "sync", "sync", "1/3@9600", "5/1 D0=5", "2/1@230400"});
    EXPECT_EQ(heard, expect);
    EXPECT_EQ(RequestFrames(5, 1).front(), (std::array<uint8_t, 8>{0x85, 1, 5, 0, 0, 0, 0, 0xBB}));

    EXPECT_EQ(log.Count("Sleep 0"), 3);
    EXPECT_EQ(log.Count(">5"), 1);
    EXPECT_EQ(log.Count("ok 4"), 1);
    EXPECT_EQ(log.Count("#4"), 1);
}

// Failures at 9600 are retried for ever; only terminating the thread ends it.
TEST_F(Crc8Link, RetriesUntilTerminated)
{
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "bad crc");
        auto freed = std::make_shared<TFreed>();
        if (silent)
            logger.SetSilent(true);
        else
            logger.Inject(TFault::CorruptCrc, 100000);
        int before = logger.CountRequests(1, 0);
        auto* t = new TCrc8Job(win.Handle(), log.Callback(), logger.PortName(),
                               [](TCrc8Job& j) { j.Command8(1, 0); }, freed);
        t->Start(5);
        ASSERT_TRUE(logger.WaitRequests(1, before + (silent ? 2 : 20), 10000, 0));
        t->Terminate(); // still running: it cannot end on its own
        TMessage end = WaitJobEnd(win);
        EXPECT_EQ(end.wParam, tmERROR);
        EXPECT_EQ(end.lParam, 3);
        EXPECT_TRUE(freed->Wait(5000));
        EXPECT_TRUE(log.Has(silent ? "Timeout" : "bad crc8"));
        EXPECT_TRUE(log.Has("Sleep 0"));
        EXPECT_FALSE(log.Has(">5"));
        logger.SetSilent(false);
    }
}

// The logger goes away during a job (the pty's far end closes): the job ends
// with the port error at once, not with reads that time out and retries on a
// dead line.
TEST_F(Crc8Link, LostPortEndsTheJobWithThePortError)
{
    struct {
        int goodReplies;
        int speed;
    } cases[] = {{0, 0}, {3, 0}, {2, 5}};
    for (auto& c : cases) {
        SCOPED_TRACE("after " + std::to_string(c.goodReplies) + " replies at speed " + std::to_string(c.speed));
        sim::TSimLogger gone(sim::TFamily::Crc8, std::make_shared<sim::TSimCrc8Model>());
        if (c.goodReplies > 0) gone.Inject(TFault::None, c.goodReplies + (c.speed ? 1 : 0));
        gone.Inject(TFault::HangUp);
        TQueueWindow w;
        auto freed = std::make_shared<TFreed>();
        const size_t logged = log.Lines().size();
        (new TCrc8Job(w.Handle(), log.Callback(), gone.PortName(), [&](TCrc8Job& j) {
            if (c.speed) {
                j.SetSpeed(c.speed);
                j.Command8(1, 0);
            }
            for (;;) j.Command8(1, 3);
        }, freed))->Start(8);
        TMessage end = WaitJobEnd(w, 60000);
        EXPECT_EQ(end.wParam, tmERROR);
        EXPECT_EQ(end.lParam, 5);
        EXPECT_TRUE(gone.HungUp());
        const auto lines = log.Lines();
        for (size_t i = logged; i < lines.size(); ++i) {
            EXPECT_NE(lines[i], "Timeout");
            EXPECT_NE(lines[i], "Sleep 0");
        }
        EXPECT_TRUE(freed->Wait(5000));
    }
}

// Cancel ends a job while it waits for a reply from a silent logger: with the
// reply wait stretched to ten minutes, only the cancel can end it.
TEST_F(Crc8Link, CancelEndsAJobWaitingForAReply)
{
    SetPortReadTimeoutFloorMs(600000);
    struct TFloor {
        ~TFloor() { SetPortReadTimeoutFloorMs(0); }
    } floor;
    logger.SetSilent(true);
    auto freed = std::make_shared<TFreed>();
    auto* t = new TCrc8Job(win.Handle(), log.Callback(), logger.PortName(),
                           [](TCrc8Job& j) { j.Command(11, 1058, 0); }, freed);
    t->Start(5);
    ASSERT_TRUE(logger.WaitRequests(11, 1, 60000));
    t->Terminate();
    TMessage end = WaitJobEnd(win, 120000);
    EXPECT_EQ(end.wParam, tmERROR);
    EXPECT_EQ(end.lParam, 3);
    EXPECT_TRUE(freed->Wait(5000));
}

// The port is held from open to close: while a job switches speeds (with the
// real 100 ms pause of the switch) no other open of the port succeeds, a
// second job on the same port ends with error 2, and the first job is unharmed.
TEST_F(Crc8Link, PortStaysHeldAcrossSpeedSwitches)
{
    SetClock(std::make_shared<TFakeClock>(1)); // sleeps take their real time
    std::atomic<bool> running{true};
    std::atomic<int> opened{0}, tries{0};
    // Another program trying the port all the time the job holds it.
    auto rivalLoop = [&] {
        while (running) {
            TPortHandle h = OpenPort(logger.PortName(), 9600, cPortModeCrc8);
            ++tries;
            if (h != INVALID_HANDLE_VALUE) {
                ++opened;
                ClosePort(h);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    TQueueWindow secondWin;
    std::vector<uint32_t> serials;
    TMessage end = Run([&](TCrc8Job& j) {
        std::thread rival(rivalLoop);
        for (int speed : {5, 0, 4, 0, 5}) {
            j.SetSpeed(speed);
            j.Command8(1, 3);
            serials.push_back(j.RxByte(1) | j.RxByte(2) << 8);
            if (speed == 4) {
                auto freed2 = std::make_shared<TFreed>();
                (new TCrc8Job(secondWin.Handle(), log.Callback(), logger.PortName(),
                              [](TCrc8Job& k) { k.Command8(1, 3); }, freed2))->Start(9);
                TMessage second = WaitJobEnd(secondWin);
                EXPECT_EQ(second.wParam, tmERROR);
                EXPECT_EQ(second.lParam, 2);
            }
        }
        running = false;
        rival.join();
    });
    EXPECT_EQ(end.wParam, tmDONE);
    EXPECT_EQ(serials, (std::vector<uint32_t>(5, 4711)));
    EXPECT_GT(tries.load(), 50);
    EXPECT_EQ(opened.load(), 0);
    EXPECT_EQ(Params(win, tmBAUDRATE), (std::vector<LPARAM>{9600, 230400, 9600, 115200, 9600, 230400}));
}

// A reply that comes after its read timed out is not taken for the answer to
// the next request: the line is emptied of it before the next frame, and the
// second answer of a retried request is dropped too.
TEST_F(Crc8Link, LateReplyIsNotTakenForTheNextRequest)
{
    model->IdType = 0x6606;
    model->HighestSpeed = 3;
    // First: the reply to 1/3 after 515 ms (the read gives up at 508, the
    // reply comes while the line is emptied), 700 ms (after that, before the
    // retry's read ends) or 1100 ms (after the retry's read timed out too);
    // the retry's answer 30 ms late.
    for (int late : {515, 700, 1100}) {
        SCOPED_TRACE(late);
        logger.Inject(TFault::Delay, 1, late);
        logger.Inject(TFault::Delay, 1, 30);
        uint32_t serial = 0;
        uint16_t idType = 0;
        uint8_t speed = 0;
        TMessage end = Run([&](TCrc8Job& j) {
            j.Command8(1, 3);
            serial = j.RxByte(1) | j.RxByte(2) << 8 | j.RxByte(3) << 16 | uint32_t(j.RxByte(4)) << 24;
            j.Command8(1, 2);
            idType = j.RxWord(1);
            speed = j.RxByte(3);
        });
        EXPECT_EQ(end.wParam, tmDONE) << ::testing::PrintToString(log.Lines());
        EXPECT_EQ(serial, 4711u);
        EXPECT_EQ(idType, 0x6606);
        EXPECT_EQ(speed, 3);
        EXPECT_TRUE(log.Has("Timeout"));
    }
    EXPECT_TRUE(log.Has("dropped 8"));
}

TEST_F(Crc8Link, ZebSpeedSwitch)
{
    TMessage end = Run([&](TCrc8Job& j) {
        j.SwitchSpeed(0); // sends nothing for a Zeb logger
        j.SwitchSpeed(4);
    }, true);
    EXPECT_EQ(end.wParam, tmDONE);
    ASSERT_TRUE(logger.WaitRequests(5, 1, 5000, 1)); // no reply: the job may end before the logger reads it
    auto sw = RequestFrames(5, 1);
    ASSERT_EQ(sw.size(), 1u);
    EXPECT_EQ(sw[0], (std::array<uint8_t, 8>{0x85, 1, 0, 0, 0, 0, 0, 0x69}));
    EXPECT_EQ(Params(win, tmBAUDRATE), (std::vector<LPARAM>{9600, 9600, 115200}));
}

// A model of a further logger plugs its own requests into the simulator: here
// a page transfer of 1056 bytes, a reply longer than the usual eight.
class TPageModel : public sim::TSimCrc8Model {
public:
    std::optional<sim::TBytes> Answer(const sim::TSimRequest& Req, sim::TSimLine& Line) override
    {
        if (Req.Cmd() == 11 && Req.Sub() == 0) {
            uint16_t page = Req.D(1) | Req.D(2) << 8;
            uint16_t size = Req.D(3) | Req.D(4) << 8;
            sim::TBytes r(size + 1u, 0);
            for (size_t i = 1; i < r.size(); ++i) r[i] = static_cast<uint8_t>(page + i);
            return r;
        }
        return TSimCrc8Model::Answer(Req, Line);
    }
};

TEST(Crc8Model, PluggedModelServesLongReplies)
{
    TFakeClockScope clock;
    TQueueWindow win;
    auto model = std::make_shared<TPageModel>();
    sim::TSimLogger logger(sim::TFamily::Crc8, model);
    std::vector<uint8_t> page;
    uint16_t idClass = 0, v = 0, pc = 0;
    (new TCrc8Job(win.Handle(), nullptr, logger.PortName(), [&](TCrc8Job& j) {
        j.ReadIdentity(idClass, v, pc);
        j.Command(11, 1058, 0, 0, 3, 0, 0x20, 0x04);
        page.assign(j.RxData(), j.RxData() + 1056);
    }, nullptr))->Start(1);
    EXPECT_EQ(WaitJobEnd(win).wParam, tmDONE);
    EXPECT_EQ(idClass, 0x6606);
    ASSERT_EQ(page.size(), 1056u);
    EXPECT_EQ(page[0], 4);
    EXPECT_EQ(page[1055], static_cast<uint8_t>(3 + 1056));
}

// A request sent at another speed than the logger's is garbled: no reply.
TEST(Crc8Model, RequestAtOtherSpeedIsNotHeard)
{
    sim::TSimLogger logger(sim::TFamily::Crc8, std::make_shared<sim::TSimCrc8Model>());
    TPortHandle h = OpenPort(logger.PortName(), 19200, 1);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    uint8_t frame[8] = {0x81, 0, 0, 0, 0, 0, 0, 0xAA};
    uint32_t n = 0;
    ASSERT_TRUE(PortWrite(h, frame, 8, n));
    ASSERT_TRUE(logger.WaitFrames([](auto& f) { return !f.empty(); }, 5000));
    auto f = logger.Frames()[0];
    EXPECT_EQ(f.Kind, TFrameKind::WrongSpeed);
    EXPECT_EQ(f.Baud, 19200);
    EXPECT_FALSE(f.Answered);
    ClosePort(h);
}

} // namespace
