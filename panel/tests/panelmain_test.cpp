// The control panel's rules without its window: the output descriptions, the
// manuals folder and when the exit script may run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "foundation/tests/LanguageTableChecks.h"
#include "foundation/tests/TempDir.h"
#include "foundation/uInstallConfig.h"
#include "panel/uPanelMain.h"

namespace {

using namespace qirmain;

TEST(PanelMain, OutputModeTexts)
{
    EXPECT_EQ(OutputModeText(0), "Es werden nur QIR-Dateien (*.qir) erzeugt.");
    EXPECT_NE(OutputModeText(3).find("Viewer"), std::string::npos);
    EXPECT_EQ(OutputModeText(-1), "");
    EXPECT_EQ(OutputModeText(4), "");
    ExpectCompleteLanguageTable(PanelLanguageTable());
}

TEST(PanelMain, ManualsFromDocElseOwnFolder)
{
    TTempDir d;
    d.Touch("own.pdf");
    d.Touch("notes.txt");
    EXPECT_EQ(ManualsFolder(d.Path()), d.Path());
    EXPECT_EQ(ListManuals(ManualsFolder(d.Path())), (std::vector<std::string>{"own.pdf"}));
    std::filesystem::create_directories(d.Path() + "doc/folder.pdf");
    d.Touch("doc/b.PDF");
    d.Touch("doc/a.pdf");
    EXPECT_EQ(ManualsFolder(d.Path()), d.Path() + "doc/");
    EXPECT_EQ(ListManuals(ManualsFolder(d.Path())), (std::vector<std::string>{"a.pdf", "b.PDF"}));
}

TEST(PanelMain, ExitScriptOnlyWhenSafe)
{
    TTempDir d;
    const std::string s = d.Touch(cExitScript, "true\n");
    struct Case {
        mode_t Mode;
        bool bAllowed;
    } cases[] = {{0700, true}, {0755, true}, {0720, false}, {0702, false}, {0777, false}};
    for (const auto& c : cases) {
        chmod(s.c_str(), c.Mode);
        EXPECT_EQ(ExitScriptAllowed(s, d.Path()), c.bAllowed) << std::oct << c.Mode;
    }
    EXPECT_FALSE(ExitScriptAllowed(d.Path() + "missing.sh", d.Path()));
    std::filesystem::create_symlink(s, d.Path() + "link.sh");
    EXPECT_FALSE(ExitScriptAllowed(d.Path() + "link.sh", d.Path()));
}

} // namespace

// The about panel's contact links come from the installation settings and are
// shown only when they are a web or mail address.
TEST(PanelMain, AboutLinksOnlyAsWebAndMailAddresses)
{
    TTempDir d;
    struct Case {
        const char* web;
        const char* mail;
        const char* shownWeb;
        const char* shownMail;
    } cases[] = {
        {"https://qir.example/kontakt", "service@qir.example", "https://qir.example/kontakt", "service@qir.example"},
        {"http://qir.example", "a@b", "http://qir.example", "a@b"},
        {"", "", "", ""},
        {"javascript:alert(1)", "mailto:x@y", "", ""},
        {"https://", "@qir.example", "", ""},
        {"https://qir.example/\"><b>x", "x@y?subject=1", "", ""},
        {"https://qir.example/a b", "a@@b", "", ""},
        {"file:///etc/passwd", "a@b/c", "", ""},
    };
    for (const Case& c : cases) {
        const std::string ini = d.Touch("qir_install.ini", std::string("[About]\nWeb=") + c.web + "\nMail=" + c.mail + "\n");
        SetInstallConfigFile(ini);
        EXPECT_EQ(AboutWebAddress(), c.shownWeb) << c.web;
        EXPECT_EQ(AboutMailAddress(), c.shownMail) << c.mail;
    }
    SetInstallConfigFile(d.Path() + "missing.ini");
    EXPECT_EQ(AboutWebAddress(), "");
    SetInstallConfigFile("");
}
