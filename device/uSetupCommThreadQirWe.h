#pragma once
// The job thread of the QirWe set-up and online programs; the QirWe reader
// thread derives from it and reuses its reads. A window makes one thread per
// action (on a port name, or on a port it keeps open), sets TaskMask or bFreeze
// where the job needs them, starts it with a job code and learns the outcome
// from WM_COMM_THREAD: tmSTARTED, tmPROGRESS (percent, while erasing), then
// tmDONE with the job code or tmERROR with the EQir code.
//
// Every job identifies the logger first (EQir 30 for a class or PC version the
// model does not know) and reads its serial number. Jobs that change the logger
// check that it is the one the model was read from (EQir 42) and that it is not
// recording (EQir 7). A job works on a copy of the model object, which replaces
// the object only when the job ends well: a failed or cancelled job leaves the
// object as it was.
#include <cstdint>
#include <string>

#include "device/uCommThreadCrc8.h"
#include "device/uQirWe.h"

namespace qirwe {

enum TQirWeJob : int {
    cJobRead = 1,                // read (everything for a new or restarted logger)
    cJobWriteRecordSetup = 2,    // write the recording set-up and start
    cJobStopAndRead = 3,         // stop the recording and read
    cJobReadChannelConfig = 4,   // factory, base and display scaling, calibration
    cJobWriteChannelConfig = 5,  // user block, base and display scaling, calibration; restart
    cJobReadDisplay = 6,
    cJobWriteDisplay = 7,        // the serial number is checked only without bFreeze; restart
    cJobFormat = 10,             // erase the memory (progress messages); restart
    cJobCheck = 11,              // same logger, not recording
    cJobReadInternal = 12,       // internal mode only
    cJobWriteInternal = 13,      // internal mode only; with bDefault the factory defaults too
    cJobValues = 14,             // current values
    cJobMeasureTask = 15,        // measure the tasks of TaskMask now, then read the values
    cJobSwitchOff = 16,
    cJobWriteUserConfig = 17,    // the power-down choice of the window; restart
    cJobReadFactoryScaling = 20, // internal mode only
    cJobWriteFactoryScaling = 21,// internal mode only; restart
};

class TSetupCommThread_QirWe : public crc8::TCommThread {
public:
    // On CurrentQirWe as it is when the job starts.
    TSetupCommThread_QirWe(HWND hWindow, TAddReport pAddReport, const std::string& sPort);
    TSetupCommThread_QirWe(HWND hWindow, TAddReport pAddReport, TPortHandle hPort);
    // On a given object (dialogs and tests).
    TSetupCommThread_QirWe(HWND hWindow, TAddReport pAddReport, const std::string& sPort, TQir& Model);

    uint16_t TaskMask = 0;  // job 15: bit k = task k
    bool bFreeze = false;   // job 7: do not compare serial numbers

protected:
    void ExecuteCmd() override;
    // The job of FiCmd on Model().
    virtual void RunJob();

    // The object the job reads and writes (the working copy while a job runs).
    TQir& Model() const;

    // Two sync frames and the identity (EQir 30 when unknown), then the serial
    // number into FSN.
    void Prologue();
    bool IsSameLogger() const { return Model().SN == FSN; }
    // Same logger (EQir 42), then not recording (EQir 7).
    void CheckChangeAllowed(bool bCheckSerial = true);

    void ReadAll(bool WithClock);
    void ReadStatus();
    void ReadClock();
    void ReadChannelMask();
    void ReadChannels();
    void ReadConfig();
    void ReadValues();
    void MeasureTask();
    void ReadCalInfo(bool KeepUserCfg);
    void ReadDisplay();
    void ReadBaseInfo();
    void ReadDispInfo();
    void ReadDeviceInfo(bool All);
    void ReadCalPoints();
    void ReadInternal();

    void WriteRecordSetup();
    void WriteUserBlock();
    void WriteDisplay();
    void WriteBaseInfo();
    void WriteDispInfo();
    void WriteCalPoints();
    void WriteDeviceInfo();
    void WriteInternal();
    // bNEW, 1000 ms, then 5/2 with the restart guard R1/R2 (no reply).
    void Restart() override;

    // Reply bytes b(Pos).. as text: one byte per character; trimmed of blanks at
    // the end, and at the start too when bTrimStart.
    std::string RxText(uint16_t Pos, int Len, bool bTrimStart = true) const;
    // The IEEE Single at b3..b6, lowest byte first.
    float RxSingle() const;
    // The text area bytes of chunks First..Last (3/5, six bytes each).
    std::string ReadTextChunks(uint8_t First, uint8_t Last);
    // The logger name the user gave (bytes 0-11 of the text area), trimmed.
    std::string ReadLoggerName();

    uint32_t FSN = 0; // serial number of the connected logger

private:
    // One scaling layer of channel ch: name, unit, format and gain, option and offset.
    void ReadInfo(uint8_t Cmd, const uint8_t (&Subs)[4], uint8_t ch, TQirChannelInfo& Info, bool bTrimStart);
    void ReadLayer(uint8_t Cmd, const uint8_t (&Subs)[4], TQirChannelInfo TQirChannel::*Layer, bool All);
    void WriteLayer(uint8_t Block, uint8_t FirstSub, TQirChannelInfo TQirChannel::*Layer);
    void OpenBlock(uint8_t Block);
    void CloseBlock(uint8_t Block);
    void CommandSingle(uint8_t Cmd, uint8_t Sub, uint8_t D0, float Value);
    void ReadValueTriples();
    bool IsInternalJob() const;

    TQir* FGiven = nullptr;
    TQir* FModel = nullptr;
};

} // namespace qirwe
