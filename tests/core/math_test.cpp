#include <gtest/gtest.h>

#include "zaxel/ZaxelMath.h"

TEST(Math, Placeholder) { EXPECT_EQ(RandomInt(3, 3), 3); }
