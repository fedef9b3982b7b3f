// The resampler: its lists from the settings, a job from the window, and the
// program's two-parameter run with its exit codes and the settings it keeps.
#include "tools/resample/ui/uMain.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uFormat.h"
#include "foundation/tests/ui/ScreenFit.h"

#include "foundation/tests/ChildProcess.h"
#include "foundation/tests/TempSettings.h"
#include "foundation/tests/ui/ShownTexts.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "tools/cutter/tests/CutFixture.h"
#include "tools/resample/uResampleThread.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace {

// Shared ground for the resampler's tests. Write makes an input whose averages are easy to
// foretell, LookAt and ReadBytes look at results, and Run starts the real program, which shares
// nothing with the test's memory and so sees only stored settings.
class ResampleWindow : public TTempSettings {
protected:
    void SetUp() override
    {
        TTempSettings::SetUp();
        InstallQtSynchronize();
        // With the program name alone ParamCount is not 2, so a TForm1 made in a test stays idle
        // instead of starting a job and closing itself.
        SetCommandLine({"qir_resample"});
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    void TearDown() override
    {
        SetCommandLine({"qir_resample"});
        TTempSettings::TearDown();
    }
    // One channel with 1 at 0 s, 3 at 30 s and 5 at 61 s. With a period of one minute the first
    // two fall together and average 2 and the last stands alone, so the output has two records.
    void Write(const std::string& sFile)
    {
        TQirFixture q(sFile);
        q.Start(4000).Strings(btModule, {"M"}).Strings(btChannel, {"A"}).Strings(btUnit, {"V"});
        q.Data({{0, {1}}, {30, {3}}, {61, {5}}});
    }
    int Run(const std::vector<std::string>& Params)
    {
        std::vector<std::string> args = {QIR_RESAMPLE_EXE};
        args.insert(args.end(), Params.begin(), Params.end());
        int code = -1;
        // ASSERT_TRUE cannot stand in a function that returns a value, so a failed run is noted
        // here and the caller's comparison still takes place.
        EXPECT_TRUE(RunProcessEx(args, SW_SHOWNORMAL, 60000, code));
        return code;
    }
};

} // namespace

TEST_F(ResampleWindow, ListsFollowTheSettingsAndAJobRuns)
{
    // Entry 8 is 60000 ms, one minute. FindPeriodIndex must find it again from the value in days,
    // which is why the list below stands on 8.
    RegResample.Period = ResamplePeriodDays(8);
    RegResample.Empty = false;
    resampleui::TForm1 w;
    EXPECT_EQ(w.cbxPeriod->count(), 20);
    EXPECT_EQ(w.cbxPeriod->itemText(0).toStdString(), "0.1 s");
    EXPECT_EQ(w.cbxPeriod->itemText(19).toStdString(), "24 h");
    EXPECT_EQ(w.cbxPeriod->currentIndex(), 8);
    // The list asks whether empty values are replaced, the setting whether they stay empty, so
    // Empty = false shows as entry 1, "yes".
    EXPECT_EQ(w.cbxEmpty->currentIndex(), 1);
    EXPECT_FALSE(w.Compact());

    const std::string in = Dir() + "/in.qir";
    Write(in);
    w.cbxEmpty->setCurrentIndex(0);
    w.StartFile(in);
    // StartFile calls SetBusy before it creates the thread, so the button is already off when it
    // returns, however fast the job is.
    EXPECT_FALSE(w.btnStart->isEnabled());
    ASSERT_TRUE(SpinUntil([&] { return !w.Busy(); }));
    EXPECT_EQ(w.edtState->text().toStdString(), "Erfolgreich beendet..");
    // StartFile stored the choice made in the list: entry 0, "no", turns Empty from false to true.
    EXPECT_TRUE(RegResample.Empty);
    // No output was named, so the job wrote to the input's name with "_r.qir".
    EXPECT_EQ(LookAt(Dir() + "/in_r.qir").Records.size(), 2u);
    w.StartFile(Dir() + "/missing.qir");
    ASSERT_TRUE(SpinUntil([&] { return !w.Busy(); }));
    EXPECT_EQ(w.edtState->text().toStdString(),
              "Datei kann nicht zum Lesen geöffnet werden ! [" + Dir() + "/missing.qir] " + std::strerror(ENOENT));
}

// Input and output: the stored settings at once, the exit code, no window
// left, and no display needed.
TEST_F(ResampleWindow, TwoParametersResampleAtOnce)
{
    WithoutDisplay();
    RegResample.Period = ResamplePeriodDays(8);
    // The child process has its own RegResample, so the period reaches it only through the stored
    // settings.
    WriteSettings("qir_resample.exe");
    const std::string in = Dir() + "/in.qir", out = Dir() + "/out.qir";
    Write(in);
    EXPECT_EQ(Run({in, out}), 0);
    const TCutLook l = LookAt(out);
    ASSERT_EQ(l.Records.size(), 2u);
    // A record carries the start of its period, not the time of a value: the 5 measured at 61 s
    // stands at 60 s.
    EXPECT_NEAR(l.Records[1].Seconds, 60, 1e-6);
    // An exit status keeps only the low eight bits, so 1000 arrives as 232, 1001 as 233 and 1003
    // as 235.
    EXPECT_EQ(Run({Dir() + "/missing.qir", out}), 1000 & 0xFF);
    EXPECT_EQ(Run({in, in}), 1001 & 0xFF);
    // The folder "none" does not exist, so creating the output fails although the input is good.
    EXPECT_EQ(Run({in, Dir() + "/none/out.qir"}), 1003 & 0xFF);
}

