/*
 * Chooses the page layout class for a module and maps a memory object back to a type byte.
 */
#include "modular/uMemory.h"

namespace modular {

std::unique_ptr<TMemory> GetMemoryClassByType(TFlavour Flavour, uint16_t ModuleClass, uint16_t,
                                              uint8_t MemType, uint16_t EndPage)
{
    // Tested before the switch because this class ignores MemType.
    if (Flavour == TFlavour::Zeb && ModuleClass == 102) return std::make_unique<TMemory2>(Flavour, EndPage);
    switch (MemType) {
    case 0: return std::make_unique<TMemory0>(Flavour, EndPage);
    case 1: return std::make_unique<TMemory1>(Flavour, EndPage);
    case 2: return std::make_unique<TMemory2>(Flavour, EndPage);
    default: return std::make_unique<TMemory132>(Flavour, EndPage);
    }
}

uint8_t GetMemoryType(const TMemory& Memory)
{
    if (dynamic_cast<const TMemory0*>(&Memory)) return 0;
    if (dynamic_cast<const TMemory1*>(&Memory)) return 1;
    if (dynamic_cast<const TMemory2*>(&Memory)) return 2;
    // Not always the byte passed in: a memory made from MemType 7 reports 132.
    return 132;
}

} // namespace modular
