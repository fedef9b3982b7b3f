#pragma once
// The data model of the QirWe reader. A read-out is a list of memory modules
// (TModuls, one per logger read); a module holds its ring-memory map and the
// recordings found in it (TRecord, newest first); a recording holds one
// sample list per channel (TDataChannel). The window moves the sample lists
// of the chosen recordings into planned output files (TFile in TFiles), which
// the save thread writes.
//
// Memory page (1056 bytes): the header of the small loggers (uPage.h) with a
// clock of 1/512 s, then, when header bit 0 is set, limit packets (15 on a
// start page, 1 on another), two unused bytes, and packets of 4 bytes up to
// an end packet: samples (channel 0..14, time step, raw value) and time steps
// (channel 15, p1 = $F0). Samples are converted with the logger's scaling
// when they are decoded; values outside the channel's range are dropped.
//
// Times are Int64 device ticks of 1/1,024,000 s since 2000-01-01.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/uMemory.h"
#include "readers/uPageQirPe.h"

namespace qirwe {

class TQir;

constexpr int cRecordChannels = 15;
constexpr uint16_t cEndPage = 8191;

struct TData {
    int64_t FTime = 0;
    float FValue = 0;
};

struct TQirLimit {
    uint8_t READ = 0; // 1 when a limit packet set it
    uint8_t RL = 0;
    uint8_t AL = 0;
    float VALUE1 = 0, VALUE2 = 0;
};

// The samples of one channel of one recording, in time order.
class TDataChannel {
public:
    const TQir* FQir = nullptr;
    int FChannel = 0;
    TQirLimit FLIMIT;
    size_t XPos = 0; // the save thread's read cursor

    void Init(const TQir* Qir, int Channel)
    {
        FQir = Qir;
        FChannel = Channel;
    }
    void SetLimit(uint8_t AL, uint8_t RL, float Limit1, float Limit2);
    void Add(float Value, int64_t Time) { FItems.push_back({Time, Value}); }
    size_t Count() const { return FItems.size(); }
    const TData& GetItem(size_t Index) const { return FItems[Index]; }
    void Clear() { FItems.clear(); }

private:
    std::vector<TData> FItems;
};

// One recording of a module: exactly 15 channel lists (index = channel) and
// its pages as real page numbers.
class TRecord {
public:
    TRecord();

    int FFirstPage = 0;
    int FLastPage = 0;
    int FStartPage = 0; // the start-page field every page of the recording carries
    int64_t FStartTime = 0;
    int64_t FLastPageTime = 0;
    bool FSelected = false;

    void SetInfo(int FirstPage, int LastPage, int StartPage, int64_t StartTime, int64_t LastPageTime);
    // Days since 2000-01-01.
    double GetStartTime() const;
    // The list of a channel while it is still in the record (null once taken).
    TDataChannel* Channel(int Index) const;
    // Takes a channel list that holds samples out of the record; null for an
    // index out of range or an empty list.
    std::unique_ptr<TDataChannel> GetDataChannel(int Index);
    void Clear();

private:
    std::array<std::unique_ptr<TDataChannel>, cRecordChannels> FItems;
};

// One memory module (one logger): model, ring map and recordings.
class TModul {
public:
    explicit TModul(uint16_t EndPage = cEndPage);

    TQir* FQir = nullptr; // owned by the model list

    // The real number of the newest page; a number outside the ring is
    // refused (false) and the old one kept.
    bool SetLastPageNo(uint16_t PageNo) { return FMemory->SetLastPageNo(PageNo); }
    uint16_t LastPageNo() const { return FMemory->GetLastPageNo(); }
    ::TMemory& Memory() const { return *FMemory; }

    uint16_t GetRealPageNo(uint16_t VirtualPageNo) const { return FMemory->GetRealPageNo(VirtualPageNo); }
    uint16_t GetVirtualPageNo(uint16_t RealPageNo) const { return FMemory->GetVirtualPageNo(RealPageNo); }
    bool IsValidPageNo(uint16_t PageNo) const { return FMemory->IsValidPageNo(PageNo); }

    int Count() const { return static_cast<int>(FItems.size()); }
    TRecord* GetItem(int Index) const;
    TRecord& Add(std::unique_ptr<TRecord> Record);
    // Pages of record Index; 0 for an index out of range.
    int GetPageCount(int Index) const;
    // Every channel list of record Index learns the module's model and its channel.
    void PrepareDataChannels(int Index);
    void Clear() { FItems.clear(); }

private:
    std::unique_ptr<::TMemory> FMemory;
    std::vector<std::unique_ptr<TRecord>> FItems;
};

class TModuls {
public:
    // Modules that were complete when the current READ INFO started.
    int LastValidZeb = 0;

    int Count() const { return static_cast<int>(FItems.size()); }
    TModul* GetItem(int Index) const;
    TModul& Add(std::unique_ptr<TModul> Modul);
    void Delete(int Index);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TModul>> FItems;
};

// One planned output file.
class TFile {
public:
    std::string FName;
    bool bInvalid = false; // no name was given: not written

    int Count() const { return static_cast<int>(FItems.size()); }
    TDataChannel* GetItem(int Index) const { return FItems[size_t(Index)].get(); }
    void Add(std::unique_ptr<TDataChannel> Channel) { FItems.push_back(std::move(Channel)); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TDataChannel>> FItems;
};

class TFiles {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TFile* GetItem(int Index) const;
    TFile& Add() { return *FItems.emplace_back(std::make_unique<TFile>()); }
    void Clear() { FItems.clear(); }
    // Samples in all channel lists of all files.
    int64_t GetAllCount() const;

private:
    std::vector<std::unique_ptr<TFile>> FItems;
};

// ---- the page ----

// The QirWe page decoder: the QirPe packet layout (clock 1/512 s, limit and
// sample packets) into a TRecord.
class TPageV3_6 : public ::TPage_V3 {
public:
    using ::TPage_V3::ReadData;
    // Decodes the page's samples into Rec; nothing when the page belongs to
    // another recording (its start-page field is not StartPage) or is newer
    // than the recording's last page (overwritten later). The number of
    // samples added.
    int ReadData(TRecord& Rec, const TQir& Qir, int64_t LastPageTime, int StartPage);

protected:
    void PutLimit(uint8_t Ch, uint8_t AL, uint8_t RL, int16_t Raw1, int16_t Raw2) override;
    void PutSample(uint8_t Ch, int16_t Raw, int64_t Time) override;

private:
    TRecord* FRec = nullptr;
    const TQir* FQir = nullptr;
    int FAdded = 0;
};

// The page class of every QirWe (for the record search).
std::unique_ptr<::TPage> GetPageClass();

} // namespace qirwe
