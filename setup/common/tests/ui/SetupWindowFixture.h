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
#include <functional>
#include <vector>
#include <set>
#include <memory>
#include <string>

#include "foundation/tests/ui/ScreenFit.h"
#include "foundation/tests/ui/UiTestHelpers.h"

inline void SavePicture(QWidget& w, const std::string& name)
{
    if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
        w.grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
}

// Turns each notebook of Window to each of its pages in turn (the notebooks
// it lies in turned to it first) and calls Visit(notebook, page index).
inline void ForEveryPage(QWidget& Window, const std::function<void(QTabWidget&, int)>& Visit)
{
    for (QTabWidget* tabs : Window.findChildren<QTabWidget*>()) {
        for (QWidget* p = tabs; p && p != &Window; p = p->parentWidget())
            if (auto* outer = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
                if (outer->indexOf(p) >= 0) outer->setCurrentIndex(outer->indexOf(p));
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            Visit(*tabs, i);
        }
    }
}

// The dialogs and windows Window made (but those named in Skip).
inline std::vector<QWidget*> OwnWindows(QWidget& Window, const std::set<std::string>& Skip = {})
{
    std::vector<QWidget*> out;
    for (QWidget* d : Window.findChildren<QWidget*>())
        if (d->isWindow() && !Skip.count(d->objectName().toStdString())) out.push_back(d);
    return out;
}

// With QIR_SCREENSHOT_DIR set: a picture of Window for every page of each of
// its notebooks, named Name_<notebook>_<page>, and one of each dialog or
// window the window made (but those named in Skip), shown for it.
inline void SavePages(QWidget& Window, const std::string& Name, const std::set<std::string>& Skip = {})
{
    if (!std::getenv("QIR_SCREENSHOT_DIR")) return;
    ForEveryPage(Window, [&](QTabWidget& tabs, int i) {
        SavePicture(Window, Name + "_" + tabs.objectName().toStdString() + "_" + std::to_string(i));
    });
    for (QWidget* d : OwnWindows(Window, Skip)) {
        d->show();
        QApplication::processEvents();
        SavePicture(*d, Name + "_" + d->objectName().toStdString());
        d->hide();
    }
}

// On every page of every notebook Window fits the laptop's screen and cuts
// no text; then each of its dialogs (but those named in Skip), shown for it,
// fits, cuts no text and opens over Window.
inline void ExpectFitsOnEveryPage(QWidget& Window, const std::string& Context, const std::set<std::string>& Skip = {},
                                  const screenfit::TFitOptions& Options = {})
{
    screenfit::ExpectFits(Window, Context);
    ForEveryPage(Window, [&](QTabWidget& tabs, int i) {
        if (!tabs.isTabVisible(i)) return;
        screenfit::ExpectFits(Window, Context + ", " + tabs.objectName().toStdString() + " page " +
                                          std::to_string(i) + " \"" + tabs.tabText(i).toStdString() + "\"",
                              Options);
    });
    for (QWidget* d : OwnWindows(Window, Skip)) {
        d->show();
        QApplication::processEvents();
        screenfit::ExpectFits(*d, Context + ", " + screenfit::Name(d), Options);
        screenfit::ExpectOver(*d, Window);
        d->hide();
    }
}

// The user puts Window at Place (its own geometry); Job starts a job and
// waits for its end. The window stays where the user put it, as large as
// the user made it, and still fits the screen.
inline void ExpectPlaceKeptThrough(QWidget& Window, const QRect& Place, const std::function<void()>& Job)
{
    Window.setGeometry(Place);
    QApplication::processEvents();
    const QRect place = Window.geometry();
    Job();
    QApplication::processEvents();
    EXPECT_EQ(Window.geometry(), place) << "the window moved or changed its size after a job";
    screenfit::ExpectFits(Window, "after the next job");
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
