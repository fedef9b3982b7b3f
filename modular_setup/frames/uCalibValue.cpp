/*
 * Converts a calibration value between its four module bytes, a single and text. ReadCalibValue
 * keeps the raw bytes next to the decoded Value, and AddCalibValue decodes them again to decide
 * whether they still stand for it, so a caller only has to change Value and needs no flag for an
 * edit.
 */
#include "modular_setup/frames/uCalibValue.h"

#include <cfloat>
#include <cmath>

#include "foundation/uFormat.h"
#include "modular_setup/frames/uSensorFrameData.h"
#include "modular_setup/uFloatConvert1V0.h"

namespace modsetup {

namespace {
float BytesValue(const std::array<uint8_t, 4>& b)
{
    return static_cast<float>(DeviceBytesToFloat(b[0], b[1], b[2], b[3]));
}
} // namespace

TCalibValue ReadCalibValue(const TDataList& L, int16_t Addr)
{
    TCalibValue v;
    for (int i = 0; i < 4; ++i) v.Read[size_t(i)] = L.GetValue(static_cast<int16_t>(Addr + i));
    v.HasRead = true;
    v.Value = BytesValue(v.Read);
    return v;
}

TCalibValue CalibValue(float Value)
{
    TCalibValue v;
    v.Value = Value;
    return v;
}

std::string CalibText(float Value) { return SingleToStr(Value); }

bool CalibFromText(const std::string& Text, float& Value)
{
    double d = 0;
    // The text is parsed as a double, so 1E39 gets this far; it is refused because it exceeds
    // FLT_MAX. On failure Value keeps its old content.
    if (!TryStrToFloat(Text, d) || !std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
    Value = static_cast<float>(d);
    return true;
}

void AddCalibValue(TDataList& L, int16_t Addr, const TCalibValue& V, TCalibForm Form)
{
    std::array<uint8_t, 4> b{};
    // Decoded values are compared, not bytes, so an edit that is taken back also restores the
    // bytes read.
    if (V.HasRead && BytesValue(V.Read) == V.Value) b = V.Read;
    else if (Form == TCalibForm::Rounded) RoundedFloatToBytes(V.Value, b[0], b[1], b[2], b[3]);
    else FloatToDeviceBytes(V.Value, b[0], b[1], b[2], b[3]);
    for (int i = 0; i < 4; ++i) L.Add(static_cast<int16_t>(Addr + i), b[size_t(i)]);
}

} // namespace modsetup
