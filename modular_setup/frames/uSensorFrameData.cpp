/*
 * Holds the conversions the sensor frames have in common, between module bytes and intervals,
 * record settings, texts, floats and scaled limits. Decoders read from a filled TDataList, and
 * encoders append to one in the order of their calls, so the calling frame decides the write
 * sequence. Values that do not fit their bytes use 0 for the top value, as with interval 65536 and
 * divider 256. Limits are stored as counts scaled by the decimal point, which has to be decoded
 * before them.
 */
#include "modular_setup/frames/uSensorFrameData.h"

#include <cmath>

#include "foundation/uFormat.h"
#include "foundation/uNumbers.h"
#include "modular_setup/uFloatConvert1V0.h"
#include "modular_setup/uModuleText.h"

namespace modsetup {

void FloatToBytes3(double X, uint8_t& E, uint8_t& M2, uint8_t& M1, uint8_t& M0)
{
    FloatToBytes(X, E, M2, M1, M0);
    if (M0 < 0x80) return;
    // The 15 mantissa bits without the sign, which shares M2. For M2 = 0x12, M1 = 0xFF and M0 =
    // 0x90, M1 wraps to 0 and the carry makes M2 0x13.
    const uint16_t M = uint16_t((M2 & 0x7F) << 8 | M1);
    if (M < 0x7FFF) {
        M1 = uint8_t(M1 + 1);
        if (M1 == 0) M2 = uint8_t((M2 & 0x80) | ((M2 + 1) & 0x7F));
    } else {
        // A carry out of 0x7FFF would run into the sign bit, so it goes to the exponent instead.
        M2 &= 0x80;
        M1 = 0;
        if (E != 255) ++E;
    }
}

double Bytes3ToFloat(uint8_t E, uint8_t M2, uint8_t M1) { return BytesToFloat(E, M2, M1, 0); }

uint32_t IntervalFromBytes(uint8_t Hi, uint8_t Lo)
{
    const uint32_t v = uint32_t(Hi) << 8 | Lo;
    return v == 0 ? 65536 : v;
}

uint32_t TypedInterval(const std::string& Text)
{
    int64_t n = 0;
    if (!TryStrToInt(Text, n) || n <= 0 || n > 65536) return 65536;
    return uint32_t(n);
}

// Internal mode takes precedence over the fallback. With the list 1024, 10240, 30720, 61440 and a
// read 2048, it yields extra item 4 and keeps 2048; otherwise fallback 0 yields item 0 and 1024,
// which replaces the read value. FallbackItem must be below Values.size(), as it is not checked.
TIntervalChoice ChooseInterval(std::span<const uint32_t> Values, uint32_t Interval, bool Internal, int FallbackItem)
{
    for (size_t i = 0; i < Values.size(); ++i)
        if (Values[i] == Interval) return {int(i), Interval, false};
    if (Internal) return {int(Values.size()), Interval, true};
    if (FallbackItem < 0) return {-1, Interval, false};
    return {FallbackItem, Values[size_t(FallbackItem)], false};
}

TRecordFields DecodeRecord(const TDataList& L, bool WithMemSize)
{
    TRecordFields r;
    r.Flags = L.GetValue(9);
    r.Ramp = r.Flags & 0x80;
    r.Interval = IntervalFromBytes(L.GetValue(16), L.GetValue(17));
    const uint8_t n = L.GetValue(20);
    // The byte cannot hold 256, so 0 stands for it; EncodeRecord's mask turns 256 back into 0.
    r.RecRate = n == 0 ? 256 : n;
    const uint8_t rec = L.GetValue(32);
    r.RecActive = rec & 0x01;
    r.Overwrite = rec & 0x02;
    // Without this flag byte 35 is not read and MemSize stays 0, so EncodeRecord needs the same
    // flag or it would write that 0.
    if (WithMemSize) {
        const uint8_t m = L.GetValue(35);
        r.MemSize = m > 2 ? 0 : m;
    }
    return r;
}

bool ValidRecRate(uint64_t v) { return v >= 1 && v <= 256; }

void EncodeRampFlags(const TRecordFields& R, bool Internal, TDataList& L)
{
    // Bits 0 to 6 pass through as read, so R should come from DecodeRecord; a fresh one would
    // clear them.
    L.Add(9, (R.Flags & 0x7F) | (R.Ramp && Internal ? 0x80 : 0));
}

void EncodeInterval(uint32_t Interval, TDataList& L)
{
    // An interval of 10240 is 0x2800 and goes out as 0x28, 0x00 at 16 and again at 18.
    // DecodeRecord reads only the first pair.
    const uint32_t w = Interval & 0xFFFF; // 65536 as 0
    for (int16_t a : {16, 18}) {
        L.Add(a, int(w >> 8));
        L.Add(int16_t(a + 1), int(w & 0xFF));
    }
}

void EncodeRecord(const TRecordFields& R, TDataList& L, bool WithMemSize)
{
    L.Add(20, int(R.RecRate & 0xFF));
    L.Add(32, (R.RecActive ? 1 : 0) | (R.Overwrite ? 2 : 0));
    if (WithMemSize) L.Add(35, R.MemSize);
}

std::u32string TextAt(const TDataList& L, int16_t First, int Len)
{
    std::u32string s;
    for (int i = 0; i < Len; ++i) s += QirToAscii(L.GetValue(int16_t(First + i)));
    return TrimText(s);
}

void AddTextAt(TDataList& L, int16_t First, const std::u32string& Text, int Len)
{
    const std::u32string s = TrimText(Text);
    // Each of the Len bytes is written, so a shorter text overwrites what is left of a longer one:
    // "AB" with Len 3 ends in a blank.
    for (int i = 0; i < Len; ++i) L.Add(int16_t(First + i), size_t(i) < s.size() ? AsciiToQir(s[size_t(i)]) : uint8_t(' '));
}

// The result is signed, 0xFFFF giving -1, as negative limits need; a caller wanting 0..65535 must
// cast it.
int16_t Word(const TDataList& L, int16_t A) { return int16_t(uint16_t(L.GetValue(A) << 8 | L.GetValue(int16_t(A + 1)))); }

double Float4At(const TDataList& L, int16_t A)
{
    return BytesToFloat(L.GetValue(A), L.GetValue(int16_t(A + 1)), L.GetValue(int16_t(A + 2)), L.GetValue(int16_t(A + 3)));
}

void AddFloat4(TDataList& L, int16_t A, double X)
{
    uint8_t b[4];
    FloatToBytes(X, b[0], b[1], b[2], b[3]);
    for (int i = 0; i < 4; ++i) L.Add(int16_t(A + i), b[i]);
}

double Float3At(const TDataList& L, int16_t A)
{
    return Bytes3ToFloat(L.GetValue(A), L.GetValue(int16_t(A + 1)), L.GetValue(int16_t(A + 2)));
}

void AddFloat3(TDataList& L, int16_t A, double X)
{
    uint8_t b[4];
    FloatToBytes3(X, b[0], b[1], b[2], b[3]);
    // M0 is not stored; its rounding is already in the first three bytes.
    for (int i = 0; i < 3; ++i) L.Add(int16_t(A + i), b[i]);
}

TChannelFields DecodeChannel(const TDataList& L, int16_t Base)
{
    TChannelFields c = DecodeChannelScale(L, Base);
    c.Name = TextAt(L, Base, 4);
    return c;
}

TChannelFields DecodeChannelScale(const TDataList& L, int16_t Base)
{
    TChannelFields c;
    c.Unit = TextAt(L, int16_t(Base + 4), 4);
    const uint8_t dp = L.GetValue(int16_t(Base + 9));
    c.DP = dp > 4 ? 0 : dp; // the limits of a byte above 4 are taken raw (factor 1)
    // The byte as read is kept apart from the cleaned DP, so that EncodeChannelScale can hand both
    // to DPByteToWrite.
    c.StoredDP = StoredDPOfByte(dp);
    c.Min = Word(L, int16_t(Base + 10)) / DPToFactor(c.DP);
    c.Max = Word(L, int16_t(Base + 14)) / DPToFactor(c.DP);
    return c;
}

void EncodeChannelName(const TChannelFields& C, int16_t Base, TDataList& L) { AddTextAt(L, Base, C.Name, 4); }

// At DP 2 a limit of -5 becomes -500, stored as 0xFE0C; Word reads that as -500, and dividing by
// the factor restores -5.
uint16_t LimitCount(double Value, int DP) { return uint16_t(Round(Value * DPToFactor(DP)) & 0xFFFF); }

// Offsets 8, 12 and 13 of the block are not written, nor is the name.
void EncodeChannelScale(const TChannelFields& C, int16_t Base, TDataList& L)
{
    AddTextAt(L, int16_t(Base + 4), C.Unit, 4);
    L.Add(int16_t(Base + 9), DPByteToWrite(C.DP, C.StoredDP));
    AddWord(L, int16_t(Base + 10), LimitCount(C.Min, C.DP));
    AddWord(L, int16_t(Base + 14), LimitCount(C.Max, C.DP));
}

std::string LimitHint(int DP)
{
    const int b = LimitBound(DP);
    return "Bereich " + std::to_string(-b) + " .." + std::to_string(b) + " (Dezimalpunkt ber\u00fccksichtigen)";
}

TCalibWrite CalibrationWrite(bool Internal, bool Equal, bool Confirmed)
{
    if (!Internal) return TCalibWrite::User;
    // Confirmed matters only in internal mode with differing values; refusing there writes neither
    // set.
    return Equal || Confirmed ? TCalibWrite::FactoryAndUser : TCalibWrite::None;
}

} // namespace modsetup
