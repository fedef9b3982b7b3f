/*
 * Reads the QirWe and QirXa models for the online window. For QirWe it supplies only the test of
 * whether a channel can be used. For QirXa it first lists the channels of the sensors; the curves
 * chosen from that list then come back to Poll, which reads each through SensorValue and makes
 * chart points, display texts and one backup record from them.
 */
#include "online/variants/uOnlineDevices.h"

#include "online/variants/uBackupCsv.h"

namespace online {

template <>
bool TCrc8ModelDevice<qirwe::TQir>::ChannelUsable(int Ch) const
{
    // The range test has to stand first: Ch is an index into CHANNELS and is cut to eight bits for
    // GetChName, where -1 would become 255.
    return Ch >= 0 && Ch < qirwe::cChannels && !M().GetChName(uint8_t(Ch)).empty() && M().CHANNELS[Ch].bEnabled;
}

TQirXaDevice::TQirXaDevice(std::function<const qirxa::TQir&()> System) : FSystem(std::move(System))
{
    // Calling an empty std::function throws, so the default goes in before S() can be used.
    if (!FSystem) FSystem = []() -> const qirxa::TQir& { return qirxa::CurrentQirXa(); };
}

std::vector<online_qirxa::TChannel> TQirXaDevice::ScanChannels() const
{
    std::vector<online_qirxa::TChannel> r;
    for (int i = 0; i < S().Count(); ++i) {
        const qirxa::TQirSensor& s = *S().GetItem(i);
        for (int j = 0; j < s.Count(); ++j) {
            const qirxa::TQirChannel& ch = *s.GetItem(j);
            online_qirxa::TChannel c;
            c.nSensor = i;
            c.nChannel = static_cast<uint32_t>(j);
            c.sModulName = "SN" + std::to_string(s.nSN);
            c.sChannelName = ch.GetName();
            c.sUnitName = ch.GetUnit();
            c.sTitle = c.sModulName + ": " + c.sChannelName;
            c.Axis = 0;
            r.push_back(std::move(c));
        }
    }
    return r;
}

bool TQirXaDevice::SensorValue(int nSensor, uint32_t nChannel, float& Value, std::string& Text) const
{
    const qirxa::TQirSensor* s = S().GetItem(nSensor);
    // Past this test the sensor has at least one channel, since nChannel is below its count.
    if (!s || nChannel >= static_cast<uint32_t>(s->Count())) return false;
    const qirxa::TQirChannel* state = s->GetItem(0);
    if (!state || state->iValue == 0) return false;
    const qirxa::TQirChannel& c = *s->GetItem(static_cast<int>(nChannel));
    Value = c.GetValue();
    Text = c.GetValueStr(Value);
    return true;
}

TQirXaPoll TQirXaDevice::Poll(const std::vector<const online_qirxa::TChannel*>& Curves, double PollTime,
                              double StartTime) const
{
    TQirXaPoll r;
    // Times count in days, so the factor gives seconds since the start: a difference of 0.5
    // becomes 43200.
    const double t = (PollTime - StartTime) * 86400.0;
    std::vector<std::optional<std::string>> fields;
    for (const online_qirxa::TChannel* c : Curves) {
        TCurvePoll p;
        float v = 0;
        std::string text;
        p.bValid = SensorValue(c->nSensor, c->nChannel, v, text);
        if (p.bValid) {
            r.bAnyValid = true;
            p.X = t;
            p.Y = v;
            p.sValue = text;
            p.sTitle = c->sTitle + "= " + text + " " + c->sUnitName;
            p.sCell = text + "  ";
            fields.emplace_back(text);
        } else {
            p.sValue = "?";
            p.sTitle = c->sTitle + "= ?";
            p.sCell = "?  ";
            // An invalid curve still takes a field, otherwise the values after it would move one
            // column to the left.
            fields.emplace_back(std::nullopt);
        }
        r.Curves.push_back(std::move(p));
    }
    r.sLine = online_qirxa::BackupCsvRecord(t, fields);
    return r;
}

} // namespace online
