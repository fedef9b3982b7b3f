/*
 * Checks the way of settings between the process-wide Reg records, the store file and the
 * installation's ini files. Tests either flush values into a TRegistryStore and call ReadSettings,
 * or fill the records, call WriteSettings and look into the store again. The program name passed
 * in decides which sections are read or written. A store object holds what it loaded, so values
 * must be flushed before ReadSettings can see them, and results are checked through a newly loaded
 * store.
 */
#include "foundation/uQirReg1V0.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "foundation/tests/FileSizeLimit.h"
#include "foundation/tests/TempSettings.h"
#include "foundation/uAtomicFileTexts.h"
#include "foundation/uFormat.h"
#include "foundation/uInstallConfig.h"
#include "foundation/uRegistryStore.h"
#include "foundation/uWinTools1V4.h"

namespace fs = std::filesystem;

namespace {

class Settings : public TTempSettings {
protected:
    // Loads a new copy at each call, so it shows what has reached the file by then.
    TRegistryStore Store() const
    {
        TRegistryStore s(RegRoot());
        s.Load();
        return s;
    }
    // Every "key/value" the store holds.
    std::set<std::string> Written() const
    {
        std::set<std::string> r;
        TRegistryStore s = Store();
        // The list is result and work queue in one: the loop appends the children of each key
        // while it walks on, until no key adds more. It goes by index because push_back may move
        // the elements. The root is the empty name, so its values come out as "/Comport", others
        // as "reader/FileMode".
        std::vector<std::string> keys{""};
        for (size_t i = 0; i < keys.size(); ++i) {
            for (const auto& k : s.KeyNames(keys[i])) keys.push_back(keys[i].empty() ? k : keys[i] + "\\" + k);
            for (const auto& v : s.ValueNames(keys[i])) r.insert(keys[i] + "/" + v);
        }
        return r;
    }
};

TEST_F(Settings, EmptyStoreGivesEveryDefault)
{
    // Two records are spoiled first, so the checks show that reading sets the defaults and does
    // not just leave what was there.
    RegCommon.sRegPort = "changed";
    RegQirTaSetup.Rec5 = 7;
    ReadSettings("qir.exe");
    EXPECT_EQ(RegCommon.sRegPort, "COM1");
    EXPECT_EQ(RegCommon.iRegPortSearch, 2);
    EXPECT_EQ(RegCommon.iRegLanguage, -1);
    EXPECT_TRUE(RegCommon.bRegCheckRange);
    EXPECT_EQ(RegCommon.iRegIntern, 0);
    EXPECT_EQ(RegCommon.sRegFileExt, ".qir");
    EXPECT_EQ(RegCommon.sRegTemplateExt, ".qis");
    EXPECT_EQ(RegCommon.sRegValReportFirma, "Qir Electronics GmbH");
    EXPECT_EQ(RegPrototype.VersionPC, -1);
    EXPECT_EQ(RegReader.FileMode, 1);
    EXPECT_EQ(RegReader.OutputMode, 2);
    EXPECT_EQ(RegOnline.Rate, 1000);
    EXPECT_TRUE(RegOnline.ScreenFull);
    EXPECT_EQ(RegOnline.ScreenWidth, -1);
    EXPECT_TRUE(RegViewer.bRegViewerScreenFull);
    // One second as a fraction of a day.
    EXPECT_DOUBLE_EQ(RegResample.Period, 1.0 / 86400.0);
    EXPECT_TRUE(RegResample.Empty);
    EXPECT_DOUBLE_EQ(RegAwd.Limit, 10.0);
    EXPECT_EQ(RegZebSetup.MeasRate2, 1);
    EXPECT_EQ(RegZebSetup.MeasRateSec, 1);
    EXPECT_TRUE(RegZebSetup.RecCH6);
    EXPECT_EQ(RegQirPeBSetup.Rec5, 1);
    EXPECT_EQ(RegQirWeSetup.RecRate2, 1);
    EXPECT_TRUE(RegQirWeSetup.RecLED);
    EXPECT_EQ(RegQirTaSetup.Rec4, 1);
    EXPECT_EQ(RegQirTaSetup.Rec5, 0); // QirTa's Rec4b, Rec4c and Rec5 start at 0
    EXPECT_EQ(RegQirXaOnline.Rate, 1000);
    // the data folder falls back to the documents folder, created
    EXPECT_EQ(RegCommon.sRegFileDir, Dir() + "/home/Documents/QIR/data/");
    EXPECT_TRUE(fs::is_directory(RegCommon.sRegFileDir));
    // the template to the program's own name with the template extension
    EXPECT_EQ(RegCommon.sRegTemplateFile, fs::path(ExeName()).replace_extension(".qis").string());
    EXPECT_TRUE(Written().empty()); // reading writes nothing
}

TEST_F(Settings, WrongTypeGivesTheDefaultAndFloatsFollowTheirRules)
{
    {
        TRegistryStore s(RegRoot());
        s.Load();
        s.SetString("", "Language", "1");     // string where an integer belongs
        s.SetInteger("", "Comport", 3);       // integer where a string belongs
        s.SetString("", "CheckRange", "0");   // string where a Boolean belongs
        s.SetInteger("\\qir_resample.exe", "Period", 5); // floats are never numeric values
        // Two failures end differently: a value of the wrong type gives the default, as Period
        // does, while a string that is no number gives 0, not the default 10.
        s.SetString("\\qir2awd.exe", "Limit", "zehn"); // not a number: 0
        // The leading blank must be accepted, though a blank alone is no number.
        s.SetString("\\qir2awd.exe", "Gain", " 2.50000000000000E+0000"); // written by the Windows suite
        s.SetInteger("", "intern", 42);
        // An existing folder is taken as it is stored, without the closing slash that the default
        // folder has.
        s.SetString("", "FileDir", Dir());
        ASSERT_TRUE(s.Flush());
    }
    ReadSettings("qir.exe");
    EXPECT_EQ(RegCommon.iRegLanguage, -1);
    EXPECT_EQ(RegCommon.sRegPort, "COM1");
    EXPECT_TRUE(RegCommon.bRegCheckRange);
    EXPECT_DOUBLE_EQ(RegResample.Period, 1.0 / 86400.0);
    EXPECT_EQ(RegAwd.Limit, 0.0);
    EXPECT_EQ(RegAwd.Gain, 2.5);
    EXPECT_EQ(RegAwd.Select, 1); // missing: default
    EXPECT_EQ(RegCommon.iRegIntern, 42);
    EXPECT_EQ(RegCommon.sRegFileDir, Dir()); // an existing folder stays
}

TEST_F(Settings, FloatTextForm)
{
    // The form has one digit before the point, at least one after it, and a signed exponent of
    // four digits, so 45123.75 becomes 4.512375E+0004. The digits must suffice to read back
    // exactly the same double, which the loop checks without a tolerance.
    struct {
        double v;
        const char* text;
    } cases[] = {
        {0.0, "0.0E+0000"},
        {10.0, "1.0E+0001"},
        {-2.5, "-2.5E+0000"},
        {1.0 / 86400.0, "1.1574074074074073E-0005"},
        {45123.75, "4.512375E+0004"},
        {1e-300, "1.0E-0300"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatToRegStr("0", c.v), c.text);
        EXPECT_EQ(RegStrToFloat(c.text, -1), c.v) << c.text;
    }
    // As a double, 0.1f would be 0.10000000149011612; the text must carry the few digits that
    // identify the Single.
    EXPECT_EQ(FloatToRegStr("0", 0.1f), "1.0E-0001"); // a Single with its own digits
    // A NaN has no text form, so the first argument is returned.
    EXPECT_EQ(FloatToRegStr("x", std::nan("")), "x");
    // Each of these must give the fallback passed in. C's strtod would take inf, nan and 0x10 and
    // would read 1.5x up to the x, so the check has to be stricter than that; 1e999 is well formed
    // but too large for a double.
    for (const char* bad : {"", "1,5", "1.5x", "inf", "nan", "0x10", "1e999", " "})
        EXPECT_EQ(RegStrToFloat(bad, -7), -7) << bad;
    EXPECT_EQ(RegStrToFloat("+1.5", 0), 1.5);
    EXPECT_EQ(RegStrToFloat("3", 0), 3.0);
}

TEST_F(Settings, WrittenFloatsReadBackAsTheirValue)
{
    RegResample.Period = 2.0 / 86400.0;
    RegResample.Empty = false;
    WriteSettings("qir_resample.exe");
    EXPECT_EQ(Store().GetValue("\\qir_resample.exe", "Period")->sData, "2.3148148148148147E-0005");
    RegQirWeSetup.Limit_Value[14] = 123.8f;
    RegQirWeSetup.RecStartTime = 45123.123456789;
    WriteSettings("qirwe_set_up.exe");
    // Clears the records, so that the values checked below can only come from the file.
    SetDefaultSettings();
    // Period and Empty are checked before the next read, because ReadSettings puts sections that
    // do not belong to the given name back to their defaults.
    ReadSettings("qir_resample.exe");
    EXPECT_EQ(RegResample.Period, 2.0 / 86400.0);
    EXPECT_FALSE(RegResample.Empty);
    ReadSettings("qirwe_set_up.exe");
    EXPECT_EQ(RegQirWeSetup.Limit_Value[14], 123.8f);
    EXPECT_EQ(RegQirWeSetup.RecStartTime, 45123.123456789);
    EXPECT_EQ(Store().GetValue("\\qirwe_set_up.exe", "Limit_Value14")->sData, "1.238E+0002");
}

TEST_F(Settings, WindowSizeFallsBackToFullScreen)
{
    // A fixed screen keeps the result independent of the machine. The limits are inclusive:
    // 1920x1080 fits, while 1921 in width or 1081 in height does not.
    SetScreenSize(1920, 1080);
    // In the failing rows only one side is bad, which shows that one alone is enough to bring back
    // full screen, although 0 is stored for ScreenFull.
    struct {
        int w, h;
        bool full;
    } cases[] = {{10, 500, true}, {800, 19, true}, {1921, 600, true}, {800, 1081, true}, {800, 600, false},
                 {1920, 1080, false}};
    for (const auto& c : cases) {
        {
            TRegistryStore s(RegRoot());
            s.Load();
            s.SetInteger("\\online", "ScreenFull", 0);
            s.SetInteger("\\online", "ScreenWidth", c.w);
            s.SetInteger("\\online", "ScreenHeight", c.h);
            ASSERT_TRUE(s.Flush());
        }
        ReadSettings("online");
        EXPECT_EQ(RegOnline.ScreenFull, c.full) << c.w << "x" << c.h;
        if (!c.full) {
            EXPECT_EQ(RegOnline.ScreenWidth, c.w);
        }
    }
    // sizes are not read at all while full screen is stored
    {
        TRegistryStore s(RegRoot());
        s.Load();
        // The 1920x1080 of the last case is still in the file, so the -1 below shows that it was
        // passed over.
        s.SetInteger("\\online", "ScreenFull", 1);
        ASSERT_TRUE(s.Flush());
    }
    ReadSettings("online");
    EXPECT_EQ(RegOnline.ScreenWidth, -1);
    // Lifts the size limit again for the tests that follow.
    SetScreenSize(INT_MAX, INT_MAX);
}

TEST_F(Settings, SectionsAreReadOnlyForTheirNames)
{
    {
        TRegistryStore s(RegRoot());
        s.Load();
        // The stored values differ from what the records hold when their section is not read;
        // FileMode, for one, defaults to 1.
        s.SetInteger("\\reader", "FileMode", 0);
        s.SetInteger("\\qir_viewer.exe", "Extended", 1);
        s.SetInteger("\\qir2csv.exe", "iListSeparator", 3);
        s.SetString("\\Prototype", "SetupExe", "proto.exe");
        s.SetString("", "Comport", "ttyUSB0");
        ASSERT_TRUE(s.Flush());
    }
    // Program names are matched with regard to case, unlike key names in the store: "Reader" reads
    // no section of its own. "qir.exe" reads the reader and viewer sections but not the csv one.
    struct {
        const char* name;
        bool reader, viewer, csv;
    } cases[] = {{"reader", true, false, false},       {"qir.exe", true, true, false},
                 {"qir2csv.exe", false, false, true},  {"qir_viewer.exe", false, true, false},
                 {"Reader", false, false, false},      {"qir_cutter.exe", false, false, false}};
    for (const auto& c : cases) {
        ReadSettings(c.name);
        // The order of the cases matters here: "qir.exe" has just read FileMode 0, so
        // "qir2csv.exe" passes only if reading also resets the sections it does not load.
        EXPECT_EQ(RegReader.FileMode == 0, c.reader) << c.name;
        EXPECT_EQ(RegViewer.bRegViewerExtended, c.viewer) << c.name;
        EXPECT_EQ(RegCsv.iListSeparator == 3, c.csv) << c.name;
        EXPECT_EQ(RegCommon.sRegPort, "ttyUSB0") << c.name; // root and prototype always
        EXPECT_EQ(RegPrototype.SetupExe, "proto.exe") << c.name;
    }
}

TEST_F(Settings, EachProgramWritesOnlyWhatItOwns)
{
    // What a program reads and what it writes differ: "reader" reads FileMode but writes only
    // MultipleQir, and FileMode is written by "qir.exe". An empty set means that the name writes
    // nothing at all.
    struct {
        const char* name;
        std::set<std::string> written;
    } cases[] = {
        {"reader", {"reader/MultipleQir"}},
        {"Loader.exe", {"/Comport", "/ComportDevice"}},
        {"online", {"online/Rate", "online/ScreenFull", "online/ScreenWidth", "online/ScreenHeight"}},
        {"qirxa_online.exe", {"qirxa_online.exe/Rate", "qirxa_online.exe/BackupFile", "qirxa_online.exe/ScreenFull"}},
        {"qir_cutter.exe", {}},
        {"qirka_set_up.exe", {}},
        {"qir_resample.exe", {"qir_resample.exe/Period", "qir_resample.exe/Empty"}},
        {"qir.exe",
         {"/Comport", "/ComportSearch", "/FileDir", "/TemplateFile", "/ShowTools", "/Language", "/ValReportFirma",
          "/ValAuditDir",
          "reader/FileMode", "reader/OutputMode", "online/Rate", "online/ScreenFull", "online/ScreenWidth",
          "online/ScreenHeight", "online/Autostart", "online/ShowServerError", "online/Port",
          "qirxa_online.exe/Rate", "qirxa_online.exe/BackupFile", "qirxa_online.exe/ScreenFull"}},
    };
    for (const auto& c : cases) {
        // Values of the previous name would otherwise stay in the store and be counted for this
        // one.
        fs::remove_all(Dir() + "/config");
        SetDefaultSettings();
        RegOnline.ScreenFull = false; // sizes are written only then
        RegOnline.ScreenWidth = 800;
        RegOnline.ScreenHeight = 600;
        WriteSettings(c.name);
        EXPECT_EQ(Written(), c.written) << c.name;
    }
    // the set-up and viewer sections are written whole by their programs
    fs::remove_all(Dir() + "/config");
    WriteSettings("qirta_set_up.exe");
    std::set<std::string> ta = Written();
    // 17 single values and four groups of 16 make 81; the groups count from 0, so 15 is the last
    // number.
    EXPECT_EQ(ta.size(), 17u + 4 * 16u);
    EXPECT_TRUE(ta.count("qirta_set_up.exe/Limit_ValueH15"));
    EXPECT_FALSE(ta.count("qirta_set_up.exe/Peak1"));
    fs::remove_all(Dir() + "/config");
    WriteSettings("qir_viewer.exe");
    EXPECT_EQ(Written().size(), 11u); // File0..File9 and ScreenFull, not "Extended"
}

TEST_F(Settings, PrototypeRootFromIniBesideTheProgram)
{
    // The folder is passed in, so the file can lie in the temporary directory and not beside the
    // real test program.
    const std::string exeDir = Dir() + "/bin";
    fs::create_directories(exeDir);
    EXPECT_EQ(ChooseRegRoot(false, exeDir), cRegRootNormal); // no file
    // Without a Key line the prototype is called "unknown", but an empty Key leads to the normal
    // root. Section and key names are matched without regard to case, and blanks around the equals
    // sign are dropped. The root becomes a path on disk, so a key with slashes, backslashes or
    // dots that lead upwards is refused and gives the normal root too.
    struct {
        const char* ini;
        std::string root;
    } cases[] = {
        {"[Settings]\nOther=1\n", std::string(cRegRootPrototypes) + "unknown"},
        {"[settings]\nkey = Lab_2.v-1\n", std::string(cRegRootPrototypes) + "Lab_2.v-1"},
        {"[Settings]\nKey=../../etc\n", cRegRootNormal},
        {"[Settings]\nKey=a\\b\n", cRegRootNormal},
        {"[Settings]\nKey=\n", cRegRootNormal},
    };
    for (const auto& c : cases) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // ChooseRegRoot reads it, and each case replaces the one before.
        std::ofstream(exeDir + "/qir_reg.ini") << c.ini;
        EXPECT_EQ(ChooseRegRoot(false, exeDir), c.root) << c.ini;
        EXPECT_EQ(ChooseRegRoot(true, exeDir), cRegRootValidated); // the validated edition ignores the file
    }
    // settings then go below the prototype root
    std::ofstream(exeDir + "/qir_reg.ini") << "[Settings]\n";
    SetRegRoot(ChooseRegRoot(false, exeDir));
    RegReader.MultipleQir = true;
    WriteSettings("reader");
    TRegistryStore proto(std::string(cRegRootPrototypes) + "unknown");
    proto.Load();
    EXPECT_EQ(proto.FileName(), Dir() + "/config/Software/Tavorindo/Qir_Prototypes/unknown.ini");
    EXPECT_EQ(proto.GetValue("\\reader", "MultipleQir")->iData, 1u);
    // The normal store must not even be created while a prototype root is set.
    EXPECT_FALSE(fs::exists(TRegistryStore::FileNameOf(cRegRootNormal)));
}

