/*
 * Translates between the address-and-byte list of an analog/digital module and a TMK7W4Values
 * struct. MK7W4Addresses names the bytes to fetch, DecodeMK7W4 needs those addresses filled, and
 * EncodeMK7W4 turns the struct back into a write list. MK7W4Defaults builds a fresh struct without
 * a list. The address constants below are shared by decoder and encoder, so changing one moves
 * both directions, but the ranges in MK7W4Addresses must be changed by hand.
 */
#include "modular_setup/frames/uMK7W4Data.h"

#include "modular_setup/frames/uFrameRules.h"
#include "modular_setup/uFloatConvert1V0.h"

namespace modsetup {

namespace {
constexpr uint32_t cIntervals[] = {10, 102, 1024, 10240, 30720, 61440};
constexpr int16_t cAnalogNames[cMK7W4Analog] = {128, 144};
constexpr int16_t cDigitalNames = 160;
// The unit blocks lay out like a channel block without its name, so they are
// addressed through the channel block that would start four bytes before.
constexpr int16_t cAnalogScale[cMK7W4Analog] = {184 - 4, 196 - 4};
constexpr int16_t cDigitalScale = 208 - 4;
constexpr int16_t cSens[cMK7W4Analog] = {64, 72};
constexpr int16_t cZero[cMK7W4Analog] = {68, 76};
constexpr int16_t cEvents[cMK7W4Analog] = {98, 99};
constexpr int16_t cLower[cMK7W4Analog] = {100, 104};
constexpr int16_t cUpper[cMK7W4Analog] = {102, 106};

// Keeps the four raw bytes beside the converted value; AddFloat relies on them to write an
// untouched number back bit for bit.
TMK7W4Float ReadFloat(const TDataList& L, int16_t A)
{
    std::array<uint8_t, 4> b{};
    for (int i = 0; i < 4; ++i) b[size_t(i)] = L.GetValue(int16_t(A + i));
    return {BytesToFloat(b[0], b[1], b[2], b[3]), b};
}

void AddFloat(TDataList& L, int16_t A, const TMK7W4Float& F)
{
    std::array<uint8_t, 4> b{};
    // The raw bytes win over Value, so code that changes Value must also reset AsRead or the new
    // number is not written.
    if (F.AsRead) b = *F.AsRead;
    else RoundedFloatToBytes(F.Value, b[0], b[1], b[2], b[3]);
    for (int i = 0; i < 4; ++i) L.Add(int16_t(A + i), b[size_t(i)]);
}
} // namespace

std::span<const uint32_t> MK7W4Intervals() { return cIntervals; }

void MK7W4Addresses(TDataList& L)
{
    for (int16_t a : {9, 16, 17, 20, 32, 48, 49}) L.Add(a);
    AddRange(L, 64, 79);
    AddRange(L, 96, 107);
    AddRange(L, 128, 219);
}

TMK7W4Values DecodeMK7W4(const TDataList& L)
{
    TMK7W4Values v;
    v.Rec = DecodeRecord(L, false);
    const uint8_t rec = L.GetValue(48);
    // The bits follow the divider stored with them (0 stands for 256).
    const bool single = L.GetValue(20) == 1;
    const uint8_t ev = L.GetValue(96), level = L.GetValue(97);
    for (int a = 0; a < cMK7W4Analog; ++a) {
        TMK7W4Analog& x = v.Analog[a];
        const int shift = 4 * a;
        // Which bits count depends on the divider. With rec 0x21 and divider 1, analog 1 is
        // recorded (bit 0) and analog 2 is not; with another divider 0x21 & 0x0E is 0 for analog
        // 1, while 0x21 >> 4 is 2 and marks analog 2. One statistics bit is enough here, though
        // the encoder sets all three.
        x.Recorded = single ? (rec >> shift) & 0x01 : (rec >> shift) & 0x0E;
        x.Sens = ReadFloat(L, cSens[a]);
        x.Zero = ReadFloat(L, cZero[a]);
        const uint8_t e = L.GetValue(cEvents[a]);
        x.EventAbove = e & 0x80;
        x.EventBelow = e & 0x40;
        x.Lower = ReadWord(L, cLower[a]);
        x.Upper = ReadWord(L, cUpper[a]);
        for (int n = 0; n < 4; ++n) x.Names[n] = TextAt(L, int16_t(cAnalogNames[a] + 4 * n), 4);
        x.Scale = DecodeChannelScale(L, cAnalogScale[a]);
    }
    const uint8_t dig = L.GetValue(49);
    for (int d = 0; d < cMK7W4Digital; ++d) {
        TMK7W4Digital& x = v.Digital[d];
        x.Name = TextAt(L, int16_t(cDigitalNames + 4 * d), 4);
        x.Recorded = (dig >> d) & 1;
        x.Event = (ev >> d) & 1;
        x.High = (level >> d) & 1;
    }
    v.Spaced = dig & 0x40;
    v.Scaling = dig & 0x80;
    v.DigitalScale = DecodeChannelScale(L, cDigitalScale);
    return v;
}

TMK7W4Values MK7W4Defaults(uint8_t Flags)
{
    TMK7W4Values v;
    v.Rec.Flags = Flags;
    v.Rec.Interval = cIntervals[cMK7W4SecondItem];
    for (int a = 0; a < cMK7W4Analog; ++a) {
        const std::u32string n(1, char32_t('1' + a));
        TMK7W4Analog& x = v.Analog[a];
        x.Names[0] = U"A" + n;
        x.Names[1] = U"Avg" + n;
        x.Names[2] = U"Min" + n;
        x.Names[3] = U"Max" + n;
        x.Scale = {U"", U"cnts", 3, -10, 10};
    }
    for (int d = 0; d < cMK7W4Digital; ++d) v.Digital[d].Name = U"D" + std::u32string(1, char32_t('1' + d));
    v.DigitalScale = {U"", U"x", 3, -10, 10};
    return v;
}

bool ValidMK7W4Threshold(int64_t v) { return v >= -32768 && v <= 65535; }

void EncodeMK7W4(const TMK7W4Values& V, bool Internal, TDataList& L)
{
    EncodeRampFlags(V.Rec, Internal, L);
    EncodeInterval(V.Rec.Interval, L);
    EncodeRecord(V.Rec, L, false);
    const bool single = V.Rec.RecRate == 1;
    uint8_t rec = 0;
    // The bit pattern comes from the divider now being written, not the one read, so a changed
    // divider moves the bits: both inputs recorded give 0x11 at divider 1 and 0xEE otherwise.
    for (int a = 0; a < cMK7W4Analog; ++a)
        if (V.Analog[a].Recorded) rec |= uint8_t((single ? 0x01 : 0x0E) << (4 * a));
    L.Add(48, rec);
    uint8_t dig = 0, ev = 0, level = 0;
    for (int d = 0; d < cMK7W4Digital; ++d) {
        dig |= uint8_t(V.Digital[d].Recorded << d);
        ev |= uint8_t(V.Digital[d].Event << d);
        level |= uint8_t(V.Digital[d].High << d);
    }
    // The six inputs fill bits 0 to 5, which leaves 6 and 7 free for the two display flags; a
    // seventh input would collide.
    L.Add(49, dig | (V.Spaced ? 0x40 : 0) | (V.Scaling ? 0x80 : 0));
    for (int a = 0; a < cMK7W4Analog; ++a) {
        AddFloat(L, cSens[a], V.Analog[a].Sens);
        AddFloat(L, cZero[a], V.Analog[a].Zero);
    }
    L.Add(96, ev);
    L.Add(97, level);
    for (int a = 0; a < cMK7W4Analog; ++a)
        L.Add(cEvents[a], (V.Analog[a].EventAbove ? 0x80 : 0) | (V.Analog[a].EventBelow ? 0x40 : 0));
    for (int a = 0; a < cMK7W4Analog; ++a) {
        // Masking gives the same word for either sign convention: -1 and 65535 both become 0xFFFF.
        // ValidMK7W4Threshold bounds the entry; a number beyond it would wrap here.
        AddWord(L, cLower[a], uint16_t(V.Analog[a].Lower & 0xFFFF));
        AddWord(L, cUpper[a], uint16_t(V.Analog[a].Upper & 0xFFFF));
    }
    for (int a = 0; a < cMK7W4Analog; ++a) {
        for (int n = 0; n < 4; ++n) AddTextAt(L, int16_t(cAnalogNames[a] + 4 * n), V.Analog[a].Names[n], 4);
        EncodeChannelScale(V.Analog[a].Scale, cAnalogScale[a], L);
    }
    for (int d = 0; d < cMK7W4Digital; ++d) AddTextAt(L, int16_t(cDigitalNames + 4 * d), V.Digital[d].Name, 4);
    EncodeChannelScale(V.DigitalScale, cDigitalScale, L);
}

} // namespace modsetup
