/*
 * Turns the text list into one handle object per entry and into translation rows, then joins those
 * rows with the exception texts. The joined table is built on the first call and kept for the life
 * of the program, so the returned span stays valid.
 */
#include "setup/shock/uShockTexts.h"

#include <vector>

#include "foundation/uExceptionTexts.h"

namespace shock {

#define SHOCK_TEXTS_DEFINE(Name, DEU, ENG, FRA) TResString Name(DEU);
SHOCK_TEXTS(SHOCK_TEXTS_DEFINE)
#undef SHOCK_TEXTS_DEFINE

namespace {
// The list passes German first but a row stores English first, so the arguments change places
// here; each row finds its text by the address of the handle.
#define SHOCK_TEXTS_ROW(Name, DEU, ENG, FRA) {&Name, ENG, DEU, FRA},
const TLanguageRes cRows[] = {SHOCK_TEXTS(SHOCK_TEXTS_ROW)};
#undef SHOCK_TEXTS_ROW
} // namespace

std::span<const TLanguageRes> ShockLanguageTable()
{
    static const std::vector<TLanguageRes> rows = [] {
        std::vector<TLanguageRes> r(std::begin(cRows), std::end(cRows));
        const auto errors = ExceptionLanguageTable();
        r.insert(r.end(), errors.begin(), errors.end());
        return r;
    }();
    return rows;
}

} // namespace shock
