/*
 * Checks that samples (time and 16-bit value) put into per-channel buffers come back unchanged and
 * in the order they were added, from memory or from a temporary file. The order of calls is
 * AddData, EndRead, BeginSave, then GetSaveTime and GetSaveValue in turn until the time is -1,
 * then EndSave. The list picks the buffer by its ActiveQir and the channel number. The temporary
 * folder is state of the whole process, so file tests prepare it first and release it afterwards.
 */
#include "device/uBufferData.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty vector.
std::vector<uint8_t> ReadAll(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& name, const std::vector<uint8_t>& bytes)
{
    // Truncating matters where a short damaged file replaces a longer one: no old tail may remain
    // behind it.
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct TSample {
    int64_t t;
    int16_t v;
    bool operator==(const TSample&) const = default;
};

// GetSaveTime only looks at the next sample, GetSaveValue takes it. The break ends the loop if a
// value is refused, since the same time would otherwise come up again and again. Call it after
// EndRead; it can be repeated on the same buffer.
std::vector<TSample> Replay(TBufferData& b)
{
    std::vector<TSample> out;
    b.BeginSave();
    for (int64_t t; (t = b.GetSaveTime()) != -1;) {
        int16_t v;
        if (!b.GetSaveValue(t, v)) break;
        out.push_back({t, v});
    }
    b.EndSave();
    return out;
}

// Every test writes below its own temporary folder, never into the documents folder.
class BufferFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep test programs that run at the same time out of each
        // other's folders.
        FBase = fs::temp_directory_path() / ("qir_buffers_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(FBase);
        SetTempDirBase(FBase.string());
        ASSERT_TRUE(PrepareTempDir());
    }
    void TearDown() override
    {
        // Release the folder while the base still points to it; the last step then removes
        // whatever is left.
        ReleaseTempDir();
        SetTempDirBase("");
        fs::remove_all(FBase);
    }
    fs::path FBase;
};

TEST_F(BufferFiles, TempDirIsPerProgramAndProcessWithTestFile)
{
    const fs::path dir = GetTempDir();
    // Read from its end, the path is the process id, one folder whose name is not checked, temp
    // and QIR.
    EXPECT_EQ(dir.parent_path().filename(), std::to_string(getpid()));
    EXPECT_EQ(dir.parent_path().parent_path().parent_path().filename(), "temp");
    EXPECT_EQ(dir.parent_path().parent_path().parent_path().parent_path().filename(), "QIR");
    EXPECT_TRUE(fs::exists(dir / "F0.qit"));
    // rfind with position 0 can match only at the start, so this asks whether the path begins with
    // the base.
    EXPECT_TRUE(fs::path(GetTempDir()).string().rfind(FBase.string(), 0) == 0);
}

TEST(TempDir, UnwritableBaseFailsWithEmptyFolderAndFileModeRefusesToWrite)
{
    // No folder can be created below /proc, whatever rights the test runs with.
    SetTempDirBase("/proc/qir-no-such-folder");
    EXPECT_FALSE(PrepareTempDir());
    EXPECT_EQ(GetTempDir(), "");
    TBufferDataList list;
    list.UseFileStream = true;
    EXPECT_THROW(list.AddData(0, 1, 1), std::runtime_error);
    // The failed AddData must not leave a buffer behind in the list.
    EXPECT_EQ(list.Count(), 0);
    SetTempDirBase("");
}

