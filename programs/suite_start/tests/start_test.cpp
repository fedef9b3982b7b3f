// The built programs as a shell user meets them: on a machine without a
// display each says what it needs and ends with a documented code instead of
// aborting in the platform plugin; "--help" prints how it is started, with or
// without a display; a file tool given parameters that are no complete
// command line prints its command lines and ends with the bad-argument code;
// a usage that cannot be written is a failure; a command line's messages are
// in the chosen language.
#include "foundation/tests/ChildProcess.h"
#include "foundation/tests/NonRegularFiles.h"
#include "foundation/tests/TempDir.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using V = std::vector<std::string>;

struct TProgram {
    const char* sName;
    bool bFileTool;
};

// All 33 programs that open a window.
const TProgram cPrograms[] = {
    {"Loader", false},        {"QirKoda_reader", false}, {"QirKoda_tool", false},  {"QirZeb_reader", false},
    {"QirZeb_set_up", false}, {"qir", false},            {"qir2csv", true},        {"qir2mat", true},
    {"qir_calc", true},       {"qir_concat", false},     {"qir_cutter", true},     {"qir_dtime", false},
    {"qir_resample", true},   {"qir_viewer", false},     {"qirka_format", false},  {"qirka_online", false},
    {"qirka_reader", false},  {"qirka_set_up", false},   {"qirpeb_online", false}, {"qirpeb_reader", false},
    {"qirpeb_set_up", false}, {"qirsu_online", false},   {"qirsu_reader", false},  {"qirsu_set_up", false},
    {"qirta_online", false},  {"qirta_reader", false},   {"qirta_set_up", false},  {"qirta_shock", false},
    {"qirwe_online", false},  {"qirwe_reader", false},   {"qirwe_set_up", false},  {"qirxa_online", false},
    {"qirxa_set_up", false},
};

std::string ReadText(const std::string& sFile)
{
    std::ifstream in(sFile, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ProgramStart : public ::testing::Test {
protected:
    struct TRun {
        int nExit;
        std::string sOut, sErr;
    };
    // Runs a program with private settings; without a display unless
    // sPlatform names one (Env's entries replace these).
    // sOutFile: where its standard output goes instead.
    TRun Run(const std::string& sName, const V& Params, const std::string& sPlatform = "",
             const std::string& sOutFile = "", const V& Env = {})
    {
        V args{std::string(QIR_BIN_DIR) + "/" + sName};
        args.insert(args.end(), Params.begin(), Params.end());
        const std::string out = sOutFile.empty() ? FTmp.Path() + "out.txt" : sOutFile;
        const std::string err = FTmp.Path() + "err.txt";
        V env;
        for (const std::string& e : V{"QIR_CONFIG_HOME=" + FTmp.Path() + "config", "XDG_RUNTIME_DIR=" + FTmp.Path(),
                                      "DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=" + sPlatform}) {
            const std::string name = e.substr(0, e.find('=') + 1);
            if (std::none_of(Env.begin(), Env.end(), [&](const std::string& o) { return o.rfind(name, 0) == 0; }))
                env.push_back(e);
        }
        env.insert(env.end(), Env.begin(), Env.end());
        const pid_t pid = SpawnQuiet(args, env, out, err);
        TRun r{pid > 0 ? WaitExit(pid, 60000) : -3, {}, {}};
        r.sOut = sOutFile.empty() ? ReadText(out) : std::string();
        r.sErr = ReadText(err);
        return r;
    }
    // The loader's list begins with its four column heads.
    static bool ListHeads(const std::string& sOut)
    {
        const std::string first = sOut.substr(0, sOut.find('\n'));
        return std::count(first.begin(), first.end(), '\t') == 3;
    }
    static std::string NoDisplayLine(const std::string& sName)
    {
        return sName + ": needs a graphical display (DISPLAY or WAYLAND_DISPLAY is not set)\n";
    }
    TTempDir FTmp;
};

// Also where QT_QPA_PLATFORM names the X platform (as some desktop profiles and
// remote sessions set it) and no display is there.
TEST_F(ProgramStart, WithoutADisplayEveryProgramSaysWhatItNeeds)
{
    for (const char* platform : {"", "xcb"})
    for (const TProgram& p : cPrograms) {
        SCOPED_TRACE(std::string(p.sName) + " " + platform);
        const TRun r = Run(p.sName, {}, platform);
        EXPECT_EQ(r.nExit, 2);
        EXPECT_EQ(r.sErr.rfind(NoDisplayLine(p.sName), 0), 0u) << r.sErr;
        // A file tool names its command lines as well, a window program nothing more.
        if (p.bFileTool) {
            EXPECT_NE(r.sErr.find("usage: " + std::string(p.sName) + " "), std::string::npos) << r.sErr;
        } else {
            EXPECT_EQ(r.sErr, NoDisplayLine(p.sName));
        }
        EXPECT_EQ(r.sOut, "");
    }
}

// A display that is named but cannot be reached, or a platform that is not
// there, is no display either: the line says which, and a command-line job
// runs without one ("Loader r:l" lists the ports and ends).
TEST_F(ProgramStart, ADisplayThatCannotBeHadIsNamedInTheLine)
{
    int x = 190; // a display number no X server here serves
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(x))) ++x;
    const std::string display = ":" + std::to_string(x);
    struct TCase {
        const char* sPlatform;
        V env;
        std::string sReason;
    };
    const TCase cases[] = {
        {"", {"DISPLAY=" + display}, "the display \"" + display + "\" cannot be reached"},
        {"xcb", {"DISPLAY=" + display}, "the display \"" + display + "\" cannot be reached"},
        {"nosuch", {}, "the platform \"nosuch\" is not installed"},
    };
    for (const TCase& c : cases) {
        for (const char* name : {"qir", "qir_viewer", "qir2csv", "Loader"}) {
            SCOPED_TRACE(std::string(name) + " " + c.sPlatform + " " + c.sReason);
            const TRun r = Run(name, {}, c.sPlatform, "", c.env);
            EXPECT_EQ(r.nExit, 2);
            EXPECT_EQ(r.sErr.rfind(std::string(name) + ": needs a graphical display (" + c.sReason + ")\n", 0), 0u)
                << r.sErr;
        }
        SCOPED_TRACE(std::string("Loader r:l ") + c.sPlatform);
        const TRun r = Run("Loader", {"r:l"}, c.sPlatform, "", c.env);
        EXPECT_EQ(r.nExit, 0) << r.sErr;
        EXPECT_TRUE(ListHeads(r.sOut)) << r.sOut;
    }
    // Where QT_QPA_PLATFORM names the X platform and there is no display.
    const TRun r = Run("Loader", {"r:l"}, "xcb");
    EXPECT_EQ(r.nExit, 0) << r.sErr;
    EXPECT_TRUE(ListHeads(r.sOut)) << r.sOut;
}

