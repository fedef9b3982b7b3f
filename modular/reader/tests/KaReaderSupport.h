#pragma once
// The QirKa reader's jobs against the simulated QirKa on a pty, run to their
// end from a test (or the benchmark), and what the simulator served, in the
// form the saved files should hold it.
#include <fstream>
#include <iterator>
#include <zlib.h>
#include <memory>
#include <string>
#include <vector>

#include "device/tests/CommTestSupport.h"
#include "foundation/uThreads.h"
#include "modular/reader/uReaderCommThread.h"
#include "modular/reader/uSaveFileThread.h"
#include "sim/SimQirKaRecordings.h"
#include "sim/SimLogger.h"

namespace karead {

// Waits for the end message (done or error) of a job on Msg, serving the
// threads' synchronised calls; an empty message after the deadline.
inline TMessage WaitEnd(TQueueWindow& Win, unsigned Msg, int Seconds = 120)
{
    return commtest::WaitJobEndServing(Win, {}, Seconds * 1000, {}, Msg);
}

// One expected row of a file: its time in ticks and the raw-scaled values
// (NaN where the channel has no sample).
struct TExpectedSample {
    int64_t Time;
    double Value;
};

// The samples of recording Rec of module m of the demo logger, per channel in
// mask order, with the module's decimal points applied.
inline std::vector<std::vector<TExpectedSample>> ExpectedChannels(const sim::TSimQirKa& K, int m, int Rec)
{
    const sim::TSimKaRecording rec = sim::DemoKaRecordings(m)[size_t(Rec)];
    const auto& mod = K.Modules[size_t(m - 1)];
    std::vector<std::vector<TExpectedSample>> out;
    int ch = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (!(rec.Mask >> bit & 1)) continue;
        std::vector<TExpectedSample> s;
        modular::TChannelInfo info;
        info.FDecimalPoint = mod.Channels[size_t(bit)].DecimalPoint;
        const double mul = info.GetMul();
        for (size_t r = 0; r < rec.Rows.size(); ++r)
            s.push_back({(rec.StartUnits + int64_t(r) * rec.Interval) * 1000, rec.Rows[r][size_t(ch)] * mul});
        out.push_back(s);
        ++ch;
    }
    return out;
}

// The block types of a measurement file in stream order, empty blocks
// included (the container's reader stops at those).
inline std::vector<uint16_t> RawBlockTypes(const std::string& FileName)
{
    std::ifstream in(FileName, std::ios::binary);
    const std::vector<uint8_t> z((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> raw(1 << 16);
    z_stream s{};
    inflateInit(&s);
    s.next_in = const_cast<uint8_t*>(z.data());
    s.avail_in = static_cast<uInt>(z.size());
    std::vector<uint8_t> out;
    int rc;
    do {
        s.next_out = raw.data();
        s.avail_out = static_cast<uInt>(raw.size());
        rc = inflate(&s, Z_NO_FLUSH);
        out.insert(out.end(), raw.data(), raw.data() + (raw.size() - s.avail_out));
    } while (rc == Z_OK);
    inflateEnd(&s);
    std::vector<uint16_t> types;
    for (size_t p = 0; p + 4 <= out.size();) {
        types.push_back(uint16_t(out[p] | out[p + 1] << 8));
        p += 4 + size_t(out[p + 2] | out[p + 3] << 8);
    }
    return types;
}

} // namespace karead
