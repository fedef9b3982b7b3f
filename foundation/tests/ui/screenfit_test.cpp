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
#include "foundation/ui/uScreenPlace.h"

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

// The rule every program and window test runs under (KeepEveryWindowOnScreen):
// wherever a window or dialog was put (a stored place, a window manager's
// cascade) and however large it is, once shown, and after it grew while
// shown, its frame lies on the usable screen; one shown without a place opens
// in the middle of the screen, a dialog over its owner.
TEST(ScreenFit, EveryWindowIsKeptOnTheScreenWhereverItWasPut)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    struct TCase {
        const char* Name;
        QRect Place;  // null: no place given
        QSize Grown;  // empty: not resized once shown
    };
    const TCase Cases[] = {
        {"a small tool window at the bottom", QRect(0, 673, 310, 114), {}},
        {"a tool window half under the task bar", QRect(0, 292, 793, 495), {}},
        {"a cascaded second window", QRect(240, 203, 960, 580), {}},
        {"a stored place off every edge", QRect(3000, 2000, 400, 300), {}},
        {"a stored place above and left", QRect(-500, -300, 400, 300), {}},
        {"larger than the screen", QRect(0, 0, 1600, 900), {}},
        {"a page that grows once shown", QRect(500, 404, 420, 200), QSize(420, 458)},
        {"no place given", QRect(), {}},
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        QWidget window;
        if (c.Place.isNull()) window.resize(700, 500);
        else window.setGeometry(c.Place);
        window.show();
        QApplication::processEvents();
        if (!c.Grown.isEmpty()) {
            window.resize(c.Grown);
            QApplication::processEvents();
            EXPECT_EQ(window.size(), c.Grown);
        }
        EXPECT_TRUE(screenfit::PlaceProblems(window).empty()) << screenfit::Joined(screenfit::PlaceProblems(window));
        if (c.Place.isNull())
            EXPECT_LE((window.frameGeometry().center() - screenfit::UsableArea().center()).manhattanLength(), 2);
    }

    // A dialog without a place opens over its owner, on the screen even where
    // the owner stands at the bottom edge.
    for (const QPoint& at : {QPoint(700, 100), QPoint(900, 600)}) {
        QWidget owner;
        owner.setGeometry(QRect(at, QSize(400, 300)));
        owner.show();
        QDialog box(&owner);
        box.resize(300, 200);
        box.show();
        QApplication::processEvents();
        EXPECT_TRUE(screenfit::OverProblems(box, owner).empty()) << screenfit::Joined(screenfit::OverProblems(box, owner));
    }
}

} // namespace
