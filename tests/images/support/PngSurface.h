#pragma once
// A drawing target read back from memory: a top-down 32-bit section in a memory context, with a
// canvas over it.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "images/png/uVsPngImage.h"
#include "platform/gr32/Bitmap32.h"
#include "platform/rtl/Handles.h"
#include "platform/vcl/Graphics.h"
#include "tests/images/support/PngTestCodec.h"

namespace pngtest {

class Surface {
public:
    Surface(int width, int height);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    vcl::TCanvas& Canvas() { return canvas_; }
    HDC Dc() const { return dc_.Get(); }
    // Blue, green, red, fourth byte from the low byte up.
    uint32_t At(int x, int y) const {
        GdiFlush();
        return bits_[size_t(y) * width_ + x];
    }
    void Set(int x, int y, uint32_t v) {
        GdiFlush();
        bits_[size_t(y) * width_ + x] = v;
    }
    std::vector<uint32_t> Pixels() const {
        GdiFlush();
        return std::vector<uint32_t>(bits_, bits_ + size_t(width_) * height_);
    }
    // Every pixel the given value, or a pattern in which every byte, the fourth too, varies.
    void Fill(uint32_t v);
    void FillPattern();
    static uint32_t Pattern(int x, int y);

private:
    int width_, height_;
    uint32_t* bits_ = nullptr;
    rtl::UniqueBitmap section_;
    rtl::UniqueDc dc_;
    std::optional<rtl::ScopedSelect> select_;
    vcl::TCanvas canvas_;
};

// Every pixel of a 32-bit bitmap, row by row; the platform's bitmap must be of the 32-bit format.
std::vector<uint32_t> Pixels(const gr32::TBitmap32& b);
std::vector<uint32_t> Pixels(vcl::TBitmap& b);

// A picture loaded from the bytes of a PNG file.
std::unique_ptr<TVsPngImage> LoadPicture(const Bytes& file);

}  // namespace pngtest
