#pragma once
// Logical palettes: one builder, so that every palette has one owner from the moment it exists.
#include <windows.h>

#include <span>
#include <vector>

#include "platform/rtl/Handles.h"

namespace rtl {

// A palette of the entries (at most 256 are taken); none when there are no entries or GDI refuses.
UniquePalette MakePalette(std::span<const PALETTEENTRY> aEntries);
// The entries of a palette; none for no palette.
std::vector<PALETTEENTRY> PaletteEntries(HPALETTE aPalette);
// The entries of a palette as a DIB colour table of up to 256 entries at aTable; gives their
// number, 0 for no palette.
UINT PaletteColourTable(HPALETTE aPalette, RGBQUAD* aTable);
// A new palette of the same entries.
UniquePalette CopyPalette(HPALETTE aPalette);

}  // namespace rtl
