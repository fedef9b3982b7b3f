#pragma once
// Which module memories a reader understands: a module is read when its PC
// version is at most the ceiling of its class for that reader.
#include "modular/uFlavour.h"

#include <cstdint>

namespace modular {

bool IsVersionSupported(TFlavour Flavour, uint16_t ModuleClass, uint16_t PCVersion);
// Every base module class is accepted.
inline bool IsBaseClassSupported(uint16_t) { return true; }

} // namespace modular
