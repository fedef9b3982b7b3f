/*
 * Converts between the module's battery registers and the figures shown for them. DecodeMBaseRS
 * divides the scaled registers down to shown units and hands out register 8 separately; the caller
 * keeps that byte, because EncodeMBaseRS needs it to choose item 9. Before a write,
 * MBaseRSRefusedEntry runs MBaseRSValid over the entries, each judged against its neighbours.
 * EncodeMBaseRS does not check again, so it relies on that having passed.
 */
#include "modular_setup/frames/uMBaseRSData.h"

#include <cmath>

namespace modsetup {

namespace {
constexpr int16_t cFirstRegister = 128;
constexpr uint64_t cCapacityFactor = 225000;
constexpr uint64_t cCurrentFactor = 1000;
constexpr uint64_t cMaxCapacity = 19088;  // the largest with capacity x 225000 in 32 bits
constexpr uint64_t cMaxCurrent = 4294967; // the largest with current x 1000 in 32 bits
constexpr uint64_t cMax32 = 4294967295u;
constexpr uint64_t cMaxVoltage = 6000;

uint32_t Long(const TDataList& L, int16_t Addr)
{
    uint32_t v = 0;
    for (int16_t i = 0; i < 4; ++i) v = v << 8 | L.GetValue(static_cast<int16_t>(Addr + i));
    return v;
}

void AddLong(TDataList& L, int16_t Addr, uint64_t v)
{
    // Writes the most significant byte first and keeps just the low 32 bits: 19089 x 225000 would
    // go out as 57704, which the limits in MBaseRSValid prevent.
    for (int i = 0; i < 4; ++i) L.Add(static_cast<int16_t>(Addr + i), static_cast<int>((v >> (24 - 8 * i)) & 0xFF));
}

uint64_t RoundDiv(uint32_t v, uint64_t Factor)
{
    return static_cast<uint64_t>(std::nearbyint(static_cast<double>(v) / static_cast<double>(Factor)));
}

// Depends on the order of TMBaseRSEntry: rsChargeFast is 5, so it starts at 128 + 20 = 148. This
// holds up to rsDischargeFast at 168; the voltages after it take two bytes each, not four.
int16_t RegisterOf(int Entry) { return static_cast<int16_t>(cFirstRegister + 4 * Entry); }
} // namespace

TMBaseRSValues MBaseRSDefaults() { return {770, 616, 462, 308, 154, 500, 30, 20, 5000, 10000, 15000, 3800, 3200}; }

void MBaseRSAddresses(TDataList& L)
{
    for (int16_t a = 128; a <= 175; ++a) L.Add(a);
    L.Add(8);
}

TMBaseRSValues DecodeMBaseRS(const TDataList& L, uint8_t& LowBatStart)
{
    TMBaseRSValues v{};
    for (int e = rsCap100; e <= rsCap20; ++e) v[size_t(e)] = RoundDiv(Long(L, RegisterOf(e)), cCapacityFactor);
    for (int e = rsChargeFast; e <= rsChargeTrickle; ++e) v[size_t(e)] = RoundDiv(Long(L, RegisterOf(e)), cCurrentFactor);
    for (int e = rsDischargeOff; e <= rsDischargeFast; ++e) v[size_t(e)] = Long(L, RegisterOf(e));
    v[rsRecharge] = RegisterToMV(static_cast<uint16_t>(L.GetValue(172) << 8 | L.GetValue(173)));
    v[rsLowBat] = RegisterToMV(static_cast<uint16_t>(L.GetValue(174) << 8 | L.GetValue(175)));
    LowBatStart = L.GetValue(8);
    return v;
}

uint16_t RegisterToMV(uint16_t Word)
{
    const double mv = std::nearbyint((static_cast<double>(Word) - 5.0) / 169.0 * 1000.0);
    // The detour through a signed integer is needed because converting a negative double straight
    // to an unsigned type is undefined. Word 4 gives -6, which the mask turns into 65530.
    return static_cast<uint16_t>(static_cast<int32_t>(mv) & 0xFFFF);
}

uint16_t MVToRegister(uint64_t MilliVolts)
{
    // A register step is coarser than a millivolt, so a value may come back changed: 3800 becomes
    // word 647, which reads back as 3799.
    const double w = std::nearbyint(static_cast<double>(MilliVolts) * 169.0 / 1000.0 + 5.0);
    return static_cast<uint16_t>(static_cast<uint64_t>(w) & 0xFFFF);
}

bool MBaseRSValid(TMBaseRSEntry E, const TMBaseRSValues& V)
{
    const uint64_t v = V[size_t(E)];
    switch (E) {
    case rsCap100:
    case rsCap80:
    case rsCap60:
    // Compares with the next smaller capacity, and equality fails: with 616 in both rsCap80 and
    // rsCap60, it is rsCap80 that is invalid.
    case rsCap40: return v <= cMaxCapacity && V[size_t(E) + 1] < v;
    // No smaller capacity follows, so the end of the chain is held against its start;
    // rsDischargeOff does the same in the rising chain.
    case rsCap20: return v <= cMaxCapacity && v < V[rsCap100];
    case rsChargeFast: return v <= cMaxCurrent && V[rsChargeTrickle] < v;
    case rsChargeTrickle: return v <= cMaxCurrent && v < V[rsChargeFast];
    case rsDischargeOff: return v <= cMax32 && v < V[rsDischargeFast];
    case rsDischargeOn:
    case rsDischargeRec:
    case rsDischargeFast: return v <= cMax32 && V[size_t(E) - 1] < v;
    case rsRecharge:
    case rsLowBat: return v <= cMaxVoltage;
    default: return false;
    }
}

TMBaseRSEntry MBaseRSRefusedEntry(const TMBaseRSValues& V, bool Internal)
{
    TMBaseRSEntry refused = rsEntryCount;
    const int last = Internal ? rsLowBat : rsDischargeFast;
    // There is no early exit, so a later failure replaces an earlier one. With fast charge at 20
    // and trickle at 30 both are invalid, and rsChargeTrickle is returned.
    for (int e = rsCap100; e <= last; ++e)
        if (!MBaseRSValid(TMBaseRSEntry(e), V)) refused = TMBaseRSEntry(e);
    return refused;
}

void EncodeMBaseRS(const TMBaseRSValues& V, uint16_t PCVersion, uint8_t LowBatStart, bool Internal, bool Reset,
                   bool TakeOver, TDataList& L)
{
    L.Add(9, PCVersion >= 530 && LowBatStart == 90 ? 0 : 1);
    for (int e = rsCap100; e <= rsCap20; ++e) AddLong(L, RegisterOf(e), V[size_t(e)] * cCapacityFactor);
    for (int e = rsChargeFast; e <= rsChargeTrickle; ++e) AddLong(L, RegisterOf(e), V[size_t(e)] * cCurrentFactor);
    for (int e = rsDischargeOff; e <= rsDischargeFast; ++e) AddLong(L, RegisterOf(e), V[size_t(e)]);
    if (Internal) {
        for (int e = rsRecharge; e <= rsLowBat; ++e) {
            const uint16_t w = MVToRegister(V[size_t(e)]);
            // Each voltage takes two bytes, high byte first: a recharge voltage of 3800 mV, word
            // 647, puts 2 at 172 and 135 at 173.
            const auto a = static_cast<int16_t>(172 + 2 * (e - rsRecharge));
            L.Add(a, w >> 8);
            L.Add(static_cast<int16_t>(a + 1), w & 0xFF);
        }
    }
    L.Add(cMBaseRSReset, !Reset ? 0 : TakeOver ? 1 : 2);
}

} // namespace modsetup
