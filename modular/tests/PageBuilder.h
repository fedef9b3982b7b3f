#pragma once
// Pages of the modular loggers built field by field for the tests: the
// 12-byte header from named fields, then bytes and big-endian words.
#include "modular/uPage.h"
#include "modular/uRecord.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace modular::test {

struct THeader {
    uint8_t First = 0;
    bool Group = false, Ext = false, Start = false;
    uint8_t Ovf = 0;
    uint8_t Mask = 0;
    uint16_t StartPage = 0;
    int Days = 0, Hours = 0, Minutes = 0, Seconds = 0, Fraction = 0;
    uint8_t Divider = 1;
    uint16_t Interval = 1024; // 1 s
};

class TPageBytes {
public:
    explicit TPageBytes(const THeader& h)
    {
        B(uint8_t((h.First & 7) | (h.Group ? 0x08 : 0) | (h.Ext ? 0x10 : 0) | (h.Start ? 0x20 : 0) | h.Ovf << 6));
        B(h.Mask);
        W(h.StartPage);
        const uint64_t t = uint64_t(h.Days) << 27 | uint64_t(h.Hours) << 22 | uint64_t(h.Minutes) << 16 |
                           uint64_t(h.Seconds) << 10 | uint64_t(h.Fraction);
        for (int i = 4; i >= 0; --i) B(uint8_t(t >> (8 * i)));
        B(h.Divider);
        W(h.Interval);
    }
    TPageBytes& B(uint8_t b)
    {
        FBytes.push_back(b);
        return *this;
    }
    TPageBytes& W(int w)
    {
        B(uint8_t(uint16_t(w) >> 8));
        return B(uint8_t(w));
    }
    TPageBytes& Ws(std::initializer_list<int> ws)
    {
        for (int w : ws) W(w);
        return *this;
    }
    // Bytes up to Pos (exclusive) filled with Fill.
    TPageBytes& PadTo(size_t Pos, uint8_t Fill = 0)
    {
        while (FBytes.size() < Pos) B(Fill);
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return FBytes; }

private:
    std::vector<uint8_t> FBytes;
};

// The decoder the reader picks for these bytes, holding them as page No.
inline std::unique_ptr<TPage> MakePage(TFlavour Flavour, uint16_t Class, uint16_t Version,
                                       const std::vector<uint8_t>& Bytes, uint16_t No = 0)
{
    TPage header(Flavour);
    header.New(No, Bytes.data(), std::min(Bytes.size(), TPage::cHeaderSize));
    auto page = header.GetPageClass(Class, Version)(Flavour);
    page->New(No, Bytes.data(), Bytes.size());
    return page;
}

// One recording of the given pages, its channels made (factor 1), decoded.
inline std::unique_ptr<TRecord> Decode(std::vector<std::unique_ptr<TPage>> Pages, const TChannelInfos& Infos = {})
{
    auto rec = std::make_unique<TRecord>();
    for (auto& p : Pages) rec->AddPage(std::move(p));
    rec->CreateChannels(Infos);
    while (rec->PageCount() > 0) {
        rec->Page(0)->ReadData(rec->FDataChannels);
        rec->FPages.Delete(0);
    }
    return rec;
}

inline std::unique_ptr<TRecord> Decode(TFlavour Flavour, uint16_t Class, uint16_t Version,
                                       const TPageBytes& Bytes)
{
    std::vector<std::unique_ptr<TPage>> pages;
    pages.push_back(MakePage(Flavour, Class, Version, Bytes.Bytes()));
    return Decode(std::move(pages));
}

// The samples of absolute channel No as (time, value) pairs; empty when the
// record has no such channel.
inline std::vector<std::pair<int64_t, double>> Samples(const TRecord& Rec, int No)
{
    std::vector<std::pair<int64_t, double>> out;
    for (int i = 0; i < Rec.DataChannelCount(); ++i) {
        const TDataChannel& ch = *Rec.DataChannel(i);
        if (ch.FNo != No) continue;
        for (int k = 0; k < ch.Count(); ++k) out.emplace_back(ch.GetItem(k).FTime, ch.GetItem(k).FValue);
    }
    return out;
}

inline size_t SampleCount(const TRecord& Rec)
{
    size_t n = 0;
    for (int i = 0; i < Rec.DataChannelCount(); ++i) n += size_t(Rec.DataChannel(i)->Count());
    return n;
}

constexpr int64_t cSecond = 1024000; // ticks
using TS = std::vector<std::pair<int64_t, double>>;

} // namespace modular::test
