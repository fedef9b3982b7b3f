// The browsing tree and the damaged-volume analyser on FAT12/16/32 images made
// by mkfs.vfat and mtools: folders, long names, deleted files and a deleted
// folder; a volume whose boot sector was zeroed, found again and mounted.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "readers/cardtool/diskfs.h"
#include "readers/cardtool/helpers.h"
#include "readers/cardtool/tests/CardImage.h"

using namespace cardtool;
using namespace cardtest;

namespace {

// Mounts an image as a whole-device volume. The drive is built on the address of dev, so dev is
// declared first: members are destroyed in reverse order and the drive goes before the device it
// points to.
struct TImageDrive {
    TDevice dev;
    std::unique_ptr<TFATdrive> drive;
    explicit TImageDrive(const TCardImage& img)
    {
        dev.sPath = img.Image();
        dev.TotalSec = uint32_t(fs::file_size(img.Image()) / 512);
        dev.Attr = 1;
        drive = std::make_unique<TFATdrive>(&dev);
        // The image starts with the volume itself, without a partition table, so the partition
        // size is the device's and is set before mounting. The result of the mount is left to the
        // test, as one of them expects it to fail.
        drive->PartSectors = dev.TotalSec;
        drive->MountDrive(true);
    }
};

struct TFatCase {
    int fat, kib, spc, fats;
};
const TFatCase cCases[] = {{12, 4000, 4, 2}, {16, 16000, 4, 2}, {16, 16000, 2, 1}, {32, 40000, 1, 2}};

// FAT16 occurs twice in the table, so the bits alone would give two tests the same name, which
// GoogleTest rejects. The rows become FAT16_spc4_fats2 and FAT16_spc2_fats1.
std::string CaseName(const testing::TestParamInfo<TFatCase>& i)
{
    return "FAT" + std::to_string(i.param.fat) + "_spc" + std::to_string(i.param.spc) + "_fats" +
           std::to_string(i.param.fats);
}

class Browse : public testing::TestWithParam<TFatCase> {};

// What a walk met: path relative to the top, with the deleted flag and condition.
struct TSeen {
    bool dir;
    uint8_t flags, condition;
    uint32_t size;
};

// Flattens a walk into a map keyed by path. The map's own address travels through ForEachChild as
// the user pointer and must reach the callback unchanged; an item that is no TFATFile is recorded
// with size 0.
std::map<std::string, TSeen> Walk(TFATDirectory& top, bool deleted, bool exclusive)
{
    std::map<std::string, TSeen> seen;
    top.ForEachChild(
        [&](TCustomItem& c, void* p) {
            EXPECT_EQ(p, &seen);
            const auto* f = dynamic_cast<TFATFile*>(&c);
            seen[c.GetPath(&top)] = {c.IsDirectory(), c.flags, c.condition, f ? f->size : 0};
            return true;
        },
        deleted, exclusive, true, &seen);
    return seen;
}

TEST_P(Browse, TreeWithFoldersLongNamesAndDeletedEntries)
{
    const auto c = GetParam();
    TCardImage img;
    img.Format(c.fat, c.kib, c.spc, c.fats);
    ASSERT_EQ(img.Mtool("mmd", {"::DIR1"}), 0);
    ASSERT_EQ(img.Mtool("mmd", {"::DIR1/SUB"}), 0);
    img.Put("DIR1/SUB/A long file name.txt", Pattern(3000));
    img.Put("QIR.DAT", Pattern(20 * 1536));
    ASSERT_EQ(img.Mtool("mmd", {"::OLD"}), 0);
    img.Put("OLD/INNER.BIN", Pattern(700));
    img.Put("GONE.TXT", Pattern(100));
    img.Del("GONE.TXT");
    // Deleting comes last: nothing is written afterwards that could reuse the freed clusters, so
    // OLD's entries are still on the disk for the deleted walk to read.
    ASSERT_EQ(img.Mtool("mdeltree", {"::OLD"}), 0);

    TImageDrive m(img);
    ASSERT_TRUE(m.drive->bMounted);
    auto& root = static_cast<TFATDirectory&>(*m.drive->RootDir);

    const auto live = Walk(root, false, false);
    const std::set<std::string> want = {"DIR1", "DIR1\\SUB", "DIR1\\SUB\\A long file name.txt", "QIR.DAT"};
    std::set<std::string> got;
    for (const auto& [k, v] : live) {
        got.insert(k);
        EXPECT_EQ(v.flags, 0) << k;
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(live.at("DIR1\\SUB\\A long file name.txt").size, 3000u);
    EXPECT_TRUE(live.at("DIR1\\SUB").dir);
    // Read for the walk, freed again after it.
    EXPECT_FALSE(root.Children);

    // Only deleted files, through the live folders; the deleted folder still
    // has its "." and ".." entries, so it and its deleted file show too.
    auto& del = static_cast<TFATDirectory&>(*m.drive->RootDirDeleted);
    const auto gone = Walk(del, true, true);
    // Deleting a FAT file overwrites the first byte of its short name, so that letter is lost and
    // shows as '?': GONE.TXT is listed as ?ONE.TXT.
    ASSERT_TRUE(gone.count("?ONE.TXT")) << gone.size();
    EXPECT_EQ(gone.at("?ONE.TXT").flags & 1, 1);
    EXPECT_EQ(gone.at("?ONE.TXT").condition, 1);   // its cluster is free again
    ASSERT_TRUE(gone.count("?LD"));
    EXPECT_TRUE(gone.at("?LD").dir);
    EXPECT_EQ(gone.at("?LD").flags & 1, 1);
    EXPECT_TRUE(gone.count("?LD\\?NNER.BIN"));
    EXPECT_FALSE(gone.count("QIR.DAT"));
    // A live folder is reported even in the exclusive walk, since deleted files may lie below it;
    // the live file QIR.DAT is not.
    EXPECT_TRUE(gone.count("DIR1"));

    // Not exclusive: live and deleted together.
    const auto all = Walk(root, true, false);
    EXPECT_TRUE(all.count("QIR.DAT") && all.count("?ONE.TXT") && all.count("DIR1\\SUB\\A long file name.txt"));
}

INSTANTIATE_TEST_SUITE_P(Fat, Browse, testing::ValuesIn(cCases), CaseName);

TEST(BrowseTree, StopsWhenAskedOrdersAndNamesChildren)
{
    TCardImage img;
    img.Format(16, 16000, 4);
    ASSERT_EQ(img.Mtool("mmd", {"::ZDIR"}), 0);
    // Sizes and write order are chosen so that the sort columns disagree: B is written first and
    // is smaller (5,000 against 9,000 bytes), while A comes first only by name.
    img.Put("B.BIN", Pattern(5000));
    img.Put("A.BIN", Pattern(9000));
    TImageDrive m(img);
    auto& root = static_cast<TFATDirectory&>(*m.drive->RootDir);

    int calls = 0;
    // The callback returns false on its first call, as 1 < 1 does not hold, so the walk ends after
    // one of the three children and passes the stop on as its own false.
    EXPECT_FALSE(root.ForEachChild([&](TCustomItem&, void*) { return ++calls < 1; }, false, false, true, nullptr));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(root.ChildIsSubDir());

    ASSERT_TRUE(root.ReadChildren(false, false));
    ASSERT_EQ(root.Children->size(), 3u);
    auto& kids = *root.Children;
    auto order = [&](int col) {
        std::vector<TCustomItem*> v;
        for (auto& k : kids) v.push_back(k.get());
        std::sort(v.begin(), v.end(),
                  [&](TCustomItem* a, TCustomItem* b) { return root.CompareChildren(*a, *b, col) < 0; });
        std::string s;
        for (auto* i : v) s += i->name + " ";
        return s;
    };
    EXPECT_EQ(order(0), "ZDIR A.BIN B.BIN ");   // folders first, then by name
    EXPECT_EQ(order(1), "ZDIR B.BIN A.BIN ");   // by size
    EXPECT_EQ(order(3), "ZDIR B.BIN A.BIN ");   // by cluster: B was written first

    TCustomItem* a = nullptr;
    for (auto& k : kids)
        if (k->name == "A.BIN") a = k.get();
    ASSERT_TRUE(a);
    const auto t = ListViewItemTexts(*a);
    ASSERT_EQ(t.size(), TFATdrive::AddListViewColumns().size());
    EXPECT_EQ(t[1], "9000");
    EXPECT_EQ(t[3], std::to_string(static_cast<TFATFile*>(a)->cluster));
    EXPECT_EQ(a->GetPath(nullptr), "Root\\A.BIN");
    EXPECT_TRUE(a->Rename("C.BIN"));
    EXPECT_EQ(a->GetPath(&root), "C.BIN");
    EXPECT_EQ(std::string(TFATdrive::AddListViewColumns()[2].Caption), "Date modified");

    // A copy shares the fields, not the children the original owns.
    TFATFile fc;
    static_cast<TFATFile*>(a)->duplicate(fc);
    EXPECT_EQ(fc.name, "C.BIN");
    EXPECT_EQ(fc.size, 9000u);
    EXPECT_EQ(fc.parent, &root);
    TFATDirectory dc;
    root.expanded = true;
    root.duplicate(dc);
    EXPECT_EQ(dc.name, "Root");
    EXPECT_TRUE(dc.expanded);
    // root still holds its three children here, so an empty pointer in the copy shows that they
    // were left out.
    EXPECT_FALSE(dc.Children);
}

TEST(BrowseTree, FoldersThatPointAtEachOtherAreWalkedOnce)
{
    TCardImage img;
    img.Format(12, 4000, 4);
    ASSERT_EQ(img.Mtool("mmd", {"::DIR1"}), 0);
    ASSERT_EQ(img.Mtool("mmd", {"::DIR1/SUB"}), 0);
    uint32_t dir1 = 0, dir1Sec = 0;
    {
        TImageDrive m(img);
        auto& root = static_cast<TFATDirectory&>(*m.drive->RootDir);
        ASSERT_TRUE(root.ReadChildren(false, false));
        ASSERT_EQ(root.Children->size(), 1u);
        dir1 = static_cast<TFATDirectory&>(*(*root.Children)[0]).cluster;
        dir1Sec = m.drive->Cluster2Sec(dir1);
        CloseSectorHandle();
    }
    // SUB (the third entry of DIR1) now points back at DIR1.
    auto bytes = ReadAll(img.Image());
    // Directory entries are 32 bytes, and "." and ".." take the first two, so SUB starts at byte
    // 64 and the low word of its first cluster, at offset 26, is byte 90 of the sector.
    const size_t at = size_t(dir1Sec) * 512 + 2 * 32 + 26;
    ASSERT_EQ(std::string(reinterpret_cast<char*>(&bytes[size_t(dir1Sec) * 512 + 64]), 3), "SUB");
    // The word is little-endian. A FAT12 cluster number fits in 12 bits, so the high word of the
    // entry can stay as it is.
    bytes[at] = uint8_t(dir1), bytes[at + 1] = uint8_t(dir1 >> 8);
    WriteAll(img.Image(), bytes);

    TImageDrive m(img);
    std::vector<std::string> seen;
    auto& root = static_cast<TFATDirectory&>(*m.drive->RootDir);
    // SUB now lists DIR1's entries, SUB among them, so a walk without a memory of visited folders
    // would go on as DIR1\SUB\SUB and deeper. The limit of 1,000 turns such a loop into a failure
    // instead of a hang.
    EXPECT_TRUE(root.ForEachChild(
        [&](TCustomItem& c, void*) {
            seen.push_back(c.GetPath(&root));
            return seen.size() < 1000;
        },
        false, false, true, nullptr));
    EXPECT_EQ(seen, (std::vector<std::string>{"DIR1", "DIR1\\SUB"}));
}

// ---- the analyser ----

class Analyse : public testing::TestWithParam<TFatCase> {};

TEST_P(Analyse, ZeroedBootSectorIsFoundAgainAndTheRebuiltDriveReadsQirDat)
{
    const auto c = GetParam();
    TCardImage img;
    img.Format(c.fat, c.kib, c.spc, c.fats);
    ASSERT_EQ(img.Mtool("mmd", {"::DIR1"}), 0);
    ASSERT_EQ(img.Mtool("mmd", {"::DIR2"}), 0);
    const auto data = Pattern(40 * 1536);
    img.Put("QIR.DAT", data);

    uint32_t rootSec = 0, rsvd = 0, fatsz = 0, firstData = 0, qirClus = 0;
    uint8_t type = 0;
    {
        TImageDrive m(img);
        ASSERT_TRUE(m.drive->bMounted);
        rootSec = m.drive->FirstRootDirSecNum;
        rsvd = m.drive->BootSec.BPB_RsvdSecCnt;
        fatsz = m.drive->FATsz;
        firstData = m.drive->FirstDataSector;
        type = m.drive->FATtype;
        CloseSectorHandle();
    }
    auto bytes = ReadAll(img.Image());
    std::fill(bytes.begin(), bytes.begin() + 512, 0);
    WriteAll(img.Image(), bytes);

    TImageDrive m(img);
    EXPECT_FALSE(m.drive->bMounted);
    TFATAnalyser& a = *m.drive->FFATAnalyser;
    // The analyser is fed between AnalyseSecStart and AnalyseSecStop with the device's sectors in
    // ascending order. A pass takes up to 128; on a device of 8,000 sectors the last one takes 64.
    a.AnalyseSecStart(&m.dev);
    std::vector<uint8_t> buf(128 * 512);
    for (uint32_t s = 0; s < m.dev.TotalSec; s += 128) {
        const uint32_t n = std::min<uint32_t>(128, m.dev.TotalSec - s);
        ASSERT_TRUE(m.dev.ReadSec(s, n, buf.data()));
        a.AnalyseSec(&m.dev, s, buf.data(), size_t(n) * 512);
    }
    EXPECT_EQ(a.fattype, type);
    EXPECT_EQ(a.NumberOfFATsFound, c.fats);
    EXPECT_EQ(a.FATstartsec, rsvd);
    if (c.fats > 1) { EXPECT_EQ(a.OneFATsecsize, fatsz); }
    EXPECT_EQ(a.SecPerClus, c.spc);
    EXPECT_EQ(a.RootSec, rootSec);
    EXPECT_EQ(a.FirstDataSec, firstData);

    auto drv = a.AnalyseSecStop();
    ASSERT_TRUE(drv);
    EXPECT_EQ(drv->name, "DRIVE (without BootSec)");
    EXPECT_EQ(drv->condition & 3, 3);
    EXPECT_EQ(drv->FATtype, type);
    // Only the sum is fixed: the rebuilt drive may place its start anywhere as long as the offset
    // and its first data sector together reach the same absolute sector.
    EXPECT_EQ(drv->PartOfs + drv->FirstDataSector, firstData);
    // The card is not written: its first sector is still zero.
    EXPECT_EQ(ReadAll(img.Image())[11], 0);

    // cl, sec and rec are the walk's position, starting at the root, and FindNextEntry moves them
    // on. StartWalk comes before the first step, and the loop ends at the match so that e still
    // holds QIR.DAT's entry.
    uint32_t cl = drv->RootClus, sec = drv->FirstRootDirSecNum;
    uint16_t rec = 0;
    TDirEntry e{};
    std::string name;
    bool found = false;
    drv->StartWalk();
    while (!found && drv->FindNextEntry(cl, sec, rec, e, name, false)) found = name == "QIR.DAT";
    ASSERT_TRUE(found);
    qirClus = uint32_t(e.DIR_FstClusHI) << 16 | e.DIR_FstClusLO;
    TFATFileInfo h;
    drv->ResetByCluster(qirClus, e.DIR_FileSize, h);
    std::vector<uint8_t> got(data.size());
    uint32_t n = 0;
    EXPECT_TRUE(drv->BlockRead(h, uint32_t(got.size()), got.data(), 1, n));
    EXPECT_EQ(n, data.size());
    EXPECT_EQ(got, data);
}

INSTANTIATE_TEST_SUITE_P(Fat, Analyse, testing::ValuesIn(cCases), CaseName);

TEST(AnalyserSectors, FatAndDirectoryTests)
{
    TDevice dev;
    dev.TotalSec = 100000;
    TFATAnalyser a;
    a.AnalyseSecStart(&dev);
    std::vector<uint8_t> s(512, 0);
    bool start = false;
    // Fills the sector with 256 16-bit links that rise by one, as a contiguous file leaves them:
    // fat16(300, false) gives 300 to 555. withMedia overwrites the first two with 0xFFF8 and
    // 0xFFFF, the reserved entries at the head of a FAT.
    auto fat16 = [&](uint32_t firstLink, bool withMedia) {
        std::fill(s.begin(), s.end(), 0);
        for (size_t i = 0; i < 256; ++i) s[2 * i] = uint8_t(firstLink + i), s[2 * i + 1] = uint8_t((firstLink + i) >> 8);
        if (withMedia) s[0] = 0xF8, s[1] = 0xFF, s[2] = 0xFF, s[3] = 0xFF;
    };
    fat16(3, true);
    // The return value is the FAT type, 2 for FAT16 and 0 for no FAT; start tells whether the
    // sector opens the table.
    EXPECT_EQ(a.IsFATB(s.data(), s.size(), start), 2);
    EXPECT_TRUE(start);
    fat16(300, false);
    EXPECT_EQ(a.IsFATB(s.data(), s.size(), start), 2);
    EXPECT_FALSE(start);
    // One value over and over is no chain.
    for (size_t i = 0; i < 512; i += 2) s[i] = 7, s[i + 1] = 0;
    EXPECT_EQ(a.IsFATB(s.data(), s.size(), start), 0);
    std::fill(s.begin(), s.end(), 0);
    EXPECT_EQ(a.IsFATB(s.data(), s.size(), start), 0);

    auto entry = [&](size_t i, const char* n11, uint8_t attr, uint32_t clus) {
        std::memcpy(&s[i * 32], n11, 11);
        s[i * 32 + 11] = attr;
        s[i * 32 + 26] = uint8_t(clus), s[i * 32 + 27] = uint8_t(clus >> 8);
        s[i * 32 + 24] = 0x21, s[i * 32 + 25] = 0x5B;   // 1 September
    };
    std::fill(s.begin(), s.end(), 0);
    entry(0, "CARD       ", faVolumeID, 0);
    entry(1, "QIR     DAT", faArchive, 5);
    EXPECT_TRUE(a.DirEntriesValidB(s.data(), s.size()));
    EXPECT_TRUE(a.IsRootB(s.data(), s.size()));
    entry(2, "OTHER      ", faVolumeID, 0);
    EXPECT_FALSE(a.IsRootB(s.data(), s.size()));   // two labels
    struct TBad {
        const char* what;
        size_t off;
        uint8_t value;
    };
    // Each row spoils one byte of an otherwise valid sector, rebuilt per round so that nothing
    // else can cause the refusal. For the month, 0xA1 with the untouched 0x5B makes the date word
    // 0x5BA1, whose bits 5 to 8 hold 13. Cluster 1 is refused because data clusters start at 2.
    for (const TBad& b : {TBad{"forbidden character", 1 * 32 + 3, '?'}, TBad{"control character", 1 * 32 + 3, 3},
                          TBad{"attribute bit 7", 1 * 32 + 11, 0x80}, TBad{"cluster 1", 1 * 32 + 26, 1},
                          TBad{"month 13", 1 * 32 + 24, 0xA1}}) {
        std::fill(s.begin(), s.end(), 0);
        entry(0, "CARD       ", faVolumeID, 0);
        entry(1, "QIR     DAT", faArchive, 5);
        s[b.off] = b.value;
        EXPECT_FALSE(a.DirEntriesValidB(s.data(), s.size())) << b.what;
    }
    std::fill(s.begin(), s.end(), 0);
    EXPECT_FALSE(a.DirEntriesValidB(s.data(), s.size()));   // no entry at all

    // Too little found: nothing to rebuild.
    EXPECT_FALSE(a.AnalyseSecStop());
}

TEST(Helpers, WideNamesAndDifferences)
{
    // Only the low byte of a character survives, so 0x149 becomes 0x49, an 'I', and the zero ends
    // the string before 'x'.
    const uint16_t w[] = {'Q', 0x149, 'r', 0, 'x'};
    EXPECT_EQ(WideToShortString(w, 5), std::string("QIr", 3).replace(1, 1, 1, char(0x49)));
    EXPECT_EQ(WideToShortString(w, 1), "Q");
    // A short string holds at most 255 characters, so 45 of these 300 are dropped.
    std::vector<uint16_t> many(300, 'a');
    EXPECT_EQ(WideToShortString(many.data(), many.size()).size(), 255u);
    const uint8_t x[] = {1, 2, 3, 4}, y[] = {1, 0, 3, 0};
    EXPECT_EQ(CountDiffBytes(x, y, 4), 2u);
    EXPECT_EQ(CountDiffBytes(x, y, 1), 0u);
}

} // namespace
