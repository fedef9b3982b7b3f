// From the logger to the chart: the reader window downloads the newest
// recording of a simulated QirTa or QirPe, its output mode asks for the
// viewer, and the viewer's window, started with the file the reader hands
// over, shows the channels, names, units and samples the logger served.
#include "readers/tests/ui/ReaderWindowSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <cmath>

#include "device/uQirWe.h"
#include "readers/ui/uMainQirWe.h"
#include "viewer/ui/uQirChart.h"
#include "viewer/ui/uViewerMain.h"

using namespace readerui;

namespace {

const double cStart = sim::SimDays(2024, 5, 14, 13, 30, 15);

struct TLoggerCase {
    const char* Name;
    bool bQirPe;
    uint32_t Serial;
    bool bQirWe = false;
};

// The viewer as the reader's start makes it: the file on its command line.
class TReaderToViewerTest : public TReaderWindowTest {
protected:
    std::unique_ptr<TForm1> OpenViewer(const std::string& sFile)
    {
        FWindow.reset();
        SetCommandLine(std::vector<std::string>{"qir_viewer", sFile});
        auto f = std::make_unique<TForm1>();
        f->show();
        EXPECT_TRUE(SpinUntil([&] { return f->DataBase().sFilename() == sFile && !f->IsLoading() && f->WorkPage() == 0; }));
        EXPECT_EQ(f->windowTitle().toStdString(), f->Title() + " [" + sFile + "]");
        return f;
    }

    // Series Curve holds the simulated rows 0 .. Rows-1 of channel 1 (k even:
    // temperature, raw / 10) or 5 (humidity, raw / 100), a period apart from X0 on.
    static void ExpectRows(TDataBase& db, int Curve, int Rows, double X0, int PeriodSec)
    {
        const TChartSeries& s = *db.Chart().Series.at(static_cast<std::size_t>(Curve));
        ASSERT_EQ(s.Count(), static_cast<std::size_t>(Rows)) << Curve;
        for (int i = 0; i < Rows; ++i) {
            const auto n = static_cast<std::size_t>(i);
            const float value = Curve % 2 == 0 ? sim::SimTemperatureRaw(i) / 10.0f : sim::SimHumidityRaw(i) / 100.0f;
            ASSERT_FALSE(s.IsNull(n)) << Curve << " row " << i;
            ASSERT_NEAR(s.X(n), X0 + i * PeriodSec, 1e-6) << Curve << " row " << i;
            ASSERT_NEAR(s.Y(n), value, 1e-4) << Curve << " row " << i;
        }
    }
};

class ReaderToViewer : public TReaderToViewerTest, public ::testing::WithParamInterface<TLoggerCase> {};
class ReaderToViewerSeveralLoggers : public TReaderToViewerTest {};

TEST_P(ReaderToViewer, TheDownloadedFileOpensInTheViewerWithTheLoggersChannelsAndSamples)
{
    const TLoggerCase& c = GetParam();
    const int rows = 75;
    const int periodSec = 2;
    const std::vector<sim::TSimRecordingPlan> plans{{cStart - 1, 40}, {cStart, rows, periodSec * 1024000}};
    sim::TSimLogger& logger = c.bQirWe   ? AddSim(sim::MakeQirWeWithRecordings(c.Serial, plans))
                              : c.bQirPe ? AddLogger(sim::MakeQirPeWithRecordings(c.Serial, plans))
                                         : AddLogger(sim::MakeQirTaWithRecordings(c.Serial, plans));
    RegReader.FileMode = 0;
    RegReader.OutputMode = 2;
    CommandLine({"r:r", "p:" + logger.PortName()});
    TBoxWatcher boxes;
    if (c.bQirWe) {
        FWindow.reset(CreateQirWeReaderWindow(QirWeReaderProgram()));
        FWindow->RunProgram = [this](const std::string& sName, const std::vector<std::string>& Params) {
            Started.push_back({sName, Params});
            return true;
        };
        FWindow->show();
    } else {
        OpenWindow(c.bQirPe ? QirPeReaderProgram() : QirTaReaderProgram());
    }
    ASSERT_TRUE(WaitPage(TfrmMain::pgFinish)) << (boxes.Texts.empty() ? "" : boxes.Texts[0]);
    ASSERT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];

    // The viewer is asked for, with the written file as its one argument.
    const std::string sn = "QIR" + std::to_string(c.Serial);
    const std::string file = DataDir() + sn + "_240514_133015.qir";
    ASSERT_EQ(Started.size(), 1u);
    EXPECT_EQ(Started[0].sName, "qir_viewer.exe");
    ASSERT_EQ(Started[0].Params, std::vector<std::string>{file});
    std::unique_ptr<TForm1> viewer = OpenViewer(Started[0].Params[0]);
    ASSERT_FALSE(HasFailure());
    TForm1& f = *viewer;

