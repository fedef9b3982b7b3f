#pragma once
// The modules of the logger being read (QirKa: its modules in bus order; Zeb
// reader: one entry per logger read since the program started), each with
// its ring memory, channel descriptions and the recordings found in it,
// newest first.
#include "modular/uChannelInfo.h"
#include "modular/uMemory.h"
#include "modular/uRecord.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace modular {

class TModul {
public:
    TChannelInfos FChannelInfos;
    uint16_t FID_Class = 0, FID_Version = 0, FID_VersionPC = 0;
    uint32_t FID_SN = 0;
    std::string FID_Name;
    uint16_t FLastPageNo = 0; // the newest page, as the module reports it
    std::unique_ptr<TMemory> FMemory;
    bool InfoOk = false;
    double DiffTimeZeb = 0; // Zeb reader: the logger's clock difference in seconds
    int32_t FLatestDay = -1; // Zeb reader: TPage::FLatestDay of its pages

    // Virtual page 0 is the oldest page (the one after the newest),
    // FEndPage the newest. 16-bit arithmetic: a newest page beyond the ring
    // maps to numbers beyond it, which the record search refuses.
    uint16_t GetRealPageNo(uint16_t VirtualPageNo) const;
    uint16_t GetVirtualPageNo(uint16_t RealPageNo) const;
    bool IsValidPageNo(uint16_t PageNo) const { return PageNo <= EndPage(); }
    uint16_t EndPage() const { return FMemory ? FMemory->GetEndPage() : 0; }

    // Copies the module's identity into the record and appends it.
    TRecord& Add(std::unique_ptr<TRecord> Rec);
    int Count() const { return static_cast<int>(FItems.size()); }
    // The record at Index while the module still holds it (null once taken).
    TRecord* GetItem(int Index) const;
    // Takes record Index out of the module (its slot stays, empty); null for
    // an index out of range or a record already taken.
    std::unique_ptr<TRecord> GetRecord(int Index);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TRecord>> FItems;
};

class TModuls {
public:
    std::string FQirName, FQirFileNameExt, FQirPassword, FQirSN, FQirRev;
    bool bGulvoAirBox = false; // QirKa reader: an air-box edition (base module of class 17)
    int LastValidZeb = 0;      // Zeb reader: loggers complete before the current read

    int Count() const { return static_cast<int>(FItems.size()); }
    TModul* GetItem(int Index) const;
    TModul& Add(std::unique_ptr<TModul> Modul) { return *FItems.emplace_back(std::move(Modul)); }
    void Delete(int Index);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TModul>> FItems;
};

} // namespace modular
