// The main of the headless test binaries. It takes the C locale from the
// environment, as a Qt application does in every program, so that a run under
// LC_ALL=de_DE.UTF-8 catches a number written or read through the C library.
#include <gtest/gtest.h>

#include <clocale>

#include "foundation/uStopSignal.h"

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    // Tests raise stop signals at themselves and go on testing afterwards;
    // the watchdog is for programs (and is tried on programs started as children).
    SetStopWatchdog(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
