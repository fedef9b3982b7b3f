/*
 * Writes the German or English wording of each row into its handle; the foundation's and the error
 * texts go first, so a program's own row for the same handle wins.
 */
#include "foundation/uLanguage1V1.h"

#include "foundation/uExceptionTexts.h"

namespace language1v1 {

int CurrentLanguage = -1;

int ResolveLanguage(int Language)
{
    if (Language == 0 || Language == 1) return Language;
    return UserPrimaryLanguage() == LANG_GERMAN_ID ? 0 : 1;
}

int ApplyLanguage(std::span<const TLanguageRes> Table, int Language)
{
    CurrentLanguage = ResolveLanguage(Language);
    for (const auto& row : Table) PatchResString(row.P, CurrentLanguage == 0 ? row.G : row.E);
    return CurrentLanguage;
}

int ApplyProgramLanguage(std::span<const TLanguageRes> Table, int Language)
{
    // Settled first, since 2 would reach the three-language functions as French.
    const int two = ResolveLanguage(Language);
    ApplyFoundationLanguage(two);
    ApplyLanguageTexts(ExceptionLanguageTable(), two);
    return ApplyLanguage(Table, two);
}

} // namespace language1v1
