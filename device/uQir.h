#pragma once
// The model base of the small loggers (QirPe, QirSu, QirTa): what a program knows
// of the connected logger, and the list of the models a program holds.
#include "device/uMemory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TQir {
public:
    TQir() = default;
    virtual ~TQir() = default;
    TQir(const TQir&) = delete;
    TQir& operator=(const TQir&) = delete;

    uint16_t ID_CLASS = 0;   // device class (request 1 sub 0)
    uint16_t ID_VER = 0;     // firmware version, major in the high byte
    uint16_t ID_VER_PC = 0;  // version of the PC protocol the device speaks
    uint16_t ID_TYPE = 0;    // device type
    uint32_t SN = 0;         // serial number
    uint32_t SN_NEW = 0;     // serial number to be written (factory use)
    std::unique_ptr<TMemory> MEMORY; // ring-memory map, made by the reader threads

    // A model that overrides one GetChValue must bring the other into scope
    // ("using TQir::GetChValue;").
    virtual std::string GetChName(uint8_t ch);
    virtual std::string GetChUnit(uint8_t ch);
    // The unit a measurement file carries for the channel (GetChUnit unless a
    // model keeps an older text there).
    virtual std::string GetChFileUnit(uint8_t ch) { return GetChUnit(ch); }
    virtual float GetChValue(uint8_t chn);                // current value of a channel
    virtual float CalcChValue(uint8_t chn, int16_t x);    // raw to physical
    virtual bool GetChValue(uint8_t chn, float& value, std::string& text);
    virtual bool IsValidValue(uint8_t ch, float value);
    virtual std::string GetValueStr(uint8_t ch, float value);
    virtual int16_t GetInvLimitValue(uint8_t ch, float y); // physical limit to raw
    virtual float GetLimitValue(uint8_t ch, int16_t x);   // raw limit to physical
    virtual void FillDemoMode();
    virtual void SaveToFile();
    virtual std::string GetName();
    virtual bool IsKnownVersion(uint16_t ModulClass, uint16_t ModulVersion);
    virtual bool IsGAPValue(uint8_t ch, int16_t value);   // raw value that marks a gap

    // y = x * gain + ofs. A result that is not finite gives NoValue.
    static float CalcY(float x, float ofs, float gain);
    // x = (y - ofs) / gain. A zero gain or a result that is not finite gives 0.
    static float CalcX(float y, float ofs, float gain);
    // Two-point forms through (X0, Y0) and (X1, Y1); all four 0 return the input
    // unchanged. X1 = X0 (no line) gives NoValue for CalcY and 0 for CalcX, as
    // does a flat line (Y1 = Y0) for CalcX.
    static float CalcY(float x, float X0, float Y0, float X1, float Y1);
    static float CalcX(float y, float X0, float Y0, float X1, float Y1);
    // ret = the low 14 bits of inp as a 14-bit two's complement number.
    static bool ConvertADXL(int16_t& ret, int16_t inp);
};

// The list of models a program holds; it owns them. The active model is the one
// added last (a reader adds one per identified logger).
class TQirList {
public:
    TQir* Add(std::unique_ptr<TQir> Qir);
    void Delete(int Index);
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    TQir* GetItem(int Index) const; // null outside the list
    TQir* Active() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    int ActiveNo() const { return Count() - 1; }

private:
    std::vector<std::unique_ptr<TQir>> FItems;
};

// The program's model list.
TQirList& QirList();

// The model classes a device identity can select.
enum class TQirModelClass { mcQir, mcQirPe, mcQirTa };

// Known PC versions of the two model families (the model units answer
// IsKnownVersion with them).
bool IsKnownQirPeVersion(uint16_t Version);
bool IsKnownQirTaVersion(uint16_t Version);

// The class to create for a device: Version is the PC version of request 1 sub 0.
// A plain TQir knows no version, so a job on it ends with the unknown-version error.
TQirModelClass FindModelClass(uint16_t IdClass, uint16_t Version);

// Model units register how to create their class; a class nobody registered is
// created as a plain TQir.
using TQirCreator = std::unique_ptr<TQir> (*)();
void RegisterModelClass(TQirModelClass ModelClass, TQirCreator Create);
std::unique_ptr<TQir> CreateModel(TQirModelClass ModelClass);
