/*
 * Finds out which logger answers on which serial port and keeps the result for the port boxes.
 * StartPortSearch fills the search list and starts threads that write their findings into the
 * shared port objects and post WM_PORT_SEARCH. The window then either takes the whole list through
 * TakePortList or FillPortCombo, or handles single answers through HandlePortAnswer; these also
 * clear the running flag, which otherwise refuses the next search. All of it shares one
 * TSearchState, in which the mutex guards just the list of probe threads. The class table should
 * therefore be set before a search starts, because the CRC-8 probes read it from their threads.
 */
#include "device/uQirPortList.h"

#include "device/uDeviceSettings.h"
#include "foundation/uWinTools1V4.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

// ---- lists ----

TQirPort* TQirPortList::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count()) return nullptr;
    return FItems[static_cast<size_t>(Index)].get();
}

std::shared_ptr<TQirPort> TQirPortList::Share(int Index) const
{
    if (Index < 0 || Index >= Count()) return nullptr;
    return FItems[static_cast<size_t>(Index)];
}

// Appends behind whatever Dest already holds. Dest must be another list: appending to the list
// being walked would invalidate the loop.
void TQirPortList::MoveAllTo(TQirPortList& Dest)
{
    for (auto& p : FItems) Dest.FItems.push_back(std::move(p));
    // The moved-from entries are null pointers now; clearing them brings Count to 0, so GetItem
    // cannot hand them out.
    FItems.clear();
}

namespace {

struct TSearchState {
    TQirPortList Search, Shown;
    // Set from the start of a search until its result is taken or its last answer handled, not
    // merely until the threads have ended.
    std::atomic<bool> Running{false};
    bool ListStarted = false;
    bool RememberedRead = false;
    std::string RememberedPort, RememberedText;
    TValidQirClasses ValidClasses;
    TPortSearchHooks Hooks;
    // The probe threads still running (they free themselves at their end).
    std::mutex ProbeMutex;
    std::condition_variable ProbeEnded;
    // Not owned: a thread frees itself, so a pointer is valid only while it stands in this list
    // and ProbeMutex is held.
    std::vector<TThread*> Probes;
};

TSearchState& State()
{
    // Never destroyed: a probe thread that posted its end message still leaves
    // the running ones afterwards, and may do so while the process exits.
    static TSearchState& state = *new TSearchState;
    return state;
}

// The switches are read once; a later call must not overwrite the port the user has picked since.
void ReadRemembered()
{
    auto& st = State();
    if (st.RememberedRead) return;
    st.RememberedRead = true;
    st.RememberedPort = NormalPortName(GetParamValue("p:", ""));
    st.RememberedText = GetParamValue("n:", "");
}

} // namespace

TQirPortList& SearchPortList() { return State().Search; }
TQirPortList& ShownPortList() { return State().Shown; }

// ---- accepted classes ----

void SetValidClassCount(int N)
{
    // Every row starts again as class 0 with no version limit. Until SetValidClass fills the rows,
    // a table with N above 0 refuses all classes but 0, whereas an empty one accepts everything.
    State().ValidClasses.assign(static_cast<size_t>(std::max(N, 0)), TValidQirClass{});
}

void SetValidClass(int Index, uint16_t IdClass, uint16_t VerPcFrom, uint16_t VerPcUntil)
{
    auto& t = State().ValidClasses;
    if (Index < 0 || Index >= static_cast<int>(t.size())) return;
    t[static_cast<size_t>(Index)] = {IdClass, VerPcFrom, VerPcUntil};
}

bool IsValidClass(const TQirPort& Port)
{
    const auto& t = State().ValidClasses;
    if (t.empty()) return true;
    // A row that does not fit leaves the decision to the next, so several rows can give one class
    // several version ranges. With the row {0x6601, 0x0306, 0}, version 0x0305 is refused and
    // 0x0306 or later accepted; with 0x0400 as the upper bound, 0x0400 still passes and 0x0401
    // does not. A lower bound of 0 accepts every version, whatever the upper bound says.
    for (const auto& c : t) {
        if (c.id_class != Port.id_class) continue;
        if (c.id_ver_pc_from == 0) return true;
        if (c.id_ver_pc_until == 0 && Port.id_ver_pc >= c.id_ver_pc_from) return true;
        if (Port.id_ver_pc >= c.id_ver_pc_from && Port.id_ver_pc <= c.id_ver_pc_until) return true;
    }
    return false;
}

