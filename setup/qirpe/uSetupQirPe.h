#pragma once
// The rules of the QirPe set-up window without the window: the values of its
// pages as plain records, and the functions that fill them from the logger
// image or check them and write them into it. The window only copies these
// records to and from its controls, so every rule is tested headless.
#include <array>
#include <cstdint>
#include <string>

#include "device/uQirPe.h"
#include "foundation/uQirReg1V0.h"
#include "setup/common/uForecast.h"
#include "setup/common/uSetupAudit.h"
#include "setup/common/uSetupFields.h"
#include "setup/common/uSetupStartStop.h"

namespace setup {

// ---- page 0: recording set-up ----

// Start modes of the page (radio button index).
enum TStartModeIndex { smImmediately = 0, smAtTime = 1, smButton = 2, smInput = 3 };

struct TRecordingForm {
    // cbx0 .. cbx4 (pressure, acceleration, humidity, temperature, analog).
    std::array<int, 5> Item{};
    std::array<bool, 5> Enabled{};
    bool FastPressureItem = false; // cbx0 has item 5
    bool T4HzItem = false;         // cbx3 has item 4
    bool Peak = false;             // "Peak 1kHz"
    bool PeakPossible = false;     // its tag
    // t1 and t2 as typed (hours, minutes, seconds).
    std::string H = "0", M = "0", S = "1", H2 = "0", M2 = "0", S2 = "1";
    bool Rate2Visible = false;
    int StartMode = smImmediately;
    bool InputStartEnabled = false; // rbnRecStart3
    bool StopAt = false;
    bool OnlyStart = false, OnlyStartVisible = false;
    double StartTime = 0, StopTime = 0; // date plus time of day
    bool Led = false;
    bool Ring = false;
    bool Marker = false, MarkerEnabled = false;
    bool MarkerAlarm = false;
    bool LevelHigh = false; // cbxRecLevel "H aktiv"
};


// Enabling by the logger's channels and firmware (the item lists included).
void EnableRecordingControls(TQirPe& Image, TRecordingForm& f);
void ShowRecordingFromDevice(TQirPe& Image, TRecordingForm& f);
// The saved set-up for an inactive logger; a start time before Now becomes Now
// and a stop time before the start the start, in Reg too.
void ShowRecordingFromSettings(TQirPe& Image, TRegSetupQirPeB& Reg, TRecordingForm& f, double Now);
void SetStartMode(TRecordingForm& f, int Mode);
// The logger's button serves either as marker or for start and stop: a chosen
// button start unchecks the marker, a checked marker leaves the button start.
void ResolveButtonUse(TRecordingForm& f, bool StartChosen);
// The start-mode index kept in the settings (the input start counts only when enabled).
int GetStartModeIndex(const TRecordingForm& f);

// Checks the page and writes it into Image; the refusal text, or empty on
// success. A refusal leaves Image as it was.
std::string CollectRecording(TQirPe& Image, const TRecordingForm& f, double Now, TAuditPieces& Logs);

// ---- page 1: limits ----

enum TLimitMode { cLM_NEW, cLM_NONE, cLM_STD, cLM_EXT };

struct TLimitArrays {
    std::array<uint8_t, qirpe::cChannels> RL_STD{}, AL_STD{}, RL_EXT{}, AL_EXT{};
    std::array<float, qirpe::cChannels> Value1{}, Value2{};
};

TLimitMode LimitModeOf(const TQirPe& Image);
// The arrays from the logger (not for an inactive logger).
void LimitsFromDevice(const TQirPe& Image, TLimitArrays& a);
bool ChannelHasLimit(const TQirPe& Image, const TLimitArrays& a, TLimitMode Mode, int Channel);
// The arrays into the image's LIMITS and LIMITS_MODE; "Limite aktiv" counts
// only where the logger has limits.
void CollectLimits(TQirPe& Image, const TLimitArrays& a, TLimitMode Mode, bool LimitEn, TAuditPieces& Logs);
// The shock measurement: acceleration channels outside +-Level.
void ShockLimits(TLimitArrays& a, float Level);

// ---- window state ----

void SaveWindowState(const TRecordingForm& f, bool LimitEn, const TLimitArrays& a, TRegSetupQirPeB& Reg);
void RestoreLimits(const TRegSetupQirPeB& Reg, TLimitArrays& a);

// ---- info box ----

// The share of free memory pages and, in brackets, how long the whole memory
// lasts at the image's rates ("37% [12 Tage]").
std::string FreeMemoryText(const TQirPe& Image);
// The period in 1/512 s of the timer sensor group g uses; 0 when it is off.
uint32_t GroupRate(const TQirPe& Image, int g);
// "[<duration>]" of the image's rates; empty when it cannot be computed.
std::string MemoryForecastText(const TQirPe& Image);

// ---- forecast of the recording page ----

struct TPageForecast {
    qirpe::TForecastData Data;
    uint16_t Accu = 0;           // the capacity the logger reports, else 0
    bool InternalError = false;  // a choice the rate table does not list (that group counts as off)
};
// The rates chosen on page 0 (only the enabled choice boxes count).
TPageForecast PageForecastData(const TQirPe& Image, const TRecordingForm& f);
using TStateText = TRecordingStateText;
TStateText StateText(const TQirPe& Image);
// Display row of channels 0..14 (255: none).
std::array<uint8_t, 16> AssignChannelRows(const TQirPe& Image);

// ---- audit texts ----

// Start, stop and option piece of the image just collected; the ring memory
// is named when the page had it checked.
std::string RecordModeText(const TQirPe& Image);

} // namespace setup
