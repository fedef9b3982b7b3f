#pragma once
// For benchmarks that time whole processes on both sides: a step's seconds,
// the median of repetitions, a program of the suite started as a user starts
// it (offscreen, settings in the benchmark's folder), a Python script as a
// whole process or by the time it prints, and the measurement file decoded in
// Python (the inflated stream's blocks, the data records as one numpy table).
#include "bench/BenchFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

inline double BenchSeconds(const std::function<void()>& f)
{
    const auto t = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

inline double BenchMedian(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs a command; false when it failed.
inline bool BenchShell(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

// The settings folders of the programs a benchmark starts, under Dir.
inline std::string BenchProgramEnv(const std::string& Dir)
{
    return "QT_QPA_PLATFORM=offscreen HOME=" + Dir + "/home QIR_CONFIG_HOME=" + Dir + "/config XDG_RUNTIME_DIR=" +
           Dir + "/run ";
}

// A program of the suite as a whole process, its settings under Dir (the
// folders made by the caller); false when it did not end with ExitCode.
// PeakBytes: where its peak resident memory goes.
inline bool RunBenchProgram(const std::string& Dir, const std::string& exe, const std::string& args, int ExitCode,
                            double* PeakBytes = nullptr)
{
    // The shell becomes the program (exec), so its usage is the program's.
    const std::string cmd = BenchProgramEnv(Dir) + "exec " + exe + " " + args + " > /dev/null 2>&1";
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage use {};
    if (wait4(pid, &status, 0, &use) != pid) return false;
    if (PeakBytes) *PeakBytes = static_cast<double>(use.ru_maxrss) * 1024;
    return WIFEXITED(status) && WEXITSTATUS(status) == ExitCode;
}

// A script under Dir as a whole process, start-up and imports included; -1
// when it failed.
inline double PythonProcessSeconds(const std::string& Dir, const std::string& script, const std::string& args)
{
    bool ok = true;
    const double s =
        BenchSeconds([&] { ok = BenchShell(BenchPython() + " " + Dir + "/" + script + " " + args + " > /dev/null"); });
    return ok ? s : -1;
}

// A script's own times (it prints them first, one a line); none when it
// failed.
inline std::vector<double> PythonSecondsList(const std::string& Dir, const std::string& script, const std::string& args)
{
    const std::string out = Dir + "/py.txt";
    if (!BenchShell(BenchPython() + " " + Dir + "/" + script + " " + args + " > " + out)) return {};
    std::ifstream in(out);
    std::vector<double> seconds;
    for (double s; in >> s;) seconds.push_back(s);
    return seconds;
}

// A script's own time (it prints it first); -1 when it failed.
inline double PythonSeconds(const std::string& Dir, const std::string& script, const std::string& args)
{
    const std::vector<double> s = PythonSecondsList(Dir, script, args);
    return s.empty() ? -1 : s.front();
}

// decode(name, n): the blocks other than data as (type, body), and the data
// records of n channels as one table with fields 't' and 'v'.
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
    "    return blocks, np.concatenate(parts)\n"
    // write(name, blocks, recs): the blocks, then recs in data blocks of at
    // most 10000 bytes, deflated at level 1 as the suite writes.
    "def write(name, blocks, recs):\n"
    "    z = zlib.compressobj(1)\n"
    "    parts = [z.compress(struct.pack('<HH', typ, len(body)) + body) for typ, body in blocks]\n"
    "    per = 10000 // recs.itemsize\n"
    "    for s in range(0, len(recs), per):\n"
    "        body = recs[s:s + per].tobytes()\n"
    "        parts.append(z.compress(struct.pack('<HH', 8, len(body)) + body))\n"
    "    parts.append(z.flush())\n"
    "    open(name, 'wb').write(b''.join(parts))\n";

// The variables of the MAT export of the bench file (8 channels) around the
// 9 x N matrix q, as the dictionary v for scipy's savemat.
inline const char* const cPythonMatVariables =
    "cell = lambda l: np.array(l, dtype=object).reshape(-1, 1)\n"
    "v = {'InfoCreator': 'qir2mat.exe V1.00.00', 'InfoStartTime': '2012-05-22 12:00:00',\n"
    "     'InfoStartTime_2000_01_01': 4525.5, 'InfoModuls': cell(['M%d' % c for c in range(8)]),\n"
    "     'InfoSN': cell([''] + ['0'] * 8), 'InfoChannelNames': cell(['time'] + ['C%d' % c for c in range(8)]),\n"
    "     'InfoChannelUnits': cell(['s'] + ['V%d' % c for c in range(8)]), 'QIR': q}\n";

// One row of a ratio table: ours against theirs, the times of each repetition.
struct TBenchRow {
    const char* Name;
    const char* Other;
    std::vector<double> Ours, Theirs;
    const char* Baseline; // the ratios measured before
    double Goal;          // the ratio to reach at most
};

// The table of the rows' medians, their ratios and whether each met its goal.
inline void PrintBenchRows(const std::vector<TBenchRow>& rows)
{
    std::printf("%-24s %9s  %-36s %9s  %6s  %-10s %5s\n", "what", "ours s", "against", "their s", "ratio", "baseline",
                "goal");
    for (const TBenchRow& r : rows) {
        const double ours = BenchMedian(r.Ours), theirs = BenchMedian(r.Theirs);
        if (r.Ours.empty() || theirs <= 0) {
            std::printf("%-24s %9s  %-36s %9s  (not measured: %s)\n", r.Name, "-", r.Other, "-",
                        r.Ours.empty() ? "the program is not built" : "Python or its modules missing");
            continue;
        }
        const double ratio = ours / theirs;
        std::printf("%-24s %9.3f  %-36s %9.3f  %6.2f  %-10s %5.2f %s\n", r.Name, ours, r.Other, theirs, ratio,
                    r.Baseline, r.Goal, ratio <= r.Goal ? "met" : "MISSED");
    }
}
