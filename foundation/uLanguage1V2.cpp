/*
 * Turns a language number into wording: 0, 1 or 2 is used as it is, and otherwise the user's
 * locale is reduced to a Windows-style identifier whose low bits choose German, French or English.
 * The chosen index picks one column of each table row, and that text goes into the row's handle,
 * where later readers find it. The index is kept in CurrentLanguage and gChartLanguage, and tables
 * applied later overwrite earlier ones. Formats and the C library's messages are switched by
 * functions of their own.
 */
#include "foundation/uLanguage1V2.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <libintl.h>
#include <mutex>

#include "foundation/uAtomicFileTexts.h"
#include "foundation/uConvertTexts.h"
#include "foundation/uExceptionTexts.h"
#include "foundation/uFormat.h"
#include "foundation/uLogging.h"
#include "foundation/uNumbers.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uStartResources.h"
#include "foundation/uUserDirs.h"

int CurrentLanguage = -1;
std::function<int(int Language)> LanguageCallback;

// The starting texts are German and hold until a table is applied. FoundationLanguageTable repeats
// the same German wording because patching replaces the text: going from English back to German
// needs it in the row.
TResString rsMsgDlgWarning("Warnung");
TResString rsMsgDlgError("Fehler");
TResString rsMsgDlgInformation("Informationen");
TResString rsMsgDlgConfirm("Bestätigen");
TResString rsMsgDlgYes("&Ja");
TResString rsMsgDlgNo("&Nein");
TResString rsMsgDlgOK("OK");
TResString rsMsgDlgCancel("Abbrechen");
TResString rsMsgDlgHelp("&Hilfe");
TResString rsMsgDlgClose("&Schließen");
TResString rsMsgDlgIgnore("&Ignorieren");
TResString rsMsgDlgRetry("&Wiederholen");
TResString rsMsgDlgAbort("&Abbrechen");
TResString rsMsgDlgAll("&Alle");
TResString rsMsgDlgNoToAll("&Alle Nein");
TResString rsMsgDlgYesToAll("A&lle Ja");
TResString rsQirFile("QIR Datei");
TResString rsQirTemplate("QIR Vorlage");
TResString rsSelectDirectory("Verzeichnis wählen");
TResString rsCannotOpenFile("Kann Datei \"%s\" nicht öffnen !");
TResString rsAlreadyRunsOn("%s läuft bereits für dieses Benutzerkonto auf der Anzeige [%s] und kann nur einmal laufen. "
                           "Wechseln Sie dorthin, oder beenden Sie es dort.");
TResString rsAlreadyRuns("%s läuft bereits für dieses Benutzerkonto und kann nur einmal laufen.");

namespace {
std::mutex gProviderMutex;
std::function<int()> gLanguageIdProvider;
int gChartLanguage = -1;

int EnvironmentLanguageId()
{
    // The order is that of POSIX: LC_ALL beats LC_MESSAGES, which beats LANG. An empty variable
    // counts as unset, so an empty LC_ALL with LANG=fr_FR.UTF-8 still gives French.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return LanguageIdOfLocale(v);
    }
    return LanguageIdOfLocale("C");
}

struct TSubLanguage {
    const char* sRegion;
    int iSub;
};
} // namespace

