#pragma once
// The text rows of the frame base and the password dialog for the program's
// two-language table.
#include <span>

#include "foundation/uLanguage1V1.h"

namespace modsetup {

std::span<const language1v1::TLanguageRes> FrameBaseTexts();

} // namespace modsetup
