#pragma once
// Paints a windowed control into a 32-bit bitmap of its size (WM_PRINTCLIENT, as a parent paints into a
// buffer) and reads pixels back as colour values.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

namespace render {

inline std::unique_ptr<vcl::TBitmap> Blank(int aWidth, int aHeight, COLORREF aFill) {
    auto bmp = std::make_unique<vcl::TBitmap>();
    bmp->SetPixelFormat(vcl::pf32bit);
    bmp->SetSize(aWidth, aHeight);
    RECT all{0, 0, aWidth, aHeight};
    HBRUSH brush = CreateSolidBrush(aFill);
    FillRect(bmp->Canvas().Handle(), &all, brush);
    DeleteObject(brush);
    return bmp;
}

inline std::unique_ptr<vcl::TBitmap> Control(vcl::TWinControl& aControl, COLORREF aFill = RGB(1, 2, 3)) {
    auto bmp = Blank(aControl.Width(), aControl.Height(), aFill);
    SendMessageW(aControl.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(bmp->Canvas().Handle()), PRF_CLIENT);
    GdiFlush();
    return bmp;
}

inline COLORREF Pixel(vcl::TBitmap& aBitmap, int X, int Y) { return GetPixel(aBitmap.Canvas().Handle(), X, Y); }

// The first pixel where the two differ, as "x,y: actual vs expected"; empty when they are alike.
inline std::string FirstDifference(vcl::TBitmap& aActual, vcl::TBitmap& aExpected, int aTolerance = 0) {
    for (int y = 0; y < aExpected.Height(); ++y)
        for (int x = 0; x < aExpected.Width(); ++x) {
            const COLORREF a = Pixel(aActual, x, y), e = Pixel(aExpected, x, y);
            const int d = std::max({std::abs(GetRValue(a) - GetRValue(e)), std::abs(GetGValue(a) - GetGValue(e)),
                                    std::abs(GetBValue(a) - GetBValue(e))});
            if (d > aTolerance) {
                char text[96];
                wsprintfA(text, "%d,%d: %06X vs %06X", x, y, static_cast<unsigned>(a), static_cast<unsigned>(e));
                return text;
            }
        }
    return {};
}

}  // namespace render