TEST_F(ProgramStart, HelpPrintsTheUsageWithAndWithoutADisplay)
{
    for (const TProgram& p : cPrograms) {
        for (const char* platform : {"", "offscreen"}) {
            for (const char* help : {"--help", "-h"}) {
                SCOPED_TRACE(std::string(p.sName) + " " + help + " " + platform);
                const TRun r = Run(p.sName, {help}, platform);
                EXPECT_EQ(r.nExit, 0);
                EXPECT_EQ(r.sOut.rfind("usage: " + std::string(p.sName), 0), 0u) << r.sOut;
                // A window program's is one line.
                if (!p.bFileTool) {
                    EXPECT_EQ(std::count(r.sOut.begin(), r.sOut.end(), '\n'), 1) << r.sOut;
                }
                EXPECT_EQ(r.sErr, "");
            }
        }
    }
}

// "--help" names every switch the program reads at its start (the port
// search's "p:" and "n:" wherever a program searches the ports).
TEST_F(ProgramStart, HelpNamesEverySwitchTheProgramReads)
{
    const V port = {"p:<port>", "n:<description>"};
    const auto with = [](V a, const V& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::pair<const char*, V> cases[] = {
        {"Loader", {"r:s", "r:l", "a:", "t:"}},
        {"QirKoda_reader", {"t:matlab", "d:", "f:"}},
        {"QirKoda_tool", {"d:y", "s:"}},
        {"QirZeb_reader", {"r:y", "p:<port>", "b:l"}},
        {"QirZeb_set_up", {"r:s", "r:o", "p:<port>", "t:n"}},
        {"qir2csv", {"q:y"}},
        {"qir_calc", {"-i:", "-o:", "-t:"}},
        {"qirka_format", {"p:<port>"}},
        {"qirka_online", {"r:y", "p:<port>", "-t"}},
        {"qirka_reader", {"r:y", "p:<port>"}},
        {"qirka_set_up", {"r:y", "p:<port>", "n:", "d:"}},
        {"qirpeb_online", with({"r:o"}, port)},
        {"qirpeb_reader", with({"r:r", "b:l"}, port)},
        {"qirpeb_set_up", with({"r:s", "r:f", "r:d"}, port)},
        {"qirsu_online", with({"r:o"}, port)},
        {"qirsu_reader", with({"r:r", "b:l"}, port)},
        {"qirsu_set_up", with({"r:s", "r:f", "r:d"}, port)},
        {"qirta_online", with({"r:o"}, port)},
        {"qirta_reader", with({"r:r", "b:l"}, port)},
        {"qirta_set_up", with({"r:s", "r:f", "r:d"}, port)},
        {"qirta_shock", with({"r:y", "r:d"}, port)},
        {"qirwe_online", with({"r:o"}, port)},
        {"qirwe_reader", with({"r:r", "b:l"}, port)},
        {"qirwe_set_up", with({"r:s", "r:o", "r:f", "r:d"}, port)},
        {"qirxa_online", with({"r:o"}, port)},
        {"qirxa_set_up", with({"r:y", "r:d"}, port)},
    };
    for (const auto& [name, switches] : cases) {
        const TRun r = Run(name, {"--help"});
        for (const std::string& sw : switches) EXPECT_NE(r.sOut.find(sw), std::string::npos) << name << " " << sw << ": " << r.sOut;
    }
}

// A usage that cannot be written (a full disk) is a failure, said on
// standard error.
TEST_F(ProgramStart, HelpThatCannotBeWrittenFails)
{
    for (const TProgram& p : cPrograms) {
        SCOPED_TRACE(p.sName);
        const TRun r = Run(p.sName, {"--help"}, "", "/dev/full");
        EXPECT_EQ(r.nExit, 1);
        EXPECT_EQ(r.sErr.rfind(std::string(p.sName) + ": cannot write the usage (", 0), 0u) << r.sErr;
    }
}

// A script's messages are in the language of the settings, also where the
// environment speaks another (the C locale of a cron job): the tools' own
// texts, each naming the file, and the system's reason where the system has
// a locale of the language.
TEST_F(ProgramStart, CommandLineMessagesFollowTheChosenLanguage)
{
    const std::string none = FTmp.Path() + "none.qir";
    struct TLang {
        int nLanguage;
        const char* sLocale;
        std::string sConvert, sResample, sCalc; // the tools' texts for a missing input
    };
    const TLang langs[] = {
        {0, "de_DE.UTF-8", "FEHLER: Eingabedatei [" + none + "] kann nicht geöffnet werden ! ",
         "Datei kann nicht zum Lesen geöffnet werden ! [" + none + "] ", "Kann Datei [" + none + "] nicht öffnen ! "},
        {2, "fr_FR.UTF-8", "ERREUR : Impossible d’ouvrir le fichier d’entrée [" + none + "] ! ",
         "Impossible d’ouvrir le fichier pour lire! [" + none + "] ",
         "Impossible d’ouvrir le fichier [" + none + "] ! "},
    };
    for (const TLang& l : langs) {
        SCOPED_TRACE(l.sLocale);
        std::filesystem::create_directories(FTmp.Path() + "config/Software/Tavorindo");
        std::ofstream(FTmp.Path() + "config/Software/Tavorindo/QIR.ini")
            << "[]\nLanguage=dword:0000000" << l.nLanguage << "\n";
        // The system's words for a missing file in that language, when it has them.
        std::string reason;
        if (locale_t loc = ::newlocale(LC_MESSAGES_MASK, l.sLocale, nullptr)) {
            reason = ::strerror_l(ENOENT, loc);
            ::freelocale(loc);
        }
        struct TCase {
            const char* sName;
            V params;
            int nExit;
            std::string sText;
        };
        const TCase cases[] = {
            {"qir2csv", {"q:y", none, FTmp.Path() + "out.csv"}, 1002 & 0xFF, l.sConvert},
            {"qir2csv", {none, FTmp.Path() + "out.csv"}, 1002 & 0xFF, l.sConvert},
            {"qir_cutter", {none, FTmp.Path() + "out.qir", "0", "10"}, 1002 & 0xFF, l.sConvert},
            {"qir2mat", {none, FTmp.Path() + "out.mat", "0", "10"}, 1002 & 0xFF, l.sConvert},
            {"qir_resample", {none, FTmp.Path() + "out.qir"}, 1000 & 0xFF, l.sResample},
            {"qir_calc", {"-i:" + none, "-o:" + FTmp.Path() + "out.qir", "-t:calc.qis"}, 0, l.sCalc},
        };
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.sName) + " " + c.params[0]);
            const TRun r = Run(c.sName, c.params, "", "", {"LC_ALL=C", "LANG=C", "LC_MESSAGES=C"});
            EXPECT_EQ(r.nExit, c.nExit);
            EXPECT_NE(r.sErr.find(c.sText), std::string::npos) << r.sErr;
            if (!reason.empty()) {
                EXPECT_NE(r.sErr.find(c.sText + reason), std::string::npos) << r.sErr;
            }
        }
    }
}

