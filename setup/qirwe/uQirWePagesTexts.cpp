/*
 * Expands the text list twice, into the handles and into the table rows that point to them.
 */
#include "setup/qirwe/uQirWePagesTexts.h"

namespace qirwe {

#define QIRWE_PAGES_DEFINE(Name, DEU, ENG, FRA) TResString Name(DEU);
QIRWE_PAGES_TEXTS(QIRWE_PAGES_DEFINE)
#undef QIRWE_PAGES_DEFINE

namespace {
// The row takes English before German, unlike the list, so the arguments are swapped here.
#define QIRWE_PAGES_ROW(Name, DEU, ENG, FRA) {&Name, ENG, DEU, FRA},
const TLanguageRes cRows[] = {QIRWE_PAGES_TEXTS(QIRWE_PAGES_ROW)};
#undef QIRWE_PAGES_ROW
} // namespace

std::span<const TLanguageRes> QirWePagesLanguageTable() { return cRows; }

std::vector<TResString*> QirWePagesTexts()
{
    std::vector<TResString*> r;
    for (const TLanguageRes& row : cRows) r.push_back(row.PTR);
    return r;
}

} // namespace qirwe
