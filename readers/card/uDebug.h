#pragma once
// Trace modes of the card reader (switch "d:") and their trace file. Mode 1
// traces the directory scan: one line where a recording begins and one line
// per run of units that do not decode.
//
//   new recording: "<unit>;new;<page>;<chaining code>;<w6>;<w8>;<w10>;<w12>"
//   failing run:   "<unit>;error;<last page>;<decode code>"
//
// w6 .. w12 are the snapshot words at unit offsets 6, 8, 10 and 12. The file is
// "<name>_0.csv" in the folder of the data folder setting; its first line is the
// mode and the date and time it was opened.
#include "readers/card/uCardData.h"

#include <string>

namespace card {

enum TDebugMode { dbmOff = 0, dbmDir = 1, dbmPage = 2, dbmFastData = 3, dbmTime = 4, dbmDt = 5 };
enum TDebugDirKind : uint8_t { ddkNew = 0, ddkNext = 1, ddkError = 2, ddkNone = 3 };

// "dbm_dir" .. "dbm_dt"; empty for other modes.
std::string GetDebugModeName(int Mode);
// Opens the trace file of the mode (mode 0 opens nothing); std::runtime_error
// when the file cannot be created.
void StartDebugMode(int Mode);
int GetDebugMode();
void OpenDebugFile(int Mode, const std::string& Name);
void CloseDebugFile();
// The trace file's name for a mode name: folder of the data folder + name + "_0.csv".
std::string DebugFileName(const std::string& Name);

void WriteDebugDirLine(int Index, uint8_t Kind, const TCardClusterInfo& Info, const TCardCluster& Buffer);

} // namespace card
