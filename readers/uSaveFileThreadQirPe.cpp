/*
 * Plugs the shared header writer into the save thread for TQirPe, passing an empty name unless
 * IsExtended holds.
 */
#include "readers/uSaveFileThreadQirPe.h"

#include "device/uQirPe.h"
#include "readers/uSaveFileThreadHeader.h"

void TSaveFileThreadQirPe::WriteHeaderBlocks(int64_t StartTime)
{
    readers::WriteSmallLoggerHeader<TQirPe>(*FDat, List(), StartTime, sQir, bValidated, ProgramFile,
                                            [](TQirPe& m) { return m.IsExtended() ? m.NAME : std::string(); });
}
