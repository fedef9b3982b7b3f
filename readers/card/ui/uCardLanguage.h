#pragma once
// The card reader's text table: the rows it shares with the readers of the
// small loggers (dialogs, error texts, the common window texts), then its own.
#include <span>

#include "foundation/uLanguage1V2.h"

namespace card {
std::span<const TLanguageRes> CardReaderLanguageTable();
}
