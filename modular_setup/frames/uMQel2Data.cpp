/*
 * Converts two layouts of a humidity and temperature module between address lists and field
 * structs. The simple layout handles one plain channel block for each quantity; the later one has
 * four names for each channel, two events with thresholds, a memory size and a sensor mask. In
 * both, the address function comes first, then decode, and the check should pass before encode,
 * which does not call it. In the later layout the divider governs the Active boxes, so code that
 * changes it has to call DividerChanged.
 */
#include "modular_setup/frames/uMQel2Data.h"

#include "modular_setup/uModuleText.h"

namespace modsetup {

namespace {
std::u32string DegreeC() { return std::u32string(1, cDegreeSign) + U"C"; }

constexpr int16_t cHumBase = 128, cTempBase = 156;
// The limits follow the sixteen name bytes, so base 156 gives 172, 177, 178 and 182.
TChannelAddrs Limits3(int16_t Base)
{
    return {static_cast<int16_t>(Base + 16), static_cast<int16_t>(Base + 21), static_cast<int16_t>(Base + 22),
            static_cast<int16_t>(Base + 26)};
}

void Read3(const TDataList& L, int16_t Base, TQel2_3Channel& C)
{
    // Names sit four bytes apart but hold three characters; the fourth byte is not in the list
    // that Qel2_3Addresses builds.
    for (int i = 0; i < 4; ++i) C.Names[static_cast<size_t>(i)] = ReadText(L, static_cast<int16_t>(Base + 4 * i), 3);
    ReadChannelLimits(L, Limits3(Base), C.Limits);
}

void Add3(TDataList& L, int16_t Base, TQel2_3Channel& C, bool Internal)
{
    for (int i = 0; i < 4; ++i) {
        auto& n = C.Names[static_cast<size_t>(i)];
        AddText(L, static_cast<int16_t>(Base + 4 * i), n, 3);
        n = TrimText(n);
    }
    if (Internal) AddChannelLimits(L, Limits3(Base), C.Limits);
}

// Packs the kind in bits 0 to 2, the sensor in bits 3 to 5 and the two directions above them; kind
// 5, sensor 2 with Above is 5 + 16 + 128 = 0x95. DecodeQel2_3 unpacks the same layout.
uint8_t EventByte(const TQel2Event& E)
{
    return static_cast<uint8_t>((E.Kind & 7) | ((E.Sensor & 7) << 3) | (E.Below ? 0x40 : 0) | (E.Above ? 0x80 : 0));
}
} // namespace

// ---- layout 1.0 ----

void Qel2Addresses(TDataList& L)
{
    AddRecordAddresses(L);
    L.Add(48);
    AddRange(L, 128, 159);
}

TQel2Fields DecodeQel2(const TDataList& L) { return {ReadRecordSettings(L), ReadChannel(L, 128), ReadChannel(L, 144)}; }

std::optional<std::string> CheckQel2(const TQel2Fields& F, bool Internal)
{
    if (!Internal) return FirstInvalid({{"RecRate", ValidDivider(F.Record.Divider)}});
    return FirstInvalid({{"RecRate", ValidDivider(F.Record.Divider)},
                         {"HumMin", ValidLimit(F.Hum.Min, F.Hum.DP)},
                         {"HumMax", ValidLimit(F.Hum.Max, F.Hum.DP)},
                         {"TempMin", ValidLimit(F.Temp.Min, F.Temp.DP)},
                         {"TempMax", ValidLimit(F.Temp.Max, F.Temp.DP)}});
}

void EncodeQel2(TQel2Fields& F, bool Internal, TDataList& L)
{
    AddRecordSettings(L, F.Record, Internal);
    AddChannel(L, 128, F.Hum, Internal);
    AddChannel(L, 144, F.Temp, Internal);
    if (Internal) L.Add(48, 255);
}

TQel2Fields Qel2Defaults()
{
    TQel2Fields f;
    f.Hum = {U"RH", U"%", 2, 0, 100};
    f.Temp = {U"T", DegreeC(), 1, 0, 50};
    return f;
}

// ---- layout 1.24 ----

const char* const cQel2EventKinds[8] = {"RH, Moment", "RH, Durchschn.", "RH, Minimum", "RH, Maximum",
                                        "T, Moment",  "T, Durchschn.",  "T, Minimum",  "T, Maximum"};
const char* const cQel2MemSizes[3] = {"  1 Mio. Messwerte", "  8 Mio. Messwerte", "  4 Mio. Messwerte"};

void Qel2_3Addresses(TDataList& L)
{
    AddRecordAddresses(L);
    for (int16_t a : {35, 48, 49, 50, 51}) L.Add(a);
    AddRange(L, 52, 59);
    for (int16_t base : {cHumBase, cTempBase}) {
        for (int i = 0; i < 4; ++i) AddRange(L, static_cast<int16_t>(base + 4 * i), static_cast<int16_t>(base + 4 * i + 2));
        AddRange(L, static_cast<int16_t>(base + 16), static_cast<int16_t>(base + 27));
    }
}

int EventDP(const TQel2_3Fields& F, int Kind) { return Kind < 4 ? F.Hum.Limits.DP : F.Temp.Limits.DP; }

void FollowDivider(TQel2_3Channel& C, uint32_t Divider)
{
    C.Active[qvNow] = Divider == 1;
    C.Active[qvAvg] = C.Active[qvMin] = C.Active[qvMax] = Divider != 1;
}

TQel2_3Fields DecodeQel2_3(const TDataList& L)
{
    TQel2_3Fields f;
    f.Record = ReadRecordSettings(L);
    const uint8_t mem = L.GetValue(35);
    f.MemSize = mem > 2 ? 0 : mem;
    f.Sensors = L.GetValue(48);
    const uint8_t b49 = L.GetValue(49);
    f.Hum1 = b49 & 2;
    Read3(L, cHumBase, f.Hum);
    Read3(L, cTempBase, f.Temp);
    FollowDivider(f.Hum, f.Record.Divider);
    // Humidity follows the divider unconditionally, while temperature is switched on only when bit
    // 0 is set; otherwise its boxes keep their initial state.
    if (b49 & 1) FollowDivider(f.Temp, f.Record.Divider);
    for (int e = 0; e < 2; ++e) {
        const uint8_t b = L.GetValue(static_cast<int16_t>(50 + e));
        auto& ev = f.Events[static_cast<size_t>(e)];
        ev.Kind = b & 7;
        ev.Sensor = (b >> 3) & 7;
        ev.Below = b & 0x40;
        ev.Above = b & 0x80;
        // Needs the limits that Read3 has already filled, because the threshold is scaled with the
        // decimal point of the channel the kind belongs to.
        const int dp = EventDP(f, ev.Kind);
        // The cast restores the sign: 0xFF9C is -100 here, not 65436.
        ev.Lower = ScaledToValue(static_cast<int16_t>(ReadWord(L, static_cast<int16_t>(52 + 4 * e))), dp);
        ev.Upper = ScaledToValue(static_cast<int16_t>(ReadWord(L, static_cast<int16_t>(54 + 4 * e))), dp);
    }
    return f;
}

bool ValidEventSensor(const TQel2_3Fields& F, int Event)
{
    // Sensors is a bit mask: 0x05 accepts sensors 0 and 2 and refuses 1.
    return (F.Sensors >> F.Events[static_cast<size_t>(Event)].Sensor) & 1;
}

bool ValidEventKind(const TQel2_3Fields& F, int Event)
{
    const int k = F.Events[static_cast<size_t>(Event)].Kind;
    const auto& c = k < 4 ? F.Hum : F.Temp;
    // Kinds 0 and 4 are the momentary values; the others look at the average box, so kind 6 asks
    // for F.Temp.Active[qvAvg].
    return (k % 4 == 0) ? c.Active[qvNow] : c.Active[qvAvg];
}

std::optional<std::string> CheckQel2_3(const TQel2_3Fields& F, bool Internal)
{
    auto threshold = [&F](int e, bool upper) {
        const auto& ev = F.Events[static_cast<size_t>(e)];
        return ValidLimit(upper ? ev.Upper : ev.Lower, EventDP(F, ev.Kind));
    };
    auto r = FirstInvalid({{"RecRate", ValidDivider(F.Record.Divider)},
                           {"CBoxEv1Sens", ValidEventSensor(F, 0)},
                           {"CBoxEv2Sens", ValidEventSensor(F, 1)},
                           {"CBoxEv1", ValidEventKind(F, 0)},
                           {"CBoxEv2", ValidEventKind(F, 1)},
                           {"EdA1Big", threshold(0, true)},
                           {"EdA2Big", threshold(1, true)},
                           {"EdA1Sma", threshold(0, false)},
                           {"EdA2Sma", threshold(1, false)}});
    // The limits are written only in internal mode, so outside it they cannot block the write.
    if (r || !Internal) return r;
    return FirstInvalid({{"HumMin", ValidLimit(F.Hum.Limits.Min, F.Hum.Limits.DP)},
                         {"HumMax", ValidLimit(F.Hum.Limits.Max, F.Hum.Limits.DP)},
                         {"TempMin", ValidLimit(F.Temp.Limits.Min, F.Temp.Limits.DP)},
                         {"TempMax", ValidLimit(F.Temp.Limits.Max, F.Temp.Limits.DP)}});
}

void EncodeQel2_3(TQel2_3Fields& F, bool Internal, TDataList& L)
{
    AddRecordSettings(L, F.Record, Internal);
    L.Add(35, F.MemSize);
    L.Add(50, EventByte(F.Events[0]));
    L.Add(51, EventByte(F.Events[1]));
    for (int e = 0; e < 2; ++e) {
        const auto& ev = F.Events[static_cast<size_t>(e)];
        // Thresholds are scaled by the current kind, so moving an event between humidity and
        // temperature can change the stored word for the same number.
        const int dp = EventDP(F, ev.Kind);
        AddWord(L, static_cast<int16_t>(52 + 4 * e), ValueToScaled(ev.Lower, dp));
        AddWord(L, static_cast<int16_t>(54 + 4 * e), ValueToScaled(ev.Upper, dp));
    }
    L.Add(48, F.Sensors);
    L.Add(49, ((F.Temp.Active[qvNow] || F.Temp.Active[qvAvg]) ? 1 : 0) | (F.Hum1 ? 2 : 0));
    Add3(L, cHumBase, F.Hum, Internal);
    Add3(L, cTempBase, F.Temp, Internal);
}

void Qel2_3Defaults(TQel2_3Fields& F)
{
    F.Record = TRecordSettings{F.Record.Cfg};
    for (auto& e : F.Events) e = TQel2Event{0, e.Sensor}; // the sensor choices stay
    F.Hum.Names = {U"RH", U"RAV", U"RMi", U"RMa"};
    F.Hum.Limits = {U"", U"%", 2, 0, 100};
    F.Temp.Names = {U"T", U"TAV", U"TMi", U"TMa"};
    F.Temp.Limits = {U"", DegreeC(), 1, 0, 50};
    // With no sensor bit set, ValidEventSensor fails for both events until a sensor is chosen.
    F.Sensors = 0;
    // Has to come after the new Record, whose divider it uses.
    DividerChanged(F);
}

void DividerChanged(TQel2_3Fields& F)
{
    // A channel with no box on stays off; one with a box on goes over to the new set, so a change
    // from 1 to 10 clears qvNow and sets the other three.
    for (auto* c : {&F.Hum, &F.Temp})
        if (c->Active[0] || c->Active[1] || c->Active[2] || c->Active[3]) FollowDivider(*c, F.Record.Divider);
}

TBoxVerdict ActivateValueBox(TQel2_3Fields& F, bool Humidity, int Value)
{
    // Humidity is refused before the divider is looked at, so only temperature boxes can change.
    if (Humidity) return bvHumidityFixed;
    const bool atOne = F.Record.Divider == 1;
    if (atOne && Value != qvNow) return bvOnlyAboveOne;
    if (!atOne && Value == qvNow) return bvOnlyAtOne;
    auto& b = F.Temp.Active[static_cast<size_t>(Value)];
    b = !b;
    return bvToggled;
}

} // namespace modsetup
