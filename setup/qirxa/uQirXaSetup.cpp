/*
 * Turns job numbers, version words, window states, error codes and typed numbers into the texts
 * and flags the set-up window works with. The functions keep no state and touch no device, so a
 * result depends on the arguments alone. A job number gives its texts and its running state, and
 * StateView says which tabs and pages go with a state. ParseUnsigned and RangeMessage belong
 * together: both must be given the same limit, or the message names a wrong range.
 */
#include "setup/qirxa/uQirXaSetup.h"

#include <cstdio>

#include "device/uSetupCommThreadQirXa.h"

namespace qirxasetup {

namespace {

constexpr uint16_t cSensorClass = 0x6609;

// Arguments without a conversion in fmt are ignored by snprintf. Text beyond 95 characters would
// be cut off.
std::string Printf(const char* fmt, int a, int b = 0, int c = 0, int d = 0)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
    return buf;
}

struct TJobTexts {
    int Job;
    const char* Start;
    const char* Done;
};

const TJobTexts cJobTexts[] = {
    {qirxa::cJobReadSensors, "Basisstation wird gelesen..", "Basisstation erfolgreich gelesen.."},
    {qirxa::cJobResetRadio, "Alle Sensoren werden abgemeldet..", "Sensoren erfolgreich abgemeldet.."},
    {qirxa::cJobWriteSensorIdentity, "Interne Einstellungen werden geschrieben..",
     "Interne Einstellungen erfolgreich geschrieben.."},
    {qirxa::cJobWriteSensorTiming, "Einstellungen werden geschrieben..", "Einstellungen erfolgreich geschrieben.."},
    {qirxa::cJobReadSensorValues, "Messung wird durchgeführt..", "Messung erfolgreich durchgeführt.."},
    {qirxa::cJobWriteSensorCal, "Justierwerte werden geschrieben", "Justierwerte erfolgreich geschrieben"},
    {qirxa::cJobSwitchOff, "Alle Sensoren werden ausgeschaltet..", "Sensoren ausgeschaltet.."},
    {qirxa::cJobWriteBaseSerial, "Bassisstation wird beschrieben..", "Bassisstation erfolgreich beschrieben.."},
};

// A null result is normal for a job without a row; both callers then use a fallback text.
const TJobTexts* FindJob(int Job)
{
    for (const auto& t : cJobTexts)
        if (t.Job == Job) return &t;
    return nullptr;
}

} // namespace

const char* const sDemoRefused = "Aktion abgebrochen, da Programm im Demo-Modus !";
const char* const sCancelled = "Die Aktion wurde abgebrochen..";
const char* const sFailedBox = "Die gewünschte Aktion konnte nicht ausgeführt werden !";
const char* const sFailedStatus = "Es ist ein Fehler aufgetreten !";

int RunningState(int Job)
{
    // A job number not named here counts as a sensor job, which leaves the tabs as they are.
    const bool list = Job == qirxa::cJobReadSensors || Job == qirxa::cJobResetRadio || Job == qirxa::cJobSwitchOff;
    return list ? wsListJob : wsSensorJob;
}

std::string JobStartText(int Job)
{
    const TJobTexts* t = FindJob(Job);
    return t ? t->Start : "?";
}

std::string JobDoneText(int Job)
{
    const TJobTexts* t = FindJob(Job);
    return t ? t->Done : "OK";
}

std::string SensorIdText(const qirxa::TQirSensor& Sensor)
{
    // The high byte comes before the dot and the low byte after it: 0x0103 gives 1 and 3, shown as
    // V1.3.
    const int hi = Sensor.id_version >> 8, lo = Sensor.id_version & 0xFF;
    if (Sensor.id_class == cSensorClass) return Printf("QirXaSM V%d.%d", hi, lo);
    return Printf("[%d] V%d.%d", Sensor.id_class, hi, lo);
}

std::string BaseClassText(uint16_t IdClass)
{
    return IdClass == qirxa::cQirXaClass ? std::string("QirXaBS") : Printf("[%d]", IdClass);
}

std::string BaseVersionText(uint16_t IdVer, uint16_t IdVerPc)
{
    return Printf("V%d.%d [%d.%d]", IdVer >> 8, IdVer & 0xFF, IdVerPc >> 8, IdVerPc & 0xFF);
}

std::string SensorTabCaption(int Index, uint32_t SN)
{
    return "Sensor " + std::to_string(Index + 1) + ", SN" + std::to_string(SN);
}

TStateView StateView(int State, bool bInternalMode, int SensorCount)
{
    // The flags for the sensor tab and its pages are assigned only in wsSelected; in other states
    // they keep the initial values of TStateView.
    TStateView v;
    v.bBusy = State == wsListJob || State == wsSensorJob;
    v.bTabsHidden = State == wsIdle || State == wsListJob;
    v.bClearList = State == wsListJob;
    v.bTabsUnchanged = State == wsSensorJob;
    if (State == wsSelected) {
        v.bSensorTab = true;
        v.bInternPage = bInternalMode;
        // A new frame number unregisters every sensor; with several registered
        // the user could not tell them apart afterwards.
        v.bSettingsPage = SensorCount <= 1;
    }
    return v;
}

TErrorKind ErrorKind(int Code)
{
    switch (Code) {
    case 2: case 4: case 5: case 7: case 15: case 30: case 41: case 42: case 43: return ekExceptionText;
    case 3: return ekCancelled;
    default: return ekFailed; // also 44: the sensor did not confirm the write
    }
}

bool ParseUnsigned(const std::string& sText, uint64_t Max, uint64_t& Value)
{
    // Twenty digits are enough for the largest 64-bit number; leading zeros count towards them.
    if (sText.empty() || sText.size() > 20) return false;
    uint64_t v = 0;
    for (char c : sText) {
        if (c < '0' || c > '9') return false;
        const uint64_t d = static_cast<uint64_t>(c - '0');
        // Checked before multiplying. With Max 255 and the text 256, v is 25 and d is 6 at the
        // last digit: (255 - 6) / 10 is 24, so it is refused. For 255 the bound is 25 and the
        // digit passes. Testing d > Max first keeps Max - d from wrapping.
        if (d > Max || v > (Max - d) / 10) return false; // beyond Max (and never wraps)
        v = v * 10 + d;
    }
    // Set only once the whole text has passed, so a refused entry leaves the caller's value alone.
    Value = v;
    return true;
}

std::string RangeMessage(const std::string& sField, uint64_t Max)
{
    return sField + ": nur ganze Zahlen von 0 bis " + std::to_string(Max) + " !";
}

} // namespace qirxasetup
