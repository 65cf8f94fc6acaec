/*
 * Builds a test bitmap in memory, writing its 32-bit pixels row by row, so that three colours with
 * a cell of 16 give 48 x 16 pixels.
 */
#pragma once
// Glyph strips for the button tests: square cells of one straight colour each, side by side.
#include <windows.h>

#include <initializer_list>
#include <memory>

#include "platform/vcl/Graphics.h"

inline std::unique_ptr<vcl::TBitmap> Strip(int aCell, std::initializer_list<COLORREF> aColours, BYTE aAlpha = 255,
                                           vcl::TAlphaFormat aFormat = vcl::afDefined) {
    auto bmp = std::make_unique<vcl::TBitmap>();
    bmp->SetPixelFormat(vcl::pf32bit);
    bmp->SetAlphaFormat(aFormat);
    bmp->SetSize(aCell * static_cast<int>(aColours.size()), aCell);
    for (int y = 0; y < aCell; ++y) {
        // The pointer runs on from cell to cell, four bytes a pixel, and is fetched anew for each
        // row.
        auto* p = static_cast<BYTE*>(bmp->ScanLine(y));
        for (COLORREF c : aColours)
            for (int x = 0; x < aCell; ++x, p += 4) {
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
                p[3] = aAlpha;
            }
    }
    return bmp;
}
