// The built program on its command line: the computed curves in the output,
// and the exit codes (1 after a successful calculation, else 0).
#include "foundation/tests/ChildProcess.h"
#include "foundation/uWinTools1V4.h"
#include "tools/calc/tests/ui/CalcUiFixture.h"
#include "tools/calc/ui/uMain.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class CalcProgram : public TCalcUiTest {
protected:
    void SetUp() override
    {
        TCalcUiTest::SetUp();
        WithoutDisplay();
        WriteInput();
    }
    int Run(const std::vector<std::string>& Params)
    {
        std::vector<std::string> args = {QIR_CALC_EXE};
        args.insert(args.end(), Params.begin(), Params.end());
        int code = -1;
        EXPECT_TRUE(RunProcessEx(args, SW_SHOWNORMAL, 60000, code));
        return code;
    }
    std::string Tmpl() const { return Dir() + "/calc.qis"; }
};

} // namespace

TEST_F(CalcProgram, WritesTheComputedChannels)
{
    WriteTemplate(Tmpl(), {{"Calc", "Sum", "C", "=a + b"}, {"Calc", "Dew", "C", "A-(100-B)/5"}});
    ASSERT_EQ(Run({"-i:" + In(), "-o:" + Out(), "-t:" + Tmpl()}), 1);
    const TOutput o = ReadOutput(Out());
    EXPECT_EQ(o.Modules, (std::vector<std::string>{"Calc", "Calc"}));
    EXPECT_EQ(o.Channels, (std::vector<std::string>{"Sum", "Dew"}));
    ASSERT_EQ(o.Records.size(), 3u);
    const float sum[] = {70, 61, 52}, dew[] = {10, 9, 8};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(o.Records[i].first, 10.0 * static_cast<double>(i), 1e-6);
        EXPECT_FLOAT_EQ(o.Records[i].second[0], sum[i]);
        EXPECT_FLOAT_EQ(o.Records[i].second[1], dew[i]);
    }
}

TEST_F(CalcProgram, ExitCodeZeroWhenTheCalculationFails)
{
    WriteTemplate(Tmpl(), {{"Calc", "Bad", "C", "a+"}});
    WriteTemplate(Dir() + "/z.qis", {{"Calc", "Z", "C", "z"}});
    WriteTemplate(Dir() + "/ok.qis", {{"Calc", "A", "C", "a"}});
    struct TCase {
        const char* name;
        std::vector<std::string> params;
    };
    const TCase cases[] = {
        {"formula error", {"-i:" + In(), "-o:" + Out(), "-t:" + Tmpl()}},
        {"variable error", {"-i:" + In(), "-o:" + Out(), "-t:" + Dir() + "/z.qis"}},
        {"no output named", {"-i:" + In(), "-t:" + Dir() + "/ok.qis"}},
        {"output over the input", {"-i:" + In(), "-o:" + In(), "-t:" + Dir() + "/ok.qis"}},
    };
    const std::string input = ReadBytes(In());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.params), 0);
        EXPECT_EQ(ReadBytes(In()), input);
    }
}

// SIGTERM, SIGINT or SIGHUP during the calculation stops it as Cancel does: no
// success and no failure of a formula but the code of a cancelled job, said on
// standard error; no hidden file is left.
TEST_F(CalcProgram, AStopEndsWithTheCancelledCodeAndSaysSo)
{
    {
        TQirFixture f(In());
        f.Creator("qirta_reader.exe", 2, 3)
            .Start(ExampleStart())
            .Strings(btModule, {"M", "M"})
            .Strings(btChannel, {"A", "B"})
            .Strings(btUnit, {"V", "V"});
        for (int b = 0; b < 1000; ++b) {
            std::vector<TQirFixture::TRecord> records;
            for (int i = 0; i < 1000; ++i) records.push_back({double(b * 1000 + i), {float(i), float(b)}});
            f.Data(records);
        }
    }
    WriteTemplate(Tmpl(), {{"Calc", "Sum", "V", "sqrt(a*a + b*b) + a/(b + 1)"}});
    std::filesystem::create_directories(Dir() + "/config/Software/Tavorindo");
    std::ofstream(Dir() + "/config/Software/Tavorindo/QIR.ini") << "[]\nLanguage=dword:00000001\n";
    const std::string err = Dir() + "/stderr.txt";
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        std::filesystem::remove(Out()); // the part a cancelled run keeps
        const pid_t pid =
            SpawnQuiet({QIR_CALC_EXE, "-i:" + In(), "-o:" + Out(), "-t:" + Tmpl()}, {}, "/dev/null", err);
        ASSERT_GT(pid, 0);
        bool sent = false;
        const int code = SignalWhenPresent(pid, Dir() + "/.out.qir.tmp", sig, &sent);
        ASSERT_TRUE(sent) << "the calculation ended before it wrote";
        if (code == 1) continue; // done before the stop was looked at
        EXPECT_EQ(code, calcui::cCalcCancelled);
        EXPECT_NE(ReadBytes(err).find("Aborted.."), std::string::npos) << ReadBytes(err);
        for (const char* side : {"/.out.qir.tmp", "/.out.qir.lock"})
            EXPECT_FALSE(std::filesystem::exists(Dir() + side)) << side;
    }
}

