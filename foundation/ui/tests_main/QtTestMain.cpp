// Test main for binaries that open windows. Listing the tests (done at build time
// by gtest_discover_tests) must work without a display, so the QApplication is
// only made when tests actually run.
#include <QApplication>
#include <QSettings>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/uThreads.h"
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
} // namespace

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) listing = true;
    ::testing::InitGoogleTest(&argc, argv);
    if (listing) return RUN_ALL_TESTS();
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    KeepQtSettingsPrivate();
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // A window of the last test may have let go of a thread that still closes
    // its port or file: let it end before the globals go.
    WaitForThreadsToEnd(10000);
    return result;
}
