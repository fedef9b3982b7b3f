// The Zeb reader's comm thread and the modular readers' save thread in its
// Zeb form against the simulated Zeb loggers on a pty: READ INFO with the
// record search and the clock difference, READ DATA with the calibration and
// the speed raise, the files of one logger and of several, and the faults.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "datafile/uDataFile1V0.h"
#include "device/tests/CommTestSupport.h"
#include "foundation/uDateTime.h"
#include "modular/reader/tests/KaReaderSupport.h"
#include "modular/reader/uReaderFiles.h"
#include "modular/zebreader/uZebReaderCommThread.h"
#include "readers/tests/QirFileReader.h"
#include "sim/SimZebRecordings.h"

namespace {

using namespace modular;
using commtest::TFakeClockScope;
using commtest::TLog;
using sim::TFault;
using zebreader::cmdREAD_DATA;
using zebreader::cmdREAD_INFO;

const std::string cDeg = "\u00B0C";

// The messages of one job up to its end.
struct TJobMessages {
    TMessage End;
    std::vector<LPARAM> Baud, Progress;
};

class ZebReader : public ::testing::TestWithParam<uint16_t> {
protected:
    ZebReader() { SetMainThread(std::this_thread::get_id()); }
    void SetUp() override
    {
        zebreader::bKeep9600 = false;
        dir = std::filesystem::temp_directory_path() /
              ("zeb_reader_" + std::to_string(::getpid()) + "_" +
               std::to_string(std::hash<std::string>{}(
                   ::testing::UnitTest::GetInstance()->current_test_info()->name())));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Connect(sim::MakeZebWithRecordings(GetParam()));
    }
    void TearDown() override
    {
        zebreader::bKeep9600 = false;
        std::filesystem::remove_all(dir);
    }
    void Connect(std::shared_ptr<sim::TSimZebMemory> Model)
    {
        logger.reset();
        model = std::move(Model);
        logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc8, model, 9600);
    }

    TJobMessages Run(int job)
    {
        auto* t = new zebreader::TReaderCommThread(win.Handle(), log.Callback(), logger->PortName());
        t->Start(job, &moduls);
        TJobMessages r;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < deadline) {
            CheckSynchronize(2);
            TMessage m;
            if (!win.Queue().Wait(m, 2) || m.Msg != WM_COMM_THREAD) continue;
            if (m.wParam == tmBAUDRATE) r.Baud.push_back(m.lParam);
            if (m.wParam == tmPROGRESS) r.Progress.push_back(m.lParam);
            if (m.wParam == tmDONE || m.wParam == tmERROR) {
                r.End = m;
                break;
            }
        }
        return r;
    }
    void ReadNewest()
    {
        ASSERT_EQ(Run(cmdREAD_INFO).End.wParam, tmDONE);
        moduls.GetItem(moduls.Count() - 1)->GetItem(0)->FSelected = true;
        ASSERT_EQ(Run(cmdREAD_DATA).End.wParam, tmDONE);
    }
    void PlanAndName(bool bOneFile = false)
    {
        moduls.FQirSN = std::to_string(moduls.GetItem(0)->FID_SN);
        moduls.FQirRev = "0";
        PlanFiles(moduls, files, {}, bOneFile);
        for (int i = 0; i < files.Count(); ++i)
            files.GetItem(i)->FName = MakeFileName(files, i, dir.string() + "/", "QIR", files.FQirSN, ".qir");
    }
    TMessage Save(const std::function<void(TSaveFileThread&)>& before = {})
    {
        auto* t = new TSaveFileThread(win.Handle(), log.Callback(), {});
        t->bClockDifferenceBlock = true;
        t->bLoggerNameBlock = true;
        if (before) before(*t);
        t->Start(&files);
        return karead::WaitEnd(win, WM_WORK_THREAD);
    }

    TFakeClockScope clock;
    TQueueWindow win;
    TLog log;
    std::shared_ptr<sim::TSimZebMemory> model;
    std::unique_ptr<sim::TSimLogger> logger;
    TModuls moduls;
    TFiles files;
    std::filesystem::path dir;
};

// Per class: the memory geometry, the channels a file holds and their units.
struct TClassCase {
    uint16_t Class;
    uint16_t PageSize, EndPage;
    std::vector<std::string> Channels, Units;
};

const TClassCase& Case(uint16_t Class)
{
    static const TClassCase cases[] = {
        {100, 256, 4095, {"RH", "T1 (RH)", "T2", "BAT"}, {"%", cDeg, cDeg, "V"}},
        {101, 256, 4095, {"Z_DIFF", "Z", "P", "T", "Marker", "BAT"}, {"cnts", "cnts", "mbar", cDeg, " ", "V"}},
        {102, 1056, 8191,
         {"T", "RH", "T(RH)", "ACC x", "ACC y", "ACC z", "p", "T(p)", "Marker", "BAT"},
         {cDeg, "%", cDeg, "g", "g", "g", "mbar", cDeg, " ", "V"}},
    };
    for (const auto& c : cases)
        if (c.Class == Class) return c;
    throw std::logic_error("class");
}

