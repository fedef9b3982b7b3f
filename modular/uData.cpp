/*
 * Files samples by position rather than by channel number: a channel's place in FItems is its rank
 * among the set bits of FMask, so channels must be added in ascending bit order.
 */
#include "modular/uData.h"

#include "foundation/uNumbers.h"

namespace modular {

void TDataChannel::Delete(int Index)
{
    if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
}

void TDataChannels::AddData(int AbsChannel, double Value, int64_t Time)
{
    if (AbsChannel < 0 || AbsChannel > 63) return;
    if (!(uint64_t(FMask) >> AbsChannel & 1u)) return;
    // With FMask 0b1010, channel 3 has rank 1.
    const int rank = RankOfBit64(AbsChannel, FMask);
    if (rank < 0 || rank >= Count()) return;
    TDataChannel& ch = *FItems[size_t(rank)];
    ch.Add(TData(Value * ch.FMul, Time));
}

TDataChannel* TDataChannels::GetItem(int Index) const
{
    return Index >= 0 && Index < Count() ? FItems[size_t(Index)].get() : nullptr;
}

TDataChannel& TDataChannels::Add(std::unique_ptr<TDataChannel> Channel)
{
    return *FItems.emplace_back(std::move(Channel));
}

} // namespace modular
