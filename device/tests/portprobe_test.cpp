// The port search against simulated loggers on pseudo-terminals.
#include "device/uQirPortList.h"
#include "device/tests/PortComboTestSupport.h"
#include "foundation/uClock.h"
#include "foundation/uCodePage.h"
#include "foundation/uWinTools1V4.h"
#include "sim/SimCrc16Model.h"
#include "sim/SimCrc8Model.h"
#include "sim/SimZebRecordings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {


std::shared_ptr<sim::TSimCrc8Model> Crc8Logger(uint16_t cls, uint16_t verPc, uint32_t sn, const std::string& text)
{
    auto m = std::make_shared<sim::TSimCrc8Model>();
    m->IdClass = cls;
    m->IdVersionPc = verPc;
    m->SerialNumber = sn;
    // The device holds its texts in Windows-1252.
    const std::string bytes = Utf8ToCp1252(text);
    m->TextArea = bytes + std::string(24 - bytes.size(), ' ');
    return m;
}

std::shared_ptr<sim::TSimCrc16Model> BaseModule(uint32_t sn, const std::string& name)
{
    auto m = std::make_shared<sim::TSimCrc16Model>();
    m->Params[5] = static_cast<uint8_t>(sn >> 16);
    m->Params[6] = static_cast<uint8_t>(sn >> 8);
    m->Params[7] = static_cast<uint8_t>(sn);
    for (size_t i = 0; i < 16; ++i) m->Params[80 + i] = i < name.size() ? static_cast<uint8_t>(name[i]) : ' ';
    return m;
}

class PortProbe : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetPortSearch();
        SetCommandLine(std::vector<std::string>{"prog"});
        FClock = std::make_shared<TFakeClock>();
        SetClock(FClock);
    }
    void TearDown() override
    {
        ResetPortSearch();
        SetClock(nullptr);
    }
    // The ports as the extra-ports setting names them, nothing of the machine's own.
    void UsePorts(const std::string& extra)
    {
        PortSearchHooks().EnumPorts = [extra] { return ParseExtraPorts(extra); };
    }
    void RunSearch(TQirPortThreadMode mode, int threads)
    {
        ASSERT_EQ(StartPortSearch(FWin.Handle(), mode), threads);
        for (int i = 0; i < threads; ++i) {
            TMessage m;
            ASSERT_TRUE(FWin.Queue().Wait(m, 20000));
            ASSERT_EQ(m.Msg, WM_PORT_SEARCH);
            ASSERT_NE(m.lParam, -2);
        }
    }
    std::vector<std::string> Combo()
    {
        porttest::TFakeCombo c;
        FillPortCombo(c);
        return c.Texts();
    }
    std::shared_ptr<TFakeClock> FClock;
    TQueueWindow FWin;
};

TEST_F(PortProbe, Crc8LoggerWithNameAndCrc16BaseModuleAreListed)
{
    sim::TSimLogger ta(sim::TFamily::Crc8, Crc8Logger(0x6606, 0x0122, 4711, "  Kühlhaus 3"));
    sim::TSimLogger ka(sim::TFamily::Crc16, BaseModule(0x123456, "Basis Nord"), 115200);
    UsePorts(ta.PortName() + ";com:" + ka.PortName());
    RunSearch(mptSEARCH_ALL, 2);
    const TQirPort& p8 = *SearchPortList().GetItem(0);
    EXPECT_EQ(p8.error, mpeOK);
    EXPECT_EQ(p8.id_class, 0x6606);
    EXPECT_EQ(p8.id_ver_pc, 0x0122);
    const TQirPort& p16 = *SearchPortList().GetItem(1);
    EXPECT_EQ(p16.error, mpeOK);
    EXPECT_EQ(p16.id_class, 1);
    EXPECT_EQ(Combo(), (std::vector<std::string>{ta.PortName() + ", SN4711, Kühlhaus 3",
                                                  ka.PortName() + ", SN123456, Basis Nord"}));
    // Each probe asked what it must: echo, probe identity, serial number, two name chunks.
    EXPECT_EQ(ta.CountRequests(0, 6), 1);
    EXPECT_EQ(ta.CountRequests(1, 1), 1);
    EXPECT_EQ(ta.CountRequests(1, 3), 1);
    EXPECT_EQ(ta.CountRequests(3, 5), 2);
    EXPECT_EQ(ka.CountRequests(39), 5);
    EXPECT_GE(ka.CountRequests(10), 5);
}

