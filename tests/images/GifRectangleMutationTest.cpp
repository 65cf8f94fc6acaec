// Rectangles a host may give a GIF picture or frame to draw into, up to the whole 32-bit plane,
// mirrored, empty or far off the canvas: each draw is clipped to what the canvas shows or ends in
// the picture's own error, with no overflow on the way (the hardened build traps one).
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "tests/images/support/GifDrivenClock.h"
#include "tests/images/support/GifPictureFixture.h"
#include "tests/images/support/PngSurface.h"
#include "tests/support/HeapCheck.h"

using namespace giftest;

namespace {

struct RectCase {
    const char* name;
    RECT rect;
};

const RectCase rects[] = {
    {"WholePlane", {INT_MIN + 2, INT_MIN + 2, INT_MAX - 2, INT_MAX - 2}},
    {"BeyondTheRight", {INT_MAX - 10, 0, INT_MAX, 10}},
    {"Mirrored", {INT_MAX - 2, INT_MAX - 2, INT_MIN + 2, INT_MIN + 2}},
    {"Empty", {5, 5, 5, 5}},
    {"FarWide", {-1000000000, 0, 1000000000, 8}},
};

enum class Way { TransparentFrame, OpaqueFrame, TiledFrame, Picture, Animation };

struct DrawCase {
    RectCase rect;
    Way way;
};

class GifRectangle : public ::testing::TestWithParam<DrawCase> {};

TEST_P(GifRectangle, DrawsWhatTheCanvasShowsOrFailsWithThePicturesError) {
    const DrawCase& c = GetParam();
    testsupport::ScopedHeapCheck heaps;
    DrivenClock clock;
    DrivenImage image(clock);
    TVsGIFFrame& first = AddFrame(image, 0, 0, 2, 2, {0, 1, 1, 0}, {kRed, kGreen});
    Control(first, dmNone, 1);
    Control(AddFrame(image, 1, 1, 1, 1, {0}, {kBlue}), dmBackground);
    pngtest::Surface s(8, 8);
    s.Fill(0xFF404040);
    try {
        switch (c.way) {
            case Way::TransparentFrame: first.Draw(s.Canvas(), c.rect.rect, true, false); break;
            case Way::OpaqueFrame: first.Draw(s.Canvas(), c.rect.rect, false, false); break;
            case Way::TiledFrame: first.Draw(s.Canvas(), c.rect.rect, true, true); break;
            case Way::Picture: s.Canvas().StretchDraw(c.rect.rect, image); break;
            case Way::Animation:
                image.SetAnimate(true);
                s.Canvas().StretchDraw(c.rect.rect, image);
                break;
        }
    } catch (const EVsGIFException&) {
        // The picture's own error: a buffer of that size is more than it may take.
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint32_t v = s.At(x, y) & 0xFFFFFF;
            EXPECT_TRUE(v == 0x404040u || v == 0xFF0000u || v == 0x00FF00u || v == 0x0000FFu) << x << "," << y;
        }
}

std::vector<DrawCase> DrawCases() {
    std::vector<DrawCase> out;
    for (const RectCase& r : rects)
        for (Way w : {Way::TransparentFrame, Way::OpaqueFrame, Way::TiledFrame, Way::Picture, Way::Animation})
            out.push_back({r, w});
    return out;
}

std::string Name(const ::testing::TestParamInfo<DrawCase>& info) {
    static const char* ways[] = {"TransparentFrame", "OpaqueFrame", "TiledFrame", "Picture", "Animation"};
    return std::string(info.param.rect.name) + ways[int(info.param.way)];
}

INSTANTIATE_TEST_SUITE_P(Table, GifRectangle, ::testing::ValuesIn(DrawCases()), Name);

}  // namespace
