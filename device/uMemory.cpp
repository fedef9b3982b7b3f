/*
 * Converts page numbers between recording order and device addresses by splitting the ring just
 * behind its newest page.
 */
#include "device/uMemory.h"

uint16_t RingRealPageNo(uint16_t v, uint16_t Last, uint16_t End)
{
    // span counts the pages above the newest one, which come first in virtual order. With End 9
    // and Last 3 it is 6, so v = 0 gives page 4, v = 6 gives page 0 and v = 9 gives page 3.
    const uint16_t span = static_cast<uint16_t>(End - Last);
    if (v < span) return static_cast<uint16_t>(v + Last + 1);
    return static_cast<uint16_t>(v - span);
}

uint16_t RingVirtualPageNo(uint16_t r, uint16_t Last, uint16_t End)
{
    // Exact inverse of RingRealPageNo: in the same ring r = 4 gives 0 and r = 3 gives 9.
    if (r > Last) return static_cast<uint16_t>(r - Last - 1);
    return static_cast<uint16_t>(End + r - Last);
}

bool DecPageNo(uint16_t& PageNo)
{
    if (PageNo == 0) return false;
    --PageNo;
    return true;
}

uint16_t TMemory::GetRealPageNo(uint16_t v) const { return RingRealPageNo(v, FLastPageNo, FEndPage); }

uint16_t TMemory::GetVirtualPageNo(uint16_t r) const { return RingVirtualPageNo(r, FLastPageNo, FEndPage); }

bool TMemory::SetLastPageNo(uint16_t PageNo)
{
    if (!IsValidPageNo(PageNo)) return false;
    FLastPageNo = PageNo;
    return true;
}

namespace {
std::unique_ptr<TMemory> CreateMemory2(uint16_t EndPage)
{
    return std::make_unique<TMemory2>(EndPage);
}
} // namespace

TMemoryClass GetMemoryClass()
{
    return &CreateMemory2;
}
