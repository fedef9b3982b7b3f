#pragma once
// The readers of the modular family: the QirKa reader (a logger of plug-in
// modules, 64-bit channel masks) and the Zeb reader (one module per logger,
// 32-bit channel masks). The memory model is one library; where the two
// readers differ, the objects carry the flavour they were made for.
#include <cstdint>

namespace modular {

enum class TFlavour : uint8_t { QirKa, Zeb };

// The channel masks a reader holds: all 64 bits (QirKa) or the low 32 (Zeb).
inline int64_t FitMask(TFlavour Flavour, int64_t Mask)
{
    return Flavour == TFlavour::Zeb ? int64_t(uint64_t(Mask) & 0xFFFFFFFFu) : Mask;
}
// The highest channel number a reader holds.
inline int MaxChannel(TFlavour Flavour) { return Flavour == TFlavour::Zeb ? 31 : 63; }

} // namespace modular