// An output that cannot be made is the output's failure (1003), not "the
// same file" (1001), and standard error names it and says why.
TEST_F(ResampleWindow, OutputsThatCannotBeMadeSayWhy)
{
    WithoutDisplay();
    Save("LC_ALL", "C.UTF-8");
    const std::string in = Dir() + "/in.qir", err = Dir() + "/stderr.txt";
    Write(in);
    std::filesystem::create_directory(Dir() + "/folder.qir");
    // A blocking open of a fifo for writing waits for a reader. The job has to refuse it by its
    // kind, or this case would hang instead of failing.
    ASSERT_EQ(::mkfifo((Dir() + "/fifo.qir").c_str(), 0600), 0);
    std::ofstream(Dir() + "/protected.qir") << "old";
    // The temporary stream above is closed at the end of its statement, so "old" is in the file
    // before it becomes read-only.
    std::filesystem::permissions(Dir() + "/protected.qir", std::filesystem::perms::owner_read);
    struct TCase {
        const char* out;
        std::string text;
    };
    const TCase cases[] = {
        {"/folder.qir", "It exists and is not a regular file.\n"},
        {"/fifo.qir", "It exists and is not a regular file.\n"},
        {"/protected.qir", "It is write-protected.\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(RunToEnd({QIR_RESAMPLE_EXE, in, Dir() + c.out}, err), 1003 & 0xFF);
        // The whole of standard error is compared, so one more line from the program fails the
        // case too. The newline in the expected text is the one WMWorkThread prints after the
        // status.
        EXPECT_EQ(ReadBytes(err), "Cannot open file for writing! [" + Dir() + c.out + "] " + c.text);
    }
    // Replacing a file by renaming another over it needs rights on the folder only, so a read-only
    // file could still be lost. Its old content shows that it was not.
    EXPECT_EQ(ReadBytes(Dir() + "/protected.qir"), "old");
    EXPECT_EQ(RunToEnd({QIR_RESAMPLE_EXE, in, in}, err), 1001 & 0xFF);
    EXPECT_EQ(ReadBytes(err), "ERROR: Input and output files must be different!\n");
}

// A picture for looking, not asserting: QIR_SCREENSHOT_DIR=<dir> xvfb-run -a ...
TEST_F(ResampleWindow, Screenshot)
{
    const char* dir = std::getenv("QIR_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "QIR_SCREENSHOT_DIR not set";
    resampleui::TForm1 w;
    w.show();
    // The condition never holds, so this only lets the event loop run for a while and the window
    // paint before it is grabbed.
    SpinUntil([] { return false; }, 200);
    w.grab().save(QString(dir) + "/qir_resample.png");
}

// The window on a laptop screen in each language.
TEST_F(ResampleWindow, FitsTheScreenInEachLanguage)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    const TFormatSettings kept = FormatSettings;
    for (int lang : {0, 1, 2}) {
        SCOPED_TRACE(lang);
        ApplyLanguage(ResampleLanguageTable(), lang);
        // A new window for each language, since the constructor fills the lists with the words in
        // force at that moment.
        resampleui::TForm1 w;
        w.show();
        screenfit::ExpectFits(w, "opened");
        screenfit::SaveShot(w, "resample_" + std::to_string(lang));
    }
    // Texts and format settings are shared by the whole process, so both are put back for the
    // tests that follow.
    ApplyLanguage(ResampleLanguageTable(), 0);
    FormatSettings = kept;
}

// In English and French the window shows no German row of any table, and
// the fill choices and periods are the language's own words (French units in
// the plural from two on).
TEST_F(ResampleWindow, EnglishAndFrenchWindowsShowNoGermanRow)
{
    shown::InEnglishAndFrench(ResampleLanguageTable(), [](int language) {
        resampleui::TForm1 w;
        w.show();
        shown::ExpectWindowsShowNoGermanRow();
        ASSERT_EQ(w.cbxEmpty->count(), 2);
        EXPECT_EQ(w.cbxEmpty->itemText(0).toStdString(), language == 1 ? "no" : "non");
        EXPECT_EQ(w.cbxEmpty->itemText(1).toStdString(), language == 1 ? "yes" : "oui");
        ASSERT_EQ(w.cbxPeriod->count(), 20);
        // The entries on both sides of each change to the plural: 1 and 10 seconds, 1 and 2 hours.
        // 0.1 counts as singular, and minutes have one word for both.
        const std::pair<int, const char*> periods[] = {
            {0, language == 1 ? "0.1 sec" : "0.1 seconde"}, {1, language == 1 ? "1 sec" : "1 seconde"},
            {4, language == 1 ? "10 sec" : "10 secondes"},  {8, "1 min"},
            {15, language == 1 ? "1 hr" : "1 heure"},       {16, language == 1 ? "2 hr" : "2 heures"}};
        for (const auto& [i, text] : periods) EXPECT_EQ(w.cbxPeriod->itemText(i).toStdString(), text) << i;
    });
}
