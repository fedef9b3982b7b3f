// Patterns and texts from files and entry fields through the formatter and
// the parsers; any crash, overflow or broken round trip is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/uCodePage.h"
#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "foundation/uNumbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8) return 0;
    double value;
    std::memcpy(&value, data, sizeof value);
    const std::string text(reinterpret_cast<const char*>(data + 8), size - 8);

    FormatFloat(text, value);
    FormatDateTime(text, value);
    FloatToStr(value);
    double d;
    TryStrToFloat(text, d);
    TryStrToDateTime(text, d);
    StrToDateTimeEx(text, d);
    int64_t i;
    TryStrToInt(text, i);
    CommaTextToList(text);
    if (Utf8ToCp1252(Cp1252ToUtf8(text)) != text) std::abort();
    return 0;
}
