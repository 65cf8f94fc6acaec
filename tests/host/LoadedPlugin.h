#pragma once
// Tests that drive the built plug-in: the library is loaded once for the suite, as a host keeps it.
#include <gtest/gtest.h>

#include "host/PluginLibrary.h"
#include "tests/support/TestPaths.h"

class LoadedPluginTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { library_ = new kvhost::TPluginLibrary(testsupport::PluginPath()); }
    static void TearDownTestSuite() {
        delete library_;
        library_ = nullptr;
    }
    static inline kvhost::TPluginLibrary* library_ = nullptr;
};
