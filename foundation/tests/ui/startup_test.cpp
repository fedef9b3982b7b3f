#include "foundation/ui/uStartup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <locale.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <new>
#include <system_error>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/tests/CommaLocale.h"
#include "foundation/tests/TempSettings.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uRegistryStore.h"
#include "foundation/uWinTools1V4.h"

namespace {

TResString rsMainCaption("Auslesen");

// A main window that notes its closing.
class TCloseWatch : public QWidget {
public:
    explicit TCloseWatch(bool& bClosed) : FClosed(bClosed) {}

protected:
    void closeEvent(QCloseEvent* e) override
    {
        FClosed = true;
        QWidget::closeEvent(e);
    }

private:
    bool& FClosed;
};
const TLanguageRes ReaderTable[] = {{&rsMainCaption, "Read out", "Auslesen", "Lecture"}};

class Startup : public TTempSettings {
protected:
    void SetUp() override
    {
        TTempSettings::SetUp();
        SetUserLanguageIdProvider([] { return 0x0407; }); // a German desktop
    }
    void TearDown() override
    {
        rsMainCaption.Reset();
        ApplyLanguageTexts(FoundationLanguageTable(), 0);
        SetUserLanguageIdProvider(nullptr);
        TTempSettings::TearDown();
    }
    void Store(const std::string& sName, int iValue)
    {
        TRegistryStore s(RegRoot());
        s.Load();
        s.SetInteger("", sName, iValue);
        ASSERT_TRUE(s.Flush());
    }
    // A reader's start options; every step leaves a trace in FSteps.
    TStartOptions ReaderOptions()
    {
        TStartOptions o;
        o.sSettingsName = "reader";
        o.LanguageTable = ReaderTable;
        o.bValidatedGate = true;
        o.SingleInstance = TStartOptions::siUnlessMultiple;
        o.sInstanceTitle = "QirTa Reader";
        o.CheckSingleInstance = [this](const std::string& t) {
            FSteps.push_back("instance " + t);
            return FInstanceFree;
        };
        o.sAuditName = "Reader";
        o.bWriteSettingsAtEnd = true;
        o.PlainMessageBox = [this](const std::string& s) { FSteps.push_back("box " + s); };
        o.AuditStarter = [] { return false; };
        o.CreateForms = [this]() -> QWidget* {
            FSteps.push_back("forms " + LoadResText(rsMainCaption));
            RegReader.MultipleQir = true; // changed while the program runs
            QTimer::singleShot(0, qApp, [] { QApplication::quit(); });
            return new QWidget;
        };
        return o;
    }
    int Run(const TStartOptions& o, std::vector<std::string> args)
    {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return RunQirProgram(static_cast<int>(args.size()), argv.data(), o);
    }
    // A shown main window that, once the server has taken the link in, drops
    // it (the panel is gone) and sends two lines; Closed notes its closing.
    static QWidget* WindowWhoseAuditLinkBreaks(QLocalServer& Server, bool& Closed)
    {
        auto* w = new TCloseWatch(Closed);
        w->show();
        auto* poll = new QTimer(w);
        QObject::connect(poll, &QTimer::timeout, w, [&Server, poll] {
            if (!Server.hasPendingConnections()) return;
            poll->stop();
            delete Server.nextPendingConnection();
            SendAuditLog("s");
            SendAuditLogSN(1, "Read data");
        });
        poll->start(10);
        QTimer::singleShot(20000, qApp, [] { QApplication::exit(99); }); // failsafe only
        return w;
    }
    std::vector<std::string> FSteps;
    bool FInstanceFree = true;
};

TEST_F(Startup, GateRefusesAfterTheLanguageAndBeforeAnyWindow)
{
    Store("Language", 1);
    TStartOptions o = ReaderOptions();
    EXPECT_EQ(Run(o, {"qirta_reader", "v:+"}), 1);
    EXPECT_EQ(FSteps, (std::vector<std::string>{"box You are not permitted to start this program !"}));
    o.bValidatedEdition = true;
    FSteps.clear();
    EXPECT_EQ(Run(o, {"qirta_reader"}), 2);
    EXPECT_EQ(FSteps.size(), 1u);
}

// Nothing a handler lets escape crosses the event loop: making the forms, or
// an event's delivery, that runs short of memory or of a thread ends the
// program with its failure code and the system's reason on standard error.
TEST_F(Startup, AnEscapingFailureEndsTheProgramWithItsReason)
{
    TStartOptions o = ReaderOptions();
    o.bValidatedGate = false;
    o.SingleInstance = TStartOptions::siNever;
    o.bWriteSettingsAtEnd = false;
    int exitCode = 0;
    o.nFailureExitCode = 7;
    o.pExitCode = &exitCode;
    o.CreateForms = []() -> QWidget* { throw std::bad_alloc(); };
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(o, {"qir_tool"}), 7);
    const std::string program = GetFileName(ExeName()) + ": ";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), program + std::strerror(ENOMEM) + "\n");
    EXPECT_EQ(exitCode, 7);

    exitCode = 0;
    int ended = -1;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(DeliverGuarded(
        []() -> bool { throw std::system_error(EAGAIN, std::generic_category(), "thread"); },
        [&](int Code, const std::string&) { ended = Code; }));
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text, program + std::system_error(EAGAIN, std::generic_category()).code().message() + "\n");
    EXPECT_EQ(ended, 7);
    EXPECT_EQ(exitCode, 7);
    EXPECT_TRUE(DeliverGuarded([] { return true; }, [&](int, const std::string&) { ended = 0; }));
    EXPECT_EQ(ended, 7);
}

