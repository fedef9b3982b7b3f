/*
 * Collects block headers and numbered lines in a list and replays them in order into a TFastData;
 * replaying leaves the list intact, so it can be repeated.
 */
#include "sim/SimFastData.h"

namespace sim {

TFastStream& TFastStream::Block(uint32_t No, int64_t Time, int Pre, int Post, uint8_t Ctrl, int16_t Dt2)
{
    TItem h{true, false, {}, {}};
    h.Header.ctrl = Ctrl;
    h.Header.no = No;
    h.Header.time = Time;
    h.Header.dt2 = Dt2;
    FLast = h.Header;
    FItems.push_back(h);
    Lines(Pre + Post, Pre);
    return *this;
}

TFastStream& TFastStream::Link(int Count)
{
    // Repeats the header stored by the last Block, so a Block has to come first.
    FItems.push_back({true, true, FLast, {}});
    Lines(Count, 0);
    return *this;
}

void TFastStream::Lines(int Count, int Pre)
{
    for (int i = 0; i < Count; ++i) {
        TItem l{false, false, {}, {}};
        for (int c = 0; c < FColumns && c < 4; ++c) {
            l.Line.valid[c] = true;
            l.Line.ch[c] = static_cast<int16_t>(FValue + c);
        }
        l.Line.pretrigger = i < Pre;
        FItems.push_back(l);
        ++FValue;
    }
}

void TFastStream::Feed(TFastData& Fast) const
{
    for (const TItem& it : FItems) {
        // A link header that LinkBlock turns down is passed to NewBlock instead.
        if (!it.bHeader) Fast.AddData(it.Line);
        else if (!it.bLink || !Fast.LinkBlock(it.Header)) Fast.NewBlock(it.Header);
    }
}

} // namespace sim
