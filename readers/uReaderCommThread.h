#pragma once
// The reader jobs of the small loggers (QirPe, QirSu, QirTa), one worker
// thread per job on the CRC-8 link:
//   cmdREAD_INFO (1): identify the logger, stop a running recording on request,
//     read serial number and clock, find the newest page and the recordings;
//   cmdREAD_DATA (2): check that the same logger is connected, raise the line
//     speed, read the settings and download the pages of the active record
//     into the read buffer list.
// The thread posts WM_COMM_THREAD: tmSTARTED, tmBAUDRATE, tmPROGRESS (percent),
// tmSERIAL_NO, then tmDONE (job) or tmERROR (device error code).
#include "device/uCommThreadCrc8.h"
#include "device/uMemory.h" // DecPageNo
#include "foundation/uResString.h"
#include "readers/uPage.h"
#include "readers/uRecord.h"

#include <array>
#include <functional>

class TBufferDataList;
class TMemory;
class TQir;
class TQirList;

enum : int { cmdREAD_INFO = 1, cmdREAD_DATA = 2 };

// ---- the record search ----

// Appends a found record to the list (the program's record list by default).
void AddRecInfo(uint32_t FirstPage, uint32_t LastPage, uint32_t StartPage, int64_t FirstTime,
                int64_t LastPageTime, TRecInfoList& List = RecInfoList());

// Walks back from the newest page (Memory's last page) over the page headers
// and appends the records it finds, newest first. ReadHeader gives the first 8
// bytes of a page by its transfer number (it may raise a device error, which ends the search);
// Progress gets the percent (ProgressCount and ProgressTotal as the reader's
// progress bar counts them) when it changes, and always the first time.
class TRecordSearch {
public:
    TRecordSearch(TMemory& Memory, TPageClass PageClass, TRecInfoList& List)
        : FMemory(Memory), FPageClass(PageClass), FList(List)
    {
    }
    std::function<const uint8_t*(uint16_t TxPageNo)> ReadHeader;
    TAddReport Report;
    std::function<void(int Percent)> Progress;
    int ProgressCount = 0;
    int ProgressTotal = 1;

    void Run();

private:
    void Log(const std::string& s) const
    {
        if (Report) Report(s);
    }
    TMemory& FMemory;
    TPageClass FPageClass;
    TRecInfoList& FList;
    int FLastPercent = -1;
};

// ---- the live page ----

// The reply of a live-page read (status byte and data) with four $FF behind,
// kept between the jobs of one program.
struct TLivePageCache {
    static constexpr int cCapacity = 2000;
    bool Valid = false;
    uint16_t PageNo = 0;
    int Length = 0;
    uint8_t Bytes[cCapacity] = {};
};
TLivePageCache& LivePageCache();
// Stores a live-page reply (status byte and Len page bytes) with the end
// packet behind; Len was clamped to the cache by the caller.
void StoreLivePage(TLivePageCache& Cache, const uint8_t* Reply, int Len);
// Copies the cached page into a reply buffer of BufferSize bytes when it is
// the page TxPageNo (status byte and Size bytes, $FF beyond the cached ones).
bool CopyLivePage(const TLivePageCache& Cache, uint16_t TxPageNo, uint16_t Size, uint8_t* Buffer,
                  size_t BufferSize);
// True when the stored live page begins with a valid page header (Page, of
// the logger's page class, reads it). A recording that has only just begun
// has written nothing into the page being filled, not even its header: such a
// page is not the newest page, or the record search would stop at it and
// find none of the recordings before it.
bool LivePageHasHeader(const TLivePageCache& Cache, TPage& Page);

// ---- the threads ----

class TReaderCommThread : public crc8::TCommThread {
public:
    using crc8::TCommThread::TCommThread;

    // What the jobs work on; the program's lists unless a test sets others.
    TQirList* Models = nullptr;
    TRecInfoList* Records = nullptr;
    TBufferDataList* Buffers = nullptr;
    // Switch "b:" with the value "l": the pages are read at 9600 baud.
    bool bLowSpeed = false;
    // The stop question ("Die Datenaufzeichnung ist aktiv ! / Soll sie jetzt
    // beendet werden ?", Yes and No, No the default). It runs on the window's
    // thread through Synchronize while the worker waits; true = stop. Without
    // one the answer is No.
    std::function<bool()> OnAskStopRecording;

    void InitProgres(int Max);

protected:
    void ExecuteCmd() override;
    virtual void ReadSettings() {}
    virtual void ReadInfo();
    virtual void ReadMemory();
    // A running recording (2/1 reported one): QirTa and QirSu insist on a stop.
    virtual void StopRecording(uint8_t RecCtrl);
    // The clock difference into the model (the model classes keep it).
    virtual void SetDiffTime(TQir* Model, bool bValid, int32_t Diff);

    void ReadPage(uint16_t TxPageNo, uint16_t Size);
    void ReadLastPage(TQir* Model);
    bool AskStopRecording();
    void ReadRecordPages();
    void FindRecords();
    void PostProgress(int Percent);
    void StepProgress();
    uint32_t ReadSerialNo();

    // Command8 as a function for the settings steps: runs the request, gives the reply.
    std::function<const uint8_t*(uint8_t, uint8_t, std::array<uint8_t, 5>)> Requester();

    TQirList& ModelList();
    TRecInfoList& RecordList();
    TBufferDataList& BufferList();

    int FnProgressPages = 1;
    int FnProgress = 0;
    bool FStopRecord = false;
    int FLastPercent = -1;
};

// The text of the stop question (the window shows it; the language table may
// replace it): "Die Datenaufzeichnung ist aktiv !" CR LF "Soll sie jetzt beendet werden ?"
extern TResString rsRecordActive;
