#pragma once
// The QirXa radio-sensor system as the programs see it: a base station (TQir)
// with the radio sensors registered in its slots (TQirSensor), each with its
// channels (TQirChannel). Item 0 of a sensor is always the pseudo channel
// "RF state" (the radio link quality); the measurement channels follow in
// ascending channel number. The job thread builds the tree from the base
// station and refreshes the raw values; windows show and edit it.
//
// This TQir is the QirXa system and has nothing to do with the model base of
// the small loggers (::TQir in device/uQir.h).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qirxa {

constexpr uint16_t cQirXaClass = 0x6608;
constexpr uint16_t cQirXaVersionPc = 0x0100;

// Channel types as the sensors report them (a device type 2 is kept as
// acceleration, see the job thread).
enum TChannelType : uint16_t {
    ctTemperature = 0,   // "T"
    ctHumidity = 1,      // "RH"
    ctHumidityTemp = 2,  // "T_RH", the temperature of the humidity sensor
    ctAcceleration = 3,  // "ACC"
    ctRfState = 256,     // "RF state", the radio link quality
};

bool IsKnownDeviceVersion(uint16_t IdClass, uint16_t VersionPc);

// A list that owns its items: deleting or replacing an item, or clearing the
// list, frees it. GetItem gives null outside the list; SetItem and Delete
// outside it do nothing.
template <class TItem>
class TOwningList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TItem* GetItem(int Index) const { return Inside(Index) ? FItems[size_t(Index)].get() : nullptr; }
    void SetItem(int Index, std::unique_ptr<TItem> Item)
    {
        if (Inside(Index)) FItems[size_t(Index)] = std::move(Item);
    }
    TItem* Add(std::unique_ptr<TItem> Item)
    {
        FItems.push_back(std::move(Item));
        return FItems.back().get();
    }
    void Delete(int Index)
    {
        if (Inside(Index)) FItems.erase(FItems.begin() + Index);
    }
    void Clear() { FItems.clear(); }

private:
    bool Inside(int Index) const { return Index >= 0 && Index < Count(); }
    std::vector<std::unique_ptr<TItem>> FItems;
};

class TQirChannel {
public:
    uint8_t nChannel = 0;    // channel number inside the sensor
    bool bVisible = false;   // the window's
    uint16_t nType = 0;
    int16_t iValue = 0;      // last raw value
    bool bCal = false;       // the two-point adjustment is active
    int16_t P1soll = 0, P1ist = 0, P2soll = 0, P2ist = 0; // raw set and actual values
    // physical = A * x + B. A channel starts as the identity, so that one
    // without an adjustment shows its measured value.
    double A = 1, B = 0;

    // Raw to physical by nType; never fails for a raw word.
    float CalcValue(int16_t x) const;
    // Physical to raw, rounded, clamped to -32000..32000; 0 for a value that is
    // not a number.
    int16_t CalcInvValue(float y) const;
    // A and B from the two points; one point gives a pure offset, two points
    // with the same actual value give the identity.
    void CalcAB();
    // The adjusted physical value of iValue.
    float GetValue() const;
    std::string GetName() const;
    std::string GetUnit() const;
    std::string GetValueStr(float value) const;
};

class TQirSensor : public TOwningList<TQirChannel> {
public:
    uint16_t id_class = 0;
    uint16_t id_version = 0;
    uint32_t lastTime = 0;   // tick count (ms) of the last measurement trigger
    uint8_t nSensor = 0;     // slot number in the base station
    uint8_t nNewFrame = 0;   // frame number to be written (set by the window)
    uint8_t nState = 0;      // slot state as read (2 = registered)
    uint8_t nType = 0;       // sensor type
    uint32_t nSN = 0;        // sensor serial number
    uint16_t channelmask = 0; // channels the sensor has (bit = channel number)
    uint16_t activemask = 0;  // channels switched on
    uint16_t calmask = 0;     // channels with an active adjustment
    uint16_t nPoweroff = 0;   // power-off time in seconds

};

class TQir : public TOwningList<TQirSensor> {
public:
    TQir() = default;
    TQir(const TQir&) = delete;
    TQir& operator=(const TQir&) = delete;

    uint16_t ID_CLASS = 0, ID_VER = 0, ID_VER_PC = 0, ID_TYPE = 0;
    uint32_t SN = 0;         // serial number of the base station
    std::string NAME;
};

// The program's system object: empty with all fields 0 until a job fills it.
// The job thread writes it without a lock; a window reads it after tmDONE.
TQir& CurrentQirXa();

} // namespace qirxa
