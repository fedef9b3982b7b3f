#pragma once
// The main window's rows of the program's two-language text table.
#include <span>

#include "foundation/uLanguage1V1.h"

namespace modsetup {

std::span<const language1v1::TLanguageRes> MainWindowTexts();

} // namespace modsetup
