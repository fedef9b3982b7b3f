/*
 * Finds the user's configuration, documents and private runtime folders from environment
 * variables, with fallbacks below HOME or /tmp, and keeps nothing between calls. An empty result
 * means that no folder was found. The runtime folder alone is checked for owner and access, and
 * created if need be; when that fails, the reasons are gathered into one text for the user.
 */
#include "foundation/uUserDirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "foundation/uFormat.h"
#include "foundation/uResString.h"

TResString rsRuntimeDirNone("Es gibt keinen Ordner, den nur Sie betreten können, für die Verbindung zum Bedienfeld.");
TResString rsRuntimeXdgUnset("XDG_RUNTIME_DIR ist nicht gesetzt.");
TResString rsRuntimeXdgNotPrivate("XDG_RUNTIME_DIR [%s] ist kein Ordner, der Ihnen gehört und nur Ihnen zugänglich "
                                  "ist.");
TResString rsRuntimeDirOtherOwner("[%s] gehört dem Konto %s.");
TResString rsRuntimeDirNotPrivate("[%s] ist kein Ordner, der nur Ihnen zugänglich ist.");
TResString rsRuntimeDirNotMade("[%s] kann nicht angelegt werden (%s).");
TResString rsRuntimeDirWhatToDo("Starten Sie die Programme in Ihrer eigenen Anmeldung (nicht nach su oder aus cron) "
                                "oder lassen Sie [%s] entfernen.");

namespace {
std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string Home() { return Env("HOME"); }

// One value of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Dokumente".
std::string DocumentsFromUserDirsFile()
{
    std::string cfg = Env("XDG_CONFIG_HOME");
    if (cfg.empty() && !Home().empty()) cfg = Home() + "/.config";
    if (cfg.empty()) return {};
    std::ifstream in(cfg + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        // Matches only at the very start of the line, which also skips lines commented out with #.
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) {
            if (Home().empty()) return {};
            // The 5 characters of $HOME are replaced: with HOME=/home/user, $HOME/Dokumente
            // becomes /home/user/Dokumente. A value that is still not absolute is passed over and
            // the search goes on.
            v = Home() + v.substr(5);
        }
        if (!v.empty() && v[0] == '/') return v;
    }
    return {};
}

bool IsPrivateFolder(const std::string& dir)
{
    struct stat st{};
    // lstat looks at the entry itself, so a symbolic link is refused even when it points to a
    // private folder.
    if (lstat(dir.c_str(), &st) != 0) return false;
    // The mask 077 covers the rights of group and others: mode 0700 passes, 0750 does not.
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

} // namespace

std::string AccountName(unsigned Uid)
{
    std::vector<char> buf(16384);
    passwd pw{}, *found = nullptr;
    // An unknown account is no error to getpwuid_r: it returns 0 and leaves found null. In that
    // case, and on an error or an empty name, the number stands in for the name.
    if (::getpwuid_r(uid_t(Uid), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return found->pw_name;
    return std::to_string(Uid);
}

std::string QirConfigHome()
{
    std::string s = Env("QIR_CONFIG_HOME");
    if (!s.empty()) return s;
    s = Env("XDG_CONFIG_HOME");
    if (!s.empty()) return s + "/tavorindo";
    if (!Home().empty()) return Home() + "/.config/tavorindo";
    return {};
}

std::string UserDocumentsDir()
{
    std::string s = Env("XDG_DOCUMENTS_DIR");
    // A relative path is ignored here, and the user-dirs file is asked next.
    if (!s.empty() && s[0] == '/') return s;
    s = DocumentsFromUserDirsFile();
    if (!s.empty()) return s;
    if (Home().empty()) return {};
    return Home() + "/Documents";
}

std::string PrivateFolderProblem(const std::string& sDir)
{
    struct stat st{};
    if (lstat(sDir.c_str(), &st) != 0) return Format(rsRuntimeDirNotMade, {sDir, std::strerror(errno)});
    // The owner comes first, so that a folder of another account is reported with that account's
    // name, whatever its mode.
    if (S_ISDIR(st.st_mode) && st.st_uid != getuid()) return Format(rsRuntimeDirOtherOwner, {sDir, AccountName(st.st_uid)});
    if (!S_ISDIR(st.st_mode) || (st.st_mode & 077) != 0) return Format(rsRuntimeDirNotPrivate, {sDir});
    return {};
}

std::string PrivateRuntimeDirOf(const std::string& sXdg, const std::string& sFallback, std::string& sWhy)
{
    sWhy.clear();
    // Used only as it is found; unlike the fallback, this folder is not created.
    if (!sXdg.empty() && IsPrivateFolder(sXdg)) return sXdg;
    // Another account may have made it first, to read or answer what the
    // programs send each other: taken only when it is ours and closed to others.
    if (::mkdir(sFallback.c_str(), 0700) != 0 && errno != EEXIST) {
        sWhy = Format(rsRuntimeDirNotMade, {sFallback, std::strerror(errno)});
    } else if (IsPrivateFolder(sFallback)) {
        // Reached both after creating the folder and when it already existed, so an existing one
        // has to pass the same check.
        return sFallback;
    } else {
        sWhy = PrivateFolderProblem(sFallback);
    }
    const std::string xdg = sXdg.empty() ? rsRuntimeXdgUnset.Text() : Format(rsRuntimeXdgNotPrivate, {sXdg});
    // sWhy still holds the fallback's problem here and becomes the third part of the full text: no
    // folder, what is wrong with XDG_RUNTIME_DIR, the fallback's problem, what to do.
    sWhy = rsRuntimeDirNone.Text() + " " + xdg + " " + sWhy + " " + Format(rsRuntimeDirWhatToDo, {sFallback});
    return {};
}

std::string PrivateRuntimeDir(std::string& sWhy)
{
    // The user number in the name gives each account its own fallback, such as /tmp/qir-1000.
    return PrivateRuntimeDirOf(Env("XDG_RUNTIME_DIR"), "/tmp/qir-" + std::to_string(getuid()), sWhy);
}

std::string PrivateRuntimeDir()
{
    std::string sWhy;
    return PrivateRuntimeDir(sWhy);
}

std::string FolderOf(const std::string& sPath)
{
    // Works on the text alone: /a/b gives /a, /a gives /, a bare name gives the current folder,
    // and /a/ gives /a.
    auto pos = sPath.find_last_of('/');
    if (pos == std::string::npos) return ".";
    if (pos == 0) return "/";
    return sPath.substr(0, pos);
}
