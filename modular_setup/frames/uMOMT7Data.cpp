/*
 * Moves an acceleration module's settings and its calibration between the address list and
 * TMOMT7Fields. MOMT7Addresses sets what has to be read before DecodeMOMT7 can run, and
 * EncodeMOMT7 writes back a selection that depends on the Calib argument and on internal mode.
 * Typed numbers enter through CalibrationValue and should pass ValidMOMT7Calibration before
 * encoding, since EncodeMOMT7 does not call that check itself.
 */
#include "modular_setup/frames/uMOMT7Data.h"

#include <cmath>
#include <limits>

#include "modular_setup/frames/uMAccelData.h"
#include "modular_setup/uFloatConvert1V0.h"

namespace modsetup {

namespace {
constexpr int16_t cBlocks[cOMT7Axes] = {128, 144, 160};
constexpr int16_t cInUse[2] = {48, 96}, cFactory[2] = {208, 226};
constexpr int16_t cRange = 72;

// Each axis takes six bytes, three for each float: for the 10g values in use (base 96) axis Y has
// its sensitivity at 102 and its zero point at 105.
TOMT7Calibration ReadCalibration(const TDataList& L, int16_t Base)
{
    TOMT7Calibration c;
    for (int a = 0; a < cOMT7Axes; ++a) {
        // Three bytes hold 16 mantissa bits: every value read is a single.
        c.Sens[size_t(a)] = float(Float3At(L, int16_t(Base + 6 * a)));
        c.Zero[size_t(a)] = float(Float3At(L, int16_t(Base + 6 * a + 3)));
    }
    return c;
}

void AddCalibration(TDataList& L, int16_t Base, const TOMT7Calibration& C)
{
    for (int a = 0; a < cOMT7Axes; ++a) {
        AddFloat3(L, int16_t(Base + 6 * a), C.Sens[size_t(a)]);
        AddFloat3(L, int16_t(Base + 6 * a + 3), C.Zero[size_t(a)]);
    }
}
} // namespace

// The list of the module's earlier PC version.
std::span<const uint32_t> MOMT7Intervals() { return MAccelIntervals(); }

void MOMT7Addresses(TDataList& L)
{
    for (int16_t a : {9, 16, 17, 20, 32, 35}) L.Add(a);
    AddRange(L, 48, 65);
    L.Add(cRange);
    AddRange(L, 96, 113);
    AddRange(L, 128, 175);
    AddRange(L, 208, 243);
}

TMOMT7Fields DecodeMOMT7(const TDataList& L)
{
    TMOMT7Fields f;
    f.Rec = DecodeRecord(L);
    for (int a = 0; a < cOMT7Axes; ++a) {
        TOMT7Axis& x = f.Axes[size_t(a)];
        x.Name = TextAt(L, cBlocks[a], 4);
        x.Unit = TextAt(L, int16_t(cBlocks[a] + 4), 4);
        const uint8_t dp = L.GetValue(int16_t(cBlocks[a] + 9));
        // A stored byte above 4 matches no list index and shows as 0; StoredDP is derived from the
        // same raw byte, and DPByteToWrite gets both when encoding.
        x.DP = dp > 4 ? 0 : dp;
        x.StoredDP = StoredDPOfByte(dp);
    }
    f.Range10g = L.GetValue(cRange) & 1;
    for (int r : {rg2g, rg10g}) {
        f.InUse[size_t(r)] = ReadCalibration(L, cInUse[r]);
        f.Factory[size_t(r)] = ReadCalibration(L, cFactory[r]);
    }
    return f;
}

float CalibrationValue(double V)
{
    constexpr double top = std::numeric_limits<float>::max();
    if (std::isnan(V)) return std::numeric_limits<float>::quiet_NaN();
    // Tested before the cast because converting a double outside float's range is undefined
    // behaviour; 1e39 becomes infinity and -1e39 minus infinity.
    if (std::fabs(V) > top) return V < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return float(V);
}

bool ValidMOMT7Calibration(float V) { return IsModuleFloatInRange(V); }

// The comparison is exact, with no tolerance, and a NaN anywhere makes the result false.
bool MOMT7CalibrationEqual(const TMOMT7Fields& F) { return F.InUse == F.Factory; }

void EncodeMOMT7(const TMOMT7Fields& F, bool Internal, TCalibWrite Calib, TDataList& L)
{
    if (Calib == TCalibWrite::FactoryAndUser)
        for (int r : {rg2g, rg10g}) AddCalibration(L, cFactory[r], F.Factory[size_t(r)]);
    if (Calib != TCalibWrite::None)
        for (int r : {rg2g, rg10g}) AddCalibration(L, cInUse[r], F.InUse[size_t(r)]);
    EncodeRampFlags(F.Rec, Internal, L);
    EncodeInterval(F.Rec.Interval, L);
    EncodeRecord(F.Rec, L);
    for (int a = 0; a < cOMT7Axes; ++a) {
        const TOMT7Axis& x = F.Axes[size_t(a)];
        AddTextAt(L, cBlocks[a], x.Name, 4);
        if (!Internal) continue;
        AddTextAt(L, int16_t(cBlocks[a] + 4), x.Unit, 4);
        L.Add(int16_t(cBlocks[a] + 9), DPByteToWrite(x.DP, x.StoredDP));
    }
    L.Add(cRange, F.Range10g ? 1 : 0);
}

} // namespace modsetup
