#pragma once
// The two-language tables (German and English) of the modular-logger programs.
// They leave the date, time and number formats as they are (the start routine
// loads the user's) and switch no chart texts; the start routine gives them the
// suite's message and error rows.
#include <span>

#include "foundation/uLanguage1V2.h"

namespace language1v1 {

struct TLanguageRes {
    TResString* P; // may be null: the row is skipped
    const char* G; // German, index 0
    const char* E; // English, index 1
};

// The index chosen by the last ApplyLanguage of this generation; -1 until then.
extern int CurrentLanguage;

using ::LoadResText;
using ::PatchResString;
// 0 and 1 as they are; any other value (2 too): German when the user's language is German, else English.
int ResolveLanguage(int Language);
int ApplyLanguage(std::span<const TLanguageRes> Table, int Language);
// What a two-language program applies at start: the foundation's rows (the
// message boxes) and the device error texts in the same language, then
// Table; the formats stay. Returns the language applied (0 or 1).
int ApplyProgramLanguage(std::span<const TLanguageRes> Table, int Language);

} // namespace language1v1
