#pragma once
#include <QPrinter>
#include "foundation/ui/uReportWindow.h"
// Shared parts of the viewer window tests: a private settings store, the
// synchronised answers of the loader, fixture files and waiting for a load.
#include "datafile/uSampleValues.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "viewer/tests/ViewerFixtures.h"
#include "viewer/ui/uQirChart.h"
#include "viewer/ui/uViewerMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStatusBar>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vui {

inline QAction* Act(QWidget& w, const char* name)
{
    auto* a = w.findChild<QAction*>(name);
    EXPECT_NE(a, nullptr) << name;
    return a;
}

// Mouse events straight to a widget (a move with the button held, too).
inline void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// A command of the window by its object name.
inline QAction* Act(TForm1& f, const char* name)
{
    auto* a = f.findChild<QAction*>(name);
    EXPECT_NE(a, nullptr) << name;
    return a;
}

// Every test gets its own settings store and the defaults of the viewer.
// The text of the next message box, which is then closed.
inline void TakeBox(std::string& Text)
{
    WhenModal(
        [&Text](QWidget* w) {
            auto* b = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(b, nullptr);
            Text = b->text().toStdString();
            b->accept();
        },
        "QMessageBox");
}

class TViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("QIR_CONFIG_HOME", Dir.File("config").c_str(), 1);
        // The default data folder is made below the documents folder: keep it
        // out of the user's home.
        setenv("XDG_DOCUMENTS_DIR", Dir.File("documents").c_str(), 1);
        SetRegRoot(cRegRootNormal);
        ReadSettings("qir_viewer.exe");
        RegCommon.sRegTemplateFile.clear();
        SetCommandLine(std::vector<std::string>{"qir_viewer"});
        InstallQtSynchronize();
        // The program's printer outlives each test: every test starts it portrait.
        ProgramPrinter().setPageOrientation(QPageLayout::Portrait);
    }
    void TearDown() override
    {
        unsetenv("QIR_CONFIG_HOME");
        unsetenv("XDG_DOCUMENTS_DIR");
    }

    // Three channels: T1 with limits 10 / 30 (two lines), T2 with a gap and
    // limit 25 (one line), T3 without limits; 100 records a second apart.
    std::string ThreeChannelFile(const std::string& name = "three.qir")
    {
        std::string path = Dir.File(name);
        vfix::TQirWriter w(path);
        w.Creator("qirta_reader.exe").Start(8000.0);
        w.Channels({"M1", "M1", "M1"}, {"T1", "T2", "T3"}, {"°C", "%", "V"});
        w.Limits({{3, 0, 10.0f, 30.0f}, {1, 0, 25.0f, 0.0f}, {0, 0, 0.0f, 0.0f}});
        std::vector<vfix::TRec> recs;
        for (int i = 0; i < 100; ++i) {
            float t2 = i == 40 ? GapValue : 20.0f + (i % 10);
            recs.push_back({i / 86400.0, {static_cast<float>(5 + i % 30), t2, static_cast<float>(i) / 10}});
        }
        w.Data(recs);
        w.Close();
        return path;
    }

    // All three curves shown (T3 on the right axis) and the limit lines on.
    void ShowAllSettings(const std::string& qir)
    {
        WriteText(ReplaceFileExt(qir, ".qis"),
                  "[General]\r\nDispLimits=1\r\n"
                  "[Curve0]\r\nModulName=M1\r\nChannelName=T1\r\nAxis=1\r\nColor=255\r\n"
                  "[Curve1]\r\nModulName=M1\r\nChannelName=T2\r\nAxis=1\r\nColor=32768\r\n"
                  "[Curve2]\r\nModulName=M1\r\nChannelName=T3\r\nAxis=2\r\nColor=16711680\r\n");
    }

    // A file of Records records of two channels (several hundred blocks).
    std::string LargeFile(const std::string& name, int Records, int PerBlock = 800)
    {
        std::string path = Dir.File(name);
        vfix::TQirWriter w(path);
        w.Creator("qirta_reader.exe").Start(8000.0);
        w.Channels({"M1", "M1"}, {"T1", "T2"}, {"°C", "°C"});
        std::vector<vfix::TRec> recs;
        for (int i = 0; i < Records; ++i) {
            recs.push_back({i / 86400.0, {static_cast<float>(i % 1000), static_cast<float>((i / 7) % 500)}});
            if (static_cast<int>(recs.size()) == PerBlock) {
                w.Data(recs);
                recs.clear();
            }
        }
        if (!recs.empty()) w.Data(recs);
        w.Close();
        return path;
    }

    static bool WaitLoaded(TForm1& f) { return SpinUntil([&] { return !f.IsLoading() && f.WorkPage() == 0; }); }

    static void Open(TForm1& f, const std::string& file)
    {
        f.OpenFile(file);
        ASSERT_TRUE(WaitLoaded(f)) << file;
    }

    vfix::TTempDir Dir;
};

} // namespace vui
