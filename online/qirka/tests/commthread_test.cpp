// The QirKa online job thread against the simulated QirKa on a pty: the scan
// (job 1) and the value poll (job 2) on a port the test keeps open, as the
// window does.
#include <gtest/gtest.h>

#include <memory>

#include "device/tests/CommTestSupport.h"
#include "foundation/uDateTime.h"
#include "online/qirka/uOnlineCommThread.h"
#include "sim/SimQirKa.h"

namespace {

using namespace online_qirka;

// Fixture that gives each test its own simulated logger and one port that stays open across the
// jobs. A job runs on a new thread object and reports its end as a message to win: wParam holds
// tmDONE or tmERROR, and lParam the job number or the error code.
class QirKaJobs : public ::testing::Test {
protected:
    QirKaJobs()
    {
        model = sim::MakeQirKa();
        logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc16, model, 115200);
        // The simulator must exist first, as the port name comes from it.
        port = OpenPort(logger->PortName(), 115200, cPortModeModular);
    }
    ~QirKaJobs() override
    {
        logger.reset();
        ClosePort(port);
    }
    TOnlineCommThread* Start(int Job, TChannelList& List)
    {
        // The fixture neither keeps nor deletes this object. The test that uses the returned
        // pointer does so before it waits for the job's end.
        auto* t = new TOnlineCommThread(win.Handle(), nullptr, port);
        // The job gets addresses, so the list and recState must outlive it; here both are members
        // of the fixture.
        t->Parameters(&List, &recState);
        t->Start(Job);
        return t;
    }
    TMessage Run(int Job, TChannelList& List)
    {
        Start(Job, List);
        return commtest::WaitJobEnd(win, 60000);
    }
    void Scan()
    {
        const TMessage m = Run(cJobScan, all);
        // A failed assertion here leaves Scan but not the calling test, and used then stays
        // unfilled.
        ASSERT_EQ(m.wParam, tmDONE) << m.lParam;
        // Both lists hold the same channel pointers, so values polled through used can be checked
        // through all.
        for (int i = 0; i < all.Count(); ++i) used.Add(all[i]);
    }
    int Count(int Cmd, int Sub) const
    {
        int n = 0;
        // The mask drops the top two bits of the first byte, so 0xAF and 0x2F both count as
        // command 47. Repeated requests count too.
        for (const auto& f : logger->Frames())
            if (f.Kind == sim::TFrameKind::Request && (f.Bytes[0] & 0x3F) == Cmd && f.Bytes[2] == Sub) ++n;
        return n;
    }

    // Declared first, so it is in place before the other members are built and goes after them.
    commtest::TFakeClockScope clock;
    TQueueWindow win;
    std::shared_ptr<sim::TSimQirKa> model;
    std::unique_ptr<sim::TSimLogger> logger;
    TPortHandle port = INVALID_HANDLE_VALUE;
    TChannelList all{true}, used{false};
    // A marker: still finding 0xEE after a job shows that no record state was stored.
    uint8_t recState = 0xEE;
};

TEST_F(QirKaJobs, ScanListsEveryModuleChannel)
{
    model->Modules[1].NameNumber = 3;
    // The trailing blanks must be gone from the name in the list.
    model->Modules[0].Name = "G5  ";
    model->BusyPolls = 2;
    // Three different bytes, so a swapped or skipped one changes the serial number.
    model->Modules[0].Serial = 0x123456;
    Scan();
    EXPECT_EQ(all.sQirName, "QirKa Demo");
    ASSERT_EQ(all.Count(), 4);
    const struct {
        int modul, channel;
        const char *sModul, *sChannel, *sUnit;
        int dp, cls;
    } expected[] = {{1, 0, "G5", "P", "mbar", 1, 2},
                    {1, 1, "G5", "T", "\u00B0C", 2, 2},
                    {2, 0, "QEL2 3", "RH", "%rH", 1, 8},
                    {2, 1, "QEL2 3", "T", "\u00B0C", 2, 8}};
    for (int i = 0; i < 4; ++i) {
        const TChannel& c = *all[i];
        const auto& e = expected[i];
        EXPECT_EQ(c.ModulNo, e.modul);
        EXPECT_EQ(c.ChannelNo, e.channel);
        EXPECT_EQ(c.sModulName, e.sModul);
        EXPECT_EQ(c.sChannelName, e.sChannel);
        EXPECT_EQ(c.sUnitName, e.sUnit);
        EXPECT_EQ(c.wbDP, e.dp);
        EXPECT_EQ(c.ModulClass, e.cls);
    }
    EXPECT_EQ(all[0]->SN, 0x123456u) << "bytes 1, 3 and 5";
    EXPECT_EQ(all[0]->ModulVersion, 0x0122);
    EXPECT_EQ(all[2]->SN, 100802u);
    EXPECT_EQ(Count(47, 40), 2) << "sent before each channel count";

    // A new scan rebuilds the list.
    logger->Modify([&] { model->Modules.pop_back(); });
    // Scan appends to used, which still points at the channels of the first scan.
    used.Clear();
    Scan();
    EXPECT_EQ(all.Count(), 2);
}

