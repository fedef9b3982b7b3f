// The QirKa online window against the simulated QirKa on a pty, through the
// real serial layer and job threads, with TCP clients of its query server on
// loopback; the poll timer runs on the fake clock.
#include "online/qirka/ui/uQirKaMain.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpSocket>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <qcustomplot.h>

#include "datafile/uDataFile1V0.h"
#include "device/tests/CommTestSupport.h"
#include "foundation/tests/TempDir.h"
#include "foundation/tests/ui/ScreenFit.h"
#include "foundation/tests/ui/ShownTexts.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uLanguage1V1.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "online/qirka/uQirKaTexts.h"
#include "online/qirka/uQueryServer.h"
#include "online/tests/FakePollTimer.h"
#include "online/tests/ui/OnlineWindowSteps.h"
#include "online/ui/uOnlineChart.h"
#include "sim/SimQirKa.h"

namespace {

using online_qirka::TForm1;
namespace fs = std::filesystem;

// Waits for Size bytes on s (what came when they do not come).
std::string ReadAnswer(QTcpSocket& s, size_t Size)
{
    QByteArray got;
    SpinUntil(
        [&] {
            got += s.readAll();
            return size_t(got.size()) >= Size;
        },
        30000);
    return got.toStdString();
}

class QirKaWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        UsePrivateUserFolders(temp.Path());
        SetDefaultSettings();
        InstallQtSynchronize();
        model = sim::MakeQirKa();
        logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc16, model, 115200);
        SetCommandLine({"qirka_online", "p:" + logger->PortName()});
    }
    void TearDown() override
    {
        w.reset();
        logger.reset();
        SetDefaultSettings();
    }
    TForm1& Open()
    {
        w = online_qirka::NewQirKaOnlineWindow();
        w->SetPollTimer(&timer);
        w->resize(900, 600);
        w->show();
        // The port box is filled as the first thing the event loop does.
        EXPECT_TRUE(SpinUntil([&] { return w->cbxPort->currentText().toStdString() == logger->PortName(); }));
        return *w;
    }
    void Click(QPushButton* b) { onlinetest::ClickEnabled(b); }
    bool ScanEnded() const { return !w->JobRunning() && w->ScanButtonState() == 0; }
    void Scan()
    {
        Click(w->btnScanStop);
        ASSERT_TRUE(SpinUntil([&] { return ScanEnded(); }, 60000));
        ASSERT_EQ(w->ListView1->topLevelItemCount(), 4);
    }
    void Tick(int Row) { onlinetest::TickRow(*w, Row); }
    void Advance(int Ms) { onlinetest::AdvancePolls(timer, *w, Ms); }
    std::string Title(int Curve) const { return w->Chart1->graph(Curve)->name().toStdString(); }
    std::string Caption() const { return w->windowTitle().toStdString(); }
    bool CaptionEnds(const std::string& s) const
    {
        const std::string c = Caption();
        return c.size() >= s.size() && c.compare(c.size() - s.size(), s.size(), s) == 0;
    }
    // Sends Request and waits for the Size bytes of the answer.
    static std::string Ask(QTcpSocket& s, const std::string& Request, size_t Size)
    {
        s.write(Request.data(), qint64(Request.size()));
        return ReadAnswer(s, Size);
    }

    TTempDir temp;
    commtest::TFakeClockScope clock;
    onlinetest::TFakePollTimer timer{*clock.clock};
    std::shared_ptr<sim::TSimQirKa> model;
    std::unique_ptr<sim::TSimLogger> logger;
    std::unique_ptr<TForm1> w;
    TBoxWatcher boxes;
};

