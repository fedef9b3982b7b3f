/*
 * Translates between the address/value entries of a TDataList and the settings the frames show.
 * The Read functions decode entries a module has delivered, and the Add functions append entries
 * for a write; each pair has to stay an exact inverse, because an untouched setting must go back
 * as the bytes it came from. The codecs are layered: words and texts at the bottom, interval,
 * divider and flags above them, then whole record settings and channel blocks. Nothing is kept
 * between calls, so whatever a write needs from the read, such as Cfg or StoredDP, travels in the
 * caller's struct.
 */
#include "modular_setup/frames/uFrameRules.h"

#include <cmath>
#include <cstdlib>

#include "device/uConvert1V0.h"
#include "modular_setup/uModuleText.h"

namespace modsetup {

std::u32string ReadText(const TDataList& List, int16_t First, size_t Len)
{
    std::u32string s;
    for (size_t i = 0; i < Len; ++i) s += QirToAscii(List.GetValue(static_cast<int16_t>(First + i)));
    return TrimText(s);
}

std::u32string PadText(const std::u32string& Text, size_t Len)
{
    std::u32string s = TrimText(Text);
    // Cuts as well as pads: for Len 4, "AB" gains two blanks and "ABCDE" becomes "ABCD". AddText
    // relies on exactly Len characters when it indexes the result.
    s.resize(Len, U' ');
    return s;
}

void AddText(TDataList& List, int16_t First, const std::u32string& Text, size_t Len)
{
    const std::u32string s = PadText(Text, Len);
    for (size_t i = 0; i < Len; ++i) List.Add(static_cast<int16_t>(First + i), AsciiToQir(s[i]));
}

uint16_t ReadWord(const TDataList& List, int16_t Hi)
{
    return BytesToWord(List.GetValue(Hi), List.GetValue(static_cast<int16_t>(Hi + 1)));
}

void AddWord(TDataList& List, int16_t Hi, uint16_t W)
{
    uint8_t h = 0, l = 0;
    WordToBytes(W, h, l);
    List.Add(Hi, h);
    List.Add(static_cast<int16_t>(Hi + 1), l);
}

uint32_t ReadInterval(const TDataList& List)
{
    const uint16_t w = ReadWord(List, 16);
    return w == 0 ? 65536u : w;
}

void AddInterval(TDataList& List, uint32_t Interval)
{
    // 65536 is 0x10000, so the mask leaves 0, which ReadInterval turns back into 65536.
    const auto w = static_cast<uint16_t>(Interval & 0xFFFF);
    AddWord(List, 16, w);
    AddWord(List, 18, w);
}

TRateShown ShowRate(std::span<const TRateItem> Table, uint32_t Interval, bool Internal, int Fallback)
{
    TRateShown r;
    for (size_t i = 0; i < Table.size(); ++i)
        if (Table[i].Interval == Interval) {
            r.Item = static_cast<int>(i);
            r.Interval = Interval;
            return r;
        }
    if (Internal) {
        // One past the table is the index the extra item gets once it is appended behind the
        // table's items.
        r.Item = static_cast<int>(Table.size());
        r.ExtraItem = std::to_string(Interval);
        r.Interval = Interval;
    } else {
        r.Item = Fallback;
        // Fallback has to be a valid index into a table that is not empty; it is not checked here.
        r.Interval = Table[static_cast<size_t>(Fallback)].Interval;
    }
    return r;
}

uint32_t RateFromText(std::span<const TRateItem> Table, const std::string& Text)
{
    // Captions are compared exactly and before any trimming, so a caption always wins over reading
    // the text as a number.
    for (const auto& t : Table)
        if (Text == t.Caption) return t.Interval;
    size_t b = Text.find_first_not_of(' ');
    size_t e = Text.find_last_not_of(' ');
    if (b == std::string::npos) return 65536;
    const std::string s = Text.substr(b, e - b + 1);
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    // With at most 12 characters, all digits after an optional sign, stoll can neither throw nor
    // overflow. A lone sign is refused here, while "-5" parses and fails the range check below.
    if (i == s.size() || s.size() > 12) return 65536;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return 65536;
    const long long v = std::stoll(s);
    return v >= 1 && v <= 65536 ? static_cast<uint32_t>(v) : 65536u;
}

uint32_t DividerFromByte(uint8_t B) { return B == 0 ? 256u : B; }
bool ValidDivider(int64_t v) { return v >= 1 && v <= 256; }
uint8_t DividerByte(uint32_t Divider) { return static_cast<uint8_t>(Divider % 256); }
uint8_t RecordFlagsByte(bool RecActive, bool Overwrite)
{
    return static_cast<uint8_t>((RecActive ? 1 : 0) | (Overwrite ? 2 : 0));
}
uint8_t ConfigByte(uint8_t Cfg, bool Ramp, bool Internal)
{
    // Bit 7 is cleared first, so a ramp bit that was read does not survive outside internal mode:
    // Cfg 0x85 gives 0x05 there, and 0x85 again only with Ramp set in internal mode.
    return static_cast<uint8_t>((Cfg & 0x7F) | (Ramp && Internal ? 0x80 : 0));
}

TRecordSettings ReadRecordSettings(const TDataList& L)
{
    TRecordSettings s;
    s.Cfg = L.GetValue(9);
    s.Ramp = s.Cfg & 0x80;
    s.Interval = ReadInterval(L);
    s.Divider = DividerFromByte(L.GetValue(20));
    const uint8_t f = L.GetValue(32);
    s.RecActive = f & 1;
    s.Overwrite = f & 2;
    return s;
}

void AddRateAndRecord(TDataList& L, const TRecordSettings& S)
{
    AddInterval(L, S.Interval);
    L.Add(20, DividerByte(S.Divider));
    L.Add(32, RecordFlagsByte(S.RecActive, S.Overwrite));
}

void AddRecordSettings(TDataList& L, const TRecordSettings& S, bool Internal)
{
    L.Add(9, ConfigByte(S.Cfg, S.Ramp, Internal));
    AddRateAndRecord(L, S);
}

const char* const cDPItems[5] = {" 00000", "0000.0", "000.00", "00.000", "0.0000"};

int DPItemOfByte(uint8_t DP) { return DP > 4 ? 0 : DP; }

double ScaledToValue(int16_t Word, int DP) { return Word / DPToFactor(DP); }

uint16_t ValueToScaled(double Value, int DP)
{
    // nearbyint in the default rounding mode: halves go to the even neighbour.
    const double r = std::nearbyint(Value * DPToFactor(DP));
    // The clamp comes before the cast because a double beyond the int64_t range has no defined
    // conversion; fmin also turns a NaN into 1e15. Example: -1.5 with DP 2 gives -150, stored as
    // 0xFF6A.
    const auto v = static_cast<int64_t>(std::fmax(std::fmin(r, 1e15), -1e15));
    return static_cast<uint16_t>(v & 0xFFFF);
}

int32_t LimitBound(int DP)
{
    // A decimal point the frames do not offer (below 0, above 4) shows unscaled limits.
    if (DP < 0 || DP > 4) return 32000;
    // The bound is a whole number, 320 at DP 2 but 3 at DP 4, so 3.1 is refused there. A value
    // within it stays inside a signed word when scaled.
    return static_cast<int32_t>(std::nearbyint(32000 / DPToFactor(DP)));
}

bool ValidLimit(double Value, int DP)
{
    const int32_t b = LimitBound(DP);
    return std::isfinite(Value) && Value >= -b && Value <= b;
}

std::string LimitRangeHint(int DP, const std::string& Range, const std::string& Note)
{
    const int32_t b = LimitBound(DP);
    return Range + std::to_string(-b) + " .." + std::to_string(b) + Note;
}

TChannelLimits ReadChannel(const TDataList& L, int16_t Base)
{
    TChannelLimits c;
    c.Name = ReadText(L, Base, 4);
    ReadChannelLimits(L, {static_cast<int16_t>(Base + 4), static_cast<int16_t>(Base + 9),
                          static_cast<int16_t>(Base + 10), static_cast<int16_t>(Base + 14)},
                      c);
    return c;
}

void ReadChannelLimits(const TDataList& L, const TChannelAddrs& A, TChannelLimits& C)
{
    C.Unit = ReadText(L, A.Unit, 4);
    const uint8_t dp = L.GetValue(A.DP);
    C.DP = DPItemOfByte(dp);
    C.StoredDP = StoredDPOfByte(dp);
    // For a byte of 7 the words are taken unscaled, DP is 0 and StoredDP is 7. AddChannelLimits
    // then scales with DP 0 and stores 7, so limits and byte return unchanged.
    const int scale = dp > 4 ? 0 : dp;
    C.Min = ScaledToValue(static_cast<int16_t>(ReadWord(L, A.Min)), scale);
    C.Max = ScaledToValue(static_cast<int16_t>(ReadWord(L, A.Max)), scale);
}

void AddChannelLimits(TDataList& L, const TChannelAddrs& A, TChannelLimits& C)
{
    C.Unit = PadText(C.Unit, 4);
    AddText(L, A.Unit, C.Unit, 4);
    // StoredDP takes precedence over DP, so it must be set to -1 when the user picks an item, or
    // the pick is not written.
    L.Add(A.DP, DPByteToWrite(C.DP, C.StoredDP));
    AddWord(L, A.Min, ValueToScaled(C.Min, C.DP));
    AddWord(L, A.Max, ValueToScaled(C.Max, C.DP));
}

void AddChannel(TDataList& L, int16_t Base, TChannelLimits& C, bool Internal)
{
    C.Name = PadText(C.Name, 4);
    AddText(L, Base, C.Name, 4);
    if (Internal)
        AddChannelLimits(L, {static_cast<int16_t>(Base + 4), static_cast<int16_t>(Base + 9),
                             static_cast<int16_t>(Base + 10), static_cast<int16_t>(Base + 14)},
                         C);
}

std::optional<std::string> FirstInvalid(std::initializer_list<TFieldCheck> Checks)
{
    // The order of the list decides which field is reported. All Valid flags are computed before
    // the call, so one check cannot guard the evaluation of a later one.
    for (const auto& c : Checks)
        if (!c.Valid) return std::string(c.Field);
    return std::nullopt;
}

void AddRange(TDataList& L, int16_t First, int16_t Last)
{
    // Last is included, and First above Last adds nothing. The int counter lets the loop end even
    // when Last is the largest int16_t.
    for (int a = First; a <= Last; ++a) L.Add(static_cast<int16_t>(a));
}

void AddRecordAddresses(TDataList& L)
{
    // 18 and 19 are not requested: ReadRecordSettings does not look at them, and AddInterval fills
    // them from the interval.
    for (int16_t a : {9, 16, 17, 20, 32}) L.Add(a);
}

} // namespace modsetup
