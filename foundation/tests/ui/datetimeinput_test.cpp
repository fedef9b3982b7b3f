// The date, span and interval pop-up: what it shows, what it gives back, what
// it refuses.
#include "foundation/ui/uDateTimeInput.h"
#include "UiTestHelpers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Runs the pop-up as a real modal window and checks both what it shows and what the caller gets.
// Each test hands its action to WhenModal before the Show call, because that call blocks until the
// window closes. The action reaches the fields through Pop, sets them and presses a button. After
// OK the call is expected to return 1 with the new value in t, after a cancel 2.
TDateTimeInput* Pop(QWidget* w) { return qobject_cast<TDateTimeInput*>(w); }

} // namespace

TEST(DateTimeInput, IntervalPreselectsExactMatchOrFirst)
{
    struct Case {
        double in;
        int index;
    } cases[] = {{45, 0}, {3600, 5}, {30, 0}, {86400, 8}, {600.5, 0}};
    for (const Case& c : cases) {
        // -1 is no expected index, so an action that never ran fails the check.
        int shown = -1;
        bool editHidden = false;
        WhenModal([&](QWidget* w) {
            shown = Pop(w)->cbxInterval->currentIndex();
            editHidden = Pop(w)->medDateTime->isHidden();
            // Entry 2 is picked whatever was preselected, so t must end at 300 in every case.
            Pop(w)->cbxInterval->setCurrentIndex(2);
            Pop(w)->btnOK->click();
        });
        double t = c.in;
        EXPECT_EQ(ShowIntervalInput(QPoint(10, 10), t), 1);
        EXPECT_EQ(shown, c.index) << c.in;
        EXPECT_TRUE(editHidden);
        EXPECT_EQ(t, 300);
    }
}

TEST(DateTimeInput, CancelLeavesTimeAndReturns2)
{
    WhenModal([](QWidget* w) { Pop(w)->btnCancel->click(); });
    double t = 45;
    EXPECT_EQ(ShowIntervalInput(QPoint(0, 0), t), 2);
    EXPECT_EQ(t, 45);
    WhenModal([](QWidget* w) { Pop(w)->reject(); }); // Escape
    t = 90.5;
    EXPECT_EQ(ShowTimeInput(QPoint(0, 0), t), 2);
    EXPECT_EQ(t, 90.5);
}

TEST(DateTimeInput, SpanTextAndReading)
{
    // 90061.5 s is 86400 + 3600 + 60 + 1.5, hence "1+01:01:01.500". Above 999 days only the day
    // count is capped; the 3723.25 s of the last day stay.
    struct Case {
        double seconds;
        const char* text;
        // OK gives back what the text says, not the value passed in: 0.0004 s shows as zero and
        // returns as 0.
        double back;
    } cases[] = {
        {0, "0+00:00:00.000", 0},
        {90061.5, "1+01:01:01.500", 90061.5},
        {45 * 86400.0 + 1, "45+00:00:01.000", 45 * 86400.0 + 1},
        {1000 * 86400.0 + 3723.25, "999+01:02:03.250", 999 * 86400.0 + 3723.25}, // 1000 days and more: 999
        {0.0004, "0+00:00:00.000", 0},
    };
    for (const Case& c : cases) {
        std::string shown;
        QPoint where;
        WhenModal([&](QWidget* w) {
            shown = Pop(w)->medDateTime->text().toStdString();
            where = w->pos();
            Pop(w)->btnOK->click();
        });
        double t = c.seconds;
        EXPECT_EQ(ShowTimeInput(QPoint(40, 30), t), 1);
        EXPECT_EQ(shown, c.text);
        EXPECT_EQ(where, QPoint(40, 30));
        EXPECT_DOUBLE_EQ(t, c.back) << c.text;
    }
    EXPECT_EQ(FormatTimeSpan(-1), "");
    // the three-digit form of older texts is still read
    double days = 0;
    // The result is in days, while the pop-up works in seconds, hence the factor 86400 below.
    EXPECT_TRUE(ParseTimeSpan("001+01:01:01.500", days));
    EXPECT_DOUBLE_EQ(days * 86400, 90061.5);
}

TEST(DateTimeInput, SpanOutOfRangeIsRefusedInRed)
{
    // Each text breaks one rule: hour 24, minute 60, second 60, cut-off seconds, no day count,
    // four-digit days, a minus as separator.
    for (const char* bad : {"000+24:00:00.000", "0+00:60:00.000", "0+00:00:60.000", "000+00:00:0", "+00:00:00.000",
                            "1000+00:00:00.000", "0-00:00:00.000"}) {
        bool stayedOpen = false;
        QColor colour;
        WhenModal([&](QWidget* w) {
            auto* f = Pop(w);
            f->medDateTime->setText(bad);
            f->btnOK->click();
            // State and colour are read before the cancel, which is needed to end the modal loop
            // after the refused OK.
            stayedOpen = f->isVisible();
            colour = f->medDateTime->palette().color(QPalette::Base);
            f->btnCancel->click();
        });
        double t = 5;
        EXPECT_EQ(ShowTimeInput(QPoint(0, 0), t), 2);
        EXPECT_TRUE(stayedOpen) << bad;
        EXPECT_EQ(colour, QColor(Qt::red)) << bad;
        EXPECT_EQ(t, 5);
    }
}

TEST(DateTimeInput, DateIsSecondsAfterStart)
{
    const double start = 36526.5; // 2000-01-01 12:00
    std::string shown;
    WhenModal([&](QWidget* w) {
        shown = Pop(w)->medDateTime->text().toStdString();
        Pop(w)->medDateTime->setText("2000-01-02 13:00:01.250");
        Pop(w)->btnOK->click();
    });
    double t = 61.125;
    EXPECT_EQ(ShowDateInput(QPoint(0, 0), start, t), 1);
    EXPECT_EQ(shown, "2000-01-01 12:01:01.125");
    // From noon on 1 January to 13:00:01.250 the next day is one day, one hour and 1.25 s.
    EXPECT_DOUBLE_EQ(t, 86400 + 3601.25);

    // A day that even a leap year lacks, hour 24, and the day before day 0 of the count that start
    // uses (1899-12-30).
    for (const char* bad : {"2000-02-30 00:00:00.000", "2000-01-01 24:00:00.000", "1899-12-29 00:00:00.000"}) {
        bool stayedOpen = false;
        WhenModal([&](QWidget* w) {
            Pop(w)->medDateTime->setText(bad);
            Pop(w)->btnOK->click();
            stayedOpen = w->isVisible();
            Pop(w)->btnCancel->click();
        });
        t = 0;
        EXPECT_EQ(ShowDateInput(QPoint(0, 0), start, t), 2);
        EXPECT_TRUE(stayedOpen) << bad;
    }
}