// Every page on a laptop screen, in German and English, with the 18 curves
// of nine modules shown: the frame on the screen, no text cut, the legend
// beside the curves and whole.
TEST_F(QirKaWindow, EveryPageFitsTheScreenAndTheLegendLiesBesideTheCurves)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    logger->Modify([&] {
        const sim::TSimQirKa::TModule humidity = model->Modules[1];
        for (uint8_t i = 0; i < 7; ++i) {
            model->Modules.push_back(humidity);
            model->Modules.back().Serial += i + 1;
            model->Modules.back().Params[0] = uint8_t(model->Modules.size());
        }
    });
    for (int lang : {0, 1}) {
        SCOPED_TRACE(lang);
        language1v1::ApplyLanguage(online_qirka::QirKaOnlineLanguageTable(), lang);
        RegOnline.ScreenFull = false;
        RegOnline.ScreenWidth = 1000;
        RegOnline.ScreenHeight = 660;
        w = online_qirka::NewQirKaOnlineWindow();
        w->SetPollTimer(&timer);
        w->show();
        ASSERT_TRUE(SpinUntil([&] { return w->cbxPort->currentText().toStdString() == logger->PortName(); }));
        Click(w->btnScanStop);
        ASSERT_TRUE(SpinUntil([&] { return ScanEnded(); }, 60000));
        ASSERT_EQ(w->ListView1->topLevelItemCount(), 18);
        for (int r = 0; r < w->ListView1->topLevelItemCount(); ++r) Tick(r);
        screenfit::ExpectFits(*w, "search");
        Click(w->btnShow);
        Advance(1000);
        w->Chart1->replot();
        screenfit::ExpectFits(*w, "online");
        EXPECT_FALSE(w->Chart1->legend->outerRect().intersects(w->Chart1->axisRect()->rect()));
        EXPECT_LE(w->Chart1->legend->outerRect().bottom(), w->Chart1->height()) << "the legend is seen whole";
        if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
            w->grab().save(QString::fromStdString(std::string(dir) + "/qirka_online_" + std::to_string(lang) + ".png"));
        w->ShowPage(TForm1::pgCfg, 0);
        screenfit::ExpectFits(*w, "properties");
        w->ShowPage(TForm1::pgMonitor, 0);
        screenfit::ExpectFits(*w, "monitor");
        w->ShowPage(TForm1::pgOnline, 0);
        Click(w->btnStartStop);
        ASSERT_TRUE(SpinUntil([&] { return !w->JobRunning(); }, 30000));
        w.reset();
    }
    language1v1::ApplyLanguage(online_qirka::QirKaOnlineLanguageTable(), 0);
}

TEST_F(QirKaWindow, ScanViewPollServeAndSave)
{
    Open();
    ASSERT_TRUE(w->OpenQueryServer(0));
    const std::string title = Caption();
    EXPECT_EQ(title.rfind("QirKa Online V", 0), 0u) << title;
    Scan();
    EXPECT_EQ(w->ListView1->topLevelItem(2)->text(1), "QEL2");
    EXPECT_EQ(w->ListView1->topLevelItem(3)->text(3), "\u00B0C");
    EXPECT_FALSE(w->btnShow->isEnabled()) << "no template: nothing is ticked";
    Tick(0);
    Tick(3);
    Click(w->btnShow);
    EXPECT_EQ(w->Page(), TForm1::pgOnline);
    EXPECT_EQ(w->UsedQirKaChannels().sQirName, "QirKa Demo");
    EXPECT_EQ(Title(0), "GV5, P");

    // Three clients; before the first poll the values are 0.
    const int port = w->QueryServer()->Port();
    QTcpSocket a, b, c;
    for (QTcpSocket* s : {&a, &b, &c}) s->connectToHost("127.0.0.1", quint16(port));
    ASSERT_TRUE(SpinUntil([&] { return CaptionEnds(" [3 Verbindungen]"); }, 30000)) << Caption();
    const std::string before = "QIR? Rec=0;GV5,P=0.0mbar;QEL2,T=0.00\xB0" "C;";
    EXPECT_EQ(Ask(a, "QIR?", before.size()), before);

    Advance(1000);
    EXPECT_EQ(w->lblRecordState->text(), "Inaktiv");
    EXPECT_EQ(Title(0), "GV5, P= 1013.2 mbar");
    EXPECT_EQ(Title(1), "QEL2, T= 21.75 \u00B0C");
    const std::string first = "QIR? Rec=0;GV5,P=1013.2mbar;QEL2,T=21.75\xB0" "C;";
    EXPECT_EQ(Ask(a, "QIR?", first.size()), first);

    logger->Modify([&] {
        model->Modules[0].Channels[0].Value = 10140;
        model->Modules[1].Channels[1].Value = 32001;
        model->RecordState = 1;
    });
    Advance(1000);
    EXPECT_EQ(w->lblRecordState->text(), "Aktiv");
    EXPECT_EQ(Title(1), "QEL2, T= ? \u00B0C");
    EXPECT_EQ(w->Chart1->graph(0)->dataCount(), 2);
    EXPECT_EQ(w->Chart1->graph(1)->dataCount(), 1) << "no point for an invalid value";
    const std::string second = "QIR? Rec=1;GV5,P=1014.0mbar;QEL2,T=320.01\xB0" "C;";
    EXPECT_EQ(Ask(a, "QIR?", second.size()), second) << "the same connection, the new values";
    EXPECT_EQ(Ask(b, "qir?", 18), "qir? not supported");

    c.disconnectFromHost();
    ASSERT_TRUE(SpinUntil([&] { return CaptionEnds(" [2 Verbindungen]"); }, 30000)) << Caption();
    a.disconnectFromHost();
    b.disconnectFromHost();
    ASSERT_TRUE(SpinUntil([&] { return Caption() == title; }, 30000)) << Caption();

    Click(w->btnStartStop);
    EXPECT_EQ(w->lblRecordState->text(), "?");
    const std::string file = temp.Path() + "saved.qir";
    WhenModal(
        [file](QWidget* d) {
            d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(file));
            static_cast<QDialog*>(d)->accept();
        },
        "QFileDialog");
    w->meFileSaveAs->trigger();
    ASSERT_TRUE(SpinUntil([&] { return !w->SaveRunning() && w->Page() == TForm1::pgOnline; }, 30000));
    EXPECT_TRUE(boxes.Texts.empty());

    std::unique_ptr<TDataFile> f = TDataFile::CreateLoad(file);
    ASSERT_TRUE(f->IsLoadOk());
    std::vector<std::string> modules, units;
    std::string logger;
    std::vector<std::vector<float>> values(2);
    while (f->ReadBlock()) {
        if (f->BlockType() == btLogger) logger = f->ReadString();
        while (f->BlockType() == btModule && f->BlockPos() < f->BlockSize()) modules.push_back(f->ReadString());
        while (f->BlockType() == btUnit && f->BlockPos() < f->BlockSize()) units.push_back(f->ReadString());
        while (f->BlockType() == btData && f->BlockPos() < f->BlockSize()) {
            f->ReadDouble();
            for (auto& column : values) {
                const float v = f->ReadSingle();
                uint32_t bits;
                std::memcpy(&bits, &v, 4);
                if (bits != 0xFFFFFFFFu) column.push_back(v);
            }
        }
    }
    EXPECT_EQ(logger, "QirKa Demo");
    EXPECT_EQ(modules, (std::vector<std::string>{"GV5", "QEL2"}));
    EXPECT_EQ(units, (std::vector<std::string>{"mbar", "\u00B0C"}));
    EXPECT_EQ(values[0], (std::vector<float>{1013.2f, 1014.0f}));
    EXPECT_EQ(values[1], (std::vector<float>{21.75f}));
}

