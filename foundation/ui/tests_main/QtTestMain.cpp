// Test main for binaries that open windows. Listing the tests (done at build time
// by gtest_discover_tests) must work without a display, so the QApplication is
// only made when tests actually run.
#include <QApplication>
#include <QSettings>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/uStopSignal.h"
#include "foundation/uThreads.h"
#include "foundation/ui/uScreenPlace.h"
#include "foundation/uUserDirs.h"

namespace {
std::string gQtSettingsDir;

void RemoveQtSettingsDir()
{
    std::error_code ec;
    std::filesystem::remove_all(gQtSettingsDir, ec);
}

// Qt's own dialogs keep their state (folder history, custom colours) in the
// user's settings. A test process keeps it in a folder of its own in the
// private runtime folder; Qt makes the folder on the first write only, so
// processes that are killed (the single-instance children) leave nothing, and
// one that ends by exit() removes it too.
void KeepQtSettingsPrivate()
{
    const std::string runtime = PrivateRuntimeDir();
    if (runtime.empty()) return;
    gQtSettingsDir = runtime + "/qt-settings-" + std::to_string(getpid());
    RemoveQtSettingsDir(); // left by an earlier process of the same number
    std::atexit(RemoveQtSettingsDir);
    const QString dir = QString::fromStdString(gQtSettingsDir);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir);
}
// Offscreen windows open on a laptop's screen, 1366×768, the size the
// windows are made to fit (Qt's offscreen screen is 800×600 by default). The
// screen comes from a configuration file handed to this process only
// (programs a test starts keep their own platform).
std::string LaptopScreenConfig()
{
    // A file of this process's own: another test process may clear a shared
    // folder meanwhile, and Qt ends a process whose file is missing. It is
    // removed once the application has read it.
    std::error_code ec;
    std::string path = (std::filesystem::temp_directory_path(ec) / "qir-offscreen-XXXXXX.json").string();
    if (ec) return {};
    const int fd = mkstemps(path.data(), 5);
    if (fd < 0) return {};
    static const char cConfig[] = "{ \"screens\": [ { \"name\": \"laptop\", \"x\": 0, \"y\": 0, \"width\": 1366, "
                                  "\"height\": 768, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }\n";
    const bool ok = write(fd, cConfig, sizeof cConfig - 1) == static_cast<ssize_t>(sizeof cConfig - 1);
    if (close(fd) != 0 || !ok) {
        std::filesystem::remove(path, ec);
        return {};
    }
    return path;
}
} // namespace

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) listing = true;
    ::testing::InitGoogleTest(&argc, argv);
    if (listing) return RUN_ALL_TESTS();
    // Window tests raise stop signals at themselves to try a window's close
    // and go on; the watchdog is tried on programs started as children.
    SetStopWatchdog(false);
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    KeepQtSettingsPrivate();
    std::vector<char*> args(argv, argv + argc);
    std::string platform, config;
    if (const char* p = std::getenv("QT_QPA_PLATFORM"); p && std::strcmp(p, "offscreen") == 0) {
        config = LaptopScreenConfig();
        if (!config.empty() && config.find(':') == std::string::npos) {
            platform = "offscreen:configfile=" + config;
            args.insert(args.begin() + 1, {const_cast<char*>("-platform"), platform.data()});
        }
    }
    args.push_back(nullptr);
    int qtArgc = static_cast<int>(args.size()) - 1;
    QApplication app(qtArgc, args.data());
    // Windows under test are placed by the rule the program start installs.
    KeepEveryWindowOnScreen();
    if (!config.empty()) {
        std::error_code ec;
        std::filesystem::remove(config, ec);
    }
    const int result = RUN_ALL_TESTS();
    // A window of the last test may have let go of a thread that still closes
    // its port or file: let it end before the globals go.
    WaitForThreadsToEnd(10000);
    return result;
}
