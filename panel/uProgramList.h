#pragma once
// The control panel's list of the programs it knows and that lie in its
// folder: the entries of its views, its tool choice and its info page, the
// start of an entry (directly, through the loader, or with administrator
// rights), the tools' visibility in the settings, and closing the suite's
// programs at exit. Plain C++: the panel's window supplies the icons and the
// way to reach running programs.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "panel/uStartAsAdmin.h"

struct TRegPrototype;

struct TProgram {
    std::string sTitle;  // shown in the views and the settings tree
    std::string sExe;    // the program file's own name, no folder ("qir_viewer"; the tables' and older
                         // installations' "qir_viewer.exe" find it)
    int nType = -1;      // -1 nowhere, 0 main programs, 1 standard tools, 2 user tools, 3 applications
    int nLoader = -1;    // -1 start sExe; 0 reader, 1 online, 2 set-up, 3 format, 4 shock set-up through the loader
    int nCfg = -1;       // settings node: 0 general, 1 reader, other values none
    bool bVisible = true; // tools: shown in the tool view
    int nBox = -1;       // index in the tool check list, -1 none
    int nIcon = -1;      // index in the image list, -1 none
    int nVal = 0;        // 1: a device program (validated edition: "v:+")
    std::string sInfo;   // info page name and application title to close at exit; empty: neither
};

// The title of a known tool file (exact, case-sensitive names); empty for any other.
std::string ToolTitle(const std::string& Exe);

// Value names of the tools' visibility.
inline const char* const cRegStandardTools = "\\qir.exe\\StandardTools";
inline const char* const cRegUserTools = "\\qir.exe\\UserTools";

// The fixed pictures at the start of the image list.
enum : int { piFORMAT = 0, piREADER = 1, piSETUP = 2, piONLINE = 3, piREADER_OEM = 4, piSETUP_OEM = 5 };

class TProgramList {
public:
    struct TOptions {
        std::string sFolder; // the control panel's folder
        bool bOem = false;
        bool bValidated = false;
        // Appends the icon of a program file to the image list; its index, or -1
        // when the file has none. Default: no icons.
        std::function<int(const std::string& sPath)> AddIcon;
        // Starts a program path with its parameters, no wait. Default RunProcessEx.
        std::function<bool(const std::vector<std::string>& Args)> Run;
        // Default SystemElevation().
        std::shared_ptr<IElevation> Elevation;
    };
    explicit TProgramList(TOptions Options);

    // Empties the list and adds the standard list (tool names from the
    // settings, prototype programs), or the OEM list.
    void FillProgramList(const TRegPrototype& Prototype);
    // Adds one entry when its file exists, is a plain file name and is not yet
    // listed (the loader may be listed once per kind). True when added.
    bool AddProgram(const std::string& Title, const std::string& Exe, int nType, int nLoader = -1, int nCfg = -1,
                    int nVal = 0, const std::string& sInfo = {});

    std::string ProgramPath(const std::string& Exe) const; // folder + Exe
    bool ProgramExists(const std::string& Exe) const;

    // Starts entry Index; indices outside the list do nothing. False when
    // nothing was started (the caller may say so).
    bool StartProgram(int Index);
    // The list button of the settings page: the loader with "r:l".
    bool StartLoaderList();

    // The entries of a view in list order: 0 main programs, 3 applications,
    // 1 the tool view (standard and user tools that are visible).
    std::vector<int> ViewEntries(int nView) const;
    // The two tool check lists (standard, user): the entries in list order,
    // a loader kind only once; sets nBox to the position in its list.
    void FillToolBoxes(std::vector<int>& Standard, std::vector<int>& User);
    // The check marks of the two lists (by nBox) become bVisible.
    void TakeToolChecks(const std::vector<bool>& Standard, const std::vector<bool>& User);
    // The tools' visibility from and to the settings; errors leave it as it is.
    void ReadVisibility();
    void WriteVisibility() const;

    // Asks every running program whose title is an entry's sInfo to end
    // (CloseOther gets the title, returns how many it asked); the list is
    // walked twice. Returns the number asked.
    int CloseSuitePrograms(const std::function<int(const std::string& sTitle)>& CloseOther) const;

    const std::vector<TProgram>& Items() const { return FProgs; }
    std::vector<TProgram>& Items() { return FProgs; }
    int Count() const { return static_cast<int>(FProgs.size()); }

private:
    std::string VisibilityName(const TProgram& p) const;
    TOptions FOptions;
    std::vector<TProgram> FProgs;
};
