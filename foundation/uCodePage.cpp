/*
 * Converts text between UTF-8 and the one-byte or locale character sets used outside the programs.
 * Windows-1252 goes through the table kHigh in both directions and needs no library, while other
 * sets go through iconv. Input that cannot be converted never stops a conversion: it is kept or
 * becomes '?'. For an export, SystemTextCharset supplies the name that Utf8ToCharset takes.
 */
#include "foundation/uCodePage.h"

#include <cerrno>
#include <cstdint>
#include <vector>

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace {
// 0x80..0x9F of Windows-1252; 0 = undefined (mapped to the C1 code point).
const uint16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Writes one to three bytes, enough for code points up to 0xFFFF; the largest that Cp1252ToUtf8
// passes is 0x2122. 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Gives the byte for a code point, or -1 when there is none. 0x20AC is entry 0 and gives 0x80. An
// undefined entry matches its own number, so 0x81 gives 0x81, but code point 0x80 gives -1 because
// its byte is taken by 0x20AC.
int ToCp1252(uint32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == cp) return 0x80 + i;
        if (kHigh[i] == 0 && cp == static_cast<uint32_t>(0x80 + i)) return 0x80 + i;
    }
    return -1;
}
} // namespace

std::string Cp1252ToUtf8(const std::string& s)
{
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (unsigned char c : s) {
        uint32_t cp = c;
        if (c >= 0x80 && c < 0xA0) cp = kHigh[c - 0x80] ? kHigh[c - 0x80] : c;
        AppendUtf8(out, cp);
    }
    return out;
}

std::string Utf8ToCp1252(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0;
        size_t len = 0;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        // A stray continuation byte leaves len at 0, and a sequence cut off by the end of the text
        // fails the length test before its missing bytes are read.
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) { // not UTF-8: keep the byte as it is
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        int b = ToCp1252(cp);
        out += b < 0 ? '?' : static_cast<char>(b);
        i += len;
    }
    return out;
}

namespace {
bool IsUtf8Name(const std::string& s) { return s == "UTF-8" || s == "utf-8" || s == "UTF8" || s == "utf8"; }

// The length of the whole UTF-8 sequence at p (n bytes left), 1 for a byte
// that starts none.
std::size_t SequenceLength(const char* p, std::size_t n)
{
    const auto c = static_cast<unsigned char>(p[0]);
    const std::size_t len = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC0 && c < 0xE0 ? 2 : 1;
    if (len > n) return 1;
    for (std::size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(p[k]) & 0xC0) != 0x80) return 1;
    return len;
}
} // namespace

std::string SystemTextCharset()
{
    // The empty name selects the locale from the environment; the separate locale object leaves
    // the global one alone.
    locale_t loc = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (!loc) return "UTF-8";
    const char* name = ::nl_langinfo_l(CODESET, loc);
    std::string s = name ? name : "";
    ::freelocale(loc);
    if (s.empty() || s == "ANSI_X3.4-1968" || s == "ASCII" || s == "US-ASCII") return "UTF-8";
    return s;
}

std::string Utf8ToCharset(const std::string& s, const std::string& sCharset)
{
    if (IsUtf8Name(sCharset)) return s;
    bool ascii = true;
    for (char c : s) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // Plain ASCII is returned without opening a converter, whatever the set.
    if (ascii) return s;
    iconv_t cd = ::iconv_open(sCharset.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return s;
    std::string out;
    std::vector<char> buf(s.size() * 4 + 16);
    char* in = const_cast<char*>(s.data());
    std::size_t inLeft = s.size();
    while (inLeft > 0) {
        char* o = buf.data();
        std::size_t oLeft = buf.size();
        const std::size_t rc = ::iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf.data(), buf.size() - oLeft);
        if (rc != static_cast<std::size_t>(-1)) break;
        // The output buffer was full: its content is already appended and iconv has moved in and
        // inLeft on, so the loop goes on with the rest.
        if (errno == E2BIG) continue;
        // A character the set lacks, or bytes that are no UTF-8: one '?' for it.
        out += '?';
        // iconv stops at the start of the offending character. Skipping its whole sequence gives
        // one '?' for a three-byte character instead of three.
        const std::size_t skip = SequenceLength(in, inLeft);
        in += skip;
        inLeft -= skip;
    }
    // A call without input writes what a set with shift states needs to return to its initial
    // state; without it such text could end in the wrong state.
    char* o = buf.data();
    std::size_t oLeft = buf.size();
    if (::iconv(cd, nullptr, nullptr, &o, &oLeft) != static_cast<std::size_t>(-1)) out.append(buf.data(), buf.size() - oLeft);
    ::iconv_close(cd);
    return out;
}
