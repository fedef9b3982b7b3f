// The FAT reader and the device layer on crafted bytes: geometry and FAT type,
// refused boot sectors, FAT12 entries across a sector boundary, bounded walks
// over a full root and a looping chain, long names, partition tables, the
// device names and sizes, and the detection of removable FAT volumes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "readers/cardtool/diskfs.h"
#include "readers/cardtool/tests/CardImage.h"
#include "readers/cardtool/tests/MemoryDevice.h"

using namespace cardtool;
using namespace cardtest;

namespace {

// Boot sector fields that Volume writes out. With the defaults the FAT fills sectors 1 to 16, the
// 16-entry root directory (16 * 32 = 512 bytes) is sector 17 and data starts at sector 18, which
// is where the tests get their fixed offsets. totSec has no useful default, so each test sets it.
struct TGeo {
    uint16_t bps = 512;
    uint8_t spc = 1;
    uint16_t rsvd = 1;
    uint8_t nfats = 1;
    uint16_t rootEnt = 16;
    uint32_t totSec = 0;
    uint32_t fatsz = 16;
    bool fat32 = false;
    uint32_t rootClus = 2;
};

// Stores the low 16 bits little-endian and drops the rest, which Put32 and Entry rely on when they
// split a value in two. There is no bounds check, so the caller must keep o + 1 inside the buffer.
void Put16(std::vector<uint8_t>& v, size_t o, uint32_t x) { v[o] = uint8_t(x), v[o + 1] = uint8_t(x >> 8); }
void Put32(std::vector<uint8_t>& v, size_t o, uint32_t x)
{
    Put16(v, o, x & 0xFFFF);
    Put16(v, o + 2, x >> 16);
}

// A volume of `sectors` sectors (only those are stored) with the given boot sector.
std::vector<uint8_t> Volume(const TGeo& g, uint32_t sectors)
{
    // The buffer counts 512 bytes per sector whatever g.bps says, and g.totSec may claim far more
    // sectors than are stored. That keeps volumes of tens of thousands of clusters small in
    // memory.
    std::vector<uint8_t> v(size_t(sectors) * 512, 0);
    v[0] = 0xEB, v[1] = 0x3C, v[2] = 0x90;
    Put16(v, 11, g.bps);
    v[13] = g.spc;
    Put16(v, 14, g.rsvd);
    v[16] = g.nfats;
    Put16(v, 17, g.rootEnt);
    // Totals below 65536 go into the 16-bit field at 19, larger ones and all FAT32 totals into the
    // 32-bit field at 32. The field not used stays zero.
    if (g.totSec < 65536 && !g.fat32) Put16(v, 19, g.totSec);
    else Put32(v, 32, g.totSec);
    v[21] = 0xF8;
    // From offset 36 on, the FAT32 boot sector is laid out differently: the FAT size moves to a
    // 32-bit field, the 16-bit one at 22 stays zero, and the label sits at 71 instead of 43.
    if (g.fat32) {
        Put32(v, 36, g.fatsz);
        Put32(v, 44, g.rootClus);
        std::memcpy(&v[71], "LABEL32    ", 11);
    } else {
        Put16(v, 22, g.fatsz);
        std::memcpy(&v[43], "LABEL      ", 11);
    }
    v[510] = 0x55, v[511] = 0xAA;
    return v;
}

// Writes one 32-byte short entry. name11 must hold 11 bytes, the name padded to 8 and the
// extension to 3, without a dot. The cluster number is split, with its high half at 20 and its low
// half at 26.
void Entry(std::vector<uint8_t>& v, size_t o, const char* name11, uint8_t attr, uint32_t cluster, uint32_t size)
{
    std::memcpy(&v[o], name11, 11);
    v[o + 11] = attr;
    Put16(v, o + 20, cluster >> 16);
    Put16(v, o + 26, cluster & 0xFFFF);
    Put32(v, o + 28, size);
}

// The long-name entries of `name` before its short entry at `o` (which must
// leave room for them); returns the offset of the short entry.
size_t LongEntries(std::vector<uint8_t>& v, size_t o, const std::string& name, uint8_t chk)
{
    // Rounds up to 13 characters per entry, counting the terminator: a name of 24 characters gives
    // (24 + 1 + 12) / 13 = 2 entries.
    const size_t n = (name.size() + 1 + 12) / 13;
    for (size_t k = 0; k < n; ++k) {
        const size_t seq = n - k; // the last part of the name comes first
        const size_t e = o + k * 32;
        // The entry stored first carries the highest sequence number and the 0x40 mark, so a name
        // of two entries gets 0x42 and then 0x01.
        v[e] = uint8_t(seq | (k == 0 ? 0x40 : 0));
        v[e + 11] = 0x0F;
        v[e + 13] = chk;
        int c = 0;
        // The 13 character slots of a long entry are not contiguous: they step around the
        // attribute, type and checksum bytes at 11 to 13 and the cluster field at 26.
        for (int off : {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30}) {
            const size_t i = (seq - 1) * 13 + size_t(c++);
            // After the name comes one zero, then 0xFFFF as filler. For 24 characters the second
            // part covers indexes 13 to 25: 11 characters, the zero at 24 and one filler at 25.
            const uint16_t ch = i < name.size() ? uint8_t(name[i]) : i == name.size() ? 0 : 0xFFFF;
            Put16(v, e + size_t(off), ch);
        }
    }
    return o + n * 32;
}

// Collects the root directory's names in disk order. c, s and r are the position of the walk,
// starting at the root's first cluster, first sector and entry 0, and are handed back to
// FindNextEntry until it returns false. With deleted set, deleted entries are returned too.
std::vector<std::string> RootNames(TFATdrive& d, bool deleted = false)
{
    d.StartWalk();
    uint32_t c = d.RootClus, s = d.FirstRootDirSecNum;
    uint16_t r = 0;
    TDirEntry e{};
    std::string name;
    std::vector<std::string> names;
    while (d.FindNextEntry(c, s, r, e, name, deleted)) names.push_back(name);
    return names;
}

// The pairs sit on both sides of the limits: 4085 clusters is the first FAT16 count and 65525 the
// first FAT32 count. The boot sector keeps the FAT12/16 layout throughout, so the type has to come
// from the count.
TEST(FatGeometry, TypeFollowsTheClusterCount)
{
    for (auto [clusters, type] : std::vector<std::pair<uint32_t, int>>{
             {4084, 1}, {4085, 2}, {32768, 2}, {65524, 2}, {65525, 3}}) {
        TGeo g;
        // Without a fixed root directory the data area starts right after the FAT, at sector 1 +
        // 16 = 17, and one sector per cluster makes the cluster count equal to the remaining
        // sectors.
        g.rootEnt = 0;
        g.fatsz = 16;
        g.totSec = 1 + 16 + clusters;
        TMemoryDevice dev(Volume(g, 64));
        TFATdrive d(&dev);
        ASSERT_TRUE(d.MountDrive(true)) << clusters;
        EXPECT_EQ(d.CountOfClusters, clusters);
        EXPECT_EQ(d.FATtype, type) << clusters;
        EXPECT_EQ(d.FirstDataSector, 17u);
    }
}

TEST(FatGeometry, BadBootSectorsFailTheMountWithTheBox)
{
    // Each case spoils one field of a geometry that is otherwise consistent. A total of 10
    // sectors, for instance, ends before the data area would begin at sector 18.
    struct {
        const char* what;
        std::function<void(TGeo&)> change;
    } cases[] = {
        {"zero bytes per sector", [](TGeo& g) { g.bps = 0; }},
        {"zero sectors per cluster", [](TGeo& g) { g.spc = 0; }},
        {"no FAT", [](TGeo& g) { g.nfats = 0; }},
        {"data area past the volume", [](TGeo& g) { g.totSec = 10; }},
        {"sector size other than the device's", [](TGeo& g) { g.bps = 1024; }},
    };
    for (const auto& c : cases) {
        TGeo g;
        g.totSec = 4000;
        c.change(g);
        TMemoryDevice dev(Volume(g, 64));
        TFATdrive d(&dev);
        std::vector<std::string> boxes;
        // Joins the box's title and text, so the comparison below checks both, and also that
        // exactly one box appeared.
        d.OnMessage = [&](const std::string& s, const std::string& t) { boxes.push_back(t + ": " + s); };
        EXPECT_FALSE(d.MountDrive(false)) << c.what;
        EXPECT_EQ(boxes, std::vector<std::string>{
                             "Error: Bad parameters for calculating logical drive information from Boot Sector"})
            << c.what;
        // A drive that did not mount walks nothing.
        EXPECT_TRUE(RootNames(d).empty());
        EXPECT_EQ(d.GetFAT(2, 0), 0u);
    }
}

// 128 sectors of 512 bytes make 65536 bytes per cluster, one more than 16 bits can hold. The size
// is reported in a box, but the mount still succeeds.
TEST(FatGeometry, ClustersOf64KiBKeepTheirSize)
{
    TGeo g;
    g.spc = 128;
    g.totSec = 1 + 16 + 1 + 128 * 100;
    TMemoryDevice dev(Volume(g, 64));
    TFATdrive d(&dev);
    std::vector<std::string> boxes;
    d.OnMessage = [&](const std::string& s, const std::string&) { boxes.push_back(s); };
    ASSERT_TRUE(d.MountDrive(false));
    EXPECT_EQ(d.BytePerClus, 65536u);
    EXPECT_EQ(boxes, std::vector<std::string>{"bad parameter in boot sector: bytes per sector (65536) > 32768 !"});
}

TEST(FatTable, Fat12EntryAcrossASectorBoundaryAndTheSecondCopy)
{
    TGeo g;
    // Two copies of 3 sectors put the first FAT at sector 1 and the second at sector 4. With 1000
    // clusters the volume is FAT12.
    g.nfats = 2;
    g.fatsz = 3;
    g.totSec = 1 + 6 + 1 + 1000;
    auto v = Volume(g, 16);
    // Entry 340 (even) fills bytes 510 and the low half of 511; entry 341
    // (odd) the high half of 511 and byte 512, the first of the next sector.
    const size_t fat0 = 512;
    // A FAT12 entry n starts at byte n + n / 2, so 340 is at 510 and 341 at 511. The even entry
    // takes the low 12 bits of 0x3ABC, giving 0xABC; the odd one takes 0x123A shifted right by 4,
    // giving 0x123.
    v[fat0 + 510] = 0xBC;
    v[fat0 + 511] = 0x3A;
    v[fat0 + 512] = 0x12;
    const size_t fat1 = 512 * 4;
    // The same entry is zero in the first copy, so a read that ignored the copy number would fail
    // the check. The top digit F belongs to entry 3 and must be masked off.
    v[fat1 + 3] = 0x56, v[fat1 + 4] = 0xF4; // entry 2 of the second copy (bytes 3 and 4): $456
    TMemoryDevice dev(v);
    TFATdrive d(&dev);
    ASSERT_TRUE(d.MountDrive(true));
    ASSERT_EQ(d.FATtype, 1);
    EXPECT_EQ(d.GetFAT(340, 0), 0xABCu);
    EXPECT_EQ(d.GetFAT(341, 0), 0x123u);
    EXPECT_EQ(d.GetFAT(2, 1), 0x456u);
    EXPECT_EQ(d.GetFAT(1, 0), 0u);                      // below the first cluster
    // Clusters are numbered from 2, so the 1000 clusters here end at 1001 and 1002 is the first
    // number out of range.
    EXPECT_EQ(d.GetFAT(d.CountOfClusters + 2, 0), 0u);  // past the last
}

// The same value can mean different things per FAT type: 0xFF8 ends a chain in FAT12 but is an
// ordinary link in FAT16, as 0xFFF8 is in FAT32. The cases sit at the edges of the bad and end
// ranges.
TEST(FatTable, ClusterClasses)
{
    struct {
        uint8_t type;
        uint32_t value;
        uint8_t cls;
    } cases[] = {
        {1, 0xFF8, ctEOC}, {1, 0xFF7, ctBad}, {1, 0xFF1, ctBad}, {1, 0xFF0, ctLink}, {1, 0, ctFree},
        {2, 0xFFF8, ctEOC}, {2, 0xFFF7, ctBad}, {2, 0xFF8, ctLink},
        {3, 0x0FFFFFF8, ctEOC}, {3, 0x0FFFFFF7, ctBad}, {3, 0xFFF8, ctLink}, {3, 3, ctLink},
    };
    for (const auto& c : cases) EXPECT_EQ(ClusterType(c.type, c.value), c.cls) << int(c.type) << " " << c.value;
}

// Spaces are dropped even inside the name or extension, and a blank extension leaves no dot
// behind.
TEST(FatDirectory, ShortNames)
{
    struct {
        const char* raw;
        const char* name;
    } cases[] = {{"QIR     DAT", "QIR.DAT"}, {"README     ", "README"}, {"A B     C D", "AB.CD"}, {"X       Y  ", "X.Y"}};
    for (const auto& c : cases) EXPECT_EQ(CnvName(reinterpret_cast<const uint8_t*>(c.raw)), c.name);
}

TEST(FatDirectory, LongNamesNeedTheChecksumOfTheirShortEntry)
{
    TGeo g;
    g.totSec = 1 + 16 + 1 + 100;
    auto v = Volume(g, 20);
    const size_t root = 17 * 512;
    const uint8_t* s1 = reinterpret_cast<const uint8_t*>("MESSDA~1TXT");
    size_t o = LongEntries(v, root, "Messdaten vom Januar.txt", LongNameChecksum(s1));
    Entry(v, o, "MESSDA~1TXT", faArchive, 3, 10);
    // One more than the right checksum, so these long entries do not belong to the short entry
    // that follows them.
    o = LongEntries(v, o + 32, "falsche Pruefsumme.dat", uint8_t(LongNameChecksum(
                                                                 reinterpret_cast<const uint8_t*>("FALSCH~1DAT")) + 1));
    Entry(v, o, "FALSCH~1DAT", faArchive, 4, 10);
    // 0xE5 as first byte marks a deleted entry. The escape ends before the I, since that is no hex
    // digit.
    Entry(v, o + 32, "\xE5IR     DAT", faArchive, 5, 10); // deleted
    Entry(v, o + 64, "QIR     CFG", faArchive, 6, 512);
    TMemoryDevice dev(v);
    TFATdrive d(&dev);
    ASSERT_TRUE(d.MountDrive(true));
    // The entries with a wrong checksum are no name; their short entry is.
    const auto names = RootNames(d);
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names.front(), "Messdaten vom Januar.txt");
    EXPECT_EQ(names.back(), "QIR.CFG");
    EXPECT_NE(std::find(names.begin(), names.end(), "FALSCH~1.DAT"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "falsche Pruefsumme.dat"), names.end());
    // Searches without the first letter, because deletion has overwritten it.
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](auto& n) { return n.find("IR.DAT") != std::string::npos; }), 0);
    const auto all = RootNames(d, true);
    // Asking for deleted entries adds exactly the one deleted above.
    EXPECT_EQ(all.size(), names.size() + 1);
}

