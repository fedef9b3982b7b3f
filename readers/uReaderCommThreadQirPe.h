#pragma once
// The reader thread of QirPe: a running recording may go on while the memory
// is read (the page being filled is then read as the live page), and READ DATA
// reads the settings the conversions need; the calibration and name only from
// loggers with the extended settings.
#include "readers/uReaderCommThread.h"

class TReaderCommThreadQirPe : public TReaderCommThread {
public:
    using TReaderCommThread::TReaderCommThread;

protected:
    void ReadSettings() override;
};
