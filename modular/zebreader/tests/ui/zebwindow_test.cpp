// The Zeb reader's window against the simulated Zeb loggers: reading at once
// in file mode 0 for each class and opening the file in the viewer, the speed
// texts, the multiple-logger mode with two loggers taking turns on one port,
// and the program itself with stand-ins of the output programs and the real
// CSV converter.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include "foundation/uLanguage1V1.h"
#include "foundation/uQirReg1V0.h"
#include "modular/zebreader/ui/uMainZeb.h"
#include "readers/tests/QirFileReader.h"
#include "readers/tests/ui/ReaderWindowSupport.h"
#include "sim/SimZebRecordings.h"
#include "viewer/ui/uViewerMain.h"

namespace {

namespace fs = std::filesystem;

class ZebWindow : public readerui::TReaderWindowTest {
protected:
    void TearDown() override
    {
        FWindow.reset();
        TReaderWindowTest::TearDown();
    }
    // Hooks: what the port search runs on, set once the command line is.
    zebreader::TfrmMain& Open(const std::vector<std::string>& Args, const std::function<void()>& Hooks = {})
    {
        CommandLine(Args);
        if (Hooks) Hooks();
        auto* w = static_cast<zebreader::TfrmMain*>(CreateZebReaderWindow(ZebReaderProgram()));
        FWindow.reset(w);
        w->RunProgram = [this](const std::string& sName, const std::vector<std::string>& Params) {
            Started.push_back({sName, Params});
            return true;
        };
        w->show();
        return *w;
    }
    std::string BaudText() { return Find<QLabel>("lblBaudrate")->text().toStdString(); }
};

// File mode 0: the newest recording of each class, read at 115200 baud after
// the calibration, in a file the viewer shows with the simulator's channels.
TEST_F(ZebWindow, ReadAtOnceSavesTheNewestRecordingOfEachClass)
{
    RegReader.FileMode = 0;
    RegReader.OutputMode = 2;
    const size_t channels[] = {4, 6, 10};
    for (uint16_t cls : {uint16_t(100), uint16_t(101), uint16_t(102)}) {
        SCOPED_TRACE(cls);
        for (auto& f : readerui::FilesIn(DataDir())) fs::remove(DataDir() + f);
        Started.clear();
        auto model = sim::MakeZebWithRecordings(cls, 4700u + cls);
        model->Ctrl = 0;
        model->CalibrationSteps = 2;
        sim::TSimLogger& logger = AddSim(model);
        TBoxWatcher boxes;
        Open({"r:y", "p:" + logger.PortName()});
        ASSERT_TRUE(WaitPage(TReaderFrame::pgFinish, 60000)) << (boxes.Texts.empty() ? "" : boxes.Texts[0]);
        ASSERT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
        EXPECT_EQ(BaudText(), "Verwende Baudrate 115200 ..");
        const std::string name = "QIR" + std::to_string(4700 + cls) + "_120510_150532.qir";
        ASSERT_EQ(readerui::FilesIn(DataDir()), std::vector<std::string>{name});
        const std::string file = DataDir() + name;
        ASSERT_EQ(Started.size(), 1u);
        EXPECT_EQ(Started[0].sName, "qir_viewer.exe");
        EXPECT_EQ(Started[0].Params, std::vector<std::string>{file});
        const auto q = readertest::ReadQirFile(file);
        EXPECT_EQ(q.channels.size(), channels[cls - 100]);
        EXPECT_EQ(q.rows.size(), sim::DemoZebRecordings(cls)[1].Rows.size());
        EXPECT_EQ(q.timeDelay.size(), channels[cls - 100]);
        FWindow.reset();

        SetCommandLine(std::vector<std::string>{"qir_viewer", file});
        TForm1 viewer;
        viewer.show();
        ASSERT_TRUE(SpinUntil([&] { return viewer.DataBase().sFilename() == file && !viewer.IsLoading(); }));
        TDataBase& db = viewer.DataBase();
        EXPECT_EQ(size_t(db.Curve_Count()), channels[cls - 100]);
        // one logger named in every channel: its name and "(Originaldaten)"
        // over the legend, the logger column, the channel's own name
        EXPECT_EQ(db.ViewExt, tvxSAME_NAME);
        EXPECT_EQ(db.Chart().Legend.Title.Lines,
                  (std::vector<std::string>{"QIR" + std::to_string(4700 + cls), "(Originaldaten)"}));
        EXPECT_EQ(db.Curve_NameGet(0), q.channels[0]);
    }
}

// In English: the window with the record list of a class-102 logger, its
// pages, and its error box, titled in English.
TEST_F(ZebWindow, EnglishWindowShowsNoGermanRow)
{
    language1v1::ApplyProgramLanguage(ZebReaderLanguageTable(), 1);
    RegReader.FileMode = 1;
    auto model = sim::MakeZebWithRecordings(102);
    sim::TSimLogger& logger = AddSim(model);
    TBoxWatcher boxes;
    Open({"r:y", "p:" + logger.PortName()});
    EXPECT_TRUE(WaitPage(TReaderFrame::pgInfo, 60000)) << (boxes.Texts.empty() ? "" : boxes.Texts[0]);
    ExpectNoGermanShown("QirZeb_reader_en_info");
    ExpectErrorBoxInEnglish(boxes);
    language1v1::ApplyProgramLanguage(ZebReaderLanguageTable(), 0);
}

// "b:l": the caption says so, no calibration is asked, the slow text shows.
TEST_F(ZebWindow, KeepAt9600)
{
    RegReader.FileMode = 0;
    auto model = sim::MakeZebWithRecordings(102);
    sim::TSimLogger& logger = AddSim(model);
    zebreader::TfrmMain& w = Open({"r:y", "b:l", "p:" + logger.PortName()});
    EXPECT_NE(w.windowTitle().toStdString().find(" [9600 Baud]"), std::string::npos);
    ASSERT_TRUE(WaitPage(TReaderFrame::pgFinish, 60000));
    EXPECT_EQ(BaudText(), "Verwende Baudrate 9600 ..");
    EXPECT_EQ(logger.CountRequests(5, 0), 0);
    EXPECT_EQ(logger.CountRequests(5, 1), 0);
}

// Multiple mode: two loggers exchanged on one port between the reads; the
// first one again is refused; everything goes into one file named after the
// first logger.
TEST_F(ZebWindow, MultipleLoggersIntoOneFile)
{
    RegReader.FileMode = 0;
    RegReader.MultipleQir = true;
    auto sw = std::make_shared<sim::TSimZebSwitch>();
    sw->Loggers = {sim::MakeZebWithRecordings(102, 4711), sim::MakeZebWithRecordings(102, 4712)};
    sim::TSimLogger logger(sim::TFamily::Crc8, sw, 9600);
    TBoxWatcher boxes;
    zebreader::TfrmMain& w = Open({"r:y", "p:" + logger.PortName()});
    ASSERT_TRUE(Find<QCheckBox>("cbxMultipleZeb")->isChecked());
    ASSERT_TRUE(WaitPage(TReaderFrame::pgNext, 60000)) << (boxes.Texts.empty() ? "" : boxes.Texts[0]);
    // The port given ("p:") stands in the page's port box.
    EXPECT_EQ(Find<QComboBox>("cbxPort2")->currentText().toStdString(), logger.PortName());
    logger.Modify([&] { sw->Active = 1; });
    Click("btnNextContinue");
    ASSERT_TRUE(SpinUntil([&] { return w.Moduls().Count() == 2 && w.ActivePage() == TReaderFrame::pgNext; }, 60000));
    EXPECT_EQ(Find<QPlainTextEdit>("oedNext")->toPlainText().toStdString(), "QIR4711\nQIR4712");
    EXPECT_TRUE(boxes.Texts.empty());

    logger.Modify([&] { sw->Active = 0; });
    Click("btnNextContinue");
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }, 60000));
    EXPECT_EQ(boxes.Texts[0], "Dieser QIR wurde schon gelesen !");
    ASSERT_TRUE(WaitPage(TReaderFrame::pgNext));
    EXPECT_EQ(w.Moduls().Count(), 2);

    Click("btnNextSave");
    ASSERT_TRUE(WaitPage(TReaderFrame::pgFinish, 60000));
    const auto files = readerui::FilesIn(DataDir());
    ASSERT_EQ(files, std::vector<std::string>{"QIR4711_120510_150532.qir"});
    const auto q = readertest::ReadQirFile(DataDir() + files[0]);
    ASSERT_EQ(q.serials.size(), 20u);
    EXPECT_EQ(q.serials.front(), 4711);
    EXPECT_EQ(q.serials.back(), 4712);
    EXPECT_EQ(q.rows.size(), sim::DemoZebRecordings(102)[1].Rows.size());
}

