#pragma once
// Small GIF pictures made in memory for the frame and picture tests: frames with their maps,
// indices and graphic control, and what a 32-bit target shows.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "images/gif/uVsGIFExtensions.h"
#include "platform/gr32/Bitmap32.h"
#include "tests/images/support/GifTestCodec.h"
#include "tests/images/support/PngSurface.h"

namespace giftest {

// A frame of the picture at (left, top), of the indices given row by row (height rows of
// width), with its own colours (none: the picture's global map).
TVsGIFFrame& AddFrame(TVsGIFImage& image, int left, int top, int width, int height, const Bytes& indices,
                      std::initializer_list<vcl::TColor> local = {});
// Its graphic control: disposal, the transparent index (-1: none) and the delay.
TVsGIFGraphicControlExtension& Control(TVsGIFFrame& frame, int disposal, int transparent = -1, uint16_t delay = 0);
// Frames frames of Width x Height at (f % 16, f % 12), each with its own map of 16 colours and
// indices of a noise below it, every disposal in turn, every third frame transparent (index 15).
void AddAnimation(TVsGIFImage& image, int frames, int width, int height, uint32_t seed);

// A 24-bit platform bitmap of one colour.
std::unique_ptr<vcl::TBitmap> SolidBitmap(int width, int height, vcl::TColor colour);

// The colours the frames are painted in.
inline constexpr vcl::TColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
// Premultiplied 32-bit values: an opaque colour, and transparent black.
inline uint32_t Opaque(vcl::TColor c) {
    const uint32_t v = uint32_t(c);
    return 0xFF000000u | (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
}
inline constexpr uint32_t Clear = 0;
using pngtest::Pixels;
// The FNV-1a hash of the pixels, as the composed reference gives it.
uint64_t Hash(const gr32::TBitmap32& b);

}  // namespace giftest
