#pragma once
// The acceleration module's parameter map from PC version 1.20 (the frame
// TMOMT7, class 3 @ 276). The module measures in the range 2g or 10g (72 bit
// 0: 10g) and keeps per range and axis a sensitivity and a zero point twice,
// in use and as set at the factory, as three-byte floats:
//
//   in use    2g  48..65    10g  96..113
//   factory   2g 208..225   10g 226..243
//
// each block per axis X, Y, Z the sensitivity at +6a and the zero point at
// +6a+3. Names, units and decimal points of the axes are in the channel
// blocks 128, 144, 160 (their limit words are neither shown nor written); the
// record bytes 9, 16..20, 32 and the memory size at 35 as in every sensor
// frame.
//
// The frame holds the 24 values as single-precision numbers (FX2M =
// InUse[rg2g].Sens[0], FX2N = InUse[rg2g].Zero[0], FX10M_F =
// Factory[rg10g].Sens[0], ...): a value read, shown as text and taken back
// is the same number again, so "equal to the factory value" survives the
// round trip through the edits.
#include <array>

#include "modular_setup/frames/uSensorFrameData.h"

namespace modsetup {

constexpr int cOMT7Axes = 3;
enum TOMT7Range { rg2g = 0, rg10g = 1 };

// One range's calibration, per axis X, Y, Z.
struct TOMT7Calibration {
    std::array<float, cOMT7Axes> Sens{1, 1, 1};
    std::array<float, cOMT7Axes> Zero{};
    bool operator==(const TOMT7Calibration&) const = default;
};

struct TOMT7Axis {
    std::u32string Name, Unit; // trimmed
    int DP = 3;                // list index 0..4
    int StoredDP = -1;         // see StoredDPOfByte
};

struct TMOMT7Fields {
    TRecordFields Rec;
    std::array<TOMT7Axis, cOMT7Axes> Axes;
    bool Range10g = false;
    std::array<TOMT7Calibration, 2> InUse, Factory; // by TOMT7Range
};

// The measuring intervals of the list's fixed items (1/s is item 3).
std::span<const uint32_t> MOMT7Intervals();
constexpr int cOMT7SecondItem = 3;

// After the frame base's 0..4: 9, 16, 17, 20, 32, 35, 48..65, 72, 96..113,
// 128..175, 208..243.
void MOMT7Addresses(TDataList& List);
// EAddressNotFound when the list lacks one of the addresses.
TMOMT7Fields DecodeMOMT7(const TDataList& List);

// A typed calibration number as the frame holds it: the nearest single;
// beyond the single range an infinity, which ValidMOMT7Calibration refuses.
float CalibrationValue(double V);
// What can be written: a finite single within the module float's range.
bool ValidMOMT7Calibration(float V);
// Every value in use, of both ranges, equals its factory value.
bool MOMT7CalibrationEqual(const TMOMT7Fields& F);

// After the name bytes: the calibration as Calib says (FactoryAndUser: the
// factory values 208..243, then the values in use 48..65, 96..113; User: the
// values in use; None: nothing), 9, 16..19, 20, 32, 35, per axis the name and
// in internal mode unit and decimal point, then 72 (0 for 2g, 1 for 10g).
void EncodeMOMT7(const TMOMT7Fields& F, bool Internal, TCalibWrite Calib, TDataList& List);

} // namespace modsetup
