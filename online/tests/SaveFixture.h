/*
 * Unpacks a saved file into typed blocks and those into records of time and raw curve bits, so
 * tests can check the bytes without the program's own reader. The fixture supplies the other end:
 * two channels, a chart with their points, and settings over both. Its Save runs a real save
 * thread and collects the messages posted to the window's queue; the written file can then go
 * through Blocks and on to Types, DataSizes or Records.
 */
#pragma once
// Reading back what the online save wrote (every block, empty ones too, with
// zlib alone), and a window's state after two channels were polled.
#include "datafile/tests/TempDirTest.h"
#include "datafile/uDataFile1V0.h"
#include "foundation/uThreads.h"
#include "online/tests/FakeChart.h"
#include "online/uSaveFileThread.h"
#include "online/uSettings.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace onlinetest {

using namespace online;

// The fraction is a quarter of a day, 06:00, which a double holds exactly.
inline constexpr double cStart = 46000.25; // a date-time in 2025


struct TBlock {
    Word Type;
    std::string Payload;
};

// Every block of the stream, empty ones too, read with zlib alone.
inline std::vector<TBlock> Blocks(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string z((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string raw;
    z_stream s{};
    EXPECT_EQ(inflateInit(&s), Z_OK);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.data()));
    s.avail_in = static_cast<uInt>(z.size());
    char buf[65536];
    int rc = Z_OK;
    // Each pass empties up to 64 KiB of output. A truncated or empty file makes inflate return
    // Z_BUF_ERROR once it can get no further, so the loop ends and the check for Z_STREAM_END
    // fails.
    while (rc == Z_OK) {
        s.next_out = reinterpret_cast<Bytef*>(buf);
        s.avail_out = sizeof buf;
        rc = inflate(&s, Z_NO_FLUSH);
        raw.append(buf, sizeof buf - s.avail_out);
    }
    inflateEnd(&s);
    EXPECT_EQ(rc, Z_STREAM_END);
    std::vector<TBlock> r;
    // A block is a two-byte type, a two-byte payload length and the payload: with length 16 the
    // next block starts 20 bytes on. Fewer than four bytes left at the end are ignored.
    for (std::size_t p = 0; p + 4 <= raw.size();) {
        Word t, n;
        std::memcpy(&t, raw.data() + p, 2);
        std::memcpy(&n, raw.data() + p + 2, 2);
        // If the length reaches past the end, substr returns just the bytes there are, so a
        // cut-off block shows as a short payload.
        r.push_back({t, raw.substr(p + 4, n)});
        p += 4 + n;
    }
    return r;
}

inline std::vector<Word> Types(const std::vector<TBlock>& b)
{
    std::vector<Word> r;
    for (const TBlock& x : b) r.push_back(x.Type);
    return r;
}

// An empty data block counts too, as a 0 in the list.
inline std::vector<std::size_t> DataSizes(const std::vector<TBlock>& b)
{
    std::vector<std::size_t> r;
    for (const TBlock& x : b)
        if (x.Type == btData) r.push_back(x.Payload.size());
    return r;
}

// The records of every data block: time in days, then the raw bits per curve.
struct TRecord {
    double Days;
    std::vector<uint32_t> Bits;
};
inline std::vector<TRecord> Records(const std::vector<TBlock>& b, std::size_t nCurves)
{
    std::vector<TRecord> r;
    for (const TBlock& x : b) {
        if (x.Type != btData) continue;
        // Two curves make 16 bytes a record, so a payload of 48 bytes holds three. nCurves must
        // match the saved file, or times and values are read from the wrong offsets.
        const std::size_t size = 8 + 4 * nCurves;
        EXPECT_EQ(x.Payload.size() % size, 0u);
        for (std::size_t p = 0; p + size <= x.Payload.size(); p += size) {
            TRecord rec;
            std::memcpy(&rec.Days, x.Payload.data() + p, 8);
            for (std::size_t k = 0; k < nCurves; ++k) {
                uint32_t v;
                std::memcpy(&v, x.Payload.data() + p + 8 + 4 * k, 4);
                rec.Bits.push_back(v);
            }
            r.push_back(rec);
        }
    }
    return r;
}

