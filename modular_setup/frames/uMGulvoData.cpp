/*
 * Converts the settings of a four-channel module with a valve tester between addressed bytes and
 * TMGulvoValues. MGulvoAddresses lists what a read must fetch before DecodeMGulvo can run, and
 * CheckMGulvo belongs before EncodeMGulvo, which cuts numbers to their field width without testing
 * them. Reading and writing share the per-channel address functions, so a change of layout there
 * reaches both. Where a stored byte matches no list item, the values hold -1 beside the raw byte,
 * and the write puts that byte back.
 */
#include "modular_setup/frames/uMGulvoData.h"

#include <vector>

#include "foundation/uNumbers.h"
#include "modular_setup/uFloatConvert1V0.h"

namespace modsetup {

const char* const cMGulvoValveTypes[5] = {"3/2 mono, n.c.", "3/2 mono, n.o.", "5/2 mono", "3/2 bistabil",
                                          "5/2 bistabil"};
const char* const cMGulvoSwitchItems[8] = {"T1 / 01", "T1 \\ 01", "T1 / 02", "T1 \\ 02",
                                           "T2 / 01", "T2 \\ 01", "T2 / 02", "T2 \\ 02"};
const char* const cMGulvoGainItems[6] = {"0.5", "1", "2", "4", "8", "16"};

namespace {
constexpr uint32_t cIntervals[] = {1, 2, 5, 10, 20, 51, 102, 205, 512, 1024, 10240, 20480, 30720, 61440};

// The switching times a valve type can show: a mono valve has one output
// moving one way, a 5/2 valve two outputs, a bistable valve two pilots.
constexpr int cCodesMono[] = {0, 1};
constexpr int cCodes52[] = {0, 1, 2, 3};
// The codes index cMGulvoSwitchItems: 0, 1, 4 and 5 are the items ending in 01, for T1 and T2.
constexpr int cCodesBi32[] = {0, 1, 4, 5};
constexpr int cCodesBi52[] = {0, 1, 2, 3, 4, 5, 6, 7};

// The codes the gain items stand for, in item order.
constexpr uint8_t cGainCodes[6] = {7, 0, 1, 2, 3, 4};

// Per channel.
int16_t NameAt(int c) { return int16_t(128 + 4 * c); }
int16_t UnitAt(int c) { return int16_t(152 + 4 * c); }
// Each channel takes three bytes here, the decimals and then a two-byte minimum: channel index 1
// has 175 and 176..177.
int16_t DPAt(int c) { return int16_t(172 + 3 * c); }
int16_t MinAt(int c) { return int16_t(173 + 3 * c); }
int16_t MaxAt(int c) { return int16_t(184 + 2 * c); }
int16_t SensAt(int c) { return int16_t(192 + 8 * c); }
int16_t ZeroAt(int c) { return int16_t(196 + 8 * c); }
int16_t TrigLoAt(int c) { return int16_t(224 + 4 * c); }
int16_t TrigHiAt(int c) { return int16_t(226 + 4 * c); }
// Gain and input bytes alternate from 99 on, so channel index 2 has its gain at 103 and its input
// at 104.
int16_t GainAt(int c) { return int16_t(99 + 2 * c); }
int16_t InputAt(int c) { return int16_t(100 + 2 * c); }
TChannelAddrs ScaleAddrs(int c) { return {UnitAt(c), DPAt(c), MinAt(c), MaxAt(c)}; }

// The module's own texts, restored at every write.
void AddModuleTexts(TDataList& L)
{
    AddText(L, 144, U"Trig", 4);
    AddText(L, 148, U"t", 4);
    AddText(L, 168, U"ms", 4);
}

void AddChannelData(TDataList& L, const TMGulvoChannel& C, int c)
{
    AddText(L, NameAt(c), C.Scale.Name, 4);
    // ScaleAddrs carries no name address, so the name is written separately above. The
    // initializers follow the member order of TChannelLimits.
    TChannelLimits s{C.Scale.Name, C.Scale.Unit, C.Scale.DP, C.Scale.Min, C.Scale.Max, C.Scale.StoredDP};
    AddChannelLimits(L, ScaleAddrs(c), s);
    AddFloat4(L, SensAt(c), C.Sens);
    AddFloat4(L, ZeroAt(c), C.Zero);
    AddWord(L, TrigLoAt(c), uint16_t(C.TrigLo & 0xFFFF));
    AddWord(L, TrigHiAt(c), uint16_t(C.TrigHi & 0xFFFF));
}

std::string N(const char* Name, int c) { return Name + std::to_string(c + 1); }
} // namespace

std::span<const uint32_t> MGulvoIntervals() { return cIntervals; }

std::span<const int> MGulvoSwitchCodes(int ValveType)
{
    switch (ValveType) {
    case 0:
    case 1: return cCodesMono;
    case 2: return cCodes52;
    case 3: return cCodesBi32;
    case 4: return cCodesBi52;
    // Callers have to test for the empty span before they index it.
    default: return {};
    }
}

// Keeps the remembered code when the new type offers it and otherwise takes the first entry. Code
// 4 is item 2 for type 3, but type 2 does not offer it and gets item 0.
int MGulvoSwitchItem(int ValveType, int Remembered)
{
    const auto codes = MGulvoSwitchCodes(ValveType);
    if (codes.empty()) return -1;
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == Remembered) return int(i);
    return 0;
}

