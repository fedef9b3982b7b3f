/*
 * Holds the panel window's texts with their language table and answers, without any window,
 * questions about manuals, contact links, the template file and the exit script.
 * ApplyPanelLanguage puts one language into several text tables and then into this one; the
 * TResString objects are the shared state, so a function that returns such a text gives it in the
 * language last applied. The manuals' functions build on each other: ManualsFolder names a folder,
 * ListManuals reads one and orders its files by the tag that ManualLanguage finds. The remaining
 * checks look at the file system or the installation settings at each call and keep no result.
 */
#include "panel/uPanelMain.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <filesystem>

#include "foundation/uAtomicFileTexts.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uInstallConfig.h"
#include "foundation/uReportTexts.h"
#include "panel/uLogbookTexts.h"
#include "panel/uSecurityTexts.h"
#include "panel/uTemplateEdit.h"

namespace qirmain {

// Each text starts with its German wording, which stands until a language is applied. The German
// column of cTable repeats that wording, so a change has to be made in both places, or the text
// differs before and after German is applied. A new text also needs its extern line in the header
// and a row in cTable; without the row it stays German in every language.
TResString rsCaption("QIR");
TResString rsVersion("V");
TResString rsTabPrograms("&Programme");
TResString rsTabSettings("&Einstellungen");
TResString rsTabInfo("&Info");
TResString rsTabValidation("&Validierung");
TResString rsTabManuals("&Benutzerhandbücher");
TResString rsHeadMain("Hauptprogramme");
TResString rsHeadApps("Applikationen");
TResString rsHeadTools("Hilfsprogramme");
TResString rsGrpComm("Kommunikation");
TResString rsGrpFileDir("Datenverzeichnis");
TResString rsGrpTemplate("Vorlage");
TResString rsGrpAuditDir("Audit-Trail-Verzeichnis");
TResString rsGrpReport("Titel des Reports");
TResString rsGrpMisc("Sonstiges");
TResString rsSearch0("manuelle Suche");
TResString rsSearch1("vollständige Suche");
TResString rsSearch2("schnelle Suche");
TResString rsSearch3("Liste erstellen");
TResString rsPortLabel("Serieller Port");
TResString rsLanguageLabel("Sprache");
TResString rsGrpTools("Unter \"Programme\" angezeigte Hilfsprogramme");
TResString rsHeadStandardTools("Standard-Hilfsprogramme");
TResString rsHeadUserTools("Anwender-Hilfsprogramme");
TResString rsGrpReaderFile("Optionen für \"Datei speichern\"");
TResString rsReaderNote("(Der Dateiname wird automatisch aus Startzeit und -datum erzeugt)");
TResString rsFileMode0("Nur letzten Record lesen und im Datenverzeichnis speichern");
TResString rsFileMode1("Selektierte Records lesen und im Datenverzeichnis speichern");
TResString rsFileMode2("Selektierte Records lesen und speichern mit Dialog \"Speichern unter\"");
TResString rsGrpOutput("Ausgabe");
TResString rsOutMode0("Standard");
TResString rsOutMode1("automatisch eine Textdatei erzeugen");
TResString rsOutMode2("automatisch Viewer starten");
TResString rsOutMode3("automatisch Textdatei erzeugen und Viewer starten");
// The four rsOutText descriptions belong to the rsOutMode entries of the same number, and
// OutputModeText picks them by that number. Renumbering one group alone would show a description
// under the wrong choice.
TResString rsOutText0("Es werden nur QIR-Dateien (*.qir) erzeugt.");
TResString rsOutText1("Zusätzlich zu den QIR-Dateien (*.qir) werden Textdateien (*.csv) erzeugt. Diese können z.B. mit "
                      "Microsoft Word oder Excel weiter bearbeitet werden.");
TResString rsOutText2("Nach der Erzeugung der QIR-Dateien (*.qir) wird ein Viewer zur grafischen Darstellung geöffnet.");
TResString rsOutText3("Zusätzlich zu den QIR-Dateien (*.qir) werden Textdateien (*.csv) erzeugt. Diese können z.B. mit "
                      "Microsoft Word oder Excel weiter bearbeitet werden. Danach wird ein Viewer zur grafischen "
                      "Darstellung geöffnet.");
TResString rsColProgram("Programm");
TResString rsColFile("Datei");
TResString rsColVersion("Version");
TResString rsBtnUsers("Benutzerverwaltung");
TResString rsBtnChangePwd("Passwort ändern");
TResString rsBtnAudit("Audittrail");
// This text, rsCannotOpen and rsNoPdfViewer are formats with one %s each. Their translations in
// cTable carry exactly one %s too, and a new wording has to keep it.
TResString rsPwdValidTill("Passwort ist gültig bis zum %s.");
TResString rsPwdUnlimited("Passwort ist zeitlich unbegrenzt gültig.");
TResString rsReinstalled("Die QIR-Software wurde neu installiert.\r\nMöchten Sie die bisherigen Einstellungen weiter "
                         "verwenden [JA]\r\noder sollen die Defaulteinstellungen verwendet werden [NEIN] ?");
TResString rsCannotOpen("Kann Datei [%s] nicht öffnen !");
TResString rsNoPdfViewer("Es wurde kein Programm zum Anzeigen von PDF-Dateien gefunden.\r\nDie Datei liegt hier: %s");

namespace {
// After the address of the text object come the English, German and French wording, in this order.
// ManualLanguage numbers differently (German 0, English 1), so a column's place must not be taken
// for a language number.
const TLanguageRes cTable[] = {
    {&rsCaption, "QIR", "QIR", "QIR"},
    {&rsVersion, "V", "V", "V"},
    {&rsTabPrograms, "&Programs", "&Programme", "&Programmes"},
    {&rsTabSettings, "&Settings", "&Einstellungen", "&Paramètres"},
    {&rsTabInfo, "&Info", "&Info", "&Info"},
    {&rsTabValidation, "&Validation", "&Validierung", "&Validation"},
    {&rsTabManuals, "&User manuals", "&Benutzerhandbücher", "&Manuels d’utilisation"},
    {&rsHeadMain, "Main programs", "Hauptprogramme", "Programmes principaux"},
    {&rsHeadApps, "Applications", "Applikationen", "Applications"},
    {&rsHeadTools, "Tools", "Hilfsprogramme", "Outils"},
    {&rsGrpComm, "Communication", "Kommunikation", "Communication"},
    {&rsGrpFileDir, "Data directory", "Datenverzeichnis", "Répertoire des données"},
    {&rsGrpTemplate, "Template", "Vorlage", "Modèle"},
    {&rsGrpAuditDir, "Audit trail directory", "Audit-Trail-Verzeichnis", "Répertoire de piste de contrôle"},
    {&rsGrpReport, "Title of report", "Titel des Reports", "Titre du rapport imprimé"},
    {&rsGrpMisc, "Miscellaneous", "Sonstiges", "Divers"},
    {&rsSearch0, "Manual search", "manuelle Suche", "Recherche manuelle"},
    {&rsSearch1, "Complete search", "vollständige Suche", "Recherche complète"},
    {&rsSearch2, "Quick search", "schnelle Suche", "Recherche rapide"},
    {&rsSearch3, "Create list", "Liste erstellen", "Créer une liste"},
    {&rsPortLabel, "Serial port", "Serieller Port", "Port série"},
    {&rsLanguageLabel, "Language", "Sprache", "Langue"},
    {&rsGrpTools, "Tools displayed at \"Programs\" window", "Unter \"Programme\" angezeigte Hilfsprogramme",
     "Outils affichés sous \"programmes\""},
    {&rsHeadStandardTools, "Standard tools", "Standard-Hilfsprogramme", "Outils standard"},
    {&rsHeadUserTools, "user defined tools", "Anwender-Hilfsprogramme", "Outils utilisateur"},
    {&rsGrpReaderFile, "Options for \"Save file\"", "Optionen für \"Datei speichern\"",
     "Options pour \"enregistrer fichier\""},
    {&rsReaderNote, "(The file name is generated automatically from the start time and date)",
     "(Der Dateiname wird automatisch aus Startzeit und -datum erzeugt)",
     "(Le nom de fichier est automatiquement généré à partir du temps et de la date de démarrage)"},
    {&rsFileMode0, "Only read last record and save in the data directory",
     "Nur letzten Record lesen und im Datenverzeichnis speichern",
     "Ne lire que le dernier enregistrement de données et l’enregistrer dans le répertoire des données"},
    {&rsFileMode1, "Read selected records and save in the data directory",
     "Selektierte Records lesen und im Datenverzeichnis speichern",
     "Lecture de la sélection des enregistrements de données et enregistrer ces derniers dans le répertoire des "
     "données"},
    {&rsFileMode2, "Read selected records and save using the \"Save as\" dialogue",
     "Selektierte Records lesen und speichern mit Dialog \"Speichern unter\"",
     "Lecture des enregistrements de données, sélectionnés, et les enregistrer à l’aide du dialogue \"Enregistrer "
     "sous\""},
    {&rsGrpOutput, "Output", "Ausgabe", "Sortie"},
    {&rsOutMode0, "Default", "Standard", "Par défaut"},
    {&rsOutMode1, "Generate text file automatically", "automatisch eine Textdatei erzeugen",
     "Générer automatiquement un fichier texte"},
    {&rsOutMode2, "Start Viewer automatically", "automatisch Viewer starten",
     "Démarrer automatiquement le visionneur (Viewer)."},
    {&rsOutMode3, "Generate text file and start Viewer automatically",
     "automatisch Textdatei erzeugen und Viewer starten",
     "Générer automatiquement un fichier texte et démarrer le visionneur"},
    {&rsOutText0, "Only QIR files (*.qir) will be generated", "Es werden nur QIR-Dateien (*.qir) erzeugt.",
     "Seuls les fichiers (*.qir) sont générés"},
    {&rsOutText1,
     "Text files (*.csv) will be generated in addition to the QIR files (*.qir). These may be edited in programs "
     "such as Microsoft Word or Excel.",
     "Zusätzlich zu den QIR-Dateien (*.qir) werden Textdateien (*.csv) erzeugt. Diese können z.B. mit Microsoft "
     "Word oder Excel weiter bearbeitet werden.",
     "Les fichiers texte (*.csv) sont générés en complément des fichiers QIR (*.qir). Ils peuvent être traités à "
     "l’aide des programmes Microsoft Word ou Excel."},
    {&rsOutText2, "Once the QIR files (*.qir) have been generated a Viewer is opened which depicts the files graphically",
     "Nach der Erzeugung der QIR-Dateien (*.qir) wird ein Viewer zur grafischen Darstellung geöffnet.",
     "Après la création d’un fichier QIR (*.qir), un visionneur va ouvrir une visualisation graphique "},
    {&rsOutText3,
     "Text files (*.csv) are generated in addition to the QIR files (*.qir). These may be edited in programs such "
     "as Microsoft Word or Excel. A Viewer is then opened which depicts the files graphically",
     "Zusätzlich zu den QIR-Dateien (*.qir) werden Textdateien (*.csv) erzeugt. Diese können z.B. mit Microsoft "
     "Word oder Excel weiter bearbeitet werden. Danach wird ein Viewer zur grafischen Darstellung geöffnet.",
     "Des fichiers texte (*.csv) sont générés en complément des fichiers QIR (*.qir). Ils peuvent ensuite être "
     "traités à l’aide des programmes Microsoft Word ou Excel, par ex. Suite à quoi, il sera possible d’ouvrir un "
     "visionneur pour pouvoir afficher le graphique correspondant."},
    {&rsColProgram, "Program", "Programm", "Programme"},
    {&rsColFile, "File", "Datei", "Fichier"},
    {&rsColVersion, "Version", "Version", "Version"},
    {&rsBtnUsers, "User administration", "Benutzerverwaltung", "Gestion utilisateur"},
    {&rsBtnChangePwd, "Change password", "Passwort ändern", "Modifier le mot de passe"},
    {&rsBtnAudit, "Audit trail", "Audittrail", "Piste de contrôle"},
    {&rsPwdValidTill, "Password is valid till %s.", "Passwort ist gültig bis zum %s.",
     "Mot de passe valide jusqu’au %s."},
    {&rsPwdUnlimited, "Password is valid without limits.", "Passwort ist zeitlich unbegrenzt gültig.",
     "Temps de validité du mot de passe illimité"},
    {&rsReinstalled,
     "The QIR software has been newly installed.\r\nDo you want to use the previous settings (YES)\r\nor should be "
     "applied the default settings (NO)?",
     "Die QIR-Software wurde neu installiert.\r\nMöchten Sie die bisherigen Einstellungen weiter verwenden "
     "[JA]\r\noder sollen die Defaulteinstellungen verwendet werden [NEIN] ?",
     "Le QIR software a été installé nouvellement. Voulez-vous utiliser les paramètres précédents (OUI) ou bien "
     "doivent être appliqués les réglages par défaut (NO)?"},
    {&rsCannotOpen, "Cannot open file [%s] !", "Kann Datei [%s] nicht öffnen !", "Impossible d’ouvrir le fichier [%s] !"},
    // The desktop's opener (xdg-open) found no program for the manual: where it lies, to open it otherwise.
    {&rsNoPdfViewer, "No program to show PDF files was found.\r\nThe file is here: %s",
     "Es wurde kein Programm zum Anzeigen von PDF-Dateien gefunden.\r\nDie Datei liegt hier: %s",
     "Aucun programme pour afficher les fichiers PDF n’a été trouvé.\r\nLe fichier se trouve ici : %s"},
};

// Lets callers append a name directly: "/opt/qir" becomes "/opt/qir/", while "/opt/qir/" stays as
// it is.
std::string WithSlash(std::string s)
{
    // An empty folder stays empty, because a slash added to it would turn a relative path into the
    // root folder.
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}
} // namespace

// The span only refers to cTable, which lives as long as the program, so callers may keep it.
std::span<const TLanguageRes> PanelLanguageTable() { return cTable; }

// Has to run again at each change of language, since a text object holds one language at a time.
// Texts fetched earlier as strings keep their old wording and must be fetched anew.
int ApplyPanelLanguage(int Language)
{
    ApplyFoundationLanguage(Language);
    ApplyLanguageTexts(templ::TemplateLanguageTable(), Language);
    ApplyLanguageTexts(SecurityLanguageTable(), Language);
    ApplyLanguageTexts(LogbookLanguageTable(), Language);
    ApplyLanguageTexts(ReportLanguageTable(), Language);
    // The caller gets the result of this last table only; how the tables above fared is not
    // reported.
    return ApplyLanguage(PanelLanguageTable(), Language);
}

// Reads the text at the moment of the call, so the description follows a change of language.
std::string OutputModeText(int Index)
{
    // Holds pointers, so no text is copied until one is chosen. The bound 4 in the next line has
    // to grow with this array.
    const TResString* Texts[] = {&rsOutText0, &rsOutText1, &rsOutText2, &rsOutText3};
    return Index >= 0 && Index < 4 ? Texts[Index]->Text() : std::string();
}

std::string ManualsFolder(const std::string& sExeFolder)
{
    const std::string sBase = WithSlash(sExeFolder);
    std::error_code ec;
    // The overload with an error code does not throw: a missing or unreadable "doc" counts as no
    // folder and the program folder itself is returned. For "/opt/qir" the result is
    // "/opt/qir/doc/" or "/opt/qir/".
    return std::filesystem::is_directory(sBase + "doc", ec) ? sBase + "doc/" : sBase;
}

// Compares the end of the name exactly, with the blank and in capitals: "Reader (EN).pdf" gives 1,
// but "Reader (en).pdf" and "Reader(EN).pdf" give -1.
int ManualLanguage(const std::string& sFileName)
{
    // Drops the folder and the last extension only, so "Reader 1.2 (FR).pdf" leaves "Reader 1.2
    // (FR)" and its tag is still at the end.
    const std::string sStem = std::filesystem::path(sFileName).stem().string();
    // The position in this array is the language number returned; ListManuals relies on English
    // being 1.
    const char* const Tags[] = {" (DE)", " (EN)", " (FR)"};
    for (int i = 0; i < 3; ++i) {
        const std::string t = Tags[i];
        // The size test comes first because the subtraction would wrap around for a name shorter
        // than the tag. Being strict, it also gives no language to a name that is nothing but the
        // tag.
        if (sStem.size() > t.size() && sStem.compare(sStem.size() - t.size(), t.size(), t) == 0) return i;
    }
    return -1;
}

// Returns bare file names without the folder, so the caller has to put sFolder in front to open
// one.
std::vector<std::string> ListManuals(const std::string& sFolder, int Language)
{
    std::vector<std::string> Files;
    std::error_code ec;
    // With the error code, a folder that is missing or cannot be opened yields no entries, and the
    // list comes back empty instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator(sFolder, ec)) {
        // Follows links, so a link to a folder is left out as well, even when its name ends in
        // ".pdf".
        if (e.is_directory(ec)) continue;
        std::string Name = e.path().filename().string();
        std::string Ext = e.path().extension().string();
        // Makes "Manual.PDF" count too; only the copy of the extension is lowered, the listed name
        // keeps its case. The unsigned char matters because tolower is undefined for negative
        // values, which bytes of UTF-8 letters can be.
        std::transform(Ext.begin(), Ext.end(), Ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (Ext == ".pdf") Files.push_back(Name);
    }
    // A user reads the manuals of the chosen language first; one without a
    // language tag may be in any.
    const auto Rank = [Language](const std::string& Name) {
        // For Language 2 the ranks are French 0, no tag 1, English 2, German 3.
        const int l = ManualLanguage(Name);
        // Has to be tested first: with Language 1 the English manuals get 0 here and not the 2
        // they get as the fallback below.
        if (l == Language) return 0;
        if (l < 0) return 1;
        return l == 1 ? 2 : 3;
    };
    std::sort(Files.begin(), Files.end(), [&](const std::string& a, const std::string& b) {
        const int ra = Rank(a), rb = Rank(b);
        // Equal ranks fall back to a comparison byte by byte, which puts capitals before small
        // letters. Directory order is unspecified, so without this the list could change from one
        // system to another.
        return ra != rb ? ra < rb : a < b;
    });
    return Files;
}

namespace {
// Printable ASCII without blanks, quotes and angle brackets: nothing that could
// end the link it is put into.
bool PlainLinkText(const std::string& s)
{
    // An empty value is refused here too, so a setting that is absent or blank leads to no link.
    if (s.empty() || s.size() > 200) return false;
    for (unsigned char c : s)
        if (c <= ' ' || c >= 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\') return false;
    return true;
}

// Searching backwards from position 0 can only match at the very start, so the rest of the string
// is not scanned.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
} // namespace

std::string AboutWebAddress()
{
    const std::string s = ReadInstallSetting("About", "Web");
    const bool bWeb = (StartsWith(s, "https://") || StartsWith(s, "http://")) && s.find("://") + 3 < s.size();
    return bWeb && PlainLinkText(s) ? s : std::string();
}

std::string AboutMailAddress()
{
    const std::string s = ReadInstallSetting("About", "Mail");
    const auto at = s.find('@');
    // Takes exactly one @ with text on both sides: "a@" fails, as 1 + 1 is not below its length 2.
    // The characters refused in the next line have a meaning of their own in a link, for example
    // "?" would begin a list of further mail fields.
    const bool bMail = at != std::string::npos && at > 0 && at + 1 < s.size() && s.find('@', at + 1) == std::string::npos &&
                       s.find_first_of(":/?&#%") == std::string::npos;
    return bMail && PlainLinkText(s) ? s : std::string();
}

std::string TemplateUnusableReason(const std::string& sFile)
{
    bool bNotRegular = false;
    // Really opens the file, so the access rights of the running user count and not only its
    // existence. The descriptor serves this test alone and is closed again at once.
    const int fd = OpenRegularFile(sFile, bNotRegular);
    // The flag is asked first, as errno is the reason only for a failed open. No other call may
    // come between the open and this line, since it could overwrite errno.
    if (fd < 0) return bNotRegular ? rsAfNotRegular.Text() : std::string(std::strerror(errno));
    ::close(fd);
    return {};
}

bool ExitScriptAllowed(const std::string& sScript, const std::string& sExeFolder)
{
    struct stat Script {}, Folder {};
    // lstat looks at the name itself, so a symbolic link is refused even when it points to a
    // regular file. A missing script ends here as well.
    if (lstat(sScript.c_str(), &Script) != 0 || !S_ISREG(Script.st_mode)) return false;
    // stat follows links, so a program folder reached through a link is judged by the real
    // folder's owner. Without that owner there is nothing to compare with, and the answer is no.
    if (stat(sExeFolder.c_str(), &Folder) != 0) return false;
    // With a folder of user 1000, a script of user 1000 or of root (0) passes and one of user 1001
    // does not.
    if (Script.st_uid != 0 && Script.st_uid != Folder.st_uid) return false;
    // Mode 0755 passes, 0775 fails by the group's write bit. The execute bit is not asked for,
    // since /bin/sh only has to read the script; 0644 passes too.
    return (Script.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace qirmain
