// Every PNG test reads through the chunk-class registry, which the library fills at start-up.
#include <gtest/gtest.h>

#include "images/png/uVsPngChunks.h"

namespace {
class PngRegistryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { InitializePngChunkRegistry(); }
};
[[maybe_unused]] ::testing::Environment* const registryEnvironment =
    ::testing::AddGlobalTestEnvironment(new PngRegistryEnvironment);
}  // namespace
