/*
 * Turns polled channels into what the window draws, keeping no state: PollStartTime supplies the
 * zero of the time axis that PollCurve measures against.
 */
#include "online/qirka/uQirKaPoll.h"

#include <algorithm>

#include "foundation/uNumbers.h"
#include "online/qirka/uQirKaTexts.h"
#include "online/qirka/uServerData.h"

namespace online_qirka {

std::string CurveValueFormat(int wbDP)
{
    // 2 gives "0.00"; 0 or 6 gives "0".
    if (wbDP < 1 || wbDP > 5) return "0";
    return "0." + std::string(size_t(wbDP), '0');
}

TQirKaCurvePoll PollCurve(const TChannel& Channel, double StartTime, const TFormatSettings& Settings)
{
    TQirKaCurvePoll p;
    const int raw = Channel.iValue;
    // The range test precedes the narrowing cast, which would turn 65536 into a valid-looking 0.
    p.bValid = raw >= INT16_MIN && raw <= INT16_MAX && IsValidRawValue(static_cast<int16_t>(raw));
    if (!p.bValid) {
        p.sTitle = Channel.sTitle + "= ? " + Channel.sUnitName;
        return p;
    }
    // Times are in days, so half a day gives 43200 seconds.
    p.X = (Channel.fTime - StartTime) * 86400.0;
    p.Y = ScaledValue(raw, Channel.wbDP);
    p.sTitle = Channel.sTitle + "= " + ValueText(raw, Channel.wbDP, Settings) + " " + Channel.sUnitName;
    return p;
}

double PollStartTime(const TChannelList& Channels)
{
    double t = -1;
    for (int i = 0; i < Channels.Count(); ++i) {
        const double f = Channels.GetItem(i)->fTime;
        // -1 marks that no time has been taken yet.
        if (t == -1 || f < t) t = f;
    }
    return t;
}

std::string RecordStateText(uint8_t RecState) { return (RecState & 1) ? rsKaActive.Text() : rsKaInactive.Text(); }

} // namespace online_qirka