// An input that is no regular file (a FIFO without a writer, a socket, a
// device, a folder) ends every tool's command line at once with its
// cannot-open code and a message naming the input and why; nothing is
// written. A FIFO's open would wait for a writer: the release lets a tool
// that waits there go, so a regression fails instead of hanging.
TEST_F(ProgramStart, AnInputThatIsNoRegularFileIsRefusedAtOnce)
{
    std::filesystem::create_directories(FTmp.Path() + "config/Software/Tavorindo");
    std::ofstream(FTmp.Path() + "config/Software/Tavorindo/QIR.ini") << "[]\nLanguage=dword:00000001\n";
    const std::string calc = FTmp.Path() + "calc.qis";
    std::ofstream(calc) << "[Calc0]\r\nModulName=Calc\r\nChannelName=A\r\nUnit=C\r\nFormula=a\r\n";
    const std::string out = FTmp.Path() + "out/";
    std::filesystem::create_directory(out);
    std::filesystem::create_directory(FTmp.Path() + "in");
    struct TCase {
        const char* sName;
        V (*Params)(const std::string& In, const std::string& Out, const std::string& Calc);
        int nExit;
        const char* sText; // before the input's name
    };
    const TCase cases[] = {
        {"qir2csv", [](auto& i, auto& o, auto&) { return V{"q:y", i, o + "o.csv"}; }, 1002 & 0xFF,
         "ERROR: Cannot open input file ["},
        {"qir2csv", [](auto& i, auto& o, auto&) { return V{i, o + "o.csv"}; }, 1002 & 0xFF,
         "ERROR: Cannot open input file ["},
        {"qir_cutter", [](auto& i, auto& o, auto&) { return V{i, o + "o.qir", "0", "10"}; }, 1002 & 0xFF,
         "ERROR: Cannot open input file ["},
        {"qir_cutter", [](auto& i, auto& o, auto&) { return V{i, o + "o.csv", "0", "10", "3", "7", "csv"}; },
         1002 & 0xFF, "ERROR: Cannot open input file ["},
        {"qir2mat", [](auto& i, auto& o, auto&) { return V{i, o + "o.mat", "0", "10"}; }, 1002 & 0xFF,
         "ERROR: Cannot open input file ["},
        {"qir_resample", [](auto& i, auto& o, auto&) { return V{i, o + "o.qir"}; }, 1000 & 0xFF,
         "Cannot open file for reading! ["},
        {"qir_calc", [](auto& i, auto& o, auto& t) { return V{"-i:" + i, "-o:" + o + "o.qir", "-t:" + t}; }, 0,
         "Cannot open file ["},
    };
    for (const TSpecialFile& f : MakeSpecialFiles(FTmp.Path() + "in/")) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.sName) + " " + f.sKind);
            const TFifoRelease release(FTmp.Path() + "in/fifo.qir");
            const TRun r = Run(c.sName, c.Params(f.sPath, out, calc), "", "", {"LC_ALL=C", "LANG=C", "LC_MESSAGES=C"});
            EXPECT_EQ(r.nExit, c.nExit);
            const std::string named = c.sText + f.sPath + "]";
            EXPECT_NE(r.sErr.find(named), std::string::npos) << r.sErr;
            EXPECT_NE(r.sErr.find("It exists and is not a regular file."), std::string::npos) << r.sErr;
            EXPECT_TRUE(std::filesystem::is_empty(out));
        }
    }
}