// Extra ports as in PATH: each is probed with both families, so a modular
// logger and a small one are found without a prefix; a serial number of six
// BCD digits reads as the set-up program shows it, a nibble above 9 gives 0.
TEST_F(PortProbe, ColonSeparatedExtraPortsAreProbedWithBothFamilies)
{
    sim::TSimLogger ka(sim::TFamily::Crc16, BaseModule(0x123456, "Basis"), 115200);
    sim::TSimLogger zeb(sim::TFamily::Crc8, sim::MakeZebWithRecordings(102, 815));
    sim::TSimLogger odd(sim::TFamily::Crc16, BaseModule(0x12345A, "Odd"), 115200);
    UsePorts(ka.PortName() + ":" + zeb.PortName() + " " + odd.PortName());
    for (TQirPortThreadMode mode : {mptSEARCH_ALL, mptSEARCH_FAST}) {
        SCOPED_TRACE(mode);
        RunSearch(mode, 3);
        EXPECT_EQ(SearchPortList().GetItem(0)->id_sn, 123456u);
        EXPECT_EQ(Combo(), (std::vector<std::string>{ka.PortName() + ", SN123456, Basis", zeb.PortName() + ", SN815",
                                                      odd.PortName() + ", SN0, Odd"}));
    }
    // The small logger answered the CRC-8 probe: no CRC-16 probe followed there.
    EXPECT_EQ(zeb.CountRequests(1, 1), 2);
}

TEST_F(PortProbe, NameOfAQirPeBOnlyFromPcVersion306)
{
    sim::TSimLogger old(sim::TFamily::Crc8, Crc8Logger(0x6601, 0x0305, 11, "Alt"));
    sim::TSimLogger now(sim::TFamily::Crc8, Crc8Logger(0x6601, 0x0306, 12, "Neu"));
    UsePorts(old.PortName() + ";" + now.PortName());
    RunSearch(mptSEARCH_FAST, 2);
    EXPECT_EQ(Combo(), (std::vector<std::string>{old.PortName() + ", SN11", now.PortName() + ", SN12, Neu"}));
    EXPECT_EQ(old.CountRequests(3, 5), 0);
}

// A logger the table does not accept is still asked for its serial number
// and name when its class says how, so that a list can name it; one of a
// class the probe does not know is asked nothing more.
TEST_F(PortProbe, ClassNotAcceptedAndRepliesRetried)
{
    sim::TSimLogger we(sim::TFamily::Crc8, Crc8Logger(0x6605, 0x0101, 21, "We"));
    sim::TSimLogger ta(sim::TFamily::Crc8, Crc8Logger(0x6606, 0x0122, 22, ""));
    sim::TSimLogger odd(sim::TFamily::Crc8, Crc8Logger(0x6609, 0x0101, 23, "Odd"));
    ta.Inject(sim::TFault::CorruptCrc, 1, 0);
    ta.Inject(sim::TFault::None, 2);
    ta.Inject(sim::TFault::AllZero, 1); // the serial-number reply
    SetValidClassCount(1);
    SetValidClass(0, 0x6606, 0x0100, 0);
    UsePorts(we.PortName() + ";" + ta.PortName() + ";" + odd.PortName());
    RunSearch(mptSEARCH_ALL, 3);
    EXPECT_EQ(SearchPortList().GetItem(0)->error, mpeCLASS);
    EXPECT_EQ(SearchPortList().GetItem(0)->id_class, 0x6605);
    EXPECT_EQ(SearchPortList().GetItem(0)->id_sn, 21u);
    EXPECT_EQ(SearchPortList().GetItem(0)->id_name, "We");
    EXPECT_EQ(we.CountRequests(3, 5), 2);
    EXPECT_EQ(SearchPortList().GetItem(2)->error, mpeCLASS);
    EXPECT_EQ(SearchPortList().GetItem(2)->id_sn, 0u);
    EXPECT_EQ(odd.CountRequests(1, 3), 0);
    EXPECT_EQ(SearchPortList().GetItem(1)->error, mpeOK);
    EXPECT_EQ(ta.CountRequests(0, 6), 2);
    EXPECT_EQ(ta.CountRequests(1, 3), 2);
    EXPECT_EQ(Combo(), (std::vector<std::string>{ta.PortName() + ", SN22"}));
}

