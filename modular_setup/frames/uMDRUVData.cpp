/*
 * Adds one byte of channel switches to the four-channel map of uMEKU6Data and leaves the rest to
 * the MEKU6 functions, which work on the base part of TMDRUVFields.
 */
#include "modular_setup/frames/uMDRUVData.h"

namespace modsetup {

namespace {
constexpr int16_t cMask = 78;
}

void MDRUVAddresses(TDataList& L)
{
    AddRecordAddresses(L);
    AddRange(L, 48, 71);
    L.Add(cMask);
    AddRange(L, 128, 191);
}

TMDRUVFields DecodeMDRUV(const TDataList& L)
{
    TMDRUVFields f;
    static_cast<TMEKU6Fields&>(f) = DecodeMEKU6(L);
    const uint8_t m = L.GetValue(cMask);
    for (int c = 0; c < cMEKU6Channels; ++c) f.Active[size_t(c)] = m & (1 << c);
    return f;
}

// Channels 1 and 3 active give 1 + 4 = 5; bits 4 to 7 stay 0.
uint8_t ChannelMaskByte(const std::array<bool, cMEKU6Channels>& Active)
{
    uint8_t m = 0;
    for (int c = 0; c < cMEKU6Channels; ++c)
        if (Active[size_t(c)]) m = uint8_t(m | (1 << c));
    return m;
}

void EncodeMDRUV(const TMDRUVFields& F, bool Internal, TDataList& L)
{
    EncodeMEKU6Settings(F, Internal, L);
    L.Add(cMask, ChannelMaskByte(F.Active));
    EncodeMEKU6Channels(F, L);
}

TMDRUVFields MDRUVDefaults(uint8_t Flags)
{
    TMDRUVFields d;
    // Assigns the base part only, so Active keeps its initial value, true for all channels.
    static_cast<TMEKU6Fields&>(d) = MEKU6Defaults(Flags);
    return d;
}

} // namespace modsetup
