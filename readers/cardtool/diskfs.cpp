/*
 * Reads a FAT12, FAT16 or FAT32 volume straight from its sectors: boot sector, allocation table,
 * directory records and file data. MountDrive has to succeed first, because it has CalcDriveInfo
 * derive the layout that every later cluster and sector calculation uses. Directory walks go from
 * FindNextEntry through GetNextRecord to LoadSector, file reads from ResetByCluster or Seek to
 * BlockRead. Both follow chains through NextCluster, which asks the table or simply counts on. The
 * position of a walk lives in the caller's variables, while the one-sector buffers and the step
 * counter belong to the drive and are shared by all its walks.
 */
#include "readers/cardtool/diskfs.h"

#include "readers/cardtool/helpers.h"

#include <algorithm>
#include <cstring>

namespace cardtool {

namespace {
const char* const cBadParams = "Bad parameters for calculating logical drive information from Boot Sector";
}

// Sorts a table entry by the limits of its FAT type (1 = FAT12, 2 = FAT16, otherwise FAT32),
// testing from the top down. For FAT16, 0xFFF8 is an end of chain, 0xFFF7 is bad, 0 is free and
// 0xFFF0 still counts as a link.
uint8_t ClusterType(uint8_t FATtype, uint32_t value)
{
    uint32_t eoc = 0x0FFFFFF7, bad = 0x0FFFFFF0;
    if (FATtype == 1) eoc = 0xFF7, bad = 0xFF0;
    else if (FATtype == 2) eoc = 0xFFF7, bad = 0xFFF0;
    if (value > eoc) return ctEOC;
    if (value > bad) return ctBad;
    if (value == 0) return ctFree;
    return ctLink;
}

// Drops every blank of the 8+3 field, not just the padding, and adds the dot only when an
// extension remains: "README  TXT" becomes "README.TXT".
std::string CnvName(const uint8_t* n)
{
    std::string s;
    for (int i = 0; i < 8; ++i)
        if (n[i] != ' ') s += char(n[i]);
    std::string ext;
    for (int i = 8; i < 11; ++i)
        if (n[i] != ' ') ext += char(n[i]);
    if (!ext.empty()) s += "." + ext;
    return s;
}

uint8_t LongNameChecksum(const uint8_t* n)
{
    uint8_t sum = 0;
    // Rotates the 8-bit sum right by one, then adds the next byte modulo 256: a sum of 0x01 turns
    // into 0x80 before the addition.
    for (int i = 0; i < 11; ++i) sum = uint8_t(((sum & 1) << 7) + (sum >> 1) + n[i]);
    return sum;
}

bool DecodeBootSec(const uint8_t* p, size_t n, TBootSec32& bs)
{
    // bs keeps its old contents when the input is missing or too short.
    if (!p || n < sizeof(TBootSec32)) return false;
    std::memcpy(&bs, p, sizeof bs);
    return true;
}

TFATdrive::TFATdrive(TDevice* d) : TCustomDrive(d), FFATAnalyser(std::make_unique<TFATAnalyser>()) {}

TFATdrive::~TFATdrive() = default;

bool TFATdrive::ReadSec(int64_t LBA, uint32_t blocks, void* buf, bool ErrorDlg)
{
    if (!dev) return false;
    // Sector numbers in this class count from the start of the volume; the partition offset is
    // added here, in 64 bits so that the sum can't wrap.
    return dev->ReadSec(LBA + PartOfs, blocks, buf, ErrorDlg);
}

bool TFATdrive::MountDrive(bool quiet)
{
    bMounted = false;
    if (!dev || dev->BytesPerSec < sizeof(TBootSec32)) return false;
    std::vector<uint8_t> sec(dev->BytesPerSec);
    // ReadSec adds PartOfs again, so it is taken off first; a boot sector lying before the volume
    // would give a negative number and is refused.
    if (PosBootSec < PartOfs || !ReadSec(int64_t(PosBootSec) - PartOfs, 1, sec.data(), !quiet)) return false;
    DecodeBootSec(sec.data(), sec.size(), BootSec);
    const bool ok = CalcDriveInfo(sec.data(), sec.size(), quiet);
    // Builds the top directories after CalcDriveInfo, whose root position they copy. They are
    // created even if the boot sector was rejected, so bMounted and the result tell whether the
    // volume is usable. "Lost" and "Searched" start with an empty list, while the other two keep
    // null, meaning not read yet.
    auto top = [this](const char* n, uint32_t c, uint32_t s, bool list) {
        auto d = std::make_unique<TFATDirectory>();
        d->name = n;
        d->drive = this;
        d->cluster = c;
        d->sector = s;
        if (list) d->Children = std::make_unique<std::vector<std::unique_ptr<TCustomItem>>>();
        return d;
    };
    RootDir = top("Root", RootClus, FirstRootDirSecNum, false);
    RootDirDeleted = top("Deleted", RootClus, FirstRootDirSecNum, false);
    RootDirLost = top("Lost", 0, 0, true);
    RootDirSearched = top("Searched", 0, 0, true);
    bMounted = ok;
    return ok;
}

bool TFATdrive::CalcDriveInfo(const uint8_t* pbs, size_t n, bool quiet)
{
    auto fail = [&] {
        if (!quiet && OnMessage) OnMessage(cBadParams, "Error");
        // With no clusters and type 0, GetFAT and GetNextRecord refuse to work on a volume that
        // was turned down.
        CountOfClusters = 0;
        FATtype = 0;
        return false;
    };
    TBootSec32 bs{};
    if (!DecodeBootSec(pbs, n, bs)) return fail();
    BootSec = bs;
    const uint32_t bps = bs.BPB_BytesPSec, spc = bs.BPB_SecPerClus, nf = bs.BPB_NumFATs;
    // Zero fields would divide by zero; a sector size other than the device's
    // would make every volume read the wrong length.
    if (bps == 0 || spc == 0 || nf == 0) return fail();
    if (bps < 32 || !dev || bps != dev->BytesPerSec) return fail();
    // Rounds up to whole sectors: 512 root entries of 32 bytes fill 32 sectors of 512 bytes, and 0
    // entries give 0 sectors.
    RootDirSectors = uint16_t((uint32_t(bs.BPB_RootEntCnt) * 32 + bps - 1) / bps);
    FATsz = bs.BPB_FATsz16 != 0 ? bs.BPB_FATsz16 : bs.BPB_FATSz32;
    // Computed in 64 bits, since a damaged table size times the number of tables could wrap and
    // slip past the comparison with TotSec.
    const uint64_t fatSectors = uint64_t(FATsz) * nf;
    const uint64_t firstData = fatSectors + bs.BPB_RsvdSecCnt + RootDirSectors;
    TotSec = bs.BPB_TotSec16 != 0 ? bs.BPB_TotSec16 : bs.BPB_TotSec32;
    if (firstData > TotSec) return fail();
    FATSectors = uint32_t(fatSectors);
    FirstDataSector = uint32_t(firstData);
    TotDataSec = TotSec - FirstDataSector;
    CountOfClusters = TotDataSec / spc;
    // The cluster count alone decides the FAT type. With 250880 sectors, 1 reserved, two tables of
    // 245 and 32 root sectors, data starts at 523; 250357 / 4 gives 62589 clusters, hence type 2.
    FATtype = CountOfClusters <= 4084 ? 1 : CountOfClusters <= 65524 ? 2 : 3;
    BytePerClus = bps * spc;
    if (BytePerClus > 32768 && !quiet && OnMessage)
        OnMessage("bad parameter in boot sector: bytes per sector (" + std::to_string(BytePerClus) + ") > 32768 !",
                  "Information");
    if (FATtype == 3) {
        if (!quiet && OnMessage) {
            if (bs.BPB_RootClus > CountOfClusters)
                OnMessage("bad parameter in boot sector: root directory cluster (" + std::to_string(bs.BPB_RootClus) +
                              ") > count of clusters !",
                          "Information");
            else if (bs.BPB_RootClus < 2)
                OnMessage("bad parameter in boot sector: root directory cluster (" + std::to_string(bs.BPB_RootClus) +
                              ") < 2 !",
                          "Information");
        }
        // Signed, because a root cluster of 0 or 1 gives a negative distance. Such values are only
        // reported above and don't stop the mount, so the result is clamped to the 32-bit range.
        const int64_t first = (int64_t(bs.BPB_RootClus) - 2) * spc + FirstDataSector;
        FirstRootDirSecNum = uint32_t(std::clamp<int64_t>(first, 0, 0xFFFFFFFF));
        RootClus = bs.BPB_RootClus;
    } else {
        FirstRootDirSecNum = uint32_t(fatSectors + bs.BPB_RsvdSecCnt);
        // Cluster 0 tells GetNextRecord to walk the fixed root area by sector instead of following
        // a chain.
        RootClus = 0;
    }
    // Must precede the GetFAT calls below: the buffers may hold sectors of an earlier mount, and
    // their size follows the BootSec just stored.
    ForgetBuffers();
    useFAT = 1;
    // The label: bytes 71-81 of a FAT32 boot sector, 43-53 of the others.
    name.assign(reinterpret_cast<const char*>(pbs) + (FATtype == 3 ? 71 : 43), 11);

    // A freshly formatted card has no chains yet.
    bool anyLink = false;
    // Clusters are numbered from 2, so the highest is CountOfClusters + 1; at most clusters 2 to
    // 16 are probed.
    const uint32_t last = uint32_t(std::min<uint64_t>(uint64_t(CountOfClusters) + 1, 16));
    for (uint32_t c = 2; c <= last && !anyLink; ++c) {
        if (c == RootClus) continue;
        // Only an entry pointing to another cluster counts. GetFAT also gives 0 when a read fails,
        // so an unreadable table looks empty too.
        anyLink = ClusterType(FATtype, GetFAT(c, 0)) == ctLink;
    }
    if (!anyLink) {
        condition |= 4;
        // From now on NextCluster takes clusters as lying one after another for walks that pass
        // useFAT.
        useFAT = 0;
    }
    return true;
}

void TFATdrive::ForgetBuffers()
{
    const size_t bps = BootSec.BPB_BytesPSec ? BootSec.BPB_BytesPSec : 512;
    // Twice the sector size, so that a FAT12 entry crossing a sector border lies in one piece.
    FFATSecBuf.assign(2 * bps, 0);
    FWorkSecBuf.assign(bps, 0);
    FDataSecBuf.assign(bps, 0);
    FFATValid = FFATNextValid = FWorkValid = FDataValid = false;
    // GetNextRecord and ReadDataSec add up their cluster changes here across calls and give up
    // beyond CountOfClusters, which ends a chain that loops.
    FWalkSteps = 0;
}

bool TFATdrive::LoadSector(uint32_t sec, std::vector<uint8_t>& buf, uint32_t& held, bool& valid)
{
    if (valid && held == sec) return true;
    // Cleared before the read, because a failed read may have overwritten part of the buffer,
    // which then no longer matches the held sector.
    valid = false;
    if (buf.size() < BytesPSec() || BytesPSec() == 0) return false;
    if (!ReadSec(sec, 1, buf.data(), false)) return false;
    held = sec;
    valid = true;
    return true;
}

// Returns the entry of cluster N from table copy FATno, counted from 0. Any failure gives 0, which
// callers can't tell from a free cluster.
uint32_t TFATdrive::GetFAT(uint32_t N, uint8_t FATno)
{
    if (!ValidCluster(N) || FATtype == 0 || BytesPSec() == 0) return 0;
    const uint32_t bps = BytesPSec();
    // A FAT12 entry takes one and a half bytes: cluster 341 starts at byte 341 + 170 = 511, the
    // last of a 512-byte sector.
    uint64_t offset = FATtype == 2 ? uint64_t(N) * 2 : FATtype == 3 ? uint64_t(N) * 4 : uint64_t(N) + N / 2;
    const uint64_t sec64 = offset / bps + uint64_t(FATno) * FATsz + BootSec.BPB_RsvdSecCnt;
    if (sec64 > 0xFFFFFFFFu) return 0;
    const uint32_t sec = uint32_t(sec64);
    const size_t off = size_t(offset % bps);
    if (FFATSecBuf.size() < 2 * size_t(bps)) FFATSecBuf.assign(2 * size_t(bps), 0);
    if (!(FFATValid && FFATSec == sec)) {
        // The second half belongs to the sector after the held one, so both halves expire
        // together.
        FFATValid = FFATNextValid = false;
        if (!ReadSec(sec, 1, FFATSecBuf.data(), false)) return 0;
        FFATSec = sec;
        FFATValid = true;
    }
    const size_t width = FATtype == 3 ? 4 : 2;
    if (off + width > bps) {
        // Only a FAT12 entry can start in a sector's last byte: its second byte
        // is the first of the next sector.
        if (!FFATNextValid) {
            if (!ReadSec(int64_t(sec) + 1, 1, FFATSecBuf.data() + bps, false)) return 0;
            FFATNextValid = true;
        }
    }
    const uint8_t* p = FFATSecBuf.data() + off;
    switch (FATtype) {
    case 2: return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    // The top four bits of a FAT32 entry are reserved and not part of the cluster number.
    case 3: return (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24) & 0x0FFFFFFF;
    default: {
        const uint32_t w = uint32_t(p[0]) | uint32_t(p[1]) << 8;
        // Two FAT12 entries share three bytes. With 03 40 00 at offset 3, cluster 2 reads 0x4003
        // and keeps the low 12 bits, 3; cluster 3 reads 0x0040 and shifts to 4.
        return (N & 1) ? w >> 4 : w & 0xFFF;
    }
    }
}

// Gives a table value that ClusterType sorts back into the same kind, and 0 for kinds other than
// end and bad.
uint32_t TFATdrive::GetClusterMask(uint8_t clustype) const
{
    switch (clustype) {
    case ctEOC: return FATtype == 1 ? 0xFFF : FATtype == 2 ? 0xFFFF : 0x0FFFFFFF;
    case ctBad: return FATtype == 1 ? 0xFF7 : FATtype == 2 ? 0xFFF7 : 0x0FFFFFF7;
    default: return 0;
    }
}

uint32_t TFATdrive::Cluster2Sec(uint32_t cluster) const
{
    // Cluster 2 is the first of the data area: with 4 sectors per cluster and data from 523,
    // cluster 5 starts at 535. Clusters below 2 have no sector, so callers check ValidCluster
    // first.
    return uint32_t((int64_t(cluster) - 2) * SecPerClus() + FirstDataSector);
}

uint32_t TFATdrive::Sec2Cluster(uint32_t sec) const
{
    // Sectors before the data area belong to no cluster and give 0; the upper end isn't checked.
    if (SecPerClus() == 0 || sec < FirstDataSector) return 0;
    return (sec - FirstDataSector) / SecPerClus() + 2;
}

// fatSel is one more than the table number: 0 ignores the tables, 1 reads the first copy. The
// result is unchecked, so callers must test it before use.
uint32_t TFATdrive::NextCluster(uint32_t cluster, uint8_t fatSel)
{
    return fatSel == 0 ? cluster + 1 : GetFAT(cluster, uint8_t(fatSel - 1));
}

// Reads the record at the cursor and moves on. recno names the next record, counted within the
// cluster in a chain but within the sector in the fixed root.
bool TFATdrive::GetNextRecord(uint32_t& cluster, uint32_t& sector, uint16_t& recno, TDirEntry& entry)
{
    const uint32_t bps = BytesPSec();
    if (FATtype == 0 || bps < 32) return false;
    if (uint64_t(cluster) > uint64_t(CountOfClusters) + 1) return false;
    uint32_t sec;
    if (cluster != 0) {
        if (!ValidCluster(cluster)) return false;
        // The change of cluster waits until a further record is wanted: a 2048-byte cluster holds
        // 64 records, so recno 64 moves on and restarts at 0.
        if (recno >= BytePerClus / 32) {
            if (++FWalkSteps > CountOfClusters) return false;
            const uint32_t next = NextCluster(cluster, useFAT);
            if (IsEOF(next) || !ValidCluster(next)) return false;
            cluster = next;
            recno = 0;
        }
        sec = Cluster2Sec(cluster) + uint32_t(recno) * 32 / bps;
        sector = sec;
    } else {
        if (recno >= bps / 32) {
            recno = 0;
            ++sector;
        }
        // The fixed root holds RootEntCnt entries; beyond them lies file data.
        if (sector < FirstRootDirSecNum) return false;
        const uint64_t index = uint64_t(sector - FirstRootDirSecNum) * (bps / 32) + recno;
        if (index >= BootSec.BPB_RootEntCnt) return false;
        sec = sector;
    }
    if (!LoadSector(sec, FWorkSecBuf, FWorkSec, FWorkValid)) return false;
    // In a chain recno can pass the first sector: record 20 lies in the cluster's second sector,
    // at byte 640 % 512 = 128.
    const size_t off = (size_t(recno) * 32) % bps;
    std::memcpy(&entry, FWorkSecBuf.data() + off, sizeof entry);
    ++recno;
    return true;
}

bool TFATdrive::FindNextEntry(uint32_t& cluster, uint32_t& recsec, uint16_t& recno, TDirEntry& entry,
                              std::string& name, bool findDeleted)
{
    for (;;) {
        if (!GetNextRecord(cluster, recsec, recno, entry)) return false;
        // A first byte of 0 ends the directory and 0xE5 marks a deleted entry.
        if (entry.DIR_Name[0] == 0) return false;
        if (entry.DIR_Name[0] == 0xE5 && !findDeleted) continue;
        if ((entry.DIR_Attr & 0x3F) == faLongName) {
            std::string longname;
            // The call moves the cursor and entry along the run. If the short entry reached has
            // another checksum, its own 8.3 name is used below.
            if (GetLongName(cluster, recsec, recno, entry, longname)) {
                name = longname;
                return true;
            }
            // The run may have led to the end marker, which must not be returned as an entry.
            if (entry.DIR_Name[0] == 0) return false;
        }
        name = CnvName(entry.DIR_Name);
        return true;
    }
}

bool TFATdrive::GetLongName(uint32_t& cluster, uint32_t& recsec, uint16_t& recno, TDirEntry& entry,
                            std::string& longname)
{
    auto isLong = [](const TDirEntry& e) { return (e.DIR_Attr & 0x3F) == faLongName && e.DIR_FstClusLO == 0; };
    // The pieces are stored last first, and bit 0x40 marks the one that opens the run.
    if (!isLong(entry) || !(entry.DIR_Name[0] & 0x40)) return false;
    const auto* b0 = reinterpret_cast<const uint8_t*>(&entry);
    const uint8_t chk = b0[13];
    constexpr int cMax = 18, cLen = cMax * 13;
    uint16_t buf[cLen] = {};
    int count = 0;
    while (count < cMax && isLong(entry) && reinterpret_cast<const uint8_t*>(&entry)[13] == chk) {
        const auto* b = reinterpret_cast<const uint8_t*>(&entry);
        // Filled from the back, as the pieces come in reverse: with two pieces the name starts at
        // 16 * 13 = 208. A run of more than 18 leaves a long entry current and is refused below.
        uint16_t* dst = buf + (cMax - 1 - count) * 13;
        int k = 0;
        for (int o : {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30}) dst[k++] = uint16_t(b[o] | b[o + 1] << 8);
        ++count;
        if (!GetNextRecord(cluster, recsec, recno, entry)) return false;
    }
    // The run ends at the short entry of the name; anything else is no name.
    if (isLong(entry) || entry.DIR_Name[0] == 0) return false;
    // The checksum ties the run to its short entry; a mismatch means the pieces belong to some
    // other name.
    if (LongNameChecksum(entry.DIR_Name) != chk) return false;
    const int from = (cMax - count) * 13;
    longname = WideToShortString(buf + from, size_t(cLen - from));
    return true;
}

// Copies one whole sector, so xferbuf needs room for BytesPSec() bytes. It shares the work buffer
// with the directory walk, while BlockRead has its own.
bool TFATdrive::ReadDataSec(uint32_t& cluster, uint32_t& sector, uint16_t& clussec, uint8_t* xferbuf)
{
    if (!ValidCluster(cluster) || !xferbuf) return false;
    if (clussec >= SecPerClus()) {
        if (++FWalkSteps > CountOfClusters) return false;
        const uint32_t next = NextCluster(cluster, useFAT);
        if (IsEOF(next) || !ValidCluster(next)) return false;
        cluster = next;
        clussec = 0;
    }
    sector = Cluster2Sec(cluster) + clussec;
    if (!LoadSector(sector, FWorkSecBuf, FWorkSec, FWorkValid)) return false;
    std::memcpy(xferbuf, FWorkSecBuf.data(), BytesPSec());
    ++clussec;
    return true;
}

void TFATdrive::ResetByCluster(uint32_t cluster, uint32_t size, TFATFileInfo& handle) const
{
    handle = {};
    handle.FI_FirstClus = cluster;
    handle.FI_Cluster = cluster;
    handle.FI_recpos = 0;
    handle.FI_size = size;
}

// Reads on from the handle's position. FATno is a selector as for NextCluster, not a table number
// as for GetFAT. Reading past the end succeeds with fewer bytes, and after a failure bytesread
// tells how many were copied.
bool TFATdrive::BlockRead(TFATFileInfo& h, uint32_t count, uint8_t* buf, uint8_t FATno, uint32_t& bytesread)
{
    bytesread = 0;
    if (BytePerClus == 0 || BytesPSec() == 0 || !buf) return false;
    const uint32_t bps = BytesPSec();
    uint32_t left = h.FI_recpos < h.FI_size ? std::min(count, h.FI_size - h.FI_recpos) : 0;
    uint32_t steps = 0;
    while (left > 0) {
        if (!ValidCluster(h.FI_Cluster)) return false;
        const uint32_t inClus = h.FI_recpos % BytePerClus;
        const uint32_t sec = Cluster2Sec(h.FI_Cluster) + inClus / bps;
        if (!LoadSector(sec, FDataSecBuf, FDataSec, FDataValid)) return false;
        const uint32_t inSec = inClus % bps;
        // Stops at the sector's end: at position 3000 with 2048-byte clusters, the read starts at
        // byte 440 of the second sector and takes at most 72 bytes.
        const uint32_t n = std::min(left, bps - inSec);
        std::memcpy(buf + bytesread, FDataSecBuf.data() + inSec, n);
        bytesread += n;
        left -= n;
        h.FI_recpos += n;
        // Moves on only if the file has more bytes, so a file that exactly fills its last cluster
        // doesn't run into the end mark. The new cluster is checked on the next pass.
        if (h.FI_recpos % BytePerClus == 0 && h.FI_recpos < h.FI_size) {
            if (++steps > CountOfClusters) return false;
            h.FI_LastClus = h.FI_Cluster;
            h.FI_Cluster = NextCluster(h.FI_Cluster, FATno);
        }
    }
    return true;
}

// Walks N from the file's first cluster to the one holding recpos: position 5000 with 2048-byte
// clusters takes two steps. On failure N may be left partway.
bool TFATdrive::GetRecPosCluster(uint32_t& N, uint32_t recpos, uint32_t size, uint8_t FATno)
{
    if (recpos >= size || BytePerClus == 0) return false;
    uint32_t steps = recpos / BytePerClus;
    if (steps > CountOfClusters) return false;
    for (uint32_t i = 0; i < steps; ++i) {
        const uint32_t next = NextCluster(N, FATno);
        if (IsEOF(next) || !ValidCluster(next)) return false;
        N = next;
    }
    return true;
}

bool TFATdrive::Seek(TFATFileInfo& h, uint32_t N, uint8_t FATno)
{
    // Works on a copy so that a failed seek leaves the handle as it was. A position equal to the
    // file size is refused.
    uint32_t c = h.FI_FirstClus;
    if (!GetRecPosCluster(c, N, h.FI_size, FATno)) return false;
    h.FI_Cluster = c;
    h.FI_recpos = N;
    return true;
}

} // namespace cardtool
