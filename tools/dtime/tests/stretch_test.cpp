// The time stretch: the scan's last record time and stored clock difference,
// the factor, and the stretched copy (read back block by block).
#include "tools/cutter/tests/CutFixture.h"
#include "tools/cutter/uCutterThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <unistd.h>

namespace {

// Runs the cutter's stretch job in-process on small files written into a directory of the test's
// own, then reads the copy back. The scan and the cut are separate TCutter runs that hand values
// on only through the shared Times: the scan leaves the last record's time in LastTime and the
// stored difference in FirstTime, and Stretch overwrites FirstTime with the factor before the cut.
// A cut therefore needs a scan of the same file before it, or its FirstTime set by hand.
class StretchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep tests that run at the same time out of each
        // other's files.
        FDir = std::filesystem::temp_directory_path() /
               ("stretch_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that broke off may have left a directory under the same name; its files would
        // upset the checks that no output exists.
        std::filesystem::remove_all(FDir);
        std::filesystem::create_directories(FDir);
    }
    void TearDown() override { std::filesystem::remove_all(FDir); }
    std::string Path(const std::string& s) const { return (FDir / s).string(); }

    unsigned Job(TCutMode Mode, const std::string& sIn, const std::string& sOut)
    {
        TCutter c(Mode, sIn, sOut, Times, std::nullopt, coStretch);
        c.sProgramName = "qir_dtime.exe";
        c.VersionMajor = 1;
        c.VersionMinor = 2;
        // Only answers with index 0 carry the text checked here. LastText is not cleared between
        // jobs, so it holds the latest text of any of them.
        c.OnAnswer = [this](unsigned Index, const std::string& s) {
            if (Index == 0) LastText = s;
        };
        return c.Run();
    }
    // Scan, then stretch by dt seconds; the last answer code.
    unsigned Stretch(const std::string& sIn, const std::string& sOut, double dt)
    {
        const unsigned scanned = Job(cmOnlyRead, sIn, "");
        if (scanned != cutScanned) return scanned;
        // LastTime counts in days, dt in seconds: a last record at 1 day and dt = 864 scale the
        // times by 1.01.
        Times->FirstTime = StretchFactor(Times->LastTime, dt);
        return Job(cmCut, sIn, sOut);
    }
    // One channel with records at these days after the start.
    void Days(const std::string& sFile, const std::vector<double>& Days)
    {
        TQirFixture q(sFile);
        q.Start(4000).Strings(btModule, {"M"}).Strings(btChannel, {"A"}).Strings(btUnit, {"V"});
        std::vector<TQirFixture::TRecord> r;
        // The value repeats the day, so a record can still be recognised once its time has been
        // stretched.
        for (double d : Days) r.push_back({d * 86400, {float(d)}});
        // An empty list writes no data block at all, which gives the file without records.
        if (!r.empty()) q.Data(r);
    }

    std::shared_ptr<TCutTimes> Times = std::make_shared<TCutTimes>();
    std::string LastText;
    std::filesystem::path FDir;
};

TEST_F(StretchTest, ScanHandsBackLastDayAndStoredDifference)
{
    WriteThreeChannels(Path("in.qir"));
    ASSERT_EQ(Job(cmOnlyRead, Path("in.qir"), ""), cutScanned);
    // 6 records of 3 channels make 18; places without a value count too.
    EXPECT_EQ(LastText, "18 Messwerte gelesen.");
    EXPECT_DOUBLE_EQ(Times->LastTime, 50.0 / 86400);
    EXPECT_DOUBLE_EQ(Times->FirstTime, 1); // block 15, first channel
    // A file without block 15 and records: nothing of the previous file stays.
    Days(Path("bare.qir"), {});
    ASSERT_EQ(Job(cmOnlyRead, Path("bare.qir"), ""), cutScanned);
    // Times still held 1 and 50 s from the first file, so the zeros show that the scan resets
    // both.
    EXPECT_EQ(Times->FirstTime, 0);
    EXPECT_EQ(Times->LastTime, 0);
}

