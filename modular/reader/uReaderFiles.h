#pragma once
// What the QirKa reader's window decides between its jobs, as plain logic:
// the rows of the record list, the plan of output files, their names and the
// programs started on them after saving.
#include <functional>
#include <string>
#include <vector>

#include "modular/uFile.h"
#include "modular/uModul.h"
#include "readers/uReadOut.h"

namespace modular {

// One row of the record list: record index Index of every module that has one.
struct TRecordRow {
    int Index = 0;
    int64_t StartTime = 0; // the earliest start-page time, ticks
    int Modules = 0;       // modules having the record
    int Pages = 0;         // pages from the start page to the last page, summed
    bool SameStart = true; // every module's start time is the same ("OK", else "t")
    // Air-box logger: the first class-16 module's recording name and kind.
    bool bAirBox = false;
    TGulvoAirBox AirBox;
};

// The time of a record's first page (its start page), ticks; 0 without pages.
int64_t RecordStartTime(const TRecord& Rec);
// Pages from the start page to the last page of a record found by the search
// (0 when the last page lies before the start page in ring order).
int RecordPages(const TModul& Modul, const TRecord& Rec);
// One row per record index up to the largest record count of any module.
std::vector<TRecordRow> RecordRows(const TModuls& Moduls);

// For every record index in increasing order, one file of that index's
// selected records (one per module, in module order), their channels made
// from the module's channel descriptions; the logger's texts go with the
// plan and the module list is emptied. EQir 20 when no file was planned.
// With bOneFile (the Zeb reader's multiple-logger mode) every selected record
// goes into one file.
void PlanFiles(TModuls& Moduls, TFiles& Files, const std::function<void()>& Idle = {}, bool bOneFile = false);

// A device text as part of a file name: path separators, control characters
// and * ? " < > | : become "_".
std::string SafeFileText(const std::string& s);

// The name of file Index: an air-box recording's own name (extension in upper
// case for a static test, in lower case for a dynamic one), else Folder +
// sQir + Text + "_" + the earliest start of its records as "yymmdd_hhnnss";
// "_1", "_2", ... before the extension when the name exists or is one of
// Taken (the names given to the plan's files before, which exist only once
// they are written).
std::string MakeFileName(const TFiles& Files, int Index, const std::string& Folder, const std::string& sQir,
                         const std::string& Text, const std::string& Ext, const std::vector<std::string>& Taken = {});

// The programs started on the saved files, by output mode: 1 or 3 the CSV
// converter for every file (the file and its ".csv" name), 2 or 3 the viewer
// for the first ten, 4 the output manager for every file.
std::vector<TAfterSaveProgram> AfterSavePrograms(const TFiles& Files, int OutputMode);

} // namespace modular
