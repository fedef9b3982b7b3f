/*
 * Maps the addressed bytes of a four-channel analog input module to TK3_8Fields and back.
 * K3_8Addresses names the bytes a read fetches, including some that DecodeK3_8 does not use, such
 * as 80..85 and 224..239. CheckK3_8 reports the first bad entry, and EncodeK3_8 builds the write
 * list and changes the fields on the way, because names are padded in place. The address helpers
 * at the top fix the layout for both directions.
 */
#include "modular_setup/frames/uMK3_8Data.h"

namespace modsetup {

const TRateItem cK3_8Rates[14] = {
    {"1000/s       (    1/1024s)", 1},   {"  500/s       (    2/1024s)", 2},   {"  200/s       (    5/1024s)", 5},
    {"  100/s       (  10/1024s)", 10},  {"    50/s       (  20/1024s)", 20},  {"    20/s       (  51/1024s)", 51},
    {"    10/s       (102/1024s)", 102}, {"      5/s       (205/1024s)", 205}, {"      2/s", 512},
    {"      1/s", 1024},                 {"alle 10s", 10240},                  {"alle 20s", 20480},
    {"alle 30s", 30720},                 {"alle 60s", 61440}};

const char* const cK3_8Gains[6] = {"0.5", "1", "2", "4", "8", "16"};

namespace {
int16_t A(int a) { return static_cast<int16_t>(a); }
int16_t NameAddr(int c) { return A(128 + 4 * c); }
// In the order unit, decimals, minimum, maximum: channel index 1 gives 156, 175, 176 and 186.
TChannelAddrs LimitAddrs(int c) { return {A(152 + 4 * c), A(172 + 3 * c), A(173 + 3 * c), A(184 + 2 * c)}; }
int16_t SensAddr(int c) { return A(192 + 8 * c); }
int16_t ZeroAddr(int c) { return A(196 + 8 * c); }

void EncodeChannel(TK3_8Channel& C, int c, TDataList& L)
{
    // The padded name goes back into the fields, so they match what is written. This is why the
    // channel is not const.
    C.Limits.Name = PadText(C.Limits.Name, 4);
    AddText(L, NameAddr(c), C.Limits.Name, 4);
    AddChannelLimits(L, LimitAddrs(c), C.Limits);
    AddCalibValue(L, SensAddr(c), C.Sens, TCalibForm::Cut);
    AddCalibValue(L, ZeroAddr(c), C.Zero, TCalibForm::Cut);
}
} // namespace

// Higher bits are ignored: 0x0A has the low bits 2 and gives entry 3, the gain "4".
int GainEntryOfCode(uint8_t Code)
{
    const int c = Code & 7;
    if (c & 4) return (c & 2) ? 0 : 5; // 6, 7: 0.5; 4, 5: 16
    return c + 1;                      // 0..3: 1, 2, 4, 8
}

uint8_t GainCodeOfEntry(int Entry)
{
    // Codes 5 and 6 are not written: a channel read with 6 shows "0.5" and goes back as 7. Without
    // an entry the result is 0, the code of gain "1".
    static const uint8_t codes[6] = {7, 0, 1, 2, 3, 4};
    return Entry >= 0 && Entry < 6 ? codes[Entry] : 0;
}

void K3_8Addresses(TDataList& L)
{
    AddRecordAddresses(L);
    L.Add(35);
    AddRange(L, 80, 85);
    AddRange(L, 87, 91);
    AddRange(L, 96, 106);
    L.Add(111);
    for (int c = 0; c < cK3_8Channels; ++c) {
        AddRange(L, NameAddr(c), A(NameAddr(c) + 3));
        AddRange(L, A(152 + 4 * c), A(155 + 4 * c));
        if (c == 0) AddRange(L, 144, 151);
        if (c == 1) AddRange(L, 168, 171);
        AddRange(L, A(172 + 3 * c), A(174 + 3 * c));
        AddRange(L, A(184 + 2 * c), A(185 + 2 * c));
        // Eight bytes cover both floats, the gain factor and the zero point four bytes after it.
        AddRange(L, SensAddr(c), A(SensAddr(c) + 7));
        AddRange(L, A(224 + 4 * c), A(227 + 4 * c));
    }
}

TK3_8Fields DecodeK3_8(const TDataList& L)
{
    TK3_8Fields f;
    f.Record = ReadRecordSettings(L);
    const uint8_t mem = L.GetValue(35);
    // A stored size above 2 has no list entry and becomes entry 0, which the next write then
    // stores.
    f.MemSize = mem > 2 ? 0 : mem;
    const uint8_t active = L.GetValue(96);
    for (int c = 0; c < cK3_8Channels; ++c) {
        auto& ch = f.Channels[size_t(c)];
        ch.Active = (active >> c) & 1;
        ch.Gain = GainEntryOfCode(L.GetValue(A(99 + 2 * c)));
        ch.InputByte = L.GetValue(A(100 + 2 * c));
        // Input numbers 4 to 7 select nothing. InputByte keeps the whole byte, so that EncodeK3_8
        // can write it back unchanged.
        ch.Input = (ch.InputByte & 7) < 4 ? (ch.InputByte & 7) : -1;
        ch.Limits.Name = ReadText(L, NameAddr(c), 4);
        ReadChannelLimits(L, LimitAddrs(c), ch.Limits);
        ch.Sens = ReadCalibValue(L, SensAddr(c));
        ch.Zero = ReadCalibValue(L, ZeroAddr(c));
    }
    return f;
}

std::optional<std::string> CheckK3_8(const TK3_8Fields& F)
{
    // Takes the channel index from 0, while the field names count from 1. Each limit is tested
    // against its own channel's decimal point.
    auto lim = [&F](int c, bool max) {
        const auto& l = F.Channels[size_t(c)].Limits;
        return ValidLimit(max ? l.Max : l.Min, l.DP);
    };
    return FirstInvalid({{"RecRate", ValidDivider(F.Record.Divider)},
                         {"EdMin1", lim(0, false)},
                         {"EdMax1", lim(0, true)},
                         {"EdMin2", lim(1, false)},
                         {"EdMax2", lim(1, true)},
                         {"EdMin3", lim(2, false)},
                         {"EdMax3", lim(2, true)},
                         {"EdMin4", lim(3, false)},
                         {"EdMax4", lim(3, true)}});
}

void EncodeK3_8(TK3_8Fields& F, bool Internal, TDataList& L)
{
    AddRecordSettings(L, F.Record, Internal);
    L.Add(35, F.MemSize);
    // Bit c is channel index c, as DecodeK3_8 reads it; all four active give 0x0F.
    uint8_t active = 0;
    for (int c = 0; c < cK3_8Channels; ++c)
        if (F.Channels[size_t(c)].Active) active |= uint8_t(1 << c);
    L.Add(96, active);
    for (int c = 0; c < cK3_8Channels; ++c) L.Add(A(99 + 2 * c), GainCodeOfEntry(F.Channels[size_t(c)].Gain));
    for (int c = 0; c < cK3_8Channels; ++c) {
        const auto& ch = F.Channels[size_t(c)];
        // A chosen input writes its bare index, so the upper bits of the byte as read survive only
        // while Input is -1.
        L.Add(A(100 + 2 * c), ch.Input < 0 ? ch.InputByte : ch.Input);
    }
    // The first channel goes ahead of the fixed texts and the others follow, the sequence in which
    // the read list has them too.
    EncodeChannel(F.Channels[0], 0, L);
    AddText(L, 144, U"Trig", 4);
    AddText(L, 148, U"t", 4);
    AddText(L, 168, U"ms", 4);
    for (int c = 1; c < cK3_8Channels; ++c) EncodeChannel(F.Channels[size_t(c)], c, L);
}

void K3_8Defaults(TK3_8Fields& F)
{
    // Only Cfg is carried over into a fresh record; the rest of it falls back to the type's own
    // initial values.
    F.Record = TRecordSettings{F.Record.Cfg};
    struct TRow {
        const char32_t *Name, *Unit;
        int DP;
        double Max;
        float Zero, Sens;
    };
    static const TRow rows[cK3_8Channels] = {{U"T1", U"cnt", 0, 4095, 0.0f, 1.0f},
                                             {U"T2", U"cnt", 0, 4095, 0.0f, 1.0f},
                                             {U"O1", U"bar", 2, 16, -123.077f, 0.36066f},
                                             {U"O2", U"bar", 2, 16, -123.077f, 0.36066f}};
    for (int c = 0; c < cK3_8Channels; ++c) {
        const TRow& r = rows[c];
        auto& ch = F.Channels[size_t(c)];
        ch.Active = true;
        // The channels feed from inputs 0 to 3 in order. InputByte can stay as read, since it is
        // not written once Input is set.
        ch.Input = c;
        ch.Gain = 1;
        ch.Limits = {r.Name, r.Unit, r.DP, 0, r.Max};
        ch.Sens = CalibValue(r.Sens);
        ch.Zero = CalibValue(r.Zero);
    }
}

} // namespace modsetup
