#include "foundation/ui/uStartup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "foundation/ui/uDisplayCheck.h"
#include "foundation/ui/uExeIcon.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uScreenPlace.h"
#include "foundation/ui/uSingleInstance.h"
#include "foundation/ui/uToolkitThreads.h"
#include "foundation/ui/uWindowShots.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uMemoryFigures.h"
#include "foundation/uStartResources.h"
#include "foundation/uStreamErrors.h"
#include "foundation/uStopSignal.h"
#include "foundation/uThreads.h"
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"

namespace {
// The start's boxes refuse or end the start: with no one to see them (a
// command line, the offscreen platform) the text goes to standard error.
bool ToStandardError(const std::string& sText) { return QirDlg.WroteInsteadOfBox(sText, true); }

// A platform on which no window can be seen, nor a box answered.
bool ShowsNothing(const QString& sPlatform)
{
    return sPlatform == QLatin1String("offscreen") || sPlatform == QLatin1String("minimal");
}

void QtPlainBox(const std::string& sText)
{
    if (ToStandardError(sText)) return;
    QMessageBox box(QMessageBox::NoIcon, QString(), QString::fromStdString(sText), QMessageBox::Ok);
    box.exec();
}

void QtBox(QMessageBox::Icon Icon, const TResString& Title, const std::string& sText)
{
    if (ToStandardError(sText)) return;
    QMessageBox box(Icon, QString::fromStdString(Title.Text()), QString::fromStdString(sText), QMessageBox::Ok);
    box.exec();
}

void QtWarningBox(const std::string& sText) { QtBox(QMessageBox::Warning, rsMsgDlgWarning, sText); }
void QtErrorBox(const std::string& sText) { QtBox(QMessageBox::Critical, rsMsgDlgError, sText); }

// A validated program whose audit link broke: the box says so and the main
// window closes as when the user closes it (a question to save still comes).
struct TAuditLoss {
    std::function<void(const std::string&)> Box;
    QPointer<QWidget> MainWindow;
    bool bLost = false;
};

// Returns the language applied: 0 German, 1 English, 2 French.
int ApplyProgramLanguage(const TStartOptions& o)
{
    const int lang = RegCommon.iRegLanguage;
    switch (o.LanguageKind) {
    case TStartOptions::lkThree:
        ApplyFoundationLanguage(lang);
        return ApplyLanguage(o.LanguageTable, lang);
    case TStartOptions::lkThreeKeepFormats:
        // The user's date, time and number formats stay for the whole run.
        FormatSettings = LocaleFormatSettings();
        ApplyFoundationLanguage(lang);
        return ApplyLanguageTexts(o.LanguageTable, lang);
    case TStartOptions::lkTwo:
        FormatSettings = LocaleFormatSettings();
        return language1v1::ApplyProgramLanguage(o.LanguageTable1V1, lang);
    }
    return 1;
}

QtMessageHandler gPlatformNotesNext = nullptr;
void DropPlatformNotes(QtMsgType Type, const QMessageLogContext& Context, const QString& Message);

void DropPlatformNotesFromNowOn()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    gPlatformNotesNext = qInstallMessageHandler(DropPlatformNotes);
}

// The offscreen platform's notes on what it cannot do for a window no one sees,
// and Qt's note that a job without a login session (cron, a batch over ssh)
// has no runtime folder, would only clutter what a command line writes to
// standard error.
void DropPlatformNotes(QtMsgType Type, const QMessageLogContext& Context, const QString& Message)
{
    if (Message.startsWith(QLatin1String("This plugin does not support"))) return;
    if (Message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    if (gPlatformNotesNext) gPlatformNotesNext(Type, Context, Message);
    else std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(Type, Context, Message)));
}

std::string ProgramName() { return ReplaceFileExt(GetFileName(ExeName()), ""); }

void PrintUsage(std::FILE* To, const TStartOptions& o)
{
    const std::string name = ProgramName();
    if (!o.bFileTool) {
        const std::string params = o.Usage.empty() || o.Usage[0].empty() ? "" : " " + o.Usage[0];
        std::fprintf(To, "usage: %s%s  (a window program; it needs a graphical display)\n", name.c_str(),
                     params.c_str());
        return;
    }
    for (std::size_t i = 0; i < o.Usage.size(); ++i)
        std::fprintf(To, "%s %s %s\n", i == 0 ? "usage:" : "      ", name.c_str(), o.Usage[i].c_str());
    std::fprintf(To, "Without a complete command line it opens its window, which needs a graphical display.\n");
}