    TDataBase& db = f.DataBase();
    ASSERT_EQ(db.Curve_Count(), 2);
    EXPECT_EQ(db.Curve_NameGet(0), c.bQirWe ? "T_p" : "T(p)");
    EXPECT_EQ(db.Curve_UnitGet(0), "°C");
    EXPECT_EQ(db.Curve_NameGet(1), "RH");
    EXPECT_EQ(db.Curve_UnitGet(1), c.bQirWe ? "%rH" : "%");
    for (int k = 0; k < 2; ++k) EXPECT_EQ(db.Curve_SNumberGet(k), sn) << k;
    for (int k = 0; k < 2; ++k) ExpectRows(db, k, rows, 0, periodSec);

    // The chart draws every sample of the curves it shows.
    TQirChart* chart = f.Chart();
    ASSERT_TRUE(chart->Painting());
    for (int k = 0; k < 2; ++k) {
        TQirSeriesPlot* g = chart->SeriesGraph(k);
        ASSERT_NE(g, nullptr) << k;
        if (db.Curve_IsActive(k)) {
            EXPECT_EQ(g->dataCount(), rows) << k;
        }
    }
    EXPECT_TRUE(db.Curve_IsActive(0));
    if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
        f.grab().save(QString::fromStdString(std::string(dir) + "/viewer_after_" + c.Name + "_download.png"));
    EXPECT_TRUE(f.close());
}

TEST_F(ReaderToViewerSeveralLoggers, TheFileOfTwoLoggersOpensWithTheChannelsOfBoth)
{
    // The second logger started 120 s after the first, at 1 s as the first.
    auto& first = AddLogger(sim::MakeQirTaWithRecordings(100, {{cStart, 40}}));
    AddLogger(sim::MakeQirTaWithRecordings(200, {{cStart + 120 / 86400.0, 25}}));
    RegReader.FileMode = 1;
    RegReader.OutputMode = 2;
    CommandLine({"p:" + first.PortName()});
    TBoxWatcher boxes;
    OpenWindow();
    Click("btnStart");
    ASSERT_TRUE(WaitPage(TfrmMain::pgInfo)) << (boxes.Texts.empty() ? "" : boxes.Texts[0]);
    Find<QCheckBox>("cbxMultipleQir")->setChecked(true);
    Click("btnInfoOK");
    ASSERT_TRUE(WaitPage(TfrmMain::pgNext));
    auto* port2 = Find<QComboBox>("cbxPort2");
    ASSERT_TRUE(SpinUntil([&] { return port2->count() == 2; }));
    port2->setCurrentIndex(port2->findText("SN200", Qt::MatchContains));
    Click("btnNextContinue");
    auto* next = Find<QPlainTextEdit>("oedNext");
    ASSERT_TRUE(SpinUntil([&] { return next->toPlainText().toStdString() == "SN100\nSN200"; }, 30000))
        << (boxes.Texts.empty() ? "" : boxes.Texts[0]);
    ASSERT_TRUE(WaitPage(TfrmMain::pgNext));
    Click("btnNextSave");
    ASSERT_TRUE(WaitPage(TfrmMain::pgFinish));
    ASSERT_EQ(Started.size(), 1u);
    EXPECT_EQ(Started[0].Params, std::vector<std::string>{DataDir() + "QIR100x_240514_133015.qir"});

    std::unique_ptr<TForm1> viewer = OpenViewer(Started[0].Params.at(0));
    ASSERT_FALSE(HasFailure());
    TDataBase& db = viewer->DataBase();
    ASSERT_EQ(db.Curve_Count(), 4);
    const std::vector<std::string> sn{"QIR100", "QIR100", "QIR200", "QIR200"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(db.Curve_NameGet(k), k % 2 == 0 ? "T(p)" : "RH") << k;
        EXPECT_EQ(db.Curve_UnitGet(k), k % 2 == 0 ? "°C" : "%") << k;
        EXPECT_EQ(db.Curve_SNumberGet(k), sn[static_cast<std::size_t>(k)]) << k;
    }
    // Each logger's samples at its own times; the rows of the other logger
    // hold no value of its channels.
    ExpectRows(db, 0, 40, 0, 1);
    ExpectRows(db, 1, 40, 0, 1);
    ExpectRows(db, 2, 25, 120, 1);
    ExpectRows(db, 3, 25, 120, 1);
    if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
        viewer->grab().save(QString::fromStdString(std::string(dir) + "/viewer_after_two_logger_download.png"));
    EXPECT_TRUE(viewer->close());
}

INSTANTIATE_TEST_SUITE_P(, ReaderToViewer,
                         ::testing::Values(TLoggerCase{"QirTa", false, 4711}, TLoggerCase{"QirPe", true, 200013},
                                           TLoggerCase{"QirWe", false, 4712, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