// A Qt application takes the desktop's whole C locale; the program's start puts
// the number conversions back to the point.
TEST_F(Startup, NumbersOfTheCLibraryKeepThePointOnACommaDesktop)
{
    TCommaLocale comma;
    ASSERT_TRUE(comma.Active()) << "no de_DE.UTF-8 or fr_FR.UTF-8 locale: run scripts/setup";
    EXPECT_EQ(Run(ReaderOptions(), {"qirta_reader"}), 0);
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

TEST_F(Startup, StartCheckEndsTheProgramWithItsCodeAfterTheLanguage)
{
    Store("Language", 1);
    TStartOptions o = ReaderOptions();
    o.bValidatedGate = false;
    o.SingleInstance = TStartOptions::siNever;
    o.bWriteSettingsAtEnd = false;
    o.StartCheck = [this] {
        FSteps.push_back("check " + LoadResText(rsMainCaption));
        return 1;
    };
    EXPECT_EQ(Run(o, {"QirKoda_tool"}), 1);
    EXPECT_EQ(FSteps, (std::vector<std::string>{"check Read out"}));
    o.StartCheck = [this] {
        FSteps.push_back("check");
        return 0;
    };
    FSteps.clear();
    EXPECT_EQ(Run(o, {"QirKoda_tool"}), 0);
    ASSERT_EQ(FSteps.size(), 2u);
    EXPECT_EQ(FSteps[1].rfind("forms ", 0), 0u);
}

// The programs that keep the user's formats load them at the language step;
// the others fix the suite's ISO formats and "." whatever the desktop uses.
TEST_F(Startup, TheUsersFormatsStayWhereTheProgramKeepsThem)
{
    locale_t de = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    if (!de) GTEST_SKIP() << "locale de_DE.UTF-8 not installed";
    freelocale(de);
    const std::string before = getenv("LC_ALL") ? getenv("LC_ALL") : "";
    const bool had = getenv("LC_ALL") != nullptr;
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    const language1v1::TLanguageRes twoTable[] = {{&rsMainCaption, "Auslesen", "Read out"}};
    const struct {
        TStartOptions::TLanguageKind Kind;
        const char* Number;
        char DateSeparator;
    } cases[] = {
        {TStartOptions::lkThree, "45.68", '-'},
        {TStartOptions::lkThreeKeepFormats, "45,68", '.'},
        {TStartOptions::lkTwo, "45,68", '.'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        FormatSettings = TFormatSettings{};
        TStartOptions o;
        o.sSettingsName = "reader";
        o.LanguageKind = c.Kind;
        o.LanguageTable = ReaderTable;
        o.LanguageTable1V1 = twoTable;
        std::string number;
        char dateSeparator = 0;
        o.CreateForms = [&]() -> QWidget* {
            number = FormatFloat("0.00", 45.678);
            dateSeparator = FormatSettings.DateSeparator;
            return nullptr;
        };
        EXPECT_EQ(Run(o, {"program"}), 0);
        EXPECT_EQ(number, c.Number);
        EXPECT_EQ(dateSeparator, c.DateSeparator);
    }
    if (had) setenv("LC_ALL", before.c_str(), 1);
    else unsetenv("LC_ALL");
    FormatSettings = TFormatSettings{};
}

// Qt's own dialogs (file, colour, message boxes) speak the program's language.
TEST_F(Startup, QtTranslationsFollowTheLanguage)
{
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(dir + "/qt_de.qm")) GTEST_SKIP() << "Qt translations not installed";
    struct TCase {
        int language;
        const char* cancel;
    };
    // English last, so no other test sees a translated Qt
    for (const TCase& c : {TCase{0, "Abbrechen"}, TCase{2, "Annuler"}, TCase{1, "Cancel"}}) {
        Store("Language", c.language);
        TStartOptions o = ReaderOptions();
        o.bValidatedGate = false;
        o.SingleInstance = TStartOptions::siNever;
        o.bWriteSettingsAtEnd = false;
        o.StartCheck = [] { return 1; };
        EXPECT_EQ(Run(o, {"qir_viewer"}), 1);
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), c.cancel) << c.language;
    }
}

