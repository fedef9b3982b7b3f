// The built program, started as the readers and the cutter start it: with the
// stored settings, exit codes as results (their low byte, as a Linux parent sees
// them), and output that Python's csv module and pandas read.
#include "foundation/tests/ChildProcess.h"
#include "foundation/tests/FileSizeLimit.h"
#include "foundation/tests/TempSettings.h"
#include "foundation/uIniReader.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uRegistryStore.h"
#include "foundation/uUserDirs.h"
#include "foundation/uWinTools1V4.h"
#include "tools/qir2csv/tests/QirFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace {

class Qir2CsvProgram : public TTempSettings {
protected:
    void SetUp() override
    {
        TTempSettings::SetUp();
        WithoutDisplay();
    }
    std::string In() const { return Dir() + "/in.qir"; }
    std::string Out() const { return Dir() + "/out.csv"; }

    int Run(const std::vector<std::string>& Params)
    {
        std::vector<std::string> args = {QIR2CSV_EXE};
        args.insert(args.end(), Params.begin(), Params.end());
        int code = -1;
        EXPECT_TRUE(RunProcessEx(args, SW_SHOWNORMAL, 60000, code));
        return code;
    }
    // A Python of the system (the one with pandas when it is installed).
    static std::string Python()
    {
        return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    }
    int RunPython(const std::string& Script, const std::vector<std::string>& Params)
    {
        const std::string file = Dir() + "/check.py";
        std::ofstream(file) << Script;
        std::vector<std::string> args = {Python(), file};
        args.insert(args.end(), Params.begin(), Params.end());
        int code = -1;
        EXPECT_TRUE(RunProcessEx(args, SW_SHOWNORMAL, 120000, code));
        return code;
    }
    void StoreSettings(int iSeparator, int iNumber, int iNan, int iTime)
    {
        RegCsv.iListSeparator = iSeparator;
        RegCsv.iNumberFormat = iNumber;
        RegCsv.iNanFormat = iNan;
        RegCsv.iTimeColumn = iTime;
        WriteSettings("qir2csv.exe");
    }
};

} // namespace

TEST_F(Qir2CsvProgram, ConvertsWithTheStoredSettings)
{
    {
        TQirFixture q(In());
        q.Creator("qirta_reader.exe", 2, 3)
            .Start(ExampleStart())
            .Strings(btModule, {"QirTa", "QirTa"})
            .Strings(btChannel, {"Temperature", "Humidity"})
            .Strings(btUnit, {"°C", "%rH"})
            .Data({{0, {21.3f, 45.1f}}, {10, {21.4f, 45.0f}}});
    }
    StoreSettings(1, 1, 0, 1);
    // Both forms convert on a machine without any display (the fixture's).
    for (const std::vector<std::string>& params : {std::vector<std::string>{In(), Out()}, {"q:y", In(), Out()}}) {
        SCOPED_TRACE(params.size());
        std::filesystem::remove(Out());
        EXPECT_EQ(Run(params), 1);
        EXPECT_EQ(ReadBytes(Out()),
                  CrLf({"*CREATOR", "qirta_reader.exe;[V2.3]", "qir2csv.exe;[V" + GetFileVersionStr(QIR2CSV_EXE) + "]", "",
                        "*STARTTIME", "2012-05-22;13:50:04;", "", "*MODUL", "NAME;QirTa;QirTa", "*CHANNEL",
                        "TIME;Temperature;Humidity", "", "*UNIT", "s;°C;%rH", "", "*DATA", "0.000000;21.300;45.100",
                        "10.000000;21.400;45.000"}));
    }
}

// Column separator entry 0 is the user's list separator: ";" where the decimal
// separator of the desktop is a comma. The numbers keep the program's point.
TEST_F(Qir2CsvProgram, SystemSeparatorIsTheUsersListSeparator)
{
    { TQirFixture(In()).Strings(btModule, {"M", "M"}).Strings(btChannel, {"A", "B"}).Data({{0, {1.5f, -2.25f}}}); }
    StoreSettings(0, 1, 0, 1);
    const char* const was = std::getenv("LC_ALL");
    const std::string saved = was ? was : "";
    const std::pair<const char*, const char*> cases[] = {
        {"C", "0.000000,1.500,-2.250"}, {"de_DE.UTF-8", "0.000000;1.500;-2.250"}, {"fr_FR.UTF-8", "0.000000;1.500;-2.250"}};
    for (const auto& [locale, row] : cases) {
        setenv("LC_ALL", locale, 1);
        EXPECT_EQ(Run({"q:y", In(), Out()}), 1) << locale;
        const std::string text = ReadBytes(Out());
        EXPECT_NE(text.find("*DATA\r\n" + std::string(row) + "\r\n"), std::string::npos) << locale << "\n" << text;
    }
    if (was) setenv("LC_ALL", saved.c_str(), 1);
    else unsetenv("LC_ALL");
}

