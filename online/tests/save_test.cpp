// The online save: the measurement file of a chart snapshot, block by block,
// and the thread that writes it and the template beside it.
#include "foundation/uFiles1V1.h"
#include "foundation/uIniFile.h"
#include "online/tests/SaveFixture.h"

#include <filesystem>
#include <unistd.h>

using namespace onlinetest;

namespace {

// Calls the file writer directly, without the thread, so that block sizes and the moment of a
// cancel can be set exactly.
class SaveTest : public TTempDirTest {
protected:
    // Gives each snapshot the same start time and device name, which the header test reads back;
    // the curves are moved in and can be changed afterwards through s.Curves.
    TSaveSnapshot Snap(std::vector<TSaveCurve> curves)
    {
        TSaveSnapshot s;
        s.StartTime = cStart;
        s.sDeviceName = "Hall 3";
        s.Curves = std::move(curves);
        return s;
    }
};

} // namespace

// A record is an 8-byte time and a 4-byte float for each curve. The size is checked after a record
// is written, so a block may exceed the limit by part of a record but no record is split.
TEST_F(SaveTest, DataBlocksCloseAfterTheRecordThatPassesTenThousandBytes)
{
    // Two curves polled together: 16 bytes a record, 626 records a block.
    struct Row {
        int records;
        std::vector<std::size_t> sizes;
    };
    // 625 records are 10000 bytes, which does not pass the limit; record 626 makes 10016 and
    // closes the block. A new block is opened at once, so a save that ends exactly there has an
    // empty last block. 1300 records leave 1300 - 2 * 626 = 48 for the third.
    const Row rows[] = {
        {0, {0}},
        {1, {16}},
        {625, {10000}},
        {626, {10016, 0}},
        {627, {10016, 16}},
        {1252, {10016, 10016, 0}},
        {1300, {10016, 10016, 48 * 16}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.records);
        // Both curves have the same times, so the number of records equals the points of one curve
        // and not their sum.
        TSaveSnapshot s = Snap({Curve("T", Every(r.records)), Curve("RH", Every(r.records))});
        ASSERT_TRUE(WriteDataFile(s, Path("a.qir"), "qirta_online"));
        const std::vector<TBlock> b = Blocks(Path("a.qir"));
        EXPECT_EQ(DataSizes(b), r.sizes);
        EXPECT_EQ(Records(b, 2).size(), static_cast<std::size_t>(r.records));
    }
}

