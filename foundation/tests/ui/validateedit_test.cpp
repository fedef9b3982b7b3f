// TValidateEdit: what each mode lets through, the verdict colours, the owner's
// check and the number properties.
#include "foundation/ui/uValidateEdit1V0.h"
#include "foundation/uFormat.h"

#include <QTest>
#include <gtest/gtest.h>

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
                  {0.00001, "0.00001"}, {123456789012345.0, "123456789012345"}, {1e15, "1E15"}, {0, "0"},
                  {2.5, "2.5"}};
    for (const auto& f : floats) {
        e.SetFloatValue(f.v);
        EXPECT_EQ(e.text().toStdString(), f.text);
        EXPECT_EQ(Background(e), QColor(Qt::white)) << f.text;
    }
}
