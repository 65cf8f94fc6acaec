// What the library's start-up leaves in place for the plug-in's units (see PluginEnvironment.cpp).
#include <gtest/gtest.h>

#include "Plugins/Torvel/uTorvelLibrary.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Picture.h"

namespace {

// Nothing is started here: the test relies on the library having been started before it runs.
TEST(LibraryStart, ThePlatformAndThePictureClassesAreReady) {
    EXPECT_NE(vcl::Application, nullptr);
    bool png = false;
    for (const auto& format : vcl::TPicture::FileFormats())
        png = png || (format.Extension == L"png" && format.Description == L"Vs Portable Network Graphics");
    EXPECT_TRUE(png);
}

TEST(LibraryStart, AStartAfterAStopGivesTheSameUnitsAgain) {
    // The stop is followed by a start within the same test, so the tests that run later find the
    // library running again.
    FinalizeTorvelLibrary();
    EXPECT_EQ(vcl::Application, nullptr);
    InitializeTorvelLibrary();
    EXPECT_NE(vcl::Application, nullptr);
    EXPECT_NE(vcl::TPicture::FileFormatClass(L"png"), nullptr);
}

}  // namespace
