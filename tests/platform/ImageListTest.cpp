/*
 * Fills small bitmaps with known colours, adds them to an image list, draws them onto a white
 * target and reads the outcome back with GetPixel. The first test fixes how a wide strip is cut
 * into images and where their pixels land. The second covers refused sizes and the emptying of the
 * list. The parameterised test runs a table of pixel formats and alpha settings through the same
 * path and accepts a difference of one per channel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ImgList.h"

namespace {

// A bitmap of one opaque colour: every way of drawing it gives its colours as they are.
vcl::TBitmap& Opaque(vcl::TBitmap& b, int Width, int Height, COLORREF Colour) {
    b.SetPixelFormat(vcl::pf32bit);
    b.SetSize(Width, Height);
    // A COLORREF holds red in its lowest byte while the 32-bit pixel holds it in bits 16 to 23, so
    // red and blue change places: RGB(200, 0, 0) becomes 0xFFC80000.
    const uint32_t bgra = 0xFF000000u | GetRValue(Colour) << 16 | GetGValue(Colour) << 8 | GetBValue(Colour);
    for (int y = 0; y < Height; ++y) {
        auto* row = static_cast<uint32_t*>(b.ScanLine(y));
        for (int x = 0; x < Width; ++x) row[x] = bgra;
    }
    return b;
}

TEST(ImageList, DrawsTheImageOfItsIndex) {
    vcl::TCustomImageList images(nullptr);
    vcl::TBitmap strip, single;
    Opaque(strip, 32, 16, RGB(200, 0, 0));
    auto* row = static_cast<uint32_t*>(strip.ScanLine(4));
    for (int x = 16; x < 32; ++x) row[x] = 0xFF0000FFu;  // the second image: red with a blue row 4
    row[19] = 0xFF00FF00u;
    EXPECT_EQ(images.Add(strip), 0);
    // The 32-pixel strip was cut into images 0 and 1, each 16 wide, so this one gets index 2.
    EXPECT_EQ(images.Add(Opaque(single, 16, 16, RGB(0, 0, 0))), 2);
    EXPECT_EQ(images.Count(), 3);

    vcl::TBitmap target;
    Opaque(target, 24, 24, RGB(255, 255, 255));
    // Image 1 lands at (2, 3), so its row 4 shows at y = 7, and its green pixel, strip column 19
    // and image column 3, at x = 5.
    images.Draw(target.Canvas(), 2, 3, 1);
    // Index 3 equals the count and -1 lies below zero; both must draw nothing, or pixel (1, 2)
    // would lose its white.
    images.Draw(target.Canvas(), 0, 0, 3);
    images.Draw(target.Canvas(), 0, 0, -1);
    HDC dc = target.Canvas().Handle();
    struct {
        POINT p;
        COLORREF c;
    } expected[] = {{{1, 2}, RGB(255, 255, 255)}, {{2, 3}, RGB(200, 0, 0)},   {{2, 7}, RGB(0, 0, 255)},
                    {{5, 7}, RGB(0, 255, 0)},     {{17, 18}, RGB(200, 0, 0)}, {{18, 19}, RGB(255, 255, 255)}};
    for (auto& e : expected) EXPECT_EQ(GetPixel(dc, e.p.x, e.p.y), e.c) << e.p.x << "," << e.p.y;
}

TEST(ImageList, RefusesSmallImagesAndEmptiesOnANewSize) {
    vcl::TCustomImageList images(nullptr);
    vcl::TBitmap narrow, low, fits;
    EXPECT_THROW(images.Add(Opaque(narrow, 15, 16, 0)), rtl::EInvalidOperation);
    EXPECT_THROW(images.Add(Opaque(low, 16, 15, 0)), rtl::EInvalidOperation);
    images.Add(Opaque(fits, 16, 16, 0));
    ASSERT_EQ(images.Count(), 1);
    images.SetSize(24, 24);
    EXPECT_EQ(images.Count(), 0);
    EXPECT_EQ(images.Width(), 24);
    // The refused size must leave the old one in place.
    EXPECT_THROW(images.SetSize(0, 24), rtl::EInvalidOperation);
    EXPECT_EQ(images.Width(), 24);
}

// What a strip's pixels become: opaque unless they are 32 bits with an alpha format that says so,
// straight alpha blended as the premultiplied it stands for.
struct AlphaCase {
    const char* name;
    vcl::TPixelFormat format;
    vcl::TAlphaFormat alpha;
    uint32_t pixel;  // BGRA written as it stands; 0 fills through GDI with RGB(10, 20, 30) instead
    COLORREF overWhite;
};

// At alpha 0x80 the straight red 200 over white gives 200 * 128 / 255 + 255 * 127 / 255, about
// 227; the premultiplied row already stores 100 and reaches the same value.
const AlphaCase alphaCases[] = {
    {"TwentyFourBits", vcl::pf24bit, vcl::afIgnored, 0, RGB(10, 20, 30)},
    {"ThirtyTwoBitsFilledByGdi", vcl::pf32bit, vcl::afIgnored, 0, RGB(10, 20, 30)},
    {"ThirtyTwoBitsIgnoringAlpha", vcl::pf32bit, vcl::afIgnored, 0x10C86400u, RGB(200, 100, 0)},
    {"StraightAlpha", vcl::pf32bit, vcl::afDefined, 0x80C86400u, RGB(227, 177, 127)},
    {"PremultipliedAlpha", vcl::pf32bit, vcl::afPremultiplied, 0x80643200u, RGB(227, 177, 127)},
    {"Transparent", vcl::pf32bit, vcl::afDefined, 0x00C86400u, RGB(255, 255, 255)},
};

class ImageListAlpha : public testing::TestWithParam<AlphaCase> {};

TEST_P(ImageListAlpha, DrawsOverWhite) {
    const AlphaCase& c = GetParam();
    vcl::TBitmap source;
    source.SetPixelFormat(c.format);
    source.SetSize(16, 16);
    source.SetAlphaFormat(c.alpha);
    if (c.pixel == 0) {
        // GDI leaves the fourth byte at zero, so a 32-bit fill would vanish if that byte were
        // taken as alpha.
        source.Canvas().Brush().Color = RGB(10, 20, 30);
        source.Canvas().FillRect({0, 0, 16, 16});
    } else {
        for (int y = 0; y < 16; ++y) std::fill_n(static_cast<uint32_t*>(source.ScanLine(y)), 16, c.pixel);
    }
    vcl::TCustomImageList images(nullptr);
    images.Add(source);
    vcl::TBitmap target;
    Opaque(target, 16, 16, RGB(255, 255, 255));
    images.Draw(target.Canvas(), 0, 0, 0);
    const COLORREF got = GetPixel(target.Canvas().Handle(), 8, 8);
    // Blending may round either way.
    EXPECT_LE(std::abs(GetRValue(got) - GetRValue(c.overWhite)), 1) << std::hex << got;
    EXPECT_LE(std::abs(GetGValue(got) - GetGValue(c.overWhite)), 1) << std::hex << got;
    EXPECT_LE(std::abs(GetBValue(got) - GetBValue(c.overWhite)), 1) << std::hex << got;
}

INSTANTIATE_TEST_SUITE_P(Sources, ImageListAlpha, testing::ValuesIn(alphaCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