// Drops everything from the first "." or "@" on, splits the rest at the first underscore and looks
// both halves up. "fr_BE.UTF-8@euro" becomes "fr_BE", then "fr" and "BE", which gives 0x0C with
// sub-language 2, thus 0x080C.
int LanguageIdOfLocale(const std::string& sLocale)
{
    std::string s = sLocale.substr(0, sLocale.find_first_of(".@"));
    std::string lang = s.substr(0, s.find('_'));
    std::string region = s.find('_') == std::string::npos ? "" : s.substr(s.find('_') + 1);
    // Only the language is lowered, and by ASCII arithmetic, so that the process locale has no say
    // in it. The region is compared as written: "DE_ch" finds German but not "CH", and gets
    // sub-language 1.
    for (char& c : lang)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    struct TLang {
        const char* sCode;
        int iPrimary;
        std::initializer_list<TSubLanguage> Subs;
    };
    // An empty list means that the region makes no difference: "it_CH" and "it_IT" both give
    // 0x0410.
    static const TLang langs[] = {
        {"de", LANG_GERMAN_ID, {{"DE", 1}, {"CH", 2}, {"AT", 3}, {"LU", 4}, {"LI", 5}}},
        {"fr", LANG_FRENCH_ID, {{"FR", 1}, {"BE", 2}, {"CA", 3}, {"CH", 4}, {"LU", 5}}},
        {"en", LANG_ENGLISH_ID, {{"US", 1}, {"GB", 2}, {"AU", 3}, {"CA", 4}, {"NZ", 5}, {"IE", 6}}},
        {"zh", LANG_CHINESE_ID, {{"TW", 1}, {"CN", 2}, {"HK", 3}, {"SG", 4}}},
        {"ja", LANG_JAPANESE_ID, {}},
        {"ko", LANG_KOREAN_ID, {}},
        {"th", LANG_THAI_ID, {}},
        {"it", 0x10, {}},
        {"es", 0x0A, {}},
        {"nl", 0x13, {}},
        {"pt", 0x16, {}},
        {"pl", 0x15, {}},
        {"ru", 0x19, {}},
    };
    for (const auto& l : langs) {
        if (lang != l.sCode) continue;
        // Stands when the region is missing or not in the list: "de" and "de_XX" both count as
        // "de_DE".
        int sub = 1;
        for (const auto& r : l.Subs)
            if (region == r.sRegion) sub = r.iSub;
        // The sub-language goes above the ten bits of the primary language: "zh_HK" is 0x04 with 3
        // << 10 = 0x0C00, together 0x0C04. UserPrimaryLanguage undoes this, so the shift and its
        // mask must stay in step.
        return l.iPrimary | (sub << 10);
    }
    return LANG_ENGLISH_ID | (1 << 10);
}

void SetUserLanguageIdProvider(std::function<int()> Provider)
{
    std::lock_guard<std::mutex> lock(gProviderMutex);
    gLanguageIdProvider = std::move(Provider);
}

int UserDefaultLanguageId()
{
    // The provider is copied under the lock and called after its release. A slow provider then
    // blocks nobody, and one that calls SetUserLanguageIdProvider does not wait for a lock its own
    // thread holds.
    std::function<int()> p;
    {
        std::lock_guard<std::mutex> lock(gProviderMutex);
        p = gLanguageIdProvider;
    }
    return p ? p() : EnvironmentLanguageId();
}

// 0x3FF keeps the low ten bits, so the German variants compare equal to LANG_GERMAN_ID: 0x0807 and
// 0x0407 both become 0x07.
int UserPrimaryLanguage() { return UserDefaultLanguageId() & 0x3FF; }

std::string LoadResText(const TResString& Handle) { return Handle.Text(); }

int GetLanguage() { return CurrentLanguage; }

int ResolveLanguage(int Language)
{
    // The cast makes negative values huge, so one comparison covers both ends: -1 becomes
    // 4294967295 and goes on to the user's language, as 3 does.
    if (static_cast<unsigned>(Language) <= 2) return Language;
    switch (UserPrimaryLanguage()) {
    case LANG_GERMAN_ID: return 0;
    case LANG_FRENCH_ID: return 2;
    default: return 1;
    }
}

void PatchResString(TResString* Handle, const char* Text)
{
    // A null text leaves the handle with the wording it had.
    if (Handle && Text) Handle->Set(Text);
}

// Keeps the order of the tables and any duplicates. Since rows are applied from front to back, the
// last row for a handle decides its text. Only the pointers are copied: handles and texts must
// outlive the result.
std::vector<TLanguageRes> JoinLanguageTables(std::initializer_list<std::span<const TLanguageRes>> Tables)
{
    std::vector<TLanguageRes> t;
    for (std::span<const TLanguageRes> s : Tables) t.insert(t.end(), s.begin(), s.end());
    return t;
}