TEST_F(QirKaWindow, DeviceErrorsAndStop)
{
    Open();
    Scan();
    Tick(1);
    Click(w->btnShow);
    logger->Modify([&] { model->Mode = 9; });
    timer.Advance(1000);
    // The failed poll's thread may still be ending when its box is shown; a
    // tick while it lives is dropped, and this test advances the clock once.
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty() && !w->JobRunning(); }, 60000));
    EXPECT_NE(boxes.Texts.front().find("Konfigurations-Modus"), std::string::npos) << boxes.Texts.front();
    EXPECT_EQ(boxes.Texts.front().rfind("Es ist ein Fehler aufgetreten:", 0), 0u) << boxes.Texts.front();
    EXPECT_EQ(w->Page(), TForm1::pgSearch);
    EXPECT_EQ(w->lblRecordState->text(), "?");

    // A silent logger: "Stopp" ends the outstanding poll and waits for it,
    // without a box; a new scan then reopens the port.
    boxes.Texts.clear();
    logger->Modify([&] { model->Mode = 0; });
    EXPECT_FALSE(w->btnShow->isEnabled()) << "until the choice changes";
    Tick(1);
    Tick(1);
    Click(w->btnShow);
    logger->SetSilent(true);
    const size_t frames = logger->Frames().size();
    timer.Advance(1000);
    // Stop as soon as the silent logger has heard the poll's first request: the
    // job then still has its retries ahead of it, each a whole read time-out.
    ASSERT_TRUE(logger->WaitFrames([&](const auto& f) { return f.size() >= frames + 1; }, 30000));
    ASSERT_TRUE(w->Poll().Busy());
    Click(w->btnStartStop);
    EXPECT_FALSE(w->JobRunning()) << "the poll job has ended before the click returns";
    EXPECT_TRUE(SpinUntil([&] { return !w->Poll().Busy(); })) << "its end message clears the busy flag";
    logger->SetSilent(false);
    Click(w->btnBack);
    Scan();
    EXPECT_TRUE(boxes.Texts.empty());

    // A port that cannot be opened: the box names it.
    const std::string missing = temp.Path() + "no-such-port";
    w->cbxPort->setCurrentText(QString::fromStdString(missing));
    Click(w->btnScanStop);
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty() && ScanEnded(); }, 30000));
    EXPECT_EQ(boxes.Texts.front(), GetExceptionText(2, "") + "\n\r" + missing);
    EXPECT_EQ(w->Page(), TForm1::pgSearch);
    EXPECT_FALSE(w->btnShow->isEnabled());
}

