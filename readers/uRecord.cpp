/*
 * Holds the found recordings and steps through the selected ones, with FActiveRecNo as the cursor
 * that Start and Next share.
 */
#include "readers/uRecord.h"

#include "foundation/uDateTime.h"

#include <algorithm>

void TRecInfoQir::SetInfo(uint32_t FirstPage, uint32_t LastPage, uint32_t StartPage, int64_t FirstTime,
                          int64_t LastPageTime)
{
    FFirstPage = FirstPage;
    FLastPage = LastPage;
    FStartPage = StartPage;
    FFirstTime = FirstTime;
    FLastPageTime = LastPageTime;
}

double TRecInfoQir::StartTime() const { return TicksToDays(FFirstTime); }

void TRecInfoList::Clear()
{
    FItems.clear();
    FActiveRecNo = -1;
}

// The list keeps ownership; the pointer is valid until Clear.
TRecInfo* TRecInfoList::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count()) return nullptr;
    return FItems[static_cast<size_t>(Index)].get();
}

bool TRecInfoList::FindSelected(int From)
{
    for (int i = std::max(From, 0); i < Count(); ++i)
        if (FItems[static_cast<size_t>(i)]->Selected) {
            FActiveRecNo = i;
            return true;
        }
    FActiveRecNo = -1;
    return false;
}

bool TRecInfoList::Start() { return FindSelected(0); }

// A failed search leaves -1 behind, so a further Next starts over at item 0.
bool TRecInfoList::Next() { return FindSelected(FActiveRecNo + 1); }

// Changes the limit only; the running count in FSizeCnt takes it over at the next InitSize.
void TRecInfoList::SetMaxSize(uint32_t Max) { FSizeMax = std::max(Max, cMinMaxSize); }

TRecInfoList& RecInfoList()
{
    static TRecInfoList list;
    return list;
}
