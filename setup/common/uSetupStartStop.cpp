/*
 * Translates the start and stop choices of a set-up window into the logger's mode numbers and
 * option bits, and turns such fields back into text. CollectStartStop goes from window to fields
 * and checks the programmed times; StartStopText writes the audit wording from the same fields.
 * RecordingStateText works from the logger's status bits instead and names what a waiting
 * recording is waiting for. The functions share no state, but they must agree on the start modes 1
 * to 4, the stop modes 0, 2, 3 and 4 and the bits of REC_OPT.
 */
#include "setup/common/uSetupStartStop.h"

#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "setup/common/uSetupTexts.h"

namespace setup {

namespace {
// Times are counted in days, so one minute is 1/1440, about 0.00069.
const double cOneMinute = 1.0 / 1440;
const double cMaxSpanDays = 28;
} // namespace

// An empty result means accepted. The fields of f are written before the checks run, so a caller
// that must keep its old values on a refusal has to pass a copy.
std::string CollectStartStop(const TStartStopChoice& c, double Now, bool ExtendedRTC, TStartStopFields& f)
{
    // A control-input start that is not enabled falls back to index 0, so it ends up as an
    // immediate start (mode 1).
    const int mode = c.StartMode == 3 && !c.InputStartEnabled ? 0 : c.StartMode;
    f.REC_STARTTIME = c.StartTime;
    f.REC_STOPTIME = c.StopTime;
    // Radio index 0 to 3 becomes start mode 1 to 4; an index outside that range also gives 1, the
    // immediate start.
    f.REC_STARTMODE = uint8_t(mode == 1 ? 2 : mode == 2 ? 3 : mode == 3 ? 4 : 1);
    // The stop mode depends on the start mode: an immediate start keeps 0, so StopAt has an effect
    // only with a timed start, and OnlyStart only with the push-button.
    f.REC_STOPMODE = 0;
    if (f.REC_STARTMODE == 2 && c.StopAt) f.REC_STOPMODE = 2;
    if (f.REC_STARTMODE == 3) f.REC_STOPMODE = c.OnlyStart ? 0 : 3;
    if (f.REC_STARTMODE == 4) f.REC_STOPMODE = 4;
    // The byte is built anew, so other bits that f held are lost, among them bit 2, which
    // StartStopText reads; a caller that needs it has to set it afterwards. Example: no ring
    // memory and an active-high input give 1 | 2 = 3.
    f.REC_OPT = uint8_t((c.Ring ? 0 : 1) | (c.LevelHigh ? 2 : 0));
    // Checked for a timed start alone, as the other modes do not use the time. With Now = 100.5, a
    // start at 100.5003 (about 26 s ahead) is refused, and without the extended clock so is one at
    // 128.6, which is 28.1 days ahead.
    if (f.REC_STARTMODE == 2 &&
        (Now + cOneMinute > f.REC_STARTTIME || (!ExtendedRTC && f.REC_STARTTIME - Now > cMaxSpanDays)))
        return rsSetStartInvalid;
    // The stop must be strictly later than the start, so equal times are refused. The 28 days
    // count from Now, not from the start: a start 20 days ahead with a stop 29 days ahead is
    // refused without the extended clock.
    if (f.REC_STOPMODE == 2 &&
        (!(f.REC_STARTTIME < f.REC_STOPTIME) || (!ExtendedRTC && f.REC_STOPTIME - Now > cMaxSpanDays)))
        return rsSetStopInvalid;
    return {};
}

// Builds the line piece by piece, with the stop and the ring memory added only when they apply.
// Example: start mode 4, stop mode 4 and REC_OPT 2 give "start:by_H-input, stop:by_L-input,
// options:ring_buffer".
std::string StartStopText(const TStartStopFields& f, TButtonStopText ButtonStop)
{
    std::string s = "start:";
    switch (f.REC_STARTMODE) {
    case 1: s += "immediately"; break;
    case 2: s += "at" + FormatDateTimeType(5, f.REC_STARTTIME); break;
    case 3: s += "by_push-button"; break;
    case 4: s += (f.REC_OPT & 2) ? "by_H-input" : "by_L-input"; break;
    default: break;
    }
    if (f.REC_STOPMODE == 2) s += ", stop:at" + FormatDateTimeType(5, f.REC_STOPTIME);
    // Affects stop mode 3 alone; timed and control-input stops are named whatever ButtonStop says.
    const bool buttonShown = ButtonStop == TButtonStopText::Always ||
                             (ButtonStop == TButtonStopText::WithOption4 && (f.REC_OPT & 4));
    if (f.REC_STOPMODE == 3 && buttonShown) s += ", stop:by_push-button";
    // A control-input recording runs while the input holds its active level, so the stop names the
    // level opposite to the start.
    if (f.REC_STOPMODE == 4) s += (f.REC_OPT & 2) ? ", stop:by_L-input" : ", stop:by_H-input";
    // Bit 0 is inverted: cleared means the ring memory is in use, as CollectStartStop sets it.
    if ((f.REC_OPT & 1) == 0) s += ", options:ring_buffer";
    return s;
}

// The order of the tests is the priority: STATE bit 0 overrides REC_CTRL, and bit 1 (recording)
// overrides bit 0 (waiting). REC_CTRL = 3 is therefore shown as active, not as waiting.
TRecordingStateText RecordingStateText(uint16_t STATE, uint8_t REC_CTRL, uint8_t REC_STARTMODE, double REC_STARTTIME)
{
    if (STATE & 1) return {rsSetInactive, ""};
    if (REC_CTRL & 2) return {rsSetRecActive, ""};
    if (REC_CTRL & 1) {
        switch (REC_STARTMODE) {
        case 2: return {rsSetRecStarts, rsSetOnDate.Text() + " " + FormatDateTime(" ddddd HH:mm", REC_STARTTIME)};
        case 3: return {rsSetRecStarts, rsSetByButton};
        case 4: return {rsSetRecStarts, rsSetByInput};
        // An immediate start has nothing to wait for, so mode 1, like an unknown mode, shows "?"
        // here.
        default: return {"?", ""};
        }
    }
    return {rsSetInactive, ""};
}

} // namespace setup