TEST(FatDirectory, FixedRootEndsAfterItsEntries)
{
    TGeo g;
    g.rootEnt = 16; // one sector
    g.totSec = 1 + 16 + 1 + 100;
    auto v = Volume(g, 20);
    const size_t root = 17 * 512;
    for (int i = 0; i < 16; ++i) {
        // Four letters, a number padded to four and the extension make exactly 11 characters, plus
        // the terminator.
        char n[12];
        std::snprintf(n, sizeof n, "FILE%-4dTXT", i);
        Entry(v, root + size_t(i) * 32, n, faArchive, 0, 0);
    }
    // The first data sector holds file bytes that look like an entry.
    Entry(v, 18 * 512, "QIR     DAT", faArchive, 3, 100000);
    TMemoryDevice dev(v);
    TFATdrive d(&dev);
    ASSERT_TRUE(d.MountDrive(true));
    const auto names = RootNames(d);
    EXPECT_EQ(names.size(), 16u);
    EXPECT_EQ(std::find(names.begin(), names.end(), "QIR.DAT"), names.end());
}

TEST(FatDirectory, LoopingRootChainEnds)
{
    TGeo g;
    g.fat32 = true;
    g.rootEnt = 0;
    // 513 sectors of 128 entries hold 65664 entries, enough for the 65600 clusters and the two
    // reserved numbers; 512 sectors would not be.
    g.fatsz = 513;
    g.totSec = 1 + 513 + 65600;
    auto v = Volume(g, 1 + 513 + 2);
    // Root cluster 2 links to itself and holds no end mark.
    Put32(v, 512 + 2 * 4, 2);
    Put32(v, 512 + 3 * 4, 4); // a chain elsewhere, so the FAT is not taken as empty
    // Fills the one sector of root cluster 2, so no empty entry ends the walk and the link back to
    // itself is followed.
    for (int i = 0; i < 16; ++i) Entry(v, (1 + 513) * 512 + size_t(i) * 32, "LOOP    TXT", faArchive, 0, 0);
    TMemoryDevice dev(v);
    TFATdrive d(&dev);
    ASSERT_TRUE(d.MountDrive(true));
    ASSERT_EQ(d.FATtype, 3);
    EXPECT_EQ(d.useFAT, 1);
    const auto names = RootNames(d);
    EXPECT_GE(names.size(), 16u);
    // The upper bound allows about one pass per cluster of the volume, 16 entries each. The test
    // asks that the walk ends, not after how many rounds.
    EXPECT_LE(names.size(), size_t(d.CountOfClusters + 1) * 16);
}

