#pragma once
// The reader thread of QirTa and QirSu: a running recording must be stopped
// (the question repeats while the logger still records; No ends the job with
// device error 20), and READ DATA reads the settings the conversions need.
#include "readers/uReaderCommThread.h"

class TReaderCommThreadQirTa : public TReaderCommThread {
public:
    using TReaderCommThread::TReaderCommThread;

protected:
    void ReadSettings() override;
    void StopRecording(uint8_t RecCtrl) override;
};
