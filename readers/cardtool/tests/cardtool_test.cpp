// The card tool's commands on FAT images made by mkfs.vfat and mtools: check,
// clear and create as a user sees them (result and box text), the files they
// leave in the card folder, and the debug lines of the contiguity walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "readers/cardtool/tests/CardImage.h"
#include "readers/cardtool/uAdmin.h"

using namespace cardtool;
using namespace cardtest;

namespace {

// Shared state of the card tool lives in globals, so each test starts from a fixed set: no abort,
// no "s:" units, drive 0 and card files on the image's own folder without mirroring. Tests that
// need the tool's writes to reach the image call Mirror first.
class CardTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        AbortFlag = false;
        SwitchUnits = 0;
        SelectedDrive = 0;
        SetCardFilesFactory(ImageCardFiles);
    }
    void TearDown() override
    {
        // Drives are built on pointers to their devices, so the drive list is emptied before the
        // device list.
        DriveList.clear();
        DeviceList.clear();
        DeviceList.Source = nullptr;
        SetCardFilesFactory(nullptr);
        hDebugWin = 0;
        DebugVisible = false;
    }
    // The card files of the folder, mirrored onto the image.
    void Mirror(TCardImage& img)
    {
        // The factory holds img by reference, so the image must live as long as commands are run
        // with it.
        SetCardFilesFactory([&img](const TDevice&) { return MirroredFiles(img); });
    }
};

struct TCheckCase {
    std::string sName;
    int fat, kib, spc, fats;
    std::function<void(TCardImage&)> Prepare;
    int Code;
    const TResString* Text; // null: the success text
};

// The cases, except the last, are built for each of three FAT types: FAT12 with four sectors per
// cluster, FAT16 and FAT32 with one. Prepare works on the image only; the folder copy is made by
// the test.
const std::vector<TCheckCase>& CheckCases()
{
    static const std::vector<TCheckCase> cases = [] {
        std::vector<TCheckCase> v;
        for (auto [fat, kib, spc] : {std::tuple{12, 4000, 4}, std::tuple{16, 8000, 1}, std::tuple{32, 40000, 1}}) {
            const std::string t = "FAT" + std::to_string(fat);
            v.push_back({t + " contiguous", fat, kib, spc, 2,
                         [](TCardImage& i) { i.PreparedCard(8); }, tmDONE, nullptr});
            v.push_back({t + " segmented", fat, kib, spc, 2,
                         [](TCardImage& i) {
                             // Free space is cut up first so that the 12,288 bytes of qir.dat do
                             // not lie in one piece. The configuration then names the file's true
                             // first and last cluster, which leaves the segmentation as the sole
                             // ground for the refusal. The assertion ends just this lambda, so the
                             // test asks HasFatalFailure after it.
                             i.FragmentFreeSpace();
                             i.Put("qir.dat", Pattern(8 * 1536));
                             const auto r = i.Runs("qir.dat");
                             ASSERT_GT(r.size(), 1u) << "the fixture must make a segmented file";
                             i.Put("qir.cfg", CfgBytes(1, r[0].first, r.back().second));
                         },
                         tmERROR, &rsQirDatSegmented});
            v.push_back({t + " wrong clusters in qir.cfg", fat, kib, spc, 2,
                         [](TCardImage& i) {
                             // PreparedCard has already stored a matching configuration; Put
                             // replaces it with one whose last cluster is one too low.
                             i.PreparedCard(8);
                             const auto r = i.Runs("qir.dat");
                             i.Put("qir.cfg", CfgBytes(1, r[0].first, r[0].second - 1));
                         },
                         tmERROR, &rsQirCfgWrong});
            v.push_back({t + " version 2 with right clusters", fat, kib, spc, 2,
                         [](TCardImage& i) {
                             i.PreparedCard(8);
                             const auto r = i.Runs("qir.dat");
                             i.Put("qir.cfg", CfgBytes(2, r[0].first, r[0].second));
                         },
                         tmERROR, &rsQirCfgVersion});
            v.push_back({t + " no files", fat, kib, spc, 2, [](TCardImage&) {}, tmERROR,
                         &rsQirDatNotFound});
            v.push_back({t + " qir.dat without qir.cfg", fat, kib, spc, 2,
                         [](TCardImage& i) { i.Put("qir.dat", Pattern(4 * 1536)); }, tmERROR, &rsQirCfgNotFound});
            v.push_back({t + " long names around, names in mixed case", fat, kib, spc, 2,
                         [](TCardImage& i) {
                             // The second name begins with qir.dat but is another file, so the
                             // search must compare whole names; Qir.Dat and QIR.cfg must be found
                             // whatever their case.
                             i.Put("Messdaten vom Januar 2026.txt", Pattern(3000));
                             i.Put("qir.dat.Sicherung", Pattern(1536 * 2));
                             i.Put("Qir.Dat", Pattern(8 * 1536));
                             const auto r = i.Runs("Qir.Dat");
                             ASSERT_EQ(r.size(), 1u);
                             i.Put("QIR.cfg", CfgBytes(1, r[0].first, r[0].second));
                         },
                         tmDONE, nullptr});
            v.push_back({t + " deleted qir.dat", fat, kib, spc, 2,
                         [](TCardImage& i) {
                             i.PreparedCard(8);
                             i.Del("qir.dat");
                         },
                         tmERROR, &rsQirDatNotFound});
            v.push_back({t + " one FAT", fat, kib, spc, 1,
                         [](TCardImage& i) { i.PreparedCard(8); }, tmDONE, nullptr});
        }
        // A file of one cluster passes the walk but first and last are equal.
        v.push_back({"FAT16 one cluster", 16, 16000, 4, 2,
                     [](TCardImage& i) {
                         // 1,536 bytes fit in one cluster of 2,048. The configuration states that
                         // cluster truthfully as first and last and is still refused.
                         i.Put("qir.dat", Pattern(1536));
                         const auto r = i.Runs("qir.dat");
                         i.Put("qir.cfg", CfgBytes(1, r[0].first, r[0].second));
                     },
                     tmERROR, &rsQirCfgWrong});
        return v;
    }();
    return cases;
}