TEST_F(Settings, InstallationFirstStartUpdateAndToolLists)
{
    const std::string ini = Dir() + "/qir.ini";
    std::ofstream(ini) << "[Settings]\nInstallation=3\nLanguage=1\n[Prototype]\nVersionPC=5\nSetupExe=p_set_up.exe\n"
                          "[StandardTools]\nqir_viewer.exe=1\nqir_cutter.exe=0\nqir2csv.exe=yes\n";
    SetInstallationIniFile(ini);
    bool protoChanged = false;
    // The result is 2 for a first installation, 1 for an update and 0 when nothing is to be done;
    // the argument reports separately whether the prototype changed.
    EXPECT_EQ(CheckInstallation(protoChanged), 2); // nothing installed yet
    EXPECT_TRUE(protoChanged);
    EXPECT_EQ(InstallationIniLanguage(), 1);
    {
        // Stands for an earlier installation. The scope ends before ApplyInstallation works on the
        // same key.
        TQirRegistry reg;
        reg.OpenKeyWrite("\\qir.exe\\StandardTools");
        reg.WriteB("qir_cutter.exe", true); // the user's choice
        reg.WriteB("old_tool.exe", true);   // no longer in the list
    }
    // The mode is the caller's to give: 1 treats this as an update although the check said 2, and
    // so keeps stored choices.
    ApplyInstallation(true, true, 1);
    EXPECT_EQ(CheckInstallation(protoChanged), 0);
    EXPECT_FALSE(protoChanged);
    TQirRegistry reg;
    reg.OpenKeyRead("\\qir.exe\\StandardTools");
    // The default passed to ReadB is in each case the opposite of the expected value, so a missing
    // value would fail the test.
    EXPECT_TRUE(reg.ReadB("qir_viewer.exe", false));
    EXPECT_TRUE(reg.ReadB("qir_cutter.exe", false)); // kept in an update
    EXPECT_FALSE(reg.ReadB("qir2csv.exe", true));    // only "1" is true
    std::vector<std::string> names;
    reg.GetValueNames(names);
    // The three names of the ini list; old_tool.exe, which the list lacks, has been removed.
    EXPECT_EQ(names.size(), 3u);
    reg.OpenKeyRead("\\Prototype");
    EXPECT_EQ(reg.ReadI("VersionPC", -1), 5);
    EXPECT_EQ(reg.ReadS("SetupExe", ""), "p_set_up.exe");
    reg.CloseKey();
    ApplyInstallation(false, false, 2); // first installation: the ini list wins
    TQirRegistry reg2;
    reg2.OpenKeyRead("\\qir.exe\\StandardTools");
    EXPECT_FALSE(reg2.ReadB("qir_cutter.exe", true));
    // another version installed before: an update
    WriteInstalledVersion("0.99.00", 3);
    EXPECT_EQ(CheckInstallation(protoChanged), 1);
    SetInstallationIniFile("");
}

