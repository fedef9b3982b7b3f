/*
 * Turns the bytes read from a module into TMAccFastValues and those values back into a list of
 * bytes to write. The addresses from MAccFastAddresses must have been read before DecodeMAccFast
 * can look its values up. The two calibration checks work on the decoded values, and
 * EncodeMAccFast appends to the list without testing ranges itself. Nothing is kept between calls.
 */
#include "modular_setup/frames/uMAccFastData.h"

#include "modular_setup/uFloatConvert1V0.h"

namespace modsetup {

namespace {
constexpr uint32_t cIntervals[] = {1, 2, 5, 10, 20, 51, 102, 1024, 2048, 5120, 10240, 30720};
constexpr int16_t cChannel = 96;
} // namespace

std::span<const uint32_t> MAccFastIntervals() { return cIntervals; }

void MAccFastAddresses(TDataList& L)
{
    for (int16_t a : {9, 16, 17, 20, 32, 35}) L.Add(a);
    for (int16_t a = 96; a <= 111; ++a) L.Add(a);
    for (int16_t a = 240; a <= 255; ++a) L.Add(a);
}

TMAccFastValues DecodeMAccFast(const TDataList& L)
{
    TMAccFastValues v;
    v.Rec = DecodeRecord(L);
    v.Ch = DecodeChannel(L, cChannel);
    v.Sens = Float4At(L, 240);
    v.Zero = Float4At(L, 244);
    v.FacSens = Float4At(L, 248);
    v.FacZero = Float4At(L, 252);
    return v;
}

// Compares exactly, with no tolerance: a sensitivity of 1 against 1.0001 already counts as
// different.
bool MAccFastCalibrationEqual(const TMAccFastValues& V) { return V.Sens == V.FacSens && V.Zero == V.FacZero; }

bool MAccFastCalibrationInRange(const TMAccFastValues& V)
{
    for (double x : {V.Sens, V.Zero, V.FacSens, V.FacZero})
        if (!IsModuleFloatInRange(x)) return false;
    return true;
}

void EncodeMAccFast(const TMAccFastValues& V, bool Internal, TCalibWrite Calib, TDataList& L)
{
    // FactoryAndUser also passes the next test, so both sets go out, factory first; any other
    // value except None writes the user set alone.
    if (Calib == TCalibWrite::FactoryAndUser) {
        AddFloat4(L, 248, V.FacSens);
        AddFloat4(L, 252, V.FacZero);
    }
    if (Calib != TCalibWrite::None) {
        AddFloat4(L, 240, V.Sens);
        AddFloat4(L, 244, V.Zero);
    }
    EncodeRampFlags(V.Rec, Internal, L);
    EncodeInterval(V.Rec.Interval, L);
    EncodeRecord(V.Rec, L);
    EncodeChannelName(V.Ch, cChannel, L);
    if (Internal) EncodeChannelScale(V.Ch, cChannel, L);
}

} // namespace modsetup
