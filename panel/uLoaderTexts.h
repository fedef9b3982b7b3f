#pragma once
// The loader's texts and its language table.
#include <span>

#include "foundation/uLanguage1V2.h"

namespace loader {

extern TResString rsCaptionPrefix, rsVersionPrefix;
extern TResString rsHintBefore, rsHintFailed;
extern TResString rsBtnClose, rsMemoAll, rsBtnSearchAll, rsMemoFast, rsBtnSearchFast, rsMemoList, rsBtnSearchList;
extern TResString rsNoProgram, rsProgramMissing;
extern TResString rsDemoCaption, rsDemoLabel, rsShockDemoQuestion;
extern TResString rsWait;
extern TResString rsColPort, rsColDevice, rsColSn, rsColName;
extern TResString rsPortNotOpened, rsNothingFound;
// The line the failed-search hint of the validated edition adds for a logger
// of a class it does not accept: the device, its serial number, its port.
extern TResString rsEditionRefuses;
extern TResString rsBtnRepeat, rsBtnBack;

std::span<const TLanguageRes> LoaderLanguageTable();

} // namespace loader