// Pins the byte layout. The lowest bit of a record tells its form: even is short, the time step
// times 2 in two bytes; odd is long, the absolute time times 2 plus 1 in eight bytes. The value
// follows in two bytes, low byte first. A step above 32767 no longer fits when doubled, and a
// negative one has no short form.
TEST_F(BufferFiles, FixedBytesOfShortAndLongForms)
{
    TQir q;
    TBufferDataList list;
    list.UseFileStream = true;
    list.ActiveQir = &q;
    list.AddData(0, 100, 0x1234);     // first sample below 32768: short
    list.AddData(1, 100000, -2);      // first sample of channel 1: long
    list.AddData(0, 100 + 40000, 7);  // gap of 40000: long
    list.AddData(0, 50, 8);           // back in time: long
    list.AddData(0, 50, 9);           // same time: short, d = 0
    list.EndRead();
    ASSERT_EQ(list.Count(), 2);
    const std::vector<uint8_t> f0 = {
        28, 0,                                                // chunk of 28 bytes
        200, 0, 0x34, 0x12,                                   // d = 100
        0x49, 0x39, 0x01, 0, 0, 0, 0, 0, 7, 0,                // 40100 * 2 + 1
        101, 0, 0, 0, 0, 0, 0, 0, 8, 0,                       // 50 * 2 + 1
        0, 0, 9, 0,                                           // d = 0
    };
    EXPECT_EQ(ReadAll(list.GetItem(0)->ExtFileName()), f0);
    // 100000 * 2 + 1 = 200001 = 0x030D41, stored low byte first; the value -2 is FE FF. The chunk
    // is 8 + 2 = 10 bytes.
    const std::vector<uint8_t> f1 = {10, 0, 0x41, 0x0D, 0x03, 0, 0, 0, 0, 0, 0xFE, 0xFF};
    EXPECT_EQ(ReadAll(list.GetItem(1)->ExtFileName()), f1);
    EXPECT_EQ(fs::path(list.GetItem(1)->ExtFileName()).filename(), "F1.qit");

    EXPECT_EQ(Replay(*list.GetItem(0)), (std::vector<TSample>{{100, 0x1234}, {40100, 7}, {50, 8}, {50, 9}}));
    EXPECT_EQ(Replay(*list.GetItem(1)), (std::vector<TSample>{{100000, -2}}));
}

TEST(BufferData, ReplayInOrderAndGetSaveValueOnlyAtTheNextTime)
{
    TBufferData b(nullptr, 0);
    b.UseMemoryStream();
    for (int64_t t : {10, 20, 30}) b.AddData(t, static_cast<int16_t>(t / 10));
    b.EndRead();
    b.BeginSave();
    int16_t v = 0;
    EXPECT_EQ(b.GetSaveTime(), 10);
    // The next sample is at 10, so asking for 20 is refused and takes nothing, as the repeated
    // GetSaveTime shows.
    EXPECT_FALSE(b.GetSaveValue(20, v));
    EXPECT_EQ(b.GetSaveTime(), 10);
    EXPECT_TRUE(b.GetSaveValue(10, v));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(b.GetSaveValue(20, v));
    EXPECT_TRUE(b.GetSaveValue(30, v));
    EXPECT_EQ(v, 3);
    EXPECT_EQ(b.GetSaveTime(), -1);
    EXPECT_FALSE(b.GetSaveValue(30, v));
    b.EndSave();
    // A second save replays the same samples again.
    EXPECT_EQ(Replay(b), (std::vector<TSample>{{10, 1}, {20, 2}, {30, 3}}));
}

TEST(BufferData, EmptyBufferReplaysNothing)
{
    TBufferData b(nullptr, 0);
    b.UseMemoryStream();
    b.EndRead();
    b.BeginSave();
    EXPECT_EQ(b.GetSaveTime(), -1);
}

std::vector<TSample> MixedSeries(size_t n)
{
    // Regular steps with now and then a long gap and a step back in time.
    std::vector<TSample> s;
    // i = 0 already takes the long gap, so the series starts at 1000005, then 1000006, 1000008.
    // When i % 7 is 0 the time usually repeats, which gives steps of zero as well.
    int64_t t = 5;
    for (size_t i = 0; i < n; ++i) {
        if (i % 997 == 0) t += 1000000;
        else if (i % 1301 == 0) t -= 3;
        else t += static_cast<int64_t>(i % 7);
        // The values wrap around the 16-bit range on purpose of coverage: i = 1058 gives 32798,
        // stored as -32738.
        s.push_back({t, static_cast<int16_t>(i * 31)});
    }
    return s;
}