// A command line that names no run it can do says why on standard error and
// ends (exit code 0) instead of opening a window no one can see.
TEST_F(CalcProgram, BadCommandLinesEndWithAMessage)
{
    WriteTemplate(Tmpl(), {{"Calc", "A", "C", "a"}});
    WriteTemplate(Dir() + "/none.qis", {});
    struct TCase {
        std::vector<std::string> params;
        std::string named; // in the message
    };
    const TCase cases[] = {
        {{"-i:" + Dir() + "/missing.qir", "-o:" + Out(), "-t:" + Tmpl()}, Dir() + "/missing.qir"},
        {{"-i:" + In(), "-o:" + Out(), "-t:" + Dir() + "/none.qis"}, In()},
        {{"-o:" + Out(), "-t:" + Tmpl()}, "[]"},
        {{"-i:" + In(), "-t:" + Tmpl()}, "[]"}, // no output named
    };
    const std::string err = Dir() + "/stderr.txt";
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.params[0]);
        std::vector<std::string> args = {QIR_CALC_EXE};
        args.insert(args.end(), c.params.begin(), c.params.end());
        EXPECT_EQ(RunToEnd(args, err), 0);
        const std::string text = ReadBytes(err);
        EXPECT_NE(text.find(c.named), std::string::npos) << text;
        EXPECT_FALSE(std::filesystem::exists(Out()));
    }
}

// A formula without any curve, and an output that is the input, each say what
// is wrong in the program's language; the input stays as it was.
TEST_F(CalcProgram, SaysWhatIsWrongInEachLanguage)
{
    WriteTemplate(Tmpl(), {{"Calc", "A", "C", "a"}});
    WriteTemplate(Dir() + "/const.qis", {{"Calc", "A", "C", "a"}, {"Calc", "Five", "C", "=2^3^2"}});
    std::filesystem::create_symlink(In(), Dir() + "/link.qir");
    struct TCase {
        int language;
        std::string noCurve, sameFile;
    };
    const TCase cases[] = {
        {0, "Die Formel der Kurve 2 verwendet keine Kurve !\n", "Eingabe- und Ausgabedatei müssen verschieden sein !\n"},
        {1, "The formula of curve 2 uses no curve !\n", "Input and output files must be different !\n"},
        {2, "La formule de la courbe 2 n’utilise aucune courbe !\n",
         "Les fichiers d’entrée et de sortie doivent être différents !\n"},
    };
    const std::string err = Dir() + "/stderr.txt", input = ReadBytes(In());
    std::filesystem::create_directories(Dir() + "/config/Software/Tavorindo");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.language);
        std::ofstream(Dir() + "/config/Software/Tavorindo/QIR.ini")
            << "[]\nLanguage=dword:0000000" << c.language << "\n";
        EXPECT_EQ(RunToEnd({QIR_CALC_EXE, "-i:" + In(), "-o:" + Out(), "-t:" + Dir() + "/const.qis"}, err), 0);
        EXPECT_EQ(ReadBytes(err), c.noCurve);
        for (const std::string& out : {In(), Dir() + "/link.qir"}) {
            EXPECT_EQ(RunToEnd({QIR_CALC_EXE, "-i:" + In(), "-o:" + out, "-t:" + Tmpl()}, err), 0);
            EXPECT_EQ(ReadBytes(err), c.sameFile);
        }
        EXPECT_EQ(ReadBytes(In()), input);
    }
}

// Values that could not be computed are no failure (exit code 1), but the run
// says how many, where the first one is and why; a formula's curve that holds
// no value at all is named. In the program's language.
TEST_F(CalcProgram, SaysWhyValuesAreMissing)
{
    {
        TQirFixture q(Dir() + "/empty_b.qir");
        q.Start(ExampleStart()).Strings(btModule, {"M", "M"}).Strings(btChannel, {"A", "B"}).Strings(btUnit, {"V", "V"});
        q.Data({{0, {1, NoValue}}, {10, {2, NoValue}}});
    }
    struct TCase {
        int language;
        std::string input, formula;
        int code;
        std::string said;
    };
    const std::string range =
        ": a value outside the range of a function (such as the square root or the logarithm of a negative number).";
    const TCase cases[] = {
        {1, In(), "sqrt(a-21)", 1, "Calculation completed with 1 error(s) .. First error in curve 1 at 0 s" + range},
        {1, In(), "1/(b-40)", 1, "Calculation completed with 1 error(s) .. First error in curve 1 at 10 s: a division by 0."},
        {1, In(), "exp(a*5)", 1,
         "Calculation completed with 3 error(s) .. First error in curve 1 at 0 s: a result that is too large."},
        {0, In(), "1/(b-40)", 1,
         "Berechnung mit 1 Fehler(n) durchgeführt.. Erster Fehler in Kurve 1 bei 10 s: eine Division durch 0."},
        {2, In(), "1/(b-40)", 1,
         "Calcul effectué avec 1 erreur(s) .. Première erreur sur la courbe 1 à 10 s : une division par 0."},
        {1, Dir() + "/empty_b.qir", "a+b", 0, "Curve B in the formula of curve 1 holds no value !"},
        {0, Dir() + "/empty_b.qir", "a+b", 0, "Die Kurve B in der Formel der Kurve 1 enthält keinen Wert !"},
    };
    const std::string err = Dir() + "/stderr.txt";
    std::filesystem::create_directories(Dir() + "/config/Software/Tavorindo");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.formula + " " + std::to_string(c.language));
        std::ofstream(Dir() + "/config/Software/Tavorindo/QIR.ini")
            << "[]\nLanguage=dword:0000000" << c.language << "\n";
        WriteTemplate(Tmpl(), {{"Calc", "X", "V", c.formula}});
        EXPECT_EQ(RunToEnd({QIR_CALC_EXE, "-i:" + c.input, "-o:" + Out(), "-t:" + Tmpl()}, err), c.code);
        EXPECT_EQ(ReadBytes(err), c.said + "\n");
    }
}