TEST_F(CardTool, CheckGivesTheResultAndTextOfEachCard)
{
    for (const auto& c : CheckCases()) {
        SCOPED_TRACE(c.sName);
        // Both sources of qir.cfg have to give the same result. Runs is empty for a file the image
        // lacks, and then nothing is put in the folder either.
        for (bool bFolder : {false, true}) {
            SCOPED_TRACE(bFolder ? "qir.cfg through the folder" : "qir.cfg from the volume");
            TCardImage img;
            img.Format(c.fat, c.kib, c.spc, c.fats);
            c.Prepare(img);
            if (HasFatalFailure()) return;
            if (bFolder) {
                // The folder shows the card's files as a mount would.
                if (img.Runs("qir.cfg").size() > 0) img.ShowInFolder("qir.cfg");
            }
            UseImage(img, bFolder);
            if (bFolder) Mirror(img);
            else SetCardFilesFactory(ImageCardFiles);
            const auto r = RunChain(cmdCHECK);
            EXPECT_EQ(r.Code, c.Code);
            EXPECT_EQ(r.Text, c.Text ? c.Text->Text() : std::string());
            auto* d = static_cast<TFATdrive*>(DriveList.GetDrive(0));
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->FATtype, c.fat == 12 ? 1 : c.fat == 16 ? 2 : 3);
            EXPECT_EQ(d->name, "QIRCARD    ");
        }
    }
}

TEST_F(CardTool, ContiguityWalkLogsTheClustersAndSectors)
{
    TCardImage img;
    img.Format(16, 16000, 4);
    img.PreparedCard(8); // 12,288 bytes: 6 clusters of 2048
    const auto runs = img.Runs("qir.dat");
    TQueueWindow debug;
    hDebugWin = debug.Handle();
    DebugVisible = true;
    UseImage(img, false);
    ASSERT_EQ(RunChain(cmdCHECK).Code, tmDONE);
    std::vector<std::string> lines;
    for (const auto& m : debug.Queue().Drain()) lines.push_back(m.sText);
    auto* d = static_cast<TFATdrive*>(DriveList.GetDrive(0));
    auto has = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) != lines.end(); };
    EXPECT_TRUE(has("Segment     : 1"));
    EXPECT_TRUE(has("StartCluster: " + std::to_string(runs[0].first)));
    EXPECT_TRUE(has("StartSector : " + std::to_string(d->Cluster2Sec(runs[0].first))));
    EXPECT_TRUE(has("EndCluster  : " + std::to_string(runs[0].second)));
    // Cluster2Sec gives the first sector of a cluster; with four sectors per cluster the last is
    // three further on. Six clusters of 2,048 bytes hold the 12,288 bytes, so the end cluster is
    // the start cluster plus five.
    EXPECT_TRUE(has("EndSector   : " + std::to_string(d->Cluster2Sec(runs[0].second) + 3)));
    EXPECT_TRUE(has("size of qir.dat : 12288"));
    EXPECT_TRUE(has("size of qir.cfg : 512"));
    EXPECT_EQ(runs[0].second - runs[0].first, 5u);
}

