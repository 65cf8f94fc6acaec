// TVsPngImage::GetBitmap32: the pixel memory as straight 32-bit colours, one target row at a time.
#include <cstring>

#include "images/png/uVsPngImage.h"
#include "images/png/uVsPngPixelAccess.h"
#include "platform/gr32/Bitmap32.h"

namespace {

// Image row y (top first) into RowOf(y), for pictures with a transparency of either kind.
template <class RowOf>
void ConvertTransparent(const TVsPngImage& png, const TChunkIHDR& h, RowOf rowOf) {
    const TVsPngRowConverter converter(png);
    GdiFlush();
    for (uint32_t y = 0; y < h.Height(); ++y) converter.Row(rowOf(int(y)), int32_t(y), h.Width(), TVsPngSameColumns{});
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