TEST_F(SaveTest, HeaderBlocksInOrder)
{
    TSaveSnapshot s = Snap({Curve("T", {}), Curve("RH", {})});
    // The second curve gets values at the edge of their types: a serial number with the top bit
    // set and a negative class. Both must come back bit for bit.
    s.Curves[1].sModulName = "QIR4712";
    s.Curves[1].SN = 0xFFFFFFF0u;
    s.Curves[1].ModulClass = -2;
    ASSERT_TRUE(WriteDataFile(s, Path("h.qir"), "qirta_online"));
    const std::vector<TBlock> b = Blocks(Path("h.qir"));
    // The types are not in numeric order: 9 stands between 1 and 2. The reads below step through
    // the blocks in just this order.
    EXPECT_EQ(Types(b), (std::vector<Word>{0, 1, 9, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(b.back().Payload.size(), 0u) << "a chart without points: one empty data block";

    std::unique_ptr<TDataFile> f = TDataFile::CreateLoad(Path("h.qir"));
    ASSERT_TRUE(f->IsLoadOk());
    ASSERT_TRUE(f->ReadBlock());
    EXPECT_EQ(f->ReadString(), "qirta_online.exe");
    ASSERT_TRUE(f->ReadBlock());
    EXPECT_EQ(f->ReadString(), "Hall 3");
    ASSERT_TRUE(f->ReadBlock());
    // The file holds the start time less 36526 days, so a reader has to add them again.
    EXPECT_EQ(f->ReadDouble(), cStart - 36526.0);
    ASSERT_TRUE(f->ReadBlock());
    // From here on each block has one entry for each curve, in curve order, with nothing to mark
    // which curve it belongs to.
    EXPECT_EQ(f->ReadString(), "QIR4711");
    EXPECT_EQ(f->ReadString(), "QIR4712");
    ASSERT_TRUE(f->ReadBlock());
    EXPECT_EQ(f->ReadLongint(), 4711);
    // The serial number is read as a signed number, so it is cast back before it is compared.
    EXPECT_EQ(static_cast<uint32_t>(f->ReadLongint()), 0xFFFFFFF0u);
    ASSERT_TRUE(f->ReadBlock());
    EXPECT_EQ(f->ReadWord(), 0x6606);
    EXPECT_EQ(f->ReadWord(), 0x0312);
    // The class -2 in 16 bits is 0xFFFE.
    EXPECT_EQ(f->ReadWord(), 0xFFFE);
    EXPECT_EQ(f->ReadWord(), 0x0312);
    ASSERT_TRUE(f->ReadBlock());
    EXPECT_EQ(f->ReadString(), "T");
    EXPECT_EQ(f->ReadString(), "RH");
    ASSERT_TRUE(f->ReadBlock());
    EXPECT_EQ(f->ReadString(), "°C");
    EXPECT_EQ(f->ReadString(), "°C");
}

TEST_F(SaveTest, RecordsMergeTheCurvesByExactTime)
{
    // T polled at 0, 1, 2 and RH at 0.5, 1, 3: equal x shares a record, a
    // curve without a point at a record's time has NoValue there.
    TSaveSnapshot s = Snap({Curve("T", {{0, 20.5}, {1, 21}, {2, 21.5}}),
                            Curve("RH", {{0.5, 40}, {1, 41}, {3, 42}}),
                            Curve("p", {})});
    ASSERT_TRUE(WriteDataFile(s, Path("m.qir"), "qirta_online"));
    const std::vector<TRecord> r = Records(Blocks(Path("m.qir")), 3);
    // As a float this pattern is NaN, which is unequal even to itself, so the values are compared
    // as bits.
    const uint32_t no = 0xFFFFFFFFu;
    struct Row {
        double seconds;
        uint32_t t, rh;
    };
    // Six points give five records, because only the two points at 1 s share one. The curve
    // without points adds no record but still has its place in each.
    const Row rows[] = {{0, Bits(20.5f), no},    {0.5, no, Bits(40)},     {1, Bits(21), Bits(41)},
                        {2, Bits(21.5f), no},    {3, no, Bits(42)}};
    ASSERT_EQ(r.size(), std::size(rows));
    for (std::size_t i = 0; i < r.size(); ++i) {
        SCOPED_TRACE(i);
        // The comparison is exact, so the seconds are divided in three steps; a single division by
        // 86400 can differ in the last bit.
        EXPECT_EQ(r[i].Days, rows[i].seconds / 24 / 60 / 60);
        EXPECT_EQ(r[i].Bits[0], rows[i].t);
        EXPECT_EQ(r[i].Bits[1], rows[i].rh);
        EXPECT_EQ(r[i].Bits[2], no);
    }
}

TEST_F(SaveTest, ProgressOnTheFirstRecordAndOnEveryChange)
{
    TSaveSnapshot s = Snap({Curve("T", Every(150)), Curve("RH", Every(50, 3))});
    std::vector<int> seen;
    TSaveWriterHooks hooks;
    hooks.Progress = [&](int p) { seen.push_back(p); };
    ASSERT_TRUE(WriteDataFile(s, Path("p.qir"), "qirta_online", hooks));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 1) << "the first record holds 2 of 200 points";
    EXPECT_EQ(seen.back(), 100);
    // Strictly rising values show that a percentage is reported once and not again for each record
    // that leaves it unchanged.
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
}

TEST_F(SaveTest, CancelKeepsTheClosedBlocksOfAReadableFile)
{
    TSaveSnapshot s = Snap({Curve("T", Every(2000)), Curve("RH", Every(2000))});
    int records = 0;
    TSaveWriterHooks hooks;
    // Asks for the stop at the 1400th call exactly and at no other, so the counter's start value
    // decides whether a save is cancelled.
    hooks.Terminated = [&] { return ++records == 1400; };
    EXPECT_FALSE(WriteDataFile(s, Path("c.qir"), "qirta_online", hooks));
    const std::vector<TBlock> b = Blocks(Path("c.qir"));
    // Two closed blocks hold 2 * 626 = 1252 records. The records after them were in the open third
    // block and are lost.
    EXPECT_EQ(DataSizes(b), (std::vector<std::size_t>{10016, 10016}));

    std::unique_ptr<TDataFile> f = TDataFile::CreateLoad(Path("c.qir"));
    ASSERT_TRUE(f->IsLoadOk());
    while (f->ReadBlock()) {
    }
    // Asked after the last block was read, so that a broken end of the file would have been met.
    EXPECT_FALSE(f->IsStreamCut());
    f.reset();

    // Over a file that stood under the name, a cancelled save leaves that file.
    auto bytes = [&] {
        std::ifstream in(Path("c.qir"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Starting this low, the counter cannot reach 1400 within 2000 records, so the same hooks now
    // let the save finish.
    records = -100000;
    ASSERT_TRUE(WriteDataFile(s, Path("c.qir"), "qirta_online", hooks));
    const std::string whole = bytes();
    records = 0;
    EXPECT_FALSE(WriteDataFile(s, Path("c.qir"), "qirta_online", hooks));
    // Compared inside EXPECT_TRUE so that a failure does not print two binary files.
    EXPECT_TRUE(bytes() == whole) << "the cancelled save replaced the file";
}


TEST_F(SaveThreadTest, SavedFileAndItsTemplate)
{
    const std::string file = Path("QIR_250101_060000.qir");
    const std::vector<TMessage> msgs = Save(file);
    ASSERT_GE(msgs.size(), 3u);
    EXPECT_EQ(msgs.front().wParam, tmSTARTED);
    EXPECT_EQ(msgs.back().wParam, tmDONE);
    // The full 100 percent comes directly before the end message, so a progress display is
    // complete when the window hears of the end.
    EXPECT_EQ(msgs[msgs.size() - 2].wParam, tmPROGRESS);
    EXPECT_EQ(msgs[msgs.size() - 2].lParam, 100);
    for (const TMessage& m : msgs) EXPECT_EQ(m.Msg, WM_WORK_THREAD);

    std::unique_ptr<TDataFile> dat = TDataFile::CreateLoad(file);
    ASSERT_TRUE(dat->IsLoadOk());
    std::size_t records = 0;
    while (dat->ReadBlock())
        if (dat->BlockType() == btData) records += dat->BlockSize() / 16;
    EXPECT_FALSE(dat->IsStreamCut());
    EXPECT_EQ(records, 20u);
    dat.reset();

    const std::vector<TRecord> r = Records(Blocks(file), 2);
    ASSERT_EQ(r.size(), 20u);
    // The second curve has a point at every other record: record 3 has none, record 4 holds its
    // third value, 44.
    EXPECT_EQ(r[3].Bits[0], Bits(20.75f));
    EXPECT_EQ(r[3].Bits[1], 0xFFFFFFFFu);
    EXPECT_EQ(r[4].Bits[1], Bits(44));

    const TWinIniFile qis(Path("QIR_250101_060000.qis"));
    EXPECT_EQ(qis.ReadString("General", "Title", ""), "Hall");
    EXPECT_EQ(qis.ReadString("Curve1", "ChannelName", ""), "RH");
    EXPECT_EQ(qis.ReadInteger("Curve1", "Axis", 0), 2);
    EXPECT_EQ(qis.ReadString("Curve1", "Format", ""), "0");
    EXPECT_EQ(Settings.CurveList.Count(), 2) << "the window's settings hold what was written";
}

// A cancel ends with the same message as a finished save, so the message alone does not tell the
// two apart.
TEST_F(SaveThreadTest, CancelledSaveStillWritesTheTemplate)
{
    const std::string file = Path("c.qir");
    const std::vector<TMessage> msgs = Save(file, true);
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs.back().wParam, tmDONE);
    // The 20 records are far below the limit that closes a block, so no data block remains, only
    // the blocks before it.
    EXPECT_EQ(DataSizes(Blocks(file)), std::vector<std::size_t>{}) << "the open data block is dropped";
    EXPECT_TRUE(std::filesystem::exists(Path("c.qis")));
}

TEST_F(SaveThreadTest, AFolderThatCannotBeWrittenGivesAnErrorNotDone)
{
    std::vector<std::string> files = {Path("missing/a.qir")};
    if (::geteuid() != 0) { // root writes into any folder
        std::filesystem::create_directory(Path("ro"));
        // Read and execute let the folder be entered but no file be created in it.
        std::filesystem::permissions(Path("ro"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        files.push_back(Path("ro/a.qir"));
    }
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        const std::vector<TMessage> msgs = Save(f);
        ASSERT_FALSE(msgs.empty());
        EXPECT_EQ(msgs.back().wParam, tmERROR);
        EXPECT_FALSE(msgs.back().sText.empty());
        for (const TMessage& m : msgs) EXPECT_NE(m.wParam, tmDONE);
        // After an error no template may be left beside a measurement file that does not exist.
        EXPECT_FALSE(std::filesystem::exists(ReplaceFileExt(f, ".qis")));
    }
    // Gives the rights back so that the temporary folder can be removed whatever it holds.
    if (std::filesystem::exists(Path("ro"))) std::filesystem::permissions(Path("ro"), std::filesystem::perms::owner_all);
}
