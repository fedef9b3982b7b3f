#pragma once
// A calibration value in the modules' four-byte float, held in single
// precision: what is read shows as the shortest text that reads back as the
// same single, so a value read, shown and left alone (or typed again) is the
// same single and goes back as the bytes read.
#include <array>
#include <cstdint>
#include <string>

#include "modular_setup/uSetupData.h"

namespace modsetup {

struct TCalibValue {
    float Value = 0;
    std::array<uint8_t, 4> Read{}; // the bytes as read
    bool HasRead = false;
};

// The four bytes at Addr.. Addr + 3.
TCalibValue ReadCalibValue(const TDataList& List, int16_t Addr);
// A value of ours (defaults, a typed value): nothing read to keep.
TCalibValue CalibValue(float Value);
// "0.36066", "-123.077", "1E-5": the shortest text of the single, with the
// program's decimal separator.
std::string CalibText(float Value);
// A typed value: a number a single can hold (the module float holds every
// one); false for anything else.
bool CalibFromText(const std::string& Text, float& Value);

// How the bytes of a new value are made: cut to the mantissa, or with the
// upper three bytes rounded by the lowest (the lowest kept).
enum class TCalibForm { Cut, Rounded };
// Four entries from Addr: the bytes read while the value is the one they
// hold, else the value in the given form.
void AddCalibValue(TDataList& List, int16_t Addr, const TCalibValue& V, TCalibForm Form);

} // namespace modsetup
