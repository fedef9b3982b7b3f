#pragma once
// The requests of the QirXa base station (CRC-8 frames: cmd, sub, d0..d4; the
// 8-byte reply has status b0 and b1..b6, words and u32 little endian). The base
// station relays the sensor requests to the sensor in slot d0; d1 is the
// channel number where a request needs one. The job thread and the simulated
// base station both take the numbers from here.
#include <cstdint>

namespace qirxa {

struct TRequest {
    uint8_t Cmd;
    uint8_t Sub;
};

namespace req {
// Base station.
constexpr TRequest Identity{1, 0};        // b1 PC ver hi, b2..b3 class, b4..b5 version, b6 PC ver lo (big endian)
constexpr TRequest BaseSerial{1, 3};      // u32 at b1
constexpr TRequest SlotCount{7, 0};       // b1 sensor slots, b2 channel numbers per sensor
constexpr TRequest SlotState{7, 1};       // d0 slot: b1 state (slot states below)
constexpr TRequest ResetRadio{6, 2};
constexpr TRequest SwitchOff{6, 11};      // d1 the base station's switch-off parameter
constexpr TRequest Transfer{6, 10};       // d0 slot, d1 transfer kind (1 = back to normal)
constexpr TRequest FactoryOpen{5, 7};     // d1, d2 = G1, G2
constexpr TRequest WriteBaseSerial{5, 10}; // d1..d4 serial number
constexpr TRequest FactoryClose{5, 9};    // d1, d2 = G1, G2
// Sensor in slot d0.
constexpr TRequest Values{2, 2};          // d1, d2, d3 channel numbers: words at b1, b3, b5
constexpr TRequest LinkQuality{2, 3};     // b1
constexpr TRequest Trigger{2, 4};         // start a new measurement
constexpr TRequest SensorIdentity{8, 1};  // b2 type, u32 at b3 serial number
constexpr TRequest ChannelMasks{8, 3};    // word at b3 channels, at b5 active channels
constexpr TRequest CalMask{8, 4};         // word at b3
constexpr TRequest ChannelType{8, 5};     // d1 channel: b4 type
constexpr TRequest CalPoint1{8, 6};       // d1 channel: words at b3 set, b5 actual value
constexpr TRequest CalPoint2{8, 8};       // likewise
constexpr TRequest PowerOff{8, 21};       // word at b3, seconds
constexpr TRequest SensorClass{7, 2};     // words at b3 class, b5 version
constexpr TRequest WriteSerial{9, 1};     // d1..d4 serial number
constexpr TRequest WriteType{9, 2};       // d1 type
constexpr TRequest WriteFrame{9, 20};     // d1 frame number
constexpr TRequest WritePowerOff{9, 21};  // d3..d4 seconds
constexpr TRequest WriteP1Soll{9, 6};     // d1 channel, d3..d4 the point's raw value
constexpr TRequest WriteP1Ist{9, 7};
constexpr TRequest WriteP2Soll{9, 8};
constexpr TRequest WriteP2Ist{9, 9};
} // namespace req

// Slot states (b1 of SlotState).
constexpr uint8_t cSlotRegistered = 2;
constexpr uint8_t cSlotTransferring = 3;
constexpr uint8_t cSlotTransferOk = 4;

// Transfer kinds (d1 of Transfer).
constexpr uint8_t cTransferNormal = 1;
constexpr uint8_t cTransferTiming = 2;
constexpr uint8_t cTransferIdentity = 3;
constexpr uint8_t cTransferCal = 4;

// The device reports acceleration channels as type 2; the model keeps them as 3.
constexpr uint8_t cDeviceTypeAcceleration = 2;

// Switch-off parameter of the base station and the wait before the reset.
constexpr uint8_t cSwitchOffParam = 5;
constexpr int cSwitchOffWaitMs = 4000;

} // namespace qirxa
