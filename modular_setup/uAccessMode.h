#pragma once
// The access mode of the modular set-up and its frames. The registry value
// "intern" selects it: 0 normal, the internal-mode access code internal, the
// debug-mode access code debug, anything else read only. The two codes are
// installation settings ([Access] InternCode and DebugCode of
// qir_install.ini), compared here only; the mode, never a code, goes on to the
// window and the frames.
#include <cstdint>

namespace modsetup {

enum class TAccessMode { Normal, Intern, Debug, ReadOnly };

// The value "intern" takes in memory in read-only mode.
constexpr int cReadOnlyIntern = 65535;

TAccessMode AccessModeOf(int iRegIntern);

// What a frame of this module class gets: the debug mode reaches only frames
// of class 14; the others get the internal mode instead.
TAccessMode FrameAccessMode(TAccessMode Mode, uint16_t ModuleClass);

} // namespace modsetup
