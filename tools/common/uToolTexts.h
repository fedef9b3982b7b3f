#pragma once
// Status texts that the file tools' workers share: an input that is no
// measurement file, and an output whose writing failed. A failure names its
// cause: the system's reason (a full disk, a file being written by another
// program) follows the tool's own text.
#include "foundation/uLanguage1V2.h"
#include "foundation/uResString.h"

#include <exception>
#include <span>
#include <string>


extern TResString rsToolNoQirFile;     // "... [%s] ist keine Messdatei !" with the input's name
extern TResString rsToolOutputWrite;   // "... [%s] kann nicht geschrieben werden !" with the output's name
extern TResString rsToolNoQirReason;   // the same as a reason: "Sie ist keine Messdatei."
std::span<const TLanguageRes> ToolTextsLanguageTable();

// sText, then a blank and sReason when there is one.
std::string WithReason(const std::string& sText, const std::string& sReason);

// True when Failure is a failed write of a job's output (a full disk, a
// size limit, an output that could not be put in place) or the system
// running short of memory or threads while the job ran; sReason gets the
// system's words for it.
bool IsOutputFailure(std::exception_ptr Failure, std::string& sReason);
