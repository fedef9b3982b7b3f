// The colour cell of the curve tables: painting, editing through the owner's
// colour event, saving or not, and the table keys on the cell's button.
#include "foundation/ui/uMyOvcTCColor1V0.h"
#include "UiTestHelpers.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Gives each test a fresh table of 3 rows whose second column the colour cell draws and edits.
// Edit opens the editor on a row, a click on its button runs OnGetColorEvent, which counts the
// call in events and answers green, and a key then ends the edit. Stored reads the model and not
// the panel, so a test can tell a picked colour from a saved one.
struct ColourTable : ::testing::Test {
    QStandardItemModel model{3, 2};
    QTableView view;
    TMyTCColor cell;
    int events = 0;

    void SetUp() override
    {
        // The rows start as 0x0000FF, 0x000100 and 0x000101, all different, so a colour taken from
        // the wrong row shows up.
        for (int r = 0; r < 3; ++r) model.setData(model.index(r, 1), uint(0x0000FF + r), Qt::EditRole);
        view.setModel(&model);
        view.setItemDelegateForColumn(1, &cell);
        cell.OnGetColorEvent = [this](QObject* sender, TColor& c) {
            ++events;
            EXPECT_TRUE(qobject_cast<TMyTCColorButton*>(sender));
            c = 0x00FF00; // green, as a colour dialog would give it
        };
        view.resize(300, 200);
        view.show();
        // Keyboard focus needs an active window; without it the focusWidget check on the button
        // could not hold.
        QApplication::setActiveWindow(&view);
    }

    TMyTCColorPanel* Edit(int row)
    {
        QModelIndex i = model.index(row, 1);
        view.setCurrentIndex(i);
        view.edit(i);
        return qobject_cast<TMyTCColorPanel*>(view.indexWidget(i));
    }
    TColor Stored(int row) { return model.data(model.index(row, 1), Qt::EditRole).toUInt(); }
};

// Paints the cell without a view and reads the middle pixel. The white fill differs from both
// expected colours, so a paint that draws nothing fails.
QColor CentreOfCell(const TMyTCColor& cell, const QModelIndex& index)
{
    QImage img(60, 24, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QStyleOptionViewItem opt;
    opt.rect = QRect(0, 0, 60, 24);
    opt.palette.setColor(QPalette::Base, QColor(10, 20, 30));
    cell.paint(&p, opt, index);
    p.end();
    return img.pixelColor(30, 12);
}

} // namespace

TEST_F(ColourTable, PaintsTheColourOrTheBackground)
{
    EXPECT_EQ(CentreOfCell(cell, model.index(0, 1)), QColor(255, 0, 0)); // TColor 0x0000FF is red
    EXPECT_EQ(CentreOfCell(cell, model.index(0, 0)), QColor(10, 20, 30)) << "no data: the table's brush";
}

TEST_F(ColourTable, EditorLayoutAndSavingThePickedColour)
{
    TMyTCColorPanel* panel = Edit(1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->SelColor, 0x0000FFu + 1);
    EXPECT_EQ(panel->geometry(), view.visualRect(model.index(1, 1)));
    const int h = panel->height();
    EXPECT_EQ(panel->Button()->geometry(), QRect(panel->width() - h, 0, h, h));
    EXPECT_EQ(QApplication::focusWidget(), panel->Button());

    panel->Button()->click();
    EXPECT_EQ(events, 1);
    EXPECT_EQ(panel->SelColor, 0x00FF00u);
    EXPECT_EQ(Stored(1), 0x0000FFu + 1) << "not stored before the edit ends";
    QTest::keyClick(panel->Button(), Qt::Key_Return); // the table commits after the key
    EXPECT_TRUE(SpinUntil([&] { return Stored(1) == 0x00FF00u; }));
}

TEST_F(ColourTable, EscapeEndsWithoutSaving)
{
    TMyTCColorPanel* panel = Edit(0);
    ASSERT_NE(panel, nullptr);
    // Makes the panel green first, so that Escape has a change to discard.
    panel->Button()->click();
    QTest::keyClick(panel->Button(), Qt::Key_Escape);
    EXPECT_EQ(Stored(0), 0x0000FFu);
    EXPECT_TRUE(SpinUntil([&] { return view.indexWidget(model.index(0, 1)) == nullptr; }));
}

TEST_F(ColourTable, ArrowOnTheButtonMovesInTheTable)
{
    TMyTCColorPanel* panel = Edit(0);
    ASSERT_NE(panel, nullptr);
    panel->Button()->click();
    QTest::keyClick(panel->Button(), Qt::Key_Down);
    EXPECT_EQ(view.currentIndex(), model.index(1, 1));
    // Read with no event loop in between: the save must be done when the key click returns.
    EXPECT_EQ(Stored(0), 0x00FF00u) << "moving on saves the edit";
}
