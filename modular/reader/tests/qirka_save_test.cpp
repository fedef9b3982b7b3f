// The QirKa reader's save thread on planned files of pages built field by
// field: rows merged by time, empty files, and a stop between two files.
#include <gtest/gtest.h>

#include <filesystem>

#include "datafile/uDataFile1V0.h"
#include "foundation/uDateTime.h"
#include "modular/reader/tests/KaReaderSupport.h"
#include "modular/tests/PageBuilder.h"
#include "readers/tests/QirFileReader.h"

namespace {

using namespace modular;
using modular::test::THeader;
using modular::test::TPageBytes;

// A record of one generic page: Mask, the time in seconds, the interval in 1/1024 s, the words.
std::unique_ptr<TRecord> Record(uint8_t Mask, int Seconds, uint16_t Interval, std::initializer_list<int> Words,
                                const char* Name = "MOD")
{
    THeader h;
    h.Start = true;
    h.Mask = Mask;
    h.Seconds = Seconds;
    h.Interval = Interval;
    std::vector<std::unique_ptr<TPage>> pages;
    auto rec = std::make_unique<TRecord>();
    rec->AddPage(test::MakePage(TFlavour::QirKa, 2, 0x0100, TPageBytes(h).Ws(Words).Bytes()));
    rec->CreateChannels({{"A", "u", 0}, {"B", "v", 0}});
    rec->FModulName = Name;
    return rec;
}

class QirKaSave : public ::testing::Test {
protected:
    QirKaSave()
    {
        SetMainThread(std::this_thread::get_id());
        dir = std::filesystem::temp_directory_path() /
              ("qirka_save_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~QirKaSave() override { std::filesystem::remove_all(dir); }
    TFile& AddFile(const std::string& name)
    {
        TFile& f = files.Add(std::make_unique<TFile>());
        f.FName = (dir / name).string();
        return f;
    }
    // Runs the save thread over the plan; OnSaved runs on the worker after
    // each file it wrote, with the thread.
    TMessage Save(std::function<void(TSaveFileThread&, const std::string&)> OnSaved = {})
    {
        auto thread = std::make_shared<TSaveFileThread*>(nullptr);
        auto* t = new TSaveFileThread(win.Handle(), nullptr, [thread, OnSaved](const std::string& s) {
            if (OnSaved) OnSaved(**thread, s);
        });
        *thread = t;
        t->Start(&files);
        return karead::WaitEnd(win, WM_WORK_THREAD);
    }

    TQueueWindow win;
    TFiles files;
    std::filesystem::path dir;
};

TEST_F(QirKaSave, RowsMergedByTimeAcrossModules)
{
    // Module 1 every second, module 2 every two seconds from the same start,
    // module 2's second channel one tick later than its first never meets a row.
    TFile& f = AddFile("merged.qir");
    f.Add(Record(0x01, 10, 1024, {1, 2, 3, 4}, "ONE"));
    f.Add(Record(0x03, 10, 2048, {10, 20, 11, 21}, "TWO"));
    ASSERT_EQ(Save().wParam, tmDONE);
    const auto q = readertest::ReadQirFile(f.FName);
    EXPECT_EQ(q.modules, (std::vector<std::string>{"ONE", "TWO", "TWO"}));
    EXPECT_EQ(q.channels, (std::vector<std::string>{"A", "A", "B"}));
    EXPECT_EQ(q.start, TicksToDays(10 * test::cSecond));
    ASSERT_EQ(q.rows.size(), 4u);
    const uint32_t nv = NoValueBits;
    const std::vector<std::vector<uint32_t>> expect = {
        {SampleBits(1), SampleBits(10), SampleBits(20)},
        {SampleBits(2), nv, nv},
        {SampleBits(3), SampleBits(11), SampleBits(21)},
        {SampleBits(4), nv, nv},
    };
    for (size_t r = 0; r < 4; ++r) {
        EXPECT_EQ(q.rows[r].t, TicksToDays(int64_t(r) * test::cSecond)) << r;
        EXPECT_EQ(q.rows[r].bits, expect[r]) << r;
    }
}

TEST_F(QirKaSave, SamplesOneTickApartFallIntoTwoRows)
{
    TFile& f = AddFile("tick.qir");
    for (int64_t t : {int64_t(100), int64_t(101)}) {
        auto rec = std::make_unique<TRecord>();
        rec->FDataChannels.FMask = 1;
        rec->FDataChannels.Add(std::make_unique<TDataChannel>(0));
        rec->FDataChannels.AddData(0, double(t), t);
        f.Add(std::move(rec));
    }
    ASSERT_EQ(Save().wParam, tmDONE);
    const auto q = readertest::ReadQirFile(f.FName);
    ASSERT_EQ(q.rows.size(), 2u);
    EXPECT_EQ(q.rows[0].bits, (std::vector<uint32_t>{SampleBits(100), NoValueBits}));
    EXPECT_EQ(q.rows[1].bits, (std::vector<uint32_t>{NoValueBits, SampleBits(101)}));
    EXPECT_EQ(q.rows[1].t, TicksToDays(1));
}

// A file whose records hold no sample: the header blocks, an empty block 8
// and the start one tick before 2000-01-01.
TEST_F(QirKaSave, FileWithoutSamples)
{
    TFile& f = AddFile("empty.qir");
    auto rec = std::make_unique<TRecord>();
    rec->CreateChannels({});
    f.Add(std::move(rec));
    files.FQirName = "Q";
    ASSERT_EQ(Save().wParam, tmDONE);
    EXPECT_EQ(karead::RawBlockTypes(f.FName), (std::vector<uint16_t>{btHeader, btCreator, btLogger, btStart, btModule,
                                                                       btSerialNo, btClassVersion, btChannel, btUnit,
                                                                       btData}));
    const auto q = readertest::ReadQirFile(f.FName);
    EXPECT_EQ(q.start, TicksToDays(-1));
    EXPECT_EQ(q.logger, (std::vector<std::string>{"Q", " ", " "}));
}

// Stopped in the third file: the first two stay complete, the third's name
// holds nothing, and the thread ends with 3.
TEST_F(QirKaSave, StopInTheThirdFileKeepsTheFirstTwo)
{
    for (int i = 0; i < 3; ++i) AddFile("f" + std::to_string(i) + ".qir").Add(Record(0x01, i, 1024, {1, 2, 3}));
    int written = 0;
    const TMessage end = Save([&](TSaveFileThread& t, const std::string&) {
        if (++written == 2) t.Terminate();
    });
    EXPECT_EQ(end.wParam, tmERROR);
    EXPECT_EQ(end.lParam, 3);
    for (int i = 0; i < 2; ++i) {
        const auto q = readertest::ReadQirFile(files.GetItem(i)->FName);
        EXPECT_EQ(q.rows.size(), 3u) << i;
    }
    EXPECT_FALSE(std::filesystem::exists(files.GetItem(2)->FName));
    EXPECT_EQ(files.GetItem(0)->Count(), 0); // written files' records are freed
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
}

} // namespace
