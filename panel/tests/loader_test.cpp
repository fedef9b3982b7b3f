// The loader's behaviour behind its window: search modes, the pages, the
// device list, the demonstration mode, the program start and its refusals.
// The port search runs its real threads over a fake prober.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "device/uDeviceSettings.h"
#include "device/uQirPortList.h"
#include "foundation/tests/TempDir.h"
#include "foundation/uWinTools1V4.h"
#include "panel/uLoader.h"
#include "sim/SimCrc8Model.h"

namespace {

using namespace loader;
using V = std::vector<std::string>;

// Loggers by port name; an unnamed port cannot be opened, "silent" opens and
// nothing answers.
class TFakeProber : public IQirPortProber {
public:
    std::map<std::string, TQirPort> Loggers;
    void ProbeCrc8(TQirPort& p) override { Probe(p); }
    void ProbeCrc16(TQirPort& p) override { Probe(p); }

private:
    void Probe(TQirPort& p)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        if (p.port == "silent") {
            p.error = mpeCOM;
            return;
        }
        auto it = Loggers.find(p.port);
        if (it == Loggers.end()) {
            p.error = mpePORT;
            return;
        }
        p.id_class = it->second.id_class;
        p.id_ver_pc = it->second.id_ver_pc;
        p.id_sn = it->second.id_sn;
        p.id_name = it->second.id_name;
        p.error = IsAcceptedCrc8Class(p.id_class, p.id_ver_pc) ? mpeOK : mpeCLASS;
    }
    std::mutex FMutex;
};

TQirPort Logger(uint16_t idClass, uint16_t verPc, uint32_t sn, std::string name)
{
    TQirPort p;
    p.id_class = idClass;
    p.id_ver_pc = verPc;
    p.id_sn = sn;
    p.id_name = std::move(name);
    return p;
}

// Writes down what the loader asks of its window.
class TFakeView : public ILoaderView {
public:
    TLoaderPage Page = lpSELECT;
    std::string Hint, ListNote;
    std::vector<V> Rows;
    std::vector<TQirPort*> RowData;
    V Events; // beeps, messages, dialogs, close
    int DemoChoice = -1;
    bool ShockYes = false;

    void ShowPage(TLoaderPage p) override { Page = p; }
    void SetHint(const std::string& s) override { Hint = s; }
    void SetListNote(const std::string& s) override { ListNote = s; }
    void SetSearchLabel(const std::string&) override {}
    void SetProgress(int, int) override {}
    void ClearRows() override
    {
        Rows.clear();
        RowData.clear();
    }
    void AddRow(int row, const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                TQirPort* data) override
    {
        Rows.insert(Rows.begin() + row, V{a, b, c, d});
        RowData.insert(RowData.begin() + row, data);
    }
    void AutoSizeColumns() override {}
    void Beep() override { Events.push_back("beep"); }
    void ShowMessage(const std::string& s) override { Events.push_back("msg " + s); }
    int ExecuteDemo() override
    {
        Events.push_back("demo");
        return DemoChoice;
    }
    bool AskShockDemo() override
    {
        Events.push_back("shock?");
        return ShockYes;
    }
    void CloseLater() override { Events.push_back("close"); }
};

const std::string cHintBefore = "Bitte schalten Sie den QIR-Datenlogger ein und verbinden Sie ihn mit dem PC.";
const std::string cHintFailed = "Es konnte kein Gerät gefunden werden !\r\nBitte schalten Sie den QIR-Datenlogger "
                                "ein und verbinden Sie ihn mit dem PC. Versuchen Sie es dann bitte erneut.";

