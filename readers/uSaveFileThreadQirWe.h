#pragma once
// The save thread of the QirWe reader: each planned file that has a name
// becomes one measurement file with the header blocks of the loggers its
// channel lists came from (blocks 1, [14], 2, 3, 13, 5, 15, 6, 7, 11) and the
// samples merged into rows by time (blocks 8 of about 10000 bytes); a channel
// without a sample at a row's time gets NoValue there.
//
// Messages (WM_WORK_THREAD): tmSTARTED, tmPROGRESS (percent of all samples),
// tmFILE_SAVED after each file with its index in the plan, tmDONE; or tmERROR
// with the EQir code (3 when cancelled), 0 for any other failure, and the
// files not yet reached stay unwritten. The thread frees itself.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/uThreads.h"
#include "readers/uQirWeMemory.h"

class TDataFile;

namespace qirwe {

class TSaveFileThread : public TThread {
public:
    // Suspended; Start hands it the plan.
    TSaveFileThread(HWND hWindow, TAddReport AddSaveInfo, TAddReport AddReport);
    ~TSaveFileThread() override;
    void Start(TFiles* Files);

    // What the header blocks take from the program: the family word of the
    // module names, the validated edition (block 14), the program file.
    std::string sQir;
    bool bValidated = false;
    std::string ProgramFile;

protected:
    void Execute() override;
    void SaveFile(TFile& File);
    void Report(const std::string& s) const;
    void Post(TThreadMsg Msg, LPARAM lParam, const std::string& sText = {}) const;

    HWND FhWindow;
    TFiles* FFiles = nullptr;
    TAddReport FAddReport;
    TAddReport FAddSaveInfo;
    int64_t FValues = 0;
    int64_t FCurrentValues = 0;
    std::unique_ptr<TDataFile> FDat;
};

} // namespace qirwe
