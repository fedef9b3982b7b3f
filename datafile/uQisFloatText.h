#pragma once
// Double values in display-settings files.
#include <string>

// The text written for a Double: the general form of the Windows suite's
// default real-to-text conversion (15 significant digits, "." as separator,
// trailing zeros dropped, "1E20" / "1.5E-5" beyond the fixed range).
// Local stand-in until the suite's shared Delphi number formatter is available;
// then this becomes a call of its FloatToStr with "." as decimal separator.
std::string QisFloatToStr(double Value);

// Locale-independent reading: optional sign, digits with an optional ".", an
// optional exponent; blanks around are allowed. False (Value untouched) for an
// empty text, a text that does not convert completely, or a value out of range.
bool QisStrToFloat(const std::string& Text, double& Value);
