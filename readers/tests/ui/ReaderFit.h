#pragma once
// Every page of a reader window on the laptop screen: the window's frame and
// the texts of each page, looked at in turn; with QIR_SCREENSHOT_DIR set, a
// picture of each page.
#include <QPushButton>
#include <QStackedWidget>
#include <functional>
#include <string>

#include "foundation/tests/ui/ScreenFit.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "readers/ui/uReaderFrame.h"

namespace readerui {

inline void ExpectPagesFit(TReaderFrame& Window, const std::string& Context, const std::string& sShotName = {})
{
    auto* pages = Window.findChild<QStackedWidget*>("OvcNotebook1");
    ASSERT_NE(pages, nullptr);
    const int shown = pages->currentIndex();
    for (int p = 0; p < pages->count(); ++p) {
        pages->setCurrentIndex(p);
        const std::string page = pages->widget(p)->objectName().toStdString();
        screenfit::ExpectFits(Window, Context + ", page " + page);
        if (!sShotName.empty() && p == shown) screenfit::SaveShot(Window, sShotName);
    }
    pages->setCurrentIndex(shown);
}

// A read as the user does it, every page looked at in each state: at the
// start, with the record list (AtRecords runs there) and after the download,
// which neither moves the window nor makes it smaller.
inline void ExpectReadFits(TReaderFrame& Window, const std::string& sShotName,
                           const std::function<void()>& AtRecords = {})
{
    auto click = [&](const char* name) {
        auto* b = Window.findChild<QPushButton*>(name);
        ASSERT_TRUE(b && b->isEnabled()) << name;
        b->click();
    };
    auto page = [&](int p) { return SpinUntil([&] { return Window.ActivePage() == p; }, 60000); };
    ExpectPagesFit(Window, "at the start", sShotName + "_start");
    click("btnStart");
    ASSERT_TRUE(page(TReaderFrame::pgInfo));
    ExpectPagesFit(Window, "with the record list", sShotName + "_records");
    if (AtRecords) AtRecords();
    const QRect before = Window.geometry();
    click("btnInfoOK");
    ASSERT_TRUE(page(TReaderFrame::pgFinish));
    ExpectPagesFit(Window, "after the download", sShotName + "_finished");
    EXPECT_EQ(Window.geometry().topLeft(), before.topLeft());
    EXPECT_GE(Window.width(), before.width());
    EXPECT_GE(Window.height(), before.height());
}

} // namespace readerui
