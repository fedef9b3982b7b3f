/*
 * Maps the bytes of a three-axis module to TMAccelValues and back. The addresses must have been
 * read before DecodeMAccel picks its values out of the list; the calibration checks then work on
 * the decoded values, and EncodeMAccel appends the write list in a fixed order. The axis index
 * ties the parts together, as it selects the array element, the channel block and the calibration
 * offset alike.
 */
#include "modular_setup/frames/uMAccelData.h"

#include "modular_setup/uFloatConvert1V0.h"

namespace modsetup {

namespace {
constexpr uint32_t cIntervals[] = {20, 51, 102, 1024, 2048, 5120, 10240, 30720};
constexpr int16_t cChannel[3] = {128, 144, 160};
constexpr int16_t cUser = 48, cFactory = 208; // per axis: sensitivity +6a, zero point +6a+3
} // namespace

std::span<const uint32_t> MAccelIntervals() { return cIntervals; }

void MAccelAddresses(TDataList& L)
{
    for (int16_t a : {9, 16, 17, 20, 32, 35}) L.Add(a);
    for (int16_t a = 48; a <= 65; ++a) L.Add(a);
    for (int16_t a = 128; a <= 175; ++a) L.Add(a);
    for (int16_t a = 208; a <= 225; ++a) L.Add(a);
}

TMAccelValues DecodeMAccel(const TDataList& L)
{
    TMAccelValues v;
    v.Rec = DecodeRecord(L);
    for (int a = 0; a < 3; ++a) {
        // An axis takes six bytes, a three-byte sensitivity and then a three-byte zero point: for
        // a = 1 the user pair sits at 54 and 57, the factory pair at 214 and 217.
        v.Sens[a] = Float3At(L, int16_t(cUser + 6 * a));
        v.Zero[a] = Float3At(L, int16_t(cUser + 6 * a + 3));
        v.FacSens[a] = Float3At(L, int16_t(cFactory + 6 * a));
        v.FacZero[a] = Float3At(L, int16_t(cFactory + 6 * a + 3));
        v.Ch[a] = DecodeChannel(L, cChannel[a]);
    }
    return v;
}

bool MAccelCalibrationEqual(const TMAccelValues& V)
{
    // Exact comparison without a tolerance; the first axis that differs settles the result.
    for (int a = 0; a < 3; ++a)
        if (V.Sens[a] != V.FacSens[a] || V.Zero[a] != V.FacZero[a]) return false;
    return true;
}

bool MAccelCalibrationInRange(const TMAccelValues& V)
{
    for (int a = 0; a < 3; ++a)
        for (double x : {V.Sens[a], V.Zero[a], V.FacSens[a], V.FacZero[a]})
            if (!IsModuleFloatInRange(x)) return false;
    return true;
}

void EncodeMAccel(const TMAccelValues& V, bool Internal, TCalibWrite Calib, TDataList& L)
{
    // FactoryAndUser passes both this test and the next, so 208..225 go out first and 48..65
    // follow.
    if (Calib == TCalibWrite::FactoryAndUser)
        for (int a = 0; a < 3; ++a) {
            AddFloat3(L, int16_t(cFactory + 6 * a), V.FacSens[a]);
            AddFloat3(L, int16_t(cFactory + 6 * a + 3), V.FacZero[a]);
        }
    if (Calib != TCalibWrite::None)
        for (int a = 0; a < 3; ++a) {
            AddFloat3(L, int16_t(cUser + 6 * a), V.Sens[a]);
            AddFloat3(L, int16_t(cUser + 6 * a + 3), V.Zero[a]);
        }
    EncodeRampFlags(V.Rec, Internal, L);
    EncodeInterval(V.Rec.Interval, L);
    EncodeRecord(V.Rec, L);
    for (int a = 0; a < 3; ++a) {
        EncodeChannelName(V.Ch[a], cChannel[a], L);
        if (Internal) EncodeChannelScale(V.Ch[a], cChannel[a], L);
    }
}

} // namespace modsetup
