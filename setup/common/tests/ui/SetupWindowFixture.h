#pragma once
// What the set-up window tests share: open the window, find its controls by
// object name, read the status bar, wait for a job to end with a given status
// and save a picture of a window when QIR_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QString>
#include <QTabWidget>
#include <QWidget>
#include <cstdlib>
#include <set>
#include <memory>
#include <string>

#include "foundation/tests/ui/ScreenFit.h" // ExpectFitsOnEveryPage, ExpectPlaceKeptThrough
#include "foundation/tests/ui/UiTestHelpers.h"

inline void SavePicture(QWidget& w, const std::string& name)
{
    if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
        w.grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
}

// With QIR_SCREENSHOT_DIR set: a picture of Window for every page of each of
// its notebooks, named Name_<notebook>_<page>, and one of each dialog or
// window the window made (but those named in Skip), shown for it.
inline void SavePages(QWidget& Window, const std::string& Name, const std::set<std::string>& Skip = {})
{
    if (!std::getenv("QIR_SCREENSHOT_DIR")) return;
    screenfit::ForEveryPage(Window, [&](QTabWidget& tabs, int i) {
        SavePicture(Window, Name + "_" + tabs.objectName().toStdString() + "_" + std::to_string(i));
    });
    for (QWidget* d : screenfit::OwnWindows(Window, Skip)) {
        d->show();
        QApplication::processEvents();
        SavePicture(*d, Name + "_" + d->objectName().toStdString());
        d->hide();
    }
}

// W is the window class; it has Busy() while a job runs. The fixture's
// TearDown resets window before the simulated logger goes.
template <class W>
class TSetupWindowFixture : public ::testing::Test {
protected:
    W& Open()
    {
        window = std::make_unique<W>();
        window->show();
        return *window;
    }
    template <class T>
    T* Find(const char* name)
    {
        T* w = window->template findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    std::string Text(const char* label) { return Find<QLabel>(label)->text().toStdString(); }
    std::string Status() { return Text("StatusBar1"); }
    bool WaitJob(const std::string& done)
    {
        return SpinUntil([&] { return !window->Busy() && Status() == done; }, 20000);
    }
    void Picture(const std::string& name) { SavePicture(*window, name); }

    std::unique_ptr<W> window;
};
