#include "foundation/uUserDirs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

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
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) {
            if (Home().empty()) return {};
            v = Home() + v.substr(5);
        }
        if (!v.empty() && v[0] == '/') return v;
    }
    return {};
}

bool IsPrivateFolder(const std::string& dir)
{
    struct stat st{};
    if (lstat(dir.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}
} // namespace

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
    if (!s.empty() && s[0] == '/') return s;
    s = DocumentsFromUserDirsFile();
    if (!s.empty()) return s;
    if (Home().empty()) return {};
    return Home() + "/Documents";
}

std::string PrivateRuntimeDir()
{
    std::string s = Env("XDG_RUNTIME_DIR");
    if (!s.empty() && IsPrivateFolder(s)) return s;
    std::string dir = "/tmp/qir-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700); // may exist already; checked below
    return IsPrivateFolder(dir) ? dir : std::string();
}

std::string FolderOf(const std::string& sPath)
{
    auto pos = sPath.find_last_of('/');
    if (pos == std::string::npos) return ".";
    if (pos == 0) return "/";
    return sPath.substr(0, pos);
}
