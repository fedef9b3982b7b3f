// The QirKa reader's comm thread and save thread against the simulated QirKa
// on a pty: READ INFO and READ DATA of the demo logger, the files the plan
// gives, and the refusals and faults of the link.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "datafile/uDataFile1V0.h"
#include "device/tests/CommTestSupport.h"
#include "foundation/uDateTime.h"
#include "modular/reader/tests/KaReaderSupport.h"
#include "modular/reader/uReaderFiles.h"
#include "readers/tests/QirFileReader.h"

namespace {

using namespace modular;
using commtest::TFakeClockScope;
using commtest::TLog;
using sim::TFault;

class QirKaReader : public ::testing::Test {
protected:
    QirKaReader() : model(sim::MakeQirKaWithRecordings()), logger(sim::TFamily::Crc16, model, 115200)
    {
        SetMainThread(std::this_thread::get_id());
        dir = std::filesystem::temp_directory_path() /
              ("qirka_reader_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~QirKaReader() override { std::filesystem::remove_all(dir); }

    TMessage Run(int job)
    {
        auto* t = new TReaderCommThread(win.Handle(), log.Callback(), logger.PortName());
        t->OnAskPassword = password;
        if (onStart) onStart(*t);
        t->Start(job, &moduls);
        return karead::WaitEnd(win, WM_COMM_THREAD);
    }
    // READ INFO, the newest record of every module, READ DATA.
    void ReadNewest()
    {
        ASSERT_EQ(Run(cmdREAD_INFO).wParam, tmDONE);
        for (int m = 0; m < moduls.Count(); ++m)
            if (TRecord* r = moduls.GetItem(m)->GetItem(0)) r->FSelected = true;
        ASSERT_EQ(Run(cmdREAD_DATA).wParam, tmDONE);
    }
    TMessage Save(const std::function<void(TSaveFileThread&)>& before = {})
    {
        auto* t = new TSaveFileThread(win.Handle(), log.Callback(), [this](const std::string& s) {
            std::lock_guard<std::mutex> lock(savedMutex);
            saved.push_back(s);
        });
        if (before) before(*t);
        t->Start(&files);
        return karead::WaitEnd(win, WM_WORK_THREAD);
    }
    void NameFiles()
    {
        std::vector<std::string> taken;
        for (int i = 0; i < files.Count(); ++i) {
            files.GetItem(i)->FName =
                MakeFileName(files, i, dir.string() + "/", "QIR", files.FQirFileNameExt, ".qir", taken);
            taken.push_back(files.GetItem(i)->FName);
        }
    }
    void SetPassword(const std::string& five)
    {
        logger.Modify([&] {
            for (size_t i = 0; i < 5; ++i) model->Params[250 + i] = static_cast<uint8_t>(five[i]);
        });
    }

    TFakeClockScope clock;
    TQueueWindow win;
    TLog log;
    std::shared_ptr<sim::TSimQirKa> model;
    sim::TSimLogger logger;
    TModuls moduls;
    TFiles files;
    std::function<std::optional<std::string>()> password;
    std::function<void(TReaderCommThread&)> onStart;
    std::filesystem::path dir;
    std::mutex savedMutex;
    std::vector<std::string> saved;
};

TEST_F(QirKaReader, ReadInfoFindsTheLoggerItsModulesAndTheirRecordings)
{
    ASSERT_EQ(Run(cmdREAD_INFO).wParam, tmDONE);
    EXPECT_EQ(moduls.FQirName, "QirKa Demo");
    EXPECT_EQ(moduls.FQirSN, "123456");
    EXPECT_EQ(moduls.FQirRev, "3");
    EXPECT_EQ(moduls.FQirFileNameExt, "QK");
    EXPECT_FALSE(moduls.bGulvoAirBox);
    ASSERT_EQ(moduls.Count(), 2);
    const uint32_t serials[] = {100201, 100802};
    const char* names[] = {"GV5", "QEL2"};
    for (int m = 0; m < 2; ++m) {
        const TModul& mod = *moduls.GetItem(m);
        EXPECT_EQ(mod.FID_Name, names[m]);
        EXPECT_EQ(mod.FID_SN, serials[m]);
        EXPECT_TRUE(mod.InfoOk);
        ASSERT_EQ(mod.Count(), 2) << m;
        // Newest first, each with its start and last header page.
        const auto recs = sim::DemoKaRecordings(m + 1);
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(RecordStartTime(*mod.GetItem(r)), recs[size_t(1 - r)].StartUnits * 1000) << m << r;
        EXPECT_EQ(mod.GetItem(0)->Page(1)->FNo, model->Modules[size_t(m)].NewestPage);
        EXPECT_FALSE(model->Modules[size_t(m)].External); // access back to internal
    }
    // The job is bracketed by the lock request 44 (start, end).
    ASSERT_EQ(model->Locks.size(), 2u);
    EXPECT_EQ(model->Locks[0][0], 0);
    EXPECT_EQ(model->Locks[1][0], 1);
    const auto rows = RecordRows(moduls);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Modules, 2);
    EXPECT_TRUE(rows[0].SameStart);
}

// FileMode 0 end to end in the domain: the newest recording of both modules
// in one file, blocks 1, 9, 2-7 and rows merged by time, NoValue where the
// slower module has no sample.
TEST_F(QirKaReader, NewestRecordingSavedAsOneMergedFile)
{
    ReadNewest();
    PlanFiles(moduls, files);
    EXPECT_EQ(moduls.Count(), 0);
    ASSERT_EQ(files.Count(), 1);
    NameFiles();
    const std::string name = files.GetItem(0)->FName;
    EXPECT_EQ(std::filesystem::path(name).filename(), "QIRQK_120510_150532.qir");
    ASSERT_EQ(Save().wParam, tmDONE);
    EXPECT_EQ(saved, std::vector<std::string>{name});
    EXPECT_EQ(files.GetItem(0)->Count(), 0); // records freed once written

    const readertest::TQirFile f = readertest::ReadQirFile(name);
    ASSERT_GE(f.types.size(), 9u);
    EXPECT_EQ(std::vector<Word>(f.types.begin(), f.types.begin() + 9),
              (std::vector<Word>{btHeader, btCreator, btLogger, btStart, btModule, btSerialNo, btClassVersion,
                                 btChannel, btUnit}));
    for (size_t i = 9; i < f.types.size(); ++i) EXPECT_EQ(f.types[i], btData);
    EXPECT_EQ(f.logger, (std::vector<std::string>{"QirKa Demo", "123456", "3"}));
    EXPECT_EQ(f.modules, (std::vector<std::string>{"GV5", "GV5", "QEL2"}));
    EXPECT_EQ(f.serials, (std::vector<int32_t>{100201, 100201, 100802}));
    EXPECT_EQ(f.classVersion, (std::vector<std::pair<Word, Word>>{{2, 0x0122}, {2, 0x0122}, {8, 0x0118}}));
    EXPECT_EQ(f.channels, (std::vector<std::string>{"P", "T", "RH"}));
    EXPECT_EQ(f.units, (std::vector<std::string>{"mbar", "\u00B0C", "%rH"}));

    const auto p = karead::ExpectedChannels(*model, 1, 1), h = karead::ExpectedChannels(*model, 2, 1);
    const int64_t start = p[0][0].Time;
    EXPECT_EQ(f.start, TicksToDays(start));
    ASSERT_EQ(f.rows.size(), p[0].size());
    for (size_t r = 0; r < f.rows.size(); ++r) {
        EXPECT_EQ(f.rows[r].t, TicksToDays(p[0][r].Time - start)) << r;
        EXPECT_EQ(f.rows[r].Value(0), float(p[0][r].Value)) << r;
        EXPECT_EQ(f.rows[r].Value(1), float(p[1][r].Value)) << r;
        if (r % 2 == 0)
            EXPECT_EQ(f.rows[r].Value(2), float(h[0][r / 2].Value)) << r;
        else
            EXPECT_EQ(f.rows[r].bits[2], NoValueBits) << r;
    }
}

TEST_F(QirKaReader, EveryRecordIndexGetsAFileAndAnExistingNameIsNumbered)
{
    ASSERT_EQ(Run(cmdREAD_INFO).wParam, tmDONE);
    // Record 2 (the older one) of module 2 only.
    moduls.GetItem(1)->GetItem(1)->FSelected = true;
    moduls.GetItem(0)->GetItem(0)->FSelected = true;
    ASSERT_EQ(Run(cmdREAD_DATA).wParam, tmDONE);
    PlanFiles(moduls, files);
    ASSERT_EQ(files.Count(), 2);
    EXPECT_EQ(files.GetItem(0)->Count(), 1);
    EXPECT_EQ(files.GetItem(1)->GetItem(0)->FModulName, "QEL2");
    std::ofstream(dir / "QIRQK_120510_140532.qir") << "x";
    NameFiles();
    EXPECT_EQ(std::filesystem::path(files.GetItem(1)->FName).filename(), "QIRQK_120510_140532_1.qir");
    ASSERT_EQ(Save().wParam, tmDONE);
    EXPECT_EQ(readertest::ReadQirFile(files.GetItem(1)->FName).rows.size(), 300u);
}

// The demo logger whose module m answers its external memory access with a
// device exception (the access is taken all the same).
class TExceptionOnExternal : public sim::TSimQirKa {
public:
    int Module = 0;
    uint8_t Code = 1;
    std::optional<sim::TBytes> Answer(const sim::TSimRequest& Req, sim::TSimLine& Line) override
    {
        auto r = sim::TSimQirKa::Answer(Req, Line);
        if (Req.Cmd() == 47 && Req.P(1) == Module && Req.P(2) == 36 && Req.P(5) == 1) return Exception(Code);
        return r;
    }
};

// Link faults during READ DATA: a wrong CRC and busy polls are retried and the
// data are whole; a device exception ends the job with its code, the memory
// access set back to internal.
TEST_F(QirKaReader, FaultsDuringReadData)
{
    ASSERT_EQ(Run(cmdREAD_INFO).wParam, tmDONE);
    for (int m = 0; m < 2; ++m) moduls.GetItem(m)->GetItem(0)->FSelected = true;
    // The replies of READ DATA up to its first page read, then a wrong CRC.
    logger.Inject(TFault::None, 33);
    logger.Inject(TFault::CorruptCrc, 2, 1);
    logger.Modify([&] { model->BusyPolls = 3; });
    ASSERT_EQ(Run(cmdREAD_DATA).wParam, tmDONE);
    EXPECT_TRUE(log.Has("bad crc L"));
    EXPECT_TRUE(log.Has("Exception= 4"));
    for (int m = 0; m < 2; ++m) {
        const TRecord& rec = *moduls.GetItem(m)->GetItem(0);
        EXPECT_EQ(rec.PageCount(), 1);
        EXPECT_EQ(rec.Page(0)->GetTime(), sim::DemoKaRecordings(m + 1)[1].StartUnits * 1000);
    }
    EXPECT_EQ(moduls.GetItem(0)->FChannelInfos.size(), 2u);

    auto k = std::make_shared<TExceptionOnExternal>();
    static_cast<sim::TSimQirKa&>(*k) = *sim::MakeQirKaWithRecordings();
    sim::TSimLogger l(sim::TFamily::Crc16, k, 115200);
    TModuls mods;
    auto run = [&](int job) {
        auto* t = new TReaderCommThread(win.Handle(), nullptr, l.PortName());
        t->Start(job, &mods);
        return karead::WaitEnd(win, WM_COMM_THREAD);
    };
    ASSERT_EQ(run(cmdREAD_INFO).wParam, tmDONE);
    mods.GetItem(1)->GetItem(0)->FSelected = true;
    l.Modify([&] { k->Module = 2; });
    const TMessage end = run(cmdREAD_DATA);
    EXPECT_EQ(end.wParam, tmERROR);
    EXPECT_EQ(end.lParam, 9);
    l.Modify([&] {
        EXPECT_FALSE(k->Modules[1].External);
        EXPECT_EQ(k->Locks.back()[0], 0); // ended without the closing lock request
    });
}

// What the logger's state refuses, with the code each gives.
TEST_F(QirKaReader, RefusedLoggers)
{
    struct TCase {
        const char* name;
        std::function<void(sim::TSimQirKa&)> set;
        int code;
    };
    const TCase cases[] = {
        {"configuration mode", [](sim::TSimQirKa& k) { k.Mode = 9; }, 22},
        {"record running", [](sim::TSimQirKa& k) { k.RecordState = 2; }, 7},
        {"record started meanwhile", [](sim::TSimQirKa& k) { k.RecordStarted = 1; }, 8},
        {"no modules", [](sim::TSimQirKa& k) { k.CountBytes = std::array<uint8_t, 2>{0, 0}; }, 6},
        {"module too new", [](sim::TSimQirKa& k) { k.Modules[1].IdVersionPc = 0x0119; }, 30},
        {"interface too new", [](sim::TSimQirKa& k) { k.IdVersionPc = 0x0213; }, 30},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto k = sim::MakeQirKaWithRecordings();
        c.set(*k);
        sim::TSimLogger l(sim::TFamily::Crc16, k, 115200);
        TModuls mods;
        auto* t = new TReaderCommThread(win.Handle(), nullptr, l.PortName());
        t->Start(cmdREAD_INFO, &mods);
        const TMessage end = karead::WaitEnd(win, WM_COMM_THREAD);
        EXPECT_EQ(end.wParam, tmERROR);
        EXPECT_EQ(end.lParam, c.code);
    }
}

// The logger password: compared exactly, asked once in READ INFO, read again
// before READ DATA, and never written to the log.
TEST_F(QirKaReader, Password)
{
    SetPassword("Ab1  ");
    int asked = 0;
    std::vector<std::optional<std::string>> entries = {std::nullopt, std::string("ab1"), std::string("Ab1")};
    password = [&]() -> std::optional<std::string> {
        EXPECT_TRUE(IsMainThread());
        return entries[size_t(asked++)];
    };
    EXPECT_EQ(Run(cmdREAD_INFO).lParam, 31); // cancelled
    moduls.Clear();
    EXPECT_EQ(Run(cmdREAD_INFO).lParam, 31); // other case
    moduls.Clear();
    ASSERT_EQ(Run(cmdREAD_INFO).wParam, tmDONE);
    EXPECT_EQ(asked, 3);
    moduls.GetItem(0)->GetItem(0)->FSelected = true;
    SetPassword("Xyz  "); // another logger on the line now
    const TMessage end = Run(cmdREAD_DATA);
    EXPECT_EQ(end.wParam, tmERROR);
    EXPECT_EQ(end.lParam, 31);
    EXPECT_EQ(asked, 3);
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find("Ab1"), std::string::npos) << line;
        EXPECT_EQ(line.find("Xyz"), std::string::npos) << line;
    }

