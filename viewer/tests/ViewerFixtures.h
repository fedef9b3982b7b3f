#pragma once
// Measurement files for the viewer tests, written with TDataFile, and a
// private temporary folder per test.
#include "datafile/uDataFile1V0.h"
#include "foundation/uDateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

} // namespace vfix
