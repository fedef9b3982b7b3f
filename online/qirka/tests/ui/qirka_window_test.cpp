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
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <qcustomplot.h>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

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
#include "online/qirka/ui/uQirKaServer.h"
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

// A blocking socket connected to Port on loopback, with a receive buffer of
// ReceiveBuffer bytes when it is above 0; -1 when it cannot connect.
int ConnectedSocket(quint16 Port, int ReceiveBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (ReceiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &ReceiveBuffer, sizeof ReceiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(Port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    ::close(fd);
    return -1;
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

TEST_F(QirKaWindow, ServerLetsInOnlyTheAllowedAndAtMostSixteen)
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
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 17; ++i) {
        clients.push_back(std::make_unique<QTcpSocket>());
        clients.back()->connectToHost("127.0.0.1", quint16(w->QueryServer()->Port()));
    }
    ASSERT_TRUE(SpinUntil([&] { return w->QueryServer()->Connections() == 16; }, 30000));
    // The 17th took the slot of the first, the one quiet the longest.
    ASSERT_TRUE(SpinUntil([&] { return clients.front()->state() == QAbstractSocket::UnconnectedState; }, 30000));
    EXPECT_EQ(Ask(*clients.back(), "QIR?", 5), "QIR? ");
    EXPECT_EQ(w->QueryServer()->Connections(), 16);
    // A long request is taken as at most 4 KiB at a time; what is not "QIR?"
    // is answered as it came, and the connection stays.
    const std::string big(10000, 'x');
    const std::string more = " not supported";
    const std::string got = Ask(*clients[1], big, 4096 + 4096 + 1808 + 3 * more.size());
    EXPECT_EQ(got, std::string(4096, 'x') + more + std::string(4096, 'x') + more + std::string(1808, 'x') + more);
    EXPECT_EQ(Ask(*clients[1], "QIR?", 5), "QIR? ");
    EXPECT_EQ(clients[1]->state(), QAbstractSocket::ConnectedState);
}

// The server alone, with an answer that shows what it was asked.
class QueryServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<online_qirka::TQueryServer>([this](const std::string& r) {
            ++requests;
            return "[" + r + "]";
        });
        ASSERT_TRUE(server->Open("127.0.0.1", 0, ""));
    }
    quint16 Port() const { return quint16(server->Port()); }
    static std::string Read(QTcpSocket& s, size_t Size) { return ReadAnswer(s, Size); }
    static bool Closed(const QTcpSocket& s) { return s.state() == QAbstractSocket::UnconnectedState; }
    static bool Connected(const QTcpSocket& s) { return s.state() == QAbstractSocket::ConnectedState; }
    // N clients that connect and send nothing.
    std::vector<std::unique_ptr<QTcpSocket>> Silent(int N)
    {
        std::vector<std::unique_ptr<QTcpSocket>> all;
        for (int i = 0; i < N; ++i) {
            all.push_back(std::make_unique<QTcpSocket>());
            all.back()->connectToHost("127.0.0.1", Port());
        }
        return all;
    }
    static int CountClosed(const std::vector<std::unique_ptr<QTcpSocket>>& All)
    {
        return int(std::count_if(All.begin(), All.end(), [](const auto& c) { return Closed(*c); }));
    }
    // A peer as a program is one: a blocking socket that sends its request as
    // soon as it is connected.
    class TPeer {
    public:
        explicit TPeer(quint16 Port) : FFd(ConnectedSocket(Port)) {}
        ~TPeer()
        {
            if (FFd >= 0) ::close(FFd);
        }
        // What came for Request (less than Size bytes when the connection ended first).
        std::string Ask(const std::string& Request, size_t Size)
        {
            std::string got;
            if (FFd < 0 || ::send(FFd, Request.data(), Request.size(), MSG_NOSIGNAL) != ssize_t(Request.size()))
                return got;
            SpinUntil(
                [&] {
                    char buf[256];
                    const ssize_t n = ::recv(FFd, buf, sizeof buf, MSG_DONTWAIT);
                    if (n > 0) got.append(buf, size_t(n));
                    const bool ended = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
                    return ended || got.size() >= Size;
                },
                30000);
            return got;
        }

    private:
        int FFd;
    };
    std::string AskAsAPeer(const std::string& Request, size_t Size) { return TPeer(Port()).Ask(Request, Size); }
    commtest::TFakeClockScope clock;
    std::unique_ptr<online_qirka::TQueryServer> server;
    int requests = 0;
};

