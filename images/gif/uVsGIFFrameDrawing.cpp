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
#include "platform/gr32/Bitmap32.h"
#include "platform/rtl/Palette.h"

namespace {

constexpr int ProgressRows = 32;

// A * B / C rounded to nearest (halves away from zero), in 64 bits.
int64_t MulDivRound(int64_t A, int64_t B, int64_t C) {
    if (C == 0) return 0;
    const int64_t n = A * B;
    const bool negative = (n < 0) != (C < 0);
    const int64_t q = (std::abs(n) + std::abs(C) / 2) / std::abs(C);
    return negative ? -q : q;
}

// Rows of a monochrome bitmap: padded to 16 bits, most significant bit first.
class MaskBits {
public:
    MaskBits(int width, int height) : stride_(size_t((width + 15) / 16) * 2), bits_(stride_ * size_t(height)) {}
    void Set(int x, int y) noexcept {
        bits_[size_t(y) * stride_ + size_t(x) / 8] |= uint8_t(0x80 >> (x & 7));
        any_ = true;
    }
    bool Any() const noexcept { return any_; }
    const uint8_t* Data() const noexcept { return bits_.data(); }

private:
    size_t stride_;
    std::vector<uint8_t> bits_;
    bool any_ = false;
};

// A memory device context with one object selected for the length of one call.
class MemoryDc {
public:
    explicit MemoryDc(HGDIOBJ object) : dc_(GIFCheck(CreateCompatibleDC(nullptr))), select_(dc_.Get(), object) {}
    HDC Get() const noexcept { return dc_.Get(); }

private:
    rtl::UniqueDc dc_;
    rtl::ScopedSelect select_;
};

// The source drawn into the target rectangle where the mask's bits are clear; where they are set
// the target keeps what it has.
void MaskedBlit(HDC target, const RECT& to, HDC source, int width, int height, HBITMAP mask) {
    const int w = to.right - to.left, h = to.bottom - to.top;
    MemoryDc maskDc(mask);
    if (w == width && h == height) {
        MaskBlt(target, to.left, to.top, w, h, source, 0, 0, mask, 0, 0, MAKEROP4(0x00AA0029, SRCCOPY));
        return;
    }
    // Stretched: the target is cut out with the mask, then the source, black where transparent, ORed in.
    rtl::UniqueBitmap inverted(GIFCheck(CreateBitmap(width, height, 1, 1, nullptr)));
    MemoryDc invertedDc(inverted.Get());
    BitBlt(invertedDc.Get(), 0, 0, width, height, maskDc.Get(), 0, 0, NOTSRCCOPY);
    const BITMAPINFO info = vcl::TopDown32BitInfo(width, height);
    void* bits = nullptr;
    rtl::UniqueBitmap colour(GIFCheck(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0)));
    MemoryDc colourDc(colour.Get());
    auto palette = static_cast<HPALETTE>(GetCurrentObject(source, OBJ_PAL));
    if (!palette) palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    const HPALETTE oldPalette = SelectPalette(colourDc.Get(), palette, FALSE);
    BitBlt(colourDc.Get(), 0, 0, width, height, invertedDc.Get(), 0, 0, SRCCOPY);
    BitBlt(colourDc.Get(), 0, 0, width, height, source, 0, 0, SRCAND);
    const COLORREF oldText = SetTextColor(target, RGB(0, 0, 0));
    const COLORREF oldBack = SetBkColor(target, RGB(255, 255, 255));
    StretchBlt(target, to.left, to.top, w, h, maskDc.Get(), 0, 0, width, height, SRCAND);
    StretchBlt(target, to.left, to.top, w, h, colourDc.Get(), 0, 0, width, height, SRCPAINT);
    SetTextColor(target, oldText);
    SetBkColor(target, oldBack);
    if (oldPalette) SelectPalette(colourDc.Get(), oldPalette, FALSE);
}

}  // namespace

