// The concatenation and the resampler on arbitrary block streams: the first
// byte picks the resampling period (its value modulo the period count) and the
// fill; the rest is the decompressed block stream after a valid header block.
// The input is joined with itself and resampled; whatever they write must read
// back as a measurement file without negative record times, the joined one
// with rising record times.
#include "datafile/uDataFile1V0.h"
#include "fuzz/FuzzQirFile.h"
#include "tools/concat/uConcatThread.h"
#include "tools/resample/uResampleThread.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string TempPath(const char* tag)
{
    std::string dir = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
    return dir + "/fuzz_merge_" + std::to_string(getpid()) + tag;
}

// Rising: the merged records of the concatenation (its channels never overlap).
void CheckOutput(const std::string& path, bool bRising)
{
    std::unique_ptr<TDataFile> f;
    try {
        f = TDataFile::CreateLoad(path);
    } catch (...) {
        return; // nothing written
    }
    if (!f->IsLoadOk()) abort();
    std::size_t channels = 0;
    double last = -1;
    while (f->ReadBlock()) {
        if (f->BlockType() == btModule) {
            channels = 0;
            while (f->BlockPos() + 1 < f->BlockSize()) {
                f->ReadString();
                ++channels;
            }
        } else if (f->BlockType() == btData) {
            while (f->BlockPos() + 1 < f->BlockSize()) {
                const double t = f->ReadDouble();
                if (t < 0 || (bRising && !(t > last))) abort(); // never negative; rising where promised
                last = t;
                for (std::size_t i = 0; i < channels; ++i) f->ReadSingle();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const std::string in = TempPath(".qir"), joined = TempPath("_c.qir"), second = TempPath("_2.qir");
    WriteFuzzBlockStream(in, data + 1, size - 1);
    WriteFuzzBlockStream(second, data + 1, size - 1);
    try {
        TConcatRun({joined, in, second}, 0).Execute();
    } catch (...) {
    }
    CheckOutput(joined, true);
    TResampleRun r(in, ResamplePeriodDays(data[0] % cPeriodCount), data[0] & 0x80, "");
    try {
        r.Execute();
    } catch (...) {
    }
    CheckOutput(r.OutFile(), false);
    for (const std::string& p : {in, joined, second, r.OutFile()}) unlink(p.c_str());
    return 0;
}
