#pragma once
// Recordings found in a logger's memory (or on a memory card), and the list
// the reader window selects them from. The list also counts the rows an output
// file may still take, so the save threads can split long recordings.
#include "foundation/uFiles1V1.h"

#include <cstdint>
#include <memory>
#include <vector>

class TRecInfo {
public:
    virtual ~TRecInfo() = default;
    bool Selected = false;
    TFileNameEx FileNameEx; // output file name of this record
};

// One record of a small logger's ring memory.
class TRecInfoQir : public TRecInfo {
public:
    // First and last page are virtual page numbers (0 = oldest), StartPage the
    // start-page field of the last page (a real page number); times in ticks.
    void SetInfo(uint32_t FirstPage, uint32_t LastPage, uint32_t StartPage, int64_t FirstTime,
                 int64_t LastPageTime);
    uint32_t FirstPage() const { return FFirstPage; }
    uint32_t LastPage() const { return FLastPage; }
    uint32_t StartPage() const { return FStartPage; }
    int64_t FirstTime() const { return FFirstTime; }
    int64_t LastPageTime() const { return FLastPageTime; }
    // Days since 2000-01-01.
    double StartTime() const;
    uint32_t GetPageCount() const { return FLastPage - FFirstPage + 1; }

private:
    uint32_t FFirstPage = 0;
    uint32_t FLastPage = 0;
    uint32_t FStartPage = 0;
    int64_t FFirstTime = 0;
    int64_t FLastPageTime = 0;
};

class TRecInfoList {
public:
    static constexpr uint32_t cDefaultMaxSize = 4294967040u; // in effect unlimited
    static constexpr uint32_t cMinMaxSize = 1000;

    void Add(std::unique_ptr<TRecInfo> Item) { FItems.push_back(std::move(Item)); }
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    TRecInfo* GetItem(int Index) const; // null outside the list
    TRecInfo* Items(int Index) const { return GetItem(Index); }

    int ActiveRecNo() const { return FActiveRecNo; }
    void SetActiveRecNo(int No) { FActiveRecNo = No; }
    TRecInfo* ActiveRec() const { return GetItem(FActiveRecNo); }

    // The selected records in list order (newest first): Start takes the first,
    // Next the one after the active record; false (and ActiveRecNo -1) when none.
    bool Start();
    bool Next();

    // Rows per output file, at least 1000.
    void SetMaxSize(uint32_t Max);
    uint32_t MaxSize() const { return FSizeMax; }
    void InitSize() { FSizeCnt = FSizeMax; }
    void DecSize()
    {
        if (FSizeCnt > 0) --FSizeCnt;
    }
    bool IsFullSize() const { return FSizeCnt == 0; }
    uint32_t SizeCnt() const { return FSizeCnt; }

private:
    bool FindSelected(int From);

    std::vector<std::unique_ptr<TRecInfo>> FItems;
    int FActiveRecNo = -1;
    uint32_t FSizeCnt = 0;
    uint32_t FSizeMax = cDefaultMaxSize;
};

// The program's record list.
TRecInfoList& RecInfoList();
