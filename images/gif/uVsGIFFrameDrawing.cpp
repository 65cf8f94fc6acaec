// TVsGIFFrame: rendering into a platform bitmap with its transparency mask, drawing (stretched,
// tiled, masked) and the conversion to 32-bit pixels.
#include <algorithm>
#include <bit>
#include <cstring>

#include "images/gif/uVsGIFColorReduction.h"
#include "images/gif/uVsGIFDIB.h"
#include "images/gif/uVsGIFExtensions.h"
#include "images/gif/uVsGIFFrame.h"
#include "images/gif/uVsGIFImage.h"
#include "images/gif/uVsGIFScreen.h"
#include "images/uVsImageGeometry.h"
#include "images/uVsImageMask.h"
#include "platform/gr32/Bitmap32.h"
#include "platform/rtl/Palette.h"

namespace {

// Turns a frame's colour indices into pixels, on demand, and paints them. GetBitmap returns the
// cached 8-bit bitmap or lets Render build it together with the mask; DrawStretched takes both and
// paints one rectangle or a grid of tiles. FNeedMask links the two: while it is set, a transparent
// drawing throws the bitmap away so that the next rendering also makes the mask. The GetBitmap32
// functions leave this cache alone and translate the indices through a table of 32-bit values.
constexpr int ProgressRows = 32;

// A * B / C rounded to nearest (halves away from zero), in 64 bits.
int64_t MulDivRound(int64_t A, int64_t B, int64_t C) {
    if (C == 0) return 0;
    const int64_t n = A * B;
    const bool negative = (n < 0) != (C < 0);
    // The size is rounded first and the sign put back afterwards, so both directions behave alike:
    // 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5 * 1 / 2 gives -3.
    const int64_t q = (std::abs(n) + std::abs(C) / 2) / std::abs(C);
    return negative ? -q : q;
}

// The frame's bitmap (in Source) stretched into To where the canvas shows it; through the mask, whose
// set bits leave the target as it was, when there is one.
void DrawBitmap(HDC target, const TVsRect64& to, HDC source, int width, int height, HBITMAP mask) {
    const TVsStretch stretch(to, uint32_t(width), uint32_t(height));
    // Limits the work to what the canvas can show, which matters when a small frame is stretched
    // far beyond the window.
    const RECT visible = stretch.Visible(target);
    if (IsRectEmpty(&visible)) return;
    const auto part = [source](HDC dc, const RECT& at, const RECT& from, DWORD rop) {
        StretchBlt(dc, at.left, at.top, at.right - at.left, at.bottom - at.top, source, from.left, from.top,
                   from.right - from.left, from.bottom - from.top, rop);
    };
    if (!mask) {
        // COLORONCOLOR drops surplus rows and columns when shrinking, where GDI's default mode
        // would combine their pixels with AND and darken the picture. The caller's mode is put
        // back afterwards.
        const int oldMode = SetStretchBltMode(target, COLORONCOLOR);
        stretch.ForEachPart(visible, [&](const RECT& at, const RECT& from) { part(target, at, from, SRCCOPY); });
        SetStretchBltMode(target, oldMode);
        return;
    }
    TVsMaskedDrawing drawing(target, visible, RaiseGIFOutOfMemory);
    stretch.ForEachPart(visible, [&](const RECT& at, const RECT& from) {
        // The mask origin is the corner of the source part, so mask bits and pixels are taken from
        // the same place in every part.
        drawing.Draw(at, from, mask, POINT{from.left, from.top}, part);
    });
    // Called once, after the last part has been handed over.
    drawing.Finish();
}

}  // namespace

vcl::TBitmap* TVsGIFFrame::GetBitmap() {
    if (Empty() || FBitmap) return FBitmap.get();
    // Stays null when Render is aborted, so a caller must be ready for no bitmap even from a frame
    // that has indices.
    vcl::TBitmap* bitmap = nullptr;
    GIFOperation(Life(), true, [&] { bitmap = Render(); });
    return bitmap;
}

