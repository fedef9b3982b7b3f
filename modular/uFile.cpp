/*
 * Presents a file's records as one flat channel list and sums their counts on demand. Nothing is
 * cached, so results follow whatever records are held at the time of the call.
 */
#include "modular/uFile.h"

namespace modular {

TRecord* TFile::GetItem(int Index) const
{
    return Index >= 0 && Index < Count() ? FItems[size_t(Index)].get() : nullptr;
}

TRecord* TFile::GetRecord(int Index) const
{
    if (Index < 0) return nullptr;
    // Index shrinks by each record's channel count until it falls inside one: with counts 2 and 3,
    // index 4 becomes 2 and selects the second record.
    for (const auto& rec : FItems) {
        if (Index < rec->DataChannelCount()) return rec.get();
        Index -= rec->DataChannelCount();
    }
    return nullptr;
}

TDataChannel* TFile::DataChannel(int Index) const
{
    if (Index < 0) return nullptr;
    for (const auto& rec : FItems) {
        if (Index < rec->DataChannelCount()) return rec->DataChannel(Index);
        Index -= rec->DataChannelCount();
    }
    return nullptr;
}

int TFile::DataChannelCount() const
{
    int n = 0;
    for (const auto& rec : FItems) n += rec->DataChannelCount();
    return n;
}

int TFile::GetPageCount() const
{
    int n = 0;
    for (const auto& rec : FItems) n += rec->PageCount();
    return n;
}

bool TFile::IsEmpty() const
{
    // A file without records counts as empty too.
    for (const auto& rec : FItems)
        if (!rec->IsEmpty()) return false;
    return true;
}

void TFile::FillData()
{
    for (const auto& rec : FItems) rec->FillData();
}

TFile* TFiles::GetItem(int Index) const
{
    return Index >= 0 && Index < Count() ? FItems[size_t(Index)].get() : nullptr;
}

void TFiles::ClearFile(int Index)
{
    // Keeping the slot leaves the indices of later files unchanged.
    if (TFile* f = GetItem(Index)) f->Clear();
}

int TFiles::GetPageCount() const
{
    int n = 0;
    for (const auto& f : FItems) n += f->GetPageCount();
    return n;
}

} // namespace modular
