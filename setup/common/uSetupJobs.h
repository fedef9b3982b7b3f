#pragma once
// What every set-up window does with the end of a job: the status texts of
// the jobs and how an error code is reported.
#include <string>

namespace setup {

// How a failed job is reported: a cancel only in the status bar; the codes
// with a text of their own in a box and the status bar; any other code (also
// an error that was not the suite's) as an invalid answer.
struct TJobError {
    bool Box = true;
    std::string Text;
};
TJobError JobErrorReport(int Code);

// The success text of a QirPe set-up job.
std::string QirPeJobDoneText(int Job);

// The internal (factory) mode: the program's setting "intern" is the access
// code of the installation. Never in demo mode.
bool SetupInternalMode(bool DemoMode);

} // namespace setup