TEST(FatDirectory, FreshCardHasAnEmptyFat)
{
    TCardImage img;
    img.Format(16, 16000, 4);
    CloseSectorHandle();
    TDevice dev;
    dev.sPath = img.Image();
    dev.TotalSec = 32000;
    TFATdrive d(&dev);
    ASSERT_TRUE(d.MountDrive(true));
    // On a freshly formatted card bit 4 of condition is set and useFAT is 0. Once PreparedCard has
    // put files on it, a new mount finds the bit clear and useFAT 1.
    EXPECT_TRUE(d.condition & 4);
    EXPECT_EQ(d.useFAT, 0);
    img.PreparedCard(4);
    TFATdrive d2(&dev);
    ASSERT_TRUE(d2.MountDrive(true));
    EXPECT_FALSE(d2.condition & 4);
    EXPECT_EQ(d2.useFAT, 1);
    // mtools keeps lower case in the case bits of short entries; the label is an entry too.
    EXPECT_EQ(RootNames(d2), (std::vector<std::string>{"QIRCARD", "QIR.DAT", "QIR.CFG"}));
}

// ---- partition tables ----

void Partition(std::vector<uint8_t>& v, uint32_t sec, int slot, uint8_t type, uint32_t first, uint32_t count)
{
    // The four 16-byte slots of a partition table start at byte 446. The first sector is stored as
    // given; whether it counts from the disk, its own table or the first extended partition is up
    // to the reader.
    const size_t o = size_t(sec) * 512 + 446 + size_t(slot) * 16;
    v[o + 4] = type;
    Put32(v, o + 8, first);
    Put32(v, o + 12, count);
    v[size_t(sec) * 512 + 510] = 0x55, v[size_t(sec) * 512 + 511] = 0xAA;
}

