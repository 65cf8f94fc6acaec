// TVsPngImage::GetBitmap32: the pixel memory as straight 32-bit colours, one target row at a time.
#include <cstring>

#include "images/png/uVsPngImage.h"
#include "images/png/uVsPngPixelAccess.h"
#include "images/png/uVsPngRowKernels.h"
#include "platform/gr32/Bitmap32.h"

namespace {

constexpr uint32_t Opaque = 0xFF000000u;

inline uint32_t Grey(uint32_t v) { return v * 0x010101u; }

// Colour type 4: the stored grey byte (not looked up in the grey palette) under the alpha plane's value.
void GreyAlphaRow(uint32_t* out, const uint8_t* src, const uint8_t* alpha, uint32_t w) {
    for (uint32_t x = 0; x < w; ++x) out[x] = uint32_t(alpha[x]) << 24 | Grey(src[x]);
}

void PaletteRow(uint32_t* out, const uint8_t* src, uint16_t bitCount, const TVsColorTable& colors, uint32_t w) {
    for (uint32_t x = 0; x < w; ++x) out[x] = PngPaletteColor(colors, PngField(src, x, bitCount));
}

// Colour type 2 with a colour key: the stored colour, transparent where it is the key.
void KeyedRgbRow(uint32_t* out, const uint8_t* src, const uint8_t* extra, const TVsPngColourKey& key, uint32_t w) {
    for (uint32_t x = 0; x < w; ++x) {
        const uint8_t* s = src + size_t(x) * 3;
        const uint32_t colour = uint32_t(s[2]) << 16 | uint32_t(s[1]) << 8 | s[0];
        out[x] = key.Matches(src, extra, x) ? colour : colour | Opaque;
    }
}

// Colour type 0 with a colour key: the stored sample spread over a byte (1-bit samples x 255,
// 4-bit fields, which also hold 2-bit images, x 17), transparent where it is the key.
void KeyedGreyRow(uint32_t* out, const uint8_t* src, const uint8_t* extra, uint16_t bitCount,
                  const TVsPngColourKey& key, uint32_t w) {
    const uint32_t scale = bitCount == 1 ? 255 : bitCount == 4 ? 17 : 1;
    for (uint32_t x = 0; x < w; ++x) {
        const uint32_t colour = Grey(PngField(src, x, bitCount) * scale);
        out[x] = key.Matches(src, extra, x) ? colour : colour | Opaque;
    }
}

// Image row y (top first) into RowOf(y), for pictures with a transparency of either kind.
template <class RowOf>
void ConvertTransparent(const TVsPngImage& png, const TChunkIHDR& h, RowOf rowOf) {
    const uint32_t w = h.Width(), rows = h.Height();
    GdiFlush();
    auto each = [&](auto convert) {
        for (uint32_t y = 0; y < rows; ++y)
            convert(rowOf(int(y)), h.Scanline(int32_t(y)), h.AlphaScanline(int32_t(y)), h.ExtraScanline(int32_t(y)));
    };
    switch (h.ColorType()) {
        case COLOR_RGBALPHA:
            each([&](uint32_t* out, const uint8_t* src, const uint8_t* alpha, const uint8_t*) {
                PngBgrAlphaToBgra(src, alpha, out, w);
            });
            break;
        case COLOR_GRAYSCALEALPHA:
            each([&](uint32_t* out, const uint8_t* src, const uint8_t* alpha, const uint8_t*) {
                GreyAlphaRow(out, src, alpha, w);
            });
            break;
        case COLOR_PALETTE: {
            const TVsColorTable colors = PngPaletteColors(png);
            each([&](uint32_t* out, const uint8_t* src, const uint8_t*, const uint8_t*) {
                PaletteRow(out, src, h.BitCount(), colors, w);
            });
            break;
        }
        case COLOR_RGB:
        case COLOR_GRAYSCALE: {
            const TVsPngColourKey key(h, *png.Chunks().FindChunk<TChunktRNS>(), png.GammaTable);
            if (h.ColorType() == COLOR_RGB)
                each([&](uint32_t* out, const uint8_t* src, const uint8_t*, const uint8_t* extra) {
                    KeyedRgbRow(out, src, extra, key, w);
                });
            else
                each([&](uint32_t* out, const uint8_t* src, const uint8_t*, const uint8_t* extra) {
                    KeyedGreyRow(out, src, extra, h.BitCount(), key, w);
                });
            break;
        }
        default: break;
    }
}

// A section of the pixel memory's own layout and colour table holding a copy of its pixels.
HBITMAP CopyOfPixelMemory(const TChunkIHDR& h) {
    void* bits = nullptr;
    rtl::UniqueBitmap section(CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&h.BitmapInfo),
                                               DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!section || !bits) RaiseError<EVsPngOutOfResources>(EPngOutOfResourcesText);
    GdiFlush();
    std::memcpy(bits, h.ImageData, size_t(h.BytesPerRow) * h.Height());
    return section.Release();
}

}  // namespace

bool TVsPngImage::GetBitmap32(vcl::TBitmap& aBitmap) const {
    const TChunkIHDR* h = FindHeader();
    if (!h || !h->ImageData) return false;
    if (TransparencyMode() == ptmNone) {
        aBitmap.SetHandle(CopyOfPixelMemory(*h));
        return true;
    }
    aBitmap.SetPixelFormat(vcl::pf32bit);
    aBitmap.SetSize(Width(), Height());
    // Each scan line flushes GDI; the rows lie one stride apart, so two of them give every address.
    auto* first = static_cast<uint8_t*>(aBitmap.ScanLine(0));
    const ptrdiff_t stride = Height() > 1 ? static_cast<uint8_t*>(aBitmap.ScanLine(1)) - first : 0;
    ConvertTransparent(*this, *h, [&](int y) { return reinterpret_cast<uint32_t*>(first + y * stride); });
    return true;
}

bool TVsPngImage::GetBitmap32(gr32::TBitmap32& aBitmap) const {
    const TChunkIHDR* h = FindHeader();
    if (!h || !h->ImageData) return false;
    if (TransparencyMode() == ptmNone) {
        vcl::TBitmap plain;
        plain.SetHandle(CopyOfPixelMemory(*h));
        aBitmap.Assign(&plain);
        return true;
    }
    aBitmap.SetSize(Width(), Height(), true);
    ConvertTransparent(*this, *h, [&](int y) { return aBitmap.GetPixelPtr(0, y); });
    return true;
}