    // Five blanks or zero bytes: no password, no dialog.
    for (const std::string& none : {std::string(5, ' '), std::string(5, '\0')}) {
        SetPassword(none);
        moduls.Clear();
        EXPECT_EQ(Run(cmdREAD_INFO).wParam, tmDONE);
    }
    EXPECT_EQ(asked, 3);
}

// A newest page with a broken header is skipped once; the recording found
// behind it is kept and the window is told of the memory's anomaly.
TEST_F(QirKaReader, SkippedNewestHeaderIsReportedAsMemoryAnomaly)
{
    logger.Modify([&] {
        auto& m = model->Modules[0];
        m.NewestPage = static_cast<uint16_t>(m.NewestPage + 1);
        m.Pages[m.NewestPage] = sim::TBytes(1056, 0xC0); // overflow count 3
    });
    auto* t = new TReaderCommThread(win.Handle(), log.Callback(), logger.PortName());
    t->Start(cmdREAD_INFO, &moduls);
    bool anomaly = false;
    TMessage m;
    while (win.Queue().Wait(m, 60000)) {
        anomaly |= m.Msg == WM_COMM_THREAD && m.wParam == cMsgMemoryAnomaly;
        if (m.Msg == WM_COMM_THREAD && (m.wParam == tmDONE || m.wParam == tmERROR)) break;
    }
    EXPECT_EQ(m.wParam, tmDONE);
    EXPECT_TRUE(anomaly);
    EXPECT_EQ(moduls.GetItem(0)->Count(), 2);
}