class Loader : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetPortSearch();
        FProber = std::make_shared<TFakeProber>();
        PortSearchHooks().Prober = FProber;
        PortSearchHooks().EnumPorts = [this] { return FPorts; };
        DeviceSettings().PrototypeVersionPC = [] { return 0x0105; };
        for (const char* f : {"qirta_reader", "qirta_set_up", "qirta_shock", "qirpeb_set_up", "qirpe_reader"})
            FDir.Touch(f);
    }
    void TearDown() override
    {
        ResetPortSearch();
        ResetDeviceSettings();
        SetCommandLine(V{"prog"});
    }
    void AddPort(const std::string& name, std::optional<TQirPort> logger = std::nullopt)
    {
        FPorts.push_back({name, true});
        if (logger) FProber->Loggers[name] = *logger;
    }
    // Makes the loader for a command line, runs its first idle event and hands
    // it every report of the search it started.
    TLoader& Run(V args, int iPortSearch = 1)
    {
        args.insert(args.begin(), "Loader");
        SetCommandLine(args);
        TLoaderOptions o;
        o.iPortSearch = iPortSearch;
        o.Edition = Edition;
        o.sExeFolder = FDir.Path();
        o.Prototype.SetupExe = "proto_set_up.exe";
        o.Run = [this](const V& argv) {
            Started.push_back(argv);
            return true;
        };
        o.Print = [this](const std::string& line) { Printed.push_back(line); };
        o.bListAndEnd = bListAndEnd;
        FLoader = std::make_unique<TLoader>(View, o);
        FLoader->Create();
        FLoader->FirstIdle(FWin.Handle());
        Pump();
        return *FLoader;
    }
    void Pump()
    {
        for (int i = 0; i < FLoader->SearchThreads(); ++i) {
            TMessage m;
            ASSERT_TRUE(FWin.Queue().Wait(m, 10000));
            ASSERT_EQ(m.Msg, WM_PORT_SEARCH);
            FLoader->PortSearchAnswer(m.wParam, m.lParam);
        }
    }
    std::string Path(const std::string& f) const { return FDir.Path() + f; }

    TFakeView View;
    TLoaderEdition Edition;
    bool bListAndEnd = false;
    std::vector<V> Started;
    V Printed; // the lines of standard output
    std::vector<TQirPortEntry> FPorts;
    std::shared_ptr<TFakeProber> FProber;
    TTempDir FDir;
    TQueueWindow FWin;
    std::unique_ptr<TLoader> FLoader;
};

TEST_F(Loader, OneLoggerInACompleteOrQuickSearchStartsItsProgramAndCloses)
{
    for (int search : {1, 2}) {
        SCOPED_TRACE(search);
        Started.clear();
        View.Events.clear();
        FPorts.clear();
        AddPort("ttyS0");
        AddPort("ttyUSB0", Logger(0x6606, 0x0122, 4711, "Lager1"));
        Run({"r:s", "a:0"}, search);
        ASSERT_EQ(Started.size(), 1u);
        EXPECT_EQ(Started[0], (V{Path("qirta_reader"), "r:r", "p:ttyUSB0", "n:ttyUSB0, SN4711, Lager1"}));
        EXPECT_EQ(View.Events, V{"close"});
        EXPECT_EQ(View.Page, lpSELECT);
        EXPECT_EQ(View.Hint, cHintBefore);
    }
}

TEST_F(Loader, ListModeAlwaysShowsTheListAndOnlyIdentifiedRowsStart)
{
    AddPort("ttyS0");
    AddPort("silent");
    AddPort("ttyUSB0", Logger(0x6606, 0x0122, 4711, "Lager1"));
    AddPort("ttyUSB1", Logger(26121, 0x0100, 99, "X"));
    AddPort("ttyUSB2", Logger(26000, 0x0104, 77, "Proto"));
    Run({"r:l", "a:2"}, 0);
    EXPECT_TRUE(Started.empty());
    EXPECT_EQ(View.Page, lpLIST);
    std::sort(View.Rows.begin(), View.Rows.end());
    EXPECT_EQ(View.Rows, (std::vector<V>{{"silent", "Es konnte kein Gerät gefunden werden !", "", ""},
                                         {"ttyS0", "Comport kann nicht geöffnet werden !", "", ""},
                                         {"ttyUSB0", "QirTa", "4711", "Lager1"},
                                         {"ttyUSB1", "? [26121]", "", ""},
                                         {"ttyUSB2", "Qir Prototype 260", "77", "Proto"}}));

    // A row that is not an identified logger only beeps; an identified one starts.
    for (TQirPort* p : View.RowData)
        if (p->error != mpeOK) FLoader->ChooseRow(p);
    EXPECT_EQ(View.Events, (V{"beep", "beep", "beep", "beep"}));
    EXPECT_TRUE(Started.empty());
    for (TQirPort* p : View.RowData)
        if (p->error == mpeOK) FLoader->ChooseRow(p);
    ASSERT_EQ(Started.size(), 1u);
    EXPECT_EQ(Started[0], (V{Path("qirta_set_up"), "r:s", "p:ttyUSB0", "n:ttyUSB0, SN4711, Lager1"}));
}