// Gives the form TRecord keeps, so a test compares values bit for bit; even a NaN can be matched,
// which == on floats could not do.
inline uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

inline TSaveCurve Curve(const std::string& sChannel, std::vector<TChartPoint> Points)
{
    TSaveCurve c;
    c.sModulName = "QIR4711";
    c.sChannelName = sChannel;
    c.sUnitName = "°C";
    c.SN = 4711;
    c.ModulClass = 0x6606;
    c.ModulVersion = 0x0312;
    c.Points = std::move(Points);
    return c;
}

// n points one second apart from x = 0.
inline std::vector<TChartPoint> Every(int n, double dx = 1, double y0 = 0)
{
    std::vector<TChartPoint> p;
    // Only x is scaled by dx; y always rises by 1. Every(3, 2, 10) gives (0, 10), (2, 11), (4,
    // 12).
    for (int i = 0; i < n; ++i) p.push_back({i * dx, y0 + i});
    return p;
}


// A window's state after two channels were polled for a while.
class SaveThreadTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        TTempDirTest::SetUp();
        const char* names[2][3] = {{"QIR4711", "T", "°C"}, {"QIR4711", "RH", "%rH"}};
        for (auto& n : names) {
            auto* ch = new online_crc8::TChannel;
            ch->sModulName = n[0];
            ch->sChannelName = n[1];
            ch->sUnitName = n[2];
            ch->sTitle = std::string(n[0]) + ", " + n[1];
            ch->SN = 4711;
            ch->ModulClass = 0x6606;
            ch->ModulVersion = 0x0312;
            // The same object goes into both lists, so at most one of them may delete it.
            All.Add(ch);
            Used.Add(ch);
        }
        for (int i = 0; i < 20; ++i) {
            Chart.Series[0].Points.push_back({i * 2.0, 20 + i * 0.25});
            // The second series has a point at every other time only: 10 points at x = 0, 4 to 36
            // against 20 at x = 0, 2 to 38. At x = 2 just the first one has a value.
            if (i % 2 == 0) Chart.Series[1].Points.push_back({i * 2.0, 40.0 + i});
        }
        Chart.Series[1].VertAxis = caRight;
        Chart.Series[1].sFormat = "0";
        Settings.StartTime = cStart;
        Settings.Title().Value = "Hall";
    }
    void TearDown() override
    {
        // Comes before the base class's teardown and the end of the members, since a save thread
        // still running works with this fixture's window.
        WaitForThreadsToEnd(60000);
        TTempDirTest::TearDown();
    }
    // Starts a save and returns its messages up to the last one (done or error).
    std::vector<TMessage> Save(const std::string& file, bool bCancelled = false)
    {
        auto* t = new TSaveFileThread(Window.Handle());
        t->sDeviceName = "Hall 3";
        t->ProgramFile = "qirta_online";
        // Requested before Start, so the thread is cancelled from the outset and the outcome does
        // not depend on timing.
        if (bCancelled) t->Terminate();
        t->Start(Settings, file);
        std::vector<TMessage> r;
        TMessage m;
        // When the wait gives up, the list ends without tmDONE or tmERROR, so a test should check
        // its last message.
        while (Window.Queue().Wait(m, 60000)) {
            r.push_back(m);
            if (m.wParam == tmDONE || m.wParam == tmERROR) break;
        }
        return r;
    }
    online_crc8::TChannelList All{true};
    online_crc8::TChannelList Used{false};
    TFakeChart Chart{2};
    TFakeTimer Timer;
    // Takes the addresses of the chart, the list and the timer, which are therefore declared above
    // it and outlive it.
    TSettings Settings{&Chart, &Used, &Timer};
    TQueueWindow Window;
};


} // namespace onlinetest