TEST_F(Startup, ValidatedRunAnnouncesOpenAndCloseAndWritesItsSettings)
{
    Store("Language", 2);
    const std::string path = Dir() + "/run/audit.sock";
    QLocalServer server; // the control panel's side
    ASSERT_TRUE(server.listen(QString::fromStdString(path)));
    TStartOptions o = ReaderOptions();
    o.bValidatedEdition = true;
    o.sAuditSocket = path;
    EXPECT_EQ(Run(o, {"qirta_reader", "v:+", "p:ttyUSB0"}), 0);
    EXPECT_EQ(FSteps, (std::vector<std::string>{"instance QirTa Reader", "forms Lecture"}));

    // the connection may have been taken in during the program's own loop
    ASSERT_TRUE(server.hasPendingConnections() || server.waitForNewConnection(10000));
    QLocalSocket* client = server.nextPendingConnection();
    QByteArray all = client->readAll();
    while (!all.endsWith("Close\n") && client->waitForReadyRead(10000)) all += client->readAll();
    EXPECT_EQ(all.toStdString(), "Reader;;Open\nReader;;Close\n");

    TRegistryStore s(RegRoot());
    s.Load();
    ASSERT_TRUE(s.GetValue("\\reader", "MultipleQir").has_value());
    EXPECT_EQ(s.GetValue("\\reader", "MultipleQir")->iData, 1u);
}

// A validated program that cannot write to the audit trail does not run: the
// box says why before any window is made, and the exit code says it failed.
TEST_F(Startup, ValidatedProgramWithoutItsAuditTrailSaysWhyAndDoesNotStart)
{
    Store("Language", 1);
    TStartOptions o = ReaderOptions();
    o.bValidatedEdition = true;
    o.sAuditSocket = Dir() + "/run/nobody-listens";
    o.ErrorBox = [this](const std::string& s) { FSteps.push_back("error " + s); };
    EXPECT_EQ(Run(o, {"qirta_reader", "v:+"}), cNoAuditTrailExitCode);
    EXPECT_EQ(FSteps, (std::vector<std::string>{
                          "instance QirTa Reader",
                          "error What this program does cannot be written to the audit trail. The control panel does "
                          "not answer at [" + o.sAuditSocket +
                              "]. Start the programs from the control panel.\r\nThe program does not start."}));
}

// Pictures of the box of a validated program without its audit trail, in
// each language; only with QIR_SCREENSHOT_DIR set.
TEST_F(Startup, NoAuditTrailBoxScreenshots)
{
    const QString dir = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set QIR_SCREENSHOT_DIR to take the pictures";
    for (int lang : {0, 1, 2}) {
        Store("Language", lang);
        TStartOptions o = ReaderOptions();
        o.bValidatedEdition = true;
        o.sAuditSocket = "/run/user/1000/qir.DdeLogTopic";
        WhenModal([&](QWidget* w) {
            QApplication::processEvents();
            w->grab().save(dir + QString("/no_audit_trail_%1.png").arg(lang));
            QTest::keyClick(w, Qt::Key_Return);
        });
        EXPECT_EQ(Run(o, {"qirta_reader", "v:+"}), cNoAuditTrailExitCode);
    }
}

// The link breaks while the program runs (the control panel went away): the
// next line that is lost is told, the main window closes, and the program
// ends with the code of a missing audit trail.
TEST_F(Startup, ValidatedProgramWhoseAuditLinkBreaksSaysSoAndEnds)
{
    const std::string path = Dir() + "/run/audit.sock";
    QLocalServer server;
    ASSERT_TRUE(server.listen(QString::fromStdString(path)));
    TStartOptions o = ReaderOptions();
    o.bValidatedEdition = true;
    o.bWriteSettingsAtEnd = false;
    o.sAuditSocket = path;
    o.ErrorBox = [this](const std::string& s) { FSteps.push_back("error " + s); };
    bool closed = false;
    o.CreateForms = [&] { return WindowWhoseAuditLinkBreaks(server, closed); };
    EXPECT_EQ(Run(o, {"qirta_reader", "v:+"}), cNoAuditTrailExitCode);
    EXPECT_TRUE(closed);
    EXPECT_EQ(FSteps, (std::vector<std::string>{"instance QirTa Reader", "error " + rsAuditLinkLost.Text()}));
}