vcl::TBitmap* TVsGIFFrame::Render() {
    Progress(vcl::psStarting, 0, false, L"Rendering");
    uint8_t percent = 0;
    try {
        const int width = Width(), height = Height();
        auto bitmap = std::make_unique<vcl::TBitmap>();
        const HPALETTE palette = Palette();
        TVsDIBWriter writer(*bitmap, vcl::pf8bit, width, height, palette);
        // An opaque frame needs no mask; the mask object then gets size 0 x 0 and its Key is not
        // called.
        const bool buildMask = FNeedMask && Transparent();
        const uint8_t transparent = Transparent() ? FGCE->TransparentColorIndex() : 0;
        TVsMaskBits mask(buildMask ? uint32_t(width) : 0, buildMask ? uint32_t(height) : 0, RaiseGIFOutOfMemory);
        const bool dither = FImage && FImage->ShouldDither();
        std::unique_ptr<TVsColorLookup> lookup;
        std::unique_ptr<TVsDitherEngine> ditherer;
        uint8_t fill = 0;
        if (dither) {
            // The lookup finds the nearest entry of the palette the bitmap is written with, so the
            // ditherer's results are valid indices for it.
            lookup = MakeColorLookup(palette, rmNetscape);
            ditherer = std::make_unique<TVsFloydSteinbergDitherer>(width, *lookup);
            ditherer->Reset();
            if (buildMask) {
                const TVsGIFColorMap& map = ActiveColorMap();
                const TVsGIFColor c = transparent < map.Count() ? map.Data()[transparent] : TVsGIFColor{0, 0, 0};
                // Integer division rounded to nearest: for a green of 100, round(600, 51) is (1200
                // + 51) / 102 = 12. The sum below is largest for white, 30 + 5 + 180 + 1 = 216,
                // and so fits a byte.
                auto round = [](int n, int d) { return (2 * n + d) / (2 * d); };
                fill = uint8_t(round(6 * c.Green, 51) + c.Blue / 51 + round(36 * c.Red, 51) + 1);
            }
        }
        const TVsGIFColorMap& map = ActiveColorMap();
        for (int y = 0; y < height; ++y) {
            const uint8_t* src = FData.get() + size_t(y) * size_t(width);
            auto* row = static_cast<uint8_t*>(writer.Scanline(y));
            if (!dither) {
                // Without dithering the indices are the bitmap's pixels as they stand, transparent
                // ones included; the mask alone tells those apart.
                std::memcpy(row, src, size_t(width));
                if (buildMask)
                    for (int x = 0; x < width; ++x)
                        if (src[x] == transparent) mask.Key(uint32_t(x), uint32_t(y));
            } else {
                // The loop below skips transparent pixels without writing them, so the row gets a
                // defined value first.
                if (buildMask) std::memset(row, fill, size_t(width));
                uint8_t r, g, b;
                // The ditherer decides which column comes next, so x is asked for each time and
                // checked at both ends, in case a row is walked from right to left.
                for (int x = ditherer->Column(); x >= 0 && x < width; x = ditherer->Column()) {
                    if (buildMask && src[x] == transparent) {
                        mask.Key(uint32_t(x), uint32_t(y));
                        // A skipped pixel must still move the ditherer on, or Column would return
                        // the same x for ever. Dither does this step by itself.
                        ditherer->NextColumn();
                        continue;
                    }
                    // GIF data may hold an index the map has no entry for; it is shown black
                    // instead of reading past the map.
                    const TVsGIFColor c = src[x] < map.Count() ? map.Data()[src[x]] : TVsGIFColor{0, 0, 0};
                    row[x] = ditherer->Dither(c.Red, c.Green, c.Blue, r, g, b);
                }
                ditherer->NextLine();
            }
            if ((y + 1) % ProgressRows == 0) {
                percent = uint8_t(int64_t(y + 1) * 100 / height);
                Progress(vcl::psRunning, percent, false, L"Rendering");
            }
        }
        rtl::UniqueBitmap maskBitmap;
        // With no transparent pixel met, the mask stays null and DrawStretched takes its plain
        // path.
        if (mask.Any()) maskBitmap = mask.CreateBitmap();
        writer.UpdateBitmap();
        // The members are replaced only when the mask and the pixels are complete, so a failure
        // before this point leaves no half-made bitmap in the cache.
        if (buildMask) FMask = std::move(maskBitmap);
        // Cleared even when no mask came out: a null FMask now means that there is nothing to
        // mask, and DrawStretched does not render again for it.
        FNeedMask = false;
        FBitmap = std::move(bitmap);
    } catch (const EVsGIFOperationEnded&) {
        throw;
    } catch (const rtl::EAbort&) {
        Progress(vcl::psEnding, percent, false, L"Rendering");
        // An abort is no error to the caller: the result is null and DrawStretched simply paints
        // nothing.
        return nullptr;
    } catch (...) {
        Progress(vcl::psEnding, percent, false, L"Rendering");
        throw;
    }
    // A palette marked as modified asks for an immediate redraw with the final report.
    Progress(vcl::psEnding, 100, FImage && FImage->PaletteModified, L"Rendering");
    return FBitmap.get();
}

