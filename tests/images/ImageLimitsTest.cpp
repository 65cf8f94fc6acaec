// The picture library's one rule for sizes: counted in 64 bits, never wrapping, checked against a
// stated limit; and the allocator's failure turned into the caller's own exception.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "images/uVsImageLimits.h"

namespace {

struct SizeCase {
    const char* name;
    TVsSize size;
    uint64_t value;
};

class ImageSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ImageSize, CountsInSixtyFourBitsAndSaturates) {
    EXPECT_EQ(GetParam().size.Value(), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageSize,
    ::testing::Values(
        // 65535 x 65535 x 4 wraps 32 bits to a small buffer.
        SizeCase{"LargestPngIn32BitPixels", TVsSize(65535) * 65535 * 4, 17179344900u},
        SizeCase{"ProductBeyond64Bits", TVsSize(uint64_t(1) << 32) * (uint64_t(1) << 32) * 1, UINT64_MAX},
        SizeCase{"SumBeyond64Bits", TVsSize(UINT64_MAX) + 1, UINT64_MAX}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST(ImageSize, FitsALimitUpToAndIncludingIt) {
    EXPECT_TRUE((TVsSize(16384) * 8192).Fits(VsImageLimits.Pixels));
    EXPECT_FALSE((TVsSize(16384) * 8192 + 1).Fits(VsImageLimits.Pixels));
    EXPECT_FALSE((TVsSize(65535) * 65535 * 65535 * 65535 * 65535).Fits(VsImageLimits.PictureBytes));
    // A 32-bit bitmap: every picture the library holds has one that fits.
    EXPECT_TRUE(VsBitmap32Fits(16384, 8192));
    EXPECT_TRUE(VsBitmap32Fits(0, 0));
    EXPECT_FALSE(VsBitmap32Fits(16384, 8193));
    EXPECT_FALSE(VsBitmap32Fits(65535, 65535));
    EXPECT_FALSE(VsBitmap32Fits(UINT32_MAX, UINT32_MAX));
    // A picture whose pixels fit but whose planes do not.
    EXPECT_FALSE(VsPictureFits(TVsSize(16384) * 8192, TVsSize(16384) * 8192 * 7));
}

struct OutOfMemory : std::runtime_error {
    OutOfMemory() : std::runtime_error("out of memory") {}
};

TEST(ImageAllocate, FailedAllocationsRaiseTheCallersExceptionOthersPass) {
    auto raise = [] { throw OutOfMemory(); };
    EXPECT_EQ(VsAllocate([] { return std::vector<int>(3, 7); }, raise), std::vector<int>(3, 7));
    EXPECT_THROW(VsAllocate([]() -> int { throw std::bad_alloc(); }, raise), OutOfMemory);
    EXPECT_THROW(VsAllocate([]() -> int { throw std::length_error("other"); }, raise), std::length_error);
}

}  // namespace
