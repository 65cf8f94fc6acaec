/*
 * Checks a 32-bit pixel buffer: its sizing and row layout, the refusal of oversized pictures,
 * conversion from device bitmaps, clipped filling and drawing, and alpha blending. Pixels are
 * 0xAARRGGBB words, written and read directly through GetPixelPtr, so results are compared bit for
 * bit. Tests often leave a marker pixel before a call to show whether the old content survived it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gr32/Bitmap32.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Graphics.h"
#include "tests/support/ExpectError.h"

using gr32::TBitmap32;

namespace {

TEST(Bitmap32, SizeAndRows) {
    TBitmap32 b;
    EXPECT_TRUE(b.Empty());
    b.SetSize(5, 3);
    EXPECT_EQ(b.Width(), 5);
    EXPECT_EQ(b.Height(), 3);
    // Rows top first, each Width pixels after the one above.
    EXPECT_EQ(b.GetPixelPtr(0, 1), b.GetPixelPtr(0, 0) + 5);
    // Two rows of 5 plus 4 make 14, the last of the 15 pixels.
    EXPECT_EQ(b.GetPixelPtr(4, 2), b.GetPixelPtr(0, 0) + 14);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(*b.GetPixelPtr(x, y), 0u);

    *b.GetPixelPtr(2, 1) = 0x80112233;
    b.SetSize(5, 3);
    EXPECT_EQ(*b.GetPixelPtr(2, 1), 0x80112233u) << "the same size keeps the pixels";
    b.SetSize(5, 3, true);
    EXPECT_EQ(*b.GetPixelPtr(2, 1), 0u) << "unless the buffer is cleared";
    *b.GetPixelPtr(2, 1) = 1;
    // 3 x 5 has as many pixels as 5 x 3, so the reset must depend on the two sides and not on the
    // buffer's length. The marker at (2, 1) lies inside both shapes.
    b.SetSize(3, 5);
    EXPECT_EQ(*b.GetPixelPtr(2, 1), 0u) << "a new size starts from zero";

    // A negative side counts as 0 and the other side is kept. One side of 0 is enough to make the
    // bitmap empty.
    b.SetSize(-4, 7);
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 7);
    EXPECT_TRUE(b.Empty());
}

TEST(Bitmap32, SizesBeyondThePictureLimitsRaiseAndChangeNothing) {
    TBitmap32 b;
    b.SetSize(2, 2);
    *b.GetPixelPtr(1, 1) = 7;
    // 65535 x 65535 x 4 bytes would wrap a 32-bit count to a small buffer; 16384 x 8193 is one
    // row beyond the pixel limit, small enough that only the limit refuses it.
    for (auto [w, h] : {std::pair{65535, 65535}, std::pair{40000, 20000}, std::pair{16384, 8193}}) {
        SCOPED_TRACE(::testing::Message() << w << " x " << h);
        testsupport::ExpectError<gr32::EBitmap32OutOfMemory>(
            [&] { b.SetSize(w, h); },
            L"Not enough memory for a 32-bit bitmap of " + std::to_wstring(w) + L" x " + std::to_wstring(h) + L" pixels");
        // A refusal must come before the old buffer is given up, so the size and the marker 7 are
        // still there after each attempt.
        EXPECT_EQ(b.Width(), 2);
        EXPECT_EQ(*b.GetPixelPtr(1, 1), 7u);
    }
}

struct AssignCase {
    const char* name;
    vcl::TPixelFormat format;
    vcl::TAlphaFormat alpha;
    // True only for a 32-bit source with a defined alpha format; the other rows expect opaque
    // pixels.
    bool keepsAlpha;
};

class Bitmap32Assign : public ::testing::TestWithParam<AssignCase> {};

// Colours come through every layout; alpha is 255 unless a 32-bit bitmap defines it.
TEST_P(Bitmap32Assign, TakesSizeAndColors) {
    const AssignCase& c = GetParam();
    vcl::TBitmap source;
    source.SetPixelFormat(c.format);
    source.SetSize(6, 4);
    // Black and white can be stored exactly in all the tested formats, even with one bit per
    // pixel, so no rounding to a palette or to fewer bits disturbs the comparison.
    const vcl::TColor colors[] = {vcl::clBlack, vcl::clWhite};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) source.Canvas().SetPixel(x, y, colors[(x + y) & 1]);
    if (c.format == vcl::pf32bit) {
        // Gives only the first pixel of each row an alpha of 0x40; the others keep 0. A kept alpha
        // thus differs within a row and cannot be mistaken for a constant.
        for (int y = 0; y < 4; ++y) static_cast<uint32_t*>(source.ScanLine(y))[0] |= 0x40000000u;
        source.SetAlphaFormat(c.alpha);
    }
    TBitmap32 b;
    // A size unlike the source's on both sides, so Assign has to change it.
    b.SetSize(1, 9);
    b.Assign(&source);
    ASSERT_EQ(b.Width(), 6);
    ASSERT_EQ(b.Height(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const uint32_t rgb = ((x + y) & 1) ? 0xFFFFFFu : 0u;
            // At (0, 1), a white pixel, this gives 0x40FFFFFF with alpha kept and 0xFFFFFFFF
            // without. The colour is expected unscaled by the alpha.
            const uint32_t alpha = c.keepsAlpha && x == 0 ? 0x40000000u : c.keepsAlpha ? 0u : 0xFF000000u;
            EXPECT_EQ(*b.GetPixelPtr(x, y), alpha | rgb) << "(" << x << ", " << y << ")";
        }
}

INSTANTIATE_TEST_SUITE_P(Formats, Bitmap32Assign,
                         ::testing::Values(AssignCase{"OneBit", vcl::pf1bit, vcl::afIgnored, false},
                                           AssignCase{"FourBit", vcl::pf4bit, vcl::afIgnored, false},
                                           AssignCase{"EightBit", vcl::pf8bit, vcl::afIgnored, false},
                                           AssignCase{"SixteenBit", vcl::pf16bit, vcl::afIgnored, false},
                                           AssignCase{"TwentyFourBit", vcl::pf24bit, vcl::afIgnored, false},
                                           AssignCase{"ThirtyTwoBitIgnored", vcl::pf32bit, vcl::afIgnored, false},
                                           AssignCase{"ThirtyTwoBitDefined", vcl::pf32bit, vcl::afDefined, true}),
                         [](const ::testing::TestParamInfo<AssignCase>& info) { return std::string(info.param.name); });

TEST(Bitmap32, AssignFromAnEmptyBitmapEmptiesAndOtherSourcesRaise) {
    TBitmap32 b;
    b.SetSize(3, 3);
    vcl::TBitmap empty;
    // An empty source is valid and empties the target, whereas a null source or one of another
    // class raises.
    b.Assign(&empty);
    EXPECT_TRUE(b.Empty());
    TBitmap32 other;
    EXPECT_THROW(b.Assign(&other), rtl::EConvertError);
    EXPECT_THROW(b.Assign(nullptr), rtl::EConvertError);
}

}  // namespace

namespace {

TEST(Bitmap32, FillsAndDrawsInsideItsBounds) {
    TBitmap32 b;
    b.SetSize(4, 3);
    b.Clear(0x11111111);
    // Right and bottom are exclusive. Clipped to 4 x 3, the rectangle covers columns 0 and 1 of
    // rows 1 and 2, so (1, 2) is painted and (2, 2) is not.
    b.FillRectS(-2, 1, 2, 9, 0x22222222);
    EXPECT_EQ(*b.GetPixelPtr(1, 2), 0x22222222u);
    EXPECT_EQ(*b.GetPixelPtr(2, 2), 0x11111111u);
    EXPECT_EQ(*b.GetPixelPtr(0, 0), 0x11111111u);

    TBitmap32 src;
    src.SetSize(2, 2);
    *src.GetPixelPtr(0, 0) = 0xFF0000FF;  // opaque blue
    *src.GetPixelPtr(1, 0) = 0x00FFFFFF;  // transparent
    *src.GetPixelPtr(0, 1) = 0x80FF0000;  // half red
    *src.GetPixelPtr(1, 1) = 0xFF00FF00;
    b.Clear(0xFF000000);
    b.Draw(3, 2, src);  // only the top left pixel lands, at (3, 2)
    EXPECT_EQ(*b.GetPixelPtr(3, 2), 0xFF0000FFu);
    EXPECT_EQ(*b.GetPixelPtr(2, 2), 0xFF000000u);

    // The mode belongs to the bitmap being drawn, not to the target.
    src.SetDrawMode(gr32::dmBlend);
    b.Clear(0xFF000000);
    // Shifted left by one, only the source's right column lands, in column 0: the transparent
    // pixel above the opaque green one.
    b.Draw(-1, 0, src);
    EXPECT_EQ(*b.GetPixelPtr(0, 0), 0xFF000000u) << "alpha 0 keeps the target";
    EXPECT_EQ(*b.GetPixelPtr(0, 1), 0xFF00FF00u) << "alpha 255 takes the source";
}

struct BlendCase {
    const char* name;
    uint32_t source, target, result;
};

class Bitmap32Blend : public ::testing::TestWithParam<BlendCase> {};

// The source over the target by both alphas: over a transparent target the source as it is.
TEST_P(Bitmap32Blend, SourceOverTarget) {
    const BlendCase& c = GetParam();
    TBitmap32 src, b;
    src.SetSize(1, 1);
    *src.GetPixelPtr(0, 0) = c.source;
    src.SetDrawMode(gr32::dmBlend);
    b.SetSize(1, 1);
    *b.GetPixelPtr(0, 0) = c.target;
    b.Draw(0, 0, src);
    EXPECT_EQ(*b.GetPixelPtr(0, 0), c.result);
}

// Half red over half blue: the alpha is 128 + 128 * 127 / 255, about 192 (C0). Red has 128 of
// these 192 parts, 170 (AA), and blue the other 64, 85 (55).
INSTANTIATE_TEST_SUITE_P(Cases, Bitmap32Blend,
                         ::testing::Values(BlendCase{"HalfRedOverOpaqueBlack", 0x80FF0000, 0xFF000000, 0xFF800000},
                                           BlendCase{"HalfRedOverTransparent", 0x80FF0000, 0x00000000, 0x80FF0000},
                                           BlendCase{"HalfRedOverTransparentWhite", 0x80FF0000, 0x00FFFFFF, 0x80FF0000},
                                           BlendCase{"HalfRedOverHalfBlue", 0x80FF0000, 0x800000FF, 0xC0AA0055},
                                           BlendCase{"TransparentKeepsTheTarget", 0x00FFFFFF, 0x40102030, 0x40102030},
                                           BlendCase{"OpaqueTakesTheSource", 0xFF102030, 0x80FFFFFF, 0xFF102030}),
                         [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

}  // namespace
