#pragma once
// The port search: which logger is on which serial port. Every port is probed
// in a thread of its own with both protocol families; each thread posts
// WM_PORT_SEARCH (wParam its mode, lParam its port index, -1 for the thread that
// probes all ports in turn, -2 when there was no port) to the window when done.
// The window then fills its port box from the ports that answered.
#include "foundation/uThreads.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum TQirPortError {
    mpeUNKNOWN,
    mpePORT,  // cannot be opened
    mpeCOM,   // opened, but no valid answer
    mpeCLASS, // a device of a class that is not accepted
    mpeOK,    // identified
};

struct TQirPort {
    std::string port;      // port name, e.g. ttyUSB0 or a path
    bool vcp = false;      // virtual COM port of the loggers' own USB adapter family
    bool search = false;   // a probe of this port is still running
    uint16_t id_class = 0;
    uint16_t id_version = 0; // stays 0: the probes fill class and PC version
    uint16_t id_ver_pc = 0;
    uint32_t id_sn = 0;
    std::string id_name;   // empty when the logger has none or was not asked
    TQirPortError error = mpeUNKNOWN;
    bool extra = false;    // named for a simulated logger: probed with both families
};

// A list of ports; a probe thread keeps its port alive even when the list lets
// it go early.
class TQirPortList {
public:
    void Add(std::shared_ptr<TQirPort> Port) { FItems.push_back(std::move(Port)); }
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    TQirPort* GetItem(int Index) const;
    std::shared_ptr<TQirPort> Share(int Index) const;
    void MoveAllTo(TQirPortList& Dest);

private:
    std::vector<std::shared_ptr<TQirPort>> FItems;
};

// The search list (filled by a search) and the shown list (what the port box shows).
TQirPortList& SearchPortList();
TQirPortList& ShownPortList();

enum TQirPortThreadMode { mptSEARCH_ALL, mptSEARCH_FAST, mptSEARCH_LIST, mptLIST };

// ---- accepted device classes ----

struct TValidQirClass {
    uint16_t id_class = 0;
    uint16_t id_ver_pc_from = 0;  // 0: every PC version
    uint16_t id_ver_pc_until = 0; // 0: no upper bound
};
using TValidQirClasses = std::vector<TValidQirClass>;

void SetValidClassCount(int N);
void SetValidClass(int Index, uint16_t IdClass, uint16_t VerPcFrom, uint16_t VerPcUntil);
// True when the table is empty or an entry accepts the port's class and PC version.
bool IsValidClass(const TQirPort& Port);
// The classes the CRC-8 probe knows how to ask for a serial number: the
// prototype and the small and Zeb loggers.
bool IsKnownCrc8Class(uint16_t IdClass);
// The CRC-8 probe's class check: the prototype only with the PC version of the
// settings, the known classes when the table accepts them.
bool IsAcceptedCrc8Class(uint16_t IdClass, uint16_t VerPc);

// ---- what the search runs on ----

struct TQirPortEntry {
    std::string port;
    bool vcp = false;
    bool extra = false; // probed with both families, as on an old system
};

// Probes one port with one protocol family and fills its identity and error.
// A probe that waits asks PortProbeCancelled at least every 50 ms and gives up
// when it says so.
class IQirPortProber {
public:
    virtual ~IQirPortProber() = default;
    virtual void ProbeCrc8(TQirPort& Port) = 0;
    virtual void ProbeCrc16(TQirPort& Port) = 0;
};

// The ports the system knows: every tty of /sys/class/tty with a device (a vcp
// port when the driver behind it is one of the setting "VcpDrivers"), then the
// extra ports of the settings value and of the environment variable
// QIR_EXTRA_PORTS, separated by ",", ";", ":" or blanks. An extra port is
// probed with both families; "usb:<port>" makes it a vcp port, "com:<port>" a
// plain serial port.
std::vector<TQirPortEntry> EnumSerialPorts();
std::vector<TQirPortEntry> ParseExtraPorts(const std::string& List);

struct TPortSearchHooks {
    std::function<std::vector<TQirPortEntry>()> EnumPorts; // default EnumSerialPorts
    std::shared_ptr<IQirPortProber> Prober;                  // default: the serial probes
    std::function<int()> WindowsVersion;                      // default: a current system (10)
};
// The hooks in use; an empty hook gives its default.
TPortSearchHooks& PortSearchHooks();
// The probes over the serial port of both families.
std::shared_ptr<IQirPortProber> CreateSerialPortProber();