// The range has gaps: 0x6609, 0x660A, 0x660D and 0x660F are not known. 26000 is decimal, 0x6590 in
// hexadecimal.
bool IsKnownCrc8Class(uint16_t IdClass)
{
    return IdClass == 26000 || IdClass == 0x6400 || IdClass == 0x6500 || (IdClass >= 0x6600 && IdClass <= 0x6608) ||
           IdClass == 0x660B || IdClass == 0x660C || IdClass == 0x660E || IdClass == 0x6610;
}

bool IsAcceptedCrc8Class(uint16_t IdClass, uint16_t VerPc)
{
    // This class bypasses the table: even an empty table does not admit another version.
    if (IdClass == 26000) return static_cast<int>(VerPc) == SettingPrototypeVersionPC();
    if (!IsKnownCrc8Class(IdClass)) return false;
    TQirPort p;
    p.id_class = IdClass;
    p.id_ver_pc = VerPc;
    return IsValidClass(p);
}

// ---- port enumeration ----

namespace {
std::vector<TQirPortEntry> ToQirPorts(const std::vector<TSerialPortEntry>& entries)
{
    std::vector<TQirPortEntry> out;
    for (const auto& e : entries)
        out.push_back({e.sPort, e.Kind == TSerialPortKind::Vcp, e.Kind == TSerialPortKind::Extra});
    return out;
}
} // namespace

std::vector<TQirPortEntry> ParseExtraPorts(const std::string& List)
{
    return ToQirPorts(ExtraSerialPortEntries(List));
}

std::vector<TQirPortEntry> EnumSerialPorts()
{
    // Both settings are handed over on each call, before the ports are listed, so a changed
    // setting counts at the next search or poll.
    SetExtraSerialPorts(SettingExtraPorts());
    SetVcpDrivers(SettingVcpDrivers());
    return ToQirPorts(GetSerialPortEntries());
}

TPortSearchHooks& PortSearchHooks()
{
    return State().Hooks;
}

