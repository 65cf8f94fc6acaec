#pragma once
// The 32-bit bitmap the image units convert pictures into: width, height and straight
// (not premultiplied) BGRA pixels in memory, top row first.
#include <cstdint>
#include <vector>

#include "platform/rtl/Persistent.h"
#include "platform/rtl/SysUtils.h"

namespace vcl {
class TBitmap;
}

namespace gr32 {

// Alpha in the top byte, then red, green and blue in the lowest byte: in memory blue, green, red, alpha.
using TColor32 = uint32_t;
using PColor32 = TColor32*;

// How a bitmap's pixels combine with a target when it is drawn: copied, or blended over the
// target by their alpha (straight alpha: colour and alpha of the source over the target's).
enum TDrawMode { dmOpaque, dmBlend };

// The bitmap's one answer to pixels it cannot hold: a size beyond the picture library's limits, or
// an allocation that failed. Its message names the size.
class EBitmap32OutOfMemory : public rtl::EOutOfResources {
public:
    using EOutOfResources::EOutOfResources;
};

class TBitmap32 : public rtl::TPersistent {
public:
    TBitmap32() = default;
    TBitmap32(const TBitmap32&) = delete;
    TBitmap32& operator=(const TBitmap32&) = delete;

    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    bool Empty() const noexcept { return width_ == 0 || height_ == 0; }

    // A new size gets all pixels 0; the same size keeps them unless ClearBuffer. Negative sizes
    // count as 0; a size beyond the picture library's limits (uVsImageLimits.h), or one whose
    // pixels cannot be had, raises EBitmap32OutOfMemory and changes nothing.
    void SetSize(int NewWidth, int NewHeight, bool ClearBuffer = false);
    // Pixel (X, Y), which must lie inside the bitmap; row Y continues with X + 1 to the row's end.
    PColor32 GetPixelPtr(int X, int Y) noexcept { return bits_.data() + (size_t(Y) * size_t(width_) + size_t(X)); }
    const TColor32* GetPixelPtr(int X, int Y) const noexcept {
        return bits_.data() + (size_t(Y) * size_t(width_) + size_t(X));
    }

    // Every pixel, or those of the rectangle X1 <= x < X2, Y1 <= y < Y2 inside the bitmap, set to Value.
    void Clear(TColor32 FillColor = 0) noexcept;
    void FillRectS(int X1, int Y1, int X2, int Y2, TColor32 Value) noexcept;

    TDrawMode DrawMode() const noexcept { return drawMode_; }
    void SetDrawMode(TDrawMode Value) noexcept { drawMode_ = Value; }
    // Src with its top left at (DstX, DstY), combined by Src's draw mode; the part outside this
    // bitmap is left out.
    void Draw(int DstX, int DstY, const TBitmap32& Src) noexcept;

    // From a platform bitmap: its size and colours; alpha 255, except that a 32-bit bitmap whose
    // alpha format is not ignored keeps its fourth bytes as they are. Other sources raise the
    // platform's cannot-assign error.
    void Assign(const rtl::TPersistent* Source) override;

private:
    void AssignBitmap(const vcl::TBitmap& Source);

    int width_ = 0;
    int height_ = 0;
    TDrawMode drawMode_ = dmOpaque;
    std::vector<TColor32> bits_;
};

}  // namespace gr32
