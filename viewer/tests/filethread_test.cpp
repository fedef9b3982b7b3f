#include "viewer/FileThread.h"

#include "ViewerFixtures.h"
#include "foundation/tests/NonRegularFiles.h"
#include "foundation/uAtomicFileTexts.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using vfix::TQirWriter;
using vfix::TRec;
using vfix::WriteInflatingFile;
using TAnswer = std::pair<int, std::string>;

const float NV = NoValue;
const float GV = GapValue;

// Runs a load as the window does: start, the thread, answers handled on this
// (the main) thread, completion or reset on the final answer.
struct TLoadRun {
    std::vector<TAnswer> Answers;
    TLoadSettings Applied = lsDEFAULTS;
};

TLoadRun RunLoad(TDataBase& db, const std::string& file, const std::string& tmpl = "",
                 int cancelAtBlock = 0)
{
    TLoadRun run;
    bool bFinal = false;
    FileLoadStart(db, file);
    TFileThread* thread = nullptr;
    thread = TFileThread::Create(db, [&](int Index, const std::string& sText) {
        run.Answers.emplace_back(Index, sText);
        if (Index == faBLOCK && cancelAtBlock > 0 && std::stoi(sText) >= cancelAtBlock) thread->Terminate();
        if (Index >= 0) return;
        bFinal = true;
        thread = nullptr;
        if (Index == faCOMPLETE) run.Applied = FileLoadComplete(db, ".qis", tmpl);
        else FileLoadReset(db);
        db.Repaint(true);
    });
    // A negative block asks for the cancel before any answer: the thread cannot
    // have freed itself yet, as its final answer waits for this thread.
    if (cancelAtBlock < 0) thread->Terminate();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!bFinal && std::chrono::steady_clock::now() < deadline) CheckSynchronize(100);
    EXPECT_TRUE(bFinal) << "no final answer";
    return run;
}

std::vector<int> Codes(const TLoadRun& r)
{
    std::vector<int> c;
    for (const auto& a : r.Answers)
        if (a.first != faBLOCK) c.push_back(a.first);
    return c;
}

// The thread hands the window rising block numbers, the last one always, not
// necessarily every one: the last block number.
int Blocks(const TLoadRun& r)
{
    int n = 0;
    for (const auto& a : r.Answers)
        if (a.first == faBLOCK) {
            int b = std::stoi(a.second);
            EXPECT_GE(b, n);
            n = b;
        }
    return n;
}

// The load on this thread, every answer as the loader gives it, then completion
// or reset as the window does. Terminates once TerminateAfter block answers
// came (0: never).
TLoadRun RunDirect(TDataBase& db, const std::string& file, int TerminateAfter = 0, const TLoadLimits& Limits = {})
{
    TLoadRun run;
    int blocks = 0;
    FileLoadStart(db, file);
    TFileThread::Load(db, [&](int Index, const std::string& sText) {
        run.Answers.emplace_back(Index, sText);
        if (Index == faBLOCK) {
            EXPECT_EQ(sText, std::to_string(++blocks));
        }
    }, [&] { return TerminateAfter > 0 && blocks >= TerminateAfter; }, Limits);
    if (!run.Answers.empty() && run.Answers.back().first == faCOMPLETE) run.Applied = FileLoadComplete(db, ".qis", "");
    else FileLoadReset(db);
    return run;
}

// What the load says of a file that breaks off after block Block.
std::string BreaksOff(const std::string& File, int Block)
{
    return Format(rsQirFileBreaksOff.Text(), {File, std::to_string(Block)});
}

std::vector<float> Values(const TChartSeries& s)
{
    std::vector<float> v;
    for (std::size_t i = 0; i < s.Count(); ++i) v.push_back(s.Y(i));
    return v;
}

class FileThread : public ::testing::Test {
protected:
    vfix::TTempDir FDir;
    std::string FFile = FDir.File("m.qir");
    TDataBase FDb{nullptr, nullptr};
};

