// qirka_set_up in English: every registered frame in every access mode, the
// window with the modules of a simulated QirKa, and its boxes show no German
// row of any of the suite's tables and no German caption its table leaves out.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTabWidget>
#include <cstdlib>
#include <memory>

#include "foundation/tests/ui/ShownTexts.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uLanguage1V1.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "modular_setup/frames/tests/ui/PluginFrameBus.h"
#include "modular_setup/frames/ui/uModuleFrames.h"
#include "modular_setup/uFrameRegistry.h"
#include "modular_setup/ui/uFrameClassList.h"
#include "modular_setup/ui/uPasswordDlg.h"
#include "modular_setup/ui/uSetupJobDialogs.h"

namespace {

using namespace modsetup;

// The language the program applies at start.
struct TLanguageScope {
    explicit TLanguageScope(int Language) { language1v1::ApplyProgramLanguage(QirKaSetupLanguageTable(), Language); }
    ~TLanguageScope() { language1v1::ApplyProgramLanguage(QirKaSetupLanguageTable(), 0); }
};

// Names and words the same in German and English (channel names, units,
// product names).
const std::set<std::string> cNames = {"Polar", "Baro", "\"Baro\"", "Intersema", "Debug", "Sensor", "Status",
                                      "Filter 1", "mp", "np", "mt", "nt", "P= mp x P + np, T= mt x T + nt",
                                      "5/2 mono", "3/2 mono, n.o.", "3/2 mono, n.c.", "cnts"};

struct TFrameCase {
    TFrameRegistration Reg;
    TAccessMode Mode;
};

std::vector<TFrameCase> FrameCases()
{
    std::vector<TFrameCase> r;
    for (const TFrameRegistration& reg : FrameRegistrations())
        for (TAccessMode m : {TAccessMode::Normal, TAccessMode::Intern, TAccessMode::Debug, TAccessMode::ReadOnly})
            r.push_back({reg, m});
    return r;
}

shown::TTexts FrameTexts(const TFrameCase& c)
{
    std::unique_ptr<TBaseFrame> f(FindFrameClass(c.Reg.Class, c.Reg.PCVersion)(
        nullptr, c.Reg.Class, 0x0100, c.Reg.PCVersion, "", GetModuleClassName(c.Reg.Class),
        FrameAccessMode(c.Mode, c.Reg.Class)));
    f->BtnDefaultClick();
    f->DisableInternalItems();
    return shown::Walk({f.get()});
}

TEST(QirKaSetupLanguage, EveryFrameInEnglishShowsNoGermanCaption)
{
    RegisterModuleFrames(ModuleFrameClasses());
    for (const TFrameCase& c : FrameCases()) {
        SCOPED_TRACE(std::string(c.Reg.FrameName) + " class " + std::to_string(c.Reg.Class) + " @ " +
                     std::to_string(c.Reg.PCVersion) + " mode " + std::to_string(int(c.Mode)));
        shown::TTexts german, english;
        {
            TLanguageScope de(0);
            german = FrameTexts(c);
        }
        {
            TLanguageScope en(1);
            english = FrameTexts(c);
        }
        shown::ExpectNoGermanRow(english, shown::SuiteGermanRows());
        std::vector<language1v1::TLanguageRes> rows(QirKaSetupLanguageTable().begin(), QirKaSetupLanguageTable().end());
        std::vector<TLanguageRes> table;
        for (const auto& r : rows) table.push_back({r.P, r.E, r.G, r.E});
        shown::ExpectNoGermanLeft(german, english, table, cNames);
    }
}

// The information window a frame's "?" opens, as its frame shows it in the
// language applied; the frames with one, none when no frame has it.
std::vector<shown::TTexts> InfoWindowTexts(const TFrameCase& c)
{
    std::vector<shown::TTexts> r;
    std::unique_ptr<TBaseFrame> f(FindFrameClass(c.Reg.Class, c.Reg.PCVersion)(
        nullptr, c.Reg.Class, 0x0100, c.Reg.PCVersion, "", GetModuleClassName(c.Reg.Class), c.Mode));
    for (QPushButton* b : f->findChildren<QPushButton*>("BtnInfo")) {
        f->show();
        shown::TTexts t;
        QTimer::singleShot(0, [&] {
            if (QWidget* info = QApplication::activeModalWidget()) {
                t = shown::Walk({info});
                info->close();
            }
        });
        QTest::mouseClick(b, Qt::LeftButton);
        r.push_back(t);
    }
    return r;
}

TEST(QirKaSetupLanguage, InfoWindowsInEnglishShowNoGermanCaption)
{
    RegisterModuleFrames(ModuleFrameClasses());
    size_t windows = 0;
    for (const TFrameRegistration& reg : FrameRegistrations()) {
        const TFrameCase c{reg, TAccessMode::Normal};
        SCOPED_TRACE(std::string(reg.FrameName) + " class " + std::to_string(reg.Class) + " @ " +
                     std::to_string(reg.PCVersion));
        std::vector<shown::TTexts> german, english;
        {
            TLanguageScope de(0);
            german = InfoWindowTexts(c);
        }
        {
            TLanguageScope en(1);
            english = InfoWindowTexts(c);
        }
        ASSERT_EQ(german.size(), english.size());
        std::vector<TLanguageRes> table;
        for (const auto& r : QirKaSetupLanguageTable()) table.push_back({r.P, r.E, r.G, r.E});
        for (size_t i = 0; i < english.size(); ++i, ++windows) {
            EXPECT_FALSE(english[i].empty());
            shown::ExpectNoGermanRow(english[i], shown::SuiteGermanRows());
            shown::ExpectNoGermanLeft(german[i], english[i], table, cNames);
        }
    }
    EXPECT_GT(windows, 0u);
}

// The class-3 acceleration page names its rows by their axes.
TEST(QirKaSetupLanguage, AccelerationRowsAreTheAxes)
{
    RegisterModuleFrames(ModuleFrameClasses());
    for (int lang : {0, 1}) {
        TLanguageScope scope(lang);
        const shown::TTexts t = FrameTexts({{3, 256, "TMAccel"}, TAccessMode::Intern});
        for (const char* axis : {"X", "Y", "Z"}) {
            EXPECT_EQ(t.count(lang == 0 ? std::string(axis) + "-Achse" : std::string(axis) + " axis"), 1u) << axis;
            EXPECT_EQ(t.count(axis), 0u) << axis;
        }
    }
}

class QirKaSetupWindowLanguage : public pluginbus::TPluginFrameBus {
protected:
    QirKaSetupWindowLanguage()
        : TPluginFrameBus({pluginbus::Module(2, "GV5 ", {{0, 1}}, 290), pluginbus::Module(8, "QEL2", {{0, 2}}, 276),
                           pluginbus::Module(9, "R59 ", {{0, 3}}, 256), pluginbus::Module(3, "OMT7", {{0, 4}}, 256)})
    {
    }
};

// The window after a read of the base, the interface and the four modules, and
// its boxes: each text in English, the pages as pictures when asked.
TEST_F(QirKaSetupWindowLanguage, ReadWindowAndBoxesInEnglish)
{
    TLanguageScope en(1);
    auto w = Window();
    ASSERT_TRUE(Run(*w, w->btnRead));
    ASSERT_EQ(w->PageControl1->count(), 6);
    for (int i = 0; i < w->PageControl1->count(); ++i) {
        w->PageControl1->setCurrentIndex(i);
        QApplication::processEvents();
        if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
            w->grab().save(QString("%1/qirka_set_up_en_%2.png").arg(dir).arg(i));
    }
    {
        TPasswordDlg password(w.get());
        shown::ExpectWindowsShowNoGermanRow();
    }

    // A logger that records (its box, and the step says so); an unknown
    // module version and a refused entry: the boxes in English, titled in
    // English.
    std::vector<std::pair<std::string, std::string>> seen;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        seen.emplace_back(box->windowTitle().toStdString(), box->text().toStdString());
        shown::ExpectNoGermanRow(shown::Walk({box}), shown::SuiteGermanRows());
        box->reject();
    });
    watch.start();
    w->JobDialogs = std::make_shared<TQtSetupJobDialogs>(w.get()); // the record box as the program shows it
    logger.Modify([&] { model->RecordState = 1; });
    ASSERT_TRUE(Run(*w, w->btnRead));
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), (std::pair<std::string, std::string>{"Record is active !", "Please stop the record first."}));
    EXPECT_EQ(w->StepText(), "Record is active !");
    EXPECT_EQ(GetExceptionText(30).rfind("Unknown module version !", 0), 0u);
    QirDlg.ShowMsg("x", mtWarning);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().first, "Warning");
}

} // namespace
