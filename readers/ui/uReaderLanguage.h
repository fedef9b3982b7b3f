#pragma once
// The text tables of the readers of the small loggers: the QirTa and QirSu
// readers show the note on the acceleration sensor, the QirPe reader does not.
#include <span>

#include "foundation/uLanguage1V2.h"

std::span<const TLanguageRes> QirTaReaderLanguageTable(); // qirta_reader, qirsu_reader
std::span<const TLanguageRes> QirPeReaderLanguageTable(); // qirpeb_reader
std::span<const TLanguageRes> QirWeReaderLanguageTable(); // qirwe_reader