TEST_F(FileThread, GapsMissingValuesAndTags)
{
    {
        TQirWriter w(FFile);
        w.Creator("qirta_reader.exe").Start(366.5);
        w.Channels({"QIR 123", "QIR 123", "QIR 123"}, {"T1", "T2", "T3"}, {"°C", "%", "V"});
        w.Data({{0.0, {1.5f, NV, 3}}, {1.0 / 86400, {GV, NV, 4}}, {2.0 / 86400, {2.5f, NV, 5}}});
        w.Data({{3.0 / 86400, {3.5f, NV, GV}}, {4.0 / 86400, {4.5f, NV, NV}}});
        w.Close();
    }
    TLoadRun r = RunLoad(FDb, FFile);
    EXPECT_EQ(Codes(r), (std::vector<int>{faEND, faCOMPLETE}));
    EXPECT_EQ(Blocks(r), 7);

    // The channel of only missing values is gone; the others keep their index.
    ASSERT_EQ(FDb.Curve_Count(), 2);
    ASSERT_EQ(FDb.Cfg_Curve_Count(), 2);
    const TChartSeries& a = *FDb.Chart().Series[0];
    const TChartSeries& c = *FDb.Chart().Series[1];
    EXPECT_EQ(a.nTag, 0);
    EXPECT_EQ(c.nTag, 2);
    ASSERT_EQ(a.Count(), 5u);
    EXPECT_EQ(a.X(1), 1.0);
    EXPECT_EQ(a.Kind(1), pkGap);
    EXPECT_EQ(a.Y(1), 0.0f);
    EXPECT_EQ(a.Kind(2), pkAfterGap); // the first value after a gap carries its value
    EXPECT_EQ(a.Y(2), 2.5f);
    EXPECT_EQ(a.Kind(3), pkValue);
    EXPECT_TRUE(a.bBreakAtNulls);
    EXPECT_EQ(a.YMin(), 1.5);
    EXPECT_EQ(c.Count(), 4u);
    EXPECT_EQ(c.Kind(3), pkGap);

    EXPECT_EQ(FDb.Curve_NameGet(0), "QIR 123, T1,");
    EXPECT_EQ(FDb.Curve_NameUnitGet(1), "QIR 123, T3, V");
    EXPECT_EQ(FDb.Curve_AxisGet(0), 1);
    EXPECT_EQ(FDb.Curve_AxisGet(1), 0);
    EXPECT_EQ(FDb.sValSN, "QIR 123");
    EXPECT_EQ(FDb.StartTime(), 366.5);
    EXPECT_EQ(FDb.Chart().SubFoot.Lines, (std::vector<std::string>{"Startzeit : 2001-01-01 12:00:00"}));
    EXPECT_FALSE(FDb.ValidateSW);
    EXPECT_EQ(FDb.ViewExt, tvxNONE);
    EXPECT_EQ(r.Applied, lsDEFAULTS);
    EXPECT_TRUE(FDb.Chart().Axes[0].bVisible);
}

// Many data blocks (the records are added while the next blocks are read) and
// a limits block between them: every sample, kind and time as in the file, in
// the file's order.
TEST_F(FileThread, ManyBlocksKeepEverySampleInOrder)
{
    constexpr int cRecords = 30000, cPerBlock = 250;
    auto value = [](int r, int k) {
        if (k == 1 && (r == 5000 || r == 5001 || r == 12345 || r == 29999)) return GV;
        if (k == 2 && r % 7 == 3) return NV;
        return float(r * 3 + k);
    };
    {
        TQirWriter w(FFile);
        w.Start(0).Channels({"M", "M", "M"}, {"A", "B", "C"}, {"V", "V", "V"});
        for (int r0 = 0; r0 < cRecords; r0 += cPerBlock) {
            if (r0 == 15000) w.Limits({{1, 1, 10, 20}, {0, 0, 0, 0}, {0, 0, 0, 0}});
            std::vector<TRec> recs;
            for (int r = r0; r < r0 + cPerBlock; ++r) recs.push_back({r / 86400.0, {value(r, 0), value(r, 1), value(r, 2)}});
            w.Data(recs);
        }
        w.Close();
    }
    TLoadRun r = RunLoad(FDb, FFile);
    ASSERT_EQ(Codes(r), (std::vector<int>{faEND, faCOMPLETE}));
    ASSERT_EQ(FDb.Curve_Count(), 3);
    for (int k = 0; k < 3; ++k) {
        const TChartSeries& s = *FDb.Chart().Series[k];
        std::size_t i = 0;
        bool bAfterGap = false;
        for (int rec = 0; rec < cRecords; ++rec) {
            const float v = value(rec, k);
            if (SampleBits(v) == cNoValueBits) continue;
            ASSERT_LT(i, s.Count()) << k;
            ASSERT_NEAR(s.X(i), rec, 1e-6) << k << " record " << rec;
            const bool bGap = SampleBits(v) == cGapValueBits;
            ASSERT_EQ(s.Kind(i), bGap ? pkGap : bAfterGap ? pkAfterGap : pkValue) << k << " record " << rec;
            if (!bGap) { ASSERT_EQ(s.Y(i), v) << k << " record " << rec; }
            bAfterGap = bGap;
            ++i;
        }
        EXPECT_EQ(i, s.Count()) << k;
    }
    // the limits block in the middle of the data gave its line
    ASSERT_EQ(FDb.Chart().Tools.size(), 1u);
    EXPECT_EQ(FDb.Chart().Tools[0].Value, 10.0);
}

