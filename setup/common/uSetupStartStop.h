#pragma once
// The start and stop part of a recording set-up that the small loggers share:
// the start-mode radio index and its check boxes turned into the logger's
// start mode, stop mode and option byte, the checks of the programmed times,
// and the audit piece that names them. The models keep these fields under the
// same names, so each set-up window copies them in and out.
#include <cstdint>
#include <string>

namespace setup {

struct TStartStopFields {
    double REC_STARTTIME = 0, REC_STOPTIME = 0;
    uint8_t REC_STARTMODE = 1, REC_STOPMODE = 0, REC_OPT = 0;
};

struct TStartStopChoice {
    int StartMode = 0;            // radio index 0 at once, 1 at a time, 2 push-button, 3 control input
    bool InputStartEnabled = false;
    bool StopAt = false;          // "Stopp am"
    bool OnlyStart = false;       // "nur Start" (push-button start without a stop)
    bool Ring = false;            // "Ringspeicher"
    bool LevelHigh = false;       // control input "H aktiv"
    double StartTime = 0, StopTime = 0;
};

// Fills f from c. Refuses (returns the message, f then holds the new fields so
// far) a start time less than a minute ahead or, without the extended clock,
// more than 28 days ahead, and a stop time not after the start or too far
// ahead. Bit 0 of REC_OPT is the logger's "stop when full": set when the ring
// memory is not chosen; bit 1 the active-high control input.
std::string CollectStartStop(const TStartStopChoice& c, double Now, bool ExtendedRTC, TStartStopFields& f);

// The start and stop part of a stored window state R (its RecStop, RecLED,
// RecMem, RecLevelH, RecStartTime, RecStopTime) into a page record F: a start
// time already past becomes Now, a stop before the start the start, in the
// stored state as well.
template <class F, class R>
void StartStopFromSettings(F& f, R& r, double Now)
{
    f.StopAt = r.RecStop;
    f.Led = r.RecLED;
    f.Ring = r.RecMem;
    f.LevelHigh = r.RecLevelH;
    if (r.RecStartTime < Now) r.RecStartTime = Now;
    if (r.RecStopTime < r.RecStartTime) r.RecStopTime = r.RecStartTime;
    f.StartTime = r.RecStartTime;
    f.StopTime = r.RecStopTime;
}

// The start and stop fields of a logger model.
template <class M>
TStartStopFields StartStopFieldsOf(const M& q)
{
    return {q.REC_STARTTIME, q.REC_STOPTIME, q.REC_STARTMODE, q.REC_STOPMODE, q.REC_OPT};
}

// How the audit line names a push-button stop (stop mode 3): the QirTa family
// always, QirPe never, QirWe only with its option bit 2 (the button armed).
enum class TButtonStopText { Always, Never, WithOption4 };

// "start:..." with the stop and the ring memory, for the audit line.
std::string StartStopText(const TStartStopFields& f, TButtonStopText ButtonStop = TButtonStopText::Always);

// The recording state of the info box: inactive (STATE bit 0 or nothing
// programmed), recording, or waiting for its start (with when or by what).
struct TRecordingStateText {
    std::string State, Detail;
};
TRecordingStateText RecordingStateText(uint16_t STATE, uint8_t REC_CTRL, uint8_t REC_STARTMODE, double REC_STARTTIME);

} // namespace setup
