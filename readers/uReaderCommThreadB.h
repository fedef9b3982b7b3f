#pragma once
// The worker thread of the QirWe reader, one per job, on the QirWe job thread
// (whose requests, channel reading and conversions it reuses):
//   job 1 READ INFO: a new module and model for the connected logger; identity
//     (EQir 30 when unknown), a running recording stopped on request, serial
//     number, clock difference, the page being filled kept as the live page,
//     the newest page and the recordings of the ring memory;
//   job 2 READ DATA: the same logger again (EQir 42), the highest line speed,
//     the channel scaling and limits, then the pages of the selected
//     recordings of the last module decoded into their channel lists.
// Messages (WM_COMM_THREAD): tmSTARTED, tmPROGRESS (percent), tmBAUDRATE,
// tmSERIAL_NO, then tmDONE with the job or tmERROR with the EQir code.
#include <functional>
#include <string>

#include "device/uSetupCommThreadQirWe.h"
#include "readers/uQirWeMemory.h"
#include "readers/uReaderCommThread.h"

namespace qirwe {

class TReaderCommThread : public TSetupCommThread_QirWe {
public:
    TReaderCommThread(HWND hWindow, TAddReport pAddReport, const std::string& sPort);

    // The window's module list: READ INFO appends a module, READ DATA fills
    // the last one. The models go to Models (the program's QirWeList unless set).
    void Start(int iCmd, TModuls* Moduls);
    TQirList* Models = nullptr;
    // Switch "b:" with "l": the download stays at 9600 baud.
    bool bLowSpeed = false;
    // The stop question on the window's thread (through Synchronize); true = stop.
    std::function<bool()> OnAskStopRecording;

protected:
    void ExecuteCmd() override;
    void ReadInfo();
    void ReadData();
    void ReadPage(uint16_t PageNo, uint16_t Len);
    void ReadLastPage(TModul& Modul);
    void FindRecords(TModul& Modul);
    void ReadPages(TModul& Modul);
    void ReportM(const std::string& sText) const;
    void PostProgress(int Percent);
    uint32_t ReadSerialNo();

    TModuls* FModuls = nullptr;
    int FnProgressPages = 1;
    int FnProgress = 0;
    bool FStopRecord = false;
    int FLastPercent = -1;
};

// The live page of the QirWe reader, kept between its jobs.
TLivePageCache& QirWeLivePage();

} // namespace qirwe
