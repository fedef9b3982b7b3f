#pragma once
// The error texts as replaceable program texts, for the language tables.
#include <span>

#include "foundation/uLanguage1V2.h"
#include "foundation/uResString.h"

extern TResString rsExc2, rsExc3, rsExc4, rsExc5, rsExc6, rsExc7, rsExc8, rsExc9, rsExc10,
    rsExc11, rsExc12, rsExc13, rsExc14, rsExc15, rsExc20, rsExc22, rsExc30, rsExc31, rsExc32,
    rsExc41, rsExc42, rsExc43, rsExcOther, rsExcFailed;

// Their rows of a language table (English, German, French), for the programs
// that show the error texts of the device jobs.
std::span<const TLanguageRes> ExceptionLanguageTable();
