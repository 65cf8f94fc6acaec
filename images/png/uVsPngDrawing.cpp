// Drawing of PNG pictures on three roads by the transparency mode: a stretched copy of the pixel
// memory, one colour keyed out through a mask of the keyed pixels, and per-pixel alpha composited
// in memory. Each road works on the part of the target rectangle that the canvas can show, so
// its working memory is bounded by what can be seen, not by the rectangle.
#include "images/png/uVsPngDrawing.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "images/png/uVsPngImage.h"
#include "images/png/uVsPngPixelAccess.h"
#include "images/png/uVsPngRowKernels.h"
#include "images/uVsImageGeometry.h"
#include "images/uVsImageLimits.h"
#include "images/uVsImageMask.h"
#include "platform/rtl/Handles.h"

namespace {

const BITMAPINFO* InfoOf(const TChunkIHDR& h) { return reinterpret_cast<const BITMAPINFO*>(&h.BitmapInfo); }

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

// The source part From of the pixel memory stretched into To with Rop. The rows are stored
// bottom-up, where GDI counts a part's rows from the bottom.
void StretchPixels(HDC dc, const RECT& to, const RECT& from, const TChunkIHDR& h, DWORD rop) {
    StretchDIBits(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, from.left,
                  int(h.Height()) - from.bottom, from.right - from.left, from.bottom - from.top, h.ImageData, InfoOf(h),
                  DIB_RGB_COLORS, rop);
}

void DrawPlainParts(HDC dc, const TVsStretch& stretch, const RECT& visible, const TChunkIHDR& h) {
    const ScopedStretchMode mode(dc, COLORONCOLOR);
    stretch.ForEachPart(visible, [&](const RECT& to, const RECT& from) { StretchPixels(dc, to, from, h, SRCCOPY); });
}

// A rectangle GDI can take is given to it whole, as it is (one given right to left mirrors the
// picture), and GDI draws what the canvas shows; a larger one is drawn by its visible parts.
void DrawPlain(HDC dc, const TVsRect64& r, const TChunkIHDR& h) {
    if (VsGdiCanTake(r)) {
        const ScopedStretchMode mode(dc, COLORONCOLOR);
        StretchDIBits(dc, int(r.Left), int(r.Top), int(r.Width()), int(r.Height()), 0, 0, int(h.Width()),
                      int(h.Height()), h.ImageData, InfoOf(h), DIB_RGB_COLORS, SRCCOPY);
        return;
    }
    const TVsStretch stretch(r, h.Width(), h.Height());
    const RECT visible = stretch.Visible(dc);
    if (!IsRectEmpty(&visible)) DrawPlainParts(dc, stretch, visible, h);
}

// The keyed pixels of the source part From, by their own values: a palette index whose
// transparency value is 0, a grey or RGB pixel whose samples are the colour key's.
void KeyPixels(TVsMaskBits& mask, const RECT& from, const TVsPngImage& png, const TChunkIHDR& h) {
    const TChunktRNS& trns = *png.Chunks().FindChunk<TChunktRNS>();
    std::optional<TVsPngColorKey> key;
    if (h.ColorType() != COLOR_PALETTE) key.emplace(h, trns, png.GammaTable);
    for (LONG y = from.top; y < from.bottom; ++y) {
        const uint8_t* row = h.Scanline(y);
        const uint8_t* extra = h.ExtraScanline(y);
        for (LONG x = from.left; x < from.right; ++x) {
            const bool keyed = key ? key->Matches(row, extra, uint32_t(x))
                                   : trns.PaletteValues[PngField(row, uint32_t(x), h.BitCount())] == 0;
            if (keyed) mask.Key(uint32_t(x - from.left), uint32_t(y - from.top));
        }
    }
}

// The keyed pixels show the canvas, all others the image: the mask is made at the source's size
// from the pixels of the part that can be seen, and both are stretched the same way.
void DrawMasked(HDC dc, const TVsStretch& stretch, const TVsPngImage& png, const TChunkIHDR& h) {
    const RECT visible = stretch.Visible(dc);
    if (IsRectEmpty(&visible)) return;
    const RECT from = stretch.SourceOf(visible);
    TVsMaskBits bits(uint32_t(from.right - from.left), uint32_t(from.bottom - from.top), RaisePngOutOfResources);
    GdiFlush();
    KeyPixels(bits, from, png, h);
    if (!bits.Any()) return DrawPlainParts(dc, stretch, visible, h);
    const rtl::UniqueBitmap mask = bits.CreateBitmap();
    TVsMaskedDrawing drawing(dc, visible, RaisePngOutOfResources);
    const auto source = [&](HDC to, const RECT& at, const RECT& part, DWORD rop) { StretchPixels(to, at, part, h, rop); };
    stretch.ForEachPart(visible, [&](const RECT& to, const RECT& part) {
        drawing.Draw(to, part, mask.Get(), POINT{part.left - from.left, part.top - from.top}, source);
    });
    drawing.Finish();
}

// Palette images: the entry's colour over the target by its transparency value; the fourth byte stays.
void BlendPaletteRow(uint8_t* t, const uint32_t* source, uint32_t W) {
    for (uint32_t x = 0; x < W; ++x, t += 4) {
        const uint32_t c = source[x], v = c >> 24;
        t[0] = uint8_t((v * (c & 255) + (255 - v) * t[0] + 255) >> 8);
        t[1] = uint8_t((v * ((c >> 8) & 255) + (255 - v) * t[1] + 255) >> 8);
        t[2] = uint8_t((v * ((c >> 16) & 255) + (255 - v) * t[2] + 255) >> 8);
    }
}

// The visible rows of the target, W pixels from the visible part's left edge, with the picture's
// colours blended in, target column x taking source column Column(x).
template <class Columns>
void BlendRows(const TVsPngImage& png, const TVsStretch& stretch, const RECT& visible, uint8_t* target,
               Columns column) {
    const TChunkIHDR& h = png.Header();
    const uint32_t W = uint32_t(visible.right - visible.left);
    const bool palette = h.ColorType() == COLOR_PALETTE;
    const TVsPngRowConverter converter(png);
    std::vector<uint32_t> source;
    VsAllocate([&] { source.resize(W); }, RaisePngOutOfResources);
    for (LONG y = visible.top; y < visible.bottom; ++y, target += size_t(W) * 4) {
        converter.Row(source.data(), int32_t(stretch.Row(y)), W, column);
        if (palette)
            BlendPaletteRow(target, source.data(), W);
        else
            PngBlendRow(target, source.data(), W);
    }
}

// The canvas under the visible part is copied into a 32-bit section, the image blended into it
// there, and the section copied back: the canvas is read once and written once, and not at all on
// a failure.
void DrawBlended(HDC dc, const TVsStretch& stretch, const TVsPngImage& png) {
    const RECT visible = stretch.Visible(dc);
    if (IsRectEmpty(&visible)) return;
    const int W = visible.right - visible.left, H = visible.bottom - visible.top;
    if (!VsBitmap32Fits(uint32_t(W), uint32_t(H))) RaisePngOutOfResources();
    std::vector<uint32_t> columns;
    if (stretch.Scaled()) {
        VsAllocate([&] { columns.resize(size_t(W)); }, RaisePngOutOfResources);
        for (int x = 0; x < W; ++x) columns[size_t(x)] = stretch.Column(int64_t(visible.left) + x);
    }

    const BITMAPINFO bi = vcl::TopDown32BitInfo(W, H);
    void* bits = nullptr;
    rtl::UniqueBitmap bitmap(CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    rtl::UniqueDc sectionDc(CreateCompatibleDC(dc));
    if (!bitmap || !bits || !sectionDc) RaisePngOutOfResources();
    const rtl::ScopedSelect select(sectionDc.Get(), bitmap.Get());

    BitBlt(sectionDc.Get(), 0, 0, W, H, dc, visible.left, visible.top, SRCCOPY);
    GdiFlush();
    auto* target = static_cast<uint8_t*>(bits);
    if (stretch.Scaled())
        BlendRows(png, stretch, visible, target, TVsPngMappedColumns{columns.data()});
    else
        BlendRows(png, stretch, visible, target, TVsPngSameColumns{uint32_t(visible.left - stretch.Rect().Left)});
    BitBlt(dc, visible.left, visible.top, W, H, sectionDc.Get(), 0, 0, SRCCOPY);
}

}  // namespace

SIZE PngPhysicalSize(int32_t Width, int32_t Height, uint32_t PPUnitX, uint32_t PPUnitY, double ScreenPpmX,
                     double ScreenPpmY) noexcept {
    const double cx = std::trunc(Width / (PPUnitX / ScreenPpmX));
    const double cy = std::trunc(Height / (PPUnitY / ScreenPpmY));
    // A density of 0 divides by zero; a very small one gives a size no rectangle holds.
    if (!(cx >= 0 && cx <= INT32_MAX && cy >= 0 && cy <= INT32_MAX)) return SIZE{Width, Height};
    return SIZE{LONG(cx), LONG(cy)};
}

void PngDrawPlain(HDC dc, const RECT& r, const TChunkIHDR& h) { DrawPlain(dc, VsRect64(r), h); }

void TVsPngImage::Draw(vcl::TCanvas& ACanvas, const RECT& Rect) { DrawInto(ACanvas, VsRect64(Rect)); }

void TVsPngImage::DrawInto(vcl::TCanvas& ACanvas, const TVsRect64& Rect) {
    if (Empty()) return;
    const auto* h = dynamic_cast<const TChunkIHDR*>(fChunkList.Item(0));
    if (!h) throw rtl::EInvalidCast(L"Invalid class typecast");
    if (!h->ImageData) return;
    HDC dc = ACanvas.Handle();
    const TVsStretch stretch(Rect, h->Width(), h->Height());
    switch (TransparencyMode()) {
        case ptmNone: DrawPlain(dc, Rect, *h); break;
        case ptmBit: DrawMasked(dc, stretch, *this, *h); break;
        case ptmPartial: DrawBlended(dc, stretch, *this); break;
    }
}

void TVsPngImage::DrawUsingPixelInformation(vcl::TCanvas& Canvas, POINT Point) {
    SIZE size{Width(), Height()};
    // Unit 0 gives the pixels' aspect ratio only, no physical size.
    if (const TChunkpHYs* p = fChunkList.FindChunk<TChunkpHYs>(); p && p->UnitType() == utMeter) {
        rtl::UniqueScreenDc screen(GetDC(nullptr));
        if (!screen) RaisePngOutOfResources();
        const double ppmX = GetDeviceCaps(screen.Get(), LOGPIXELSX) / 0.0254;
        const double ppmY = GetDeviceCaps(screen.Get(), LOGPIXELSY) / 0.0254;
        size = PngPhysicalSize(Width(), Height(), p->PPUnitX(), p->PPUnitY(), ppmX, ppmY);
    }
    // In 64 bits: a point near the edge of the coordinates plus a large physical size.
    DrawInto(Canvas, TVsRect64{Point.x, Point.y, int64_t(Point.x) + size.cx, int64_t(Point.y) + size.cy});
}