TEST_P(ZebReader, ReadInfoAddsTheLoggerWithItsRecordingsNewestFirst)
{
    const TJobMessages m = Run(cmdREAD_INFO);
    ASSERT_EQ(m.End.wParam, tmDONE);
    ASSERT_EQ(moduls.Count(), 1);
    const TModul& mod = *moduls.GetItem(0);
    EXPECT_TRUE(mod.InfoOk);
    EXPECT_EQ(mod.FID_Class, GetParam());
    EXPECT_EQ(mod.FID_SN, 4711u);
    EXPECT_EQ(mod.FID_Name, "QIR4711");
    EXPECT_EQ(mod.FMemory->GetPageSize(), Case(GetParam()).PageSize);
    EXPECT_EQ(mod.EndPage(), Case(GetParam()).EndPage);
    const auto recs = sim::DemoZebRecordings(GetParam());
    ASSERT_EQ(mod.Count(), 2);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(RecordStartTime(*mod.GetItem(r)), recs[size_t(1 - r)].StartUnits * 1000) << r;
    // The simulated clock runs with the PC's.
    EXPECT_LE(std::fabs(mod.DiffTimeZeb), 2.0);
    EXPECT_EQ(m.Progress.back(), 100);
    // Only headers were read.
    EXPECT_EQ(model->PageReads, 0);
}