// Multiple mode: a further logger without a recording of the same start.
TEST_F(ZebWindow, FurtherLoggerWithoutTheSameStartIsDropped)
{
    RegReader.FileMode = 0;
    RegReader.MultipleQir = true;
    auto other = std::make_shared<sim::TSimZebMemory>(102);
    other->SetSerialNo(4712);
    sim::TSimZebRecording rec = sim::DemoZebRecordings(102)[1];
    rec.StartUnits += 1024; // one second later
    other->Write(1, rec);
    auto sw = std::make_shared<sim::TSimZebSwitch>();
    sw->Loggers = {sim::MakeZebWithRecordings(102, 4711), other};
    sim::TSimLogger logger(sim::TFamily::Crc8, sw, 9600);
    TBoxWatcher boxes;
    zebreader::TfrmMain& w = Open({"r:y", "p:" + logger.PortName()});
    ASSERT_TRUE(WaitPage(TReaderFrame::pgNext, 60000));
    logger.Modify([&] { sw->Active = 1; });
    Click("btnNextContinue");
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }, 60000));
    EXPECT_EQ(boxes.Texts[0], "Dieser QIR enthält keinen Record mit der gewünschten Startzeit !");
    ASSERT_TRUE(WaitPage(TReaderFrame::pgNext));
    EXPECT_EQ(w.Moduls().Count(), 1);
}