// dt = 0: the copy without blocks 9, 10, 12, 13, 14, 15 and 20, every record
// (empty ones too) and value as stored, this program as creator.
TEST_F(StretchTest, ZeroDifferenceCopiesTheFileWithoutTheDroppedBlocks)
{
    WriteThreeChannels(Path("in.qir"));
    ASSERT_EQ(Stretch(Path("in.qir"), Path("out.qir"), 0), cutDone);
    EXPECT_EQ(LastText, "18 Messwerte konvertiert.");
    const TCutLook out = LookAt(Path("out.qir"));
    EXPECT_EQ(out.Blocks, (std::vector<int>{btCreator, btStart, btModule, btSerialNo, btClassVersion, btChannel, btUnit,
                                            btLimits, btData, btData}));
    EXPECT_EQ(out.Texts.at(btCreator), (std::vector<std::string>{"qir_dtime.exe", "1.2"}));
    const std::map<int, std::vector<std::string>> texts = {
        {btModule, {"M1", "M2", "M3"}},       {btSerialNo, {"101", "102", "103"}},
        {btClassVersion, {"1/257", "2/258", "3/259"}}, {btChannel, {"A", "B", "C"}},
        {btUnit, {"°C", "%rH", "V"}},         {btLimits, {"1/11/1/-1", "2/12/2/-2", "3/13/3/-3"}},
    };
    for (const auto& [type, t] : texts) EXPECT_EQ(out.Texts.at(type), t) << type;
    EXPECT_DOUBLE_EQ(out.Start, ExampleStart());
    // Compared as raw bits, the two markers stay distinct from each other and from numbers.
    const uint32_t no = NoValueBits, gap = GapValueBits;
    const std::vector<std::vector<uint32_t>> bits = {{Bits(1), Bits(2), Bits(3)},   {Bits(4), no, Bits(6)},
                                                     {Bits(7), Bits(8), gap},       {no, Bits(9), no},
                                                     {Bits(10), Bits(11), Bits(12)}, {gap, no, no}};
    ASSERT_EQ(out.Records.size(), bits.size());
    for (std::size_t i = 0; i < bits.size(); ++i) {
        EXPECT_NEAR(out.Records[i].Seconds, 10.0 * i, 1e-9);
        EXPECT_EQ(out.Records[i].Bits, bits[i]) << i;
    }
}

TEST_F(StretchTest, RecordTimesScaleFromTheStart)
{
    struct TCase {
        double dt;
        std::vector<double> Expected; // days of the records at 0, 0.5 and 1 day
    };
    // 864 s is 0.01 of the one-day span, so half a day becomes 0.505; -8640 s takes a tenth away
    // and gives 0.45.
    const std::vector<TCase> cases = {
        {864, {0, 0.505, 1.01}},
        {-8640, {0, 0.45, 0.9}},
    };
    Days(Path("in.qir"), {0, 0.5, 1.0});
    for (const TCase& c : cases) {
        ASSERT_EQ(Stretch(Path("in.qir"), Path("out.qir"), c.dt), cutDone);
        const TCutLook l = LookAt(Path("out.qir"));
        ASSERT_EQ(l.Records.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(l.Records[i].Seconds / 86400, c.Expected[i], 1e-12);
        // Only the times are scaled; the middle record keeps its value 0.5.
        EXPECT_EQ(l.Records[1].Bits[0], Bits(0.5f));
    }
}

// No usable factor: "FEHLER !" with 1000, and no file.
TEST_F(StretchTest, NoUsableFactorWritesNoFile)
{
    Days(Path("none.qir"), {});
    Days(Path("zero.qir"), {0});
    Days(Path("day.qir"), {0, 1});
    // Without records, or with one at the start only, there is no span to scale. Over one day,
    // -86400 s would put every record at the start and -90000 s would turn time backwards.
    const struct {
        const char* sFile;
        double dt;
    } cases[] = {{"none.qir", 10}, {"zero.qir", 0}, {"zero.qir", 10}, {"day.qir", -86400}, {"day.qir", -90000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sFile) + " " + std::to_string(c.dt));
        EXPECT_EQ(Stretch(Path(c.sFile), Path("out.qir"), c.dt), cutFailed);
        EXPECT_EQ(LastText, "FEHLER !");
        EXPECT_FALSE(std::filesystem::exists(Path("out.qir")));
    }
    // Set by hand and cut without Stretch, whose scan would replace it. NaN compares false with
    // everything, so a plain test for a factor of zero or less would let it through.
    Times->FirstTime = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Job(cmCut, Path("day.qir"), Path("out.qir")), cutFailed);
    EXPECT_FALSE(std::filesystem::exists(Path("out.qir")));
}

TEST_F(StretchTest, OneFileUnderTwoNamesIsRefused)
{
    Days(Path("in.qir"), {0, 1});
    std::filesystem::create_symlink(Path("in.qir"), Path("link.qir"));
    EXPECT_EQ(Stretch(Path("in.qir"), Path("link.qir"), 10), cutSameFile);
    // Both records are still there: the refusal came before the input was opened for writing
    // through its link.
    EXPECT_EQ(LookAt(Path("in.qir")).Records.size(), 2u);
}

} // namespace
