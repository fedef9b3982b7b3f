#pragma once
// One recording of one module. After the record search it holds two header
// pages (index 0 the start page, index 1 the last page); after the data read
// one decoder page per page of the recording, from the start page on, which
// FillData decodes lazily and frees one by one.
#include "modular/uChannelInfo.h"
#include "modular/uData.h"
#include "modular/uPage.h"

#include <cstdint>
#include <memory>
#include <string>

namespace modular {

// A recording of a class-16 module of an air-box logger (QirKa reader).
struct TGulvoAirBox {
    bool bStatic = false;
    std::string sFileName;
};

class TRecord {
public:
    TDataChannels FDataChannels;
    TPages FPages;
    int16_t FModulClass = 0, FModulVersion = 0;
    uint32_t FModulSN = 0;
    std::string FModulName;
    bool FSelected = false;
    TGulvoAirBox GulvoAirBox;  // QirKa reader
    double FZebDiffTime = 0;   // Zeb reader: the logger's clock difference in seconds

    TPage& AddPage(std::unique_ptr<TPage> Page) { return FPages.Add(std::move(Page)); }
    void ClearPages() { FPages.Clear(); }
    // One data channel per channel of the OR of the pages' masks, named and
    // scaled by ChannelInfos (the first page's name suffix appended).
    void CreateChannels(const TChannelInfos& ChannelInfos);
    // Decodes pages from the front, freeing each, while there are pages and
    // there is no channel or some channel holds no sample.
    void FillData();
    // No pages left and no channel holds a sample.
    bool IsEmpty() const;

    TPage* Page(int Index) const { return FPages.GetItem(Index); }
    int PageCount() const { return FPages.Count(); }
    TDataChannel* DataChannel(int Index) const { return FDataChannels.GetItem(Index); }
    int DataChannelCount() const { return FDataChannels.Count(); }

private:
    bool SomeChannelDry() const;
};

} // namespace modular
