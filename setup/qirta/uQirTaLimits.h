#pragma once
// The limits table of the QirTa set-up window without the window: the table's
// values per channel, the conversion between the table's list items and the
// logger's limit codes, the rules for the channels recorded at a fast rate,
// the page-0 limit boxes, the stored defaults and the audit line of a write.
#include <array>
#include <cstdint>
#include <string>

#include "device/uQirTa.h"
#include "foundation/uQirReg1V0.h"
#include "setup/common/uSetupAudit.h"

namespace qirtapages {

using qirta::TQirTa;
constexpr int cLimitChannels = qirta::cChannels; // 18 table rows below the header

// Table columns.
enum TLimitColumn { lcName = 0, lcRecord = 1, lcAlarm = 2, lcL1 = 3, lcL2 = 4, lcUnit = 5 };

// What a cell of a channel row holds.
enum TLimitCell {
    ckText,          // name and unit
    ckRecordStd,     // "inaktiv", "<L2", ">L2", ">L1 und <L2", "<L1 oder >L2"
    ckAlarmStd,      // "inaktiv", "<L1", ">L1", ">L1 und <L2", "<L1 oder >L2"
    ckRecordFastAcc, // "inaktiv", "<L1 oder >L2"
    ckRecordFastAdc, // "inaktiv", "<L2", ">L2"
    ckAlarmFast,     // "inaktiv", "wie Record Limit"
    ckNumber,        // L1, L2
    ckEmpty,         // L1 of a fast analog input (it has none)
};

// Background of a cell.
enum TLimitShade { shDefault, shRed, shGrey, shWhite };

// The table's values: the item index of the two list columns and the two
// limit values of each channel, and which fast-rate rules are in force
// (0, cFAST_ACC for channels 2..4, cFAST_ADC for channels 9..12).
struct TLimitTable {
    std::array<uint8_t, cLimitChannels> RL{}, AL{};
    std::array<float, cLimitChannels> Value1{}, Value2{};
    uint8_t LimitFast = 0;
};

// The logger's codes spelled out for the audit line (empty for others).
std::string RecordLimitText(int Code);
std::string AlarmLimitText(int Code);

// Logger codes to list items and back for a channel's limit kind; codes the
// kind's lists do not offer read as item 0 ("inaktiv").
void DecodeLimit(qirta::TLIMIT Kind, uint8_t RL, uint8_t AL, uint8_t& RecordIndex, uint8_t& AlarmIndex);
void EncodeLimit(qirta::TLIMIT Kind, uint8_t RecordIndex, uint8_t AlarmIndex, uint8_t& RL, uint8_t& AL);

// Which fast-rate rules the rate choices of page 0 ask for: the acceleration
// choice (item 9 "t1 Peak" asks for none, items 2..8 for cFAST_ACC), else the
// analog choice (items 2..8 for cFAST_ADC).
constexpr int cAccPeakItem = 9;
uint8_t LimitFastModeOf(bool AccEnabled, int AccItem, bool AdcEnabled, int AdcItem);
// Switches the rules; the channels that gain or lose them start at item 0.
// Returns whether anything changed.
bool SetLimitFastMode(TLimitTable& t, uint8_t Mode);
bool IsFastChannel(const TLimitTable& t, int Channel);
TLimitCell CellKind(const TLimitTable& t, int Channel, TLimitColumn Col);
TLimitShade CellShade(const TLimitTable& t, int Channel, TLimitColumn Col);
// The number of items of a list cell (0 for others).
int CellItemCount(TLimitCell Kind);

// The table from the logger's limit records (nothing for a logger that holds
// no set-up of its own, STATE bit 0).
void LimitsFromLogger(const TQirTa& Image, TLimitTable& t);
// The table into the logger's limit records, with the limit kinds of the
// REC_FAST the recording page has just collected; absent channels, and every
// channel when the limits are not active, are cleared. Adds each channel's
// audit piece.
bool LimitsToLogger(TQirTa& Image, const TLimitTable& t, bool LimitEn, setup::TAuditPieces& Logs);

// ---- the limit boxes of page 0 ----

bool ChannelHasLimit(const TQirTa& Image, const TLimitTable& t, int Channel);
struct TLimitChecks {
    bool LimitEn = false;    // "Limite aktiv" ticked
    bool PageEnabled = false; // the limits page can be opened
    std::array<bool, 5> Enabled{}, Checked{};
};
// FromTable: "Limite aktiv" follows whether any channel has a limit;
// otherwise it stays LimitEnTicked.
TLimitChecks LimitChecks(const TQirTa& Image, const TLimitTable& t, bool FromTable, bool LimitEnTicked);
// "Alarm quittieren": enabled exactly when "Limite aktiv" is enabled and
// ticked; unticked when it is not enabled.
struct TAckAlarmState {
    bool Enabled = false, Checked = false;
};
TAckAlarmState AckAlarmState(bool LimitEnEnabled, bool LimitEnTicked, bool AckTicked);

// ---- rows ----

// The height of the channel rows and whether the table needs a scroll bar.
int LimitRowHeight(int ClientHeight, int ShownRows, bool& ScrollBar);
bool LimitRowShown(const TQirTa& Image, int Channel); // channels 0..12 that are present

// ---- stored defaults ----

// Kind 1: channels 0..14 from the stored values (codes above 4 read as 0),
// channels 15..17 zero; any other kind does nothing.
void LoadLimitDefaults(int Kind, const TRegSetupQirTa& Reg, TLimitTable& t);
// Channels 0..14 into the stored values (the window's close).
void SaveLimitDefaults(const TLimitTable& t, TRegSetupQirTa& Reg);

// ---- page changes ----

enum TSetupPage { pgBasic = 0, pgLimits = 1, pgMisc = 2, pgFormat = 3, pgIntern = 4 };
// A frozen window opens no page but page 0.
bool PageChangeAllowed(bool Frozen, int Index);

// ---- audit ----

// The collector of a QirTa write: a general line and one per channel.
inline setup::TAuditPieces MakeQirTaAudit() { return setup::TAuditPieces(cLimitChannels); }
// Line 0, then ", CHANNEL<n>: <name>/<unit>, <line>" for every channel with a line.
std::string SettingsAuditText(TQirTa& Names, const setup::TAuditPieces& Logs);
// Prefix + SettingsAuditText sent with the serial number SN; Logs is cleared.
void SendSettingsAudit(const std::string& Prefix, TQirTa& Names, uint32_t SN, setup::TAuditPieces& Logs);

} // namespace qirtapages
