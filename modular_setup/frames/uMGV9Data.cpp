/*
 * Translates between a module's addressed bytes and TGV9Fields, the pressure and temperature
 * settings. GV9Addresses lists the bytes to fetch, DecodeGV9 needs them filled in, and EncodeGV9
 * appends the write list. The rate table holds the intervals of the non-alternating column, and
 * GV9Interval derives the alternating ones for both the display and the choice of a rate.
 */
#include "modular_setup/frames/uMGV9Data.h"

#include "modular_setup/uModuleText.h"

namespace modsetup {

const TRateItem cGV9Rates[6] = {{"    20/s       (  51/1024s)", 51},
                                {"    10/s       (102/1024s)", 102},
                                {"      2/s", 512},
                                {"      1/s", 1024},
                                {"alle 10s", 10240},
                                {"alle 60s", 61440}};

// Alternating halves the table value, so "1/s" gives 512 instead of 1024. Item 0 stays at 51, the
// same as item 1 halved (102 / 2). Item indexes the table unchecked and must be 0..5.
uint32_t GV9Interval(int Item, bool Alternating)
{
    const uint32_t v = cGV9Rates[Item].Interval;
    if (!Alternating) return v;
    return Item == 0 ? 51 : v / 2;
}

std::vector<TRateItem> GV9RateColumn(bool Alternating)
{
    std::vector<TRateItem> r;
    for (int i = Alternating ? 1 : 0; i < 6; ++i) r.push_back({cGV9Rates[i].Caption, GV9Interval(i, Alternating)});
    return r;
}

void GV9Addresses(TDataList& L)
{
    for (int16_t a : {9, 16, 17, 20, 21, 32, 48, 49}) L.Add(a);
    AddRange(L, 128, 159);
}

TGV9Fields DecodeGV9(const TDataList& L)
{
    TGV9Fields f;
    f.Record = ReadRecordSettings(L);
    f.ShowSensType = f.Record.Cfg & 1;
    f.TafterNP = L.GetValue(21);
    // Any byte above 1 means giAfterN, and the count itself stays in TafterNP.
    f.Interleave = f.TafterNP == 0 ? giPressOnly : f.TafterNP == 1 ? giAlternate : giAfterN;
    f.Sensors = L.GetValue(48);
    f.Types = L.GetValue(49);
    f.Press = ReadChannel(L, 128);
    f.Temp = ReadChannel(L, 144);
    return f;
}

TRateShown ShowGV9Rate(uint32_t Interval, bool Alternating, bool Internal)
{
    const auto col = GV9RateColumn(Alternating);
    const int off = Alternating ? 1 : 0;
    // The alternating column lacks entry 0, so 3 - off points at "1/s" in both columns.
    TRateShown r = ShowRate(col, Interval, Internal, 3 - off);
    // Adding off turns a column index back into a table index. An extra item sits at 6 in either
    // mode.
    if (r.ExtraItem.empty()) r.Item += off;
    else r.Item = 6;
    return r;
}

TGV9RateChoice GV9RateFromChoice(int Item, const std::string& Text, bool Alternating)
{
    if (Item >= 0 && Item < 6) return {GV9Interval(Item, Alternating), Alternating && Item == 0 ? 1 : Item};
    const auto col = GV9RateColumn(Alternating);
    return {RateFromText(col, Text), 6};
}

bool ValidTafterNP(int64_t v) { return v >= 0 && v <= 255; }

uint8_t InterleaveByte(const TGV9Fields& F)
{
    // The choice wins over the number: TafterNP counts only for giAfterN. The cast keeps the low
    // eight bits, so ValidTafterNP has to hold first.
    return F.Interleave == giPressOnly ? 0 : F.Interleave == giAlternate ? 1 : static_cast<uint8_t>(F.TafterNP);
}

std::optional<std::string> CheckGV9(const TGV9Fields& F, bool Internal)
{
    auto r = FirstInvalid({{"RecRate", ValidDivider(F.Record.Divider)}, {"TafterNP", ValidTafterNP(F.TafterNP)}});
    if (r || !Internal) return r;
    return FirstInvalid({{"PressMin", ValidLimit(F.Press.Min, F.Press.DP)},
                         {"PressMax", ValidLimit(F.Press.Max, F.Press.DP)},
                         {"TempMin", ValidLimit(F.Temp.Min, F.Temp.DP)},
                         {"TempMax", ValidLimit(F.Temp.Max, F.Temp.DP)}});
}

void EncodeGV9(TGV9Fields& F, bool Internal, TDataList& L)
{
    // Bit 0 is cleared first so that an unticked ShowSensType also removes a bit that was read as
    // set.
    L.Add(9, (ConfigByte(F.Record.Cfg, F.Record.Ramp, Internal) & 0xFE) | (F.ShowSensType ? 1 : 0));
    AddRateAndRecord(L, F.Record);
    L.Add(21, InterleaveByte(F));
    AddChannel(L, 128, F.Press, Internal);
    AddChannel(L, 144, F.Temp, Internal);
    L.Add(48, F.Sensors);
    L.Add(49, F.Types);
}

TGV9Fields GV9Defaults(uint8_t Cfg)
{
    TGV9Fields f;
    f.Record = TRecordSettings{Cfg};
    // 512 is the "1/s" item halved, matching the alternating mode set below.
    f.Record.Interval = 512;
    f.ShowSensType = true;
    f.Interleave = giAlternate;
    f.TafterNP = 1;
    // 0x1F activates sensors 1 to 5.
    f.Sensors = 0x1F;
    f.Types = 0;
    f.Press = {U"P", U"bar", 3, 0, 14};
    f.Temp = {U"T", std::u32string(1, cDegreeSign) + U"C", 1, 0, 50};
    return f;
}

} // namespace modsetup
