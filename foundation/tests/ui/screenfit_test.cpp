// The screen-fit checks every window test uses: they must see a cut text, a
// window off the screen and a box away from its window, and pass what fits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "foundation/tests/ui/ScreenFit.h"

namespace {

TEST(ScreenFit, TestsRunOnALaptopScreen)
{
    if (QGuiApplication::platformName() != "offscreen") GTEST_SKIP() << "runs on a display";
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1366, 768));
    EXPECT_EQ(screenfit::UsableArea(), QRect(0, 0, 1366, 728));
}

// One widget on a window, given a width; Short and Long are texts that fit
// and do not fit that width.
struct TTextCase {
    const char* Kind;
    std::function<QWidget*(QWidget*, const QString&)> Make;
};

TEST(ScreenFit, SeesEveryKindOfCutText)
{
    const QString shortText = "Ab";
    const QString longText = "A text far too long for the narrow widget it is shown in";
    const TTextCase cases[] = {
        {"label", [](QWidget* p, const QString& t) { return new QLabel(t, p); }},
        {"rich label", [](QWidget* p, const QString& t) { return new QLabel("<b>" + t + "</b>", p); }},
        {"button", [](QWidget* p, const QString& t) { return new QPushButton(t, p); }},
        {"check box", [](QWidget* p, const QString& t) { return new QCheckBox(t, p); }},
        {"radio button", [](QWidget* p, const QString& t) { return new QRadioButton(t, p); }},
        {"group title", [](QWidget* p, const QString& t) { return new QGroupBox(t, p); }},
        {"field", [](QWidget* p, const QString& t) { return new QLineEdit(t, p); }},
        {"column head",
         [](QWidget* p, const QString& t) {
             auto* tree = new QTreeWidget(p);
             tree->setHeaderLabels({t});
             return tree;
         }},
        {"cell",
         [](QWidget* p, const QString& t) {
             auto* tree = new QTreeWidget(p);
             tree->setHeaderLabels({"x"});
             tree->setRootIsDecorated(false);
             tree->addTopLevelItem(new QTreeWidgetItem(QStringList{t}));
             return tree;
         }},
    };
    for (const auto& c : cases) {
        for (const bool cut : {false, true}) {
            QWidget window;
            QWidget* w = c.Make(&window, cut ? longText : shortText);
            w->setGeometry(10, 10, 160, 80);
            if (auto* tree = qobject_cast<QTreeWidget*>(w)) tree->header()->resizeSection(0, 120);
            window.resize(200, 120);
            window.show();
            QApplication::processEvents();
            const auto found = screenfit::CutTexts(window);
            EXPECT_EQ(found.empty(), !cut) << c.Kind << (cut ? " cut" : " fitting") << ":" << screenfit::Joined(found);
        }
    }
}

TEST(ScreenFit, WindowTitleMustFitItsTitleBar)
{
    QDialog window;
    window.setWindowTitle("Go to the measured time");
    window.resize(120, 60);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(screenfit::CutTexts(window).size(), 1u);
    window.resize(400, 60);
    QApplication::processEvents();
    EXPECT_TRUE(screenfit::CutTexts(window).empty()) << screenfit::Joined(screenfit::CutTexts(window));
}

TEST(ScreenFit, WrappedLabelNeedsItsHeightAndHiddenWidgetsCountNot)
{
    QWidget window;
    auto* wrapped = new QLabel(QString("word ").repeated(60), &window);
    wrapped->setWordWrap(true);
    wrapped->setGeometry(0, 0, 150, 20);
    auto* hidden = new QLabel("A long text of a label the user cannot see", &window);
    hidden->setGeometry(0, 30, 20, 20);
    hidden->hide();
    auto* elided = new QLabel("A long text that its label elides, with a tool tip", &window);
    elided->setProperty(screenfit::cElidesProperty, true);
    elided->setGeometry(0, 60, 40, 20);
    window.resize(200, 100);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(screenfit::CutTexts(window).size(), 1u);
    wrapped->setFixedHeight(wrapped->heightForWidth(150));
    EXPECT_TRUE(screenfit::CutTexts(window).empty()) << screenfit::Joined(screenfit::CutTexts(window));
}

TEST(ScreenFit, WindowMustLieOnTheUsableScreenAndGoSmallEnough)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* content = new QWidget(&window);
    layout->addWidget(content);
    window.resize(600, 400);
    window.move(100, 100);
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(screenfit::PlaceProblems(window).empty()) << screenfit::Joined(screenfit::PlaceProblems(window));

    window.move(100, 500); // its lower part under the task bar
    QApplication::processEvents();
    EXPECT_EQ(screenfit::PlaceProblems(window).size(), 1u);

    window.move(100, 100);
    content->setMinimumHeight(900); // fits nowhere, however the user drags it
    QApplication::processEvents();
    EXPECT_FALSE(screenfit::PlaceProblems(window).empty());
}

TEST(ScreenFit, BoxMustOpenOverItsWindow)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    QWidget owner;
    owner.setGeometry(700, 100, 500, 400);
    owner.show();
    QDialog box(&owner);
    box.resize(200, 100);
    box.show();
    QApplication::processEvents();
    box.move(owner.frameGeometry().center() - box.rect().center());
    QApplication::processEvents();
    EXPECT_TRUE(screenfit::OverProblems(box, owner).empty()) << screenfit::Joined(screenfit::OverProblems(box, owner));
    box.move(0, 0);
    QApplication::processEvents();
    EXPECT_EQ(screenfit::OverProblems(box, owner).size(), 1u);
}

} // namespace