RECT TVsGIFFrame::ScaleRect(const RECT& DestRect) const {
    const TVsRect64 r = ScaleRect(VsRect64(DestRect));
    return RECT{LONG(r.Left), LONG(r.Top), LONG(r.Right), LONG(r.Bottom)};
}

TVsRect64 TVsGIFFrame::ScaleRect(const TVsRect64& DestRect) const {
    // A frame without a picture counts as its own logical screen, and then fills the whole
    // rectangle if its position is 0.
    const int screenWidth = FImage ? FImage->Width() : Width();
    const int screenHeight = FImage ? FImage->Height() : Height();
    // A screen without a size gives no scale, so the rectangle is returned unchanged.
    if (screenWidth <= 0 || screenHeight <= 0) return DestRect;
    const int64_t w = DestRect.Width(), h = DestRect.Height();
    // Both edges are scaled from the screen's origin instead of scaling the width, so frames that
    // touch on the screen also touch when drawn. On a screen 100 wide drawn 50 wide, a frame from
    // 25 to 75 covers 13 to 38, and a neighbour starting at 75 begins at 38 as well.
    return TVsRect64{DestRect.Left + MulDivRound(Left(), w, screenWidth), DestRect.Top + MulDivRound(Top(), h, screenHeight),
                     DestRect.Left + MulDivRound(Left() + Width(), w, screenWidth),
                     DestRect.Top + MulDivRound(Top() + Height(), h, screenHeight)};
}

void TVsGIFFrame::Draw(vcl::TCanvas& ACanvas, const RECT& Rect, bool DoTransparent, bool DoTile) {
    GIFOperation(Life(), true, [&] {
        const TVsRect64 whole = VsRect64(Rect);
        // Tiles keep the frame's own size and add its position themselves, so only the single
        // drawing is scaled.
        DrawStretched(ACanvas, DoTile ? whole : ScaleRect(whole), DoTransparent, DoTile);
    });
}

void TVsGIFFrame::StretchDraw(vcl::TCanvas& ACanvas, const RECT& Rect, bool DoTransparent, bool DoTile) {
    // Rect is the place of the frame itself here, not that of the logical screen, so ScaleRect is
    // left out.
    GIFOperation(Life(), true, [&] { DrawStretched(ACanvas, VsRect64(Rect), DoTransparent, DoTile); });
}

