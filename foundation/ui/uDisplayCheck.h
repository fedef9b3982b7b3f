#pragma once
// Whether Qt's platform plugin will find what it needs to start, decided
// before the application is made: where no platform can start, Qt's plugin
// aborts the program, so the start answers with a line (or runs a command-line
// job on the offscreen platform) instead.
#include <set>
#include <string>
#include <vector>

struct TDisplayCheck {
    bool bAvailable = false;
    // Why not, for "<program>: needs a graphical display (<reason>)":
    // "DISPLAY or WAYLAND_DISPLAY is not set", "the display \":7\" cannot be
    // reached" or "the platform \"foo\" is not installed".
    std::string sReason;
};

// The platforms Qt tries, in its order, by name without their ":" options:
// those QT_QPA_PLATFORM lists (";" between them), or, when it is unset,
// "wayland" when WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is "wayland",
// then "xcb".
std::vector<std::string> PlatformCandidates();

// The names of the platform plugins Qt can load (their keys, lower case):
// those in the "platforms" folders of Qt's plugin folder, QT_PLUGIN_PATH,
// QT_QPA_PLATFORM_PLUGIN_PATH and the program's own folder.
std::set<std::string> InstalledPlatforms();

// True when one of the candidates can start: it is installed, and "xcb"
// reaches the X server DISPLAY names (with its authorisation), a "wayland"
// platform the compositor's socket (WAYLAND_DISPLAY, or "wayland-0", in
// XDG_RUNTIME_DIR); any other installed platform (offscreen, vnc, ...) starts
// without a display. The reason is that of the first candidate (of those
// Qt tries by itself, the first installed).
// The connection to the X server that was found stays open until
// ReleaseDisplayCheck, which the start calls once the application has its
// own: an X server resets when its last client goes, and a platform that
// connects during the reset fails.
TDisplayCheck CheckDisplay(const std::set<std::string>& Installed);
TDisplayCheck CheckDisplay();
void ReleaseDisplayCheck();
