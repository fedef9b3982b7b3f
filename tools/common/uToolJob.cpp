/*
 * Takes the creator fields from the running executable itself; the release number is dropped.
 */
#include "tools/common/uToolJob.h"

#include "foundation/uWinTools1V4.h"

void SetOwnProgram(std::string& sProgramName, uint16_t& wMajor, uint16_t& wMinor)
{
    sProgramName = OwnProgramName();
    uint16_t release = 0;
    GetFileVersion(ExeName(), wMajor, wMinor, release);
}
