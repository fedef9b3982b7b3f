#include "viewer/FileThread.h"

#include "ViewerFixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <fstream>

namespace {

using vfix::TQirWriter;
using vfix::TRec;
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
        if (Index == faBLOCK && cancelAtBlock > 0 && sText == std::to_string(cancelAtBlock)) thread->Terminate();
        if (Index >= 0) return;
        bFinal = true;
        thread = nullptr;
        if (Index == faCOMPLETE) run.Applied = FileLoadComplete(db, ".qis", tmpl);
        else FileLoadReset(db);
        db.Repaint(true);
    });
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

int Blocks(const TLoadRun& r)
{
    int n = 0;
    for (const auto& a : r.Answers)
        if (a.first == faBLOCK) {
            EXPECT_EQ(a.second, std::to_string(++n));
        }
    return n;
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
    EXPECT_EQ(a.X[1], 1.0);
    EXPECT_EQ(a.Kind[1], pkGap);
    EXPECT_EQ(a.Y[1], 0.0f);
    EXPECT_EQ(a.Kind[2], pkAfterGap); // the first value after a gap carries its value
    EXPECT_EQ(a.Y[2], 2.5f);
    EXPECT_EQ(a.Kind[3], pkValue);
    EXPECT_TRUE(a.bBreakAtNulls);
    EXPECT_EQ(a.YMin(), 1.5);
    EXPECT_EQ(c.Count(), 4u);
    EXPECT_EQ(c.Kind[3], pkGap);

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
    EXPECT_EQ(s.Y, (std::vector<float>{1, 4, 6}));
    EXPECT_EQ(s.X[1], 36500.0 * 86400);
}

TEST_F(FileThread, TruncatedRecordsAndFilesStayViewable)
{
    {
        TQirWriter w(FFile);
        w.Start(0).Channels({"M", "M"}, {"A", "B"}, {"", ""});
        w.Data({{0, {1, 2}}, {1, {3, 4}}}, 6); // last record cut short
        w.Data({{2, {5, 6}}});
        w.Close();
    }
    TLoadRun r = RunLoad(FDb, FFile);
    EXPECT_EQ(Codes(r), (std::vector<int>{faEND, faCOMPLETE}));
    EXPECT_EQ(FDb.Chart().Series[1]->Y, (std::vector<float>{2, 4, 6}));

    // A file cut inside its compressed stream: everything before the cut.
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
    r = RunLoad(db, big);
    // Viewable, and reported: it is not taken for the whole file.
    EXPECT_EQ(Codes(r), (std::vector<int>{faDEFECT, faEND, faCOMPLETE}));
    EXPECT_EQ(r.Answers[r.Answers.size() - 3].second, "QIR file is defect !");
    ASSERT_EQ(db.Curve_Count(), 1);
    std::size_t n = db.Chart().Series[0]->Count();
    EXPECT_GT(n, 900u);
    EXPECT_LT(n, 3600u);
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
    for (const std::string& f : {bad, FDir.File("missing.qir")}) {
        TDataBase db(nullptr, nullptr);
        TLoadRun r = RunLoad(db, f);
        EXPECT_EQ(r.Answers, (std::vector<TAnswer>{{faNOT_OPENED, f}, {faNO_FILE, ""}}));
        EXPECT_EQ(db.sFilename(), "");
        EXPECT_EQ(db.Curve_Count(), 0);
    }
}

TEST_F(FileThread, ShortReadOutsideRecordsFailsAndEmpties)
{
    {
        TQirWriter w(FFile);
        w.Start(0).Channels({"M", "M"}, {"A", "B"}, {"", ""});
        w.Data({{0, {1, 2}}});
        w.File().NewBlock(btLimits); // an entry cut after its first word
        w.File().WriteWord(1);
        w.File().WriteWord(1);
        w.File().WriteBlock();
        w.Close();
    }
    TLoadRun r = RunLoad(FDb, FFile);
    EXPECT_EQ(Codes(r), (std::vector<int>{faERROR, faFAILED}));
    EXPECT_EQ(FDb.Curve_Count(), 0);
    EXPECT_EQ(FDb.sFilename(), "");
}

TEST_F(FileThread, CancelStopsWithoutMessage)
{
    {
        TQirWriter w(FFile);
        w.Start(0).Channels({"M"}, {"A"}, {""});
        for (int b = 0; b < 5; ++b) w.Data({{b / 86400.0, {1}}});
        w.Close();
    }
    TLoadRun r = RunLoad(FDb, FFile, "", 3);
    EXPECT_EQ(Codes(r), (std::vector<int>{faSTOPPED, faCANCELLED}));
    EXPECT_EQ(Blocks(r), 3);
    EXPECT_EQ(FDb.Curve_Count(), 0);
    EXPECT_FALSE(FDb.ValidateSW);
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

} // namespace
