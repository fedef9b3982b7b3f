#pragma once
// The two workers of the card reader. The directory thread scans the card data
// file once and lists the recordings (units chained by the card layout's
// rules); the data thread reads the active recording's units, copies the
// logger's settings snapshot into the active model and feeds every page to the
// page decoder, which fills the sample buffers.
//
// Messages: WM_CARD_DIR_THREAD or WM_CARD_DATA_THREAD with tmSTARTED, tmPROGRESS
// (percent, only when it changes), then tmDONE, or tmERROR with the error code
// (3 cancelled, 0 any other failure, the message in the text). Both threads are
// made suspended and free themselves after Start.
#include "foundation/uThreads.h"
#include "readers/card/uCardData.h"

#include <cstdint>
#include <fstream>
#include <string>

class TBufferDataList;
class TQirList;
class TRecInfoList;

namespace card {

class TCardThread : public TThread {
public:
    explicit TCardThread(HWND hWindow, unsigned Msg) : FhWindow(hWindow), FMsg(Msg) {}

    // What the thread works on; the program's globals unless set.
    std::string FileName;          // CardFileName()
    TRecInfoList* Records = nullptr; // RecInfoList()
    TQirList* Models = nullptr;      // QirList()
    TBufferDataList* Buffers = nullptr; // ReadBufferList()

protected:
    void Execute() override;
    virtual void Body() = 0;
    void Post(TThreadMsg Code, LPARAM lParam, const std::string& sText = {}) const;
    void Progress(int64_t Done);
    void OpenFile(std::ifstream& f, int64_t& Size);
    TRecInfoList& RecList() const;

    HWND FhWindow;
    unsigned FMsg;
    int64_t FSize = 0;
    int64_t FLast = -1;
    TCardCluster FCluster{};
};

class TReadCardDirThread : public TCardThread {
public:
    explicit TReadCardDirThread(HWND hWindow) : TCardThread(hWindow, WM_CARD_DIR_THREAD) {}

protected:
    void Body() override;
};

class TReadCardDataThread : public TCardThread {
public:
    explicit TReadCardDataThread(HWND hWindow) : TCardThread(hWindow, WM_CARD_DATA_THREAD) {}

protected:
    void Body() override;
};

} // namespace card
