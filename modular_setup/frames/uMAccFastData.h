#pragma once
// The fast acceleration module's parameter map (frame TMAccFast, class 4):
// the record bytes, one channel block at 96, the user calibration
// (sensitivity 240, zero point 244) and the factory one (248, 252) as
// four-byte module floats.
#include "modular_setup/frames/uSensorFrameData.h"

namespace modsetup {

std::span<const uint32_t> MAccFastIntervals();

struct TMAccFastValues {
    TRecordFields Rec;
    TChannelFields Ch;
    double Sens = 1, Zero = 0, FacSens = 1, FacZero = 0;
};

void MAccFastAddresses(TDataList& List);
TMAccFastValues DecodeMAccFast(const TDataList& List);
bool MAccFastCalibrationEqual(const TMAccFastValues& V);
bool MAccFastCalibrationInRange(const TMAccFastValues& V);
// After the name bytes: the calibration as Calib says (factory 248, 252, then
// user 240, 244), 9, 16..19, 20, 32, 35, the name 96..99 and, in internal
// mode, unit, decimal point and limits.
void EncodeMAccFast(const TMAccFastValues& V, bool Internal, TCalibWrite Calib, TDataList& List);

} // namespace modsetup
