#pragma once
// A window closed or destroyed while its port search still runs: the close
// cancels the search and returns only once no probe runs any more, so no probe
// reads what the window tore down.
#include <QWidget>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "device/uQirPortList.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "sim/SimPortSearch.h"

namespace porttest {

// Open makes a fresh window (and a fresh port search) whose first search is a
// list search of the ports; Destroy destroys it.
inline void ExpectClosingEndsThePortSearch(const std::function<QWidget&()>& Open, const std::function<void()>& Destroy)
{
    for (const bool bClose : {true, false}) {
        SCOPED_TRACE(bClose ? "closed" : "destroyed");
        QWidget& w = Open();
        // The window searches only once the event loop runs.
        auto prober = std::make_shared<sim::THoldingProber>();
        PortSearchHooks().Prober = prober;
        ASSERT_TRUE(SpinUntil([&] { return prober->Entered.load(); }));
        ASSERT_FALSE(WaitForPortSearch(0));
        if (bClose) {
            EXPECT_TRUE(w.close());
        } else {
            Destroy();
        }
        EXPECT_TRUE(WaitForPortSearch(0));
        EXPECT_TRUE(prober->SawCancel);
        Destroy();
    }
}

} // namespace porttest
