/*
 * Runs the port search against a fake prober and a settable port list, so no hardware is needed.
 * StartPortSearch returns the number of threads started, and the end messages of those threads
 * arrive in the queue of the fixture's window. A test collects them, then checks the probe calls,
 * the port errors or the combo box. The search list stays occupied until TakePortList,
 * FillPortCombo or the last HandlePortAnswer frees it, and only then does another search start.
 * Later tests cover class tables, device changes, polling, the parsing of extra ports and the
 * ownership of a running search.
 */
#include "device/uDeviceSettings.h"
#include "device/uPortSearchOwner.h"
#include "device/uQirPortList.h"
#include "device/tests/PortComboTestSupport.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "sim/SimPortSearch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace {

using porttest::TFakeCombo;

// Answers like loggers on the named ports and records which probe ran where.
class TFakeProber : public IQirPortProber {
public:
    // What the logger on one port reports. The crc16 flag decides which of the two probes it
    // answers; the other one ends in mpeCOM.
    struct TAnswer {
        uint16_t cls = 0, verPc = 0;
        uint32_t sn = 0;
        std::string name;
        bool crc16 = false; // the logger speaks the modular family
    };
    // Probe threads read this map without the mutex, so a test fills it before it starts a search.
    std::map<std::string, TAnswer> Loggers;

    void ProbeCrc8(TQirPort& p) override { Probe(p, false); }
    void ProbeCrc16(TQirPort& p) override { Probe(p, true); }
    // Returns a sorted copy, because probes on several threads record their calls in no fixed
    // order. The calls add up over the life of the prober, so a second search needs a new prober
    // to be seen alone.
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(FMutex);
        auto c = FCalls;
        std::sort(c.begin(), c.end());
        return c;
    }

private:
    // The error tells how far the probe came: mpePORT for a port without an entry, mpeCOM for the
    // wrong family, mpeCLASS for a refused class, and mpeOK once serial number and name are filled
    // in.
    void Probe(TQirPort& p, bool crc16)
    {
        {
            // The lock covers only the record, so probes on different ports can still overlap.
            std::lock_guard<std::mutex> lock(FMutex);
            FCalls.push_back(p.port + (crc16 ? ":16" : ":8"));
        }
        if (p.port == "throws") throw std::runtime_error("probe failed");
        auto it = Loggers.find(p.port);
        if (it == Loggers.end()) {
            p.error = mpePORT;
            return;
        }
        if (it->second.crc16 != crc16) {
            p.error = mpeCOM;
            return;
        }
        p.id_class = it->second.cls;
        p.id_ver_pc = it->second.verPc;
        // Class and version are already stored when this check refuses them, while serial number
        // and name stay untouched. The check itself is the real one, so SetValidClass and the
        // settings act on the fake too.
        if (!crc16 && !IsAcceptedCrc8Class(p.id_class, p.id_ver_pc)) {
            p.error = mpeCLASS;
            return;
        }
        p.id_sn = it->second.sn;
        p.id_name = it->second.name;
        p.error = mpeOK;
    }
    std::mutex FMutex;
    std::vector<std::string> FCalls;
};


class PortSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetPortSearch();
        SetCommandLine(std::vector<std::string>{"prog"});
        FProber = std::make_shared<TFakeProber>();
        PortSearchHooks().Prober = FProber;
        // The hook captures the fixture and may be called while a test changes the ports, hence
        // the copy under the lock. The fixture must outlive any search that uses it, which
        // TearDown sees to by waiting.
        PortSearchHooks().EnumPorts = [this] {
            std::lock_guard<std::mutex> lock(FPortsMutex);
            return FPorts;
        };
    }
    void TearDown() override
    {
        // A probe posts its end message before it leaves the running ones.
        EXPECT_TRUE(WaitForPortSearch(5000));
        // The resets follow the wait, since a probe still under way could otherwise meet search
        // state that is being cleared.
        ResetPortSearch();
        ResetDeviceSettings();
    }
    void SetPorts(std::vector<TQirPortEntry> ports)
    {
        std::lock_guard<std::mutex> lock(FPortsMutex);
        FPorts = std::move(ports);
    }
    // The end messages of n threads, in arrival order.
    std::vector<TMessage> WaitForThreads(int n)
    {
        // A missing message ends the loop after ten seconds with a shorter result instead of
        // blocking for good, so callers that index the result check its size first.
        std::vector<TMessage> out;
        for (int i = 0; i < n; ++i) {
            TMessage m;
            if (!FWin.Queue().Wait(m, 10000)) break;
            EXPECT_EQ(m.Msg, WM_PORT_SEARCH);
            out.push_back(m);
        }
        return out;
    }
    std::shared_ptr<TFakeProber> FProber;
    std::mutex FPortsMutex;
    std::vector<TQirPortEntry> FPorts;
    TQueueWindow FWin;
};