// This build's qir.ini names the tools by their files ("qir2csv"); an older
// installation stored "qir2csv.exe". An update keeps the user's choice under
// the new name, a first installation takes the list's; no ".exe" value stays.
TEST_F(Settings, ToolListsOfAnOlderInstallationTakeTheFileNames)
{
    const std::string ini = Dir() + "/qir.ini";
    std::ofstream(ini) << "[StandardTools]\nFormat=1\nqir2csv=1\nqir_cutter=1\n";
    SetInstallationIniFile(ini);
    // The second pass starts from what the first one left, so the old ".exe" value is written
    // again each time.
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        {
            TQirRegistry reg;
            reg.OpenKeyWrite("\\qir.exe\\StandardTools");
            reg.WriteB("qir2csv.exe", false); // hidden by the user
            reg.WriteB("qir_cutter", true);
        }
        ApplyInstallation(false, false, mode);
        TQirRegistry reg;
        reg.OpenKeyRead("\\qir.exe\\StandardTools");
        std::vector<std::string> names;
        reg.GetValueNames(names);
        // Sorted so that the check does not rest on the order in which the names are returned.
        // "qir2csv" comes before "qir_cutter" because the character 2 sorts before the underscore.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"Format", "qir2csv", "qir_cutter"}));
        // An update (1) carries the hidden state over from "qir2csv.exe", so false is expected; a
        // first installation (2) takes 1 from the list. The default is the opposite of the
        // expected value in both modes, so a value that was not stored cannot pass.
        EXPECT_EQ(reg.ReadB("qir2csv", mode == 1), mode == 2);
        EXPECT_TRUE(reg.ReadB("qir_cutter", false));
    }
    SetInstallationIniFile("");
}