int MGulvoGainItem(uint8_t Byte)
{
    // Reverses cGainCodes for the codes 0 to 4 and 7. Codes 5 and 6 share an item with a
    // neighbour, so a byte read as 5 shows "16" and is written back as 4.
    constexpr int cItems[8] = {1, 2, 3, 4, 5, 5, 0, 0};
    return cItems[Byte & 7];
}

// The fallback 0 is also the code of gain "1". EncodeMGulvo therefore tests for a missing item
// itself and writes the raw byte instead.
uint8_t MGulvoGainCode(int Item) { return Item >= 0 && Item < 6 ? cGainCodes[Item] : 0; }

TMGulvoValues MGulvoDefaults()
{
    // Starts from the member initializers in the header; the loop sets just what differs by
    // channel.
    TMGulvoValues v;
    v.Rec.Interval = 1024;
    for (int c = 0; c < cMGulvoChannels; ++c) {
        TMGulvoChannel& ch = v.Ch[size_t(c)];
        ch.Input = c;
        if (c < 2) {
            ch.Scale = {c == 0 ? U"T1" : U"T2", U"cnt", 0, 0, 4095};
        } else {
            ch.Scale = {c == 2 ? U"O1" : U"O2", U"bar", 2, 0, 16};
            ch.Zero = -123.077;
            ch.Sens = 0.36066;
        }
    }
    return v;
}

void MGulvoAddresses(TDataList& L)
{
    for (int16_t a : {9, 16, 17, 20, 32, 35}) L.Add(a);
    AddRange(L, 80, 85);
    AddRange(L, 87, 91);
    AddRange(L, 96, 106);
    L.Add(111);
    for (int c = 0; c < cMGulvoChannels; ++c) {
        AddRange(L, NameAt(c), int16_t(NameAt(c) + 3));
        AddRange(L, UnitAt(c), int16_t(UnitAt(c) + 3));
        // The module's own texts are fetched between the first two channels' fields, although
        // DecodeMGulvo takes nothing from 144..151 or 168..171.
        if (c == 0) AddRange(L, 144, 151);
        if (c == 1) AddRange(L, 168, 171);
        // One range spans the decimals and the minimum behind them, 172..174 for the first
        // channel.
        AddRange(L, DPAt(c), int16_t(MinAt(c) + 1));
        AddRange(L, MaxAt(c), int16_t(MaxAt(c) + 1));
        AddRange(L, SensAt(c), int16_t(ZeroAt(c) + 3));
        AddRange(L, TrigLoAt(c), int16_t(TrigHiAt(c) + 1));
    }
}