// What a shell user gets instead of a window: the usage for "--help", and
// where no platform can start (no display, or not the one QT_QPA_PLATFORM
// names) a clear line instead of the platform plugin's abort. Does not return
// when it answers; returns whether a platform can start.
bool AnswerWithoutWindow(const TStartOptions& o)
{
    const std::string first = ParamCount() >= 1 ? ParamStr(1) : std::string();
    if (first == "--help" || first == "-h") {
        PrintUsage(stdout, o);
        // A usage that did not reach its reader (a full disk, a closed pipe)
        // is a failure, as any other failed write is.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            const int err = errno;
            std::fprintf(stderr, "%s: cannot write the usage (%s)\n", ProgramName().c_str(), std::strerror(err));
            std::exit(cUsageWriteExitCode);
        }
        std::exit(0);
    }
    const TDisplayCheck display = CheckDisplay();
    if (o.bCommandLine || display.bAvailable) return display.bAvailable;
    std::fprintf(stderr, "%s: needs a graphical display (%s)\n", ProgramName().c_str(), display.sReason.c_str());
    if (o.bFileTool) PrintUsage(stderr, o);
    std::fflush(stderr);
    std::exit(o.bFileTool && ParamCount() > 0 ? cBadArgumentExitCode : cNoDisplayExitCode);
}
} // namespace

// Qt's own texts (the buttons and labels of its file, colour and message
// dialogs) in the program's language, from the system's Qt translations.
void InstallQtTranslations(int Language)
{
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed.data();
    }
    static const char* const cNames[] = {"qt_de", "qt_en", "qt_fr"};
    if (Language < 0 || Language > 2) return;
    auto* t = new QTranslator(QCoreApplication::instance());
    if (t->load(cNames[Language], QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(t);
        installed = t;
    } else {
        delete t;
    }
}

namespace {

int gFailureExitCode = 1;
int* gpExitCode = nullptr;

// A program that cannot go on (a thread or memory refused while it ran) says
// so in a box as well where one can be seen, then ends; a failure while that
// box is open ends it at once.
void EndWithBox(const std::string& sWhy, int Code)
{
    static bool ending = false;
    if (!ending && QCoreApplication::instance()) {
        ending = true;
        QtErrorBox(Format(rsProgramCannotGoOn, {sWhy}));
    }
    QCoreApplication::exit(Code);
}

// The application of every program: an exception that a handler lets escape
// ends the program as a failure instead of crossing Qt's event loop, which
// would leave the loop deaf to its stop signals.
class TQirApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* Receiver, QEvent* Event) override
    {
        return DeliverGuarded([&] { return QApplication::notify(Receiver, Event); },
                              [](int Code, const std::string& sWhy) { EndWithBox(sWhy, Code); });
    }
};

} // namespace

bool DeliverGuarded(const std::function<bool()>& Deliver,
                    const std::function<void(int, const std::string&)>& End)
{
    try {
        return Deliver();
    } catch (...) {
        std::string why = StreamErrorReason(std::current_exception());
        if (why.empty()) CatchExceptionCode(std::current_exception(), why);
        std::fprintf(stderr, "%s: %s\n", GetFileName(ExeName()).c_str(), why.c_str());
        if (gpExitCode) *gpExitCode = gFailureExitCode;
        if (End) End(gFailureExitCode, why);
        return false;
    }
}

