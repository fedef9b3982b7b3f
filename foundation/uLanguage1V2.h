#pragma once
// Language tables: every program keeps one row per translatable text with the
// handle of the text (a TResString) and its English, German and French wording.
// ApplyLanguage, called once at start right after the settings are read, makes
// every handle give the wording of the chosen language from then on.
//
//   TResString rsOpenFailed("Kann Datei \"%s\" nicht öffnen !");
//   const TLanguageRes LanguageTable[] = {
//       {&rsOpenFailed, "Cannot open file [%s] !", "Kann Datei [%s] nicht öffnen !", "..."},
//   };
//   ApplyLanguage(LanguageTable, RegCommon.iRegLanguage);
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "foundation/uResString.h"

struct TLanguageRes {
    TResString* PTR; // may be null: the row is skipped
    const char* ENG; // language index 1
    const char* DEU; // language index 0
    const char* FRA; // language index 2
};

// The index chosen by the last ApplyLanguage; -1 until then.
extern int CurrentLanguage;

std::string LoadResText(const TResString& Handle);
int GetLanguage();
// 0, 1, 2 as they are; any other value the user's language (German 0, French 2, else English 1).
int ResolveLanguage(int Language);
void PatchResString(TResString* Handle, const char* Text);
int ApplyLanguage(std::span<const TLanguageRes> Table, int Language);
// ApplyLanguage without SetIsoFormats, for the card tool, which keeps the user's formats.
int ApplyLanguageTexts(std::span<const TLanguageRes> Table, int Language);

// The system's own words in the reasons of failures (strerror: "No space left
// on device") in Language (0 German, 1 English, 2 French) where the system has
// them: the environment's LC_MESSAGES when it speaks that language, else a
// locale of the language (English: the C locale's words); without one the
// environment's stay. Always in UTF-8. A program's start calls it once the
// language is applied, so that a command line's messages are in one language.
void UseLanguageForSystemMessages(int Language);
// Tables one after the other: a program's language table from those of its
// parts (a tool's window, its worker, the rows they share).
std::vector<TLanguageRes> JoinLanguageTables(std::initializer_list<std::span<const TLanguageRes>> Tables);
// Fixed formats: "yyyy-MM-dd", "HH:mm:ss", "HH:mm", "-", ":", "."; the list separator stays.
void SetIsoFormats();
// Only the date and time formats of SetIsoFormats: the two-language programs
// keep the user's number formats but show dates as the suite does.
void SetIsoDateFormats();

// The routine that applies the current program's table with a given language;
// the control panel sets it and calls it again after the user changes the language.
extern std::function<int(int Language)> LanguageCallback;

// The language the chart texts follow (the last ApplyLanguage), -1 until then.
int ChartLanguage();

// ---- the user's language, in the numbering of the Windows language identifiers ----

// Primary language numbers the suite looks at.
enum : int {
    LANG_CHINESE_ID = 0x04,
    LANG_GERMAN_ID = 0x07,
    LANG_ENGLISH_ID = 0x09,
    LANG_FRENCH_ID = 0x0C,
    LANG_JAPANESE_ID = 0x11,
    LANG_KOREAN_ID = 0x12,
    LANG_THAI_ID = 0x1E,
};
// The user's default language identifier (primary language in the low 10 bits,
// sub-language above). By default taken from LC_ALL, LC_MESSAGES or LANG
// ("de_CH.UTF-8" -> 0x0807); tests install their own.
int UserDefaultLanguageId();
int UserPrimaryLanguage();
void SetUserLanguageIdProvider(std::function<int()> Provider); // null restores the default
// The identifier of a locale name such as "fr_FR.UTF-8"; English for "C", "POSIX" or unknown names.
int LanguageIdOfLocale(const std::string& sLocale);

// ---- texts of the platform's message dialogs, which the tables translate ----
extern TResString rsMsgDlgWarning, rsMsgDlgError, rsMsgDlgInformation, rsMsgDlgConfirm;
extern TResString rsMsgDlgYes, rsMsgDlgNo, rsMsgDlgOK, rsMsgDlgCancel, rsMsgDlgHelp, rsMsgDlgClose,
    rsMsgDlgIgnore, rsMsgDlgRetry, rsMsgDlgAbort, rsMsgDlgAll, rsMsgDlgNoToAll, rsMsgDlgYesToAll;
// ---- the file types of the file dialogs and the folder chooser's title ----
extern TResString rsQirFile;         // "QIR Datei"
extern TResString rsQirTemplate;     // "QIR Vorlage"
extern TResString rsSelectDirectory; // "Verzeichnis wählen"
extern TResString rsCannotOpenFile;  // "Kann Datei \"%s\" nicht öffnen !" (a template that cannot be made)
// ---- a second start of a program that runs once, whose copy the user cannot see ----
extern TResString rsAlreadyRunsOn; // "%s läuft bereits für dieses Benutzerkonto auf der Anzeige [%s] ..."
extern TResString rsAlreadyRuns;   // "%s läuft bereits für dieses Benutzerkonto ..."

// Rows for the texts of the foundation itself (message-dialog captions and
// buttons, the file types, the start gate, the fallback error text). The start routine applies
// them before the program's own table, so a program row overrides them.
std::span<const TLanguageRes> FoundationLanguageTable();
// The foundation's rows, the reasons of the file writer and reader
// (foundation/uAtomicFileTexts.h) and those of a number that is none
// (foundation/uConvertTexts.h) in Language: what every program's start
// applies before its own table.
int ApplyFoundationLanguage(int Language);
