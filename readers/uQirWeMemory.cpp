/*
 * Holds the samples of a read-out and fills them from memory pages. TPageV3_6::ReadData lends a
 * record and a model to the inherited packet walk, whose hooks convert each value and append it to
 * the channel's list. The containers own their items through unique_ptr, so a list moves from a
 * record to a file without copying samples; the record's slot is then null, and callers of Channel
 * must expect that.
 */
#include "readers/uQirWeMemory.h"

#include "device/uQirWe.h"
#include "foundation/uDateTime.h"

namespace qirwe {

void TDataChannel::SetLimit(uint8_t AL, uint8_t RL, float Limit1, float Limit2)
{
    // A later limit packet for the channel replaces the earlier one.
    FLIMIT.READ = 1;
    FLIMIT.AL = AL;
    FLIMIT.RL = RL;
    FLIMIT.VALUE1 = Limit1;
    FLIMIT.VALUE2 = Limit2;
}

// ---- TRecord ----

TRecord::TRecord()
{
    for (auto& c : FItems) c = std::make_unique<TDataChannel>();
}

void TRecord::SetInfo(int FirstPage, int LastPage, int StartPage, int64_t StartTime, int64_t LastPageTime)
{
    FFirstPage = FirstPage;
    FLastPage = LastPage;
    FStartPage = StartPage;
    FStartTime = StartTime;
    FLastPageTime = LastPageTime;
}

double TRecord::GetStartTime() const { return TicksToDays(FStartTime); }

TDataChannel* TRecord::Channel(int Index) const
{
    if (Index < 0 || Index >= cRecordChannels) return nullptr;
    return FItems[size_t(Index)].get();
}

std::unique_ptr<TDataChannel> TRecord::GetDataChannel(int Index)
{
    TDataChannel* c = Channel(Index);
    // An empty list stays in the record, even if it has a limit.
    if (!c || c->Count() == 0) return nullptr;
    return std::move(FItems[size_t(Index)]);
}

void TRecord::Clear()
{
    for (auto& c : FItems) c.reset();
}

// ---- TModul, TModuls ----

TModul::TModul(uint16_t EndPage) : FMemory(std::make_unique<::TMemory2>(EndPage)) {}

TRecord* TModul::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count()) return nullptr;
    return FItems[size_t(Index)].get();
}

// The reference stays good while the list grows, since the vector moves only the pointers.
TRecord& TModul::Add(std::unique_ptr<TRecord> Record) { return *FItems.emplace_back(std::move(Record)); }

int TModul::GetPageCount(int Index) const
{
    const TRecord* r = GetItem(Index);
    if (!r) return 0;
    // Virtual numbers make a wrapped recording count right: real pages 8190 to 2 in a ring of 8192
    // are 5 pages.
    return GetVirtualPageNo(uint16_t(r->FLastPage)) - GetVirtualPageNo(uint16_t(r->FFirstPage)) + 1;
}

void TModul::PrepareDataChannels(int Index)
{
    TRecord* r = GetItem(Index);
    if (!r) return;
    for (int k = 0; k < cRecordChannels; ++k)
        if (TDataChannel* c = r->Channel(k)) c->Init(FQir, k);
}

TModul* TModuls::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count()) return nullptr;
    return FItems[size_t(Index)].get();
}

TModul& TModuls::Add(std::unique_ptr<TModul> Modul) { return *FItems.emplace_back(std::move(Modul)); }

void TModuls::Delete(int Index)
{
    if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
}

// ---- TFiles ----

TFile* TFiles::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count()) return nullptr;
    return FItems[size_t(Index)].get();
}

int64_t TFiles::GetAllCount() const
{
    int64_t n = 0;
    for (const auto& f : FItems)
        for (int k = 0; k < f->Count(); ++k) n += int64_t(f->GetItem(k)->Count());
    return n;
}

// ---- the page ----

int TPageV3_6::ReadData(TRecord& Rec, const TQir& Qir, int64_t LastPageTime, int StartPage)
{
    FAdded = 0;
    if (GetStartPageNo() != StartPage) return 0;
    if (GetTime(true) > LastPageTime) return 0;
    FRec = &Rec;
    FQir = &Qir;
    ReadPackets();
    // Without these pointers the hooks do nothing, as when the inherited ReadData without
    // arguments runs.
    FRec = nullptr;
    FQir = nullptr;
    return FAdded;
}

void TPageV3_6::PutLimit(uint8_t Ch, uint8_t AL, uint8_t RL, int16_t Raw1, int16_t Raw2)
{
    if (!FRec || !FQir) return;
    if (TDataChannel* c = FRec->Channel(Ch)) c->SetLimit(AL, RL, FQir->CalcChValue(Ch, Raw1), FQir->CalcChValue(Ch, Raw2));
}

void TPageV3_6::PutSample(uint8_t Ch, int16_t Raw, int64_t Time)
{
    if (!FRec || !FQir) return;
    const float v = FQir->CalcChValue(Ch, Raw);
    // The range applies to the converted value; a dropped sample is not counted in FAdded.
    if (!FQir->IsValidValue(Ch, v)) return;
    if (TDataChannel* c = FRec->Channel(Ch)) {
        c->Add(v, Time);
        ++FAdded;
    }
}

std::unique_ptr<::TPage> GetPageClass() { return std::make_unique<TPageV3_6>(); }

} // namespace qirwe