int ApplyLanguageTexts(std::span<const TLanguageRes> Table, int Language)
{
    // Must come before the loop, which reads it to choose the column. It is stored even when the
    // table is empty.
    CurrentLanguage = ResolveLanguage(Language);
    // ResolveLanguage yields only 0, 1 or 2, so the last branch is French. The columns stand in
    // the order English, German, French, which is not that of the indexes.
    for (const auto& row : Table)
        PatchResString(row.PTR, CurrentLanguage == 0 ? row.DEU : CurrentLanguage == 1 ? row.ENG : row.FRA);
    gChartLanguage = CurrentLanguage;
    return CurrentLanguage;
}

int ApplyLanguage(std::span<const TLanguageRes> Table, int Language)
{
    ApplyLanguageTexts(Table, Language);
    SetIsoFormats();
    return CurrentLanguage;
}

int ChartLanguage() { return gChartLanguage; }

void SetIsoDateFormats()
{
    FormatSettings.ShortDateFormat = "yyyy-MM-dd";
    FormatSettings.LongTimeFormat = "HH:mm:ss";
    FormatSettings.ShortTimeFormat = "HH:mm";
    FormatSettings.DateSeparator = '-';
    FormatSettings.TimeSeparator = ':';
}

void SetIsoFormats()
{
    SetIsoDateFormats();
    FormatSettings.DecimalSeparator = '.';
}

