/*
 * Builds texts and the calibration date from raw reply bytes, joining strings that the logger
 * splits over several chunks before trimming them.
 */
#include "readers/uReaderSettings.h"

#include "foundation/uCodePage.h"
#include "foundation/uDateTime.h"

#include <algorithm>

namespace readers {

std::string DeviceText(const uint8_t* Bytes, size_t Len)
{
    std::string s(reinterpret_cast<const char*>(Bytes), Len);
    const auto printable = [](char c) { return static_cast<unsigned char>(c) > ' '; };
    const auto b = std::find_if(s.begin(), s.end(), printable);
    const auto e = std::find_if(s.rbegin(), s.rend(), printable).base();
    // With blanks only, b is the end and e the beginning, so the test fails and the text is empty.
    return b < e ? Cp1252ToUtf8(std::string(b, e)) : std::string();
}

void ReadNameAndCalInfo(const TRequest& Request, std::string& Name, double& CalDate, std::string& CalInfo)
{
    uint8_t name[12];
    for (uint8_t k = 0; k < 2; ++k) {
        const uint8_t* r = Request(3, 5, {k, 0, 0, 0, 0});
        std::copy_n(r + 1, 6, name + 6 * k);
    }
    Name = DeviceText(name, 12);
    const uint8_t* r = Request(3, 5, {2, 0, 0, 0, 0});
    // Month and day count from 0: bytes 24, 0, 14 give 15 January 2024.
    if (!TryEncodeDate(2000 + r[1], r[2] + 1, r[3] + 1, CalDate)) CalDate = Date2000;
    // The info text begins in chunk 2, so these two bytes are taken before r moves on to chunk 3.
    uint8_t info[8] = {r[5], r[6]};
    r = Request(3, 5, {3, 0, 0, 0, 0});
    std::copy_n(r + 1, 6, info + 2);
    CalInfo = DeviceText(info, 8);
}

} // namespace readers
