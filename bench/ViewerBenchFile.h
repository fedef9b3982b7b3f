#pragma once
// The measurement file of the viewer benchmarks: 10 million samples, 1.25
// million records of 8 channels (one of them with a gap every 100000 records,
// one without a value in every seventh), written once into the temporary
// folder and removed at exit.
#include "datafile/uDataFile1V0.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace vbench {

constexpr int cChannels = 8;
constexpr int cRecords = 1250000;

inline const std::string& BenchFile()
{
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / ("viewer_bench_" + std::to_string(getpid()) + ".qir")).string();
        auto f = TDataFile::CreateSave(p);
        f->NewBlock(btStart);
        f->WriteDouble(9000.0);
        f->WriteBlock();
        for (Word type : {btModule, btChannel, btUnit}) {
            f->NewBlock(type);
            for (int k = 0; k < cChannels; ++k) f->WriteString(type == btUnit ? "°C" : "K" + std::to_string(k));
            f->WriteBlock();
        }
        f->NewBlock(btData);
        float v[cChannels];
        for (int r = 0; r < cRecords; ++r) {
            for (int k = 0; k < cChannels; ++k) v[k] = 20.0f + 0.001f * float((r * (k + 3)) % 5000);
            if (r % 100000 == 50000) v[1] = GapValue;
            if (r % 7 == 0) v[7] = NoValue;
            f->WriteRecord(r / 86400.0, v, cChannels);
        }
        if (f->BlockSize() > 0) f->WriteBlock();
        f->Commit();
        std::atexit([] { std::remove(BenchFile().c_str()); });
        return p;
    }();
    return path;
}

} // namespace vbench
