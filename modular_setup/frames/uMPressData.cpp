/*
 * Maps the pressure module's bytes to TMPressValues and back, with a layout that varies by PC
 * version and firmware. The same V and F must go to MPressAddresses, DecodeMPress and
 * EncodeMPress, because they decide whether 40, 41 and 160 to 175 take part; decoding with other
 * numbers could ask for addresses that were not fetched. The interval functions stand beside this
 * and translate between list items and stored intervals, using one of two columns.
 */
#include "modular_setup/frames/uMPressData.h"

#include "modular_setup/uFloatConvert1V0.h"

namespace modsetup {

namespace {
constexpr uint32_t cSingle[] = {51, 102, 512, 1024, 10240, 30720, 61440};
constexpr uint32_t cAlternating[] = {0, 51, 256, 512, 5120, 15360, 30720}; // item 0 matches no interval
constexpr uint16_t cOutWords[] = {65497, 65145, 61630, 0};
constexpr int16_t cPress = 128, cTemp = 144, cCorr = 160;
} // namespace

uint32_t MPressInterval(int Item, bool Alternating, int* ShownItem)
{
    if (ShownItem) *ShownItem = Item;
    if (Item < 0 || Item > 6) return 0;
    // Item 0 of the alternating column is replaced by item 1, which holds the same 51, and
    // ShownItem reports the switch so the list can follow.
    if (Alternating && Item == 0) {
        if (ShownItem) *ShownItem = 1;
        return 51;
    }
    return (Alternating ? cAlternating : cSingle)[Item];
}

TIntervalChoice MPressChooseInterval(uint32_t Interval, bool Alternating, bool Internal)
{
    return ChooseInterval(Alternating ? std::span<const uint32_t>(cAlternating) : std::span<const uint32_t>(cSingle),
                          Interval, Internal, 3);
}

std::span<const uint16_t> MPressOutWords() { return cOutWords; }

void MPressAddresses(uint16_t V, uint16_t F, TDataList& L)
{
    for (int16_t a : {9, 16, 17, 20, 21, 32, 35, 48, 49}) L.Add(a);
    if (V == 286) {
        L.Add(40);
        L.Add(41);
    } else if (V >= 290) {
        L.Add(40);
    }
    for (int16_t a = 128; a <= 159; ++a) L.Add(a);
    if (F >= cMPressCorrections)
        for (int16_t a = 160; a <= 175; ++a) L.Add(a);
}

TMPressValues DecodeMPress(const TDataList& L, uint16_t V, uint16_t F)
{
    TMPressValues v;
    v.Rec = DecodeRecord(L);
    v.ShowSensType = v.Rec.Flags & 0x01;
    v.Correct = F >= cMPressCorrections && (v.Rec.Flags & 0x02);
    v.Ratio = L.GetValue(21);
    if (V == 286) {
        v.OutWord = uint16_t(Word(L, 40));
        // A word outside the table leaves OutItem at -1, and EncodeMPress then writes OutWord
        // unchanged; 65145 gives item 1.
        v.OutItem = -1;
        for (size_t i = 0; i < std::size(cOutWords); ++i)
            if (cOutWords[i] == v.OutWord) v.OutItem = int(i);
    } else if (V >= 290) {
        // Only bits 7 and 0 matter: 0x80 gives item 1, 0x81 item 2, and a lone 0x01 counts as
        // inactive. Other bits are not kept for the write.
        const uint8_t t = L.GetValue(40) & 0x81;
        v.TriggerItem = t == 0x80 ? 1 : t == 0x81 ? 2 : 0;
    }
    v.Active = L.GetValue(48);
    v.Baro = L.GetValue(49);
    v.Press = DecodeChannel(L, cPress);
    v.Temp = DecodeChannel(L, cTemp);
    if (F >= cMPressCorrections)
        for (int i = 0; i < 4; ++i) v.Corr[i] = Float4At(L, int16_t(cCorr + 4 * i));
    return v;
}

bool MPressCorrectionsInRange(const TMPressValues& V)
{
    for (double x : V.Corr)
        if (!IsModuleFloatInRange(x)) return false;
    return true;
}

void EncodeMPress(const TMPressValues& V, uint16_t Ver, uint16_t F, bool Internal, TDataList& L)
{
    // The flags with a control are rebuilt from it; with the ramp the other
    // bits read are kept (bit 1 too where no corrections box shows it),
    // without it they are cleared.
    const uint8_t boxes = F >= cMPressCorrections ? 0x83 : 0x81;
    // With Flags 0x46, the ramp and internal mode, firmware 288 gives 0x46 & ~0x83 = 0x44, then
    // 0xC4; older firmware keeps bit 1 and gives 0xC6.
    uint8_t flags = V.Rec.Ramp && Internal ? uint8_t((V.Rec.Flags & ~boxes) | 0x80) : 0;
    if (V.ShowSensType) flags |= 0x01;
    if (F >= cMPressCorrections && V.Correct) flags |= 0x02;
    L.Add(9, flags);
    EncodeInterval(V.Rec.Interval, L);
    EncodeRecord(V.Rec, L);
    L.Add(21, V.Ratio);
    if (Ver == 286) {
        AddWord(L, 40, V.OutItem >= 0 && V.OutItem < 4 ? cOutWords[V.OutItem] : V.OutWord);
    } else if (Ver >= 290) {
        L.Add(40, V.TriggerItem == 1 ? 0x80 : V.TriggerItem == 2 ? 0x81 : 0);
    }
    const bool scales = Internal || F >= cMPressCorrections;
    EncodeChannelName(V.Press, cPress, L);
    if (scales) EncodeChannelScale(V.Press, cPress, L);
    EncodeChannelName(V.Temp, cTemp, L);
    if (scales) EncodeChannelScale(V.Temp, cTemp, L);
    L.Add(48, V.Active);
    L.Add(49, V.Baro);
    if (F >= cMPressCorrections)
        for (int i = 0; i < 4; ++i) AddFloat4(L, int16_t(cCorr + 4 * i), V.Corr[i]);
}

} // namespace modsetup
