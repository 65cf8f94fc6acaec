/*
 * Gives tests a top-down 32-bit GDI bitmap whose pixels they can reach directly, loads pictures
 * from bytes, and copies bitmap pixels into vectors, top row first. The constructor needs both the
 * section and the device context before it can select one into the other and hand the context to
 * the canvas.
 */
#include "tests/images/support/PngSurface.h"

#include <algorithm>
#include <stdexcept>

#include "tests/images/support/PngPlanes.h"

namespace pngtest {

Surface::Surface(int width, int height) : width_(width), height_(height) {
    const BITMAPINFO bi = vcl::TopDown32BitInfo(width, height);
    void* bits = nullptr;
    section_.Reset(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    dc_.Reset(CreateCompatibleDC(nullptr));
    if (!section_ || !bits || !dc_) throw std::runtime_error("no drawing surface");
    bits_ = static_cast<uint32_t*>(bits);
    select_.emplace(dc_.Get(), section_.Get());
    canvas_.SetHandle(dc_.Get());
}

void Surface::Fill(uint32_t v) {
    // GDI may hold drawing calls back in a batch; without the flush they could land on top of the
    // new fill.
    GdiFlush();
    std::fill(bits_, bits_ + size_t(width_) * height_, v);
}

uint32_t Surface::Pattern(int x, int y) {
    // Masking with 255 lets each channel wrap on its own. Pixel (1, 2) gets blue 59, green 191,
    // red 31 and fourth byte 117.
    const uint32_t b = (x * 37 + y * 11) & 255, g = (x * 5 + y * 73 + 40) & 255, r = (x * y + 29) & 255,
                   a = (x * 3 + y * 7 + 100) & 255;
    return a << 24 | r << 16 | g << 8 | b;
}

void Surface::FillPattern() {
    GdiFlush();
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) bits_[size_t(y) * width_ + x] = Pattern(x, y);
}

std::unique_ptr<TVsPngImage> LoadPicture(const Bytes& file) {
    auto png = std::make_unique<TVsPngImage>();
    LoadFromBytes(*png, file);
    return png;
}

std::vector<uint32_t> Pixels(const gr32::TBitmap32& b) {
    std::vector<uint32_t> out;
    for (int y = 0; y < b.Height(); ++y) out.insert(out.end(), b.GetPixelPtr(0, y), b.GetPixelPtr(0, y) + b.Width());
    return out;
}

std::vector<uint32_t> Pixels(vcl::TBitmap& b) {
    std::vector<uint32_t> out;
    for (int y = 0; y < b.Height(); ++y) {
        // Rows are read as 32-bit values, so the bitmap must have that format.
        const auto* row = static_cast<const uint32_t*>(b.ScanLine(y));
        out.insert(out.end(), row, row + b.Width());
    }
    return out;
}

}  // namespace pngtest