TEST_F(QirKaJobs, ModuleCountIsTheSumOfBytesFourAndFive)
{
    model->CountBytes = std::array<uint8_t, 2>{0, 0};
    Scan();
    EXPECT_EQ(all.Count(), 0);
    EXPECT_EQ(all.sQirName, "QirKa Demo");

    // 1 + 1 gives two modules of two channels each, so four; either byte alone would give two
    // channels.
    model->CountBytes = std::array<uint8_t, 2>{1, 1};
    Scan();
    EXPECT_EQ(all.Count(), 4);
}

TEST_F(QirKaJobs, ValuesOfTheUsedChannels)
{
    Scan();
    used.Clear();
    // Reverse of the scan order, so the read times below show that the poll follows the order of
    // used.
    used.Add(all[3]);
    used.Add(all[0]);
    logger->Modify([&] {
        model->Modules[1].Channels[1].Value = int16_t(0x8000);
        model->Modules[0].Channels[0].Value = -150;
        model->RecordState = 3;
        model->BusyPolls = 1;
        // The first value request: its answer has a wrong CRC, the repeat's has
        // no answer bit, and the logger is busy once more.
        model->OnRequest = [this, n = 0](sim::TSimQirKa& k, const sim::TSimRequest& r) mutable {
            // n rises just for value requests. Requests 1 and 2, both for all[3], are spoiled; a
            // later repeat succeeds, then all[0] is read, which makes at least four.
            if (r.Cmd() != 47 || r.P(2) != 27 || ++n > 2) return;
            logger->Inject(n == 1 ? sim::TFault::CorruptCrc : sim::TFault::NoAnswerBit, 1, 1);
            if (n == 2) k.BusyRequests = 1;
        };
    });
    const double before = Now();
    const TMessage m = Run(cJobValues, used);
    ASSERT_EQ(m.wParam, tmDONE) << m.lParam;
    EXPECT_EQ(m.lParam, cJobValues);
    EXPECT_EQ(recState, 3);
    EXPECT_EQ(all[3]->iValue, -32768);
    EXPECT_EQ(all[0]->iValue, -150);
    EXPECT_EQ(all[1]->iValue, 0) << "not used, not read";
    EXPECT_GE(all[0]->fTime, before);
    EXPECT_GE(all[0]->fTime, all[3]->fTime) << "each channel has its own read time, in order";
    EXPECT_GE(Count(47, 27), 2 + 2) << "the two values, and the repeats after a wrong CRC and no answer bit";
}

TEST_F(QirKaJobs, ConfigurationModeEndsBothJobsWith22)
{
    Scan();
    // A value the poll would overwrite if it stored anything.
    for (int i = 0; i < all.Count(); ++i) all[i]->iValue = 77;
    logger->Modify([&] { model->Mode = 9; });
    TMessage m = Run(cJobValues, used);
    EXPECT_EQ(m.wParam, tmERROR);
    EXPECT_EQ(m.lParam, 22);
    EXPECT_EQ(all[0]->iValue, 77) << "no data";
    EXPECT_EQ(recState, 0xEE);
    m = Run(cJobScan, all);
    EXPECT_EQ(m.wParam, tmERROR);
    EXPECT_EQ(m.lParam, 22);
    // Three requests for each of four channels make 12; a higher count would mean that the refused
    // scan had reached the channels.
    EXPECT_EQ(Count(47, 26), 4 * 3) << "the first scan's channel requests only";
}

TEST_F(QirKaJobs, UnknownVersionsAndJobs)
{
    // Each byte is a binary number: 0x0213 is 2.19, one above the accepted 0x0212, which is 2.18.
    logger->Modify([&] { model->IdVersionPc = 0x0213; });
    TMessage m = Run(cJobScan, all);
    EXPECT_EQ(m.lParam, 30) << "interface newer than 2.18";
    logger->Modify([&] {
        // Back to an accepted interface version, so the next 30 can come from the base module
        // alone.
        model->IdVersionPc = 0x0212;
        model->BaseVersionPc = 0x0101;
    });
    m = Run(cJobScan, all);
    EXPECT_EQ(m.lParam, 30) << "base module newer than 1.00";
    logger->Modify([&] {
        model->BaseVersionPc = 0x0100;
        model->BusEcho = false;
    });
    m = Run(cJobScan, all);
    EXPECT_EQ(m.wParam, tmDONE) << "a missing echo is only logged";
    // Neither the scan (1) nor the poll (2).
    m = Run(3, all);
    EXPECT_EQ(m.wParam, tmERROR);
    EXPECT_EQ(m.lParam, 4);
}

TEST_F(QirKaJobs, StopEndsASilentPollWith3)
{
    Scan();
    logger->SetSilent(true);
    const int before = int(logger->Frames().size());
    TOnlineCommThread* t = Start(cJobValues, used);
    // Three more frames show that the poll is already running against the silent logger when it is
    // told to stop.
    ASSERT_TRUE(logger->WaitFrames([&](const auto& f) { return int(f.size()) >= before + 3; }, 30000));
    t->Terminate();
    const TMessage m = commtest::WaitJobEnd(win);
    EXPECT_EQ(m.wParam, tmERROR);
    EXPECT_EQ(m.lParam, 3);
    // The port stays open for the next job.
    logger->SetSilent(false);
    EXPECT_EQ(Run(cJobValues, used).wParam, tmDONE);
}

} // namespace
