#pragma once
// The number texts the model units show and dump: the channel patterns of
// FormatFloat ("0", "0.0" .. "0.0000", "0.000E+00") and FloatToStr's general
// form with 15 significant digits, with "." as the decimal separator. Digits
// are rounded half away from zero on the exact decimal expansion, as the
// platform formatter of the loggers' programs does (0.125 in "0.00" is 0.13).
#include <string>

namespace numtext {

// Patterns "0", "0.0", "0.00", ... (any number of decimals) and "0.000E+00"
// (four significant digits, signed exponent of at least two digits); any other
// pattern gives the general form.
std::string FormatFloat(const std::string& Pattern, double Value);
// "0.1", "1E-5", "39568.5927405787"; "NAN", "INF", "-INF" for the special values.
std::string FloatToStr(double Value);

} // namespace numtext