TMGulvoValues DecodeMGulvo(const TDataList& L)
{
    TMGulvoValues v;
    v.Rec = DecodeRecord(L);
    v.ValveByte = L.GetValue(81);
    // The low three bits can hold 5 to 7, which name no valve type. They become -1, and ValveByte
    // keeps the byte for the write.
    v.ValveType = (v.ValveByte & 7) <= 4 ? v.ValveByte & 7 : -1;
    v.SwitchByte = L.GetValue(82);
    // A code the valve type does not offer is replaced by the type's first one: type 0 with a
    // stored 6 gives 0. The test for -1 must come first, since the code list is then empty and the
    // item would be -1.
    v.SwitchCode = v.ValveType < 0 ? -1 : MGulvoSwitchCodes(v.ValveType)[size_t(MGulvoSwitchItem(v.ValveType, v.SwitchByte & 7))];
    v.Edge = L.GetValue(83) & 1;
    v.SWTime = ReadWord(L, 84);
    v.Lim = L.GetValue(87);
    // A stored 400 becomes 4000 mbar. The write divides and rounds, so an entry of 4004 reads back
    // as 4000.
    v.OutLo = ReadWord(L, 88) * 10u;
    v.OutHi = ReadWord(L, 90) * 10u;
    const uint8_t active = L.GetValue(96);
    v.ADCRate = ReadWord(L, 97);
    v.Timeout = L.GetValue(111);
    for (int c = 0; c < cMGulvoChannels; ++c) {
        TMGulvoChannel& ch = v.Ch[size_t(c)];
        ch.Active = (active >> c) & 1;
        ch.GainByte = L.GetValue(GainAt(c));
        ch.Gain = MGulvoGainItem(ch.GainByte);
        ch.InputByte = L.GetValue(InputAt(c));
        ch.Input = (ch.InputByte & 7) <= 3 ? ch.InputByte & 7 : -1;
        TChannelLimits s;
        ReadChannelLimits(L, ScaleAddrs(c), s);
        ch.Scale = {ReadText(L, NameAt(c), 4), s.Unit, s.DP, s.Min, s.Max, s.StoredDP};
        ch.Sens = Float4At(L, SensAt(c));
        ch.Zero = Float4At(L, ZeroAt(c));
        ch.TrigLo = ReadWord(L, TrigLoAt(c));
        ch.TrigHi = ReadWord(L, TrigHiAt(c));
    }
    return v;
}

bool InGulvoRange(const TMGulvoRange& R, int64_t V) { return V >= R.Lo && V <= R.Hi; }

std::string GulvoRangeHint(const TMGulvoRange& R)
{
    return "Bereich " + std::to_string(R.Lo) + " .." + std::to_string(R.Hi) + " (Dezimalpunkt ber\u00fccksichtigen)";
}

std::span<const std::string> MGulvoCheckOrder()
{
    // Built once, on the first call, and kept until the program ends, so the returned span stays
    // valid.
    static const std::vector<std::string> order = [] {
        std::vector<std::string> o{"RecRate"};
        for (int c = 0; c < cMGulvoChannels; ++c) o.insert(o.end(), {N("EdMin", c), N("EdMax", c)});
        o.insert(o.end(), {"EdADCRate", "EdSWTime", "EdTTimeout", "EdLim", "EdOutLo", "EdOutHi"});
        for (int c = 0; c < cMGulvoChannels; ++c) o.insert(o.end(), {N("EdT_Lo", c), N("EdT_Hi", c)});
        for (int c = 0; c < cMGulvoChannels; ++c) o.insert(o.end(), {N("EdZero", c), N("EdSens", c)});
        return o;
    }();
    return order;
}

