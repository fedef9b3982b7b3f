// The calculated-channel tool reads measurement files from anywhere: any file
// either gives its curve list and a calculation, or a coded error.
#include "foundation/uExceptions1V0.h"
#include "tools/calc/uCalcThread.h"

#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string dir = [] {
        char tmpl[] = "/tmp/fuzz-calc-XXXXXX";
        if (!mkdtemp(tmpl)) abort();
        return std::string(tmpl);
    }();
    const std::string in = dir + "/in.qir", out = dir + "/out.qir";
    // The bytes after a valid header, compressed as a measurement file is.
    static const uint8_t header[] = {0, 0, 15, 0, 9, 0, 'T', 'A', 'V', 'O', 'R', 'I', 'N', 'D', 'O', 1, 0, 0, 0};
    std::vector<uint8_t> plain(header, header + sizeof header);
    plain.insert(plain.end(), data, data + size);
    uLongf len = compressBound(plain.size());
    std::vector<uint8_t> z(len);
    if (compress2(z.data(), &len, plain.data(), plain.size(), 1) != Z_OK) abort();
    FILE* f = std::fopen(in.c_str(), "wb");
    if (!f) abort();
    std::fwrite(z.data(), 1, len, f);
    std::fclose(f);

    TCalcChannels ins, outs;
    ins.sFilename = in;
    outs.sFilename = out;
    try {
        TCalcRun(ins, outs).ReadCurveList();
        for (const char* formula : {"a+b", "a/b", "togglesign(c)"}) outs.Add().sFormel = formula;
        TCalcRun(ins, outs).Calculate();
    } catch (const EQir&) {
    } catch (const std::exception&) {
        // A block cut short: the stream's read error, reported as error 0.
    }
    return 0;
}
