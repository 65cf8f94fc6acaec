// Where a picture stretched into a rectangle lands: source pixels of target pixels, the visible
// part of a canvas, and the pieces of it that GDI is given.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "images/uVsImageGeometry.h"
#include "platform/rtl/Handles.h"

namespace {

TEST(ImageStretch, SourcePixelsByTheTruncatedRatioInsideThePicture) {
    const TVsStretch same(TVsRect64{10, 20, 16, 25}, 6, 5);
    EXPECT_FALSE(same.Scaled());
    EXPECT_EQ(same.Column(10), 0u);
    EXPECT_EQ(same.Column(15), 5u);
    EXPECT_EQ(same.Row(24), 4u);
    // 10 x 10 into 20 x 5, given right to left: columns x / 2, rows y / 0.5.
    const TVsStretch scaled(TVsRect64{20, 5, 0, 0}, 10, 10);
    EXPECT_TRUE(scaled.Scaled());
    EXPECT_EQ(scaled.Rect().Left, 0);
    EXPECT_EQ(scaled.Column(19), 9u);
    EXPECT_EQ(scaled.Row(3), 6u);
    // The whole 32-bit plane: offsets beyond 32 bits.
    const TVsStretch plane(TVsRect64{INT_MIN + 2, 0, INT_MAX - 2, 1}, 6, 1);
    EXPECT_EQ(plane.Column(-1), 2u);
    EXPECT_EQ(plane.Column(0), 3u);
    EXPECT_EQ(plane.Column(INT_MAX - 3), 5u);
}

struct PartsCase {
    const char* name;
    TVsRect64 rect;
    uint32_t width, height;
    RECT visible;
};

void PrintTo(const PartsCase& c, std::ostream* os) { *os << c.name; }

class ImageStretchParts : public ::testing::TestWithParam<PartsCase> {};

// The pieces cover the visible part; GDI can take each; and each lands where its source pixels
// begin and end, so that GDI's stretching of a piece puts them where the whole rectangle would.
TEST_P(ImageStretchParts, CoverTheVisiblePartAlignedToSourcePixels) {
    const PartsCase& c = GetParam();
    const TVsStretch stretch(c.rect, c.width, c.height);
    const RECT from = stretch.SourceOf(c.visible);
    std::vector<int> covered(size_t(c.visible.right - c.visible.left) * size_t(c.visible.bottom - c.visible.top));
    int parts = 0;
    stretch.ForEachPart(c.visible, [&](const RECT& to, const RECT& part) {
        ++parts;
        SCOPED_TRACE(::testing::Message() << "part " << parts);
        ASSERT_TRUE(VsGdiCanTake(VsRect64(to)));
        EXPECT_GE(part.left, from.left);
        EXPECT_LE(part.right, from.right);
        for (int64_t x : {int64_t(to.left), int64_t(to.right) - 1})
            EXPECT_TRUE(stretch.Column(x) >= uint32_t(part.left) && stretch.Column(x) < uint32_t(part.right)) << x;
        // A piece of several source pixels begins and ends where they do.
        if (part.right - part.left > 1) {
            EXPECT_EQ(stretch.Column(to.left), uint32_t(part.left));
            if (to.left > c.rect.Left) {
                EXPECT_LT(stretch.Column(int64_t(to.left) - 1), uint32_t(part.left));
            }
            EXPECT_EQ(stretch.Column(int64_t(to.right) - 1), uint32_t(part.right) - 1);
        }
        for (LONG y = std::max(to.top, c.visible.top); y < std::min(to.bottom, c.visible.bottom); ++y)
            for (LONG x = std::max(to.left, c.visible.left); x < std::min(to.right, c.visible.right); ++x)
                ++covered[size_t(y - c.visible.top) * size_t(c.visible.right - c.visible.left) + size_t(x - c.visible.left)];
    });
    for (int n : covered) ASSERT_EQ(n, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageStretchParts,
    ::testing::Values(PartsCase{"AtTheSize", {3, 2, 9, 7}, 6, 5, {3, 2, 9, 7}},
                      PartsCase{"EnlargedCutInsidePixels", {-7, -5, 23, 10}, 10, 5, {0, 0, 12, 9}},
                      PartsCase{"Shrunk", {0, 0, 7, 3}, 20, 9, {1, 1, 6, 3}},
                      PartsCase{"WholePlane", {INT_MIN + 2, INT_MIN + 2, INT_MAX - 2, INT_MAX - 2}, 6, 5, {0, 0, 12, 10}},
                      PartsCase{"PixelsWiderThanGdiTakes", {-(int64_t(1) << 30), 0, int64_t(1) << 30, 40}, 4, 4,
                                {-100, 0, 100, 40}}),
    [](const ::testing::TestParamInfo<PartsCase>& info) { return std::string(info.param.name); });

TEST(ImageStretch, VisibleIsTheRectangleWithinTheClipBox) {
    rtl::UniqueDc dc(CreateCompatibleDC(nullptr));
    rtl::UniqueBitmap bitmap(CreateCompatibleBitmap(dc.Get(), 10, 8));
    const rtl::ScopedSelect select(dc.Get(), bitmap.Get());
    const RECT visible = TVsStretch(TVsRect64{-5, 3, 100000, 4}, 2, 2).Visible(dc.Get());
    EXPECT_EQ(visible.left, 0);
    EXPECT_EQ(visible.top, 3);
    EXPECT_EQ(visible.right, 10);
    EXPECT_EQ(visible.bottom, 4);
    const RECT outside = TVsStretch(TVsRect64{20, 0, 30, 5}, 2, 2).Visible(dc.Get());
    EXPECT_TRUE(IsRectEmpty(&outside));
    const RECT noPixels = TVsStretch(TVsRect64{0, 0, 5, 5}, 0, 2).Visible(dc.Get());
    EXPECT_TRUE(IsRectEmpty(&noPixels));
}

}  // namespace
