// The viewer on a laptop's screen, in each language: the main window in each
// of its views, the statistics and limit windows, the go-to-time and
// integral dialogs, the report, the text input and the question box lie on
// the screen, open over (or, as the tool windows, beside and on) the main
// window and show their texts whole.
#include "foundation/tests/ui/ScreenFit.h"
#include "viewer/tests/ui/ViewerUiFixtures.h"
#include "viewer/ui/uCalcDlg.h"
#include "viewer/ui/uGoToDlg.h"
#include "viewer/ui/uViewCalc.h"
#include "viewer/ui/uViewerTexts.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

using namespace vui;

namespace {

// With QIR_SCREENSHOT_DIR set: a picture of the window, and one of the
// whole screen (on a display), to look at.
void Picture(QWidget& w, const std::string& name)
{
    const char* dir = std::getenv("QIR_SCREENSHOT_DIR");
    if (!dir) return;
    w.grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    if (QGuiApplication::platformName() != "offscreen")
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QString::fromStdString(std::string(dir) + "/" + name + "_screen.png"));
}

class ViewerScreenFit : public TViewerTest {
protected:
    void TearDown() override
    {
        ApplyLanguageTexts(ViewerLanguageTable(), 0);
        TViewerTest::TearDown();
    }
    // A tool window beside the main window: on the screen and touching it.
    static void ExpectBeside(const QWidget& Tool, const QWidget& Main, const std::string& Context)
    {
        screenfit::ExpectFits(Tool, Context);
        EXPECT_TRUE(Tool.frameGeometry().intersects(Main.frameGeometry()))
            << Context << ": " << screenfit::Str(Tool.frameGeometry()) << " away from "
            << screenfit::Str(Main.frameGeometry());
    }
    // Runs Trigger, which opens a modal dialog of class ClassName; checks it
    // fits and opens over Main, then closes it.
    static void ExpectModalFitsOver(TForm1& Main, const char* ClassName, const std::function<void()>& Trigger,
                                    const std::string& Context)
    {
        bool seen = false;
        WhenModal(
            [&](QWidget* d) {
                QApplication::processEvents();
                seen = true;
                screenfit::ExpectFits(*d, Context);
                screenfit::ExpectOver(*d, Main);
                Picture(*d, "viewer_fit_" + Context);
                if (auto* box = qobject_cast<QMessageBox*>(d)) {
                    if (QAbstractButton* no = box->findChild<QPushButton*>("Cancel")) no->click();
                    else box->reject();
                } else {
                    static_cast<QDialog*>(d)->reject();
                }
            },
            ClassName);
        Trigger();
        EXPECT_TRUE(seen) << Context;
    }
};

TEST_F(ViewerScreenFit, EveryWindowFitsALaptopScreenInEveryLanguage)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    const std::string file = ThreeChannelFile();
    ShowAllSettings(file);
    for (int Language : {0, 1, 2}) {
        SCOPED_TRACE(Language);
        ApplyLanguageTexts(ViewerLanguageTable(), Language);
        TForm1 f;
        f.show();
        Open(f, file);
        screenfit::ExpectFits(f, "the chart");
        for (const char* view : {"menViewTable", "menViewCfg"}) {
            Act(f, view)->trigger();
            QApplication::processEvents();
            if (std::string(view) == "menViewCfg")
                screenfit::ExpectFitsOnEveryPage(f, view, {"frmViewCalc", "frmViewLimit", "frmCalcDlg"});
            else
                screenfit::ExpectFits(f, view);
        }
        ExpectModalFitsOver(f, "TfrmGoToDlg", [&] { Act(f, "menTableGotoTime")->trigger(); },
                            "go to time " + std::to_string(Language));
        Act(f, "menViewGraph")->trigger();
        QApplication::processEvents();

        // The tool windows beside the main window's right edge, also when
        // that edge is at the screen's: they move in to be seen whole.
        f.setGeometry(1366 - 820, 0, 800, 600);
        QApplication::processEvents();
        Act(f, "menGraphFuncCalc")->trigger();
        Act(f, "menGraphFuncLimit")->trigger();
        TfrmViewCalc* vc = f.ViewCalcWindow();
        TfrmViewLimit* vl = f.ViewLimitWindow();
        ASSERT_TRUE(SpinUntil([&] { return vc->isVisible() && !vc->Rows().empty() && !vl->Rows().empty(); }));
        QApplication::processEvents();
        ExpectBeside(*vc, f, "statistics");
        ExpectBeside(*vl, f, "limit times");
        Picture(*vc, "viewer_fit_statistics" + std::to_string(Language));
        Picture(*vl, "viewer_fit_limits" + std::to_string(Language));

        ExpectModalFitsOver(f, "TfrmCalcDlg", [&] { Act(f, "menGraphFuncIntegral")->trigger(); }, "integral " + std::to_string(Language));
        ExpectModalFitsOver(f, "TfrmReport", [&] { Act(f, "menFilePrintReport")->trigger(); },
                            "report " + std::to_string(Language));
        ExpectModalFitsOver(f, "QDialog", [&] {
            QString text = "Text";
            InputTextQuery(&f, f.x() + 700, f.y() + 500, QString::fromStdString(rsTextInsert.Text()), text);
        }, "text input " + std::to_string(Language));
        ExpectModalFitsOver(f, "QMessageBox", [&] {
            f.SetModified(true);
            f.close();
        }, "question on closing " + std::to_string(Language));
        f.SetModified(false);
    }
}

} // namespace
