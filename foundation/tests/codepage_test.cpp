/*
 * Checks conversion between Windows-1252 and UTF-8 in both directions, then export to a named
 * character set and the choice of that set from the environment. The conversion tests are pure
 * calls on literals; the last one changes LC_ALL for the whole process and puts it back.
 */
#include "foundation/uCodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(CodePage, EveryByteSurvivesTheRoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(CodePage, TextsOfFilesAndDevices)
{
    // "\xB0" "C" is split because a hex escape would swallow the C as another digit. Byte 81 has
    // no Windows-1252 character, so it maps to U+0081 (C2 81), which keeps the round trip
    // lossless.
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

// Text exports in the locale's character set; the C locale counts as UTF-8.
TEST(CodePage, ExportsFollowTheLocale)
{
    struct TCase {
        const char* charset;
        std::string text, bytes;
    };
    // Unlike Utf8ToCp1252, which keeps a stray E4 byte, Utf8ToCharset turns it into '?'. An
    // unknown set leaves the text unchanged.
    const TCase cases[] = {
        {"UTF-8", "°C äß €", "°C äß €"},
        {"CP1252", "°C äß €", "\xB0" "C \xE4\xDF \x80"},
        {"ISO-8859-1", "°C €Ω", "\xB0" "C ??"},
        {"ISO-8859-15", "€ 😀x", "\xA4 ?x"},
        {"CP1252", "a\xE4" "b", "a?b"}, // bytes that are no UTF-8
        {"NO-SUCH-SET", "°C", "°C"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Utf8ToCharset(c.text, c.charset), c.bytes) << c.charset;

    const char* const old = std::getenv("LC_ALL");
    // Copied because setenv may invalidate the pointer getenv returned.
    const std::string kept = old ? old : "";
    for (const char* locale : {"C", "POSIX", "C.UTF-8", "de_DE.UTF-8", "xx_YY.NOWHERE"}) {
        ::setenv("LC_ALL", locale, 1);
        EXPECT_EQ(SystemTextCharset(), "UTF-8") << locale;
    }
    if (old) ::setenv("LC_ALL", kept.c_str(), 1);
    else ::unsetenv("LC_ALL");
}

} // namespace
