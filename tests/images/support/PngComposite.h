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
    // The straight 32-bit colour of each pixel as the conversion to 32-bit bitmaps gives it: as
    // drawn, except that keyed grey is its stored sample spread over a byte (no gamma) and a
    // colour key gives alpha 0 to the pixels whose stored samples equal the key's, 255 to others.
    std::vector<uint32_t> converted;
    const SourcePixel& At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

Expected ExpectedOf(const Bytes& file);

// A colour key makes exactly the pixels whose file samples are the key's transparent; any other
// pixel whose stored value would show the key's colour is stored one step off it instead: RGB by
// the first channel, in file order, whose sample is not the key's (towards that sample), grey by
// the nearest field, towards its sample, that the grey table shows in another colour.
// RGB: samples and key (the transparency chunk's three 16-bit values) at the file's depth; bgr
// holds the stored blue, green and red (each through the gamma) and is moved when needed.
// Gives whether the pixel is keyed.
bool ApplyRgbKey(const uint32_t samples[3], const uint32_t key[3], bool wide, const uint8_t keyShown[3], uint8_t bgr[3]);
// Grey: field and low byte (of 16-bit samples) as stored, the key's field and low byte as the
// transparency chunk holds them once read (2-bit keys scaled to 4-bit fields), whether the key is
// within the samples' range, and the grey shown for each field. field is moved when needed.
bool ApplyGreyKey(uint32_t& field, uint32_t low, uint32_t keyField, uint32_t keyLow, bool wide, bool possible,
                  uint8_t keyShown, const std::vector<uint8_t>& shown);

// The target pixel (blue, green, red, fourth byte in the low to high bytes) after drawing into a
// W x H rectangle over Background, at target pixel (x, y) of that rectangle, by the road's
// formulas. Plain and masked roads are meant for sizes that are whole multiples of the picture's,
// where GDI's stretching takes source pixel x / k; the masked road keys the pixels that the
// conversion gives alpha 0.
uint32_t Composite(const Expected& e, uint32_t x, uint32_t y, uint32_t W, uint32_t H, uint32_t Background);

// Source column of target column x for a W-wide target on the alpha roads.
uint32_t SourceIndex(uint32_t x, uint32_t W, uint32_t width);

}  // namespace pngtest