// Failures end with their result code; the input survives a same-file output.
TEST_F(Qir2CsvProgram, ExitCodesOfFailures)
{
    { TQirFixture(In()).Strings(btModule, {"M"}); }
    const std::string input = ReadBytes(In());
    std::filesystem::create_symlink(In(), Dir() + "/link.csv");
    struct TCase {
        const char* name;
        std::vector<std::string> params;
        int code;
    };
    const TCase cases[] = {
        {"same name", {"q:y", In(), In()}, 1001 & 0xFF},
        {"through a link", {"q:y", In(), Dir() + "/link.csv"}, 1001 & 0xFF},
        {"through a link, two parameters", {In(), Dir() + "/link.csv"}, 1001 & 0xFF},
        {"missing input", {"q:y", Dir() + "/none.qir", Out()}, 1002 & 0xFF},
        {"no output folder", {"q:y", In(), Dir() + "/none/out.csv"}, 1003 & 0xFF},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.params), c.code);
        EXPECT_EQ(ReadBytes(In()), input);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(Dir() + "/link.csv"));
}

// Each failure says on standard error what failed and why, with the code of
// the README's table: a forgotten (or empty) output name, an input that is no
// measurement file or is being written, and a full disk (a file size limit)
// that leaves the old output and no hidden file.
TEST_F(Qir2CsvProgram, FailuresNameTheirCause)
{
    Save("LC_ALL", "C.UTF-8");
    {
        TQirFixture q(In());
        q.Start(ExampleStart()).Strings(btModule, {"M", "M"}).Strings(btChannel, {"A", "B"});
        for (int b = 0; b < 20; ++b) {
            std::vector<TQirFixture::TRecord> records;
            for (int i = 0; i < 1000; ++i) records.push_back({double(b * 1000 + i), {float(i) / 7, float(b)}});
            q.Data(records);
        }
    }
    const std::string input = ReadBytes(In());
    const std::string junk = Dir() + "/junk.qir";
    std::ofstream(junk) << "no measurement file";
    std::ofstream(Out(), std::ios::binary) << "old";
    const std::string err = Dir() + "/stderr.txt";
    struct TCase {
        const char* name;
        std::vector<std::string> params;
        int code;
        std::string text;
    };
    const TCase cases[] = {
        {"no output named", {"q:y", In()}, 1005 & 0xFF, "ERROR: No output file given !\n"},
        {"no output named, other switch", {"q:n", In()}, 1005 & 0xFF, "ERROR: No output file given !\n"},
        {"an empty output name", {"q:y", In(), ""}, 1005 & 0xFF, "ERROR: No output file given !\n"},
        {"no measurement file", {"q:y", junk, Out()}, 1000 & 0xFF,
         "ERROR: Input file [" + junk + "] is not a measurement file !\n"},
        {"missing input", {"q:y", Dir() + "/none.qir", Out()}, 1002 & 0xFF,
         "ERROR: Cannot open input file [" + Dir() + "/none.qir] ! No such file or directory\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {QIR2CSV_EXE};
        args.insert(args.end(), c.params.begin(), c.params.end());
        EXPECT_EQ(RunToEnd(args, err), c.code);
        EXPECT_EQ(ReadBytes(err), c.text);
        EXPECT_EQ(ReadBytes(In()), input);
        EXPECT_EQ(ReadBytes(Out()), "old");
    }
    {
        auto writer = TDataFile::CreateSave(In());
        EXPECT_EQ(RunToEnd({QIR2CSV_EXE, "q:y", In(), Out()}, err), 1002 & 0xFF);
        EXPECT_EQ(ReadBytes(err),
                  "ERROR: Cannot open input file [" + In() + "] ! It is being written by another program.\n");
    }
    EXPECT_EQ(RunWithFileSizeLimit({QIR2CSV_EXE, "q:y", In(), Out()}, err, 64 * 1024), 1003 & 0xFF);
    const std::string text = ReadBytes(err);
    EXPECT_EQ(text.rfind("ERROR: Cannot write output file [" + Out() + "] ! ", 0), 0u) << text;
    EXPECT_TRUE(HasSystemReason(text, EFBIG)) << text;
    EXPECT_EQ(ReadBytes(Out()), "old");
    for (const char* side : {"/.out.csv.tmp", "/.out.csv.lock", "/.in.qir.lock"})
        EXPECT_FALSE(std::filesystem::exists(Dir() + side)) << side;
}

// An output the user may not write is not replaced, though its folder would
// allow a new file in its place: the cannot-create code, and the file as it was.
TEST_F(Qir2CsvProgram, AWriteProtectedOutputIsKept)
{
    { TQirFixture(In()).Strings(btModule, {"M"}).Strings(btChannel, {"A"}).Data({{1, {1}}}); }
    std::ofstream(Out(), std::ios::binary) << "old";
    ASSERT_EQ(::chmod(Out().c_str(), 0444), 0);
    for (const std::vector<std::string>& params : {std::vector<std::string>{"q:y", In(), Out()}, {In(), Out()}}) {
        SCOPED_TRACE(params.size());
        EXPECT_EQ(Run(params), 1003 & 0xFF);
        EXPECT_EQ(ReadBytes(Out()), "old");
        struct stat st{};
        ASSERT_EQ(::stat(Out().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
    }
}

// The writer's reasons follow the language of the settings, as the tool's own
// texts do (the environment's stays English here), in both of the tool's
// command lines.
TEST_F(Qir2CsvProgram, TheWritersReasonsComeInTheChosenLanguage)
{
    Save("LC_ALL", "C.UTF-8");
    { TQirFixture(In()).Strings(btModule, {"M"}).Strings(btChannel, {"A"}).Data({{1, {1}}}); }
    std::ofstream(Out(), std::ios::binary) << "old";
    ASSERT_EQ(::chmod(Out().c_str(), 0444), 0);
    const std::string folder = Dir() + "/folder.csv";
    std::filesystem::create_directory(folder);
    const std::string err = Dir() + "/stderr.txt";
    struct TCase {
        int language;
        std::string output, text;
    };
    const TCase cases[] = {
        {1, Out(), "ERROR: Cannot open output file [" + Out() + "] ! It is write-protected.\n"},
        {0, Out(), "FEHLER: Ausgabedatei [" + Out() + "] kann nicht geöffnet werden ! Sie ist schreibgeschützt.\n"},
        {2, Out(), "ERREUR : Impossible d’ouvrir le fichier de sortie [" + Out() + "] ! Il est protégé en écriture.\n"},
        {0, folder,
         "FEHLER: Ausgabedatei [" + folder + "] kann nicht geöffnet werden ! Sie ist vorhanden und keine reguläre Datei.\n"},
        {2, folder,
         "ERREUR : Impossible d’ouvrir le fichier de sortie [" + folder +
             "] ! Il existe et n’est pas un fichier ordinaire.\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.language);
        RegCommon.iRegLanguage = c.language;
        WriteSettings("qir.exe"); // the control panel stores the language
        // the script's form and the one the program's start reads
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{QIR2CSV_EXE, "q:y", In(), c.output}, {QIR2CSV_EXE, In(), c.output}}) {
            EXPECT_EQ(RunToEnd(args, err), 1003 & 0xFF) << args.size();
            EXPECT_EQ(ReadBytes(err), c.text) << args.size();
        }
    }
    EXPECT_EQ(ReadBytes(Out()), "old");
}

// Without a window ("q:y") nothing may wait for a click: an implausible record
// time of the internal mode and an input cut short go to standard error and
// into the exit code, and the program ends by itself.
TEST_F(Qir2CsvProgram, DefectsWithoutAWindowGoToStandardError)
{
    Save("LC_ALL", "C.UTF-8"); // the statement of a file that breaks off in English
    // The internal mode: the settings value equal to the installation's code.
    TIniReader install;
    ASSERT_TRUE(install.Load(FolderOf(QIR2CSV_EXE) + "/qir_install.ini"));
    const int code = install.ReadInteger("Access", "InternCode", 0);
    ASSERT_NE(code, 0);
    TRegistryStore reg(cRegRootNormal);
    ASSERT_TRUE(reg.Load());
    reg.SetInteger("", "intern", code);
    ASSERT_TRUE(reg.Flush());
    StoreSettings(1, 1, 0, 1);

    const std::string err = Dir() + "/stderr.txt";
    auto run = [&](const std::string& in) {
        // timeout: a box that waits for ever fails the test instead of hanging it.
        const std::string cmd = "timeout 60 '" + std::string(QIR2CSV_EXE) + "' q:y '" + in + "' '" + Out() + "' 2>'" + err + "'";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    {
        TQirFixture q(In());
        q.Strings(btModule, {"M"}).Strings(btChannel, {"A"}).Data({{1, {1}}, {-86400, {2}}});
    }
    EXPECT_EQ(run(In()), 1000 & 0xFF);
    EXPECT_EQ(ReadBytes(err), "QIR file is defect ! [3]\n");
    EXPECT_NE(ReadBytes(Out()).find("1.000000;1.000\r\n"), std::string::npos);

    { TQirFixture(In()).Strings(btModule, {"M"}).Strings(btChannel, {"A"}).Data({{1, {1}}}); }
    const std::string whole = ReadBytes(In());
    std::ofstream(In(), std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() - 4);
    EXPECT_EQ(run(In()), 1000 & 0xFF);
    EXPECT_EQ(ReadBytes(err), "ERROR: The file [" + In() + "] breaks off after block 3: it is damaged or incomplete !\n");
}

// 1000 records of 3 channels, some values missing: under a UTF-8 locale the
// file opens with Python's csv module as it stands (no encoding named), and
// its data section reads as 1000 rows of 4 columns there and in pandas.
TEST_F(Qir2CsvProgram, OutputLoadsInPython)
{
    Save("LC_ALL", "C.UTF-8");
    {
        TQirFixture q(In());
        q.Start(ExampleStart()).Strings(btModule, {"M", "M", "M"}).Strings(btChannel, {"A", "B", "C"}).Strings(btUnit, {"V", "V", "°C"});
        std::vector<TQirFixture::TRecord> records;
        for (int i = 0; i < 1000; ++i)
            records.push_back({i * 0.5, {float(std::sin(i * 0.01)), i % 7 == 0 ? NoValue : float(i), -float(i) / 3}});
        q.Data(records);
    }
    StoreSettings(3, 3, 2, 2); // ",", full, "NaN", date and time with ms
    ASSERT_EQ(Run({"q:y", In(), Out()}), 1);

    const char* script = R"(import csv, sys
rows = list(csv.reader(open(sys.argv[1])))
assert ['s', 'V', 'V', '\u00b0C'] in rows, rows[:20]
start = rows.index(['*DATA']) + 1
rows = rows[start:]
assert len(rows) == 1000, len(rows)
assert all(len(r) == 4 for r in rows)
assert rows[7][2] == 'NaN' and float(rows[8][2]) == 8.0, rows[7]
assert rows[1][0] == '2012-05-22 13:50:04.500', rows[1][0]
try:
    import pandas
except ImportError:
    sys.exit(0)
df = pandas.read_csv(sys.argv[1], skiprows=start, header=None, parse_dates=[0])
assert df.shape == (1000, 4), df.shape
assert df[2].isna().sum() == 143, df[2].isna().sum()
assert abs(df[3].iloc[999] + 333.0) < 1e-3
sys.exit(0)
)";
    EXPECT_EQ(RunPython(script, {Out()}), 0);
}

// SIGTERM or SIGHUP while the window converts ends the program as its close
// does, and SIGTERM, SIGINT or SIGHUP of the batch form as a cancel: the conversion stops, the
// old output stays (or the new one is whole, when it was done first), and
// neither its temporary files nor its socket are left.
TEST_F(Qir2CsvProgram, TerminateWhileConvertingKeepsTheOldOutputAndLeavesNothing)
{
    {
        TQirFixture f(In());
        f.Creator("qirta_reader.exe", 2, 3)
            .Start(ExampleStart())
            .Strings(btModule, {"M", "M", "M", "M"})
            .Strings(btChannel, {"A", "B", "C", "D"})
            .Strings(btUnit, {"V", "V", "V", "V"});
        for (int b = 0; b < 400; ++b) {
            std::vector<TQirFixture::TRecord> records;
            for (int i = 0; i < 1000; ++i) {
                const float v = float(b * 1000 + i);
                records.push_back({double(b * 1000 + i), {v, v + 1, v + 2, v + 3}});
            }
            f.Data(records);
        }
    }
    const std::string runtime = Dir() + "/run"; // the fixture's private runtime folder
    const std::string temp = Dir() + "/.out.csv.tmp";
    struct TCase {
        std::vector<std::string> params;
        int signal;
    };
    // SIGHUP: the terminal closed, the ssh connection lost.
    const TCase cases[] = {{{In(), Out()}, SIGTERM},     {{In(), Out()}, SIGHUP},
                           {{"q:y", In(), Out()}, SIGTERM}, {{"q:y", In(), Out()}, SIGINT},
                           {{"q:y", In(), Out()}, SIGHUP}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.params[0] + " " + std::to_string(c.signal));
        std::ofstream(Out(), std::ios::binary) << "old";
        std::vector<std::string> args{QIR2CSV_EXE};
        args.insert(args.end(), c.params.begin(), c.params.end());
        const pid_t pid = SpawnQuiet(args, {});
        ASSERT_GT(pid, 0);
        const int code = SignalWhenPresent(pid, temp, c.signal);
        EXPECT_TRUE(code == 2 || code == 1) << code << ": cancelled as by Cancel (or done before), not killed";
        const std::string out = ReadBytes(Out());
        if (out != "old") {
            EXPECT_EQ(code, 1);
            EXPECT_NE(out.find("399999"), std::string::npos) << "a new output is whole";
        }
        for (const std::string& side : {temp, Dir() + "/.out.csv.lock"})
            EXPECT_FALSE(std::filesystem::exists(side)) << side;
        for (const auto& e : std::filesystem::directory_iterator(runtime))
            EXPECT_NE(e.path().extension(), ".sock") << e.path();
    }
}

// The file both pandas tests read: a missing value, a negative one, a unit
// outside ASCII; and what the frame read from it must hold.
void WritePandasSample(const std::string& File)
{
    TQirFixture q(File);
    q.Start(ExampleStart()).Strings(btModule, {"M", "M"}).Strings(btChannel, {"A", "B"}).Strings(btUnit, {"°C", "V"});
    q.Data({{0, {1.5f, NoValue}}, {0.5, {-2.25f, 3}}, {1, {4, 5}}});
}
const char* const cPandasFrameChecks = R"(assert df.shape == (3, 3), df.shape
assert all(str(t) == 'float64' for t in df.dtypes), df.dtypes
assert list(df[0]) == [0.0, 0.5, 1.0], df[0]
assert list(df[1]) == [1.5, -2.25, 4.0], df[1]
assert df[2].isna().tolist() == [True, False, False] and df[2][2] == 5.0, df[2]
)";