// The primary volume is at 10. The first logical one is at 100 + 5 = 105. The link of 50 counts
// from the first extended partition, so the next table is at 150 and its volume at 150 + 2 = 152.
TEST(Partitions, PrimaryAndLogicalVolumesAreFound)
{
    std::vector<uint8_t> v(512 * 200, 0);
    Partition(v, 0, 0, 6, 10, 20);
    Partition(v, 0, 1, 0x83, 30, 20); // not FAT
    Partition(v, 0, 2, 5, 100, 90);
    Partition(v, 100, 0, 0x0B, 5, 10);   // logical, relative to its table
    Partition(v, 100, 1, 5, 50, 20);     // next table, relative to the first extended
    Partition(v, 150, 0, 1, 2, 8);
    TMemoryDevice dev(v);
    dev.InfoFlags = 1;
    TDriveList list;
    list.DetectDrives(&dev);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.GetDrive(0)->PartOfs, 10u);
    EXPECT_EQ(list.GetDrive(1)->PartOfs, 105u);
    EXPECT_EQ(list.GetDrive(2)->PartOfs, 152u);
    EXPECT_EQ(list.GetDrive(2)->PartSectors, 8u);
}

TEST(Partitions, ExtendedChainsThatLoopOrRunOnStop)
{
    {
        // A table that links back to itself, and one that links past the disk.
        std::vector<uint8_t> v(512 * 200, 0);
        Partition(v, 0, 0, 5, 100, 90);
        Partition(v, 100, 0, 6, 1, 5);
        // Offset 0 from the extended partition at 100 is this very table, while the link below
        // leads to 5100 on a disk of 200 sectors. The volume at 101 must still be listed just
        // once.
        Partition(v, 100, 1, 5, 0, 90);
        Partition(v, 100, 2, 15, 5000, 90);
        TMemoryDevice dev(v);
        dev.InfoFlags = 1;
        TDriveList list;
        list.DetectDrives(&dev);
        EXPECT_EQ(list.count(), 1);
    }
    {
        // A chain of 100 tables, each with one volume: 64 links are followed.
        std::vector<uint8_t> v(512 * 400, 0);
        Partition(v, 0, 0, 5, 10, 300);
        for (uint32_t k = 0; k < 100; ++k) {
            Partition(v, 10 + 3 * k, 0, 6, 1, 1);
            // Links count from the first extended partition at 10, so table k at 10 + 3k points to
            // 10 + 3(k + 1), with its volume one sector behind each table.
            Partition(v, 10 + 3 * k, 1, 5, 3 * (k + 1), 3);
        }
        TMemoryDevice dev(v);
        dev.InfoFlags = 1;
        TDriveList list;
        list.DetectDrives(&dev);
        EXPECT_EQ(list.count(), cMaxPartitionLinks);
    }
}