// A peer keeps one connection for as long as it likes: whatever it asked, and
// however long it said nothing in between.
TEST_F(QueryServer, OneConnectionStaysOpenAfterEveryAnswer)
{
    const online_qirka::TServerDataList none;
    server = std::make_unique<online_qirka::TQueryServer>([&none](const std::string& r) {
        return online_qirka::AnswerRequest(r, none, 0, TFormatSettings());
    });
    ASSERT_TRUE(server->Open("127.0.0.1", 0, ""));
    QTcpSocket c;
    c.connectToHost("127.0.0.1", Port());
    struct TStep {
        const char* Request;
        const char* Answer;
        int64_t QuietBeforeMs;
    };
    for (const TStep& step : {TStep{"QIR?", "QIR? ", 0}, TStep{"QIR?\r\n", "QIR?\r\n not supported", 0},
                              TStep{"QIR?", "QIR? ", 0}, TStep{"QIR?", "QIR? ", 75 * 1000}}) {
        clock.clock->Advance(step.QuietBeforeMs);
        c.write(step.Request);
        EXPECT_EQ(Read(c, std::strlen(step.Answer)), step.Answer) << step.Request;
        EXPECT_TRUE(Connected(c)) << step.Request;
        EXPECT_EQ(server->Connections(), 1) << step.Request;
    }
}

// A server that runs out of descriptors once (the system then refuses it the
// connections it takes) serves again when there are descriptors again,
// instead of staying deaf for good.
TEST_F(QueryServer, ServesAgainAfterRunningOutOfDescriptors)
{
    bool failed = false;
    server->OnError = [&failed](int, const std::string&) { failed = true; };
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    const int lowest = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    // The peer's socket takes the last descriptor allowed; the server's
    // accept finds none.
    rlimit tight = old;
    tight.rlim_cur = rlim_t(lowest) + 1;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    TPeer peer(Port());
    SpinUntil([&] { return failed; }, 30000);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
    ASSERT_TRUE(failed);
    EXPECT_EQ(peer.Ask("QIR?", 6), "[QIR?]");
}

// A request in two TCP packets is answered once, whole; a beginning that turns
// out not to be the request is answered as it came.
TEST_F(QueryServer, ARequestInPiecesIsGatheredUntilWhole)
{
    QTcpSocket c;
    c.connectToHost("127.0.0.1", Port());
    ASSERT_TRUE(c.waitForConnected(30000));
    ASSERT_TRUE(SpinUntil([&] { return server->Connections() == 1; }, 30000));
    auto piece = [&](const char* s) {
        c.write(s);
        c.flush();
        // Time for the piece to reach the server on its own.
        SpinUntil([] { return false; }, 200);
    };
    piece("QI");
    piece("R");
    c.write("?");
    EXPECT_EQ(Read(c, 6), "[QIR?]");
    EXPECT_EQ(requests, 1);
    piece("QI");
    c.write("X");
    EXPECT_EQ(Read(c, 5), "[QIX]");
}

