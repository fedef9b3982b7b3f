#pragma once
// The measurement file of the viewer benchmarks: 10 million samples, 1.25
// million records of 8 channels (one of them with a gap every 100000 records,
// one without a value in every seventh), and the file of the most channels,
// each written once into the temporary folder and removed at exit.
#include "datafile/uDataFile1V0.h"
#include "foundation/uThreads.h"
#include "viewer/FileThread.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace vbench {

constexpr int cChannels = 8;
constexpr int cRecords = 1250000;

// A measurement file in the temporary folder (Stem and the process id): the
// start, Channels module, channel and unit names, then what Data writes.
// Removed at exit.
inline std::string WriteBenchFile(const std::string& Stem, int Channels,
                                  const std::function<std::string(Word Type, int Channel)>& Name,
                                  const std::function<void(TDataFile&)>& Data)
{
    static std::vector<std::string> written;
    static const bool removed = (std::atexit([] {
                                     for (const std::string& w : written) std::remove(w.c_str());
                                 }),
                                 true);
    (void)removed;
    std::string p = (std::filesystem::temp_directory_path() / (Stem + std::to_string(getpid()) + ".qir")).string();
    auto f = TDataFile::CreateSave(p);
    f->NewBlock(btStart);
    f->WriteDouble(9000.0);
    f->WriteBlock();
    for (Word type : {btModule, btChannel, btUnit}) {
        f->NewBlock(type);
        for (int k = 0; k < Channels; ++k) f->WriteString(Name(type, k));
        f->WriteBlock();
    }
    Data(*f);
    f->Commit();
    written.push_back(p);
    return p;
}

inline const std::string& BenchFile()
{
    static const std::string path = WriteBenchFile(
        "viewer_bench_", cChannels,
        [](Word type, int k) { return type == btUnit ? std::string("°C") : "K" + std::to_string(k); },
        [](TDataFile& f) {
            f.NewBlock(btData);
            float v[cChannels];
            for (int r = 0; r < cRecords; ++r) {
                for (int k = 0; k < cChannels; ++k) v[k] = 20.0f + 0.001f * float((r * (k + 3)) % 5000);
                if (r % 100000 == 50000) v[1] = GapValue;
                if (r % 7 == 0) v[7] = NoValue;
                f.WriteRecord(r / 86400.0, v, cChannels);
            }
            if (f.BlockSize() > 0) f.WriteBlock();
        });
    return path;
}

// A file of the most channels a file holds (one record of 16,381 singles fills
// a block) with a few records: what makes the viewer's chart, legend and
// teardown large.
constexpr int cWideChannels = 16381;

inline const std::string& WideBenchFile()
{
    static const std::string path = WriteBenchFile(
        "viewer_bench_wide_", cWideChannels,
        [](Word type, int k) { return type == btChannel ? std::string(1, char('A' + k % 26)) : std::string("M"); },
        [](TDataFile& f) {
            std::vector<float> v(cWideChannels);
            for (int r = 0; r < 10; ++r) {
                f.NewBlock(btData);
                for (int k = 0; k < cWideChannels; ++k) v[size_t(k)] = float(k % 100 + r);
                f.WriteRecord(r / 86400.0, v.data(), cWideChannels);
                f.WriteBlock();
            }
        });
    return path;
}

// The file read with TDataFile alone: every time and value decoded, nothing
// kept. The samples read.
inline std::size_t DecodeAlone(const std::string& File, double& Sum)
{
    auto f = TDataFile::CreateLoad(File);
    if (!f->IsLoadOk()) return 0;
    int channels = 0;
    std::size_t samples = 0;
    while (f->ReadBlock()) {
        if (f->BlockType() == btModule) {
            while (f->BlockPos() + 1 < f->BlockSize()) {
                f->ReadString();
                ++channels;
            }
        } else if (f->BlockType() == btData) {
            while (f->BlockPos() + 1 < f->BlockSize()) {
                Sum += f->ReadDouble();
                for (int k = 0; k < channels; ++k) Sum += f->ReadSingle() == 0 ? 1 : 0;
                samples += channels;
            }
        }
    }
    return samples;
}

// The file loaded into a new model through the loader thread, every answer
// handed to this thread as the window receives them (SetMainThread first).
// True when the load completed. The model is left to the caller, so letting
// go of it is no part of a timed load.
inline bool LoadThroughThread(const std::string& File, std::unique_ptr<TDataBase>& Model)
{
    Model = std::make_unique<TDataBase>(nullptr, nullptr);
    TDataBase& db = *Model;
    bool bFinal = false, bComplete = false;
    FileLoadStart(db, File);
    TFileThread::Create(db, [&](int Index, const std::string&) {
        if (Index >= 0) return;
        bFinal = true;
        bComplete = Index == faCOMPLETE;
        if (bComplete) FileLoadComplete(db, ".qis", "");
    });
    while (!bFinal) CheckSynchronize(100);
    return bComplete;
}

} // namespace vbench
