#pragma once
// Row access to platform bitmaps for the colour reduction: a reader over a bitmap switched to the
// wanted pixel format, and a writer that builds a bottom-up DIB in memory and hands it to the
// bitmap in one stream load.
#include <windows.h>

#include <cstdint>
#include <memory>

#include "images/gif/uVsGIFTypes.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Handles.h"
#include "platform/vcl/Graphics.h"

class TDIB {
public:
    TDIB(vcl::TBitmap& ABitmap, vcl::TPixelFormat APixelFormat) noexcept
        : FBitmap(ABitmap), FPixelFormat(APixelFormat) {}
    virtual ~TDIB() = default;
    TDIB(const TDIB&) = delete;
    TDIB& operator=(const TDIB&) = delete;

    // Row Row, top row 0.
    virtual void* GetScanline(int Row) = 0;
    void* Scanline(int Row) { return GetScanline(Row); }
    vcl::TBitmap& Bitmap() const noexcept { return FBitmap; }
    vcl::TPixelFormat PixelFormat() const noexcept { return FPixelFormat; }

protected:
    vcl::TBitmap& FBitmap;
    vcl::TPixelFormat FPixelFormat;
};

// The bitmap is switched to the pixel format (its own content converted) and read in place.
class TVsDIBReader : public TDIB {
public:
    TVsDIBReader(vcl::TBitmap& ABitmap, vcl::TPixelFormat APixelFormat);
    void* GetScanline(int Row) override;
};

// 8 bits per pixel (with the palette's colours as colour table) or 24. The pixel memory is made
// on the first row asked for and starts zeroed; UpdateBitmap hands it to the bitmap and ends the
// writer. Destroying a writer that was not updated leaves the bitmap as it was.
class TVsDIBWriter : public TDIB {
public:
    // "Unsupported PixelFormat" for formats other than 8 and 24 bits, "Invalid image dimensions"
    // for a width or height of 0 or less. The palette is not owned.
    TVsDIBWriter(vcl::TBitmap& ABitmap, vcl::TPixelFormat APixelFormat, int AWidth, int AHeight, HPALETTE APalette);
    // "Image has no DIB" once the writer was updated; "Scan line index out of range" outside the rows.
    void* GetScanline(int Row) override;
    void UpdateBitmap();
    int Width() const noexcept { return FWidth; }
    int Height() const noexcept { return FHeight; }

private:
    void AllocateDIB();
    // The bitmap file as the bitmap loads it: file header, info header, colour table for 8 bits
    // and the rows, which are written in place.
    std::unique_ptr<rtl::TMemoryStream> FDIB;
    uint8_t* FBits = nullptr;  // the rows in FDIB
    int64_t FStride = 0;
    HPALETTE FPalette;
    int FHeight;
    int FWidth;
    bool FUpdated = false;
};
