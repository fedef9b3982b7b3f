// The viewer's loader on arbitrary bytes. The first byte picks the form: bit 0
// clear, the rest is the file as it is; set, the rest is the decompressed block
// stream behind a valid header block, compressed here so that the block
// handling sees well-formed zlib. The load is completed as the window does and
// the filled model is then read the ways the windows read it.
#include "datafile/uDataFile1V0.h"
#include "fuzz/FuzzQirFile.h"
#include "viewer/FileThread.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string TempPath()
{
    std::string dir = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
    return dir + "/fuzz_viewer_load_" + std::to_string(getpid()) + ".qir";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const std::string path = TempPath();
    const uint8_t mode = data[0];
    ++data;
    --size;
    if (mode & 1) WriteFuzzBlockStream(path, data, size);
    else WriteFuzzFile(path, data, size);

    TDataBase db(nullptr, nullptr);
    int finals = 0, last = 0;
    FileLoadStart(db, path);
    TFileThread::Load(db, [&](int Index, const std::string&) {
        last = Index;
        if (Index < 0) ++finals;
    }, [] { return false; }, TLoadLimits{64u << 20, {}}); // a tiny input may inflate to gigabytes
    if (finals != 1 || last >= 0) abort(); // exactly one final answer, last
    if (last == faCOMPLETE) FileLoadComplete(db, ".qis", "");
    else FileLoadReset(db);

    db.Curve_SetAllLimitLines(true);
    db.Ini_Store(-1);
    db.Ini_Update();
    double mn, mx;
    db.GetXMinXMax(mn, mx);
    for (int t = 0; t <= 5; ++t) db.GetXValueStr(t, mx);
    for (int k = 0; k < db.Curve_Count(); ++k) {
        db.Curve_NameUnitGet(k);
        if (db.Chart().Series[k]->Count() == 0) abort(); // empty curves are removed
    }
    if (db.Curve_Count() != db.Cfg_Curve_Count()) abort();
    return 0;
}
