// The control panel's checksummed files and the record-set packet inside them
// come from disk, where anyone may have changed them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "panel/uRecordSet.h"
#include "panel/uPasswordHash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size)
{
    TRecordSet users({{"USER", ftString, 20}, {"PW", ftString, 128}, {"VALID_TILL", ftDateTime, 0},
                      {"VALID_DAYS", ftWord, 0}, {"STATE", ftWord, 0}, {"PRIVILEGE", ftWord, 0}});
    std::string err;
    if (users.LoadFromBytes(Data, Size, err)) {
        for (std::size_t i = 0; i < users.RecordCount(); ++i) {
            (void)users.AsString(i, 0);
            (void)users.AsDateTime(i, 2);
        }
        const auto again = users.SaveToBytes();
        TRecordSet copy = users;
        if (!copy.LoadFromBytes(again.data(), again.size(), err)) __builtin_trap();
    }
    // The form of a stored password value (parsing only; no key is derived here).
    (void)IsHashedPassword(std::string(reinterpret_cast<const char*>(Data), Size));
    return 0;
}
