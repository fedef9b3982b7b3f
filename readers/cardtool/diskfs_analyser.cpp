// Finding the FAT structures of a volume whose boot sector is lost, and
// rebuilding a boot sector from them.
#include <algorithm>
#include <cstring>

#include "readers/cardtool/diskfs.h"
#include "readers/cardtool/helpers.h"

namespace cardtool {

namespace {
constexpr size_t cSec = 512;
constexpr int cMinFollowingLinks = 17;   // links equal to the link before + 1
constexpr int cMaxSameLink = 4;          // a link value may occur this often in a sector
constexpr size_t cMaxCopyDiff = 16;      // differing bytes of two FAT starts that are copies
constexpr int cCheckedDirEntries = 16;
constexpr size_t cMaxFATSecBytes = 4096;  // the largest sector looked at

uint32_t Get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Get32(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }
void Put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
void Put32(uint8_t* p, uint32_t v) { Put16(p, v & 0xFFFF), Put16(p + 2, v >> 16); }

bool IsMedia(uint32_t m) { return m == 0xF0 || (m >= 0xF8 && m <= 0xFE); }

// The entries of a FAT sector as values, for type t, into v (room for n
// entries); their count. FAT12 entries come in pairs of three bytes; a sector
// that does not begin the FAT may begin in the middle of a pair, so `phase` is
// the byte where the first whole pair starts.
size_t Entries(const uint8_t* p, size_t n, uint8_t t, size_t phase, uint32_t* v)
{
    size_t k = 0;
    if (t == 3)
        for (size_t o = 0; o + 4 <= n; o += 4) v[k++] = Get32(p + o) & 0x0FFFFFFF;
    else if (t == 2)
        for (size_t o = 0; o + 2 <= n; o += 2) v[k++] = Get16(p + o);
    else
        for (size_t o = phase; o + 3 <= n; o += 3) {
            // The bytes 03 40 00 hold the entries 3 and 4: the middle byte gives its low half to
            // the first and its high half to the second.
            v[k++] = p[o] | (p[o + 1] & 0x0F) << 8;
            v[k++] = p[o + 1] >> 4 | p[o + 2] << 4;
        }
    return k;
}

// Judges a sector by its links: at least cMinFollowingLinks of them must be one more than the link
// before, and no value may recur too often. v is reordered in the process, and maxLink is set only
// on success. In a sector that begins a FAT the two reserved entries are skipped.
bool LooksLikeFAT(uint32_t* v, size_t count, uint8_t t, bool start, uint32_t& maxLink)
{
    int following = 0;
    bool havePrev = false;
    uint32_t prev = 0;
    size_t links = 0;
    for (size_t i = start ? 2 : 0; i < count; ++i) {
        if (ClusterType(t, v[i]) != ctLink) continue;
        if (havePrev && v[i] == prev + 1) ++following;
        prev = v[i];
        havePrev = true;
        v[links++] = v[i];   // the links, packed to the front
    }
    if (following < cMinFollowingLinks) return false;
    std::sort(v, v + links);
    for (size_t i = 0; i < links;) {
        size_t j = i;
        while (j < links && v[j] == v[i]) ++j;
        // In a sound FAT a cluster has one predecessor, so a value found five times in a sector
        // speaks for other data.
        if (j - i > size_t(cMaxSameLink)) return false;
        i = j;
    }
    maxLink = v[links - 1];
    return true;
}

// 0 means no date was stored. Otherwise the low five bits are the day and the next four the month,
// so 0x0021 is day 1 of month 1; the year is not checked.
bool DateOk(uint32_t d)
{
    if (d == 0) return true;
    const uint32_t day = d & 0x1F, month = (d >> 5) & 0x0F;
    return day >= 1 && day <= 31 && month >= 1 && month <= 12;
}
// Seconds are stored in steps of two, so 29 is the largest value: 0xBF7D is 23:59:58.
bool TimeOk(uint32_t t) { return (t & 0x1F) <= 29 && ((t >> 5) & 0x3F) <= 59 && (t >> 11) <= 23; }

// A drive whose boot sector is held in memory, not read from the card.
class TRebuiltFATdrive : public TFATdrive {
public:
    TRebuiltFATdrive(TDevice* d, std::vector<uint8_t> boot) : TFATdrive(d), FBoot(std::move(boot)) {}
    bool ReadSec(int64_t LBA, uint32_t blocks, void* buf, bool ErrorDlg) override
    {
        if (!TFATdrive::ReadSec(LBA, blocks, buf, ErrorDlg)) return false;
        // The card is read first and sector 0 is then overlaid, so a read of several sectors from
        // 0 gets the rest from the card. The size test keeps the copy to exactly one device sector
        // of buf.
        if (LBA == 0 && blocks > 0 && dev && dev->BytesPerSec == FBoot.size())
            std::memcpy(buf, FBoot.data(), FBoot.size());
        return true;
    }

private:
    std::vector<uint8_t> FBoot;
};
} // namespace

std::string TFATAnalyser::CnvName(const uint8_t* name11) { return cardtool::CnvName(name11); }
uint8_t TFATAnalyser::ClusterType(uint8_t FATtype, uint32_t value) { return cardtool::ClusterType(FATtype, value); }

void TFATAnalyser::AnalyseSecStart(TDevice* dev)
{
    AnalyseRestart();
    AnalyseDev = dev;
}

void TFATAnalyser::AnalyseRestart()
{
    // The assignment resets every field, the device included, so the device is carried over.
    // AnalyseSecStart therefore sets its new device only after this call.
    TDevice* dev = AnalyseDev;
    *this = TFATAnalyser();
    AnalyseDev = dev;
}

uint32_t TFATAnalyser::MaxClusters() const
{
    if (ClusterCount) return ClusterCount;
    return AnalyseDev ? AnalyseDev->TotalSec : 0x0FFFFFF0;
}

// Tries the types from the widest entry down, and the order matters: FAT32 links 5, 6, 7 read as
// FAT16 give 5, 0, 6, 0, 7, 0, where the free zeros are skipped and the links would pass too. Each
// hit also raises MaxFATclus when its largest link is higher.
uint8_t TFATAnalyser::IsFATB(const uint8_t* buf, size_t n, bool& start)
{
    start = false;
    if (!buf || n < 4) return 0;
    n = std::min<size_t>(n, cMaxFATSecBytes);
    uint32_t v[cMaxFATSecBytes * 2 / 3 + 2];
    for (uint8_t t : {uint8_t(3), uint8_t(2), uint8_t(1)}) {
        const uint32_t first = t == 3 ? Get32(buf) & 0x0FFFFFFF : t == 2 ? Get16(buf) : Get16(buf) & 0xFFF;
        // Entry 0 of a FAT holds the media byte with the bits above it set: F8 FF in FAT16 reads
        // as 0xFFF8.
        const uint32_t base = t == 3 ? 0x0FFFFF00 : t == 2 ? 0xFF00 : 0xF00;
        const bool bStart = (first & ~0xFFu) == base && IsMedia(first & 0xFF);
        uint32_t maxLink = 0;
        // Only FAT12 sectors past the first can begin inside a pair. With 512-byte sectors the
        // second one starts at byte 512 = 3 * 170 + 2, so its first whole pair begins at phase 1;
        // the third gives phase 2.
        for (size_t phase = 0; phase < (t == 1 && !bStart ? 3u : 1u); ++phase) {
            const size_t count = Entries(buf, n, t, phase, v);
            if (!LooksLikeFAT(v, count, t, bStart, maxLink)) continue;
            start = bStart;
            MaxFATclus = std::max(MaxFATclus, maxLink);
            return t;
        }
    }
    return 0;
}

bool TFATAnalyser::DirEntriesValidB(const uint8_t* buf, size_t n) const
{
    if (!buf) return false;
    const uint64_t dataBytes = uint64_t(MaxClusters()) * std::max<uint32_t>(SecPerClus, 1) * cSec;
    int checked = 0;
    for (size_t o = 0; o + 32 <= n && o < size_t(cCheckedDirEntries) * 32; o += 32) {
        const uint8_t* e = buf + o;
        if (e[0] == 0) break;                       // end of the directory
        const uint8_t attr = e[11];
        if ((attr & 0x3F) == faLongName) continue;
        for (int i = 0; i < 11; ++i) {
            const uint8_t c = e[i];
            if (c < 32 && !(i == 0 && c == 5)) return false;
            if (std::strchr("\"*+,./:;<=>?[\\]|", c) && c != 0) return false;
        }
        if (attr & 0xC0) return false;
        const uint32_t clus = Get16(e + 20) << 16 | Get16(e + 26), size = Get32(e + 28);
        const bool label = (attr & faVolumeID) != 0;
        // An empty file has no cluster either.
        if (!(label && clus == 0) && !(clus == 0 && size == 0 && !(attr & faDirectory)) &&
            (clus < 2 || uint64_t(clus) > uint64_t(MaxClusters()) + 1))
            return false;
        if (size > dataBytes) return false;
        if (!TimeOk(Get16(e + 14)) || !TimeOk(Get16(e + 22))) return false;
        if (!DateOk(Get16(e + 16)) || !DateOk(Get16(e + 18)) || !DateOk(Get16(e + 24))) return false;
        ++checked;
    }
    return checked > 0;
}

// Takes a directory sector for the root when it holds exactly one live volume label. Long-name
// entries carry the label bit as well, so they are excluded first.
bool TFATAnalyser::IsRootB(const uint8_t* buf, size_t n) const
{
    if (!DirEntriesValidB(buf, n)) return false;
    int labels = 0;
    for (size_t o = 0; o + 32 <= n; o += 32) {
        if (buf[o] == 0) break;
        const uint8_t attr = buf[o + 11];
        if ((attr & 0x3F) != faLongName && (attr & faVolumeID) && buf[o] != 0xE5) ++labels;
    }
    return labels == 1;
}

// Sorts each sector as FAT, subfolder or root, in that order. The ascending feed matters: the
// first FAT start fixes the type and the reference for copies, and folders count only after it.
void TFATAnalyser::AnalyseSec(TDevice* dev, uint32_t physsec, const uint8_t* buf, size_t bufsize)
{
    if (!buf || dev != AnalyseDev || !dev || dev->BytesPerSec != cSec) return;
    for (size_t k = 0; (k + 1) * cSec <= bufsize; ++k) {
        const uint8_t* p = buf + k * cSec;
        const uint64_t sec64 = uint64_t(physsec) + k;
        if (sec64 > 0xFFFFFFFFu) return;
        const uint32_t sec = uint32_t(sec64);
        bool start = false;
        const uint8_t t = IsFATB(p, cSec, start);
        if (t != 0) {
            if (start && NumberOfFATsFound == 0) {
                fattype = t;
                FATstartsec = sec;
                FirstFATsecbuf.assign(p, p + cSec);
                NumberOfFATsFound = 1;
                FATAreafound = true;
            } else if (start && t == fattype && sec > FATstartsec &&
                       CountDiffBytes(p, FirstFATsecbuf.data(), cSec) < cMaxCopyDiff) {
                // A copy lies one FAT size after the one before.
                if (NumberOfFATsFound == 1) OneFATsecsize = sec - FATstartsec;
                // With FATs starting at 1 and 251 the size becomes 250, and a third one counts
                // only at 1 + 2 * 250 = 501.
                if (uint64_t(FATstartsec) + uint64_t(NumberOfFATsFound) * OneFATsecsize == sec &&
                    NumberOfFATsFound < 255)
                    ++NumberOfFATsFound;
            }
            if (t == fattype) {
                LastFATsec = sec;
                FATendsec = sec;
            }
            continue;
        }
        if (!FATAreafound) continue;            // directories lie after the FATs
        if (IsDirB(p, cSec)) {
            // The "." entry names the folder's own cluster, which ties this sector to a cluster
            // number.
            const uint32_t c = Get16(p + 20) << 16 | Get16(p + 26);
            if (FirstDirSec == 0) {
                FirstDirSec = sec;
                FirstDirClus = c;
            } else if (!DataAreaFound && c > FirstDirClus && sec > FirstDirSec &&
                       (sec - FirstDirSec) % (c - FirstDirClus) == 0) {
                // Two folders give the cluster size and where cluster 2 lies.
                const uint32_t spc = (sec - FirstDirSec) / (c - FirstDirClus);
                const uint64_t before = uint64_t(FirstDirClus - 2) * spc;
                if (FirstDirClus >= 2 && spc >= 1 && spc <= 128 && (spc & (spc - 1)) == 0 && before <= FirstDirSec) {
                    SecPerClus = uint8_t(spc);
                    FirstDataSec = uint32_t(FirstDirSec - before);
                    DataAreaFound = true;
                }
            }
            continue;
        }
        if (!RootAreaFound && IsRootB(p, cSec)) {
            RootSec = sec;
            RootAreaFound = true;
        }
    }
}

bool TFATAnalyser::RebuildBootSec()
{
    RebuiltBootSec.clear();
    // FATstartsec must be above 0 because the rebuilt boot sector takes the place of the sector
    // before the first FAT.
    if (!AnalyseDev || !RootAreaFound || !DataAreaFound || SecPerClus == 0 || NumberOfFATsFound == 0 ||
        FATstartsec == 0 || fattype == 0)
        return false;
    const uint32_t nF = NumberOfFATsFound, spc = SecPerClus;
    uint32_t fatsz = 0, rootSectors = 0;
    RootEntCnt = 0;
    RootClus = 0;
    if (fattype == 3) {
        if (FirstDataSec <= FATstartsec || RootSec < FirstDataSec) return false;
        fatsz = (FirstDataSec - FATstartsec) / nF;
        // Clusters count from 2: a root 16 sectors into the data area with 8 sectors per cluster
        // is cluster 4.
        RootClus = (RootSec - FirstDataSec) / spc + 2;
    } else {
        // On FAT12 and FAT16 the root lies between the last FAT and the data area, so RootSec ends
        // the FATs and the gap up to FirstDataSec is the root's size: 32 sectors hold 512 entries.
        if (RootSec <= FATstartsec || FirstDataSec <= RootSec) return false;
        fatsz = (RootSec - FATstartsec) / nF;
        rootSectors = FirstDataSec - RootSec;
        if (uint64_t(rootSectors) * (cSec / 32) > 0xFFFF) return false;
        RootEntCnt = uint16_t(rootSectors * (cSec / 32));
    }
    if (fatsz == 0 || (fattype != 3 && fatsz > 0xFFFF)) return false;
    if (AnalyseDev->TotalSec <= FirstDataSec) return false;
    // As many clusters as the device holds after the data start and the FAT can name.
    const uint64_t entries = fattype == 3 ? uint64_t(fatsz) * cSec / 4
                             : fattype == 2 ? uint64_t(fatsz) * cSec / 2
                                            : uint64_t(fatsz) * cSec * 2 / 3;
    // The first two FAT entries belong to no cluster, hence entries - 2: a FAT16 of 250 sectors
    // has 64000 entries and names at most 63998 clusters.
    ClusterCount = uint32_t(std::min<uint64_t>((AnalyseDev->TotalSec - FirstDataSec) / spc, entries - 2));
    const uint64_t tot = uint64_t(ClusterCount) * spc + rootSectors + 1 + uint64_t(nF) * fatsz;
    if (tot > 0xFFFFFFFFu) return false;

    std::vector<uint8_t> b(cSec, 0);
    b[0] = 0xEB, b[1] = fattype == 3 ? 0x58 : 0x3C, b[2] = 0x90;
    std::memset(&b[3], ' ', 8);
    Put16(&b[11], cSec);
    b[13] = uint8_t(spc);
    // One reserved sector puts the first FAT right behind the boot sector, matching PartOfs =
    // FATstartsec - 1 in AnalyseSecStop.
    Put16(&b[14], 1);
    b[16] = uint8_t(nF);
    Put16(&b[17], RootEntCnt);
    // Only one of the two total fields is filled; AnalyseSecStop reads the 32-bit one when the
    // 16-bit one is 0.
    if (tot < 65536) Put16(&b[19], uint32_t(tot));
    else Put32(&b[32], uint32_t(tot));
    b[21] = (AnalyseDev->Attr & 1) ? 0xF0 : 0xF8;
    const size_t ext = fattype == 3 ? 64 : 36;     // drive number and what follows
    if (fattype == 3) {
        Put32(&b[36], fatsz);
        Put32(&b[44], RootClus);
    } else {
        Put16(&b[22], fatsz);
    }
    b[ext + 2] = 0x29;
    std::memcpy(&b[ext + 7], "NO NAME    ", 11);
    std::memcpy(&b[ext + 18], fattype == 3 ? "FAT32   " : fattype == 2 ? "FAT16   " : "FAT12   ", 8);
    b[510] = 0x55, b[511] = 0xAA;
    RebuiltBootSec = std::move(b);
    return true;
}

std::unique_ptr<TFATdrive> TFATAnalyser::AnalyseSecStop()
{
    if (!RebuildBootSec()) return nullptr;
    auto d = std::make_unique<TRebuiltFATdrive>(AnalyseDev, RebuiltBootSec);
    d->condition = 3;
    d->PosBootSec = d->PartOfs = FATstartsec - 1;
    const uint64_t tot = Get16(&RebuiltBootSec[19]) ? Get16(&RebuiltBootSec[19]) : Get32(&RebuiltBootSec[32]);
    d->PartSectors = uint32_t(tot);
    // On failure the drive is freed here, while RebuiltBootSec stays filled.
    if (!d->MountDrive(true)) return nullptr;
    d->name = "DRIVE (without BootSec)";
    return d;
}

} // namespace cardtool
