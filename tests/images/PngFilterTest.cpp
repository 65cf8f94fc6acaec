#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "images/png/uVsPngImageData.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The filter arithmetic byte by byte, as plainly as it can be written.
Bytes ReferenceUnfilter(uint8_t type, Bytes row, const Bytes& prior, uint32_t bpp) {
    for (size_t i = 0; i < row.size(); ++i) {
        const int a = i >= bpp ? row[i - bpp] : 0, b = prior[i], c = i >= bpp ? prior[i - bpp] : 0;
        int pred = 0;
        if (type == 1) pred = a;
        if (type == 2) pred = b;
        if (type == 3) pred = (a + b) / 2;
        if (type == 4) {
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
        row[i] = uint8_t(row[i] + pred);
    }
    return row;
}

using UnfilterForm = void (*)(uint8_t, uint8_t*, const uint8_t*, uint32_t, uint32_t);
struct Form {
    const char* name;
    UnfilterForm unfilter;
};
const Form kForms[] = {{"plain", PngUnfilterRowPlain}, {"sse2", PngUnfilterRowSse2}, {"chosen", PngUnfilterRow}};

class PngUnfilterForm : public ::testing::TestWithParam<Form> {};

// Every pixel width the kinds use (and the odd row lengths of Adam7 passes), every filter type
// including unknown ones, rows of noise and rows of extreme values that stress the predictors' ties.
// The rows lie at the end of their buffers, so a read or write past a row shows under a checked heap.
TEST_P(PngUnfilterForm, MatchesTheByteWiseArithmetic) {
    std::mt19937 rng(5);
    for (uint32_t bpp : {1u, 2u, 3u, 4u, 6u, 8u}) {
        for (uint32_t pixels : {1u, 2u, 3u, 5u, 17u, 64u}) {
            for (uint8_t type = 0; type <= 7; ++type) {
                for (int pattern = 0; pattern < 3; ++pattern) {
                    const uint32_t n = bpp * pixels;
                    Bytes row(n), prior(n);
                    for (uint32_t i = 0; i < n; ++i) {
                        row[i] = pattern == 1 ? uint8_t((rng() & 1) * 255) : uint8_t(rng());
                        prior[i] = pattern == 2 ? uint8_t(i * 37) : uint8_t(rng());
                    }
                    Bytes got = row;
                    GetParam().unfilter(type, got.data(), prior.data(), n, bpp);
                    ASSERT_EQ(got, ReferenceUnfilter(type, row, prior, bpp))
                        << "bpp " << bpp << ", " << pixels << " pixels, filter " << int(type) << ", pattern " << pattern;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, PngUnfilterForm, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<Form>& info) { return std::string(info.param.name); });

TEST(PngFilterTest, FilterIsUndoneByUnfilter) {
    std::mt19937 rng(9);
    for (uint32_t bpp : {1u, 3u, 4u, 8u}) {
        const uint32_t n = bpp * 23;
        Bytes row(n), prior(n), out(n);
        for (uint32_t i = 0; i < n; ++i) row[i] = uint8_t(rng()), prior[i] = uint8_t(rng());
        for (uint8_t type = 0; type <= 4; ++type) {
            PngFilterRow(type, row.data(), prior.data(), n, bpp, out.data());
            PngUnfilterRow(type, out.data(), prior.data(), n, bpp);
            EXPECT_EQ(out, row) << "bpp " << bpp << ", filter " << int(type);
        }
    }
}

// Scores count positions j >= 2 where byte j equals byte j-1 or j-2.
TEST(PngFilterTest, ChoiceFollowsTheScoresAndTheFilterSet) {
    const Bytes runs = {1, 1, 1, 1, 1, 1};      // scores 4
    const Bytes some = {1, 2, 2, 3, 4, 5};      // scores 1
    const Bytes none = {1, 2, 3, 4, 5, 6};      // scores 0
    struct Case {
        const char* name;
        TVsPngFilters filters;
        const Bytes* results[5];
        uint8_t expected;
    } cases[] = {
        {"empty set", {}, {&runs, &runs, &runs, &runs, &runs}, 0},
        {"none alone", {pfNone}, {&none, &runs, &runs, &runs, &runs}, 0},
        {"one filter taken without scoring", {pfUp}, {&runs, &none, &none, &none, &none}, 2},
        {"default sub", {pfSub}, {&runs, &none, &none, &none, &none}, 1},
        {"better score wins", {pfSub, pfUp}, {&none, &some, &runs, &none, &none}, 2},
        {"tie keeps the earlier", {pfSub, pfUp}, {&none, &some, &some, &none, &none}, 1},
        {"no score gives none even if not allowed", {pfSub, pfUp}, {&runs, &none, &none, &none, &none}, 0},
        {"none competes when allowed", {pfNone, pfPaeth}, {&runs, &none, &none, &none, &some}, 0},
        {"all five", {pfNone, pfSub, pfUp, pfAverage, pfPaeth}, {&some, &none, &some, &runs, &runs}, 3},
    };
    for (const Case& c : cases) {
        const uint8_t* results[5];
        for (int i = 0; i < 5; ++i) results[i] = c.results[i]->data();
        EXPECT_EQ(PngChooseFilter(c.filters, results, 6), c.expected) << c.name;
    }
    // Rows of fewer than three bytes score nothing.
    const uint8_t two[2] = {1, 1};
    const uint8_t* results[5] = {two, two, two, two, two};
    EXPECT_EQ(PngChooseFilter(TVsPngFilters{pfSub, pfUp}, results, 2), 0);
}

}  // namespace
