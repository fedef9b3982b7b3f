// The card tool's FAT reader on arbitrary bytes: the bytes are a volume (or,
// when byte 0 is odd, a disk with partition tables), mounted, its root walked
// with long names, the chain of every file followed and its head read, the
// browsing tree walked; then every sector is fed to the analyser and the drive
// it rebuilds, if any, is walked too.
#include <cstdint>
#include <string>
#include <vector>

#include "readers/cardtool/diskfs.h"
#include "readers/cardtool/tests/MemoryDevice.h"

using namespace cardtool;

namespace {
void WalkTree(TFATdrive& d, uint8_t mode)
{
    int n = 0;
    auto* top = static_cast<TFATDirectory*>((mode & 8) ? d.RootDirDeleted.get() : d.RootDir.get());
    if (!top) return;
    top->ForEachChild(
        [&n, top](TCustomItem& c, void*) {
            (void)c.GetPath(top);
            return ++n < 4096;
        },
        mode & 16, mode & 32, true, nullptr);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20)) return 0;
    cardtest::TMemoryDevice dev(std::vector<uint8_t>(data + 1, data + size));
    dev.InfoFlags = data[0] & 1;
    TDriveList drives;
    drives.DetectDrives(&dev);
    for (int i = 0; i < drives.count(); ++i) {
        auto* d = static_cast<TFATdrive*>(drives.GetDrive(i));
        if (!d->bMounted) continue;
        d->useFAT = data[0] & 2 ? 1 : 0;
        d->StartWalk();
        uint32_t cluster = d->RootClus, sector = d->FirstRootDirSecNum;
        uint16_t recno = 0;
        TDirEntry e{};
        std::string name;
        int files = 0;
        while (d->FindNextEntry(cluster, sector, recno, e, name, data[0] & 4) && files < 64) {
            ++files;
            const uint32_t first = uint32_t(e.DIR_FstClusHI) << 16 | e.DIR_FstClusLO;
            uint32_t c = first, steps = 0;
            while (steps++ <= d->CountOfClusters) {
                const uint32_t n = d->GetFAT(c, uint8_t(files & 1));
                if (d->IsEOF(n) || n == 0 || n != c + 1) break;
                c = n;
            }
            TFATFileInfo h;
            d->ResetByCluster(first, e.DIR_FileSize, h);
            uint8_t buf[1024];
            uint32_t got = 0;
            d->BlockRead(h, sizeof buf, buf, 1, got);
            d->Seek(h, e.DIR_FileSize / 2, 0);
            uint32_t rc = first, rs = 0;
            uint16_t cs = 0;
            uint8_t sec[4096];
            if (d->BytesPSec() <= sizeof sec) d->ReadDataSec(rc, rs, cs, sec);
        }
    }
    for (int i = 0; i < drives.count(); ++i) {
        auto* d = static_cast<TFATdrive*>(drives.GetDrive(i));
        if (d->bMounted) WalkTree(*d, data[0]);
    }
    TFATAnalyser a;
    a.AnalyseSecStart(&dev);
    a.AnalyseSec(&dev, 0, dev.Bytes.data(), dev.Bytes.size());
    if (auto rebuilt = a.AnalyseSecStop()) WalkTree(*rebuilt, data[0]);
    return 0;
}