// A peer that asks and never reads is closed once its unsent answers pass the
// cap, instead of making the program grow with every request it sends.
TEST_F(QueryServer, AClientThatNeverReadsIsClosed)
{
    server = std::make_unique<online_qirka::TQueryServer>([this](const std::string&) {
        ++requests;
        return std::string(16 * 1024, 'v');
    });
    ASSERT_TRUE(server->Open("127.0.0.1", 0, ""));
    const int fd = ConnectedSocket(Port(), 4096);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
    ASSERT_TRUE(SpinUntil([&] { return server->Connections() == 1; }, 30000));
    bool closed = false;
    // Far more answers than the cap and the system's buffers hold; the server
    // closes the client long before. One request at a time: requests that
    // arrive together are no "QIR?".
    for (int asked = 0; asked < 100000 && !closed; ++asked) {
        const int before = requests;
        if (::send(fd, "QIR?", 4, MSG_NOSIGNAL) != 4) closed = true; // the server closed it
        SpinUntil([&] { return requests > before || server->Connections() == 0; }, 30000);
        if (server->Connections() == 0) closed = true;
    }
    ::close(fd);
    EXPECT_TRUE(closed);
    EXPECT_EQ(server->Connections(), 0);
    // It took more than the cap to get there: the answers did queue up.
    EXPECT_GT(requests * 16 * 1024, online_qirka::cMaxQueuedBytes);
}

// However many clients connect and send nothing, one that asks is answered at
// once: every newcomer takes the slot of the one quiet the longest. (A short
// time to ask lets the crowd through quickly.)
TEST_F(QueryServer, SilentClientsMakeRoomForOneThatAsks)
{
    server->SetMinQuietTime(std::chrono::milliseconds(50));
    for (const int n : {33, 100, 300}) {
        SCOPED_TRACE(n);
        auto silent = Silent(n);
        ASSERT_TRUE(SpinUntil([&] { return CountClosed(silent) == n - online_qirka::cMaxClients; }, 30000))
            << CountClosed(silent);
        EXPECT_EQ(server->Connections(), online_qirka::cMaxClients);
        // Three in turn, each staying connected: each takes the slot of a silent one.
        std::vector<std::unique_ptr<TPeer>> fresh;
        for (int i = 0; i < 3; ++i) {
            fresh.push_back(std::make_unique<TPeer>(Port()));
            EXPECT_EQ(fresh.back()->Ask("QIR?", 6), "[QIR?]") << "fresh client " << i;
            ASSERT_TRUE(SpinUntil([&] { return CountClosed(silent) == n - online_qirka::cMaxClients + i + 1; },
                                  30000));
            EXPECT_EQ(server->Connections(), online_qirka::cMaxClients);
        }
        silent.clear();
        fresh.clear();
        ASSERT_TRUE(SpinUntil([&] { return server->Connections() == 0; }, 30000));
    }
}

// The one closed for a newcomer is the one quiet the longest: since it
// connected, or since its last "QIR?", however long ago that was; other bytes
// it sent do not count.
TEST_F(QueryServer, TheClientQuietTheLongestMakesRoom)
{
    // Every client may be closed from the start here; the time a client keeps
    // its slot comes in the next test.
    server->SetMinQuietTime(std::chrono::milliseconds(0));
    std::vector<std::unique_ptr<QTcpSocket>> c;
    auto newcomer = [&] {
        c.push_back(std::make_unique<QTcpSocket>());
        c.back()->connectToHost("127.0.0.1", Port());
        return SpinUntil([&] { return Connected(*c.back()); }, 30000);
    };
    for (int i = 0; i < online_qirka::cMaxClients; ++i) {
        ASSERT_TRUE(newcomer());
        clock.clock->Advance(1000);
    }
    ASSERT_TRUE(SpinUntil([&] { return server->Connections() == online_qirka::cMaxClients; }, 30000));
    // The first asks, long after it came; the second sends other bytes.
    clock.clock->Advance(75 * 1000);
    c[0]->write("QIR?");
    ASSERT_EQ(Read(*c[0], 6), "[QIR?]");
    c[1]->write("QIR?\r\n");
    ASSERT_EQ(Read(*c[1], 8), "[QIR?\r\n]");
    // The first came first but asked last of all: the others go before it.
    const std::vector<size_t> closedInTurn = {1, 2, 3};
    for (size_t turn = 0; turn < closedInTurn.size(); ++turn) {
        SCOPED_TRACE(turn);
        ASSERT_TRUE(newcomer());
        ASSERT_TRUE(SpinUntil([&] { return Closed(*c[closedInTurn[turn]]); }, 30000));
        for (size_t i = 0; i < c.size(); ++i) {
            const bool gone = std::find(closedInTurn.begin(), closedInTurn.begin() + long(turn) + 1, i) !=
                              closedInTurn.begin() + long(turn) + 1;
            EXPECT_EQ(Closed(*c[i]), gone) << i;
        }
        EXPECT_EQ(server->Connections(), online_qirka::cMaxClients);
    }
}