TEST_F(CardTool, DebugLinesAreMadeOnlyWhileTheDebugWindowShows)
{
    TCardImage img;
    img.Format(12, 4000, 4);
    img.PreparedCard(4);
    TQueueWindow debug, status;
    hDebugWin = debug.Handle();
    hStatusDlg = status.Handle();
    DebugVisible = false;
    UseImage(img, false);
    ASSERT_EQ(RunChain(cmdCHECK).Code, tmDONE);
    EXPECT_TRUE(debug.Queue().Drain().empty());
    // The status dialog hears every step.
    std::vector<std::string> steps;
    // Messages with another wParam are passed over; those left must be the six steps in exactly
    // this order.
    for (const auto& m : status.Queue().Drain())
        if (m.wParam == 0) steps.push_back(m.sText);
    // The queue behind the handle is local to this test, so the global handle is cleared before
    // the queue goes.
    hStatusDlg = 0;
    EXPECT_EQ(steps, (std::vector<std::string>{rsSearchDevices, rsSearchDrives, rsCheckFATDrive, rsSearchQirFiles,
                                               rsCheckQirDat, rsCheckQirCfg}));
}

TEST_F(CardTool, ClearZeroesTheHeadOfEveryUnitButTheLast)
{
    TCardImage img;
    img.Format(16, 16000, 4);
    img.PreparedCard(5);
    const auto before = Pattern(5 * 1536);
    // Clear works on the files in the folder, so the data is written there directly and compared
    // there. Clusters 7 and 9 in the configuration are arbitrary, since clear leaves that file
    // alone.
    WriteAll(img.Folder() + "/qir.dat", before);
    const auto cfg = CfgBytes(1, 7, 9);
    WriteAll(img.Folder() + "/qir.cfg", cfg);
    WriteAll(img.Folder() + "/other.txt", {1, 2, 3});
    UseImage(img);
    const auto r = RunChain(cmdDELETE);
    ASSERT_EQ(r.Code, tmDONE) << r.Text;
    const auto after = ReadAll(img.Folder() + "/qir.dat");
    ASSERT_EQ(after.size(), before.size());
    for (size_t u = 0; u < 5; ++u)
        for (size_t k = 0; k < 1536; ++k) {
            const size_t i = u * 1536 + k;
            // A unit is 1,536 bytes. Of five units, the first four bytes at 0, 1,536, 3,072 and
            // 4,608 become zero, while the last unit at 6,144 stays whole.
            const uint8_t want = (u < 4 && k < 4) ? 0 : before[i];
            ASSERT_EQ(after[i], want) << "unit " << u << " byte " << k;
        }
    EXPECT_EQ(ReadAll(img.Folder() + "/qir.cfg"), cfg);
    EXPECT_EQ(ReadAll(img.Folder() + "/other.txt"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(CardTool, ClearWithoutQirDatOrWithAbortFails)
{
    TCardImage img;
    img.Format(12, 4000, 4);
    UseImage(img);
    auto r = RunChain(cmdDELETE);
    EXPECT_EQ(r.Code, tmERROR);
    EXPECT_EQ(r.Text, rsQirDatNotCleared.Text());

    WriteAll(img.Folder() + "/qir.dat", Pattern(3 * 1536));
    // The search is run apart from the clear so that AbortFlag can be set between them: the cancel
    // then meets the clear itself, before it has changed a byte.
    ASSERT_EQ(TCmdThread(0, cmdFIND).RunCommand().Code, tmDONE);
    AbortFlag = true;
    r = TCmdThread(0, cmdDELETE).RunCommand();
    EXPECT_EQ(r.Text, rsAborted.Text());
    EXPECT_EQ(ReadAll(img.Folder() + "/qir.dat"), Pattern(3 * 1536));
}

TEST_F(CardTool, CreateSizesTheFileAndWritesTheConfigurationThatCheckAccepts)
{
    TCardImage img;
    img.Format(16, 16000, 4);
    WriteAll(img.Folder() + "/notes.txt", {9, 9});
    // Create writes qir.dat through the folder but takes its clusters from the image's sectors, so
    // without the mirror it would not find the file it just made.
    Mirror(img);
    UseImage(img);
    // The expected 192 is the largest multiple of 12, three times the four sectors per cluster,
    // that 200 units allow; 192 units are 294,912 bytes.
    SwitchUnits = 200; // 4 sectors per cluster: 192 units
    auto r = RunChain(cmdCREATE);
    ASSERT_EQ(r.Code, tmDONE) << r.Text;
    EXPECT_EQ(DataUnits.load(), 192);
    EXPECT_EQ(fs::file_size(img.Folder() + "/qir.dat"), 192u * 1536);
    const auto runs = img.Runs("qir.dat");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(ReadAll(img.Folder() + "/qir.cfg"), CfgBytes(1, runs[0].first, runs[0].second));
    EXPECT_EQ(ReadAll(img.Folder() + "/notes.txt"), (std::vector<uint8_t>{9, 9}));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(img.Folder())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"notes.txt", "qir.cfg", "qir.dat"}));

    r = RunChain(cmdCHECK);
    EXPECT_EQ(r.Code, tmDONE) << r.Text;
}

