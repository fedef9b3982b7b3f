// MAT export of 1 million records x 8 channels against scipy's savemat
// (Debian's python3-scipy), uncompressed on both sides, two rows measured the
// same way on both sides (medians of --runs=N interleaved pairs, default 3):
//   MAT writer alone   the writer (open, the variables, the record matrix
//                      filled record by record as the export fills it, close)
//                      on the 9 x N matrix in memory, against savemat of the
//                      same matrix in memory (timed inside Python, after its
//                      start-up and the matrix built)
//   whole process      qir2mat as a process (start-up, reading the
//                      measurement file, writing the MAT file) against a
//                      Python process that starts, imports numpy and scipy,
//                      reads and decodes the same file and calls savemat
// Both writers put their file on the disk before their time ends (the
// export's close flushes it there; the scripts call fsync), so a write left
// in the page cache is not taken for a faster one.
//   build/bench/qir2mat_bench [--records=N] [--runs=N] [--files=DIR]
// --files=DIR only writes DIR/bench.qir and DIR/savemat.py (which builds the
// same matrix and saves it) for timing the two by hand.
#include "bench/BenchFiles.h"
#include "bench/ProcessBench.h"
#include "foundation/uWinTools1V4.h"
#include "tools/mat/uMat2.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int cChannels = 8;
long gRecords = 1000000;
int gRuns = 3;
std::string gDir;

// Saving v and putting the file on the disk, timed from t on.
const char* const cSaveAndSync =
    "with open(sys.argv[2], 'wb') as f:\n"
    "    scipy.io.savemat(f, v); f.flush(); os.fsync(f.fileno())\n"
    "print(time.perf_counter() - t)\n";

// The same matrix (time in seconds, then the float32 values widened) and the
// same text variables, built in memory; savemat is timed alone.
void WriteScript(const std::string& file)
{
    std::ofstream(file) << "import os, sys, time, numpy as np, scipy.io\n"
                           "n = int(sys.argv[1]); i = np.arange(n)\n"
                           "q = np.empty((9, n)); q[0] = i.astype(np.float64)\n"
                           "for c in range(8): q[c + 1] = (np.sin(i * 0.001 + c) * 100.0).astype(np.float32)\n"
                        << cPythonMatVariables << "t = time.perf_counter()\n"
                        << cSaveAndSync;
}

// The whole job in Python: reading and decoding the file, the matrix, savemat.
void WriteProcessScript(const std::string& file)
{
    std::ofstream(file) << cPythonQirDecoder
                        << "import os, scipy.io\n"
                           "t = time.perf_counter()\n"
                           "blocks, r = decode(sys.argv[1], 8)\n"
                           "q = np.empty((9, len(r))); q[0] = r['t'] * 86400.0; q[1:] = r['v'].T\n"
                        << cPythonMatVariables << cSaveAndSync;
}

// The writer on the matrix in memory (column order, one column per record),
// as the export drives it.
double OurWriter(const std::vector<double>& q, bool& ok)
{
    const std::vector<std::string> modules = {"M0", "M1", "M2", "M3", "M4", "M5", "M6", "M7"};
    std::vector<std::string> sn = {""}, names = {"time"}, units = {"s"};
    for (int c = 0; c < cChannels; ++c) {
        sn.push_back("0");
        names.push_back("C" + std::to_string(c));
        units.push_back("V" + std::to_string(c));
    }
    const std::size_t rows = cChannels + 1;
    return BenchSeconds([&] {
        try {
            MatOpen(gDir + "/ours.mat");
            MatWriteChar("InfoCreator", "qir2mat.exe V1.00.00");
            MatWriteChar("InfoStartTime", "2012-05-22 12:00:00");
            MatWriteScalar("InfoStartTime_2000_01_01", 4525.5);
            MatWriteCell("InfoModuls", modules, cChannels - 1);
            MatWriteCell("InfoSN", sn, cChannels);
            MatWriteCell("InfoChannelNames", names, cChannels);
            MatWriteCell("InfoChannelUnits", units, cChannels);
            MatValues.assign(rows, 0);
            MatBeginMatrix();
            for (const double* col = q.data(); col != q.data() + q.size(); col += rows) {
                std::copy(col, col + rows, MatValues.begin());
                MatWriteRecord();
            }
            MatEndMatrix();
            MatClose();
        } catch (...) {
            ok = false;
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    std::string files;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--records=", 10) == 0) gRecords = std::atol(argv[i] + 10);
        if (std::strncmp(argv[i], "--runs=", 7) == 0) gRuns = std::max(1, std::atoi(argv[i] + 7));
        if (std::strncmp(argv[i], "--files=", 8) == 0) files = argv[i] + 8;
    }
    SetCommandLine(argc, argv);
    if (!files.empty()) {
        WriteBenchQir(files + "/bench.qir", gRecords, cChannels);
        WriteScript(files + "/savemat.py");
        return 0;
    }
    char tmpl[] = "/tmp/qir2mat-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    gDir = tmpl;
    for (const char* d : {"/home", "/config", "/run"}) std::filesystem::create_directories(gDir + d);
    const std::string qir = gDir + "/bench.qir";
    WriteBenchQir(qir, gRecords, cChannels);
    WriteScript(gDir + "/savemat.py");
    WriteProcessScript(gDir + "/process.py");
    const std::string n = std::to_string(gRecords);

    // The matrix the export builds from the file: time in seconds, then the
    // values widened.
    std::vector<double> q(static_cast<std::size_t>(gRecords) * (cChannels + 1));
    for (long i = 0; i < gRecords; ++i) {
        double* col = q.data() + static_cast<std::size_t>(i) * (cChannels + 1);
        col[0] = static_cast<double>(i);
        for (int c = 0; c < cChannels; ++c) col[c + 1] = static_cast<double>(BenchValue(i, c));
    }

    bool ok = true;
    // Baselines: this benchmark before the MAT writer had a buffer of its own.
    std::vector<TBenchRow> rows = {
        {"MAT writer alone", "scipy savemat, matrix in memory", {}, {}, "1.36-1.38", 1.0},
        {"whole process", "python3: start-up, decoding, savemat", {}, {}, "0.57-0.61", 1.0},
    };
    for (int run = 0; run < gRuns; ++run) {
        rows[0].Ours.push_back(OurWriter(q, ok));
        rows[0].Theirs.push_back(PythonSeconds(gDir, "savemat.py", n + " " + gDir + "/scipy.mat"));
#ifdef QIR2MAT_EXE
        rows[1].Ours.push_back(
            BenchSeconds([&] { ok &= RunBenchProgram(gDir, QIR2MAT_EXE, qir + " " + gDir + "/out.mat 0 " + n, 3); }));
#endif
        rows[1].Theirs.push_back(PythonProcessSeconds(gDir, "process.py", qir + " " + gDir + "/py.mat"));
    }
    std::printf("%ld records x %d channels, median of %d runs\n", gRecords, cChannels, gRuns);
    PrintBenchRows(rows);
    if (!ok) std::printf("a job failed: the figures above are not valid\n");
    std::error_code ec;
    std::filesystem::remove_all(gDir, ec);
    return ok ? 0 : 1;
}