namespace {

std::vector<TQirPortEntry> CurrentPorts()
{
    auto& h = State().Hooks;
    return h.EnumPorts ? h.EnumPorts() : EnumSerialPorts();
}

std::shared_ptr<IQirPortProber> CurrentProber()
{
    auto& h = State().Hooks;
    // Created at first use and then kept in the hooks, so all threads share one prober; its
    // methods must cope with calls for different ports at the same time.
    if (!h.Prober) h.Prober = CreateSerialPortProber();
    return h.Prober;
}

bool IsOldSystem()
{
    auto& h = State().Hooks;
    return (h.WindowsVersion ? h.WindowsVersion() : 10) < 6;
}

// Set only while Execute runs on this thread. It lets a prober ask for cancellation without
// knowing its thread object.
thread_local const TThread* tProbeThread = nullptr;

// A probe thread leaves the running ones: at its end, or when it did not start.
void LeaveProbes(const TThread* Thread)
{
    auto& st = State();
    std::lock_guard<std::mutex> lock(st.ProbeMutex);
    // Thread must be in the list, since erasing the end iterator is undefined. StartThread
    // therefore enters it before starting it.
    st.Probes.erase(std::find(st.Probes.begin(), st.Probes.end(), Thread));
    st.ProbeEnded.notify_all();
}

// One probe thread: created running, frees itself, posts its end message
// whatever happens.
class TQirPortThread : public TThread {
public:
    TQirPortThread(HWND hWindow, TQirPortThreadMode Mode, int Idx, std::vector<std::shared_ptr<TQirPort>> Ports,
                   std::shared_ptr<IQirPortProber> Prober, bool OldSystem)
        : FhWindow(hWindow), FMode(Mode), FIdx(Idx), FPorts(std::move(Ports)), FProber(std::move(Prober)),
          FOldSystem(OldSystem)
    {
        FreeOnTerminate = true;
    }

protected:
    void Execute() override
    {
        tProbeThread = this;
        try {
            // The list search asks its ports one after another and with CRC-8 only. A plain port
            // on a current system is skipped and keeps mpeUNKNOWN.
            if (FMode == mptLIST) {
                for (auto& p : FPorts) {
                    if (Terminated()) break;
                    if (FOldSystem || p->vcp || p->extra) FProber->ProbeCrc8(*p);
                }
            } else if (FIdx >= 0 && !FPorts.empty()) {
                TQirPort& p = *FPorts.front();
                if (FOldSystem || p.extra) {
                    FProber->ProbeCrc8(p);
                    // CRC-16 follows only when the port opened but gave no valid answer. After
                    // mpePORT a second try is pointless, and after mpeCLASS or mpeOK a logger has
                    // already answered.
                    if (p.error == mpeCOM && !Terminated()) FProber->ProbeCrc16(p);
                } else if (p.vcp) {
                    FProber->ProbeCrc8(p);
                } else {
                    FProber->ProbeCrc16(p);
                }
            }
        } catch (...) {
            // A probe ends with its port's error state; nothing reaches the user.
        }
        // Posted before the thread leaves the list, so once WaitForPortSearch returns true every
        // probe has already made its post.
        PostMessage(FhWindow, WM_PORT_SEARCH, FMode, FIdx);
        // Nothing of the search is held past this point: a window that waits
        // for the probes may go, and the test's or program's prober with it.
        FPorts.clear();
        FProber.reset();
        tProbeThread = nullptr;
        // Must stay last: from here on CancelPortSearch no longer sees this object and a waiting
        // window may go on.
        LeaveProbes(this);
    }

private:
    HWND FhWindow;
    TQirPortThreadMode FMode;
    int FIdx;
    std::vector<std::shared_ptr<TQirPort>> FPorts;
    std::shared_ptr<IQirPortProber> FProber;
    bool FOldSystem;
};

void StartThread(HWND hWindow, TQirPortThreadMode Mode, int Idx, std::vector<std::shared_ptr<TQirPort>> Ports)
{
    auto* t = new TQirPortThread(hWindow, Mode, Idx, std::move(Ports), CurrentProber(), IsOldSystem());
    {
        auto& st = State();
        std::lock_guard<std::mutex> lock(st.ProbeMutex);
        st.Probes.push_back(t);
    }
    try {
        t->Start();
    } catch (...) {
        // A thread that never ran cannot leave by itself, and WaitForPortSearch would wait for it
        // in vain.
        LeaveProbes(t);
        throw;
    }
}

} // namespace

// ---- the search ----

int StartPortSearch(HWND hWindow, TQirPortThreadMode Mode)
{
    auto& st = State();
    bool expected = false;
    // Test and claim are one atomic step, so of two callers only one gets to clear and refill the
    // list.
    if (!st.Running.compare_exchange_strong(expected, true)) return 0;
    st.Search.Clear();
    int nVcp = 0;
    for (auto& e : CurrentPorts()) {
        auto p = std::make_shared<TQirPort>();
        p->port = e.port;
        p->vcp = e.vcp;
        p->extra = e.extra;
        // A quick search takes the named extra ports along with the adapters.
        if (e.vcp || e.extra) ++nVcp;
        // The list is complete before the first thread starts, so the index a thread posts names
        // the same port until the list is taken or refilled.
        st.Search.Add(std::move(p));
    }
    const int n = st.Search.Count();
    int started = 0;
    auto startOne = [&](int i) {
        // HandlePortAnswer clears this flag again and sees the search as over when no port has it
        // set.
        st.Search.GetItem(i)->search = true;
        StartThread(hWindow, Mode, i, {st.Search.Share(i)});
        ++started;
    };
    if (Mode == mptLIST) {
        std::vector<std::shared_ptr<TQirPort>> all;
        for (int i = 0; i < n; ++i) all.push_back(st.Search.Share(i));
        // HandlePortAnswer ignores index -1; a list search ends when the window calls
        // TakePortList.
        StartThread(hWindow, Mode, -1, std::move(all));
        return 1;
    }
    if (n == 0) {
        // Even without ports a thread is started, so the window gets its end message in the usual
        // way.
        StartThread(hWindow, Mode, -2, {});
        return 1;
    }
    // With three ports of which one is an adapter, a fast search starts one thread; with no
    // adapter or extra port among them it starts all three. Ports left out stay in the list as
    // mpeUNKNOWN.
    for (int i = 0; i < n; ++i)
        if (Mode != mptSEARCH_FAST || nVcp == 0 || st.Search.GetItem(i)->vcp || st.Search.GetItem(i)->extra)
            startOne(i);
    return started;
}

