#pragma once
// Card data files ("qir.dat") as a card-recording logger writes them, for the
// card reader's tests and test driver: units of 1536 bytes with marks, the
// identity and settings snapshot, the page number and one memory page.
// Units not written stay cleared (all zero).
#include "sim/SimPageEncoder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sim {

constexpr int cCardUnitSize = 1536;

struct TSimCardIdentity {
    uint16_t Class = 0x6606;
    uint16_t Ver = 0x0122;
    uint16_t VerPc = 0x0122;
    uint32_t SN = 0;
    uint16_t MaskA = 0;
    uint16_t MaskB = 0xFFFF;
    // Further snapshot bytes (the unit is passed whole, offsets as on the card).
    std::function<void(uint8_t* Unit)> Snapshot;
};

class TSimCardFile {
public:
    explicit TSimCardFile(int Units) : FBytes(size_t(Units) * cCardUnitSize, 0) {}
    int Units() const { return int(FBytes.size() / cCardUnitSize); }
    uint8_t* Unit(int k) { return &FBytes[size_t(k) * cCardUnitSize]; }
    const std::vector<uint8_t>& Bytes() const { return FBytes; }

    // One written unit with its marks, snapshot, page number and page.
    void PutUnit(int k, const TSimCardIdentity& Id, uint16_t PageNo, const uint8_t* Page);
    // A unit with only the page header (flags, time in clock units, start page).
    void PutHeaderUnit(int k, const TSimCardIdentity& Id, uint16_t PageNo, uint8_t Flags, uint64_t RawTime,
                       uint16_t StartPage);
    void Save(const std::string& FileName) const;

private:
    std::vector<uint8_t> FBytes;
};

// Lays a recording of samples over units from FirstUnit on, its pages numbered
// from FirstPage (wrapping from 8191 to 0), as WriteRecording lays them over a
// ring. Returns what the pages occupy; the units are FirstUnit .. FirstUnit +
// Pages - 1.
TSimRecording WriteCardRecording(TSimCardFile& Card, int FirstUnit, const TSimCardIdentity& Id,
                                 TSimPageFormat Format, uint16_t FirstPage, int64_t StartTime,
                                 const std::vector<TSimSample>& Samples, int MaxPerPage = 0);

// The 3-byte float form of the snapshot (bits 8-31 of the float, low byte first).
void PutFloat3(uint8_t* p, float Value);

} // namespace sim
