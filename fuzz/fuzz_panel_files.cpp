// The control panel's checksummed files and the record-set packet inside them
// come from disk, where anyone may have changed them; the audit lines come from
// the programs over the log server.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/uLogging.h"
#include "panel/uRecordSet.h"
#include "panel/uSecurityLogbook.h"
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
    const std::string text(reinterpret_cast<const char*>(Data), Size);
    // The form of a stored password value (parsing only; no key is derived here).
    (void)IsHashedPassword(text);
    // A logbook month and an audit line as the server takes it apart.
    TRecordSet month(LogbookFields());
    if (month.LoadFromBytes(Data, Size, err)) (void)FilteredEntries(LogEntriesOf(month), TLogFilter{}, true);
    // ... and one whose save was cut short: its whole records are counted.
    std::size_t at = 0;
    uint32_t stated = 0, held = 0;
    if (TRecordSet::CountRecords(Data, Size, at, stated, held) && at + 4 > Size) __builtin_trap();
    const std::string line = AuditLineText(text);
    if (line.size() > cAuditLineMax) __builtin_trap();
    std::string program, sn, msg;
    ParseLogLine(line, program, sn, msg);
    if (program.empty() ? msg != line : program + ";" + sn + ";" + msg != line) __builtin_trap();
    (void)SameTextCI(program, msg);
    return 0;
}