// Started from a menu, without arguments: the window's own search lists every
// Zeb class, found by the real probes on the extra ports named as in PATH.
TEST_F(ZebWindow, WithoutArgumentsTheSearchListsEveryZebClass)
{
    std::string ports;
    std::vector<std::string> expected;
    for (uint16_t cls : {uint16_t(100), uint16_t(101), uint16_t(102)}) {
        sim::TSimLogger& logger = AddSim(sim::MakeZebWithRecordings(cls, 4700u + cls));
        ports += (ports.empty() ? "" : ":") + logger.PortName();
        expected.push_back(logger.PortName() + ", SN" + std::to_string(4700u + cls));
    }
    Open({}, [&] {
        PortSearchHooks().EnumPorts = [ports] { return ParseExtraPorts(ports); };
        PortSearchHooks().Prober = CreateSerialPortProber();
    });
    auto* box = Find<QComboBox>("cbxPort");
    ASSERT_TRUE(SpinUntil([&] { return !IsPortSearchRunning(); }, 30000));
    std::vector<std::string> shown;
    for (int i = 0; i < box->count(); ++i) shown.push_back(box->itemText(i).toStdString());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(box->currentIndex(), 0);
}

// ---- the program ----

// QirZeb_reader from a folder of its own as the loader starts it, for each
// class; the real converter then takes the file.
TEST(ZebReaderProgram, ReadsAtOnceAndTheConverterTakesTheFile)
{
    using readerui::Lines;
    using readerui::WaitForFile;
    for (uint16_t cls : {uint16_t(100), uint16_t(101), uint16_t(102)}) {
        SCOPED_TRACE(cls);
        const readerui::TProgramFolder run(QIR_BIN_DIR "/QirZeb_reader", {"qir2csv", "qir_viewer"}, 0, 3);
        auto z = sim::MakeZebWithRecordings(cls, 4711);
        sim::TSimLogger logger(sim::TFamily::Crc8, z, 9600);
        const pid_t pid = run.Start({"r:y", "p:" + logger.PortName()});
        ASSERT_GT(pid, 0);
        const std::string file = run.Data + "QIR4711_120510_150532.qir";
        const bool started =
            WaitForFile(run.Bin + "qir_viewer.args", 60000) && WaitForFile(run.Bin + "qir2csv.args", 10000);
        kill(pid, SIGTERM);
        WaitExit(pid, 30000);
        ASSERT_TRUE(started);
        EXPECT_EQ(Lines(run.Bin + "qir2csv.args"),
                  (std::vector<std::string>{file, run.Data + "QIR4711_120510_150532.csv"}));
        EXPECT_EQ(Lines(run.Bin + "qir_viewer.args"), std::vector<std::string>{file});
        const std::string csv = run.Data + "out.csv";
        ASSERT_EQ(run.Convert(QIR_BIN_DIR "/qir2csv", file, csv), 1); // converted
        const std::vector<std::string> lines = Lines(csv);
        const auto at =
            std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("*DATA", 0) == 0; });
        ASSERT_NE(at, lines.end());
        EXPECT_EQ(size_t(lines.end() - at - 1), sim::DemoZebRecordings(cls)[1].Rows.size());
    }
}

} // namespace
