#pragma once
// The measurement file the export benchmarks read: a creator, a start time,
// module, channel and unit names, and Records records of Channels sine values
// one second apart; and the system's Python for the comparisons.
#include "datafile/uDataFile1V0.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

inline float BenchValue(long i, int c) { return static_cast<float>(std::sin(i * 0.001 + c) * 100.0); }

inline void WriteBenchQir(const std::string& file, long Records, int Channels)
{
    auto f = TDataFile::CreateSave(file);
    f->NewBlock(btCreator);
    f->WriteString("qir_bench.exe");
    f->WriteWord(1);
    f->WriteWord(0);
    f->WriteBlock();
    f->NewBlock(btStart);
    f->WriteDouble(4525.5);
    f->WriteBlock();
    for (Word type : {btModule, btChannel, btUnit}) {
        f->NewBlock(type);
        for (int c = 0; c < Channels; ++c) f->WriteString((type == btModule ? "M" : type == btChannel ? "C" : "V") + std::to_string(c));
        f->WriteBlock();
    }
    f->NewBlock(btData);
    std::vector<float> v(static_cast<std::size_t>(Channels));
    for (long i = 0; i < Records; ++i) {
        for (int c = 0; c < Channels; ++c) v[static_cast<std::size_t>(c)] = BenchValue(i, c);
        f->WriteRecord(i / 86400.0, v.data(), v.size());
    }
    if (f->BlockSize() > 0) f->WriteBlock();
    f->Commit();
}

inline std::string BenchPython()
{
    for (const char* p : {"/usr/bin/python3", "/usr/local/bin/python3"})
        if (std::filesystem::exists(p)) return p;
    return "python3";
}