std::optional<std::string> CheckMGulvo(const TMGulvoValues& V)
{
    // The flags must stand in exactly the order of MGulvoCheckOrder, because the index of the
    // first false one picks the name. Both hold 31 entries: 1 divider, 8 limits, 6 tester values,
    // 8 triggers and 8 calibration numbers. A check added here needs its name at the same place
    // there.
    std::vector<bool> ok{ValidRecRate(V.Rec.RecRate)};
    for (const auto& ch : V.Ch) ok.insert(ok.end(), {ValidLimit(ch.Scale.Min, ch.Scale.DP), ValidLimit(ch.Scale.Max, ch.Scale.DP)});
    ok.insert(ok.end(), {InGulvoRange(cGulvoADCRate, V.ADCRate), InGulvoRange(cGulvoSWTime, V.SWTime),
                         InGulvoRange(cGulvoTimeout, V.Timeout), InGulvoRange(cGulvoLim, V.Lim),
                         InGulvoRange(cGulvoOut, V.OutLo), InGulvoRange(cGulvoOut, V.OutHi)});
    for (const auto& ch : V.Ch)
        ok.insert(ok.end(), {InGulvoRange(cGulvoTrigger, ch.TrigLo), InGulvoRange(cGulvoTrigger, ch.TrigHi)});
    // Zero comes before Sens as in the name list, the reverse of their order in the module's
    // memory.
    for (const auto& ch : V.Ch) ok.insert(ok.end(), {IsModuleFloatInRange(ch.Zero), IsModuleFloatInRange(ch.Sens)});
    const auto order = MGulvoCheckOrder();
    for (size_t i = 0; i < ok.size(); ++i)
        if (!ok[i]) return order[i];
    return std::nullopt;
}

void EncodeMGulvo(const TMGulvoValues& V, bool Internal, TDataList& L)
{
    EncodeRampFlags(V.Rec, Internal, L);
    EncodeInterval(V.Rec.Interval, L);
    EncodeRecord(V.Rec, L);
    L.Add(80, 0);
    L.Add(81, V.ValveType >= 0 ? V.ValveType : V.ValveByte);
    // SwitchCode already is the stored code, not a list position, so it needs no translation.
    L.Add(82, V.SwitchCode >= 0 ? V.SwitchCode : V.SwitchByte);
    L.Add(83, V.Edge & 1);
    AddWord(L, 84, uint16_t(V.SWTime & 0xFFFF));
    // The mask would turn 300 into 44, so the range check has to come first.
    L.Add(87, int(V.Lim & 0xFF));
    // The module keeps the output limits in tens of mbar.
    AddWord(L, 88, uint16_t(Round(V.OutLo / 10.0) & 0xFFFF));
    AddWord(L, 90, uint16_t(Round(V.OutHi / 10.0) & 0xFFFF));
    int active = 0;
    // Bit c stands for channel index c: the first and third channels active give 5.
    for (int c = 0; c < cMGulvoChannels; ++c) active |= V.Ch[size_t(c)].Active ? 1 << c : 0;
    L.Add(96, active);
    AddWord(L, 97, uint16_t(V.ADCRate & 0xFFFF));
    // Two loops, so that the four gains enter the list before the inputs although their addresses
    // alternate.
    for (int c = 0; c < cMGulvoChannels; ++c) {
        const TMGulvoChannel& ch = V.Ch[size_t(c)];
        L.Add(GainAt(c), ch.Gain >= 0 ? MGulvoGainCode(ch.Gain) : ch.GainByte);
    }
    for (int c = 0; c < cMGulvoChannels; ++c) {
        const TMGulvoChannel& ch = V.Ch[size_t(c)];
        L.Add(InputAt(c), ch.Input >= 0 ? ch.Input : ch.InputByte);
    }
    L.Add(111, int(V.Timeout & 0xFF));
    AddChannelData(L, V.Ch[0], 0);
    AddModuleTexts(L);
    for (int c = 1; c < cMGulvoChannels; ++c) AddChannelData(L, V.Ch[size_t(c)], c);
}

} // namespace modsetup
