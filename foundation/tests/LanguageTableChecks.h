#pragma once
// The check every program's text table passes: each row tied to its own
// handle, with an English and a French text, and its German column the text
// the program shows without a table.
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>

#include "foundation/uLanguage1V2.h"

inline void ExpectCompleteLanguageTable(std::span<const TLanguageRes> Table)
{
    std::set<const TResString*> handles;
    for (const TLanguageRes& r : Table) {
        ASSERT_NE(r.PTR, nullptr);
        ASSERT_TRUE(r.ENG && r.DEU && r.FRA);
        EXPECT_FALSE(std::string(r.ENG).empty()) << r.DEU;
        EXPECT_FALSE(std::string(r.FRA).empty()) << r.DEU;
        EXPECT_EQ(r.PTR->German(), r.DEU);
        EXPECT_TRUE(handles.insert(r.PTR).second) << "two rows for " << r.DEU;
    }
}