int RunQirProgram(int argc, char** argv, const TStartOptions& o)
{
    ShareMemoryArenaUnderAddressLimit();
    SetCommandLine(argc, argv);
    gFailureExitCode = o.nFailureExitCode;
    gpExitCode = o.pExitCode;
    std::unique_ptr<QApplication> ownApp;
    if (!QCoreApplication::instance()) {
        const bool display = AnswerWithoutWindow(o);
        // A stop while the application starts its platform waits in the
        // pipe for the message loop instead of killing the program.
        InstallStopSignals();
        // The toolkit aborts or traps where it cannot open the files it needs.
        if (const long limit = OpenFileLimitBelow(cOpenFilesNeeded)) {
            std::fprintf(stderr, "%s\n", OpenFileLimitLine(ProgramName(), limit, cOpenFilesNeeded).c_str());
            if (o.pExitCode) *o.pExitCode = o.nFailureExitCode;
            return o.nFailureExitCode;
        }
        if (o.bCommandLine && !display) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            // Already while the application starts its platform.
            DropPlatformNotesFromNowOn();
        }
        ownApp = std::make_unique<TQirApplication>(argc, argv);
        ReleaseDisplayCheck();
        // Before anything is painted: no paint may wait on a thread that
        // never came. Without one no window can be painted, so no box either.
        // A command-line job goes on: it shows no window, and its own
        // thread start says what it could not do with its output's name.
        const std::string noThread = PrepareToolkitThreads();
        if (!noThread.empty() && !o.bCommandLine) {
            std::fprintf(stderr, "%s: cannot start a thread (%s)\n", ProgramName().c_str(), noThread.c_str());
            if (o.pExitCode) *o.pExitCode = o.nFailureExitCode;
            return o.nFailureExitCode;
        }
    }
    KeepClassicNumericLocale();
    // A program started where nothing can be seen says why it refuses to run
    // on standard error and ends, instead of waiting on a box for good.
    struct TNoDisplayReset {
        bool bBefore = QirDlg.bNoDisplay;
        ~TNoDisplayReset() { QirDlg.bNoDisplay = bBefore; }
    } noDisplayReset;
    if (ownApp && ShowsNothing(QGuiApplication::platformName())) QirDlg.bNoDisplay = true;
    if (o.bCommandLine && QGuiApplication::platformName() == QLatin1String("offscreen") && !QirDlg.bUnattended) {
        QirDlg.bUnattended = true;
        DropPlatformNotesFromNowOn();
    }
    InstallQtSynchronize();
    KeepEveryWindowOnScreen();
    InstallSignalClose();
    SetProgramWindowIcon();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        SetScreenSize(screen->geometry().width(), screen->geometry().height());
    SetPlainMessageBox(o.PlainMessageBox ? o.PlainMessageBox : QtPlainBox);
    // The Qt box must not outlive the application made here.
    struct TBoxReset {
        ~TBoxReset() { SetPlainMessageBox(nullptr); }
    } boxReset;

    // 1. settings, 2. language
    ReadSettings(o.sSettingsName);
    const int language = ApplyProgramLanguage(o);
    InstallQtTranslations(language);
    UseLanguageForSystemMessages(language);

    // A program whose toolkit alone leaves too little memory for its windows
    // says so now rather than fail inside the toolkit (a crash, a frozen
    // window); a command-line job's own steps say what they could not do.
    if (ownApp && !o.bCommandLine) {
        const TMemoryAvailable left = MemoryAvailableNow();
        if (left.nBytes && left.nBytes < cStartHeadroomBytes) {
            const std::string text =
                Format(rsStartNoMemory, {WholeMegabytes(left.nBytes), WholeMegabytes(cStartHeadroomBytes)});
            if (!QirDlg.bNoDisplay && !QirDlg.bUnattended) {
                std::string line = text;
                for (std::size_t p; (p = line.find("\r\n")) != std::string::npos;) line.replace(p, 2, " ");
                std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), line.c_str());
            }
            QtErrorBox(text);
            if (o.pExitCode) *o.pExitCode = o.nFailureExitCode;
            return o.nFailureExitCode;
        }
    }

    // 3. the validated-edition gate; its refusal is final
    if (o.bValidatedGate) {
        int code = ValidatedStartExitCode(o.bValidatedEdition, GetParamValue("v:", ""));
        if (code != 0) {
            ShowPlainMessage(rsNoStartPermission);
            return code;
        }
    }
    if (o.StartCheck) {
        const int code = o.StartCheck();
        if (code != 0) return code;
    }
    if (o.bLeaveValidatedWarning && o.bValidatedEdition) (o.WarningBox ? o.WarningBox : QtWarningBox)(rsLeaveValidated);

    // 4. single instance
    const bool bOnce = o.SingleInstance == TStartOptions::siAlways ||
                       (o.SingleInstance == TStartOptions::siUnlessMultiple && !RegCommon.bRegMultipleInstances);
    if (bOnce) {
        // The default check ends this process itself when a copy already runs.
        if (o.CheckSingleInstance) {
            if (!o.CheckSingleInstance(o.sInstanceTitle)) return 0;
        } else {
            CheckSingleInstance(o.sInstanceTitle);
        }
    } else if (!o.sInstanceTitle.empty()) {
        SetApplicationTitle(o.sInstanceTitle);
    }

    // 5. the audit link, before any window: a program that cannot log shows none
    const auto loss = std::make_shared<TAuditLoss>();
    loss->Box = o.ErrorBox ? o.ErrorBox : QtErrorBox;
    if (!o.sAuditName.empty()) {
        std::string sWhy;
        const std::string sSocket = o.sAuditSocket.empty() ? AuditSocketPath() : o.sAuditSocket;
        const auto onLost = [loss] {
            QMetaObject::invokeMethod(
                qApp,
                [loss] {
                    if (loss->bLost) return;
                    loss->bLost = true;
                    loss->Box(rsAuditLinkLost);
                    if (loss->MainWindow) loss->MainWindow->close();
                },
                Qt::QueuedConnection);
        };
        if (!LinkAuditLog(o.sAuditName, o.bValidatedEdition, sSocket, sWhy, o.AuditStarter, onLost)) {
            StopAuditLog();
            loss->Box(Format(rsAuditLinkNone, {sWhy}));
            return cNoAuditTrailExitCode;
        }
    }

    // 6. forms
    QPointer<QWidget> mainWindow;
    bool bFormsMade = DeliverGuarded(
        [&] {
            mainWindow = o.CreateForms ? o.CreateForms() : nullptr;
            return true;
        },
        nullptr);
    if (!bFormsMade) {
        StopAuditLog();
        delete mainWindow.data();
        return o.nFailureExitCode;
    }
    if (!mainWindow) {
        StopAuditLog();
        return 0;
    }
    loss->MainWindow = mainWindow;
    ArmWindowShots(mainWindow);

    // 7. "Open", 8. message loop, 9. "Close"
    AnnounceAuditLog();
    int result = 0;
    CloseAgainOnSignal();
    try {
        result = QApplication::exec();
    } catch (...) {
        StopAuditLog();
        delete mainWindow.data();
        throw;
    }
    StopAuditLog();
    delete mainWindow.data();
    if (loss->bLost) result = cNoAuditTrailExitCode;
    // Threads the window let go of at their end may still be closing a port or
    // a file; they finish before the program's globals are torn down.
    WaitForThreadsToEnd(5000);
    if (o.bWriteSettingsAtEnd) WriteSettings(o.sSettingsName);
    return result;
}