TEST_F(QirKaWindow, AutostartFromTheCommandLineAndTheRegistry)
{
    // "r:y": the scan runs, the view waits for the user.
    SetCommandLine({"qirka_online", "r:y", "p:" + logger->PortName()});
    Open();
    ASSERT_TRUE(SpinUntil([&] { return w->ListView1->topLevelItemCount() == 4 && ScanEnded(); }, 60000));
    EXPECT_EQ(w->Page(), TForm1::pgSearch);
    w.reset();
    // "r:Y" is no autostart.
    SetCommandLine({"qirka_online", "r:Y", "p:" + logger->PortName()});
    Open();
    QTest::qWait(50);
    EXPECT_EQ(w->ListView1->topLevelItemCount(), 0);
    w.reset();
    // The registry: every channel, and the view starts at once.
    RegOnline.Autostart = true;
    SetCommandLine({"qirka_online", "p:" + logger->PortName()});
    Open();
    ASSERT_TRUE(SpinUntil([&] { return w->Page() == TForm1::pgOnline; }, 60000));
    EXPECT_EQ(w->UsedQirKaChannels().Count(), 4);
    EXPECT_EQ(w->StartStopState(), 1);
}

TEST_F(QirKaWindow, ServerLetsInOnlyTheAllowedAndCapsRequests)
{
    Open();
    {
        TQirRegistry reg;
        reg.OpenKeyWrite("\\online");
        reg.WriteS("ServerAllow", "10.1.2.3");
        reg.CloseKey();
    }
    ASSERT_TRUE(w->OpenQueryServer(0));
    QTcpSocket refused;
    refused.connectToHost("127.0.0.1", quint16(w->QueryServer()->Port()));
    ASSERT_TRUE(SpinUntil([&] { return refused.state() == QAbstractSocket::UnconnectedState; }, 30000));
    EXPECT_EQ(w->QueryServer()->Connections(), 0);
    {
        TQirRegistry reg;
        reg.OpenKeyWrite("\\online");
        reg.WriteS("ServerAllow", "");
        reg.CloseKey();
    }
    ASSERT_TRUE(w->OpenQueryServer(0));
    // More than the 16 it once held: all stay, and the caption counts them.
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 40; ++i) {
        clients.push_back(std::make_unique<QTcpSocket>());
        clients.back()->connectToHost("127.0.0.1", quint16(w->QueryServer()->Port()));
    }
    ASSERT_TRUE(SpinUntil([&] { return CaptionEnds(" [40 Verbindungen]"); }, 30000)) << Caption();
    EXPECT_EQ(Ask(*clients.back(), "QIR?", 5), "QIR? ");
    EXPECT_EQ(Ask(*clients.front(), "QIR?", 5), "QIR? ");
    // A long request is taken as at most 4 KiB at a time; what is not "QIR?"
    // is answered as it came, and the connection stays.
    const std::string big(10000, 'x');
    const std::string more = " not supported";
    const std::string got = Ask(*clients[1], big, 4096 + 4096 + 1808 + 3 * more.size());
    EXPECT_EQ(got, std::string(4096, 'x') + more + std::string(4096, 'x') + more + std::string(1808, 'x') + more);
    EXPECT_EQ(Ask(*clients[1], "QIR?", 5), "QIR? ");
    for (const auto& c : clients) EXPECT_EQ(c->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(w->QueryServer()->Connections(), 40);
}

