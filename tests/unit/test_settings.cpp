#include <gtest/gtest.h>
#include "settings/settings.h"
#include "settings/ini.h"
TEST(Placeholder, Builds) { EXPECT_EQ(vemo::BitRate(44100, 11), 16036); }
