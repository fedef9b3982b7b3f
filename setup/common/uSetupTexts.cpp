/*
 * Expands the text list of the header twice: once to define each handle with its German text, once
 * to build the table that pairs each handle with its three wordings. Since both come from one
 * list, a handle cannot be defined without a table row.
 */
#include "setup/common/uSetupTexts.h"

// The macro has to take all four columns of the list even though it uses just the handle and the
// German text.
#define QIRPE_SETUP_DEFINE(Name, DEU, ENG, FRA) TResString Name(DEU);
QIRPE_SETUP_TEXTS(QIRPE_SETUP_DEFINE)
#undef QIRPE_SETUP_DEFINE

namespace {
// The row order differs from the list: English comes before German here. Swapping the arguments
// would still compile and show the wrong language.
#define QIRPE_SETUP_ROW(Name, DEU, ENG, FRA) {&Name, ENG, DEU, FRA},
// Rows hold the addresses of the handles, so the handles have to be declared before this point.
const TLanguageRes cRows[] = {QIRPE_SETUP_TEXTS(QIRPE_SETUP_ROW)};
#undef QIRPE_SETUP_ROW
} // namespace

// The span refers to the static array and copies nothing, so it stays valid for the whole run of
// the program.
std::span<const TLanguageRes> QirPeSetupLanguageTable() { return cRows; }
