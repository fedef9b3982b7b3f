/*
 * Plugs the shared header writer into the save thread for TQirTa, passing NAME without any
 * condition.
 */
#include "readers/uSaveFileThreadQirTa.h"

#include "device/uQirTa.h"
#include "readers/uSaveFileThreadHeader.h"

void TSaveFileThreadQirTa::WriteHeaderBlocks(int64_t StartTime)
{
    readers::WriteSmallLoggerHeader<TQirTa>(*FDat, List(), StartTime, sQir, bValidated, ProgramFile,
                                            [](TQirTa& m) { return m.NAME; });
}
