#pragma once
// Texts of the set-up dialogs shared by the QirPe and QirTa set-up programs
// (forecast, calibration, analog inputs, shock level, axis help, online chart)
// and their rows of the language table. German is the built-in text.
#include <initializer_list>
#include <span>
#include <vector>

#include "foundation/uLanguage1V2.h"
#include "foundation/uResString.h"

// Forecast
extern TResString rsForecastCaption, rsForecastMemoryPe, rsForecastMemoryTa, rsForecastCapacity,
    rsForecastBattery, rsForecastCard, rsForecastNote;
// The QirWe forecast's own wording
extern TResString rsForecastMemoryWe, rsForecastBatteryWe, rsForecastNoteWe;
// Acceleration calibration
extern TResString rsCalCaption, rsCalMeasure, rsCalPlus1g, rsCalMinus1g, rsCal2g, rsCal10g, rsCalOK,
    rsCalCancel, rsCalHelp, rsCalValuesOK, rsCalValuesNotOK;
// Shared by the dialogs that talk to the logger
extern TResString rsDemoAbort, rsInvalidAnswer;
// Analog inputs
extern TResString rsAnalogCaption, rsAnalogLow, rsAnalogHigh, rsAnalogAdc, rsAnalogTargetLow,
    rsAnalogTargetHigh, rsAnalogMeasure, rsAnalogUnit, rsAnalogFormat, rsAnalogOffset, rsAnalogGain,
    rsAnalogCalculate, rsAnalogName, rsAnalogCalcError;
// Shock level and axis help
extern TResString rsShockCaption, rsShockNote, rsShockLimit, rsAxisCaption;
// Online chart
extern TResString rsOnlineCaption;

std::span<const TLanguageRes> SetupHelpersLanguageTable();
// The table a set-up program applies: the dialogs' rows above, the device
// error texts its jobs report, then the program's own rows (which win where
// a handle has two).
std::vector<TLanguageRes> SetupProgramLanguageTable(std::initializer_list<std::span<const TLanguageRes>> Own);

// The error text of a failed job: the code's own text for the codes a user can
// act on, else "fehlerhafte Antwort !".
std::string JobErrorText(int Code);
