#pragma once
// Operating-system services around the programs' main work: command-line
// switches, starting other programs of the suite, version texts, serial-port list.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The program's command line. The start routine sets it from main(); ParamStr(0)
// is the program path, parameters are 1..ParamCount().
void SetCommandLine(int argc, const char* const* argv);
void SetCommandLine(const std::vector<std::string>& args); // args[0] = program path
int ParamCount();
std::string ParamStr(int index);
// Absolute path of the running executable (from /proc/self/exe, else ParamStr(0)).
std::string ExeName();
// The running program's file name as files and settings store it: without the
// folder, ".exe" added when the name has no extension ("qir2csv.exe").
std::string OwnProgramName();

// The value of a switch such as "p:" (letter, colon, value in one parameter):
// the first parameter longer than Prefix that begins with it, ignoring ASCII
// case, gives the rest (at most 1000 characters); otherwise Default.
std::string GetParamValue(const std::string& Prefix, const std::string& Default);

// ---- starting programs ----

// Exit code reported for a process that still runs.
constexpr int STILL_ACTIVE = 259;
// Show-window value the programs start each other with.
constexpr int SW_SHOWNORMAL = 1;

// Starts Args[0] (a path; a bare name is looked up in PATH) with the parameters
// Args[1..] exactly as given: no shell, no quoting, no splitting. The program
// gets a session of its own and none of our open files but 0..2. ShowWindow is
// kept for the callers' sake; a Linux program shows its windows itself.
// Milliseconds 0: no wait. Above 0: wait at most that long for the end; on time-out
// the process is killed, ExitCode 1, result false; a stop request of this
// program meanwhile (SIGTERM, SIGINT: uStopSignal) is passed on to it as
// SIGTERM. Below 0 (wait until ready for
// input): a started process counts as ready at once; ExitCode is its exit code
// when it has already ended, else STILL_ACTIVE. False when it cannot be started.
bool RunProcessEx(const std::vector<std::string>& Args, int ShowWindow, int Milliseconds, int& ExitCode);
bool RunProcess(const std::vector<std::string>& Args, int ShowWindow, int Milliseconds);
// Starts Args as RunProcessEx does without waiting, and calls OnEnd with its
// exit code (128 + the signal when a signal ended it) on a thread of its own
// once it has ended, however long it runs: for a desktop helper (the opener
// of a document) whose failure comes only as its exit code. False, and no
// call, when it cannot be started.
bool RunProcessWatched(const std::vector<std::string>& Args, std::function<void(int ExitCode)> OnEnd);

// The full path of a program of the suite in the running program's own folder,
// or "" when there is no such file. A Windows name with ".exe" (as settings and
// files keep it) also finds the Linux file without it.
std::string SuiteProgramPath(const std::string& ProgramName);
// The program file a path names: the path itself when that file exists, else,
// for a Windows name ending in ".exe", the file without it; "" when neither exists.
std::string ProgramFilePath(const std::string& Path);
// The name a program file has here: Name without a trailing ".exe" (in any
// case); "qir2csv.exe" gives "qir2csv", a name without it stays.
std::string LinuxProgramName(const std::string& Name);
// Two names of one program file: equal once LinuxProgramName took ".exe" off.
bool SameProgramName(const std::string& a, const std::string& b);
// A program file as files and settings of the suite keep it: the name without
// its folder, with ".exe" added when it has no extension ("qir2mat.exe").
std::string StoredProgramName(const std::string& File);
// Starts "the program P in my own folder with these parameters": does nothing
// and returns false when the file is missing; otherwise RunProcessEx.
bool RunSuiteProgramEx(const std::string& ProgramName, const std::vector<std::string>& Params,
                       int Milliseconds, int& ExitCode);
bool RunSuiteProgram(const std::string& ProgramName, const std::vector<std::string>& Params,
                     int Milliseconds = 0);
