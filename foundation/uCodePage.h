#pragma once
// Strings are UTF-8 inside the programs and Windows-1252 in stored files and on
// the device line, so files written here and on Windows read the same.
#include <string>

// Each byte of `s` taken as Windows-1252. The five undefined bytes map to the C1
// control of the same number (not U+FFFD), so a round trip keeps them.
std::string Cp1252ToUtf8(const std::string& s);
// Characters without a Windows-1252 form become '?'; invalid UTF-8 bytes are
// taken as Windows-1252 bytes as they are.
std::string Utf8ToCp1252(const std::string& s);