// The README's own pandas line, taken from the README as it stands, reads the
// file of the default settings into a frame of numbers in every locale: a
// decimal point always, "," or ";" between the columns.
TEST_F(Qir2CsvProgram, ReadmePandasLineReadsTheDefaultFileInEveryLocale)
{
    std::string line;
    {
        std::ifstream readme(QIR_README);
        for (std::string l; std::getline(readme, l);)
            if (l.rfind("    df = pandas.read_csv(f, ", 0) == 0) {
                EXPECT_TRUE(line.empty()) << "the README has one such line";
                line = l.substr(4);
            }
    }
    ASSERT_FALSE(line.empty()) << "no pandas line in " << QIR_README;
    Save("LC_ALL", "C.UTF-8");
    if (RunPython("import pandas", {}) != 0) GTEST_SKIP() << "python3-pandas is not installed";
    WritePandasSample(In());
    const std::string script = "import sys, pandas\nf = sys.argv[1]\n" + line + "\n" +
                               cPandasFrameChecks;
    for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        SCOPED_TRACE(locale);
        Save("LC_ALL", locale);
        std::filesystem::remove(Out());
        ASSERT_EQ(Run({"q:y", In(), Out()}), 1);
        EXPECT_EQ(RunPython(script, {Out()}), 0) << ReadBytes(Out());
    }
}