TEST_F(PortSearch, NoPortAtAll)
{
    SetPorts({});
    // An empty port list still starts one thread, so the window gets an end message in any case.
    // Its lParam is no port index: -2 for a search without ports, -1 for the list thread.
    EXPECT_EQ(StartPortSearch(FWin.Handle(), mptSEARCH_ALL), 1);
    auto m = WaitForThreads(1);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].wParam, mptSEARCH_ALL);
    EXPECT_EQ(m[0].lParam, -2);
    // Frees the search list; without this call the next start would return 0.
    TakePortList();
    EXPECT_EQ(StartPortSearch(FWin.Handle(), mptLIST), 1);
    m = WaitForThreads(1);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].wParam, mptLIST);
    EXPECT_EQ(m[0].lParam, -1);
}

TEST_F(PortSearch, FastModeProbesOnlyTheAdaptersElseEveryPort)
{
    SetPorts({{"ttyS0", false}, {"ttyUSB0", true}, {"ttyUSB1", true}});
    EXPECT_EQ(StartPortSearch(FWin.Handle(), mptSEARCH_FAST), 2);
    auto m = WaitForThreads(2);
    std::vector<LPARAM> idx;
    for (auto& x : m) idx.push_back(x.lParam);
    // The threads end in any order, so the indexes are sorted before the comparison.
    std::sort(idx.begin(), idx.end());
    // lParam is the index in the full port list, not among the probed ports: ttyS0 holds index 0
    // and is skipped, which leaves 1 and 2.
    EXPECT_EQ(idx, (std::vector<LPARAM>{1, 2}));
    EXPECT_EQ(FProber->Calls(), (std::vector<std::string>{"ttyUSB0:8", "ttyUSB1:8"}));
    TakePortList();

    SetPorts({{"ttyS0", false}});
    EXPECT_EQ(StartPortSearch(FWin.Handle(), mptSEARCH_FAST), 1);
    WaitForThreads(1);
    // The two adapter calls are left from the first search; only ttyS0:16 is new. With no adapter
    // in the list, fast mode falls back to the plain port.
    EXPECT_EQ(FProber->Calls(), (std::vector<std::string>{"ttyS0:16", "ttyUSB0:8", "ttyUSB1:8"}));
}

TEST_F(PortSearch, ProbeFamilyByPortKindAndOldSystemFallsBackToCrc16)
{
    FProber->Loggers["ttyS0"] = {1, 0, 77, "Base", true};
    SetPorts({{"ttyS0", false}, {"ttyUSB0", true}});
    EXPECT_EQ(StartPortSearch(FWin.Handle(), mptSEARCH_ALL), 2);
    WaitForThreads(2);
    // One probe per port: the plain port is asked with CRC-16, the adapter with CRC-8.
    EXPECT_EQ(FProber->Calls(), (std::vector<std::string>{"ttyS0:16", "ttyUSB0:8"}));
    TakePortList();

    // An old system tries the CRC-8 family first everywhere, then CRC-16 where
    // the port opened but nothing answered.
    PortSearchHooks().WindowsVersion = [] { return 5; };
    // A new prober starts with an empty call record, so the check below sees this search alone.
    auto fresh = std::make_shared<TFakeProber>();
    fresh->Loggers = FProber->Loggers;
    PortSearchHooks().Prober = fresh;
    EXPECT_EQ(StartPortSearch(FWin.Handle(), mptSEARCH_LIST), 2);
    WaitForThreads(2);
    // ttyS0 answers CRC-8 with mpeCOM and is therefore asked again with CRC-16. ttyUSB0 fails with
    // mpePORT, which a second family could not change, so it is asked once.
    EXPECT_EQ(fresh->Calls(), (std::vector<std::string>{"ttyS0:16", "ttyS0:8", "ttyUSB0:8"}));
    EXPECT_EQ(SearchPortList().GetItem(0)->error, mpeOK);
    EXPECT_EQ(SearchPortList().GetItem(1)->error, mpePORT);
}

TEST_F(PortSearch, ListThreadProbesTheAdaptersInTurn)
{
    SetPorts({{"ttyS0", false}, {"ttyUSB0", true}, {"/dev/pts/9", true}});
    // One thread handles all adapters and posts a single message with -1, unlike the searches that
    // post one message per port.
    EXPECT_EQ(StartPortSearch(FWin.Handle(), mptLIST), 1);
    auto m = WaitForThreads(1);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].lParam, -1);
    EXPECT_EQ(FProber->Calls(), (std::vector<std::string>{"/dev/pts/9:8", "ttyUSB0:8"}));
}