// Where nothing can be seen (a program started on the offscreen platform)
// no box could ever be answered: every refusal of the start is its text on
// standard error, one line per line of the box, and the program ends with the
// code the box would have ended it with.
TEST_F(Startup, RefusalsWhereNothingIsSeenAreLinesOnStandardError)
{
    Store("Language", 1);
    const std::string sNobody = Dir() + "/run/nobody-listens";
    const std::string sPath = Dir() + "/run/audit.sock";
    QLocalServer server;
    bool closed = false;
    ASSERT_TRUE(server.listen(QString::fromStdString(sPath)));
    struct TCase {
        const char* Name;
        std::function<void(TStartOptions&)> Prepare;
        int Code;
        std::string Says;
    };
    const TCase Cases[] = {
        {"start gate", [](TStartOptions&) {}, 1, "You are not permitted to start this program !\n"},
        {"no audit trail",
         [&](TStartOptions& o) {
             o.bValidatedEdition = true;
             o.sAuditSocket = sNobody;
         },
         cNoAuditTrailExitCode,
         "What this program does cannot be written to the audit trail. The control panel does not answer at [" +
             sNobody + "]. Start the programs from the control panel.\nThe program does not start.\n"},
        {"audit link lost while running",
         [&](TStartOptions& o) {
             o.bValidatedEdition = true;
             o.bWriteSettingsAtEnd = false;
             o.sAuditSocket = sPath;
             o.CreateForms = [&] { return WindowWhoseAuditLinkBreaks(server, closed); };
         },
         cNoAuditTrailExitCode,
         "The link to the control panel's audit trail is broken: what this program does can no longer be written "
         "to it.\nThe program ends.\n"},
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        TStartOptions o = ReaderOptions();
        o.PlainMessageBox = nullptr; // the program's own boxes
        c.Prepare(o);
        TBoxWatcher boxes;
        QirDlg.bNoDisplay = true;
        testing::internal::CaptureStderr();
        const int iCode = Run(o, {"qirta_reader", "v:+"});
        const std::string sErr = testing::internal::GetCapturedStderr();
        QirDlg.bNoDisplay = false;
        EXPECT_EQ(iCode, c.Code);
        EXPECT_EQ(sErr, c.Says);
        EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts.front();
    }
}

TEST_F(Startup, RunningInstanceEndsTheStartUnlessMultipleInstancesAreAllowed)
{
    FInstanceFree = false;
    TStartOptions o = ReaderOptions();
    EXPECT_EQ(Run(o, {"qirta_reader"}), 0);
    EXPECT_EQ(FSteps, (std::vector<std::string>{"instance QirTa Reader"}));

    Store("MultipleInstances", 1);
    FSteps.clear();
    EXPECT_EQ(Run(o, {"qirta_reader"}), 0);
    EXPECT_EQ(FSteps, (std::vector<std::string>{"forms Auslesen"}));
}

// Every window of a program shows the icon file installed beside it.
TEST_F(Startup, ProgramIconBesideTheExecutableBecomesTheWindowIcon)
{
    const std::string sIcon = ExeName() + ".svg"; // beside this test program, in the build folder
    {
        std::ofstream f(sIcon);
        f << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\"><rect width=\"64\" "
             "height=\"64\" fill=\"#ff0000\"/></svg>\n";
    }
    QApplication::setWindowIcon(QIcon());
    TStartOptions o = ReaderOptions();
    o.bValidatedGate = false;
    o.SingleInstance = TStartOptions::siNever;
    o.bWriteSettingsAtEnd = false;
    QIcon shown;
    o.CreateForms = [&]() -> QWidget* {
        auto* w = new QWidget;
        shown = w->windowIcon();
        QTimer::singleShot(0, qApp, [] { QApplication::quit(); });
        return w;
    };
    EXPECT_EQ(Run(o, {"qir_viewer"}), 0);
    const QImage picture = shown.pixmap(32, 32).toImage();
    std::filesystem::remove(sIcon);
    QApplication::setWindowIcon(QIcon());
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(picture.pixelColor(16, 16), QColor(Qt::red));
}

} // namespace
