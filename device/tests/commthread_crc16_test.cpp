#include "device/uCommThread1V0.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

#include "device/DeviceConstants.h"
#include "device/tests/CommTestSupport.h"
#include "sim/SimCrc16Model.h"

namespace {

using namespace commtest;
using sim::TFault;
using sim::TFrameKind;

class ModularLink : public ::testing::Test {
protected:
    ModularLink()
        : model(std::make_shared<sim::TSimCrc16Model>()), logger(sim::TFamily::Crc16, model, 115200)
    {
    }

    TMessage Run(TModularJob::TJob job)
    {
        auto freed = std::make_shared<TFreed>();
        (new TModularJob(win.Handle(), log.Callback(), logger.PortName(), std::move(job), freed))->Start(7);
        TMessage end = WaitJobEnd(win);
        EXPECT_TRUE(freed->Wait(5000)) << "the thread did not free itself";
        return end;
    }

    // Log lines written since the mark.
    std::vector<std::string> Since(size_t mark) const
    {
        auto l = log.Lines();
        return {l.begin() + static_cast<long>(std::min(mark, l.size())), l.end()};
    }

    TFakeClockScope clock;
    TQueueWindow win;
    TLog log;
    std::shared_ptr<sim::TSimCrc16Model> model;
    sim::TSimLogger logger;
};

TEST_F(ModularLink, JobFrameAndRequestFrames)
{
    std::array<uint8_t, 3> echo{};
    uint16_t idClass = 0, idPc = 0;
    TMessage end = Run([&](TModularJob& j) {
        auto& e = device::cEchoRequest;
        j.Command(0, 6, e[0], e[1], e[2], e[3], e[4]);
        echo = {j.RxByte(0), j.RxByte(1), j.RxByte(2)};
        j.Command(1, 6, 0, 0, 0, 0, 1);
        idClass = j.RxWord(2);
        idPc = j.RxWord(4);
    });
    EXPECT_EQ(end.wParam, tmDONE);
    EXPECT_EQ(end.lParam, 7);
    EXPECT_EQ(Codes(win), (std::vector<int>{tmSTARTED, tmDONE})); // no baud rate messages
    EXPECT_EQ(clock.clock->TotalSleptMs(), 500);                 // the pause after RTS
    EXPECT_EQ(echo, (std::array<uint8_t, 3>{0, 2, 12}));
    EXPECT_EQ(idClass, 1);
    EXPECT_EQ(idPc, 0x0100);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Start.."}));

    auto frames = logger.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].Baud, 115200);
    // The CRC-16 goes high byte first.
    EXPECT_EQ(frames[1].Bytes, (std::array<uint8_t, 8>{0x81, 0, 0, 0, 0, 1, 0xCA, 0xDF}));
}

// One bad reply, then a good one: retried 100 ms later.
TEST_F(ModularLink, BadReplyIsRetried)
{
    struct {
        TFault fault;
        int value;
        const char* line;
    } cases[] = {{TFault::SwapCrc, 0, "bad crc H"},   {TFault::CorruptCrc, 0, "bad crc H"},
                 {TFault::CorruptCrc, 1, "bad crc L"}, {TFault::NoAnswerBit, 0, "no answer bit"},
                 {TFault::Short, 0, "bad length"},     {TFault::Drop, 0, "Timeout"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.line);
        logger.Inject(c.fault, 1, c.value);
        size_t mark = log.Lines().size();
        int64_t slept = clock.clock->TotalSleptMs();
        uint8_t b1 = 0;
        EXPECT_EQ(Run([&](TModularJob& j) {
                      j.Command(0, 6, 1, 11, 21, 31, 41);
                      b1 = j.RxByte(1);
                  }).wParam,
                  tmDONE);
        EXPECT_EQ(b1, 2);
        EXPECT_EQ(Since(mark), (std::vector<std::string>{"Start..", c.line, "Sleep 0"}));
        EXPECT_EQ(clock.clock->TotalSleptMs() - slept, 500 + 100);
    }
}

