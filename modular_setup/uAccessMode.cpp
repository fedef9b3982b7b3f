/*
 * Maps the stored number to a mode by testing zero, then the internal code, then the debug code,
 * and narrows debug for single frames.
 */
#include "modular_setup/uAccessMode.h"

#include <string>

#include "foundation/uInstallConfig.h"

namespace modsetup {

TAccessMode AccessModeOf(int iRegIntern)
{
    if (iRegIntern == 0) return TAccessMode::Normal;
    // Tested before the debug code, so internal wins if both settings are equal.
    if (IsInternAccessCode(iRegIntern)) return TAccessMode::Intern;
    if (InstallCodeMatches("Access", "DebugCode", std::to_string(iRegIntern))) return TAccessMode::Debug;
    return TAccessMode::ReadOnly;
}

TAccessMode FrameAccessMode(TAccessMode Mode, uint16_t ModuleClass)
{
    if (Mode == TAccessMode::Debug && ModuleClass != 14) return TAccessMode::Intern;
    return Mode;
}

} // namespace modsetup
