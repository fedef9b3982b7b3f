/*
 * Turns the command line and the answers of a port search into one outcome: a started program, a
 * device list or a demonstration offer. Create picks the first page and fills the accepted-class
 * table, and FirstIdle then starts the search the switches ask for. Each answer reaches
 * PortSearchAnswer, which adds a row to both FRows and the view; the last one decides how to go
 * on. StartForDevice and AskDemo both lead to StartProgram and ask the view to close. Create must
 * come before FirstIdle, which reads the switch Create stored.
 */
#include "panel/uLoader.h"

#include "device/uQirID.h"
#include "foundation/uFormat.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uWinTools1V4.h"
#include "panel/uLoaderTexts.h"
#include "panel/uProgramNames.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace loader {

namespace {

int WholeNumber(const std::string& s, int Default)
{
    // Parsing into 64 bits lets a value too large for int be recognised: "3000000000" gives
    // Default instead of a wrapped number.
    int64_t v = 0;
    if (!TryStrToInt(s, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return Default;
    return static_cast<int>(v);
}

} // namespace

TLoader::TLoader(ILoaderView& View, TLoaderOptions Options) : FView(View), FOptions(std::move(Options))
{
    // Empty functions are replaced here once, so the rest of the class calls Run and Print without
    // testing them.
    if (!FOptions.Run) FOptions.Run = RunDetached;
    if (!FOptions.Print)
        FOptions.Print = [](const std::string& Line) {
            std::fputs((Line + "\n").c_str(), stdout);
            std::fflush(stdout);
        };
}

TLoader::~TLoader() { FSearch.End(); }

void TLoader::Create()
{
    FnApplication = WholeNumber(GetParamValue("a:", "-1"), -1);
    FsR = GetParamValue("r:", "");
    // The wait page comes up only if FirstIdle will really start a search. With "r:s" and a port
    // search setting of 0 none follows, so the selection page is shown.
    if (FsR == "l" || (FsR == "s" && FOptions.iPortSearch > 0)) {
        FView.ShowPage(lpWAIT);
    } else {
        FView.ShowPage(lpSELECT);
        ShowSearchHint(1);
    }
    // The validated edition always takes its one fixed class and ignores "t:". Otherwise a missing
    // or unreadable number gives -1, which leaves the table empty.
    const int idClass =
        FOptions.Edition.bValidated ? 0x6601 : WholeNumber(GetParamValue("t:", "-1"), -1);
    if (idClass >= 0) {
        SetValidClassCount(1);
        SetValidClass(0, static_cast<uint16_t>(idClass), 0, 0);
    } else {
        SetValidClassCount(0);
    }
}

void TLoader::FirstIdle(HWND hWindow)
{
    if (FsR == "l") {
        StartSearch(hWindow, mptSEARCH_LIST);
    } else if (FsR == "s") {
        // Settings of 3 and above all mean the list search; 0 or less starts nothing.
        const int s = FOptions.iPortSearch;
        if (s == 1) StartSearch(hWindow, mptSEARCH_ALL);
        else if (s == 2) StartSearch(hWindow, mptSEARCH_FAST);
        else if (s >= 3) StartSearch(hWindow, mptSEARCH_LIST);
    }
}

void TLoader::StartSearch(HWND hWindow, int Mode)
{
    FView.SetSearchLabel("");
    FProgress = FProgressMax = 0;
    FView.SetProgress(0, 0);
    FView.ShowPage(lpWAIT);
    FView.ClearRows();
    FView.SetListNote("");
    // The old rows carry pointers to port records owned by the search list, so the view and FRows
    // are both emptied before the next search begins.
    FRows.clear();
    FProgressMax = FSearch.Start(hWindow, static_cast<TQirPortThreadMode>(Mode));
    FView.SetProgress(FProgress, FProgressMax);
}

std::string TLoader::DeviceText(const TQirPort& Port)
{
    std::string s = DeviceTypeName(Port.id_class);
    // Only this class has its version appended, separated by a blank.
    if (Port.id_class == 26000) s += " " + std::to_string(Port.id_ver_pc);
    return s;
}

void TLoader::PortSearchAnswer(WPARAM Mode, LPARAM Index)
{
    FView.SetProgress(++FProgress, FProgressMax);
    TQirPort* port = nullptr;
    bool done = false;
    if (HandlePortAnswer(Index, port, done)) {
        // Noted at once, before any dialog or program start below, so that the owner no longer
        // counts this search as running.
        if (done) FSearch.Ended();
        std::string device, sn, name, refused;
        switch (port->error) {
        case mpePORT: device = rsPortNotOpened; break;
        case mpeOK:
        case mpeCLASS:
            device = DeviceText(*port);
            // The probe asks a logger of a class it knows for its serial number
            // and name also when the search does not take its class: the row
            // names the logger that answered (a QirSu where a QirTa was asked for).
            if (port->error == mpeOK || port->id_class == 26000 || IsKnownCrc8Class(port->id_class)) {
                sn = std::to_string(port->id_sn);
                name = port->id_name;
            }
            // The validated edition accepts one class: a logger of another
            // class answered, and the user is told which and why it is not
            // started.
            if (port->error == mpeCLASS && FOptions.Edition.bValidated)
                refused = Format(rsEditionRefuses, {device, sn.empty() ? "?" : sn, port->port});
            break;
        default: device = rsNothingFound; break;
        }
        // The probes answer in any order; the rows stand in the order of their
        // port names, so the same logger keeps its row from search to search.
        const auto at = std::upper_bound(FRows.begin(), FRows.end(), port->port, [](const std::string& p, const TRow& r) {
            return NaturalPortLess(p, r.Port);
        });
        // The position is taken before the insert, which may move the vector's storage and make
        // the iterator invalid. The view gets the same number, so its rows stay in step with
        // FRows.
        const int row = static_cast<int>(at - FRows.begin());
        FRows.insert(at, TRow{port->port, device, sn, name, refused});
        FView.AddRow(row, port->port, device, sn, name, port);
        FView.SetSearchLabel(port->port);
        // Everything below runs once per search, on the last answer.
        if (!done) return;
        TQirPort* first = nullptr;
        const int found = GetFirstFoundPort(first);
        // Checked ahead of the demonstration offer, because with this option nobody is at the
        // window to answer a question.
        if (ListAndEnd(Mode)) {
            FView.ShowPage(lpLIST);
            PrintRows();
            FView.CloseLater();
            return;
        }
        if (found >= 1) {
            ShowSearchHint(1);
        } else {
            // True means the loader is already closing. On false AskDemo has switched to the
            // selection page, and the code below goes on to the list.
            if (AskDemo()) return;
            ShowSearchHint(0);
            // Said on the list the user sees now, and on the first page after "Zurück".
            std::string refused;
            // The line break goes before each text but the first, so two refusals give two lines
            // with no empty one.
            for (const TRow& r : FRows)
                if (!r.Refused.empty()) refused += (refused.empty() ? "" : "\r\n") + r.Refused;
            if (!refused.empty()) {
                FView.SetHint(rsHintFailed.Text() + "\r\n" + refused);
                FView.SetListNote(refused);
            }
        }
        // A single logger is started without asking, except in a list search, where the user
        // chooses. None or several lead to the list.
        if (Mode != mptSEARCH_LIST && found == 1) {
            FView.ShowPage(lpSELECT);
            StartForDevice(*first);
        } else {
            FView.AutoSizeColumns();
            FView.ShowPage(lpLIST);
            PrintRows();
        }
    } else if (Index == -2) {
        // An index of -2 reports a search that had no port to ask, so no row and no last answer
        // will follow.
        FSearch.Ended();
        if (ListAndEnd(Mode)) {
            // No port to ask: the list is its column heads.
            PrintRows();
            FView.CloseLater();
            return;
        }
        AskDemo();
    }
}

bool TLoader::ListAndEnd(WPARAM Mode) const { return FOptions.bListAndEnd && FsR == "l" && Mode == mptSEARCH_LIST; }

void TLoader::PrintRows() const
{
    auto line = [](const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
        return a + "\t" + b + "\t" + c + "\t" + d;
    };
    FOptions.Print(line(rsColPort, rsColDevice, rsColSn, rsColName));
    for (const TRow& r : FRows) FOptions.Print(line(r.Port, r.Device, r.Sn, r.Name));
}

void TLoader::ChooseRow(TQirPort* Port)
{
    if (CanChoose(Port)) StartForDevice(*Port);
    else FView.Beep();
}

void TLoader::StartForDevice(const TQirPort& Port)
{
    const TLoaderAction a = LoaderAction(Port, FnApplication, FOptions.Edition, FOptions.Prototype);
    switch (a.Result) {
    case TLoaderAction::laSTART: StartProgram(a.sExe, a.Args); break;
    case TLoaderAction::laNOPROGRAM:
        FView.Beep();
        FView.ShowMessage(rsNoProgram);
        break;
    case TLoaderAction::laNODEVICE: FView.ShowMessage(rsNothingFound); break;
    }
    // Reached in all three cases, so the loader also closes after telling the user that there is
    // no program or device.
    FView.CloseLater();
}

bool TLoader::AskDemo()
{
    FView.Beep();
    // Stays -1 if the dialog is cancelled, the question is declined or this kind of loader has no
    // demonstration. The shock question can only yield 2, while the dialog gives 0 or 1.
    int choice = -1;
    if (FnApplication == lkSETUP && !FOptions.Edition.bOem) choice = FView.ExecuteDemo();
    if (FnApplication == lkSHOCK && FView.AskShockDemo()) choice = 2;
    FView.ShowPage(lpSELECT);
    if (choice < 0) {
        ShowSearchHint(0);
        return false;
    }
    // The result is not needed: StartProgram reports a failure itself, and the loader closes
    // either way.
    StartProgram(DemoProgram(choice), {"r:d"});
    FView.CloseLater();
    return true;
}

bool TLoader::StartProgram(const std::string& Exe, const std::vector<std::string>& Args)
{
    const std::string path = JoinFolder(FOptions.sExeFolder, Exe);
    const std::string file = ProgramFilePath(path);
    if (!file.empty()) {
        // The file comes first and the parameters after it, as Run expects.
        std::vector<std::string> argv{file};
        argv.insert(argv.end(), Args.begin(), Args.end());
        if (FOptions.Run(argv)) return true;
    }
    // A file that cannot be started is as unavailable to the user as a missing one.
    FView.Beep();
    FView.ShowMessage(Format(rsProgramMissing, {file.empty() ? LinuxProgramName(path) : file}));
    return false;
}

void TLoader::ShowSearchHint(int Kind)
{
    // Only 1 selects the text shown before a search; any other number gives the one for a failed
    // search.
    FView.SetHint(Kind == 1 ? rsHintBefore.Text() : rsHintFailed.Text());
}

std::string LoaderCaption(bool bOem, bool bValidated, const std::string& sVersion)
{
    // The OEM caption takes precedence, so the validated flag has no effect on it.
    if (bOem) return "Jov-Fyn Loader " + rsVersionPrefix.Text() + sVersion;
    return ValidatedCaption(bValidated, rsCaptionPrefix.Text() + " Loader " + rsVersionPrefix.Text() + sVersion);
}

} // namespace loader
