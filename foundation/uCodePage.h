#pragma once
// Strings are UTF-8 inside the programs and Windows-1252 in stored files and on
// the device line, so files written here and on Windows read the same. Text
// exports for the user's other programs (CSV files) are in the character set
// of the user's locale instead.
#include <string>

// Each byte of `s` taken as Windows-1252. The five undefined bytes map to the C1
// control of the same number (not U+FFFD), so a round trip keeps them.
std::string Cp1252ToUtf8(const std::string& s);
// Characters without a Windows-1252 form become '?'; invalid UTF-8 bytes are
// taken as Windows-1252 bytes as they are.
std::string Utf8ToCp1252(const std::string& s);

// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG) as the C
// library names it ("UTF-8", "ISO-8859-1", "CP1252", ...), looked up without
// touching the program's own locale. The C and POSIX locales and a locale that
// is not installed give "UTF-8": their ASCII would turn every degree sign and
// umlaut into '?'.
std::string SystemTextCharset();
// UTF-8 text in sCharset (a name as SystemTextCharset gives it); characters the
// set lacks become '?'. "UTF-8", and a set the C library cannot convert to,
// leave the text as it is.
std::string Utf8ToCharset(const std::string& s, const std::string& sCharset);
