/*
 * Builds the panel's list of installed programs, starts its entries and keeps the tools'
 * visibility in the settings. Filling comes first: it runs fixed tables, tool names from the
 * settings and prototype names through one gate that drops absent files and duplicates. The views
 * and check lists then hand out indices into that list, so these go stale when it is filled again.
 * Filling makes each tool visible, hence stored visibility is read afterwards; check marks go back
 * into the entries through the box positions before they are written.
 */
#include "panel/uProgramList.h"

#include "foundation/uFiles1V1.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "panel/uProgramNames.h"

#include <set>
#include <utility>

namespace {

struct TNamed {
    const char* sTitle;
    const char* sExe;
};

// The device programs, listed so that they appear on the info page and are closed at exit.
constexpr TNamed cDevicePrograms[] = {
    {"QirKa Setup", "qirka_set_up.exe"},       {"Zeb Setup ", "QirZeb_set_up.exe"},
    {"QirPeB Setup ", "qirpeb_set_up.exe"},    {"QirPe Setup ", "qirpe_set_up.exe"},
    {"QirSu Setup ", "qirsu_set_up.exe"},      {"QirTa Setup ", "qirta_set_up.exe"},
    {"QirXa Setup ", "qirxa_set_up.exe"},      {"QirLo Setup ", "qirlo_set_up.exe"},
    {"QirLoB Setup ", "qirlob_set_up.exe"},    {"QirMu Setup ", "qirmu_set_up.exe"},
    {"QirNe Setup ", "qirne_set_up.exe"},      {"QirWe Setup ", "qirwe_set_up.exe"},
    {"QirVo Setup ", "qirvo_set_up.exe"},

    {"QirKa Reader ", "qirka_reader.exe"},     {"Zeb Reader ", "QirZeb_reader.exe"},
    {"QirPeB Reader ", "qirpeb_reader.exe"},   {"QirPe Reader ", "qirpe_reader.exe"},
    {"QirSu Reader ", "qirsu_reader.exe"},     {"QirTa Reader ", "qirta_reader.exe"},
    {"QirLo Reader ", "qirlo_reader.exe"},     {"QirLoB Reader ", "qirlob_reader.exe"},
    {"QirMu Reader ", "qirmu_reader.exe"},     {"QirNe Reader ", "qirne_reader.exe"},
    {"QirWe Reader ", "qirwe_reader.exe"},     {"QirVo Reader ", "qirvo_reader.exe"},

    {"QirKa Online ", "qirka_online.exe"},     {"QirPeB Online ", "qirpeb_online.exe"},
    {"QirPe Online ", "qirpe_online.exe"},     {"QirSu Online ", "qirsu_online.exe"},
    {"QirTa Online ", "qirta_online.exe"},     {"QirXa Online ", "qirxa_online.exe"},
    {"QirLo Online ", "qirlo_online.exe"},     {"QirLoB Online ", "qirlob_online.exe"},
    {"QirNe Setup ", "qirne_set_intern.exe"},  {"QirWe Online ", "qirwe_online.exe"},
    {"QirVo Online ", "qirvo_online.exe"},     {"QirKa Format ", "qirka_format.exe"},
};

// Titles only, not a list of tools to show: the settings' value names decide which tools are
// listed, and a file missing here is titled by its name without the extension.
constexpr TNamed cToolTitles[] = {
    {"Csv ", "qir2csv.exe"},
    {"Cutter ", "qir_cutter.exe"},
    {"Output Manager ", "qir_output.exe"},
    {"Calc ", "qir_calc.exe"},
    {"Concat ", "qir_concat.exe"},
    {"Awd ", "qir2awd.exe"},
    {"QirKa AirBox ", "qirka_airbox.exe"},
    {"QirKa KTester ", "qirka_ktester.exe"},
    {"Csv2 ", "qir2csv_2.exe"},
    {"CARD Tool ", "QirKoda_tool.exe"},
    {"Resample ", "qir_resample.exe"},
    {"QirLo Logo ", "qirlo_logo.exe"},
    {"Matlab ", "qir2mat.exe"},
    // The time stretch, by the word its window's title gives it.
    {"DTime ", "qir_dtime.exe"},
};

const char* const cCardTool = "QirKoda_tool.exe";

// Cuts at the last dot: "qir_calc.exe" gives "qir_calc". A name without a dot, or whose only dot
// comes first, stays whole.
std::string WithoutExtension(const std::string& s)
{
    const auto dot = s.rfind('.');
    return dot == std::string::npos || dot == 0 ? s : s.substr(0, dot);
}

// A key that cannot be opened gives an empty list, so FillProgramList adds no tools from it.
std::vector<std::string> ValueNames(const char* sKey)
{
    std::vector<std::string> names;
    TQirRegistry reg;
    if (reg.OpenKeyRead(sKey)) reg.GetValueNames(names);
    reg.CloseKey();
    return names;
}

} // namespace