TEST_F(Settings, InternalModeComparesWithTheInstallationCode)
{
    const std::string ini = Dir() + "/qir_install.ini";
    std::ofstream(ini) << "[Access]\nInternCode=1234\n";
    SetInstallConfigFile(ini);
    RegCommon.iRegIntern = 1234;
    EXPECT_TRUE(IsInternalMode());
    RegCommon.iRegIntern = 1235;
    EXPECT_FALSE(IsInternalMode());
    // 0 is also the default of iRegIntern. If a missing code counted as 0, a user who never
    // entered one would be in internal mode.
    SetInstallConfigFile(Dir() + "/missing.ini"); // without the file the mode is unavailable
    RegCommon.iRegIntern = 0;
    EXPECT_FALSE(IsInternalMode());
    SetInstallConfigFile("");
}

} // namespace

// A change that cannot be saved (a full disk: a file size limit) is said once,
// with the store's file and the system's reason; the old store stays as it was.
TEST_F(Settings, AChangeThatCannotBeSavedIsSaidOnceWithItsReason)
{
    // A first save that succeeds gives the old store, whose bytes are compared at the end.
    RegResample.Period = 1.0 / 24;
    WriteSettings("qir_resample.exe");
    const std::string file = Store().FileName();
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep the compiler from taking this line for a function declaration.
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(before.empty());
    // Half the old size is too small for the new store, which is about as long, so writing must
    // fail. The lambda's result arrives in said: 0 is success, 2 a wrong text, and 10 plus the
    // count a wrong number of reports.
    const int said = InChildWithFileSizeLimit(before.size() / 2, [] {
        std::vector<std::string> texts;
        SetSettingsNotSavedReport([&](const std::string& s) { texts.push_back(s); });
        // The period has to differ from the saved one, so that there is a change to write.
        RegResample.Period = 1.0 / 1440;
        WriteSettings("qir_resample.exe");
        WriteSettings("qir.exe");
        const std::string file = TRegistryStore(RegRoot()).FileName();
        // Two calls of WriteSettings, two reports: "qir.exe" writes many values but must complain
        // only once.
        if (texts.size() != 2) return 10 + static_cast<int>(texts.size());
        for (const std::string& t : texts) {
            // The reason in the words the process gives it now (an earlier test may have chosen a language).
            const bool reason = t.find(std::strerror(EFBIG)) != std::string::npos || HasSystemReason(t, EFBIG);
            // rfind from position 0 tests the beginning only. Formatting with an empty reason
            // gives the fixed part with the file name, which each report must start with.
            if (t.rfind(Format(rsSettingsNotSaved, {file, ""}), 0) != 0 || !reason) {
                std::fprintf(stderr, "%s\n", t.c_str());
                return 2;
            }
        }
        return 0;
    });
    EXPECT_EQ(said, 0);
    std::ifstream again(file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);
    // A failed save may leave nothing behind in the folder but the store and its lock file, so a
    // half-written temporary file would be found here.
    for (const auto& e : fs::directory_iterator(fs::path(file).parent_path()))
        EXPECT_TRUE(e.path() == file || e.path().filename().string() == fs::path(file).filename().string() + ".lock")
            << e.path();
}
