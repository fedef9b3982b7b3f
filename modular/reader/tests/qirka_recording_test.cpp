// The simulated QirKa's whole loop through the programs' own jobs, on a
// simulated clock moved by hand: the set-up writes Autostart and has the
// logger start, the modules record the room, the logger's key ends the
// record, the reader downloads it into a file that holds what the modules
// recorded, and the viewer's load opens it; the format empties the memories,
// and a memory that stops when full ends the record of every module.
#include <gtest/gtest.h>

#include "datafile/uDataFile1V0.h"
#include "device/tests/CommTestSupport.h"
#include "foundation/tests/TempDir.h"
#include "foundation/uDateTime.h"
#include "modular/format/uFormatCommThread.h"
#include "modular/reader/tests/KaReaderSupport.h"
#include "modular/reader/uReaderFiles.h"
#include "modular_setup/uSetupCommThread.h"
#include "online/qirka/uOnlineCommThread.h"
#include "readers/tests/QirFileReader.h"
#include "sim/SimClock.h"
#include "sim/SimDemo.h"
#include "viewer/tests/ViewerLoad.h"

namespace {

using namespace modular;
using TKey = sim::TSimQirKa::TKey;

const double cStart = EncodeDate(2026, 3, 2) + EncodeTime(9, 0, 0, 0);

// No password to settle; the boxes the set-up job shows.
class TBoxes : public modsetup::ISetupJobDialogs {
public:
    std::vector<std::string> Shown;
    std::string AskPassword(const std::string&) override { return {}; }
    void ShowBox(const std::string& sText, const std::string&) override { Shown.push_back(sText); }
};

// A module's set-up: parameter address and byte.
using TBytesAt = std::vector<std::pair<int16_t, uint8_t>>;

class QirKaRecording : public ::testing::Test {
protected:
    QirKaRecording()
        : simClock(cStart), ka(sim::MakeQirKaWithRecordings()), logger(sim::TFamily::Crc16, sim::MakeLive(ka), 115200)
    {
        SetMainThread(std::this_thread::get_id());
        waits.clock->SetDateTime(cStart); // the PC's date: the reader dates the pages by it
        dialogs = std::make_shared<TBoxes>();
    }

    // ---- the set-up's jobs ----
    TMessage SetupJob(int Job, std::vector<modsetup::TDataList*> Lists = {})
    {
        auto* t = new modsetup::TSetupCommThread(win.Handle(), nullptr, logger.PortName());
        t->Dialogs = dialogs;
        if (Job == modsetup::cJobWrite)
            t->Parameters(std::move(Lists));
        else
            t->Parameters(&detected, false);
        t->Start(Job);
        return karead::WaitEnd(win, WM_COMM_THREAD);
    }
    // The write as the window runs it (job 5, then job 2): Autostart with
    // the countdown and "abort at any time" as told, the modules' bytes, and
    // the reset without taking over that starts the record.
    void WriteSetup(uint8_t Countdown, const std::vector<TBytesAt>& Modules = {}, bool AbortAnyTime = true)
    {
        ASSERT_EQ(SetupJob(modsetup::cJobDetectForWrite).wParam, tmDONE);
        ASSERT_EQ(detected.Count(), 4);
        std::vector<modsetup::TDataList> lists(4);
        lists[0].Add(16, static_cast<uint8_t>(AbortAnyTime ? 0x03 : 0x01));
        lists[0].Add(17, Countdown);
        lists[1].Add(-1, 2);
        for (size_t m = 0; m < Modules.size(); ++m)
            for (auto [a, v] : Modules[m]) lists[2 + m].Add(a, v);
        std::vector<modsetup::TDataList*> p;
        for (auto& l : lists) p.push_back(&l);
        ASSERT_EQ(SetupJob(modsetup::cJobWrite, p).wParam, tmDONE);
    }
    // What the set-up's read finds: the number of modules and its boxes.
    std::pair<int, std::vector<std::string>> Detect()
    {
        dialogs->Shown.clear();
        EXPECT_EQ(SetupJob(modsetup::cJobDetect).wParam, tmDONE);
        return {detected.Count(), dialogs->Shown};
    }

