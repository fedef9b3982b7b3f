#include <gtest/gtest.h>
TEST(SetupWindowPlaceholder, Builds) {}
