#pragma once
// The set-up program of the modular logger moves configuration between its
// frames and the modules' parameter memories (256 bytes each) as lists of
// single bytes: TData (one address and its byte) in a frame's TDataList, and
// the identities of the detected modules (TModuleVersion) in a
// TModuleVersionList, in bus order: 0 the base module, 1 the interface, 2..
// the plug-in modules 1.. .
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/uResString.h"

namespace modsetup {

extern TResString rsAddressNotFound; // "EEPROM-Adresse $ "%s" nicht gefunden !"

// A list that owns its items: clearing the list or deleting an item frees it,
// so an item is never in two lists. An index outside the list raises
// std::out_of_range.
template <class TItem>
class TOwnedItems {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TItem* GetItem(int Index) const
    {
        if (Index < 0 || Index >= Count()) throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
        return FItems[static_cast<size_t>(Index)].get();
    }
    TItem* Add(std::unique_ptr<TItem> Item)
    {
        FItems.push_back(std::move(Item));
        return FItems.back().get();
    }
    void Delete(int Index)
    {
        GetItem(Index);
        FItems.erase(FItems.begin() + Index);
    }
    void Clear() { FItems.clear(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<std::unique_ptr<TItem>> FItems;
};

// One parameter byte. A negative address is a pseudo address that the job
// thread turns into a clock value or a command (base module: -1 set the
// clock, -2..-7 the clock fields; interface: -1 the reset command).
class TData {
public:
    explicit TData(int16_t Addr) : FAddr(Addr) {}
    // A wider value is cut to its low 8 bits.
    TData(int16_t Addr, int Value) : FAddr(Addr), FValue(static_cast<uint8_t>(Value & 0xFF)) {}
    int16_t FAddr;
    uint8_t FValue = 0;
};

// The address of a missing item (a plain error, not EQir): the window shows it.
class EAddressNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TDataList : public TOwnedItems<TData> {
public:
    TData* Add(int16_t Addr) { return TOwnedItems::Add(std::make_unique<TData>(Addr)); }
    TData* Add(int16_t Addr, int Value) { return TOwnedItems::Add(std::make_unique<TData>(Addr, Value)); }
    using TOwnedItems::Add;
    // The value of the first item with this address; EAddressNotFound with the
    // address in hexadecimal (at least two digits; a negative one as its 32-bit
    // two's complement) when none has it.
    uint8_t GetValue(int16_t Addr) const;
};

// The identity of one detected module. FModulePW holds the password one byte
// per character (see the job thread).
class TModuleVersion {
public:
    TModuleVersion(uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion, std::string ModulePW)
        : FModuleClass(ModuleClass), FModuleVersion(ModuleVersion), FModulePCVersion(ModulePCVersion),
          FModulePW(std::move(ModulePW))
    {
    }
    uint16_t FModuleClass;
    uint16_t FModuleVersion;
    uint16_t FModulePCVersion;
    std::string FModulePW;
};

class TModuleVersionList : public TOwnedItems<TModuleVersion> {
public:
    using TOwnedItems::Add;
    TModuleVersion* Add(uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion, const std::string& PW)
    {
        return TOwnedItems::Add(std::make_unique<TModuleVersion>(ModuleClass, ModuleVersion, ModulePCVersion, PW));
    }
};

// A version word as the frames show it: the two bytes in decimal with a point
// (256 "1.0", 276 "1.20", 530 "2.18").
std::string ModuleVersionText(uint16_t Version);

} // namespace modsetup
