// Drawing of PNG pictures on three roads by the transparency mode: a stretched copy of the pixel
// memory, one colour keyed out by masks, and per-pixel alpha composited in memory.
#include "images/png/uVsPngDrawing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

#include "images/png/uVsPngImage.h"
#include "images/png/uVsPngPixelAccess.h"
#include "images/png/uVsPngRowKernels.h"
#include "images/uVsImageLimits.h"
#include "platform/rtl/Handles.h"

namespace {

const BITMAPINFO* InfoOf(const TChunkIHDR& h) { return reinterpret_cast<const BITMAPINFO*>(&h.BitmapInfo); }

RECT Normalised(const RECT& r) {
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

// A working bitmap of W x H 32-bit pixels.
void CheckTargetSize(int W, int H) {
    if (!(TVsSize(uint32_t(W)) * uint32_t(H) * 4).Fits(VsImageLimits.PictureBytes)) RaisePngOutOfResources();
}

class ScopedStretchMode {
public:
    ScopedStretchMode(HDC dc, int mode) noexcept : dc_(dc), old_(SetStretchBltMode(dc, mode)) {}
    ~ScopedStretchMode() {
        if (old_) SetStretchBltMode(dc_, old_);
    }
    ScopedStretchMode(const ScopedStretchMode&) = delete;
    ScopedStretchMode& operator=(const ScopedStretchMode&) = delete;

private:
    HDC dc_;
    int old_;
};

// A bitmap selected into a memory context of its own for the length of one drawing; a bitmap or
// context that could not be made raises EVsPngOutOfResources, and what was made is freed.
class TMemoryBitmap {
public:
    TMemoryBitmap(HDC Compatible, HBITMAP Bitmap) : bitmap_(Bitmap), dc_(CreateCompatibleDC(Compatible)) {
        if (!bitmap_ || !dc_) RaisePngOutOfResources();
        select_.emplace(dc_.Get(), bitmap_.Get());
        // Nearest pixel: the shrinking modes would mix a mask's bits and the image's colours.
        SetStretchBltMode(dc_.Get(), COLORONCOLOR);
    }
    HDC Dc() const noexcept { return dc_.Get(); }

private:
    rtl::UniqueBitmap bitmap_;
    rtl::UniqueDc dc_;
    std::optional<rtl::ScopedSelect> select_;
};

// Pixels of colour Key show the canvas, all others the image: a monochrome mask of the key
// keeps the background, its inverse cuts the key out of a copy of the image, and the two are joined.
void DrawMasked(HDC dc, const RECT& Rect, const TChunkIHDR& h, COLORREF Key) {
    const RECT r = Normalised(Rect);
    const int W = r.right - r.left, H = r.bottom - r.top;
    if (W == 0 || H == 0) return;
    CheckTargetSize(W, H);
    const int w = int(h.Width()), hh = int(h.Height());

    TMemoryBitmap image(dc, CreateDIBitmap(dc, &h.BitmapInfo.bmiHeader, CBM_INIT, h.ImageData, InfoOf(h),
                                           DIB_RGB_COLORS));
    TMemoryBitmap mask(dc, CreateBitmap(W, H, 1, 1, nullptr));
    TMemoryBitmap inverse(dc, CreateBitmap(W, H, 1, 1, nullptr));
    TMemoryBitmap colour(dc, CreateCompatibleBitmap(dc, W, H));

    // Into monochrome, pixels of the source's background colour become 1, all others 0.
    const COLORREF background = SetBkColor(image.Dc(), Key);
    StretchBlt(mask.Dc(), 0, 0, W, H, image.Dc(), 0, 0, w, hh, SRCCOPY);
    SetBkColor(image.Dc(), background);
    BitBlt(inverse.Dc(), 0, 0, W, H, mask.Dc(), 0, 0, NOTSRCCOPY);

    BitBlt(colour.Dc(), 0, 0, W, H, dc, r.left, r.top, SRCCOPY);
    BitBlt(colour.Dc(), 0, 0, W, H, mask.Dc(), 0, 0, SRCAND);
    StretchBlt(image.Dc(), 0, 0, w, hh, inverse.Dc(), 0, 0, W, H, SRCAND);
    StretchBlt(colour.Dc(), 0, 0, W, H, image.Dc(), 0, 0, w, hh, SRCPAINT);
    BitBlt(dc, r.left, r.top, W, H, colour.Dc(), 0, 0, SRCCOPY);
}

// Source column of target column x: the identity at the picture's size, else trunc(x / ratio),
// kept inside the picture whatever the rounding of the ratio.
struct SameColumns {
    uint32_t operator()(uint32_t x) const { return x; }
};
struct ScaledColumns {
    const uint32_t* map;
    uint32_t operator()(uint32_t x) const { return map[x]; }
};

uint32_t ScaledIndex(uint32_t x, double ratio, uint32_t count) {
    return std::min(static_cast<uint32_t>(x / ratio), count - 1);
}

// The source pixels of one target row as straight 32-bit colours, for the blend.
// Colour type 6: blue, green and red from the stored pixel, alpha from the alpha plane.
template <class Columns>
void RgbSourceRow(uint32_t* out, const uint8_t* src, const uint8_t* alpha, uint32_t W, Columns column) {
    for (uint32_t x = 0; x < W; ++x) {
        const uint32_t sx = column(x);
        const uint8_t* s = src + size_t(sx) * 3;
        out[x] = uint32_t(alpha[sx]) << 24 | uint32_t(s[2]) << 16 | uint32_t(s[1]) << 8 | s[0];
    }
}
void RgbSourceRow(uint32_t* out, const uint8_t* src, const uint8_t* alpha, uint32_t W, SameColumns) {
    PngBgrAlphaToBgra(src, alpha, out, W);
}

// Colour type 4: the stored grey byte in all three channels.
template <class Columns>
void GreySourceRow(uint32_t* out, const uint8_t* src, const uint8_t* alpha, uint32_t W, Columns column) {
    for (uint32_t x = 0; x < W; ++x) {
        const uint32_t sx = column(x);
        out[x] = uint32_t(alpha[sx]) << 24 | uint32_t(src[sx]) * 0x010101u;
    }
}

// Palette images: the entry's colour over the target by its transparency value; the fourth byte stays.
template <class Columns>
void BlendPaletteRow(uint8_t* t, const uint8_t* src, uint16_t bitCount, const TVsColorTable& colors,
                     uint32_t W, Columns column) {
    for (uint32_t x = 0; x < W; ++x, t += 4) {
        const uint32_t c = PngPaletteColor(colors, PngField(src, column(x), bitCount));
        const uint32_t v = c >> 24;
        t[0] = uint8_t((v * (c & 255) + (255 - v) * t[0] + 255) >> 8);
        t[1] = uint8_t((v * ((c >> 8) & 255) + (255 - v) * t[1] + 255) >> 8);
        t[2] = uint8_t((v * ((c >> 16) & 255) + (255 - v) * t[2] + 255) >> 8);
    }
}

template <class Columns>
void BlendRows(const TVsPngImage& png, const TChunkIHDR& h, uint8_t* target, uint32_t W, uint32_t H, double ratioY,
               Columns column) {
    const bool scaledRows = H != h.Height();
    const bool palette = h.ColorType() != COLOR_RGBALPHA && h.ColorType() != COLOR_GRAYSCALEALPHA;
    const TVsColorTable colors = palette ? PngPaletteColors(png) : TVsColorTable();
    std::vector<uint32_t> source;
    VsAllocate([&] { source.resize(palette ? 0 : W); }, RaisePngOutOfResources);
    for (uint32_t y = 0; y < H; ++y, target += size_t(W) * 4) {
        const int32_t sy = int32_t(scaledRows ? ScaledIndex(y, ratioY, h.Height()) : y);
        const uint8_t* src = h.Scanline(sy);
        const uint8_t* alpha = h.AlphaScanline(sy);
        if (palette) {
            BlendPaletteRow(target, src, h.BitCount(), colors, W, column);
            continue;
        }
        if (h.ColorType() == COLOR_RGBALPHA)
            RgbSourceRow(source.data(), src, alpha, W, column);
        else
            GreySourceRow(source.data(), src, alpha, W, column);
        PngBlendRow(target, source.data(), W);
    }
}

// The canvas under Rect is copied into a 32-bit section, the image blended into it there, and the
// section copied back: the canvas is read once and written once, and not at all on a failure.
void DrawBlended(HDC dc, const RECT& Rect, const TVsPngImage& png, const TChunkIHDR& h) {
    const RECT r = Normalised(Rect);
    const int W = r.right - r.left, H = r.bottom - r.top;
    if (W == 0 || H == 0) return;
    CheckTargetSize(W, H);
    const bool scaled = uint32_t(W) != h.Width() || uint32_t(H) != h.Height();
    const double ratioX = scaled ? double(W) / h.Width() : 1.0, ratioY = scaled ? double(H) / h.Height() : 1.0;
    std::vector<uint32_t> columns;
    try {
        if (scaled) columns.resize(size_t(W));
    } catch (const std::bad_alloc&) {
        RaisePngOutOfResources();
    }
    for (uint32_t x = 0; x < columns.size(); ++x) columns[x] = ScaledIndex(x, ratioX, h.Width());

    const BITMAPINFO bi = vcl::TopDown32BitInfo(W, H);
    void* bits = nullptr;
    TMemoryBitmap section(dc, CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bits) RaisePngOutOfResources();

    BitBlt(section.Dc(), 0, 0, W, H, dc, r.left, r.top, SRCCOPY);
    GdiFlush();
    auto* target = static_cast<uint8_t*>(bits);
    if (scaled)
        BlendRows(png, h, target, uint32_t(W), uint32_t(H), ratioY, ScaledColumns{columns.data()});
    else
        BlendRows(png, h, target, uint32_t(W), uint32_t(H), ratioY, SameColumns{});
    BitBlt(dc, r.left, r.top, W, H, section.Dc(), 0, 0, SRCCOPY);
}

LONG Saturated(int64_t v) { return LONG(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

SIZE PngPhysicalSize(int32_t Width, int32_t Height, uint32_t PPUnitX, uint32_t PPUnitY, double ScreenPpmX,
                     double ScreenPpmY) noexcept {
    const double cx = std::trunc(Width / (PPUnitX / ScreenPpmX));
    const double cy = std::trunc(Height / (PPUnitY / ScreenPpmY));
    // A density of 0 divides by zero; a very small one gives a size no rectangle holds.
    if (!(cx >= 0 && cx <= INT32_MAX && cy >= 0 && cy <= INT32_MAX)) return SIZE{Width, Height};
    return SIZE{LONG(cx), LONG(cy)};
}

void PngDrawPlain(HDC dc, const RECT& r, const TChunkIHDR& h) {
    const ScopedStretchMode mode(dc, COLORONCOLOR);
    StretchDIBits(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, int(h.Width()), int(h.Height()),
                  h.ImageData, InfoOf(h), DIB_RGB_COLORS, SRCCOPY);
}

void TVsPngImage::Draw(vcl::TCanvas& ACanvas, const RECT& Rect) {
    if (Empty()) return;
    const auto* h = dynamic_cast<const TChunkIHDR*>(fChunkList.Item(0));
    if (!h) throw rtl::EInvalidCast(L"Invalid class typecast");
    if (!h->ImageData) return;
    HDC dc = ACanvas.Handle();
    switch (TransparencyMode()) {
        case ptmNone: PngDrawPlain(dc, Rect, *h); break;
        case ptmBit: DrawMasked(dc, Rect, *h, vcl::ColorToRGB(TransparentColor())); break;
        case ptmPartial: DrawBlended(dc, Rect, *this, *h); break;
    }
}

void TVsPngImage::DrawUsingPixelInformation(vcl::TCanvas& Canvas, POINT Point) {
    SIZE size{Width(), Height()};
    if (const TChunkpHYs* p = fChunkList.FindChunk<TChunkpHYs>()) {
        rtl::UniqueScreenDc screen(GetDC(nullptr));
        if (!screen) RaisePngOutOfResources();
        const double ppmX = GetDeviceCaps(screen.Get(), LOGPIXELSX) / 0.0254;
        const double ppmY = GetDeviceCaps(screen.Get(), LOGPIXELSY) / 0.0254;
        size = PngPhysicalSize(Width(), Height(), p->PPUnitX(), p->PPUnitY(), ppmX, ppmY);
    }
    Draw(Canvas, RECT{Point.x, Point.y, Saturated(int64_t(Point.x) + size.cx), Saturated(int64_t(Point.y) + size.cy)});
}
