#pragma once
// The job thread of the QirTa and QirSu set-up programs, their online programs
// and the shock wizard. A window creates one thread per action (on a port name,
// or on a port it keeps open), starts it with a job code and learns the outcome
// from WM_COMM_THREAD: tmSTARTED, tmPROGRESS (percent, while erasing), then
// tmDONE with the job code or tmERROR with the EQir code. The thread reads and
// writes the two program objects qirta::QirTaDevice (identity and layout of the
// connected logger) and qirta::QirTaImage (the settings the window edits); the
// window reads them only after tmDONE.
//
// Every job first identifies the logger (EQir 30 for a class or version the
// model does not know). Jobs that change the logger first check that it is the
// one the image was read from (EQir 42) and that it is not recording (EQir 7).
#include "device/uCommThreadCrc8.h"
#include "device/uQirClock.h"
#include "device/uQirTa.h"

#include <array>

namespace qirta {

enum TQirTaJob : int {
    cJobReadAll = 1,           // read everything
    cJobWriteRecordSetup = 3,  // write the recording set-up and start
    cJobStopAndRead = 4,       // stop the recording and read everything
    cJobCurrentValues = 5,     // current raw values (and REC_CTRL)
    cJobWriteConfig = 6,       // write the configuration and read everything
    cJobFormat = 7,            // erase the memory
    cJobAccCalibration = 8,    // one measurement of the acceleration calibration
    cJobCheckSerialNo = 9,     // identify and check the serial number
    cJobWriteFactory = 10,     // write the factory data
    cJobOnlineFirstRead = 12,  // first read of the online program
    cJobMeasureAnalog = 13,    // measure the analog inputs
};

} // namespace qirta

class TSetupCommThread_QirTa : public crc8::TCommThread {
public:
    using crc8::TCommThread::TCommThread;

protected:
    void ExecuteCmd() override;

private:
    qirta::TQirTa& Image() const;
    qirta::TQirTa& Device() const;

    void Identify();
    void ReadSerialNo();
    bool IsSameLogger() const;
    void CheckSameLoggerNotRecording();
    void ReadChannelEnables();
    bool IsSameLayout() const;
    // Identity, layout and the calibrations that the conversions use.
    static void CopyLayout(const qirta::TQirTa& src, qirta::TQirTa& dst);
    void ReadInternalConfig();
    void ReadAccPairs(uint8_t FirstD0, std::array<float*, 6> Values);
    void ReadAll(bool WithLayout);
    void ReadStatus();
    void ReadValues(bool NoWait, bool WithCtrl);
    void ReadRecordSetup();
    void ReadLimits();
    void WriteRecordSetup();
    void WriteConfig();
    void WriteFactoryData();
    void AccCalibrationStep();
    void MeasureAnalogInputs();

    std::string RxText(uint16_t Pos, int Len) const;
    void CommandText4(uint8_t Cmd, uint8_t Sub, uint8_t D0, const std::string& Text);
    void CommandWord(uint8_t Cmd, uint8_t Sub, uint8_t D0, uint16_t W1, uint16_t W2 = 0);
};

// Date-time (days since 1899-12-30): the shared encodings of device/uQirClock.h
// and the PC's time Now() (through Clock()).
namespace qirta {
inline double NowDateTime() { return Now(); }
// False (and Result untouched) for a date or time that does not exist.
inline bool TryEncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, double& Result)
{
    return qirclock::TryEncode(Year, Month, Day, Hour, Min, Sec, Result);
}
inline void DecodeDateTime(double DateTime, int& Year, int& Month, int& Day, int& Hour, int& Min, int& Sec)
{
    qirclock::Decode(DateTime, Year, Month, Day, Hour, Min, Sec);
}
} // namespace qirta
