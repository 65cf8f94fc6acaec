#pragma once
// The pieces of image-data coding that stand on their own: row geometry, layout, and (in
// uVsPngFilters.h) the filters.
// TChunkIDAT and the header chunk's pixel memory (uVsPngChunks.h) are built from them.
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

// The gamma tables of the values pictures read and the halftone palette's entries, kept from
// library start to unload so that each is built once; without a start-up every picture builds its own.
void InitializePngSharedTables();
void FinalizePngSharedTables() noexcept;
