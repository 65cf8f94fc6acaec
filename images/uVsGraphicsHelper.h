#pragma once
// The one way the image units reach the system's alpha blending and gradient fill (msimg32.dll).
#include <windows.h>

#include <cstdint>

#include "platform/vcl/Graphics.h"

enum TVsGradientOrientation : uint8_t { goVertical, goHorizontal };

using PTriVertex = TRIVERTEX*;

// Class-level operations only; failing system calls answer false and raise nothing.
class TVsGraphicsHelper {
public:
    TVsGraphicsHelper() = delete;

    static bool AlphaBlend(HDC aDcDest, int32_t aXOriginDest, int32_t aYOriginDest, int32_t aWidthDest,
                           int32_t aHeightDest, HDC aDcSrc, int32_t aXOriginSrc, int32_t aYOriginSrc,
                           int32_t aWidthSrc, int32_t aHeightSrc, BLENDFUNCTION aBlendFunc) noexcept;
    static bool GradientFill(HDC aDc, PTriVertex aVertex, uint32_t aNumVertex, void* aMesh, uint32_t aNumMesh,
                             uint32_t aMode) noexcept;
    // A two-colour gradient over aRect: left to right for goHorizontal, top to bottom otherwise.
    static void DrawGradient(HDC aDC, const RECT& aRect, vcl::TColor aFromColor, vcl::TColor aToColor,
                             TVsGradientOrientation aOrientation) noexcept;
};
