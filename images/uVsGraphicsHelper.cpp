/*
 * Blends pictures and paints two-colour gradients through system functions that are asked for by
 * name on each call. A function that cannot be found gives false, just as a failing system call
 * does. DrawGradient prepares its corners and mesh and then goes through GradientFill.
 */
#include "images/uVsGraphicsHelper.h"

namespace {

// Channels become the 16-bit values c x 256 (255 gives 65280).
TRIVERTEX Vertex(LONG x, LONG y, vcl::TColor color) {
    const COLORREF rgb = vcl::ColorToRGB(color);
    return TRIVERTEX{x, y, COLOR16(GetRValue(rgb) << 8), COLOR16(GetGValue(rgb) << 8), COLOR16(GetBValue(rgb) << 8),
                     COLOR16(0xFFFF)};
}

}  // namespace

bool TVsGraphicsHelper::AlphaBlend(HDC aDcDest, int32_t aXOriginDest, int32_t aYOriginDest, int32_t aWidthDest,
                                   int32_t aHeightDest, HDC aDcSrc, int32_t aXOriginSrc, int32_t aYOriginSrc,
                                   int32_t aWidthSrc, int32_t aHeightSrc, BLENDFUNCTION aBlendFunc) noexcept {
    // The leading :: names the system's function; without it the name would mean this member. Only
    // its type is taken here.
    const auto blend = vcl::ImageLibrary().Proc<decltype(&::AlphaBlend)>("AlphaBlend");
    return blend && blend(aDcDest, aXOriginDest, aYOriginDest, aWidthDest, aHeightDest, aDcSrc, aXOriginSrc,
                          aYOriginSrc, aWidthSrc, aHeightSrc, aBlendFunc) != FALSE;
}

bool TVsGraphicsHelper::GradientFill(HDC aDc, PTriVertex aVertex, uint32_t aNumVertex, void* aMesh, uint32_t aNumMesh,
                                     uint32_t aMode) noexcept {
    const auto fill = vcl::ImageLibrary().Proc<decltype(&::GradientFill)>("GradientFill");
    return fill && fill(aDc, aVertex, aNumVertex, aMesh, aNumMesh, aMode) != FALSE;
}

void TVsGraphicsHelper::DrawGradient(HDC aDC, const RECT& aRect, vcl::TColor aFromColor, vcl::TColor aToColor,
                                     TVsGradientOrientation aOrientation) noexcept {
    // The mesh refers to these corners by index, 0 for left and top, 1 for right and bottom. The
    // result is not passed on: without the system function nothing is painted.
    TRIVERTEX vertices[2] = {Vertex(aRect.left, aRect.top, aFromColor), Vertex(aRect.right, aRect.bottom, aToColor)};
    GRADIENT_RECT mesh{0, 1};
    GradientFill(aDC, vertices, 2, &mesh, 1, aOrientation == goHorizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}
