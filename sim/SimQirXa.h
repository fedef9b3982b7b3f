#pragma once
// A simulated QirXa base station (class $6608, PC version 1.00) with radio
// sensors in its slots. It answers the base station's requests and relays the
// sensor requests to the sensor of slot d0: identity, masks, channel types,
// adjustment points, power-off time, link quality and values. A write to a
// sensor is kept pending until the job starts the transfer: the slot then
// reports state 3 for TransferPolls polls and ends in TransferResult; only a
// transfer that ends in 4 takes the pending values into the sensor. Tests set
// and read the state through TSimLogger::Modify.
//
// A slot is a radio frame: a sensor is heard in the slot of its frame number.
// A reset unregisters every sensor; RegisterSeconds of simulated time later
// (SimClock.h) each sensor that is switched on and in radio reach registers
// again, in the slot of its frame number (a new frame number moves it there),
// unless that slot lies beyond the base station's or another sensor holds it.
// A sensor out of reach (link quality 0) answers nothing: a transfer to it
// ends in the failed state 5, and the base station still hands out the
// values it last heard from it. Switched off, a sensor stays away.
#include <array>
#include <cstdint>
#include <vector>

#include "sim/SimCrc8Model.h"

namespace sim {

class TSimQirXa : public TSimCrc8Model {
public:
    struct TChannel {
        uint8_t Type = 0; // as the device reports it (2 = acceleration)
        int16_t Value = 0;
        int16_t P1Soll = 0, P1Ist = 0, P2Soll = 0, P2Ist = 0;
    };
    struct TSlot {
        uint8_t State = 0;       // 2 = a sensor is registered
        uint8_t Type = 0;        // sensor type
        uint32_t Serial = 0;
        uint16_t IdClass = 0, IdVersion = 0;
        uint16_t ChannelMask = 0, ActiveMask = 0, CalMask = 0;
        uint16_t PowerOff = 0;   // seconds
        uint8_t Frame = 0;
        uint8_t LinkQuality = 0;
        std::array<TChannel, 16> Channels{};
        int Triggers = 0;        // measurements started
        bool SwitchedOff = false; // by 6/11: it registers no more
        // A sensor lives in the slot (an empty slot has no identity).
        bool HasSensor() const { return Serial != 0 || IdClass != 0; }
    };

    TSimQirXa();

    uint8_t ChannelNumbers = 4;   // 7/0 b2
    std::vector<TSlot> Slots;     // 7/0 b1 is their number
    // The transfer: state 3 for this many polls of 7/1, then TransferResult.
    int TransferPolls = 2;
    uint8_t TransferResult = 4;
    // A transfer to a sensor out of reach ends in this state.
    static constexpr uint8_t cTransferFailed = 5;
    // After a reset the sensors in reach register again this much later.
    double RegisterSeconds = 2;

    // What the base station went through.
    int Resets = 0;               // 6/2
    int SwitchOffs = 0;           // 6/11
    uint8_t SwitchOffParam = 0;
    std::vector<uint8_t> TransferKinds; // d1 of every 6/10 except 1
    int StatePolls = 0;           // 7/1 answered with state 3

    std::optional<TBytes> Answer(const TSimRequest& Req, TSimLine& Line) override;

private:
    struct TPending {
        uint32_t Serial = 0;
        uint8_t Type = 0, Frame = 0;
        uint16_t PowerOff = 0;
        std::array<std::array<int16_t, 4>, 16> Points{};
    };
    TBytes Ack() const;
    TSlot* SlotOf(const TSimRequest& Req);
    void EndTransfer(size_t Slot);
    void KeepBookOfSlots();
    // The sensors in reach register once their time after a reset has come.
    void RegisterAgain();

    std::vector<TPending> FPending;
    std::vector<int> FPollsLeft;   // -1 no transfer running
    std::vector<uint8_t> FKind;
    std::vector<uint8_t> FStateBefore;
    bool FFactoryOpen = false;
    double FRegisterAt = -1; // simulated time of the registration after a reset; -1 none due
};

// A base station with serial number Serial and three registered sensors in
// slots 0, 2 and 3 of Slots (frames 0 .. Slots - 1): a humidity sensor (T, RH;
// RH adjusted), an acceleration sensor (device type 2) and a sensor with no
// active channel.
std::shared_ptr<TSimQirXa> MakeQirXaSystem(uint32_t Serial, size_t Slots = 4);
// A base station with two sensors in slots 0 and 1 of Slots: the humidity
// sensor of MakeQirXaSystem and a temperature sensor out of radio reach (link
// quality 0).
std::shared_ptr<TSimQirXa> MakeQirXaPair(uint32_t Serial, size_t Slots = 2);
// A slot for every frame number a sensor can be given (0 .. 31).
constexpr size_t cSimQirXaFrames = 32;

} // namespace sim
