#pragma once
// Entries and texts that the small loggers' set-up windows share: the rate
// fields of the recording page, the limit codes of a limit table and its row
// height, the time difference of the info box and an analog channel row of
// the settings page.
#include <cstdint>
#include <string>

namespace setup {

// Rate fields: hours 0..12, minutes and seconds 0..59, unsigned integers of at
// most two digits.
bool ValidHours(const std::string& s);
bool ValidMinSec(const std::string& s);
// The period in 1/512 s of three valid fields; -1 when one is invalid.
int64_t GetRate(const std::string& H, const std::string& M, const std::string& S);
void SetRate(uint32_t Period, std::string& H, std::string& M, std::string& S);
// "1h2m3s", for the audit line.
std::string RateText(uint32_t Period);

// Kinds: 0 standard alarm, 1 standard record (0..2), 2 extended alarm (0..4),
// 3 extended record (0..6). An invalid code is 0.
int CheckLimitCode(int Kind, int Code);
std::string LimitCodeAuditText(int Kind, int Code);
// The limit table's row height and whether it needs a scroll bar.
int LimitRowHeight(int ClientHeight, int Rows, bool& ScrollBar);

// The logger's clock against the PC's: seconds, hours or a time of day.
std::string TimeDiffText(bool Valid, int32_t Diff);

// One analog channel row of a settings page, with the longest name and unit
// the logger keeps.
constexpr int cUnitLength = 4, cAnalogNameLength = 4;
struct TAnalogRow {
    bool Enabled = true;
    std::string Name, Ofs, Gain, Unit;
    int Fmt = 1;
};

// The caption of an acceleration range of Range g, written as the low range's
// caption in the user's language writes it ("2g" -> "16g", "2G" -> "16G").
std::string RangeCaption(const std::string& LowCaption, int Range);

// A number a field shows rounded (offsets, gains, calibration points): while
// the field still reads Shown, the value is Held, the one the logger gave, so
// a write of an unedited field hands the logger back its own bytes. Otherwise
// the text is read; false when it is no finite single.
bool ReadKeptFloat(const std::string& Text, const std::string& Shown, float Held, float& v);

} // namespace setup
