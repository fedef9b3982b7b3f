#pragma once
// The number texts of the model units: the channel patterns of FormatFloat
// ("0", "0.0" .. "0.0000", "0.000E+00") and FloatToStr's general form. Both are
// foundation's formatter (uFormat.h), with the decimal separator of the
// program's FormatSettings ("." unless the program sets another).
#include <string>

#include "foundation/uFormat.h"

namespace numtext {

inline std::string FormatFloat(const std::string& Pattern, double Value)
{
    return ::FormatFloat(Pattern, Value);
}

inline std::string FloatToStr(double Value)
{
    return ::FloatToStr(Value);
}

} // namespace numtext
