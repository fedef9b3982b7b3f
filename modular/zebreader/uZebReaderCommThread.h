#pragma once
// The comm thread of the Zeb reader: one job per thread over the CRC-8 link
// at 9600 baud. Job 1 (READ INFO) identifies the logger, appends it as one
// module to the window's TModuls, reads its clock and finds the recordings in
// its ring memory (header reads of 12 bytes); job 2 (READ DATA) calibrates the
// logger's oscillator and raises the speed to 115200 baud unless the window
// keeps 9600, fills the channel descriptions and reads the pages of the
// selected recordings. The window waits for tmDONE or tmERROR before it
// touches the module list again.
//
// Messages (WM_COMM_THREAD): tmSTARTED, tmDONE, tmERROR from the base;
// tmPROGRESS with a percentage; tmBAUDRATE with 9600 or 115200 from the base
// when the port speed changes, and from the job $20000 + n for calibration
// step n, $10000 before the switch to 115200, 0 when the read stays at 9600.
#include <atomic>
#include <string>

#include "device/uCommThreadCrc8.h"
#include "modular/uModul.h"

namespace zebreader {

constexpr int cmdREAD_INFO = 1;
constexpr int cmdREAD_DATA = 2;

// The tmBAUDRATE texts by the high word of lParam.
constexpr LPARAM cBaud9600 = 0;
constexpr LPARAM cBaud115200 = 0x10000;
constexpr LPARAM cBaudCalibrating = 0x20000;
constexpr int cCalibrationSteps = 25;

// The switch "b:l": the read stays at 9600 baud.
extern std::atomic<bool> bKeep9600;

// The channel descriptions of a logger type (0 class 100, 1 class 101,
// 2 class 102); no channels for any other type.
void FillChannelInfos(modular::TChannelInfos& Infos, uint16_t Type, uint16_t Intersema, uint16_t Version);

// The clock difference (logger minus PC, seconds) written for a logger:
// 10020 when not read, -10010 / 10010 beyond 10000 s, else the difference.
constexpr double cDiffTimeNotRead = 10020;
double ClampDiffTime(double Seconds);

class TReaderCommThread : public crc8::TCommThread {
public:
    TReaderCommThread(HWND hWindow, TAddReport AddReport, const std::string& sPort);

    // FModuls := Moduls, then the job.
    void Start(int iCmd, modular::TModuls* Moduls);

    // The family word that starts each logger's name (settings).
    std::string FamilyWord = "QIR";

protected:
    void ExecuteCmd() override;

private:
    void ReadInfoJob();
    void ReadDataJob();
    void ReadClock(modular::TModul& Modul, uint8_t Cfg);
    void RaiseSpeed();
    void ReadRecordPages(modular::TModul& Modul);
    void ReadPage(uint16_t TxPage, uint16_t Amount);
    void InfoRead(uint16_t Address);
    uint32_t RxSerialNo() const;
    void ModuleReport(const std::string& sText) const;
    void PostProgress(int Percent);

    modular::TModuls* FModuls = nullptr;
    int FnProgressPages = 0;
    int FnProgress = 0;
    bool FbPwd = false;
    int FLastPercent = -1;
};

} // namespace zebreader