TEST_F(PortSearch, SecondSearchBeforeTakePortListStartsNothing)
{
    SetPorts({{"ttyUSB0", true}});
    EXPECT_EQ(StartPortSearch(FWin.Handle(), mptSEARCH_ALL), 1);
    WaitForThreads(1);
    // The thread has already reported its end, yet the search counts as open until its results are
    // taken. This keeps a new search from replacing a list that a window has still to read.
    EXPECT_EQ(StartPortSearch(FWin.Handle(), mptSEARCH_ALL), 0);
    EXPECT_EQ(StartPortSearch(FWin.Handle(), mptLIST), 0);
    TakePortList();
    EXPECT_EQ(StartPortSearch(FWin.Handle(), mptSEARCH_ALL), 1);
    WaitForThreads(1);
}

TEST_F(PortSearch, ThreadEndsWithItsMessageEvenWhenTheProbeThrows)
{
    SetPorts({{"throws", true}});
    EXPECT_EQ(StartPortSearch(FWin.Handle(), mptSEARCH_ALL), 1);
    auto m = WaitForThreads(1);
    ASSERT_EQ(m.size(), 1u);
    // The exception must not leave the thread without its message, or a window that counts the
    // answers would wait forever. The lParam is still the index of the port.
    EXPECT_EQ(m[0].lParam, 0);
}

TEST_F(PortSearch, ComboShowsIdentifiedPortsAndReselectsTheRememberedOne)
{
    FProber->Loggers["ttyUSB0"] = {0x6606, 0x0122, 1234, "Kühlhaus 3", false};
    FProber->Loggers["ttyUSB2"] = {0x6601, 0x0305, 99, "", false};
    FProber->Loggers["ttyUSB3"] = {0x6699, 0x0100, 5, "", false}; // unknown class
    // 0x010203 is 66051 in decimal, the number expected in the combo text below.
    FProber->Loggers["ttyS0"] = {1, 0, 0x010203, "Basis", true};
    SetPorts({{"ttyS0", false}, {"ttyUSB0", true}, {"ttyUSB1", true}, {"ttyUSB2", true}, {"ttyUSB3", true}});
    // "p:" names the port to select again and "n:" the text shown for it.
    SetCommandLine(std::vector<std::string>{"prog", "p:ttyUSB2", "n:ttyUSB2, SN99"});
    EXPECT_EQ(StartPortSearch(FWin.Handle(), mptSEARCH_ALL), 5);
    WaitForThreads(5);
    EXPECT_EQ(SearchPortList().GetItem(4)->error, mpeCLASS);
    EXPECT_EQ(SearchPortList().GetItem(2)->error, mpePORT);
    TFakeCombo combo;
    FillPortCombo(combo);
    // Only ports that ended in mpeOK become items: ttyUSB1 has no logger and ttyUSB3 was refused
    // for its class. An empty name leaves out its comma as well.
    EXPECT_EQ(combo.Texts(), (std::vector<std::string>{"ttyS0, SN66051, Basis", "ttyUSB0, SN1234, Kühlhaus 3",
                                                       "ttyUSB2, SN99"}));
    EXPECT_EQ(combo.Index, 2);
    // The item object is the index in the port list, which differs from the item index once ports
    // are left out: item 2 stands for port 3, ttyUSB2.
    EXPECT_EQ(combo.ItemObject(2), 3);
    EXPECT_EQ(combo.Refreshed, 1);
    // Filling the box moves the results from the search list to the shown list, which also makes
    // room for the next search.
    EXPECT_EQ(SearchPortList().Count(), 0);
    EXPECT_EQ(ShownPortList().Count(), 5);

    std::string text, port;
    combo.Index = 1;
    // Reading the selection also stores it as the remembered port, which the steps below rely on.
    GetSelectedPort(combo, text, port);
    EXPECT_EQ(port, "ttyUSB0");
    EXPECT_EQ(text, "ttyUSB0, SN1234, Kühlhaus 3");
    // The choice is remembered for the next fill and when nothing is selected.
    combo.Index = -1;
    GetSelectedPortName(combo, port);
    EXPECT_EQ(port, "ttyUSB0");
    ASSERT_EQ(StartPortSearch(FWin.Handle(), mptSEARCH_ALL), 5);
    WaitForThreads(5);
    FillPortCombo(combo);
    // The port picked by the user now wins over the one from "p:", which would have been item 2.
    EXPECT_EQ(combo.Index, 1);
}

