// The cutter family on arbitrary block streams: the first byte picks the
// selection (bit 0: no list; bits 1-3: rows, bits 4-7: their check marks);
// the rest is the decompressed block stream after a valid header block. Each
// input is scanned, cut into a measurement file, stretched, and exported to a
// MAT file, which must walk as a MAT file.
#include "datafile/uDataFile1V0.h"
#include "tools/cutter/uCutterThread.h"
#include "tools/mat/tests/MatReader.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string TempPath(const char* tag)
{
    std::string dir = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
    return dir + "/fuzz_cutter_" + std::to_string(getpid()) + tag;
}

void WriteCompressed(const std::string& path, const std::vector<uint8_t>& raw)
{
    uLongf n = compressBound(raw.size());
    std::vector<uint8_t> z(n);
    if (compress2(z.data(), &n, raw.data(), raw.size(), 1) != Z_OK) abort();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    fwrite(z.data(), 1, n, f);
    fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const std::string in = TempPath(".qir"), out = TempPath("_out.qir"), mat = TempPath(".mat");
    // Header block: Word type 0, Word length, String "TAVORINDO", Word 1, Word 0.
    std::vector<uint8_t> raw = {0, 0, 15, 0, 9, 0, 'T', 'A', 'V', 'O', 'R', 'I', 'N', 'D', 'O', 1, 0, 0, 0};
    raw.insert(raw.end(), data + 1, data + size);
    WriteCompressed(in, raw);

    std::optional<std::vector<bool>> sel;
    if (!(data[0] & 1)) {
        sel.emplace();
        for (int i = 0; i < (data[0] >> 1 & 7); ++i) sel->push_back(data[0] >> (4 + i % 4) & 1);
    }
    auto times = std::make_shared<TCutTimes>();
    TCutter scan(cmOnlyRead, in, "", times, std::nullopt);
    scan.Run();
    times->FirstTime = -1e12;
    times->LastTime = 1e12;
    TCutter cut(cmCut, in, out, times, sel, coQir);
    cut.Run();
    // The time stretch: its scan, then every record scaled.
    TCutter stretchScan(cmOnlyRead, in, "", times, std::nullopt, coStretch);
    stretchScan.Run();
    times->FirstTime = 1.5;
    TCutter stretch(cmCut, in, out, times, std::nullopt, coStretch);
    stretch.Run();
    times->FirstTime = -1e12;
    times->LastTime = 1e12;
    TCutter exp(cmCut, in, mat, times, sel, coMat);
    if (exp.Run() != cutFailed) {
        try {
            TMatReader::ReadFile(mat);
        } catch (const std::exception&) {
            abort(); // every export must leave a well-formed MAT file
        }
    }
    unlink(in.c_str());
    unlink(out.c_str());
    unlink(mat.c_str());
    return 0;
}