// The probes answer in any order; the list (and standard output) stands in the
// order of the port names, so a row keeps its place from search to search.
TEST_F(Loader, ListStandsInPortOrderAndGoesToStandardOutput)
{
    AddPort("ttyUSB10", Logger(0x6606, 0x0122, 10, "Zehn"));
    AddPort("ttyUSB2", Logger(0x6607, 0x0100, 123456, "Basis"));
    AddPort("/dev/pts/3");
    AddPort("ttyS0", Logger(0x6600, 0x0100, 4711, ""));
    for (int search = 0; search < 2; ++search) {
        SCOPED_TRACE(search);
        Printed.clear();
        if (search == 0) {
            Run({"r:l"});
        } else {
            FLoader->StartSearch(FWin.Handle(), mptSEARCH_LIST);
            Pump();
        }
        EXPECT_EQ(View.Page, lpLIST);
        EXPECT_EQ(View.Rows, (std::vector<V>{{"/dev/pts/3", "Comport kann nicht geöffnet werden !", "", ""},
                                             {"ttyS0", "QirPeA", "4711", ""},
                                             {"ttyUSB2", "QirSu", "123456", "Basis"},
                                             {"ttyUSB10", "QirTa", "10", "Zehn"}}));
        for (size_t i = 0; i < View.RowData.size(); ++i) EXPECT_EQ(View.RowData[i]->port, View.Rows[i][0]);
        EXPECT_EQ(Printed, (V{"Serieller Port\tGerät\tSN\tName",
                              "/dev/pts/3\tComport kann nicht geöffnet werden !\t\t",
                              "ttyS0\tQirPeA\t4711\t", "ttyUSB2\tQirSu\t123456\tBasis",
                              "ttyUSB10\tQirTa\t10\tZehn"}));
    }
    // A search that starts the one logger found prints nothing.
    FPorts.clear();
    Printed.clear();
    AddPort("ttyUSB0", Logger(0x6606, 0x0122, 4711, "Lager1"));
    Run({"r:s", "a:0"}, 1);
    EXPECT_EQ(Started.size(), 1u);
    EXPECT_TRUE(Printed.empty());
}

// "r:l" from a command line (no one at the window) prints the list and ends,
// also when no logger answered (no demonstration offer) and when there is no
// port at all; from the control panel the window keeps the list.
TEST_F(Loader, ListFromACommandLinePrintsAndEnds)
{
    const V heads{"Serieller Port\tGerät\tSN\tName"};
    struct TCase {
        const char* sName;
        bool bEnd;
        V ports; // "ttyUSB0" holds a logger
        V printed, events;
        TLoaderPage page;
    };
    const TCase cases[] = {
        {"a logger", true, {"ttyS0", "ttyUSB0"},
         {heads[0], "ttyS0\tComport kann nicht geöffnet werden !\t\t", "ttyUSB0\tQirTa\t4711\tLager1"}, {"close"},
         lpLIST},
        {"no logger", true, {"ttyS0"}, {heads[0], "ttyS0\tComport kann nicht geöffnet werden !\t\t"},
         {"close"}, lpLIST},
        {"no port", true, {}, heads, {"close"}, lpWAIT},
        {"the panel's window", false, {"ttyS0", "ttyUSB0"},
         {heads[0], "ttyS0\tComport kann nicht geöffnet werden !\t\t", "ttyUSB0\tQirTa\t4711\tLager1"}, {},
         lpLIST},
        {"the panel's window, no logger", false, {"ttyS0"}, {heads[0], "ttyS0\tComport kann nicht geöffnet werden !\t\t"},
         {"beep", "demo"}, lpLIST},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.sName);
        FPorts.clear();
        Printed.clear();
        View.Events.clear();
        for (const std::string& p : c.ports)
            if (p == "ttyUSB0") AddPort(p, Logger(0x6606, 0x0122, 4711, "Lager1"));
            else AddPort(p);
        bListAndEnd = c.bEnd;
        Run({"r:l", "a:2"});
        EXPECT_TRUE(Started.empty());
        EXPECT_EQ(Printed, c.printed);
        EXPECT_EQ(View.Events, c.events);
        EXPECT_EQ(View.Page, c.page);
    }
}

