#pragma once
// The save thread of the QirPe reader: header blocks from TQirPe (the logger
// name only from loggers with the extended settings).
#include "readers/uSaveFileThread.h"

class TSaveFileThreadQirPe : public TSaveFileThread {
public:
    using TSaveFileThread::TSaveFileThread;

protected:
    void WriteHeaderBlocks(int64_t StartTime) override;
};