// An air-box logger (base module of class 17): the class-16 module's
// recordings are named by the word at the start of their start page, and
// two recordings of the same name get two files.
TEST_F(QirKaReader, AirBoxRecordingsNamedByTheirStartPage)
{
    logger.Modify([&] {
        model->BaseClass = 17;
        model->Modules[0].IdClass = 16;
        model->Modules[0].IdVersion = model->Modules[0].IdVersionPc = 0x0100;
    });
    ASSERT_EQ(Run(cmdREAD_INFO).wParam, tmDONE);
    ASSERT_TRUE(moduls.bGulvoAirBox);
    // Both recordings start with the word 10132 ($2794): Log5066, static.
    const TRecordRow row = RecordRows(moduls)[0];
    EXPECT_TRUE(row.bAirBox);
    EXPECT_EQ(row.AirBox.sFileName, "Log5066");
    EXPECT_TRUE(row.AirBox.bStatic);
    for (int m = 0; m < 2; ++m)
        for (int r = 0; r < 2; ++r) moduls.GetItem(m)->GetItem(r)->FSelected = true;
    ASSERT_EQ(Run(cmdREAD_DATA).wParam, tmDONE);
    PlanFiles(moduls, files);
    NameFiles();
    ASSERT_EQ(files.Count(), 2);
    EXPECT_EQ(std::filesystem::path(files.GetItem(0)->FName).filename(), "Log5066.QIR");
    EXPECT_EQ(std::filesystem::path(files.GetItem(1)->FName).filename(), "Log5066_1.QIR");
    ASSERT_EQ(Save().wParam, tmDONE);
    EXPECT_EQ(readertest::ReadQirFile(files.GetItem(0)->FName).rows.size(), 120u);
    EXPECT_EQ(readertest::ReadQirFile(files.GetItem(1)->FName).rows.size(), 600u);
}