// Each row holds the address of its handle, not its text, so it does not matter whether a handle
// defined in another source file is already constructed when the table is built. Placeholders keep
// their number and order in all three wordings, as do the entries of the comma-separated lists.
std::span<const TLanguageRes> FoundationLanguageTable()
{
    static const TLanguageRes rows[] = {
        {&rsMsgDlgWarning, "Warning", "Warnung", "Avertissement"},
        {&rsMsgDlgError, "Error", "Fehler", "Erreur"},
        {&rsMsgDlgInformation, "Information", "Informationen", "Information"},
        {&rsMsgDlgConfirm, "Confirm", "Bestätigen", "Confirmer"},
        {&rsMsgDlgYes, "&Yes", "&Ja", "&Oui"},
        {&rsMsgDlgNo, "&No", "&Nein", "&Non"},
        {&rsMsgDlgOK, "OK", "OK", "OK"},
        {&rsMsgDlgCancel, "Cancel", "Abbrechen", "Annuler"},
        {&rsMsgDlgHelp, "&Help", "&Hilfe", "&Aide"},
        {&rsMsgDlgClose, "&Close", "&Schließen", "&Fermer"},
        {&rsMsgDlgIgnore, "&Ignore", "&Ignorieren", "&Ignorer"},
        {&rsMsgDlgRetry, "&Retry", "&Wiederholen", "&Réessayer"},
        {&rsMsgDlgAbort, "&Abort", "&Abbrechen", "&Abandonner"},
        {&rsMsgDlgAll, "&All", "&Alle", "&Tous"},
        {&rsMsgDlgNoToAll, "N&o to All", "&Alle Nein", "N&on à tout"},
        {&rsMsgDlgYesToAll, "Yes to &All", "A&lle Ja", "Oui à &tout"},
        // the file dialogs' file types and the folder chooser's title
        {&rsQirFile, "QIR file", "QIR Datei", "Fichier QIR"},
        {&rsQirTemplate, "QIR template", "QIR Vorlage", "Modèle QIR"},
        {&rsSelectDirectory, "Select folder", "Verzeichnis wählen", "Choisir un dossier"},
        // a template file that cannot be made; a program's own row words it its way
        {&rsCannotOpenFile, "Cannot open file \"%s\" !", "Kann Datei \"%s\" nicht öffnen !",
         "Impossible d’ouvrir le fichier \"%s\" !"},
        // a second start of a program that runs once, with its copy on another display
        {&rsAlreadyRunsOn,
         "%s is already running for this account on the display [%s] and can run only once. Switch there, or end it "
         "there.",
         "%s läuft bereits für dieses Benutzerkonto auf der Anzeige [%s] und kann nur einmal laufen. Wechseln Sie "
         "dorthin, oder beenden Sie es dort.",
         "%s est déjà en cours d’exécution pour ce compte sur l’affichage [%s] et ne peut tourner qu’une seule fois. "
         "Passez sur cet affichage, ou quittez-le là-bas."},
        {&rsAlreadyRuns, "%s is already running for this account and can run only once.",
         "%s läuft bereits für dieses Benutzerkonto und kann nur einmal laufen.",
         "%s est déjà en cours d’exécution pour ce compte et ne peut tourner qu’une seule fois."},
        {&rsExcOther, "Fatal Exception %d has occurred!", "Es ist die Exception %d aufgetreten !",
         "L’exception fatale %d s’est produite !"},
    {&rsExcFailed, "An error has occurred:", "Es ist ein Fehler aufgetreten:", "Une erreur s’est produite :"},
        {&rsNoStartPermission, "You are not permitted to start this program !",
         "Sie haben keine Berechtigung zum Start dieses Programms !",
         "Vous n’êtes pas autorisé à démarrer ce programme !"},
        {&rsLeaveValidated, "You are leaving the validated area !", "Sie verlassen den validierten Bereich !",
         "Vous quittez la zone validée !"},
        // why the programs find no private folder for their links, and what
        // becomes of their audit lines then
        {&rsRuntimeDirNone, "There is no folder that only you can enter for the link to the control panel.",
         "Es gibt keinen Ordner, den nur Sie betreten können, für die Verbindung zum Bedienfeld.",
         "Il n’y a aucun dossier accessible à vous seul pour la liaison avec le panneau de commande."},
        {&rsRuntimeXdgUnset, "XDG_RUNTIME_DIR is not set.", "XDG_RUNTIME_DIR ist nicht gesetzt.",
         "XDG_RUNTIME_DIR n’est pas défini."},
        {&rsRuntimeXdgNotPrivate, "XDG_RUNTIME_DIR [%s] is not a folder of yours that only you can enter.",
         "XDG_RUNTIME_DIR [%s] ist kein Ordner, der Ihnen gehört und nur Ihnen zugänglich ist.",
         "XDG_RUNTIME_DIR [%s] n’est pas un dossier à vous, accessible à vous seul."},
        {&rsRuntimeDirOtherOwner, "[%s] belongs to the account %s.", "[%s] gehört dem Konto %s.",
         "[%s] appartient au compte %s."},
        {&rsRuntimeDirNotPrivate, "[%s] is not a folder that only you can enter.",
         "[%s] ist kein Ordner, der nur Ihnen zugänglich ist.", "[%s] n’est pas un dossier accessible à vous seul."},
        {&rsRuntimeDirNotMade, "[%s] cannot be made (%s).", "[%s] kann nicht angelegt werden (%s).",
         "[%s] ne peut pas être créé (%s)."},
        {&rsRuntimeDirWhatToDo,
         "Start the programs in a session of your own (not after su or from cron), or have [%s] removed.",
         "Starten Sie die Programme in Ihrer eigenen Anmeldung (nicht nach su oder aus cron) oder lassen Sie [%s] "
         "entfernen.",
         "Démarrez les programmes dans votre propre session (pas après su ni depuis cron), ou faites supprimer [%s]."},
        {&rsAuditLinkNone, "What this program does cannot be written to the audit trail. %s\r\nThe program does not start.",
         "Die Aktionen dieses Programms können nicht in den Audit-Trail geschrieben werden. %s\r\nDas Programm "
         "startet nicht.",
         "Les actions de ce programme ne peuvent pas être écrites dans la piste de contrôle. %s\r\nLe programme ne "
         "démarre pas."},
        {&rsAuditPanelSilent, "The control panel does not answer at [%s]. Start the programs from the control panel.",
         "Das Bedienfeld antwortet nicht an [%s]. Starten Sie die Programme aus dem Bedienfeld.",
         "Le panneau de commande ne répond pas à [%s]. Démarrez les programmes depuis le panneau de commande."},
        {&rsAuditLinkLost,
         "The link to the control panel's audit trail is broken: what this program does can no longer be written "
         "to it.\r\nThe program ends.",
         "Die Verbindung zum Audit-Trail des Bedienfelds ist unterbrochen: die Aktionen dieses Programms können nicht "
         "mehr hineingeschrieben werden.\r\nDas Programm wird beendet.",
         "La liaison avec la piste de contrôle du panneau de commande est interrompue : les actions de ce programme "
         "ne peuvent plus y être écrites.\r\nLe programme se termine."},
        // a program short of memory at its start, or of a thread or memory while it runs
        {&rsStartNoMemory,
         "The program has too little memory to run: %s MB are left for it, it needs about %s MB.\r\nClose other "
         "programs or raise the memory limit (ulimit -v), then start it again.",
         "Das Programm hat zu wenig Speicher, um zu laufen: es bleiben ihm %s MB, es braucht etwa %s MB.\r\nSchließen "
         "Sie andere Programme oder erhöhen Sie die Speichergrenze (ulimit -v) und starten Sie es dann erneut.",
         "Le programme a trop peu de mémoire pour fonctionner : il lui reste %s Mo, il lui en faut environ %s Mo."
         "\r\nFermez d’autres programmes ou augmentez la limite de mémoire (ulimit -v), puis redémarrez-le."},
        {&rsProgramCannotGoOn, "The program cannot go on and ends: %s",
         "Das Programm kann nicht weiterarbeiten und wird beendet: %s",
         "Le programme ne peut pas continuer et se termine : %s"},
        // the choices of a curve's settings (viewer, template editor)
        {&rsAxisSideList, "inactive,left,right", "inaktiv,links,rechts", "inactif,gauche,droite"},
        {&rsLineTypeList, "Line,Line+point,Point", "Linie,Linie+Punkt,Punkt", "Ligne,Ligne+point,Point"},
    };
    // A span owns nothing; it stays valid for the caller because rows is static.
    return rows;
}

