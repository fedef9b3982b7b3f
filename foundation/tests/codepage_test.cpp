#include "foundation/uCodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, EveryByteSurvivesTheRoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(CodePage, TextsOfFilesAndDevices)
{
    const std::pair<std::string, std::string> cases[] = {
        {"\x80", "€"}, {"\xE4\xF6\xFC\xDF", "äöüß"}, {"\xB0" "C", "°C"}, {"\x93x\x94", "“x”"},
        {"\x8A\x9F", "ŠŸ"}, {"abc", "abc"}, {"\x81", "\xC2\x81"},
    };
    for (const auto& [cp, utf8] : cases) {
        EXPECT_EQ(Cp1252ToUtf8(cp), utf8);
        EXPECT_EQ(Utf8ToCp1252(utf8), cp);
    }
    // no Windows-1252 form: '?'; bytes that are not UTF-8 are kept as they are
    EXPECT_EQ(Utf8ToCp1252("Ωx"), "?x");
    EXPECT_EQ(Utf8ToCp1252("😀"), "?");
    EXPECT_EQ(Utf8ToCp1252("a\xE4" "b"), "a\xE4" "b");
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82"), "\xE2\x82"); // cut-off sequence
}

} // namespace