// A client keeps its slot for a while after it connected or asked: a newcomer
// that finds every slot held so waits, its request unanswered, and is taken
// in (and answered) once every client has asked, when the quietest goes, or
// once one has been quiet long enough. One that has not asked yet is not
// closed for a newcomer while the others ask.
TEST_F(QueryServer, ANewcomerHasItsTimeToAsk)
{
    server->SetMinQuietTime(std::chrono::minutes(10));
    auto c = Silent(online_qirka::cMaxClients);
    ASSERT_TRUE(SpinUntil([&] { return server->Connections() == online_qirka::cMaxClients; }, 30000));
    auto waits = [&](QTcpSocket& s) {
        // Time enough for the server to take it in, were there room.
        SpinUntil([] { return false; }, 300);
        return s.bytesAvailable() == 0 && Connected(s);
    };
    QTcpSocket waiting;
    waiting.connectToHost("127.0.0.1", Port());
    waiting.write("QIR?");
    EXPECT_TRUE(waits(waiting));
    EXPECT_EQ(CountClosed(c), 0);
    EXPECT_EQ(server->Connections(), online_qirka::cMaxClients);
    // All ask, the first one first: when the last has asked, the first is the quietest.
    for (auto& s : c) {
        s->write("QIR?");
        EXPECT_EQ(Read(*s, 6), "[QIR?]");
    }
    EXPECT_EQ(Read(waiting, 6), "[QIR?]");
    ASSERT_TRUE(SpinUntil([&] { return Closed(*c[0]); }, 30000));
    EXPECT_EQ(CountClosed(c), 1);
    // A newcomer that does not ask yet takes the slot of the quietest of
    // those that asked; the next newcomer waits for it to ask, and then one
    // that asked before it goes.
    QTcpSocket late, next;
    late.connectToHost("127.0.0.1", Port());
    ASSERT_TRUE(SpinUntil([&] { return Closed(*c[1]); }, 30000));
    next.connectToHost("127.0.0.1", Port());
    next.write("QIR?");
    EXPECT_TRUE(waits(next));
    EXPECT_TRUE(waits(late));
    late.write("QIR?");
    EXPECT_EQ(Read(late, 6), "[QIR?]");
    EXPECT_EQ(Read(next, 6), "[QIR?]");
    ASSERT_TRUE(SpinUntil([&] { return Closed(*c[2]); }, 30000));
    EXPECT_EQ(CountClosed(c), 3);
    EXPECT_TRUE(Connected(late));
    EXPECT_TRUE(Connected(waiting));
    EXPECT_EQ(server->Connections(), online_qirka::cMaxClients);

    // With a short time, the one that came first is closed once it has been
    // quiet that long.
    server = std::make_unique<online_qirka::TQueryServer>([](const std::string& r) { return "[" + r + "]"; });
    ASSERT_TRUE(server->Open("127.0.0.1", 0, ""));
    server->SetMinQuietTime(std::chrono::milliseconds(200));
    auto d = Silent(online_qirka::cMaxClients);
    ASSERT_TRUE(SpinUntil([&] { return server->Connections() == online_qirka::cMaxClients; }, 30000));
    EXPECT_EQ(AskAsAPeer("QIR?", 6), "[QIR?]");
    ASSERT_TRUE(SpinUntil([&] { return Closed(*d[0]); }, 30000));
    EXPECT_EQ(CountClosed(d), 1);
}

