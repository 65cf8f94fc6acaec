#pragma once
// What a PNG file should look like drawn and converted, worked out from the reference decoder's
// samples and the file's own chunks, independently of the library.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/images/support/PngTestCodec.h"

namespace pngtest {

// How a picture reaches the canvas.
enum class Road { Plain, Masked, Blended, BlendedPalette };

// One source pixel as drawing and conversion see it: the colour that reaches the screen (RGB
// through the file's gamma, grey through the gamma unless it carries alpha, palette entries
// through the gamma), and its alpha (the alpha sample, the palette entry's transparency value, or
// 0 / 255 for a colour key).
struct SourcePixel {
    uint8_t b = 0, g = 0, r = 0, a = 255;
};

struct Expected {
    Road road = Road::Plain;
    uint32_t width = 0, height = 0;
    std::vector<SourcePixel> pixels;  // rows top first
    // The colour the mask road keys out (as 0x00RRGGBB), for Road::Masked.
    uint32_t key = 0;
    // The straight 32-bit colour of each pixel as the conversion to 32-bit bitmaps gives it: as
    // drawn, except that keyed grey is its stored sample spread over a byte (no gamma) and a
    // colour key gives alpha 0 to the pixels whose stored samples equal the key's, 255 to others.
    std::vector<uint32_t> converted;
    const SourcePixel& At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

Expected ExpectedOf(const Bytes& file);

// The target pixel (blue, green, red, fourth byte in the low to high bytes) after drawing into a
// W x H rectangle over Background, at target pixel (x, y) of that rectangle, by the road's
// formulas. Plain and masked roads are meant for sizes that are whole multiples of the picture's,
// where GDI's stretching takes source pixel x / k.
uint32_t Composite(const Expected& e, uint32_t x, uint32_t y, uint32_t W, uint32_t H, uint32_t Background);

// Source column of target column x for a W-wide target on the alpha roads.
uint32_t SourceIndex(uint32_t x, uint32_t W, uint32_t width);

}  // namespace pngtest