TEST_F(FileThread, LimitsBecomeLinesOnTheCurveAxis)
{
    {
        TQirWriter w(FFile);
        w.Creator("x.exe").Start(0).Channels({"M", "M", "M"}, {"A", "B", "C"}, {"", "", ""});
        w.Limits({{1, 1, 5.0f, 0}, {4, 0, -2.0f, 8.0f}, {0, 0, 0, 0}});
        w.Data({{0, {1, 2, 3}}});
        w.Close();
    }
    RunLoad(FDb, FFile);
    const auto& tools = FDb.Chart().Tools;
    ASSERT_EQ(tools.size(), 3u);
    const TQisSettingsCurve& c0 = *FDb.Settings().CurveList.GetItem(0);
    const TQisSettingsCurve& c1 = *FDb.Settings().CurveList.GetItem(1);
    EXPECT_EQ(c0.LTool1, 1);
    EXPECT_EQ(c1.LTool1, 2);
    EXPECT_EQ(c1.LTool2, 3);
    EXPECT_EQ(tools[0].Value, 5.0);
    EXPECT_EQ(tools[0].nPenStyle, psDashDotDot);
    EXPECT_EQ(tools[2].nPenStyle, psDash);
    EXPECT_EQ(tools[2].nPenWidth, 2);
    EXPECT_EQ(tools[1].Value, -2.0);
    // Limits are off by default; switched on, only the shown curve's line shows.
    EXPECT_FALSE(tools[0].bActive);
    FDb.Curve_SetAllLimitLines(true);
    EXPECT_TRUE(tools[0].bActive);
    EXPECT_EQ(tools[0].nColor, FDb.Curve_ColorGet(0));
    EXPECT_FALSE(tools[1].bActive);
}

TEST_F(FileThread, TooManyLimitEntriesKeepNoLimit)
{
    {
        TQirWriter w(FFile);
        w.Start(0).Channels({"M"}, {"A"}, {""});
        w.Limits({{1, 1, 5.0f, 0}, {2, 0, 1, 0}});
        w.Data({{0, {1}}});
        w.Close();
    }
    RunLoad(FDb, FFile);
    EXPECT_TRUE(FDb.Chart().Tools.empty());
    EXPECT_EQ(FDb.Settings().CurveList.GetItem(0)->LAlarm.Value, 0);
}

TEST_F(FileThread, LoggerNamesGiveTheExtendedView)
{
    {
        TQirWriter w(FFile);
        w.Start(0).Channels({"M1", "M1"}, {"A", "B"}, {"", ""});
        w.Strings(btLogger, {"Kessel"});
        w.Strings(btLoggerName, {"Halle", "Halle", "extra"});
        w.Data({{0, {1, 2}}});
        w.Close();
    }
    RunLoad(FDb, FFile);
    EXPECT_EQ(FDb.ViewExt, tvxSAME_NAME);
    EXPECT_EQ(FDb.sValNAME, "Halle");
    EXPECT_EQ(FDb.Chart().Legend.Title.Lines, (std::vector<std::string>{"M1", "Halle", "(Originaldaten)"}));
    EXPECT_EQ(FDb.Chart().SubTitle.Lines, (std::vector<std::string>{"QIR : Kessel"}));
    EXPECT_FALSE(FDb.General_ShowQirnameGet());
    EXPECT_EQ(FDb.Curve_NameGet(1), "B"); // channel names in the extended view
}

TEST_F(FileThread, BlankLoggerNamesCountAsNone)
{
    {
        TQirWriter w(FFile);
        w.Start(0).Channels({"M1", "M2"}, {"A", "B"}, {"", ""});
        w.Strings(btLoggerName, {"", ""}); // read back as " "
        w.Data({{0, {1, 2}}});
        w.Close();
    }
    RunLoad(FDb, FFile);
    EXPECT_EQ(FDb.ViewExt, tvxNO_NAME);
    EXPECT_EQ(FDb.sValNAME, "");
    EXPECT_EQ(FDb.Curve_LoggernameGet(0), "");
    EXPECT_EQ(FDb.Chart().Legend.Title.Lines, (std::vector<std::string>{"(Originaldaten)"}));
}

TEST_F(FileThread, ValidatedMarkerNeedsTheValidatedReader)
{
    struct {
        const char* creator;
        bool want;
    } cases[] = {{"qirpeb_reader.exe", true}, {"QIRPEB_READER.EXE", false}, {"qirta_reader.exe", false}};
    for (const auto& c : cases) {
        {
            TQirWriter w(FFile);
            w.Creator(c.creator).Start(0).Channels({"M"}, {"A"}, {""}).Validated();
            w.Data({{0, {1}}});
            w.Close();
        }
        TDataBase db(nullptr, nullptr);
        RunLoad(db, FFile);
        EXPECT_EQ(db.ValidateSW, c.want) << c.creator;
    }
}

TEST_F(FileThread, ImplausibleTimeSkipsTheRestOfItsBlock)
{
    {
        TQirWriter w(FFile);
        w.Start(0).Channels({"M"}, {"A"}, {""});
        w.Data({{0, {1}}, {36500.5, {2}}, {2, {3}}});
        w.Data({{36500, {4}}, {-0.5, {5}}});
        w.Data({{3, {6}}});
        w.Close();
    }
    TLoadRun r = RunLoad(FDb, FFile);
    EXPECT_EQ(Codes(r), (std::vector<int>{faEND, faCOMPLETE}));
    const TChartSeries& s = *FDb.Chart().Series[0];
    EXPECT_EQ(Values(s), (std::vector<float>{1, 4, 6}));
    EXPECT_EQ(s.X(1), 36500.0 * 86400);
}