// The tools' command lines as the README gives them, each with a part missing
// (an empty output name is none).
TEST_F(ProgramStart, AnIncompleteCommandLineOfAToolPrintsItsUsage)
{
    struct TCase {
        const char* sName;
        V params;
        const char* sUsage;
    };
    const TCase cases[] = {
        {"qir2csv", {"q:y"}, "qir2csv q:y in.qir out.csv"},
        {"qir2csv", {"in.qir"}, "qir2csv in.qir out.csv"},
        {"qir2csv", {"in.qir", ""}, "qir2csv in.qir out.csv"},
        {"qir_cutter", {"in.qir", "out.qir", "0"}, "qir_cutter in.qir out.qir first last [count mask [csv]]"},
        {"qir_cutter", {"in.qir", "out.qir", "0", "1", "8"}, "qir_cutter in.qir out.qir first last"},
        {"qir2mat", {"in.qir"}, "qir2mat in.qir out.mat first last [count mask]"},
        {"qir_resample", {"in.qir"}, "qir_resample in.qir out.qir"},
        {"qir_resample", {"in.qir", ""}, "qir_resample in.qir out.qir"},
        {"qir_calc", {"-x:y"}, "qir_calc -i:in.qir -o:out.qir -t:calc.qis"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.sName) + " " + c.params[0]);
        const TRun r = Run(c.sName, c.params);
        EXPECT_EQ(r.nExit, 1005 & 0xFF);
        EXPECT_EQ(r.sErr.rfind(NoDisplayLine(c.sName), 0), 0u) << r.sErr;
        EXPECT_NE(r.sErr.find(c.sUsage), std::string::npos) << r.sErr;
    }
}

} // namespace
