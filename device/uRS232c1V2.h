#pragma once
// The serial port under every device conversation, and the two checksums of the
// logger protocols. A port handle is the file descriptor of the opened tty;
// INVALID_HANDLE_VALUE means "not open".
//
// On Linux: a port name without a slash means /dev/<name>, a path is used as it
// is. A port is held exclusively (TIOCEXCL, and flock, which also stops root)
// from OpenPort to ClosePort; a speed change keeps the handle (PortSetBaud), so
// no other program can take the port in between. A tty without modem lines (a
// pseudo-terminal) is opened all the same. End of file and a hang-up or error
// seen by poll mean the port is lost: the operation fails at once.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/uThreads.h" // TAddReport

using TPortHandle = intptr_t;
constexpr TPortHandle INVALID_HANDLE_VALUE = -1;

// Open modes.
constexpr uint8_t cPortModeModular = 0;     // comm threads of the modular family
constexpr uint8_t cPortModeCrc8 = 1;        // comm threads of the CRC-8 family
constexpr uint8_t cPortModeProbeModular = 2; // port search, modular probe
constexpr uint8_t cPortModeProbeCrc8 = 3;    // port search, CRC-8 probe

using TPortCancel = std::function<bool()>;

// Opens sPort at Baud in Mode (0..3); never raises, every failure gives
// INVALID_HANDLE_VALUE. Modes 0 and 2 raise RTS and then wait 500 ms (Clock());
// Cancelled cuts that wait short (the port is open all the same).
TPortHandle OpenPort(const std::string& sPort, int Baud, uint8_t Mode, const TPortCancel& Cancelled = {});
// Closes a valid handle and sets it to INVALID_HANDLE_VALUE; an invalid one is left alone.
void ClosePort(TPortHandle& hPort);

uint16_t CalcCRC16(const void* Data, uint16_t Len);
// CRC-16/MODBUS (start $FFFF, reflected $A001) carried on over Len more bytes;
// CalcCRC16 is UpdateCRC16(0xFFFF, ...). For data of any length (files).
uint16_t UpdateCRC16(uint16_t Crc, const void* Data, std::size_t Len);
uint8_t CalcCRC8(const void* Data, uint16_t Len);

// ---- the port operations of the link layers and the port search ----

// The device path of a port name.
std::string PortPath(const std::string& sPort);
// The total read time-out of a request for n bytes in a mode, in ms.
int PortReadTimeoutMs(uint8_t Mode, uint32_t n);
// Tests only: every read waits at least Ms (0: no floor), so that a wait on a
// silent peer can end only by its cancel.
void SetPortReadTimeoutFloorMs(int Ms);
constexpr int cPortWriteTimeoutMs = 100;

// Checks the handle and clears its error state; false when it is not an open port.
bool PortClearError(TPortHandle hPort);
// Discards received bytes that were not read yet. Bytes already written are
// left to go out (on a pseudo-terminal an output purge would take them back
// from the peer).
bool PortPurge(TPortHandle hPort);
// Asked while a port operation waits, at least every cPortCancelSliceMs; true
// ends the wait early (the operation then returns what it moved so far).
constexpr int cPortCancelSliceMs = 50;
// Waits ms through Clock() in steps of cPortCancelSliceMs; returns early once
// Cancelled says so.
void PortPause(int64_t ms, const TPortCancel& Cancelled);

// Writes up to Len bytes within the write time-out; false on an error or a
// lost port.
bool PortWrite(TPortHandle hPort, const void* Data, uint32_t Len, uint32_t& Written,
               const TPortCancel& Cancelled = {});
// Reads up to Len bytes within the mode's read time-out (no interval time-out):
// returns when Len bytes arrived or the time is over; false on an error or a
// lost port (end of file, hang-up).
bool PortRead(TPortHandle hPort, void* Data, uint32_t Len, uint32_t& Read, const TPortCancel& Cancelled = {});
// Reads and drops what arrives until nothing came for QuietMs (a reply that
// came too late must not be taken for the answer to a later request);
// Discarded counts the dropped bytes. False on an error or a lost port.
bool PortDiscard(TPortHandle hPort, int QuietMs, uint32_t& Discarded, const TPortCancel& Cancelled = {});
// The same, but the first byte is waited for FirstMs at most, and once bytes
// came the line needs to stay quiet for QuietMs only.
bool PortDiscard(TPortHandle hPort, int FirstMs, int QuietMs, uint32_t& Discarded, const TPortCancel& Cancelled = {});
// The quiet time that tells a line at Baud has stopped sending: a few
// character times, and never less than cPortQuietFloorMs, the time a USB
// serial adapter may hold received bytes back before it hands them on.
constexpr int cPortQuietFloorMs = 20;
int PortQuietMs(int Baud);
// Sets the line speed of an open port after the bytes written so far went
// out at the old one; the handle and its exclusive hold stay. False when the
// speed has no counterpart or the port refuses it.
bool PortSetBaud(TPortHandle hPort, int Baud);
// The baud rate the port is set to, 0 when unknown.
int PortBaud(TPortHandle hPort);
// termios speed constants and baud rates (0 when the value has no counterpart).
unsigned BaudToTermios(int Baud);
int TermiosToBaud(unsigned Speed);
