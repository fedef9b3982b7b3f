/*
 * Defines the text handles of the header's list and builds, once on the first call, one language
 * table: these rows, then the QirPe set-up's, then the pages'.
 */
#include "setup/qirwe/uQirWeSetupTexts.h"

#include "setup/common/uSetupTexts.h"
#include "setup/qirwe/uQirWePagesTexts.h"

#define QIRWE_SETUP_DEFINE(Name, DEU, ENG, FRA) TResString Name(DEU);
QIRWE_SETUP_TEXTS(QIRWE_SETUP_DEFINE)
#undef QIRWE_SETUP_DEFINE

std::span<const TLanguageRes> QirWeSetupLanguageTable()
{
// A table row takes English before German, while the list has German first.
#define QIRWE_SETUP_ROW(Name, DEU, ENG, FRA) {&Name, ENG, DEU, FRA},
    static const std::vector<TLanguageRes> rows = [] {
        std::vector<TLanguageRes> r{QIRWE_SETUP_TEXTS(QIRWE_SETUP_ROW)};
        for (const TLanguageRes& q : QirPeSetupLanguageTable()) r.push_back(q);
        for (const TLanguageRes& q : qirwe::QirWePagesLanguageTable()) r.push_back(q);
        return r;
    }();
#undef QIRWE_SETUP_ROW
    return rows;
}
