/*
 * Checks the gate that decides at program start whether an edition may run, and the caption mark
 * of the validated edition. The decision is first tested as a plain function of edition and switch
 * value, then end to end, with the command line supplying the value and a refusal ending the
 * process.
 */
#include "foundation/uQirValidateSW.h"

#include <gtest/gtest.h>

#include <fstream>

#include "foundation/tests/TempSettings.h"
#include "foundation/uInstallConfig.h"
#include "foundation/uWinTools1V4.h"

namespace {

class StartGate : public TTempSettings {
protected:
    // These settings outlive a single test, so they are put back here before the base class cleans
    // up.
    void TearDown() override
    {
        SetCommandLine(std::vector<std::string>{"prog"});
        SetPlainMessageBox(nullptr);
        SetInstallConfigFile("");
        TTempSettings::TearDown();
    }
};

TEST_F(StartGate, ExitCodesOfBothEditions)
{
    // Code 0 lets the program start. Only the exact value "+" changes the outcome: it stops the
    // plain edition with 1 and admits the validated one, so "++" still gives 0 for the plain
    // edition.
    struct {
        bool validated;
        const char* v;
        int code;
    } cases[] = {{false, "", 0}, {false, "+", 1}, {false, "-", 0}, {false, "++", 0},
                 {true, "", 2},  {true, "+", 0},  {true, "-", 2},  {true, "x", 2}};
    for (const auto& c : cases) EXPECT_EQ(ValidatedStartExitCode(c.validated, c.v), c.code) << c.validated << c.v;
}

TEST_F(StartGate, RefusalShowsTheTextAndEndsTheProgram)
{
    // The child process runs this test again from its start, so it sets the same command line
    // before reaching the exit.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SetCommandLine(std::vector<std::string>{"qirta_reader", "p:ttyUSB0", "V:+"}); // the switch ignores case
    // The pattern is matched against the child's stderr, so the refusal text has to arrive there.
    EXPECT_EXIT(CheckValidatedStart(false), ::testing::ExitedWithCode(1),
                "Sie haben keine Berechtigung zum Start dieses Programms !");
    SetCommandLine(std::vector<std::string>{"qirta_reader", "p:ttyUSB0"});
    EXPECT_EXIT(CheckValidatedStart(true), ::testing::ExitedWithCode(2), "Berechtigung");

    // a program that may start comes back, without a message
    std::string shown;
    SetPlainMessageBox([&](const std::string& s) { shown = s; });
    CheckValidatedStart(false);
    SetCommandLine(std::vector<std::string>{"qirta_reader", "v:+"});
    CheckValidatedStart(true);
    EXPECT_TRUE(shown.empty());
}

TEST_F(StartGate, CaptionMarkedOnlyInTheValidatedEditionsInternalMode)
{
    const std::string ini = Dir() + "/qir_install.ini";
    std::ofstream(ini) << "[Access]\nInternCode=2468\n";
    SetInstallConfigFile(ini);
    for (int intern : {0, 2468, 1, -1}) {
        RegCommon.iRegIntern = intern;
        EXPECT_EQ(ValidatedCaption(false, "QirTa Reader V1.00.00"), "QirTa Reader V1.00.00");
        EXPECT_EQ(ValidatedCaption(true, "QirTa Reader"), intern == 2468 ? ">QirTa Reader" : "QirTa Reader");
    }
    // iRegIntern still holds -1 from the last pass, so "Viewer" stays unmarked in either build.
    EXPECT_EQ(ValidatedCaption("Viewer"), IsValidatedBuild ? ValidatedCaption(true, "Viewer") : "Viewer");
}

} // namespace
