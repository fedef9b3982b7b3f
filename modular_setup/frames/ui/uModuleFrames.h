#pragma once
// Every module frame of the program. A frame joins with one line in
// uModuleFrames.cpp (its name in the registration table, its class and its
// text rows); RegisterModuleFrames(ModuleFrameClasses()) at start then files
// it under every (class, PC version) the table gives it, in the table's order.
#include <span>

#include "foundation/uLanguage1V1.h"
#include "modular_setup/ui/uFrameClassList.h"

namespace modsetup {

// The frames built so far, by their names in the registration table.
const TFrameClassRefs& ModuleFrameClasses();

// The program's two-language text table: the set-up base, the frame base and
// the password dialog, the main window and every module frame.
std::span<const language1v1::TLanguageRes> QirKaSetupLanguageTable();

} // namespace modsetup