void TVsGIFFrame::DrawStretched(vcl::TCanvas& ACanvas, const TVsRect64& Rect, bool DoTransparent, bool DoTile) {
    // A transparent draw needs the mask, which only a rendering makes.
    if (DoTransparent && Transparent() && FNeedMask) DiscardBitmap();
    vcl::TBitmap* bitmap = GetBitmap();
    if (!bitmap) return;
    HDC target = ACanvas.Handle();
    HDC source = bitmap->Canvas().Handle();
    // Null also when the frame is transparent by its extension but has no transparent pixel; it is
    // then drawn as an opaque one.
    const HBITMAP mask = DoTransparent && Transparent() ? FMask.Get() : nullptr;
    auto draw = [&](const TVsRect64& to) {
        // A rectangle GDI can take whole goes through the canvas, as the platform draws a bitmap.
        if (!mask && VsGdiCanTake(to))
            ACanvas.StretchDraw(RECT{LONG(to.Left), LONG(to.Top), LONG(to.Right), LONG(to.Bottom)}, *bitmap);
        else
            DrawBitmap(target, to, source, Width(), Height(), mask);
    };
    if (!DoTile) {
        draw(Rect);
        return;
    }
    // Tiles at the frame's place on every copy of the logical screen that starts inside Rect; only
    // those the canvas can show are drawn.
    RECT clip{};
    if (GetClipBox(target, &clip) == ERROR || Width() == 0 || Height() == 0) return;
    // At least 1, because the step is a divisor in first and must move the loops forward.
    const int64_t stepX = std::max(FImage ? FImage->Width() : Width(), 1);
    const int64_t stepY = std::max(FImage ? FImage->Height() : Height(), 1);
    // Skips the tiles that end before the clip area, in whole steps. With origin 10, step 100,
    // size 20 and a clip starting at 250, (230 - 10) / 100 = 2 steps give 210; that tile ends at
    // 230, and the next one, at 310, is the first that can show. A clip near or before the origin
    // starts at the origin.
    auto first = [](int64_t origin, int64_t step, int64_t size, int64_t from) {
        return from - size < origin ? origin : origin + (from - size - origin) / step * step;
    };
    const int64_t right = std::min<int64_t>(Rect.Right, clip.right), bottom = std::min<int64_t>(Rect.Bottom, clip.bottom);
    for (int64_t x = first(Rect.Left + Left(), stepX, Width(), clip.left); x < right; x += stepX)
        for (int64_t y = first(Rect.Top + Top(), stepY, Height(), clip.top); y < bottom; y += stepY)
            draw(TVsRect64{x, y, x + Width(), y + Height()});
}

namespace {

// The 32-bit value of every index on its own: the active colour map's colours, 0 for the transparent index.
TVsColorTable PixelValues(const TVsGIFFrame& frame) {
    TVsColorTable values = GIFFrameColours(frame);
    // Set after the colours, so the transparent index loses the map's colour and becomes a fully
    // transparent pixel.
    if (frame.Transparent()) values.Set(frame.GraphicControlExtension()->TransparentColorIndex(), 0);
    return values;
}

}  // namespace

bool TVsGIFFrame::GetBitmap32(vcl::TBitmap& aBitmap) {
    if (Empty()) return false;
    bool done = false;
    GIFOperation(Life(), false, [&] {
        // Built before the caller's bitmap is touched, so a frame without any colour map raises
        // with that bitmap unchanged.
        const auto values = PixelValues(*this);
        // The bitmap's change event is a handler: the bitmap is looked at only afterwards.
        GIFCallOut(Life(), [&] {
            // Above the threshold the resizing is done at one bit per pixel and the depth raised
            // afterwards: 4000 x 4000 pixels take about 2 MB at that step instead of 64 MB.
            if (int64_t(Width()) * Height() > GIFLargeBitmapThreshold) aBitmap.SetPixelFormat(vcl::pf1bit);
            aBitmap.SetSize(Width(), Height());
            aBitmap.SetPixelFormat(vcl::pf32bit);
        });
        // The rows below are written as Width() values of four bytes, so a bitmap that a handler
        // left with another size or depth would be overrun. Returning here leaves done false.
        if (aBitmap.Width() != Width() || aBitmap.Height() != Height() || aBitmap.PixelFormat() != vcl::pf32bit)
            return;
        for (int y = 0; y < Height(); ++y) {
            auto* out = static_cast<uint32_t*>(aBitmap.ScanLine(y));
            const uint8_t* src = FData.get() + size_t(y) * size_t(Width());
            for (int x = 0; x < Width(); ++x) out[x] = values[src[x]];
        }
        done = true;
    });
    return done;
}

bool TVsGIFFrame::GetBitmap32(gr32::TBitmap32& aBitmap) {
    if (Empty()) return false;
    const auto values = PixelValues(*this);
    aBitmap.SetSize(Width(), Height());
    for (int y = 0; y < Height(); ++y) {
        // The pointer is fetched for each row, so nothing is assumed about how the rows follow
        // each other in memory.
        gr32::PColor32 out = aBitmap.GetPixelPtr(0, y);
        const uint8_t* src = FData.get() + size_t(y) * size_t(Width());
        for (int x = 0; x < Width(); ++x) out[x] = values[src[x]];
    }
    return true;
}
