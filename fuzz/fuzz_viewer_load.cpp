// The viewer's loader on arbitrary bytes. The first byte picks the form: bit 0
// clear, the rest is the file as it is; set, the rest is the decompressed block
// stream behind a valid header block, compressed here so that the block
// handling sees well-formed zlib. The load is completed as the window does and
// the filled model is then read the ways the windows read it.
#include "datafile/uDataFile1V0.h"
#include "viewer/FileThread.h"

#include <zlib.h>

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

void WriteFile(const std::string& path, const uint8_t* p, size_t n)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    if (n) fwrite(p, 1, n, f);
    fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const std::string path = TempPath();
    const uint8_t mode = data[0];
    ++data;
    --size;
    if (mode & 1) {
        static const uint8_t header[] = {0, 0, 15, 0, 9, 0, 'T', 'A', 'V', 'O', 'R', 'I', 'N', 'D', 'O', 1, 0, 0, 0};
        std::vector<uint8_t> plain(header, header + sizeof header);
        plain.insert(plain.end(), data, data + size);
        uLongf len = compressBound(plain.size());
        std::vector<uint8_t> z(len);
        if (compress2(z.data(), &len, plain.data(), plain.size(), 1) != Z_OK) abort();
        WriteFile(path, z.data(), len);
    } else {
        WriteFile(path, data, size);
    }

    TDataBase db(nullptr, nullptr);
    int finals = 0, last = 0;
    FileLoadStart(db, path);
    TFileThread::Load(db, [&](int Index, const std::string&) {
        last = Index;
        if (Index < 0) ++finals;
    }, [] { return false; }, TLoadLimits{64u << 20}); // a tiny input may inflate to gigabytes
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
