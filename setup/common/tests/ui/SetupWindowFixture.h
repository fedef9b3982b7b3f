#pragma once
// What the set-up window tests share: open the window, find its controls by
// object name, read the status bar, wait for a job to end with a given status
// and save a picture of a window when QIR_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QLabel>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/tests/ui/UiTestHelpers.h"

inline void SavePicture(QWidget& w, const std::string& name)
{
    if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
        w.grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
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
