#include <gtest/gtest.h>

#include "platform/rtl/Format.h"

using rtl::Format;

TEST(Format, Basics) {
    EXPECT_EQ(Format(L"%d-%s", {42, L"x"}), L"42-x");
}