TEST_F(PortProbe, SilentLoggerMissingPortAndWrongFamily)
{
    sim::TSimLogger silent(sim::TFamily::Crc8, Crc8Logger(0x6606, 0x0122, 1, ""));
    silent.SetSilent(true);
    // A base module on a USB port gets only the CRC-8 probe, which it does not answer.
    sim::TSimLogger ka(sim::TFamily::Crc16, BaseModule(5, "x"), 115200);
    UsePorts(silent.PortName() + ";/dev/qir-no-such-port;usb:" + ka.PortName());
    RunSearch(mptSEARCH_ALL, 3);
    EXPECT_EQ(SearchPortList().GetItem(0)->error, mpeCOM);
    EXPECT_EQ(SearchPortList().GetItem(1)->error, mpePORT);
    EXPECT_EQ(SearchPortList().GetItem(2)->error, mpeCOM);
    EXPECT_TRUE(Combo().empty());
}

TEST_F(PortProbe, CancelledSearchOfSilentPortsEndsWithTheTryUnderWay)
{
    // The real clock, so every wait of the probes counts. Uncancelled, both
    // families (an old system) on a port that never answers take over five
    // seconds, in tries of two sync frames and a request, fourteen frames a
    // port, and the list thread takes that for each port in turn. Cancelled,
    // no try begins after the one under way.
    SetClock(nullptr);
    PortSearchHooks().WindowsVersion = [] { return 5; };
    sim::TSimLogger a(sim::TFamily::Crc8, Crc8Logger(0x6606, 0x0122, 1, ""));
    sim::TSimLogger b(sim::TFamily::Crc16, BaseModule(2, ""), 115200);
    a.SetSilent(true);
    b.SetSilent(true);
    UsePorts("com:" + a.PortName() + ";" + b.PortName());
    struct TCase {
        TQirPortThreadMode mode;
        int threads;
        int waitMs; // before the cancel: in a read, or in the pause between tries
    };
    for (const TCase& c : {TCase{mptSEARCH_ALL, 2, 300}, TCase{mptSEARCH_ALL, 2, 600}, TCase{mptLIST, 1, 300}}) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.waitMs));
        ASSERT_EQ(StartPortSearch(FWin.Handle(), c.mode), c.threads);
        std::this_thread::sleep_for(std::chrono::milliseconds(c.waitMs));
        ASSERT_FALSE(WaitForPortSearch(0));
        const size_t heardA = a.Frames().size(), heardB = b.Frames().size();
        CancelPortSearch();
        EXPECT_TRUE(WaitForPortSearch(60000));
        EXPECT_LE(a.Frames().size(), heardA + 3);
        EXPECT_LE(b.Frames().size(), heardB + 3);
        // Each thread still reports its end; the ports keep the state they reached.
        for (int i = 0; i < c.threads; ++i) {
            TMessage m;
            ASSERT_TRUE(FWin.Queue().Wait(m, 0));
            EXPECT_EQ(m.Msg, WM_PORT_SEARCH);
        }
        for (int i = 0; i < SearchPortList().Count(); ++i) EXPECT_NE(SearchPortList().GetItem(i)->error, mpeOK);
        EXPECT_TRUE(Combo().empty());
        EXPECT_FALSE(IsPortSearchRunning());
    }
    EXPECT_FALSE(PortProbeCancelled());
}

TEST_F(PortProbe, LoggerThatAppearsLaterIsFoundByTheDeviceChangeRestart)
{
    sim::TSimLogger first(sim::TFamily::Crc8, Crc8Logger(0x6607, 0x0122, 31, "Su"));
    std::string ports = first.PortName();
    PortSearchHooks().EnumPorts = [&ports] { return ParseExtraPorts(ports); };
    StartPortListOnce(FWin.Handle());
    TMessage m;
    ASSERT_TRUE(FWin.Queue().Wait(m, 20000));
    EXPECT_EQ(m.lParam, -1);
    EXPECT_EQ(Combo().size(), 1u);

    TPortChangeWatcher watcher;
    watcher.Poll(FWin.Handle());
    sim::TSimLogger later(sim::TFamily::Crc8, Crc8Logger(0x6606, 0x0122, 32, "Ta neu"));
    ports += ";" + later.PortName();
    ASSERT_TRUE(watcher.Poll(FWin.Handle()));
    ASSERT_TRUE(FWin.Queue().Wait(m, 20000));
    EXPECT_EQ(m.wParam, mptLIST);
    EXPECT_EQ(Combo(), (std::vector<std::string>{first.PortName() + ", SN31, Su",
                                                  later.PortName() + ", SN32, Ta neu"}));
}

} // namespace
