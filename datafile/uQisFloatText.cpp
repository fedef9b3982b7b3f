#include "datafile/uQisFloatText.h"

#include "foundation/uFormat.h"

namespace {
// Default settings: "." as decimal separator, independent of FormatSettings.
const TFormatSettings& PointSettings()
{
    static const TFormatSettings fs;
    return fs;
}
} // namespace

std::string QisFloatToStr(double Value) { return FloatToStr(Value, PointSettings()); }

bool QisStrToFloat(const std::string& Text, double& Value) { return TryStrToFloat(Text, Value, PointSettings()); }
