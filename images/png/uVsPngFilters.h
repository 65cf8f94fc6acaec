#pragma once
// The PNG row filters, one row at a time: undoing them while decoding, applying them and choosing
// one while encoding.
#include <cstdint>

#include "images/png/uVsPngChunks.h"

// Undoes filter FilterType in place; Prior is the previous unfiltered row (zeros for the first).
// Unknown types leave the row as it is. The form without a suffix takes SSE2 when the processor
// has it; the plain form works byte by byte and gives the same results.
void PngUnfilterRow(uint8_t FilterType, uint8_t* Row, const uint8_t* Prior, uint32_t RowBytes, uint32_t Bpp);
void PngUnfilterRowPlain(uint8_t FilterType, uint8_t* Row, const uint8_t* Prior, uint32_t RowBytes, uint32_t Bpp);
void PngUnfilterRowSse2(uint8_t FilterType, uint8_t* Row, const uint8_t* Prior, uint32_t RowBytes, uint32_t Bpp);
// Applies filter FilterType (0..4) to Row into Out.
void PngFilterRow(uint8_t FilterType, const uint8_t* Row, const uint8_t* Prior, uint32_t RowBytes, uint32_t Bpp,
                  uint8_t* Out);
// The filter type the encoder takes for one row, given the results of the allowed filters
// (Results[0] is the raw row; entries of filters not in Filters are not read).
uint8_t PngChooseFilter(TVsPngFilters Filters, const uint8_t* const Results[5], uint32_t RowBytes);