// In internal mode the container's defect report of an implausible time
// reaches the window; outside it the load is silent.
TEST_F(FileThread, ImplausibleTimeIsReportedInInternalMode)
{
    {
        TQirWriter w(FFile);
        w.Start(0).Channels({"M"}, {"A"}, {""});
        w.Data({{0, {1}}, {36500.5, {2}}});
        w.Close();
    }
    for (bool internal : {false, true}) {
        SetDataFileInternalMode(internal);
        std::vector<std::string> defects;
        TDataBase db(nullptr, nullptr);
        FileLoadStart(db, FFile);
        TFileThread::Load(db, nullptr, [] { return false; }, {},
                          [&](const std::string& s) { defects.push_back(s); });
        SetDataFileInternalMode(false);
        if (internal) {
            ASSERT_EQ(defects.size(), 1u);
            EXPECT_EQ(defects[0].rfind(rsQirFileDefect.Text(), 0), 0u) << defects[0];
        } else {
            EXPECT_TRUE(defects.empty());
        }
    }
}

// A block that is not what its type says (a record cut short, zero filler, a
// header block whose items run past its end) is where the file stops being
// readable, as every program reads it: the load ends there, keeps what came
// before and says where the file breaks off. A byte left over is no item.
TEST_F(FileThread, DamagedBlocksEndTheLoadAndKeepWhatCameBefore)
{
    struct TCase {
        const char* what;
        std::function<void(TQirWriter&)> second; // block 6, after a whole data block
        bool bDefect;
        std::vector<float> values; // channel B
    };
    const TCase cases[] = {
        {"a record cut short", [](TQirWriter& w) { w.Data({{2, {5, 6}}, {3, {7, 8}}}, 6); }, true, {2, 4}},
        {"zero filler",
         [](TQirWriter& w) {
             w.File().NewBlock(btData);
             const std::vector<uint8_t> zeros(cMaxBlockSize, 0);
             w.File().WriteBytes(zeros.data(), zeros.size());
             w.File().WriteBlock();
         },
         true, {2, 4}},
        {"limits cut inside an entry",
         [](TQirWriter& w) {
             w.File().NewBlock(btLimits);
             w.File().WriteWord(1);
             w.File().WriteWord(1);
             w.File().WriteBlock();
         },
         true, {2, 4}},
        {"one byte left over", [](TQirWriter& w) {
             w.File().NewBlock(btData);
             for (float v : {2.0f, 5.0f, 6.0f}) (v == 2.0f ? w.File().WriteDouble(v) : w.File().WriteSingle(v));
             w.File().WriteBytes("\x01", 1);
             w.File().WriteBlock();
         },
         false, {2, 4, 6, 10}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        {
            TQirWriter w(FFile);
            w.Start(0).Channels({"M", "M"}, {"A", "B"}, {"", ""});
            w.Data({{0, {1, 2}}, {1, {3, 4}}});
            c.second(w);
            w.Data({{4, {9, 10}}});
            w.Close();
        }
        TDataBase db(nullptr, nullptr);
        TLoadRun r = RunLoad(db, FFile);
        if (c.bDefect) {
            ASSERT_EQ(Codes(r), (std::vector<int>{faDEFECT, faEND, faCOMPLETE}));
            // blocks 1 to 5 (start, modules, channels, units, the first data) were whole
            EXPECT_EQ(r.Answers[r.Answers.size() - 3].second, BreaksOff(FFile, 5));
        } else {
            EXPECT_EQ(Codes(r), (std::vector<int>{faEND, faCOMPLETE}));
        }
        ASSERT_EQ(db.Curve_Count(), 2);
        EXPECT_EQ(Values(*db.Chart().Series[1]), c.values);
        EXPECT_EQ(db.sFilename(), FFile);
    }
    EXPECT_EQ(BreaksOff("f.qir", 5), "ERROR: The file [f.qir] breaks off after block 5: it is damaged or incomplete !");
}

// A file cut inside its compressed stream: everything before the cut, and the
// report of the last whole block.
TEST_F(FileThread, TruncatedFilesStayViewable)
{
    std::string big = FDir.File("big.qir");
    {
        TQirWriter w(big);
        w.Start(0).Channels({"M"}, {"A"}, {""});
        for (int b = 0; b < 4; ++b) {
            std::vector<TRec> recs;
            for (int i = 0; i < 900; ++i) recs.push_back({(b * 900 + i) / 86400.0, {float(i * 7919 % 1000)}});
            w.Data(recs);
        }
        w.Close();
    }
    std::filesystem::resize_file(big, std::filesystem::file_size(big) * 3 / 4);
    TDataBase db(nullptr, nullptr);
    TLoadRun r = RunLoad(db, big);
    // Viewable, and reported: it is not taken for the whole file.
    ASSERT_EQ(Codes(r), (std::vector<int>{faDEFECT, faEND, faCOMPLETE}));
    // the cut falls inside block Blocks(r), whose bytes are not taken
    EXPECT_EQ(r.Answers[r.Answers.size() - 3].second, BreaksOff(big, Blocks(r) - 1));
    ASSERT_EQ(db.Curve_Count(), 1);
    std::size_t n = db.Chart().Series[0]->Count();
    EXPECT_EQ(n, std::size_t(Blocks(r) - 5) * 900);
    EXPECT_GT(n, 900u);
    EXPECT_EQ(db.sFilename(), big);
}

TEST_F(FileThread, UnreadableFilesAreNotOpened)
{
    // A zlib stream whose header block names another maker.
    std::string bad = FDir.File("bad.qir");
    {
        std::string payload = std::string("\0\0\x0f\0\x09\0TAVORINDX\x01\0\0\0", 19);
        uLongf len = compressBound(payload.size());
        std::vector<Bytef> out(len);
        ASSERT_EQ(compress(out.data(), &len, reinterpret_cast<const Bytef*>(payload.data()), payload.size()), Z_OK);
        std::ofstream(bad, std::ios::binary).write(reinterpret_cast<char*>(out.data()), long(len));
    }
    // Why a file cannot be opened comes before it is named; a file that is
    // no measurement file is named only. A FIFO, a socket, a device or a
    // folder is refused at once (a FIFO's open never waits for a writer).
    std::vector<std::pair<std::string, std::string>> cases{{bad, ""},
                                                           {FDir.File("missing.qir"), std::strerror(ENOENT)}};
    for (const TSpecialFile& f : MakeSpecialFiles(FDir.File(""))) cases.push_back({f.sPath, rsAfNotRegular.Text()});
    for (const auto& [f, reason] : cases) {
        SCOPED_TRACE(f);
        const TFifoRelease release(FDir.File("fifo.qir"));
        TDataBase db(nullptr, nullptr);
        TLoadRun r = RunLoad(db, f);
        std::vector<TAnswer> want{{faNOT_OPENED, f}, {faNO_FILE, ""}};
        if (!reason.empty()) want.insert(want.begin(), {faOPEN_REASON, reason});
        EXPECT_EQ(r.Answers, want);
        EXPECT_EQ(db.sFilename(), "");
        EXPECT_EQ(db.Curve_Count(), 0);
    }
}

TEST_F(FileThread, CancelStopsWithoutMessage)
{
    {
        TQirWriter w(FFile);
        w.Start(0).Channels({"M"}, {"A"}, {""});
        for (int b = 0; b < 5; ++b) w.Data({{b / 86400.0, {1}}});
        w.Close();
    }
    // checked before each block: the third block is the last one read
    TLoadRun r = RunDirect(FDb, FFile, 3);
    EXPECT_EQ(Codes(r), (std::vector<int>{faSTOPPED, faCANCELLED}));
    EXPECT_EQ(Blocks(r), 3);
    EXPECT_EQ(FDb.Curve_Count(), 0);
    EXPECT_FALSE(FDb.ValidateSW);

    // The thread does not wait for its answers: a cancel right after the start
    // stops a long load (asked before the first answer, so a busy machine
    // cannot let the whole file through first).
    std::string big = FDir.File("long.qir");
    {
        TQirWriter w(big);
        w.Start(0).Channels({"M"}, {"A"}, {""});
        for (int b = 0; b < 20000; ++b) w.Data({{b / 86400.0, {1}}});
        w.Close();
    }
    TDataBase db(nullptr, nullptr);
    r = RunLoad(db, big, "", -1);
    EXPECT_EQ(Codes(r), (std::vector<int>{faSTOPPED, faCANCELLED}));
    EXPECT_LT(Blocks(r), 20000);
    EXPECT_EQ(db.Curve_Count(), 0);
}

TEST_F(FileThread, SettingsBesideTheFileWinOverTheTemplate)
{
    {
        TQirWriter w(FFile);
        w.Start(0).Channels({"M1"}, {"T1"}, {"°C"});
        w.Data({{0, {1}}, {1, {2}}});
        w.Close();
    }
    std::string tmpl = FDir.File("vorlage.qis");
    std::ofstream(tmpl) << "[General]\nTitle='Vorlage'\n";
    TLoadRun r = RunLoad(FDb, FFile, tmpl);
    EXPECT_EQ(r.Applied, lsTEMPLATE);
    EXPECT_EQ(FDb.General_TitleGet(), "Vorlage");
    EXPECT_EQ(FDb.Curve_NameGet(0), "M1, T1,");

    std::ofstream(FDir.File("m.qis")) << "[General]\nTitle='Beside'\n[Axis Bottom]\nXType=1\n"
                                         "[Curve0]\nModulName='M1'\nChannelName='T1'\nTitle='Kessel'\nAxis=2\n"
                                         "[Text0]\nText='Start'\nX=3\nY=4\n";
    TDataBase db(nullptr, nullptr);
    r = RunLoad(db, FFile, tmpl);
    EXPECT_EQ(r.Applied, lsBESIDE);
    EXPECT_EQ(db.General_TitleGet(), "Beside");
    EXPECT_EQ(db.Curve_NameUnitGet(0), "Kessel,°C");
    EXPECT_EQ(db.Curve_AxisGet(0), 2);
    EXPECT_TRUE(db.Chart().Axes[2].bVisible);
    EXPECT_FALSE(db.Chart().Axes[1].bVisible);
    EXPECT_EQ(db.XType(), 1);
    ASSERT_EQ(db.Chart().Tools.size(), 1u);
    EXPECT_EQ(db.Chart().Tools[0].sText, "Start");
}

TEST_F(FileThread, ChannelsWithoutRecordsLeaveAnEmptyChart)
{
    {
        TQirWriter w(FFile);
        w.Start(0).Channels({"M", "M"}, {"A", "B", "C"}, {"u"});
        w.Close();
    }
    TLoadRun r = RunLoad(FDb, FFile);
    EXPECT_EQ(Codes(r), (std::vector<int>{faEND, faCOMPLETE}));
    EXPECT_EQ(FDb.Curve_Count(), 0);
    EXPECT_EQ(FDb.sFilename(), FFile);
}

TEST_F(FileThread, NextFileForgetsThePreviousOne)
{
    {
        TQirWriter w(FFile);
        w.Start(10).Channels({"M"}, {"A"}, {""});
        w.Strings(btLogger, {"Kessel"});
        w.Data({{0, {1}}});
        w.Close();
    }
    RunLoad(FDb, FFile);
    FDb.AddTextTool("Spitze", 10, 10);
    std::string other = FDir.File("n.qir");
    {
        TQirWriter w(other);
        w.Channels({"M"}, {"A"}, {""});
        w.Data({{0, {1}}});
        w.Close();
    }
    RunLoad(FDb, other);
    EXPECT_TRUE(FDb.Chart().SubTitle.Lines.empty());
    EXPECT_TRUE(FDb.Chart().SubFoot.Lines.empty());
    EXPECT_EQ(FDb.StartTime(), 0);
    EXPECT_TRUE(FDb.Chart().Tools.empty());
}


// ---- files that try to exhaust the viewer ----

TEST_F(FileThread, RepeatedHeaderBlocksReplaceAndChannelsAreBounded)
{
    // 40 module blocks of 20000 channels each, two limits blocks, then the
    // real channels: a file of a few kilobytes.
    {
        TQirWriter w(FFile);
        std::vector<std::string> many(20000, "");
        w.Start(0);
        for (int i = 0; i < 40; ++i) w.Strings(btModule, many);
        w.Channels({"M1", "M2"}, {"A", "B"}, {"", ""});
        w.Limits({{1, 0, 10, 0}, {3, 0, 20, 30}});
        w.Limits({{1, 0, 11, 0}, {0, 0, 0, 0}});
        w.Data({{0, {1, 2}}});
        w.Close();
    }
    EXPECT_LT(std::filesystem::file_size(FFile), 64u * 1024);
    TDataBase db(nullptr, nullptr);
    int most = 0;
    FileLoadStart(db, FFile);
    TFileThread::Load(db, [&](int, const std::string&) { most = std::max(most, db.Cfg_Curve_Count()); },
                      [] { return false; });
    // one module block's channels at a time, and no more than a record holds
    EXPECT_EQ(most, int((cMaxBlockSize - 8) / 4));
    ASSERT_EQ(db.Curve_Count(), 2);
    ASSERT_EQ(db.Cfg_Curve_Count(), 2);
    // the second limits block replaced the first: one line, curve 1 without limit
    int lines = 0;
    for (const auto& t : db.Chart().Tools) lines += t.Kind == tkLimitLine;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(db.Settings().CurveList.GetItem(0)->LValue1.Value, 11);
    EXPECT_EQ(db.Settings().CurveList.GetItem(0)->LTool1, 1);
    EXPECT_EQ(db.Settings().CurveList.GetItem(1)->LAlarm.Value, 0);
    EXPECT_EQ(db.Settings().CurveList.GetItem(1)->LTool1, 0);
    EXPECT_EQ(db.Chart().Series[1]->Y(0), 2.0f);
}

TEST_F(FileThread, SamplesStopBeforeTheMemoryBudgetAndKeepWhatWasRead)
{
    // a few megabytes that inflate to 4 GiB
    const std::uintmax_t inflated = WriteInflatingFile(FFile, 8, 300, 4L * 1024 * 1024 * 1024 / (4 + 300 * 40) + 1);
    ASSERT_GE(inflated, 4ull << 30);
    EXPECT_LT(std::filesystem::file_size(FFile), 32u << 20);

    const std::size_t budget = 2 << 20;
    TLoadRun r = RunDirect(FDb, FFile, 0, TLoadLimits{budget, {}});
    ASSERT_EQ(Codes(r), (std::vector<int>{faMEMORY, faCOMPLETE}));
    // the message names the last block read, and the load went no further
    const int blocks = Blocks(r);
    const TMemoryShortage m = TMemoryShortage::Decode(r.Answers[r.Answers.size() - 2].second);
    EXPECT_EQ(m.nBlock, blocks - 1);
    EXPECT_EQ(m.nAvailable, budget);
    EXPECT_LT(blocks, 300);
    // what was read is kept and stays within the budget
    ASSERT_EQ(FDb.Curve_Count(), 8);
    EXPECT_EQ(FDb.sFilename(), FFile);
    const std::size_t kept = SampleBytes(FDb);
    EXPECT_LE(kept, budget);
    EXPECT_GT(kept, budget / 2);
    EXPECT_EQ(FDb.Chart().Series[0]->Count(), std::size_t(blocks - 2) * 300); // block 1 names the channels

    // the same load can be cancelled
    TDataBase db(nullptr, nullptr);
    r = RunDirect(db, FFile, 5, TLoadLimits{budget, {}});
    EXPECT_EQ(Codes(r), (std::vector<int>{faSTOPPED, faCANCELLED}));
    EXPECT_EQ(db.Curve_Count(), 0);
}

TEST_F(FileThread, TheBudgetComesFromTheMemoryAvailable)
{
    EXPECT_GT(AvailableMemory(), 0u);

    // the smallest figure counts; a process limit counts what is left of it
    constexpr std::size_t M = 1 << 20;
    struct TCase {
        TMemoryFigures F;
        std::size_t nBytes;
        bool bAddressSpace;
    };
    const TCase cases[] = {
        {{}, 0, false},
        {{.nMemAvailable = 900 * M, .Groups = {}}, 900 * M, false},
        {{.nMemAvailable = 900 * M, .nAddressLimit = 500 * M, .nAddressUsed = 200 * M, .Groups = {}}, 300 * M, true},
        {{.nMemAvailable = 900 * M, .nDataLimit = 400 * M, .nDataUsed = 50 * M, .Groups = {}}, 350 * M, true},
        {{.nMemAvailable = 900 * M, .nAddressLimit = 5000 * M, .Groups = {{0, 10 * M}, {700 * M, 600 * M}}},
         100 * M, false},
        // a limit used up is no memory, not an unknown figure
        {{.nMemAvailable = 900 * M, .nAddressLimit = 100 * M, .nAddressUsed = 120 * M, .Groups = {}}, 1, true},
    };
    for (const TCase& c : cases) {
        const TMemoryAvailable a = SmallestAvailable(c.F);
        EXPECT_EQ(a.nBytes, c.nBytes) << c.nBytes;
        EXPECT_EQ(a.bAddressSpace, c.bAddressSpace) << c.nBytes;
    }
    EXPECT_EQ(CgroupPath("12:pids:/x\n0::/user.slice/app.scope\n"), "/user.slice/app.scope");
    EXPECT_EQ(CgroupPath("0::/\n"), "/");
    EXPECT_EQ(CgroupPath("4:memory:/old\n"), "");

    const struct {
        uint64_t n;
        const char* text;
    } sizes[] = {{0, "0 MB"}, {512000000, "512 MB"}, {999999999, "1000 MB"}, {4100000000, "4.1 GB"}};
    for (const auto& c : sizes) EXPECT_EQ(MemoryText(c.n), c.text);
}

TEST_F(FileThread, AFileLargerThanTheMemoryAvailableSaysWhatItNeeds)
{
    // a few megabytes that inflate to 4 GiB of samples, against 4 MB available
    WriteInflatingFile(FFile, 8, 300, 4L * 1024 * 1024 * 1024 / (4 + 300 * 40) + 1);
    const std::size_t avail = 4 << 20;
    TLoadRun r = RunDirect(FDb, FFile, 0, TLoadLimits{0, {avail, false}});
    ASSERT_EQ(Codes(r), (std::vector<int>{faMEMORY, faCOMPLETE}));
    const TMemoryShortage m = TMemoryShortage::Decode(r.Answers[r.Answers.size() - 2].second);
    EXPECT_EQ(m.nAvailable, avail / 8 * 7);
    // about what the whole file needs: a time and eight values per record
    EXPECT_GT(m.nNeeded, 3ull << 30);
    EXPECT_LT(m.nNeeded, 6ull << 30);
    EXPECT_LE(SampleBytes(FDb), avail / 8 * 7);
    EXPECT_GT(FDb.Chart().Series[0]->Count(), 0u);

    // under a limit of the address space half of that share is for the
    // samples, as their arrays grow by doubling
    TDataBase db(nullptr, nullptr);
    r = RunDirect(db, FFile, 0, TLoadLimits{0, {avail, true}});
    ASSERT_EQ(Codes(r), (std::vector<int>{faMEMORY, faCOMPLETE}));
    EXPECT_EQ(TMemoryShortage::Decode(r.Answers[r.Answers.size() - 2].second).nAvailable, avail / 8 * 7 / 2);

    // the answer's text comes back whole, a reason with its line breaks too
    const TMemoryShortage full{7, 1ull << 40, 12345, "Cannot allocate memory\nsecond line"};
    const TMemoryShortage back = TMemoryShortage::Decode(full.Encode());
    EXPECT_EQ(back.nBlock, 7);
    EXPECT_EQ(back.nNeeded, 1ull << 40);
    EXPECT_EQ(back.nAvailable, 12345u);
    EXPECT_EQ(back.sReason, full.sReason);
}

// Under a real limit of the address space: a gigabyte of samples stops where
// it would pass what is left and keeps what it read; a file that fits loads
// whole, however little room is left beside it. When the load stops, the
// message's need is above what it says is available.
TEST_F(FileThread, UnderARealAddressSpaceLimitTheLoadStopsAndTheProgramLives)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory does not fit an address space limit";
#else
    WriteInflatingFile(FFile, 8, 300, 1L * 1024 * 1024 * 1024 / (4 + 300 * 40) + 1);
    const std::string fits = FDir.File("fits.qir");
    {
        TQirWriter w(fits);
        w.Start(0).Channels({"M"}, {"A"}, {""});
        std::vector<TRec> recs;
        for (int i = 0; i < 400000; ++i) {
            recs.push_back({i / 86400.0, {float(i % 1000)}});
            if (recs.size() == 800) {
                w.Data(recs);
                recs.clear();
            }
        }
        w.Close();
    }
    struct TCase {
        const char* what;
        std::string file;
        std::size_t room; // beyond what the child uses
        bool bStops;
    };
    // The room for the file that fits is less than the 128 MB the rest of the
    // program was once promised beside the samples.
    const TCase cases[] = {{"a gigabyte of samples", FFile, 300u << 20, true},
                           {"a file that fits", fits, 100u << 20, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Exit codes: 0 as expected, 1 it failed for memory with the reason,
        // 2 anything else, 3 the limit could not be set.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const std::size_t used = SystemMemoryFigures().nAddressUsed;
            const rlimit lim{used + c.room, used + c.room};
            if (::setrlimit(RLIMIT_AS, &lim) != 0) _exit(3);
            TDataBase db(nullptr, nullptr);
            std::vector<TAnswer> answers;
            FileLoadStart(db, c.file);
            TFileThread::Load(db, [&](int Index, const std::string& sText) {
                if (Index != faBLOCK) answers.emplace_back(Index, sText);
            }, [] { return false; });
            const std::size_t n = db.Chart().Series.empty() ? 0 : db.Chart().Series[0]->Count();
            if (answers.size() == 2 && answers[0].first == faMEMORY && answers[1].first == faCOMPLETE) {
                const TMemoryShortage m = TMemoryShortage::Decode(answers[0].second);
                _exit(c.bStops && n > 0 && m.nNeeded > m.nAvailable && m.nNeeded > (500u << 20) ? 0 : 2);
            }
            if (answers.size() == 2 && answers[0].first == faEND && answers[1].first == faCOMPLETE)
                _exit(!c.bStops && n == 400000 ? 0 : 2);
            if (answers.size() == 2 && answers[0].first == faNO_MEMORY &&
                !TMemoryShortage::Decode(answers[0].second).sReason.empty())
                _exit(1);
            _exit(2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "the load was killed";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
#endif
}

// ---- the store ----

TEST_F(FileThread, CurvesOfAFileShareTheirRecordTimes)
{
    {
        TQirWriter w(FFile);
        w.Start(0).Channels({"M", "M", "M"}, {"A", "B", "C"}, {"", "", ""});
        std::vector<TRec> recs;
        for (int i = 0; i < 20; ++i)
            recs.push_back({i / 86400.0, {float(i), i % 3 == 0 ? NV : float(-i), i < 5 ? NV : i == 9 ? GV : float(i)}});
        w.Data(recs);
        w.Close();
    }
    TLoadRun r = RunDirect(FDb, FFile);
    ASSERT_EQ(FDb.Curve_Count(), 3);
    const auto& ser = FDb.Chart().Series;
    EXPECT_EQ(ser[0]->TimeBase(), ser[1]->TimeBase());
    EXPECT_EQ(ser[0]->TimeBase(), ser[2]->TimeBase());
    EXPECT_EQ(ser[0]->TimeBase()->T.size(), 20u);
    // channel A: every record, without an index
    EXPECT_EQ(ser[0]->DenseCount(), 20u);
    EXPECT_EQ(ser[0]->Bytes(), 20 * sizeof(float));
    // channel B skips every third record: its samples keep their times
    ASSERT_EQ(ser[1]->Count(), 13u);
    for (std::size_t i = 0; i < ser[1]->Count(); ++i) {
        long x = std::lround(ser[1]->X(i));
        EXPECT_NE(x % 3, 0) << i;
        EXPECT_EQ(ser[1]->Y(i), -float(x)) << i;
    }
    // channel C starts at record 5; the gap at 9 breaks, 10 carries its value
    ASSERT_EQ(ser[2]->Count(), 15u);
    EXPECT_DOUBLE_EQ(ser[2]->X(0), 5.0);
    EXPECT_EQ(ser[2]->DenseCount(), 15u);
    for (std::size_t i = 0; i < 15; ++i)
        EXPECT_EQ(ser[2]->Kind(i), i == 4 ? pkGap : i == 5 ? pkAfterGap : pkValue) << i;
    EXPECT_EQ(ser[2]->Y(5), 10.0f);
    // the first sample at or after a time
    struct TCase {
        double x;
        std::size_t index;
    };
    for (const TCase& c : {TCase{-1, 0}, TCase{4.9, 0}, TCase{5.5, 1}, TCase{18.9, 14}, TCase{19.5, 15}})
        EXPECT_EQ(ser[2]->LowerBound(c.x), c.index) << c.x;
}

} // namespace