// ---- the search ----

// Starts the probe threads; returns their number, 0 while a search is running.
int StartPortSearch(HWND hWindow, TQirPortThreadMode Mode);
// Tells every probe thread still running to give up; each ends within a
// fraction of a second and still posts its message (the port keeps the error
// state it reached), so the search ends as usual.
void CancelPortSearch();
// Waits until no probe thread is running any more; false when some still are
// after timeoutMs. A window that goes away during a search cancels it and
// waits here first.
bool WaitForPortSearch(int timeoutMs);
// On a probe thread: true once its search was cancelled; false elsewhere.
bool PortProbeCancelled();
// A list search, the first time it is called in the program only.
void StartPortListOnce(HWND hWindow);
// Shown list := the search list's ports; the search list is emptied and a new
// search allowed.
void TakePortList();
// "port, SN<serial>" and ", <name>" when the logger has a name.
std::string GetPortText(const TQirPort& Port);
// The logger on Port now has serial number Sn and name Name: the shown list's
// entry Index (a port box item's object; -1 for the port remembered before any
// search) and the remembered text follow. Returns the port box text for the
// item, empty when Index names no entry of Port.
std::string RenameShownPort(const std::string& Port, uint32_t Sn, const std::string& Name, int Index);

// The port box of a window, so the search can fill it without knowing the
// widget (device/ui/uPortCombo.h adapts a QComboBox).
class IPortCombo {
public:
    virtual ~IPortCombo() = default;
    virtual void CloseDropDown() = 0;
    virtual void ClearItems() = 0;
    virtual void AddItem(const std::string& Text, int Object) = 0;
    virtual int ItemCount() const = 0;
    virtual int ItemIndex() const = 0; // -1 when nothing is selected
    virtual void SetItemIndex(int Index) = 0;
    virtual int ItemObject(int Index) const = 0;
    virtual void Refresh() = 0;
};

// TakePortList, then one item per identified port (its index in the shown list
// as the item's object); the remembered port is selected again, else item 0.
// When no port was identified, the remembered port stays in the box
// (ShowRememberedPort).
void FillPortCombo(IPortCombo& Combo);
// An empty box shows the remembered port (the port of "p:" or the one last
// used) as its only item, object -1, with its description or else its name.
// A window calls it at creation, so the port it reads from stands in the box
// before any search has ended.
void ShowRememberedPort(IPortCombo& Combo);
// The selected port (remembered for later), or the remembered one: the switches
// "p:" and "n:" until the user picks a port. The text is the port name when
// there is no description.
void GetSelectedPort(const IPortCombo& Combo, std::string& sText, std::string& sPort);
void GetSelectedPortName(const IPortCombo& Combo, std::string& sPort);

// ---- device change ----

constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
constexpr int DBT_DEVTYP_VOLUME = 2;
constexpr int DBT_DEVTYP_PORT = 3;

struct TDeviceChangeMessage {
    WPARAM wParam = 0;     // the event
    int dbch_devicetype = 0;
    int Result = 0;
};

// A port arrived or was removed: a list search. Other notifications are ignored.
// True when a search was started.
bool HandleDeviceChange(HWND hWindow, TDeviceChangeMessage& Message);

// Stands in for the system's device notifications: a window calls Poll about
// once a second; a port that appeared or went away gives the notification.
// When a search is still running, the change is reported again at the next poll.
class TPortChangeWatcher {
public:
    // False on the first call (it learns the ports) and when nothing changed.
    bool Poll(HWND hWindow);

private:
    bool FKnown = false;
    std::vector<std::string> FPorts;
};

// ---- loader ----

// For the lParam of WM_PORT_SEARCH. -2 (no port at all): Done true, the search
// is over, false. An index of the search list: Port that port (its search flag
// cleared), Done whether no port is still being probed (the search is over
// then), true. Any other value: false, nothing changes.
bool HandlePortAnswer(LPARAM Idx, TQirPort*& Port, bool& Done);
// The number of identified ports in the search list; Port the first of them.
int GetFirstFoundPort(TQirPort*& Port);

// ---- state ----

bool IsPortSearchRunning();
// The remembered port name and description (from "p:" and "n:" at first use).
std::string RememberedPort();
std::string RememberedPortText();
// Back to the start of the program (tests): lists, flags, class table,
// remembered texts (read again from the command line), hooks.
void ResetPortSearch();
