/*
 * Expands the text list twice, once into the string objects with German as their initial text and
 * once into the table that pairs each object with both languages. Both expansions come from the
 * same list, so they cannot drift apart.
 */
#include "modular/zeb/uZebSetupTexts.h"

// The English argument is unused here; it enters through the language table.
#define ZEB_SETUP_DEFINE(Name, DEU, ENG) TResString Name(DEU);
ZEB_SETUP_TEXTS(ZEB_SETUP_DEFINE)
#undef ZEB_SETUP_DEFINE

std::span<const language1v1::TLanguageRes> ZebSetupLanguageTable()
{
#define ZEB_SETUP_ROW(Name, DEU, ENG) {&Name, DEU, ENG},
    // Static, because the returned span only points at the array and would dangle if the rows were
    // local to the call. The rows hold the addresses of the strings, not copies, so a language
    // change can reach the objects themselves.
    static const language1v1::TLanguageRes rows[] = {ZEB_SETUP_TEXTS(ZEB_SETUP_ROW)};
#undef ZEB_SETUP_ROW
    return rows;
}