// As RunSuiteProgramEx with a wait (Milliseconds above 0), for a program that
// works for this one and must not outlive it: it gets SIGTERM when this
// program ends in any way, killed too, and a stop request as with
// RunProcessEx. False also for Milliseconds 0 or below. sStderrFile: an
// existing file that takes its standard error (false when it cannot be opened).
bool RunSuiteProgramTied(const std::string& ProgramName, const std::vector<std::string>& Params,
                         int Milliseconds, int& ExitCode, const std::string& sStderrFile = {});

// ---- versions ----

// The version of a program file: the running program's own is compiled in;
// another program of the suite carries it in its "qir_version" ELF section.
// A Windows name ("qir.exe") finds the program file without ".exe". 0.0.0 for
// a file without one.
void GetFileVersion(const std::string& FileName, uint16_t& Major, uint16_t& Minor, uint16_t& Release);
uint32_t GetFileVersionMS(const std::string& FileName); // Major << 16 | Minor
// Major, ".", Minor and Release with at least two digits: 2.5.3 gives "2.05.03".
std::string GetFileVersionStr(const std::string& FileName);
// Code of the system version table; Linux reports the newest code the table knows.
uint8_t GetWindowsVersion();

// ---- serial ports ----

// How the port search treats a port: a virtual COM port of the loggers' own
// USB adapter family (probed with the small loggers' family), a plain serial
// port (other USB adapters and built-in UARTs: the modular family), or an
// extra port named for a simulated logger (probed with both families).
enum class TSerialPortKind { Serial, Vcp, Extra };

// One entry of the system's serial-port list: sDevice in the form the port
// search reads ("\device\vcp<n>", "\device\serial<n>", "\device\extra<n>"),
// sPort the port name.
struct TSerialPortEntry {
    std::string sDevice;
    std::string sPort;
    TSerialPortKind Kind = TSerialPortKind::Serial;
};

// The kernel driver of the USB adapter chips the loggers' cables carry; a tty
// driven by one of these is a virtual COM port.
inline constexpr const char* cDefaultVcpDrivers = "ftdi_sio";

// Ports with a device under SysTtyDir (default "/sys/class/tty"; serial-core
// ports without a UART are left out), in natural order, then the extra ports of
// SetExtraSerialPorts and of the environment variable QIR_EXTRA_PORTS, without
// duplicates. A port is a vcp port when the driver behind
// <SysTtyDir>/<name>/device is one of SetVcpDrivers' list.
std::vector<TSerialPortEntry> GetSerialPortEntries(const std::string& SysTtyDir = "/sys/class/tty");
// The entries of an extra-port list: names or paths separated by commas,
// semicolons, colons or blanks; "com:<port>" makes a plain serial port,
// "usb:<port>" a virtual COM port, no prefix an extra port.
std::vector<TSerialPortEntry> ExtraSerialPortEntries(const std::string& List);
// Extra ports named in the settings (same syntax as QIR_EXTRA_PORTS).
void SetExtraSerialPorts(const std::string& Ports);
// The drivers that make a vcp port (separated as the extra ports; default
// cDefaultVcpDrivers).
void SetVcpDrivers(const std::string& Drivers);
// Port names in natural order: digit runs compare by value (ttyS2 < ttyS10).
bool NaturalPortLess(const std::string& a, const std::string& b);
// The one form of a port name that lists, boxes and settings use: a direct
// entry of /dev without "/dev/" ("/dev/ttyUSB0" gives "ttyUSB0"), any other
// name or path as it is ("/dev/pts/3"); blanks around it are dropped. Both
// forms open the same port.
std::string NormalPortName(const std::string& Port);
// Clears Strings and fills it with the port names; never raises.
void GetSerialPorts(std::vector<std::string>& Strings);
// Port is added (in its normal form) when it is not empty and not in the list.
// The list gets no Windows port names: a port the system does not have is
// never offered.
void CompletePortList(std::vector<std::string>& Strings, const std::string& Port);
// A port box without a search: the system's ports in natural order, and the
// port it preselects: Stored when the system has it, else the first port,
// else none ("").
struct TPlainPortList {
    std::vector<std::string> Ports;
    std::string Selected;
};
TPlainPortList PlainPortList(std::vector<std::string> Ports, const std::string& Stored);
