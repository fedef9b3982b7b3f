#pragma once
// The file plan of the QirWe reader: which downloaded channel lists go into
// which output file, the names proposed for the files, the recording a
// further logger contributes in multiple-logger mode, and the programs
// started on the files afterwards. Plain logic over the data model; the
// window runs it between jobs.
#include <functional>
#include <string>
#include <vector>

#include "readers/uQirWeMemory.h"
#include "readers/uReadOut.h"

namespace qirwe {

// Moves the channel lists holding samples of every selected recording into
// the plan: one file per selected recording, or all into one file in
// multiple-logger mode (planned even when nothing was selected); then empties
// the module list. EQir 20 when the plan stays empty. Idle runs at each step.
void PlanFiles(TModuls& Moduls, TFiles& Files, bool bMultiple, const std::function<void()>& Idle = {});

// The name proposed for file Index: Path + sQir + serial number ("x" before
// it when the file holds channels of several loggers) + "_" + the latest
// first-sample time of its lists as "yymmdd_hhnnss", made unique with "_1",
// "_2", ... before Ext.
std::string MakeFileName(const TFiles& Files, int Index, const std::string& Path, const std::string& sQir,
                         const std::string& Ext);

// Multiple-logger mode, after READ INFO of a further logger (the newest module):
// its serial number is that of an earlier module.
bool IsReadBefore(const TModuls& Moduls);
// The first recording of the newest module (list order) that started
// together (StartedTogether) with the first selected recording of module 0;
// -1 when none.
int FindSameStart(const TModuls& Moduls);

// The programs to start after saving (program file name and its arguments):
// the CSV converter for every saved file (OutputMode 1 or 3), the viewer for
// the saved files among the first 10 of the plan (OutputMode 2 or 3).
using ::TAfterSaveProgram;
std::vector<TAfterSaveProgram> AfterSavePrograms(const TFiles& Files, int OutputMode, bool bOemEdition);

} // namespace qirwe
