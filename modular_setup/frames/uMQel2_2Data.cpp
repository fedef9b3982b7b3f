/*
 * Translates the humidity module's bytes into plain values and back. MQel2_2Addresses names the
 * bytes to read, DecodeMQel2_2 takes its values from a list holding them, and EncodeMQel2_2
 * appends address and value pairs in writing order. All three rest on the same offsets, so a moved
 * field has to change in each of them.
 */
#include "modular_setup/frames/uMQel2_2Data.h"

namespace modsetup {

namespace {
constexpr uint32_t cIntervals[] = {1024, 10240, 30720, 61440};
constexpr int16_t cHumNames = 128, cTempNames = 156;
// The channel blocks as unit - 4, so that unit, decimal point and range sit
// at the common offsets.
constexpr int16_t cHum = 140, cTemp = 168;
} // namespace

std::span<const uint32_t> MQel2_2Intervals() { return cIntervals; }

void MQel2_2Addresses(TDataList& L)
{
    for (int16_t a : {9, 16, 17, 20, 32, 48, 49, 50, 51}) L.Add(a);
    for (int16_t a = 52; a <= 59; ++a) L.Add(a);
    // Names start four bytes apart but hold three characters, so 131, 135 and the like are never
    // requested.
    for (int16_t n = 0; n < 4; ++n)
        for (int16_t i = 0; i < 3; ++i) L.Add(int16_t(cHumNames + 4 * n + i));
    for (int16_t a = 144; a <= 155; ++a) L.Add(a);
    for (int16_t n = 0; n < 4; ++n)
        for (int16_t i = 0; i < 3; ++i) L.Add(int16_t(cTempNames + 4 * n + i));
    for (int16_t a = 172; a <= 183; ++a) L.Add(a);
}

TMQel2_2Values DecodeMQel2_2(const TDataList& L)
{
    TMQel2_2Values v;
    v.Rec = DecodeRecord(L, false);
    v.Active = L.GetValue(48);
    const uint8_t b49 = L.GetValue(49);
    v.TempRec = b49 & 0x01;
    v.Hum1 = b49 & 0x02;
    for (int e = 0; e < 2; ++e) {
        const uint8_t b = L.GetValue(int16_t(50 + e));
        // The order is channel, above, below: 0x85 gives channel 5 with only Above set.
        v.Ev[e] = {b & 0x0F, bool(b & 0x80), bool(b & 0x40)};
    }
    // Word is signed; the cast makes decoded thresholds 0..65535. A typed -1 is written as 0xFFFF
    // and therefore reads back as 65535.
    for (int t = 0; t < 4; ++t) v.Thr[t] = uint16_t(Word(L, int16_t(52 + 2 * t)));
    for (int n = 0; n < 4; ++n) {
        v.HumNames[n] = TextAt(L, int16_t(cHumNames + 4 * n), 3);
        v.TempNames[n] = TextAt(L, int16_t(cTempNames + 4 * n), 3);
    }
    // Only the scale is decoded here: the name slot of a block based at 140 is the fourth humidity
    // name.
    v.Hum = DecodeChannelScale(L, cHum);
    v.Temp = DecodeChannelScale(L, cTemp);
    return v;
}

bool ValidThreshold(int64_t v) { return v >= -32768 && v <= 65535; }

void EncodeMQel2_2(const TMQel2_2Values& V, bool Internal, TDataList& L)
{
    EncodeRampFlags(V.Rec, Internal, L);
    EncodeInterval(V.Rec.Interval, L);
    // False leaves out byte 35, which MQel2_2Addresses does not request either.
    EncodeRecord(V.Rec, L, false);
    L.Add(48, V.Active);
    L.Add(49, (V.TempRec ? 1 : 0) | (V.Hum1 ? 2 : 0));
    for (int e = 0; e < 2; ++e)
        L.Add(int16_t(50 + e), (V.Ev[e].Channel & 0x0F) | (V.Ev[e].Above ? 0x80 : 0) | (V.Ev[e].Below ? 0x40 : 0));
    for (int t = 0; t < 4; ++t) AddWord(L, int16_t(52 + 2 * t), uint16_t(V.Thr[t] & 0xFFFF));
    for (int n = 0; n < 4; ++n) AddTextAt(L, int16_t(cHumNames + 4 * n), V.HumNames[n], 3);
    if (Internal) EncodeChannelScale(V.Hum, cHum, L);
    for (int n = 0; n < 4; ++n) AddTextAt(L, int16_t(cTempNames + 4 * n), V.TempNames[n], 3);
    if (Internal) EncodeChannelScale(V.Temp, cTemp, L);
}

} // namespace modsetup