namespace {
// Clients on a thread of their own that ask "QIR?" again as soon as the
// answer has come, and connect again at once when they are closed.
class THammeringClients {
public:
    THammeringClients(quint16 Port, int N) : FPort(Port), FThread([this, N] { Run(N); }) {}
    ~THammeringClients()
    {
        FStop = true;
        FThread.join();
    }
    int Answers() const { return FAnswers; }
    int Wrong() const { return FWrong; }
    int Reconnects() const { return FReconnects; }

private:
    struct TOne {
        int Fd = -1;
        std::string Got;
    };
    void Connect(TOne& One)
    {
        if (One.Fd >= 0) ::close(One.Fd);
        One.Got.clear();
        One.Fd = ConnectedSocket(FPort);
        if (One.Fd < 0) return;
        ::fcntl(One.Fd, F_SETFL, ::fcntl(One.Fd, F_GETFL) | O_NONBLOCK);
        ::send(One.Fd, "QIR?", 4, MSG_NOSIGNAL);
    }
    void Run(int N)
    {
        std::vector<TOne> all(static_cast<size_t>(N));
        for (TOne& one : all) Connect(one);
        std::vector<pollfd> p(all.size());
        while (!FStop) {
            for (size_t i = 0; i < all.size(); ++i) p[i] = {all[i].Fd, POLLIN, 0};
            ::poll(p.data(), p.size(), 10);
            for (size_t i = 0; i < all.size(); ++i) {
                TOne& one = all[i];
                if (one.Fd < 0) {
                    Connect(one);
                    continue;
                }
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char buf[256];
                const ssize_t n = ::recv(one.Fd, buf, sizeof buf, 0);
                if (n <= 0) {
                    ++FReconnects;
                    Connect(one);
                    continue;
                }
                one.Got.append(buf, size_t(n));
                while (one.Got.size() >= 6) {
                    if (one.Got.compare(0, 6, "[QIR?]") == 0) ++FAnswers;
                    else ++FWrong;
                    one.Got.erase(0, 6);
                    ::send(one.Fd, "QIR?", 4, MSG_NOSIGNAL);
                }
            }
        }
        for (TOne& one : all)
            if (one.Fd >= 0) ::close(one.Fd);
    }

    quint16 FPort;
    std::atomic<bool> FStop{false};
    std::atomic<int> FAnswers{0}, FWrong{0}, FReconnects{0};
    std::thread FThread;
};
} // namespace

// Sixteen clients that ask without a pause and come back at once when closed
// do not keep a newcomer from its answer: it asks 50 ms after it connected,
// while a crowd that always asked more recently than it surrounds it.
TEST_F(QueryServer, ClientsThatAskWithoutAPauseDoNotKeepOutANewcomer)
{
    THammeringClients hammering(Port(), online_qirka::cMaxClients);
    ASSERT_TRUE(SpinUntil([&] { return hammering.Answers() > 1000; }, 30000)) << hammering.Answers();
    int answered = 0;
    std::vector<int64_t> waited;
    for (int i = 0; i < 20; ++i) {
        const int fd = ConnectedSocket(Port());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
        SpinUntil([] { return false; }, 50);
        const auto asked = std::chrono::steady_clock::now();
        ASSERT_EQ(::send(fd, "QIR?", 4, MSG_NOSIGNAL), 4);
        std::string got;
        bool ended = false;
        // A generous bound: the point is whether it is answered at all or
        // closed before it could ask.
        SpinUntil(
            [&] {
                char buf[64];
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n > 0) got.append(buf, size_t(n));
                ended = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
                return ended || got.size() >= 6;
            },
            10000);
        waited.push_back(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count());
        if (got == "[QIR?]") ++answered;
        ::close(fd);
        EXPECT_LE(server->Connections(), online_qirka::cMaxClients);
    }
    std::string times;
    for (const int64_t ms : waited) times += " " + std::to_string(ms);
    EXPECT_GE(answered, 19) << "waited (ms):" << times;
    // The crowd keeps being served, each answer whole and as asked.
    const int before = hammering.Answers();
    EXPECT_TRUE(SpinUntil([&] { return hammering.Answers() > before + 100; }, 30000));
    EXPECT_EQ(hammering.Wrong(), 0);
}