TEST_F(CardTool, CreateKeepsAnExistingDataFileAndRewritesOnlyTheConfiguration)
{
    TCardImage img;
    img.Format(32, 40000, 1);
    img.PreparedCard(6);
    const auto runs = img.Runs("qir.dat");
    WriteAll(img.Folder() + "/qir.dat", Pattern(6 * 1536));
    // The folder holds an outdated configuration that create must replace. No "s:" is given and
    // this volume is far too small for 100,000 units (153,600,000 bytes), so success also shows
    // that no such room is demanded when qir.dat exists.
    WriteAll(img.Folder() + "/qir.cfg", CfgBytes(2, 0, 0));
    Mirror(img);
    UseImage(img);
    const auto r = RunChain(cmdCREATE);
    ASSERT_EQ(r.Code, tmDONE) << r.Text;
    EXPECT_EQ(ReadAll(img.Folder() + "/qir.dat"), Pattern(6 * 1536));
    EXPECT_EQ(ReadAll(img.Folder() + "/qir.cfg"), CfgBytes(1, runs[0].first, runs[0].second));
}

TEST_F(CardTool, CreateOnAPatchworkOfFreeSpaceDeletesTheSegmentedNewFile)
{
    TCardImage img;
    img.Format(16, 8000, 1);
    img.FragmentFreeSpace();
    Mirror(img);
    UseImage(img);
    // At one sector per cluster 300 units need 900 clusters, more than the cut-up free space
    // offers in one piece. The file is deleted from the folder again and no qir.cfg is left for
    // it.
    SwitchUnits = 300;
    const auto r = RunChain(cmdCREATE);
    EXPECT_EQ(r.Code, tmERROR);
    EXPECT_EQ(r.Text, rsQirDatSegmentedDeleted.Text());
    EXPECT_FALSE(fs::exists(img.Folder() + "/qir.dat"));
    EXPECT_FALSE(fs::exists(img.Folder() + "/qir.cfg"));
}

TEST_F(CardTool, CreateKeepsASegmentedDataFileThatWasThereBefore)
{
    TCardImage img;
    img.Format(16, 8000, 1);
    img.FragmentFreeSpace();
    img.Put("qir.dat", Pattern(8 * 1536));
    ASSERT_GT(img.Runs("qir.dat").size(), 1u);
    // Image and folder hold the same segmented file before the command, so it counts as existing:
    // the text is the one without deletion and the bytes stay.
    WriteAll(img.Folder() + "/qir.dat", Pattern(8 * 1536));
    Mirror(img);
    UseImage(img);
    const auto r = RunChain(cmdCREATE);
    EXPECT_EQ(r.Text, rsQirDatSegmented.Text());
    EXPECT_EQ(ReadAll(img.Folder() + "/qir.dat"), Pattern(8 * 1536));
}

