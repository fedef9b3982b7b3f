// The main of the headless test binaries. It takes the C locale from the
// environment, as a Qt application does in every program, so that a run under
// LC_ALL=de_DE.UTF-8 catches a number written or read through the C library.
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
