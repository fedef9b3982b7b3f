// The save thread: sample buffers merged into rows and written as measurement
// files, read back with TDataFile.
#include "readers/uSaveFileThread.h"
#include "readers/uSaveFileThreadQirPe.h"
#include "readers/uSaveFileThreadQirTa.h"
#include "readers/tests/QirFileReader.h"
#include "readers/uRecord.h"

#include "datafile/tests/TempDirTest.h"
#include "device/uBufferData.h"
#include "device/uQirPe.h"
#include "device/uQirTa.h"
#include "foundation/uDateTime.h"

#include <gtest/gtest.h>

#include <filesystem>

using readertest::ReadQirFile;
using readertest::TQirFile;

namespace {

// One second in the ticks that sample times are counted in; the tests check row times in days by
// passing multiples of it through TicksToDays.
constexpr int64_t cSec = 1024000;

// A test fills reads with AddData, closes it with EndRead, then calls Run, which passes the
// buffers to save, starts the save thread chosen by the device class and waits for its end
// message. After that the test looks at files, log, the queue's messages and the written file,
// which ReadQirFile takes apart again.
class SaveThread : public TTempDirTest {
protected:
    // The base class's SetUp comes first because the file name built at the end needs FDir. Tests
    // may still change ta, records or save.FileNameEx until they call Run.
    void SetUp() override
    {
        TTempDirTest::SetUp();
        ta.ID_CLASS = 0x6606;
        ta.ID_VER = 0x0122;
        ta.SN = 4711;
        ta.NAME = "Kühlraum 3";
        ta.DIFFTIME = -12;
        ta.CH_EN[0] = ta.CH_EN[5] = ta.CH_EN[7] = true;
        reads.ActiveQir = &ta;
        save.FileNameEx = TFileNameEx{FDir.string() + "/", "QIR4711_240614_120000", "", ".qir"};
    }
    // The read list hands its buffers to the save list, as the window does.
    void HandOver()
    {
        for (int k = 0; k < reads.Count(); ++k) save.Add(reads.GetItem(k));
    }
    // Runs a save thread of the class for the device class; the message that ended it.
    TMessage Run(uint16_t IdClass, const std::function<void(TSaveFileThread&)>& setup = {})
    {
        // The buffers go over here, so samples added after Run has been called are not part of
        // this save. A second Run in the same test relies on the thread having emptied the save
        // list, or the old buffers would be written again.
        HandOver();
        TSaveFileThread* t = GetSaveFileThreadClass(IdClass)(
            win.Handle(), [this](const std::string& s) { log.push_back(s); },
            [this](const std::string& s) { files.push_back(s); });
        t->SaveList = &save;
        t->Records = &records;
        t->ProgramFile = "/opt/qir/bin/qirta_reader";
        // The test's own settings are made before Start, so the thread finds them from its first
        // step on.
        if (setup) setup(*t);
        t->Start();
        TMessage m;
        // Messages other than the two end codes are skipped. The 20 s apply to each wait for a
        // message, not to the whole save; on a timeout the test is marked as failed and an empty
        // message is returned.
        for (;;) {
            if (!win.Queue().Wait(m, 20000)) {
                ADD_FAILURE() << "save thread did not end";
                return {};
            }
            if (m.Msg == WM_WORK_THREAD && (m.wParam == tmDONE || m.wParam == tmERROR)) return m;
        }
    }
    // Progress messages are left out, so the remaining sequence can be compared exactly.
    std::vector<int> Codes()
    {
        std::vector<int> r;
        for (auto& m : win.Queue().Seen())
            if (m.Msg == WM_WORK_THREAD && m.wParam != tmPROGRESS) r.push_back(int(m.wParam));
        return r;
    }
    // Must match the parts of FileNameEx set in SetUp; cnt is the suffix of a follow-up file, such
    // as "_E1".
    std::string File(const std::string& cnt = "") const
    {
        return FDir.string() + "/QIR4711_240614_120000" + cnt + ".qir";
    }

