#pragma once
// The loader's behaviour without its window: the command line, the accepted
// device classes, the search and its reports, the choice of the program, the
// demonstration mode and the start of a program from the loader's folder. The
// window implements ILoaderView and hands every port-search message and button
// to TLoader, on the user interface thread.
#include <functional>
#include <string>
#include <vector>

#include "device/uPortSearchOwner.h"
#include "device/uQirPortList.h"
#include "foundation/uQirReg1V0.h"
#include "panel/uLoaderTable.h"

namespace loader {

enum TLoaderPage : int { lpSELECT = 0, lpLIST = 1, lpWAIT = 2 };

class ILoaderView {
public:
    virtual ~ILoaderView() = default;
    virtual void ShowPage(TLoaderPage Page) = 0;
    virtual void SetHint(const std::string& Text) = 0; // Memo1
    // A note above the device list, empty for none: why the loggers listed
    // are not started.
    virtual void SetListNote(const std::string& Text) = 0;
    virtual void SetSearchLabel(const std::string& Text) = 0;
    virtual void SetProgress(int Position, int Maximum) = 0;
    virtual void ClearRows() = 0;
    // One row of the device list, inserted at position Row (0 the top); Data is
    // the port record (owned by the search list).
    virtual void AddRow(int Row, const std::string& Port, const std::string& Device, const std::string& Sn,
                        const std::string& Name, TQirPort* Data) = 0;
    virtual void AutoSizeColumns() = 0;
    virtual void Beep() = 0;
    virtual void ShowMessage(const std::string& Text) = 0;
    // The demonstration dialog: 0 QirPe, 1 QirTa, -1 cancelled.
    virtual int ExecuteDemo() = 0;
    // The shock demonstration question (Yes the default); true for Yes.
    virtual bool AskShockDemo() = 0;
    // Ends the loader once the current message is handled.
    virtual void CloseLater() = 0;
};

struct TLoaderOptions {
    TLoaderEdition Edition;
    int iPortSearch = 2;         // "ComportSearch"
    TRegPrototype Prototype{};   // the prototype programs
    std::string sExeFolder;      // the loader's folder
    // Starts a program: the file's path, then its parameters. Default RunProcessEx.
    std::function<bool(const std::vector<std::string>& Args)> Run;
    // "r:l" from a command line with no one at the window: the list search
    // ends the loader once the list is printed (no demonstration offer).
    bool bListAndEnd = false;
    // Writes one line of the list a search ends in. Default: standard output.
    std::function<void(const std::string& Line)> Print;
};

class TLoader {
public:
    TLoader(ILoaderView& View, TLoaderOptions Options);
    // A search still running is cancelled and its probes waited for: none of
    // them outlives the loader and its window.
    ~TLoader();
    TLoader(const TLoader&) = delete;
    TLoader& operator=(const TLoader&) = delete;

    // From the switches "a:", "r:", "t:" of the command line (GetParamValue):
    // the kind, the first page and the accepted-class table.
    void Create();
    // The first idle event: the search the command line asks for.
    void FirstIdle(HWND hWindow);

    void StartSearch(HWND hWindow, int Mode);
    void PortSearchAnswer(WPARAM Mode, LPARAM Index);
    // OK or a double click on a row: the program for an identified logger, else a beep.
    void ChooseRow(TQirPort* Port);
    static bool CanChoose(const TQirPort* Port) { return Port && Port->error == mpeOK; }

    void StartForDevice(const TQirPort& Port);
    bool AskDemo();
    // Starts Exe (a suite file name) from the loader's folder; a missing file or
    // a failed start is reported. True when the program started.
    bool StartProgram(const std::string& Exe, const std::vector<std::string>& Args);
    void ShowSearchHint(int Kind);

    int Application() const { return FnApplication; }
    // The number of port threads the last search started (the progress maximum).
    int SearchThreads() const { return FProgressMax; }
    // The device text of a row: the model name, for the prototype with its PC version.
    static std::string DeviceText(const TQirPort& Port);

private:
    struct TRow {
        std::string Port, Device, Sn, Name;
        std::string Refused; // the hint's line for a logger the edition does not accept
    };
    // The list as the window shows it, also on standard output: the column
    // heads, then one line per row, the fields separated by tabs.
    void PrintRows() const;
    // The list search of "r:l" whose end ends the loader (bListAndEnd).
    bool ListAndEnd(WPARAM Mode) const;

    ILoaderView& FView;
    TLoaderOptions FOptions;
    std::vector<TRow> FRows; // ordered by port name, as the window's list
    int FnApplication = -1;
    std::string FsR;
    int FProgress = 0, FProgressMax = 0;
    TPortSearchOwner FSearch; // noted until our search reports its end
};

// "Loader " or the OEM edition's caption start, then the version: the window caption.
std::string LoaderCaption(bool bOem, bool bValidated, const std::string& sVersion);

} // namespace loader