std::string ToolTitle(const std::string& Exe)
{
    for (const auto& t : cToolTitles)
        if (SameProgramName(Exe, t.sExe)) return t.sTitle;
    return {};
}

// Fills in missing starters so that StartProgram can call them unchecked. AddIcon may stay empty,
// which AddProgram tests for.
TProgramList::TProgramList(TOptions Options) : FOptions(std::move(Options))
{
    if (!FOptions.Run) FOptions.Run = RunDetached;
    if (!FOptions.Elevation) FOptions.Elevation = SystemElevation();
}

std::string TProgramList::ProgramPath(const std::string& Exe) const
{
    return JoinFolder(FOptions.sFolder, Exe);
}

// The name is tested before a path is made of it, so a settings value with a folder in it never
// reaches the file lookup.
bool TProgramList::ProgramExists(const std::string& Exe) const
{
    return IsPlainFileName(Exe) && !ProgramFilePath(ProgramPath(Exe)).empty();
}

bool TProgramList::AddProgram(const std::string& Title, const std::string& Exe, int nType, int nLoader, int nCfg,
                              int nVal, const std::string& sInfo)
{
    if (!ProgramExists(Exe)) return false;
    // The entry keeps the name of the file it found: "qir_viewer" for the
    // table's "qir_viewer.exe" here, so the lists show and store that name.
    const std::string name = GetFileName(ProgramFilePath(ProgramPath(Exe)));
    // The loader's file stands behind several entries, one per kind, so it is exempt from the
    // duplicate test. For all others the first entry wins and keeps its title and type.
    if (!SameProgramName(Exe, LoaderExe(FOptions.bOem)))
        for (const auto& p : FProgs)
            if (p.sExe == name) return false;
    TProgram p;
    p.sTitle = Title.empty() ? WithoutExtension(name) : Title;
    p.sExe = name;
    p.nType = nType;
    p.nLoader = nLoader;
    p.nCfg = nCfg;
    p.nVal = nVal;
    // Entries that start their own file are closed at exit under their title; those going through
    // the loader get no sInfo unless one is given, as for the shock set-up. "Reader" with kind 0
    // thus ends up with an empty one.
    p.sInfo = !sInfo.empty() ? sInfo : nLoader == -1 ? p.sTitle : std::string();
    switch (nLoader) {
    case 0: p.nIcon = FOptions.bOem ? piREADER_OEM : piREADER; break;
    case 1: p.nIcon = piONLINE; break;
    case 2: p.nIcon = FOptions.bOem ? piSETUP_OEM : piSETUP; break;
    case 3: p.nIcon = piFORMAT; break;
    // Reached by kinds -1 and 4. Refused entries have returned above, so no icon is added for
    // them.
    default: p.nIcon = FOptions.AddIcon ? FOptions.AddIcon(ProgramPath(name)) : -1; break;
    }
    FProgs.push_back(std::move(p));
    return true;
}

