/*
 * Defines the text handles and joins their rows with those of two other tables into the one
 * language table of the program.
 */
#include "setup/qirta/uQirTaSetupTexts.h"

#include <vector>

#include "setup/qirta/uQirTaPagesTexts.h"
#include "setup/common/uSetupTexts.h"

#define QIRTA_SETUP_DEFINE(Name, DEU, ENG, FRA) TResString Name(DEU);
QIRTA_SETUP_TEXTS(QIRTA_SETUP_DEFINE)
#undef QIRTA_SETUP_DEFINE

namespace {
// The list gives German first but the row takes English first; swapping them would mix up the
// languages.
#define QIRTA_SETUP_ROW(Name, DEU, ENG, FRA) {&Name, ENG, DEU, FRA},
const TLanguageRes cRows[] = {QIRTA_SETUP_TEXTS(QIRTA_SETUP_ROW)};
#undef QIRTA_SETUP_ROW
} // namespace

std::span<const TLanguageRes> QirTaSetupLanguageTable()
{
    // Built on the first call and kept, so that the returned span stays valid.
    static const std::vector<TLanguageRes> rows = [] {
        std::vector<TLanguageRes> r;
        for (const TLanguageRes& x : QirPeSetupLanguageTable()) r.push_back(x);
        for (const TLanguageRes& x : cRows) r.push_back(x);
        for (const TLanguageRes& x : QirTaPagesLanguageTable()) r.push_back(x);
        return r;
    }();
    return rows;
}