// The card's files as a volume that does not show them as written: create
// must not report success for a card that its check then refuses.
class TFaultyMirror : public TMirroredCardFiles {
public:
    // NotShown keeps the new qir.dat off the image, Deleted puts it there and removes it again,
    // ClusterOutside leaves its entry but points it past the volume's end.
    enum TFault { NotShown, Deleted, ClusterOutside };
    TFaultyMirror(TCardImage& Img, TFault Fault) : TMirroredCardFiles(Img.Image(), Img.Folder()), FImg(Img), FFault(Fault) {}

protected:
    void Changed(const std::string& sName) override
    {
        // Only a present qir.dat is tampered with. Other files, and the removal of qir.dat, are
        // mirrored as usual so that create's clean-up also reaches the image.
        if (sName != "qir.dat" || !fs::exists(Path(sName))) return TMirroredCardFiles::Changed(sName);
        if (FFault == NotShown) return;
        TMirroredCardFiles::Changed(sName);
        if (FFault == Deleted) FImg.Del(sName);
        if (FFault == ClusterOutside) {
            // The entry's first cluster past the end of the volume.
            std::vector<uint8_t> img = ReadAll(FImg.Image());
            // An 8.3 name is stored as 11 bytes padded with spaces and without the dot, so the
            // match is the start of the entry. Offsets 26 and 27 are the low word of its first
            // cluster; 0xFFF0 is 65,520, while a volume of 16,000 KiB has at most 8,000 clusters
            // of 2,048 bytes.
            const std::string name = "QIR     DAT";
            auto at = std::search(img.begin(), img.end(), name.begin(), name.end());
            ASSERT_NE(at, img.end());
            at[26] = 0xF0;
            at[27] = 0xFF;
            WriteAll(FImg.Image(), img);
        }
    }

private:
    TCardImage& FImg;
    TFault FFault;
};

TEST_F(CardTool, CreateReportsSuccessOnlyForACardItsCheckAccepts)
{
    for (auto fault : {TFaultyMirror::NotShown, TFaultyMirror::Deleted, TFaultyMirror::ClusterOutside}) {
        SCOPED_TRACE(int(fault));
        TCardImage img;
        img.Format(16, 16000, 4);
        UseImage(img);
        SetCardFilesFactory([&img, fault](const TDevice&) { return std::make_unique<TFaultyMirror>(img, fault); });
        SwitchUnits = 200;
        const auto created = RunChain(cmdCREATE);
        EXPECT_NE(created.Code, tmDONE) << created.Text;
        // The check runs with the faithful mirror, so it judges what the round left on the image
        // rather than being disturbed itself.
        Mirror(img);
        const auto checked = RunChain(cmdCHECK);
        EXPECT_NE(checked.Code, tmDONE);
        // The lists are global and would otherwise still refer to this round's image after img is
        // gone.
        DriveList.clear();
        DeviceList.clear();
    }
}

// A card another card tool holds is refused: create reports its failure and
// writes nothing while the lock is held.
TEST_F(CardTool, CreateOnACardHeldByAnotherToolFailsAndWritesNothing)
{
    const std::string job = std::string(QIR_BIN_DIR) + "/qir_cardtool_job";
    TCardImage img;
    img.Format(16, 16000, 4);
    // The lock sits on the card folder itself and belongs to this open descriptor. O_CLOEXEC keeps
    // the driver from inheriting the descriptor, so the lock ends with the close below.
    const int held = ::open(img.Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::string out;
    RunTool({job, "create", img.Image(), img.Folder(), "s:200"}, &out);
    EXPECT_NE(out, "1 " + rsCreateDone.Text() + "\n");
    EXPECT_FALSE(fs::exists(img.Folder() + "/qir.dat"));
    ::close(held);
}

// Two card tools creating on one card at once: while one holds the card the
// other is refused, and when the second starts only after the first has ended
// it finds the prepared card and keeps it. Either way a reported success
// leaves the card its check accepts, and no round leaves an empty qir.dat.
TEST_F(CardTool, TwoCreatesAtOnceLeaveOnePreparedCard)
{
    const std::string job = std::string(QIR_BIN_DIR) + "/qir_cardtool_job";
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        TCardImage img;
        img.Format(16, 16000, 4);
        std::vector<std::string> args = {job, "create", img.Image(), img.Folder(), "s:200"};
        std::string outA, outB;
        // Two driver processes are used, each with its own globals; the threads just start them
        // and wait for them, and args is only read.
        std::thread a([&] { RunTool(args, &outA); });
        std::thread b([&] { RunTool(args, &outB); });
        a.join();
        b.join();
        const std::string done = "1 " + rsCreateDone.Text() + "\n";
        EXPECT_TRUE(outA == done || outB == done) << outA << outB;
        if (fs::exists(img.Folder() + "/qir.dat")) { EXPECT_NE(fs::file_size(img.Folder() + "/qir.dat"), 0u); }
        if (outA == done || outB == done) {
            EXPECT_EQ(fs::file_size(img.Folder() + "/qir.dat"), 192u * 1536);
            std::string out;
            EXPECT_EQ(RunTool({job, "check", img.Image(), img.Folder()}, &out), 0) << out;
        }
        if (HasFailure()) break;
    }
}

