#pragma once
// The pieces of image-data coding that stand on their own: row geometry, layout, filters.
// TChunkIDAT and the header chunk's pixel memory (uVsPngChunks.h) are built from them.
#include <cstdint>

#include "images/uVsPngChunks.h"

// Whether the processor has SSE2; the hot loops of the PNG units choose their form by it.
bool HasSse2() noexcept;

// Bytes of a filtered row of Width pixels (without the filter byte), and bytes per complete
// pixel for filtering; both 0 for kinds without a routine.
void PngRowGeometry(uint8_t ColorType, uint8_t BitDepth, uint32_t Width, uint32_t& RowBytes, uint32_t& Offset);
// Bit count of the pixel memory for a kind (0 when there is no layout), and whether it has a colour table.
uint16_t PngLayoutBitCount(uint8_t ColorType, uint8_t BitDepth, bool& HasPalette);

// Undoes filter FilterType in place; Prior is the previous unfiltered row (zeros for the first).
// Unknown types leave the row as it is.
void PngUnfilterRow(uint8_t FilterType, uint8_t* Row, const uint8_t* Prior, uint32_t RowBytes, uint32_t Bpp);
// Applies filter FilterType (0..4) to Row into Out.
void PngFilterRow(uint8_t FilterType, const uint8_t* Row, const uint8_t* Prior, uint32_t RowBytes, uint32_t Bpp,
                  uint8_t* Out);
// The filter type the encoder takes for one row, given the results of the allowed filters
// (Results[0] is the raw row; entries of filters not in Filters are not read).
uint8_t PngChooseFilter(TVsPngFilters Filters, const uint8_t* const Results[5], uint32_t RowBytes);