TEST_F(PortSearch, SelectedPortFallsBackToTheSwitchesUntilTheUserPicks)
{
    SetCommandLine(std::vector<std::string>{"prog", "p:ttyUSB7", "n:ttyUSB7, SN5, Lager"});
    TFakeCombo combo;
    std::string text, port;
    // The box has no items yet, so both results come from the switches.
    GetSelectedPort(combo, text, port);
    EXPECT_EQ(port, "ttyUSB7");
    EXPECT_EQ(text, "ttyUSB7, SN5, Lager");
    SetPorts({});
    StartPortSearch(FWin.Handle(), mptSEARCH_ALL);
    // No port exists, but the single end message must still be fetched before the box is filled.
    WaitForThreads(1);
    FillPortCombo(combo);
    // Nothing answered: the port of "p:" stays in the box.
    EXPECT_EQ(combo.Texts(), (std::vector<std::string>{"ttyUSB7, SN5, Lager"}));
    EXPECT_EQ(combo.Index, 0);
    GetSelectedPort(combo, text, port);
    EXPECT_EQ(port, "ttyUSB7");
}

// "p:" without "n:", as the loader starts the modular programs: the box and the
// text show the port name, never an empty text.
TEST_F(PortSearch, PortSwitchWithoutDescriptionShowsThePortName)
{
    SetCommandLine(std::vector<std::string>{"prog", "p:/dev/pts/8"});
    TFakeCombo combo;
    ShowRememberedPort(combo);
    EXPECT_EQ(combo.Texts(), (std::vector<std::string>{"/dev/pts/8"}));
    // -1 marks an item that has no entry in the port list.
    EXPECT_EQ(combo.ItemObject(0), -1);
    ShowRememberedPort(combo); // once only
    EXPECT_EQ(combo.ItemCount(), 1);
    std::string text, port;
    GetSelectedPort(combo, text, port);
    EXPECT_EQ(port, "/dev/pts/8");
    EXPECT_EQ(text, "/dev/pts/8");

    // A search that finds loggers shows them instead; without "p:" an empty
    // box stays empty.
    FProber->Loggers["ttyUSB0"] = {0x6606, 0x0122, 1, "", false};
    SetPorts({{"ttyUSB0", true}});
    StartPortSearch(FWin.Handle(), mptSEARCH_ALL);
    WaitForThreads(1);
    FillPortCombo(combo);
    // The found logger replaces the item put in by ShowRememberedPort; the two are not shown
    // together.
    EXPECT_EQ(combo.Texts(), (std::vector<std::string>{"ttyUSB0, SN1"}));
    ResetPortSearch();
    SetCommandLine(std::vector<std::string>{"prog"});
    TFakeCombo empty;
    ShowRememberedPort(empty);
    EXPECT_EQ(empty.ItemCount(), 0);
}

TEST_F(PortSearch, AcceptedClassTable)
{
    TQirPort p;
    p.id_class = 0x6606;
    EXPECT_TRUE(IsValidClass(p)); // empty table
    // Both limits are inclusive. A zero in until means no upper limit, so from 0x0100 alone
    // accepts 0x0900, while the range 0x0100 to 0x0110 accepts 0x0110 and refuses 0x0111.
    struct { uint16_t from, until, ver; bool ok; } cases[] = {
        {0, 0, 0x0000, true}, {0, 0, 0x0250, true}, {0x0100, 0, 0x00FF, false}, {0x0100, 0, 0x0100, true},
        {0x0100, 0, 0x0900, true}, {0x0100, 0x0110, 0x0100, true}, {0x0100, 0x0110, 0x0110, true},
        {0x0100, 0x0110, 0x0111, false}, {0x0100, 0x0110, 0x0099, false},
    };
    SetValidClassCount(1);
    for (auto& c : cases) {
        SetValidClass(0, 0x6606, c.from, c.until);
        p.id_ver_pc = c.ver;
        EXPECT_EQ(IsValidClass(p), c.ok) << c.from << " " << c.until << " " << c.ver;
    }
    p.id_class = 0x6607;
    p.id_ver_pc = 0x0100;
    // Once the table has an entry, a class that is not in it is refused, whatever its version.
    EXPECT_FALSE(IsValidClass(p));
    SetValidClassCount(2);
    SetValidClass(0, 0x6606, 0, 0);
    // Equal limits accept exactly one version, here 0x0100.
    SetValidClass(1, 0x6607, 0x0100, 0x0100);
    EXPECT_TRUE(IsValidClass(p));

    // The probe's class check: known classes through the table, the prototype
    // only with its configured PC version, anything else never.
    SetValidClassCount(0);
    EXPECT_TRUE(IsAcceptedCrc8Class(0x6610, 1));
    EXPECT_TRUE(IsAcceptedCrc8Class(0x6400, 1));
    EXPECT_FALSE(IsAcceptedCrc8Class(0x6609, 1));
    EXPECT_FALSE(IsAcceptedCrc8Class(0x660D, 1));
    EXPECT_FALSE(IsAcceptedCrc8Class(1, 1));
    // Without a configured PC version the prototype class is refused as well. With 0x0101
    // configured only that exact version passes; it is no lower limit, as 0x0102 shows.
    EXPECT_FALSE(IsAcceptedCrc8Class(26000, 0x0101));
    DeviceSettings().PrototypeVersionPC = [] { return 0x0101; };
    EXPECT_TRUE(IsAcceptedCrc8Class(26000, 0x0101));
    EXPECT_FALSE(IsAcceptedCrc8Class(26000, 0x0102));
    SetValidClassCount(1);
    SetValidClass(0, 0x6606, 0, 0);
    // The table now lists 0x6606 alone, so 0x6601 is out. The prototype still passes, because its
    // version is compared with the setting and not with the table.
    EXPECT_FALSE(IsAcceptedCrc8Class(0x6601, 0x0306));
    EXPECT_TRUE(IsAcceptedCrc8Class(26000, 0x0101));
}

