#pragma once
// How much memory the picture library lets one picture take, and the one rule by which every
// allocation of the PNG and GIF pictures and of the 32-bit bitmap is checked before it is made.
//
// - TVsSize counts in 64 bits and saturates: sizes of up to 32 bits each, multiplied and added,
//   never wrap, and a result beyond 64 bits stays beyond every limit.
// - Fits(Limit) answers whether the size is at most Limit. An allocation asks it with the limit of
//   VsImageLimits for what it holds (VsPictureFits and VsBitmap32Fits for pixels) and, when the
//   size does not fit, raises its format's out-of-memory exception before anything is allocated.
// - VsAllocate runs an allocation and turns the allocator's std::bad_alloc into that same exception.
// Header only: the 32-bit bitmap of the platform includes it without linking the picture library.
#include <cstddef>
#include <cstdint>
#include <new>

class TVsSize {
public:
    constexpr TVsSize(uint64_t Value = 0) noexcept : fValue(Value) {}
    constexpr uint64_t Value() const noexcept { return fValue; }
    constexpr bool Fits(uint64_t Limit) const noexcept { return fValue <= Limit; }

    friend constexpr TVsSize operator*(TVsSize A, TVsSize B) noexcept {
        uint64_t r = 0;
        return __builtin_mul_overflow(A.fValue, B.fValue, &r) ? TVsSize(UINT64_MAX) : TVsSize(r);
    }
    friend constexpr TVsSize operator+(TVsSize A, TVsSize B) noexcept {
        uint64_t r = 0;
        return __builtin_add_overflow(A.fValue, B.fValue, &r) ? TVsSize(UINT64_MAX) : TVsSize(r);
    }

private:
    uint64_t fValue;
};

// What one picture may take. The values leave a 32-bit host, whose address space is 2 GiB, room
// for itself beside a picture, its 32-bit copy and a drawing's working bitmaps.
struct TVsImageLimits {
    // Pixels of one frame or picture (width x height): 2^27, so that a 32-bit copy of any picture
    // the library holds fits PictureBytes.
    uint64_t Pixels;
    // Bytes of one picture's pixels in memory, every plane beside them counted (alpha, the low
    // bytes of 16-bit samples), and of any one bitmap made from them: 512 MiB.
    uint64_t PictureBytes;
    // Bytes of the data one picture keeps beside its pixels (chunks, texts, extension blocks),
    // all of it together: 8 MiB, room for colour profiles and metadata.
    uint64_t AncillaryBytes;
};

inline constexpr TVsImageLimits VsImageLimits{uint64_t(1) << 27, uint64_t(512) << 20, uint64_t(8) << 20};
static_assert((TVsSize(VsImageLimits.Pixels) * 4).Value() == VsImageLimits.PictureBytes);
static_assert(VsImageLimits.PictureBytes < (uint64_t(1) << 31), "every size that fits is a 32-bit size_t");

// Whether a picture (or a bitmap made from one) of Pixels pixels in Bytes bytes fits the limits.
constexpr bool VsPictureFits(TVsSize Pixels, TVsSize Bytes) noexcept {
    return Pixels.Fits(VsImageLimits.Pixels) && Bytes.Fits(VsImageLimits.PictureBytes);
}
// Whether a 32-bit bitmap of Width x Height pixels fits the limits.
constexpr bool VsBitmap32Fits(uint64_t Width, uint64_t Height) noexcept {
    return VsPictureFits(TVsSize(Width) * Height, TVsSize(Width) * Height * 4);
}

// Allocate() with the allocator's failure raised as RaiseOutOfMemory() does (which must raise).
template <class Allocate, class Raise>
decltype(auto) VsAllocate(Allocate&& allocate, Raise&& RaiseOutOfMemory) {
    try {
        return allocate();
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory();
        throw;
    }
}
