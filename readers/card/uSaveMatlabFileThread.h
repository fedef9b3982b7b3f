#pragma once
// The card reader's MAT export: the reader save thread's row merge, time
// window, file split and messages, with each file written as a MAT level-5
// file of eight variables: InfoCreator, InfoStartTime ("MM-dd-yyyy HH:mm:ss"),
// InfoStartTime_2000_01_01 (days), InfoModuls, InfoSN, InfoChannelNames,
// InfoChannelUnits, and the matrix QIR of one column per record: the time in
// seconds after the file's first record, then one physical value per channel
// (NaN where a channel has no sample at that time, and for gap values).
// The records per file are those of MatSetMaxRecords; the file loop is the
// save thread's.
#include "readers/uSaveFileThread.h"

namespace card {

class TSaveMatlabFileThread : public TSaveFileThread {
public:
    using TSaveFileThread::TSaveFileThread;

protected:
    void OpenOutput() override;
    void CloseOutput() override;
    void AbortOutput() override;
    void WriteHeaderBlocks(int64_t StartTime) override;
    bool WriteDataBlocks(int64_t StartTime) override;
};

} // namespace card
