#pragma once
// What the Zeb set-up window shows of a set-up record and how it turns its
// entries into one: the per-type layout (row and box names), the info texts,
// the channel values, and the checks before a set-up is written. Plain
// functions, so the window stays a thin layer over them.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "modular/zeb/uSetupData.h"

namespace zeb {

// The type list of the window: index 0 type 2, 1 type 0, 2 type 1; -1 for none.
int TypeOfListIndex(int Index);
int ListIndexOfType(int Type);
// The list entry's text (commas replaced by blanks) and the type label (up to its first comma).
std::string TypeListText(int Index);
std::string TypeLabelText(int Type);

// The names of the nine info rows and the six record boxes of a type; an
// empty name hides its row or box.
std::array<std::string, 9> InfoRowNames(int Type);
std::array<std::string, 6> RecordBoxNames(int Type);
// Rate entries of types 0 and 1: text and seconds.
struct TRateEntry {
    std::string Text;
    int Value;
};
std::vector<TRateEntry> MeasRateEntries();
std::vector<TRateEntry> RecRateEntries(int Type);

// A date as the window's start pickers show it ("2026-12-25"), whatever the
// user's date format: the start, the PC time and a waiting recording's start
// read alike.
std::string ZebDateText(double DateTime);

// Info texts of a record read by job 11.
std::string StateCaption(const TSetupData& d);
std::string StateText(const TSetupData& d);
std::string VersionText(const TSetupData& d);
// " (<days>T <hours>h)" for a running or waiting recording; empty otherwise
// and when no channel is recorded.
std::string RemainingTimeText(const TSetupData& d, int Pages);
std::string FreeCapacityText(const TSetupData& d);
std::string DiffTimeText(const TSetupData& d);
std::string YesNo(bool b);
std::string MeasRateText(const TSetupData& d);
std::string RecRateText(const TSetupData& d);
std::string RecDurationText(const TSetupData& d);
std::string BatteryText(const TSetupData& d);
// The value texts of the nine info rows ("?" where the channel is not recorded).
std::array<std::string, 9> ChannelTexts(const TSetupData& d, bool bTest);

// The nine channels of a class-102 logger as the online view draws them.
struct TOnlineChannel {
    const char* Name;
    int Bit;      // CHCFG bit
    double Value;
    int Decimals;
    std::string Unit;
};
std::array<TOnlineChannel, 9> OnlineChannels(const TSetupData& d, bool bTest);
// The legend title: "Name= value unit", or "Name= ?" without a value.
std::string OnlineTitle(const TOnlineChannel& c, bool bValid);

// The entries of the record group, as the window collects them.
struct TRecordEntries {
    std::array<bool, 6> CH{};  // chkCH1..chkCH6
    bool Led = false;          // chkLED (types 0, 1) or CheckBox2 (type 2)
    int MeasRate = 1;          // seconds of cbxRate (types 0, 1)
    int RecRate = 1;           // cbxRecRate (type 1)
    double StartDate = 0, StartTime = 0; // date and time of day of the pickers
    // Type 2: ValidateEdit4 (valid and its value) or hours, minutes, seconds.
    bool IntervalValid = false;
    int Interval = 0;
    int Hours = 0, Minutes = 0, Seconds = 1;
    bool StartAt = false;      // "Start am"
};
// Fills CHCFG, CFG, MEASRATE, RECRATE, AlarmTime and MODE of the record.
void GetSetupData(const TRecordEntries& e, TSetupData& d);
// Why the set-up must not be sent (empty: it may): no channel, the start
// time passed, a type-2 interval of 0 s.
std::string CheckSetup(const TSetupData& d, double Now);

} // namespace zeb
