/*
 * Runs the shared index check over a table of indexes and counts, expecting either a plain return
 * or an error that names the index.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/rtl/SysUtils.h"

namespace {

struct TIndexCase {
    const char* Name;
    int Index, Count;
    // True for an index from 0 to Count - 1, so an empty list has no valid one.
    bool Valid;
};

class ListIndexTest : public ::testing::TestWithParam<TIndexCase> {};

// Every list of the system checks its index the one way, and says so with the index it was given.
TEST_P(ListIndexTest, IsWithinTheCountOrRaisesNamingTheIndex) {
    const TIndexCase& c = GetParam();
    try {
        rtl::CheckListIndex(c.Index, c.Count);
        // Reached only if the check did not raise, so each row is judged on exactly one of the two
        // paths.
        EXPECT_TRUE(c.Valid);
    } catch (const rtl::EListError& e) {
        EXPECT_FALSE(c.Valid);
        EXPECT_EQ(e.Message(), L"List index out of bounds (" + std::to_wstring(c.Index) + L")");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ListIndexTest,
                         ::testing::Values(TIndexCase{"First", 0, 1, true}, TIndexCase{"Last", 2, 3, true},
                                           TIndexCase{"AtTheCount", 3, 3, false},
                                           TIndexCase{"Negative", -1, 3, false},
                                           TIndexCase{"EmptyList", 0, 0, false},
                                           TIndexCase{"Lowest", INT_MIN, INT_MAX, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
