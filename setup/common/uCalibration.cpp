/*
 * Turns raw readings into offsets and gains for two kinds of calibration. Acceleration readings
 * are stored per step, and those measured in the current run also set a bit in their range's mask.
 * GetResult hands out an axis pair's values once that mask is complete. Analog inputs use a
 * separate two-point formula and a table that ties modes to fields.
 */
#include "setup/common/uCalibration.h"

#include <cmath>

namespace calib {

bool CalcTwoPoint(int32_t a, int32_t b, float& ofs, float& gain)
{
    if (a == b) return false;
    // Subtracting as doubles keeps distant int32 values from overflowing. With a = 300 and b = 100
    // the gain is 0.01 and the offset -2, so the readings map to 1 and -1.
    const float g = static_cast<float>(2.0 / (double(a) - double(b)));
    const float o = static_cast<float>(1.0 - double(a) * g);
    if (!std::isfinite(g) || !std::isfinite(o)) return false;
    gain = g;
    ofs = o;
    return true;
}

int TAccCalibration::StepAxis(int Step)
{
    if (Step < 1 || Step > 12) return -1;
    return ((Step - 1) % 6) / 2;
}

void TAccCalibration::SetStoredReading(int Step, int32_t Value)
{
    if (Step >= 1 && Step <= Steps()) FReading[size_t(Step)] = Value;
}

void TAccCalibration::SetReading(int Step, int32_t Value)
{
    if (Step < 1 || Step > Steps()) return;
    FReading[size_t(Step)] = Value;
    // Both masks use bits 1 to 6: step 7 sets bit 1 of F10G, and six measured steps add up to 126,
    // the value GetResult tests for.
    if (Step <= 6)
        F2G |= 1 << Step;
    else
        F10G |= 1 << (Step - 6);
}

int32_t TAccCalibration::Reading(int Step) const
{
    return Step >= 1 && Step <= 12 ? FReading[size_t(Step)] : 0;
}

bool TAccCalibration::CalcPair(int idx, float& ofs, float& gain) const
{
    if (idx < 0 || idx > (FHigh ? 5 : 2)) return false;
    // Steps index FReading directly, so slot 0 stays unused; idx 4 takes steps 9 and 10.
    const int first = idx * 2 + 1; // idx 3 = step 7
    return CalcTwoPoint(FReading[size_t(first)], FReading[size_t(first + 1)], ofs, gain);
}

bool TAccCalibration::GetResult(int idx, float& ofs, float& gain) const
{
    if (idx < 0 || idx > 5) return false;
    if (idx < 3 ? F2G != 126 : F10G != 126) return false;
    return CalcPair(idx, ofs, gain);
}

bool TAccCalibration::Calc2g() const
{
    float o, g;
    for (int i = 0; i < 3; ++i)
        if (!CalcPair(i, o, g)) return false;
    return true;
}

bool TAccCalibration::Calc10g() const
{
    float o, g;
    for (int i = 3; i < 6; ++i)
        if (!CalcPair(i, o, g)) return false;
    return true;
}

bool CalcAnalogTwoPoint(double Ladc, double Lout, double Hadc, double Hout, double& gain, double& ofs)
{
    const double d = Hadc - Ladc;
    if (d == 0 || !std::isfinite(d)) return false;
    const double g = (Hout - Lout) / d;
    const double o = Hout - g * Hadc;
    if (!std::isfinite(g) || !std::isfinite(o)) return false;
    gain = g;
    ofs = o;
    return true;
}

bool AnalogTarget(int Mode, TAnalogTarget& t)
{
    static const TAnalogTarget map[] = {{1, false, 9}, {2, false, 10}, {1, true, 9},  {2, true, 10},
                                        {3, false, 11}, {4, false, 12}, {3, true, 11}, {4, true, 12}};
    if (Mode < 0 || Mode > 7) return false;
    t = map[Mode];
    return true;
}

// Searches the table behind AnalogTarget, so both directions agree: row 3 with High set gives 6,
// and an unlisted pair gives -1.
int AnalogMode(int Row, bool High)
{
    for (int m = 0; m < 8; ++m) {
        TAnalogTarget t{};
        AnalogTarget(m, t);
        if (t.Row == Row && t.High == High) return m;
    }
    return -1;
}

} // namespace calib
