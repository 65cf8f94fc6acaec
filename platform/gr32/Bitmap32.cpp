#include "platform/gr32/Bitmap32.h"

#include <intrin.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "images/uVsImageLimits.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Graphics.h"

namespace gr32 {

void TBitmap32::SetSize(int NewWidth, int NewHeight, bool ClearBuffer) {
    NewWidth = std::max(NewWidth, 0);
    NewHeight = std::max(NewHeight, 0);
    if (NewWidth == width_ && NewHeight == height_) {
        // A string store: the C library's memset takes twice as long on these buffers.
        if (ClearBuffer && !bits_.empty()) __stosd(reinterpret_cast<unsigned long*>(bits_.data()), 0, bits_.size());
        return;
    }
    auto outOfMemory = [&] {
        throw EBitmap32OutOfMemory(L"Not enough memory for a 32-bit bitmap of " + std::to_wstring(NewWidth) + L" x " +
                                   std::to_wstring(NewHeight) + L" pixels");
    };
    if (!VsBitmap32Fits(uint32_t(NewWidth), uint32_t(NewHeight))) outOfMemory();
    bits_ = VsAllocate([&] { return std::vector<TColor32>(size_t(NewWidth) * size_t(NewHeight), 0); }, outOfMemory);
    width_ = NewWidth;
    height_ = NewHeight;
}

void TBitmap32::Clear(TColor32 FillColor) noexcept { std::fill(bits_.begin(), bits_.end(), FillColor); }

void TBitmap32::FillRectS(int X1, int Y1, int X2, int Y2, TColor32 Value) noexcept {
    X1 = std::max(X1, 0);
    Y1 = std::max(Y1, 0);
    X2 = std::min(X2, width_);
    Y2 = std::min(Y2, height_);
    if (X1 >= X2) return;
    for (int y = Y1; y < Y2; ++y) std::fill_n(GetPixelPtr(X1, y), X2 - X1, Value);
}

namespace {

// Straight alpha, the source over the target: the alpha covers what the target's alpha leaves
// uncovered, and each colour is the mean of the two weighted by what each contributes
// (fa x f + (1 - fa) x ba x b) / a. Alpha 0 keeps the target, 255 takes the source, and over a
// transparent target the source comes out as it is.
inline TColor32 BlendPixel(TColor32 F, TColor32 B) noexcept {
    const uint32_t fa = F >> 24;
    if (fa == 0) return B;
    if (fa == 255) return F;
    const uint32_t ba = B >> 24;
    const uint32_t front = fa * 255, back = ba * (255 - fa), total = front + back;
    auto mix = [&](uint32_t f, uint32_t b) { return (f * front + b * back + total / 2) / total; };
    const uint32_t a = fa + (back + 127) / 255;
    return a << 24 | mix((F >> 16) & 0xFF, (B >> 16) & 0xFF) << 16 | mix((F >> 8) & 0xFF, (B >> 8) & 0xFF) << 8 |
           mix(F & 0xFF, B & 0xFF);
}

}  // namespace

void TBitmap32::Draw(int DstX, int DstY, const TBitmap32& Src) noexcept {
    // Counted in 64 bits: positions and sizes up to the int range may not be added in 32.
    const int64_t x1 = std::max<int64_t>(DstX, 0), y1 = std::max<int64_t>(DstY, 0);
    const int64_t x2 = std::min<int64_t>(int64_t(DstX) + Src.width_, width_);
    const int64_t y2 = std::min<int64_t>(int64_t(DstY) + Src.height_, height_);
    if (x1 >= x2 || y1 >= y2 || &Src == this) return;
    const int n = int(x2 - x1);
    for (int64_t y = y1; y < y2; ++y) {
        const TColor32* from = Src.GetPixelPtr(int(x1 - DstX), int(y - DstY));
        TColor32* to = GetPixelPtr(int(x1), int(y));
        if (Src.drawMode_ == dmOpaque)
            std::memcpy(to, from, size_t(n) * sizeof(TColor32));
        else
            for (int x = 0; x < n; ++x) to[x] = BlendPixel(from[x], to[x]);
    }
}

void TBitmap32::Assign(const rtl::TPersistent* Source) {
    if (const auto* bitmap = dynamic_cast<const vcl::TBitmap*>(Source)) {
        AssignBitmap(*bitmap);
        return;
    }
    rtl::TPersistent::Assign(Source);
}

void TBitmap32::AssignBitmap(const vcl::TBitmap& Source) {
    auto& source = const_cast<vcl::TBitmap&>(Source);
    const int w = source.Width(), h = source.Height();
    if (source.Empty()) {
        SetSize(0, 0);
        return;
    }
    SetSize(w, h);
    const bool keepAlpha = source.PixelFormat() == vcl::pf32bit && source.AlphaFormat() != vcl::afIgnored;
    if (source.PixelFormat() == vcl::pf32bit) {
        for (int y = 0; y < h; ++y) std::memcpy(GetPixelPtr(0, y), source.ScanLine(y), size_t(w) * 4);
    } else {
        // GDI turns every other layout, colour tables included, into 32-bit rows; it reads the
        // bits only while the bitmap is selected into no context.
        static_cast<vcl::TBitmapCanvas&>(source.Canvas()).FreeContext();
        BITMAPINFO bi = vcl::TopDown32BitInfo(w, h);
        rtl::UniqueDc dc(CreateCompatibleDC(nullptr));
        if (!dc || GetDIBits(dc.Get(), source.Handle(), 0, UINT(h), bits_.data(), &bi, DIB_RGB_COLORS) != h)
            throw rtl::EOutOfResources(L"Out of system resources");
    }
    if (!keepAlpha)
        for (TColor32& p : bits_) p |= 0xFF000000u;
}

}  // namespace gr32