// Clients that connect again each time they are closed, beside a crowd of
// silent ones, do not keep out a peer that asks: each try is answered.
TEST_F(QueryServer, ReconnectingClientsDoNotKeepOutOneThatAsks)
{
    server->SetMinQuietTime(std::chrono::milliseconds(50));
    auto silent = Silent(300);
    std::vector<std::unique_ptr<QTcpSocket>> back;
    int reconnects = 0;
    for (int i = 0; i < 40; ++i) {
        back.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket* s = back.back().get();
        QObject::connect(s, &QTcpSocket::disconnected, s, [&, s, port = Port()] {
            ++reconnects;
            QTimer::singleShot(0, s, [s, port] { s->connectToHost("127.0.0.1", port); });
        });
        s->connectToHost("127.0.0.1", Port());
    }
    ASSERT_TRUE(SpinUntil([&] { return reconnects > 200 && CountClosed(silent) == 300; }, 30000))
        << reconnects << " " << CountClosed(silent) << " " << server->Connections();
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int before = reconnects;
        EXPECT_EQ(AskAsAPeer("QIR?", 6), "[QIR?]") << "try " << attempt;
        // The others keep coming back in between.
        ASSERT_TRUE(SpinUntil([&] { return reconnects > before + 20; }, 30000));
        EXPECT_LE(server->Connections(), online_qirka::cMaxClients);
    }
    for (auto& s : back) s->disconnect();
}

// Clients that trickle a byte now and then (the beginning of "QIR?", or
// anything) and connect again when closed hold neither the slots nor the
// queue: a client that asks gets its answer.
TEST_F(QueryServer, TricklingClientsDoNotKeepOutOneThatAsks)
{
    server->SetIncompleteTime(std::chrono::milliseconds(150));
    // Half of them send "QIR?" a byte every 100 ms, the others junk; each comes
    // back at once when it is closed.
    struct TTrickler {
        QTcpSocket s;
        int sent = 0;
    };
    std::vector<std::unique_ptr<TTrickler>> trickling;
    auto connectOne = [&](TTrickler& t) {
        t.s.abort();
        t.sent = 0;
        t.s.connectToHost("127.0.0.1", Port());
    };
    for (int i = 0; i < 40; ++i) {
        trickling.push_back(std::make_unique<TTrickler>());
        connectOne(*trickling.back());
    }
    QTimer trickle;
    int tick = 0;
    QObject::connect(&trickle, &QTimer::timeout, [&] {
        ++tick;
        for (size_t i = 0; i < trickling.size(); ++i) {
            TTrickler& t = *trickling[i];
            if (t.s.state() == QAbstractSocket::UnconnectedState) connectOne(t);
            else if (t.s.state() == QAbstractSocket::ConnectedState)
                t.s.write(i % 2 ? &"QIR?"[t.sent++ % 4] : "x", 1);
        }
    });
    trickle.start(100);
    ASSERT_TRUE(SpinUntil([&] { return tick > 10; }, 30000));
    QTcpSocket asking;
    asking.connectToHost("127.0.0.1", Port());
    ASSERT_TRUE(asking.waitForConnected(30000));
    asking.write("QIR?");
    EXPECT_EQ(Read(asking, 6), "[QIR?]");
    EXPECT_LE(server->Connections(), online_qirka::cMaxClients);
    // Asking again keeps the connection: a whole request is what counts.
    asking.write("QIR?");
    EXPECT_EQ(Read(asking, 6), "[QIR?]");
    EXPECT_EQ(asking.state(), QAbstractSocket::ConnectedState);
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
