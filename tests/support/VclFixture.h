#pragma once
#include <gtest/gtest.h>

#include "platform/vcl/Forms.h"

// The platform's application object and screen for one test; every window of the layer is gone at its end.
class VclFixture : public testing::Test {
protected:
    void SetUp() override { vcl::InitializeVcl(); }
    void TearDown() override {
        vcl::ReleaseWindows();
        vcl::FinalizeVcl();
    }
};
