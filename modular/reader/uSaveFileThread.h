#pragma once
// The save thread of the QirKa reader: one measurement file per planned file,
// holding the recordings of all modules that recorded together. Blocks 1
// (creator), 9 (logger), 2 (start), 3, 4, 5, 6, 7 per channel (module name,
// serial number, class and version, channel name, unit), then data blocks 8 of
// a little more than 10000 bytes: the channels' samples merged into rows by
// time, NoValue where a channel has no sample at a row's time. Pages are
// decoded only while a channel has run dry, and each file's records are freed
// once it is written.
//
// Messages (WM_WORK_THREAD): tmSTARTED, tmPROGRESS (percent of the pages),
// tmDONE; or tmERROR with the EQir code (3 when stopped), 0 for any other
// failure. Files written before stay; the file being written when the thread
// stops or fails is not put in place (nothing under its name looks complete).
#include <memory>
#include <string>

#include "foundation/uThreads.h"
#include "modular/uFile.h"

class TDataFile;

namespace modular {

class TSaveFileThread : public TThread {
public:
    // Suspended; Start hands it the plan.
    TSaveFileThread(HWND hWindow, TAddReport AddReport, TAddReport AddSaveInfo);
    ~TSaveFileThread() override;
    void Start(TFiles* Files);

    // The program file that block 1 names.
    std::string ProgramFile;
    // Zeb reader: block 10 (each channel's clock difference of its logger, in
    // seconds) between blocks 5 and 6.
    bool bClockDifferenceBlock = false;
    // Zeb reader: block 13 after block 3, each channel's logger name (the
    // loggers carry none, so empty; the module block names each channel's
    // logger), which marks the file as naming a logger per channel.
    bool bLoggerNameBlock = false;

protected:
    void Execute() override;

private:
    void SaveFile(TFile& File);
    void DoAddReport(const std::string& s) const;
    void DoAddSaveInfo(const std::string& s) const;
    void Post(TThreadMsg Msg, LPARAM lParam, const std::string& sText = {}) const;
    void Progress(const TFile& File);

    HWND FhWindow;
    TFiles* FFiles = nullptr;
    TAddReport FAddReport, FAddSaveInfo;
    int64_t FPageAmount = 0;
    int64_t FCurrentPageAmount = 0;
    int FLastPercent = -1;
    std::unique_ptr<TDataFile> FDat;
};

} // namespace modular
