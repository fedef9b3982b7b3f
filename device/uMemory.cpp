#include "device/uMemory.h"

// Computed in 16-bit unsigned arithmetic, as the device numbers its pages.
uint16_t TMemory::GetRealPageNo(uint16_t v) const
{
    const uint16_t span = static_cast<uint16_t>(FEndPage - FLastPageNo);
    if (v < span) return static_cast<uint16_t>(v + FLastPageNo + 1);
    return static_cast<uint16_t>(v - span);
}

uint16_t TMemory::GetVirtualPageNo(uint16_t r) const
{
    if (r > FLastPageNo) return static_cast<uint16_t>(r - FLastPageNo - 1);
    return static_cast<uint16_t>(FEndPage + r - FLastPageNo);
}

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
