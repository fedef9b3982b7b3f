#pragma once
// The start of every program, in one place: command line, settings, language,
// the validated-edition gate, single instance, the audit link, forms, the
// audit "Open", the message loop, the audit "Close" and, for the programs that
// own settings, writing them back.
//
// In the validated edition a program with an audit name does not run without
// its audit trail: when the link cannot be made, a box says why and the
// program ends with cNoAuditTrailExitCode before any window is made; when it
// breaks later, a box says so and the main window is closed, and the program
// ends with the same code.
//
//   int main(int argc, char** argv)
//   {
//       TStartOptions o;
//       o.sSettingsName = "reader";
//       o.LanguageTable = LanguageTable;
//       o.bValidatedGate = true;
//       o.sAuditName = "Reader";
//       o.bWriteSettingsAtEnd = true;
//       o.CreateForms = [] { auto* w = new TfrmMain; w->show(); return w; };
//       return RunQirProgram(argc, argv, o);
//   }
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "foundation/uLanguage1V1.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uLogging.h"
#include "foundation/uQirValidateSW.h"

class QWidget;

struct TStartOptions {
    // The name for ReadSettings and WriteSettings ("reader", "qir_viewer.exe", ...).
    std::string sSettingsName;

    enum TLanguageKind {
        lkThree,             // three-language table, then the fixed ISO formats
        lkThreeKeepFormats,  // three-language table, the user's formats (card tool)
        lkTwo,               // two-language table of the modular-logger programs (with the
                             // foundation and error rows), the user's formats
    };
    TLanguageKind LanguageKind = lkThree;
    std::span<const TLanguageRes> LanguageTable;                  // lkThree, lkThreeKeepFormats
    std::span<const language1v1::TLanguageRes> LanguageTable1V1;  // lkTwo

    // The validated-edition gate (switch "v:"): set-ups and readers of the small
    // loggers, the card reader and the loader.
    bool bValidatedGate = false;
    // A check after the language (the card tool's administrator test): a code
    // other than 0 ends the program with it before any window is made; the
    // check shows its own box.
    std::function<int()> StartCheck;

    // The warning "Sie verlassen den validierten Bereich !" of the file tools in
    // the validated edition, shown before the forms are made.
    bool bLeaveValidatedWarning = false;

    enum TSingleInstance {
        siNever,
        siUnlessMultiple, // unless the setting "MultipleInstances" is on
        siAlways,
    };
    TSingleInstance SingleInstance = siNever;
    std::string sInstanceTitle;
    // The single-instance check: true lets this program go on, false ends it
    // (another instance was brought to the front). Without it nothing is checked.
    std::function<bool(const std::string& sTitle)> CheckSingleInstance;

    // The program's name on the audit link ("Reader", "Setup", "Viewer",
    // "Card Reader"); empty for programs without one.
    std::string sAuditName;

    // The command line asks for a job that needs no one at the window (a
    // conversion that closes by itself). Where no platform can start (no
    // display, or none that QT_QPA_PLATFORM names can be reached:
    // uDisplayCheck.h) the program then runs on Qt's offscreen platform, and
    // on that platform its boxes go to standard error (TQirDlg::bUnattended).
    bool bCommandLine = false;

    // How the program is started, for "--help" (or "-h") as its first
    // parameter, which prints it on standard output and ends with 0 (with
    // cUsageWriteExitCode when it cannot be written): a file
    // tool's command lines, each without the program's name, or the one
    // line of a window program's start parameters ("" for none). Where no
    // platform can start and without a command-line job the program does not start a
    // window: it writes that it needs a graphical display on standard error
    // (a file tool its command lines too) and ends with cNoDisplayExitCode,
    // a file tool given parameters that are no complete command line with
    // cBadArgumentExitCode.
    std::vector<std::string> Usage;
    bool bFileTool = false;

    // WriteSettings(sSettingsName) after the main window is gone.
    bool bWriteSettingsAtEnd = false;

    // No exception crosses the event loop: one that a handler let escape (no
    // memory, no thread) is written on standard error with its reason and
    // ends the program with nFailureExitCode, which also goes into
    // *pExitCode where the program keeps its exit code itself.
    int nFailureExitCode = 1;
    int* pExitCode = nullptr;

    // Makes the forms and returns the main window (the routine deletes it after
    // the loop); null ends the program with exit code 0 without a loop.
    std::function<QWidget*()> CreateForms;

    // What the build decides; tests set them.
    bool bValidatedEdition = IsValidatedBuild;
    std::string sAuditSocket;            // empty: AuditSocketPath()
    TAuditLink::TStarter AuditStarter;   // empty: start the control panel
    std::function<void(const std::string&)> PlainMessageBox; // empty: a QMessageBox
    std::function<void(const std::string&)> WarningBox;      // empty: a QMessageBox
    std::function<void(const std::string&)> ErrorBox;        // empty: a QMessageBox
};

// The exit codes of a start without a display (see TStartOptions::Usage).
constexpr int cNoDisplayExitCode = 2;
constexpr int cBadArgumentExitCode = 1005;
// "--help" whose usage could not be written (standard output full or closed).
constexpr int cUsageWriteExitCode = 1;
// The validated edition's program that could not write to the audit trail.
constexpr int cNoAuditTrailExitCode = 3;

// Qt's own texts (its file, colour, printer and message dialogs) in Language
// (0 German, 1 English, 2 French) from the system's Qt translations, in place
// of those installed before; the start calls it, a language change again.
void InstallQtTranslations(int Language);

// Runs Deliver (one event's delivery, or the making of the forms) so that no
// exception leaves it: one that does is written on standard error as
// "<program>: <reason>" (the system's words for a resource it could not get),
// End gets the running program's failure code and that reason (the program's
// application shows it in a box where one can be seen, then ends), and false
// is returned.
bool DeliverGuarded(const std::function<bool()>& Deliver,
                    const std::function<void(int, const std::string&)>& End);

// Runs the program and returns its exit code (the gate's code when it refuses).
// Makes the QApplication unless one exists.
int RunQirProgram(int argc, char** argv, const TStartOptions& Options);
