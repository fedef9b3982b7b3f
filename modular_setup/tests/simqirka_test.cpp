// The simulated QirKa's requests for the reader, the format and the online
// programs, through the real CRC-16 link.
#include <gtest/gtest.h>

#include "device/tests/CommTestSupport.h"
#include "foundation/uDateTime.h"
#include "sim/SimClock.h"
#include "sim/SimQirKa.h"

namespace {

using commtest::TModularJob;

class SimQirKa : public ::testing::Test {
protected:
    SimQirKa() : model(sim::MakeQirKa()), logger(sim::TFamily::Crc16, model, 115200) {}

    TMessage Run(TModularJob::TJob job)
    {
        (new TModularJob(win.Handle(), nullptr, logger.PortName(), std::move(job), nullptr))->Start(1);
        return commtest::WaitJobEnd(win);
    }
    static std::string Chars(TModularJob& j, int from, int to)
    {
        std::string s;
        for (int i = from; i <= to; ++i) s += j.RxChar(static_cast<uint16_t>(i));
        return s;
    }

    commtest::TFakeClockScope clock;
    TQueueWindow win;
    std::shared_ptr<sim::TSimQirKa> model;
    sim::TSimLogger logger;
};

TEST_F(SimQirKa, ModuleRequests)
{
    model->Mode = 9;
    model->RecordStarted = 1;
    model->Modules[0].NameNumber = 3;
    model->Modules[0].Serial = 0xABCDEF;
    model->Modules[0].NewestPage = 0x0123;
    model->Modules[0].Channels[1].Value = -2;
    struct {
        uint32_t sn;
        std::string name, chName, chUnit;
        int number, count, dp, value, newest, memType, endPage, mode, started, acceptByte;
    } got{};
    ASSERT_EQ(Run([&](TModularJob& j) {
                  j.Command(39, 6, 0, 80); // a long-running request answered at once: the accept only
                  got.acceptByte = j.RxByte(2);
                  j.CommandWait(45);
                  got.mode = j.RxByte(5);
                  j.CommandWait(43);
                  got.started = j.RxByte(5);
                  j.CommandWait(47, 1, 2);
                  got.sn = j.RxModuleSerial();
                  j.CommandWait(47, 1, 10);
                  got.name = Chars(j, 2, 5);
                  j.CommandWait(47, 1, 11);
                  got.number = j.RxByte(5);
                  j.CommandWait(47, 1, 25);
                  got.count = j.RxByte(5);
                  j.CommandWait(47, 1, 26, 1, 0, 1);
                  got.chName = Chars(j, 2, 5);
                  j.CommandWait(47, 1, 26, 0, 1, 1);
                  got.chUnit = Chars(j, 2, 5);
                  j.CommandWait(47, 1, 26, 0, 2, 1);
                  got.dp = j.RxByte(3);
                  j.CommandWait(47, 1, 27, 0, 0, 1);
                  got.value = static_cast<int16_t>(j.RxWord(4));
                  j.CommandWait(47, 1, 30);
                  got.newest = j.RxWord(4);
                  j.CommandWait(47, 1, 34);
                  got.memType = j.RxByte(3);
                  got.endPage = j.RxWord(4);
              }).wParam,
              tmDONE);
    EXPECT_EQ(got.acceptByte, 0xA5);
    EXPECT_EQ(got.mode, 9);
    EXPECT_EQ(got.started, 1);
    EXPECT_EQ(got.sn, 0xABCDEFu);
    EXPECT_EQ(got.name, "GV5 ");
    EXPECT_EQ(got.number, 3);
    EXPECT_EQ(got.count, 2);
    EXPECT_EQ(got.chName, "T   ");
    EXPECT_EQ(got.chUnit, "\u00B0C  ");
    EXPECT_EQ(got.dp, 2);
    EXPECT_EQ(got.value, -2);
    EXPECT_EQ(got.newest, 0x0123);
    EXPECT_EQ(got.memType, 2);
    EXPECT_EQ(got.endPage, 63);
    // A module that is not on the bus, and an unknown sub-request.
    EXPECT_EQ(Run([](TModularJob& j) { j.CommandWait(47, 3, 1); }).lParam, 11);
    EXPECT_EQ(Run([](TModularJob& j) { j.CommandWait(47, 1, 99); }).lParam, 10);
}

// Pages by memory type and page number (21) or transfer page (20), and the
// erase requests of the format program.
TEST_F(SimQirKa, PagesAndErase)
{
    auto& m = model->Modules[1];
    m.MemType = 0; // 528 bytes, transfer page = page * 4
    m.EndPage = 15;
    m.Pages[5] = sim::TBytes(528, 0x11);
    m.Pages[5][0] = 0x20;
    m.Pages[12] = sim::TBytes(528, 0x22);
    model->ErasePolls = 2;
    std::vector<uint8_t> header, whole;
    int polls = 0;
    ASSERT_EQ(Run([&](TModularJob& j) {
                  j.CommandWait(47, 2, 36, 0, 0, 1); // external access
                  j.Command(21, 13, 0, 0, 5, 0, 10);
                  header.assign(j.RxData(), j.RxData() + 12);
                  j.Command(20, 529, 0, 20, 0, 0x02, 0x0E);
                  whole.assign(j.RxData(), j.RxData() + 528);
                  j.Command(30, 6, 0, 60, 0, 0, 1); // block erase at page 15: pages 8..15
                  do {
                      j.Command(25, 6);
                      ++polls;
                  } while (!(j.RxByte(5) & 0x80));
                  j.Command(22, 6, 0, 2, 0, 7, 0); // eight pages up to 7
                  j.Command(22, 6, 0, 0, 0, 0, 0);
                  for (int a = 0; a < 528; ++a) j.Command(27, 6, 0, uint8_t(a >> 8), uint8_t(a), 0, 0x33);
                  j.Command(29, 6, 0, 12);      // page 3 programmed from the buffer
                  j.CommandWait(47, 2, 33);     // release
              }).wParam,
              tmDONE);
    EXPECT_EQ(header[0], 0x20);
    EXPECT_EQ(header[11], 0x11);
    EXPECT_EQ(whole[1], 0x11);
    EXPECT_EQ(whole.size(), 528u);
    EXPECT_EQ(polls, 3);
    using E = sim::TSimQirKa::TErase;
    EXPECT_EQ(model->Erases, (std::vector<E>{{2, 'B', 8, 15}, {2, 'E', 0, 7}, {2, 'P', 3, 3}}));
    EXPECT_EQ(model->Page(m, 12), sim::TBytes(528, 0xFF));
    EXPECT_EQ(model->Page(m, 5), sim::TBytes(528, 0xFF));
    EXPECT_EQ(model->Page(m, 3), sim::TBytes(528, 0x33));
    EXPECT_EQ(model->Programs, 1);
    EXPECT_EQ(m.Releases, 1);
    EXPECT_FALSE(m.External);
}

// The logger in time: a reset from rest starts a countdown when Autostart is
// set, then the record; the key aborts the countdown, and the record only
// when the set-up lets it; a reset ends a record without starting another;
// a record state a test set is cleared by a reset and starts nothing.
TEST_F(SimQirKa, ResetCountdownRecordAndKey)
{
    sim::TSimManualClock simClock(EncodeDate(2026, 3, 2) + EncodeTime(9, 0, 0, 0));
    auto& m = model->Modules[0];
    m.Params[16] = 0x04; // every second
    m.Params[20] = 1;
    m.Params[32] = 0x01; // records, pressure only (byte 21 = 0)
    const auto reset = [&] { ASSERT_EQ(Run([](TModularJob& j) { j.Command(16, 6); }).wParam, tmDONE); };
    const auto state = [&](uint8_t Selector) {
        int s = -1;
        EXPECT_EQ(Run([&](TModularJob& j) {
                      j.CommandWait(43, 0, 0, 0, 0, Selector);
                      s = j.RxByte(5);
                  }).wParam,
                  tmDONE);
        return s;
    };
    const auto key = [&] { return logger.Modify([&] { return model->PressKey(); }); };
    using TKey = sim::TSimQirKa::TKey;

    reset();
    EXPECT_EQ(state(1), 0); // no Autostart
    logger.Modify([&] {
        model->Params[16] = 0x01; // Autostart, abort only during the countdown
        model->Params[17] = 5;
    });
    reset();
    simClock.AdvanceSeconds(4.9);
    EXPECT_EQ(state(1), 2);
    EXPECT_EQ(state(0), 0);
    simClock.AdvanceSeconds(0.1);
    EXPECT_EQ(state(1), 1);
    EXPECT_EQ(state(0), 1); // a record began
    ASSERT_EQ(Run([](TModularJob& j) { j.CommandWait(44); }).wParam, tmDONE);
    EXPECT_EQ(state(0), 0); // not news after the lock of the next job
    EXPECT_EQ(key(), TKey::OnlyDuringCountdown);
    simClock.AdvanceSeconds(2.5);
    reset();
    EXPECT_EQ(state(1), 0);
    logger.Modify([&] {
        ASSERT_EQ(model->Recorded.size(), 1u);
        EXPECT_EQ(model->Recorded[0].Rec.Rows.size(), 3u); // 0, 1 and 2 s
        EXPECT_EQ(model->Recorded[0].Rec.Mask, 0x01);
        EXPECT_EQ(model->Recorded[0].FirstPage, 0); // an empty memory is written from page 0 on
    });

    reset();
    EXPECT_EQ(state(1), 2);
    EXPECT_EQ(key(), TKey::CountdownAborted);
    simClock.AdvanceSeconds(10);
    EXPECT_EQ(state(1), 0);
    EXPECT_EQ(key(), TKey::NoRecord);

    logger.Modify([&] { model->RecordState = 2; });
    reset();
    EXPECT_EQ(state(1), 0);
    EXPECT_EQ(logger.Modify([&] { return model->Recorded.size(); }), 1u);
}

} // namespace
