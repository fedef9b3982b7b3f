#pragma once
// What the online window tests do as a user would, on any window built on
// the online window frame: click an enabled button, tick a channel row with
// the space bar, and let the poll timer tick while waiting for the poll jobs.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "foundation/tests/ui/UiTestHelpers.h"
#include "online/tests/FakePollTimer.h"
#include "online/ui/uOnlineMain.h"

namespace onlinetest {

inline void ClickEnabled(QPushButton* b)
{
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
}

inline void TickRow(online::TForm1& w, int Row)
{
    w.ListView1->setFocus();
    w.ListView1->setCurrentItem(w.ListView1->topLevelItem(Row));
    QTest::keyClick(w.ListView1->viewport(), Qt::Key_Space);
}

// Moves the fake clock on by Ms; the poll jobs its ticks start have ended on return.
inline void AdvancePolls(TFakePollTimer& Timer, online::TForm1& w, int Ms, int TimeoutMs = 60000)
{
    Timer.Advance(Ms);
    ASSERT_TRUE(SpinUntil([&] { return !w.Poll().Busy() && !w.JobRunning(); }, TimeoutMs));
}

} // namespace onlinetest
