#pragma once
// The ring memory of one module: pages 0..EndPage, each starting with a
// 12-byte header. The classes differ in page size and in the page number the
// page-read request of the old interfaces expects.
//
// | class        | page bytes        | GetTxPageNo(p)     | QirKa memory type |
// | TMemory0     | 528               | p * 4              | 0                 |
// | TMemory1     | QirKa 1056, Zeb 256 | p * 8 (QirKa), p (Zeb) | 1             |
// | TMemory2     | 1056              | p * 8 (QirKa), p (Zeb) | 2             |
// | TMemory132   | 264               | p * 2              | any other         |
//
// A QirKa TMemory1 addresses its page like TMemory2: pages of the same size
// with the same numbering, so the older page-read request reads the page
// asked for (answering 0 would read page 0 for every page).
#include "modular/uFlavour.h"

#include <cstdint>
#include <memory>

namespace modular {

class TMemory {
public:
    TMemory(TFlavour Flavour, uint16_t EndPage) : FEndPage(EndPage), FFlavour(Flavour) {}
    virtual ~TMemory() = default;

    uint16_t GetEndPage() const { return FEndPage; }
    TFlavour Flavour() const { return FFlavour; }
    uint16_t GetHeaderSize() const { return 12; }
    virtual uint16_t GetPageSize() const { return 12; }
    virtual uint16_t GetTxPageNo(uint16_t) const { return 0; }

protected:
    // Types 1 and 2: the QirKa interface counts in units of 132 bytes (an eighth of
    // the page), the Zeb logger in pages.
    uint16_t LargePageTxNo(uint16_t PageNo) const
    {
        return FFlavour == TFlavour::Zeb ? PageNo : uint16_t(PageNo * 8);
    }
    uint16_t FEndPage;
    TFlavour FFlavour;
};

class TMemory0 : public TMemory {
public:
    using TMemory::TMemory;
    uint16_t GetPageSize() const override { return 528; }
    uint16_t GetTxPageNo(uint16_t PageNo) const override { return uint16_t(PageNo * 4); }
};

class TMemory1 : public TMemory {
public:
    using TMemory::TMemory;
    uint16_t GetPageSize() const override { return FFlavour == TFlavour::Zeb ? 256 : 1056; }
    uint16_t GetTxPageNo(uint16_t PageNo) const override { return LargePageTxNo(PageNo); }
};

class TMemory2 : public TMemory {
public:
    using TMemory::TMemory;
    uint16_t GetPageSize() const override { return 1056; }
    uint16_t GetTxPageNo(uint16_t PageNo) const override { return LargePageTxNo(PageNo); }
};

class TMemory132 : public TMemory {
public:
    using TMemory::TMemory;
    uint16_t GetPageSize() const override { return 264; }
    uint16_t GetTxPageNo(uint16_t PageNo) const override { return uint16_t(PageNo * 2); }
};

// The memory of a module with EndPage as its highest page. The QirKa reader
// chooses by the memory-type byte alone (0, 1, 2, anything else TMemory132);
// the Zeb reader takes TMemory2 for module class 102 and otherwise chooses by
// the memory type.
std::unique_ptr<TMemory> GetMemoryClassByType(TFlavour Flavour, uint16_t ModuleClass, uint16_t ModuleVersion,
                                              uint8_t MemType, uint16_t EndPage);
// The memory-type byte of a memory: 0, 1, 2, else 132.
uint8_t GetMemoryType(const TMemory& Memory);

} // namespace modular