TEST(BufferData, MemoryModeAcrossManyChunks)
{
    // 20000 samples of at least 4 bytes make 80000 bytes, more than one 16-bit chunk length can
    // express, so several chunks are needed.
    const auto series = MixedSeries(20000);
    TBufferData b(nullptr, 3);
    b.UseMemoryStream();
    for (auto& s : series) b.AddData(s.t, s.v);
    b.EndRead();
    EXPECT_EQ(b.Cnt(), 20000);
    EXPECT_EQ(Replay(b), series);
}

TEST_F(BufferFiles, AMillionSamplesRoundTripThroughAFileInOrder)
{
    TQir q;
    TBufferDataList list;
    list.UseFileStream = true;
    list.ActiveQir = &q;
    const int64_t n = 1000000;
    // All steps, the first from 0 to 1000 included, fit the short form, which the size limit below
    // relies on: 4000000 bytes plus 1016 for the chunk lengths.
    for (int64_t i = 0; i < n; ++i) list.AddData(0, 1000 + i * 10, static_cast<int16_t>(i));
    list.EndRead();
    ASSERT_EQ(list.Count(), 1);
    // Two bytes of time and two of value per sample, plus a length word per chunk.
    EXPECT_LT(fs::file_size(list.GetItem(0)->ExtFileName()), uint64_t(n * 4 + n / 1000 + 16));
    list.BeginSave();
    TBufferData* b = list.GetItem(0);
    int64_t i = 0;
    for (int64_t t; (t = b->GetSaveTime()) != -1; ++i) {
        int16_t v;
        ASSERT_TRUE(b->GetSaveValue(t, v));
        ASSERT_EQ(t, 1000 + i * 10);
        ASSERT_EQ(v, static_cast<int16_t>(i));
    }
    EXPECT_EQ(i, n);
    list.EndSave();
    int64_t lo = 0, hi = 0;
    ASSERT_TRUE(list.GetTMinTMax(lo, hi));
    EXPECT_EQ(lo, 1000);
    EXPECT_EQ(hi, 1000 + (n - 1) * 10);
    // The name is copied before ClearAll, which frees the buffer b points to and removes its file.
    const std::string file = b->ExtFileName();
    list.ClearAll();
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(BufferFiles, DamagedFilesEndTheReplayQuietly)
{
    const auto series = MixedSeries(5000);
    TBufferData ref(nullptr, 0);
    ref.UseFileStream(TempFileName(1));
    for (auto& s : series) ref.AddData(s.t, s.v);
    ref.EndRead();
    const auto good = ReadAll(ref.ExtFileName());

    // Puts other bytes under the same buffer's file name; each replay has to read the file afresh.
    auto replayOf = [&](const std::vector<uint8_t>& bytes) {
        WriteAll(ref.ExtFileName(), bytes);
        return Replay(ref);
    };
    auto isPrefix = [&](const std::vector<TSample>& got) {
        // The size check must come first: std::equal with three iterators would otherwise read
        // past the end of series.
        return got.size() <= series.size() && std::equal(got.begin(), got.end(), series.begin());
    };
    // The cuts leave an empty file, half a length word, a length without data, and two pieces of
    // the first record's 8-byte time; the last cut takes one byte of the final value. What is
    // replayed must be a true beginning of the series, but never all of it.
    for (size_t cut : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(7), good.size() / 2, good.size() - 1}) {
        auto got = replayOf(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)));
        EXPECT_TRUE(isPrefix(got)) << cut;
        EXPECT_LT(got.size(), series.size()) << cut;
    }
    // A zero chunk length, a length beyond the file, and a long-form marker in a
    // chunk too short for it.
    EXPECT_TRUE(replayOf({0, 0, 1, 2, 3, 4}).empty());
    EXPECT_TRUE(replayOf({200, 0, 1, 2, 3, 4}).empty());
    // The chunk of 8 bytes holds a short record (2 / 2 = time 1, value 5); the odd 1 after it
    // announces a 10-byte record where only 4 bytes remain, so the replay stops after one sample.
    EXPECT_EQ(replayOf({8, 0, 2, 0, 5, 0, 1, 0, 0, 0}), (std::vector<TSample>{{1, 5}}));
    // The undamaged bytes replay in full again, so earlier bad files leave no trace in the buffer.
    EXPECT_EQ(replayOf(good), series);
}

