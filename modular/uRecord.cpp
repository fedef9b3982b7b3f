/*
 * Builds a recording's data channels from its pages and then decodes those pages on demand.
 * CreateChannels must come before FillData: it clears the channels and needs the pages, which
 * FillData deletes once read.
 */
#include "modular/uRecord.h"

namespace modular {

void TRecord::CreateChannels(const TChannelInfos& ChannelInfos)
{
    int64_t mask = 0;
    for (int i = 0; i < PageCount(); ++i) mask |= Page(i)->GetChannelMask();
    FDataChannels.Clear();
    FDataChannels.FMask = mask;
    for (int no = 0; no < 64; ++no) {
        if (!(uint64_t(mask) >> no & 1u)) continue;
        auto ch = std::make_unique<TDataChannel>(no);
        if (no < int(ChannelInfos.size())) {
            const TChannelInfo& info = ChannelInfos[size_t(no)];
            const std::string ext = PageCount() > 0 ? Page(0)->GetChannelNameExt(no) : std::string();
            ch->Init(info.FName + ext, info.FUnit, info.GetMul());
        }
        FDataChannels.Add(std::move(ch));
    }
}

bool TRecord::SomeChannelDry() const
{
    if (DataChannelCount() == 0) return true;
    for (int i = 0; i < DataChannelCount(); ++i)
        if (DataChannel(i)->Count() == 0) return true;
    return false;
}

void TRecord::FillData()
{
    // Stops as soon as every channel holds a sample; a channel that never gets one makes the loop
    // use up all pages.
    while (PageCount() > 0 && SomeChannelDry()) {
        Page(0)->ReadData(FDataChannels);
        FPages.Delete(0);
    }
}

bool TRecord::IsEmpty() const
{
    if (PageCount() > 0) return false;
    for (int i = 0; i < DataChannelCount(); ++i)
        if (DataChannel(i)->Count() > 0) return false;
    return true;
}

} // namespace modular
