#pragma once
// The rules of the QirWe set-up window without the window: the info box, the
// recording page (six sensor-group rows, two rates, start and stop, options)
// and the limits page as plain records, and the functions that fill them from
// the logger image or check them and write them into it. The window copies
// these records to and from its controls, so every rule is tested headless.
#include <array>
#include <cstdint>
#include <string>

#include "device/uQirWe.h"
#include "foundation/uQirReg1V0.h"
#include "setup/common/uForecast.h"
#include "setup/common/uSetupAudit.h"
#include "setup/common/uSetupStartStop.h"

namespace qirwesetup {

using qirwe::TQir;

// ---- info box ----

// Info-panel slot of channels 0..14 (255: not shown). Standard edition:
// channels 0..7 and 9..13 in order, channel 8 never; OEM edition 0..13 in
// order; channel 14 always in slot 14.
std::array<uint8_t, 15> PlaceChannelLabels(const TQir& q, bool Oem);
// "= " + value + " " + unit, or "= ?" without a name or a valid value.
std::string ChannelValueText(const TQir& q, int Channel);
using TStateText = setup::TRecordingStateText;
TStateText StateText(const TQir& q);
std::string VersionText(const TQir& q);
// Pages from From to To in the ring of 8192 pages.
int RingPageDistance(uint16_t From, uint16_t To);
// The share of free memory with the memory forecast at the logger's own rates.
std::string FreeCapacityText(const TQir& q);
// The status text of a finished job.
std::string JobDoneText(int Job);

// ---- page 0: recording set-up ----

constexpr int cRows = 6;
enum TRowItem { riOff = 0, riT1 = 1, riT2 = 2, riFastPeak = 3 };
enum TStartModeIndex { smImmediately = 0, smAtTime = 1, smButton = 2, smInput = 3 };

struct TSetupForm {
    std::array<int, cRows> Item{};    // cbx0 .. cbx5
    std::array<bool, cRows> Enabled{}; // by the rows' presence
    // t1 and t2 as typed (hours, minutes, seconds).
    std::string H = "0", M = "0", S = "1", H2 = "0", M2 = "0", S2 = "1";
    int StartMode = smImmediately;
    bool InputStartEnabled = false; // the input radio (channel 10 present)
    bool StopAt = false;
    bool OnlyStart = false;
    double StartTime = 0, StopTime = 0; // date plus time of day
    bool Led = false, Ring = false, LevelHigh = false;
};

// Whether row r is shown (its first channel is present; row 5 never in the OEM edition).
std::array<bool, cRows> RowsPresent(const TQir& q, bool Oem);
// The channel names of the row joined by ", ".
std::string RowLabel(const TQir& q, int Row, bool Oem);
// Number of items of a row's combo.
int RowItemCount(int Row);
// Rows present, input start by the record input.
void AdaptGroups(const TQir& q, TSetupForm& f, bool Oem);
// The page from the logger's set-up, or (inactive logger) from the saved
// state; the saved start is raised to Now and the stop to the start.
void ShowLoggerSetup(const TQir& q, TSetupForm& f, bool Oem);
void ShowSavedSetup(const TQir& q, const TRegSetupStd& r, TSetupForm& f, double Now, bool Oem);

// Which start and stop controls are enabled for the chosen start mode.
struct TStartControls {
    bool StopAt = false, StartPickers = false, StopPickers = false, OnlyStart = false, Level = false;
};
TStartControls StartControls(const TSetupForm& f);
// 0..3 for the checked radio; the input start counts only when enabled.
int GetStartMode(const TSetupForm& f);

// The rate in 1/512 s of three fields; -1 when one is not valid.
int64_t FieldsRate(const std::string& H, const std::string& M, const std::string& S);
void RateFields(uint32_t Period, std::string& H, std::string& M, std::string& S);

// Checks the page and writes it into the image; the refusal text, or empty on
// success. A refusal leaves the image and Logs as they were.
std::string CollectSetup(TQir& q, const TSetupForm& f, double Now, setup::TAuditPieces& Logs, bool Oem);
// The forecast data of the page's choice (rates in 1/512 s). Row 5 has no
// field of its own and counts as analog; the LED at t1. Errors counts the
// rows whose item the forecast does not know (counted as off).
qirwe::TForecastData PageForecastData(const TSetupForm& f, int& Errors);
// "start:..., stop:..., options:ring_buffer" of the image; the ring memory is
// on when bit 0 of REC_OPT is clear.
std::string StartStopText(const TQir& q);

// ---- page 1: limits ----

struct TLimitArrays {
    std::array<uint8_t, qirwe::cChannels> RL{}, AL{};
    std::array<float, qirwe::cChannels> Value1{}, Value2{};
};
// Record modes 0..6, alarm modes 0..4; anything else is 0.
int ValidLimitMode(bool Record, int Mode);
// The logger's limits (not for an inactive logger: STATE bit 0).
void TakeLoggerLimits(const TQir& q, TLimitArrays& a);
bool ChannelHasLimit(const TQir& q, const TLimitArrays& a, int Channel);
// Rows of the limits table shown (channel c in row c + 1).
std::array<bool, qirwe::cChannels> LimitRowsShown(const TQir& q, bool Oem);
// The arrays into the channels' limits ("Limite aktiv" off clears them all).
// Ext: the table has been built (the extended texts in the audit).
void CollectLimits(TQir& q, const TLimitArrays& a, bool LimitEn, bool Ext, setup::TAuditPieces& Logs);

// The limits-active box and the six group limit boxes.
struct TLimitBoxes {
    bool LimitEn = false;   // "Limite aktiv"
    bool PageEnabled = false;
    std::array<bool, cRows> Enabled{}, Checked{};
};
// With FromLimits, "Limite aktiv" follows whether some channel has a limit.
TLimitBoxes SyncLimitBoxes(const TQir& q, const TLimitArrays& a, bool Ext, bool LimitEn, bool FromLimits, bool Oem);
// The shock measurement: channels 2, 3, 4 record outside -|Level| .. +|Level|.
void ShockPreset(TLimitArrays& a, double Level);

// ---- window state ----

void LoadWindowLimits(const TRegSetupStd& r, TLimitArrays& a);
void SaveWindowState(const TSetupForm& f, bool LimitEn, const TLimitArrays& a, TRegSetupStd& r);

// ---- audit ----

// The line sent when job 2 is done: "Write settings: " and, for every slot
// with texts, ", CHANNEL<c>: <name>/<unit>, <texts>" (c = -1 for the general
// slot, with an empty name and unit).
std::string SetupLogLine(const TQir& q, const setup::TAuditPieces& Logs);

} // namespace qirwesetup