// Only asks the threads to stop. The search still counts as running until its messages are handled
// or the list is taken.
void CancelPortSearch()
{
    auto& st = State();
    // A thread leaves the list under the lock before it frees itself.
    std::lock_guard<std::mutex> lock(st.ProbeMutex);
    for (TThread* t : st.Probes) t->Terminate();
}

bool WaitForPortSearch(int timeoutMs)
{
    auto& st = State();
    std::unique_lock<std::mutex> lock(st.ProbeMutex);
    // A negative timeout counts as 0 and just checks the present state. The condition is tested
    // under the lock, so an end just before the wait is not missed.
    return st.ProbeEnded.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                  [&] { return st.Probes.empty(); });
}

bool PortProbeCancelled()
{
    return tProbeThread && tProbeThread->Terminated();
}

void StartPortListOnce(HWND hWindow)
{
    auto& st = State();
    if (st.ListStarted) return;
    st.ListStarted = true;
    StartPortSearch(hWindow, mptLIST);
}

void TakePortList()
{
    auto& st = State();
    // MoveAllTo appends, so the old ports must go first; this also keeps each port's index the
    // same in both lists.
    st.Shown.Clear();
    st.Search.MoveAllTo(st.Shown);
    st.Running = false;
}

std::string GetPortText(const TQirPort& Port)
{
    std::string s = Port.port + ", SN" + std::to_string(Port.id_sn);
    if (!Port.id_name.empty()) s += ", " + Port.id_name;
    return s;
}