TEST(Partitions, VirtualDriveIsMarkedLost)
{
    TGeo g;
    g.totSec = 4000;
    TMemoryDevice dev(Volume(g, 64));
    TDriveList list;
    list.AddVirtualDrive(&dev, 0, 0, 4000, true);
    ASSERT_EQ(list.count(), 1);
    // The label keeps its padding to 11 characters, hence the seven spaces before the suffix.
    EXPECT_EQ(list.GetDrive(0)->name, "LABEL       (lost)");
    EXPECT_EQ(list.GetDrive(0)->condition & 3, 1);
}

// ---- devices ----

TEST(Devices, NamesWithTheirSize)
{
    TDeviceList list;
    struct {
        uint8_t driver, type;
        uint32_t sectors;
        const char* text;
    } cases[] = {
        {1, 2, 3862528, "drive /media/card   (1.84 GB)"},
        {1, 2, 1000000, "drive /media/card   (488.28 MB)"},
        {1, 2, 2045952, "drive /media/card   (999.00 MB)"},
        {0, 2, 2048, "removable disk #1   (1.00 MB)"},
        {0, 1, 2048, "floppy disk #1   (1.00 MB)"},
        {0, 9, 2048, "unknown disk #1   (1.00 MB)"},
    };
    for (const auto& c : cases) {
        list.clear();
        auto d = std::make_unique<TDevice>();
        d->driver = c.driver;
        d->DevType = c.type;
        d->TotalSec = c.sectors;
        d->sRoot = "/media/card";
        list.devices.push_back(std::move(d));
        EXPECT_EQ(list.GetDeviceText(0, true), c.text);
    }
    // Uses the device the last case left in the list.
    EXPECT_EQ(list.GetDeviceText(0, false), "unknown disk #1");
    TDevice odd;
    // A driver number other than 0 and 1 must make the read fail.
    odd.driver = 2;
    uint8_t buf[512];
    EXPECT_FALSE(odd.ReadSec(0, 1, buf));
}