TEST_F(CardTool, CreateRefusesTooLittleSpaceAndSizesOfNoUnit)
{
    TCardImage img;
    img.Format(12, 16000, 64);
    Mirror(img);
    UseImage(img);
    // Without "s:" a card needs room for 100,000 units.
    auto r = RunChain(cmdCREATE);
    // The mirrored files take the free space from the image through mdir. 100,000 units are
    // 153,600,000 bytes, more than nine times this volume; the 2,000,000 units below ask for
    // 3,072,000,000.
    EXPECT_EQ(r.Text, rsNoSpace.Text());
    // "s:" 150 with 64 sectors per cluster rounds to no unit at all.
    SwitchUnits = 150;
    // No unit and no room are different outcomes with different texts: 150 is below 192, three
    // times 64, so nothing is left after rounding.
    r = RunChain(cmdCREATE);
    EXPECT_EQ(r.Text, rsQirDatNotCreated.Text());
    EXPECT_FALSE(fs::exists(img.Folder() + "/qir.dat"));
    EXPECT_FALSE(fs::exists(img.Folder() + "/qir.cfg"));
    // More units than the card holds.
    SwitchUnits = 2000000;
    r = RunChain(cmdCREATE);
    EXPECT_EQ(r.Text, rsNoSpace.Text());
}

