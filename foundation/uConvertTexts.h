#pragma once
// Why a text given for a number (a command line's parameter) is none, with
// the text in quotes, as replaceable texts. Like the file writer's reasons
// they are English until a language is applied: the domain code and its tests
// use them with no language loaded, and a script sees them in English when
// its program has not read the settings yet.
#include <span>
#include <string>

#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uResString.h"

extern TResString rsInvalidFloat;   // "'%s' is not a valid floating point value"
extern TResString rsInvalidInteger; // "'%s' is not a valid integer value"
extern TResString rsInvalidHex;     // "'%s' is not a valid hexadecimal value"

// The conversion error for S with one of these reasons.
EConvertError InvalidNumberError(const TResString& Reason, const std::string& S);

// Their rows (English, German, French). Every program applies them with the
// foundation's own rows (ApplyFoundationLanguage).
std::span<const TLanguageRes> ConvertLanguageTable();