void TProgramList::FillProgramList(const TRegPrototype& Prototype)
{
    FProgs.clear();
    const std::string loaderExe = LoaderExe(FOptions.bOem);
    if (FOptions.bOem) {
        AddProgram("JOV-FYN ", "JovFyn.exe", -1, -1, 0);
        AddProgram("Loader ", loaderExe, -1);
        AddProgram("Viewer ", "fyn_viewer.exe", 0);
        AddProgram("Setup", loaderExe, 0, 2, 4, 1);
        AddProgram("Reader", loaderExe, 0, 0, 1, 1);
        AddProgram("Online", loaderExe, 0, 1, 3, 1);
        AddProgram("Format", loaderExe, 1, 3, -1, 1);
        AddProgram("Setup ", "fyn_set_up.exe", -1);
        AddProgram("Reader ", "fyn_reader.exe", -1);
        AddProgram("Online ", "fyn_online.exe", -1);
        AddProgram("Calc ", "fyn_calc.exe", 1);
        AddProgram("Concat ", "fyn_concat.exe", 1);
        AddProgram("Csv ", "fyncsv.exe", 1);
        AddProgram("Cutter ", "fyn_cutter.exe", 1);
        return;
    }
    AddProgram("QIR ", "qir.exe", -1, -1, 0);
    AddProgram("Loader ", loaderExe, -1);
    AddProgram("Viewer ", "qir_viewer.exe", 0);
    AddProgram("Setup", loaderExe, 0, 2, 4, 1);
    AddProgram("Reader", loaderExe, 0, 0, 1, 1);
    AddProgram("Online", loaderExe, 0, 1, 3, 1);
    AddProgram("Format", loaderExe, 1, 3, -1, 1);
    for (const auto& d : cDevicePrograms) AddProgram(d.sTitle, d.sExe, -1);
    AddProgram("Shock", "qirta_shock.exe", 3, 4, -1, 0, "QirTa Shock ");
    AddProgram("CARD Reader ", "QirKoda_reader.exe", 3);
    // Files already listed above are refused here, so a device program also named as a tool keeps
    // type -1; a tool under both keys stays a standard one.
    for (const auto& name : ValueNames(cRegStandardTools)) AddProgram(ToolTitle(name), name, 1);
    for (const auto& name : ValueNames(cRegUserTools)) AddProgram(ToolTitle(name), name, 2);
    // An empty prototype name fails the plain-name test and adds nothing.
    for (const std::string* name :
         {&Prototype.SetupExe, &Prototype.ReaderExe, &Prototype.OnlineExe, &Prototype.FormatExe})
        AddProgram("", *name, -1);
}

bool TProgramList::StartProgram(int Index)
{
    if (Index < 0 || Index >= Count()) return false;
    const TProgram& p = FProgs[static_cast<size_t>(Index)];
    // This branch comes first and passes no parameters, whatever the edition.
    if (SameProgramName(p.sExe, cCardTool)) {
        const std::string file = ProgramFilePath(ProgramPath(p.sExe));
        return !file.empty() && StartAsAdmin(file, *FOptions.Elevation) != 0;
    }
    // In the validated edition loader entries always get the switch, entries with their own file
    // only with nVal 1. A validated start of "Online" passes the loader's path, "v:+", "r:s" and
    // "a:1".
    const bool bV = FOptions.bValidated && (p.nLoader >= 0 || p.nVal == 1);
    const std::string file = ProgramFilePath(ProgramPath(p.nLoader < 0 ? p.sExe : LoaderExe(FOptions.bOem)));
    if (file.empty()) return false;
    std::vector<std::string> args{file};
    if (bV) args.push_back("v:+");
    if (p.nLoader >= 0) {
        args.push_back("r:s");
        args.push_back("a:" + std::to_string(p.nLoader));
        if (p.nLoader == 4) args.push_back("t:26118");
    }
    return FOptions.Run(args);
}

bool TProgramList::StartLoaderList()
{
    const std::string file = ProgramFilePath(ProgramPath(LoaderExe(FOptions.bOem)));
    return !file.empty() && FOptions.Run({file, "r:l"});
}

std::vector<int> TProgramList::ViewEntries(int nView) const
{
    std::vector<int> out;
    for (int i = 0; i < Count(); ++i) {
        const TProgram& p = FProgs[static_cast<size_t>(i)];
        // View 1 joins both tool types and obeys visibility; the other views go by type alone.
        const bool shown = nView == 1 ? (p.nType == 1 || p.nType == 2) && p.bVisible : p.nType == nView;
        if (shown) out.push_back(i);
    }
    return out;
}

