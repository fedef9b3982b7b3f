/*
 * Looks up German message texts for job results and decides whether internal mode applies. The
 * functions keep no state, and unlisted numbers fall to a default text.
 */
#include "setup/uSetupJobs.h"

#include "foundation/uExceptions1V0.h"
#include "foundation/uQirReg1V0.h"

namespace setup {

TJobError JobErrorReport(int Code)
{
    switch (Code) {
    // The one code reported with false; every other code, 0 included, gets true.
    case 3: return {false, "Aktion abgebrochen !"};
    case 2: case 4: case 5: case 7: case 15: case 30: case 41: case 42: case 43:
        return {true, GetExceptionText(Code)};
    default: return {true, "fehlerhafte Antwort !"};
    }
}

std::string QirPeJobDoneText(int Job)
{
    switch (Job) {
    case 1: return "QIR erfolgreich gelesen..";
    case 3: return "QIR erfolgreich beschrieben..";
    case 4: return "QIR erfolgreich gestoppt..";
    case 6: return "QIR-Einstellungen erfolgreich geschrieben..";
    case 7: return "QIR-Speicher erfolgreich formatiert..";
    case 9: return "Interne QIR-Einstellungen erfolgreich gelesen..";
    case 10: return "Interne QIR-Einstellungen erfolgreich geschrieben..";
    default: return "OK";
    }
}

// Demo mode rules out internal mode without asking IsInternalMode.
bool SetupInternalMode(bool DemoMode) { return !DemoMode && IsInternalMode(); }

} // namespace setup
