/*
 * Fills all 256 slots first, then appends palette colours from the front, so no slot is ever left
 * uninitialised.
 */
#include "images/uVsColorTable.h"

#include <algorithm>
#include <iterator>

TVsColorTable::TVsColorTable(uint32_t Fill) noexcept { std::fill(std::begin(fColors), std::end(fColors), Fill); }

TVsColorTable TVsColorTable::FromPalette(HPALETTE Palette, uint32_t Fill) noexcept {
    TVsColorTable table(Fill);
    PALETTEENTRY entries[256];
    // A null handle or a failed call gives 0 entries, leaving only the fill colour.
    const UINT n = Palette ? GetPaletteEntries(Palette, 0, 256, entries) : 0;
    for (UINT i = 0; i < n; ++i) table.Add(Color(entries[i].peRed, entries[i].peGreen, entries[i].peBlue));
    return table;
}

void TVsColorTable::Add(uint32_t Value) noexcept {
    if (fCount < 256) fColors[fCount++] = Value;
}
