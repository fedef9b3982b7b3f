// The control panel's program list: what is listed from a folder and the
// settings, how each entry starts, the tools' visibility, closing at exit, and
// the start of the card tool with administrator rights.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "foundation/tests/TempSettings.h"
#include "panel/uProgramList.h"

namespace {

namespace fs = std::filesystem;
using V = std::vector<std::string>;

// Takes the place of the system's rights check and authentication: it records the command lines
// and starts nothing. The tests set the two flags to choose the answers, also after the list has
// been made.
class TFakeElevation : public IElevation {
public:
    bool bAdmin = false;
    bool bAuthOk = true;
    std::vector<V> Direct, Elevated;
    bool IsAdministrator() override { return bAdmin; }
    bool RunDirect(const V& a) override
    {
        Direct.push_back(a);
        return true;
    }
    bool RunElevated(const V& a) override
    {
        // Recorded before the answer is given, so a refused authentication leaves an entry here as
        // well.
        Elevated.push_back(a);
        return bAuthOk;
    }
};

// A test first puts files into the folder and values into the settings, then calls Make, which
// builds the list from both. Programs are not run: the start callback only notes the command line
// in Started.
class ProgramList : public TTempSettings {
protected:
    void SetUp() override
    {
        TTempSettings::SetUp();
        // The closing slash is part of the value, since file names are appended to it directly and
        // expected paths are built the same way.
        FBin = Dir() + "/bin/";
        fs::create_directories(FBin);
    }
    // Program files are kept without ".exe".
    void Install(std::initializer_list<const char*> names)
    {
        for (const char* n : names) std::ofstream(FBin + n) << "#!/bin/sh\n";
    }
    void Tools(const char* key, std::initializer_list<std::pair<const char*, bool>> values)
    {
        TQirRegistry reg;
        reg.OpenKeyWrite(key);
        for (auto& [n, v] : values) reg.WriteB(n, v);
        reg.CloseKey();
    }
    // Replaces the list of an earlier call and destroys it, so a reference returned before is no
    // longer valid after the next Make.
    TProgramList& Make(bool bOem = false, bool bValidated = false, TRegPrototype proto = {})
    {
        TProgramList::TOptions o;
        o.sFolder = FBin;
        o.bOem = bOem;
        o.bValidated = bValidated;
        o.Run = [this](const V& a) {
            Started.push_back(a);
            return true;
        };
        o.AddIcon = [this](const std::string& path) {
            Icons.push_back(path);
            // The first file icon gets number 6, the second 7 and so on, which tells a picture
            // taken from a file by its order of request.
            return 5 + static_cast<int>(Icons.size());
        };
        o.Elevation = Elevation;
        FList = std::make_unique<TProgramList>(o);
        FList->FillProgramList(proto);
        FList->ReadVisibility();
        return *FList;
    }
    V Titles(const std::vector<int>& idx) const
    {
        V out;
        for (int i : idx) out.push_back(FList->Items()[static_cast<size_t>(i)].sTitle);
        return out;
    }
    // Titles are compared exactly, including a closing blank: "Reader" is the loader's entry and
    // "Reader " a program of its own. An unknown title gives -1, which StartProgram refuses.
    int IndexOf(const std::string& title) const
    {
        for (int i = 0; i < FList->Count(); ++i)
            if (FList->Items()[static_cast<size_t>(i)].sTitle == title) return i;
        return -1;
    }

