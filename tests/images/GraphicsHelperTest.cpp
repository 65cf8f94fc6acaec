/*
 * Checks gradient drawing and the two thin wrappers around GDI by painting into memory surfaces
 * and comparing pixels. Expected results mostly come from GDI itself: the same call is made
 * directly on a second surface, and both the answer and the pixels must agree. That holds only
 * while the paired surfaces start with equal contents and get the same calls in the same order.
 */
#include <gtest/gtest.h>

#include "images/uVsGraphicsHelper.h"
#include "tests/images/support/PngSurface.h"

using pngtest::Surface;

namespace {

uint32_t Rgb(const Surface& s, int x, int y) { return s.At(x, y) & 0xFFFFFF; }

TEST(VsGraphicsHelper, GradientsRunAcrossOrDownTheRectangle) {
    Surface across(256, 4), down(4, 256);
    TVsGraphicsHelper::DrawGradient(across.Dc(), RECT{0, 0, 256, 4}, vcl::clBlack, vcl::clWhite, goHorizontal);
    TVsGraphicsHelper::DrawGradient(down.Dc(), RECT{0, 0, 4, 256}, vcl::clBlack, vcl::clWhite, goVertical);
    EXPECT_EQ(Rgb(across, 0, 0), 0u);
    // The end colour belongs to the edge at 256, one past the last pixel, so pixel 255 stays just
    // short of white: 65280 x 255 / 256 = 65025, whose high byte is 254.
    EXPECT_GE(Rgb(across, 255, 0) & 255, 250u);
    EXPECT_EQ(Rgb(down, 0, 0), 0u);
    EXPECT_GE(Rgb(down, 0, 255) & 255, 250u);
    for (int i = 0; i < 256; ++i)
        for (int j = 1; j < 4; ++j) {
            ASSERT_EQ(Rgb(across, i, j), Rgb(across, i, 0)) << "column " << i;
            ASSERT_EQ(Rgb(down, j, i), Rgb(down, 0, i)) << "row " << i;
        }
}

// Each channel goes to the system as c x 256 (255 as 65280, not 65535), system colours resolved:
// the same picture as a fill from vertices made that way, and not the one 65535 would give.
TEST(VsGraphicsHelper, ChannelsArePassedAsTheirValueTimes256) {
    const vcl::TColor from = vcl::clBtnFace, to = vcl::clWhite;
    const COLORREF f = GetSysColor(COLOR_BTNFACE);
    auto fill = [&](Surface& s, COLOR16 white) {
        TRIVERTEX v[2] = {{0, 0, COLOR16(GetRValue(f) << 8), COLOR16(GetGValue(f) << 8), COLOR16(GetBValue(f) << 8), 0xFFFF},
                          {511, 1, white, white, white, 0xFFFF}};
        GRADIENT_RECT mesh{0, 1};
        // A failed assertion leaves only this lambda; the test itself runs on.
        ASSERT_TRUE(TVsGraphicsHelper::GradientFill(s.Dc(), v, 2, &mesh, 1, GRADIENT_FILL_RECT_H));
    };
    Surface drawn(511, 1), times256(511, 1), full(511, 1);
    TVsGraphicsHelper::DrawGradient(drawn.Dc(), RECT{0, 0, 511, 1}, from, to, goHorizontal);
    fill(times256, 0xFF00);
    fill(full, 0xFFFF);
    // Were both fills equal at this width, the match below would prove nothing about the scaling.
    ASSERT_NE(times256.Pixels(), full.Pixels()) << "the two scalings should be told apart here";
    EXPECT_EQ(drawn.Pixels(), times256.Pixels());
    // COLORREF keeps red in its low byte, the surface in bits 16 to 23, hence the swap.
    EXPECT_EQ(Rgb(drawn, 0, 0), uint32_t(GetRValue(f)) << 16 | uint32_t(GetGValue(f)) << 8 | GetBValue(f));
}

// The helpers answer what the system answers, for calls that work and calls that fail.
TEST(VsGraphicsHelper, AnswersAreTheSystemsAnswers) {
    Surface source(8, 8), target(8, 8), reference(8, 8);
    // AC_SRC_ALPHA expects premultiplied colour, so green stays within alpha: at x = 7, 112 under
    // 224.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) source.Set(x, y, uint32_t(x * 32) << 24 | uint32_t(x * 16) << 8);
    target.FillPattern();
    reference.FillPattern();
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    struct Call {
        int x, y, w, h;
    } calls[] = {{0, 0, 8, 8}, {6, 6, 4, 4}, {-1, 0, 4, 4}};
    int failed = 0;
    // Neither surface is reset between calls, so a difference left by one call also shows in later
    // comparisons.
    for (const Call& c : calls) {
        const bool system = ::AlphaBlend(reference.Dc(), 0, 0, 8, 8, source.Dc(), c.x, c.y, c.w, c.h, blend) != FALSE;
        failed += !system;
        EXPECT_EQ(TVsGraphicsHelper::AlphaBlend(target.Dc(), 0, 0, 8, 8, source.Dc(), c.x, c.y, c.w, c.h, blend), system);
        EXPECT_EQ(target.Pixels(), reference.Pixels());
    }
    EXPECT_EQ(failed, 2) << "source rectangles beyond the source fail";
    TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {8, 8, 0xFF00, 0, 0, 0}};
    GRADIENT_RECT mesh{0, 1};
    // 7 is no defined fill mode; the wrapper must still give the system's own answer.
    for (ULONG mode : {ULONG(GRADIENT_FILL_RECT_V), 7ul}) {
        const bool system = ::GradientFill(reference.Dc(), v, 2, &mesh, 1, mode) != FALSE;
        EXPECT_EQ(TVsGraphicsHelper::GradientFill(target.Dc(), v, 2, &mesh, 1, mode), system) << "mode " << mode;
        EXPECT_EQ(target.Pixels(), reference.Pixels());
    }
}

}  // namespace
