#pragma once
// The job thread of the QirKa online program. It runs on the serial port
// handle the window keeps open (it neither opens nor closes it) and does one
// of two jobs: the scan (job 1) lists every channel of every module with its
// name, unit and decimals into the window's list of all channels; the value
// poll (job 2) reads the record state and one raw value per used channel.
// The window reads the list and the record state only after the done message.
#include <cstdint>

#include "device/uCommThread1V0.h"
#include "online/uChannelQirKa.h"

namespace online_qirka {

inline constexpr int cJobScan = 1;
inline constexpr int cJobValues = 2;

// The requests of the two jobs: [command, P1..P5] as they are sent.
namespace req {
inline constexpr uint8_t BaseIdentify = 33; // [0, 0, 0, 0, 1]: class, PC version of the base module
inline constexpr uint8_t BaseMemory = 39;   // [0, address, 0, 0, 0]: four bytes of the base memory
inline constexpr uint8_t ModuleCount = 42;  // bytes 4 + 5
inline constexpr uint8_t RecordState = 43;  // [0, 0, 0, 0, 1]: byte 5
inline constexpr uint8_t Mode = 45;         // byte 5: 9 configuration mode
inline constexpr uint8_t Module = 47;       // [module, sub, ...]
} // namespace req
// Sub-requests of req::Module.
namespace sub {
inline constexpr uint8_t Identify = 1;     // class word 2-3, version word 4-5
inline constexpr uint8_t Serial = 2;       // bytes 1, 3, 5
inline constexpr uint8_t Name = 10;        // characters of bytes 2..5
inline constexpr uint8_t NameNumber = 11;  // byte 5: appended to the name when not 0
inline constexpr uint8_t ChannelCount = 25; // byte 5
inline constexpr uint8_t Channel = 26;     // [m, 26, 0, what, c]: 0 name, 1 unit, 2 decimals (byte 3)
inline constexpr uint8_t Value = 27;       // [m, 27, 0, 0, c]: signed word 4-5
inline constexpr uint8_t Prepare = 40;     // sent before the channel count; its reply is not used
} // namespace sub
inline constexpr uint8_t cConfigurationMode = 9;
// Where the logger's 16-character name lies in the base module's memory.
inline constexpr uint8_t cNameAddresses[] = {80, 84, 88, 92};

class TOnlineCommThread : public modular::TCommThread {
public:
    // On the window's open port; no report callback is needed.
    TOnlineCommThread(HWND hWindow, TAddReport pAddReport, TPortHandle hPort);

    // Job 1 gets the window's list of all channels (it owns them and is
    // rebuilt), job 2 its list of used channels (updated in place); both the
    // address of the window's record-state byte.
    void Parameters(TChannelList* ChannelList, uint8_t* pRecState);

protected:
    void ExecuteCmd() override;

private:
    void Scan();
    void ReadValues();
    // Request 45: configuration mode ends the job with EQir 22.
    void CheckMode();
    // The characters of reply bytes 2..5.
    std::string RxText() const;

    TChannelList* FChannelList = nullptr;
    uint8_t* FpRecState = nullptr;
};

} // namespace online_qirka
