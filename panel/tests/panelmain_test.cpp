// The control panel's rules without its window: the output descriptions, the
// manuals folder and when the exit script may run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "foundation/tests/LanguageTableChecks.h"
#include "foundation/tests/TempDir.h"
#include "foundation/uAtomicFileTexts.h"
#include "foundation/uInstallConfig.h"
#include "panel/uPanelMain.h"

namespace {

using namespace qirmain;

TEST(PanelMain, OutputModeTexts)
{
    EXPECT_EQ(OutputModeText(0), "Es werden nur QIR-Dateien (*.qir) erzeugt.");
    EXPECT_NE(OutputModeText(3).find("Viewer"), std::string::npos);
    EXPECT_EQ(OutputModeText(-1), "");
    // The valid modes are 0 to 3; the values just outside on either side give an empty text
    // instead of an error.
    EXPECT_EQ(OutputModeText(4), "");
    ExpectCompleteLanguageTable(PanelLanguageTable());
}

TEST(PanelMain, ManualsFromDocElseOwnFolder)
{
    TTempDir d;
    d.Touch("own.pdf");
    d.Touch("notes.txt");
    // Without a doc folder the program's own folder serves, and notes.txt is left out of the list
    // by its extension.
    EXPECT_EQ(ManualsFolder(d.Path()), d.Path());
    EXPECT_EQ(ListManuals(ManualsFolder(d.Path()), 1), (std::vector<std::string>{"own.pdf"}));
    // This creates doc as well, and in it a folder named like a manual, which must not be listed.
    std::filesystem::create_directories(d.Path() + "doc/folder.pdf");
    d.Touch("doc/b.PDF");
    d.Touch("doc/a.pdf");
    EXPECT_EQ(ManualsFolder(d.Path()), d.Path() + "doc/");
    // The extension matches in either case, and own.pdf is gone from the list: doc replaces the
    // own folder and is not merged with it.
    EXPECT_EQ(ListManuals(ManualsFolder(d.Path()), 1), (std::vector<std::string>{"a.pdf", "b.PDF"}));
}

// The manuals of the chosen language come first, then those without a
// language, then English ones, then the rest; by name within each.
TEST(PanelMain, ManualsOfTheChosenLanguageFirst)
{
    TTempDir d;
    // "Not a tag(FR).pdf" has no blank before the bracket, so it ranks with Handbuch.pdf among the
    // manuals without a language.
    for (const char* f : {"Viewer (EN).pdf", "Visionneuse (FR).pdf", "Betrachter (DE).pdf", "Control panel (EN).pdf",
                          "Panneau de commande (FR).PDF", "Handbuch.pdf", "Not a tag(FR).pdf"})
        d.Touch(f);
    using V = std::vector<std::string>;
    // By the expected lists 0 is German, 1 English and 2 French. For 2 the order is French,
    // untagged, English, German; for 1 the chosen language and the English group coincide, which
    // leaves German and French as the rest, sorted together by name.
    const struct {
        int Language;
        V Want;
    } cases[] = {
        {0, {"Betrachter (DE).pdf", "Handbuch.pdf", "Not a tag(FR).pdf", "Control panel (EN).pdf", "Viewer (EN).pdf",
             "Panneau de commande (FR).PDF", "Visionneuse (FR).pdf"}},
        {1, {"Control panel (EN).pdf", "Viewer (EN).pdf", "Handbuch.pdf", "Not a tag(FR).pdf", "Betrachter (DE).pdf",
             "Panneau de commande (FR).PDF", "Visionneuse (FR).pdf"}},
        {2, {"Panneau de commande (FR).PDF", "Visionneuse (FR).pdf", "Handbuch.pdf", "Not a tag(FR).pdf",
             "Control panel (EN).pdf", "Viewer (EN).pdf", "Betrachter (DE).pdf"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ListManuals(d.Path(), c.Language), c.Want) << c.Language;
    EXPECT_EQ(ManualLanguage("Réglage (FR).pdf"), 2);
    // A tag needs a name in front of it; a file name that is nothing but the tag counts as having
    // no language, -1.
    EXPECT_EQ(ManualLanguage("(EN).pdf"), -1);
}

// The template field's file: a readable file opens; otherwise the reason.
TEST(PanelMain, ATemplateThatCannotBeOpenedSaysWhy)
{
    TTempDir d;
    const std::string file = d.Touch("t.qis", "[Curve0]\r\n");
    std::filesystem::create_directory(d.Path() + "folder.qis");
    // A folder does exist, so no system error describes it and the program's own text is expected.
    // The path below t.qis treats a regular file as a folder, which the system reports as ENOTDIR,
    // not ENOENT.
    const struct {
        std::string File, Reason;
    } cases[] = {
        {file, ""},
        {d.Path() + "missing.qis", std::strerror(ENOENT)},
        {d.Path() + "folder.qis", rsAfNotRegular},
        {file + "/x.qis", std::strerror(ENOTDIR)},
        {"", std::strerror(ENOENT)},
    };
    for (const auto& c : cases) EXPECT_EQ(TemplateUnusableReason(c.File), c.Reason) << c.File;
}

TEST(PanelMain, ExitScriptOnlyWhenSafe)
{
    TTempDir d;
    const std::string s = d.Touch(cExitScript, "true\n");
    // Write permission for the group (020) or for others (002) is enough to forbid the script,
    // while 0755 passes because others may only read and run it.
    struct Case {
        mode_t Mode;
        bool bAllowed;
    } cases[] = {{0700, true}, {0755, true}, {0720, false}, {0702, false}, {0777, false}};
    for (const auto& c : cases) {
        // chmod sets the mode exactly, whereas a mode given at creation would be reduced by the
        // umask.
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
        // Each round overwrites the same file and then names it again, so the lookups below see
        // that round's pair.
        const std::string ini = d.Touch("qir_install.ini", std::string("[About]\nWeb=") + c.web + "\nMail=" + c.mail + "\n");
        SetInstallConfigFile(ini);
        EXPECT_EQ(AboutWebAddress(), c.shownWeb) << c.web;
        EXPECT_EQ(AboutMailAddress(), c.shownMail) << c.mail;
    }
    // A missing settings file counts as no address, not as an error.
    SetInstallConfigFile(d.Path() + "missing.ini");
    EXPECT_EQ(AboutWebAddress(), "");
    // The file set here stays in force after the test, while its folder goes away with d, so the
    // setting must not keep pointing there.
    SetInstallConfigFile("");
}