    TQirTa ta;
    TBufferDataList reads;
    TBufferDataList save{false};
    TRecInfoList records;
    TQueueWindow win;
    std::vector<std::string> log, files;
};

TEST_F(SaveThread, HeaderBlocksInOrderAndRowsWithMissingValues)
{
    ta.SetLimit(0, 2, 1, 900.5f, 1100.25f);
    ta.SetLimit(5, 0, 0, 10, 20);     // active, both modes 0: written as zeros
    ta.LIMITS[7] = TLimitRec{false, 3, 3, 1, 2}; // not active
    ta.CAL_RH = true;
    ta.CAL_INFO = "Lab 12";
    ta.CAL_DATE = EncodeDate(2023, 5, 17);
    ta.CAL_RH_SET_LO = 10, ta.CAL_RH_ACT_LO = 11, ta.CAL_RH_SET_HI = 90, ta.CAL_RH_ACT_HI = 88;
    const int64_t t0 = 100 * cSec;
    // Added in the order 7, 0, 5 to show that the columns are sorted by channel. Four samples at
    // three different times make three rows, as two of them share t0.
    reads.AddData(7, t0, 320);         // 20 °C
    reads.AddData(0, t0, 10000);
    reads.AddData(5, t0 + cSec, 5000); // only channel 5 at t0 + 1 s
    reads.AddData(0, t0 + 2 * cSec, 10010);
    reads.EndRead();

    TMessage end = Run(0x6606);
    EXPECT_EQ(end.wParam, tmDONE);
    EXPECT_EQ(Codes(), (std::vector<int>{tmSTARTED, tmFILE_SAVED, tmDONE}));
    EXPECT_EQ(files, (std::vector<std::string>{File()}));
    EXPECT_EQ(log.at(0), "**** SAVE DATA ****");
    EXPECT_EQ(log.at(2), "values to save : 4");
    EXPECT_EQ(save.Count(), 0); // the save list is emptied

    TQirFile f = ReadQirFile(File());
    // The block types in file order: eleven header blocks, then 8, which holds the rows. A
    // cancelled save has the same list without the 8.
    EXPECT_EQ(f.types, (std::vector<Word>{0, 1, 2, 3, 13, 5, 15, 6, 7, 11, 12, 8}));
    EXPECT_EQ(f.creator, "qirta_reader.exe");
    EXPECT_DOUBLE_EQ(f.start, TicksToDays(t0));
    // Buffers sorted by channel: 0, 5, 7.
    EXPECT_EQ(f.modules, (std::vector<std::string>{"QIR4711", "QIR4711", "QIR4711"}));
    EXPECT_EQ(f.loggerNames, (std::vector<std::string>(3, "Kühlraum 3")));
    EXPECT_EQ(f.classVersion, (std::vector<std::pair<Word, Word>>(3, {0x6606, 0x0122})));
    EXPECT_EQ(f.clockDiff, (std::vector<double>(3, -12.0)));
    EXPECT_EQ(f.channels, (std::vector<std::string>{ta.GetChName(0), ta.GetChName(5), ta.GetChName(7)}));
    EXPECT_EQ(f.units, (std::vector<std::string>{ta.GetChUnit(0), ta.GetChUnit(5), ta.GetChUnit(7)}));
    ASSERT_EQ(f.limits.size(), 3u);
    EXPECT_EQ(f.limits[0].al, 2);
    EXPECT_EQ(f.limits[0].rl, 1);
    EXPECT_EQ(f.limits[0].l1, 900.5f);
    EXPECT_EQ(f.limits[0].l2, 1100.25f);
    // Channel 5 has limits but both modes 0, and channel 7 has modes but is not active; both come
    // out as zeros, values included.
    for (int i : {1, 2}) {
        EXPECT_EQ(f.limits[size_t(i)].al + f.limits[size_t(i)].rl, 0);
        EXPECT_EQ(f.limits[size_t(i)].l1, 0.0f);
    }
    ASSERT_EQ(f.cals.size(), 3u);
    EXPECT_EQ(f.cals[0].valid, 0);
    EXPECT_EQ(f.cals[1].valid, 1);
    EXPECT_EQ(f.cals[1].info, "Lab 12");
    EXPECT_DOUBLE_EQ(f.cals[1].date, EncodeDate(2023, 5, 17));
    // The actual value is written as x and the set value as y, so the low point 10 set and 11
    // actual becomes x0 = 11, y0 = 10.
    EXPECT_EQ(f.cals[1].x0, 11.0f);
    EXPECT_EQ(f.cals[1].y0, 10.0f);
    EXPECT_EQ(f.cals[1].x1, 88.0f);
    EXPECT_EQ(f.cals[1].y1, 90.0f);
    EXPECT_EQ(f.cals[2].valid, 0); // CAL_T is off

    // Row times count from the file's start, so the first is 0. A channel without a sample at a
    // row's time is recognised by the bit pattern of its value.
    ASSERT_EQ(f.rows.size(), 3u);
    EXPECT_DOUBLE_EQ(f.rows[0].t, 0.0);
    EXPECT_DOUBLE_EQ(f.rows[1].t, TicksToDays(cSec));
    EXPECT_DOUBLE_EQ(f.rows[2].t, TicksToDays(2 * cSec));
    EXPECT_EQ(f.rows[0].Value(0), ta.CalcChValue(0, 10000));
    EXPECT_EQ(f.rows[0].bits[1], cNoValueBits);
    EXPECT_EQ(f.rows[0].Value(2), ta.CalcChValue(7, 320));
    EXPECT_EQ(f.rows[1].bits[0], cNoValueBits);
    EXPECT_EQ(f.rows[1].Value(1), ta.CalcChValue(5, 5000));
    EXPECT_EQ(f.rows[1].bits[2], cNoValueBits);
    EXPECT_EQ(f.rows[2].Value(0), ta.CalcChValue(0, 10010));
}

TEST_F(SaveThread, GapSamplesAndValidatedEdition)
{
    reads.AddData(2, cSec, 100);
    // This raw value stands for a gap: it keeps its row and time, but the file gets the gap
    // pattern instead of a converted number.
    reads.AddData(2, 2 * cSec, 0x7FF0);
    reads.AddData(2, 3 * cSec, 200);
    reads.EndRead();
    TMessage end = Run(0x6606, [](TSaveFileThread& t) {
        t.bValidated = true;
        t.sQir = "JOV";
    });
    EXPECT_EQ(end.wParam, tmDONE);
    TQirFile f = ReadQirFile(File());
    EXPECT_EQ(f.types, (std::vector<Word>{0, 1, 14, 2, 3, 13, 5, 15, 6, 7, 11, 12, 8}));
    EXPECT_EQ(f.modules, (std::vector<std::string>{"JOV4711"}));
    ASSERT_EQ(f.rows.size(), 3u);
    EXPECT_EQ(f.rows[1].bits[0], cGapValueBits);
    EXPECT_EQ(f.rows[2].Value(0), ta.CalcChValue(2, 200));
    // The gap is not a saved value: progress stops short of 100 %.
    std::vector<LPARAM> percents;
    for (auto& m : win.Queue().Seen())
        if (m.wParam == tmPROGRESS) percents.push_back(m.lParam);
    ASSERT_FALSE(percents.empty());
    // Two of the three samples count as saved: 2 * 100 / 3 = 66 in whole percent.
    EXPECT_EQ(percents.back(), 66);
}

TEST_F(SaveThread, RowLimitSplitsIntoFollowUpFiles)
{
    // 2500 rows give files of 1000, 1000 and 500; 2000 rows fill two files exactly and must not
    // leave an empty third one.
    for (int rows : {2500, 2000}) {
        SCOPED_TRACE(rows);
        reads.ClearAll();
        files.clear();
        // Without emptying the folder, "_E2" from the pass with 2500 rows would still exist and
        // fail the check for 2000.
        std::filesystem::remove_all(FDir);
        std::filesystem::create_directories(FDir);
        for (int i = 0; i < rows; ++i) reads.AddData(0, int64_t(i + 1) * cSec, int16_t(i));
        reads.EndRead();
        records.SetMaxSize(1000);
        EXPECT_EQ(Run(0x6607).wParam, tmDONE);
        std::vector<std::string> want = {File(), File("_E1")};
        if (rows == 2500) want.push_back(File("_E2"));
        EXPECT_EQ(files, want);
        EXPECT_FALSE(std::filesystem::exists(File(rows == 2500 ? "_E3" : "_E2")));
        // Number of the file's first row, counted from 1 over all files. Row i + 1 was recorded at
        // second i + 1 with raw value i, so the second file begins with first = 1001, at second
        // 1001 with raw value 1000.
        int64_t first = 1;
        for (size_t k = 0; k < want.size(); ++k) {
            TQirFile f = ReadQirFile(want[k]);
            // Each follow-up file repeats the eleven header blocks and can be read by itself.
            EXPECT_EQ(f.types.size(), 11u + size_t(f.dataBlocks));
            const size_t n = k < 2 ? 1000 : 500;
            ASSERT_EQ(f.rows.size(), n);
            EXPECT_DOUBLE_EQ(f.start, TicksToDays(first * cSec)); // its own start time
            EXPECT_DOUBLE_EQ(f.rows.back().t, TicksToDays(int64_t(n - 1) * cSec));
            EXPECT_EQ(f.rows.front().Value(0), ta.CalcChValue(0, int16_t(first - 1)));
            first += int64_t(n);
        }
    }
}

TEST_F(SaveThread, DataBlocksOfAboutTenThousandBytes)
{
    for (int i = 0; i < 5000; ++i) reads.AddData(0, int64_t(i) * 1000, 1);
    reads.EndRead();
    EXPECT_EQ(Run(0x6606).wParam, tmDONE);
    TQirFile f = ReadQirFile(File());
    EXPECT_EQ(f.rows.size(), 5000u);
    // 833 rows make 9996 bytes, and the 834th takes the block past ten thousand, to 10008. Five
    // such blocks hold 4170 rows, and the sixth takes the remaining 830.
    EXPECT_EQ(f.dataBlocks, 6); // 834 rows of 12 bytes each
    EXPECT_EQ(f.maxDataBlock, 834u * 12u);
}

TEST_F(SaveThread, TimeWindow)
{
    for (int i = 0; i < 10; ++i) reads.AddData(0, int64_t(i) * cSec, int16_t(i));
    reads.EndRead();
    EXPECT_EQ(Run(0x6606,
                  [](TSaveFileThread& t) {
                      // Both ends belong to the window: seconds 3, 4, 5 and 6 give four rows, and
                      // the file's start moves to the first row saved.
                      t.TimeMode = 1;
                      t.TimeStart = 3 * cSec;
                      t.TimeEnd = 6 * cSec;
                  })
                  .wParam,
              tmDONE);
    TQirFile f = ReadQirFile(File());
    EXPECT_DOUBLE_EQ(f.start, TicksToDays(3 * cSec));
    ASSERT_EQ(f.rows.size(), 4u);
    EXPECT_EQ(f.rows[0].Value(0), ta.CalcChValue(0, 3));
    EXPECT_EQ(f.rows[3].Value(0), ta.CalcChValue(0, 6));
}

TEST_F(SaveThread, CancelLeavesAReadablePartialFile)
{
    for (int i = 0; i < 100; ++i) reads.AddData(0, int64_t(i) * cSec, 1);
    reads.EndRead();
    // Terminate comes before Start, so the result doesn't depend on how far the thread gets: the
    // header is written, but no rows.
    TMessage end = Run(0x6606, [](TSaveFileThread& t) { t.Terminate(); });
    EXPECT_EQ(end.wParam, tmERROR);
    EXPECT_EQ(end.lParam, 3);
    EXPECT_EQ(Codes(), (std::vector<int>{tmSTARTED, tmERROR}));
    EXPECT_EQ(save.Count(), 0);
    EXPECT_EQ(files, std::vector<std::string>{}); // the file never finished
    TQirFile f = ReadQirFile(File());
    EXPECT_EQ(f.types, (std::vector<Word>{0, 1, 2, 3, 13, 5, 15, 6, 7, 11, 12}));
    EXPECT_TRUE(f.rows.empty());
}

TEST_F(SaveThread, FileThatCannotBeCreated)
{
    reads.AddData(0, 0, 1);
    reads.EndRead();
    // The folder doesn't exist, so creating the file fails. The error number 0 in the message's
    // lParam appears again in the log line.
    save.FileNameEx.path = FDir.string() + "/missing/folder/";
    TMessage end = Run(0x6606);
    EXPECT_EQ(end.wParam, tmERROR);
    EXPECT_EQ(end.lParam, 0);
    ASSERT_FALSE(log.empty());
    // rfind from position 0 tests the beginning alone; the text after it is left open.
    EXPECT_EQ(log.back().rfind("Exception #0 : ", 0), 0u) << log.back();
}

TEST_F(SaveThread, QirPeHeaderAndBaseClass)
{
    TQirPe pe;
    pe.ID_CLASS = 0x6601;
    pe.ID_VER = 0x0200; // not extended: no logger name
    pe.SN = 815;
    pe.NAME = "Halle";
    pe.DIFFTIME = 100000;
    // The thread's header now comes from pe instead of the fixture's ta, so pe has to live until
    // Run has returned.
    reads.ActiveQir = &pe;
    reads.AddData(1, cSec, 250);
    reads.EndRead();
    ASSERT_FALSE(pe.IsExtended());
    EXPECT_EQ(Run(0x6601).wParam, tmDONE);
    TQirFile f = ReadQirFile(File());
    EXPECT_EQ(f.types, (std::vector<Word>{0, 1, 2, 3, 13, 5, 15, 6, 7, 11, 12, 8}));
    EXPECT_EQ(f.modules, (std::vector<std::string>{"QIR815"}));
    EXPECT_EQ(f.loggerNames, (std::vector<std::string>{" "})); // empty strings read back as " "
    EXPECT_EQ(f.clockDiff, (std::vector<double>{100000.0}));
    ASSERT_EQ(f.rows.size(), 1u);
    EXPECT_EQ(f.rows[0].Value(0), pe.CalcChValue(1, 250));

    // Another class writes no header blocks.
    reads.ClearAll();
    reads.AddData(1, cSec, 250);
    reads.EndRead();
    // The same file name is used again, and the list with just the start block and the data block
    // shows that the earlier file was replaced, not extended.
    EXPECT_EQ(Run(0x1234).wParam, tmDONE);
    EXPECT_EQ(ReadQirFile(File()).types, (std::vector<Word>{0, 8}));
}

} // namespace
