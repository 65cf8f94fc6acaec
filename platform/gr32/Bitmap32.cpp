#include "platform/gr32/Bitmap32.h"

#include <intrin.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>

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
    // Counted in 64 bits: 65535 x 65535 pixels would wrap a 32-bit size.
    const uint64_t bytes = uint64_t(NewWidth) * uint64_t(NewHeight) * sizeof(TColor32);
    if (bytes > 0x7FFFFFFF) throw rtl::EOutOfResources(L"Out of system resources");
    std::vector<TColor32> bits;
    try {
        bits.assign(size_t(NewWidth) * size_t(NewHeight), 0);
    } catch (const std::bad_alloc&) {
        throw rtl::EOutOfResources(L"Out of system resources");
    }
    bits_ = std::move(bits);
    width_ = NewWidth;
    height_ = NewHeight;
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