TEST_F(PortSearch, DeviceChangeOfAPortStartsAListSearchOthersNothing)
{
    SetPorts({{"ttyUSB0", true}});
    // Event and device type must both fit: this message has the right event for a volume, the next
    // one a port with an event that is neither arrival nor removal.
    TDeviceChangeMessage vol{DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME};
    EXPECT_FALSE(HandleDeviceChange(FWin.Handle(), vol));
    TDeviceChangeMessage other{0x0007, DBT_DEVTYP_PORT};
    EXPECT_FALSE(HandleDeviceChange(FWin.Handle(), other));
    EXPECT_FALSE(IsPortSearchRunning());
    // A removal counts as much as an arrival, since the list has to lose the port too.
    TDeviceChangeMessage port{DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_PORT};
    EXPECT_TRUE(HandleDeviceChange(FWin.Handle(), port));
    auto m = WaitForThreads(1);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].wParam, mptLIST);
}

TEST_F(PortSearch, PortThatAppearsLaterIsFoundByPolling)
{
    FProber->Loggers["/dev/pts/42"] = {0x6606, 0x0122, 4711, "Neu", false};
    SetPorts({{"ttyUSB0", true}});
    StartPortListOnce(FWin.Handle());
    // If this second call started another search, its message would stay in the queue and upset
    // the later counts.
    StartPortListOnce(FWin.Handle()); // only once
    WaitForThreads(1);
    TFakeCombo combo;
    FillPortCombo(combo);
    EXPECT_EQ(combo.ItemCount(), 0);

    TPortChangeWatcher watcher;
    EXPECT_FALSE(watcher.Poll(FWin.Handle())); // learns the ports
    EXPECT_FALSE(watcher.Poll(FWin.Handle()));
    // A search still running takes no change; the watcher reports it again.
    ASSERT_EQ(StartPortSearch(FWin.Handle(), mptSEARCH_ALL), 1);
    WaitForThreads(1);
    SetPorts({{"ttyUSB0", true}, {"/dev/pts/42", true}});
    // True reports a change, not a started search: the results of the last search are not taken
    // yet, so nothing can start here.
    EXPECT_TRUE(watcher.Poll(FWin.Handle()));
    TakePortList();
    // The watcher kept the change pending, so it reports the same new port again, and this time
    // the list search runs.
    EXPECT_TRUE(watcher.Poll(FWin.Handle()));
    auto m = WaitForThreads(1);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].wParam, mptLIST);
    FillPortCombo(combo);
    EXPECT_EQ(combo.Texts(), (std::vector<std::string>{"/dev/pts/42, SN4711, Neu"}));
    // The change has been taken up, so an unchanged port list is quiet again.
    EXPECT_FALSE(watcher.Poll(FWin.Handle()));
}

TEST_F(PortSearch, LoaderConsumesTheAnswers)
{
    FProber->Loggers["ttyUSB1"] = {0x6606, 0x0122, 10, "", false};
    FProber->Loggers["ttyUSB2"] = {0x6607, 0x0122, 20, "", false};
    SetPorts({{"ttyUSB0", true}, {"ttyUSB1", true}, {"ttyUSB2", true}});
    ASSERT_EQ(StartPortSearch(FWin.Handle(), mptSEARCH_FAST), 3);
    auto m = WaitForThreads(3);
    ASSERT_EQ(m.size(), 3u);
    TQirPort* port = nullptr;
    bool done = false;
    // Neither 7 nor -1 is an index in a list of three ports; such answers are turned down and do
    // not count towards the end of the search.
    EXPECT_FALSE(HandlePortAnswer(7, port, done));
    EXPECT_FALSE(HandlePortAnswer(-1, port, done));
    EXPECT_FALSE(done);
    for (size_t i = 0; i < m.size(); ++i) {
        EXPECT_TRUE(HandlePortAnswer(m[i].lParam, port, done));
        EXPECT_EQ(port, SearchPortList().GetItem(static_cast<int>(m[i].lParam)));
        // The flag turns true with the third answer, as three threads were started; the order of
        // the ports does not matter.
        EXPECT_EQ(done, i == 2);
    }
    EXPECT_FALSE(IsPortSearchRunning());
    // The result is the number of ports with a logger, and port is set to the first of them in
    // list order: ttyUSB0 failed, so it is ttyUSB1.
    EXPECT_EQ(GetFirstFoundPort(port), 2);
    EXPECT_EQ(port->port, "ttyUSB1");
}

