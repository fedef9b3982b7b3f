#pragma once
// The rows of the suite's language tables as text, for the window tests: the
// build runs the dumpers of this folder, which write them into files that
// shown::SuiteGermanRows() (foundation/tests/ui/ShownTexts.h) reads. Two
// dumpers, since two programs' window classes share a name and cannot be
// linked into one executable.
#include <span>
#include <vector>

#include "foundation/uLanguage1V1.h"
#include "foundation/uLanguage1V2.h"

namespace suitetexts {

struct TSuiteRow {
    const char* G;
    const char* E;
    const char* F; // null in a two-language table
};

inline void AddRows(std::vector<TSuiteRow>& To, std::span<const TLanguageRes> Table)
{
    for (const TLanguageRes& r : Table) To.push_back({r.DEU, r.ENG, r.FRA});
}
inline void AddRows(std::vector<TSuiteRow>& To, std::span<const language1v1::TLanguageRes> Table)
{
    for (const language1v1::TLanguageRes& r : Table) To.push_back({r.G, r.E, nullptr});
}

// The rows this dumper knows (each dumper links one of the SuiteRows*.cpp).
std::vector<TSuiteRow> SuiteRows();

} // namespace suitetexts