std::string RenameShownPort(const std::string& Port, uint32_t Sn, const std::string& Name, int Index)
{
    ReadRemembered();
    auto& st = State();
    TQirPort named;
    TQirPort* p = &named;
    if (Index >= 0) {
        p = st.Shown.GetItem(Index);
        // The shown list may have been refilled since the caller got its index, so the name must
        // still match before anything is changed.
        if (!p || p->port != Port) return {};
    } else {
        named.port = Port;
    }
    p->id_sn = Sn;
    // As a probe names it: without the blanks that fill the logger's field.
    size_t a = 0, b = Name.size();
    while (a < b && static_cast<unsigned char>(Name[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(Name[b - 1]) <= ' ') --b;
    // A name of blanks only becomes empty, and GetPortText then leaves it out.
    p->id_name = Name.substr(a, b - a);
    const std::string text = GetPortText(*p);
    if (st.RememberedPort == Port) st.RememberedText = text;
    return text;
}

void FillPortCombo(IPortCombo& Combo)
{
    TakePortList();
    ReadRemembered();
    auto& st = State();
    Combo.CloseDropDown();
    Combo.ClearItems();
    int select = 0;
    for (int i = 0; i < st.Shown.Count(); ++i) {
        const TQirPort& p = *st.Shown.GetItem(i);
        if (p.error != mpeOK) continue;
        // The count before adding is the index the new item will get. If the second of three ports
        // did not answer, the third becomes item 1 with object 2, and 1 is what must be selected.
        if (p.port == st.RememberedPort) select = Combo.ItemCount();
        Combo.AddItem(GetPortText(p), i);
    }
    if (Combo.ItemCount() > 0) Combo.SetItemIndex(select);
    ShowRememberedPort(Combo);
    Combo.Refresh();
}

void ShowRememberedPort(IPortCombo& Combo)
{
    ReadRemembered();
    auto& st = State();
    if (Combo.ItemCount() > 0 || st.RememberedPort.empty()) return;
    Combo.AddItem(st.RememberedText.empty() ? st.RememberedPort : st.RememberedText, -1);
    Combo.SetItemIndex(0);
}

void GetSelectedPort(const IPortCombo& Combo, std::string& sText, std::string& sPort)
{
    ReadRemembered();
    auto& st = State();
    const int item = Combo.ItemIndex();
    if (st.Shown.Count() > 0 && item >= 0 && item < Combo.ItemCount()) {
        // The item that ShowRememberedPort adds has object -1, for which GetItem gives null, so
        // the remembered port and text stay as they are.
        if (const TQirPort* p = st.Shown.GetItem(Combo.ItemObject(item))) {
            st.RememberedPort = p->port;
            st.RememberedText = GetPortText(*p);
        }
    }
    sPort = st.RememberedPort;
    sText = st.RememberedText.empty() ? st.RememberedPort : st.RememberedText;
}

void GetSelectedPortName(const IPortCombo& Combo, std::string& sPort)
{
    std::string sText;
    GetSelectedPort(Combo, sText, sPort);
}

// ---- device change ----

bool HandleDeviceChange(HWND hWindow, TDeviceChangeMessage& Message)
{
    if (Message.wParam != DBT_DEVICEARRIVAL && Message.wParam != DBT_DEVICEREMOVECOMPLETE) return false;
    if (Message.dbch_devicetype != DBT_DEVTYP_PORT) return false;
    return StartPortSearch(hWindow, mptLIST) > 0;
}

bool TPortChangeWatcher::Poll(HWND hWindow)
{
    std::vector<std::string> now;
    for (auto& e : CurrentPorts()) now.push_back(e.port);
    // Sorted so that a mere change of order is no difference, and because binary_search below
    // needs it.
    std::sort(now.begin(), now.end());
    if (!FKnown) {
        FKnown = true;
        FPorts = now;
        return false;
    }
    if (now == FPorts) return false;
    // Arrival wins when both happen between two polls: from {A, B} to {A, C}, C is new and an
    // arrival is reported.
    const bool arrived = std::any_of(now.begin(), now.end(), [&](const std::string& p) {
        return !std::binary_search(FPorts.begin(), FPorts.end(), p);
    });
    TDeviceChangeMessage msg;
    msg.wParam = arrived ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE;
    msg.dbch_devicetype = DBT_DEVTYP_PORT;
    // Learn the new list only once a search took the change; while one is still
    // running the change stays pending for the next poll.
    if (HandleDeviceChange(hWindow, msg)) FPorts = now;
    // True means that the ports changed, even if no search could be started for it.
    return true;
}

// ---- loader ----

bool HandlePortAnswer(LPARAM Idx, TQirPort*& Port, bool& Done)
{
    auto& st = State();
    if (Idx == -2) {
        Done = true;
        st.Running = false;
        return false;
    }
    // The -1 of a list search ends here too, as does an index left over from a longer list.
    if (Idx < 0 || Idx >= st.Search.Count()) return false;
    Port = st.Search.GetItem(static_cast<int>(Idx));
    // Cleared before the scan below, otherwise this port would keep its own search from ending.
    Port->search = false;
    bool any = false;
    for (int i = 0; i < st.Search.Count(); ++i) any = any || st.Search.GetItem(i)->search;
    // Done is an out value: false while another port is still being probed.
    Done = !any;
    if (!any) st.Running = false;
    return true;
}

int GetFirstFoundPort(TQirPort*& Port)
{
    auto& st = State();
    // Stays null when no port was identified. Otherwise the port still belongs to the list, so the
    // caller must not free it.
    Port = nullptr;
    int n = 0;
    for (int i = 0; i < st.Search.Count(); ++i) {
        TQirPort* p = st.Search.GetItem(i);
        if (p->error != mpeOK) continue;
        if (!Port) Port = p;
        ++n;
    }
    return n;
}

// ---- state ----

bool IsPortSearchRunning()
{
    return State().Running;
}

std::string RememberedPort()
{
    ReadRemembered();
    return State().RememberedPort;
}

std::string RememberedPortText()
{
    ReadRemembered();
    return State().RememberedText;
}

// Running probes are neither cancelled nor awaited, and their list is left alone because each
// thread takes itself out. They hold their own shares of ports and prober, so clearing the lists
// and hooks does not pull these away.
void ResetPortSearch()
{
    auto& st = State();
    st.Search.Clear();
    st.Shown.Clear();
    st.Running = false;
    st.ListStarted = false;
    st.RememberedRead = false;
    st.RememberedPort.clear();
    st.RememberedText.clear();
    st.ValidClasses.clear();
    st.Hooks = TPortSearchHooks{};
}
