#pragma once
// The acceleration module's parameter map (frame TMAccel, class 3): the
// record bytes, three channel blocks X 128, Y 144, Z 160, the user
// calibration 48..65 and the factory calibration 208..225 (per axis a
// sensitivity and a zero point, three-byte floats).
#include "modular_setup/frames/uSensorFrameData.h"

namespace modsetup {

// The measuring intervals of the list's fixed items.
std::span<const uint32_t> MAccelIntervals();

struct TMAccelValues {
    TRecordFields Rec;
    TChannelFields Ch[3];
    double Sens[3] = {1, 1, 1}, Zero[3] = {}, FacSens[3] = {1, 1, 1}, FacZero[3] = {};
};

void MAccelAddresses(TDataList& List);
TMAccelValues DecodeMAccel(const TDataList& List);
// The user calibration equals the factory one.
bool MAccelCalibrationEqual(const TMAccelValues& V);
// Every calibration value within the module float's range.
bool MAccelCalibrationInRange(const TMAccelValues& V);
// After the name bytes: the calibration as Calib says, 9, 16..19, 20, 32, 35,
// then per axis the name and, in internal mode, unit, decimal point and limits.
void EncodeMAccel(const TMAccelValues& V, bool Internal, TCalibWrite Calib, TDataList& List);

} // namespace modsetup