// A volume is listed if its file system is vfat or msdos and its disk is removable or an SD slot.
// Here sda1 fails on the removable flag, sdc1 on its file system, and the ext4 and proc lines on
// theirs.
TEST(Devices, OnlyRemovableFatVolumesAreListed)
{
    namespace fs = std::filesystem;
    TCardImage tmp;
    const std::string root = tmp.Dir();
    auto write = [](const std::string& p, const std::string& s) {
        fs::create_directories(fs::path(p).parent_path());
        std::ofstream(p) << s << "\n";
    };
    // sysfs: the partitions are links into their disks' folders.
    for (auto [disk, removable] : std::vector<std::pair<std::string, std::string>>{
             {"sda", "0"}, {"sdb", "1"}, {"sdc", "1"}, {"sdd", "1"}}) {
        write(root + "/devices/" + disk + "/removable", removable);
        write(root + "/devices/" + disk + "/" + disk + "1/size", "3862528");
        fs::create_directories(root + "/class/block");
        // The removable flag lies in the disk's folder, one level above the partition's, so it can
        // be reached from class/block by following this link.
        fs::create_symlink(root + "/devices/" + disk + "/" + disk + "1", root + "/class/block/" + disk + "1");
    }
    // A built-in SD slot says removable 0, and holds cards all the same.
    write(root + "/devices/mmcblk0/removable", "0");
    write(root + "/devices/mmcblk0/mmcblk0p1/size", "3862528");
    fs::create_symlink(root + "/devices/mmcblk0/mmcblk0p1", root + "/class/block/mmcblk0p1");
    // The sdd1 line has an optional field before the dash, so the file system cannot be found by
    // counting fields from the left. Its \040 is the octal escape for a space and must be decoded
    // in the mount folder.
    write(root + "/mountinfo", "25 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                               "36 25 8:1 / /boot/efi rw - vfat /dev/sda1 rw\n"
                               "37 25 8:17 / /media/card rw,nosuid - vfat /dev/sdb1 rw\n"
                               "38 25 8:33 / /media/ntfs rw - ntfs3 /dev/sdc1 rw\n"
                               "39 25 8:49 / /media/my\\040card rw shared:5 - msdos /dev/sdd1 rw\n"
                               "40 25 0:5 / /proc rw - proc proc rw\n"
                               "41 25 179:1 / /media/sd rw - vfat /dev/mmcblk0p1 rw");
    TDeviceList list;
    // Replaces the source of candidates with the files made above, so the result does not depend
    // on the machine running the test.
    list.Source = [root] { return SystemDeviceCandidates(root + "/mountinfo", root + "/class/block"); };
    list.DetectDevices();
    // The devices come in the order of the mount lines: sdb1, sdd1, mmcblk0p1.
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.GetDevice(2)->sPath, "/dev/mmcblk0p1");
    EXPECT_EQ(list.GetDevice(0)->sPath, "/dev/sdb1");
    EXPECT_EQ(list.GetDevice(0)->sRoot, "/media/card");
    EXPECT_EQ(list.GetDevice(0)->name, "drive /media/card   (1.84 GB)");
    EXPECT_EQ(list.GetDevice(1)->sRoot, "/media/my card");
    EXPECT_EQ(list.GetDevice(1)->Attr, 1);
    EXPECT_EQ(list.GetDevice(1)->driver, 1);
    EXPECT_EQ(list.IndexOf(list.GetDevice(1)), 1);
}

