#pragma once
// The search for recordings in a module's ring memory: it walks over the
// page headers from the newest page towards the oldest and appends one
// record per recording to the module, newest first. Each record holds two
// header pages: its start page and its last page.
//
// The reader supplies the header read (the first 12 bytes of a real page,
// from the logger), the log lines and the progress; the reader's comm
// thread runs the search once per module.
#include "foundation/uThreads.h"
#include "modular/uModul.h"
#include "modular/uPage.h"

#include <functional>
#include <memory>

namespace modular {

class TRecordSearch {
public:
    explicit TRecordSearch(TFlavour Flavour) : FFlavour(Flavour) {}

    // Fills Page with the header of real page RealPageNo (FNo = RealPageNo).
    // A link error raised here ends the search and reaches the caller.
    std::function<void(uint16_t RealPageNo, TPage& Page)> ReadHeader;
    TAddReport Report;
    // The percent of the reader's progress bar, when it changed.
    std::function<void(int Percent)> Progress;
    int FnProgress = 0;      // pages counted before this module
    int FnProgressPages = 1; // pages of all modules
    // QirKa reader: a record was found after an invalid newest header had
    // been skipped (the memory shows an anomaly).
    bool FMemErr = false;

    void SearchRecords(TModul& Modul);
    // Appends the record (Start, Last) to the module.
    void AddRecord(TModul& Modul, std::unique_ptr<TPage> Start, std::unique_ptr<TPage> Last);

private:
    void Log(const std::string& Text) const
    {
        if (Report) Report(Text);
    }
    // Reads the header of R into a new page; the failure text ("" when the
    // header is valid) of the case sCase for the page named sName.
    std::unique_ptr<TPage> Header(const TModul& Modul, uint16_t R, const std::string& sCase,
                                  const std::string& sName, std::string& Error);

    TFlavour FFlavour;
    bool FSkipped = false;
    int FLastPercent = -1;
};

} // namespace modular
