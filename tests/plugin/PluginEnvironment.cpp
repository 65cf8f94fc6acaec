// The plug-in's units start once for the whole test program, as the library starts them when loaded.
#include <gtest/gtest.h>

#include "Plugins/Torvel/uTorvelLibrary.h"

namespace {

class TLibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { InitializeTorvelLibrary(); }
    void TearDown() override { FinalizeTorvelLibrary(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TLibraryEnvironment);

}  // namespace