// A long-running request: accepted, then polled with request 10 every 10 ms
// while the device answers busy.
TEST_F(ModularLink, CommandWaitPollsUntilDone)
{
    model->BusyPolls = 2;
    model->Params[5] = 0x12;
    model->Params[6] = 0x34;
    model->Params[7] = 0x56;
    model->Params[8] = 16;
    std::array<uint8_t, 4> data{};
    std::string unitChar;
    int64_t sleptInJob = 0;
    TMessage end = Run([&](TModularJob& j) {
        int64_t before = clock.clock->TotalSleptMs();
        j.CommandWait(39, 0, 5);
        sleptInJob = clock.clock->TotalSleptMs() - before;
        data = {j.RxByte(2), j.RxByte(3), j.RxByte(4), j.RxByte(5)};
        unitChar = j.RxChar(5);
    });
    EXPECT_EQ(end.wParam, tmDONE);
    EXPECT_EQ(data, (std::array<uint8_t, 4>{0x12, 0x34, 0x56, 16}));
    EXPECT_EQ(unitChar, "\u00B0");
    EXPECT_EQ(sleptInJob, 20);
    EXPECT_EQ(log.Count("Exception= 4"), 2);
    EXPECT_EQ(log.Count("Sleep 3"), 2);
    EXPECT_EQ(logger.CountRequests(10), 3);
    std::array<uint8_t, 8> poll{};
    for (auto& f : logger.Frames())
        if ((f.Bytes[0] & 0x3F) == 10) poll = f.Bytes;
    EXPECT_EQ(poll, (std::array<uint8_t, 8>{0x8A, 0, 0, 0, 0, 0, 0x71, 0x1F}));

    // A busy answer to the request itself sends the request again after 100 ms.
    model->BusyPolls = 0;
    model->BusyRequests = 1;
    size_t mark = log.Lines().size();
    EXPECT_EQ(Run([&](TModularJob& j) { j.CommandWait(33, 0, 0, 0, 0, 1); }).wParam, tmDONE);
    EXPECT_EQ(Since(mark), (std::vector<std::string>{"Start..", "Exception= 4", "Sleep 1"}));
    EXPECT_EQ(logger.CountRequests(33), 2);
}

TEST_F(ModularLink, DeviceExceptionsRaiseTheirCodes)
{
    struct {
        uint8_t code;
        int error;
        bool inPoll;
    } cases[] = {{1, 9, false}, {2, 10, false}, {3, 11, false}, {5, 13, false}, {7, 14, false},
                 {1, 9, true},  {7, 14, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int(c.code) << (c.inPoll ? " in the poll" : ""));
        if (c.inPoll) logger.Inject(TFault::None);
        logger.Inject(TFault::Exception, 1, c.code);
        size_t mark = log.Lines().size();
        TMessage end = Run([](TModularJob& j) { j.CommandWait(39, 0, 80); });
        EXPECT_EQ(end.wParam, tmERROR);
        EXPECT_EQ(end.lParam, c.error);
        auto lines = Since(mark);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[1], "Exception= " + std::to_string(c.code));
        if (c.error == 14) {
            EXPECT_EQ(end.sText, "7");
        }
    }
    // An unknown request: the simulated device refuses it with code 2.
    EXPECT_EQ(Run([](TModularJob& j) { j.CommandWait(63); }).lParam, 10);
}

TEST_F(ModularLink, TerminateWhilePolling)
{
    model->BusyPolls = 1 << 30;
    auto freed = std::make_shared<TFreed>();
    auto* t = new TModularJob(win.Handle(), log.Callback(), logger.PortName(),
                              [](TModularJob& j) { j.CommandWait(39, 0, 5); }, freed);
    t->Start(4);
    ASSERT_TRUE(logger.WaitRequests(10, 5, 10000));
    t->Terminate();
    TMessage end = WaitJobEnd(win);
    EXPECT_EQ(end.wParam, tmERROR);
    EXPECT_EQ(end.lParam, 3);
    EXPECT_TRUE(freed->Wait(5000));
}

// The device goes away while a job polls it: the port error at once, not
// reads that time out and retries 100 ms apart for ever.
TEST_F(ModularLink, LostPortEndsTheJobWithThePortError)
{
    logger.Inject(TFault::None, 2);
    logger.Inject(TFault::HangUp);
    TMessage end = Run([](TModularJob& j) {
        for (;;) j.Command(1, 6, 0, 0, 0, 0, 1);
    });
    EXPECT_EQ(end.wParam, tmERROR);
    EXPECT_EQ(end.lParam, 5);
    EXPECT_FALSE(log.Has("Timeout"));
    EXPECT_FALSE(log.Has("Sleep 0"));
}

