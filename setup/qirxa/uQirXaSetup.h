#pragma once
// What the QirXa set-up window decides without a window: the texts of its
// jobs, sensors and base station, what each window state shows, how a failed
// job is reported, and the checks of the numbers the user types before any of
// them goes to the device.
#include <cstdint>
#include <string>

#include "device/uQirXa.h"

namespace qirxasetup {

// Window states.
enum TWindowState : int {
    wsIdle = 0,       // no sensor selected
    wsListJob = 1,    // jobs 1, 2, 8 running
    wsSelected = 2,   // a sensor selected
    wsSensorJob = 3,  // jobs 4, 5, 6, 7, 9 running
};

// The state a job runs in: wsListJob for the jobs that read the list anew,
// wsSensorJob for the others.
int RunningState(int Job);

std::string JobStartText(int Job);
std::string JobDoneText(int Job);

// "QirXaSM V1.2" for the radio sensor class, else "[class] V1.2".
std::string SensorIdText(const qirxa::TQirSensor& Sensor);
// "QirXaBS" for the base station class, else "[class]".
std::string BaseClassText(uint16_t IdClass);
// "V1.2 [1.0]": the device version, then the PC version.
std::string BaseVersionText(uint16_t IdVer, uint16_t IdVerPc);
// "Sensor 1, SN1234" (Index counts from 0).
std::string SensorTabCaption(int Index, uint32_t SN);

// What a window state shows.
struct TStateView {
    bool bBusy = false;          // hourglass; port list disabled; Cancel instead of Exit
    bool bTabsHidden = false;    // base and sensor tab hidden
    bool bClearList = false;     // the sensor list view is emptied
    bool bSensorTab = false;     // the sensor tab is shown
    bool bInternPage = false;    // "Interne Angaben"
    bool bSettingsPage = false;  // "Einstellungen"
    bool bTabsUnchanged = false; // a sensor job leaves the tabs as they are
};
TStateView StateView(int State, bool bInternalMode, int SensorCount);

// How the window reports a job that ended with an error code.
enum TErrorKind {
    ekExceptionText, // box and status: the code's exception text
    ekCancelled,     // status only: "Die Aktion wurde abgebrochen.."
    ekFailed,        // box "Die gewünschte Aktion konnte nicht ausgeführt werden !",
                     // status "Es ist ein Fehler aufgetreten !"
};
TErrorKind ErrorKind(int Code);

extern const char* const sDemoRefused;
extern const char* const sCancelled;
extern const char* const sFailedBox;
extern const char* const sFailedStatus;

// A whole number 0 .. Max without sign, blanks or anything else.
bool ParseUnsigned(const std::string& sText, uint64_t Max, uint64_t& Value);
// The message of a refused entry: "<Field>: nur ganze Zahlen von 0 bis <Max> !".
std::string RangeMessage(const std::string& sField, uint64_t Max);

constexpr uint64_t cMaxType = 255;
constexpr uint64_t cMaxPoweroff = 65535;
constexpr uint64_t cMaxSerial = 4294967295ull;

} // namespace qirxasetup