TEST_F(Loader, SeveralLoggersShowTheList)
{
    AddPort("ttyUSB0", Logger(0x6606, 0x0122, 1, ""));
    AddPort("ttyUSB1", Logger(0x6601, 0x0600, 2, "B"));
    Run({"r:s", "a:0"}, 2);
    EXPECT_TRUE(Started.empty());
    EXPECT_EQ(View.Page, lpLIST);
    EXPECT_EQ(View.Rows.size(), 2u);
    EXPECT_TRUE(View.Events.empty());
}

TEST_F(Loader, TheClassSwitchAcceptsOnlyThatClass)
{
    AddPort("ttyUSB0", Logger(0x6601, 0x0600, 2, "B"));
    AddPort("ttyUSB1", Logger(0x6606, 0x0122, 1, "T"));
    Run({"r:s", "a:4", "t:26118"}, 1);
    ASSERT_EQ(Started.size(), 1u);
    EXPECT_EQ(Started[0], (V{Path("qirta_shock"), "r:y", "p:ttyUSB1", "n:ttyUSB1, SN1, T"}));
}

// The validated edition accepts the QirPeB only: another logger that answers
// is named, with the reason it is not started, above the list the search ends
// in and in the failed-search hint of the first page; the class switch of the
// standard edition adds no such line. A class the probe does not know has no
// serial number to give.
TEST_F(Loader, ALoggerTheEditionRefusesIsNamedInTheHint)
{
    AddPort("ttyUSB0");
    AddPort("ttyUSB1", Logger(0x6606, 0x0122, 4711, "T"));
    const std::string ta = "Gefunden: QirTa (SN 4711) an ttyUSB1. Diese Ausgabe des Programms arbeitet nicht mit "
                           "diesem Datenlogger.";
    const std::string odd = "Gefunden: ? [26121] (SN ?) an ttyUSB3. Diese Ausgabe des Programms arbeitet nicht mit "
                            "diesem Datenlogger.";
    struct TCase {
        bool validated;
        V args;
        bool oddLogger;
        std::string note;
    };
    const TCase cases[] = {
        {true, {"r:s", "a:0"}, false, ta},
        {false, {"r:s", "a:0", "t:26113"}, false, ""},
        {true, {"r:s", "a:0"}, true, ta + "\r\n" + odd},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.note);
        if (c.oddLogger) AddPort("ttyUSB3", Logger(26121, 0x0100, 99, "X"));
        View = TFakeView{};
        Edition.bValidated = c.validated;
        Run(c.args, 1);
        EXPECT_TRUE(Started.empty());
        EXPECT_EQ(View.ListNote, c.note);
        EXPECT_EQ(View.Hint, c.note.empty() ? cHintFailed : cHintFailed + "\r\n" + c.note);
        EXPECT_EQ(View.Page, lpLIST);
        ASSERT_EQ(View.Rows.size(), c.oddLogger ? 3u : 2u);
        EXPECT_EQ(View.Rows[1], (V{"ttyUSB1", "QirTa", "4711", "T"})) << "the row names the logger as the note does";
    }
    // The next search starts without the note.
    FPorts.clear();
    AddPort("ttyUSB0");
    View.ListNote = "left";
    Run({"r:s", "a:0"}, 1);
    EXPECT_EQ(View.ListNote, "");
    // An accepted logger beside it starts as before.
    AddPort("ttyUSB2", Logger(0x6601, 0x0600, 2, "B"));
    View = TFakeView{};
    Edition.bValidated = true;
    Run({"r:s", "a:0"}, 1);
    EXPECT_EQ(Started.size(), 1u);
}

