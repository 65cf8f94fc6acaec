#pragma once
// The pieces of image-data coding that stand on their own: row geometry, layout, and (in
// uVsPngFilters.h) the filters. TChunkIDAT (uVsPngImageData.cpp, with the zlib streams of
// uVsPngImageDataStreams, the rows of uVsPngRowCoding and the colour-key guard of
// uVsPngColorKeyGuard) and the header chunk's pixel memory (uVsPngPixelMemory.cpp, with the
// shared tables of uVsPngGammaStore) are built from them.
#include <cstdint>

#include "images/png/uVsPngChunks.h"
#include "images/png/uVsPngFilters.h"

// Bytes of a filtered row of Width pixels (without the filter byte), and bytes per complete
// pixel for filtering; both 0 for kinds without a routine.
void PngRowGeometry(uint8_t ColorType, uint8_t BitDepth, uint32_t Width, uint32_t& RowBytes, uint32_t& Offset);
// Bytes of all filtered rows of an image, filter bytes included (the inflated size of its image data).
uint64_t PngFilteredSize(uint8_t ColorType, uint8_t BitDepth, uint32_t Width, uint32_t Height, bool Adam7);
// Bit count of the pixel memory for a kind (0 when there is no layout), and whether it has a colour table.
uint16_t PngLayoutBitCount(uint8_t ColorType, uint8_t BitDepth, bool& HasPalette);