    // ---- the online program's poll: the record state it shows ----
    int OnlineRecordState()
    {
        TPortHandle port = OpenPort(logger.PortName(), 115200, cPortModeModular);
        online_qirka::TChannelList none{false};
        uint8_t state = 0xEE;
        auto* t = new online_qirka::TOnlineCommThread(win.Handle(), nullptr, port);
        t->Parameters(&none, &state);
        t->Start(online_qirka::cJobValues);
        const TMessage m = karead::WaitEnd(win, WM_COMM_THREAD);
        ClosePort(port);
        return m.wParam == tmDONE ? state : -1;
    }

    // ---- the reader's jobs and save ----
    TMessage ReaderJob(int Job)
    {
        (new TReaderCommThread(win.Handle(), nullptr, logger.PortName()))->Start(Job, &moduls);
        return karead::WaitEnd(win, WM_COMM_THREAD);
    }
    // The newest recording of every module in one file.
    readertest::TQirFile DownloadNewest()
    {
        EXPECT_EQ(ReaderJob(cmdREAD_INFO).wParam, tmDONE);
        for (int m = 0; m < moduls.Count(); ++m)
            if (TRecord* r = moduls.GetItem(m)->GetItem(0)) r->FSelected = true;
        EXPECT_EQ(ReaderJob(cmdREAD_DATA).wParam, tmDONE);
        PlanFiles(moduls, files);
        EXPECT_EQ(files.Count(), 1);
        if (files.Count() != 1) return {};
        files.GetItem(0)->FName = dir.Path() + "newest.qir";
        auto* t = new TSaveFileThread(win.Handle(), nullptr, [](const std::string&) {});
        t->Start(&files);
        EXPECT_EQ(karead::WaitEnd(win, WM_WORK_THREAD).wParam, tmDONE);
        return readertest::ReadQirFile(files.GetItem(0)->FName);
    }

    // ---- what the simulator recorded, as the file holds it ----
    struct TSample {
        double t;
        float v;
        bool operator==(const TSample&) const = default;
    };
    // The samples of file channel Index (rows without NoValue), times from the file's start.
    static std::vector<TSample> FileChannel(const readertest::TQirFile& f, size_t Index)
    {
        std::vector<TSample> s;
        for (const auto& r : f.rows)
            if (r.bits.at(Index) != NoValueBits) s.push_back({r.t, r.Value(Index)});
        return s;
    }
    // Word Word of every row of a recording the simulator logged, scaled by DP.
    static std::vector<TSample> Recorded(const sim::TSimQirKa::TRecorded& R, size_t Word, int DP, int64_t FileStart)
    {
        TChannelInfo info;
        info.FDecimalPoint = static_cast<uint8_t>(DP);
        std::vector<TSample> s;
        for (size_t k = 0; k < R.Rec.Rows.size(); ++k) {
            const int64_t ticks = (R.Rec.StartUnits + int64_t(R.FirstRow + k) * R.Rec.RowUnits()) * 1000;
            s.push_back({TicksToDays(ticks - FileStart), float(R.Rec.Rows[k].at(Word) * info.GetMul())});
        }
        return s;
    }
    // The recordings the last start made, one per recording module.
    std::vector<sim::TSimQirKa::TRecorded> LastRecordings()
    {
        return logger.Modify([&] {
            ka->CatchUp();
            std::vector<sim::TSimQirKa::TRecorded> r;
            for (const auto& x : ka->Recorded)
                if (x.Rec.StartUnits == ka->Recorded.back().Rec.StartUnits) r.push_back(x);
            return r;
        });
    }
    int FreePages(int m)
    {
        return logger.Modify([&] {
            ka->CatchUp();
            return sim::TSimQirKa::FreePages(ka->Modules[size_t(m - 1)]);
        });
    }
    TKey Key() { return logger.Modify([&] { return ka->PressKey(); }); }
    static int64_t UnitsAt(double Days) { return std::llround((Days - Date2000) * 86400.0 * 1024.0); }

