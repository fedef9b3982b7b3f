/*
 * Converts between stored bytes and the fields of a module with two analog inputs of four outputs
 * each, six digital inputs and two threshold events. The record divider governs the analog
 * outputs: at 1 the current value can be on, otherwise average, minimum and maximum. Decoding,
 * toggling and encoding test the divider alike, and K7W3DividerChanged moves the outputs over
 * after it changes. An event's source picks a group, and that group's decimal point scales the
 * event's thresholds.
 */
#include "modular_setup/frames/uMK7W3Data.h"

#include <algorithm>

namespace modsetup {

const TRateItem cK7W3Rates[6] = {{"  100/s", 10},       {"    10/s", 102},    {"      1/s", 1024},
                                 {"alle 10s", 10240}, {"alle 30s", 30720}, {"alle 60s", 61440}};

const char* const cK7W3Sources[13] = {"A1, Moment", "A1, Durchschn.", "A1, Minimum", "A1, Maximum", "A2, Moment",
                                      "A2, Durchschn.", "A2, Minimum", "A2, Maximum", "D1", "D2", "D3", "D4", "D5"};

namespace {
int16_t A(int a) { return static_cast<int16_t>(a); }
// The group blocks: unit +0, decimal point +5, minimum +6, maximum +10.
TChannelAddrs GroupAddrs(int g)
{
    // Twelve bytes per group: the last one starts at 208 and its maximum fills 218..219, the end
    // of the range K7W3Addresses reads.
    const int b = 184 + 12 * g;
    return {A(b), A(b + 5), A(b + 6), A(b + 10)};
}
// Sixteen bytes per input and four per output: input 1, output 2 is at 152.
int16_t AnalogName(int Input, int Out) { return A(128 + 16 * Input + 4 * Out); }
int16_t DigitalName(int d) { return A(160 + 4 * d); }
int16_t SensAddr(int Input) { return A(64 + 8 * Input); }
int16_t ZeroAddr(int Input) { return A(68 + 8 * Input); }

uint8_t EventByte(const TK7W3Event& E)
{
    // The source takes the low four bits and the two directions take bits 6 and 7: source 9 with
    // Above gives 0x89.
    return static_cast<uint8_t>((E.Source & 0x0F) | (E.Below ? 0x40 : 0) | (E.Above ? 0x80 : 0));
}

void AddName(TDataList& L, int16_t Addr, std::u32string& Name)
{
    // Name is the caller's field, so the padded text stays in it after the write.
    Name = PadText(Name, 4);
    AddText(L, Addr, Name, 4);
}
} // namespace

void K7W3Addresses(TDataList& L)
{
    AddRecordAddresses(L);
    for (int16_t a : {35, 48, 49}) L.Add(a);
    AddRange(L, 64, 79);
    AddRange(L, 96, 105);
    AddRange(L, 128, 219);
}

// The result is also the index into Groups. Sources 0..3 belong to the first analog input, 4..7 to
// the second, and the digital ones start at 8.
TK7W3Group SourceGroup(int Source) { return Source < 4 ? kgA1 : Source < 8 ? kgA2 : kgDigital; }

// Follows the event's present source, so choosing another source can change the scale in which the
// thresholds are checked and written.
int EventDP(const TK7W3Fields& F, int Event) { return F.Groups[SourceGroup(F.Events[size_t(Event)].Source)].DP; }

TK7W3Fields DecodeK7W3(const TDataList& L)
{
    TK7W3Fields f;
    f.Record = ReadRecordSettings(L);
    const uint8_t mem = L.GetValue(35);
    f.MemSize = mem > 2 ? 0 : mem;
    const uint8_t mask = L.GetValue(48);
    for (int i = 0; i < 2; ++i) {
        auto& a = f.Analog[size_t(i)];
        // Each input has four bits of the mask, the first the low four and the second the high
        // four.
        const int bits = mask >> (4 * i);
        // Bits that do not fit the divider are ignored. Above 1, any one of the three bits
        // switches on all three outputs: mask 0x40 gives the second input average, minimum and
        // maximum.
        if (f.Record.Divider == 1) a.Out[koNow] = bits & 1;
        else a.Out[koAvg] = a.Out[koMin] = a.Out[koMax] = bits & 0x0E;
        for (int o = 0; o < 4; ++o) a.Names[size_t(o)] = ReadText(L, AnalogName(i, o), 4);
        a.Sens = ReadCalibValue(L, SensAddr(i));
        a.Zero = ReadCalibValue(L, ZeroAddr(i));
    }
    const uint8_t b49 = L.GetValue(49);
    for (int d = 0; d < 6; ++d) {
        f.Digital[size_t(d)] = (b49 >> d) & 1;
        f.DNames[size_t(d)] = ReadText(L, DigitalName(d), 4);
    }
    f.Distance = b49 & 0x40;
    f.Scaling = b49 & 0x80;
    // Must come before the events, since EventDP takes the decimal point from these groups.
    for (int g = 0; g < 3; ++g) ReadChannelLimits(L, GroupAddrs(g), f.Groups[size_t(g)]);
    for (int e = 0; e < 2; ++e) {
        auto& ev = f.Events[size_t(e)];
        const uint8_t b = L.GetValue(A(96 + e));
        // Four bits can hold up to 15, more than there are sources. The clamp keeps later lookups
        // by source within their arrays, and it must precede EventDP below.
        ev.Source = std::min(b & 0x0F, cK7W3LastSource);
        ev.Above = b & 0x80;
        ev.Below = b & 0x40;
        const int dp = EventDP(f, e);
        // Thresholds are signed words; without the cast 0xFFF6 would read as 65526 instead of -10.
        ev.Lower = ScaledToValue(static_cast<int16_t>(ReadWord(L, A(98 + 4 * e))), dp);
        ev.Upper = ScaledToValue(static_cast<int16_t>(ReadWord(L, A(100 + 4 * e))), dp);
    }
    return f;
}

bool SourceActive(const TK7W3Fields& F, int Event)
{
    // Source 6 leads to the second analog input (6 / 4 = 1) and, as 6 % 4 is not 0, to its
    // maximum. Source 10 is the digital index 2.
    const int s = F.Events[size_t(Event)].Source;
    if (s >= 8) return F.Digital[size_t(s - 8)];
    // An average, minimum or maximum counts by the maximum's box, which
    // stands for the three.
    return F.Analog[size_t(s / 4)].Out[s % 4 == 0 ? koNow : koMax];
}

void K7W3DividerChanged(TK7W3Fields& F)
{
    // Reads the divider from F, so the new value has to be stored before the call.
    const bool one = F.Record.Divider == 1;
    for (auto& a : F.Analog) {
        // An input with nothing switched on stays off. For the others the "on" state moves to what
        // the divider allows: going from 1 to 10 turns the current value into all three
        // statistics.
        if (!(a.Out[0] || a.Out[1] || a.Out[2] || a.Out[3])) continue;
        a.Out[koNow] = one;
        a.Out[koAvg] = a.Out[koMin] = a.Out[koMax] = !one;
    }
}

TOutputVerdict ActivateOutput(TK7W3Fields& F, int Input, TK7W3Output Out)
{
    // Outputs that do not fit the divider are refused and F stays as it is. Otherwise the output
    // is toggled, so a second call switches it off again.
    const bool one = F.Record.Divider == 1;
    if (one && Out != koNow) return ovOnlyAboveOne;
    if (!one && Out == koNow) return ovOnlyAtOne;
    auto& b = F.Analog[size_t(Input)].Out[Out];
    b = !b;
    return ovToggled;
}

std::optional<std::string> CheckK7W3(const TK7W3Fields& F)
{
    // The names EdA1 and EdA2 in the list below go with the first and second event, whichever
    // source each has.
    auto threshold = [&F](int e, bool upper) {
        const auto& ev = F.Events[size_t(e)];
        return ValidLimit(upper ? ev.Upper : ev.Lower, EventDP(F, e));
    };
    auto lim = [&F](int g, bool max) {
        const auto& l = F.Groups[size_t(g)];
        return ValidLimit(max ? l.Max : l.Min, l.DP);
    };
    // An event whose source is switched off fails here even when neither Above nor Below is set.
    return FirstInvalid({{"RecRate", ValidDivider(F.Record.Divider)},
                         {"CBoxEv1", SourceActive(F, 0)},
                         {"CBoxEv2", SourceActive(F, 1)},
                         {"EdA1Big", threshold(0, true)},
                         {"EdA1Sma", threshold(0, false)},
                         {"EdA2Big", threshold(1, true)},
                         {"EdA2Sma", threshold(1, false)},
                         {"Ch1Min", lim(kgA1, false)},
                         {"Ch1Max", lim(kgA1, true)},
                         {"Ch2Min", lim(kgA2, false)},
                         {"Ch2Max", lim(kgA2, true)},
                         {"DMin", lim(kgDigital, false)},
                         {"DMax", lim(kgDigital, true)}});
}

void EncodeK7W3(TK7W3Fields& F, bool Internal, TDataList& L)
{
    AddRecordSettings(L, F.Record, Internal);
    L.Add(35, F.MemSize);
    for (int e = 0; e < 2; ++e) L.Add(A(96 + e), EventByte(F.Events[size_t(e)]));
    for (int e = 0; e < 2; ++e) {
        const auto& ev = F.Events[size_t(e)];
        const int dp = EventDP(F, e);
        AddWord(L, A(98 + 4 * e), ValueToScaled(ev.Lower, dp));
        AddWord(L, A(100 + 4 * e), ValueToScaled(ev.Upper, dp));
    }
    uint8_t mask = 0;
    for (int i = 0; i < 2; ++i) {
        const auto& o = F.Analog[size_t(i)].Out;
        // Only outputs that fit the divider are stored. With divider 10 and all three statistics
        // on for the second input, the bits are 14 and the mask becomes 0xE0.
        const int bits = F.Record.Divider == 1 ? (o[koNow] ? 1 : 0)
                                               : (o[koAvg] ? 2 : 0) | (o[koMin] ? 4 : 0) | (o[koMax] ? 8 : 0);
        mask |= uint8_t(bits << (4 * i));
    }
    L.Add(48, mask);
    // Bits 6 and 7 carry the two flags, leaving bits 0 to 5 for the digital inputs.
    uint8_t b49 = (F.Distance ? 0x40 : 0) | (F.Scaling ? 0x80 : 0);
    for (int d = 0; d < 6; ++d)
        if (F.Digital[size_t(d)]) b49 |= uint8_t(1 << d);
    L.Add(49, b49);
    for (int i = 0; i < 2; ++i) {
        AddCalibValue(L, SensAddr(i), F.Analog[size_t(i)].Sens, TCalibForm::Rounded);
        AddCalibValue(L, ZeroAddr(i), F.Analog[size_t(i)].Zero, TCalibForm::Rounded);
    }
    for (int i = 0; i < 2; ++i) {
        // An input's four names come right before its group's unit and limits; the digital names
        // and their shared group follow after both inputs.
        for (int o = 0; o < 4; ++o) AddName(L, AnalogName(i, o), F.Analog[size_t(i)].Names[size_t(o)]);
        AddChannelLimits(L, GroupAddrs(i), F.Groups[size_t(i)]);
    }
    for (int d = 0; d < 6; ++d) AddName(L, DigitalName(d), F.DNames[size_t(d)]);
    AddChannelLimits(L, GroupAddrs(kgDigital), F.Groups[kgDigital]);
}

void K7W3Defaults(TK7W3Fields& F)
{
    // Cfg survives the reset, and MemSize is not touched at all.
    F.Record = TRecordSettings{F.Record.Cfg};
    const char32_t* names[2][4] = {{U"A1", U"Avg1", U"Min1", U"Max1"}, {U"A2", U"Avg2", U"Min2", U"Max2"}};
    for (int i = 0; i < 2; ++i) {
        auto& a = F.Analog[size_t(i)];
        for (int o = 0; o < 4; ++o) a.Names[size_t(o)] = names[i][o];
        // The current value alone is the combination that belongs to divider 1.
        a.Out = {true, false, false, false};
        a.Sens = CalibValue(1.0f);
        a.Zero = CalibValue(0.0f);
    }
    for (int d = 0; d < 6; ++d) {
        // Adding d to the character '1' gives "D1" to "D6"; this works for single digits only.
        F.DNames[size_t(d)] = U"D" + std::u32string(1, char32_t(U'1' + d));
        F.Digital[size_t(d)] = false;
    }
    F.Groups = {TChannelLimits{U"", U"cnts", 3, -10, 10}, TChannelLimits{U"", U"cnts", 3, -10, 10},
                TChannelLimits{U"", U"x", 3, -10, 10}};
    F.Scaling = false;
    F.Distance = true;
    F.Events = {};
}

} // namespace modsetup
