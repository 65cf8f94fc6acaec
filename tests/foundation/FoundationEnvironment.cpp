#include <gtest/gtest.h>

#include "foundation/VsFoundation.h"
#include "foundation/uVsModule.h"

namespace {

// The library's process-wide objects, as the plug-in's start-up makes them.
class FoundationEnvironment : public testing::Environment {
public:
    void SetUp() override {
        InitializeModuleUnit();
        InitializeFoundationLibrary();
    }
    void TearDown() override {
        FinalizeFoundationLibrary();
        FinalizeModuleUnit();
    }
};

testing::Environment* const environment = testing::AddGlobalTestEnvironment(new FoundationEnvironment);

}
