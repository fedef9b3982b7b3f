#pragma once
// Double values in display-settings files.
#include <string>

// The text written for a Double: the suite's FloatToStr (15 significant digits,
// trailing zeros dropped, "1E20" / "1.5E-5" beyond the fixed range) with "." as
// the decimal separator whatever the program's settings are.
std::string QisFloatToStr(double Value);

// Locale-independent reading: optional sign, digits with an optional ".", an
// optional exponent; blanks around are allowed. False (Value untouched) for an
// empty text, a text that does not convert completely, or a value out of range.
bool QisStrToFloat(const std::string& Text, double& Value);
