#pragma once
// The job thread of the QirPe set-up and online programs: one thread per action
// on the serial port, started with a job code; it identifies the logger, then
// reads or writes the two model objects QirPeDevice (what the connected logger
// is) and QirPeImage (the settings the window shows and edits), and reports to
// its window with WM_COMM_THREAD (tmDONE with the job code, tmERROR with the
// EQir code, tmPROGRESS with a percentage while erasing).
#include <functional>
#include <string>

#include "device/uCommThreadCrc8.h"
#include "device/uQirClock.h"
#include "device/uQirPe.h"

namespace qirpe {

// Job codes.
enum TQirPeJob : int {
    cJobReadAll = 1,         // read everything
    cJobWriteSetup = 3,      // write the recording set-up and start
    cJobStopAndRead = 4,     // stop recording and read everything
    cJobValues = 5,          // current raw values (same logger only)
    cJobWriteConfig = 6,     // write the configuration and read everything
    cJobFormat = 7,          // erase the memory (progress messages)
    cJobAccCalStep = 8,      // one step of the acceleration calibration
    cJobCheckSerial = 9,     // identify and check the serial number
    cJobWriteFactory = 10,   // write the factory data and restart
    cJobOnlineFirst = 12,    // first read of the online program
    cJobMeasureAnalog = 13,  // measure the analog inputs
};

class TSetupCommThread_QirPeB : public crc8::TCommThread {
public:
    // On the programs' QirPeImage and QirPeDevice (taken when the thread is made).
    TSetupCommThread_QirPeB(HWND hWindow, TAddReport pAddReport, const std::string& sPort);
    TSetupCommThread_QirPeB(HWND hWindow, TAddReport pAddReport, TPortHandle hPort);
    // On two given objects (dialogs and tests).
    TSetupCommThread_QirPeB(HWND hWindow, TAddReport pAddReport, const std::string& sPort, TQirPe& Image,
                            TQirPe& Device);

protected:
    void ExecuteCmd() override;

private:
    void Identify();
    void ReadSerialNo();
    bool IsSameLogger() const { return FDevice.SN == FImage.SN; }
    void CheckSameLogger();
    void CheckChangeAllowed(); // same logger (42), not recording (7)
    void ReadChannelEnables();
    void ReadInternalConfig();
    void ReadAll(bool WithLayout);
    void ReadStatus();
    void ReadValues(bool NoWait);
    void ReadRecordSetup();
    void ReadLimits();
    void WriteRecordSetup();
    void WriteConfig();
    void WriteFactoryData();
    void AccCalibrationStep();
    void MeasureAnalogInputs();

    // A text of reply bytes (the other reply helpers are the CRC-8 base's).
    std::string RxText(uint16_t Pos, int Len) const;
    // A request carrying a device float in d1..d3.
    void SendFloat(uint8_t Cmd, uint8_t Sub, uint8_t D0, float Value) { CommandFloat(Cmd, Sub, D0, Value); }

    TQirPe& FImage;
    TQirPe& FDevice;
};

// Copies the identity and layout of one object to the other: class, versions,
// serial number, VALIDATE, RTC, channel enables, internal configuration, the
// analog inputs, the acceleration options and user calibration, the two-point
// calibrations, FASTPRESSURE and INT_POFS.
void CopyLayout(const TQirPe& Src, TQirPe& Dst);
// A recording set-up of Image fits the logger Device (read just now).
bool IsSameLayout(const TQirPe& Device, const TQirPe& Image);

// The PC's local time as a date-time value (days since 1899-12-30): Now() of
// foundation/uDateTime.h unless a test puts a source of its own in (null
// restores Now()).
double QirPePcTime();
void SetQirPePcTimeSource(std::function<double()> Source);

// Date-time values of the protocol's dates (device/uQirClock.h); false for an
// invalid date or time.
inline bool TryEncodeQirDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, double& Value)
{
    return qirclock::TryEncode(Year, Month, Day, Hour, Min, Sec, Value);
}
inline void DecodeQirDateTime(double Value, int& Year, int& Month, int& Day, int& Hour, int& Min, int& Sec)
{
    qirclock::Decode(Value, Year, Month, Day, Hour, Min, Sec);
}

} // namespace qirpe

using qirpe::TSetupCommThread_QirPeB;
