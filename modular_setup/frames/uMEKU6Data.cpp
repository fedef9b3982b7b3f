/*
 * Converts a four-channel module's bytes into TMEKU6Fields and back, and checks what may be
 * entered. DecodeMEKU6 looks values up by address, so the addresses from MEKU6Addresses must have
 * been read first. The Valid functions belong before encoding, because the encoders round and mask
 * without refusing anything. Encoding is split into settings and channels, which lets EncodeMDRUV
 * put its own byte between the two.
 */
#include "modular_setup/frames/uMEKU6Data.h"

#include <cfenv>
#include <cmath>

#include "modular_setup/uFloatConvert1V0.h"
#include "modular_setup/uModuleText.h"

namespace modsetup {

const uint32_t cMEKU6Intervals[cMEKU6IntervalItems] = {2, 3, 4, 5, 7, 10, 20, 51, 102, 205, 512, 1024};

namespace {
constexpr int16_t cBlocks[cMEKU6Channels] = {128, 144, 160, 176};
// The sensitivities lie together in 48..59 and the zero points in 60..71, three bytes each, so the
// two values of a channel are 12 addresses apart.
constexpr int16_t cSens[cMEKU6Channels] = {48, 51, 54, 57};
constexpr int16_t cZero[cMEKU6Channels] = {60, 63, 66, 69};

std::u32string Text(const TDataList& List, int16_t First)
{
    std::u32string s;
    for (int16_t i = 0; i < 4; ++i) s += QirToAscii(List.GetValue(static_cast<int16_t>(First + i)));
    return TrimText(s);
}

void AddText(TDataList& List, int16_t First, const std::u32string& Value)
{
    std::u32string s = TrimText(Value);
    for (size_t i = 0; i < 4; ++i)
        List.Add(static_cast<int16_t>(First + i), i < s.size() ? AsciiToQir(s[i]) : uint8_t(' '));
}

double Pow10(int d) { return std::pow(10.0, d); }

// Halves to even, as the module's other counts are rounded.
int64_t RoundEven(double v)
{
    // nearbyint follows the current rounding mode, so the mode is set for this one call and then
    // restored for the caller.
    const int old = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(old);
    return static_cast<int64_t>(r);
}
} // namespace

int MEKU6IntervalIndex(uint32_t Interval)
{
    for (int i = 0; i < cMEKU6IntervalItems; ++i)
        if (cMEKU6Intervals[i] == Interval) return i;
    return -1;
}

void MEKU6Addresses(TDataList& List)
{
    for (int16_t a : {9, 16, 17, 20, 32}) List.Add(a);
    for (int16_t a = 48; a <= 71; ++a) List.Add(a);
    for (int16_t a = 128; a <= 191; ++a) List.Add(a);
}

TMEKU6Fields DecodeMEKU6(const TDataList& List)
{
    TMEKU6Fields f;
    f.Flags = List.GetValue(9);
    f.Ramp = (f.Flags & 0x80) != 0;
    const uint32_t iv = static_cast<uint32_t>(List.GetValue(16)) << 8 | List.GetValue(17);
    // Two bytes cannot hold 65536, so 0 stands for it; the record rate below uses 0 for 256 in the
    // same way. The encoder reverses both.
    f.Interval = iv == 0 ? 65536 : iv;
    const uint8_t rr = List.GetValue(20);
    f.RecRate = rr == 0 ? 256 : rr;
    const uint8_t rec = List.GetValue(32);
    f.RecActive = (rec & 1) != 0;
    f.Overwrite = (rec & 2) != 0;
    for (int c = 0; c < cMEKU6Channels; ++c) {
        TMEKU6Channel& ch = f.Channels[static_cast<size_t>(c)];
        const int16_t b = cBlocks[c];
        ch.Sens = Float3At(List, cSens[c]);
        ch.Zero = Float3At(List, cZero[c]);
        ch.Name = Text(List, b);
        ch.Unit = Text(List, static_cast<int16_t>(b + 4));
        const uint8_t dp = List.GetValue(static_cast<int16_t>(b + 9));
        // A byte above 4 is no usable number of decimals: DP becomes 0 and the limits stay
        // unscaled. StoredDP is derived from the raw byte and later handed to DPByteToWrite
        // together with DP.
        ch.DP = dp > 4 ? 0 : dp;
        ch.StoredDP = StoredDPOfByte(dp);
        const double scale = dp > 4 ? 1.0 : Pow10(dp);
        // Limits are stored as whole numbers without their decimal point: with dp = 2 a word of
        // 1250 means 12.5.
        ch.Min = Word(List, static_cast<int16_t>(b + 10)) / scale;
        ch.Max = Word(List, static_cast<int16_t>(b + 14)) / scale;
    }
    return f;
}

bool ValidMEKU6RecRate(int64_t v) { return v >= 1 && v <= 256; }

bool ValidMEKU6Limit(double Value, int DP)
{
    // The scaled limit has to fit the stored word, so the bound shrinks with the decimals: 320 for
    // DP = 2, and for DP = 4 the quotient 3.2 is rounded to 3.
    const double bound = DP >= 0 && DP <= 4 ? static_cast<double>(RoundEven(32000.0 / Pow10(DP))) : 32000.0;
    return std::isfinite(Value) && Value >= -bound && Value <= bound;
}

bool ValidMEKU6Calibration(double Sens, double Zero)
{
    if (!IsModuleFloatInRange(Sens) || !IsModuleFloatInRange(Zero)) return false;
    // The calibration is a straight line, so testing its values at 0 and at 1023 covers everything
    // between. With Zero = 0 a sensitivity of 31 gives 31713 and passes, while 32 gives 32736 and
    // fails.
    const double top = Sens * 1023 + Zero;
    return top >= -32000 && top <= 32000 && Zero >= -32000 && Zero <= 32000;
}

void EncodeMEKU6(const TMEKU6Fields& F, bool Internal, TDataList& List)
{
    EncodeMEKU6Settings(F, Internal, List);
    EncodeMEKU6Channels(F, List);
}

void EncodeMEKU6Settings(const TMEKU6Fields& F, bool Internal, TDataList& List)
{
    // Bits 0 to 6 go back as read. Bit 7 needs both Ramp and internal mode, so outside that mode
    // 0x85 is written as 0x05.
    List.Add(9, (F.Flags & 0x7F) | (F.Ramp && Internal ? 0x80 : 0));
    const uint32_t iv = F.Interval >= 65536 ? 0 : F.Interval;
    // The same interval goes out twice, at 16 and again at 18, although only the first copy is
    // read back.
    AddWord(List, 16, iv);
    AddWord(List, 18, iv);
    List.Add(20, static_cast<int>(F.RecRate & 0xFF));
    List.Add(32, (F.RecActive ? 1 : 0) | (F.Overwrite ? 2 : 0));
    for (int c = 0; c < cMEKU6Channels; ++c) {
        AddFloat3(List, cSens[c], F.Channels[static_cast<size_t>(c)].Sens);
        AddFloat3(List, cZero[c], F.Channels[static_cast<size_t>(c)].Zero);
    }
}

void EncodeMEKU6Channels(const TMEKU6Fields& F, TDataList& List)
{
    for (int c = 0; c < cMEKU6Channels; ++c) {
        const TMEKU6Channel& ch = F.Channels[static_cast<size_t>(c)];
        const int16_t b = cBlocks[c];
        AddText(List, b, ch.Name);
        AddText(List, static_cast<int16_t>(b + 4), ch.Unit);
        List.Add(static_cast<int16_t>(b + 9), DPByteToWrite(ch.DP, ch.StoredDP));
        const double f = Pow10(ch.DP);
        // The mask leaves a negative limit as a 16-bit two's complement word: -10000 with DP = 0
        // becomes 55536.
        AddWord(List, static_cast<int16_t>(b + 10), static_cast<uint32_t>(RoundEven(ch.Min * f)) & 0xFFFF);
        AddWord(List, static_cast<int16_t>(b + 14), static_cast<uint32_t>(RoundEven(ch.Max * f)) & 0xFFFF);
    }
}

TMEKU6Fields MEKU6Defaults(uint8_t Flags)
{
    TMEKU6Fields d;
    d.Flags = Flags;
    for (int c = 0; c < cMEKU6Channels; ++c)
        d.Channels[size_t(c)] = {U"CH" + std::u32string(1, char32_t('1' + c)), U"cnts", 0, -10000, 10000, 1, 0};
    return d;
}

} // namespace modsetup
