#pragma once
// Synthetic fast-data streams of a QirTa memory, as the page decoder hands them
// to TFastData: block headers with their time stamp and running sample number,
// each followed by its lines. Values count up from 1 over the whole stream (+ the
// column index per column), so the order of the samples shows in the output.
#include <cstdint>
#include <vector>

#include "device/uFastDataQirTa.h"

namespace sim {

class TFastStream {
public:
    explicit TFastStream(int Columns = 4, int16_t FirstValue = 1) : FColumns(Columns), FValue(FirstValue) {}

    // One block of Pre pre-trigger lines and Post lines after them; No is the
    // number of the first line after the pre-trigger part, Time its time.
    // Ctrl bit 1 starts a shock event; Dt2 the block duration in thousandths.
    TFastStream& Block(uint32_t No, int64_t Time, int Pre, int Post, uint8_t Ctrl = 0, int16_t Dt2 = 0);
    // The lines of the last block go on (on the next memory page): a header with
    // the same number that LinkBlock takes, then Lines more lines.
    TFastStream& Link(int Lines);

    // Feeds everything to Fast: NewBlock or LinkBlock, then AddData per line.
    void Feed(TFastData& Fast) const;
    int16_t NextValue() const { return FValue; }

private:
    struct TItem {
        bool bHeader;
        bool bLink;
        TFastDataHeader Header;
        TFastDataLine Line;
    };
    void Lines(int Count, int Pre);
    int FColumns;
    int16_t FValue;
    std::vector<TItem> FItems;
    TFastDataHeader FLast;
};

} // namespace sim