// The properties page lets the user rename a curve; the series takes the name
// on the way back.
TEST_F(QirKaWindow, CurveNamesAreEditable)
{
    Open();
    Scan();
    Tick(2);
    Click(w->btnShow);
    Click(w->btnStartStop);
    w->meGraphProperties->trigger();
    ASSERT_EQ(w->Page(), TForm1::pgCfg);
    QTableWidgetItem* name = w->otbCurveCfg->item(0, 1);
    ASSERT_NE(name, nullptr);
    w->otbCurveCfg->setCurrentItem(name);
    w->otbCurveCfg->editItem(name);
    auto* editor = w->otbCurveCfg->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "the name cell is edited";
    editor->selectAll();
    QTest::keyClicks(editor, "Feuchte");
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the edit from the event loop.
    EXPECT_TRUE(SpinUntil([&] { return name->text() == "Feuchte"; }));
    EXPECT_EQ(w->Settings().Curve_NameGet(0), "Feuchte");
    Click(w->btnCfgOK);
    EXPECT_EQ(w->Chart1->graph(0)->name(), "Feuchte");
}

// The program itself: "r:y" scans the logger on "p:".
TEST_F(QirKaWindow, ProgramScansOnRy)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QIR_QIRKA_ONLINE_EXE, {"r:y", QString::fromStdString("p:" + logger->PortName())});
    ASSERT_TRUE(p.waitForStarted(30000));
    const bool scanned = logger->WaitFrames(
        [](const std::vector<sim::TSimFrame>& f) {
            int n = 0;
            for (const auto& x : f)
                if ((x.Bytes[0] & 0x3F) == 47 && x.Bytes[2] == 26) ++n;
            return n >= 4 * 3;
        },
        60000);
    p.terminate();
    if (!p.waitForFinished(30000)) p.kill();
    EXPECT_TRUE(scanned) << p.readAllStandardError().toStdString();
}

// Pictures of the four pages:
// QIR_SCREENSHOT_DIR=<dir> xvfb-run -a build/online/qirka/online_qirka_ui_tests --gtest_filter='*Screenshots*'
// In English: the search page after a scan, the online page with its start
// time in the suite's date format, the save page and the curve properties.
TEST_F(QirKaWindow, EnglishWindowShowsNoGermanRow)
{
    language1v1::ApplyProgramLanguage(online_qirka::QirKaOnlineLanguageTable(), 1);
    Open();
    Scan();
    Tick(0);
    shown::ExpectWindowsShowNoGermanRow();
    // a head whose English row kept the German word hides from the check above
    EXPECT_EQ(w->ListView1->headerItem()->text(1), "Module");
    Click(w->btnShow);
    Advance(1000);
    const QString foot = w->ChartFoot->text();
    EXPECT_TRUE(foot.contains(QRegularExpression("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))) << foot.toStdString();
    EXPECT_TRUE(shown::SuiteGermanRows().RowOf(foot.toStdString()).empty()) << foot.toStdString();
    shown::ExpectWindowsShowNoGermanRow();
    Click(w->btnStartStop);
    w->meGraphProperties->trigger();
    if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR")) w->grab().save(QString(dir) + "/qirka_online_en_cfg.png");
    shown::ExpectWindowsShowNoGermanRow();
    EXPECT_TRUE(boxes.Texts.empty()) << ::testing::PrintToString(boxes.Texts);
    language1v1::ApplyProgramLanguage(online_qirka::QirKaOnlineLanguageTable(), 0);
}

TEST_F(QirKaWindow, Screenshots)
{
    const QString dir = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set QIR_SCREENSHOT_DIR to take the pictures";
    auto shoot = [&](const char* name) {
        QApplication::processEvents();
        w->grab().save(dir + "/online_qirka_" + name + ".png");
    };
    Open();
    w->OpenQueryServer(0);
    Scan();
    for (int r = 0; r < 4; ++r) Tick(r);
    shoot("0_search");
    Click(w->btnShow);
    QTcpSocket a;
    a.connectToHost("127.0.0.1", quint16(w->QueryServer()->Port()));
    SpinUntil([&] { return w->QueryServer()->Connections() == 1; }, 30000);
    for (int i = 0; i < 30; ++i) {
        logger->Modify([&] {
            model->Modules[0].Channels[0].Value = int16_t(10132 + 3 * i);
            model->Modules[0].Channels[1].Value = int16_t(2150 + (i * 7) % 40);
            model->Modules[1].Channels[0].Value = int16_t(455 + (i * 13) % 60);
            model->Modules[1].Channels[1].Value = int16_t(2175 - i);
            model->RecordState = 1;
        });
        Advance(1000);
    }
    shoot("1_online");
    Click(w->btnStartStop);
    w->ShowPage(TForm1::pgSave, 0);
    w->ProgressBar1->setValue(40);
    shoot("2_save");
    w->ShowPage(TForm1::pgOnline, 0);
    w->meGraphProperties->trigger();
    shoot("3_properties");
}

} // namespace