// Interfaces up to PC version 2.12 read pages with request 20 (transfer page
// numbers), newer ones with 21; both give the same recordings.
TEST_F(QirKaReader, PageRequestByInterfaceVersion)
{
    for (uint16_t pc : {uint16_t(0x020C), uint16_t(0x020D)}) {
        auto k = sim::MakeQirKaWithRecordings();
        k->IdVersionPc = pc;
        sim::TSimLogger l(sim::TFamily::Crc16, k, 115200);
        TModuls mods;
        auto* t = new TReaderCommThread(win.Handle(), nullptr, l.PortName());
        t->Start(cmdREAD_INFO, &mods);
        ASSERT_EQ(karead::WaitEnd(win, WM_COMM_THREAD).wParam, tmDONE);
        EXPECT_EQ(l.CountRequests(20) > 0, pc == 0x020C);
        EXPECT_EQ(l.CountRequests(21) > 0, pc == 0x020D);
        ASSERT_EQ(mods.Count(), 2);
        EXPECT_EQ(mods.GetItem(0)->Count(), 2);
    }
}

// Stop: READ DATA ends with 3 and leaves the records without pages read.
TEST_F(QirKaReader, StopEndsReadDataWithCodeThree)
{
    ASSERT_EQ(Run(cmdREAD_INFO).wParam, tmDONE);
    moduls.GetItem(0)->GetItem(0)->FSelected = true;
    onStart = [](TReaderCommThread& t) { t.Terminate(); };
    const TMessage stopped = Run(cmdREAD_DATA);
    EXPECT_EQ(stopped.wParam, tmERROR);
    EXPECT_EQ(stopped.lParam, 3);
}