TEST(CardToolSizing, UnitsFromTheSwitchOrTheFreeSpace)
{
    // A result of -1 means too little or unknown space, 0 that rounding left no unit. Positive
    // results are multiples of three times the sectors per cluster: 99,840 is 520 times 192.
    // 153,600,000 bytes are exactly 100,000 units, so one byte less fails. In the row that lacks
    // one byte for 200 units the space must cover all 200, 307,200 bytes, although the 192 units
    // kept would fit.
    struct {
        int64_t sw, freeBytes;
        uint32_t spc;
        int64_t units;
    } cases[] = {
        {0, 153600000, 64, 99840},          // 99,900 rounded to 64 sectors per cluster
        {0, 153599999, 64, -1},             // below 100,000 units
        {0, 10'000'000'000, 1, 2539998},    // at most 2,540,000, then whole groups of 3
        {150, 1'000'000'000, 64, 0},        // below 192 with 64 sectors per cluster
        {200, 1'000'000'000, 64, 192},
        {200, 200 * 1536 - 1, 64, -1},      // the switch's units must fit
        {3'000'000, 10'000'000'000, 1, 2539998},
        {0, -1, 8, -1},                     // free space unknown
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputeDataUnits(c.sw, c.freeBytes, c.spc), c.units) << c.sw << " " << c.freeBytes;
}

TEST(CardToolSizing, SwitchValuesAboveOneHundredOnly)
{
    // 0 means no usable switch: 100 itself is too low, and trailing letters spoil the whole value.
    // 2540001 passes, because the upper limit is applied later by ComputeDataUnits.
    for (auto [s, v] : std::vector<std::pair<std::string, int64_t>>{
             {"101", 101}, {"100", 0}, {"abc", 0}, {"", 0}, {"-500", 0}, {"12x", 0}, {"2540001", 2540001}})
        EXPECT_EQ(ParseSwitchUnits(s), v) << s;
}

TEST_F(CardTool, UnknownCommandAndNoFATDrive)
{
    auto r = TCmdThread(0, 7).RunCommand();
    EXPECT_EQ(r.Text, rsUnknownCommand.Text());
    // A volume that is no FAT.
    TCardImage img;
    // The 64 sectors are all zero, so there is no boot sector and no FAT to recognise.
    WriteAll(img.Image(), std::vector<uint8_t>(64 * 512, 0));
    UseImage(img);
    r = RunChain(cmdCHECK);
    EXPECT_EQ(r.Text, rsNoFATDrive.Text());
    SelectedDrive = 5;
    r = TCmdThread(0, cmdCHECK).RunCommand();
    EXPECT_EQ(r.Text, rsNoFATDrive.Text());
}

TEST_F(CardTool, WorkerThreadPostsDoneOrTheErrorText)
{
    TCardImage img;
    img.Format(12, 4000, 4);
    UseImage(img);
    TQueueWindow main;
    // The check uses the drives the search has listed, so it is started only after the first
    // message has arrived. A message carries the result in wParam, the command in lParam and, on
    // failure, the text.
    TCmdThread::Run(main.Handle(), cmdFIND);
    TMessage m;
    ASSERT_TRUE(main.Queue().Wait(m, 10000));
    EXPECT_EQ(m.Msg, WM_COMM_THREAD);
    EXPECT_EQ(m.wParam, tmDONE);
    EXPECT_EQ(m.lParam, cmdFIND);
    TCmdThread::Run(main.Handle(), cmdCHECK);
    ASSERT_TRUE(main.Queue().Wait(m, 10000));
    EXPECT_EQ(m.wParam, tmERROR);
    EXPECT_EQ(m.sText, rsQirDatNotFound.Text());
}

// The driver prints the result code and the box text.
TEST_F(CardTool, DriverRunsOneCommand)
{
    TCardImage img;
    img.Format(16, 16000, 4);
    img.PreparedCard(4);
    const std::string job = std::string(QIR_BIN_DIR) + "/qir_cardtool_job";
    std::string out;
    // The exit code is 0 for success, 1 for a failed command and 2 for clear called without a
    // folder; the printed line starts with the result code, 1 or 2. Check needs no folder, since
    // it can read qir.cfg from the volume.
    EXPECT_EQ(RunTool({job, "check", img.Image()}, &out), 0);
    EXPECT_EQ(out, "1 " + rsCheckDone.Text() + "\n");
    WriteAll(img.Folder() + "/qir.dat", Pattern(3 * 1536));
    EXPECT_EQ(RunTool({job, "clear", img.Image(), img.Folder()}, &out), 0);
    EXPECT_EQ(out, "1 " + rsClearDone.Text() + "\n");
    EXPECT_EQ(RunTool({job, "create", img.Image(), img.Folder(), "s:150"}, &out), 0);
    EXPECT_EQ(out, "1 " + rsCreateDone.Text() + "\n"); // the existing file is kept
    // "s:" 150 on clusters of 64 sectors gives no unit.
    TCardImage big;
    big.Format(12, 16000, 64);
    EXPECT_EQ(RunTool({job, "create", big.Image(), big.Folder(), "s:150"}, &out), 1);
    EXPECT_EQ(out, "2 " + rsQirDatNotCreated.Text() + "\n");
    EXPECT_TRUE(fs::is_empty(big.Folder()));
    EXPECT_EQ(RunTool({job, "clear", img.Image()}, &out), 2);
}

// The card's files are written only on the card: a folder that is not the
// card's (another folder, the card's folder after an unmount, a folder of the
// default files whose device is no block device) is refused before anything
// is written, and no success is reported.
TEST_F(CardTool, CommandsRefuseAFolderOffTheCard)
{
    TCardImage img;
    img.Format(12, 4000, 4);
    // Its name does not match the folder CardFolderOf derives from the image's path, so it does
    // not count as the card although it exists and can be written.
    const std::string other = img.Dir() + "/unrelated";
    fs::create_directories(other);
    WriteAll(other + "/keep.txt", {1, 2, 3});
    const int64_t freeBefore = img.FreeBytes();
    const std::string job = std::string(QIR_BIN_DIR) + "/qir_cardtool_job";
    std::string out;
    EXPECT_EQ(RunTool({job, "create", img.Image(), other, "s:300"}, &out), 1);
    EXPECT_EQ(out, "2 " + rsQirDatNotCreated.Text() + "\n");
    EXPECT_EQ(RunTool({job, "clear", img.Image(), other}, &out), 1);
    EXPECT_EQ(out, "2 " + rsQirDatNotCleared.Text() + "\n");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(other)) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"keep.txt"});
    EXPECT_EQ(img.FreeBytes(), freeBefore);
    EXPECT_TRUE(fs::is_empty(img.Folder()));

    // The default files: an image is no block device, so no folder is its card.
    SetCardFilesFactory(nullptr);
    UseImage(img);
    SwitchUnits = 300;
    const auto r = RunChain(cmdCREATE);
    EXPECT_EQ(r.Code, tmERROR);
    EXPECT_EQ(r.Text, rsQirDatNotCreated.Text());
    EXPECT_TRUE(fs::is_empty(img.Folder()));
    // The card's own folder still works through the driver.
    EXPECT_EQ(RunTool({job, "create", img.Image(), img.Folder(), "s:300"}, &out), 0) << out;
}

// An existing qir.dat that check would reject (empty, or of one cluster) is
// not taken for a prepared card: create fails before it writes qir.cfg.
TEST_F(CardTool, CreateRefusesAnExistingDataFileThatCheckRejects)
{
    struct TCase {
        const char* what;
        uint32_t bytes;
    };
    for (const TCase& c : {TCase{"empty", 0}, TCase{"one cluster", 1536}}) {
        SCOPED_TRACE(c.what);
        TCardImage img;
        img.Format(16, 16000, 4);
        // Both sizes are below two clusters of 2,048 bytes: with 0 bytes there is no cluster at
        // all, with 1,536 first and last are the same, which check refuses.
        img.Put("qir.dat", Pattern(c.bytes));
        img.ShowInFolder("qir.dat");
        Mirror(img);
        UseImage(img);
        const auto r = RunChain(cmdCREATE);
        EXPECT_EQ(r.Code, tmERROR);
        EXPECT_NE(r.Text, rsCreateDone.Text());
        EXPECT_FALSE(fs::exists(img.Folder() + "/qir.cfg"));
        EXPECT_TRUE(fs::exists(img.Folder() + "/qir.dat")); // it may hold what a logger wrote
        DriveList.clear();
        DeviceList.clear();
    }
}

// A new qir.dat grows in steps, each shown, and Cancel between two steps
// deletes the half-made file.
TEST_F(CardTool, CreateGrowsTheDataFileInStepsAndStopsOnCancel)
{
    // Records the size asked for at each step and raises AbortFlag within step AbortAfter; 0 never
    // matches, as the count is at least 1 by then. The step itself is still carried out, so the
    // cancel is noticed before the next one and sizes ends at two entries.
    class TStepped : public TMirroredCardFiles {
    public:
        TStepped(const TCardImage& Img, std::vector<int64_t>& Sizes, int AbortAfter)
            : TMirroredCardFiles(Img.Image(), Img.Folder()), FSizes(Sizes), FAbortAfter(AbortAfter)
        {
        }
        int64_t ExtendStep() const override { return 64 * 1024; }
        bool Extend(int fd, int64_t Size) override
        {
            FSizes.push_back(Size);
            if (int(FSizes.size()) == FAbortAfter) AbortFlag = true;
            return TMirroredCardFiles::Extend(fd, Size);
        }

    private:
        std::vector<int64_t>& FSizes;
        int FAbortAfter;
    };
    for (int abortAfter : {0, 2}) {
        SCOPED_TRACE(abortAfter);
        TCardImage img;
        img.Format(16, 16000, 4);
        UseImage(img);
        std::vector<int64_t> sizes;
        SetCardFilesFactory([&](const TDevice&) { return std::make_unique<TStepped>(img, sizes, abortAfter); });
        SwitchUnits = 200; // 192 units: 294,912 bytes
        AbortFlag = false;
        const auto r = RunChain(cmdCREATE);
        if (abortAfter == 0) {
            EXPECT_EQ(r.Code, tmDONE) << r.Text;
            // Steps of 65,536 bytes end at 262,144; the last covers the remaining 32,768 to reach
            // 294,912.
            EXPECT_EQ(sizes, (std::vector<int64_t>{65536, 131072, 196608, 262144, 294912}));
            EXPECT_EQ(fs::file_size(img.Folder() + "/qir.dat"), 192u * 1536);
        } else {
            EXPECT_EQ(r.Text, rsAborted.Text());
            EXPECT_EQ(sizes.size(), 2u);
            EXPECT_FALSE(fs::exists(img.Folder() + "/qir.dat"));
            EXPECT_FALSE(fs::exists(img.Folder() + "/qir.cfg"));
            EXPECT_TRUE(img.Runs("qir.dat").empty());
        }
        // The factory holds references to img and sizes, which end with this round.
        SetCardFilesFactory(ImageCardFiles);
        DriveList.clear();
        DeviceList.clear();
    }
}

TEST(CardToolAdmin, RootOrReadAccessToACardDevice)
{
    // User id 0 passes without a device; another user needs read access to at least one of the
    // devices, wherever it stands in the list.
    auto readable = [](const std::string& p) { return p == "/dev/sdb1"; };
    EXPECT_TRUE(IsUserAdmin(0, {}, readable));
    EXPECT_TRUE(IsUserAdmin(1000, {"/dev/sdc1", "/dev/sdb1"}, readable));
    EXPECT_FALSE(IsUserAdmin(1000, {"/dev/sdc1"}, readable));
    EXPECT_FALSE(IsUserAdmin(1000, {}, readable));
    std::vector<std::string> boxes;
    auto box = [&](const std::string& s) { boxes.push_back(s); };
    // The rights test and the message box are passed in, so no dialog opens. 0 means go on with no
    // box shown, 1 means stop after one box.
    EXPECT_EQ(CheckAdminRights([] { return true; }, box), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(CheckAdminRights([] { return false; }, box), 1);
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Das Programm kann nicht ausgeführt werden, da es Administrator-Rechte benötigt ! "});
}

} // namespace
