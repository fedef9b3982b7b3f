// TValidateEdit: what each mode lets through, the verdict colours, the owner's
// check, the number properties and the maximum length of user input.
#include "foundation/ui/uValidateEdit1V0.h"
#include "foundation/uFormat.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>
#include <tuple>

namespace {

QColor Background(const TValidateEdit& e) { return e.palette().color(QPalette::Base); }

} // namespace

TEST(ValidateEdit, KeyFilterByMode)
{
    struct Case {
        TValidateMode mode;
        const char* typed;
        const char* shown;
    } cases[] = {
        {vmString, "a-1,5 E", "a-1,5 E"},
        {vmFloat, "-1,5e3x+", "-1.5e3"},      // "," becomes the separator, "x" and "+" dropped
        {vmFloat, "2.5E-7", "2.5E-7"},
        {vmSigned, "-12.3a", "-123"},
        {vmUnsigned, "-12.3a", "123"},
    };
    for (const Case& c : cases) {
        TValidateEdit e;
        e.SetMode(c.mode);
        QTest::keyClicks(&e, c.typed);
        EXPECT_EQ(e.text().toStdString(), c.shown) << "mode " << c.mode << " typed " << c.typed;
    }
}

TEST(ValidateEdit, BackspaceAndEditingKeysStillWork)
{
    TValidateEdit e;
    e.SetMode(vmUnsigned);
    QTest::keyClicks(&e, "123");
    QTest::keyClick(&e, Qt::Key_Backspace);
    QTest::keyClick(&e, Qt::Key_Home);
    QTest::keyClick(&e, Qt::Key_Delete);
    EXPECT_EQ(e.text(), "2");
}

TEST(ValidateEdit, CommaUsesTheProgramsSeparator)
{
    TValidateEdit::SetDecimalSeparator(',');
    TValidateEdit e;
    e.SetMode(vmFloat);
    QTest::keyClicks(&e, "1.25");
    EXPECT_EQ(e.text(), "1,25");
    EXPECT_DOUBLE_EQ(e.FloatValue(), 1.25);
    TValidateEdit::SetDecimalSeparator('.');

    // A program that keeps the user's formats: the box follows them.
    FormatSettings.DecimalSeparator = ',';
    TValidateEdit f;
    f.SetMode(vmFloat);
    QTest::keyClicks(&f, "2.5");
    EXPECT_EQ(f.text(), "2,5");
    EXPECT_TRUE(f.IsValid());
    f.SetFloatValue(0.75);
    EXPECT_EQ(f.text(), "0,75");
    FormatSettings.DecimalSeparator = '.';
}

TEST(ValidateEdit, VerdictOnEnterAndFocusLoss)
{
    struct Case {
        TValidateMode mode;
        const char* text;
        bool valid;
    } cases[] = {
        {vmString, "", true},        {vmFloat, "1.5", true},    {vmFloat, "-1.5E3", true},
        {vmFloat, " 2 ", true},      {vmFloat, "1e", false},    {vmFloat, "-", false},
        {vmFloat, "1.2.3", false},   {vmFloat, "1e999", false}, {vmFloat, "", false},
        {vmSigned, "-5", true},      {vmSigned, "1.5", false},  {vmSigned, "2147483648", false},
        {vmUnsigned, "0", true},     {vmUnsigned, "-5", false},
    };
    for (const Case& c : cases) {
        TValidateEdit e;
        e.SetMode(c.mode);
        e.setText(c.text);
        QTest::keyClick(&e, Qt::Key_Return);
        EXPECT_EQ(Background(e), c.valid ? QColor(Qt::white) : QColor(Qt::red)) << c.text;
        EXPECT_EQ(e.IsValid(), c.valid) << c.text;
    }

    // Leaving the box checks it too.
    QWidget form;
    auto* e = new TValidateEdit(&form);
    auto* other = new TValidateEdit(&form);
    e->SetMode(vmUnsigned);
    e->SetColorError(QColor(255, 128, 0));
    form.show();
    QApplication::setActiveWindow(&form);
    e->setFocus();
    e->setText("-5");
    other->setFocus();
    EXPECT_EQ(Background(*e), QColor(255, 128, 0));
    EXPECT_EQ(e->IntValue(), -5) << "the conversion works, only the range check fails";
}

