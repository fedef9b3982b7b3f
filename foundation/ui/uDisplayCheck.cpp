#include "foundation/ui/uDisplayCheck.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QLibraryInfo>
#include <QPluginLoader>

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "foundation/uIniReader.h"
#include "foundation/uWinTools1V4.h"

namespace {

const char* const cNotSet = "DISPLAY or WAYLAND_DISPLAY is not set";

std::string Env(const char* Name)
{
    const char* v = std::getenv(Name);
    return v ? v : "";
}

std::vector<std::string> Split(const std::string& s, char Sep)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = s.find(Sep, start);
        std::string part = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty()) parts.push_back(std::move(part));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// The connection that found the X server, open until the platform has its
// own: an X server resets when its last client goes, and a platform that
// connects during that reset fails.
struct THeldX {
    void* Lib = nullptr;
    void* Connection = nullptr;
    void (*Disconnect)(void*) = nullptr;
    void Release()
    {
        if (Connection) Disconnect(Connection);
        if (Lib) ::dlclose(Lib);
        *this = THeldX();
    }
};
THeldX gHeldX;

// The X server of Display accepts a connection: libxcb's own connect (which
// the platform plugin makes too), so that an authorisation the server refuses
// counts as no display. Without the library the plugin cannot load either.
bool XServerReachable(const std::string& Display)
{
    gHeldX.Release();
    THeldX x;
    x.Lib = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!x.Lib) return false;
    using TConnect = void* (*)(const char*, int*);
    using THasError = int (*)(void*);
    auto connect = reinterpret_cast<TConnect>(::dlsym(x.Lib, "xcb_connect"));
    auto hasError = reinterpret_cast<THasError>(::dlsym(x.Lib, "xcb_connection_has_error"));
    x.Disconnect = reinterpret_cast<void (*)(void*)>(::dlsym(x.Lib, "xcb_disconnect"));
    if (connect && hasError && x.Disconnect) x.Connection = connect(Display.c_str(), nullptr);
    if (!x.Connection || hasError(x.Connection) != 0) {
        x.Release();
        return false;
    }
    gHeldX = x;
    return true;
}

// A Wayland compositor listens on Name (a path, or a name in the runtime
// folder); an inherited connection (WAYLAND_SOCKET) counts as one.
bool WaylandReachable(const std::string& Name)
{
    if (!Env("WAYLAND_SOCKET").empty()) return true;
    std::string path = Name;
    if (path.empty() || path[0] != '/') {
        const std::string runtime = Env("XDG_RUNTIME_DIR");
        if (runtime.empty()) return false;
        path = runtime + "/" + Name;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof(addr.sun_path)) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return ok;
}

// Whether the platform Name can start, and why not.
bool CanStart(const std::string& Name, const std::set<std::string>& Installed, std::string& Reason)
{
    if (!Installed.count(Name)) {
        Reason = "the platform \"" + Name + "\" is not installed";
        return false;
    }
    if (Name == "xcb") {
        const std::string display = Env("DISPLAY");
        if (display.empty()) {
            Reason = cNotSet;
            return false;
        }
        if (XServerReachable(display)) return true;
        Reason = "the display \"" + display + "\" cannot be reached";
        return false;
    }
    if (Name.rfind("wayland", 0) == 0) {
        const std::string display = Env("WAYLAND_DISPLAY");
        if (WaylandReachable(display.empty() ? "wayland-0" : display)) return true;
        Reason = display.empty() ? cNotSet : "the display \"" + display + "\" cannot be reached";
        return false;
    }
    return true;
}

} // namespace

std::vector<std::string> PlatformCandidates()
{
    std::vector<std::string> names;
    const std::string named = Env("QT_QPA_PLATFORM");
    if (named.empty()) {
        if (!Env("WAYLAND_DISPLAY").empty() || Env("XDG_SESSION_TYPE") == "wayland") names.push_back("wayland");
        names.push_back("xcb");
        return names;
    }
    for (const std::string& entry : Split(named, ';')) {
        const std::string name = LowerAscii(entry.substr(0, entry.find(':')));
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

std::set<std::string> InstalledPlatforms()
{
    QStringList folders;
    const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!own.isEmpty()) folders << own;
    QStringList bases{QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    for (const QString& p : qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        bases << p;
    bases << QString::fromStdString(ExeName()).section(QLatin1Char('/'), 0, -2);
    for (const QString& b : bases) folders << b + QStringLiteral("/platforms");

    std::set<std::string> keys;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList(QDir::Files)) {
            const QString path = dir.filePath(file);
            if (!QLibrary::isLibrary(path)) continue;
            const QJsonObject meta = QPluginLoader(path).metaData();
            if (!meta.value(QStringLiteral("IID"))
                     .toString()
                     .startsWith(QStringLiteral("org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface")))
                continue;
            for (const auto& key : meta.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray())
                keys.insert(key.toString().toLower().toStdString());
        }
    }
    return keys;
}

TDisplayCheck CheckDisplay(const std::set<std::string>& Installed)
{
    TDisplayCheck r;
    // A platform Qt would only try by itself (wayland in a Wayland session)
    // and that is not installed is no reason to name.
    const bool named = !Env("QT_QPA_PLATFORM").empty();
    for (const std::string& name : PlatformCandidates()) {
        std::string reason;
        if (CanStart(name, Installed, reason)) {
            r.bAvailable = true;
            r.sReason.clear();
            return r;
        }
        if (r.sReason.empty() && (named || Installed.count(name))) r.sReason = reason;
    }
    if (r.sReason.empty()) r.sReason = cNotSet;
    return r;
}

TDisplayCheck CheckDisplay() { return CheckDisplay(InstalledPlatforms()); }

void ReleaseDisplayCheck() { gHeldX.Release(); }
