#pragma once
// What the Zeb reader's window decides between its jobs, as plain logic: the
// multiple-logger rules (a logger read twice, the recording of a further
// logger that started with the first logger's) and the file plan.
#include <functional>

#include "modular/uFile.h"
#include "modular/uModul.h"

namespace zebreader {

// The logger read last has the name of one read before it.
bool NewestLoggerReadBefore(const modular::TModuls& Moduls);
// The first recording with pages of the logger read last whose start time
// equals, tick for tick, that of the first logger's selected recording (the
// last selected one when there are several); -1 when there is none.
int SameStartRecord(const modular::TModuls& Moduls);
// Plans the files (every selected recording in one file with bMultiple, else
// one file per recording index), with the first logger's serial number as
// the plan's; the module list is emptied. EQir 20 when no file was planned.
void PlanZebFiles(modular::TModuls& Moduls, modular::TFiles& Files, bool bMultiple,
                  const std::function<void()>& Idle = {});

} // namespace zebreader