TEST_F(PortSearch, LoaderDoneIsSetEitherWay)
{
    // A caller's flag left over from an earlier search must not end this one early.
    SetPorts({{"ttyUSB0", true}, {"ttyUSB1", true}});
    ASSERT_EQ(StartPortSearch(FWin.Handle(), mptSEARCH_FAST), 2);
    auto m = WaitForThreads(2);
    ASSERT_EQ(m.size(), 2u);
    TQirPort* port = nullptr;
    bool done = true;
    EXPECT_TRUE(HandlePortAnswer(m[0].lParam, port, done));
    EXPECT_FALSE(done);
    // Both threads have posted their messages by now, yet the search still counts as running. What
    // ends it is the handling of the last answer.
    EXPECT_TRUE(IsPortSearchRunning());
    EXPECT_TRUE(HandlePortAnswer(m[1].lParam, port, done));
    EXPECT_TRUE(done);
    EXPECT_FALSE(IsPortSearchRunning());
}

TEST_F(PortSearch, LoaderWithoutPorts)
{
    SetPorts({});
    ASSERT_EQ(StartPortSearch(FWin.Handle(), mptSEARCH_FAST), 1);
    auto m = WaitForThreads(1);
    TQirPort* port = nullptr;
    bool done = false;
    // The answer names no port, hence false, but it still completes the search. A caller must
    // therefore look at done even when the result is false.
    EXPECT_FALSE(HandlePortAnswer(m.at(0).lParam, port, done));
    EXPECT_TRUE(done);
    EXPECT_FALSE(IsPortSearchRunning());
    EXPECT_EQ(GetFirstFoundPort(port), 0);
    EXPECT_EQ(port, nullptr);
}

TEST(PortEnumeration, ExtraPortsAreProbedWithBothFamiliesUnlessPrefixed)
{
    // Separated as in PATH too; the prefixes keep their colon.
    auto e = ParseExtraPorts(" /dev/pts/3 ; com:/dev/pts/4;;usb:ttyX :/dev/pts/5:com:/dev/pts/6,");
    // Spaces, semicolons, commas and colons all separate, and empty pieces are dropped. "com:"
    // makes a plain port, "usb:" a vcp port, and a name without prefix an extra one.
    ASSERT_EQ(e.size(), 5u);
    struct {
        const char* port;
        bool vcp, extra;
    } expected[] = {{"/dev/pts/3", false, true},
                    {"/dev/pts/4", false, false},
                    {"ttyX", true, false},
                    {"/dev/pts/5", false, true},
                    {"/dev/pts/6", false, false}};
    for (size_t i = 0; i < e.size(); ++i) {
        EXPECT_EQ(e[i].port, expected[i].port) << i;
        EXPECT_EQ(e[i].vcp, expected[i].vcp) << i;
        EXPECT_EQ(e[i].extra, expected[i].extra) << i;
    }

    setenv("QIR_EXTRA_PORTS", "/dev/pts/77:com:/dev/pts/78", 1);
    DeviceSettings().ExtraPorts = [] { return std::string("/dev/pts/76"); };
    // The driver list of the settings reaches the enumeration.
    DeviceSettings().VcpDrivers = [] { return std::string("qir-no-such-driver"); };
    auto all = EnumSerialPorts();
    // Unset before the first ASSERT, which leaves the test at once on failure and would pass the
    // variable on to later tests.
    unsetenv("QIR_EXTRA_PORTS");
    ResetDeviceSettings();
    // The ports of the machine come first and their number is unknown, so the three configured
    // ones are checked from the end: the one from the settings, then the two from the environment.
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[all.size() - 3].port, "/dev/pts/76");
    EXPECT_TRUE(all[all.size() - 3].extra);
    EXPECT_EQ(all[all.size() - 2].port, "/dev/pts/77");
    EXPECT_EQ(all.back().port, "/dev/pts/78");
    EXPECT_FALSE(all.back().vcp);
    EXPECT_FALSE(all.back().extra);
    // No driver has the configured name, so none of the machine's own ports may count as an
    // adapter. Writing i + 3 avoids an unsigned wrap that a subtraction from the size could cause.
    for (size_t i = 0; i + 3 < all.size(); ++i) EXPECT_FALSE(all[i].vcp) << all[i].port;

    // The common setting names the drivers; empty (or not read yet) it is the
    // loggers' own adapter driver.
    const std::string keep = RegCommon.sRegVcpDrivers;
    RegCommon.sRegVcpDrivers.clear();
    EXPECT_EQ(SettingVcpDrivers(), cDefaultVcpDrivers);
    RegCommon.sRegVcpDrivers = "pl2303 ch341";
    EXPECT_EQ(SettingVcpDrivers(), "pl2303 ch341");
    RegCommon.sRegVcpDrivers = keep;
}