TEST(BufferDataList, FindsBufferPerLoggerAndChannelAndSortsBySerialThenChannel)
{
    TQir a, b;
    a.SN = 200;
    b.SN = 100;
    TBufferDataList list;
    list.ActiveQir = &a;
    list.AddData(1, 10, 1);
    list.AddData(0, 10, 2);
    list.ActiveQir = &b;
    list.AddData(1, 5, 3);
    list.AddData(0, 20, 4);
    list.ActiveQir = &a;
    list.AddData(1, 30, 5);
    ASSERT_EQ(list.Count(), 4);
    // Here the items still stand in the order they were made: item 0 is logger 200, channel 1,
    // with the samples at 10 and 30. After BeginSave the same index means another buffer.
    EXPECT_EQ(list.GetItem(0)->Cnt(), 2);
    list.EndRead();
    list.BeginSave();
    std::vector<std::pair<uint32_t, uint32_t>> order;
    for (int i = 0; i < list.Count(); ++i)
        order.push_back({list.GetItem(i)->LinkQir()->SN, list.GetItem(i)->Channel()});
    EXPECT_EQ(order, (std::vector<std::pair<uint32_t, uint32_t>>{{100, 0}, {100, 1}, {200, 0}, {200, 1}}));
    EXPECT_EQ(list.GetAllCnts(), 5);
    int64_t lo = 0, hi = 0;
    ASSERT_TRUE(list.GetTMinTMax(lo, hi));
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, 30);
}

TEST(BufferDataList, RemoveQirDropsOnlyThatLoggersBuffersAndTheNextSampleFindsItsBuffer)
{
    TQir a, b;
    TBufferDataList list;
    list.ActiveQir = &a;
    list.AddData(0, 1, 1);
    list.ActiveQir = &b;
    list.AddData(0, 2, 2);
    list.AddData(1, 3, 3);
    list.RemoveQir(&b); // freed: ASan sees a later use
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0)->LinkQir(), &a);
    list.ActiveQir = &b;
    list.AddData(1, 4, 4); // the cached last buffer was b's: a new one is made
    ASSERT_EQ(list.Count(), 2);
    // A count of 1 shows a new buffer; the removed one already held a sample and would now count
    // 2.
    EXPECT_EQ(list.GetItem(1)->Cnt(), 1);
}

TEST(BufferDataList, EmptyListCountsOneAndHasNoTimeRange)
{
    TBufferDataList list;
    // An empty list reports 1, not 0, so a total used as a divisor stays usable.
    EXPECT_EQ(list.GetAllCnts(), 1);
    // The -7 marks both variables, to show that a failed call leaves them untouched.
    int64_t lo = -7, hi = -7;
    EXPECT_FALSE(list.GetTMinTMax(lo, hi));
    EXPECT_EQ(lo, -7);
    EXPECT_EQ(hi, -7);
}

