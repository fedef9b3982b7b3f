// The information window: texts from the resource strings (so from the language
// table), lines from a comma list.
#include "foundation/ui/uInfoForm.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

// Quotes keep blanks and empty items together, and a trailing comma opens one more, empty item. An
// empty input gives no line at all rather than one empty line.
TEST(InfoForm, CommaListRules)
{
    struct Case {
        const char* in;
        QStringList out;
    } cases[] = {
        {"\"a b\",\"\",c", {"a b", "", "c"}},
        {"a b,c", {"a", "b", "c"}},                     // unquoted blanks separate as well
        {"\"say \"\"hi\"\"\",x,", {"say \"hi\"", "x", ""}}, // doubled quotes, trailing comma
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(CommaTextToLines(c.in), c.out) << c.in;
}

TEST(InfoForm, ShowsTheCurrentTexts)
{
    {
        // This form lives in its own block and is built before the strings are changed, so it
        // shows the built-in texts.
        TInfoForm f;
        EXPECT_EQ(f.windowTitle(), "Messgrössen und Messraten");
        EXPECT_EQ(f.Button1->text(), "&Schliessen");
        EXPECT_FALSE(f.MRateInfo->isEnabled());
        const QStringList lines = f.MRateInfo->toPlainText().split('\n');
        EXPECT_EQ(lines.size(), 9);
        EXPECT_EQ(lines[3], "");
    }
    rsInfoFormCaption.Set("Measurands and rates");
    rsInfoFormClose.Set("&Close");
    // The quoted empty item becomes an empty line, which is why the expected text has two line
    // breaks in a row.
    rsInfoFormText.Set("\"Pressure only:\",\"\",\"Alternating\"");
    TInfoForm f;
    EXPECT_EQ(f.windowTitle(), "Measurands and rates");
    EXPECT_EQ(f.Button1->text(), "&Close");
    EXPECT_EQ(f.MRateInfo->toPlainText(), "Pressure only:\n\nAlternating");
    // The strings outlive this test, so they go back to their defaults for whatever runs after it.
    rsInfoFormCaption.Reset();
    rsInfoFormClose.Reset();
    rsInfoFormText.Reset();
    f.show();
    f.Button1->click();
    EXPECT_FALSE(f.isVisible());
}
