/*
 * Builds card images in memory and writes them to disk. PutUnit lays out one unit; PutHeaderUnit
 * and WriteCardRecording both go through it, the first with an encoded header page, the second
 * with each page of a recording made in a temporary ring. Save writes the whole buffer, including
 * units never filled.
 */
#include "sim/SimCardFile.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace sim {

namespace {
void Put16(uint8_t* p, uint16_t w)
{
    p[0] = uint8_t(w);
    p[1] = uint8_t(w >> 8);
}
} // namespace

void TSimCardFile::PutUnit(int k, const TSimCardIdentity& Id, uint16_t PageNo, const uint8_t* Page)
{
    uint8_t* u = Unit(k);
    std::memset(u, 0, cCardUnitSize);
    Put16(u, 0xE001);
    Put16(u + 68, Id.Class);
    Put16(u + 70, Id.Ver);
    Put16(u + 72, Id.VerPc);
    for (int i = 0; i < 4; ++i) u[74 + i] = uint8_t(Id.SN >> (8 * i));
    Put16(u + 78, Id.MaskA);
    Put16(u + 80, Id.MaskB);
    // Runs after the identity fields, so it can override them, but before the page number, page
    // and end mark are put in.
    if (Id.Snapshot) Id.Snapshot(u);
    u[474] = 0x82;
    // The page number takes the upper 13 bits, high byte first unlike Put16: page 300 gives 2400 =
    // 0x0960, stored as 09 60.
    const uint16_t w = uint16_t(PageNo << 3);
    u[475] = uint8_t(w >> 8);
    u[476] = uint8_t(w);
    std::memcpy(u + 478, Page, cPageSize);
    Put16(u + 1534, 0xE003);
}

void TSimCardFile::PutHeaderUnit(int k, const TSimCardIdentity& Id, uint16_t PageNo, uint8_t Flags, uint64_t RawTime,
                                 uint16_t StartPage)
{
    TPageEncoder e;
    e.Header(Flags, RawTime, StartPage);
    PutUnit(k, Id, PageNo, e.Bytes().data());
}

void TSimCardFile::Save(const std::string& FileName) const
{
    std::ofstream f(FileName, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(FBytes.data()), std::streamsize(FBytes.size()));
    if (!f) throw std::runtime_error("cannot write " + FileName);
}

TSimRecording WriteCardRecording(TSimCardFile& Card, int FirstUnit, const TSimCardIdentity& Id,
                                 TSimPageFormat Format, uint16_t FirstPage, int64_t StartTime,
                                 const std::vector<TSimSample>& Samples, int MaxPerPage)
{
    TSimRing ring(8191);
    const TSimRecording r = WriteRecording(ring, Format, FirstPage, StartTime, Samples, MaxPerPage);
    // Checked before the first PutUnit, so a recording that is too long leaves the card untouched.
    if (FirstUnit + r.Pages > Card.Units()) throw std::length_error("recording does not fit the card file");
    uint16_t page = FirstPage;
    for (int j = 0; j < r.Pages; ++j) {
        Card.PutUnit(FirstUnit + j, Id, page, ring.Page(page));
        page = ring.Next(page);
    }
    return r;
}

void PutFloat3(uint8_t* p, float Value)
{
    // 1.0f is 0x3F800000 and becomes 00 80 3F; the lowest 8 mantissa bits are dropped.
    const uint32_t bits = std::bit_cast<uint32_t>(Value);
    p[0] = uint8_t(bits >> 8);
    p[1] = uint8_t(bits >> 16);
    p[2] = uint8_t(bits >> 24);
}

} // namespace sim
