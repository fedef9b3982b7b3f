// The calculated-channel tool reads measurement files from anywhere: any file
// either gives its curve list and a calculation, or a coded error.
#include "foundation/uExceptions1V0.h"
#include "fuzz/FuzzQirFile.h"
#include "tools/calc/uCalcThread.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Kept until exit, when the folder goes.
    static const std::string& dir = *[] {
        char tmpl[] = "/tmp/fuzz-calc-XXXXXX";
        if (!mkdtemp(tmpl)) abort();
        static auto* d = new std::string(tmpl);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*d, ec);
        });
        return d;
    }();
    const std::string in = dir + "/in.qir", out = dir + "/out.qir";
    WriteFuzzBlockStream(in, data, size);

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
