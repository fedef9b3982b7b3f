/*
 * Checks how a language number is chosen and what applying it does to resource texts and
 * FormatSettings, for the three-language functions and the two-language ones in language1v1 side
 * by side. A text runs from a table row into the TResString the row points to, and LoadResText
 * reads it back. In both kinds of table 0 is German and 1 English; 2 is French and exists only in
 * the three-language kind. Strings, formats and the user-language provider outlive a single test,
 * hence the resets in TearDown and at the end of the format tests.
 */
#include "foundation/uLanguage1V2.h"

#include <gtest/gtest.h>

#include "foundation/tests/TempSettings.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFormat.h"
#include "foundation/uLanguage1V1.h"
#include "foundation/uRegistryStore.h"

namespace {

// A program's texts and its table, as a program declares them.
TResString rsCaption("Auslesen");
// The built-in text differs from the German column below, so language 0 shows whether the row was
// applied or the text merely left alone.
TResString rsSaved("Datei gespeichert");
TResString rsUntranslated("nur deutsch");

// The columns stand English, German, French, while the language numbers count German 0, English 1,
// French 2. The null row names no string and has to be passed over.
const TLanguageRes ProgramTable[] = {
    {&rsCaption, "Read out", "Auslesen", "Lecture"},
    {&rsSaved, "File saved", "Datei wurde gespeichert", "Fichier enregistré"},
    {nullptr, "ignored", "ignoriert", "ignoré"},
};

// German comes first here, the reverse of ProgramTable. The suffix shows which table supplied the
// caption.
const language1v1::TLanguageRes ModularTable[] = {
    {&rsCaption, "Auslesen (Modul)", "Read out (module)"},
};

class Language : public TTempSettings {
protected:
    void TearDown() override
    {
        SetUserLanguageIdProvider(nullptr);
        for (TResString* r : {&rsCaption, &rsSaved, &rsUntranslated}) r->Reset();
        TTempSettings::TearDown();
    }
    // The id is captured by value because the provider is called after this function has returned.
    static void UserLanguage(int id)
    {
        SetUserLanguageIdProvider([id] { return id; });
    }
};

TEST_F(Language, ResolvesFromTheSettingAndTheUserLanguage)
{
    // The low ten bits of a Windows language id are the primary language: 0x0807 and 0x0407 both
    // give 0x07, so Swiss German resolves like German. For the two-language resolver a stored 2 is
    // out of range, so with 0x0407 the user language decides and gives 0.
    struct {
        int setting, langId, v2, v1;
    } cases[] = {
        {-1, 0x0409, 1, 1}, // English Windows
        {-1, 0x0407, 0, 0}, // German
        {-1, 0x040C, 2, 1}, // French: the two-language tables fall back to English
        {-1, 0x0807, 0, 0}, // Swiss German
        {5, 0x040C, 2, 1},  // out of range: like -1
        {-7, 0x0407, 0, 0},
        {0, 0x0409, 0, 0},
        {1, 0x0407, 1, 1},
        {2, 0x0407, 2, 0},  // French is not one of the two languages
        {-1, 0x0411, 1, 1}, // Japanese
    };
    for (const auto& c : cases) {
        UserLanguage(c.langId);
        EXPECT_EQ(ResolveLanguage(c.setting), c.v2) << c.setting << " " << c.langId;
        EXPECT_EQ(language1v1::ResolveLanguage(c.setting), c.v1) << c.setting << " " << c.langId;
    }
}

TEST_F(Language, UserLanguageFromTheLocale)
{
    // The sublanguage sits above the low ten bits: fr_CA is 3 * 0x400 + 0x0C = 0x0C0C. Character
    // set and modifier do not count, and a locale that names no language gives US English.
    struct {
        const char* locale;
        int id;
    } cases[] = {{"de_CH.UTF-8", 0x0807}, {"de_DE", 0x0407}, {"fr_FR.UTF-8", 0x040C}, {"fr_CA@euro", 0x0C0C},
                 {"en_US.UTF-8", 0x0409}, {"C", 0x0409},      {"POSIX", 0x0409},      {"ja_JP.UTF-8", 0x0411},
                 {"zh_CN", 0x0804},       {"", 0x0409}};
    for (const auto& c : cases) EXPECT_EQ(LanguageIdOfLocale(c.locale), c.id) << c.locale;
    SetUserLanguageIdProvider(nullptr);
    // With no provider set the environment decides. LC_ALL outranks the other locale variables, so
    // the machine's own LANG cannot disturb the result.
    setenv("LC_ALL", "fr_BE.UTF-8", 1);
    EXPECT_EQ(UserPrimaryLanguage(), LANG_FRENCH_ID);
    unsetenv("LC_ALL");
}

TEST_F(Language, ProgramTextsFollowTheStoredLanguage)
{
    struct {
        int stored;
        const char* caption;
        const char* saved;
    } cases[] = {{1, "Read out", "File saved"},
                 {2, "Lecture", "Fichier enregistré"},
                 {0, "Auslesen", "Datei wurde gespeichert"}}; // the German column rewords too
    // With an English user, the stored 0 and 2 show that a valid setting outranks the user
    // language.
    UserLanguage(0x0409);
    for (const auto& c : cases) {
        {
            TRegistryStore s(RegRoot());
            s.Load();
            s.SetInteger("", "Language", c.stored);
            ASSERT_TRUE(s.Flush());
        }
        ReadSettings("reader");
        EXPECT_EQ(ApplyLanguage(ProgramTable, RegCommon.iRegLanguage), c.stored);
        EXPECT_EQ(GetLanguage(), c.stored);
        EXPECT_EQ(LoadResText(rsCaption), c.caption);
        EXPECT_EQ(LoadResText(rsSaved), c.saved);
        EXPECT_EQ(LoadResText(rsUntranslated), "nur deutsch");
    }
}

TEST_F(Language, ThreeLanguageTablesFixTheFormatsTwoLanguageTablesDoNot)
{
    // Start from values unlike the ones ApplyLanguage sets for English. Nothing restores them
    // between the calls, so the two calls that must leave them alone come before ApplyLanguage.
    FormatSettings.DecimalSeparator = ',';
    FormatSettings.ShortDateFormat = "dd.MM.yyyy";
    FormatSettings.LongTimeFormat = "h:mm:ss tt";
    FormatSettings.ListSeparator = ';';
    language1v1::ApplyLanguage(ModularTable, 1);
    EXPECT_EQ(LoadResText(rsCaption), "Read out (module)");
    EXPECT_EQ(FormatSettings.DecimalSeparator, ',');
    ApplyLanguageTexts(ProgramTable, 1); // the card tool's form
    EXPECT_EQ(FormatSettings.ShortDateFormat, "dd.MM.yyyy");
    ApplyLanguage(ProgramTable, 1);
    EXPECT_EQ(FormatSettings.DecimalSeparator, '.');
    EXPECT_EQ(FormatSettings.ShortDateFormat, "yyyy-MM-dd");
    EXPECT_EQ(FormatSettings.LongTimeFormat, "HH:mm:ss");
    EXPECT_EQ(FormatSettings.ShortTimeFormat, "HH:mm");
    EXPECT_EQ(FormatSettings.DateSeparator, '-');
    EXPECT_EQ(FormatSettings.TimeSeparator, ':');
    EXPECT_EQ(FormatSettings.ListSeparator, ';'); // stays the user's
    FormatSettings = TFormatSettings{};
}

// A two-language program's boxes and device errors follow its language; its
// dates, times and numbers keep the formats it has. French, which it has not,
// is English (or German for a German user) throughout, never half French.
TEST_F(Language, TwoLanguageProgramsTakeTheMessageRowsAndKeepTheFormats)
{
    FormatSettings.DecimalSeparator = ',';
    FormatSettings.ShortDateFormat = "M/d/yy";
    FormatSettings.LongTimeFormat = "h:mm:ss tt";
    const struct {
        int stored;
        const char* caption;
        const char* warning;
        const char* noModules;
    } cases[] = {
        {1, "Read out (module)", "Warning", "No modules available !"},
        {0, "Auslesen (Modul)", "Warnung", "Keine Module vorhanden !"},
        {2, "Read out (module)", "Warning", "No modules available !"},
    };
    SetUserLanguageIdProvider([] { return LANG_ENGLISH_ID; });
    for (const auto& c : cases) {
        // A stored 2 gives 1 here because the user is English; the caption and both foundation
        // texts must then be English together.
        EXPECT_EQ(language1v1::ApplyProgramLanguage(ModularTable, c.stored), c.stored == 0 ? 0 : 1);
        EXPECT_EQ(LoadResText(rsCaption), c.caption) << c.stored;
        EXPECT_EQ(LoadResText(rsMsgDlgWarning), c.warning) << c.stored;
        EXPECT_EQ(GetExceptionText(6), c.noModules) << c.stored;
    }
    EXPECT_EQ(FormatSettings.ShortDateFormat, "M/d/yy");
    EXPECT_EQ(FormatSettings.LongTimeFormat, "h:mm:ss tt");
    EXPECT_EQ(FormatSettings.DecimalSeparator, ',');
    SetUserLanguageIdProvider(nullptr);
    // TearDown resets just this file's three strings, so the message texts are put back to German
    // here.
    language1v1::ApplyProgramLanguage(ModularTable, 0);
    FormatSettings = TFormatSettings{};
}

TEST_F(Language, FoundationTextsAreTranslatedToo)
{
    ApplyLanguage(FoundationLanguageTable(), 2);
    EXPECT_EQ(LoadResText(rsMsgDlgYes), "&Oui");
    ApplyLanguage(FoundationLanguageTable(), 0);
    EXPECT_EQ(LoadResText(rsMsgDlgYes), "&Ja");
    // Unlike ProgramTable, this table's German column must equal the built-in texts, or a German
    // text would depend on whether the table had been applied.
    for (const auto& row : FoundationLanguageTable()) EXPECT_EQ(row.PTR->German(), row.DEU);
}

} // namespace
