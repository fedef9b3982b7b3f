#pragma once
// The ring memory of the small loggers: pages 0..EndPage written in ascending
// order, wrapping to page 0. "Virtual" numbers count from the oldest page (0)
// in recording order; "real" numbers are the device's page addresses.
#include <cstdint>
#include <memory>

// The page maps of a ring 0..EndPage whose newest page is LastPageNo, in the
// 16-bit unsigned arithmetic the devices number their pages with.
uint16_t RingRealPageNo(uint16_t VirtualPageNo, uint16_t LastPageNo, uint16_t EndPage);
uint16_t RingVirtualPageNo(uint16_t RealPageNo, uint16_t LastPageNo, uint16_t EndPage);
// False when PageNo is 0; else PageNo - 1 and true.
bool DecPageNo(uint16_t& PageNo);

class TMemory {
public:
    explicit TMemory(uint16_t EndPage) : FEndPage(EndPage) {}
    virtual ~TMemory() = default;

    virtual uint16_t GetPageSize() = 0;
    // The page number to send in a transfer request for real page PageNo.
    virtual uint16_t GetTxPageNo(uint16_t PageNo) = 0;

    uint16_t GetEndPage() const { return FEndPage; }
    uint16_t GetRealPageNo(uint16_t VirtualPageNo) const;
    uint16_t GetVirtualPageNo(uint16_t RealPageNo) const;
    bool IsValidPageNo(uint16_t PageNo) const { return PageNo <= FEndPage; }

    // The real number of the page written last. A number outside the ring (as a
    // faulty device may report) is refused and the old value kept: the mapping
    // would otherwise address pages that do not exist.
    bool SetLastPageNo(uint16_t PageNo);
    uint16_t GetLastPageNo() const { return FLastPageNo; }

protected:
    uint16_t FEndPage;
    uint16_t FLastPageNo = 0;
};

// The map the readers of QirPe, QirSu and QirTa use: 1056-byte pages, addressed
// by their real number.
class TMemory2 : public TMemory {
public:
    using TMemory::TMemory;
    uint16_t GetPageSize() override { return 1056; }
    uint16_t GetTxPageNo(uint16_t PageNo) override { return PageNo; }
};

// The class of memory map a reader creates, as a constructor of it.
using TMemoryClass = std::unique_ptr<TMemory> (*)(uint16_t EndPage);
TMemoryClass GetMemoryClass();