// The shock set-up asked for with only a QirSu connected: once the shock
// demonstration is declined the list names the logger that answered, with
// its serial number and name; one of a class the probe does not know has
// neither. Nothing is started.
TEST_F(Loader, ALoggerOfAClassNotAskedForIsListedWithItsSerialNumberAndName)
{
    AddPort("ttyUSB0", Logger(0x6607, 0x0100, 123456, "Basis"));
    AddPort("ttyUSB1", Logger(0x6609, 0x0100, 77, "Odd"));
    Run({"r:s", "a:4", "t:26118"}, 1);
    EXPECT_EQ(View.Events, (V{"beep", "shock?"}));
    EXPECT_EQ(View.Page, lpLIST);
    EXPECT_EQ(View.Rows, (std::vector<V>{{"ttyUSB0", "QirSu", "123456", "Basis"}, {"ttyUSB1", "? [26121]", "", ""}}));
    EXPECT_TRUE(Started.empty());
}

TEST_F(Loader, NothingFoundOffersTheDemonstrationByKind)
{
    struct TCase {
        const char* kind;
        int demoChoice;
        bool shockYes;
        V events;
        V started; // empty: nothing
    };
    const TCase cases[] = {
        {"a:2", 1, false, {"beep", "demo", "close"}, {"qirta_set_up", "r:d"}},
        {"a:2", 0, false, {"beep", "demo", "close"}, {"qirpeb_set_up", "r:d"}},
        {"a:2", -1, false, {"beep", "demo"}, {}},
        {"a:4", 0, true, {"beep", "shock?", "close"}, {"qirta_shock", "r:d"}},
        {"a:4", 0, false, {"beep", "shock?"}, {}},
        {"a:0", 1, true, {"beep"}, {}},
        {"a:x", 1, true, {"beep"}, {}},
    };
    // With no serial port at all, and with ports where nothing answers.
    for (bool anyPort : {false, true})
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.kind << " " << c.demoChoice << " " << anyPort);
            FPorts.clear();
            if (anyPort) AddPort("ttyS0");
            View = TFakeView{};
            View.DemoChoice = c.demoChoice;
            View.ShockYes = c.shockYes;
            Started.clear();
            Run({"r:s", c.kind}, 1);
            EXPECT_EQ(View.Events, c.events);
            if (c.started.empty()) {
                EXPECT_TRUE(Started.empty());
                EXPECT_EQ(View.Hint, cHintFailed);
                // The rows of the ports that were searched stay in the list.
                EXPECT_EQ(View.Page, anyPort ? lpLIST : lpSELECT);
                EXPECT_EQ(View.Rows.size(), anyPort ? 1u : 0u);
            } else {
                ASSERT_EQ(Started.size(), 1u);
                EXPECT_EQ(Started[0], (V{Path(c.started[0]), c.started[1]}));
                EXPECT_EQ(View.Page, lpSELECT);
            }
        }
}

TEST_F(Loader, ManualSearchSettingWaitsOnTheFirstPage)
{
    AddPort("ttyUSB0", Logger(0x6606, 0x0122, 1, ""));
    for (V args : {V{"r:s", "a:0"}, V{"a:0"}, V{"r:x", "a:0"}}) {
        Run(args, 0);
        EXPECT_EQ(FLoader->SearchThreads(), 0);
        EXPECT_EQ(View.Page, lpSELECT);
        EXPECT_EQ(View.Hint, cHintBefore);
        EXPECT_TRUE(Started.empty());
    }
    // The buttons search by hand.
    FLoader->StartSearch(FWin.Handle(), mptSEARCH_ALL);
    Pump();
    ASSERT_EQ(Started.size(), 1u);
}

