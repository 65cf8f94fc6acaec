// The transparency mask of both formats: its bits, and drawing a source through it.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>

#include "images/uVsImageMask.h"
#include "tests/images/support/PngSurface.h"

namespace {

[[noreturn]] void Raise() { throw std::runtime_error("out of memory"); }

TEST(ImageMask, BitsAreMonochromeRowsMostSignificantBitFirst) {
    TVsMaskBits bits(19, 2, Raise);
    EXPECT_FALSE(bits.Any());
    bits.Key(0, 0);
    bits.Key(9, 0);
    bits.Key(18, 1);
    EXPECT_TRUE(bits.Any());
    // Rows of 19 pixels are padded to 32 bits.
    const uint8_t expected[8] = {0x80, 0x40, 0, 0, 0, 0, 0x20, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bits.Data()[i], expected[i]) << "byte " << i;
    const rtl::UniqueBitmap bitmap = bits.CreateBitmap();
    BITMAP bm{};
    ASSERT_TRUE(GetObjectW(bitmap.Get(), sizeof bm, &bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmWidth, 19);
    uint8_t read[8] = {};
    ASSERT_EQ(GetBitmapBits(bitmap.Get(), 8, read), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(read[i], expected[i]) << "byte " << i;
}

TEST(ImageMask, MoreBitsThanThePictureLimitsRaise) {
    EXPECT_THROW(TVsMaskBits(65535, 65535, Raise), std::runtime_error);
}

// A 3 x 2 source through a mask keying two of its pixels, at its size and enlarged unevenly: every
// target pixel of a keyed source pixel keeps the canvas, every other one has the source's colour,
// and nothing outside the target rectangle changes.
TEST(ImageMask, DrawnThroughTheMaskKeyedPixelsLeaveTheTarget) {
    const uint32_t colors[6] = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x0F1F2F};
    pngtest::Surface source(3, 2);
    for (int i = 0; i < 6; ++i) source.Set(i % 3, i / 3, colors[i]);
    TVsMaskBits bits(3, 2, Raise);
    bits.Key(1, 0);
    bits.Key(0, 1);
    const rtl::UniqueBitmap mask = bits.CreateBitmap();
    const TVsMaskedDrawing::TSource draw = [&](HDC dc, const RECT& to, const RECT& from, DWORD rop) {
        StretchBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, source.Dc(), from.left, from.top,
                   from.right - from.left, from.bottom - from.top, rop);
    };
    for (const auto& [kx, ky] : {std::pair{1, 1}, std::pair{3, 2}}) {
        SCOPED_TRACE(::testing::Message() << kx << " x " << ky);
        pngtest::Surface target(12, 8);
        target.FillPattern();
        const RECT to{2, 1, 2 + 3 * kx, 1 + 2 * ky};
        TVsMaskedDrawing drawing(target.Dc(), to, Raise);
        drawing.Draw(to, RECT{0, 0, 3, 2}, mask.Get(), POINT{0, 0}, draw);
        drawing.Finish();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x) {
                const bool inside = x >= to.left && x < to.right && y >= to.top && y < to.bottom;
                const int sx = (x - to.left) / kx, sy = (y - to.top) / ky;
                const bool keyed = inside && ((sx == 1 && sy == 0) || (sx == 0 && sy == 1));
                const uint32_t want = inside && !keyed ? colors[sy * 3 + sx] : pngtest::Surface::Pattern(x, y);
                ASSERT_EQ(target.At(x, y) & 0xFFFFFF, want & 0xFFFFFF) << x << ", " << y;
            }
    }
}

}  // namespace