    commtest::TFakeClockScope waits;
    sim::TSimManualClock simClock;
    std::shared_ptr<sim::TSimQirKa> ka;
    sim::TSimLogger logger;
    TQueueWindow win;
    std::shared_ptr<TBoxes> dialogs;
    modsetup::TModuleVersionList detected;
    TModuls moduls;
    TFiles files;
    TTempDir dir;
};

const std::vector<std::string> cRecordActive{"Bitte zuerst den Record beenden."};

// The factory set-up with Autostart and the shortest countdown: the record
// begins 4 s after the write, the pressure module records P and T every
// second, the humidity module RH and T every 10 s; the key ends it, and the
// reader's file holds every row the modules recorded, which the viewer loads.
TEST_F(QirKaRecording, StartsAtOnceRecordsTheRoomAndIsDownloaded)
{
    EXPECT_EQ(Detect(), std::make_pair(4, std::vector<std::string>{}));
    EXPECT_EQ(OnlineRecordState(), 0);
    const int free1 = FreePages(1);

    WriteSetup(4);
    EXPECT_EQ(Detect(), std::make_pair(0, cRecordActive)); // the countdown runs
    EXPECT_EQ(OnlineRecordState(), 2);
    simClock.AdvanceSeconds(4);
    EXPECT_EQ(OnlineRecordState(), 1);
    EXPECT_EQ(ReaderJob(cmdREAD_INFO).lParam, 7);
    EXPECT_EQ(Detect(), std::make_pair(0, cRecordActive));
    simClock.AdvanceSeconds(30);
    EXPECT_EQ(FreePages(1), free1 - 1);
    EXPECT_EQ(Key(), TKey::RecordEnded);
    EXPECT_EQ(OnlineRecordState(), 0);
    simClock.AdvanceSeconds(60); // nothing more is recorded
    EXPECT_EQ(Detect().first, 4);

    const auto rec = LastRecordings();
    ASSERT_EQ(rec.size(), 2u);
    EXPECT_EQ(rec[0].Rec.StartUnits, UnitsAt(cStart) + 4 * 1024);
    ASSERT_EQ(rec[0].Rec.Rows.size(), 31u); // 0 .. 30 s
    ASSERT_EQ(rec[1].Rec.Rows.size(), 4u);  // 0, 10, 20, 30 s
    EXPECT_EQ(rec[0].FirstPage, 5);         // after the demo's recordings
    const auto f = DownloadNewest();
    EXPECT_EQ(f.channels, (std::vector<std::string>{"P", "T", "RH", "T"}));
    EXPECT_EQ(f.units, (std::vector<std::string>{"mbar", "\u00B0C", "%rH", "\u00B0C"}));
    const int64_t start = rec[0].Rec.StartUnits * 1000;
    EXPECT_EQ(f.start, TicksToDays(start));
    EXPECT_EQ(FileChannel(f, 0), Recorded(rec[0], 0, 1, start));
    EXPECT_EQ(FileChannel(f, 1), Recorded(rec[0], 1, 2, start));
    EXPECT_EQ(FileChannel(f, 2), Recorded(rec[1], 0, 1, start));
    EXPECT_EQ(FileChannel(f, 3), Recorded(rec[1], 1, 2, start));
    // The room: a pressure near 1013 mbar, a humidity near 45 %rH.
    EXPECT_NEAR(FileChannel(f, 0).front().v, 1013.2, 1);
    EXPECT_NEAR(FileChannel(f, 2).back().v, 45, 3);

    TDataBase db(nullptr, nullptr);
    vfix::LoadShown(db, files.GetItem(0)->FName, false);
    ASSERT_EQ(db.Curve_Count(), 4);
    EXPECT_EQ(db.Chart().Series.at(0)->Count(), 31u);
    EXPECT_EQ(db.Chart().Series.at(3)->Count(), 4u);
    EXPECT_DOUBLE_EQ(db.Chart().Series.at(2)->X(1), 10.0);
    EXPECT_FLOAT_EQ(db.Chart().Series.at(0)->Y(30), FileChannel(f, 0).back().v);
}

// A countdown of a minute: until it has passed the set-up and the online
// program see the record waiting and nothing is recorded; then it records.
// The humidity module on divider 3 stores average, minimum and maximum of
// three measurements, which the file names as the module describes them.
TEST_F(QirKaRecording, StartsAfterItsCountdown)
{
    const int free1 = FreePages(1), free2 = FreePages(2);
    WriteSetup(60, {{}, {{20, 3}}});
    simClock.AdvanceSeconds(59);
    EXPECT_EQ(Detect(), std::make_pair(0, cRecordActive));
    EXPECT_EQ(OnlineRecordState(), 2);
    EXPECT_EQ(FreePages(1), free1);
    EXPECT_TRUE(logger.Modify([&] { return ka->Recorded.empty(); }));
    simClock.AdvanceSeconds(1);
    EXPECT_EQ(OnlineRecordState(), 1);
    simClock.AdvanceSeconds(95);
    EXPECT_EQ(Key(), TKey::RecordEnded);
    EXPECT_EQ(FreePages(2), free2 - 1);

    const auto rec = LastRecordings();
    ASSERT_EQ(rec.size(), 2u);
    EXPECT_EQ(rec[0].Rec.StartUnits, UnitsAt(cStart) + 60 * 1024);
    EXPECT_EQ(rec[0].Rec.Rows.size(), 96u); // 0 .. 95 s
    // Rows of three measurements 10 s apart, complete by 95 s: 0-20, 30-50, 60-80.
    ASSERT_EQ(rec[1].Rec.Rows.size(), 3u);
    for (const auto& row : rec[1].Rec.Rows) {
        ASSERT_EQ(row.size(), 6u); // RH and T: average, minimum, maximum
        EXPECT_TRUE(row[1] <= row[0] && row[0] <= row[2] && row[4] <= row[3] && row[3] <= row[5]);
    }
    const auto f = DownloadNewest();
    EXPECT_EQ(f.channels, (std::vector<std::string>{"P", "T", "RAV", "RMi", "RMa", "TAV", "TMi", "TMa"}));
    const int64_t start = rec[0].Rec.StartUnits * 1000;
    EXPECT_EQ(FileChannel(f, 1), Recorded(rec[0], 1, 2, start));
    for (size_t w = 0; w < 6; ++w) EXPECT_EQ(FileChannel(f, 2 + w), Recorded(rec[1], w, w < 3 ? 1 : 2, start)) << w;
    EXPECT_EQ(FileChannel(f, 2).at(1).t, TicksToDays(30LL * 1024 * 1000));
}

// The format erases every page, and its resets do not start a record
// although Autostart is set; the reader then finds no recording, and the
// next record is written from page 0 on.
TEST_F(QirKaRecording, FormatEmptiesTheMemories)
{
    WriteSetup(4);
    simClock.AdvanceSeconds(20);
    EXPECT_EQ(Key(), TKey::RecordEnded);
    auto* t = new TFormatCommThread(win.Handle(), nullptr, logger.PortName());
    t->Start(0);
    ASSERT_EQ(karead::WaitEnd(win, WM_COMM_THREAD).wParam, tmDONE);
    EXPECT_EQ(OnlineRecordState(), 0);
    EXPECT_EQ(FreePages(1), 64);
    EXPECT_EQ(FreePages(2), 64);
    ASSERT_EQ(ReaderJob(cmdREAD_INFO).wParam, tmDONE);
    ASSERT_EQ(moduls.Count(), 2);
    for (int m = 0; m < 2; ++m) EXPECT_EQ(moduls.GetItem(m)->Count(), 0) << m;
    EXPECT_TRUE(RecordRows(moduls).empty());
    moduls.Clear();

    WriteSetup(4);
    simClock.AdvanceSeconds(14);
    EXPECT_EQ(Key(), TKey::RecordEnded);
    const auto rec = LastRecordings();
    ASSERT_EQ(rec.size(), 2u);
    EXPECT_EQ(rec[0].FirstPage, 0);
    const auto f = DownloadNewest();
    EXPECT_EQ(FileChannel(f, 0), Recorded(rec[0], 0, 1, rec[0].Rec.StartUnits * 1000));
    EXPECT_EQ(FileChannel(f, 2).size(), 2u);
}

// A record that may be aborted only during its countdown runs on after the
// key; the pressure module's memory stops when full, which ends the record
// of the humidity module too, at the same moment.
TEST_F(QirKaRecording, FullMemoryStopsEveryModule)
{
    WriteSetup(4, {}, false);
    simClock.AdvanceSeconds(10);
    EXPECT_EQ(Key(), TKey::OnlyDuringCountdown);
    EXPECT_EQ(OnlineRecordState(), 1);
    simClock.AdvanceSeconds(5 * 3600);
    EXPECT_EQ(OnlineRecordState(), 0);
    EXPECT_EQ(FreePages(1), 0);
    const auto rec = LastRecordings();
    ASSERT_EQ(rec.size(), 2u);
    // Pages 5 .. 63 and 0 of 261 rows: the next row had no page left.
    ASSERT_EQ(rec[0].Rec.Rows.size(), 60u * 261u);
    const int64_t full = rec[0].Rec.StartUnits + int64_t(60 * 261) * rec[0].Rec.RowUnits();
    const int64_t lastHumidity = rec[1].Rec.StartUnits + int64_t(rec[1].Rec.Rows.size() - 1) * rec[1].Rec.RowUnits();
    EXPECT_LT(lastHumidity, full);
    EXPECT_GE(lastHumidity + rec[1].Rec.RowUnits(), full);
    EXPECT_EQ(Key(), TKey::NoRecord);
}

// A pressure module that overwrites goes on over its oldest pages; the reader
// downloads what the ring still holds, from its oldest page on.
TEST_F(QirKaRecording, OverwritingModuleKeepsTheNewestRing)
{
    WriteSetup(4, {{{32, 0x03}}});
    simClock.AdvanceSeconds(8 * 3600);
    EXPECT_EQ(OnlineRecordState(), 1);
    EXPECT_EQ(FreePages(1), 0);
    EXPECT_EQ(Key(), TKey::RecordEnded);
    const auto rec = LastRecordings();
    ASSERT_EQ(rec.size(), 2u);
    // The ring's 64 pages of 261 rows: the newest page and the 63 before it.
    EXPECT_EQ(rec[0].FirstRow % 261, 0u);
    EXPECT_GT(rec[0].FirstRow, 0u);
    EXPECT_GT(rec[0].Rec.Rows.size(), 63u * 261u);
    EXPECT_LE(rec[0].Rec.Rows.size(), 64u * 261u);
    const auto f = DownloadNewest();
    ASSERT_EQ(f.channels.size(), 4u);
    // The file starts with the humidity module's first row, which kept its memory.
    const int64_t start = rec[1].Rec.StartUnits * 1000;
    EXPECT_EQ(f.start, TicksToDays(start));
    EXPECT_EQ(FileChannel(f, 0), Recorded(rec[0], 0, 1, start));
    EXPECT_EQ(FileChannel(f, 3), Recorded(rec[1], 1, 2, start));
}

} // namespace
