/*
 * Decides by a table lookup whether a reader can read a module: the class selects a pair of
 * highest PC versions, and the reader's flavour picks one of the two.
 */
#include "modular/uVersion.h"

namespace modular {

namespace {
// Below every uint16_t, so even version 0 fails the comparison.
constexpr int cNone = -1;      // not supported
// One above the largest uint16_t, so version 0xFFFF still passes.
constexpr int cAny = 0x10000;  // every version

// The ceiling of a module class: {QirKa reader, Zeb reader}.
struct TCeiling {
    int QirKa, Zeb;
};

TCeiling Ceiling(uint16_t ModuleClass)
{
    switch (ModuleClass) {
    case 0: case 5: case 6: case 7: case 9: case 10: case 11: case 13: case 14: return {0x0100, 0x0100};
    case 16: case 17: case 18: case 20: return {0x0100, cNone};
    case 1: return {0x0212, 0x0100};
    case 2: return {0x0122, 0x0114};
    case 3: return {0x0114, 0x0100};
    case 4: return {0x0108, 0x0100};
    case 8: return {0x0118, 0x0100};
    case 12: return {0x0114, 0x0114};
    case 15: return {0x0104, cNone};
    case 100: case 101: case 102: return {cNone, cAny};
    default: return {cNone, cNone};
    }
}
} // namespace

bool IsVersionSupported(TFlavour Flavour, uint16_t ModuleClass, uint16_t PCVersion)
{
    const TCeiling c = Ceiling(ModuleClass);
    return int(PCVersion) <= (Flavour == TFlavour::Zeb ? c.Zeb : c.QirKa);
}

} // namespace modular
