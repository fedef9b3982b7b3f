/*
 * Defines the text handles and builds the language table by expanding the header's one list twice.
 */
#include "setup/qirta/uQirTaPagesTexts.h"

#define QIRTA_PAGES_DEFINE(Name, DEU, ENG, FRA) TResString Name(DEU);
QIRTA_PAGES_TEXTS(QIRTA_PAGES_DEFINE)
#undef QIRTA_PAGES_DEFINE

namespace {
// English comes before German here, unlike in the list.
#define QIRTA_PAGES_ROW(Name, DEU, ENG, FRA) {&Name, ENG, DEU, FRA},
const TLanguageRes cRows[] = {QIRTA_PAGES_TEXTS(QIRTA_PAGES_ROW)};
#undef QIRTA_PAGES_ROW
} // namespace

std::span<const TLanguageRes> QirTaPagesLanguageTable() { return cRows; }
