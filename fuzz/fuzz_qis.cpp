// Display-settings reader on arbitrary bytes: open as settings, curve and calc
// file with curves waiting to be matched, save over the same content, open again.
#include "datafile/uQisSettings1V2.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
std::string TempPath(const char* tag)
{
    std::string dir = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
    return dir + "/fuzz_qis_" + std::to_string(getpid()) + tag;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = TempPath(".qis");
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    if (size) fwrite(data, 1, size, f);
    fclose(f);

    TQisSettings q;
    for (const char* ch : {"T", "C1", ""}) {
        TQisSettingsCurve* c = q.CurveList.Add();
        c->sModulName.Value = "M1";
        c->sChannelName.Value = ch;
    }
    q.OpenFile(path);
    q.OpenCurveFile(path);
    q.OpenCalcFile(path);
    q.SaveFile(path);
    q.SaveCurveFile(path);
    q.SaveCalcFile(path);
    TQisSettings again;
    again.OpenFile(path);
    again.OpenCalcFile(path);
    return 0;
}
