#pragma once
// What the set-up window tests share: open the window, find its controls by
// object name, read the status bar, wait for a job to end with a given status
// and save a picture of a window when QIR_SCREENSHOT_DIR is set; a frozen
// write compared with the same write unfrozen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QTabWidget>
#include <QWidget>
#include <array>
#include <cstdlib>
#include <functional>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "foundation/tests/ui/ScreenFit.h" // ExpectFitsOnEveryPage, ExpectPlaceKeptThrough
#include "foundation/tests/ui/UiTestHelpers.h"
#include "sim/SimLogger.h"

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

// The requests a logger heard from frame From on, less the setting of its
// clock (13/0), which carries the PC's time.
inline std::vector<std::array<uint8_t, 8>> RequestsSince(const sim::TSimLogger& Logger, size_t From)
{
    std::vector<std::array<uint8_t, 8>> r;
    const std::vector<sim::TSimFrame> frames = Logger.Frames();
    for (size_t i = From; i < frames.size(); ++i) {
        const auto& b = frames[i].Bytes;
        if (frames[i].Kind != sim::TFrameKind::Request || ((b[0] & 0x3F) == 13 && b[1] == 0)) continue;
        r.push_back(b);
    }
    return r;
}

// Writes the recording page of Window (a set-up frame whose read has ended)
// as it was read; then, after Reset has put the logger back and a new read,
// writes it again with "Fixieren" ticked. The frozen write sends the requests
// of the unfrozen one. Boxes is the test's message-box watcher.
template <class W, class B>
void ExpectFrozenWriteSendsTheSame(W& Window, const sim::TSimLogger& Logger, B& Boxes,
                                   const std::function<void()>& Reset)
{
    auto write = [&] {
        const size_t from = Logger.Frames().size(), boxes = Boxes.Texts.size();
        Window.btnRecStart->click();
        EXPECT_TRUE(SpinUntil(
            [&] {
                return Boxes.Texts.size() > boxes ||
                       (!Window.Busy() && Window.StatusText() == "QIR erfolgreich beschrieben..");
            },
            30000))
            << Window.StatusText();
        EXPECT_EQ(Boxes.Texts.size(), boxes) << Boxes.Texts.back();
        return RequestsSince(Logger, from);
    };
    const auto unfrozen = write();
    Reset();
    Window.btnRead->click();
    EXPECT_TRUE(SpinUntil([&] { return !Window.Busy() && Window.StatusText() == "QIR erfolgreich gelesen.."; }, 30000))
        << Window.StatusText();
    Window.chkFreeze->click();
    EXPECT_TRUE(Window.chkFreeze->isChecked());
    const auto frozen = write();
    EXPECT_FALSE(unfrozen.empty());
    size_t first = 0;
    while (first < frozen.size() && first < unfrozen.size() && frozen[first] == unfrozen[first]) ++first;
    EXPECT_TRUE(frozen == unfrozen) << "the frozen write sent " << frozen.size() << " requests, the unfrozen one "
                                    << unfrozen.size() << "; they differ from request " << first << " on";
    Window.chkFreeze->click();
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
    // For each of Count set-ups of Logger (SetUp(i) puts the logger back and
    // sets it up): the window opened and its read ended, then
    // ExpectFrozenWriteSendsTheSame.
    void ExpectFrozenWritesSendTheSame(const sim::TSimLogger& Logger, size_t Count,
                                       const std::function<void(size_t)>& SetUp)
    {
        for (size_t i = 0; i < Count; ++i) {
            SCOPED_TRACE("set-up " + std::to_string(i));
            window.reset();
            SetUp(i);
            TBoxWatcher boxes;
            W& w = Open();
            ASSERT_TRUE(WaitJob("QIR erfolgreich gelesen..")) << Status();
            ExpectFrozenWriteSendsTheSame(w, Logger, boxes, [&] { SetUp(i); });
        }
    }

    std::unique_ptr<W> window;
};
