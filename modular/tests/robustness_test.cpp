// Every decoder on pages from the outside: cut at every length, with empty
// masks and with garbage, decoding ends and reads nothing beyond the page
// (the sanitizer build checks the reads).
#include "PageBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace modular {
namespace {

using namespace test;

struct TKind {
    TFlavour flavour;
    uint16_t cls, ver;
};

// Together with the header flags these reach every decoder class.
const TKind cKinds[] = {
    {TFlavour::QirKa, 1, 0x100},  {TFlavour::QirKa, 2, 0x100},  {TFlavour::QirKa, 12, 0x120},
    {TFlavour::QirKa, 4, 0x100},  {TFlavour::QirKa, 8, 0x100},  {TFlavour::QirKa, 8, 0x120},
    {TFlavour::QirKa, 9, 0x100},  {TFlavour::QirKa, 11, 0x100}, {TFlavour::QirKa, 13, 0x100},
    {TFlavour::QirKa, 14, 0x100}, {TFlavour::QirKa, 15, 0x100}, {TFlavour::QirKa, 16, 0x100},
    {TFlavour::Zeb, 2, 0x100},    {TFlavour::Zeb, 9, 0x100},    {TFlavour::Zeb, 13, 0x100},
    {TFlavour::Zeb, 100, 0x100},  {TFlavour::Zeb, 101, 0x100},  {TFlavour::Zeb, 102, 0x100},
    {TFlavour::Zeb, 102, 284},    {TFlavour::Zeb, 102, 288},
};

// Decodes a copy of exactly Len bytes of Bytes; the number of samples.
size_t DecodeCopy(const TKind& k, const std::vector<uint8_t>& Bytes, size_t Len)
{
    std::vector<uint8_t> copy(Bytes.begin(), Bytes.begin() + ptrdiff_t(Len));
    std::vector<std::unique_ptr<TPage>> pages;
    pages.push_back(MakePage(k.flavour, k.cls, k.ver, copy));
    for (int i = -1; i <= 40; ++i) pages.back()->GetChannelNameExt(i);
    pages.back()->IsValid();
    auto rec = Decode(std::move(pages));
    for (int c = 0; c < rec->DataChannelCount(); ++c) {
        const TDataChannel& ch = *rec->DataChannel(c);
        for (int i = 0; i < ch.Count(); ++i) EXPECT_TRUE(std::isfinite(ch.GetItem(i).FValue));
    }
    return SampleCount(*rec);
}

TEST(DecoderRobustness, TruncatedZeroMaskAndGarbagePages)
{
    std::mt19937 rng(4711);
    for (const TKind& k : cKinds) {
        for (int trial = 0; trial < 40; ++trial) {
            // Every flag combination, modes 0 and 1 of the valve test, counts in bytes 12-13.
            THeader h;
            h.First = uint8_t(trial % 8);
            h.Group = trial & 1;
            h.Ext = trial & 2;
            h.Mask = trial < 8 ? 0 : uint8_t(rng());
            h.Divider = uint8_t(rng());
            h.Interval = uint16_t(rng());
            TPageBytes p(h);
            p.B(uint8_t(trial % 3 == 0 ? 1 : rng())).B(uint8_t(rng()));
            const size_t len = trial % 4 == 0 ? 1056 : size_t(rng() % 600);
            while (p.Bytes().size() < len) p.B(uint8_t(rng()));
            const auto& bytes = p.Bytes();
            SCOPED_TRACE(testing::Message() << "class " << k.cls << " version " << k.ver << " trial " << trial);
            for (size_t cut = 0; cut <= std::min<size_t>(bytes.size(), 64); ++cut) DecodeCopy(k, bytes, cut);
            const size_t all = DecodeCopy(k, bytes, bytes.size());
            // A row can take one word at the least: no page gives more samples
            // than it has words (plus the header words and digital bits).
            EXPECT_LE(all, bytes.size() * 8);
            if (h.Mask == 0 && k.cls != 15 && k.cls != 9 && k.cls < 100) {
                EXPECT_EQ(all, 0u); // no channel recorded
            }
        }
    }
}

TEST(DecoderRobustness, RowsWithoutWordsDecodeNothing)
{
    THeader h;
    h.Mask = 0;
    TPageBytes p(h);
    p.B(0).B(0).PadTo(1056, 0x11);
    // Mask 0 (electrocardiogram), no analog and no digital channel (inputs module).
    EXPECT_EQ(DecodeCopy({TFlavour::QirKa, 14, 0x100}, p.Bytes(), 1056), 0u);
    EXPECT_EQ(DecodeCopy({TFlavour::QirKa, 15, 0x100}, p.Bytes(), 1056), 0u);
    h.Ext = true;
    TPageBytes q(h);
    q.B(0).B(0).PadTo(1056, 0x11);
    EXPECT_EQ(DecodeCopy({TFlavour::QirKa, 14, 0x100}, q.Bytes(), 1056), 0u);
}

} // namespace
} // namespace modular