TEST_F(Loader, RefusalsEndTheLoader)
{
    struct TCase {
        TQirPort logger;
        V args;
        V events;
    };
    const TCase cases[] = {
        // No "a:": no program, after a beep.
        {Logger(0x6606, 0x0122, 1, ""), {"r:s"}, {"beep", "msg Keine zu startende Applikation ausgewählt !", "close"}},
        // A kind the class has no program for.
        {Logger(0x6601, 0x0600, 1, ""), {"r:s", "a:4"}, {"beep", "msg Keine zu startende Applikation ausgewählt !", "close"}},
        // A class the search accepts but that has no program: nothing found, no beep.
        {Logger(0x6610, 0x0100, 1, ""), {"r:s", "a:0"}, {"msg Es konnte kein Gerät gefunden werden !", "close"}},
        // A program that is not installed.
        {Logger(0x6607, 0x0100, 1, ""), {"r:s", "a:0"},
         {"beep", "msg Programm [" + Path("qirsu_reader") + "] nicht vorhanden !", "close"}},
        // A prototype program the settings do not name.
        {Logger(26000, 0x0105, 1, ""), {"r:s", "a:0"}, {"beep", "msg Keine zu startende Applikation ausgewählt !", "close"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.events[c.events.size() - 2]);
        FPorts.clear();
        AddPort("ttyUSB0", c.logger);
        View = TFakeView{};
        Started.clear();
        Run(c.args, 1);
        EXPECT_EQ(View.Events, c.events);
        EXPECT_TRUE(Started.empty());
    }
}

TEST_F(Loader, AProgramThatCannotBeStartedIsReported)
{
    AddPort("ttyUSB0", Logger(0x6606, 0x0122, 1, ""));
    SetCommandLine(V{"Loader", "r:s", "a:0"});
    TLoaderOptions o;
    o.iPortSearch = 1;
    o.sExeFolder = FDir.Path();
    o.Run = [](const V&) { return false; };
    FLoader = std::make_unique<TLoader>(View, o);
    FLoader->Create();
    FLoader->FirstIdle(FWin.Handle());
    Pump();
    EXPECT_EQ(View.Events, (V{"beep", "msg Programm [" + Path("qirta_reader") + "] nicht vorhanden !", "close"}));
}

TEST_F(Loader, GoingAwayDuringASearchCancelsItAndWaitsForTheProbes)
{
    // The serial probes on a logger that never answers, with both families as
    // on an old system: more than five seconds in tries of three frames when
    // nobody cancels. Cancelled, no try begins after the one under way.
    sim::TSimLogger quiet(sim::TFamily::Crc8, std::make_shared<sim::TSimCrc8Model>());
    quiet.SetSilent(true);
    PortSearchHooks().Prober = nullptr;
    PortSearchHooks().WindowsVersion = [] { return 5; };
    FPorts = {{quiet.PortName(), true}};
    SetCommandLine(V{"Loader", "a:0"});
    TLoaderOptions o;
    o.sExeFolder = FDir.Path();
    o.Run = [](const V&) { return true; };
    FLoader = std::make_unique<TLoader>(View, o);
    FLoader->Create();
    FLoader->StartSearch(FWin.Handle(), mptSEARCH_ALL);
    ASSERT_EQ(FLoader->SearchThreads(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_FALSE(WaitForPortSearch(0));

    const size_t heard = quiet.Frames().size();
    FLoader.reset();
    EXPECT_TRUE(WaitForPortSearch(0));
    EXPECT_LE(quiet.Frames().size(), heard + 3);
}

TEST_F(Loader, CaptionAndDeviceTexts)
{
    EXPECT_EQ(LoaderCaption(false, false, "1.00.00"), "QIR Loader V1.00.00");
    EXPECT_EQ(LoaderCaption(true, false, "1.00.00"), "Jov-Fyn Loader V1.00.00");
    EXPECT_EQ(TLoader::DeviceText(Logger(26000, 261, 0, "")), "Qir Prototype 261");
    EXPECT_EQ(TLoader::DeviceText(Logger(0x6608, 261, 0, "")), "QirXa BS");
}

} // namespace
