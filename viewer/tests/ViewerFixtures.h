#pragma once
// Measurement files for the viewer tests, written with TDataFile, and a
// private temporary folder per test.
#include "datafile/uDataFile1V0.h"
#include "foundation/uDateTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

namespace vfix {

namespace fs = std::filesystem;

class TTempDir {
public:
    TTempDir()
    {
        std::string tmpl = (fs::path(::testing::TempDir()) / "qirviewXXXXXX").string();
        if (mkdtemp(tmpl.data())) FDir = tmpl;
    }
    ~TTempDir()
    {
        std::error_code ec;
        if (!FDir.empty()) fs::remove_all(FDir, ec);
    }
    std::string File(const std::string& name) const { return (fs::path(FDir) / name).string(); }

private:
    std::string FDir;
};

// One record: time in days after the start, one value per channel.
struct TRec {
    double t;
    std::vector<float> v;
};

// A logger's download as its reader writes it: the start in device ticks
// (1/1024000 s) with a fraction of a second, each record IntervalS seconds
// after the one before, its time the ticks after the start turned into days,
// which is not exact in binary (20 steps of 10 s come back a hair below 200 s).
inline constexpr int64_t cDownloadStartTicks = int64_t(8000) * 86400 * 1024000 + 379904;
inline double DownloadStart() { return TicksToDays(cDownloadStartTicks); }
inline std::vector<TRec> DownloadRecords(int Count, int IntervalS)
{
    std::vector<TRec> recs;
    for (int k = 0; k < Count; ++k)
        recs.push_back({TicksToDays(int64_t(k) * IntervalS * 1024000), {static_cast<float>(k)}});
    return recs;
}

// A file with the usual blocks: creator, start, modules, channels, units, then
// the caller's extra blocks, then the data records (one block per call of Data).
class TQirWriter {
public:
    explicit TQirWriter(const std::string& path) : F(TDataFile::CreateSave(path)) {}
    // A fixture writes what it was given, also without Close.
    ~TQirWriter()
    {
        try {
            if (F) F->Commit();
        } catch (...) {
        }
    }
    TQirWriter(TQirWriter&&) = default;
    TQirWriter& Strings(Word type, const std::vector<std::string>& items)
    {
        F->NewBlock(type);
        for (const auto& s : items) F->WriteString(s);
        F->WriteBlock();
        return *this;
    }
    TQirWriter& Creator(const std::string& name)
    {
        F->NewBlock(btCreator);
        F->WriteString(name);
        F->WriteWord(1);
        F->WriteWord(2);
        F->WriteBlock();
        return *this;
    }
    TQirWriter& Start(double days)
    {
        F->NewBlock(btStart);
        F->WriteDouble(days);
        F->WriteBlock();
        return *this;
    }
    // Channels: module names, channel names, units.
    TQirWriter& Channels(const std::vector<std::string>& modules, const std::vector<std::string>& names,
                         const std::vector<std::string>& units)
    {
        Strings(btModule, modules);
        Strings(btChannel, names);
        return Strings(btUnit, units);
    }
    struct TLimit {
        Word alarm, record;
        float l1, l2;
    };
    TQirWriter& Limits(const std::vector<TLimit>& l)
    {
        F->NewBlock(btLimits);
        for (const auto& x : l) {
            F->WriteWord(x.alarm);
            F->WriteWord(x.record);
            F->WriteSingle(x.l1);
            F->WriteSingle(x.l2);
        }
        F->WriteBlock();
        return *this;
    }
    TQirWriter& Validated()
    {
        F->NewBlock(btValidated);
        for (int i = 0; i < 4; ++i) F->WriteLongint(0);
        F->WriteString("");
        F->WriteBlock();
        return *this;
    }
    // One data block; extraBytes (even) are appended after the records (a record cut short).
    TQirWriter& Data(const std::vector<TRec>& recs, int extraBytes = 0)
    {
        F->NewBlock(btData);
        for (const auto& r : recs) {
            F->WriteDouble(r.t);
            for (float v : r.v) F->WriteSingle(v);
        }
        for (int i = 0; i < extraBytes / 2; ++i) F->WriteSmallint(0x0101);
        F->WriteBlock();
        return *this;
    }
    void Close() { F->Commit(); }
    TDataFile& File() { return *F; }

private:
    std::unique_ptr<TDataFile> F;
};

// A measurement file whose compressed stream repeats one data block Repeats
// times: after a full flush the compressor starts afresh, so the block's bytes
// are the same each time and are written once per copy. The stream ends
// without its trailer, which the reader takes as a premature end.
inline std::uintmax_t WriteInflatingFile(const std::string& Path, int Channels, int Records, long Repeats)
{
    auto put16 = [](std::string& b, unsigned v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    };
    auto block = [&](unsigned type, const std::string& payload) {
        std::string b;
        put16(b, type);
        put16(b, unsigned(payload.size()));
        return b + payload;
    };
    auto str = [&](const std::string& t) {
        std::string b;
        put16(b, unsigned(t.size()));
        return b + t;
    };
    std::string head = block(btHeader, str("TAVORINDO") + std::string("\x01\0\0\0", 4));
    std::string names;
    for (int k = 0; k < Channels; ++k) names += str("K" + std::to_string(k));
    head += block(btModule, names);
    std::string recs;
    for (int r = 0; r < Records; ++r) {
        double t = 0; // alike records: the block compresses to almost nothing
        recs.append(reinterpret_cast<const char*>(&t), 8);
        for (int k = 0; k < Channels; ++k) {
            float v = 20.5f + k;
            recs.append(reinterpret_cast<const char*>(&v), 4);
        }
    }
    std::string data = block(btData, recs);

    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    auto deflateFlushed = [&](const std::string& in) {
        std::string out(deflateBound(&z, in.size()) + 64, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = uInt(in.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        EXPECT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
        out.resize(out.size() - z.avail_out);
        return out;
    };
    std::string zHead = deflateFlushed(head);
    std::string zData = deflateFlushed(data);
    EXPECT_EQ(deflateFlushed(data), zData); // the copies are alike
    deflateEnd(&z);
    std::ofstream f(Path, std::ios::binary);
    f.write(zHead.data(), long(zHead.size()));
    for (long i = 0; i < Repeats; ++i) f.write(zData.data(), long(zData.size()));
    f.close();
    return std::uintmax_t(data.size()) * std::uintmax_t(Repeats);
}

} // namespace vfix
