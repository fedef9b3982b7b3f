#pragma once
// The text rows of the set-up base (data lists, job thread) for the program's
// two-language table; ui/uFrameTexts.h has those of the frame base and the
// password dialog.
#include <span>

#include "foundation/uLanguage1V1.h"

namespace modsetup {

std::span<const language1v1::TLanguageRes> SetupBaseTexts();

} // namespace modsetup
