/*
 * Serves sector reads from a byte vector and counts the attempts, so a test can craft a volume
 * byte by byte and see how often it was read.
 */
#pragma once
// A device whose sectors are bytes in memory, for crafted volumes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "readers/cardtool/devices.h"

namespace cardtest {

class TMemoryDevice : public cardtool::TDevice {
public:
    explicit TMemoryDevice(std::vector<uint8_t> bytes, uint16_t bps = 512) : Bytes(std::move(bytes))
    {
        BytesPerSec = bps;
        // Rounds up to whole sectors: 513 bytes at 512 per sector become 1,024, two sectors, the
        // tail zero.
        Bytes.resize((Bytes.size() + bps - 1) / bps * bps);
        TotalSec = uint32_t(Bytes.size() / bps);
        Attr = 1;
    }
    bool ReadSec(int64_t LBA, uint32_t blocks, void* buf, bool) const override
    {
        ++Reads;
        const uint64_t from = uint64_t(LBA) * BytesPerSec, n = uint64_t(blocks) * BytesPerSec;
        if (LBA < 0 || from + n > Bytes.size()) return false;
        std::memcpy(buf, Bytes.data() + from, n);
        return true;
    }
    std::vector<uint8_t> Bytes;
    mutable int Reads = 0;
};

} // namespace cardtest