// Three tables run one after the other, each call resolving Language again. The foundation's rows
// come last and so win for a handle that an earlier table also names; the index returned is the
// one from this last call.
int ApplyFoundationLanguage(int Language)
{
    ApplyLanguageTexts(AtomicFileLanguageTable(), Language);
    ApplyLanguageTexts(ConvertLanguageTable(), Language);
    return ApplyLanguageTexts(FoundationLanguageTable(), Language);
}

void UseLanguageForSystemMessages(int Language)
{
    // Unlike ResolveLanguage, this does not turn -1 into the user's language: pass the index that
    // was applied.
    if (Language < 0 || Language > 2) return;
    // The C library's messages come from its catalogue in LC_MESSAGES's
    // language, converted to UTF-8 whatever LC_CTYPE says.
    ::bind_textdomain_codeset("libc", "UTF-8");
    static const char* const cCodes[] = {"de", "en", "fr"};
    // The empty name adopts the environment's locale and returns its name, or null when that
    // locale is not installed; the candidates below are then tried.
    const char* env = std::setlocale(LC_MESSAGES, "");
    // Two letters suffice, so a user's "de_AT.UTF-8" stays for German and is not replaced by
    // de_DE. A "C" environment matches none of the codes, and English then goes to the list.
    if (env && std::strncmp(env, cCodes[Language], 2) == 0) return;
    // Indexed like cCodes. The UTF-8 names stand first, and the first one installed wins; with the
    // plain "de_DE" the codeset bound above still makes the messages UTF-8.
    static const std::initializer_list<const char*> cLocales[] = {
        {"de_DE.UTF-8", "de_DE.utf8", "de_AT.UTF-8", "de_CH.UTF-8", "de_DE"},
        {"C.UTF-8", "C"},
        {"fr_FR.UTF-8", "fr_FR.utf8", "fr_BE.UTF-8", "fr_CH.UTF-8", "fr_FR"},
    };
    // A failed setlocale changes nothing, so the earlier setting remains if no name is installed.
    // English does not get that far, because "C" exists on every system.
    for (const char* name : cLocales[Language])
        if (std::setlocale(LC_MESSAGES, name)) return;
}