vcl::TBitmap* TVsGIFFrame::GetBitmap() {
    if (Empty() || FBitmap) return FBitmap.get();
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
        const bool buildMask = FNeedMask && Transparent();
        const uint8_t transparent = Transparent() ? FGCE->TransparentColorIndex() : 0;
        MaskBits mask(buildMask ? width : 0, buildMask ? height : 0);
        const bool dither = FImage && FImage->ShouldDither();
        std::unique_ptr<TVsColorLookup> lookup;
        std::unique_ptr<TVsDitherEngine> ditherer;
        uint8_t fill = 0;
        if (dither) {
            lookup = MakeColorLookup(palette, rmNetscape);
            ditherer = std::make_unique<TVsFloydSteinbergDitherer>(width, *lookup);
            ditherer->Reset();
            if (buildMask) {
                const TVsGIFColorMap& map = ActiveColorMap();
                const TVsGIFColor c = transparent < map.Count() ? map.Data()[transparent] : TVsGIFColor{0, 0, 0};
                auto round = [](int n, int d) { return (2 * n + d) / (2 * d); };
                fill = uint8_t(round(6 * c.Green, 51) + c.Blue / 51 + round(36 * c.Red, 51) + 1);
            }
        }
        const TVsGIFColorMap& map = ActiveColorMap();
        for (int y = 0; y < height; ++y) {
            const uint8_t* src = FData.get() + size_t(y) * size_t(width);
            auto* row = static_cast<uint8_t*>(writer.Scanline(y));
            if (!dither) {
                std::memcpy(row, src, size_t(width));
                if (buildMask)
                    for (int x = 0; x < width; ++x)
                        if (src[x] == transparent) mask.Set(x, y);
            } else {
                if (buildMask) std::memset(row, fill, size_t(width));
                uint8_t r, g, b;
                for (int x = ditherer->Column(); x >= 0 && x < width; x = ditherer->Column()) {
                    if (buildMask && src[x] == transparent) {
                        mask.Set(x, y);
                        ditherer->NextColumn();
                        continue;
                    }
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
        if (mask.Any()) maskBitmap.Reset(GIFCheck(CreateBitmap(width, height, 1, 1, mask.Data())));
        writer.UpdateBitmap();
        if (buildMask) FMask = std::move(maskBitmap);
        FNeedMask = false;
        FBitmap = std::move(bitmap);
    } catch (const EVsGIFOperationEnded&) {
        throw;
    } catch (const rtl::EAbort&) {
        Progress(vcl::psEnding, percent, false, L"Rendering");
        return nullptr;
    } catch (...) {
        Progress(vcl::psEnding, percent, false, L"Rendering");
        throw;
    }
    Progress(vcl::psEnding, 100, FImage && FImage->PaletteModified, L"Rendering");
    return FBitmap.get();
}

RECT TVsGIFFrame::ScaleRect(const RECT& DestRect) const {
    const int screenWidth = FImage ? FImage->Width() : Width();
    const int screenHeight = FImage ? FImage->Height() : Height();
    const int64_t w = int64_t(DestRect.right) - DestRect.left, h = int64_t(DestRect.bottom) - DestRect.top;
    if (screenWidth <= 0 || screenHeight <= 0) return DestRect;
    return RECT{LONG(DestRect.left + MulDivRound(Left(), w, screenWidth)),
                LONG(DestRect.top + MulDivRound(Top(), h, screenHeight)),
                LONG(DestRect.left + MulDivRound(Left() + Width(), w, screenWidth)),
                LONG(DestRect.top + MulDivRound(Top() + Height(), h, screenHeight))};
}

void TVsGIFFrame::Draw(vcl::TCanvas& ACanvas, const RECT& Rect, bool DoTransparent, bool DoTile) {
    StretchDraw(ACanvas, DoTile ? Rect : ScaleRect(Rect), DoTransparent, DoTile);
}

void TVsGIFFrame::StretchDraw(vcl::TCanvas& ACanvas, const RECT& Rect, bool DoTransparent, bool DoTile) {
    GIFOperation(Life(), true, [&] { DrawStretched(ACanvas, Rect, DoTransparent, DoTile); });
}

void TVsGIFFrame::DrawStretched(vcl::TCanvas& ACanvas, const RECT& Rect, bool DoTransparent, bool DoTile) {
    // A transparent draw needs the mask, which only a rendering makes.
    if (DoTransparent && Transparent() && FNeedMask) DiscardBitmap();
    vcl::TBitmap* bitmap = GetBitmap();
    if (!bitmap) return;
    // Tiles at the frame's place on every copy of the logical screen that starts inside Rect.
    auto eachTile = [&](auto&& draw) {
        const int stepX = std::max(FImage ? FImage->Width() : Width(), 1);
        const int stepY = std::max(FImage ? FImage->Height() : Height(), 1);
        for (int64_t x = int64_t(Rect.left) + Left(); x < Rect.right; x += stepX)
            for (int64_t y = int64_t(Rect.top) + Top(); y < Rect.bottom; y += stepY)
                draw(RECT{LONG(x), LONG(y), LONG(x + Width()), LONG(y + Height())});
    };
    if (DoTransparent && Transparent() && FMask) {
        HDC target = ACanvas.Handle();
        HDC source = bitmap->Canvas().Handle();
        auto blit = [&](const RECT& to) { MaskedBlit(target, to, source, Width(), Height(), FMask.Get()); };
        if (DoTile)
            eachTile(blit);
        else
            blit(Rect);
        return;
    }
    if (DoTile)
        eachTile([&](const RECT& to) { ACanvas.StretchDraw(to, *bitmap); });
    else
        ACanvas.StretchDraw(Rect, *bitmap);
}

namespace {

// The 32-bit value of every index on its own: the active colour map's colours, 0 for the transparent index.
TVsColorTable PixelValues(const TVsGIFFrame& frame) {
    TVsColorTable values = GIFFrameColours(frame);
    if (frame.Transparent()) values.Set(frame.GraphicControlExtension()->TransparentColorIndex(), 0);
    return values;
}

}  // namespace

bool TVsGIFFrame::GetBitmap32(vcl::TBitmap& aBitmap) {
    if (Empty()) return false;
    const auto values = PixelValues(*this);
    if (int64_t(Width()) * Height() > GIFLargeBitmapThreshold) aBitmap.SetPixelFormat(vcl::pf1bit);
    aBitmap.SetSize(Width(), Height());
    aBitmap.SetPixelFormat(vcl::pf32bit);
    for (int y = 0; y < Height(); ++y) {
        auto* out = static_cast<uint32_t*>(aBitmap.ScanLine(y));
        const uint8_t* src = FData.get() + size_t(y) * size_t(Width());
        for (int x = 0; x < Width(); ++x) out[x] = values[src[x]];
    }
    return true;
}

bool TVsGIFFrame::GetBitmap32(gr32::TBitmap32& aBitmap) {
    if (Empty()) return false;
    const auto values = PixelValues(*this);
    aBitmap.SetSize(Width(), Height());
    for (int y = 0; y < Height(); ++y) {
        gr32::PColor32 out = aBitmap.GetPixelPtr(0, y);
        const uint8_t* src = FData.get() + size_t(y) * size_t(Width());
        for (int x = 0; x < Width(); ++x) out[x] = values[src[x]];
    }
    return true;
}