TEST(ValidateEdit, OwnerCheckMayRewriteTextAndVerdict)
{
    TValidateEdit e;
    e.SetMode(vmFloat);
    TValidateEdit* sender = nullptr;
    e.OnValidInput = [&](TValidateEdit* s, std::string& sText, bool& bChange, bool& bValid) {
        sender = s;
        double v = 0;
        if (bValid && TryTextToFloat(sText, v) && v > 100) {
            sText = "100";
            bChange = true;
        }
        if (sText == "13") bValid = false;
    };
    e.setText("250");
    EXPECT_TRUE(e.IsValid());
    EXPECT_EQ(sender, &e);
    EXPECT_EQ(e.text(), "100");
    e.setText("13");
    EXPECT_FALSE(e.IsValid());
    EXPECT_EQ(e.text(), "13");
    EXPECT_EQ(Background(e), QColor(Qt::red));
}

TEST(ValidateEdit, NumberProperties)
{
    TValidateEdit e;
    e.SetMode(vmSigned);
    for (const char* t : {"1.5", "", "abc"}) {
        e.setText(t);
        EXPECT_EQ(e.IntValue(), 0) << t;
        EXPECT_DOUBLE_EQ(e.FloatValue(), t[0] == '1' ? 1.5 : 0.0) << t;
    }
    e.SetIntValue(-42);
    EXPECT_EQ(e.text(), "-42");
    EXPECT_EQ(Background(e), QColor(Qt::white));
    e.SetMode(vmUnsigned);
    e.SetIntValue(-1);
    EXPECT_EQ(Background(e), QColor(Qt::red)) << "setting checks";

    e.SetMode(vmFloat);
    struct {
        double v;
        const char* text;
    } floats[] = {{0.1, "0.1"}, {1.0 / 3, "0.333333333333333"}, {1e20, "1E20"}, {-1.5e-6, "-1.5E-6"},
                  {0.00001, "1E-5"}, {1 / 65535.0, "1.52590218966964E-5"}, {0.0001, "0.0001"},
                  {3588.926025390625, "3588.92602539063"}, // a tie in the 16th digit goes up
                  {123456789012345.0, "123456789012345"}, {1e15, "1E15"}, {0, "0"}, {2.5, "2.5"}};
    for (const auto& f : floats) {
        e.SetFloatValue(f.v);
        EXPECT_EQ(e.text().toStdString(), f.text);
        EXPECT_EQ(Background(e), QColor(Qt::white)) << f.text;
    }
}

// The maximum length bounds what the user adds, never a text set from code: a
// stored value one character longer than the box takes is shown and kept whole.
TEST(ValidateEdit, MaximumLengthBoundsUserInputOnly)
{
    TValidateEdit e;
    e.SetMode(vmFloat);
    e.setMaxLength(6);
    EXPECT_EQ(e.maxLength(), 6);
    EXPECT_EQ(static_cast<QLineEdit&>(e).maxLength(), 32767) << "the line edit's own limit would cut setText";
    e.SetFloatValue(-3199.9);
    EXPECT_EQ(e.text(), "-3199.9");
    EXPECT_EQ(e.cursorPosition(), 0) << "a text wider than the box shows its sign and first digits";
    EXPECT_DOUBLE_EQ(e.FloatValue(), -3199.9);
    static_cast<QLineEdit&>(e).setText("1.5E-300"); // through the base class too
    EXPECT_EQ(e.text(), "1.5E-300");

    // Typing onto the long text is refused, a typed ',' that becomes the separator too.
    e.setText("-3199.9");
    QTest::keyClick(&e, Qt::Key_End);
    QTest::keyClicks(&e, "1,");
    EXPECT_EQ(e.text(), "-3199.9");
    // Replacing one character of it would keep it beyond the limit: refused.
    QTest::keyClick(&e, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&e, Qt::Key_5);
    EXPECT_EQ(e.text(), "-3199.9");
    // Editing it down works; once within the limit, typing fills it up to the limit.
    QTest::keyClick(&e, Qt::Key_End);
    QTest::keyClick(&e, Qt::Key_Backspace);
    QTest::keyClicks(&e, "5");
    EXPECT_EQ(e.text(), "-3199.") << "six characters: full";
    QTest::keyClick(&e, Qt::Key_Backspace);
    QTest::keyClicks(&e, "87");
    EXPECT_EQ(e.text(), "-31998");
    EXPECT_TRUE(e.IsValid());
    QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&e, "12345678");
    EXPECT_EQ(e.text(), "123456");

    // A name box: a replaced selection makes room for what is typed over it.
    TValidateEdit n;
    n.setMaxLength(4);
    n.setText("ABCDE");
    QTest::keyClick(&n, Qt::Key_Home);
    QTest::keyClick(&n, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&n, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClicks(&n, "xy");
    EXPECT_EQ(n.text(), "xCDE");
    // What a key filter inserts for the user obeys the same rules.
    n.InsertTyped("yz");
    EXPECT_EQ(n.text(), "xCDE");
    n.setText("ab");
    n.InsertTyped("cdef");
    EXPECT_EQ(n.text(), "abcd");
    n.setReadOnly(true);
    n.setText("a");
    n.InsertTyped("b");
    EXPECT_EQ(n.text(), "a");
}