TEST(Devices, TheOpenHandleServesTheSameDeviceAndIsReopenedForAnother)
{
    TCardImage a, b;
    // 4096 bytes are 8 sectors, numbered 0 to 7. The fill value tells which of the two images a
    // read came from.
    WriteAll(a.Image(), std::vector<uint8_t>(4096, 1));
    WriteAll(b.Image(), std::vector<uint8_t>(4096, 2));
    TDevice da, db;
    da.sPath = a.Image();
    db.sPath = b.Image();
    uint8_t buf[1024];
    // Starts with no open handle, so the first read has to open one. The open count runs on across
    // tests, so it is compared with n0 rather than with zero.
    CloseSectorHandle();
    const int n0 = SectorHandleOpenCount();
    ASSERT_TRUE(da.ReadSec(0, 2, buf));
    ASSERT_TRUE(da.ReadSec(3, 1, buf));
    EXPECT_EQ(SectorHandleOpenCount(), n0 + 1);
    ASSERT_TRUE(db.ReadSec(0, 1, buf));
    EXPECT_EQ(buf[0], 2);
    EXPECT_EQ(SectorHandleOpenCount(), n0 + 2);
    // A read past the end is a failure, not a short success.
    EXPECT_FALSE(db.ReadSec(7, 2, buf));
    EXPECT_FALSE(db.ReadSec(-1, 1, buf));
}

} // namespace
