/*
 * Turns raw logger page bytes into header fields and times for the decoders derived from the page
 * class. Reads go through one shared cursor, which the header getters move themselves, so a packet
 * decoder must set the position again after calling one. Decoded values leave through the assigned
 * targets or the program-wide defaults.
 */
#include "readers/uPage.h"

#include "device/uBufferData.h"
#include "device/uFastDataQirTa.h"
#include "device/uQir.h"
#include "device/uQirPe.h"
#include "device/uQirTa.h"
#include "readers/uPageQirPe.h"
#include "readers/uPageQirTa.h"

TPage::TPage() = default;

void TPage::New(uint16_t No, const uint8_t* pBytes, uint16_t Amount)
{
    FNo = No;
    FMemory = pBytes;
    // A null buffer gets size 0, so each read yields 0xFF without touching the pointer.
    FSize = pBytes ? Amount : 0;
    FPosition = 0;
}

uint8_t TPage::ByteAt(int Index) const
{
    if (Index < 0 || Index >= FSize) return 0xFF;
    return FMemory[Index];
}

uint8_t TPage::ReadByte()
{
    uint8_t b = ByteAt(FPosition);
    if (FPosition < FSize) ++FPosition;
    return b;
}

uint16_t TPage::ReadWord()
{
    // Two statements fix the read order; operands of a single | expression could be evaluated in
    // either order.
    uint8_t lo = ReadByte();
    uint8_t hi = ReadByte();
    return static_cast<uint16_t>(lo | hi << 8);
}

int16_t TPage::ReadSmallint() { return static_cast<int16_t>(ReadWord()); }

int64_t TPage::ReadRawTime()
{
    uint64_t high = ReadByte();
    uint32_t low = 0;
    for (int i = 0; i < 4; ++i) low |= uint32_t(ReadByte()) << (8 * i);
    // Packet times overwrite this too, not just the header time.
    FPageTime = low;
    return static_cast<int64_t>(high << 32 | low);
}

uint8_t TPage::GetOvfCnt()
{
    FPosition = 0;
    return ReadByte() >> 6;
}

bool TPage::IsValid() { return GetOvfCnt() < 3; }

bool TPage::IsStartPage()
{
    FPosition = 0;
    // Erased 0xFF also passes this test, so the result means something only when IsValid holds.
    return (ReadByte() & 0x20) != 0;
}

uint16_t TPage::GetStartPageNo()
{
    FPosition = 6;
    return ReadWord();
}

int64_t TPage::GetTime(bool bPageTime)
{
    if (bPageTime) FPosition = 1;
    // With the default factor of 1000, a raw unit is 1/1024 s: raw 1024 gives 1,024,000 ticks.
    return ReadRawTime() * TicksPerRaw();
}

TBufferDataList& TPage::Out() { return Buffers ? *Buffers : ReadBufferList(); }

TQir* TPage::ActiveModel() { return Model ? Model : QirList().Active(); }

TFastData& TPage::FastOut() { return Fast ? *Fast : FastData(); }

void TPage::Store(uint32_t Channel, int16_t Value, int64_t Time) { Out().AddData(Channel, Time, Value); }

namespace {
template <class T>
std::unique_ptr<TPage> Make()
{
    return std::make_unique<T>();
}
} // namespace

TPageClass GetPageClass(uint16_t IdClass, uint16_t Version)
{
    switch (IdClass) {
    case 0x6601:
        // For example, 0x0305 selects V1 and 0x0306 selects V3.
        return Version < 0x0306 ? &Make<TPage_V1> : &Make<TPage_V3>;
    case 0x6606:
    case 0x6607:
        return Version < 0x011F ? &Make<TPageQirTa_V1> : &Make<TPageQirTa_V2>;
    default:
        return &Make<TPage>;
    }
}

void ModelSetLimit(TQir* Model, uint8_t ch, uint8_t AL, uint8_t RL, float Limit1, float Limit2)
{
    // A null model fails both casts, so the call does nothing.
    if (auto* ta = dynamic_cast<TQirTa*>(Model)) ta->SetLimit(ch, AL, RL, Limit1, Limit2);
    else if (auto* pe = dynamic_cast<TQirPe*>(Model)) pe->SetLimit(ch, AL, RL, Limit1, Limit2);
}

void ModelClearLimits(TQir* Model)
{
    if (auto* ta = dynamic_cast<TQirTa*>(Model)) ta->ClearLimits();
    else if (auto* pe = dynamic_cast<TQirPe*>(Model)) pe->ClearLimits();
}