// A plain port gets the modular family, a vcp port the small loggers' family,
// and an extra port both in turn (CRC-16 only when CRC-8 found nothing), in
// every mode; a quick search takes the extra ports along with the adapters.
TEST_F(PortSearch, ExtraPortsGetBothFamiliesInEveryMode)
{
    FProber->Loggers["/dev/pts/1"] = {1, 0, 123456, "Ka", true};
    FProber->Loggers["/dev/pts/2"] = {0x6600, 0x0100, 7, "", false};
    // This logger speaks the small loggers' family behind a plain port, which is asked with CRC-16
    // only. It is thus never found here, not even by the search over all ports.
    FProber->Loggers["ttyS0"] = {0x6606, 0x0122, 8, "", false};
    SetPorts({{"ttyS0", false}, {"ttyUSB0", true}, {"/dev/pts/1", false, true}, {"/dev/pts/2", false, true}});
    EXPECT_EQ(StartPortSearch(FWin.Handle(), mptSEARCH_FAST), 3);
    WaitForThreads(3);
    // /dev/pts/1 fails CRC-8 and gets the second probe, while /dev/pts/2 answers the first one and
    // needs no other. ttyS0 is left out of the fast search.
    EXPECT_EQ(FProber->Calls(),
              (std::vector<std::string>{"/dev/pts/1:16", "/dev/pts/1:8", "/dev/pts/2:8", "ttyUSB0:8"}));
    porttest::TFakeCombo combo;
    FillPortCombo(combo);
    EXPECT_EQ(combo.Texts(), (std::vector<std::string>{"/dev/pts/1, SN123456, Ka", "/dev/pts/2, SN7"}));

    auto all = std::make_shared<TFakeProber>();
    all->Loggers = FProber->Loggers;
    PortSearchHooks().Prober = all;
    EXPECT_EQ(StartPortSearch(FWin.Handle(), mptSEARCH_ALL), 4);
    WaitForThreads(4);
    EXPECT_EQ(all->Calls(), (std::vector<std::string>{"/dev/pts/1:16", "/dev/pts/1:8", "/dev/pts/2:8", "ttyS0:16",
                                                      "ttyUSB0:8"}));
    TakePortList();

    // The list thread of the windows probes the small loggers' family on the
    // adapters and the extra ports.
    auto list = std::make_shared<TFakeProber>();
    list->Loggers = FProber->Loggers;
    PortSearchHooks().Prober = list;
    EXPECT_EQ(StartPortSearch(FWin.Handle(), mptLIST), 1);
    WaitForThreads(1);
    EXPECT_EQ(list->Calls(), (std::vector<std::string>{"/dev/pts/1:8", "/dev/pts/2:8", "ttyUSB0:8"}));
    FillPortCombo(combo);
    // /dev/pts/1 drops out, because its logger answers only CRC-16 and the list thread does not
    // try that family.
    EXPECT_EQ(combo.Texts(), (std::vector<std::string>{"/dev/pts/2, SN7"}));
}

