#pragma once
// One transparency mask for the pictures of both formats, and one way of drawing through it.
// - TVsMaskBits: a mask at the source's size, built from the pixels' own values: the caller keys
//   each pixel through which the target shows (a transparent palette index, a colour key). Its
//   rows are those of a monochrome bitmap, padded to 16 bits, most significant bit first, a set
//   bit for a keyed pixel.
// - TVsMaskedDrawing: a working bitmap of the visible part of the target (read from the target
//   once, put back once by Finish), into which parts of a source are drawn through a mask. Mask
//   and source are both stretched with COLORONCOLOR (the nearest source pixel, never mixed with
//   its neighbours), so every target pixel takes its mask bit and its colour from the same source
//   pixel: a keyed pixel leaves the target as it was, every other pixel is the source's colour.
// Failures raise through the RaiseOutOfMemory given, which must raise the format's exception.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/rtl/Handles.h"

using TVsRaise = void (*)();

class TVsMaskBits {
public:
    // Width x Height bits, none keyed.
    TVsMaskBits(uint32_t Width, uint32_t Height, TVsRaise RaiseOutOfMemory);
    void Key(uint32_t X, uint32_t Y) noexcept {
        fBits[size_t(Y) * fStride + X / 8] |= uint8_t(0x80u >> (X & 7));
        fAny = true;
    }
    bool Any() const noexcept { return fAny; }
    const uint8_t* Data() const noexcept { return fBits.data(); }
    // The monochrome bitmap of the bits.
    rtl::UniqueBitmap CreateBitmap() const;

private:
    uint32_t fWidth, fHeight;
    size_t fStride;
    std::vector<uint8_t> fBits;
    bool fAny = false;
    TVsRaise fRaise;
};

class TVsMaskedDrawing {
public:
    // Draws Source's part From with raster operation Rop into To of Dc (To in target coordinates).
    using TSource = std::function<void(HDC Dc, const RECT& To, const RECT& From, DWORD Rop)>;

    // The working bitmap of Visible, a part of Target, holding what Target shows there.
    TVsMaskedDrawing(HDC Target, const RECT& Visible, TVsRaise RaiseOutOfMemory);
    TVsMaskedDrawing(const TVsMaskedDrawing&) = delete;
    TVsMaskedDrawing& operator=(const TVsMaskedDrawing&) = delete;

    // The source part From stretched into To through Mask, a monochrome bitmap whose pixel MaskAt
    // lies under From's top left source pixel.
    void Draw(const RECT& To, const RECT& From, HBITMAP Mask, POINT MaskAt, const TSource& Source);
    // Puts the working bitmap back onto the target.
    void Finish();

private:
    HDC fTarget;
    RECT fVisible;
    TVsRaise fRaise;
    rtl::UniqueBitmap fBitmap;
    rtl::UniqueDc fDc;
    rtl::UniqueDc fMaskDc;
    std::optional<rtl::ScopedSelect> fSelect;
};