TEST(QirKaReaderTexts, SerialNumbersAirBoxNamesAndSafeNames)
{
    EXPECT_EQ(BcdToStr(0x12, 0x34, 0x56), "123456");
    EXPECT_EQ(BcdToStr(0x12, 0x3A, 0x56), "?");
    EXPECT_EQ(BcdToStr(0x00, 0x00, 0x07), "000007");
    const TGulvoAirBox dyn = AirBoxName(0x0025), stat = AirBoxName(0x0024);
    EXPECT_EQ(dyn.sFileName, "Log0018");
    EXPECT_FALSE(dyn.bStatic);
    EXPECT_EQ(stat.sFileName, "Log0018");
    EXPECT_TRUE(stat.bStatic);
    EXPECT_EQ(SafeFileText("a/b\\c:d*e?f\"g<h>i|j\x01k"), "a_b_c_d_e_f_g_h_i_j_k");
    EXPECT_EQ(SafeFileText("QK"), "QK");
}

TEST(QirKaReaderPrograms, OutputModes)
{
    TFiles files;
    for (int i = 0; i < 12; ++i) files.Add(std::make_unique<TFile>()).FName = "/d/f" + std::to_string(i) + ".qir";
    auto count = [](const std::vector<TAfterSaveProgram>& v, const std::string& p) {
        return std::count_if(v.begin(), v.end(), [&](const TAfterSaveProgram& a) { return a.sProgram == p; });
    };
    EXPECT_TRUE(AfterSavePrograms(files, 0).empty());
    const auto both = AfterSavePrograms(files, 3);
    EXPECT_EQ(count(both, "qir2csv.exe"), 12);
    EXPECT_EQ(count(both, "qir_viewer.exe"), 10);
    EXPECT_EQ(both.front().Params, (std::vector<std::string>{"/d/f0.qir", "/d/f0.csv"}));
    const auto out = AfterSavePrograms(files, 4);
    EXPECT_EQ(count(out, "qir_output.exe"), 12);
    EXPECT_EQ(out[11].Params, std::vector<std::string>{"/d/f11.qir"});
}

} // namespace
