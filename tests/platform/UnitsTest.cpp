// A library's units start in order and stop in reverse, also when one of them fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Units.h"

namespace {

// The start and stop functions are plain functions with no object of their own, so they all write
// here; each test clears it first.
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

TEST(Units, AUnitThatCannotStartStopsTheOnesBeforeItAndTheErrorGoesOn) {
    // The third unit refuses, so units 1 and 2 are the only ones started: neither its own Stop<3>
    // nor anything of the fourth unit may run.
    const rtl::TUnit units[] = {{Start<1>, Stop<1>}, {Start<2>, Stop<2>}, {Refuse, Stop<3>}, {Start<4>, Stop<4>}};
    gSteps.clear();
    EXPECT_THROW(rtl::StartUnits(units), rtl::Exception);
    EXPECT_EQ(gSteps, (std::vector<std::string>{"start 1", "start 2", "refuse", "stop 2", "stop 1"}));
}

TEST(Units, StoppingGoesOnPastAUnitThatRaises) {
    const rtl::TUnit units[] = {{Start<1>, Stop<1>}, {Start<2>, StopRaising}, {Start<3>, Stop<3>}};
    gSteps.clear();
    // Nothing was started here: stopping walks the table from its end, and the second unit's
    // exception does not leave the call.
    rtl::StopUnits(units);
    EXPECT_EQ(gSteps, (std::vector<std::string>{"stop 3", "stop raising", "stop 1"}));
}

}  // namespace