// FileMode 0 of one logger: the newest recording in one file, blocks 1, 9,
// 2-5, 10, 6, 7 and the rows with the samples the simulator served.
TEST_P(ZebReader, NewestRecordingSavedWithTheZebBlocks)
{
    ReadNewest();
    PlanAndName();
    ASSERT_EQ(files.Count(), 1);
    const std::string name = files.GetItem(0)->FName;
    EXPECT_EQ(std::filesystem::path(name).filename(), "QIR4711_120510_150532.qir");
    ASSERT_EQ(Save().wParam, tmDONE);

    const readertest::TQirFile f = readertest::ReadQirFile(name);
    ASSERT_GE(f.types.size(), 11u);
    EXPECT_EQ(std::vector<Word>(f.types.begin(), f.types.begin() + 11),
              (std::vector<Word>{btHeader, btCreator, btLogger, btStart, btModule, btLoggerName, btSerialNo,
                                 btClassVersion, btTimeDelay, btChannel, btUnit}));
    const TClassCase& c = Case(GetParam());
    const size_t n = c.Channels.size();
    // The container writes an empty text as one space.
    EXPECT_EQ(f.logger, (std::vector<std::string>{" ", "4711", "0"}));
    EXPECT_EQ(f.channels, c.Channels);
    EXPECT_EQ(f.units, c.Units);
    EXPECT_EQ(f.modules, std::vector<std::string>(n, "QIR4711"));
    // each channel names its logger, as the other readers' files do; a Zeb
    // logger has no name of its own
    EXPECT_EQ(f.loggerNames, std::vector<std::string>(n, " "));
    EXPECT_EQ(f.serials, std::vector<int32_t>(n, 4711));
    ASSERT_EQ(f.timeDelay.size(), n);
    for (double d : f.timeDelay) EXPECT_LE(std::fabs(d), 2.0);

    const sim::TSimZebRecording rec = sim::DemoZebRecordings(GetParam())[1];
    EXPECT_EQ(f.start, TicksToDays(rec.StartUnits * 1000));
    ASSERT_EQ(f.rows.size(), rec.Rows.size());
    const int64_t step = GetParam() == 102 ? int64_t(rec.Interval) * 1024 * 1000
                                           : int64_t(rec.Interval) * (GetParam() == 100 ? 1 : 4) * 1000;
    for (size_t r = 0; r < f.rows.size(); ++r) {
        EXPECT_EQ(f.rows[r].t, TicksToDays(int64_t(r) * step)) << r;
        const auto& w = rec.Rows[r];
        switch (GetParam()) {
        case 100: EXPECT_FLOAT_EQ(f.rows[r].Value(2), float(w[2] / 16.0)) << r; break;
        case 101:
            EXPECT_EQ(f.rows[r].Value(0), float(w[0])) << r;
            EXPECT_EQ(f.rows[r].Value(1), float(w[1])) << r;
            EXPECT_FLOAT_EQ(f.rows[r].Value(2), float(w[2] * 0.1)) << r;
            EXPECT_FLOAT_EQ(f.rows[r].Value(3), float(w[3] * 0.1)) << r;
            EXPECT_EQ(f.rows[r].Value(4), float(w[4])) << r;
            break;
        default:
            EXPECT_FLOAT_EQ(f.rows[r].Value(0), float(w[0] / 16.0)) << r; // 1/16 deg C in 2 decimals
            EXPECT_FLOAT_EQ(f.rows[r].Value(1), float(w[1] * 0.01)) << r;
            EXPECT_FLOAT_EQ(f.rows[r].Value(6), float(w[6] * 0.1)) << r;
            EXPECT_EQ(f.rows[r].Value(8), float(w[8])) << r;
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Classes, ZebReader, ::testing::Values(uint16_t(100), uint16_t(101), uint16_t(102)));

class ZebReader102 : public ZebReader {};
INSTANTIATE_TEST_SUITE_P(Class102, ZebReader102, ::testing::Values(uint16_t(102)));

// The clock difference: not read after a power-on reset, held at +-10010
// beyond 10000 s.
TEST_P(ZebReader102, ClockDifferenceCases)
{
    struct {
        uint8_t Cfg;
        double Offset;
        double Expected;
    } cases[] = {{0x03, 0, 10020}, {0x02, 3 * 3600, 10010}, {0x02, -3 * 3600, -10010}, {0x02, 600, 600}};
    for (const auto& k : cases) {
        logger->Modify([&] {
            model->Cfg = k.Cfg;
            model->ClockOffsetSeconds = k.Offset;
        });
        moduls.Clear();
        ASSERT_EQ(Run(cmdREAD_INFO).End.wParam, tmDONE);
        EXPECT_NEAR(moduls.GetItem(0)->DiffTimeZeb, k.Expected, 2.0) << int(k.Cfg) << " " << k.Offset;
        if (k.Cfg & 1) {
            EXPECT_EQ(logger->CountRequests(11), 0);
        }
    }
}

// A logger that calibrates at the third step is read at 115200 baud; one that
// never does stays at 9600 after 25 steps; "b:l" sends no speed request.
TEST_P(ZebReader102, SpeedRaiseAfterCalibration)
{
    model->Ctrl = 0;
    model->CalibrationSteps = 3;
    ASSERT_EQ(Run(cmdREAD_INFO).End.wParam, tmDONE);
    moduls.GetItem(0)->GetItem(0)->FSelected = true;
    const TJobMessages m = Run(cmdREAD_DATA);
    ASSERT_EQ(m.End.wParam, tmDONE);
    // The port's own 9600 at opening, then the job's steps.
    EXPECT_EQ(m.Baud, (std::vector<LPARAM>{9600, 0x20001, 0x20002, 0x20003, 0x10000, 115200}));
    EXPECT_EQ(logger->CountRequests(5, 1), 1);
    bool fast = false;
    for (const auto& fr : logger->Frames())
        if (fr.Kind == sim::TFrameKind::Request && (fr.Bytes[0] & 0x3F) == 9 && fr.Baud == 115200) fast = true;
    EXPECT_TRUE(fast);

}

TEST_P(ZebReader102, NoCalibrationOrKeep9600StaysSlow)
{
    for (bool keep : {false, true}) {
        Connect(sim::MakeZebWithRecordings(102));
        model->Ctrl = 0;
        model->CalibrationSteps = 0;
        zebreader::bKeep9600 = keep;
        moduls.Clear();
        ASSERT_EQ(Run(cmdREAD_INFO).End.wParam, tmDONE);
        moduls.GetItem(0)->GetItem(0)->FSelected = true;
        const TJobMessages m = Run(cmdREAD_DATA);
        ASSERT_EQ(m.End.wParam, tmDONE);
        ASSERT_FALSE(m.Baud.empty());
        EXPECT_EQ(m.Baud.back(), 0);
        EXPECT_EQ(logger->CountRequests(5, 0), keep ? 0 : 25);
        EXPECT_EQ(logger->CountRequests(5, 1), 0);
        EXPECT_EQ(m.Baud.size(), keep ? 2u : 27u); // with the port's 9600 at opening
    }
}

// Another logger on the port at READ DATA: 42 before any page is read.
TEST_P(ZebReader102, ExchangedLoggerRefusedBeforeThePages)
{
    ASSERT_EQ(Run(cmdREAD_INFO).End.wParam, tmDONE);
    moduls.GetItem(0)->GetItem(0)->FSelected = true;
    logger->Modify([&] { model->SetSerialNo(4712); });
    const TJobMessages m = Run(cmdREAD_DATA);
    EXPECT_EQ(m.End.wParam, tmERROR);
    EXPECT_EQ(m.End.lParam, 42);
    EXPECT_EQ(model->PageReads, 0);
}

// Wrong CRCs, silence and short answers during the page reads are retried;
// the file holds every row all the same.
TEST_P(ZebReader102, FaultsDuringReadDataAreRetried)
{
    ASSERT_EQ(Run(cmdREAD_INFO).End.wParam, tmDONE);
    moduls.GetItem(0)->GetItem(0)->FSelected = true;
    model->OnPageRead = [&](int n) {
        if (n == 1) logger->Inject(TFault::CorruptCrc, 1, 0);
        if (n == 3) logger->Inject(TFault::Drop);
        if (n == 5) logger->Inject(TFault::Short);
    };
    ASSERT_EQ(Run(cmdREAD_DATA).End.wParam, tmDONE);
    PlanAndName();
    ASSERT_EQ(Save().wParam, tmDONE);
    EXPECT_EQ(readertest::ReadQirFile(files.GetItem(0)->FName).rows.size(), sim::DemoZebRecordings(102)[1].Rows.size());
}

// A recording whose last page lies before its start page counts nothing, and
// a read of no pages posts no progress between 0 and 100.
TEST_P(ZebReader102, ProgressCountsOnlyValidRanges)
{
    ASSERT_EQ(Run(cmdREAD_INFO).End.wParam, tmDONE);
    TRecord& rec = *moduls.GetItem(0)->GetItem(0);
    rec.FSelected = true;
    // The last page one before the start page in ring order.
    rec.Page(1)->FNo = static_cast<uint16_t>(rec.Page(0)->FNo - 1);
    const TJobMessages m = Run(cmdREAD_DATA);
    ASSERT_EQ(m.End.wParam, tmDONE);
    EXPECT_EQ(m.Progress, (std::vector<LPARAM>{0, 100}));
    EXPECT_EQ(model->PageReads, 0);
}

// Two loggers whose newest recordings started together: one file, blocks 3,
// 4, 5 and 10 by the logger of each channel.
TEST_P(ZebReader102, TwoLoggersInOneFile)
{
    ReadNewest();
    Connect(sim::MakeZebWithRecordings(102, 4712));
    logger->Modify([&] { model->Cfg = 0x03; }); // power-on reset: clock not read
    ReadNewest();
    ASSERT_EQ(moduls.Count(), 2);
    PlanAndName(true);
    ASSERT_EQ(files.Count(), 1);
    ASSERT_EQ(Save().wParam, tmDONE);
    const readertest::TQirFile f = readertest::ReadQirFile(files.GetItem(0)->FName);
    EXPECT_EQ(std::filesystem::path(files.GetItem(0)->FName).filename(), "QIR4711_120510_150532.qir");
    ASSERT_EQ(f.serials.size(), 20u);
    EXPECT_EQ(f.serials[0], 4711);
    EXPECT_EQ(f.serials[19], 4712);
    EXPECT_EQ(f.modules[10], "QIR4712");
    EXPECT_LE(std::fabs(f.timeDelay[0]), 2.0);
    EXPECT_EQ(f.timeDelay[10], 10020);
    EXPECT_EQ(f.logger[1], "4711");
    EXPECT_EQ(f.rows.size(), sim::DemoZebRecordings(102)[1].Rows.size());
}

// Stop during the save: 3, and nothing under the file's name.
TEST_P(ZebReader102, StopGivesThreeAndNoFile)
{
    ReadNewest();
    PlanAndName();
    const TMessage end = Save([](TSaveFileThread& t) { t.Terminate(); });
    EXPECT_EQ(end.wParam, tmERROR);
    EXPECT_EQ(end.lParam, 3);
    EXPECT_FALSE(std::filesystem::exists(files.GetItem(0)->FName));
}

TEST(ZebChannelInfos, DecimalsByTypeVersionAndSensor)
{
    struct {
        uint16_t Type, Intersema, Version;
        size_t Count;
        int TDp, PDp;
    } cases[] = {{2, 1, 288, 10, 2, 0}, {2, 0, 287, 10, 1, 1}, {2, 0, 271, 10, 1, 0}, {1, 0, 0, 6, 1, 1},
                 {0, 0, 0, 9, -1, -1},  {3, 0, 0, 0, -1, -1}};
    for (const auto& c : cases) {
        TChannelInfos infos;
        zebreader::FillChannelInfos(infos, c.Type, c.Intersema, c.Version);
        ASSERT_EQ(infos.size(), c.Count) << c.Type;
        if (c.Type == 2) {
            EXPECT_EQ(infos[0].FDecimalPoint, c.TDp) << c.Version;
            EXPECT_EQ(infos[6].FDecimalPoint, c.PDp) << c.Version << " " << c.Intersema;
        }
        if (c.Type == 1) {
            EXPECT_EQ(infos[2].FName, "P");
        }
    }
    EXPECT_EQ(zebreader::ClampDiffTime(-10001), -10010);
    EXPECT_EQ(zebreader::ClampDiffTime(10000), 10000);
}

} // namespace