// The README's pandas line reads the data section into a frame of numbers with
// each column separator and decimal separator the settings offer.
TEST_F(Qir2CsvProgram, ReadmePandasLineReadsNumbers)
{
    Save("LC_ALL", "C.UTF-8");
    if (RunPython("import pandas", {}) != 0) GTEST_SKIP() << "python3-pandas is not installed";
    WritePandasSample(In());
    struct TCase {
        int iSeparator, iDecimal;
        const char *sep, *decimal;
    };
    const TCase cases[] = {{1, 2, ";", ","}, {3, 1, ",", "."}, {2, 2, "\\t", ","}, {1, 1, ";", "."}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.sep) + " " + c.decimal);
        RegCsv.iDecimalSeparator = c.iDecimal;
        StoreSettings(c.iSeparator, 1, 0, 1); // seconds in the time column, empty for no value
        ASSERT_EQ(Run({"q:y", In(), Out()}), 1);
        const std::string script = std::string("import sys, pandas\nf = sys.argv[1]\n") +
                                   "df = pandas.read_csv(f, sep='" + c.sep + "', decimal='" + c.decimal +
                                   "', header=None, skiprows=open(f).read().splitlines().index('*DATA') + 1)\n" +
                                   cPandasFrameChecks;
        EXPECT_EQ(RunPython(script, {Out()}), 0) << ReadBytes(Out());
    }
}