    std::string FBin;
    std::vector<V> Started;
    V Icons;
    // Shared with the list through its options, so a test can change the answers between two
    // starts.
    std::shared_ptr<TFakeElevation> Elevation = std::make_shared<TFakeElevation>();
    std::unique_ptr<TProgramList> FList;
};

TEST_F(ProgramList, AFolderWithThePanelTheLoaderAndTheViewer)
{
    Install({"qir", "Loader", "qir_viewer"});
    auto& l = Make();
    EXPECT_EQ(Titles(l.ViewEntries(0)), (V{"Viewer ", "Setup", "Reader", "Online"}));
    EXPECT_EQ(Titles(l.ViewEntries(1)), V{"Format"});
    EXPECT_TRUE(l.ViewEntries(3).empty());
    // Three files make seven entries, because the loader alone adds Setup, Reader, Online and
    // Format. The panel and the loader themselves come first and are in none of the views checked
    // above.
    ASSERT_EQ(l.Count(), 7);
    const auto& p = l.Items();
    // Title, file, type, kind, settings node, validated flag, info name, picture.
    // The entries carry the files' own names (the list and the info page show them).
    EXPECT_EQ(p[0].sExe, "qir");
    EXPECT_EQ(p[0].sInfo, "QIR ");
    EXPECT_EQ(p[0].nCfg, 0);
    EXPECT_EQ(p[1].sInfo, "Loader ");
    EXPECT_EQ(p[3].sExe, "Loader");
    EXPECT_EQ(p[3].nLoader, 2);
    EXPECT_EQ(p[3].nCfg, 4);
    EXPECT_EQ(p[3].nVal, 1);
    // The loader's four entries are no programs of their own and have no info name.
    EXPECT_EQ(p[3].sInfo, "");
    EXPECT_EQ(p[3].nIcon, piSETUP);
    EXPECT_EQ(p[4].nIcon, piREADER);
    EXPECT_EQ(p[5].nIcon, piONLINE);
    EXPECT_EQ(p[6].nIcon, piFORMAT);
    // The other entries take their icon from the file.
    EXPECT_EQ(Icons, (V{FBin + "qir", FBin + "Loader", FBin + "qir_viewer"}));
    // The viewer is the third file to ask for an icon: 5 + 3 = 8.
    EXPECT_EQ(p[2].nIcon, 8);
}

TEST_F(ProgramList, DeviceProgramsToolsAndPrototypesInListOrder)
{
    // The files are given in another order than the list expected below, so the order has to come
    // from the list's own rules.
    Install({"qir", "Loader", "qirta_reader", "qirta_set_up", "qirne_set_intern", "qirta_shock", "QirKoda_reader",
             "qir2csv", "qir_cutter", "mytool", "proto_reader", "QirKoda_tool"});
    // Tools as an older installation stored them, with ".exe", and as this one does.
    Tools(cRegStandardTools, {{"qir_cutter.exe", true}, {"qir2csv.exe", false}, {"missing.exe", true},
                              {"QirKoda_tool", true}, {"Format", true}});
    // Only "mytool" adds an entry here: "qir2csv" is already listed as a standard tool, and
    // "../qir.exe" leads out of the program folder.
    Tools(cRegUserTools, {{"mytool.exe", true}, {"qir2csv", true}, {"../qir.exe", true}});
    TRegPrototype proto{};
    // Found in the folder although stored with ".exe". The setup program below is given with a
    // path elsewhere and is not listed.
    proto.ReaderExe = "proto_reader.exe";
    proto.SetupExe = "/usr/bin/proto";
    auto& l = Make(false, false, proto);
    V all;
    for (const auto& p : l.Items()) all.push_back(p.sTitle + "|" + p.sExe + "|" + std::to_string(p.nType));
    EXPECT_EQ(all, (V{"QIR |qir|-1", "Loader |Loader|-1", "Setup|Loader|0", "Reader|Loader|0",
                      "Online|Loader|0", "Format|Loader|1", "QirTa Setup |qirta_set_up|-1",
                      "QirTa Reader |qirta_reader|-1", "QirNe Setup |qirne_set_intern|-1",
                      "Shock|qirta_shock|3", "CARD Reader |QirKoda_reader|3",
                      "Cutter |qir_cutter|1", "Csv |qir2csv|1", "CARD Tool |QirKoda_tool|1",
                      "mytool|mytool|2", "proto_reader|proto_reader|-1"}));
    // The list shows the short title, while the info name keeps the full one.
    EXPECT_EQ(l.Items()[static_cast<size_t>(IndexOf("Shock"))].sInfo, "QirTa Shock ");
    // The converter's value says hidden; the others are shown.
    EXPECT_EQ(Titles(l.ViewEntries(1)), (V{"Format", "Cutter ", "CARD Tool ", "mytool"}));
    // View 3 holds the entries of type 3, while view 1 above mixes the types 1 and 2.
    EXPECT_EQ(Titles(l.ViewEntries(3)), (V{"Shock", "CARD Reader "}));
}

TEST_F(ProgramList, HowEachEntryStarts)
{
    Install({"qir", "Loader", "qir_viewer", "qirta_shock", "qir_cutter"});
    Tools(cRegStandardTools, {{"qir_cutter.exe", true}});
    for (bool bValidated : {false, true}) {
        SCOPED_TRACE(bValidated);
        Started.clear();
        auto& l = Make(false, bValidated);
        for (const char* t : {"Viewer ", "Reader", "Online", "Setup", "Format", "Shock", "Cutter "})
            EXPECT_TRUE(l.StartProgram(IndexOf(t))) << t;
        const std::string loader = FBin + "Loader";
        const V v = bValidated ? V{"v:+"} : V{};
        // Puts the validated flag between the program and its own arguments: Reader becomes Loader
        // v:+ r:s a:0 in a validated installation and Loader r:s a:0 otherwise.
        auto with = [&](const std::string& exe, V rest) {
            V a{exe};
            a.insert(a.end(), v.begin(), v.end());
            a.insert(a.end(), rest.begin(), rest.end());
            return a;
        };
        // Setup, Reader, Online and Format differ only in the "a:" number. Shock has a file of its
        // own but is started through the loader too, while the viewer and the cutter get no
        // arguments, validated or not.
        EXPECT_EQ(Started, (std::vector<V>{{FBin + "qir_viewer"},
                                           with(loader, {"r:s", "a:0"}),
                                           with(loader, {"r:s", "a:1"}),
                                           with(loader, {"r:s", "a:2"}),
                                           with(loader, {"r:s", "a:3"}),
                                           with(loader, {"r:s", "a:4", "t:26118"}),
                                           {FBin + "qir_cutter"}}));
        // Both ends of the range are refused: -1, as IndexOf returns it for an unknown title, and
        // the first index past the list.
        EXPECT_FALSE(l.StartProgram(-1));
        EXPECT_FALSE(l.StartProgram(l.Count()));
        Started.clear();
        EXPECT_TRUE(l.StartLoaderList());
        // The loader's list is started without "v:+" in the validated round as well.
        EXPECT_EQ(Started, (std::vector<V>{{loader, "r:l"}}));
    }
}

TEST_F(ProgramList, TheCardToolStartsWithAdministratorRights)
{
    Install({"QirKoda_tool"});
    Tools(cRegStandardTools, {{"QirKoda_tool.exe", true}});
    // Made as a validated installation, yet the card tool's command lines below carry no "v:+".
    auto& l = Make(false, true);
    const int card = IndexOf("CARD Tool ");
    ASSERT_GE(card, 0);

    Elevation->bAdmin = true;
    EXPECT_TRUE(l.StartProgram(card));
    EXPECT_EQ(Elevation->Direct, (std::vector<V>{{FBin + "QirKoda_tool"}}));
    EXPECT_TRUE(Elevation->Elevated.empty());

    Elevation->bAdmin = false;
    EXPECT_TRUE(l.StartProgram(card));
    EXPECT_EQ(Elevation->Elevated, (std::vector<V>{{FBin + "QirKoda_tool"}}));
    // A refused or cancelled authentication starts nothing.
    Elevation->bAuthOk = false;
    EXPECT_FALSE(l.StartProgram(card));
    // The result tells the way taken: 0 nothing started, 1 started directly by an administrator, 2
    // started after authentication.
    EXPECT_EQ(StartAsAdmin(FBin + "QirKoda_tool", *Elevation), 0);
    Elevation->bAuthOk = true;
    EXPECT_EQ(StartAsAdmin(FBin + "QirKoda_tool", *Elevation), 2);
    Elevation->bAdmin = true;
    EXPECT_EQ(StartAsAdmin(FBin + "QirKoda_tool", *Elevation), 1);
    // The card tool's starts go through the elevation object alone and never reach the ordinary
    // start callback.
    EXPECT_TRUE(Started.empty());
}

TEST_F(ProgramList, PkexecGetsTheToolThroughEnvWithTheDisplayOnly)
{
    // pkexec starts programs with a minimal environment, so env sets the display variables again
    // for the tool's window. The empty WAYLAND_DISPLAY is left out, and HOME and LD_PRELOAD are
    // not carried over to a program with administrator rights.
    EXPECT_EQ(PkexecArgs("/usr/bin/pkexec", "/opt/qir/QirKoda_tool",
                         {{"HOME", "/home/u"}, {"DISPLAY", ":0"}, {"XAUTHORITY", "/home/u/.Xauthority"},
                          {"WAYLAND_DISPLAY", ""}, {"LD_PRELOAD", "/tmp/x.so"}}),
              (V{"/usr/bin/pkexec", "env", "DISPLAY=:0", "XAUTHORITY=/home/u/.Xauthority", "/opt/qir/QirKoda_tool"}));
}

TEST_F(ProgramList, CardRightsFromRemovableDisks)
{
    const std::string sys = Dir() + "/sys/", dev = Dir() + "/dev/";
    fs::create_directories(dev);
    // Imitates the system's folder for a block device, where the file "removable" holds 1 or 0.
    // The device file is made separately, so that its permissions can be varied.
    auto disk = [&](const char* name, const char* removable) {
        fs::create_directories(sys + name);
        std::ofstream(sys + name + "/removable") << removable << "\n";
    };
    disk("sda", "0");
    std::ofstream(dev + "sda") << "";
    // File permissions do not hold root back, so the refusals below could not be seen; a single
    // fixed disk is already enough for a yes.
    if (geteuid() == 0) {
        EXPECT_TRUE(HasCardDeviceRights(sys, dev));
        GTEST_SKIP() << "root has every right";
    }
    EXPECT_FALSE(HasCardDeviceRights(sys, dev)); // a fixed disk does not count
    disk("sdb", "1");
    std::ofstream(dev + "sdb") << "";
    fs::permissions(dev + "sdb", fs::perms::none);
    EXPECT_FALSE(HasCardDeviceRights(sys, dev));
    // Being allowed to read one removable disk is enough.
    fs::permissions(dev + "sdb", fs::perms::owner_read);
    EXPECT_TRUE(HasCardDeviceRights(sys, dev));
    // Taken away so that the yes below can come only from mmcblk0, which counts although its
    // "removable" says 0.
    fs::remove(dev + "sdb");
    disk("mmcblk0", "0");
    std::ofstream(dev + "mmcblk0") << "";
    EXPECT_TRUE(HasCardDeviceRights(sys, dev));
}

TEST_F(ProgramList, ToolChoiceAndVisibilityInTheSettings)
{
    Install({"Loader", "qir2csv", "qir_cutter", "mytool"});
    Tools(cRegStandardTools, {{"qir2csv.exe", true}, {"qir_cutter.exe", false}});
    Tools(cRegUserTools, {{"mytool.exe", true}});
    auto& l = Make();
    std::vector<int> standard, user;
    l.FillToolBoxes(standard, user);
    // The boxes offer hidden tools too: Cutter is stored as false and still appears, while the
    // view below leaves it out.
    EXPECT_EQ(Titles(standard), (V{"Format", "Csv ", "Cutter "}));
    EXPECT_EQ(Titles(user), V{"mytool"});
    EXPECT_EQ(Titles(l.ViewEntries(1)), (V{"Format", "Csv ", "mytool"}));

    // The checks go by position in the two boxes: Format off, Csv and Cutter on, mytool off.
    l.TakeToolChecks({false, true, true}, {false});
    EXPECT_EQ(Titles(l.ViewEntries(1)), (V{"Csv ", "Cutter "}));
    l.WriteVisibility();
    // Stored under the files' own names; the older ".exe" values go.
    TQirRegistry reg;
    V standardNames, userNames;
    reg.OpenKeyRead(cRegStandardTools);
    // The default passed is the opposite of the value expected, so a value that was never written
    // fails the check.
    EXPECT_FALSE(reg.ReadB("Format", true)); // the loader entry by its title
    EXPECT_TRUE(reg.ReadB("qir_cutter", false));
    EXPECT_TRUE(reg.ReadB("qir2csv", false));
    reg.GetValueNames(standardNames);
    reg.CloseKey();
    reg.OpenKeyRead(cRegUserTools);
    EXPECT_FALSE(reg.ReadB("mytool", true));
    reg.GetValueNames(userNames);
    reg.CloseKey();
    // Sorted because the order in which the settings return their names is not part of the check.
    std::sort(standardNames.begin(), standardNames.end());
    EXPECT_EQ(standardNames, (V{"Format", "qir2csv", "qir_cutter"}));
    EXPECT_EQ(userNames, V{"mytool"});

    // The next start reads them back.
    auto& again = Make();
    EXPECT_EQ(Titles(again.ViewEntries(1)), (V{"Csv ", "Cutter "}));
}

TEST_F(ProgramList, ClosingAtExitAsksEveryInfoTitleTwice)
{
    Install({"qir", "Loader", "qir_viewer", "qirta_reader"});
    auto& l = Make();
    V asked;
    // Each question is answered with 1, and four titles asked in two full rounds make 8. The
    // loader's Setup, Reader, Online and Format have no info name and are not asked for.
    EXPECT_EQ(l.CloseSuitePrograms([&](const std::string& t) {
        asked.push_back(t);
        return 1;
    }),
              8);
    EXPECT_EQ(asked, (V{"QIR ", "Loader ", "Viewer ", "QirTa Reader ", "QIR ", "Loader ", "Viewer ", "QirTa Reader "}));
}

TEST_F(ProgramList, TheOemList)
{
    // The last two files belong to the other product line: they are in the folder, and one even
    // has a visibility value, but the list expected below leaves both out.
    Install({"JovFyn", "fyn_loader", "fyn_viewer", "fyn_reader", "fyncsv", "qir_viewer", "qir2csv"});
    Tools(cRegStandardTools, {{"qir2csv.exe", true}});
    auto& l = Make(true);
    V all;
    for (const auto& p : l.Items()) all.push_back(p.sTitle + "|" + p.sExe + "|" + std::to_string(p.nType));
    EXPECT_EQ(all, (V{"JOV-FYN |JovFyn|-1", "Loader |fyn_loader|-1", "Viewer |fyn_viewer|0",
                      "Setup|fyn_loader|0", "Reader|fyn_loader|0", "Online|fyn_loader|0",
                      "Format|fyn_loader|1", "Reader |fyn_reader|-1", "Csv |fyncsv|1"}));
    EXPECT_EQ(l.Items()[4].nIcon, piREADER_OEM);
    EXPECT_EQ(l.Items()[3].nIcon, piSETUP_OEM);
    // Entry 4 is the loader's Reader. It gets the same arguments as in the standard list; only the
    // loader's file name differs.
    EXPECT_TRUE(l.StartProgram(4));
    EXPECT_EQ(Started, (std::vector<V>{{FBin + "fyn_loader", "r:s", "a:0"}}));
}

TEST(ToolTitles, KnownFilesOnlyAndCaseMatters)
{
    // A known file gives its title with or without ".exe". An unknown one gives an empty text, and
    // so does a known name written in capitals.
    EXPECT_EQ(ToolTitle("qir2csv.exe"), "Csv ");
    EXPECT_EQ(ToolTitle("QirKoda_tool.exe"), "CARD Tool ");
    EXPECT_EQ(ToolTitle("qir2mat.exe"), "Matlab ");
    EXPECT_EQ(ToolTitle("qir2mat"), "Matlab "); // the file's own name
    EXPECT_EQ(ToolTitle("qir_dtime"), "DTime "); // as its window's title names it
    EXPECT_EQ(ToolTitle("QIR2CSV.EXE"), "");
    EXPECT_EQ(ToolTitle("mytool.exe"), "");
}

} // namespace