// Pasting (keys and context menu), dropping and an input method's commit add
// only what fits; a drop that does not fit is refused whole.
TEST(ValidateEdit, MaximumLengthBoundsPasteDropAndInputMethod)
{
    QClipboard* clip = QGuiApplication::clipboard();
    struct Case {
        const char* shown;
        int selFrom, selLen; // selLen 0: the caret at the end
        const char* pasted;
        const char* result;
    } cases[] = {
        {"", 0, 0, "1234567890", "123456"},
        {"1234", 0, 0, "5678", "123456"},
        {"123456", 1, 2, "abc", "1ab456"},
        {"123456", 0, 0, "7", "123456"},
        {"1234567", 0, 0, "8", "1234567"},
        {"1234567", 0, 3, "ab", "ab4567"},
    };
    TValidateEdit e;
    e.setMaxLength(6);
    auto place = [&](const Case& c) {
        e.setText(c.shown);
        if (c.selLen) e.setSelection(c.selFrom, c.selLen);
        else e.end(false);
    };
    for (const Case& c : cases) {
        clip->setText(c.pasted);
        place(c);
        QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(e.text().toStdString(), c.result) << "Ctrl+V " << c.pasted << " into " << c.shown;
        place(c);
        QTest::keyClick(&e, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(e.text().toStdString(), c.result) << "Shift+Insert " << c.pasted << " into " << c.shown;

        place(c);
        QInputMethodEvent im;
        im.setCommitString(c.pasted);
        QApplication::sendEvent(&e, &im);
        EXPECT_EQ(e.text().toStdString(), c.result) << "input method " << c.pasted << " into " << c.shown;
    }

    // The context menu's Paste.
    QWidget form;
    auto* m = new TValidateEdit(&form);
    m->setMaxLength(6);
    m->setText("1234");
    form.show();
    clip->setText("5678");
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(2, 2), m->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(m, &menuEvent);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* paste = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().startsWith(QLineEdit::tr("&Paste"))) paste = a;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    menu->close();
    EXPECT_EQ(m->text(), "123456");

    // A drop inserts at the drop point only when the whole text fits.
    for (auto [dropped, accepted, result] : {std::tuple{"56", true, "5612"}, std::tuple{"567", false, "12"}}) {
        TValidateEdit d;
        d.setMaxLength(4);
        d.setText("12");
        QMimeData data;
        data.setText(dropped);
        QDropEvent drop(QPointF(0, d.height() / 2), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        // Outside a running drag the application passes no drop on: handed to the box itself.
        static_cast<QObject&>(d).event(&drop);
        EXPECT_EQ(drop.isAccepted(), accepted) << dropped;
        EXPECT_EQ(d.text().toStdString(), result) << dropped;
    }
}
