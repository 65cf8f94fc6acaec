#pragma once
// One file row to and from the pixel memory's layout, and the passes of Adam7 interlacing.
#include <cstdint>

#include "images/png/uVsPngChunks.h"

// One pass of Adam7: the image rows and columns it holds.
struct TVsPngPass {
    uint32_t rowStart, colStart, rowInc, colInc;

    bool Empty(uint32_t width, uint32_t height) const { return colStart >= width || rowStart >= height; }
    uint32_t Width(uint32_t width) const { return (width + colInc - colStart - 1) / colInc; }
    uint32_t Rows(uint32_t height) const { return (height - rowStart + rowInc - 1) / rowInc; }
};
inline constexpr TVsPngPass PngAdam7Passes[7] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                                                 {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};

// The picture a row is coded for.
struct TVsPngRowTarget {
    TChunkIHDR* header;
    const uint8_t* gamma;    // GammaTable (decode)
    const uint8_t* inverse;  // InverseGamma (encode)
    uint8_t colorType, depth;
    bool identityGamma = false;  // GammaTable maps every value to itself: no look-ups needed
};

// Decodes the Count pixels of one unfiltered file row into image row Row at columns
// ColStart + k x ColInc.
void PngDecodeRow(const TVsPngRowTarget& Target, const uint8_t* Src, uint32_t Row, uint32_t ColStart,
                  uint32_t ColInc, uint32_t Count);
// The inverse: builds the file row of Count pixels (RowBytes bytes) from image row Row.
void PngEncodeRow(const TVsPngRowTarget& Target, uint8_t* Out, uint32_t RowBytes, uint32_t Row, uint32_t ColStart,
                  uint32_t ColInc, uint32_t Count);