// With the reply wait stretched to ten minutes, only the cancel can end it.
TEST_F(ModularLink, CancelEndsAJobWaitingForAReply)
{
    SetPortReadTimeoutFloorMs(600000);
    struct TFloor {
        ~TFloor() { SetPortReadTimeoutFloorMs(0); }
    } floor;
    logger.SetSilent(true);
    auto freed = std::make_shared<TFreed>();
    auto* t = new TModularJob(win.Handle(), log.Callback(), logger.PortName(),
                              [](TModularJob& j) { j.Command(1, 6); }, freed);
    t->Start(4);
    ASSERT_TRUE(logger.WaitRequests(1, 1, 60000));
    t->Terminate();
    TMessage end = WaitJobEnd(win, 120000);
    EXPECT_EQ(end.lParam, 3);
    EXPECT_TRUE(freed->Wait(5000));
}

// A reply later than the read time-out (1000 ms) is not taken for the answer
// to the next request: one that comes while the line is emptied after the
// time-out (1010 ms), and one that comes after that and is taken for the
// answer to the retry (1300 ms), whose own answer then follows 30 ms late.
TEST_F(ModularLink, LateReplyIsNotTakenForTheNextRequest)
{
    model->IdClass = 0x1234;
    model->IdVersion = 0x0567;
    for (int late : {1010, 1300}) {
        SCOPED_TRACE(late);
        logger.Inject(TFault::Delay, 1, late);
        logger.Inject(TFault::Delay, 1, 30);
        uint16_t idClass = 0, idVersion = 0;
        TMessage end = Run([&](TModularJob& j) {
            j.Command(1, 6, 0, 0, 0, 0, 1);
            idClass = j.RxWord(2);
            j.Command(1, 6);
            idVersion = j.RxWord(4);
        });
        EXPECT_EQ(end.wParam, tmDONE);
        EXPECT_EQ(idClass, 0x1234);
        EXPECT_EQ(idVersion, 0x0567);
        EXPECT_TRUE(log.Has("Timeout"));
    }
}

// Lost and damaged replies among many: every answer is the one to its own
// request. A lost reply costs one drain of the line after its time-out and
// one look for a second answer after the next good reply; a damaged reply
// that came whole costs none, and neither does a clean exchange.
TEST_F(ModularLink, LostAndDamagedRepliesAmongMany)
{
    model->IdClass = 0x1234;
    model->IdVersionPc = 0x0102;
    model->IdVersion = 0x0567;
    // One reply per request; the queue also covers the replies of the retries.
    for (int k = 0; k < 40; ++k) {
        if (k % 9 == 4) logger.Inject(TFault::Drop);
        else if (k % 13 == 7) logger.Inject(TFault::CorruptCrc, 1, k % 2);
        else logger.Inject(TFault::None);
    }
    // The two identity requests in turn, so an answer taken for the next
    // request shows.
    std::vector<uint16_t> got;
    uint32_t drains = 0;
    TMessage end = Run([&](TModularJob& j) {
        for (int i = 0; i < 32; ++i) {
            j.Command(1, 6, 0, 0, 0, 0, static_cast<uint8_t>(i % 2));
            got.push_back(i % 2 ? j.RxWord(2) : j.RxWord(4));
        }
        drains = j.Drains();
    });
    EXPECT_EQ(end.wParam, tmDONE);
    ASSERT_EQ(got.size(), 32u);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], i % 2 ? 0x1234 : 0x0567) << i;
    const int lost = log.Count("Timeout");
    EXPECT_EQ(lost, 4);
    EXPECT_EQ(log.Count("bad crc H") + log.Count("bad crc L"), 3);
    EXPECT_EQ(drains, static_cast<uint32_t>(2 * lost));
}

TEST(ModularChars, RxCharTable)
{
    // Through a reply of the parameter memory: four characters at a time.
    TFakeClockScope clock;
    TQueueWindow win;
    auto model = std::make_shared<sim::TSimCrc16Model>();
    const uint8_t bytes[] = {16, 32, 'A', 95, 96, 97, 125, 126, 0, 15, 31, 200};
    std::copy(std::begin(bytes), std::end(bytes), model->Params.begin());
    sim::TSimLogger logger(sim::TFamily::Crc16, model, 115200);
    std::string text;
    (new TModularJob(win.Handle(), nullptr, logger.PortName(), [&](TModularJob& j) {
        for (int a = 0; a < 12; a += 4) {
            j.CommandWait(39, 0, static_cast<uint8_t>(a));
            for (int i = 2; i < 6; ++i) text += j.RxChar(static_cast<uint16_t>(i));
        }
    }, nullptr))->Start(1);
    EXPECT_EQ(WaitJobEnd(win).wParam, tmDONE);
    EXPECT_EQ(text, "\u00B0 A_ a}" + std::string(5, ' '));
}

} // namespace
