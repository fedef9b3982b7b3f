#pragma once
// The rules of the QirTa and QirSu set-up window without the window: the
// recording page as a plain record, and the functions that fill it from the
// logger image or the saved window state, check it and write it into the
// image; the texts of the info box. The window copies the record to and from
// its controls, so every rule is tested headless.
#include <array>
#include <cstdint>
#include <string>

#include "device/uQirTa.h"
#include "foundation/uQirReg1V0.h"
#include "setup/common/uForecast.h"
#include "setup/common/uSetupAudit.h"

namespace qirtasetup {

// ---- the two programs built from one source ----

enum TBuild { bQirTa, bQirSu };
struct TBuildConfig {
    std::string Title;    // window title before the version
    std::string AppTitle; // application title and single-instance name
    uint16_t IdClass;     // the class the port search accepts
    bool AccFastRates;    // cbx1 offers the fast rates (and "t1 Peak")
};
const TBuildConfig& BuildConfig(TBuild Build);

// ---- page 0: recording set-up ----

// The rate choices: cbx0 .. cbx4, then cbx4b (light sensor L1 on input A1)
// and cbx4c (light sensor L, channel 8).
enum TChoice { chPressure, chAcc, chHumidity, chTemperature, chAnalog, chLight1, chLightL, cChoices };
enum TStartMode { smImmediately = 0, smAtTime = 1, smButton = 2, smInput = 3 };

// Item counts of the lists.
constexpr int cAccItemsSu = 2;   // "aus", "t1"
constexpr int cAccItems = 9;     // and the seven fast rates
constexpr int cAccItemsPeak = 10; // and "t1 Peak"
constexpr int cAnalogItems = 9;
constexpr int cAccPeakItem = 9;

struct TRecordingForm {
    std::array<int, cChoices> Item{};
    std::array<bool, cChoices> Enabled{};
    std::array<bool, cChoices> Visible{true, true, true, true, true, false, false};
    int AccItems = cAccItems;       // items of cbx1 for the logger read last
    std::string AnalogLabel = "A1..A4"; // Label34
    std::string H = "0", M = "0", S = "1"; // t1 as typed
    int StartMode = smImmediately;
    bool InputStartEnabled = false; // rbnRecStart3
    bool StopAt = false;            // chkStopTime
    bool OnlyStart = false;         // chkOnlyStart
    double StartTime = 0, StopTime = 0;
    bool Led = false;      // CheckBox1 "Statusanzeige"
    bool Ring = false;     // CheckBox2 "Ringspeicher"
    bool Marker = false;
    bool AckAlarm = false; // chkAckAlarm
    bool LevelHigh = false; // cbxRecLevel "H aktiv"
    bool LimitEn = false;  // chkLimitEn (the stored state; the limits decide on a read)
    bool ShockEnabled = false; // btnShock (it stays invisible)
};

// Items of a list, by build.
int ItemCount(const TRecordingForm& f, int Choice);
// Rate code 1..7 to its index among the fast rates, else 0 (the item is this + 2).
int FastRateIndex(int Code);

// Enabling and lists by the logger's channels and analog mode.
void EnableRecordingControls(TQirTa& Image, TRecordingForm& f, TBuild Build);
void ShowRecordingFromDevice(TQirTa& Image, TRecordingForm& f);
// The saved set-up for an inactive logger; a start time before Now becomes
// Now and a stop time before the start the start, in Reg too.
void ShowRecordingFromSettings(TQirTa& Image, TRegSetupQirTa& Reg, TRecordingForm& f, double Now);
// The one of the two that the logger's state asks for.
void ShowRecording(TQirTa& Image, TRegSetupQirTa& Reg, TRecordingForm& f, double Now);

// The start radios: the input start counts only while it is enabled.
int GetStartMode(const TRecordingForm& f);
void SetStartMode(TRecordingForm& f, int Mode);
struct TStartControls {
    bool StopTime = false, StartPickers = false, StopPickers = false, OnlyStart = false, RecLevel = false;
};
TStartControls StartControls(const TRecordingForm& f);
// The logger's key serves the marker or the push-button start: choosing the
// push-button start unticks the marker; ticking the marker leaves it.
void SelectKeyUse(TRecordingForm& f, bool ForStart);

// t1 in seconds; -1 when a field is invalid (hours 0..12, minutes and
// seconds 0..59, at most two digits each).
int GetRateSeconds(const TRecordingForm& f);
void SetRateSeconds(TRecordingForm& f, int Secs);

// One fast mode at a time: after Changed (chAcc or chAnalog) went to a fast
// rate, the other group falls back to "t1" when it was fast too.
void KeepOneFastMode(TRecordingForm& f, int Changed);
// The fast mode the page's choices ask for (the limits table follows it);
// "t1 Peak" counts as none.
qirta::TFAST_MODE FastModeInUse(const TRecordingForm& f);

// Checks the page and writes it into Image; the refusal text, or empty on
// success. A refusal leaves Image and Logs as they were.
std::string CollectRecordSettings(TQirTa& Image, const TRecordingForm& f, double Now, setup::TAuditPieces& Logs);

// The page-0 values of the window state.
void SaveWindowState(const TRecordingForm& f, TRegSetupQirTa& Reg);

// What the forecast window gets from the page; Error is set to the internal
// error text when a list shows an item the forecast does not know.
qirta::TForecastData ForecastData(const TQirTa& Image, const TRecordingForm& f, std::string& Error);

// ---- info box ----

constexpr int cRows = 18;
// Display row of channels 0..17 (255: none).
std::array<uint8_t, qirta::cChannels> AssignChannelRows(const TQirTa& Image);
std::string ChannelValueText(TQirTa& Image, int Channel); // "= " + value and unit, "?" ...
std::string FreeMemoryText(const TQirTa& Image);
// After a read: the logger is set up or recording in shock mode.
bool ShockModeWarning(const TQirTa& Image);

} // namespace qirtasetup
