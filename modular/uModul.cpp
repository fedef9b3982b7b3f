/*
 * Translates page numbers around the newest page and owns records and modules by index.
 */
#include "modular/uModul.h"

#include "device/uMemory.h"

namespace modular {

uint16_t TModul::GetRealPageNo(uint16_t v) const { return RingRealPageNo(v, FLastPageNo, EndPage()); }

uint16_t TModul::GetVirtualPageNo(uint16_t r) const { return RingVirtualPageNo(r, FLastPageNo, EndPage()); }

TRecord& TModul::Add(std::unique_ptr<TRecord> Rec)
{
    // Identity is copied once, here, so the FID fields and DiffTimeZeb must be set before records
    // are added; later changes don't reach them.
    Rec->FModulClass = int16_t(FID_Class);
    Rec->FModulVersion = int16_t(FID_Version);
    Rec->FModulSN = FID_SN;
    Rec->FModulName = FID_Name;
    Rec->FZebDiffTime = DiffTimeZeb;
    return *FItems.emplace_back(std::move(Rec));
}

TRecord* TModul::GetItem(int Index) const
{
    return Index >= 0 && Index < Count() ? FItems[size_t(Index)].get() : nullptr;
}

std::unique_ptr<TRecord> TModul::GetRecord(int Index)
{
    if (Index < 0 || Index >= Count()) return nullptr;
    // The moved-from slot stays null, so Count and the other indices hold.
    return std::move(FItems[size_t(Index)]);
}

TModul* TModuls::GetItem(int Index) const
{
    return Index >= 0 && Index < Count() ? FItems[size_t(Index)].get() : nullptr;
}

void TModuls::Delete(int Index)
{
    // Unlike taking a record, this shifts later modules down.
    if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
}

} // namespace modular
