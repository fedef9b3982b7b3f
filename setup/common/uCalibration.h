#pragma once
// The arithmetic of the calibration dialogs: the six-position acceleration
// calibration (+1 g and -1 g per axis, one or two ranges) and the two-point
// scaling of the analog inputs.
#include <array>
#include <cstdint>

namespace calib {

// gain := 2 / (a - b), ofs := 1 - a * gain, both as single, so that the +1 g
// reading a gives 1 and the -1 g reading b gives -1. False (nothing stored)
// when a = b or the result is not finite.
bool CalcTwoPoint(int32_t a, int32_t b, float& ofs, float& gain);

// The readings of the twelve steps (1..6 low range: X+, X-, Y+, Y-, Z+, Z-;
// 7..12 the same in the high range) and which steps were measured in this run.
class TAccCalibration {
public:
    explicit TAccCalibration(bool bHighRange) : FHigh(bHighRange) {}
    int Steps() const { return FHigh ? 12 : 6; }
    // The axis of a step: 0 X (steps 1, 2, 7, 8), 1 Y, 2 Z; -1 for no step.
    static int StepAxis(int Step);
    static bool IsHighStep(int Step) { return Step > 6; }
    // A new run: no step counts as measured; the readings stay.
    void Begin() { F2G = F10G = 0; }
    // The reading of a step measured now (sets the step's bit).
    void SetReading(int Step, int32_t Value);
    // A reading of an earlier run (shown in the dialog, not counted).
    void SetStoredReading(int Step, int32_t Value);
    int32_t Reading(int Step) const;
    int32_t Mask2G() const { return F2G; }
    int32_t Mask10G() const { return F10G; }
    // Pair idx 0..2: X, Y, Z of the low range, 3..5 of the high range. Only a
    // range measured completely in this run gives results, so that readings
    // left from an earlier run (maybe of another logger) never overwrite the
    // calibration of a range the user did not measure.
    bool GetResult(int idx, float& ofs, float& gain) const;
    bool Calc2g() const;
    bool Calc10g() const;
    bool Is2g_OK() const { return F2G == 126 && Calc2g(); }
    bool Is10G_OK() const { return FHigh && F10G == 126 && Calc10g(); }

private:
    bool CalcPair(int idx, float& ofs, float& gain) const;
    bool FHigh;
    std::array<int32_t, 13> FReading{};
    int32_t F2G = 0, F10G = 0;
};

// Analog two-point scaling: gain := (Hout - Lout) / (Hadc - Ladc) and
// offset := Hout - gain * Hadc. False when the raw values are equal or the
// result is not finite.
bool CalcAnalogTwoPoint(double Ladc, double Lout, double Hadc, double Hout, double& gain, double& ofs);

// Which raw field a measure button fills (FMODE) and from which channel:
// 0 A1 low, 1 A2 low, 2 A1 high, 3 A2 high, 4 A3 low, 5 A4 low, 6 A3 high,
// 7 A4 high.
struct TAnalogTarget {
    int Row;   // 1..4
    bool High;
    int Channel; // 9..12
};
bool AnalogTarget(int Mode, TAnalogTarget& Target);
int AnalogMode(int Row, bool High);

} // namespace calib
