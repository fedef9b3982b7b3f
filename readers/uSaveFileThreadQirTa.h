#pragma once
// The save thread of the QirTa and QirSu readers: header blocks from TQirTa.
#include "readers/uSaveFileThread.h"

class TSaveFileThreadQirTa : public TSaveFileThread {
public:
    using TSaveFileThread::TSaveFileThread;

protected:
    void WriteHeaderBlocks(int64_t StartTime) override;
};
