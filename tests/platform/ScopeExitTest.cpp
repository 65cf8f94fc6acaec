/*
 * Counts how often a scope guard's action runs: once when its block ends, once when an exception
 * leaves it, and not at all after Release.
 */
#include "platform/rtl/ScopeExit.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(ScopeExitTest, RunsOnEveryWayOutUnlessReleased) {
    int runs = 0;
    { rtl::ScopeExit restore([&] { ++runs; }); }
    EXPECT_EQ(runs, 1);
    EXPECT_THROW(
        {
            rtl::ScopeExit restore([&] { ++runs; });
            throw std::runtime_error("left by an exception");
        },
        std::runtime_error);
    EXPECT_EQ(runs, 2);
    {
        rtl::ScopeExit restore([&] { ++runs; });
        restore.Release();
    }
    EXPECT_EQ(runs, 2);
}