void TProgramList::FillToolBoxes(std::vector<int>& Standard, std::vector<int>& User)
{
    Standard.clear();
    User.clear();
    std::set<int> kinds;
    // Positions from an earlier call are wiped first, so entries skipped below end with -1 and
    // TakeToolChecks leaves them alone.
    for (auto& p : FProgs) p.nBox = -1;
    for (int i = 0; i < Count(); ++i) {
        TProgram& p = FProgs[static_cast<size_t>(i)];
        if (p.nType != 1 && p.nType != 2) continue;
        // A loader kind counts once across both lists together; insert reports a repeated kind as
        // not new.
        if (p.nLoader != -1 && !kinds.insert(p.nLoader).second) continue;
        auto& box = p.nType == 1 ? Standard : User;
        p.nBox = static_cast<int>(box.size());
        box.push_back(i);
    }
}

void TProgramList::TakeToolChecks(const std::vector<bool>& Standard, const std::vector<bool>& User)
{
    for (auto& p : FProgs) {
        if (p.nBox < 0) continue;
        const auto& checks = p.nType == 1 ? Standard : User;
        // A check list shorter than the box leaves the remaining tools' visibility unchanged.
        if (p.nType == 1 || p.nType == 2)
            if (p.nBox < static_cast<int>(checks.size())) p.bVisible = checks[static_cast<size_t>(p.nBox)];
    }
}

// Standard tools started through the loader share its file, so the file name could not tell them
// apart; "Format" is stored under its title.
std::string TProgramList::VisibilityName(const TProgram& p) const
{
    return p.nType == 1 && p.nLoader != -1 ? p.sTitle : p.sExe;
}

namespace {
// The value that holds an entry's visibility: its own name, else the name an
// older installation stored for the same file ("qir2csv.exe" for "qir2csv").
std::string StoredValueName(const std::vector<std::string>& Names, const std::string& Name)
{
    // The exact spelling wins over an equivalent one, wherever it stands in the list. With no
    // match the entry's own name comes back, so the read falls to its default.
    for (const auto& n : Names)
        if (n == Name) return n;
    for (const auto& n : Names)
        if (SameProgramName(n, Name)) return n;
    return Name;
}
} // namespace

void TProgramList::ReadVisibility()
{
    TQirRegistry reg;
    for (const char* key : {cRegStandardTools, cRegUserTools}) {
        const int nType = key == cRegStandardTools ? 1 : 2;
        if (!reg.OpenKeyRead(key)) continue;
        std::vector<std::string> names;
        reg.GetValueNames(names);
        for (auto& p : FProgs)
            if (p.nType == nType) p.bVisible = reg.ReadB(StoredValueName(names, VisibilityName(p)), true);
        reg.CloseKey();
    }
}

// The value names written here are the ones FillProgramList later reads to find the tools. With
// "qir2csv.exe" stored for the entry "qir2csv", the old value is deleted and the new one written.
void TProgramList::WriteVisibility() const
{
    TQirRegistry reg;
    for (const char* key : {cRegStandardTools, cRegUserTools}) {
        const int nType = key == cRegStandardTools ? 1 : 2;
        if (!reg.OpenKeyWrite(key)) continue;
        std::vector<std::string> names;
        reg.GetValueNames(names);
        for (const auto& p : FProgs) {
            if (p.nType != nType) continue;
            const std::string name = VisibilityName(p);
            // The older spelling of the same file goes: one value per tool.
            for (const auto& n : names)
                if (n != name && SameProgramName(n, name)) reg.DeleteValue(n);
            reg.WriteB(name, p.bVisible);
        }
        reg.CloseKey();
    }
}

// The result counts requests, not programs: one asked in both passes adds two.
int TProgramList::CloseSuitePrograms(const std::function<int(const std::string& sTitle)>& CloseOther) const
{
    int n = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& p : FProgs)
            if (!p.sInfo.empty()) n += CloseOther(p.sInfo);
    return n;
}
