#pragma once
// The serial port under every device conversation, and the two checksums of the
// logger protocols. A port handle is the file descriptor of the opened tty;
// INVALID_HANDLE_VALUE means "not open".
//
// On Linux: a port name without a slash means /dev/<name>, a path is used as it
// is. A port is held exclusively (TIOCEXCL, and flock, which also stops root).
// A tty without modem lines (a pseudo-terminal) is opened all the same.
#include <cstdint>
#include <functional>
#include <string>

// The log-line callback of comm and save threads; called from the worker thread.
using TAddReport = std::function<void(const std::string&)>;

using TPortHandle = intptr_t;
constexpr TPortHandle INVALID_HANDLE_VALUE = -1;

// Open modes.
constexpr uint8_t cPortModeModular = 0;     // comm threads of the modular family
constexpr uint8_t cPortModeCrc8 = 1;        // comm threads of the CRC-8 family
constexpr uint8_t cPortModeProbeModular = 2; // port search, modular probe
constexpr uint8_t cPortModeProbeCrc8 = 3;    // port search, CRC-8 probe

// Opens sPort at Baud in Mode (0..3); never raises, every failure gives
// INVALID_HANDLE_VALUE. Modes 0 and 2 raise RTS and then wait 500 ms (Clock()).
TPortHandle OpenPort(const std::string& sPort, int Baud, uint8_t Mode);
// Closes a valid handle and sets it to INVALID_HANDLE_VALUE; an invalid one is left alone.
void ClosePort(TPortHandle& hPort);

uint16_t CalcCRC16(const void* Data, uint16_t Len);
uint8_t CalcCRC8(const void* Data, uint16_t Len);

// ---- the port operations of the link layers and the port search ----

// The device path of a port name.
std::string PortPath(const std::string& sPort);
// The total read time-out of a request for n bytes in a mode, in ms.
int PortReadTimeoutMs(uint8_t Mode, uint32_t n);
constexpr int cPortWriteTimeoutMs = 100;

// Checks the handle and clears its error state; false when it is not an open port.
bool PortClearError(TPortHandle hPort);
// Discards received bytes that were not read yet. Bytes already written are
// left to go out (on a pseudo-terminal an output purge would take them back
// from the peer).
bool PortPurge(TPortHandle hPort);
// Writes up to Len bytes within the write time-out; false on an error.
bool PortWrite(TPortHandle hPort, const void* Data, uint32_t Len, uint32_t& Written);
// Reads up to Len bytes within the mode's read time-out (no interval time-out):
// returns when Len bytes arrived or the time is over; false on an error.
bool PortRead(TPortHandle hPort, void* Data, uint32_t Len, uint32_t& Read);
// The baud rate the port is set to, 0 when unknown.
int PortBaud(TPortHandle hPort);
// termios speed constants and baud rates (0 when the value has no counterpart).
unsigned BaudToTermios(int Baud);
int TermiosToBaud(unsigned Speed);
