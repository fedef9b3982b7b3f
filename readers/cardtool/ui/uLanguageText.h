#pragma once
// The card tool's text table (66 rows) and the texts of its windows.
#include <span>

#include "foundation/uLanguage1V2.h"

namespace cardtool {

extern TResString rsBtnCheck, rsBtnDelete, rsBtnCreate, rsBtnClose, rsLabelCheck, rsLabelDelete, rsLabelCreate,
    rsLabelClose, rsSelectDrive, rsStatusCaption;

std::span<const TLanguageRes> CardToolLanguageTable();

} // namespace cardtool
