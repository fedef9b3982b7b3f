// Test main for binaries that open windows. Listing the tests (done at build time
// by gtest_discover_tests) must work without a display, so the QApplication is
// only made when tests actually run.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) listing = true;
    ::testing::InitGoogleTest(&argc, argv);
    if (listing) return RUN_ALL_TESTS();
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt's own dialogs keep their state (folder history, custom colours) in
    // the user's settings; tests keep it in a folder of their own process.
    QTemporaryDir qtSettings;
    if (qtSettings.isValid()) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qtSettings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, qtSettings.path());
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
