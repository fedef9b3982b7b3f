/*
 * Turns the end of a set-up job into what the user is told: an error code becomes a text plus the
 * choice of a message box, a finished job number becomes a success text. It also decides whether
 * the internal mode is open. The functions keep no state of their own.
 */
#include "setup/common/uSetupJobs.h"
#include "setup/common/uSetupTexts.h"

#include "foundation/uExceptions1V0.h"
#include "foundation/uQirReg1V0.h"

namespace setup {

// The switch sorts codes into three groups: 3 gives the cancel text with Box false, the listed
// codes take their text from GetExceptionText, and the rest share one text. A code with its own
// exception text has to be added to the list, or it is reported as an invalid answer.
TJobError JobErrorReport(int Code)
{
    switch (Code) {
    case 3: return {false, rsSetCancelled.Text()};
    case 2: case 4: case 5: case 7: case 15: case 30: case 41: case 42: case 43:
        return {true, GetExceptionText(Code)};
    default: return {true, rsSetInvalidAnswer.Text()};
    }
}

// Job numbers without a case, such as 2 or 5, give the untranslated "OK", so the result is not
// empty for them.
std::string QirPeJobDoneText(int Job)
{
    switch (Job) {
    case 1: return rsSetDoneRead;
    case 3: return rsSetDoneWrite;
    case 4: return rsSetDoneStop;
    case 6: return rsSetDoneConfig;
    case 7: return rsSetDoneFormat;
    case 9: return rsSetDoneInternRead;
    case 10: return rsSetDoneInternWrite;
    default: return "OK";
    }
}

// The demo flag is tested first, so in demo mode IsInternalMode is not even called.
bool SetupInternalMode(bool DemoMode) { return !DemoMode && IsInternalMode(); }

} // namespace setup
