// What the library's start-up leaves in place for the plug-in's units (see PluginEnvironment.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Plugins/Torvel/uTorvelLibrary.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Picture.h"

namespace {

TEST(LibraryStart, ThePlatformAndThePictureClassesAreReady) {
    EXPECT_NE(vcl::Application, nullptr);
    bool png = false;
    for (const auto& format : vcl::TPicture::FileFormats())
        png = png || (format.Extension == L"png" && format.Description == L"Vs Portable Network Graphics");
    EXPECT_TRUE(png);
}

TEST(LibraryStart, AStartAfterAStopGivesTheSameUnitsAgain) {
    FinalizeTorvelLibrary();
    EXPECT_EQ(vcl::Application, nullptr);
    InitializeTorvelLibrary();
    EXPECT_NE(vcl::Application, nullptr);
    EXPECT_NE(vcl::TPicture::FileFormatClass(L"png"), nullptr);
}

}  // namespace

namespace {

std::vector<std::string> gSteps;

template <int N>
void Start() {
    gSteps.push_back("start " + std::to_string(N));
}
template <int N>
void Stop() {
    gSteps.push_back("stop " + std::to_string(N));
}
void Refuse() {
    gSteps.push_back("refuse");
    throw rtl::Exception(L"cannot start");
}
void StopRaising() {
    gSteps.push_back("stop raising");
    throw rtl::Exception(L"cannot stop");
}

TEST(LibraryStart, AUnitThatCannotStartStopsTheOnesBeforeItAndTheErrorGoesOn) {
    const TLibraryUnit units[] = {{Start<1>, Stop<1>}, {Start<2>, Stop<2>}, {Refuse, Stop<3>}, {Start<4>, Stop<4>}};
    gSteps.clear();
    EXPECT_THROW(StartUnits(units, std::size(units)), rtl::Exception);
    EXPECT_EQ(gSteps, (std::vector<std::string>{"start 1", "start 2", "refuse", "stop 2", "stop 1"}));
}

TEST(LibraryStart, StoppingGoesOnPastAUnitThatRaises) {
    const TLibraryUnit units[] = {{Start<1>, Stop<1>}, {Start<2>, StopRaising}, {Start<3>, Stop<3>}};
    gSteps.clear();
    StopUnits(units, std::size(units));
    EXPECT_EQ(gSteps, (std::vector<std::string>{"stop 3", "stop raising", "stop 1"}));
}

}  // namespace
