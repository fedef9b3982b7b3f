#pragma once
// The job thread of the QirXa radio-sensor system. The set-up and online
// programs create one thread per action, give it the index of the sensor the
// action concerns (an index into CurrentQirXa's sensor list, not a slot
// number) and start it with a job code; WM_COMM_THREAD reports tmSTARTED, then
// tmDONE with the job code or tmERROR with the EQir code. Results go into
// qirxa::CurrentQirXa(), which the window reads after tmDONE.
//
// Every job first identifies the base station (EQir 30 for another class or
// PC version). A sensor job whose index no longer points into the list (the
// list was read again and is shorter) ends with EQir 4 before anything is sent.
// A write to a sensor waits for the base station's transfer without a limit of
// its own; terminating the thread ends the wait (EQir 3), a transfer that does
// not end in success gives EQir 44. A measurement of a sensor out of radio
// reach (radio state 0) gives EQir 44 too: the values the base station holds
// for it are none of a measurement.
#include "device/uCommThreadCrc8.h"
#include "device/uQirXa.h"
#include "device/uQirXaProtocol.h"

namespace qirxa {

enum TQirXaJob : int {
    cJobReadSensors = 1,         // read the sensor list
    cJobResetRadio = 2,          // reset the radio system
    cJobReadAllValues = 3,       // the values of all sensors (online poll)
    cJobWriteSensorIdentity = 4, // serial number and type of the sensor
    cJobWriteSensorTiming = 5,   // frame number and power-off time of the sensor
    cJobReadSensorValues = 6,    // the values of the sensor
    cJobWriteSensorCal = 7,      // the adjustment points of the sensor
    cJobSwitchOff = 8,           // switch the radio system off
    cJobWriteBaseSerial = 9,     // the base station's serial number
};

// A new measurement is triggered at most this often per sensor.
constexpr uint32_t cTriggerIntervalMs = 2000;
// Pause between two polls of a running transfer.
constexpr int cTransferPollMs = 50;

class TSetupCommThread_QirXa : public crc8::TCommThread {
public:
    using crc8::TCommThread::TCommThread;
    using crc8::TCommThread::Start;
    // FSensorIDX := SensorIDX, then the job.
    void Start(int iCmd, int SensorIDX);

protected:
    void ExecuteCmd() override;

    int FSensorIDX = 0;

private:
    void Ask(TRequest R, uint8_t D0 = 0, uint8_t D1 = 0, uint8_t D2 = 0, uint8_t D3 = 0, uint8_t D4 = 0);
    TQirSensor& Sensor() const;
    void Identify();
    void ReadSensors();
    void ReadChannels(TQirSensor& s, int ChannelNumbers);
    void ReadCalPoints(TQirSensor& s);
    void ReadAllValues();
    void ReadSensorValues(TQirSensor& s);
    void MeasureSensor(TQirSensor& s);
    void WaitTransfer(const TQirSensor& s, uint8_t Kind);
    void WriteSensorIdentity();
    void WriteSensorTiming();
    void WriteSensorCal();
    void SwitchOff();
    void WriteBaseSerial();
};

} // namespace qirxa
