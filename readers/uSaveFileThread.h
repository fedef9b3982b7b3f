#pragma once
// The save thread of the small loggers' readers: it merges the per-channel
// sample buffers of the save list into rows ordered by time and writes them as
// measurement files, one or several when the record list limits the rows per
// file (follow-up files carry "_E1", "_E2", ... between name and extension).
//
// Messages to the window (WM_WORK_THREAD): tmSTARTED, tmPROGRESS (percent),
// tmFILE_SAVED once when all files are written, then tmDONE; or tmERROR with
// the device error code (3 when cancelled) or 0 for any other failure.
// The thread frees itself; the save list is emptied when it ends.
#include "foundation/uThreads.h"

#include <cstdint>
#include <memory>
#include <string>

class TBufferDataList;
class TDataFile;
class TRecInfoList;

class TSaveFileThread : public TThread {
public:
    // Suspended; set the fields, then Start.
    TSaveFileThread(HWND hWindow, TAddReport AddReport, TAddReport AddSaveInfo);
    ~TSaveFileThread() override;

    // 1: only rows with TimeStart <= time <= TimeEnd (device ticks) are written.
    int TimeMode = 0;
    int64_t TimeStart = 0;
    int64_t TimeEnd = 0;

    // The buffers to save, with FileNameEx naming the output; the program's save
    // list unless set. The record list counts the rows per file.
    TBufferDataList* SaveList = nullptr;
    TRecInfoList* Records = nullptr;

    // What the header blocks take from the program: the family word of the
    // module names ("QIR", the OEM edition's "JOV"), the validated edition
    // (block 14), the program file (name in block 1, with ".exe" as the Windows
    // suite stores it, and its version).
    std::string sQir;
    bool bValidated = false;
    std::string ProgramFile;

    // The name of the file being written (the last one after the end).
    const std::string& FileName() const { return FFileName; }

protected:
    void Execute() override;
    virtual bool SaveFiles();
    // The file loop's output: opened as FFileName, closed when complete, dropped
    // after a failure.
    virtual void OpenOutput();
    virtual void CloseOutput();
    virtual void AbortOutput();
    virtual void WriteHeaderBlocks(int64_t StartTime);
    virtual bool WriteDataBlocks(int64_t StartTime);

    void DoAddReport(const std::string& s) const;
    void DoAddSaveInfo(const std::string& s) const;
    void Post(TThreadMsg Msg, LPARAM lParam, const std::string& sText = {}) const;
    void Progress();
    // The earliest next sample time over all buffers; -1 when all are done.
    int64_t NextTime() const;
    bool InWindow(int64_t t) const { return TimeMode != 1 || (t >= TimeStart && t <= TimeEnd); }
    // Consumes the samples at t of every buffer without writing them.
    void Skip(int64_t t);
    TBufferDataList& List() const;
    TRecInfoList& RecList() const;

    HWND FhWindow;
    TAddReport FAddReport;
    TAddReport FAddSaveInfo;
    int64_t FPosEnd = 1;
    int64_t FPos = 0;
    int64_t FPos100 = -1;
    std::unique_ptr<TDataFile> FDat;
    std::string FFileName;
};

// Creates a save thread (suspended) of the class that writes the header blocks
// of a device class.
using TSaveFileThreadClass = TSaveFileThread* (*)(HWND hWindow, TAddReport AddReport, TAddReport AddSaveInfo);
// $6601 QirPe, $6606 and $6607 QirTa/QirSu, any other the base (no header blocks).
TSaveFileThreadClass GetSaveFileThreadClass(uint16_t IdClass);
