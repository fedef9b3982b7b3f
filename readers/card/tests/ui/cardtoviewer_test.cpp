// From the card to the chart: qir_cardjob saves a QirTa and a QirPe recording
// of a built card file, and the viewer's window opens each file with the
// recorded channels and values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "datafile/tests/TempDirTest.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uDateTime.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "sim/SimCardFile.h"
#include "viewer/ui/uViewerMain.h"

namespace {

// One second in the ticks of the sample times: row 3 below is written at 3 * 2 * cSec and expected
// at X = 6.0.
constexpr int64_t cSec = 1024000;

class CardToViewer : public TTempDirTest {
protected:
    void SetUp() override
    {
        TTempDirTest::SetUp();
        setenv("QIR_CONFIG_HOME", Path("config").c_str(), 1);
        std::filesystem::create_directories(Path("run"));
        // Replaces the folder's rights by 0700, because a runtime directory has to belong to its
        // user alone.
        std::filesystem::permissions(Path("run"), std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", Path("run").c_str(), 1);
        InstallQtSynchronize();
    }
    void TearDown() override
    {
        // The command line is shared by the whole process, so the viewer's file argument is taken
        // back before the next test.
        SetCommandLine(std::vector<std::string>{"test"});
        TTempDirTest::TearDown();
    }
    // Runs qir_cardjob as a process of its own and returns what it printed, without the closing
    // line ends. That is a usable path only while the job writes a single file, since further
    // names would follow on lines of their own.
    std::string Save(int Rec)
    {
        const std::string out = Path("out.txt");
        const std::string cmd = std::string(QIR_BIN_DIR) + "/qir_cardjob save '" + Path("QIR.DAT") + "' " +
                                std::to_string(Rec) + " qir '" + FDir.string() + "' > '" + out + "'";
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a string cannot do. A failed job therefore shows again in the caller's check
        // that the file exists.
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::string name = Read("out.txt");
        while (!name.empty() && name.back() == '\n') name.pop_back();
        return name;
    }
};

} // namespace

TEST_F(CardToViewer, SavedRecordingsOpenWithTheirChannelsAndValues)
{
    sim::TSimCardFile f(40);
    sim::TSimCardIdentity ta;
    ta.SN = 4711;
    // Bits 0, 5 and 7. T is enabled but gets no sample below, so the viewer is expected to show
    // two curves, not three.
    ta.MaskA = 0x00A1; // p, RH, T
    const int64_t t0 = DaysToTicks(4900.5);
    std::vector<sim::TSimSample> s;
    for (int i = 0; i < 25; ++i) {
        // Stored in tenths, as 10000 is expected back as 1000.0; the RH values are hundredths, so
        // row 2 holds 4020 and reads 40.2.
        s.push_back({0, int16_t(10000 + i), t0 + i * 2 * cSec});
        s.push_back({5, int16_t(4000 + 10 * i), t0 + i * 2 * cSec});
    }
    const auto r = sim::WriteCardRecording(f, 1, ta, sim::TSimPageFormat::QirTa, 100, t0, s, 6);
    sim::TSimCardIdentity pe;
    pe.Class = 0x6601;
    pe.Ver = pe.VerPc = 0x0306;
    pe.SN = 77;
    pe.MaskA = 0x0001;
    std::vector<sim::TSimSample> p;
    for (int i = 0; i < 12; ++i) p.push_back({0, int16_t(9000 + i), t0 + 3600 * cSec + i * cSec});
    // The first recording starts at 1 and takes r.Pages, so this one leaves a gap of one behind
    // it.
    sim::WriteCardRecording(f, 2 + r.Pages, pe, sim::TSimPageFormat::QirPe, 0, t0 + 3600 * cSec, p, 5);
    f.Save(Path("QIR.DAT"));

    // What the viewer should show for a recording; for the second one only the number of names and
    // the rows are compared, so its empty name and its 0 are fillers.
    struct TCase {
        int rec;
        std::vector<std::string> names;
        int rows;
        float first;
    };
    for (const TCase& c : {TCase{1, {"p", "RH"}, 25, 1000.0f}, TCase{2, {""}, 12, 0}}) {
        SCOPED_TRACE(c.rec);
        const std::string file = Save(c.rec);
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        SetCommandLine(std::vector<std::string>{"qir_viewer", file});
        auto v = std::make_unique<TForm1>();
        v->show();
        // The name alone is not enough: the curves are complete only once loading has ended as
        // well.
        ASSERT_TRUE(SpinUntil([&] { return v->DataBase().sFilename() == file && !v->IsLoading(); }, 20000));
        TDataBase& db = v->DataBase();
        ASSERT_EQ(db.Curve_Count(), int(c.names.size()));
        const TChartSeries& s0 = *db.Chart().Series.at(0);
        ASSERT_EQ(s0.Count(), std::size_t(c.rows));
        if (c.rec == 1) {
            for (size_t k = 0; k < c.names.size(); ++k) EXPECT_EQ(db.Curve_NameGet(int(k)), c.names[k]);
            EXPECT_EQ(db.Curve_SNumberGet(0), "QIR4711");
            EXPECT_NEAR(s0.Y(0), c.first, 1e-3);
            EXPECT_NEAR(s0.X(3), 6.0, 1e-6);
            EXPECT_NEAR(db.Chart().Series.at(1)->Y(2), 40.2, 1e-4);
        } else {
            EXPECT_EQ(db.Curve_SNumberGet(0), "QIR77");
            // Time counts from the recording's own start: the twelfth sample is at 11 s although
            // this recording begins an hour after t0.
            EXPECT_NEAR(s0.X(11), 11.0, 1e-6);
        }
        EXPECT_TRUE(v->close());
    }
}