TEST(BufferDataList, SaveListSharesTheBuffersWithoutOwningThem)
{
    // The constructor argument says whether the list owns its buffers: read frees them, save only
    // points to them and must not outlive their use.
    TBufferDataList read(true), save(false);
    read.UseFileStream = false;
    read.FileNameEx.name = "out";
    read.MultipleQir.bActive = true;
    read.AddData(0, 1, 1);
    read.AddData(1, 1, 2);
    read.EndRead();
    save.CopyFrom(read);
    for (int i = 0; i < read.Count(); ++i) save.Add(read.GetItem(i));
    EXPECT_EQ(save.FileNameEx.name, "out");
    EXPECT_TRUE(save.MultipleQir.bActive);
    // CopyFrom takes the settings but not the buffers; otherwise the two Add calls would make
    // four.
    EXPECT_EQ(save.Count(), 0 + 2);
    save.ClearAll();                       // does not free them
    EXPECT_EQ(read.GetItem(1)->Cnt(), 1);  // still alive (ASan would catch a use after free)
}

TEST_F(BufferFiles, MoreThan256BuffersKeepDistinctFiles)
{
    TQir q;
    TBufferDataList list;
    list.UseFileStream = true;
    list.ActiveQir = &q;
    for (uint32_t ch = 0; ch < 300; ++ch) list.AddData(ch, ch, static_cast<int16_t>(ch));
    list.EndRead();
    // A file number cut to one byte would turn 256 into 0 and share F0.qit with the first buffer.
    EXPECT_EQ(fs::path(list.GetItem(256)->ExtFileName()).filename(), "F256.qit");
    list.BeginSave();
    for (int i = 0; i < list.Count(); ++i) {
        auto* b = list.GetItem(i);
        int16_t v = -1;
        // Each channel holds one sample whose time and value are its own channel number, so a
        // mixed-up file shows at once, in whatever order the items stand.
        ASSERT_TRUE(b->GetSaveValue(b->Channel(), v));
        EXPECT_EQ(v, static_cast<int16_t>(b->Channel()));
        EXPECT_EQ(b->GetSaveTime(), -1);
    }
    list.EndSave();
}

// Two running copies of a reader fill their temporary files at the same time.
TEST_F(BufferFiles, TwoProcessesDoNotCollide)
{
    // Both pipes must exist before the fork, so that parent and child each have the ends they
    // need.
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    const bool isChild = child == 0;
    // The folder name holds the process id, so the child prepares its own; the parent's was made
    // in SetUp. The child leaves through _exit only: a normal return would run TearDown and delete
    // the base folder that the parent still uses. Its exit codes 3, 4 and 5 tell which step
    // failed.
    if (isChild && !PrepareTempDir()) _exit(3);
    const int16_t mark = isChild ? 2 : 1;
    TQir q;
    TBufferDataList list;
    list.UseFileStream = true;
    list.ActiveQir = &q;
    for (int i = 0; i < 5000; ++i) list.AddData(0, i, mark);
    // Both have written before either replays.
    char c = 'x';
    if (isChild) {
        // The child reports and then waits, the parent waits and then answers, so neither goes on
        // until both have added their first 5000 samples.
        if (write(toParent[1], &c, 1) != 1 || read(toChild[0], &c, 1) != 1) _exit(4);
    } else {
        ASSERT_EQ(read(toParent[0], &c, 1), 1);
        ASSERT_EQ(write(toChild[1], &c, 1), 1);
    }
    for (int i = 5000; i < 10000; ++i) list.AddData(0, i, mark);
    list.EndRead();
    list.BeginSave();
    int n = 0;
    bool same = true;
    for (int64_t t; (t = list.GetItem(0)->GetSaveTime()) != -1; ++n) {
        int16_t v;
        list.GetItem(0)->GetSaveValue(t, v);
        // A value with the other process's mark, or a time out of sequence, means the files were
        // mixed.
        same = same && v == mark && t == n;
    }
    list.EndSave();
    if (isChild) {
        // _exit runs no destructors, so the child clears its buffers and releases its folder by
        // hand; the parent's last check relies on that.
        list.ClearAll();
        ReleaseTempDir();
        _exit(same && n == 10000 ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(same);
    EXPECT_EQ(n, 10000);
    EXPECT_FALSE(fs::exists(fs::path(GetTempDir()).parent_path().parent_path() / std::to_string(child)));
}

} // namespace
