#pragma once
// Settings requests that the readers of QirPe and QirTa/QirSu share; the two
// models keep the same field names. Request(Cmd, Sub, D0..D4) runs one request
// and gives the reply, status byte first. Device floats are BytesToSingle of
// three reply bytes, highest first; calibration points are signed words / 100.
#include "device/uConvert1V0.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace readers {

using TRequest = std::function<const uint8_t*(uint8_t Cmd, uint8_t Sub, std::array<uint8_t, 5> D)>;

// Reply bytes as a device text (one byte per character, Windows-1252), trimmed.
std::string DeviceText(const uint8_t* Bytes, size_t Len);

inline int16_t Smallint(const uint8_t* r, int Pos) { return static_cast<int16_t>(r[Pos] | r[Pos + 1] << 8); }

// 7/1 with five channel numbers: a channel is there unless its byte is 255.
// A channel number outside the model gives no flag.
template <class TModel, size_t N>
void ReadChannelEnables(const TRequest& Request, TModel& m, const std::array<int, 5>& Ask,
                        const std::array<int, 5>& Store)
{
    std::array<uint8_t, 5> d{};
    for (int i = 0; i < 5; ++i) d[size_t(i)] = static_cast<uint8_t>(Ask[size_t(i)]);
    const uint8_t* r = Request(7, 1, d);
    for (int i = 0; i < 5; ++i) {
        const int ch = Store[size_t(i)];
        if (ch >= 0 && ch < int(N)) m.CH_EN[ch] = r[2 + i] != 255;
    }
}

// The user scaling of the analog inputs 1..4 (channels 9..12) that are there.
template <class TModel>
void ReadAnalogInputs(const TRequest& Request, TModel& m)
{
    for (int k = 1; k <= 4; ++k) {
        const uint8_t ch = static_cast<uint8_t>(8 + k);
        if (!m.CH_EN[ch]) continue;
        auto a = m.AnalogInput(k);
        a.Name = DeviceText(Request(8, 1, {ch, 0, 0, 0, 0}) + 3, 4);
        a.Unit = DeviceText(Request(8, 3, {ch, 0, 0, 0, 0}) + 3, 4);
        const uint8_t* r = Request(8, 4, {ch, 0, 0, 0, 0});
        a.Ofs = BytesToSingle(r[3], r[2], r[1]);
        a.Gain = BytesToSingle(r[6], r[5], r[4]);
    }
}

// Offset and gain of one acceleration axis (8/7 with D0).
inline void ReadAccAxis(const TRequest& Request, uint8_t D0, float& Ofs, float& Gain)
{
    const uint8_t* r = Request(8, 7, {D0, 0, 0, 0, 0});
    Ofs = BytesToSingle(r[3], r[2], r[1]);
    Gain = BytesToSingle(r[6], r[5], r[4]);
}

// The calibration flags (3/5 chunk 2, byte 4).
template <class TModel>
void ReadCalFlags(const TRequest& Request, TModel& m)
{
    const uint8_t flags = Request(3, 5, {2, 0, 0, 0, 0})[4];
    m.CAL_RH = (flags & 1) && m.CH_EN[5];
    m.CAL_T = (flags & 2) && m.CH_EN[7];
    if (!m.CAL_T) m.CAL_T_RH = (flags & 4) && m.CH_EN[6];
}

// Two calibration points of a channel: 8/12 low, 8/13 high; set = word 3, actual = word 5.
inline void ReadCalPoints(const TRequest& Request, uint8_t Ch, double Div, float& SetLo, float& ActLo,
                          float& SetHi, float& ActHi)
{
    const uint8_t* r = Request(8, 12, {Ch, 0, 0, 0, 0});
    SetLo = static_cast<float>(Smallint(r, 3) / Div);
    ActLo = static_cast<float>(Smallint(r, 5) / Div);
    r = Request(8, 13, {Ch, 0, 0, 0, 0});
    SetHi = static_cast<float>(Smallint(r, 3) / Div);
    ActHi = static_cast<float>(Smallint(r, 5) / Div);
}

// Name, calibration date and info from the text area (3/5 chunks 0 to 3).
// An invalid date gives 2000-01-01.
void ReadNameAndCalInfo(const TRequest& Request, std::string& Name, double& CalDate, std::string& CalInfo);

} // namespace readers
