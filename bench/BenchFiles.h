#pragma once
// The measurement file the export benchmarks read: a creator, a start time,
// module, channel and unit names, and Records records of Channels sine values
// one second apart; the system's Python for the comparisons, with the decoder
// of that file in Python and the variables of the MAT export as scipy writes
// them; and a program of the suite run as a whole process.
#include "datafile/uDataFile1V0.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>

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

// The time f takes, in seconds; and the median of a few such times.
inline double Seconds(const std::function<void()>& f)
{
    const auto t = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The measurement file in Python: the inflated stream's blocks, the data
// blocks' records as one numpy table (decode(name, channels)).
inline const char* const cPythonQirDecoder =
    "import sys, time, zlib, struct, numpy as np\n"
    "def decode(name, n):\n"
    "    raw = zlib.decompress(open(name, 'rb').read())\n"
    "    rec = np.dtype([('t', '<f8'), ('v', '<f4', (n,))])\n"
    "    parts, blocks, p = [], [], 0\n"
    "    while p + 4 <= len(raw):\n"
    "        typ, size = struct.unpack_from('<HH', raw, p); p += 4\n"
    "        body = raw[p:p + size]; p += size\n"
    "        if typ == 8: parts.append(np.frombuffer(body, rec, len(body) // rec.itemsize))\n"
    "        else: blocks.append((typ, body))\n"
    "    return blocks, np.concatenate(parts)\n";

// The variables of the MAT export of the bench file (8 channels) around the
// 9 x N matrix q, as the dictionary v for scipy's savemat.
inline const char* const cPythonMatVariables =
    "cell = lambda l: np.array(l, dtype=object).reshape(-1, 1)\n"
    "v = {'InfoCreator': 'qir2mat.exe V1.00.00', 'InfoStartTime': '2012-05-22 12:00:00',\n"
    "     'InfoStartTime_2000_01_01': 4525.5, 'InfoModuls': cell(['M%d' % c for c in range(8)]),\n"
    "     'InfoSN': cell([''] + ['0'] * 8), 'InfoChannelNames': cell(['time'] + ['C%d' % c for c in range(8)]),\n"
    "     'InfoChannelUnits': cell(['s'] + ['V%d' % c for c in range(8)]), 'QIR': q}\n";

// A program of the suite as a whole process, on the offscreen platform with
// its settings in Dir (which has the folders home, config and run); false
// when it did not end with ExitCode.
inline bool RunBenchProgram(const std::string& Dir, const std::string& Exe, const std::string& Args, int ExitCode)
{
    const std::string env = "QT_QPA_PLATFORM=offscreen HOME=" + Dir + "/home QIR_CONFIG_HOME=" + Dir +
                            "/config XDG_RUNTIME_DIR=" + Dir + "/run ";
    const int rc = std::system((env + Exe + " " + Args + " > /dev/null 2>&1").c_str());
    return WIFEXITED(rc) && WEXITSTATUS(rc) == ExitCode;
}