TEST_F(PortSearch, OwnerCancelsAndWaitsOnlyForTheSearchItStarted)
{
    SetPorts({{"/dev/pts/1", true}});
    // Nothing noted: another window's search runs on untouched.
    {
        // This prober keeps its probe going until the search is cancelled, so the test can look at
        // a search that is surely still running.
        auto prober = std::make_shared<sim::THoldingProber>();
        PortSearchHooks().Prober = prober;
        ASSERT_EQ(StartPortSearch(FWin.Handle(), mptSEARCH_ALL), 1);
        {
            TPortSearchOwner idle;
            EXPECT_FALSE(idle.Started());
            TPortSearchOwner late;
            EXPECT_EQ(late.Start(FWin.Handle(), mptLIST), 0); // one is running: not ours
            EXPECT_FALSE(late.Started());
            // With nothing noted, End has nothing to wait for and succeeds even with a timeout of
            // 0.
            EXPECT_TRUE(late.End(0));
        }
        // Both owners are destroyed by now, so this shows that their destructors left the foreign
        // search alone.
        EXPECT_FALSE(WaitForPortSearch(0));
        EXPECT_FALSE(prober->SawCancel);
        CancelPortSearch();
        ASSERT_TRUE(WaitForPortSearch(5000));
        WaitForThreads(1);
        TakePortList();
    }
    // Noted by Start, StartListOnce or Poll: End, or else the destructor,
    // cancels and returns only once no probe runs any more.
    using TStart = std::function<void(TPortSearchOwner&)>;
    // The watcher is made anew for each round, because one that has already learned the ports
    // would not treat its next poll as the first.
    std::unique_ptr<TPortChangeWatcher> watcher;
    const std::vector<std::pair<const char*, TStart>> starts = {
        {"Start", [this](TPortSearchOwner& o) { EXPECT_EQ(o.Start(FWin.Handle(), mptSEARCH_ALL), 1); }},
        {"StartListOnce", [this](TPortSearchOwner& o) { o.StartListOnce(FWin.Handle()); }},
        // The first poll learns the ports; the port that comes then starts a list search.
        {"Poll", [&](TPortSearchOwner& o) {
             // The round before leaves /dev/pts/1 in the list. Without clearing it, the first poll
             // would learn that port and the second would see no change.
             SetPorts({});
             EXPECT_FALSE(o.Poll(*watcher, FWin.Handle()));
             SetPorts({{"/dev/pts/1", true}});
             EXPECT_TRUE(o.Poll(*watcher, FWin.Handle()));
         }},
    };
    for (const auto& [what, start] : starts) {
        for (const bool bEnd : {true, false}) {
            SCOPED_TRACE(std::string(what) + (bEnd ? " End" : " destructor"));
            // A fresh program each time: the list search of the first use runs once only.
            ResetPortSearch();
            PortSearchHooks().EnumPorts = [this] {
                std::lock_guard<std::mutex> lock(FPortsMutex);
                return FPorts;
            };
            // A new prober also gives fresh Entered and SawCancel flags, so a round cannot pass on
            // the marks of the one before.
            auto prober = std::make_shared<sim::THoldingProber>();
            PortSearchHooks().Prober = prober;
            watcher = std::make_unique<TPortChangeWatcher>();
            {
                // The inner scope ends the owner's life before the checks that follow; in the
                // destructor rounds that is what cancels the search.
                TPortSearchOwner owner;
                start(owner);
                EXPECT_TRUE(owner.Started());
                // The probe is under way, not cancelled before it began.
                for (int i = 0; !prober->Entered && i < 2000; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ASSERT_TRUE(prober->Entered);
                // A timeout of 0 only asks for the state: false means that a probe is still
                // running.
                ASSERT_FALSE(WaitForPortSearch(0));
                if (bEnd) {
                    EXPECT_TRUE(owner.End());
                    EXPECT_FALSE(owner.Started());
                    EXPECT_TRUE(WaitForPortSearch(0));
                    EXPECT_TRUE(owner.End(0)); // nothing noted any more
                }
            }
            EXPECT_TRUE(WaitForPortSearch(0));
            EXPECT_TRUE(prober->SawCancel);
            // Fetching the message also empties the queue, so the next round does not count it as
            // its own.
            EXPECT_EQ(WaitForThreads(1).size(), 1u); // the probe still reports its end
        }
    }
    // A search that reported its end is no longer the owner's to cancel.
    TakePortList();
    auto prober = std::make_shared<sim::THoldingProber>();
    PortSearchHooks().Prober = prober;
    TPortSearchOwner owner;
    // Note marks a search as the owner's without starting one, and Ended takes the mark away
    // again.
    owner.Note();
    EXPECT_TRUE(owner.Started());
    owner.Ended();
    EXPECT_FALSE(owner.Started());
    ASSERT_EQ(StartPortSearch(FWin.Handle(), mptSEARCH_ALL), 1);
    EXPECT_TRUE(owner.End(0));
    // The search started after Ended is still running, so End neither cancelled it nor waited for
    // it. The test has to cancel it itself before the fixture is torn down.
    EXPECT_FALSE(WaitForPortSearch(0));
    CancelPortSearch();
    ASSERT_TRUE(WaitForPortSearch(5000));
    EXPECT_EQ(WaitForThreads(1).size(), 1u);
}

TEST(PortText, NameOnlyWhenPresent)
{
    TQirPort p;
    p.port = "COM3";
    p.id_sn = 123;
    // An empty name adds no trailing comma.
    EXPECT_EQ(GetPortText(p), "COM3, SN123");
    p.id_name = "Kühlraum";
    EXPECT_EQ(GetPortText(p), "COM3, SN123, Kühlraum");
}

} // namespace
